#pragma once
// Printing of prepared pages on a QPrinter: every page at its own paper size, the page range the
// printer dialog chose, and the printer dialog itself shown or not. The dialog is reached through
// a replaceable function so that tests (and callers without a screen) answer it.

#include "platform/report/ReportEngine.h"

#include <QtCore/QStringList>
#include <functional>
#include <vector>

class QPrinter;
class QWidget;

// Print options of a prepared report: whether the printer dialog is shown before printing.
struct TRptPrintOptions {
    bool ShowDialog = true;
    QString Title; // the job's name
};

// A paper source a page may be printed from: its name and its QPrinter::PaperSource number.
struct TRptBac {
    QString Nom;
    int Numero;
};
const std::vector<TRptBac> &RptBacs();
// The source the printer picks by itself, taken when a page names none that is listed.
int RptBacAutomatique();
// Names of the duplex modes, by a page's "Duplex" number: the printer's own, vertical,
// horizontal, one side only.
const QStringList &RptModesRectoVerso();

// Shows the printer dialog for APrinter (page range from 1 to APageCount); false when the user
// gave up. The default runs a QPrintDialog.
using TRptDialogueImprimante = std::function<bool(QPrinter &APrinter, int APageCount, QWidget *AParent)>;
TRptDialogueImprimante &RptDialogueImprimante();

// Paints the pages on APrinter, which must not be active yet, honouring its page range (1-based,
// 0 for all). Raises Exception when the printer cannot be opened.
void RptPrintOn(const TRptPreparedPages &APages, QPrinter &APrinter);

// Prints the pages on the default printer, after the printer dialog when the options ask for it.
// Answers false when nothing was printed because the user cancelled the dialog. Raises Exception
// when there is no page or the printer cannot be opened.
bool RptPrint(const TRptPreparedPages &APages, const TRptPrintOptions &AOptions, QWidget *AParent = nullptr);
