/*
 * Shows reservation documents in a filterable grid, with an optional articles panel under it, and
 * runs the actions on them: opening, printing, export, assignment to a store, transformation into
 * delivery documents and import through a script. The filters write into the info params object.
 * Each refresh rebuilds the statements from templates kept by CreateFrame, turns the params into
 * one JSON parameter and fills the grid. Most actions work on the ticked rows, or on all the
 * loaded rows when none is ticked. Writes to the database go through server functions, after a
 * confirmation and inside a transaction, and the list is then reloaded.
 */
#include "treasury/ListeBonReservation.h"

#include "data/KvAccessTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvNotifications.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvResponseTimer.h"
#include "data/KvSession.h"
#include "framework/DataChgGuard.h"
#include "framework/FrameRoutines.h"
#include "framework/RemplirGrilleCode.h"
#include "framework/documents/Docs.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "kit/KvScriptPascal.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/WaitCursor.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "treasury/ActionsDocuments.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtWidgets/QToolBar>
#include <any>

namespace {

// The list's own statement over the documents: every key of :param read from its JSON text.
const char *const SqlBonsReservation =
    "SELECT F.id, F.codecat_id, CF.categorie, F.codecli_id, F.coderep_id, C.codeclient, C.raisonsociale,\r\n"
    "       C.adresse, C.ville, C.commune, C.pays, C.codepostal, C.nis, C.rib, C.lieu, C.tel, "
    "C.contacter,\r\n"
    "       C.regcom, C.matfiscal, C.artimpos, C.recherche1 AS r1, M.nom AS mag, C.recherche2 AS r2,\r\n"
    "       F.numfact, F.datefact, left(F.designation, 512) AS designation,\r\n"
    "       left(F.bondecommande, 512) AS bondecommande, RE.modereglement AS catreglement,\r\n"
    "       F.modereglement, FI.dated3, F.remise, (F.montantht - F.remise)::double precision AS "
    "montantht,\r\n"
    "       F.tva::double precision AS tva, F.taxe, F.timbre, F.ttc, F.montantpaye,\r\n"
    "       coalesce(F.verrou, false) AS verrou, coalesce(F.accuserecept, false) AS accuserecept,\r\n"
    "       coalesce(F.metadata ->> 'ref1', F.ref1) AS ref1, coalesce(F.metadata ->> 'ref2', F.ref2) AS "
    "ref2,\r\n"
    "       coalesce(F.metadata ->> 'ref3', F.ref3) AS ref3, coalesce(F.metadata ->> 'ref4', F.ref4) AS "
    "ref4,\r\n"
    "       coalesce(F.metadata ->> 'ref5', F.ref5) AS ref5, FP.nomgen, R.raisonsociale AS representant,\r\n"
    "       CASE WHEN F.commercial_id IS NULL THEN '' ELSE COM.raisonsociale END AS nomcomm,\r\n"
    "       (SELECT T.raisonsociale FROM lien_fact_transport LT JOIN client T ON T.id = LT.codetran_id\r\n"
    "        WHERE LT.codefact_id = F.id AND LT.datesuppression IS NULL\r\n"
    "        ORDER BY LT.datecreation LIMIT 1) AS transorteur,\r\n"
    "       CP.categorie AS tarif, SC.nocession, U.nom AS iduser, F.datecreation, F.datemodif, F.noeud,\r\n"
    "       CASE WHEN CF.annulreserv THEN 'O' ELSE 'N' END AS annulreserv,\r\n"
    "       CASE WHEN FI.dated3 IS NOT NULL AND FI.dated3 < CURRENT_TIMESTAMP THEN 'O' ELSE 'N' END AS "
    "aexpirer,\r\n"
    "       F.mag_id AS codemag_id, LC.numfact AS numfactcolle, LC.id AS codecolle_id, F.datefournis\r\n"
    "FROM facture F\r\n"
    "CROSS JOIN (SELECT CAST(:param AS jsonb) AS j) P\r\n"
    "JOIN catfacture CF ON CF.id = F.codecat_id\r\n"
    "LEFT JOIN facture_importation FI ON FI.facture_id = F.id\r\n"
    "LEFT JOIN facture_client_passager FP ON FP.facture_id = F.id\r\n"
    "LEFT JOIN catprix CP ON CP.id = F.codecatprix_id\r\n"
    "LEFT JOIN reglement RE ON RE.id = F.codereglement_id\r\n"
    "LEFT JOIN client C ON C.id = F.codecli_id\r\n"
    "LEFT JOIN catclient CC ON CC.id = C.codecat_id\r\n"
    "LEFT JOIN magazin M ON M.id = F.mag_id\r\n"
    "LEFT JOIN utilisateurs U ON U.id = F.iduser_id\r\n"
    "LEFT JOIN client R ON R.id = F.coderep_id\r\n"
    "LEFT JOIN sessioncontrol SC ON SC.id = F.idcession_id\r\n"
    "LEFT JOIN client COM ON COM.id = F.commercial_id\r\n"
    "LEFT JOIN LATERAL (SELECT D.id, D.numfact FROM lienfact L\r\n"
    "                   JOIN facture D ON D.id = L.codefactcolle_id AND D.datesuppression IS NULL\r\n"
    "                   WHERE L.codefactcopie_id = F.id AND L.datesuppression IS NULL\r\n"
    "                   ORDER BY L.datecreation DESC LIMIT 1) LC ON true\r\n"
    "WHERE F.datesuppression IS NULL AND F.typex = 26\r\n"
    "  AND F.codeperiode_id = coalesce(CAST(nullif(P.j ->> 'codeperiode', '') AS uuid),\r\n"
    "                                  public.get_current_period_id())\r\n"
    "  AND (nullif(P.j ->> 'idcess', '') IS NULL OR F.idcession_id = CAST(P.j ->> 'idcess' AS uuid))\r\n"
    "  AND (nullif(P.j ->> 'iduser', '') IS NULL OR F.iduser_id = CAST(P.j ->> 'iduser' AS uuid))\r\n"
    "  AND (nullif(P.j ->> 'catfact', '') IS NULL OR F.codecat_id = CAST(P.j ->> 'catfact' AS uuid))\r\n"
    "  AND (nullif(P.j ->> 'catcli', '') IS NULL OR C.codecat_id = CAST(P.j ->> 'catcli' AS uuid))\r\n"
    "  AND (nullif(P.j ->> 'codecli', '') IS NULL OR F.codecli_id = CAST(P.j ->> 'codecli' AS uuid))\r\n"
    "  AND (nullif(P.j ->> 'commercial', '') IS NULL OR F.commercial_id = CAST(P.j ->> 'commercial' AS "
    "uuid))\r\n"
    "  AND (nullif(P.j ->> 'mag', '') IS NULL OR F.mag_id = CAST(P.j ->> 'mag' AS uuid))\r\n"
    "  AND (nullif(P.j ->> 'datedeb', '') IS NULL\r\n"
    "       OR F.datefact::timestamptz >= CAST(P.j ->> 'datedeb' AS timestamptz))\r\n"
    "  AND (nullif(P.j ->> 'datefin', '') IS NULL\r\n"
    "       OR F.datefact::timestamptz <= CAST(P.j ->> 'datefin' AS timestamptz))\r\n"
    "  AND (nullif(P.j ->> 'codeart', '') IS NULL OR EXISTS (\r\n"
    "       SELECT 1 FROM listfacture LA WHERE LA.codefact_id = F.id AND LA.datesuppression IS NULL\r\n"
    "       AND LA.codeart_id = CAST(P.j ->> 'codeart' AS uuid)))\r\n"
    "  AND CASE coalesce(CAST(nullif(P.j ->> 'typex', '') AS integer), 0)\r\n"
    "      WHEN 1 THEN FI.dated3 IS NULL OR FI.dated3 >= CURRENT_TIMESTAMP\r\n"
    "      WHEN 2 THEN FI.dated3 IS NOT NULL AND FI.dated3 < CURRENT_TIMESTAMP\r\n"
    "      ELSE true END\r\n"
    "/*ORDERBY*/";

// Totals the articles of several reservations in one list, one line per article and brand, so the
// same article under two brands gives two lines. The amount is net of the global discount rate: an
// amount of 100 with remisepglob 0.1 counts for 90, and with a quantity of 3 the price is 90 / 3 =
// 30. When the quantities sum to zero or less the price is 0, which also avoids a division by
// zero. An array "[]" in :codes matches no document.
const char *const SqlDetailBons =
    "SELECT A.id, A.codearticle, A.reference, A.designation, A.unite, A.rayonnage, MA.nom AS marque,\r\n"
    "       sum(LF.quantcarton) AS qantcarton, sum(LF.quantite) AS quantite,\r\n"
    "       sum(coalesce(LF.montantht, 0) * (1 - coalesce(LF.remisepglob, 0))) AS montantht,\r\n"
    "       CASE WHEN sum(LF.quantite) > 0\r\n"
    "            THEN sum(coalesce(LF.montantht, 0) * (1 - coalesce(LF.remisepglob, 0))) / "
    "sum(LF.quantite)\r\n"
    "            ELSE 0 END AS prix\r\n"
    "FROM V_LISTFACTURE_COMPLETE LF\r\n"
    "JOIN ARTICLE A ON A.id = LF.codeart_id\r\n"
    "LEFT JOIN MARQUE MA ON MA.id = LF.codemark_id\r\n"
    "WHERE LF.codefact_id = ANY (ARRAY(SELECT CAST(jsonb_array_elements_text(\r\n"
    "                                  CAST(nullif(CAST(:codes AS text), '') AS jsonb)) AS uuid)))\r\n"
    "GROUP BY A.id, A.codearticle, A.reference, A.designation, A.unite, A.rayonnage, MA.nom\r\n"
    "ORDER BY A.codearticle";

// The CATSTOCK marker is a plain SQL comment until PreparerRequetes replaces it with a condition
// on :STOCK, so the statement is valid with or without the stock filter. The condition put there
// has to begin with AND, since it follows a WHERE clause that is already complete.
const char *const SqlCategoriesBons = "SELECT C.id, C.CATEGORIE\r\n"
                                      "FROM CATFACTURE C\r\n"
                                      "WHERE C.TYPEX = 26\r\n"
                                      "/*CATSTOCK*/\r\n"
                                      "ORDER BY C.CATEGORIE";

// Here the DEPOT marker stands before the fixed condition, so the text put in its place has to end
// with AND. The :typeoper parameter picks, through TYPEOPERART, the kinds of article category that
// the operation accepts.
const char *const SqlArticlesBons = "SELECT A.id, CA.CATEGORIE, A.codecat_id, A.CODEARTICLE,\r\n"
                                    "       A.REFERENCE, A.DESIGNATION, A.UNITE\r\n"
                                    "FROM ARTICLE A\r\n"
                                    "JOIN CATARTICLE CA ON CA.id = A.codecat_id\r\n"
                                    "JOIN TYPEOPERART T ON T.TYPEX = CA.TYPEX AND T.TYPEOPER = :typeoper\r\n"
                                    "WHERE /*DEPOT*/ A.datesuppression IS NULL\r\n"
                                    "ORDER BY A.DESIGNATION";

// Built like the article list, but with TYPEOPERCLI deciding which kinds of third party are
// offered. It has no marker, so the text set by ConstruireFiltres stays the same from one refresh
// to the next.
const char *const SqlTiersBons = "SELECT C.id, C.codecat_id, CC.CATEGORIE, C.CODECLIENT,\r\n"
                                 "       C.RAISONSOCIALE, C.ADRESSE, C.VILLE\r\n"
                                 "FROM CLIENT C\r\n"
                                 "JOIN CATCLIENT CC ON CC.id = C.codecat_id\r\n"
                                 "JOIN TYPEOPERCLI T ON T.TYPEX = CC.TYPEX AND T.TYPEOPER = :typeoper\r\n"
                                 "WHERE C.datesuppression IS NULL\r\n"
                                 "ORDER BY C.RAISONSOCIALE";

// The only chooser statement without a parameter, which is why CreateFrame gives its combo a
// database but no ProcSqlParametres.
const char *const SqlCommerciauxBons =
    "SELECT C.id, C.CODECLIENT, C.RAISONSOCIALE, C.OBSERVATION\r\n"
    "FROM CLIENT C\r\n"
    "WHERE C.TYPEX = 7 AND C.ISCOMMERCIAL IS TRUE AND C.datesuppression IS NULL\r\n"
    "ORDER BY C.RAISONSOCIALE";

// The TITRE column supplies the menu captions and id is what Importercsv gets back from the
// clicked entry. Both columns are therefore needed by RemplirMenuScripts.
const char *const SqlScriptsTransfert =
    "SELECT s.id, s.TITRE FROM SCRIPTS s WHERE s.TYPEX = 0 ORDER BY s.TITRE";

// A column and its footer total share the same pattern through SommeBon, so the sum reads like the
// cells above it.
const QString FormatMontantBon = QStringLiteral("#,0.00");
const QString FormatQuantiteBon = QStringLiteral("#,0.###");

// Slots of the layout store.
constexpr int SlotBonsMagasin = 7;
// Initialisation reads this slot to restore the category combo and
// CatClientPropertiesEditValueChanged passes the same constant when the user changes it. Both
// sides must use the same number, and one different from the store's slot, or one combo would
// restore the other's position.
constexpr int SlotBonsCatTiers = 9;

// Cuts a statement into the line list that the grid and the combos take. The separator is the CR
// LF pair written inside the literals; CreateFrame joins the lines back with the same pair, and
// PreparerRequetes splits them again after replacing the markers.
QStringList LignesBons(const char *ASql) {
    return QString::fromUtf8(ASql).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Creates a column named after its view followed by the field, for example "viewdetail" + "id" =
// "viewdetailid". IndexColonneDate, CreateFrame, Actualiser and GetDetail rebuild that name to
// find a column, so the view must have its object name before its columns are made and keep it
// afterwards. AShown sets the initial display; AOffered tells whether the user may bring the
// column in by customization.
TGridColumn *ColonneBon(TKv7PgSqlGridView *AView, const char *AField, const char *ACaption, bool AShown,
                        bool AOffered = true) {
    TGridColumn *c = AView->CreateColumn();
    c->SetName(AView->objectName() + QLatin1String(AField));
    c->SetCaption(QString::fromUtf8(ACaption));
    c->SetVisible(AShown);
    c->SetVisibleForCustomization(AOffered);
    return c;
}

// Returns the column it received, so that a width can be chained on the same line as the creation.
TGridColumn *SommeBon(TGridColumn *c, const QString &AFormat) {
    c->SetDisplayFormat(AFormat);
    c->SetAlignment(TGridAlign::Right);
    c->SetFooterSummary(TGridSummaryKind::Sum, AFormat);
    return c;
}

// Builds a chooser whose key is the "id" column, so each statement given to it must return one.
// The storing name joins the component name and the edit field, for example "Clients" +
// "RAISONSOCIALE"; changing either changes the name under which the combo stores its settings. The
// database and the statement are not set here: ConstruireFiltres gives the SQL, CreateFrame the
// connection.
Tkv7ComboGrid *ChoixBon(QWidget *AOwner, const char *AName, const char *AEditField, const char *AHint,
                        std::initializer_list<std::tuple<const char *, const char *, bool>> AColonnes) {
    auto *c = new Tkv7ComboGrid(AOwner);
    c->setObjectName(QLatin1String(AName));
    c->setMinimumWidth(180);
    if (AHint)
        c->SetTextHint(QString::fromUtf8(AHint));
    Tkv7CustomComboGridProperties &p = c->Properties();
    p.KeyField = QStringLiteral("id");
    p.EditField = QLatin1String(AEditField);
    p.StoringName = QLatin1String(AName) + QLatin1String(AEditField);
    p.SetButtonClear(true);
    for (const auto &[name, title, visible] : AColonnes) {
        TGridColItem &col = p.GridCols.Add();
        col.Name = QLatin1String(name);
        col.Title = QString::fromUtf8(title);
        col.Visible = visible;
    }
    return c;
}

// Reads the id carried by a clicked menu entry. The pointer form of any_cast gives null on another
// content instead of throwing, so a sender that is no bar item, or an item without a TGUIDItem,
// ends as the empty GUID. AjouterBonClick and AffecterMagasin take that value as "do nothing".
TGUID GuidEntreeBon(QObject *ASender) {
    const auto *item = qobject_cast<TBarItem *>(ASender);
    if (!item)
        return TGUID::Empty();
    if (const auto *g = std::any_cast<TGUIDItem>(&item->Data()))
        return g->Id;
    return TGUID::Empty();
}

// A GUID as a script or a JSON array receives it: lower case, no braces.
QString GuidSansAccolades(const TGUID &AGuid) {
    return GuidToText(AGuid).toLower();
}

// Gives the text sent as :codes to the detail statement and to affectbonres, such as
// ["id1","id2"], or [] for an empty list. The ids are quoted by hand with no escaping, which works
// because a GUID's text holds only hexadecimal digits and hyphens.
QString TableauJsonIds(const QList<TInfoDocTransfert> &ADocs) {
    QStringList ids;
    for (const TInfoDocTransfert &d : ADocs)
        ids << QLatin1Char('"') + GuidSansAccolades(d.Code) + QLatin1Char('"');
    return QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Accepts the forms a flag may take in the grid: a real boolean, or a text equal to "true" or "O"
// in any case, or "1". The number 1 passes through its text and is true; 2, "N", a null and an
// invalid value are false.
bool EstVraiBon(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString();
    return t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
           t.compare(QStringLiteral("O"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("1");
}

// While it lives, a list with no ticked row has every loaded row ticked (those its filter row or
// find panel hides included): the list's actions then act on all of them, as they do on the ticked
// rows. The ticks go when it ends; the list's own selection handler (the articles panel) does not run
// for either change.
class TToutesLignesBons {
public:
    // Waits for all the rows before it looks at the selection, as ticking a list still loading
    // would leave out the rows that arrive later. If one row is already ticked the object changes
    // nothing and stays inactive. Otherwise the selection handler is taken out before the first
    // tick: GetDetail itself builds this object, so a handler left in place would call it again
    // for each row ticked.
    explicit TToutesLignesBons(TKv7PgSqlGridView *AView) : FView(AView), FDc(AView->DataController()) {
        AView->AttendreToutesLignes();
        if (FDc->SelectedRecordCount() > 0)
            return;
        FActif = true;
        // A moved-from std::function is left in an unspecified state, so the explicit nullptr on
        // the next line is what really disables the handler while the rows are being ticked.
        FEvenement = std::move(FView->OnSelectionChanged);
        FView->OnSelectionChanged = nullptr;
        for (int r = 0; r < FDc->RecordCount(); ++r)
            FDc->SelectRecord(r, true);
    }
    // Clears the ticks first and puts the handler back second; the other order would run the
    // handler on the clearing. When the constructor found ticked rows nothing is touched, so the
    // user's own selection survives the action.
    ~TToutesLignesBons() {
        if (!FActif)
            return;
        FDc->ClearSelection();
        FView->OnSelectionChanged = std::move(FEvenement);
    }
    // A copy would clear the selection and give back the handler a second time, so the object can
    // only live in the scope that made it.
    TToutesLignesBons(const TToutesLignesBons &) = delete;
    TToutesLignesBons &operator=(const TToutesLignesBons &) = delete;

private:
    TKv7PgSqlGridView *FView;
    TGridDataController *FDc;
    bool FActif = false;
    std::function<void(TGridTableView *)> FEvenement;
};

// The values are matched by position: document id, document category, third party, category label.
// OnDoubleClick and btExporterClick both rely on it, and the names are fields of the list's
// statement.
TColonnesDocuments ColonnesBons() {
    return {QStringLiteral("id"), QStringLiteral("codecat_id"), QStringLiteral("codecli_id"),
            QStringLiteral("categorie")};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters and pure rules

TListeBonReservationInfoParams::TListeBonReservationInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame) {
    FCompoType = TCT_DOCUMENT;
    FindexAccList = TSTRL_LIST;
}

// Copies the fields of this class only when the source is of the same class; from any other params
// object just the base part is taken and the fields here keep their values. A field added to the
// class has to be added here too, or it would be lost when params are handed from one object to
// another.
void TListeBonReservationInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListeBonReservationInfoParams *>(&info)) {
        codecli = p->codecli;
        coderep = p->coderep;
        codechauf = p->codechauf;
        codeart = p->codeart;
        codemark = p->codemark;
        commercial = p->commercial;
        typecli = p->typecli;
        catcli = p->catcli;
        magdest = p->magdest;
        codereglement = p->codereglement;
        catpayrem = p->catpayrem;
        Numfact = p->Numfact;
        sql = p->sql;
    }
}

// Only the operation code counts. Two sets of params that differ by client, dates or category are
// held to be the same, and two with no operation code at all are equal as well, since both
// optionals are then empty.
bool TListeBonReservationInfoParams::Compare(const TCustomInfoParams &info) const {
    return info.TypeOper() == TypeOper();
}

// Sets a field by its name, in any case: "CodeCli" and "codecli" reach the same member. GUID
// fields go through a table of member pointers, so a new one needs only a line there, written in
// lower case because the name is lowered before the comparison. A name unknown here is passed to
// the base class in its first spelling.
void TListeBonReservationInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    const std::pair<const char *, TGUID TListeBonReservationInfoParams::*> guids[] = {
        {"codecli", &TListeBonReservationInfoParams::codecli},
        {"coderep", &TListeBonReservationInfoParams::coderep},
        {"codechauf", &TListeBonReservationInfoParams::codechauf},
        {"codeart", &TListeBonReservationInfoParams::codeart},
        {"codemark", &TListeBonReservationInfoParams::codemark},
        {"commercial", &TListeBonReservationInfoParams::commercial},
        {"catcli", &TListeBonReservationInfoParams::catcli},
        {"magdest", &TListeBonReservationInfoParams::magdest},
        {"codereglement", &TListeBonReservationInfoParams::codereglement},
        {"catpayrem", &TListeBonReservationInfoParams::catpayrem}};
    for (const auto &[n, champ] : guids)
        if (nom == QLatin1String(n)) {
            this->*champ = VarVersGuid(AValeur);
            return;
        }
    if (nom == QLatin1String("numfact"))
        Numfact = AValeur.toString();
    else if (nom == QLatin1String("typecli"))
        typecli = AValeur.toInt();
    else if (nom == QLatin1String("sql"))
        sql = AValeur.toString();
    else
        TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

// The keys are those that the list's statement reads with P.j ->> 'key', so a key renamed on one
// side only would silently stop filtering. A key that is null or blank lifts its condition; for
// codeperiode it means the current period. "typex" here is the expiry filter, not the document
// type, which the statement fixes at 26: 1 keeps reservations with no expiry or one still to come,
// 2 those past it, and 0 or unset keeps them all.
IKvPgJsonParamsPtr ParametreBonsReservation(const TListeBonReservationInfoParams &p) {
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    j->Add(QStringLiteral("typex"), kjtInteger, int32_t(p.TypeX().value_or(0)))
        .Add(QStringLiteral("datedeb"), kjtDateTime, double(p.Datedeb))
        .Add(QStringLiteral("datefin"), kjtDateTime, double(p.DateFin))
        .Add(QStringLiteral("catfact"), kjtGuid, p.CodeCat())
        .Add(QStringLiteral("catcli"), kjtGuid, p.catcli)
        .Add(QStringLiteral("codecli"), kjtGuid, p.codecli)
        .Add(QStringLiteral("commercial"), kjtGuid, p.commercial)
        .Add(QStringLiteral("mag"), kjtGuid, p.mag())
        .Add(QStringLiteral("codeart"), kjtGuid, p.codeart)
        .Add(QStringLiteral("codeperiode"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("idcess"), kjtGuid, p.IdCession())
        .Add(QStringLiteral("iduser"), kjtGuid, p.IdUser());
    return j;
}

// Chooses the colours of a row without touching the grid, with the current time passed in by the
// caller. An expired reservation whose category allows cancelling comes first: with "O", an expiry
// of 45000.0 and a present of 45000.5, the row gets both a background and a text colour. With "N"
// and the same dates the test fails and an acknowledged reservation gets only blue text. A colour
// left invalid means that the caller keeps the grid's own.
TCouleursBon CouleursBonReservation(const QVariant &AAnnulReserv, const QVariant &ADated3,
                                    const QVariant &AAccuseRecept, TDateTime AMaintenant) {
    TCouleursBon c;
    const bool annulable = AAnnulReserv.toString().compare(QStringLiteral("O"), Qt::CaseInsensitive) == 0;
    // The grid holds a date as a date and time, a caller may hand the day number.
    std::optional<TDateTime> date;
    if (ADated3.isValid() && !ADated3.isNull()) {
        // The two Qt date types are tested by their type before the conversion to a number. A date
        // without a time counts from the start of its day, so a reservation that expires today is
        // already past once midnight has gone by.
        if (ADated3.typeId() == QMetaType::QDateTime)
            date = DateTime::FromQDateTime(ADated3.toDateTime());
        else if (ADated3.typeId() == QMetaType::QDate)
            date = DateTime::FromQDateTime(ADated3.toDate().startOfDay());
        else if (ADated3.canConvert<double>())
            date = ADated3.toDouble();
    }
    if (annulable && date && *date < AMaintenant) {
        c.Fond = QColor(128, 22, 22);
        c.Texte = QColor(234, 223, 242);
    } else if (EstVraiBon(AAccuseRecept)) {
        c.Texte = QColor(0, 0, 221);
    }
    return c;
}

// The plural starts at two: 1 gives "1 bon de réservation", 2 gives "2 bons de réservation".
QString TexteConfirmationAffectation(int ACount) {
    return QStringLiteral("Attention affectation de %1 bon%2 de réservation\nConfirmer S.V.P...")
        .arg(ACount)
        .arg(ACount >= 2 ? QStringLiteral("s") : QString());
}

// One suffix serves the five words that agree in number, so they change together: for 1 it is
// empty, for 3 it is "s" everywhere.
QString TexteConfirmationTransformation(int ACount) {
    const QString s = ACount >= 2 ? QStringLiteral("s") : QString();
    return QStringLiteral("Attention vous êtes sur le point de transformer ") + QString::number(ACount) +
           QStringLiteral(" document") + s + QStringLiteral(" de réservation") + s +
           QStringLiteral(" en document") + s + QStringLiteral(" de livraison") + s +
           QStringLiteral("\rConfirmer S.V.P...");
}

// Recognises a result file by the end of its name, in any case: "Import_RES.CSV" is one,
// "import.csv" is not. Importercsv uses the answer to send such a file straight to the reception
// without running the script.
bool EstFichierResultat(const QString &AFichier) {
    return AFichier.toLower().endsWith(QStringLiteral("_res.csv"));
}

// Takes the path of a script file and gives the folder that holds it, provided the folder is the
// scripts root or lies under it. For a root /p/scripts, the path /p/scripts/a/x.pas gives
// /p/scripts/a, while /p/other/x.pas gives an empty text, which the caller reads as "no include
// folder".
QString DossierInclusionScript(const QString &APath, const QString &AScripts) {
    if (APath.isEmpty() || AScripts.isEmpty())
        return {};
    // canonicalFilePath resolves links and ".." and returns an empty text for a folder that does
    // not exist. Comparing canonical paths is what keeps /p/scripts/../other from passing as a
    // folder under the root.
    const QString dossier = QFileInfo(QFileInfo(APath).absolutePath()).canonicalFilePath();
    const QString racine = QFileInfo(AScripts).canonicalFilePath();
    if (dossier.isEmpty() || racine.isEmpty())
        return {};
    // The slash added to the root matters: without it /p/scripts2 would start with /p/scripts and
    // be accepted as one of its subfolders.
    if (dossier == racine || dossier.startsWith(racine + QLatin1Char('/')))
        return dossier;
    return {};
}

// ---------------------------------------------------------------------------------------------
// Construction

int TFrKvListeBonReservation::TypeOperBons() const {
    // The fallback is the same 26 that the list's statement and the category list use as their
    // document type, so params without an operation code still behave as reservations.
    return GetInfoParams()->TypeOper().value_or(26);
}

TFrKvListeBonReservation::TFrKvListeBonReservation(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeBonReservationInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL(LignesBons(SqlBonsReservation));
    ConstruireColonnes();
    ConstruireFiltres();
    ConstruireDetail();
    // The bar comes after the filters because it places the FCommerciale combo, created by
    // ConstruireFiltres, in the toolbar.
    ConstruireBarre();
    // Gives the key under which the layout store keeps the settings: the chosen document category
    // if there is one, else a GUID that is empty but for its first field, which holds the
    // operation code, 26 by default. Each category thus keeps its own settings.
    kvSt()->OnGetCategoprie = [this](Tkv7PropertiesStore *, TGUID &cat) {
        if (!GetInfoParams()->CodeCat().IsEmpty()) {
            cat = GetInfoParams()->CodeCat();
            return;
        }
        // Under the operation code, never under the expiry filter that FTypeX holds here: the
        // settings, that filter among them, must be found again whatever it was.
        cat = TGUID::Empty();
        cat.D1 = uint32_t(TypeOperBons());
    };
    // The base's drawing runs first, then the colours of the rule are laid over it. The values are
    // read at the record index of the drawn cell, not at the focused row, and the present time is
    // taken at each drawing, so a row can turn to the expired colours without a reload.
    v->OnCustomDrawCell = [this](TGridTableView *, TGridCellDrawInfo &cell) {
        viewCustomDrawCell(cell);
        // The focused and ticked rows keep the selection's colours.
        if (!PeutColorerCellule(cell))
            return;
        TKv7PgSqlGridView *g = view();
        const TCouleursBon c = CouleursBonReservation(
            g->GetValueByColName(QStringLiteral("annulreserv"), cell.RecordIndex),
            g->GetValueByColName(QStringLiteral("dated3"), cell.RecordIndex),
            g->GetValueByColName(QStringLiteral("accuserecept"), cell.RecordIndex), DateTime::Now());
        if (c.Fond.isValid())
            cell.Background = c.Fond;
        if (c.Texte.isValid())
            cell.TextColor = c.Texte;
    };
    // The handler already in place is captured by value before it is replaced, and called first,
    // so what the base class does on a focus change goes on. HasFocusedRecord is set by
    // Actualiser, which keeps the focus moves before the first refresh from loading the articles.
    v->OnFocusedRecordChanged = [this, liste = v->OnFocusedRecordChanged](TGridTableView *s, int prev,
                                                                          int rec) {
        if (liste)
            liste(s, prev, rec);
        if (HasFocusedRecord)
            TraiterAction([this] { GetDetail(); });
    };
    // This is the handler that TToutesLignesBons takes away while it ticks every row; a tick made
    // by the user reloads the articles panel through it.
    v->OnSelectionChanged = [this](TGridTableView *) { TraiterAction([this] { GetDetail(); }); };
}

TFrKvListeBonReservation::~TFrKvListeBonReservation() {
    // The handlers capture this frame, while the grids are child widgets that Qt destroys only
    // after this destructor has run. Clearing them keeps a late drawing or focus event from
    // calling into a frame already partly destroyed.
    if (view()) {
        view()->OnFocusedRecordChanged = nullptr;
        view()->OnCustomDrawCell = nullptr;
        view()->OnSelectionChanged = nullptr;
    }
    if (Fviewdetail)
        Fviewdetail->OnCustomDrawCell = nullptr;
}

void TFrKvListeBonReservation::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    FitemKey = ColonneBon(v, "id", "CodeInt", false, false);
    // These columns are neither shown nor offered to the user, but the values must be in the grid:
    // codecat_id serves printing and the rights, codemag_id the store checks, and codecolle_id the
    // opening of the linked document.
    for (const char *f : {"codecat_id", "codecli_id", "coderep_id", "codemag_id", "codecolle_id"})
        ColonneBon(v, f, "", false, false);
    ColonneBon(v, "codeclient", "Code tièrs", true)->SetWidth(90);
    ColonneBon(v, "raisonsociale", "Raison Sociale", true)->SetWidth(220);
    TGridColumn *mag = ColonneBon(v, "mag", "Mag", true);
    mag->SetWidth(110);
    // Only the displayed text changes. A document without a store shows "-", but the cell's value
    // stays as it was read, and the actions work from codemag_id.
    mag->SetOnGetDisplayText([](TGridColumn *, int, QString &text) {
        if (text.isEmpty())
            text = QStringLiteral("-");
    });
    ColonneBon(v, "numfact", "Pièce N°", true)->SetWidth(110);
    TGridColumn *date = ColonneBon(v, "datefact", "Pièce Date", true);
    date->SetEditorKind(TGridEditorKind::Date);
    date->Properties().ShowTime = true;
    date->SetWidth(130);
    ColonneBon(v, "modereglement", "Règlement Libellé", true)->SetWidth(120);
    TGridColumn *exp = ColonneBon(v, "dated3", "Date éxpiration", true);
    exp->SetEditorKind(TGridEditorKind::Date);
    exp->SetWidth(100);
    SommeBon(ColonneBon(v, "montantht", "Montant HT", true), FormatMontantBon)->SetWidth(110);
    SommeBon(ColonneBon(v, "tva", "Montant Tva", true), FormatMontantBon)->SetWidth(100);
    SommeBon(ColonneBon(v, "ttc", "Montant TTC", true), FormatMontantBon)->SetWidth(110);
    ColonneBon(v, "numfactcolle", "Bon Cession", true)->SetWidth(110);

    ColonneBon(v, "categorie", "Document", false);
    // The field name itself serves as the caption of these columns, which start hidden and can be
    // brought in by customization.
    for (const char *f :
         {"adresse", "ville", "commune", "pays", "codepostal", "nis", "rib", "lieu", "tel", "contacter"})
        ColonneBon(v, f, f, false);
    const std::pair<const char *, const char *> tiers[] = {{"regcom", "Reg. commerce"},
                                                           {"matfiscal", "Mat. Fiscal"},
                                                           {"artimpos", "Art. Imposition"},
                                                           {"r1", "r1"},
                                                           {"r2", "r2"},
                                                           {"designation", "Désignation"},
                                                           {"bondecommande", "Bon commande"},
                                                           {"catreglement", "Règlement"}};
    for (const auto &[f, c] : tiers)
        ColonneBon(v, f, c, false);
    // The secondary amounts carry a footer total like the main ones, so the sum is there as soon
    // as the user shows the column.
    for (const auto &[f, c] : {std::pair{"remise", "remise"}, std::pair{"taxe", "taxe"},
                               std::pair{"timbre", "timbre"}, std::pair{"montantpaye", "Montant Payé"}})
        SommeBon(ColonneBon(v, f, c, false), FormatMontantBon);
    ColonneBon(v, "verrou", "Verrouillé", false)->SetEditorKind(TGridEditorKind::CheckBox);
    ColonneBon(v, "accuserecept", "Accusé reception", false)->SetEditorKind(TGridEditorKind::CheckBox);
    for (const char *f : {"ref1", "ref2", "ref3", "ref4", "ref5"})
        ColonneBon(v, f, f, false);
    const std::pair<const char *, const char *> fin[] = {
        {"nomgen", "Client divers"}, {"representant", "representant"},
        {"nomcomm", "Commercial"},   {"transorteur", "Transporteur"},
        {"tarif", "tarif"},          {"nocession", "Cession"},
        {"iduser", "Utilisateur"}};
    for (const auto &[f, c] : fin)
        ColonneBon(v, f, c, false);
    for (const char *f : {"datecreation", "datemodif"}) {
        TGridColumn *c = ColonneBon(v, f, f, false);
        c->SetEditorKind(TGridEditorKind::Date);
        c->Properties().ShowTime = true;
    }
    ColonneBon(v, "noeud", "noeud", false);
    ColonneBon(v, "annulreserv", "Flg Annul réservation", false);
    ColonneBon(v, "aexpirer", "Expiré", false);
    ColonneBon(v, "datefournis", "Date four", false)->SetEditorKind(TGridEditorKind::Date);
    GrilleEnConsultation(v);
    // Typing in the list looks for a third party's name.
    v->OptionsBehavior().IncSearch = true;
}

// Builds the filter panel in three columns and fills it in display order. The handlers are
// attached at the very end, once all the components exist, since a handler works on the params and
// may start a refresh.
void TFrKvListeBonReservation::ConstruireFiltres() {
    FPanneau = GrpRoot()->AddGroup(QStringLiteral("grpFiltrage"), QStringLiteral("Panneau de filtrage"), 1);
    FPanneau->SetDirection(ldHorizontal);
    FPanneau->SetButtonsVisible(true);
    auto colonne = [this](const char *AName, const char *ACaption) {
        TLayoutGroup *g = FPanneau->AddGroup(QLatin1String(AName), QString::fromUtf8(ACaption));
        g->SetDirection(ldVertical);
        return g;
    };
    TLayoutGroup *periode = colonne("grpPeriode", "Période");
    TLayoutGroup *document = colonne("grpDocument", "Document");
    // Three columns: the panel fits the width of a small screen.
    TLayoutGroup *tiers = colonne("grpTiers", "Articles et tiers");
    // A second name for the same group: the article chooser goes in the third-party column, and
    // comes first in it because it is added before the others.
    TLayoutGroup *articles = tiers;
    TLayoutControl *lc = LayoutBase();
    // The date editors are not created here: their layout items are looked up by name and moved
    // into the period column. If one is not found, that move is simply skipped.
    if (TLayoutItem *deb = lc->FindItem(QStringLiteral("itmDateDeb")))
        deb->Parent()->MoveTo(deb, periode);
    if (TLayoutItem *fin = lc->FindItem(QStringLiteral("ItmDateFin")))
        fin->Parent()->MoveTo(fin, periode);

    FCatfactcombo = ChoixBon(this, "Catfactcombo", "CATEGORIE", "Catégorie document",
                             {{"TYPEDOC", "TYPEDOC", false}, {"CATEGORIE", "Catégorie", true}});
    document->AddItem(QStringLiteral("itmCatfact"), FCatfactcombo, QStringLiteral("Document"));
    FFiltreExpire = new TKvComboBox(this);
    FFiltreExpire->setObjectName(QStringLiteral("FiltreExpire"));
    // The order of the entries is their meaning. The index goes unchanged into TypeX and then into
    // the "typex" key, where the statement tests 1 for current and 2 for expired, so an entry
    // inserted or moved would change what each choice filters.
    for (const char *t :
         {"0- Tous les bons", "1- Les bons de réservation en cours", "2- Les bons de reservation expirés"})
        FFiltreExpire->AddItem(QString::fromUtf8(t));
    document->AddItem(QStringLiteral("itmFiltreExpire"), FFiltreExpire, QStringLiteral("Filtre expir."));
    FMagExp = new TKvComboBox(this);
    FMagExp->setObjectName(QStringLiteral("MagExp"));
    document->AddItem(QStringLiteral("itmMagExp"), FMagExp, QStringLiteral("Mag exp"));
    FArticles = ChoixBon(this, "Articles", "DESIGNATION", nullptr,
                         {{"CODEARTICLE", "Code", true},
                          {"DESIGNATION", "Désignation", true},
                          {"UNITE", "U", true},
                          {"CATEGORIE", "CATEGORIE", false},
                          {"REFERENCE", "Réference", false}});
    articles->AddItem(QStringLiteral("itmArticles"), FArticles, QStringLiteral("Articles"));
    FCatClient = new TKvComboBox(this);
    FCatClient->setObjectName(QStringLiteral("CatClient"));
    tiers->AddItem(QStringLiteral("itmCatClient"), FCatClient, QStringLiteral("Cat Tièrs"));
    FClients = ChoixBon(this, "Clients", "RAISONSOCIALE", nullptr,
                        {{"RAISONSOCIALE", "Tiers", true},
                         {"CATEGORIE", "CATEGORIE", false},
                         {"CODECLIENT", "CODECLIENT", false},
                         {"ADRESSE", "ADRESSE", false},
                         {"VILLE", "VILLE", false}});
    tiers->AddItem(QStringLiteral("itmClients"), FClients, QStringLiteral("Client"));
    // Unlike the other choosers this one is not added to the panel: ConstruireBarre puts it in the
    // toolbar.
    FCommerciale = ChoixBon(this, "Commerciale", "RAISONSOCIALE", "Choisir un commercial",
                            {{"RAISONSOCIALE", "Nom ", true},
                             {"CODECLIENT", "Code employe", false},
                             {"OBSERVATION", "OBSERVATION", false}});

    // These texts still hold their markers. CreateFrame reads them back as templates, so they must
    // be set before it runs.
    FCatfactcombo->Properties().SQL = LignesBons(SqlCategoriesBons);
    FArticles->Properties().SQL = LignesBons(SqlArticlesBons);
    FClients->Properties().SQL = LignesBons(SqlTiersBons);
    FCommerciale->Properties().SQL = LignesBons(SqlCommerciauxBons);

    SurChangement(FCatClient->OnEditValueChanged, [this] { CatClientPropertiesEditValueChanged(); });
    SurChangement(FMagExp->OnEditValueChanged, [this] { MagExpClick(); });
    SurChangement(FFiltreExpire->OnEditValueChanged, [this] { FiltreExpirePropertiesEditValueChanged(); });
    SurChoix(FCatfactcombo, [this](bool e) { CatfactcomboPropertiesSelectRecord(e); });
    SurChoix(FArticles, [this](bool e) { ArticlesPropertiesSelectRecord(e); });
    SurChoix(FClients, [this](bool e) { ClientsPropertiesSelectRecord(e); });
    SurChoix(FCommerciale, [this](bool e) { CommercialePropertiesSelectRecord(e); });
}

// Creates the articles panel and its splitter hidden. While it stays hidden GetDetail returns at
// once, so a list used without its details costs no second query; btDetailClick shows both parts
// together.
void TFrKvListeBonReservation::ConstruireDetail() {
    FSplitter = GrpRoot()->AddSplitter(QStringLiteral("SplitterDetail"));
    Fviewdetail = new TKv7PgSqlGridView(this);
    Fviewdetail->setObjectName(QStringLiteral("viewdetail"));
    Fviewdetail->setToolTip(QStringLiteral("Liste des articles contenus dans le document"));
    FItemDetail = GrpRoot()->AddItem(QStringLiteral("GridListFactures"), Fviewdetail);
    FItemDetail->SetShowCaption(false);
    FItemDetail->SetVisible(false);
    FSplitter->SetVisible(false);
    Fviewdetail->SetSQL(LignesBons(SqlDetailBons));
    TKv7PgSqlGridView *d = Fviewdetail;
    ColonneBon(d, "id", "", false, false);
    ColonneBon(d, "codearticle", "Code article", true)->SetWidth(100);
    ColonneBon(d, "reference", "Référence", false);
    ColonneBon(d, "designation", "Désignation", true)->SetWidth(260);
    ColonneBon(d, "unite", "U", false);
    ColonneBon(d, "rayonnage", "Rayonnage", false);
    ColonneBon(d, "marque", "Marque", false);
    SommeBon(ColonneBon(d, "qantcarton", "Qt(carton)", false), FormatQuantiteBon);
    SommeBon(ColonneBon(d, "quantite", "Quantité", true), FormatQuantiteBon)->SetWidth(90);
    SommeBon(ColonneBon(d, "prix", "Prix", true), FormatMontantBon)->SetWidth(100);
    SommeBon(ColonneBon(d, "montantht", "Montant", true), FormatMontantBon)->SetWidth(110);
    GrilleEnConsultation(d);
    d->FindPanel().InfoText = QStringLiteral("Chercher");
    // Paints only the focused cell, on a real record. The test on the index leaves out cells that
    // belong to no record.
    d->OnCustomDrawCell = [](TGridTableView *, TGridCellDrawInfo &cell) {
        if (cell.RecordIndex >= 0 && cell.Focused) {
            cell.Background = QColor(0, 139, 139);
            cell.TextColor = Qt::white;
        }
    };
}

// Creates the buttons, places them in the toolbar and gathers the same items in the context menu,
// so that an item disabled or hidden is so in both places. FbtVoirCession is made with
// NouveauBouton and joins the popup through the list below. The submenus are empty at this stage
// and are filled by Initialisation.
void TFrKvListeBonReservation::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    FbtAjouter = new TBarSubItem(bm, QStringLiteral("btAjouter"));
    FbtAjouter->SetCaption(QStringLiteral("Nouveau"));
    FbtAjouter->SetHint(QStringLiteral("Créer un nouveau bon de réservation"));
    bar->AddItem(FbtAjouter, true);
    FEditDoc =
        AjouterBouton("EditDoc", "Editer", "Editer les bons de réservation", 0, [this] { EditDocClick(); });
    FbtAffecterMag = new TBarSubItem(bm, QStringLiteral("btAffecterMag"));
    FbtAffecterMag->SetCaption(QStringLiteral("Affceter les bons"));
    FbtAffecterMag->SetHint(QStringLiteral("Affecter les bons de réservation à un magasin"));
    bar->AddItem(FbtAffecterMag, true);
    FbtTransformer = AjouterBouton("btTransformer", "Transformer",
                                   "Transformer les bons de réservation en bons de livraison", 0,
                                   [this] { btTransformerClick(); });
    FbtImposcsv = new TBarSubItem(bm, QStringLiteral("btImposcsv"));
    FbtImposcsv->SetCaption(QStringLiteral("Importer csv"));
    FbtImposcsv->SetHint(QStringLiteral("Importer des bons de réservation d'un fichier csv ou excel"));
    bar->AddItem(FbtImposcsv, true);
    FbtDetail = AjouterBouton(
        "btDetail", "Détail", "Voir les articles des bons de réservation",
        (Qt::CTRL | Qt::Key_D).toCombined(), [this] { btDetailClick(); }, true);
    TBarButton *exp = AjouterBouton(
        "btExporter", "Exporter", "Exporter les bons de réservation", (Qt::CTRL | Qt::Key_E).toCombined(),
        [this] { btExporterClick(); }, true);
    TBarButton *imp = AjouterBouton("btImprimer", "Impimer", "Imprimer les bons de réservation",
                                    (Qt::CTRL | Qt::Key_I).toCombined(), [this] { btImprimerClick(); });
    FbtVoirCession = NouveauBouton("btVoirCession", "Voir le bon cession", "Ouvrir le bon de cession du bon",
                                   [this] { btVoirCessionClick(); });

    // In a Qt toolbar a widget is shown or hidden through the action that addWidget returns, not
    // through the widget itself. That action is kept for AfficherFiltreCommercial.
    FItemCommercial = bar->ToolBar()->addWidget(FCommerciale);
    FItemCommercial->setToolTip(QStringLiteral("Commercial"));

    FPopup = new TBarPopupMenu(bm, QStringLiteral("PopupBons"));
    for (TBarItem *item :
         std::initializer_list<TBarItem *>{FbtAjouter, FEditDoc, FbtAffecterMag, FbtTransformer, FbtImposcsv,
                                           FbtDetail, exp, imp, FbtVoirCession})
        FPopup->AddItem(item);
    // These entries are looked up by name in the bar manager, not created here; a name that it
    // does not know is left out of the menu without an error.
    for (const char *n : {"tridatecreation", "trierdatemodif", "bActualiser", "ResertManager", "PrintView",
                          "ExportCsv", "ExportToExcel"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            FPopup->AddItem(item, QLatin1String(n) == QLatin1String("tridatecreation"));
    MenuContextuelGrille(this, view(), FPopup);
}

// ---------------------------------------------------------------------------------------------
// Creation

void TFrKvListeBonReservation::CreateFrame() {
    // The catalogue's binding would give the buttons its actions' short labels; the list keeps
    // its own captions.
    std::vector<TBarItem *> boutons = {FbtAjouter,  FEditDoc,  FbtAffecterMag, FbtTransformer,
                                       FbtImposcsv, FbtDetail, FbtVoirCession};
    // These two buttons are only local variables of ConstruireBarre, so they have to be found
    // again by name to keep their captions as well.
    for (const char *n : {"btExporter", "btImprimer"})
        if (TBarItem *item = dxBarManager()->ItemByName(QLatin1String(n)))
            boutons.push_back(item);
    GarderTextesBoutons(boutons, [this] { TFrBasekvSqlGrid::CreateFrame(); });
    {
        // Presetting the choosers changes their values, and the guard marks those changes as
        // coming from the program and not from the user. Its block closes before the call to
        // Actualiser because GetDetail returns at once while the counter is raised: within the
        // block the articles would not be loaded.
        const TDataChgGuard garde(CompteurDataChg());
        TKvPgDataBase *db = GetFactDatabase();
        Fviewdetail->SetDatabase(db);
        for (Tkv7ComboGrid *c : {FCatfactcombo, FArticles, FClients, FCommerciale}) {
            c->Properties().SetDatabase(db);
            c->Properties().SetKvPropStore(kvSt());
        }
        FitemKey = view()->ColByName(view()->objectName() + QStringLiteral("id"));
        // The four statements are saved with their markers intact. PreparerRequetes starts again
        // from these copies at each refresh; once a marker has been replaced in the grid's own
        // text there is nothing left to replace, so a new sort or stock filter would have no
        // effect on it.
        sqlFact = view()->GetSQL().join(QStringLiteral("\r\n"));
        sqlCatFact = FCatfactcombo->Properties().SQL.join(QStringLiteral("\r\n"));
        sqlart = FArticles->Properties().SQL.join(QStringLiteral("\r\n"));
        sqllistdoc = Fviewdetail->GetSQL().join(QStringLiteral("\r\n"));
        SetTitleForm(QStringLiteral("Bon de réservation"));

        // Walks through the parameters really present in the statement, because :STOCK exists only
        // when the CATSTOCK marker was replaced. A parameter that is not known here raises an
        // error naming it, instead of letting the query run with a value nobody set.
        FCatfactcombo->Properties().ProcSqlParametres = [this](TKvPgSql &q) {
            TKvPgParams &ps = q.Params();
            for (int i = 0; i < ps.Count(); ++i) {
                TKvPgParam *prm = ps[i];
                if (prm->Name().compare(QStringLiteral("STOCK"), Qt::CaseInsensitive) == 0)
                    prm->SetAsGuid(GetInfoParams()->CatStock());
                else if (prm->Name().compare(QStringLiteral("TYPEOPER"), Qt::CaseInsensitive) == 0)
                    prm->SetAsInteger(TypeOperBons());
                else
                    throw Exception(QStringLiteral("Paramètre ") + prm->Name() +
                                    QStringLiteral(" non assigné"));
            }
        };
        FCatfactcombo->Properties().ProcCheckParamsChanged = [] { return true; };
        FClients->Properties().ProcSqlParametres = [](TKvPgSql &q) {
            q.ParamByName(QStringLiteral("TYPEOPER"))
                ->SetAsInteger(TMetadataRegistry::GetInstance()->GetOperTypeDocCli(26));
        };
        // The DEPOT parameter exists only if PreparerRequetes put its condition in the statement,
        // so the test here must stay the same as the one made there: asking for a parameter that
        // the statement lacks, or leaving one unset, would break the list of articles.
        FArticles->Properties().ProcSqlParametres = [this](TKvPgSql &q) {
            q.ParamByName(QStringLiteral("TYPEOPER"))
                ->SetAsInteger(TMetadataRegistry::GetInstance()->GetOperTypeDocArt(26));
            if (!GetInfoParams()->ArtDepot().IsEmpty())
                q.ParamByName(QStringLiteral("DEPOT"))->SetAsGuid(GetInfoParams()->ArtDepot());
        };

        const TListeBonReservationInfoParams *p = GetInfoParams();
        if (!p->commercial.IsEmpty())
            FCommerciale->SetKeyFieldValue(GUIDToString(p->commercial));
        // Shows in the choosers the filters that the params already carry. A chooser whose layout
        // item is missing or hidden is left alone, and an empty GUID sets nothing.
        const std::tuple<Tkv7ComboGrid *, const char *, TGUID> presets[] = {
            {FClients, "itmClients", p->codecli},
            {FArticles, "itmArticles", p->codeart},
            {FCatfactcombo, "itmCatfact", p->CodeCat()}};
        for (const auto &[c, item, g] : presets) {
            TLayoutItem *it = LayoutBase()->FindItem(QLatin1String(item));
            if (it && it->Visible() && !g.IsEmpty())
                c->SetKeyFieldValue(GUIDToString(g));
        }
        FirstActualise = true;
    }
    // The first filling goes on the id held by the params, so that the list opens on the document
    // the caller asked for.
    Actualiser(GetInfoParams()->Id());
}

// Fills the combos and the menus and settles the starting filters. The whole runs under the guard,
// since setting the index of a combo would otherwise pass for a choice by the user and start a
// refresh.
void TFrKvListeBonReservation::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    const TDataChgGuard garde(CompteurDataChg());
    TListeBonReservationInfoParams *p = GetInfoParams();
    // The user's article depot is only a default: a depot already given by the caller is kept.
    if (p->ArtDepot().IsEmpty() && InfoUserDossier())
        p->SetArtDepot(InfoUserDossier()->ArtDepot());
    const std::optional<int> t = p->TypeX();
    // The params may hold no value or one outside the list. Only 0, 1 and 2 are taken as they are;
    // an unset value, -1 or 7 all show the first entry, which filters nothing.
    FFiltreExpire->SetItemIndex(t && *t >= 0 && *t < 3 ? *t : 0);
    // The store found while filling the combo is written back into the params, so that the filter
    // sent to the database and the one displayed agree from the start. The third-party category
    // below works the same way.
    p->Setmag(infostock.remplissage_Magasin(FMagExp, DefautFiltreListe(kvSt()->idx(SlotBonsMagasin), "Mag"),
                                            p->mag(), true));
    RemplirMenuMagasinsAffectation(FbtAffecterMag, InfoUserDossier() ? InfoUserDossier()->Mag() : TGUID());
    p->catcli = infostock.remplissage_CatCli(
        FCatClient, DefautFiltreListe(kvSt()->idx(SlotBonsCatTiers), QStringLiteral("catcli")), p->catcli,
        TMetadataRegistry::GetInstance()->GetOperTypeDocCli(26), true);
    // Emptied before being filled, so that a second initialisation does not list the categories
    // twice.
    FbtAjouter->Clear();
    RemplirMenuCategoriesDocuments(26, FbtAjouter,
                                   [this](QObject *s) { TraiterAction([this, s] { AjouterBonClick(s); }); });
    RemplirMenuScripts(QString::fromLatin1(SqlScriptsTransfert), FbtImposcsv);
}

// One pass serves both saving and restoring: ARestore goes down to the helpers, and what they
// return is written back into the field. The fields are reached through member pointers, so a
// further GUID filter needs only its name and member in this list.
void TFrKvListeBonReservation::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListeBonReservationInfoParams *p = GetInfoParams();
    for (const auto &[nom, champ] : {std::pair{"codecli", &TListeBonReservationInfoParams::codecli},
                                     std::pair{"codeart", &TListeBonReservationInfoParams::codeart},
                                     std::pair{"catcli", &TListeBonReservationInfoParams::catcli},
                                     std::pair{"commercial", &TListeBonReservationInfoParams::commercial}})
        p->*champ = FiltreListeGuid(QLatin1String(nom), p->*champ, ARestore);
    // The expiry filter is optional, hence its separate treatment. TypeX is written only when
    // there is a value and it differs from the present one, so an unset filter is not turned into
    // a number.
    const std::optional<int> typex = FiltreListeEntierOpt(QStringLiteral("TypeX"), p->TypeX(), ARestore, -1);
    if (typex && (!p->TypeX() || *p->TypeX() != *typex))
        p->SetTypeX(*typex);
}

void TFrKvListeBonReservation::LoadParams() {
    // The JSON is built inside the callback, not before it, so the query gets the filters as they
    // stand when its parameters are asked for.
    view()->NeedParam([this](TKvPgSql &q) {
        ParametreBonsReservation(*GetInfoParams())->ApplyTo(&q, QStringLiteral("param"));
    });
}

int TFrKvListeBonReservation::IndexColonneDate() {
    // Finds the date column by its built name and gives its position, or -1 when the view has no
    // such column.
    TGridColumn *c = view()->ColByName(view()->objectName() + QStringLiteral("datefact"));
    return c ? c->Index() : -1;
}

void TFrKvListeBonReservation::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements), 0, TGUID::Empty(),
                    {6});
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TFrKvListeBonReservation::AfficherFiltreCommercial() {
    // The toolbar's filter on the commercial is shown only when the check allows it. The panel is
    // then told to hide groups left without a visible item, so no empty column remains.
    FItemCommercial->setVisible(infostock.CheckCommercial());
    MasquerGroupesVides(FPanneau);
}

