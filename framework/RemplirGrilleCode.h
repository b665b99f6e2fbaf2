#pragma once
// The collector of the rows a user selected in a grid: a list of records filled from the selected
// rows (the focused one when none is ticked) by the caller's fill procedure, then an optional
// question, the action and a closing report. The lists use it to open, transfer, print or export
// the documents the user picked.

#include "framework/FrameRoutines.h"
#include "platform/Exception.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QList>
#include <functional>

class TGridDataController;
class TGridTableView;

// Fills AItem from one record and answers whether it is kept.
template <class T>
using TRemplirGrilleT = std::function<bool(T &AItem, TGridDataController *AController, int ARecordIndex)>;
// The action run on the collected list; sets ACancelled when the user gave it up.
using TExecuteProc = std::function<void(bool &ACancelled)>;

template <class T> class TRemplirGrilleCode : public QList<T> {
public:
    // The question, with %d for the count and %s for the plural mark; empty asks nothing.
    void SetconfirmMessage(const QString &v) { FconfirmMessage = v; }
    void Setdoexecute(TExecuteProc v) { fdoexecute = std::move(v); }
    // The question is asked only when more items than this are collected.
    int MinItemsForConfirmMessage() const { return FMinItemsForConfirmMessage; }
    void SetMinItemsForConfirmMessage(int v) { FMinItemsForConfirmMessage = v; }

    // Collects, asks (when Anotif), runs and reports. Errors of the fill procedure and of the
    // action reach the caller; no report box is shown then.
    void doRemplissage(TGridTableView *aview, TRemplirGrilleT<T> aproc, bool Anotif) {
        if (!aproc)
            throw Exception(QStringLiteral("Erreur interne procedure Aproc non dfinie"));
        Fview = aview;
        Fproc = std::move(aproc);
        ParcourirSelection(
            aview,
            [this](TGridDataController *dc, int, int record, bool &) {
                T item{};
                if (Fproc(item, dc, record))
                    this->append(item);
            },
            true);
        if (this->isEmpty())
            return;
        const int n = int(this->size());
        const bool question = Anotif && n > FMinItemsForConfirmMessage && !FconfirmMessage.isEmpty();
        if (question) {
            const QString texte = QString(FconfirmMessage)
                                      .replace(QLatin1String("%d"), QString::number(n))
                                      .replace(QLatin1String("%s"), n >= 2 ? QStringLiteral("s") : QString());
            if (Prompts::Confirm(texte, pbYesNo) != TPromptResult::Yes)
                return;
        }
        bool annule = false;
        if (fdoexecute)
            fdoexecute(annule);
        if (question)
            Prompts::ShowInformation(annule ? QStringLiteral("Opération annulée")
                                            : QStringLiteral("Opération terminée avec succès"));
    }

private:
    TGridTableView *Fview = nullptr;
    TRemplirGrilleT<T> Fproc;
    QString FconfirmMessage;
    TExecuteProc fdoexecute;
    int FMinItemsForConfirmMessage = 0;
};
