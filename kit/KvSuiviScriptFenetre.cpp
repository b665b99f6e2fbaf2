#include "data/KvSqlScriptThread.h"
#include "kit/Kv7Progress.h"
#include "kit/KvUserAccessHelpers.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

// The progress window of a script run. It belongs to the main window; the run frees it at the
// end unless the user closed it (its owner then does). A closed window keeps receiving the
// reports, hidden, until the run ends.
class TSuiviScriptFenetre : public ISuiviScriptFenetre, public ISuiviScript {
public:
    explicit TSuiviScriptFenetre(int ATotal) {
        QWidget *owner = QApplication::activeWindow();
        while (owner && owner->parentWidget())
            owner = owner->parentWidget();
        FForm = new TFormProgress(owner);
        FVue = FForm;
        FForm->SetCanceledPtr(&FAnnule);
        FForm->SetAdresse(&FForm);
        FForm->initialize();
        FForm->SetTitle(QStringLiteral("Exécution du script SQL"));
        FForm->SetMinvalue(0);
        FForm->SetMaxvalue(ATotal);
        FForm->SetCurvalue(0);
        FForm->SetErreurCount(0);
        FForm->SetInfoValue(QStringLiteral("Connexion en cours..."));
        FForm->show();
    }
    ~TSuiviScriptFenetre() override {
        if (FForm)
            delete FForm;
        else if (FVue && !FVue->parent())
            FVue->deleteLater();
    }

    ISuiviScript &Suivi() override { return *this; }
    bool Annule() const override { return FAnnule; }

    void MiseAJourProgression(int ACompleted, int ATotal, int APercent, const QString &AMessage) override {
        if (!FVue)
            return;
        if (ATotal > 0) {
            FVue->SetCurvalue(ACompleted);
            FVue->SetDotProgress(QStringLiteral("%1%").arg(APercent));
        }
        if (!AMessage.isEmpty())
            FVue->SetInfoValue(AMessage);
    }
    void ErreurSignalee() override {
        if (FVue)
            FVue->IncErreurCount();
    }

private:
    TFormProgress *FForm = nullptr; // emptied by the window when it closes
    QPointer<TFormProgress> FVue;
    bool FAnnule = false;
};

} // namespace

std::unique_ptr<ISuiviScriptFenetre> CreerSuiviScriptFenetre(int ATotal) {
    return std::make_unique<TSuiviScriptFenetre>(ATotal);
}
