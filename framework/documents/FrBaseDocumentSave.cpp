// The document frame's save, deletion, closing and recovery copies. A save is one transaction on
// the dossier connection; a recovery copy of the input is written just before it and removed once
// it succeeds, so that a failed save never loses what the user typed.

#include "data/KvDomainTypes.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/FoBase.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/CheckValidationDoc.h"
#include "framework/documents/DocRecovery.h"
#include "framework/documents/FrBaseDocument.h"
#include "framework/documents/ModuleFacture.h"
#include "framework/documents/NumerotationDocument.h"
#include "platform/ErrorSink.h"
#include "platform/JsonFull.h"
#include "platform/bars/Bars.h"
#include "platform/dataset/DataSet.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QDateTime>
#include <QtCore/QtDebug>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace {

// Header fields a recovery copy carries as text, in the order of the copy.
const char *const ChampsEntete[] = {
    "DESIGNATION",   "REF1",       "REF2",           "REF3",    "REF4",       "REF5",
    "MODELIVRAISON", "ADRGEN",     "DELAILIVRAISON", "NOMGEN",  "NUMBCOM",    "NUMFACTLIE",
    "OFFREVALIDITE", "REPARATION", "TELGEN",         "NUMFOUR", "NUMTRANSIT", "BONDECOMMANDE",
    "MODEREGLEMENT", "CPNUMERO",   "CPAUXILIER",     "ADRESSE"};

// Header fields the "entete" section leaves out: keys, ownership and what the database keeps.
const QStringList &ExclusEntete() {
    // EcrireSnapshot and RestoreFromSnapshot pass this same list, so a restored copy does not
    // replace the id, period, category or type of the open document.
    static const QStringList exclus = {
        QStringLiteral("id"),           QStringLiteral("iduser_id"),       QStringLiteral("codeperiode_id"),
        QStringLiteral("codecat_id"),   QStringLiteral("typex"),           QStringLiteral("verrou"),
        QStringLiteral("datecreation"), QStringLiteral("datemodif"),       QStringLiteral("datesuppression"),
        QStringLiteral("noeud"),        QStringLiteral("numfactcompteur"), QStringLiteral("metadata")};
    return exclus;
}

// LireSaisie copies these flags by position, so the order here must match its assignments and the
// size of its array. The names must also match the members EcrireSaisie writes.
const char *const MembresSaisie[] = {"remiseP", "remiseV", "timbre", "paye", "monnaie"};

std::string Std(const QString &s) {
    return Json::ToStd(s);
}

// GUIDs are stored in a copy as text; RecoveryStrToGuid reads them back.
std::string GuidJson(const TGUID &g) {
    return Std(GUIDToString(g));
}

// Does nothing when the row is already in edit or insert, so it can be repeated before each group
// of writes.
void EnEdition(TKvPgDataSet *f) {
    if (f->State() != dsEdit && f->State() != dsInsert)
        f->Edit();
}

// The sections object of a copy, or nothing when the text is not a JSON object.
std::optional<TJsonValue> ObjetJson(const QString &AText) {
    // Text that parses but is an array or a single value also gives nothing. Errors other than
    // EJsonError pass through to the caller.
    try {
        TJsonValue v = Json::Parse(AText);
        if (v.is_object())
            return v;
    } catch (const EJsonError &) {
        // the callers refuse the copy with their own message
        return std::nullopt;
    }
    return std::nullopt;
}

const QString TexteTransactionEnCours =
    QStringLiteral("Une transaction est déjà en cours. Réessayez après sa fin.");

} // namespace

// ---------------------------------------------------------------------------------------------
// Validation

std::unique_ptr<TCheckValidationDoc> TFrBaseDoc::CreerValidation() {
    return std::make_unique<TCheckValidationDoc>(this);
}

bool TFrBaseDoc::ValiderDoc() {
    return CreerValidation()->CheckErrorBeforeSaveDoc();
}

// A payment mode with an account needs an amount, and one without an account needs none: 0 with an
// account throws, and so does 100 without one. The comparison with 0 is exact. Without a mode, or
// where modes are not supported, nothing is checked.
void TFrBaseDoc::ControlerMontantPaye(double AMontant) {
    const TGestionModeReglement *mode = FModFact->FGestionModeRegl.get();
    if (!SupportModeReglement(false) || !mode)
        return;
    if (!mode->codecompte.IsEmpty() && AMontant == 0)
        throw Exception(QStringLiteral("Le montant payé ne peut être nul pour le mode de réglement ") +
                        mode->libelle);
    if (mode->codecompte.IsEmpty() && AMontant != 0)
        throw Exception(QStringLiteral("Le montant payé doit être nul pour le mode de réglement ") +
                        mode->libelle);
}

// ---------------------------------------------------------------------------------------------
// Saving

void TFrBaseDoc::CheckVersionDoc() {
    // Called first inside the transactions of UpdateDoc and SupprimerFiche, so a refusal comes
    // before anything is written there.
    FModFact->CheckVersionDoc(FModFact->GetGuidField(FModFact->Facture(), QStringLiteral("id")));
}

void TFrBaseDoc::LireVersionDoc() {
    // Uses the id held by the parameters, so in a save it must come after SetId().
    FModFact->LireVersionDoc(InfoParams()->Id());
}

// Links prepared while the document was new could not carry its id yet. This points each of them
// at the saved document, so it must run once the parameters hold the new id.
void TFrBaseDoc::UpdateNumfactLie() {
    TKvPgDataSet *liens = FModFact->lienfactColle();
    if (!liens->Active() || liens->IsEmpty())
        return;
    const TDocInfoParams *p = InfoParams();
    liens->ScanRecords(true, [&] {
        FModFact->SetGuidField(liens, QStringLiteral("codefactcolle_id"), p->Id());
        // A link that already has a period keeps it.
        if (FModFact->GetGuidField(liens, QStringLiteral("codeperiode_id")).IsEmpty())
            FModFact->SetGuidField(liens, QStringLiteral("codeperiode_id"), p->CodePeriode());
    });
    liens->ApplyUpdates();
}

