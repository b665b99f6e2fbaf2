/*
 * Shows the account statement of a third party as a read-only grid with one block per account
 * category, fed by one of two server functions that take a single JSON parameter. The filters, the
 * toolbar and the pop-up menu write the user's choice into the shared parameter object and then
 * ask the base for a refresh; the loading itself is in Actualiser. A guard counter is held while
 * code sets the controls, so that their change handlers do not take it for user input. Two
 * selected documents can also be linked or separated: the menu checks this when it opens, the
 * click checks it again, writes the link and then offers a recalculation of the account.
 */
#include "partners/ReleveCompte.h"

#include "data/KvGroupRights.h"
#include "data/KvNotifications.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/PeriodeListe.h"
#include "framework/RemplirGrilleCode.h"
#include "framework/documents/Docs.h"
#include "framework/documents/FenetresDocuments.h"
#include "kit/GridViewState.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "partners/FicheClient.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QTableView>

namespace {

// The categories in name order, each one's movements in the function's own order: the rows come
// out as the blocks are shown, without sorting the whole statement again. The row key is the
// movement's own id: a movement belongs to one account category, so it is already unique across
// the blocks and as stable as the movement, and costs nothing to compute.
QString SqlReleve(const char *AFonction) {
    // The name put in place of %1 becomes part of the SQL text, so it must be a fixed name from
    // the code. An empty catcompte_id turns into NULL and lets every category through; otherwise
    // one category remains. The rights mask must contain the bit of value 8: 12 & 8 gives 8 and
    // the category stays, 7 & 8 gives 0 and it drops out. In the lateral call the right side of ||
    // wins, so the function receives the id of the category being read, whatever the caller had
    // sent.
    return QStringLiteral("WITH params AS (SELECT CAST(:P_PARAMS AS jsonb) AS value),\r\n"
                          "categories AS (\r\n"
                          "  SELECT c.id, c.categorie, p.value FROM catcomptecli c CROSS JOIN params p\r\n"
                          "  WHERE (NULLIF(p.value->>'catcompte_id', '')::uuid IS NULL\r\n"
                          "         OR NULLIF(p.value->>'catcompte_id', '')::uuid = c.id)\r\n"
                          "    AND (velmor_runtime.dra_attrib('dra_catcomptecli', c.id) & 8) = 8\r\n"
                          "  ORDER BY c.categorie, c.id)\r\n"
                          "SELECT c.id AS catcomptecli_id, c.categorie AS catcompte,\r\n"
                          "  r.id AS ligne_id, r.*\r\n"
                          "FROM categories c\r\n"
                          "CROSS JOIN LATERAL %1(c.value || jsonb_build_object('catcompte_id', c.id)) r\r\n")
        .arg(QLatin1String(AFonction));
}

// Initialisation reads these columns by position, 0 for the code to 3 for the category, so their
// order is part of the contract. The left join keeps a client that has no category.
const char *const SqlEntete =
    "select c.codeclient, c.raisonsociale, c.adresse, ca.categorie, ca.typex from client c "
    "left join catclient ca on ca.id = c.codecat_id where c.id = :code";

// Read by position in PreparerMenu, which takes the first row: 0 is the treasury account, 1 the
// document.
const char *const SqlTresorMvt =
    "select t.codetresor_id, t.codefact_id from TRESORMVT t where t.codeperiode_id = "
    ":codeperiode_id and t.codefact_id = :codefact_id";

// Gives a row when both documents share a group code for this kind. With the first in groups 5 and
// 9 and the second in 9, the row for 9 comes back; with 5 and 9 apart, none does.
QString SqlDejaGroupe(int AKind) {
    return QStringLiteral(
               "select lf.CODEGRP from lienfactmvt lf where lf.TYPEX= %1 and lf.codefact_id= :code1 "
               "and lf.CODEGRP in (select l.codegrp from LIENFACTmvt l where l.typex = %1 and "
               "l.codefact_id = :code2)")
        .arg(AKind);
}

// The two halves of the union differ by the exchange of code1 and code2, so the order in which the
// user selected the documents does not matter. The arg call replaces each %1, in both halves.
QString SqlLienPermis(int AKind) {
    return QStringLiteral(
               "select dlf.id from DOCLIENFACTURE dlf join facture cop on cop.codecat_id = dlf.catfact_id "
               "and cop.id = :code1 join CATLIENFACTURE clf on clf.id = dlf.codecat_id join facture col "
               "on col.codecat_id = clf.catfact_id and col.id = :code2 where dlf.TYPEX = %1 union "
               "select dlf.id from DOCLIENFACTURE dlf join facture cop on cop.codecat_id = dlf.catfact_id "
               "and cop.id = :code2 join CATLIENFACTURE clf on clf.id = dlf.codecat_id join facture col "
               "on col.codecat_id = clf.catfact_id and col.id = :code1 where dlf.TYPEX = %1")
        .arg(AKind);
}

// COP.id <> COL.id: a link category that leads from a category to itself must not link a
// document to itself.
QString SqlGrouper(int AKind) {
    // Both ids are offered to both sides of the join, so the link rule, and not the order of
    // selection, decides which document is COPIE and which is COLLE. The new link takes its period
    // from the COLLE document.
    return QStringLiteral(
               "insert into LIENFACT (iduser_id, codefactcopie_id, codefactcolle_id, codeperiode_id) "
               "select public.get_current_user_id(), COP.id as COPIE, COL.id as COLLE, "
               "COL.codeperiode_id from DOCLIENFACTURE DLF join FACTURE COP on DLF.catfact_id = "
               "COP.codecat_id and COP.id in (:CODE1, :CODE2) join CATLIENFACTURE CLF on CLF.id = "
               "DLF.codecat_id join FACTURE COL on COL.codecat_id = CLF.catfact_id and COL.id in "
               "(:CODE1, :CODE2) where DLF.TYPEX = %1 and COP.id <> COL.id")
        .arg(AKind);
}

// The link is not deleted but stamped with a removal date. The pair is found through the same
// rules as in SqlGrouper, and the IS NULL test keeps the first removal date of a link that was
// already removed.
QString SqlDissocier(int AKind) {
    return QStringLiteral(
               "UPDATE LIENFACT T SET datesuppression = CURRENT_TIMESTAMP FROM (select COP.id as COPIE, "
               "COL.id as COLLE from DOCLIENFACTURE DLF join FACTURE COP on DLF.catfact_id = "
               "COP.codecat_id and COP.id in (:CODE1, :CODE2) join CATLIENFACTURE CLF on CLF.id = "
               "DLF.codecat_id join FACTURE COL on COL.codecat_id = CLF.catfact_id and COL.id in "
               "(:CODE1, :CODE2) where DLF.TYPEX = %1) S WHERE T.codefactcopie_id = S.COPIE AND "
               "T.codefactcolle_id = S.COLLE AND T.datesuppression IS NULL")
        .arg(AKind);
}

// An existence test: the content of the row is not read. The statement must contain both
// parameters, code1 and code2.
bool RenvoieLigne(const QString &ASql, const TGUID &ACode1, const TGUID &ACode2) {
    auto q = TKvPgSql::CreateRead(ASql, true);
    q->ParamByName(QStringLiteral("code1"))->SetAsGuid(ACode1);
    q->ParamByName(QStringLiteral("code2"))->SetAsGuid(ACode2);
    q->Execute();
    return !q->Eof();
}

// Gives back no row count, so a statement that matches nothing ends like one that wrote a row. The
// callers therefore check the pair beforehand with VerifierGroupement.
void Ecrire(const QString &ASql, const TGUID &ACode1, const TGUID &ACode2) {
    auto q = TKvPgSql::CreateWrite(ASql, true);
    q->ParamByName(QStringLiteral("CODE1"))->SetAsGuid(ACode1);
    q->ParamByName(QStringLiteral("CODE2"))->SetAsGuid(ACode2);
    q->Execute();
}

const QString FormatMontant = QStringLiteral("#,0.00");
// Place of the category combo's index in the properties store. The constructor's save handler
// writes it and Initialisation reads it; changing the number would make it read what another
// setting had stored there.
constexpr int SlotCatCompte = 4;

// Names of the entries the grouping checks show and the actions they run.
struct TEntreeGroupement {
    // Name of the button, used to find it again in PreparerMenu, Grouper and Dissocier, and as the
    // key of its caption in ConstruireBarre.
    const char *Nom;
    int Kind;
    // True for the entry that links the pair, false for the one that separates it.
    bool Grouper;
};
// Each kind has one entry for each direction. A row added here gets its button and its visibility
// from the loops over this table, but it also needs a caption in ConstruireBarre and its name in
// Grouper or Dissocier.
constexpr TEntreeGroupement EntreesGroupement[] = {{"btgrpblfact", LienBLFacture, true},
                                                   {"btUngrpblfact", LienBLFacture, false},
                                                   {"btgrpRegfact", LienReglFacture, true},
                                                   {"btUngrpRegFact", LienReglFacture, false}};

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters and rules

TMvtCompteTiersInfoParams::TMvtCompteTiersInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame) {
    FCompoType = TCT_CLIENT;
    FindexAccList = TSTRL_MVT;
}

