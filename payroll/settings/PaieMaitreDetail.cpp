/*
 * Coordinates the saving, loading and closing of a record whose detail rows wait in a cache.
 * Sauver posts the open row, runs the caller's save of the record, then applies the cached rows
 * under the record's id. While the record is being saved a counter is raised, and the page's
 * reload consults it to leave the waiting rows alone. Failures are passed on through the page
 * parameters' flgError and the page's modified flag.
 */
#include "payroll/settings/PaieMaitreDetail.h"

#include "data/KvPgDataSet.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgParams.h"
#include "framework/DataChgGuard.h"
#include "framework/FrBaseFiche.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"

namespace {
// True while a row is open for typing and has yet to be posted or cancelled.
bool PaieMdEnSaisie(const TDataSet &ADataSet) {
    return ADataSet.State() == dsEdit || ADataSet.State() == dsInsert;
}

// Raises the counter for the length of a scope and lowers it on leaving, also when the record's
// save throws. A counter stuck above zero would stop the page from ever reloading its rows.
class TPaieMdSauvegarde {
public:
    explicit TPaieMdSauvegarde(int &ACompteur) : FCompteur(ACompteur) { ++FCompteur; }
    ~TPaieMdSauvegarde() { --FCompteur; }
    // A copy would lower the counter a second time without having raised it.
    TPaieMdSauvegarde(const TPaieMdSauvegarde &) = delete;
    TPaieMdSauvegarde &operator=(const TPaieMdSauvegarde &) = delete;

private:
    int &FCompteur;
};
} // namespace

TPaieMaitreDetail::TPaieMaitreDetail(TFrBaseFiche &AFiche, TKvPgDataSet &AMaitre, TKvPgDataSet &ADetail,
                                     const QString &ALien, int &ACompteurDataChg)
    : FFiche(AFiche), FMaitre(AMaitre), FDetail(ADetail), FLien(ALien), FCompteurDataChg(ACompteurDataChg) {}

TGridTableView *TPaieMaitreDetail::CreerGrille(QWidget *AParent, const QString &ANom,
                                               const QString &ATexteVide) {
    FGrille = new TGridTableView(AParent);
    FGrille->setObjectName(ANom);
    TGridOptionsData &donnees = FGrille->OptionsData();
    donnees.Appending = true;
    donnees.Inserting = true;
    donnees.Deleting = true;
    donnees.DeletingConfirmation = true;
    donnees.Editing = true;
    TGridOptionsView &vue = FGrille->OptionsView();
    vue.Indicator = true;
    vue.GroupByBox = false;
    vue.CellEndEllipsis = true;
    vue.NoDataToDisplayInfoText = ATexteVide;
    TGridNavigatorOptions &nav = FGrille->Navigator();
    nav.Visible = true;
    nav.ConfirmDelete = true;
    nav.ButtonVisible[6] = false;  // insert
    nav.ButtonVisible[9] = false;  // edit
    nav.ButtonVisible[12] = false; // refresh
    // The options above were written through references, which the grid cannot notice by itself,
    // so it is told once they are set.
    FGrille->OptionsChanged();
    return FGrille;
}

void TPaieMaitreDetail::ChargerDetail() {
    const TDataChgGuard g(FCompteurDataChg);
    FDetail.Close();
    // A closed record gives an empty id, which matches no row. A new record has a GUID that no
    // stored row carries yet, so its detail also opens empty.
    const TGUID id = FMaitre.Active() ? FMaitre.FieldByName(QStringLiteral("id"))->AsGuid() : TGUID();
    FDetail.ParamByName(FLien)->SetAsGuid(id);
    FDetail.Open();
}

bool TPaieMaitreDetail::DetailEnAttente() const {
    return FDetail.Active() && (FDetail.ChangeCount() > 0 || PaieMdEnSaisie(FDetail));
}

bool TPaieMaitreDetail::Sauver(const std::function<bool()> &ASauverMaitre) {
    TCustomInfoParams *info = FFiche.InfoParams();
    // Cleared first, so that an error left by an earlier attempt does not make this one fail.
    info->flgError = false;
    try {
        // The text of a cell still being edited goes to the dataset first, so that the state test
        // and the Post below take it into account.
        if (FGrille)
            FGrille->CommitEdit();
        if (FDetail.Active() && PaieMdEnSaisie(FDetail)) {
            const TDataChgGuard g(FCompteurDataChg);
            FDetail.Post();
        }
    } catch (const std::exception &e) {
        info->flgError = true;
        ErrorSink::Journaliser(e, QStringLiteral("TPaieMaitreDetail.Sauver"));
        Prompts::ShowError(MessageUtilisateur(e));
        return false;
    }
    // Read after the Post and before the record is saved; it decides below whether the rows' write
    // takes place.
    const bool enAttente = DetailEnAttente();
    if (enAttente && PaieMdEnSaisie(FMaitre))
        FFiche.SetModifiedByUser(true);
    bool resultat;
    {
        // Limited to this block: the save rereads the record through Actualiser, and without the
        // raised counter that would call ChargerDetail, closing the detail before its rows are
        // written.
        const TPaieMdSauvegarde s(FSauvegarde);
        resultat = ASauverMaitre();
    }
    // With no rows waiting, the record's own result is the answer, and a raised flgError turns
    // even a true result into false.
    if (info->flgError || !enAttente)
        return resultat && !info->flgError;
    try {
        const TDataChgGuard g(FCompteurDataChg);
        // A new record's rows were read under no id: after writing them the detail is read
        // again under the record's.
        FDetail.ParamByName(FLien)->SetAsGuid(FMaitre.FieldByName(QStringLiteral("id"))->AsGuid());
        FDetail.ApplyUpdates();
    } catch (const EAbort &) {
        // EAbort ends the save silently: nothing is logged or shown, yet the page remains
        // modified.
        info->flgError = true;
        FFiche.SetModifiedByUser(true);
        return false;
    } catch (const std::exception &e) {
        info->flgError = true;
        FFiche.SetModifiedByUser(true);
        ErrorSink::Journaliser(e, QStringLiteral("TPaieMaitreDetail.Sauver"));
        Prompts::ShowError(MessageUtilisateur(e));
        return false;
    }
    // Record and rows are both written at this point, so the page no longer has anything to save.
    FFiche.SetModifiedByUser(false);
    return true;
}

void TPaieMaitreDetail::Annuler(TCloseAction &Action, const std::function<void(TCloseAction &)> &ABase) {
    // Rows edited alone make the page modified, so that closing asks about them.
    if (DetailEnAttente() && !FFiche.flgDataChg())
        FFiche.SetModifiedByUser(true);
    ABase(Action);
    // caNone keeps the window open, and a page still modified keeps its input, so in both cases
    // the rows stay cached.
    if (Action == caNone || FFiche.ModifiedByUser() || !FDetail.Active())
        return;
    const TDataChgGuard g(FCompteurDataChg);
    // The open row is abandoned first, then the posted rows still in the cache are dropped.
    if (PaieMdEnSaisie(FDetail))
        FDetail.Cancel();
    FDetail.CancelUpdates();
}
