/*
 * Prepares the header of a business document, new or reloaded, and computes what depends on it:
 * number, payment mode, stamp, paid amount and texts naming the source documents. AddDoc and
 * EditDoc are the entry points; both throw without infoparams, work on the FFacture row and write
 * what they resolve back into infoparams. ImporterDoc turns the chosen sources into link rows and
 * FLiaisonDocs records, from which TextesLiaison and TexteLiaison build the header texts. The
 * footer methods read the FFacture row, FGestionModeRegl and the FSaisieChamps flags, so a header
 * must be loaded before they are called.
 */
#include "framework/documents/ModuleFacture.h"

#include "data/KvCoreTypes.h"
#include "data/KvDocVersion.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/DocInfoParams.h"
#include "framework/documents/NumerotationDocument.h"
#include "platform/Exception.h"

#include <QtCore/QDate>
#include <algorithm>
#include <cmath>

namespace {

// The left join keeps a third party that has no category; its categorie and catcpnumero then come
// back NULL instead of the whole row being lost.
const QString SqlClient =
    QStringLiteral("SELECT C.id, C.codecat_id, C.typex, C.mag_id, C.codecatprix_id, C.codereglement_id,\r\n"
                   "       C.codeclient, C.raisonsociale, C.adresse, C.ville, C.commune, C.pays,\r\n"
                   "       C.monnaie, C.cpnumero, C.cpauxilier, CC.categorie, CC.cpnumero AS catcpnumero\r\n"
                   "FROM CLIENT C\r\n"
                   "LEFT JOIN CATCLIENT CC ON CC.id = C.codecat_id\r\n"
                   "WHERE C.id = :id\r\n");

const QString SqlFacture = QStringLiteral("SELECT * FROM V_FACTURE_COMPLETE WHERE id = :id\r\n");
const QString SqlFactureDelete = QStringLiteral("DELETE FROM V_FACTURE_COMPLETE WHERE id = :id\r\n");

// Links carrying a deletion date are left out, so ImporterDoc can paste a source again after its
// earlier link was deleted.
const QString SqlLienColle = QStringLiteral(
    "SELECT * FROM LIENFACT WHERE codefactcolle_id = :codefactcolle_id AND datesuppression IS NULL\r\n");
const QString SqlLienColleInsert =
    QStringLiteral("INSERT INTO LIENFACT (iduser_id, codeperiode_id, codefactcopie_id, codefactcolle_id)\r\n"
                   "VALUES (:iduser_id, :codeperiode_id, :codefactcopie_id, :codefactcolle_id)\r\n"
                   "RETURNING id\r\n");
// The user is absent from this list on purpose of the text: iduser_id stays the one written by the
// insert, whoever changes the link later.
const QString SqlLienColleUpdate = QStringLiteral("UPDATE LIENFACT SET\r\n"
                                                  "  codeperiode_id = :codeperiode_id,\r\n"
                                                  "  codefactcopie_id = :codefactcopie_id,\r\n"
                                                  "  codefactcolle_id = :codefactcolle_id\r\n"
                                                  "WHERE id = :id\r\n");
// Deleting a link only stamps it. The test on datesuppression keeps the first deletion date if the
// same link is deleted twice.
const QString SqlLienColleDelete = QStringLiteral(
    "UPDATE LIENFACT SET datesuppression = CURRENT_TIMESTAMP WHERE id = :id AND datesuppression IS NULL\r\n");

// A blank name counts as missing because of TRIM and NULLIF, so the name falls back to USERNAME
// and then to the fixed label, which also covers entries whose user no longer matches a row. The
// id in the sort gives entries of the same instant a stable order.
const QString SqlJournal =
    QStringLiteral("SELECT J.id, J.DATECREATION, J.TYPEOPER, J.DESCRIPTION,\r\n"
                   "       COALESCE(NULLIF(TRIM(U.NOM), ''),\r\n"
                   "         NULLIF(TRIM(U.USERNAME), ''), 'Système') AS UTILISATEUR\r\n"
                   "FROM JOURNAL J\r\n"
                   "LEFT JOIN UTILISATEURS U ON U.id = J.iduser_id\r\n"
                   "WHERE J.UIDTABLE = :codefact\r\n"
                   "ORDER BY J.DATECREATION DESC, J.id DESC\r\n");

// A source with a deletion date yields no row, which ImporterDoc treats like a source that does
// not exist.
const QString SqlSource = QStringLiteral(
    "SELECT F.typex, F.codecat_id, F.mag_id, F.magdest_id, F.numfact, F.datefact, F.designation, "
    "F.bondecommande,\r\n"
    "       F.ref1, F.ref2, F.ref3, F.ref4, F.ref5,\r\n"
    "       F.nomgen, F.adrgen, F.telgen, F.offrevalidite, F.delailivraison, F.modelivraison,\r\n"
    "       F.modereglement, F.codereglement_id, F.codecatprix_id,\r\n"
    "       F.montantpaye, F.ttc, F.remise, F.montantht, F.datedeclare, F.dated3,\r\n"
    "       F.d3tva, F.d3num, F.d3cours, F.d3ht, F.gpslatitude, F.gpslongitude,\r\n"
    "       F.coderep_id, F.commercial_id, F.codecli_id, F.codecatpayrem_id\r\n"
    "FROM v_facture_complete F\r\n"
    "WHERE F.id = :id AND F.datesuppression IS NULL");

// Columns the insert leaves to the database, and the two the update never changes.
const QStringList HorsInsert = {QStringLiteral("datecreation"),   QStringLiteral("datemodif"),
                                QStringLiteral("noeud"),          QStringLiteral("mois"),
                                QStringLiteral("jour"),           QStringLiteral("annee"),
                                QStringLiteral("datesuppression")};
const QStringList HorsUpdate = {QStringLiteral("id"), QStringLiteral("iduser_id")};

// Items joined over CR LF lines of at most 100 characters after the indent.
QString Disposer(const QStringList &AItems, const QString &AIndent) {
    QString text, line;
    for (int i = 0; i < AItems.size(); ++i) {
        // The comma belongs to the item before its length is measured, so it counts towards the
        // 100 characters and can never start a line. The last item gets none, as SQL requires.
        const QString item = AItems[i] + (i + 1 < AItems.size() ? QStringLiteral(",") : QString());
        // With 95 characters in the line, an item of 5 with its comma would make 95 + 1 + 5 = 101
        // and goes to the next line; one of 4 makes 100 and still fits. The test for an empty line
        // keeps an item longer than 100 from producing a blank line before it.
        if (!line.isEmpty() && line.size() + 1 + item.size() > 100) {
            text += AIndent + line + QStringLiteral("\r\n");
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + item;
    }
    if (!line.isEmpty())
        text += AIndent + line + QStringLiteral("\r\n");
    return text;
}

// Both the insert and the update are built from this list, so a column added to
// ColonnesEnteteFacture enters both statements unless HorsInsert or HorsUpdate names it. The
// comparison is case sensitive: the names in these lists must be spelled alike.
QStringList ColonnesInsert() {
    QStringList cols;
    for (const QString &c : ColonnesEnteteFacture())
        if (!HorsInsert.contains(c))
            cols << c;
    return cols;
}

QString DateCourte(TDateTime d, const QString &AFormat) {
    return DateTime::ToQDate(d).toString(AFormat);
}

// Kinds whose header is a payment; kinds that produce; kinds that take the source's sales
// representative.
bool EstReglement(int32_t k) {
    return k == 13 || k == 14 || k == 15 || k == 16 || k == 24;
}
bool EstProduction(int32_t k) {
    return k == 9 || k == 33;
}
bool PrendCommercial(int32_t k) {
    switch (k) {
    case 1:
    case 2:
    case 13:
    case 21:
    case 22:
    case 26:
    case 29:
    case 32:
        return true;
    default:
        return false;
    }
}

// Keeps a dataset's controls disabled for a scope.
class TControlesSuspendus {
public:
    // The destructor restores the controls when an exception leaves the scope too. Copying is
    // forbidden because a second destructor would call EnableControls once more than
    // DisableControls. The object holds a reference, so the dataset must outlive it.
    explicit TControlesSuspendus(TDataSet &ADataSet) : FDataSet(ADataSet) { FDataSet.DisableControls(); }
    ~TControlesSuspendus() { FDataSet.EnableControls(); }
    TControlesSuspendus(const TControlesSuspendus &) = delete;
    TControlesSuspendus &operator=(const TControlesSuspendus &) = delete;

private:
    TDataSet &FDataSet;
};

// The dataset is returned closed and with its SELECT alone; the constructor adds the write
// statements to those that need them.
std::unique_ptr<TKvPgDataSet> NouveauDataSet(const QString &AName, const QString &ASelect) {
    auto ds = std::make_unique<TKvPgDataSet>();
    ds->SetName(AName);
    ds->SetDatabase(TInfoUserDossier::IbFacturation());
    ds->SetSQL(ASelect);
    return ds;
}

} // namespace

// --- statement texts ---

const QStringList &ColonnesEnteteFacture() {
    // The list is built once, at the first call, and callers share it by reference. Its order is
    // the column order of the generated statements. Names must be separated by exactly one space:
    // split keeps empty parts, and a double space would put an empty column name into the SQL.
    static const QStringList cols =
        QStringLiteral("id iduser_id datecreation datemodif noeud typex codeperiode_id codecat_id "
                       "codecli_id coderep_id idcession_id numfact numfactcompteur datefact mois jour "
                       "annee designation bondecommande modereglement codereglement_id codecatprix_id "
                       "codecatpayrem_id mag_id magdest_id montantpaye montantht remise tva taxe timbre "
                       "ttc monaieversee monaierendue numfactlie datefournis verrou datedeclare "
                       "commission accuserecept commercial_id metadata datesuppression dated3 d3num "
                       "d3cours d3tva d3ht monnaie totaldevise transport transittht transittva "
                       "datetransit codetransit autrechargeht autrechargetva numfour codevehic_id "
                       "vehicdatentree vehicdatesortie vehickilometre vehicetat reparation nbecheances "
                       "nbjoursech payremise chqescompte dateesc codetft nomgen adrgen telgen cpnumero "
                       "cpauxilier taic stkinvent transfere flgoldvers oldmontantht ref1 ref2 ref3 ref4 "
                       "ref5 delailivraison modelivraison adresselivraison offrevalidite numbcom "
                       "gpslatitude gpslongitude")
            .split(QLatin1Char(' '));
    return cols;
}

// Each parameter bears the name of its column, and both lists come from the same sequence, so
// columns and values cannot get out of step.
QString FactureInsertSQL() {
    const QStringList cols = ColonnesInsert();
    QStringList params;
    for (const QString &c : cols)
        params << QLatin1Char(':') + c;
    return QStringLiteral("INSERT INTO V_FACTURE_COMPLETE (\r\n") + Disposer(cols, QStringLiteral("  ")) +
           QStringLiteral(") VALUES (\r\n") + Disposer(params, QStringLiteral("  ")) +
           QStringLiteral(") RETURNING id\r\n");
}

// The id is kept out of the SET list but is still a parameter, through the WHERE clause.
QString FactureUpdateSQL() {
    QStringList sets;
    for (const QString &c : ColonnesInsert())
        if (!HorsUpdate.contains(c))
            sets << c + QStringLiteral(" = :") + c;
    return QStringLiteral("UPDATE V_FACTURE_COMPLETE SET\r\n") + Disposer(sets, QStringLiteral("  ")) +
           QStringLiteral("WHERE id = :id\r\n");
}

// --- pure rules ---

bool DateHorsIntervalVerrou(TDateTime AServeur, int32_t AIntervalle, TDateTime ADateFact) {
    // An interval of zero or less means that no age limit applies, so no date is ever reported as
    // outside.
    if (AIntervalle <= 0)
        return false;
    // The limit is counted in whole days from the end of the server's day, so the hour of the
    // check does not matter. With the server on day 45000 and an interval of 3, the limit is the
    // end of day 44997: a document dated at noon on day 44997 is outside, one dated on day 44998
    // is still inside.
    const TDateTime limite = EndOfDay(std::floor(AServeur)) - AIntervalle;
    return limite > ADateFact;
}

namespace {

// Adds AValeur once to the items (whole items compared) and its dated form to the other list.
void AjouterUneFois(QStringList &AItems, QStringList &AAvecDates, const QString &AValeur,
                    const QString &ADate) {
    // The first date wins: after F12 of 03/01/24 has given F12 and F12(03/01/24), another F12 of a
    // later date adds nothing. Both lists therefore keep the same length and order.
    if (AValeur.isEmpty() || AItems.contains(AValeur))
        return;
    AItems << AValeur;
    AAvecDates << AValeur + QLatin1Char('(') + ADate + QLatin1Char(')');
}

} // namespace

// Sorts the source documents into numbers and orders, each in a plain and a dated form. A source
// with an empty FCatBcom gives its own number and, if it has one, its order number; the others
// appear among the orders alone.
TTextesLiaison TextesLiaison(const TInfoLiaisonDocList &ADocs) {
    TTextesLiaison t;
    for (const TInfoLiaisonDoc &d : ADocs) {
        const QString date = DateCourte(d.FDateFact, QStringLiteral("dd/MM/yy"));
        if (d.FCatBcom.IsEmpty()) {
            AjouterUneFois(t.numeros, t.numerosDates, d.FNumfact, date);
            // The date shown beside an order number is that of the source document, since the
            // source record holds no date for the order itself.
            AjouterUneFois(t.commandes, t.commandesDates, d.FBonCommande, date);
        } else {
            // a delivery made from an order is named by the order
            AjouterUneFois(t.commandes, t.commandesDates,
                           d.FBonCommande.isEmpty() ? d.FNumfact : d.FBonCommande, date);
        }
    }
    return t;
}

QString TexteLiaison(const QStringList &ASimple, const QStringList &AAvecDates) {
    if (ASimple.isEmpty())
        return QString();
    const QString avecDates = AAvecDates.join(QLatin1Char(';'));
    // The dated text is kept up to and including 1024 characters; from 1025 on the dates are
    // dropped. The plain list is tested for emptiness first, so no sources give an empty text,
    // which AddLiaisonToDoc takes as nothing to write.
    return avecDates.size() > 1024 ? ASimple.join(QLatin1Char(';')) : avecDates;
}

// --- TGestionModeReglement ---

void TGestionModeReglement::SetCodeReglement(const TGUID &v) {
    // Everything read from the previous mode is wiped before the query, so an empty or unknown
    // code cannot leave the old label, cash flag or account in place. An unknown code itself stays
    // in FcodeRegl, with blank details.
    FcodeRegl = v;
    Modereglement.clear();
    libelle.clear();
    Especes = false;
    codecompte = TGUID();
    catcomptecli = 0;
    encaisse = false;
    if (v.IsEmpty())
        return;
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "SELECT MODEREGLEMENT, LIBELLE, ESPECES, codecompte_id, ENCAISSE FROM REGLEMENT WHERE id = :id"),
        true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(v);
    q->Execute();
    if (q->Eof())
        return;
    // The values are read by position and must follow the column order of the SELECT above.
    Modereglement = q->AsString(0);
    libelle = q->AsString(1);
    Especes = q->AsBoolean(2);
    codecompte = q->AsUuid(3);
    encaisse = q->AsBoolean(4);
}