// The base part is copied from any parameter object; the fields of the statement are copied when
// the source has them too, and otherwise keep their values.
void TMvtCompteTiersInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TMvtCompteTiersInfoParams *>(&info)) {
        codecli = p->codecli;
        coderep = p->coderep;
        FComptePresentant = p->FComptePresentant;
        compact = p->compact;
    }
}

// The subject alone counts: two statements of the same client match even if one is compacted or in
// representative mode. Parameters of another type are reported as matching.
bool TMvtCompteTiersInfoParams::Compare(const TCustomInfoParams &info) const {
    const auto *p = dynamic_cast<const TMvtCompteTiersInfoParams *>(&info);
    return !p || (p->codecli == codecli && p->coderep == coderep);
}

// Names are compared in lower case, so "Codecli" and "codecli" reach the same field. A name not
// known here goes to the base with its original spelling.
void TMvtCompteTiersInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("codecli"))
        codecli = VarVersGuid(AValeur);
    else if (nom == QLatin1String("coderep"))
        coderep = VarVersGuid(AValeur);
    else if (nom == QLatin1String("comptepresentant"))
        Setcomptepresentant(AValeur.toBool());
    else if (nom == QLatin1String("compact"))
        compact = AValeur.toInt();
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

IKvPgJsonParamsPtr ParametreMvtCompteTiers(const TMvtCompteTiersInfoParams &p) {
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    // The keys are the contract with the SQL side. SqlReleve itself reads catcompte_id and then
    // replaces it for each category; the whole object goes on to the server function. An unset
    // compact is sent as 0, the same value as compacting switched off.
    j->Add(QStringLiteral("codeperiode_id"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("idcess"), kjtGuid, p.IdCession())
        .Add(QStringLiteral("catcompte_id"), kjtGuid, p.CatCompteCli())
        .Add(QStringLiteral("client_id"), kjtGuid, p.Sujet())
        .Add(QStringLiteral("datedeb"), kjtDateTime, double(p.Datedeb))
        .Add(QStringLiteral("datefin"), kjtDateTime, double(p.DateFin))
        .Add(QStringLiteral("compact"), kjtInteger, int32_t(p.compact.value_or(0)));
    return j;
}

TGroupementPossible VerifierGroupement(int AKind, const QList<TGUID> &ADocs) {
    TGroupementPossible r;
    // A link joins exactly two documents. With none, one or three selected, the result goes back
    // as it was built and no query runs.
    if (ADocs.size() != 2)
        return r;
    const bool groupe = RenvoieLigne(SqlDejaGroupe(AKind), ADocs[0], ADocs[1]);
    r.Dissocier = groupe;
    // The two answers exclude each other. For a pair already linked, Dissocier is true, Grouper is
    // false and the second query is not run; for an unlinked pair, Grouper depends on whether a
    // link rule joins the two document categories.
    r.Grouper = !groupe && RenvoieLigne(SqlLienPermis(AKind), ADocs[0], ADocs[1]);
    return r;
}

// Makes no check of its own: the pair, the rights and the period must have been verified by the
// caller, as TFrKvMvtCompteCli::Grouper does.
void GrouperDocuments(int AKind, const TGUID &ACode1, const TGUID &ACode2) {
    Ecrire(SqlGrouper(AKind), ACode1, ACode2);
}

void DissocierDocuments(int AKind, const TGUID &ACode1, const TGUID &ACode2) {
    Ecrire(SqlDissocier(AKind), ACode1, ACode2);
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvMvtCompteCli::TFrKvMvtCompteCli(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TMvtCompteTiersInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    // Must match the alias that SqlReleve gives to the movement's id.
    v->SetKeyFieldName(QStringLiteral("ligne_id"));
    // This is the statement of the classic mode: CreateFrame reads it back from the view and keeps
    // it for later switches.
    v->SetSQL({SqlReleve("calmvtcomptecli")});
    ConstruireColonnes();
    ConstruireEntete();
    ConstruireBarre();
    // The operation type becomes the first field of an otherwise empty GUID, so the stored
    // settings are kept apart by type. Type 3 gives D1 = 3; an unset type gives the empty GUID.
    kvSt()->OnGetCategoprie = [this](Tkv7PropertiesStore *, TGUID &cat) {
        cat = TGUID::Empty();
        cat.D1 = uint32_t(GetInfoParams()->TypeOper().value_or(0));
    };
    // The handler already in place is kept and called first. Assigning the new one without this
    // copy would drop whatever the base saves through it.
    auto sauver = kvSt()->OnSaveValues;
    kvSt()->OnSaveValues = [this, sauver](QObject *s) {
        if (sauver)
            sauver(s);
        kvSt()->Setidx(SlotCatCompte, FCatCompteCli->ItemIndex());
    };
}

TFrKvMvtCompteCli::~TFrKvMvtCompteCli() = default;

// The function name is all that changes: the parameter, the category filter and the ligne_id key
// stay the same, so the grid and LoadParams serve both modes.
QString TFrKvMvtCompteCli::SqlRepresentant() {
    return SqlReleve("calmvtcompterepresentant");
}

void TFrKvMvtCompteCli::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    // AShown says whether the column is visible at the start, AOffered whether the user may find
    // it in the customization list. Columns not offered hold ids that the code reads.
    auto colonne = [v](const char *AField, const char *ACaption, bool AShown, bool AOffered = true) {
        TGridColumn *c = v->CreateColumn();
        // The name is the view's own name followed by the field. Code that calls ColByName must
        // build it the same way, as IndexColonneDate and Actualiser do.
        c->SetName(v->objectName() + QLatin1String(AField));
        c->SetCaption(QString::fromUtf8(ACaption));
        c->SetVisible(AShown);
        c->SetVisibleForCustomization(AOffered);
        return c;
    };
    // Gives a column the look of an amount and, unless ASomme is false, a sum in the footer of the
    // grid and of each group.
    auto montant = [](TGridColumn *c, const QString &AFormat = FormatMontant, bool ASomme = true) {
        c->SetWidth(120);
        c->SetDisplayFormat(AFormat);
        c->SetAlignment(TGridAlign::Right);
        if (ASomme) {
            c->SetFooterSummary(TGridSummaryKind::Sum, AFormat);
            c->SetGroupFooterSummary(TGridSummaryKind::Sum, AFormat);
        }
        return c;
    };
    TGridColumn *date = colonne("DATEFACT", "Date", true);
    date->SetEditorKind(TGridEditorKind::Date);
    date->SetWidth(100);
    colonne("NUMFACT", "N° Document", true)->SetWidth(120);
    colonne("LIBELLE", "Libellé", true)->SetWidth(220);
    colonne("LIBREGLEMENT", "Libellé règl", true)->SetWidth(120);
    // The balances run from row to row: a sum of them means nothing, so their footers stay empty
    // (the debits and credits are summed).
    montant(colonne("SOLDEINIT", "Solde initial", true), FormatMontant, false);
    montant(colonne("DEBIT", "Débit", true));
    montant(colonne("CREDIT", "Crédit", true));
    montant(colonne("SOLDEFINAL", "Solde final", true), FormatMontant, false);
    colonne("ORDRE", "Ordre", true)->SetWidth(60);
    TGridColumn *categorie = colonne("CATCOMPTE", "Catégorie compte", true);
    categorie->SetWidth(150);
    // One block per account category.
    categorie->SetGroupIndex(0);
    montant(colonne("TTC", "Ttc", false));
    montant(colonne("MONTANTPAYE", "Montant payé", false));
    colonne("GRPBLFA", "Grp Bl/Fa", false);
    montant(colonne("DIFBLFA", "Dif Bl/fa", false));
    // A rate is not summed, since adding percentages gives no percentage. Its format drops useless
    // decimals: 12.50 is shown with one decimal, 12 with none.
    montant(colonne("TAUBLFA", "Taux bl/fa %", false), QStringLiteral("#,0.##"), false);
    colonne("GRPREGL", "Grp Règl", false);
    montant(colonne("DIFREGL", "Dif Règl", false));
    montant(colonne("TAUREGL", "Taux règl %", false), QStringLiteral("#,0.##"), false);
    colonne("FLGBLFA", "Flg Bl/Fa", false);
    // Kept because Actualiser needs it to restore a saved layout. It holds the document, while the
    // row key is the movement: several rows may carry the same document.
    FitemKey = colonne("CODEFACT_ID", "", false, false);
    // This id and the three that follow are read by the code: the client and the account category
    // for a new payment, the representative for the recalculation, CATCLI_ID for the rights.
    colonne("CODECLI_ID", "", false, false);
    colonne("CODEREP_ID", "", false, false);
    colonne("CATCOMPTECLI_ID", "", false, false);
    colonne("CATCLI_ID", "CATCLI", false, false);
    // Extra columns that start hidden and that the user may add through customization.
    for (const auto &[f, c] :
         {std::pair{"CODECLIENT", "Code tièrs"}, std::pair{"RAISONSOCIALE", "Raison sociale"},
          std::pair{"ADRESSE", "Adresse"}, std::pair{"MODEREGLEMENT", "Mode Règl"},
          std::pair{"CODEREPRESENTANT", "Code Rep"}, std::pair{"REPRESENTANT", "Représentant"},
          std::pair{"ADRESSEREP", "Adresse rep"}, std::pair{"LIGNE_ID", "LIGNE_ID"}, std::pair{"id", "id"},
          std::pair{"TYPEX", "TYPEX"}, std::pair{"CODEREGLEMENT_ID", "CODEREGLEMENT"},
          std::pair{"TYPETRAITE", "Type traite"}, std::pair{"NOCESSION", "Session"},
          std::pair{"NOMUSER", "Utilisateur"}, std::pair{"NOEUD", "Noeud"}})
        colonne(f, c, false);
    for (const auto &[f, c] :
         {std::pair{"DERDATEFACT", "Der date fact"}, std::pair{"DERDATEREGL", "Der date règl"},
          std::pair{"AGECREANCE", "Age créance"}})
        colonne(f, c, false)->SetEditorKind(TGridEditorKind::Date);
    // The grid changes nothing by itself: payments and documents are edited in their own windows,
    // and the list is then read again.
    TGridOptionsData &d = v->OptionsData();
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    v->OptionsView().Footer = true;
    v->OptionsView().GroupFooters = TGridGroupFooters::VisibleWhenExpanded;
    // The options above are fields written through references, so the view has to be told that
    // they changed.
    v->OptionsChanged();
}

void TFrKvMvtCompteCli::ConstruireEntete() {
    TLayoutGroup *root = GrpRoot();
    TLayoutGroup *panneau = root->AddGroup(QStringLiteral("grpEntete"), QString(), 1);
    panneau->SetDirection(ldHorizontal);
    panneau->SetShowBorder(false);
    panneau->SetShowCaption(false);
    TLayoutGroup *info =
        panneau->AddGroup(QStringLiteral("grpInfoClient"), QStringLiteral("Information clients"));
    info->SetDirection(ldVertical);
    // The label is a child of the frame, which destroys it. Its layout item is named "itm"
    // followed by the label's name.
    auto label = [this, info](const char *AName, const char *ACaption) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(AName));
        // Bold blue, as the other headers of the third parties.
        l->setStyleSheet(QStringLiteral("QLabel { color: #2476D0; font-weight: bold; }"));
        l->setMinimumWidth(220);
        info->AddItem(QStringLiteral("itm") + QLatin1String(AName), l, QString::fromUtf8(ACaption));
        return l;
    };
    FCode = label("lbCode", "Code");
    FCategorie = label("lbCategorie", "Catégorie");
    FNom = label("lbNom", "Nom");
    FAdresse = label("lbAdresse", "Adresse");
    TLayoutGroup *periode = panneau->AddGroup(QStringLiteral("grpPeriode"), QStringLiteral("Periode"));
    periode->SetDirection(ldVertical);
    // When the base has built a container, it is moved into the period group and not built again.
    // Without one, the group holds just the two combos below.
    if (Container())
        Container()->Parent()->MoveTo(Container(), periode);
    FCatCompteCli = new TKvComboBox(this);
    FCatCompteCli->setObjectName(QStringLiteral("CatCompteCli"));
    FCatCompteCli->SetTextHint(QStringLiteral("Catégorie des comptes tièrs"));
    FCatCompteCli->setMinimumWidth(200);
    periode->AddItem(QStringLiteral("itmCatCompteCli"), FCatCompteCli, QStringLiteral("Cat"));
    FClassRep = new TKvComboBox(this);
    FClassRep->setObjectName(QStringLiteral("ClassRep"));
    FClassRep->setToolTip(QStringLiteral("Choisir en compte classique ou représentant"));
    // The order of these two items carries meaning: index 0 is the classic account and 1 the
    // representative's. CreateFrame and ClassRepChange rely on it.
    FClassRep->AddItem(QStringLiteral("Comptes classiques"));
    FClassRep->AddItem(QStringLiteral("Comptes représentants"));
    // CreateFrame looks this item up by its name to learn whether the layout shows the selector.
    periode->AddItem(QStringLiteral("itmClassRep"), FClassRep, QStringLiteral("Class/rep"));
    // Both handlers leave at once while the change counter is raised, so setting the combos from
    // code starts no reload.
    FCatCompteCli->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { CatCompteCliChange(); });
    };
    FClassRep->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { ClassRepChange(); }); };
}