void TFrBaseDoc::MettreAJourGroupesCommande() {
    // Without an id there is no document to pass to the function, and nothing is run.
    if (InfoParams()->Id().IsEmpty())
        return;
    auto q = TKvPgSql::CreateWrite(QStringLiteral("SELECT UPD_GRP_COMLIV(:CODEFACT)"), true);
    q->ParamByName(QStringLiteral("CODEFACT"))->SetAsGuid(InfoParams()->Id());
    q->Execute();
}

// The entry point for saving: it refuses a frame left in a bad state, decides whether there is
// anything to write, then hands over to UpdateDoc. False means the validation refused; other
// failures are exceptions.
bool TFrBaseDoc::SauverFiche() {
    // Set by UpdateDoc when its transaction fails, and not cleared in the save or cancel code, so
    // each later attempt on this frame stops here and the recovery copy stays.
    if (FSaveTransactionFailed)
        throw Exception(QStringLiteral("L'enregistrement a échoué. Fermez puis rouvrez le document avant de "
                                       "réessayer. La copie de récupération est conservée."));
    if (FRecoveryRestoreFailed)
        throw Exception(
            QStringLiteral("La récupération est incomplète. Annulez les modifications et rouvrez le "
                           "document avant de réessayer."));
    // Must come before ModifiedByUser() is read, so that a value it commits counts as a change.
    ValiderSaisieEnCours();
    TDocInfoParams *p = InfoParams();
    // A saved document without changes succeeds without writing. A new one goes on even when
    // nothing was typed.
    if (!p->IsNewDoc() && !ModifiedByUser())
        return true;
    const bool result = UpdateDoc();
    if (result) {
        // Called after the commit, with the id the save has put into the parameters.
        if (p->OnSaveDocument())
            p->OnSaveDocument()(p->Id());
        // Last on purpose: if the callback above throws, the recovery copy is still there.
        EffacerRecuperation();
    }
    return result;
}

namespace {
// A document locked in its editor has every header field read-only, yet its save writes the lock
// and what the program keeps (the parameters' values, the totals, the number): the fields are
// writable for the save, then read-only again as they were.
class TChampsEcrits {
public:
    // Remembers the names of the read-only fields and makes them writable until the object is
    // destroyed. On a closed dataset it does nothing.
    explicit TChampsEcrits(TDataSet *ADs) : FDs(ADs) {
        if (!FDs->Active())
            return;
        for (int i = 0; i < FDs->FieldCount(); ++i)
            if (TField *c = FDs->Fields(i); c->ReadOnly()) {
                FLecture << c->FieldName();
                c->SetReadOnly(false);
            }
    }
    ~TChampsEcrits() {
        // by name: the save may read the row again into fields of its own
        if (!FDs->Active())
            return;
        for (const QString &n : FLecture)
            if (TField *c = FDs->FindField(n))
                c->SetReadOnly(true);
    }
    TChampsEcrits(const TChampsEcrits &) = delete;
    TChampsEcrits &operator=(const TChampsEcrits &) = delete;

private:
    // Not owned; the dataset must outlive this object.
    TDataSet *FDs;
    QStringList FLecture;
};
} // namespace