TGUID TGestionModeReglement::DefaultReglement() const {
    // The dossier's default mode (the payment modes page) first. Failing it, a document that is
    // not itself a payment takes the first mode on credit: a mode with a treasury account would
    // enter it as paid in full, a cash or bank movement nobody typed.
    const int kind = FcatInfo ? FcatInfo->Typex() : 0;
    // Braces and spaces are trimmed and the text lowered so that a stored GUID can match id::text,
    // which PostgreSQL writes in lower case without braces. The coalesce matters for the sort as
    // well: a NULL comparison would come before true in descending order, whereas here a real
    // match is first and the rest follow by MODEREGLEMENT.
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "SELECT r.id FROM REGLEMENT r\r\n"
            "CROSS JOIN (SELECT lower(btrim(coalesce(public.get_context('REGLEMENT_DEFAULT'), ''), "
            "'{} ')) AS defaut) d\r\n"
            "WHERE r.id::text = d.defaut OR CAST(:paiement AS boolean) OR r.codecompte_id IS NULL\r\n"
            "ORDER BY r.id::text = d.defaut DESC, r.MODEREGLEMENT LIMIT 1"),
        true);
    // For kinds 13 to 16 this parameter is true and lets every mode through. Without category
    // information the kind is 0, so apart from the configured default just the modes without an
    // account qualify.
    q->ParamByName(QStringLiteral("paiement"))->SetAsBoolean(kind >= 13 && kind <= 16);
    q->Execute();
    return q->Eof() ? TGUID() : q->AsUuid(0);
}