void TFrKvMvtCompteCli::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    // Makes a button but places it nowhere: the bar and the pop-up menu take it further down. The
    // name is its identity for Bouton.
    auto bouton = [&](const char *AName, const char *ACaption, const char *AHint,
                      std::function<void()> AClick) {
        auto *b = new TBarButton(bm, QLatin1String(AName));
        b->SetCaption(QString::fromUtf8(ACaption));
        b->SetHint(QString::fromUtf8(AHint));
        // The action is captured by value, because the parameter is gone long before the first
        // click. TraiterAction stands around each click.
        b->OnClick = [AClick](QObject *) { TraiterAction(AClick); };
        return b;
    };
    const int ctrlAlt = int(Qt::CTRL | Qt::ALT);
    TBarButton *ajout =
        bouton("abtjout", "Ajouter", "Ajouter un nouveau réglement", [this] { btAjoutClick(); });
    ajout->SetShortCut(ctrlAlt | Qt::Key_A);
    TBarButton *editer = bouton("btEditer", "Editer", "Editer un règlement", [this] { btEditerClick(); });
    editer->SetShortCut(ctrlAlt | Qt::Key_M);
    TBarButton *client = bouton("btClient", "Tièrs", "Editer la fiche tiers ", [this] { btClientClick(); });
    TBarButton *compacter = bouton("btCompacter", "Compacter", "Eliminer les mouvements debit=crédit=0",
                                   [this] { btCompacterClick(); });
    // A button that stays down. Its state follows the compact parameter, set in CreateFrame and
    // again after each click.
    compacter->SetButtonStyle(bsChecked);
    // No screen gives "Créance" a meaning: it stays hidden.
    TBarButton *creance = bouton("btCreance", "Créance", "Filtre unqiuement les créance", [] {});
    creance->SetVisible(ivNever);
    TBarButton *liaison = bouton("btLiaison", "Liaisons", "Afficher les liaisons avec ce document",
                                 [this] { btLiaisonClick(); });
    TBarButton *maj = bouton("btmajCompteTiers", "Maj compte", "Mise à jour compte tièrs",
                             [this] { btmajCompteTiersClick(); });
    bar->AddItem(ajout, true);
    bar->AddItem(editer);
    bar->AddItem(client);
    bar->AddItem(compacter, true);
    bar->AddItem(creance);
    bar->AddItem(liaison, true);
    bar->AddItem(maj);
    // These entries are not created here but looked up by name, and a name that the bar manager
    // does not know is passed over.
    for (const char *n : {"tridatecreation", "trierdatemodif", "bActualiser", "ResertManager"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            bar->AddItem(item, QLatin1String(n) == QLatin1String("tridatecreation"));

    // The buttons from here on go into the pop-up menu alone. Several of those above, such as the
    // payment and the compacting, appear in both places as the same object and so share one state
    // and one shortcut.
    TBarButton *surDoc = bouton("btAjoutsurDoc", "Ajouter Regl Doc",
                                "Ajouter un nouveau règlement associé au document séléctionnée",
                                [this] { btAjoutsurDocClick(); });
    surDoc->SetShortCut(int(Qt::CTRL | Qt::SHIFT) | Qt::Key_A);
    TBarButton *sclient = bouton("btsclient", "Tièrs", "Fiche sous client", [this] { btsclientClick(); });
    TBarButton *classique = bouton("btcompteclassique", "Compte classique", "Compte classique sous client",
                                   [this] { btcompteclassiqueClick(); });
    QList<TBarButton *> groupements;
    for (const TEntreeGroupement &e : EntreesGroupement) {
        // Built once, on the first pass. A name missing here would give a null text and so a
        // button with an empty caption.
        static const QHash<QString, const char *> titres{
            {QStringLiteral("btgrpblfact"), "Grouper BL/FA"},
            {QStringLiteral("btUngrpblfact"), "Dissocier BL/FA"},
            {QStringLiteral("btgrpRegfact"), "Grouper Reg/FA"},
            {QStringLiteral("btUngrpRegFact"), "Dissocier Reg/FA"}};
        // Copied for the lambda, so that each entry keeps its own kind and direction after the
        // loop has moved on.
        const int kind = e.Kind;
        const bool grouper = e.Grouper;
        groupements << bouton(e.Nom, titres.value(QLatin1String(e.Nom)), "", [this, kind, grouper] {
            if (grouper)
                Grouper(kind);
            else
                Dissocier(kind);
        });
    }
    TBarButton *tresor = bouton("btTresorDest", "Banque déstinataire", "Aller au compte Banque déstinataire",
                                [this] { btTresorDestClick(); });

    FPopup = new TBarPopupMenu(bm, QStringLiteral("PopupReleve"));
    for (const char *n : {"bActualiser", "ResertManager", "PrintView", "ExportCsv", "ExportToExcel"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            FPopup->AddItem(item);
    FPopup->AddItem(ajout, true);
    FPopup->AddItem(surDoc);
    FPopup->AddItem(sclient, true);
    FPopup->AddItem(classique);
    for (int i = 0; i < groupements.size(); ++i)
        FPopup->AddItem(groupements[i], i == 0);
    FPopup->AddItem(compacter, true);
    FPopup->AddItem(creance);
    FPopup->AddItem(tresor, true);
    FPopup->AddItem(liaison, true);
    FPopup->AddItem(maj);
    // Runs at each opening, since what the menu may offer depends on the focused row and on the
    // selected documents.
    FPopup->OnPopup = [this](TBarPopupMenu *) { TraiterAction([this] { PreparerMenu(); }); };
    QTableView *table = view()->Table();
    // With this policy Qt emits a signal in place of its default menu handling. For a table the
    // position it gives is relative to the viewport, hence the conversion through the viewport and
    // not through the table.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint &p) { FPopup->Popup(table->viewport()->mapToGlobal(p)); });
}

// Gives null for an unknown name or for an item that is not a button. Only
// VerifierDroitsGroupement tests for that, so the names asked for elsewhere must be those used in
// ConstruireBarre.
TBarButton *TFrKvMvtCompteCli::Bouton(const QString &AName) const {
    return qobject_cast<TBarButton *>(dxBarManager()->ItemByName(AName));
}

// ---------------------------------------------------------------------------------------------
// Set-up and refresh

void TFrKvMvtCompteCli::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    // Taken before the first refresh: Actualiser may put the representative's statement into the
    // view, and this copy is what brings the classic one back.
    FSqlClassique = view()->GetSQL().join(QStringLiteral("\r\n"));
    {
        // Without the guard, setting the selector would run ClassRepChange and load the list once
        // more. The block ends before the real load below.
        const TDataChgGuard garde(CompteurDataChg());
        TMvtCompteTiersInfoParams *p = GetInfoParams();
        // A mode restored from saved filters must not act through a selector that the user cannot
        // see, so a hidden selector forces the classic mode.
        if (LayoutBase()->FindItem(QStringLiteral("itmClassRep"))->Visible())
            FClassRep->SetItemIndex(p->comptepresentant() ? 1 : 0);
        else
            p->Setcomptepresentant(false);
        Bouton(QStringLiteral("btCompacter"))->SetDown(p->compact.value_or(0) == 1);
    }
    // First load of the list; the id, when there is one, tells which document's row takes the
    // focus.
    Actualiser(GetInfoParams()->Id());
}

void TFrKvMvtCompteCli::Initialisation() {
    // Held to the end of the method, as filling the category combo below changes its value and
    // would otherwise start a reload.
    const TDataChgGuard garde(CompteurDataChg());
    TFrBasekvSqlGrid::Initialisation();
    TMvtCompteTiersInfoParams *p = GetInfoParams();
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlEntete), true);
    q->ParamByName(QStringLiteral("code"))->SetAsGuid(p->Sujet());
    q->Execute();
    // When the subject is not found, all four labels are emptied, so the details of an earlier
    // client do not stay above another statement.
    const bool trouve = !q->Eof();
    FCode->setText(trouve ? q->AsString(0) : QString());
    FNom->setText(trouve ? q->AsString(1) : QString());
    FAdresse->setText(trouve ? q->AsString(2) : QString());
    FCategorie->setText(trouve ? q->AsString(3) : QString());
    SetTitleForm(FCode->text());
    // The fill receives the saved index and the current category, and the category it returns goes
    // back into the parameters, so that the filter sent to the server follows the combo.
    p->SetCatCompteCli(infostock.remplissage_catcompte(
        FCatCompteCli, DefautFiltreListe(kvSt()->idx(SlotCatCompte), QStringLiteral("CatCompteCli")),
        p->CatCompteCli(), true));
}