// Checks first, then the recovery copy, then one transaction, then the marks for the next save.
// The result is false only when ValiderDoc refuses; the other failures leave by an exception.
bool TFrBaseDoc::UpdateDoc() {
    bool result = false;
    AvecDataChg([&] {
        TDocInfoParams *p = InfoParams();
        TKvModuleFacture *m = FModFact.get();
        TKvPgDataSet *f = m->Facture();
        // Lives until the end of the lambda, so the fields become read-only again on a normal
        // return, a refused validation or an exception.
        const TChampsEcrits ecrits(f);
        // 1. A new document keeps its empty id until the transaction has succeeded.
        const TGUID idAvant = p->Id();
        p->flgError = false;
        // The row's own id, kept apart from the parameters' one, which is empty as long as the
        // document is new.
        const TGUID idLigne = m->GetGuidField(f, QStringLiteral("id"));
        // An automatic number is taken only for a new document or a transformed reservation, and
        // only while FautoNumfact is on. Saving an already numbered document again keeps its
        // number.
        const bool numeroter = (p->IsNewDoc() || FBonReservTransforme) && m->FautoNumfact;
        TField *numfact = f->FieldByName(QStringLiteral("NUMFACT"));
        TField *datefact = f->FieldByName(QStringLiteral("DATEFACT"));
        const QString dejaUtilise = QStringLiteral("le numéro du document existe déjà :");

        // 3. Checks before anything is written.
        if (!flgUpdateError) {
            if (p->IsNewDoc() || FBonReservTransforme) {
                EnEdition(f);
                // A date nobody has changed or imposed is replaced by the server's at the moment
                // of the save. A typed date differs from FOlddatefact and is kept.
                if (p->DateDocImpose() <= 0 && datefact->AsDateTime() == FOlddatefact) {
                    // a document dated by the day alone keeps the day, as its editor shows it
                    const TDateTime serveur = m->GetServeurDate();
                    // The day is the whole part of the date value: 45000.75 becomes 45000 when the
                    // category shows no time.
                    datefact->SetAsDateTime(CatInfo() && CatInfo()->DateNoTime() ? std::floor(serveur)
                                                                                 : serveur);
                }
                // After the replacement above, so the server's date goes through the same check as
                // a typed one.
                InfoUserDossier()->ExerciceDatePeriode().CheckDateVaild(datefact->AsDateTime());
                const QString numero = numfact->AsString().trimmed();
                // Only a number that will be kept is tested here. An automatic one is not known
                // yet, and an empty one is not compared.
                if (!numeroter && !numero.isEmpty() && !m->IsNumfactUnique())
                    throw Exception(dejaUtilise + numero);
            } else if (numfact->AsString() != FOldNumfact && !m->IsNumfactUnique()) {
                // For a saved document the test runs only when the number differs from the one
                // last saved, FOldNumfact.
                throw Exception(dejaUtilise + numfact->AsString());
            }
        }

        // 4. Header values held by the parameters.
        EnEdition(f);
        m->SetGuidField(f, QStringLiteral("codecatpayrem_id"), p->CatRemise());
        // Written for these types only, and an empty tariff leaves the header's price category as
        // it is.
        if (CatInfo() && KindIn(CatInfo()->Typex(), {1, 2, 6, 21, 22, 26, 27, 29, 32}) &&
            !p->Tarif().IsEmpty())
            m->SetGuidField(f, QStringLiteral("codecatprix_id"), p->Tarif());
        // Fills a header that has no third party yet and does not replace one that is there. The
        // representative, if also missing, falls back to the third party itself.
        if (!p->CodeCli().IsEmpty() && m->GetGuidField(f, QStringLiteral("codecli_id")).IsEmpty()) {
            m->SetGuidField(f, QStringLiteral("codecli_id"), p->CodeCli());
            if (m->GetGuidField(f, QStringLiteral("coderep_id")).IsEmpty())
                m->SetGuidField(f, QStringLiteral("coderep_id"),
                                p->CodeRep().IsEmpty() ? p->CodeCli() : p->CodeRep());
        }

        // 5 to 7.
        ControlerMontantPaye(f->FieldByName(QStringLiteral("MONTANTPAYE"))->AsFloat());
        // Comes before ValiderDoc and the copy, so both work on the refreshed header.
        ActualiseMontants();
        result = ValiderDoc();
        // Cancel reads this flag after its save to decide whether the window may close.
        p->flgError = !result;
        if (!result)
            return;

        // 8 to 11.
        AvantEnregistrement();
        // Taken after the validation and before the transaction, so it holds the input exactly as
        // it is about to be saved, with the empty id of a new document.
        TDocRecoverySnapshot copie;
        EcrireSnapshot(copie);
        // Without a copy there is no save: the transaction is not even started.
        if (!TDocRecoveryService::GetInstance().SaveSnapshotNow(copie))
            throw Exception(
                QStringLiteral("Impossible de créer la copie de récupération avant l'enregistrement."));
        // This id is what the saved row is read back with below, so an empty one is refused before
        // anything is written.
        if (idLigne.IsEmpty())
            throw Exception(
                QStringLiteral("Le document ne possède pas d'identifiant. Fermez et rouvrez sa fiche."));
        TKvPgDataBase *db = f->Database();
        // A save never nests in a caller's unit of work: its rollback must undo exactly the save.
        if (db->TransactionLevel() != 0)
            throw Exception(TexteTransactionEnCours);

        // 12. One transaction.
        db->BeginTransaction();
        try {
            // Before the number is taken and the header written, so a document that is refused
            // uses up nothing in this transaction.
            CheckVersionDoc();
            if (numeroter) {
                int32_t compteur = 0;
                // Taken as late as this so that a refused check or a missing recovery copy does
                // not take a number for nothing.
                numfact->SetAsString(ProchainNumeroDocument(p->CodePeriode(), p->CodeCat(), p->mag(),
                                                            datefact->AsDateTime(), true, compteur));
                TField *cnt = f->FieldByName(QStringLiteral("numfactcompteur"));
                // A counter of 12 is stored as 12; one left at 0 is stored as NULL, which tells a
                // number without a counter from a counted one.
                if (compteur >= 1)
                    cnt->SetAsInteger(compteur);
                else
                    cnt->Clear();
            }
            // The query's parameter must hold the row's id before the updates are applied, as the
            // row is read again with it. The parameters' own id would be empty for a new document.
            f->ParamByName(QStringLiteral("id"))->SetAsGuid(idLigne);
            f->ApplyUpdates();
            if (f->IsEmpty())
                throw Exception(QStringLiteral("La facture enregistrée ne peut pas être relue."));
            // From here the document has its id in the parameters. The steps below depend on it:
            // the links, the order groups and the version all read it from there.
            p->SetId(m->GetGuidField(f, QStringLiteral("id")));
            UpdateNumfactLie();
            UpdateListDoc();
            if (m->IstypeLiaisonComLiv())
                MettreAJourGroupesCommande();
            // Read before the commit, so the version remembered is the one left by this save, and
            // the next save starts from it.
            LireVersionDoc();
            db->EndTransaction();
            // Cleared only once the commit has succeeded. The next save of this document then sees
            // an ordinary numbered one and takes no other number.
            FBonReservTransforme = false;
            m->FautoNumfact = false;
        } catch (...) {
            // 13. Nothing of the save stays in the database; the input, the modified mark and the
            // copy on disk stay, and this frame saves no more.
            flgUpdateError = true;
            p->flgError = true;
            FSaveTransactionFailed = true;
            // A rollback that fails is only logged, so that the exception rethrown below is still
            // the one that stopped the save.
            try {
                db->RollBackTransaction();
            } catch (const std::exception &e) {
                qWarning().noquote() << QStringLiteral("VELMOR7 UpdateDoc rollback: ") + MessageException(e);
            }
            // Undoes SetId(): a document that was new is new again, since its row did not stay in
            // the database.
            p->SetId(idAvant);
            SetModifiedByUser(true);
            throw;
        }

        // 14.
        FOldMag = m->GetGuidField(f, QStringLiteral("mag_id"));
        // The values now in the database become the reference for the next changes.
        FOldMagDest = m->GetGuidField(f, QStringLiteral("magdest_id"));
        // The next save tests the number again only if it differs from this one.
        FOldNumfact = numfact->AsString();
        m->delDocEdit();
        // After this a further SauverFiche returns at once until something changes.
        SetModifiedByUser(false);
        flgUpdateError = false;
        // After the commit, so an error while reading the history does not undo the save.
        m->LoadJournal(p->Id());
    });
    return result;
}

// Saves, closes the data and reads it again, in that order. When the save is refused it returns
// false with the data still open and the input in place.
bool TFrBaseDoc::SaveAndReload(const TGUID &Acode) {
    if (!SauverFiche())
        return false;
    // Reset before the data comes back, so that the check it guards is made again for the reloaded
    // document.
    FVisibilityChecked = false;
    FermerDonnees();
    Actualiser(Acode);
    return true;
}

// Keeps the frame and goes on with an empty document. The category, the third party and the store
// are not reset here, so the new document starts with those in the parameters.
bool TFrBaseDoc::SaveAndNewDoc() {
    if (!SauverFiche())
        return false;
    FVisibilityChecked = false;
    FermerDonnees();
    TDocInfoParams *p = InfoParams();
    // The empty id is what makes the next document new. The articles, source documents, bar code
    // and charge information are emptied with it, as they belonged to the document just saved.
    p->SetId(TGUID());
    p->SetCodeArts(QList<TInfoArticle>());
    p->SetCodefacts(QList<TInfoDocTransfert>());
    p->SetCodeBarre(QString());
    p->SetEditChargeInfo(nullptr);
    // The base class's method is named explicitly, so this class's own Actualiser is bypassed.
    TFrBaseFiche::Actualiser();
    return true;
}