// --- TKvModuleFacture ---

TKvModuleFacture::TKvModuleFacture(QObject *AOwner) : QObject(AOwner) {
    // The datasets are created once and stay closed until a document needs them. Client and
    // JournalDoc receive no write statements, as they are for display and lookup. The name given
    // to each one has no influence on its SQL.
    FClient = NouveauDataSet(QStringLiteral("Client"), SqlClient);
    FFacture = NouveauDataSet(QStringLiteral("Facture"), SqlFacture);
    FFacture->SetSQLInsert(FactureInsertSQL());
    FFacture->SetSQLUpdate(FactureUpdateSQL());
    FFacture->SetSQLDelete(SqlFactureDelete);
    FlienfactColle = NouveauDataSet(QStringLiteral("lienfactColle"), SqlLienColle);
    FlienfactColle->SetSQLInsert(SqlLienColleInsert);
    FlienfactColle->SetSQLUpdate(SqlLienColleUpdate);
    FlienfactColle->SetSQLDelete(SqlLienColleDelete);
    FJournalDoc = NouveauDataSet(QStringLiteral("JournalDoc"), SqlJournal);
}

TKvModuleFacture::~TKvModuleFacture() = default;

// May return null, either because infoparams is not set or because it has no category information,
// so callers test the result before using it.
TCategorieFacture *TKvModuleFacture::CatInfo() const {
    return infoparams ? infoparams->CatInfo() : nullptr;
}

TGUID TKvModuleFacture::GetGuidField(const TDataSet *ADataSet, const QString &AFieldName) const {
    return DataSetGuidField(ADataSet, AFieldName);
}

void TKvModuleFacture::SetGuidField(TDataSet *ADataSet, const QString &AFieldName, const TGUID &AGUID) {
    SetDataSetGuidField(ADataSet, AFieldName, AGUID);
}

// Makes a loaded row writable. A header already being inserted or edited is left as it is, which
// lets callers invoke this before every group of writes without checking the state.
void TKvModuleFacture::EditerEntete() {
    if (FFacture->State() == dsBrowse)
        FFacture->Edit();
}