void TFrKvMvtCompteCli::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TMvtCompteTiersInfoParams *p = GetInfoParams();
    p->Setcomptepresentant(FiltreListeBooleen(QStringLiteral("comptepresentant"), p->comptepresentant(),
                                              ARestore, ARestore && p->HasComptePresentant(), -1));
    // The subject of the window is the caller's; only a window opened without one takes the
    // saved subject (the store is shared by every statement).
    if (!ARestore || (p->codecli.IsEmpty() && p->coderep.IsEmpty())) {
        // On restore, one filled field is enough to protect both: a window opened for a client
        // keeps its empty coderep and does not mix in the representative of an earlier session.
        // When saving, both fields are handed over each time.
        p->codecli = FiltreListeGuid(QStringLiteral("codecli"), p->codecli, ARestore);
        p->coderep = FiltreListeGuid(QStringLiteral("coderep"), p->coderep, ARestore);
    }
    // The parameter is replaced only if a value comes back, so a compact that was unset stays
    // unset when nothing is stored.
    if (const std::optional<int> c =
            FiltreListeEntierOpt(QStringLiteral("compact"), p->compact, ARestore, -1))
        p->compact = *c;
}

void TFrKvMvtCompteCli::LoadParams() {
    // P_PARAMS is the single parameter of SqlReleve. The JSON object is built from the parameters
    // inside the callback, so it carries the filters as they are when the callback runs.
    view()->NeedParam([this](TKvPgSql &q) {
        ParametreMvtCompteTiers(*GetInfoParams())->ApplyTo(&q, QStringLiteral("P_PARAMS"));
    });
}

