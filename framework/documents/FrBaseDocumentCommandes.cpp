// The commands every document editor shares: change of third party, its record and account, its
// balances against its credit ceiling, the links of the document, a payment, the payment
// schedule, the history, a new automatic number, the spreadsheet import and the documents to
// import. Windows of other areas are opened by class name and announced as coming until their
// unit is in the program.

#include "data/KvCoreTypes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "framework/FrameRoutines.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/CheckValidationDoc.h"
#include "framework/documents/Docs.h"
#include "framework/documents/FenetresDocuments.h"
#include "framework/documents/FrBaseDocument.h"
#include "framework/documents/ModuleFacture.h"
#include "framework/documents/NumerotationDocument.h"
#include "framework/documents/ServicesDocuments.h"
#include "kit/Kv7EditMontant.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/bars/Bars.h"
#include "platform/dataset/DataSet.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtGui/QPalette>

// Carries out the buttons and typed codes of a document frame, working on the parameters from
// InfoParams() and the data module from ModFact(). Other windows open through
// OuvrirFenetreDocument, where one lambda fills the window's parameters and a second, when given,
// reads the user's choice back. A third party picked in the list or typed as a code ends in
// ChangerTiers, which reloads the client, writes parameters and header, then refreshes the
// document and its balances. The schedule commands share CodeFactEcheancier: EcheancierPossible
// looks it up, and btEcheancierClick reopens that document or creates one. Optional services sit
// in one static object and are tested before each call.
TServicesDocuments &ServicesDocuments() {
    static TServicesDocuments s;
    return s;
}

