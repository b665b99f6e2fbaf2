/*
 * Edits a transfer as two treasury documents in one window: the base frame keeps the sending
 * document, while FFactureDes holds the receiving one. LierEntete opens or creates the receiver's
 * row, ApresChargement shows its account and store, and UpdateNumfactLie copies the shared values
 * into it and applies it. FNewDoc tells at these stages whether the receiver and its row in
 * lienfact have still to be created. FVersionDest keeps the receiver's version as read, for
 * VerifierVersions to check both documents before a save or a deletion. The receiver gets its date
 * and amount from the sender's header.
 */
#include "treasury/FicheBanqueTransfert.h"

#include "data/KvDocVersion.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/DataChgGuard.h"
#include "framework/documents/DocRecovery.h"
#include "framework/documents/ModuleFacture.h"
#include "framework/documents/NumerotationDocument.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "platform/dataset/DataSet.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QLineEdit>

namespace {

const QString SqlFactureDes = QStringLiteral("SELECT * FROM V_FACTURE_COMPLETE WHERE id = :id\r\n");
const QString SqlFactureDesDelete = QStringLiteral("DELETE FROM V_FACTURE_COMPLETE WHERE id = :id\r\n");
// The sending document's id goes into codefactcopie_id and the receiving one's into
// codefactcolle_id. SqlLienSupprimer binds them the same way round, so a swap in one statement
// alone would leave the link unfound.
const QString SqlLienInsert =
    QStringLiteral("INSERT INTO lienfact (iduser_id, codeperiode_id, codefactcopie_id, codefactcolle_id)\r\n"
                   "VALUES (:iduser, :codeperiode, :copie, :colle)");
// The link is marked as deleted rather than removed, and a link already marked keeps its first
// deletion date.
const QString SqlLienSupprimer =
    QStringLiteral("UPDATE lienfact SET datesuppression = CURRENT_TIMESTAMP\r\n"
                   "WHERE codefactcopie_id = :copie AND codefactcolle_id = :colle "
                   "AND datesuppression IS NULL");

// What the receiver's recovery section leaves out: keys, ownership and what the database keeps.
const QStringList &ExclusDestinataire() {
    // EcrireSaisie and LireSaisie share this list, so a field left out of the copy also keeps this
    // session's value when the copy is read back. The fields numfact and mag_id are not in it;
    // LireSaisie therefore has to treat both after the restore.
    static const QStringList exclus = {
        QStringLiteral("id"),           QStringLiteral("iduser_id"),       QStringLiteral("codeperiode_id"),
        QStringLiteral("codecat_id"),   QStringLiteral("typex"),           QStringLiteral("verrou"),
        QStringLiteral("datecreation"), QStringLiteral("datemodif"),       QStringLiteral("datesuppression"),
        QStringLiteral("noeud"),        QStringLiteral("numfactcompteur"), QStringLiteral("metadata"),
        QStringLiteral("idcession_id")};
    return exclus;
}

// A row still being inserted, as InitialiserDestinataire leaves it, stays in that state; only a
// row in neither edit nor insert state is put into edit.
void EnEdition(TDataSet *d) {
    if (d->State() != dsEdit && d->State() != dsInsert)
        d->Edit();
}

} // namespace

