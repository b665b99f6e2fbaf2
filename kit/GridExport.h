#pragma once
// Export of a grid as the user sees it: the visible columns in display order under a header line
// of their captions, then the rows that pass the grid's filter in their displayed order. CSV
// writes the displayed texts; a workbook keeps numbers as numbers, dates as dates and the rest
// as the displayed text. The file is asked through a replaceable save dialog; a file is written
// whole or not at all (a failure raises EFCreateError and leaves no partial file). The grid's
// print window belongs to the printing units, which install their maker here.

#include <QtCore/QString>
#include <functional>
#include <memory>

class QWidget;
class TGridTableView;

// Asks the name of the file to write: owner, dialog title, filters ("Fichier csv (*.csv)", several
// separated by ";;") and, in and out, the chosen filter. Answers the name, empty when cancelled.
using TChoixFichierExport = std::function<QString(QWidget *AOwner, const QString &ATitre,
                                                  const QString &AFiltres, QString *AFiltreChoisi)>;
// The save dialog of the grid exports (a file dialog by default; tests replace it).
TChoixFichierExport &ChoixFichierExport();

// Asks a CSV file (dialog titled ATitle) and writes the grid with ASeparator between fields;
// ".csv" is added to a name without extension. An empty grid asks nothing and writes nothing.
// True when a file was written.
bool ExporterGrilleCsv(QWidget *AOwner, TGridTableView *AView, const QString &ATitle,
                       const QString &ASeparator);
// Asks an xlsx or csv file and writes the grid as a workbook, or as text with ";" between fields
// when the name ends in ".csv" (or has no extension and the csv filter was chosen). True when a
// file was written.
bool ExporterGrilleExcel(TGridTableView *AView);

// The writers behind the two exports (no dialog).
void EcrireGrilleCsv(TGridTableView *AView, const QString &AFileName, const QString &ASeparator);
void EcrireGrilleXlsx(TGridTableView *AView, const QString &AFileName);

// A grid print window, whichever layer makes it: the opener shows it modally, then frees it.
class IKvFenetreImpressionGrille {
public:
    virtual ~IKvFenetreImpressionGrille() = default;
    // Shows the window and waits until it closes; answers its modal result.
    virtual int ShowModal() = 0;
};

// Makes the print window of a grid (owner, view, title). The kit installs its own dialog when
// nothing else is in place; the window framework puts its window in place of it.
using TCreerDialogueImpressionGrille = std::function<std::unique_ptr<IKvFenetreImpressionGrille>(
    QWidget *owner, TGridTableView *view, const QString &title)>;
TCreerDialogueImpressionGrille &CreerDialogueImpressionGrille();