// Rebuilds the list, category and article statements from the saved templates, by putting
// conditions or a sort in place of the markers. A marker that is not replaced stays a SQL comment
// without effect. It runs before each filling, since the sort, the stock or the depot may have
// changed in between.
void TFrKvListeBonReservation::PreparerRequetes() {
    TListeBonReservationInfoParams *p = GetInfoParams();
    // The parameters' own statement is never run: the list shows only reservations.
    QString liste = sqlFact;
    QString categories = sqlCatFact;
    QString articles = sqlart;
    if (!p->CatStock().IsEmpty())
        RemplacerMarqueurSql(
            categories, QStringLiteral("CATSTOCK"),
            QStringLiteral(
                "AND C.id IN (SELECT DS.catfact_id FROM DOCSTOCK DS WHERE DS.codecat_id = :STOCK)"));
    // 1 sorts by creation and 2 by last change, both with the newest first. Any other value, 0
    // included, sorts by document date and then by number, oldest first.
    switch (p->TriDate()) {
    case 1:
        RemplacerMarqueurSql(liste, QStringLiteral("ORDERBY"),
                             QStringLiteral("ORDER BY F.DATECREATION DESC"));
        break;
    case 2:
        RemplacerMarqueurSql(liste, QStringLiteral("ORDERBY"), QStringLiteral("ORDER BY F.DATEMODIF DESC"));
        break;
    default:
        RemplacerMarqueurSql(liste, QStringLiteral("ORDERBY"),
                             QStringLiteral("ORDER BY F.datefact, F.numfact"));
    }
    if (!p->ArtDepot().IsEmpty())
        RemplacerMarqueurSql(articles, QStringLiteral("DEPOT"),
                             QStringLiteral("A.codeartdepot_id = :DEPOT AND"));
    const QString fin = QStringLiteral("\r\n");
    view()->SetSQL(liste.split(fin, Qt::SkipEmptyParts));
    FCatfactcombo->Properties().SQL = categories.split(fin, Qt::SkipEmptyParts);
    FArticles->Properties().SQL = articles.split(fin, Qt::SkipEmptyParts);
}