// The base constructor has already made the receiver's bank, encashment and date controls and the
// groups moved about below. The dataset and its data source come first here, because the editors
// are bound to them as they are made.
TFrKvFicheBanqueTransfert::TFrKvFicheBanqueTransfert(QWidget *AOwner) : TFrKvFicheBanque(AOwner) {
    FFactureDes = std::make_unique<TKvPgDataSet>();
    FFactureDes->SetName(QStringLiteral("FactureDes"));
    FFactureDes->SetDatabase(TInfoUserDossier::IbFacturation());
    FFactureDes->SetSQL(SqlFactureDes);
    FFactureDes->SetSQLInsert(FactureInsertSQL());
    FFactureDes->SetSQLUpdate(FactureUpdateSQL());
    FFactureDes->SetSQLDelete(SqlFactureDesDelete);
    FdsFactureDes = std::make_unique<TDataSource>(FFactureDes.get());

    // ApresChargement finds this control by its object name to write the account number into it,
    // so the name must stay the same in both places.
    auto *cpDes = new Tkv7DBPopupEditComptable(this);
    cpDes->setObjectName(QStringLiteral("CPNOCOMPTEDES"));
    cpDes->SetDataBinding(FdsFactureDes.get(), QStringLiteral("CPNUMERO"));
    auto texte = [this](const char *AName, const char *AField) {
        auto *e = new TKvTextEdit(this);
        e->setObjectName(QLatin1String(AName));
        e->SetDataBinding(FdsFactureDes.get(), QLatin1String(AField));
        return e;
    };
    TKvTextEdit *numfactDes = texte("NumfactDes", "NUMFACT");
    numfactDes->setMaximumWidth(300);
    TKvTextEdit *libelleDes = texte("LibelleDes", "DESIGNATION");
    TKvTextEdit *codeAuxDes = texte("CPCODEAUXDES", "CPAUXILIER");
    FChqEscompteDes->SetDataBinding(FdsFactureDes.get(), QStringLiteral("CHQESCOMPTE"));
    FDateEscDes->SetDataBinding(FdsFactureDes.get(), QStringLiteral("DATEESC"));
    // This list is not bound to the dataset: ApresChargement and LireSaisie select its store from
    // a mag_id, and UpdateNumfactLie writes the choice back.
    FMagasinDes = new TKvComboBox(this);
    FMagasinDes->setObjectName(QStringLiteral("MagasinDes"));
    FMagasinDes->SetTextHint(QStringLiteral("Chosir un magasin"));

    // Sender and receiver side by side, the date and amount under them, each side's encashment
    // and store at the bottom.
    auto groupe = [](TLayoutGroup *AParent, const QString &AName, const QString &ACaption,
                     TLayoutDirection ADirection) {
        TLayoutGroup *g = AParent->AddGroup(AName, ACaption);
        g->SetDirection(ADirection);
        return g;
    };
    // Takes an item that the base frame has already placed out of its present group and into
    // AGroupe. An empty caption leaves the item's own caption in place, and the item is returned
    // so that the caller can go on setting it.
    auto deplacer = [this](const char *AItem, TLayoutGroup *AGroupe, const QString &ACaption = QString()) {
        TLayoutItem *it = LayoutItem(QLatin1String(AItem));
        it->Parent()->MoveTo(it, AGroupe);
        if (!ACaption.isEmpty())
            it->SetCaption(ACaption);
        return it;
    };
    TLayoutGroup *cotes = groupe(FgrpCompte, QStringLiteral("grpCotes"), QString(), ldHorizontal);
    cotes->SetShowBorder(false);
    cotes->SetShowCaption(false);
    FgrpCompte->MoveTo(FgrpExpediteur, cotes);
    FgrpExpediteur->SetSize(500);
    TLayoutGroup *benef =
        groupe(cotes, QStringLiteral("grpBeneficiaire"), QStringLiteral("Bénéficiaire"), ldVertical);
    benef->SetSize(500);
    deplacer("itmNomBanqueDes", benef);
    deplacer("itmNoBanqueDes", benef);
    benef->AddItem(QStringLiteral("itmCPNOCOMPTEDES"), cpDes, QStringLiteral("No Compte"));
    benef->AddItem(QStringLiteral("itmNumfactDes"), numfactDes, QStringLiteral("N° Doc"))
        ->SetAlignHorz(ahLeft);
    benef->AddItem(QStringLiteral("itmLibelleDes"), libelleDes, QStringLiteral("libelle"));

    TLayoutGroup *corps = groupe(FgrpCompte, QStringLiteral("grpCorpsTransfert"), QString(), ldHorizontal);
    corps->SetShowBorder(false);
    corps->SetShowCaption(false);
    corps->SetAlignHorz(ahCenter);
    deplacer("itmDateOper", corps, QStringLiteral("Date"))->SetSize(200);
    deplacer("itmMONTANTPAYE", corps, QStringLiteral("Montant"));
    LayoutItem(QStringLiteral("itmNetAPayer"))->SetVisible(false);

    TLayoutGroup *pied = groupe(FgrpCompte, QStringLiteral("grpPiedTransfert"), QString(), ldHorizontal);
    pied->SetShowCaption(false);
    TLayoutGroup *piedExp = groupe(pied, QStringLiteral("grpPiedExp"), QString(), ldVertical);
    piedExp->SetShowBorder(false);
    piedExp->SetShowCaption(false);
    FgrpExpediteur->MoveTo(grpEncaissement(), piedExp);
    FgrpExpediteur->MoveTo(FgrpAutres, piedExp);
    TLayoutGroup *piedDes = groupe(pied, QStringLiteral("grpPiedDes"), QString(), ldVertical);
    piedDes->SetShowBorder(false);
    piedDes->SetShowCaption(false);
    FgrpEncaissementDes = groupe(piedDes, QStringLiteral("grpEncaissementDes"), QString(), ldHorizontal);
    FgrpEncaissementDes->SetShowBorder(false);
    FgrpEncaissementDes->SetShowCaption(false);
    deplacer("itmChqEscompteDes", FgrpEncaissementDes)->SetShowCaption(false);
    deplacer("itmDateEscDes", FgrpEncaissementDes, QStringLiteral("Date encais."));
    TLayoutGroup *autresDes = groupe(piedDes, QStringLiteral("grpAutresDes"), QString(), ldHorizontal);
    autresDes->SetShowBorder(false);
    autresDes->SetShowCaption(false);
    autresDes->AddItem(QStringLiteral("itmMagasinDes"), FMagasinDes, QStringLiteral("Magasin"));
    autresDes->AddItem(QStringLiteral("itmCPCODEAUXDES"), codeAuxDes, QStringLiteral("Code aux"));

    // The sender's store change is handled first, then the receiver's store follows it.
    if (TKvComboBox *mag = Liste(QStringLiteral("Magasin"))) {
        // The handler already installed is kept by copy and called from the new one; assigning the
        // new handler alone would lose what the sender's list did on a change.
        auto avant = mag->OnEditValueChanged;
        mag->OnEditValueChanged = [this, avant](QObject *s) {
            if (avant)
                avant(s);
            MagasinDesSuitExpediteur();
        };
    }
}