bool TKvModuleFacture::ClientCourant() const {
    // the module outlives one document: a third party read for an earlier one must not lend its
    // defaults to a document without third party
    return infoparams && !infoparams->CodeCli().IsEmpty() && FClient->Active() && !FClient->IsEmpty() &&
           FClient->AsUuid(QStringLiteral("id")) == infoparams->CodeCli();
}

bool TKvModuleFacture::EnteteChargee() const {
    // A row under insertion or edition counts as loaded without looking at IsEmpty. ImporterDoc
    // relies on this when AddDoc calls it between Append and the first save.
    return FFacture->Active() && (FFacture->State() != dsBrowse || !FFacture->IsEmpty());
}

// The type in the header takes precedence over the one in the parameters; 0 means that neither is
// known and matches none of the kind tests.
int32_t TKvModuleFacture::TypeDocument() const {
    if (EnteteChargee())
        return FFacture->AsInt32(QStringLiteral("typex"));
    return infoparams && infoparams->TypeX() ? *infoparams->TypeX() : 0;
}

// Leaves a new header in insert state, without posting it. The order of the steps counts: the
// third party must be known before the sources are imported, the sources before the gaps are
// filled with defaults, and the store and date must be in the row before the number is computed.
void TKvModuleFacture::AddDoc() {
    if (!infoparams)
        throw Exception(QStringLiteral("Erreur interne : document sans paramètres."));
    TDocInfoParams &p = *infoparams;
    // 1.
    FGestionModeRegl.reset();
    // An empty version tells CheckVersionDoc that a new document has nothing to compare. The value
    // left by a document opened earlier would otherwise be checked against this one.
    FVersionDoc.clear();
    FautoNumfact = true;
    // 2.
    if (p.CodePeriode().IsEmpty()) {
        const TGUID periode = InfoUserDossier()->CodePeriode();
        if (periode != p.CodePeriode())
            p.SetCodePeriode(periode);
    }
    // 3.
    FFacture->Close();
    // Opened on an empty id just to have the fields available for Append.
    FFacture->ParamByName(QStringLiteral("id"))->SetAsGuid(TGUID());
    // Lasts until the method returns, so bound controls do not follow each field assignment but
    // see the finished header.
    TControlesSuspendus suspendus(*FFacture);
    FFacture->Open();
    FFacture->Append();
    // 4.
    SetGuidField(FFacture.get(), QStringLiteral("id"), TGUID::New());
    // The id above is generated here rather than awaited from the insert, because ImporterDoc
    // writes it into the link rows before the header is saved.
    SetGuidField(FFacture.get(), QStringLiteral("iduser_id"), InfoUserDossier()->IDUser());
    SetGuidField(FFacture.get(), QStringLiteral("codeperiode_id"), p.CodePeriode());
    SetGuidField(FFacture.get(), QStringLiteral("codecat_id"), p.CodeCat());
    if (p.TypeX())
        FFacture->FieldByName(QStringLiteral("typex"))->SetAsInteger(*p.TypeX());
    // 5.
    for (const char *c : {"montantht", "remise", "tva", "taxe", "timbre", "ttc", "montantpaye",
                          "monaieversee", "monaierendue", "commission"})
        FFacture->FieldByName(QString::fromLatin1(c))->SetAsFloat(0);
    FFacture->FieldByName(QStringLiteral("verrou"))->SetAsBoolean(false);
    // 6.
    FFacture->FieldByName(QStringLiteral("datefact"))
        ->SetAsDateTime(p.DateDocImpose() > 0 ? p.DateDocImpose() : DateTime::Now());
    // 7.
    if (!p.CodeCli().IsEmpty()) {
        // The third party stands as its own representative by default. ImporterDoc recognises this
        // equality as no separate choice made and may then replace it with the source's
        // representative.
        if (p.CodeRep().IsEmpty())
            p.SetCodeRep(p.CodeCli());
        SetGuidField(FFacture.get(), QStringLiteral("codecli_id"), p.CodeCli());
        SetGuidField(FFacture.get(), QStringLiteral("coderep_id"), p.CodeRep());
        // Also opens FClient on this third party, which step 11 needs to find its tariff and
        // payment mode.
        GetInfoClient(p.CodeCli(), p.CodeRep());
    }
    // 8.
    ImporterDoc();
    // 9.
    if (!p.Commercial().IsEmpty() &&
        GetGuidField(FFacture.get(), QStringLiteral("commercial_id")).IsEmpty()) {
        // A value already put into the header by ImporterDoc has priority; the one from the
        // parameters comes next, and the one linked to the third party last.
        SetGuidField(FFacture.get(), QStringLiteral("commercial_id"), p.Commercial());
    } else if (!p.CodeCli().IsEmpty() &&
               GetGuidField(FFacture.get(), QStringLiteral("commercial_id")).IsEmpty()) {
        const TGUID commercial = GetCommercial(p.CodeCli());
        if (!commercial.IsEmpty()) {
            p.SetCommercial(commercial);
            SetGuidField(FFacture.get(), QStringLiteral("commercial_id"), commercial);
        }
    }
    // 10.
    FGestionModeRegl = std::make_unique<TGestionModeReglement>(CatInfo());
    // The code may still be empty, which merely leaves the object blank. The object has to exist
    // at this point because DefaultReglement is called on it below.
    FGestionModeRegl->SetCodeReglement(p.Codereglement());
    // 11. store, tariff, payment mode
    const bool client = ClientCourant();
    if (p.mag().IsEmpty()) {
        const TGUID mag = InfoUserDossier()->Mag();
        if (!mag.IsEmpty())
            p.Setmag(mag);
    }
    // AjusterNumDoc reads the store from the header and not from the parameters, so it has to be
    // written before step 12.
    if (!p.mag().IsEmpty())
        SetGuidField(FFacture.get(), QStringLiteral("mag_id"), p.mag());
    // The tariff given in the parameters wins over the third party's. If both are empty, the
    // header field is left unset.
    if (p.Tarif().IsEmpty() && client) {
        const TGUID tarif = FClient->AsUuid(QStringLiteral("codecatprix_id"));
        if (!tarif.IsEmpty())
            p.SetTarif(tarif);
    }
    if (!p.Tarif().IsEmpty())
        SetGuidField(FFacture.get(), QStringLiteral("codecatprix_id"), p.Tarif());
    if (p.Codereglement().IsEmpty()) {
        const TGUID regl = client ? FClient->AsUuid(QStringLiteral("codereglement_id")) : TGUID();
        // The third party's own mode is preferred to the dossier's default. The result can still
        // be empty when REGLEMENT offers no suitable row, hence the test before getInfoModeRegl.
        p.SetCodereglement(regl.IsEmpty() ? FGestionModeRegl->DefaultReglement() : regl);
    }
    if (!p.Codereglement().IsEmpty())
        getInfoModeRegl(true);
    // 12.
    AjusterNumDoc();
}