void TFrBaseDoc::SauverDocEtQuitter() {
    if (!SauverFiche())
        return;
    // A host of normal style is closed through its modal result, which tells its opener that the
    // document was confirmed. Without a host, or with another style, the form closes directly.
    TFoBase *host = HostWindow();
    if (!host || host->FormStyle() != fsNormal)
        CloseForm();
    else
        host->SetModalResult(mrOk);
}

// ---------------------------------------------------------------------------------------------
// Deleting, cancelling, closing

bool TFrBaseDoc::SupprimerFiche() {
    // A new document has no row to mark deleted: the base class handles it, and the recovery copy
    // goes only if it agreed. A saved one needs the right to delete, a confirmation and its own
    // transaction.
    TDocInfoParams *p = InfoParams();
    if (p->IsNewDoc()) {
        const bool result = TFrBaseFiche::SupprimerFiche();
        if (result)
            EffacerRecuperation();
        return result;
    }
    p->flgError = false;
    if (!p->CanDelete() || readonly()) {
        Prompts::ShowError(QStringLiteral("Vous n'avez pas l'autorisation de supprimer la fiche"));
        return false;
    }
    TKvPgDataSet *f = FModFact->Facture();
    if (!f)
        return false;
    if (!f->Active() || f->IsEmpty()) {
        // An open header without a row may still hold an unfinished insertion, which is cancelled.
        // Nothing was deleted, so the result is false.
        if (f->Active())
            AvecDataChg([&] { f->Cancel(); });
        return false;
    }
    if (Prompts::Confirm(QStringLiteral("Voulez-vous vraiment supprimer cette fiche ?"), pbYesNo) !=
        TPromptResult::Yes)
        return false;
    TKvPgDataBase *db = f->Database();
    // Same rule as for a save, but reported by a message and a false result instead of an
    // exception.
    if (db->TransactionLevel() != 0) {
        Prompts::ShowError(TexteTransactionEnCours);
        return false;
    }
    try {
        AvecDataChg([&] {
            db->BeginTransaction();
            try {
                // Checked inside the transaction and before Delete().
                CheckVersionDoc();
                // The header view marks the document deleted: it goes to the bin of documents.
                f->Delete();
                // Applies the deletion when it is still waiting among the dataset's cached
                // changes; with none waiting there is nothing to send.
                if (f->ChangeCount() > 0)
                    f->ApplyUpdates();
                db->EndTransaction();
            } catch (...) {
                try {
                    // As in UpdateDoc, a failed rollback is only logged, so the user is told the
                    // reason the deletion failed.
                    db->RollBackTransaction();
                } catch (const std::exception &e) {
                    qWarning().noquote()
                        << QStringLiteral("VELMOR7 SupprimerFiche rollback: ") + MessageException(e);
                }
                throw;
            }
        });
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrBaseDoc.SupprimerFiche"));
        // The cancelled changes bring the row back on screen, since it is still in the database.
        // This runs through JournaliserEchec before the message is shown.
        JournaliserEchec(QStringLiteral("TFrBaseDoc.SupprimerFiche"),
                         [&] { AvecDataChg([&] { f->CancelUpdates(); }); });
        Prompts::ShowError(QStringLiteral("Cette Fiche ne peut être supprimée : \r") + MessageException(e));
        ClearErreur();
        return false;
    }
    // Cleared before returning, so that closing the frame afterwards does not offer to save a
    // deleted document.
    SetModifiedByUser(false);
    EffacerRecuperation();
    return true;
}

// Drops the pending changes of the header and of the links; Cancel calls AnnulerLignes separately
// for the lines.
void TFrBaseDoc::AnnulerModifications() {
    FModFact->Facture()->CancelUpdates();
    if (FModFact->lienfactColle()->Active())
        FModFact->lienfactColle()->CancelUpdates();
    // After a failed save or restore the copy on disk is the only full record of the input.
    if (!FRecoveryRestoreFailed && !FSaveTransactionFailed)
        EffacerRecuperation();
    // Cleared after the test above, which needs its value. FSaveTransactionFailed is left alone,
    // so cancelling does not let this frame save again after a failed transaction.
    FRecoveryRestoreFailed = false;
}

// Decides through Action whether the window closes: caFree lets it go and caNone keeps it open. It
// starts from caFree, so only the branches that must hold the window change it.
void TFrBaseDoc::Cancel(TCloseAction &Action) {
    Action = caFree;
    if (FCloseForm || !ModifiedByUser())
        return;
    if (!FModFact->Facture()->Active()) {
        Prompts::ShowError(QStringLiteral("Erreur Interne :Table facture fermée et ModiByUser est vrai"));
        return;
    }
    switch (Prompts::Confirm(
        QStringLiteral("Voulez-vous enregistrer les modifications apportées au document?"), pbYesNoCancel)) {
    case TPromptResult::Yes:
        // The outcome is read from flgError, which UpdateDoc sets when the validation refuses or
        // the transaction fails.
        BoutonOk();
        if (InfoParams()->flgError)
            Action = caNone;
        break;
    case TPromptResult::No:
        try {
            // Both cancellations run as a data change, so that the values coming back are not
            // taken for typing.
            AvecDataChg([&] {
                AnnulerModifications();
                AnnulerLignes();
            });
        } catch (...) {
            // The mark is cleared on failure too, so the next attempt to close does not ask the
            // question again; the error still reaches the caller.
            SetModifiedByUser(false);
            throw;
        }
        SetModifiedByUser(false);
        break;
    // Any answer other than yes or no leaves the document open and untouched.
    default:
        Action = caNone;
        break;
    }
}