// FFactureDes is a member and is destroyed before the QObject base deletes the child controls, so
// an editor left bound would refer to a dataset that is gone. Only editors whose field belongs to
// the receiver's dataset are unbound here.
TFrKvFicheBanqueTransfert::~TFrKvFicheBanqueTransfert() {
    // The receiver's editors read the dataset while they go: they are unbound first.
    for (QObject *o : findChildren<QObject *>())
        if (auto *e = dynamic_cast<TCustomEdit *>(o);
            e && e->IsBound() && e->DataField() && e->DataField()->DataSet() == FFactureDes.get())
            e->SetDataBinding(nullptr, QString());
}

TDataSet *TFrKvFicheBanqueTransfert::DataSetDestinataire() {
    return FFactureDes.get();
}

// The position in the list is copied, not the store's id, so both lists must hold the same stores
// in the same order. A later choice in the receiver's list stands until the sender's store changes
// again.
void TFrKvFicheBanqueTransfert::MagasinDesSuitExpediteur() {
    const TDataChgGuard garde(CompteurDataChg());
    if (TKvComboBox *mag = Liste(QStringLiteral("Magasin")))
        FMagasinDes->setCurrentIndex(mag->currentIndex());
}

// ---------------------------------------------------------------------------------------------
// Loading

void TFrKvFicheBanqueTransfert::LierEntete() {
    // The base goes first, since the lines below take the connection, and for a new transfer the
    // date, from the sender's header.
    TFrKvFicheBanque::LierEntete();
    TBanqueInfoParams *p = InfoParams();
    FNewDoc = p->IsNewDoc();
    FVersionDest.clear();
    // The version is read before the row is opened. If someone else saves between the two reads,
    // the version kept is then older than the row, and the check at saving can notice it; in the
    // reverse order an old row would carry a new version.
    TKvPgDataBase *db = ModFact()->Facture()->Database();
    if (!FNewDoc)
        FVersionDest = ReadDocVersion(db, p->CodeDest());
    FFactureDes->Close();
    // The receiver works on the sender's own connection, replacing the one set in the constructor,
    // so that one transaction can cover both documents.
    FFactureDes->SetDatabase(db);
    FFactureDes->ParamByName(QStringLiteral("id"))->SetAsGuid(FNewDoc ? TGUID() : p->CodeDest());
    FFactureDes->Open();
    if (FNewDoc) {
        InitialiserDestinataire();
        return;
    }
    if (FFactureDes->IsEmpty())
        throw Exception(QStringLiteral("Document du compte bénéficiaire introuvable"));
    // For an existing transfer the category comes from the stored row and replaces whatever the
    // caller gave; for a new one the caller's category is used as it is.
    p->SetCatFactDest(DataSetGuidField(FFactureDes.get(), QStringLiteral("codecat_id")));
}