void TKvModuleFacture::EditDoc() {
    if (!infoparams)
        throw Exception(QStringLiteral("Erreur interne : document sans paramètres."));
    TDocInfoParams &p = *infoparams;
    // 1.
    FGestionModeRegl.reset();
    // An existing document keeps its number: this flag makes AjusterNumDoc return without touching
    // it.
    FautoNumfact = false;
    // 2. before anything is loaded, so that a later change elsewhere is caught at saving time
    LireVersionDoc(p.Id());
    // 3.
    FFacture->Close();
    FFacture->ParamByName(QStringLiteral("id"))->SetAsGuid(p.Id());
    {
        // The inner block gives the controls back as soon as the row is loaded, before the test
        // that may throw.
        TControlesSuspendus suspendus(*FFacture);
        FFacture->Open();
    }
    if (FFacture->IsEmpty())
        throw Exception(QStringLiteral("Document introuvable"));
    // 4.
    GetInfoClient(FFacture->AsUuid(QStringLiteral("codecli_id")),
                  FFacture->AsUuid(QStringLiteral("coderep_id")));
    // 5.
    const TGUID periode = FFacture->AsUuid(QStringLiteral("codeperiode_id"));
    if (periode != p.CodePeriode())
        p.SetCodePeriode(periode);
    // 6.
    p.SetCodereglement(FFacture->AsUuid(QStringLiteral("codereglement_id")));
    p.Setmag(FFacture->AsUuid(QStringLiteral("mag_id")));
    p.SetMagDest(FFacture->AsUuid(QStringLiteral("magdest_id")));
    // Has to come after GetInfoClient, which replaces the discount category with a default: the
    // parameter must end up with the one stored in the document.
    p.SetCatRemise(FFacture->AsUuid(QStringLiteral("codecatpayrem_id")));
    p.SetTarif(FFacture->AsUuid(QStringLiteral("codecatprix_id")));
    // 7.
    FGestionModeRegl = std::make_unique<TGestionModeReglement>(CatInfo());
    FGestionModeRegl->SetCodeReglement(p.Codereglement());
}

// Loads the third party and passes its details to infoparams. If it is not found, infoparams stays
// unchanged and FClient stays open without a row, so ClientCourant answers false.
void TKvModuleFacture::GetInfoClient(const TGUID &ACodeCli, const TGUID &ACodeRep) {
    FClient->Close();
    FClient->ParamByName(QStringLiteral("id"))->SetAsGuid(ACodeCli);
    FClient->Open();
    if (FClient->IsEmpty() || !infoparams)
        return;
    infoparams->SetCodeCli(ACodeCli);
    infoparams->SetCodeRep(ACodeRep);
    infoparams->SetCatCli(FClient->AsUuid(QStringLiteral("codecat_id")));
    infoparams->SetTypeCli(FClient->AsInt32(QStringLiteral("typex")));
    if (TCategorieFacture *cat = CatInfo()) {
        // The category already chosen is handed over as the starting point, and the discount
        // details are then loaded for whatever category comes back, so the parameters and the
        // category information agree.
        infoparams->SetCatRemise(cat->DefaultCatRemise(infoparams->CatRemise()));
        cat->GetInfoRemise(infoparams->CatRemise());
    }
}

// One live link is enough; the query sets no order among several. An empty result means that the
// third party has no linked representative, and AddDoc then leaves the field alone.
TGUID TKvModuleFacture::GetCommercial(const TGUID &Codecli) {
    if (Codecli.IsEmpty())
        return TGUID();
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT commercial_id FROM LIENCLICOM WHERE codecli_id = :codecli "
                       "AND datesuppression IS NULL LIMIT 1"),
        true);
    q->ParamByName(QStringLiteral("codecli"))->SetAsGuid(Codecli);
    q->Execute();
    return q->Eof() ? TGUID() : q->AsUuid(0);
}

void TKvModuleFacture::getInfoModeRegl(bool Achange) {
    if (!infoparams || infoparams->Codereglement().IsEmpty())
        return;
    // Allows the method to be called when no mode object has been created yet for the current
    // document.
    if (!FGestionModeRegl)
        FGestionModeRegl = std::make_unique<TGestionModeReglement>(CatInfo());
    FGestionModeRegl->SetCodeReglement(infoparams->Codereglement());
    // With Achange false the details are merely refreshed and the header is not put into edit
    // state. With true both the id and the label are written, so the document keeps the wording of
    // the mode beside its reference.
    if (Achange) {
        EditerEntete();
        SetGuidField(FFacture.get(), QStringLiteral("codereglement_id"), infoparams->Codereglement());
        FFacture->FieldByName(QStringLiteral("modereglement"))->SetAsString(FGestionModeRegl->libelle);
    }
}

void TKvModuleFacture::LoadJournal(const TGUID &ACodeFact) {
    // Closing comes before the test on the id, so an empty id also clears the entries of the
    // document shown before.
    FJournalDoc->Close();
    if (ACodeFact.IsEmpty())
        return;
    FJournalDoc->ParamByName(QStringLiteral("codefact"))->SetAsGuid(ACodeFact);
    FJournalDoc->Open();
}

void TKvModuleFacture::LireVersionDoc(const TGUID &ACodeFact) {
    FVersionDoc = ReadDocVersion(TInfoUserDossier::IbFacturation(), ACodeFact);
}

void TKvModuleFacture::CheckVersionDoc(const TGUID &ACodeFact) {
    // Both conditions are needed: an existing document is checked even if its version is empty,
    // and a new one is checked as soon as a version has been read for it.
    if (FVersionDoc.isEmpty() && infoparams && infoparams->IsNewDoc())
        return;
    CheckDocVersion(TInfoUserDossier::IbFacturation(), ACodeFact, FVersionDoc);
}