void TFrBaseDoc::btSauveDocClick() {
    try {
        // The cast is unchecked, so the bar item of this name must stay a TBarButton.
        auto *b = static_cast<TBarButton *>(BarItem(QStringLiteral("btSauveDoc")));
        // A click that lifts the button, or a change of state made by the program, saves nothing.
        if (!flgDataChg() && b->Down())
            SaveAndReload();
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
    // The click left the button down; a save that was refused must put it back up, or the next
    // click would only lift it and save nothing.
    try {
        // In a try of its own, so the button is brought up to date even after a save that threw.
        AfficherEtatSauvegarde();
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

void TFrBaseDoc::btEffacerClick() {
    try {
        if (!InfoParams()->IsNewDoc()) {
            bool supprime = false;
            // SupprimerFiche asks for the confirmation and reports its own refusals. The window
            // closes only when it returns true.
            AvecDataChg([&] { supprime = SupprimerFiche(); });
            if (supprime)
                CloseForm();
            return;
        }
        if (Prompts::Confirm(
                QStringLiteral("Voulez-vous vraiment annuler ce nouveau document ? Il n'a pas été "
                               "enregistré."),
                pbYesNo) != TPromptResult::Yes)
            return;
        // The modified mark must be cleared before CloseForm(), or closing would offer to save the
        // document just abandoned.
        AvecDataChg([&] {
            FModFact->Facture()->CancelUpdates();
            SetModifiedByUser(false);
            EffacerRecuperation();
        });
        CloseForm();
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

void TFrBaseDoc::btCancelClick() {
    try {
        CloseForm();
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

// ---------------------------------------------------------------------------------------------
// Recovery copies

QString TFrBaseDoc::CleBaseDossier() {
    // Identifies the database a copy belongs to: computer SRV1, port 5432 and database Dossier
    // give srv1:5432/Dossier. Only the computer name is put in lower case. The same text is used
    // to write, match and clear copies, so changing its form would leave existing ones unmatched.
    const TPathDatabase chemin = TInfoUserDossier::GetPathDatabase(InfoUserDossier()->DossierDbPath());
    return QStringLiteral("%1:%2/%3")
        .arg(chemin.Fcomputer.toLower())
        .arg(chemin.FPort)
        .arg(chemin.FDatabaseName);
}

// Collects the whole input from the parameters, the header row and the lines, without changing the
// document. UpdateDoc and the timer both use it.
void TFrBaseDoc::EcrireSnapshot(TDocRecoverySnapshot &ASnapshot) {
    // Starts from an empty copy, so nothing from an earlier use of the object remains.
    ASnapshot = TDocRecoverySnapshot();
    const TDocInfoParams *p = InfoParams();
    TKvPgDataSet *f = FModFact->Facture();
    ASnapshot.DatabaseKey = CleBaseDossier();
    ASnapshot.SessionId = FDocSessionId;
    ASnapshot.UserId = InfoUserDossier()->IDUser();
    ASnapshot.UserName = InfoUserDossier()->Username();
    ASnapshot.DocId = p->Id();
    ASnapshot.IsNewDoc = p->IsNewDoc();
    ASnapshot.CodeCat = p->CodeCat();
    ASnapshot.TypeX = p->TypeX().value_or(0);
    ASnapshot.CodeCli = p->CodeCli();
    ASnapshot.CodePeriode = p->CodePeriode();
    ASnapshot.Mag = p->mag();
    ASnapshot.MagDest = p->MagDest();
    ASnapshot.CodeReglement = p->Codereglement();
    ASnapshot.SavedAt = DateTime::Now();
    auto valeur = [&](const char *champ) { return f->FieldByName(QLatin1String(champ))->AsFloat(); };
    ASnapshot.NumFact = f->FieldByName(QStringLiteral("NUMFACT"))->AsString();
    ASnapshot.DateFact = f->FieldByName(QStringLiteral("DATEFACT"))->AsDateTime();
    ASnapshot.MontantHT = valeur("MONTANTHT");
    ASnapshot.Remise = valeur("REMISE");
    ASnapshot.TVA = valeur("TVA");
    ASnapshot.Timbre = valeur("TIMBRE");
    ASnapshot.TTC = valeur("TTC");
    ASnapshot.MontantPaye = valeur("MONTANTPAYE");

    TJsonValue entete = TJsonValue::object();
    // A header without one of these fields leaves it out of the copy. NULL is written as a JSON
    // null and not as empty text, so that the restore can clear the field.
    for (const char *nom : ChampsEntete)
        if (TField *c = f->FindField(QLatin1String(nom)))
            entete[nom] = c->IsNull() ? TJsonValue(nullptr) : TJsonValue(Std(c->AsString()));
    // Taken from the parameters, because UpdateDoc carries these two to the header only when it
    // saves.
    entete["codecatprix_id"] = GuidJson(p->Tarif());
    entete["codecatpayrem_id"] = GuidJson(p->CatRemise());
    entete["MONAIEVERSEE"] = valeur("MONAIEVERSEE");
    ASnapshot.EnteteJSON = Json::Dump(entete);
    ASnapshot.LignesJSON = GetSectionLignes();

    TJsonValue sections = TJsonValue::object();
    // RestoreFromSnapshot accepts this number alone, so a change in the meaning of the sections
    // must change both places.
    sections["version"] = 2;
    // The wider record of the header, which the restore applies after the separate fields above.
    sections["entete"] = DataSetRecordToJSON(*f, ExclusEntete());
    EcrireSaisie(sections);
    ASnapshot.SectionsJSON = Json::Dump(sections);

    TJsonValue lies = TJsonValue::array();
    for (const TInfoDocTransfert &d : p->Codefacts())
        lies.push_back(TJsonValue{{"code", GuidJson(d.Code)},
                                  {"cat", GuidJson(d.cat)},
                                  {"codecli", GuidJson(d.codecli)},
                                  {"mag", GuidJson(d.mag)}});
    ASnapshot.DocsLiesJSON = Json::Dump(lies);
}

// The flags say which amounts the user typed, and must travel with the copy for the restored
// totals to treat them the same way. montantPaye is a number and is therefore not in
// MembresSaisie.
void TFrBaseDoc::EcrireSaisie(TJsonValue &ASections) {
    const TInfoChampsCalculeOuSaisie &s = FModFact->FSaisieChamps;
    ASections["saisie"] = TJsonValue{{"remiseP", s.FSaisieremiseP},    {"remiseV", s.FSaisieremiseV},
                                     {"timbre", s.FSaisieTimbre},      {"paye", s.FSaisiePaye},
                                     {"monnaie", s.FSaisieMonaiVerse}, {"montantPaye", s.FmontantpayeSaisie}};
    const TDocInfoParams *p = InfoParams();
    ASections["catStock"] = GuidJson(p->CatStock());
    ASections["catCompte"] = GuidJson(p->CatCompteCli());
    ASections["representant"] = GuidJson(p->CodeRep());
}

// The five flags are read and checked before the first is assigned, so an invalid section leaves
// FSaisieChamps as it was.
void TFrBaseDoc::LireSaisie(const TJsonValue &ASections) {
    const TJsonValue &saisie = SectionRecuperation(ASections, QStringLiteral("saisie"));
    if (!saisie.is_object())
        throw Exception(QStringLiteral("Section de récupération invalide : saisie"));
    bool drapeaux[5];
    int i = 0;
    for (const char *nom : MembresSaisie) {
        const auto it = saisie.find(nom);
        if (it == saisie.end() || !it->is_boolean())
            throw Exception(QStringLiteral("Section de récupération invalide : saisie.") +
                            QLatin1String(nom));
        drapeaux[i++] = it->get<bool>();
    }
    TInfoChampsCalculeOuSaisie &s = FModFact->FSaisieChamps;
    s.FSaisieremiseP = drapeaux[0];
    s.FSaisieremiseV = drapeaux[1];
    s.FSaisieTimbre = drapeaux[2];
    s.FSaisiePaye = drapeaux[3];
    s.FSaisieMonaiVerse = drapeaux[4];
    const auto paye = saisie.find("montantPaye");
    // Unlike the flags, a missing or non-numeric amount is accepted and read as 0.
    s.FmontantpayeSaisie = paye != saisie.end() && paye->is_number() ? paye->get<double>() : 0.0;

    // A missing member throws in SectionRecuperation, which stops the restore.
    auto guid = [&](const char *nom) {
        return RecoveryStrToGuid(Json::AsString(SectionRecuperation(ASections, QLatin1String(nom))));
    };
    TDocInfoParams *p = InfoParams();
    p->SetCatStock(guid("catStock"));
    p->SetCatCompteCli(guid("catCompte"));
    p->SetCodeRep(guid("representant"));
    // Built after the setters above, so the ids are the restored ones.
    for (const auto &[item, liste, id] : {std::tuple{"itmCatstock", "Catstock", p->CatStock()},
                                          std::tuple{"itmCatCompte", "CatcompteCli", p->CatCompteCli()}}) {
        TKvComboBox *c = Liste(QLatin1String(liste));
        // A hidden or empty list is skipped, since selecting an id it does not contain would throw
        // and stop the restore.
        if (LayoutItem(QLatin1String(item))->Visible() && c && c->ItemCount() > 0)
            SelectionnerComboRecuperation(c, id);
    }
}

// Refuses an unsuitable copy before changing anything, then replays it in a fixed order:
// references, amounts, separate header fields, lines, full header section, flags, totals. The
// document must already be open and writable.
void TFrBaseDoc::RestoreFromSnapshot(const TDocRecoverySnapshot &ASnapshot) {
    TDocInfoParams *p = InfoParams();
    TKvModuleFacture *m = FModFact.get();
    TKvPgDataSet *f = m ? m->Facture() : nullptr;
    if (!f || !f->Active())
        throw Exception(QStringLiteral("Le document à restaurer n'est pas ouvert."));
    if (readonly())
        throw Exception(QStringLiteral("Le document à restaurer est en lecture seule."));
    // The copy must come from the same database, user, period, category, document and type as the
    // one now open.
    if (!ASnapshot.MatchesContext(CleBaseDossier(), InfoUserDossier()->IDUser(), p->CodePeriode(),
                                  p->CodeCat(), p->Id(), p->TypeX().value_or(0)))
        throw Exception(
            QStringLiteral("Le contexte du document ne correspond pas au fichier de récupération."));
    const std::optional<TJsonValue> sections = ObjetJson(ASnapshot.SectionsJSON);
    const auto version = sections ? sections->find("version") : TJsonValue::const_iterator();
    // The empty iterator above is not compared when there are no sections, because that test comes
    // first. The number 2 is accepted, the text "2" is not.
    if (!sections || version == sections->end() || !version->is_number() || version->get<double>() != 2)
        throw Exception(
            QStringLiteral("Cette copie a été créée par une autre version de VELMOR7 et ne peut pas "
                           "être restaurée entièrement."));

    // From here a failure leaves a document that cannot be saved until its changes are cancelled.
    FRecoverySourceFile = ASnapshot.FilePath;
    // The same flag stops the timer, so a half-restored document does not replace the copy, and it
    // makes AnnulerModifications keep the copy on disk.
    FRecoveryRestoreFailed = true;
    SetModifiedByUser(true);
    AvecDataChg([&] {
        EnEdition(f);
        // An empty number, or a date of 0 below, leaves what the opened document already shows.
        if (!ASnapshot.NumFact.isEmpty())
            f->FieldByName(QStringLiteral("NUMFACT"))->SetAsString(ASnapshot.NumFact);
        if (ASnapshot.DateFact > 0)
            f->FieldByName(QStringLiteral("DATEFACT"))->SetAsDateTime(ASnapshot.DateFact);
        if (!ASnapshot.CodeCli.IsEmpty()) {
            // The parameters and the client's details come before the header fields. EnEdition is
            // repeated after such calls so that the next write finds the row in edit, whatever
            // they did to it.
            p->SetCodeCli(ASnapshot.CodeCli);
            m->GetInfoClient(ASnapshot.CodeCli, p->CodeRep());
        }
        EnEdition(f);
        m->SetGuidField(f, QStringLiteral("codecli_id"), ASnapshot.CodeCli);
        p->Setmag(ASnapshot.Mag);
        SetMag(ASnapshot.Mag);
        p->SetMagDest(ASnapshot.MagDest);
        EnEdition(f);
        m->SetGuidField(f, QStringLiteral("mag_id"), ASnapshot.Mag);
        m->SetGuidField(f, QStringLiteral("magdest_id"), ASnapshot.MagDest);
        // A copy without a payment mode keeps the document's current one.
        if (!ASnapshot.CodeReglement.IsEmpty()) {
            p->SetCodereglement(ASnapshot.CodeReglement);
            m->SetGuidField(f, QStringLiteral("codereglement_id"), ASnapshot.CodeReglement);
            m->getInfoModeRegl(false);
        }
        if (!ASnapshot.EnteteJSON.isEmpty())
            f->FieldByName(QStringLiteral("REMISE"))->SetAsFloat(ASnapshot.Remise);
        // Written after getInfoModeRegl(), so that the amount from the copy has the last word.
        f->FieldByName(QStringLiteral("MONTANTPAYE"))->SetAsFloat(ASnapshot.MontantPaye);

        if (!ASnapshot.EnteteJSON.isEmpty()) {
            const std::optional<TJsonValue> entete = ObjetJson(ASnapshot.EnteteJSON);
            if (!entete)
                throw Exception(QStringLiteral("En-tête de récupération invalide."));
            // Only a visible list is brought in line; the parameters and the header get the value
            // in any case.
            auto liste = [&](const char *item, const char *nom, const TGUID &id) {
                if (LayoutItem(QLatin1String(item))->Visible())
                    SelectionnerComboRecuperation(Liste(QLatin1String(nom)), id);
            };
            if (const auto it = entete->find("codecatprix_id"); it != entete->end()) {
                p->SetTarif(RecoveryStrToGuid(Json::AsString(*it)));
                m->SetGuidField(f, QStringLiteral("codecatprix_id"), p->Tarif());
                liste("itmTarif", "Tarif", p->Tarif());
            }
            if (const auto it = entete->find("codecatpayrem_id"); it != entete->end()) {
                p->SetCatRemise(RecoveryStrToGuid(Json::AsString(*it)));
                m->SetGuidField(f, QStringLiteral("codecatpayrem_id"), p->CatRemise());
                liste("itmCatRemise", "CatRemise", p->CatRemise());
            }
            if (const auto it = entete->find("MONAIEVERSEE"); it != entete->end()) {
                if (!it->is_number())
                    throw Exception(QStringLiteral("Monnaie versée invalide dans la récupération."));
                f->FieldByName(QStringLiteral("MONAIEVERSEE"))->SetAsFloat(it->get<double>());
            }
            // A field the header lacks, a read-only one or one absent from the copy is skipped. A
            // member that is neither null nor text stops the restore.
            for (const char *nom : ChampsEntete) {
                TField *c = f->FindField(QLatin1String(nom));
                const auto it = entete->find(nom);
                if (!c || c->ReadOnly() || it == entete->end())
                    continue;
                if (it->is_null())
                    c->Clear();
                else if (it->is_string())
                    c->SetAsString(Json::FromStd(it->get<std::string>()));
                else
                    throw Exception(QStringLiteral("Champ de récupération invalide : ") + QLatin1String(nom));
            }
        }
        if (LayoutItem(QStringLiteral("itmMagasin"))->Visible())
            SelectionnerComboRecuperation(Liste(QStringLiteral("Magasin")), p->mag());
        if (LayoutItem(QStringLiteral("itmModeReglement"))->Visible())
            SelectionnerComboRecuperation(Liste(QStringLiteral("Modereglement")), p->Codereglement());
        // The lines come before the full header section, so that section overwrites whatever
        // loading them changed in the header.
        if (!ASnapshot.LignesJSON.isEmpty())
            RestoreLignesArticles(ASnapshot.LignesJSON);
        const TJsonValue &entete = SectionRecuperation(*sections, QStringLiteral("entete"));
        if (!entete.is_object())
            throw Exception(QStringLiteral("Section de récupération invalide : entete"));
        EnEdition(f);
        // The excluded fields keep the values of the open document, its id first of all.
        JSONToDataSetRecord(*f, entete, ExclusEntete());
        // The flags of typed amounts must be in place before the totals are refreshed on the next
        // line.
        LireSaisie(*sections);
        ActualiseMontants();
        // Reached only when each step succeeded; an exception before this leaves saving blocked.
        FRecoveryRestoreFailed = false;
    });
    // A restored document is unsaved input: without the mark a saved one would be skipped by
    // SauverFiche.
    SetModifiedByUser(true);
    AfficherEtatSauvegarde();
}

// Clears the copies of this document and session. It is called after a successful save or deletion
// and when changes are given up.
void TFrBaseDoc::EffacerRecuperation() {
    TDocRecoveryService &service = TDocRecoveryService::GetInstance();
    service.ClearRecovery(CleBaseDossier(), InfoUserDossier()->IDUser(), InfoParams()->Id(), FDocSessionId,
                          InfoParams()->TypeX().value_or(0));
    // The file a restore came from is remembered by its path and deleted separately. Emptying the
    // path keeps a later call from deleting it twice.
    if (!FRecoverySourceFile.isEmpty()) {
        service.DeleteSnapshotFile(FRecoverySourceFile);
        FRecoverySourceFile.clear();
    }
}

void TFrBaseDoc::RecoveryTimerTimer() {
    // No copy is taken without changes, during a change made by the program, or after a failed
    // save or restore, when the copy already on disk must stay as it is.
    if (!ModifiedByUser() || readonly() || flgDataChg() || FRecoveryRestoreFailed || FSaveTransactionFailed ||
        !FModFact || !FModFact->Facture()->Active())
        return;
    try {
        TDocRecoverySnapshot copie;
        EcrireSnapshot(copie);
        TDocRecoveryService::GetInstance().SaveSnapshotNow(copie);
    } catch (const EDocRecoveryDeferred &) {
        // A line is being typed: the next tick takes the copy.
        return;
    } catch (const std::exception &e) {
        // Reported to the recovery service and not raised, so a failing copy does not interrupt
        // the user's typing.
        TDocRecoveryService::GetInstance().ReportError(
            QStringLiteral("capture du document ") + GuidToText(InfoParams()->Id()), MessageException(e));
    }
}

// Returns a reference into AObject, valid only as long as the caller keeps that object alive. A
// missing member and a value that is not an object give the same error.
const TJsonValue &TFrBaseDoc::SectionRecuperation(const TJsonValue &AObject, const QString &AName) {
    const auto it = AObject.is_object() ? AObject.find(Std(AName)) : AObject.end();
    if (!AObject.is_object() || it == AObject.end())
        throw Exception(QStringLiteral("Section de récupération manquante : ") + AName);
    return *it;
}

const TJsonValue &TFrBaseDoc::TableauRecuperation(const TJsonValue &AObject, const QString &AName) {
    // The same lifetime applies to the reference returned here; the added rule is that the member
    // must be an array.
    const TJsonValue &v = SectionRecuperation(AObject, AName);
    if (!v.is_array())
        throw Exception(QStringLiteral("Section de récupération invalide : ") + AName);
    return v;
}

// Writes one object per record, with the column names as keys, so that JsonVersGrille finds the
// cells again even if the columns have moved.
TJsonValue TFrBaseDoc::GrilleVersJson(TGridTableView *AView) {
    TJsonValue lignes = TJsonValue::array();
    TGridDataController *dc = AView->DataController();
    const int colonnes = dc->ColumnCount();
    std::vector<std::string> noms;
    noms.reserve(size_t(colonnes));
    for (int c = 0; c < colonnes; ++c)
        noms.push_back(Std(dc->Column(c)->Name()));
    for (int r = 0; r < dc->RecordCount(); ++r) {
        TJsonValue ligne = TJsonValue::object();
        for (int c = 0; c < colonnes; ++c) {
            const QVariant v = dc->Value(r, c);
            TJsonValue &membre = ligne[noms[size_t(c)]];
            // A null value counts as an unknown type whatever its declared type, and becomes a
            // JSON null.
            switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
            case QMetaType::UnknownType:
                membre = nullptr;
                break;
            case QMetaType::QDateTime:
            case QMetaType::QDate:
                // The wall-clock value is written as it stands, marked UTC: no zone is applied.
                membre = TJsonValue{{"date", Std(DocRecovery::DateToIso(DateTime::FromQDateTime(
                                                 v.typeId() == QMetaType::QDate ? v.toDate().startOfDay()
                                                                                : v.toDateTime())))}};
                break;
            case QMetaType::Bool:
                membre = v.toBool();
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                // The integer types share one 64-bit form, so a cell that held an int comes back
                // as a qlonglong.
                membre = v.toLongLong();
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                membre = v.toDouble();
                break;
            default: {
                // Other types are kept as their text. Empty text is written as null, so it comes
                // back as an empty QVariant and not as an empty string.
                const QString texte = v.toString();
                if (texte.isEmpty())
                    membre = nullptr;
                else
                    membre = Std(texte);
            }
            }
        }
        lignes.push_back(std::move(ligne));
    }
    return lignes;
}

// Fills a grid from what GrilleVersJson wrote. The grid needs an in-memory source: one is created
// if it has none, and a grid on another kind of source is refused before anything is changed.
void TFrBaseDoc::JsonVersGrille(TGridTableView *AView, const TJsonValue &AArray) {
    TGridDataController *dc = AView->DataController();
    auto *source = dynamic_cast<TGridMemorySource *>(dc->CustomDataSource());
    if (!source) {
        if (dc->CustomDataSource())
            throw Exception(QStringLiteral("Erreur interne : la grille %1 montre des données enregistrées.")
                                .arg(AView->objectName()));
        source = new TGridMemorySource(AView);
        dc->SetCustomDataSource(source);
    }
    // Paired with EndUpdate() on both ways out, otherwise an invalid line would leave the view
    // suspended.
    AView->BeginUpdate();
    try {
        // The former rows are dropped before the new count is set, so a cell absent from the copy
        // does not show an old value.
        source->SetRecordCount(0);
        source->SetRecordCount(AArray.is_array() ? int(AArray.size()) : 0);
        QHash<QString, int> colonnes;
        for (int c = 0; c < dc->ColumnCount(); ++c)
            colonnes.insert(dc->Column(c)->Name(), c);
        // Gives the loop a lasting empty array of the same type as AArray, so the choice between
        // them copies nothing.
        static const TJsonValue aucune = TJsonValue::array();
        int r = 0;
        for (const TJsonValue &ligne : AArray.is_array() ? AArray : aucune) {
            if (!ligne.is_object())
                throw Exception(QStringLiteral("Une ligne de récupération est invalide : ") +
                                AView->objectName());
            for (auto it = ligne.begin(); it != ligne.end(); ++it) {
                // A name the grid does not have gives -1 and the cell is skipped, so a copy still
                // loads after a column has been removed.
                const int c = colonnes.value(Json::FromStd(it.key()), -1);
                if (c < 0)
                    continue;
                const TJsonValue &v = it.value();
                QVariant valeur;
                // An object is a date, as GrilleVersJson writes it. Without a text member "date",
                // empty text is converted instead.
                if (v.is_object()) {
                    const auto d = v.find("date");
                    valeur = DateTime::ToQDateTime(DocRecovery::IsoToDate(
                        d != v.end() && d->is_string() ? Json::FromStd(d->get<std::string>()) : QString()));
                } else if (v.is_boolean()) {
                    valeur = v.get<bool>();
                } else if (v.is_number_integer()) {
                    // Tested before the general number case, which would also accept an integer: 3
                    // comes back as a whole number and 3.5 as a double.
                    valeur = qlonglong(v.get<int64_t>());
                } else if (v.is_number()) {
                    valeur = v.get<double>();
                } else if (v.is_string()) {
                    valeur = Json::FromStd(v.get<std::string>());
                }
                // For a JSON null no branch has applied, so the cell receives an invalid QVariant
                // and shows as empty.
                source->SetValue(r, c, valeur);
            }
            ++r;
        }
        source->DataChanged();
    } catch (...) {
        AView->EndUpdate();
        throw;
    }
    AView->EndUpdate();
}

// Selects the item with this id, and for an empty id selects nothing.
void TFrBaseDoc::SelectionnerComboRecuperation(TKvComboBox *ACombo, const TGUID &AId) {
    if (AId.IsEmpty()) {
        ACombo->SetItemIndex(-1);
        return;
    }
    // Items that do not hold a TGUIDItem give a null pointer and are passed over.
    for (int i = 0; i < ACombo->ItemCount(); ++i)
        if (const auto *item = std::any_cast<TGUIDItem>(&ACombo->ItemObject(i)); item && item->Id == AId) {
            ACombo->SetItemIndex(i);
            return;
        }
    // An id missing from the list stops the restore, so the list does not go on showing another
    // value than the one restored.
    throw Exception(QStringLiteral("Valeur de récupération indisponible ou non autorisée : ") +
                    ACombo->objectName());
}