// Prepares the receiver's row and leaves it in insert state: nothing is written to the database
// until UpdateNumfactLie applies it.
void TFrKvFicheBanqueTransfert::InitialiserDestinataire() {
    const TBanqueInfoParams *p = InfoParams();
    TKvPgDataSet *d = FFactureDes.get();
    const TDateTime date = ModFact()->Facture()->FieldByName(QStringLiteral("datefact"))->AsDateTime();
    d->Append();
    // The id is made here and not by the database, so the link can name the receiver without
    // reading it back.
    SetDataSetGuidField(d, QStringLiteral("id"), TGUID::New());
    SetDataSetGuidField(d, QStringLiteral("iduser_id"), InfoUserDossier()->IDUser());
    SetDataSetGuidField(d, QStringLiteral("codeperiode_id"), p->CodePeriode());
    SetDataSetGuidField(d, QStringLiteral("codecat_id"), p->CatFactDest());
    SetDataSetGuidField(d, QStringLiteral("mag_id"), p->mag());
    // The receiver takes the kind asked for in the parameters, for example 25 for an adjustment,
    // and 18, an operation, when none was given.
    d->FieldByName(QStringLiteral("typex"))->SetAsInteger(p->TypeX().value_or(18));
    for (const char *montant : {"montantht", "remise", "tva", "taxe", "timbre", "ttc", "montantpaye",
                                "monaieversee", "monaierendue", "commission"})
        d->FieldByName(QLatin1String(montant))->SetAsFloat(0);
    d->FieldByName(QStringLiteral("verrou"))->SetAsBoolean(false);
    d->FieldByName(QStringLiteral("datefact"))->SetAsDateTime(date);
    // The number is only previewed here, as the last argument is false. The preview is remembered
    // so that UpdateNumfactLie can tell an untouched number from one the user typed.
    FNumfactDesApercu = ProchainNumeroDocument(p->CodePeriode(), p->CatFactDest(), p->mag(), date, false);
    d->FieldByName(QStringLiteral("numfact"))->SetAsString(FNumfactDesApercu);
}

void TFrKvFicheBanqueTransfert::ApresChargement() {
    TFrKvFicheBanque::ApresChargement();
    const TDataChgGuard garde(CompteurDataChg());
    const TBanqueInfoParams *p = InfoParams();
    // A new transfer starts on the store of the parameters, an existing one on the store saved in
    // the receiver's row.
    infostock.remplissage_Magasin(
        FMagasinDes, -1, FNewDoc ? p->mag() : DataSetGuidField(FFactureDes.get(), QStringLiteral("mag_id")),
        false);
    FTresorInfoDes = std::make_unique<TTresoreInfo>();
    // The receiving document, once known, decides the account; a new transfer has only the
    // category to find it by. With neither, there is no account to credit and loading stops.
    if (!p->CodeDest().IsEmpty())
        FTresorInfoDes->LoadInfoFromCodefact(p->CodeDest());
    else if (!p->CatFactDest().IsEmpty())
        FTresorInfoDes->LoadInfoFromCatfact(p->CatFactDest());
    else
        throw Exception(QStringLiteral("Erreur interne : compte bénéficiaire du transfert incorrect"));
    FNomBanqueDes->SetEditValue(FTresorInfoDes->NomBanque());
    FNoBanqueDes->SetEditValue(FTresorInfoDes->NoCompte());
    for (QObject *o : findChildren<QObject *>(QStringLiteral("CPNOCOMPTEDES")))
        if (auto *cp = dynamic_cast<QLineEdit *>(o))
            cp->setText(FTresorInfoDes->cpnumero());
    // The receiver's encashment box and date are shown according to the receiving account's own
    // setting, independently of the sender's.
    FgrpEncaissementDes->SetVisible(FTresorInfoDes->FlgEsc());
}