// Gives -1 when the view has no date column.
int TFrKvMvtCompteCli::IndexColonneDate() {
    TGridColumn *c = view()->ColByName(view()->objectName() + QStringLiteral("DATEFACT"));
    return c ? c->Index() : -1;
}

void TFrKvMvtCompteCli::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements), 0,
                    GetInfoParams()->Sujet(), {18});
}

void TFrKvMvtCompteCli::Actualiser(const TGUID &AId) {
    TMvtCompteTiersInfoParams *p = GetInfoParams();
    // The flag is raised when a load fails. From then on refreshes stop here, so one failing
    // statement does not bring up the same error box at each change of filter.
    if (p->flgError)
        return;
    TKv7PgSqlGridView *v = view();
    // Must be closed on both ways out: the catch block and the end of the method each call
    // EndBestFitUpdate once.
    v->BeginBestFitUpdate();
    try {
        TcxTableGridViewStateStorage etat;
        // Noted before the reload, because it decides further down which state is restored. An
        // empty list has no state worth keeping.
        const bool avaitLignes = v->DataController()->RecordCount() > 0;
        if (avaitLignes)
            etat.SaveState(v, true);
        // Set at each refresh, since the mode may have changed since the last one.
        v->SetSQL({p->comptepresentant() ? SqlRepresentant() : FSqlClassique});
        {
            // MontrerPeriode writes into the date editors, and that must not count as a change
            // made by the user.
            const TDataChgGuard garde(CompteurDataChg());
            MontrerPeriode(*p, Datedeb(), DateFin());
        }
        // Marks the filters in force. A date of 0 means no limit and is left unmarked; the
        // selector is marked in representative mode.
        SurlignerFiltre(Datedeb(), p->Datedeb > 0);
        SurlignerFiltre(DateFin(), p->DateFin > 0);
        SurlignerFiltre(FClassRep, p->comptepresentant());
        {
            const TDataChgGuard garde(CompteurDataChg());
            TResponseTimer t = BeginResponseTime(QStringLiteral("chargement"));
            v->FillGrid();
            t.Finish();
        }
        // Every block open: the movements are what the statement is read for.
        v->DataController()->FullExpand();
        // The first record speaks for the whole list: its client category is what
        // VerifierDroitsGroupement later asks the rights for. An empty list leaves an empty id.
        FCategorieDroits = v->DataController()->RecordCount() > 0
                               ? VarVersGuid(v->GetValueByColName(QStringLiteral("CATCLI_ID"), 0))
                               : TGUID::Empty();
        if (TGridColumn *c = v->ColByName(v->objectName() + QStringLiteral("CATCLI_ID")))
            AppliquerDroitsBarre(c->Index());
        // "Créance" has no behaviour: it stays hidden whatever the rights show.
        Bouton(QStringLiteral("btCreance"))->SetVisible(ivNever);
        // Comes after the fill, since a state is applied to loaded rows. If there were rows
        // before, their state comes back; otherwise the layout saved in the document is used, on
        // the first load only, so that a later refresh of an empty list does not undo what the
        // user has arranged since.
        JournaliserEchec(QStringLiteral("TFrKvMvtCompteCli.EtatVue"), [&] {
            if (avaitLignes)
                etat.LoadState(v, true);
            else if (FPremiereActualisation && !FxmlDocViewState().isNull())
                etat.LoadStateFromXmlDoc(v, FitemKey, FxmlDocViewState());
        });
        FPremiereActualisation = false;
        // Runs after the restore, so the requested document has the last word on the focus. A
        // document may have several movements; the first one found takes it.
        if (!AId.IsEmpty())
            for (int r = 0; r < v->DataController()->RecordCount(); ++r)
                if (VarVersGuid(v->GetValueByColName(QStringLiteral("CODEFACT_ID"), r)) == AId) {
                    v->DataController()->SetFocusedRecordIndex(r);
                    break;
                }
    } catch (const std::exception &e) {
        // Closed before the error box opens, so the view is not left in the middle of an update
        // while the user reads the message.
        v->EndBestFitUpdate();
        p->flgError = true;
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvMvtCompteCli.Actualiser"));
        Prompts::ShowError(MessageUtilisateur(e));
        return;
    }
    v->EndBestFitUpdate();
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrKvMvtCompteCli::CatCompteCliChange() {
    // Leaves when code is setting the combo or when nothing is selected in it.
    if (flgDataChg() || FCatCompteCli->ItemIndex() < 0)
        return;
    const TGUID g = GetComboItemGuid(FCatCompteCli, FCatCompteCli->ItemIndex());
    // Choosing the same category again does not cost another run of the statement.
    if (g == GetInfoParams()->CatCompteCli())
        return;
    GetInfoParams()->SetCatCompteCli(g);
    // The base's overload is named in full, because the Actualiser of this class, which takes an
    // id, would otherwise hide it.
    TFrBaseFiche::Actualiser();
}

void TFrKvMvtCompteCli::ClassRepChange() {
    if (flgDataChg())
        return;
    // Index 1 is the representative mode; any other index, also that of an empty selection, means
    // classic.
    GetInfoParams()->Setcomptepresentant(FClassRep->ItemIndex() == 1);
    TFrBaseFiche::Actualiser();
}

void TFrKvMvtCompteCli::btCompacterClick() {
    TMvtCompteTiersInfoParams *p = GetInfoParams();
    // An unset value counts as 0, so the first click gives 1 and the next one 0.
    p->compact = p->compact.value_or(0) == 1 ? 0 : 1;
    {
        const TDataChgGuard garde(CompteurDataChg());
        Bouton(QStringLiteral("btCompacter"))->SetDown(*p->compact == 1);
    }
    TFrBaseFiche::Actualiser();
}

// ---------------------------------------------------------------------------------------------
// Buttons

void TFrKvMvtCompteCli::CibleAjout(TGUID &ATiers, TGUID &ACatCompte) const {
    const TMvtCompteTiersInfoParams *p = GetInfoParams();
    // The first record stands for the statement's own subject; a later one for its row's client.
    ATiers = view()->DataController()->FocusedRecordIndex() >= 1 ? GuidFocus("CODECLI_ID") : TGUID::Empty();
    // Falls back to the statement's subject when the focused index is 0 or below, or when the row
    // has no client. With the focus on index 3 and a client on that row, that client is kept.
    if (ATiers.IsEmpty())
        ATiers = p->Sujet();
    // A category chosen in the filter wins; without a filter, the category of the focused row's
    // block is taken.
    ACatCompte = p->CatCompteCli().IsEmpty() ? GuidFocus("CATCOMPTECLI_ID") : p->CatCompteCli();
}

void TFrKvMvtCompteCli::btAjoutClick() {
    TGUID tiers, compte;
    CibleAjout(tiers, compte);
    addReglement(tiers, compte, true);
}

void TFrKvMvtCompteCli::btAjoutsurDocClick() {
    const TGUID doc = GuidFocus("CODEFACT_ID");
    if (!doc.IsEmpty())
        addReglement(QList<TInfoDocTransfert>{TInfoDocTransfert{doc, {}, {}, {}}});
}

void TFrKvMvtCompteCli::btEditerClick() {
    const TGUID doc = GuidFocus("CODEFACT_ID");
    if (!doc.IsEmpty())
        GetDocument(doc);
}

// The record number is ignored: the document of the focused row is opened. True is returned even
// when that row has no document.
bool TFrKvMvtCompteCli::OuvrirEnregistrement(int) {
    btEditerClick();
    return true;
}

void TFrKvMvtCompteCli::btClientClick() {
    const TGUID sujet = GetInfoParams()->Sujet();
    // The list is read again only if the client form reports success; closing it without a result
    // costs no query.
    if (!sujet.IsEmpty() && FicheClientEdit(sujet))
        TFrBaseFiche::Actualiser();
}

void TFrKvMvtCompteCli::btsclientClick() {
    const TGUID tiers = GuidFocus("CODECLI_ID");
    if (!tiers.IsEmpty())
        FicheClientEdit(tiers);
}

void TFrKvMvtCompteCli::btcompteclassiqueClick() {
    const TGUID tiers = GuidFocus("CODECLI_ID");
    if (tiers.IsEmpty())
        return;
    const TMvtCompteTiersInfoParams *p = GetInfoParams();
    // Copied into locals, so the lambda carries values and not a pointer to this frame's
    // parameters.
    const TGUID periode = p->CodePeriode(), compte = p->CatCompteCli();
    Formes().execute(
        FormeClasseOf<TFoKvMvtCompteCli>(),
        [=](TCustomInfoParams &m) {
            if (m.CodePeriode() != periode)
                m.SetCodePeriode(periode);
            // These three go together: the row's client becomes the subject, the representative is
            // emptied and the mode is set to classic. Otherwise a window opened from a
            // representative's statement could show that representative again.
            m.SetChamp(QStringLiteral("codecli"), GuidToText(tiers));
            m.SetChamp(QStringLiteral("coderep"), QString());
            m.SetChamp(QStringLiteral("comptepresentant"), false);
            m.SetCatCompteCli(compte);
        },
        {}, false);
}

void TFrKvMvtCompteCli::btLiaisonClick() {
    const TGUID doc = GuidFocus("CODEFACT_ID");
    if (doc.IsEmpty())
        return;
    OuvrirFenetreDocument(QStringLiteral("TFoKvListeLienFact"), QStringLiteral("Liaisons"),
                          [doc](TCustomInfoParams &m) { m.SetId(doc); });
}

void TFrKvMvtCompteCli::btTresorDestClick() {
    // PreparerMenu fills this field when the menu opens. It is empty if the focused document has
    // no treasury movement in the period.
    if (FCodeTresor.IsEmpty())
        return;
    // Copied because the next opening of the menu clears both fields.
    const TGUID periode = GetInfoParams()->CodePeriode(), compte = FCodeTresor, doc = FCodeFactTres;
    OuvrirFenetreDocument(QStringLiteral("TFoKvMvtBanque"), QStringLiteral("Mouvement compte trésorerie"),
                          [=](TCustomInfoParams &m) {
                              if (m.CodePeriode() != periode)
                                  m.SetCodePeriode(periode);
                              m.SetId(compte);
                              m.SetChamp(QStringLiteral("Codefact"), GuidToText(doc));
                          });
}

void TFrKvMvtCompteCli::btmajCompteTiersClick() {
    const TMvtCompteTiersInfoParams *p = GetInfoParams();
    // The account is looked for in three places: the representative of the focused row, then the
    // one of the statement, then the client. When all three are empty, nothing is asked or run.
    TGUID compte = GuidFocus("CODEREP_ID");
    if (compte.IsEmpty())
        compte = p->coderep;
    if (compte.IsEmpty())
        compte = p->codecli;
    if (compte.IsEmpty())
        return;
    // Anything but Yes ends here. After Grouper or Dissocier this skips just the recalculation and
    // the refresh: the link already written stays as it is.
    if (Prompts::Confirm(QStringLiteral("Recalcul du compte tièrs\rConfirmer s.v.p ..."), pbYesNo) !=
        TPromptResult::Yes)
        return;
    // A SELECT in form, but the function is called for its effect and its result is not read,
    // hence the write statement.
    auto q = TKvPgSql::CreateWrite(QStringLiteral("SELECT recalculcompte_cli(:CODEPERIODE, :CODEREP)"), true);
    q->ParamByName(QStringLiteral("CODEPERIODE"))->SetAsGuid(p->CodePeriode());
    q->ParamByName(QStringLiteral("CODEREP"))->SetAsGuid(compte);
    q->Execute();
    TFrBaseFiche::Actualiser();
}

// ---------------------------------------------------------------------------------------------
// Pop-up menu and grouping

QList<TGUID> TFrKvMvtCompteCli::DocumentsChoisis() const {
    TRemplirGrilleCode<TGUID> docs;
    TKv7PgSqlGridView *v = view();
    docs.doRemplissage(
        v,
        [v](TGUID &AId, TGridDataController *, int ARecord) {
            AId = VarVersGuid(v->GetValueByColName(QStringLiteral("CODEFACT_ID"), ARecord));
            // Returning false for a record without a document id keeps it from being taken as a
            // document of the pair.
            return !AId.IsEmpty();
        },
        false);
    return docs;
}

void TFrKvMvtCompteCli::PreparerMenu() {
    // Cleared before the query, so that a row without a treasury movement does not keep the target
    // of the row on which the menu was last opened.
    FCodeTresor = TGUID::Empty();
    FCodeFactTres = TGUID::Empty();
    const TGUID doc = GuidFocus("CODEFACT_ID");
    if (!doc.IsEmpty()) {
        auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlTresorMvt), true);
        q->ParamByName(QStringLiteral("codeperiode_id"))->SetAsGuid(GetInfoParams()->CodePeriode());
        q->ParamByName(QStringLiteral("codefact_id"))->SetAsGuid(doc);
        q->Execute();
        if (!q->Eof()) {
            FCodeTresor = q->AsUuid(0);
            FCodeFactTres = q->AsUuid(1);
        }
    }
    Bouton(QStringLiteral("btTresorDest"))->SetVisible(FCodeTresor.IsEmpty() ? ivNever : ivAlways);
    // Offered when the statement has a representative as subject: from there the user can go to
    // the classic account of the row's client.
    Bouton(QStringLiteral("btcompteclassique"))
        ->SetVisible(GetInfoParams()->coderep.IsEmpty() ? ivNever : ivAlways);
    const QList<TGUID> docs = DocumentsChoisis();
    for (int kind : {LienBLFacture, LienReglFacture}) {
        // Costs at most two queries per kind, and none unless exactly two documents are chosen.
        // For a pair already linked as LienBLFacture, btUngrpblfact is shown and btgrpblfact is
        // hidden; for a pair that no rule allows, both are hidden.
        const TGroupementPossible g = VerifierGroupement(kind, docs);
        for (const TEntreeGroupement &e : EntreesGroupement)
            if (e.Kind == kind)
                Bouton(QLatin1String(e.Nom))
                    ->SetVisible((e.Grouper ? g.Grouper : g.Dissocier) ? ivAlways : ivNever);
    }
}