// Refreshes the list in two steps around RemplirGrille. Avant prepares the statements, highlights
// the active filters and closes the articles panel's query, so that the articles of the former
// rows do not stay on screen; Apres applies the rights to the bar by the category column. With
// flgError set in the params the list is not queried, but the part after the block still runs.
void TFrKvListeBonReservation::Actualiser(const TGUID &AId) {
    const TListeBonReservationInfoParams *p = GetInfoParams();
    if (!p->flgError) {
        TEtapesRemplissage etapes;
        etapes.Avant = [&] {
            AfficherFiltreCommercial();
            PreparerRequetes();
            SurlignerFiltre(Datedeb(), p->Datedeb > 0);
            SurlignerFiltre(DateFin(), p->DateFin > 0);
            SurlignerFiltre(FCatfactcombo, !p->CodeCat().IsEmpty());
            SurlignerFiltre(FCatClient, !p->catcli.IsEmpty());
            Fviewdetail->CloseSql();
        };
        etapes.Apres = [this] {
            if (TGridColumn *c = view()->ColByName(view()->objectName() + QStringLiteral("codecat_id")))
                AppliquerDroitsBarre(c->Index());
        };
        etapes.ColonneId = QStringLiteral("id");
        RemplirGrille(AId, QStringLiteral("TFrKvListeBonReservation"), etapes);
        FirstActualise = false;
    }
    // Set only now, so that focus changes start loading articles once the first refresh has gone
    // through. GetDetail is then called directly, because the rows may have changed without any
    // focus event.
    HasFocusedRecord = true;
    GetDetail();
}