// ---------------------------------------------------------------------------------------------
// Saving

void TFrKvFicheBanqueTransfert::VerifierVersions() {
    const TBanqueInfoParams *p = InfoParams();
    TKvPgDataBase *db = ModFact()->Facture()->Database();
    const QString idExp = GUIDToString(DataSetGuidField(ModFact()->Facture(), QStringLiteral("id")));
    // No version is held for the receiver of a new transfer, so only the sender is checked then.
    // Otherwise the ids are compared as text: with a sender starting 9C and a receiver starting
    // 3F, the receiver is checked first, and a transfer the other way between the same two rows
    // takes them in that same order.
    const bool destConnu = !FVersionDest.isEmpty();
    // Both rows are locked in the order of their ids, so that two saves never wait on each other.
    if (destConnu && GUIDToString(p->CodeDest()).compare(idExp, Qt::CaseInsensitive) < 0) {
        CheckDocVersion(db, p->CodeDest(), FVersionDest);
        // The base method is named explicitly: a plain call would reach this class's override,
        // which calls back here without end.
        TFrKvFicheBanque::CheckVersionDoc();
    } else {
        TFrKvFicheBanque::CheckVersionDoc();
        if (destConnu)
            CheckDocVersion(db, p->CodeDest(), FVersionDest);
    }
}

void TFrKvFicheBanqueTransfert::CheckVersionDoc() {
    VerifierVersions();
}

// Writes the receiver's side of the save: common values first, then number, row and link, and the
// base's own step last.
void TFrKvFicheBanqueTransfert::UpdateNumfactLie() {
    TBanqueInfoParams *p = InfoParams();
    TKvPgDataSet *f = ModFact()->Facture();
    TKvPgDataSet *d = FFactureDes.get();
    EnEdition(d);
    d->FieldByName(QStringLiteral("datefact"))
        ->SetAsDateTime(f->FieldByName(QStringLiteral("datefact"))->AsDateTime());
    // What leaves the sending account enters the receiving one: a sender with montantpaye 250
    // gives a receiver with ttc 250 and montantpaye 0. This is redone at each save, so a corrected
    // amount reaches both sides.
    d->FieldByName(QStringLiteral("ttc"))
        ->SetAsFloat(f->FieldByName(QStringLiteral("montantpaye"))->AsFloat());
    d->FieldByName(QStringLiteral("montantpaye"))->SetAsFloat(0);
    // With no store chosen in the receiver's list, the sender's store is used.
    const TGUID magChoisi = GetComboGuid(FMagasinDes);
    SetDataSetGuidField(d, QStringLiteral("mag_id"),
                        magChoisi.IsEmpty() ? DataSetGuidField(f, QStringLiteral("mag_id")) : magChoisi);
    if (FNewDoc) {
        // These links are copied from the sender only when the transfer is created; later saves
        // leave the receiver's values alone.
        for (const char *champ : {"codecli_id", "coderep_id", "idcession_id", "codereglement_id",
                                  "codecatprix_id", "codecatpayrem_id", "commercial_id"})
            SetDataSetGuidField(d, QLatin1String(champ), DataSetGuidField(f, QLatin1String(champ)));
        d->FieldByName(QStringLiteral("cpnumero"))
            ->SetAsString(FTresorInfoDes ? FTresorInfoDes->cpnumero() : QString());
        TField *numfact = d->FieldByName(QStringLiteral("numfact"));
        // The preview is drawn for good now; a number the user typed is kept.
        if (numfact->AsString() == FNumfactDesApercu) {
            int32_t compteur = 0;
            // The definitive number depends on the store and date written above, which may differ
            // from those of the preview, so both must be set before this call.
            numfact->SetAsString(ProchainNumeroDocument(
                p->CodePeriode(), p->CatFactDest(), DataSetGuidField(d, QStringLiteral("mag_id")),
                d->FieldByName(QStringLiteral("datefact"))->AsDateTime(), true, compteur));
            // The counter is kept only when the numbering returned one, from 1 upwards; at 0 the
            // field is left null. A number typed by the user skips this whole step and uses up no
            // counter.
            TField *cnt = d->FieldByName(QStringLiteral("numfactcompteur"));
            if (compteur >= 1)
                cnt->SetAsInteger(compteur);
            else
                cnt->Clear();
        }
    }
    const TGUID idDes = DataSetGuidField(d, QStringLiteral("id"));
    // A new transfer opened the query before this id existed; from here the parameter names the
    // row being applied.
    d->ParamByName(QStringLiteral("id"))->SetAsGuid(idDes);
    d->ApplyUpdates();
    // LireVersionDoc, VerifierVersions and SupprimerFiche find the receiver through this
    // parameter, so it must be set once the row has been applied.
    p->SetCodeDest(idDes);
    if (FNewDoc) {
        // The link is written after the receiver, whose id it carries, and once per transfer.
        auto q = TKvPgSql::CreateWrite(f->Database(), SqlLienInsert);
        q->ParamByName(QStringLiteral("iduser"))->SetAsGuid(InfoUserDossier()->IDUser());
        q->ParamByName(QStringLiteral("codeperiode"))->SetAsGuid(p->CodePeriode());
        q->ParamByName(QStringLiteral("copie"))->SetAsGuid(p->Id());
        q->ParamByName(QStringLiteral("colle"))->SetAsGuid(idDes);
        q->Execute();
        // From now on the transfer counts as existing: the next save updates the receiver without
        // drawing another number or inserting a second link.
        FNewDoc = false;
    }
    TFrKvFicheBanque::UpdateNumfactLie();
}