void TFrKvMvtCompteCli::VerifierDroitsGroupement(TBarButton *AEntree) {
    // Raises an exception when a condition fails, so the caller's write is not reached. The first
    // condition is the button itself: it must exist, be visible as PreparerMenu left it, and be
    // enabled.
    if (!AEntree || AEntree->Visible() != ivAlways || !AEntree->Enabled())
        throw Exception(QStringLiteral("Cette opération n'est pas proposée pour les lignes choisies."));
    const TAccessCompe droits = GetAccessCompe(TCT_CLIENT, FCategorieDroits);
    // The bit of value 2 is required: a mask of 10 passes, since 10 & 2 gives 2, while 8 and 4 are
    // refused.
    if (!(droits.Attrib & 2) || droits.Attrib == 8)
        throw Exception(
            QStringLiteral("Vous n'avez pas l'autorisation de modifier les liaisons de ce compte."));
    // The exercise as the dossier holds it now: another workstation may have closed it.
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT coalesce(cloture, false) FROM periodeclotures WHERE id = :id"), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(GetInfoParams()->CodePeriode());
    q->Execute();
    // A null flag is read as false by the coalesce, and a period that gives no row counts as not
    // closed.
    const bool cloture = !q->Eof() && q->AsBoolean(0);
    if (cloture)
        throw Exception(QStringLiteral(
            "L'exercice sélectionné est clôturé : ses liaisons ne peuvent plus être modifiées."));
}