// Numbers are compared within one period and one document type. The document's own id is excluded
// so that saving it again does not collide with itself, and deleted documents do not hold their
// number.
bool TKvModuleFacture::IsNumfactUnique() {
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT f.id FROM facture f WHERE f.codeperiode_id = :periode AND f.typex = :typex\r\n"
                       "AND f.numfact = :numfact AND f.id <> :id AND f.datesuppression IS NULL LIMIT 1"),
        true);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(FFacture->AsUuid(QStringLiteral("codeperiode_id")));
    q->ParamByName(QStringLiteral("typex"))->SetAsInteger(FFacture->AsInt32(QStringLiteral("typex")));
    q->ParamByName(QStringLiteral("numfact"))->SetAsString(FFacture->AsString(QStringLiteral("numfact")));
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(FFacture->AsUuid(QStringLiteral("id")));
    q->Execute();
    return q->Eof();
}

// Recomputes the number from the period, category, store and date. Store and date are taken from
// the header, so call it again after changing either of them while automatic numbering is on.
void TKvModuleFacture::AjusterNumDoc() {
    if (!FautoNumfact || !infoparams)
        return;
    const QString numero = ProchainNumeroDocument(infoparams->CodePeriode(), infoparams->CodeCat(),
                                                  FFacture->AsUuid(QStringLiteral("mag_id")),
                                                  FFacture->AsDateTime(QStringLiteral("datefact")), false);
    EditerEntete();
    FFacture->FieldByName(QStringLiteral("numfact"))->SetAsString(numero);
    // The counter is emptied together with every newly proposed number, so that a counter from an
    // earlier number does not remain beside it.
    FFacture->FieldByName(QStringLiteral("numfactcompteur"))->Clear();
}

TDateTime TKvModuleFacture::GetServeurDate() {
    // The workstation's clock is the fallback if the query returns no row. An exception from the
    // query is not caught here.
    const TDateTime poste = DateTime::Now();
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT CURRENT_TIMESTAMP AS DT"), true);
    q->Execute();
    return q->Eof() ? poste : q->AsDateTime(0);
}

TGUID TKvModuleFacture::GetEspeceReglement() {
    auto q =
        TKvPgSql::CreateRead(QStringLiteral("SELECT id FROM REGLEMENT WHERE ESPECES IS TRUE LIMIT 1"), true);
    q->Execute();
    return q->Eof() ? TGUID() : q->AsUuid(0);
}

bool TKvModuleFacture::IstypeLiaisonComLiv() const {
    return infoparams && !infoparams->CatBCommand().IsEmpty();
}

bool TKvModuleFacture::CheckIntervalVerrou() {
    const TCategorieFacture *cat = CatInfo();
    // The cheap tests come first so that the server is not queried when the answer is already
    // known. A NULL date has no age to compare and is not reported.
    if (FVerrouChanged || !cat || cat->IntervalVerrou() <= 0 ||
        FFacture->AsIsNull(QStringLiteral("datefact")))
        return false;
    // The server's clock is used so that a wrong date on the workstation cannot change the result.
    return DateHorsIntervalVerrou(GetServeurDate(), cat->IntervalVerrou(),
                                  FFacture->AsDateTime(QStringLiteral("datefact")));
}

// --- footer amounts ---

double TKvModuleFacture::GetTotalRemise() const {
    return FFacture->AsFloat64(QStringLiteral("remise"));
}

// Gives the stamp for a cash payment of val. It also resets a flag, so it is more than a
// calculation: switching to a mode without stamp forgets an amount entered by hand, and returning
// to cash computes it afresh.
double TKvModuleFacture::calculTimbre(double val) {
    const TCategorieFacture *cat = CatInfo();
    if (!cat)
        return 0;
    if (!(FGestionModeRegl && FGestionModeRegl->Especes && cat->SupportTimbre(true))) {
        FSaisieChamps.FSaisieTimbre = false;
        return 0;
    }
    // An entered stamp is returned before the amount is looked at, so it stands even when val is
    // zero.
    if (FSaisieChamps.FSaisieTimbre)
        return FFacture->AsFloat64(QStringLiteral("timbre"));
    // Nothing to pay, no stamp: the least of 5 is for a cash payment that is made.
    if (std::fabs(val) < 0.005)
        return 0;
    // One hundredth of the amount, rounded to a whole number and held between 5 and 2500: 300
    // gives 3 and so 5, 12345 gives 123, and 400000 gives 4000 and so 2500. The cast to numeric
    // decides the halves: 1250 gives 12.5 and rounds to 13, where double precision would normally
    // round to the even 12.
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "SELECT CASE WHEN CAST(:val AS double precision) IS NULL THEN NULL ELSE LEAST(2500.0, "
            "GREATEST(5.0, ROUND((CAST(:val AS double precision) / 100.0)::numeric)))::double precision "
            "END AS timbre\r\n"),
        true);
    q->ParamByName(QStringLiteral("val"))->SetAsDouble(val);
    q->Execute();
    return q->Eof() ? 0 : q->AsFloat64(QStringLiteral("TIMBRE"));
}

double TKvModuleFacture::calculMontantPaye(bool orignal) {
    if (FGestionModeRegl && FGestionModeRegl->SupportMontantPaye()) {
        // The stored amount is returned when the caller asks for it or when it was entered by
        // hand. Otherwise the document counts as paid in full, so the paid amount follows the
        // total as lines change.
        if (orignal || FSaisieChamps.FSaisiePaye)
            return FFacture->AsFloat64(QStringLiteral("montantpaye"));
        return FFacture->AsFloat64(QStringLiteral("ttc"));
    }
    // A mode without paid amount gives 0 and drops the entered mark, so a later return to a paying
    // mode starts again from the total.
    FSaisieChamps.FSaisiePaye = false;
    return 0;
}

double TKvModuleFacture::calculMonaieVerse() const {
    return FFacture->AsFloat64(QStringLiteral("monaieversee"));
}

double TKvModuleFacture::calculMonaieRendue() const {
    const double verse = FFacture->AsFloat64(QStringLiteral("monaieversee"));
    const double ttc = FFacture->AsFloat64(QStringLiteral("ttc"));
    // With 1000 given for a total of 850 the change is 150; with 800 given it is 0, as a shortfall
    // is not shown as negative change.
    return verse >= ttc ? verse - ttc : 0;
}

// The caller supplies the work on the lines through the callback; without one, nothing happens.
void TKvModuleFacture::appliquerRemise(bool flgCli, const std::function<void(bool)> &AcutualiseRemise) {
    if (AcutualiseRemise)
        AcutualiseRemise(flgCli);
}