namespace {

// A third party's balance, ceiling and account are identified in the business areas' parameters
// by the text form of its GUID.
QVariant ChampGuid(const TGUID &AId) {
    return GuidToText(AId);
}

// Runs the query itself, so its parameters must be set before the call. No row and a NULL first
// column both give 0, which lets AfficherSoldes add the result without testing it.
double PremierNombre(TKvPgSql &AQuery) {
    AQuery.Execute();
    return AQuery.Eof() || AQuery.AsIsNull(0) ? 0 : AQuery.AsFloat64(0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Third party

void TFrBaseDoc::btChgTiersClick() {
    TDocInfoParams *p = InfoParams();
    // A document without a type is looked up as type 0.
    const int32_t typeOperCli = TMetadataRegistry::GetInstance()->GetOperTypeDocCli(p->TypeX().value_or(0));
    TGUID choisi;
    OuvrirFenetreDocument(
        QStringLiteral("TFoKvListeClient"), QStringLiteral("Liste des tiers"),
        [typeOperCli](TCustomInfoParams &l) { l.SetTypeOper(typeOperCli); },
        [&choisi](TCustomInfoParams &l) { choisi = l.Id(); });
    // choisi stays empty unless the second lambda ran. Picking the third party already on the
    // document stops here too, so the document is not marked modified for nothing.
    if (choisi.IsEmpty() || choisi == p->CodeCli())
        return;
    ChangerTiers(choisi);
}

// Common end of the list choice and of the typed code. The client row is read before anything else
// is written: an id that returns no row throws EDocEditError while the parameters and the header
// still hold the former third party.
void TFrBaseDoc::ChangerTiers(const TGUID &AId) {
    TDocInfoParams *p = InfoParams();
    TKvPgDataSet *client = ModFact()->Client();
    // Closed first so that Open() runs the query again with the new id.
    client->Close();
    client->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    client->Open();
    if (client->IsEmpty())
        throw EDocEditError(3);
    const TGUID id = client->AsUuid(QStringLiteral("id"));
    // The representative goes back to the third party itself, in the parameters here and in the
    // header below; a representative chosen earlier is not kept.
    p->SetCodeCli(id);
    p->SetCodeRep(id);
    p->SetCatCli(client->AsUuid(QStringLiteral("codecat_id")));
    p->SetTypeCli(client->AsInt32(QStringLiteral("TYPEX")));
    // The user's change: the document becomes modified like any typed value.
    TKvPgDataSet *f = ModFact()->Facture();
    // A header already being edited or inserted keeps its state and its pending values.
    if (f->State() != dsEdit && f->State() != dsInsert)
        f->Edit();
    ModFact()->SetGuidField(f, QStringLiteral("codecli_id"), AId);
    ModFact()->SetGuidField(f, QStringLiteral("coderep_id"), AId);
    SetModifiedByUser(true);
    if (LayoutItem(QStringLiteral("itmChoixRepresentant"))->Visible())
        Representant()->SetEditValue(RaisonSocialeTiers(AId));
    // Comes after the parameters and the header are written, and AfficherSoldes() follows because
    // it reads the third party from those parameters.
    ActualiseDoc(MCV_CODECLI, GuidToText(AId));
    AfficherSoldes();
}

// Turns a typed code into a third party. Each way out that keeps the current one puts its stored
// code back in the editor, so the text shown matches the document.
void TFrBaseDoc::CodeclientSaisi() {
    TKvTextEdit *editeur = Codeclient();
    // Text that changes while flgDataChg() is set is not treated as typing.
    if (!editeur || flgDataChg())
        return;
    TKvPgDataSet *client = ModFact()->Client();
    // With no client loaded the current code is empty, and a refused entry then empties the
    // editor.
    const QString actuel = client->Active() && !client->IsEmpty()
                               ? client->FieldByName(QStringLiteral("codeclient"))->AsString()
                               : QString();
    const QString saisi = editeur->text().trimmed();
    // Emptying the code or leaving it as it was keeps the third party.
    if (saisi.isEmpty() || saisi == actuel || readonly()) {
        editeur->setText(actuel);
        return;
    }
    // Third parties of the kinds the document takes, the code as typed first, then whatever its
    // case; a deleted one is never found again.
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "SELECT c.id FROM client c\r\n"
            "WHERE upper(c.codeclient) = upper(:code) AND c.datesuppression IS NULL\r\n"
            "  AND (CAST(:typeoper AS integer) = 0 OR c.typex IN (SELECT t.typex FROM typeopercli t "
            "WHERE t.typeoper = CAST(:typeoper AS integer)))\r\n"
            "ORDER BY (c.codeclient = :code) DESC, c.typex\r\nLIMIT 1"),
        true);
    // With AB1 and ab1 both on file and ab1 typed, both rows match, and the descending sort on the
    // exact comparison puts ab1 first. Between rows that tie, the lowest typex wins.
    q->ParamByName(QStringLiteral("code"))->SetAsString(saisi);
    // An operation type of 0 switches the filter on kinds off in the query; any other value limits
    // the search to the kinds listed for it in typeopercli.
    q->ParamByName(QStringLiteral("typeoper"))
        ->SetAsInteger(
            TMetadataRegistry::GetInstance()->GetOperTypeDocCli(InfoParams()->TypeX().value_or(0)));
    q->Execute();
    const TGUID trouve = q->Eof() ? TGUID() : q->AsUuid(0);
    if (trouve.IsEmpty()) {
        // The former code goes back before the warning, so the editor does not show a code the
        // document does not have while the message is open.
        editeur->setText(actuel);
        Prompts::ShowWarning(QStringLiteral("Tiers introuvable : ") + saisi);
        return;
    }
    // Reached when the current code is typed in another case: ab1 for AB1 differs as text but
    // finds the same id. The stored spelling comes back and the document stays unmodified.
    if (trouve == InfoParams()->CodeCli()) {
        editeur->setText(actuel);
        return;
    }
    ChangerTiers(trouve);
}

void TFrBaseDoc::btFicheTiersClick() {
    const TGUID tiers = InfoParams()->CodeCli();
    const auto &fiche = ServicesDocuments().FicheClientEdit;
    if (!fiche) {
        Prompts::ShowInformation(TexteFonctionnaliteEnMigration(QStringLiteral("Fiche tièrs")));
        return;
    }
    // The document is refreshed only when the service returns true, and with the id read again
    // from the parameters after the call.
    if (fiche(tiers))
        ActualiseDoc(MCV_CODECLI, GuidToText(InfoParams()->CodeCli()));
}

void TFrBaseDoc::btCompteCliClick() {
    const TDocInfoParams *p = InfoParams();
    // The ids are copied into the lambda, so filling the window's parameters does not depend on
    // this document's own parameters.
    const TGUID doc = p->Id(), tiers = p->CodeCli(), compte = p->CatCompteCli();
    OuvrirFenetreDocument(QStringLiteral("TFoKvMvtCompteCli"), QStringLiteral("Compte tièrs"),
                          [doc, tiers, compte](TCustomInfoParams &m) {
                              m.SetId(doc);
                              m.SetChamp(QStringLiteral("CodeCli"), ChampGuid(tiers));
                              m.SetCatCompteCli(compte);
                          });
}

// Returns false without computing anything when the balance item is hidden; FSoldeFinal and
// FSoldeMax then keep their previous values.
bool TFrBaseDoc::AfficherSoldes() {
    if (!LayoutItem(QStringLiteral("itmSoldeActuel"))->Visible())
        return false;
    const TDocInfoParams *p = InfoParams();
    TKvPgDataSet *f = ModFact()->Facture();
    const bool entete = f->Active() && !f->IsEmpty();
    double precedent = 0, max = 0;
    // Without a third party neither query runs and both the former balance and the ceiling are 0.
    if (!p->CodeCli().IsEmpty()) {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT * FROM CALSOLDECLI(:CODEPERIODE, :CATCOMPTE, :CODECLI, :DATEFIN)"), true);
        q->ParamByName(QStringLiteral("CODEPERIODE"))->SetAsGuid(p->CodePeriode());
        q->ParamByName(QStringLiteral("CATCOMPTE"))->SetAsGuid(p->CatCompteCli());
        q->ParamByName(QStringLiteral("CODECLI"))->SetAsGuid(p->CodeCli());
        // The balance is asked for with the document's own date as its end; without a header row
        // the date is sent as NULL.
        if (entete)
            q->ParamByName(QStringLiteral("DATEFIN"))
                ->SetAsDateTime(f->FieldByName(QStringLiteral("DATEFACT"))->AsDateTime());
        else
            q->ParamByName(QStringLiteral("DATEFIN"))->Clear();
        precedent = PremierNombre(*q);
        auto m = TKvPgSql::CreateRead(QStringLiteral("select SOLDEMAX from CLIENT where id = :id"), true);
        m->ParamByName(QStringLiteral("id"))->SetAsGuid(p->CodeCli());
        max = PremierNombre(*m);
    }
    const double ttc = entete ? f->FieldByName(QStringLiteral("TTC"))->AsFloat() : 0;
    const double paye = entete ? f->FieldByName(QStringLiteral("MONTANTPAYE"))->AsFloat() : 0;
    // The former balance plus what this document adds and less what it pays: 1000 before, a TTC of
    // 500 and 200 paid give 1300. A ceiling of 1200 is then exceeded, one of 1300 is not.
    FSoldeFinal = precedent + ttc - paye;
    FSoldeMax = max;
    Solde(QStringLiteral("SoldePrecedant"))->SetValue(precedent);
    Solde(QStringLiteral("SoldeFinal"))->SetValue(FSoldeFinal);
    Tkv7EditMontant *plafond = Solde(QStringLiteral("SoldeMax"));
    plafond->SetValue(FSoldeMax);
    // A ceiling of 0 means none: it is never shown as exceeded.
    if (FSoldeMax >= 1 && FSoldeFinal > FSoldeMax) {
        // The colours start from the editor's current palette, so its other roles stay as they
        // are.
        QPalette rouge = plafond->palette();
        rouge.setColor(QPalette::Base, Qt::red);
        rouge.setColor(QPalette::Text, Qt::yellow);
        plafond->setPalette(rouge);
        plafond->setProperty("plafondDepasse", true);
    } else {
        // Needed on each pass below the ceiling: a default palette and a false property undo what
        // an earlier call set.
        plafond->setPalette(QPalette());
        plafond->setProperty("plafondDepasse", false);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Links and payments

void TFrBaseDoc::btLiaisonDocClick() {
    const TGUID doc = InfoParams()->Id();
    if (doc.IsEmpty())
        return;
    QCoreApplication::processEvents();
    OuvrirFenetreDocument(QStringLiteral("TFoKvListeLienFact"), QStringLiteral("Liaison document"),
                          [doc](TCustomInfoParams &l) { l.SetId(doc); });
}

void TFrBaseDoc::btReglTiersClick() {
    QCoreApplication::processEvents();
    // Pending changes are saved first, and a refused save stops the payment.
    if (DocModified() && !SaveAndReload())
        return;
    TDocInfoParams *p = InfoParams();
    // Catches a new document that DocModified() did not report as changed, and which was therefore
    // not saved above.
    if (p->IsNewDoc()) {
        Prompts::ShowInformation(QStringLiteral("Enregistrez d'abord le document : un règlement ne peut être "
                                                "rattaché qu'à un document enregistré."));
        return;
    }
    // Filled after the save, because UpdateDoc gives a new document's parameters their id only
    // then.
    TInfoDocTransfert source;
    source.Code = p->Id();
    source.cat = p->CodeCat();
    source.codecli = p->CodeCli();
    addReglement(QList<TInfoDocTransfert>{source});
}

// ---------------------------------------------------------------------------------------------
// Payment schedule

bool TFrBaseDoc::EcheancierPossible() {
    // True when the category takes payment modes and names a schedule category, and either a
    // schedule is already linked or more than 1 is left to pay. With a TTC of 1000 and 999.5 paid,
    // the 0.5 left is not enough by itself.
    TCategorieFacture *cat = CatInfo();
    if (!cat || !cat->SupportModeReglement() || cat->CatEcheancier().IsEmpty())
        return false;
    TKvPgDataSet *f = ModFact()->Facture();
    const bool entete = f->Active() && !f->IsEmpty();
    const double reste = entete ? f->FieldByName(QStringLiteral("TTC"))->AsFloat() -
                                      f->FieldByName(QStringLiteral("MONTANTPAYE"))->AsFloat()
                                : 0;
    const TDocInfoParams *p = InfoParams();
    if (p->IsNewDoc()) {
        // A new document has no links yet; an id remembered from the document shown before must
        // not be opened for it.
        CodeFactEcheancier = TGUID();
        return reste > 1;
    }
    // An id once found is kept and not searched again. While none is found, each call queries the
    // links, which is how a schedule created in the meantime is picked up.
    if (CodeFactEcheancier.IsEmpty()) {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("select F.id from LIENFACT L\r\n"
                           "join FACTURE F on F.id = L.codefactcolle_id and F.typex = 19 and "
                           "F.datesuppression is null\r\n"
                           "where L.codefactcopie_id = :code and L.datesuppression is null\r\n"
                           "limit 1"),
            true);
        q->ParamByName(QStringLiteral("code"))->SetAsGuid(p->Id());
        q->Execute();
        if (!q->Eof())
            CodeFactEcheancier = q->AsUuid(0);
    }
    return !CodeFactEcheancier.IsEmpty() || reste > 1;
}

// Looks the other way from EcheancierPossible: this document is the one attached to a due date in
// ECHEANCES, and the result is the document holding that due date. A new document or no row gives
// an empty id.
TGUID TFrBaseDoc::DocumentEcheancier() {
    const TDocInfoParams *p = InfoParams();
    if (p->IsNewDoc())
        return TGUID();
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("select E.codefact_id from ECHEANCES E where E.codefactcolle_id = "
                       ":code and E.datesuppression is null"),
        true);
    q->ParamByName(QStringLiteral("code"))->SetAsGuid(p->Id());
    q->Execute();
    return q->Eof() ? TGUID() : q->AsUuid(0);
}

void TFrBaseDoc::btEcheancierClick() {
    // The schedule is created from this document's id, which a new document gets by being saved.
    if (InfoParams()->IsNewDoc() && !SaveAndReload())
        return;
    // A schedule already known is opened instead of creating a second one.
    if (!CodeFactEcheancier.IsEmpty()) {
        GetDocument(CodeFactEcheancier);
        return;
    }
    TCategorieFacture *cat = CatInfo();
    const TGUID catEcheancier = cat ? cat->CatEcheancier() : TGUID();
    if (catEcheancier.IsEmpty())
        return;
    // Read after the save above, so the id passed as the source is that of the saved document.
    const TDocInfoParams *p = InfoParams();
    const TGUID tiers = p->CodeCli(), rep = p->CodeRep(), mag = p->mag(), doc = p->Id();
    GetNewDocument(catEcheancier, [tiers, rep, mag, doc](TDocInfoParams &e) {
        e.SetCodeCli(tiers);
        e.SetCodeRep(rep);
        e.Setmag(mag); // also tells the new parameters' frame when they have one
        TInfoDocTransfert source;
        source.Code = doc;
        e.SetCodefacts(QList<TInfoDocTransfert>{source});
    });
    // The schedule may have been saved: find it for the next click.
    EcheancierPossible();
}

void TFrBaseDoc::btEditEcheancierClick() {
    const TGUID echeancier = DocumentEcheancier();
    if (!echeancier.IsEmpty())
        GetDocument(echeancier);
}

// ---------------------------------------------------------------------------------------------
// History

void TFrBaseDoc::btHistoriqueClick() {
    const TDocInfoParams *p = InfoParams();
    if (p->IsNewDoc())
        return;
    TLayoutGroup *grp = grpJournal();
    // With the grid visible the click shows or hides the group. With the grid hidden, as after a
    // failed load, it shows the group and so tries the load again.
    if (LayoutItem(QStringLiteral("itmGridJournal"))->Visible())
        grp->SetVisible(!grp->Visible());
    else
        grp->SetVisible(true);
    if (grp->Visible()) {
        // The history is read again each time the group opens.
        ChargerHistorique(p->Id());
        grp->SetExpanded(true);
    }
}

void TFrBaseDoc::ChargerHistorique(const TGUID &ACodeFact) {
    if (!ModFact() || !ModFact()->JournalDoc())
        return;
    TBarItem *bouton = BarItem(QStringLiteral("btHistorique"));
    // The button's own hint is remembered before a failure replaces it, and a later successful
    // load puts it back.
    if (FHistoriqueHint.isEmpty() && !bouton->Hint().isEmpty())
        FHistoriqueHint = bouton->Hint();
    TLayoutItem *grille = LayoutItem(QStringLiteral("itmGridJournal"));
    try {
        ModFact()->LoadJournal(ACodeFact);
        grille->SetVisible(true);
        // Set without a count first, so an empty history reads "Historique" and one of 3 entries
        // "Historique (3)".
        bouton->SetCaption(QStringLiteral("Historique"));
        if (!FHistoriqueHint.isEmpty())
            bouton->SetHint(FHistoriqueHint);
        TKvPgDataSet *journal = ModFact()->JournalDoc();
        if (journal->Active() && journal->RecordCount() > 0)
            bouton->SetCaption(QStringLiteral("Historique (%1)").arg(journal->RecordCount()));
    } catch (const std::exception &e) {
        // The document stays usable without its history; the button offers to try again.
        grille->SetVisible(false);
        bouton->SetCaption(QStringLiteral("Historique indisponible"));
        bouton->SetHint(QStringLiteral("Impossible de charger l'historique. Cliquez pour réessayer."));
        const auto *ex = dynamic_cast<const Exception *>(&e);
        qDebug().noquote() << QStringLiteral("VELMOR7 LoadJournal document=%1 error=%2: %3")
                                  .arg(GuidToText(ACodeFact),
                                       ex ? ex->ClassName() : QStringLiteral("std::exception"),
                                       MessageException(e));
        // Logged and not rethrown: the click ends normally with the button showing the failure.
        ErrorSink::Journaliser(e, QStringLiteral("Historique du document ") + GuidToText(ACodeFact));
    }
}

// ---------------------------------------------------------------------------------------------
// Numbering, imports

void TFrBaseDoc::btAjusterNumFactClick() {
    const TDocInfoParams *p = InfoParams();
    // The number of a saved document is not touched here.
    if (!p->IsNewDoc())
        return;
    // Left on until a save succeeds: UpdateDoc reads it to decide whether to take an automatic
    // number.
    ModFact()->FautoNumfact = true;
    EcrireEntete([&](TKvPgDataSet *f) {
        const TGUID mag = ModFact()->GetGuidField(f, QStringLiteral("mag_id"));
        const TDateTime date = f->FieldByName(QStringLiteral("DATEFACT"))->AsDateTime();
        // This number is for display. UpdateDoc asks for one again inside its transaction, passing
        // true instead of false, and writes that result over this one.
        f->FieldByName(QStringLiteral("NUMFACT"))
            ->SetAsString(ProchainNumeroDocument(p->CodePeriode(), p->CodeCat(), mag, date, false));
        // The counter belongs to the number finally taken, and UpdateDoc fills or clears it at
        // that moment.
        f->FieldByName(QStringLiteral("numfactcompteur"))->Clear();
    });
}

void TFrBaseDoc::btcsvClick() {
    const auto &importer = ServicesDocuments().ImporterCsv;
    if (!importer) {
        Prompts::ShowInformation(TexteFonctionnaliteEnMigration(QStringLiteral("Csv")));
        return;
    }
    importer(this);
}

void TFrBaseDoc::GetListDocForImport(int AtypeOper) {
    TDocInfoParams *p = InfoParams();
    // The former choice is dropped before the window opens, so closing the list without confirming
    // does not bring back the documents of an earlier import.
    p->SetCodefacts(nullptr);
    const TGUID tiers = p->CodeCli();
    QList<TInfoDocTransfert> choisis;
    // Tells a list confirmed with nothing selected, which sets an empty choice, from a list closed
    // without confirming, which sets nothing.
    bool confirme = false;
    OuvrirFenetreDocument(
        QStringLiteral("TFoKvListeFactures"), QStringLiteral("Importer des documents"),
        [tiers, AtypeOper](TCustomInfoParams &l) {
            l.SetChamp(QStringLiteral("CodeCli"), ChampGuid(tiers));
            l.SetTypeOper(AtypeOper);
        },
        [&](TCustomInfoParams &l) {
            confirme = true;
            // Parameters of another class leave the choice empty, although the window still counts
            // as confirmed.
            if (auto *liste = dynamic_cast<TBasekvSqlGridInfoParams *>(&l))
                choisis = liste->SelectedCode();
        });
    if (confirme)
        p->SetCodefacts(choisis);
}