bool TFrKvListeBonReservation::DetailVisible() const {
    return FItemDetail->Visible();
}

// Gives the reservations an action works on: the ticked rows, or every loaded row when none is
// ticked. A row without an id is left out. The result is a separate list, so it stays valid after
// the temporary ticks are removed on return and even after the grid is reloaded. AAvecMagasin adds
// the store of each document, which ControlerMagasins needs.
QList<TInfoDocTransfert> TFrKvListeBonReservation::BonsChoisis(bool AAvecMagasin) {
    TKv7PgSqlGridView *v = view();
    const TToutesLignesBons toutes(v);
    TRemplirGrilleCode<TInfoDocTransfert> docs;
    docs.doRemplissage(
        v,
        [v, AAvecMagasin](TInfoDocTransfert &d, TGridDataController *, int r) {
            d.Code = v->GetGuidByColName(QStringLiteral("id"), r);
            if (AAvecMagasin)
                d.mag = v->GetGuidByColName(QStringLiteral("codemag_id"), r);
            return !d.Code.IsEmpty();
        },
        false);
    return docs;
}

// Loads the articles of the chosen reservations, all of them together when no row is ticked.
// Nothing happens while the program itself is changing the filters or while the panel is hidden,
// which is why btDetailClick calls it again on showing the panel.
void TFrKvListeBonReservation::GetDetail() {
    if (flgDataChg() || !DetailVisible())
        return;
    // The choice is read from the grid's rows, so a load still under way is finished first;
    // otherwise the articles would cover only part of the list.
    if (EnChargement())
        TerminerChargement();
    QList<TInfoDocTransfert> docs;
    // Keeps one entry per id, in the order of the rows, should the same document appear on several
    // lines of the list.
    for (const TInfoDocTransfert &d : BonsChoisis(true))
        if (std::none_of(docs.begin(), docs.end(),
                         [&d](const TInfoDocTransfert &e) { return e.Code == d.Code; }))
            docs << d;
    // With no document there is nothing to query. Closing the former query empties the panel, so
    // that it does not show the articles of a choice that no longer exists.
    if (docs.isEmpty()) {
        Fviewdetail->CloseSql();
        return;
    }
    const QString codes = TableauJsonIds(docs);
    Fviewdetail->SetSQL(sqllistdoc.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    // The text is captured by value because the callback belongs to the grid and may outlive this
    // method's local variables.
    Fviewdetail->NeedParam(
        [codes](TKvPgSql &q) { q.ParamByName(QStringLiteral("codes"))->SetAsString(codes); });
    // If the filling fails, the query is closed so that the panel is not left half filled, and the
    // error goes on to the caller, TraiterAction for the grid's own events.
    try {
        Fviewdetail->FillGrid();
    } catch (...) {
        Fviewdetail->CloseSql();
        throw;
    }
    // When the list is filtered on an article, the panel places itself on that article, found by
    // its id column.
    if (!GetInfoParams()->codeart.IsEmpty())
        Fviewdetail->SetFocusRecordAt(
            Fviewdetail->ColByName(Fviewdetail->objectName() + QStringLiteral("id")),
            GUIDToString(GetInfoParams()->codeart));
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrKvListeBonReservation::CatfactcomboPropertiesSelectRecord(bool AEffacement) {
    // The category goes through its own helper, while the three choosers below name the params
    // member to change.
    ChoixCategorie(FCatfactcombo, AEffacement);
}

void TFrKvListeBonReservation::ArticlesPropertiesSelectRecord(bool AEffacement) {
    ChoixGuid(FArticles, &TListeBonReservationInfoParams::codeart, AEffacement);
}

void TFrKvListeBonReservation::ClientsPropertiesSelectRecord(bool AEffacement) {
    ChoixGuid(FClients, &TListeBonReservationInfoParams::codecli, AEffacement);
}

void TFrKvListeBonReservation::CommercialePropertiesSelectRecord(bool AEffacement) {
    ChoixGuid(FCommerciale, &TListeBonReservationInfoParams::commercial, AEffacement);
}

void TFrKvListeBonReservation::CatClientPropertiesEditValueChanged() {
    // The slot passed here is the one Initialisation reads, so the category chosen last is found
    // again the next time.
    ComboGuid(FCatClient, &TListeBonReservationInfoParams::catcli, SlotBonsCatTiers);
}

// Reacts only to a real change by the user. A change made under the guard, an index of -1 or the
// store already filtered all stop here, which avoids a needless query. The combo's position is
// stored before the refresh.
void TFrKvListeBonReservation::MagExpClick() {
    if (flgDataChg() || FMagExp->ItemIndex() < 0)
        return;
    TListeBonReservationInfoParams *p = GetInfoParams();
    const TGUID mag = GuidCombo(FMagExp);
    if (mag == p->mag())
        return;
    p->Setmag(mag);
    kvSt()->Setidx(SlotBonsMagasin, FMagExp->ItemIndex());
    TFrBaseFiche::Actualiser();
}

void TFrKvListeBonReservation::FiltreExpirePropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    const int i = FFiltreExpire->ItemIndex();
    // The bound 3 matches the three entries of the combo; an index outside 0 to 2 is not passed
    // on, as the statement gives it no meaning of its own.
    if (i < 0 || i >= 3)
        return;
    GetInfoParams()->SetTypeX(i);
    TFrBaseFiche::Actualiser();
}

// ---------------------------------------------------------------------------------------------
// Actions

bool TFrKvListeBonReservation::OnDoubleClick(int AButton) {
    // Double click follows the state of the edit button: if it is hidden or disabled, the click
    // opens nothing and returns false. The button thus carries the right for both paths, since
    // EditDocClick goes through here as well.
    if (AButton != Qt::LeftButton || FEditDoc->Visible() == ivNever || !FEditDoc->Enabled())
        return false;
    // The filtered article is copied before the documents are opened, so that all of them open on
    // the same article even if the params change meanwhile.
    const TGUID article = GetInfoParams()->codeart;
    const TToutesLignesBons toutes(view());
    return OuvrirDocumentsListe(view(), ColonnesBons(),
                                [this, article](const TGUID &d) { OuvrirDocument(d, article); });
}

void TFrKvListeBonReservation::EditDocClick() {
    OnDoubleClick(Qt::LeftButton);
}

// The state is read once, then applied to the panel and its splitter together. The articles are
// loaded after the panel becomes visible, because GetDetail does nothing while it is hidden.
void TFrKvListeBonReservation::btDetailClick() {
    const bool montrer = !DetailVisible();
    FItemDetail->SetVisible(montrer);
    FSplitter->SetVisible(montrer);
    if (montrer)
        GetDetail();
}

void TFrKvListeBonReservation::btExporterClick() {
    // The object has to live until the export returns, as the ticks it sets disappear at the end
    // of this block.
    const TToutesLignesBons toutes(view());
    ExporterDoc(LecteurExport(view(), ColonnesBons()));
}

void TFrKvListeBonReservation::btImprimerClick() {
    TKv7PgSqlGridView *v = view();
    const TToutesLignesBons toutes(v);
    ImprimerDoc([v](TPrnCodeRap &d, TGridDataController *, int r) {
        d.codefact = v->GetGuidByColName(QStringLiteral("id"), r);
        d.CatFact = v->GetGuidByColName(QStringLiteral("codecat_id"), r);
        // A row lacking its id or its category is skipped: false leaves it out of the documents to
        // print.
        if (d.codefact.IsEmpty() || d.CatFact.IsEmpty())
            return false;
        d.Categorie = v->GetValueByColName(QStringLiteral("categorie"), r).toString();
        d.Numero = v->GetValueByColName(QStringLiteral("numfact"), r).toString();
        const QVariant date = v->GetValueByColName(QStringLiteral("datefact"), r);
        d.DateFact = date.canConvert<double>() ? date.toDouble() : 0;
        d.ttc = v->GetValueByColName(QStringLiteral("ttc"), r).toDouble();
        d.paye = v->GetValueByColName(QStringLiteral("montantpaye"), r).toDouble();
        d.Client = v->GetValueByColName(QStringLiteral("raisonsociale"), r).toString();
        return true;
    });
}

void TFrKvListeBonReservation::btVoirCessionClick() {
    // The linked document is the one of the focused row, whatever the ticks. A reservation with no
    // such link gives an empty id and nothing opens.
    const TGUID cession = GuidFocus(QStringLiteral("codecolle_id"));
    if (!cession.IsEmpty())
        VoirDocument(cession);
}

// Checks that the entry is enabled at the moment of the call, so the method also refuses when it
// is called other than by a click. An entry that carries no category creates nothing.
void TFrKvListeBonReservation::AjouterBonClick(QObject *Sender) {
    const auto *item = qobject_cast<TBarItem *>(Sender);
    const TGUID cat = GuidEntreeBon(Sender);
    if (item && item->Enabled() && !cat.IsEmpty())
        NouveauDocument(cat);
}

// Returns the choice to the caller through the params. Unlike the other actions it does not build
// TToutesLignesBons, so having nothing ticked does not amount to choosing the whole list. A row
// counts only with both its id and its category.
void TFrKvListeBonReservation::BoutonOk() {
    TKv7PgSqlGridView *v = view();
    // The chooser hands back the ticked reservations, else the one the user is on.
    TRemplirGrilleCode<TInfoDocTransfert> docs;
    docs.doRemplissage(
        v,
        [v](TInfoDocTransfert &d, TGridDataController *, int r) {
            d.Code = v->GetGuidByColName(QStringLiteral("id"), r);
            d.cat = v->GetGuidByColName(QStringLiteral("codecat_id"), r);
            return !d.Code.IsEmpty() && !d.cat.IsEmpty();
        },
        false);
    // The id and number handed back are those of the focused row, even if other rows are ticked;
    // with no focus, a negative index, they are emptied so that no former value stays there. If no
    // document was retained the base method is not called, and the choice is not validated.
    const int focus = v->FocusedRecordIndex();
    TListeBonReservationInfoParams *p = GetInfoParams();
    p->SetSelectedCode(docs);
    p->SetId(focus >= 0 ? v->GetGuidByColName(QStringLiteral("id"), focus) : TGUID::Empty());
    p->Numfact = focus >= 0 ? v->GetValueByColName(QStringLiteral("numfact"), focus).toString() : QString();
    if (!docs.isEmpty())
        TFrBasekvSqlGrid::BoutonOk();
}

// ---------------------------------------------------------------------------------------------
// Import through a transfer script

void TFrKvListeBonReservation::RemplirMenuScripts(const QString &ASql, TBarSubItem *AMenu) {
    // Accepts a missing menu, and empties an existing one first so that refilling it does not
    // repeat its entries. The clicked entry is passed on as the sender, from which Importercsv
    // reads the script's id.
    if (!AMenu)
        return;
    AMenu->Clear();
    RemplirMenu(AMenu, {ASql, {}, {}, QStringLiteral("titre")},
                [this](QObject *s) { TraiterAction([this, s] { Importercsv(s); }); });
}

// Gives the first category of a type in alphabetical order, or the empty GUID when the type has
// none. The order makes the choice the same from one import to the next.
TGUID TFrKvListeBonReservation::PremiereCategorieTiers(int ATypex) {
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT c.id FROM catclient c WHERE c.typex = :typex ORDER BY c.categorie LIMIT 1"),
        true);
    q->ParamByName(QStringLiteral("typex"))->SetAsInteger(ATypex);
    q->Execute();
    return q->Eof() ? TGUID::Empty() : q->AsUuid(0);
}