// --- pasting source documents ---

void TKvModuleFacture::AddInfoLiaisonToDoc(const TInfoLiaisonDoc &AInfo) {
    if (!FLiaisonDocs)
        FLiaisonDocs = std::make_unique<TInfoLiaisonDocList>();
    FLiaisonDocs->append(AInfo);
}

// Looks for a link of type 3 between the source's category and the category of the document being
// filled in. An empty result makes TextesLiaison name the source by its own number; a found one
// makes it count as made from an order.
TGUID TKvModuleFacture::GetcatBCommande(const TGUID &Acodefact) {
    auto q =
        TKvPgSql::CreateRead(QStringLiteral("SELECT DLF.codecat_id FROM FACTURE F\r\n"
                                            "JOIN DOCLIENFACTURE DLF ON F.codecat_id = DLF.catfact_id AND "
                                            "DLF.typex = 3\r\n"
                                            "JOIN CATLIENFACTURE CLF ON CLF.id = DLF.codecat_id AND "
                                            "CLF.catfact_id = :catcolle\r\n"
                                            "WHERE F.id = :codefact LIMIT 1"),
                             true);
    q->ParamByName(QStringLiteral("catcolle"))->SetAsGuid(infoparams ? infoparams->CodeCat() : TGUID());
    q->ParamByName(QStringLiteral("codefact"))->SetAsGuid(Acodefact);
    q->Execute();
    return q->Eof() ? TGUID() : q->AsUuid(0);
}

void TKvModuleFacture::OuvrirLiensColle(const TGUID &ADoc) {
    // ImporterDoc calls this for each candidate source. Keeping the open dataset avoids a query
    // per source and keeps the rows appended in earlier turns visible to the next duplicate test.
    if (FlienfactColle->Active() && FLiensColleDoc == ADoc)
        return;
    FlienfactColle->Close();
    FlienfactColle->ParamByName(QStringLiteral("codefactcolle_id"))->SetAsGuid(ADoc);
    FlienfactColle->Open();
    // Recorded after a successful opening, so a failed one does not pass for the links of this
    // document.
    FLiensColleDoc = ADoc;
}