void TFrKvMvtCompteCli::Grouper(int AKind) {
    const QList<TGUID> docs = DocumentsChoisis();
    // Asked again because the selection or the links may have changed since the menu opened. A
    // true answer also guarantees that docs holds exactly two entries, which the indexes 0 and 1
    // below depend on.
    if (!VerifierGroupement(AKind, docs).Grouper)
        return;
    // Stands between the check and the write: nothing has been changed yet if it raises. The names
    // must be those of EntreesGroupement.
    VerifierDroitsGroupement(Bouton(QLatin1String(AKind == LienBLFacture ? "btgrpblfact" : "btgrpRegfact")));
    GrouperDocuments(AKind, docs[0], docs[1]);
    // Linking alters what the account shows, so the recalculation is offered at once; it also
    // refreshes the list when accepted.
    btmajCompteTiersClick();
}

void TFrKvMvtCompteCli::Dissocier(int AKind) {
    const QList<TGUID> docs = DocumentsChoisis();
    // Same sequence as Grouper, with the opposite answer: the pair must already share a group of
    // this kind.
    if (!VerifierGroupement(AKind, docs).Dissocier)
        return;
    VerifierDroitsGroupement(
        Bouton(QLatin1String(AKind == LienBLFacture ? "btUngrpblfact" : "btUngrpRegFact")));
    DissocierDocuments(AKind, docs[0], docs[1]);
    btmajCompteTiersClick();
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvMvtCompteCli::TFoKvMvtCompteCli(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Compte Tiers"));
}

// The window has no content of its own: it names the frame class to host, whatever the parameters
// are.
TFrBaseFicheClass TFoKvMvtCompteCli::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvMvtCompteCli>();
}

namespace {
// Exists for the effect of its construction: when the program's static objects are set up, it
// hands over the registration that ties this identifier to the window class and its parameter
// class. Nothing else here refers to it.
const TInscription gInscription([] {
    InscrireFenetre("{DC622210-8761-40B1-8DC9-D92256357794}", FormeClasseOf<TFoKvMvtCompteCli>(),
                    InfoParamsClassOf<TMvtCompteTiersInfoParams>(), true);
});
} // namespace