// Runs the import from start to end: right, file, script, reception. An ordinary file goes through
// the script, which names the file to be received; a file ending in "_res.csv" is taken for a
// script's output and goes to the reception directly. Each of the two paths asks the user once
// before receiving, and giving up on the file choice ends everything at the start.
void TFrKvListeBonReservation::Importercsv(QObject *Sender) {
    // A script writes into the dossier: the right is checked here too, not only by the button.
    if (!DroitActionAccorde(QStringLiteral("importer-un-csv")))
        throw Exception(QStringLiteral("Permission refusée"));
    QString fichier;
    if (!Prompts::ChoisirFichierOuvrir(QStringLiteral("Ouvrir in fichier csv"),
                                       QStringLiteral("Fichier csv (*.csv);;Fichier excel (xls) (*.xls*)"),
                                       fichier))
        return;
    FCsv = fichier;
    // Decided now, on the name the user chose, because FCsv is replaced by the script's own file
    // name in ExecuterScript.
    const bool resultat = EstFichierResultat(FCsv);
    QString script;
    QString path;
    {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral(
                "SELECT s.catfact_id, s.catcli_id, s.script, s.path FROM SCRIPTS s WHERE s.id = :id"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(GuidEntreeBon(Sender));
        q->Execute();
        if (!q->Eof()) {
            FCatDoc[0] = q->AsUuid(0);
            FCatDoc[1] = q->AsUuid(1);
            script = q->AsString(2);
            path = q->AsString(3);
        }
    }
    // The four places are read by position in InitialiserVariablesScript: the document and client
    // categories stored with the script, then the first third-party categories of types 7 and 10.
    // The order here and there must stay the same.
    FCatDoc[2] = PremiereCategorieTiers(7);
    FCatDoc[3] = PremiereCategorieTiers(10);
    if (resultat) {
        if (Prompts::Confirm(
                QStringLiteral("Vous avez choisi le fichier resulat qui ne sera pas transformé.\r"
                               "voulez-vous continuer ?"),
                pbYesNo) != TPromptResult::Yes)
            return;
        Recevoir();
        return;
    }
    if (script.isEmpty())
        throw Exception(QStringLiteral("Fichier script manquant"));
    ExecuterScript(script, path);
    if (Prompts::Confirm(QStringLiteral("Génération du fichier csv terminée. voulez-vous continuer ?"),
                         pbYesNo) != TPromptResult::Yes)
        return;
    Recevoir();
}

// Runs the transfer script. The engine is created on first use and kept for later imports, so its
// lines and include folders are set anew each time. On return FCsv names the file that the script
// produced instead of the one it was given. A failed preparation or a missing file raises an
// error, and the reception does not take place.
void TFrKvListeBonReservation::ExecuterScript(const QString &AScript, const QString &APath) {
    const TWaitCursor sablier;
    if (!FMoteur) {
        FMoteur = new TKvScriptPascal(this);
        FMoteur->SetOnInitValue([this](TPascalScript &s) { InitialiserVariablesScript(s); });
    }
    TPascalScript &s = FMoteur->fsScript();
    s.Lines() = AScript.split(QLatin1Char('\n'));
    // The text is cut on LF only, so a script stored with CR LF keeps a CR at the end of each
    // line; it is removed here, while a script with LF alone goes through unchanged.
    for (QString &l : s.Lines())
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    s.IncludePath().clear();
    // A stored path may name any folder: only one under the program's scripts folder is searched.
    const QString inclus =
        DossierInclusionScript(APath, InfoUserDossier() ? InfoUserDossier()->ScriptPath() : QString());
    if (!inclus.isEmpty())
        s.IncludePath() << inclus;
    QString erreur;
    if (!FMoteur->PrepareScript(erreur))
        throw Exception(erreur);
    {
        TResponseTimer mesure = BeginResponseTime(QStringLiteral("chargement"));
        s.Execute();
        mesure.Finish();
    }
    // FICHIERCSV works both ways: it receives the chosen file before the run and is read back
    // after it. A script that does not declare it leaves FCsv empty, and the check below then
    // stops the import.
    FCsv = s.Find(QStringLiteral("FICHIERCSV")) ? s.Variable(QStringLiteral("FICHIERCSV")).VarToStr()
                                                : QString();
    // The reception reads whatever file the script names: it must be one the script made.
    if (!QFileInfo(FCsv).isFile())
        throw Exception(QStringLiteral("Le fichier de données « ") + FCsv +
                        QStringLiteral(" » indiqué par le script (FICHIERCSV) n'existe pas."));
}

// Hands the import's values to the script. A variable is set only if the script declares it, so a
// script may use just the ones it needs.
void TFrKvListeBonReservation::InitialiserVariablesScript(TPascalScript &AScript) {
    const std::pair<const char *, QString> valeurs[] = {{"CODECATFACT", GuidSansAccolades(FCatDoc[0])},
                                                        {"CODECATCLIENT", GuidSansAccolades(FCatDoc[1])},
                                                        {"FICHIERCSV", FCsv},
                                                        {"CATCOMMERCIAL", GuidSansAccolades(FCatDoc[2])},
                                                        {"CATLIVREUR", GuidSansAccolades(FCatDoc[3])}};
    for (const auto &[nom, valeur] : valeurs)
        if (AScript.Find(QLatin1String(nom)))
            AScript.SetVariable(QLatin1String(nom), TPsValue(valeur));
}

void TFrKvListeBonReservation::Recevoir() {
    // The reception reports through a callback, by which time the frame may have been closed. The
    // QPointer becomes null when the frame is destroyed, and the callback then does nothing. The
    // refresh does not depend on the result passed in: the list is reloaded in either case.
    QPointer<TFrKvListeBonReservation> moi(this);
    LancerReception(FCsv, [moi](bool) {
        if (moi)
            TraiterAction([&moi] { moi->ActualiseGrilleForce(); });
    });
}

void TFrKvListeBonReservation::LancerReception(const QString &AFichier, TNotifyThreadDone AFin) {
    // Kept as a separate step so that Recevoir deals only with the refresh; the callback is moved
    // along, not copied.
    LancerReceptionDonnees(QString(), AFichier, std::move(AFin));
}

// ---------------------------------------------------------------------------------------------
// Assignment to a store

void TFrKvListeBonReservation::RemplirMenuMagasinsAffectation(TBarSubItem *AMenu, const TGUID &AMagUser) {
    if (!AMenu)
        return;
    AMenu->Clear();
    // Lists the stores the user may assign to. With no store of their own the user sees them all;
    // otherwise an entry needs to be their own store or to have bit 1 in its access attributes: 3
    // passes since 3 & 1 is 1, 2 does not.
    RemplirMenu(AMenu,
                {QStringLiteral("SELECT id, NOM FROM MAGAZIN ORDER BY NOM"),
                 {},
                 [AMagUser](TKvPgSql &q) {
                     const TGUID mag = q.AsUuid(0);
                     return AMagUser.IsEmpty() || AMagUser == mag ||
                            (GetAccessCompe(TCT_MAG, mag).Attrib & 1) != 0;
                 },
                 QStringLiteral("nom")},
                [this](QObject *s) { TraiterAction([this, s] { AffecterMagasin(s); }); });
}

// Refuses the assignment unless all the documents come from one store, different from the
// destination. With stores A, A, B and destination C, the third document raises the "differents"
// error; with A, C it is the second one, whose number and store are read from the database for the
// message. Nothing has been written at this point, so the refusal leaves the documents as they
// were. An empty list passes.
void TFrKvListeBonReservation::ControlerMagasins(const TGUID &AMagDest,
                                                 const QList<TInfoDocTransfert> &ARecords) {
    TGUID reference;
    for (const TInfoDocTransfert &d : ARecords) {
        if (d.mag == AMagDest) {
            auto q = TKvPgSql::CreateRead(
                QStringLiteral("SELECT F.NUMFACT, M.NOM FROM FACTURE F JOIN MAGAZIN M ON "
                               "M.id = F.mag_id WHERE F.id = :id"),
                true);
            q->ParamByName(QStringLiteral("id"))->SetAsGuid(d.Code);
            q->Execute();
            const QString numero = q->Eof() ? QString() : q->AsString(0);
            const QString nom = q->Eof() ? QString() : q->AsString(1);
            throw Exception(QStringLiteral("Le magasin ") + nom + QStringLiteral(" de la facture ") + numero +
                            QStringLiteral(" est le magasin de destination"));
        }
        // The first document is recognised by its address in the list and sets the store the
        // others are compared with. An empty store is a value like another, so documents that all
        // lack a store agree with each other.
        if (&d == &ARecords.first())
            reference = d.mag;
        else if (d.mag != reference)
            throw Exception(QStringLiteral("Les magasins sélectionnés sont différents"));
    }
}

// Assigns the chosen reservations to the store of the clicked entry. The order matters: choice,
// confirmation, check of the stores, then the write, so that the question shows the right number
// and nothing is sent before the check has passed.
void TFrKvListeBonReservation::AffecterMagasin(QObject *Sender) {
    if (!qobject_cast<TBarButton *>(Sender))
        return;
    const TGUID magdest = GuidEntreeBon(Sender);
    if (magdest.IsEmpty())
        return;
    TGUID codecess;
    const QList<TInfoDocTransfert> docs = BonsChoisis(true);
    // Nothing chosen, nothing to assign: the dossier is not called.
    if (docs.isEmpty())
        return;
    if (Prompts::Confirm(TexteConfirmationAffectation(int(docs.size())), pbYesNo) != TPromptResult::Yes)
        return;
    ControlerMagasins(magdest, docs);
    {
        const TWaitCursor sablier;
        // The whole selection goes in a single call and a single transaction, so the documents are
        // assigned together or not at all, unlike the transformation below. Commit is reached only
        // if the call has raised no error.
        TKvPgTransaction transaction(*GetFactDatabase());
        auto q = TKvPgSql::CreateWrite(QStringLiteral("SELECT affectbonres(CAST(:codes AS jsonb), :magdest)"),
                                       true);
        q->ParamByName(QStringLiteral("codes"))->SetAsString(TableauJsonIds(docs));
        q->ParamByName(QStringLiteral("magdest"))->SetAsGuid(magdest);
        q->Execute();
        // The function may return no document, in which case codecess stays empty and none is
        // opened at the end. Its value is read before the query is closed.
        if (!q->Eof() && !q->AsIsNull(0))
            codecess = q->AsUuid(0);
        q->Close();
        transaction.Commit();
    }
    Prompts::ShowInformation(QStringLiteral("Opération terminée avec succès"));
    // Reloaded before the new document opens, so that the list behind it already shows the
    // assigned reservations.
    ActualiseGrilleForce();
    if (!codecess.IsEmpty())
        VoirDocument(codecess);
}

// ---------------------------------------------------------------------------------------------
// Transformation into delivery documents

void TFrKvListeBonReservation::btTransformerClick() {
    // The store is not asked for here, since no check on stores is made before this action.
    const QList<TInfoDocTransfert> docs = BonsChoisis(false);
    if (docs.isEmpty())
        return;
    if (Prompts::Confirm(TexteConfirmationTransformation(int(docs.size())), pbYesNo) != TPromptResult::Yes)
        return;
    QStringList echecs;
    {
        const TWaitCursor sablier;
        TKvPgDataBase *db = GetFactDatabase();
        auto q = TKvPgSql::CreateWrite(QStringLiteral("SELECT transformedocreservation(:code)"), true);
        for (const TInfoDocTransfert &d : docs) {
            // One transaction per document: with three reservations of which the second fails, the
            // first and the third are transformed and committed. A single transaction would lose
            // them all for one refusal.
            try {
                TKvPgTransaction transaction(*db);
                q->ParamByName(QStringLiteral("code"))->SetAsGuid(d.Code);
                q->Execute();
                q->Close();
                transaction.Commit();
            } catch (const std::exception &e) {
                // This reservation stays as it was; the others go on and the failures are listed.
                q->Close();
                ErrorSink::Journaliser(e, QStringLiteral("transformedocreservation"));
                echecs << MessageUtilisateur(e);
            }
        }
    }
    // Reloaded in all cases, as part of the documents may have been transformed even when others
    // failed.
    ActualiseGrilleForce();
    // Success is announced only if no document failed. Otherwise the message gives the number of
    // failures, followed by the reason for each on its own line.
    if (echecs.isEmpty())
        Prompts::ShowInformation(QStringLiteral("Opération terminée avec succès"));
    else
        Prompts::ShowWarning(QStringLiteral("Nombre de documents non transformés : ") +
                             QString::number(echecs.size()) + QLatin1Char('\r') +
                             echecs.join(QLatin1Char('\n')));
}

// ---------------------------------------------------------------------------------------------
// Documents

void TFrKvListeBonReservation::OuvrirDocument(const TGUID &ACode, const TGUID &AArticle) {
    // Opens on an article as well as a document; the article comes from the list's filter and is
    // empty when there is none.
    OpenDocument(ACode, AArticle);
}

void TFrKvListeBonReservation::VoirDocument(const TGUID &ACode) {
    // Used for the documents that the reservations lead to: the one returned by the assignment and
    // the one linked to the focused row.
    GetDocument(ACode);
}

void TFrKvListeBonReservation::NouveauDocument(const TGUID &ACodeCat) {
    GetNewDocument(ACodeCat);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeBonReservation::TFoKvListeBonReservation(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste des bons de réservation"));
}

TFrBaseFicheClass TFoKvListeBonReservation::GetFrameClass(const TCustomInfoParams *) {
    // Tells the window which frame to create; the params passed in are not looked at, as there is
    // only one kind of frame here.
    return FrameClassOf<TFrKvListeBonReservation>();
}

namespace {
// Registers the window and its params class while the program's static objects are being
// initialised, before any code asks for the window. The identifier is the key it is registered
// under, so it has to stay unique and unchanged.
const TInscription gInscription([] {
    InscrireFenetre("{F7909E3B-A473-47F5-AEE0-75153697177E}", FormeClasseOf<TFoKvListeBonReservation>(),
                    InfoParamsClassOf<TListeBonReservationInfoParams>());
});
} // namespace