void TFrKvFicheBanqueTransfert::LireVersionDoc() {
    TFrKvFicheBanque::LireVersionDoc();
    // The receiver's version is read again along with the sender's; keeping the one from loading
    // would make the next check compare against a version from before the save.
    FVersionDest = ReadDocVersion(ModFact()->Facture()->Database(), InfoParams()->CodeDest());
}

void TFrKvFicheBanqueTransfert::AnnulerModifications() {
    TFrKvFicheBanque::AnnulerModifications();
    // Changes on the receiver's side are dropped together with the sender's, so the two documents
    // do not drift apart; a dataset not yet opened has nothing to cancel.
    if (FFactureDes->Active())
        FFactureDes->CancelUpdates();
}

void TFrKvFicheBanqueTransfert::FermerDonnees() {
    TFrKvFicheBanque::FermerDonnees();
    const TDataChgGuard garde(CompteurDataChg());
    FFactureDes->Close();
}

// ---------------------------------------------------------------------------------------------
// Deleting

bool TFrKvFicheBanqueTransfert::SupprimerFiche() {
    // As long as the transfer is new there is no stored receiver or link to remove, and the base
    // handles the sender alone.
    if (FNewDoc)
        return TFrKvFicheBanque::SupprimerFiche();
    TBanqueInfoParams *p = InfoParams();
    p->flgError = false;
    if (!p->CanDelete() || readonly()) {
        Prompts::ShowError(QStringLiteral("Vous n'avez pas l'autorisation de supprimer la fiche"));
        return false;
    }
    if (Prompts::Confirm(
            QStringLiteral("Voulez-vous vraiment supprimer ce transfert (les deux opérations) ?"), pbYesNo) !=
        TPromptResult::Yes)
        return false;
    TKvPgDataSet *f = ModFact()->Facture();
    TKvPgDataSet *d = FFactureDes.get();
    TKvPgDataBase *db = f->Database();
    try {
        // The deletion must commit as a unit of its own, so it is refused while another
        // transaction is open on the connection.
        if (db->TransactionLevel() != 0)
            throw Exception(QStringLiteral("Une transaction est déjà en cours. Réessayez après sa fin."));
        AvecDataChg([&] {
            // The link and both documents go in this one transaction. An exception at any step
            // skips the Commit, so a transfer is not left with one side deleted.
            TKvPgTransaction tr(*db);
            VerifierVersions();
            // The link is handled while the sender's row is still there, because its id is read
            // from that row; after f->Delete() the current record would no longer be this
            // document.
            auto q = TKvPgSql::CreateWrite(db, SqlLienSupprimer);
            q->ParamByName(QStringLiteral("copie"))->SetAsGuid(DataSetGuidField(f, QStringLiteral("id")));
            q->ParamByName(QStringLiteral("colle"))->SetAsGuid(p->CodeDest());
            q->Execute();
            f->Delete();
            f->ApplyUpdates();
            d->Delete();
            d->ApplyUpdates();
            tr.Commit();
        });
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvFicheBanqueTransfert.SupprimerFiche"));
        // The deletions pending in the two datasets are cancelled, so that the window holds both
        // documents again, as the database still does.
        JournaliserEchec(QStringLiteral("TFrKvFicheBanqueTransfert.SupprimerFiche"), [&] {
            AvecDataChg([&] {
                f->CancelUpdates();
                d->CancelUpdates();
            });
        });
        Prompts::ShowError(QStringLiteral("Ce transfert ne peut être supprimé : \r") + MessageException(e));
        return false;
    }
    // Reached only after the commit: the window has no changes left to save, and the recovery copy
    // of a deleted transfer must not be offered again.
    SetModifiedByUser(false);
    EffacerRecuperation();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Recovery copies

void TFrKvFicheBanqueTransfert::EcrireSnapshot(TDocRecoverySnapshot &ASnapshot) {
    TFrKvFicheBanque::EcrireSnapshot(ASnapshot);
    // A new transfer has no stored receiver from which its category could be found, so the copy
    // carries the category itself.
    ASnapshot.CatFactDest = InfoParams()->CatFactDest();
}

void TFrKvFicheBanqueTransfert::EcrireSaisie(TJsonValue &ASections) {
    TFrKvFicheBanque::EcrireSaisie(ASections);
    ASections["factureDest"] = DataSetRecordToJSON(*FFactureDes, ExclusDestinataire());
    // The preview is saved beside the row so that LireSaisie can tell whether the saved number was
    // only a preview.
    ASections["numfactDestApercu"] = Json::ToStd(FNumfactDesApercu);
}

void TFrKvFicheBanqueTransfert::LireSaisie(const TJsonValue &ASections) {
    TFrKvFicheBanque::LireSaisie(ASections);
    TKvPgDataSet *d = FFactureDes.get();
    // This session's number must be read before the restore below, which overwrites numfact with
    // the saved one.
    const QString numeroSession = d->FieldByName(QStringLiteral("numfact"))->AsString();
    const TJsonValue &dest = SectionRecuperation(ASections, QStringLiteral("factureDest"));
    if (!dest.is_object())
        throw Exception(QStringLiteral("Section de récupération invalide : factureDest"));
    EnEdition(d);
    // The excluded fields are not touched, so the row keeps this session's id, period and category
    // while taking back what was entered.
    JSONToDataSetRecord(*d, dest, ExclusDestinataire());
    if (FNewDoc) {
        // If the lost session previewed 41 and this one previews 43, a saved 41 becomes 43, which
        // UpdateNumfactLie then recognises as a preview and replaces with a drawn number. A typed
        // number such as A-7 differs from 41 and is kept.
        const auto it = ASections.find("numfactDestApercu");
        const QString apercu =
            it != ASections.end() && it->is_string() ? Json::FromStd(it->get<std::string>()) : QString();
        TField *numfact = d->FieldByName(QStringLiteral("numfact"));
        // The preview of the lost session is no number: this session's preview takes its place.
        if (numfact->AsString() == apercu)
            numfact->SetAsString(numeroSession);
    }
    // The list has to be set by hand after the restore: UpdateNumfactLie writes its choice into
    // mag_id, so a list left on the old store would undo the restored one at the next save.
    SelectionnerComboRecuperation(FMagasinDes, DataSetGuidField(d, QStringLiteral("mag_id")));
}