// Links the chosen sources to the document and carries their data into its header. Returns false,
// leaving the header as it was, when there is no source or when each one was empty, already linked
// or not found.
bool TKvModuleFacture::ImporterDoc() {
    if (!infoparams || infoparams->Codefacts().isEmpty())
        return false;
    if (!FLiaisonDocs)
        FLiaisonDocs = std::make_unique<TInfoLiaisonDocList>();
    // The list describes the sources added by this call alone. Those linked earlier are skipped
    // below and do not appear in the texts built at the end.
    FLiaisonDocs->clear();
    const bool entete = EnteteChargee();
    // The header's id is preferred because AddDoc generates it there; the parameters serve when no
    // header is loaded. The period follows the same rule.
    TGUID doc = entete ? FFacture->AsUuid(QStringLiteral("id")) : TGUID();
    if (doc.IsEmpty())
        doc = infoparams->Id();
    TGUID periode = entete ? FFacture->AsUuid(QStringLiteral("codeperiode_id")) : TGUID();
    if (periode.IsEmpty())
        periode = infoparams->CodePeriode();
    const int32_t kind = TypeDocument();

    auto source = TKvPgSql::CreateRead(SqlSource, true);
    TGUID catRemiseSource;
    for (const TInfoDocTransfert &t : infoparams->Codefacts()) {
        const TGUID code = t.Code;
        if (code.IsEmpty())
            continue;
        // Catches a source chosen twice in the same call, before the link rows are consulted.
        const bool dejaColle = std::any_of(FLiaisonDocs->cbegin(), FLiaisonDocs->cend(),
                                           [&](const TInfoLiaisonDoc &d) { return d.FCodeCopie == code; });
        if (dejaColle)
            continue;
        OuvrirLiensColle(doc);
        // Catches a source already linked to this document, for example when it was pasted in an
        // earlier session.
        const bool dejaLie = FlienfactColle->ScanRecordsExit(
            [&] { return FlienfactColle->AsUuid(QStringLiteral("codefactcopie_id")) == code; });
        if (dejaLie)
            continue;
        source->ParamByName(QStringLiteral("id"))->SetAsGuid(code);
        source->Execute();
        if (source->Eof())
            continue; // missing or deleted since it was chosen
        // The link is created after the source has been read, so a source that cannot be found
        // leaves no link behind.
        FlienfactColle->Append();
        SetGuidField(FlienfactColle.get(), QStringLiteral("iduser_id"), InfoUserDossier()->IDUser());
        SetGuidField(FlienfactColle.get(), QStringLiteral("codeperiode_id"), periode);
        SetGuidField(FlienfactColle.get(), QStringLiteral("codefactcopie_id"), code);
        SetGuidField(FlienfactColle.get(), QStringLiteral("codefactcolle_id"), doc);
        FlienfactColle->Post();

        const TKvPgSql &s = *source;
        TInfoLiaisonDoc d;
        d.FCodeCopie = code;
        d.FTypex = s.AsInt32(QStringLiteral("typex"));
        d.FCodeCat = s.AsUuid(QStringLiteral("codecat_id"));
        d.FMagExped = s.AsUuid(QStringLiteral("mag_id"));
        d.FMagDestin = s.AsUuid(QStringLiteral("magdest_id"));
        d.FNumfact = s.AsString(QStringLiteral("numfact"));
        d.FDateFact = s.AsDateTime(QStringLiteral("datefact"));
        d.FDesignation = s.AsString(QStringLiteral("designation"));
        d.FBonCommande = s.AsString(QStringLiteral("bondecommande"));
        d.FRef1 = s.AsString(QStringLiteral("ref1"));
        d.FRef2 = s.AsString(QStringLiteral("ref2"));
        d.FRef3 = s.AsString(QStringLiteral("ref3"));
        d.FRef4 = s.AsString(QStringLiteral("ref4"));
        d.FRef5 = s.AsString(QStringLiteral("ref5"));
        d.FNomGen = s.AsString(QStringLiteral("nomgen"));
        d.FADRGen = s.AsString(QStringLiteral("adrgen"));
        d.FTelGen = s.AsString(QStringLiteral("telgen"));
        d.FOffreValid = s.AsString(QStringLiteral("offrevalidite"));
        d.FDelaiLiv = s.AsString(QStringLiteral("delailivraison"));
        d.FModeLiv = s.AsString(QStringLiteral("modelivraison"));
        d.FModeRegl = s.AsString(QStringLiteral("modereglement"));
        d.FCodeRegl = s.AsUuid(QStringLiteral("codereglement_id"));
        d.FCodeCatPrix = s.AsUuid(QStringLiteral("codecatprix_id"));
        d.FMontantPaye = s.AsFloat64(QStringLiteral("montantpaye"));
        d.Fttc = s.AsFloat64(QStringLiteral("ttc"));
        d.FRemise = s.AsFloat64(QStringLiteral("remise"));
        d.FTht = s.AsFloat64(QStringLiteral("montantht"));
        // The discount as a fraction of the amount before tax: 50 on 1000 gives 0.05. A zero
        // amount gives 0 instead of a division by zero.
        d.FremiseP = d.FTht != 0 ? d.FRemise / d.FTht : 0;
        d.FdateDeclare = s.AsDateTime(QStringLiteral("datedeclare"));
        d.FdateD3 = s.AsDateTime(QStringLiteral("dated3"));
        d.FD3Tva = s.AsFloat64(QStringLiteral("d3tva"));
        d.FD3Num = s.AsString(QStringLiteral("d3num"));
        d.FD3Cours = s.AsFloat64(QStringLiteral("d3cours"));
        d.FD3HT = s.AsFloat64(QStringLiteral("d3ht"));
        d.FGpsLat = s.AsFloat64(QStringLiteral("gpslatitude"));
        d.FGpsLon = s.AsFloat64(QStringLiteral("gpslongitude"));
        d.FCodeRep = s.AsUuid(QStringLiteral("coderep_id"));
        d.FCommercial = s.AsUuid(QStringLiteral("commercial_id"));
        d.FCodeCli = s.AsUuid(QStringLiteral("codecli_id"));
        d.FCatBcom = GetcatBCommande(code);
        AddInfoLiaisonToDoc(d);
        // The first source that has a discount category supplies it; later ones do not replace it.
        if (catRemiseSource.IsEmpty())
            catRemiseSource = s.AsUuid(QStringLiteral("codecatpayrem_id"));
    }
    if (FLiaisonDocs->isEmpty())
        return false;
    // The lines keep the discounts of their source; where the document chooses its discount
    // category and has none yet, it takes the source's, so that those discounts still count.
    if (TCategorieFacture *cat = CatInfo();
        cat && cat->ModeRemise() == 0 && !catRemiseSource.IsEmpty() && infoparams->CatRemise().IsEmpty()) {
        infoparams->SetCatRemise(catRemiseSource);
        cat->GetInfoRemise(catRemiseSource);
        // Without a loaded header the category goes to the parameters alone.
        if (entete) {
            EditerEntete();
            SetGuidField(FFacture.get(), QStringLiteral("codecatpayrem_id"), catRemiseSource);
        }
    }

    // Where a single value is needed, the first accepted source in the chosen order speaks for all
    // of them.
    const TInfoLiaisonDoc &premier = FLiaisonDocs->first();
    if (PrendCommercial(kind) && !premier.FCommercial.IsEmpty() &&
        GetGuidField(FFacture.get(), QStringLiteral("commercial_id")).IsEmpty())
        SetGuidField(FFacture.get(), QStringLiteral("commercial_id"), premier.FCommercial);
    // Applies when the source names a representative other than its own third party and this
    // header still has the default, where both ids are equal. A representative chosen explicitly
    // is therefore not overwritten.
    if (!premier.FCodeRep.IsEmpty() && premier.FCodeRep != premier.FCodeCli &&
        GetGuidField(FFacture.get(), QStringLiteral("coderep_id")) ==
            GetGuidField(FFacture.get(), QStringLiteral("codecli_id"))) {
        infoparams->SetCodeRep(premier.FCodeRep);
        SetGuidField(FFacture.get(), QStringLiteral("coderep_id"), premier.FCodeRep);
    }
    // Settling one source proposes what is still due: a total of 1200 with 500 already paid gives
    // 700. The amount goes into montantpaye and the totals are set to 0. A payment for several
    // sources takes the last branch and gets the texts but no proposed amount.
    if (EstReglement(kind) && FLiaisonDocs->size() == 1) {
        QString designation = QStringLiteral("Règl. doc. N° :") + premier.FNumfact;
        // A date of 0 stands for no date, and the phrase is then left out.
        if (premier.FDateFact > 0)
            designation +=
                QStringLiteral(" en date du ") + DateCourte(premier.FDateFact, QStringLiteral("dd/MM/yyyy"));
        EditerEntete();
        FFacture->FieldByName(QStringLiteral("designation"))->SetAsString(designation);
        FFacture->FieldByName(QStringLiteral("montantpaye"))->SetAsFloat(premier.Fttc - premier.FMontantPaye);
        for (const char *c : {"montantht", "tva", "ttc"})
            FFacture->FieldByName(QString::fromLatin1(c))->SetAsFloat(0);
    } else if (EstProduction(kind)) {
        EditerEntete();
        // A production document takes over the description of its first source but none of the
        // amounts, which all start at 0.
        FFacture->FieldByName(QStringLiteral("designation"))->SetAsString(premier.FDesignation);
        for (const char *c : {"montantpaye", "montantht", "tva", "ttc"})
            FFacture->FieldByName(QString::fromLatin1(c))->SetAsFloat(0);
    } else {
        AddLiaisonToDoc();
    }
    return true;
}

// Writes the numbers and orders of the sources into the header, replacing what was there. An empty
// text leaves its field untouched and does not put the header into edit state, so an entered order
// number survives when the sources have none.
void TKvModuleFacture::AddLiaisonToDoc() {
    if (!FLiaisonDocs)
        return;
    const TTextesLiaison t = TextesLiaison(*FLiaisonDocs);
    const QString designation = TexteLiaison(t.numeros, t.numerosDates);
    if (!designation.isEmpty()) {
        EditerEntete();
        FFacture->FieldByName(QStringLiteral("designation"))->SetAsString(designation);
    }
    const QString commande = TexteLiaison(t.commandes, t.commandesDates);
    if (!commande.isEmpty()) {
        EditerEntete();
        FFacture->FieldByName(QStringLiteral("bondecommande"))->SetAsString(commande);
    }
}
