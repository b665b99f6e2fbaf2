/*
 * Builds the map of one field-sales session from four queries and shows it in a widget. Charger
 * clears the map and asks CarteSession::Elements for the new content; that function writes the
 * session into the JSON parameter, then runs the track, client, visit and sale statements in turn
 * and appends their results to a single vector. The order of that vector is the drawing order, so
 * the calls cannot be swapped freely. The statements return their coordinates under the same two
 * column names, which lets one small reader serve them all. Because the old elements go first, a
 * query that raises leaves the map cleared.
 */
#include "partners/CarteSessionControle.h"

#include "data/KvPgSql.h"
#include "data/KvPgText.h"
#include "data/KvSession.h"
#include "platform/Exception.h"
#include "platform/FormatFloat.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QVBoxLayout>

namespace {

// The statements read the session from the parameter (":param::jsonb->>'idcess'"), as every
// statement of the control window does. Client coordinates are NOT NULL with 0 for "never
// recorded", so a place at 0, 0 counts as no place at all: drawn, it would sit in the Gulf of
// Guinea and stretch the fit over half the globe.

const char SqlTrace[] =
    "SELECT L.latitude, L.longitude, L.dateposition, L.typex\r\n"
    "FROM localisation L\r\n"
    "WHERE L.idcession_id = (:param::jsonb->>'idcess')::uuid\r\n"
    "  AND L.latitude IS NOT NULL AND L.longitude IS NOT NULL\r\n"
    "  AND (L.latitude <> 0 OR L.longitude <> 0)\r\n"
    "  AND COALESCE(L.precis, 0) <= 100\r\n"
    "  AND (:param::jsonb->>'datedeb' IS NULL OR L.dateposition >= "
    "(:param::jsonb->>'datedeb')::timestamp)\r\n"
    "  AND (:param::jsonb->>'datefin' IS NULL OR L.dateposition < (:param::jsonb->>'datefin')::date + 1)\r\n"
    "ORDER BY L.dateposition";

// The tour comes from the session's codeprospec_id, so a session without one yields no client.
// vente and visite test the session alone, with no condition on document type, period or dates: a
// client can be marked as sold to although SqlVentes returns no pushpin for that sale.
const char SqlClients[] =
    "SELECT C.gpslatitude AS latitude, C.gpslongitude AS longitude, C.raisonsociale, C.ville,\r\n"
    "       EXISTS (SELECT 1 FROM facture F WHERE F.idcession_id = SC.id AND F.codecli_id = C.id\r\n"
    "               AND F.datesuppression IS NULL) AS vente,\r\n"
    "       EXISTS (SELECT 1 FROM visitecli V WHERE V.idcession_id = SC.id AND V.codecli_id = C.id\r\n"
    "               AND V.datesuppression IS NULL) AS visite\r\n"
    "FROM sessioncontrol SC\r\n"
    "JOIN listeprospecvente LP ON LP.codeprospec_id = SC.codeprospec_id AND LP.datesuppression IS NULL\r\n"
    "JOIN client C ON C.id = LP.codecli_id\r\n"
    "  AND C.gpslatitude IS NOT NULL AND C.gpslongitude IS NOT NULL\r\n"
    "  AND (C.gpslatitude <> 0 OR C.gpslongitude <> 0)\r\n"
    "WHERE SC.id = (:param::jsonb->>'idcess')::uuid\r\n"
    "ORDER BY LP.nordre, C.raisonsociale";

// The place is the one recorded with the visit, not the client's own coordinates. The LEFT JOIN
// keeps a visit whose client is not found, its name then being NULL. Of the JSON parameter just
// idcess is read, so store and dates do not narrow the visits.
const char SqlVisites[] =
    "SELECT V.gpslatitude AS latitude, V.gpslongitude AS longitude, V.datecreation,\r\n"
    "       left(COALESCE(V.nature, ''), 255) AS nature, C.raisonsociale\r\n"
    "FROM visitecli V\r\n"
    "LEFT JOIN client C ON C.id = V.codecli_id\r\n"
    "WHERE V.idcession_id = (:param::jsonb->>'idcess')::uuid AND V.datesuppression IS NULL\r\n"
    "  AND V.gpslatitude IS NOT NULL AND V.gpslongitude IS NOT NULL\r\n"
    "  AND (V.gpslatitude <> 0 OR V.gpslongitude <> 0)\r\n"
    "ORDER BY V.datecreation";

// A sale is placed at its client's coordinates, so a sale whose client has none is left out. A
// missing or empty codeperiode falls back to the current period, and an empty mag means any store.
// The end date is cast to a day plus one: an end on the 31st keeps the whole of the 31st. For a
// user with a group, the category needs a dra_facture row whose attrib holds bit 8 (12 passes, 4
// does not); without a group that test is skipped.
const char SqlVentes[] =
    "SELECT C.gpslatitude AS latitude, C.gpslongitude AS longitude, F.numfact, F.datecreation, F.ttc,\r\n"
    "       F.montantpaye, C.raisonsociale\r\n"
    "FROM facture F\r\n"
    "JOIN client C ON C.id = F.codecli_id\r\n"
    "  AND C.gpslatitude IS NOT NULL AND C.gpslongitude IS NOT NULL\r\n"
    "  AND (C.gpslatitude <> 0 OR C.gpslongitude <> 0)\r\n"
    "LEFT JOIN utilisateurs UG ON UG.id = public.get_current_user_id()\r\n"
    "WHERE F.idcession_id = (:param::jsonb->>'idcess')::uuid AND F.datesuppression IS NULL\r\n"
    "  AND F.codeperiode_id = COALESCE(NULLIF(:param::jsonb->>'codeperiode', '')::uuid,\r\n"
    "                                  public.get_current_period_id())\r\n"
    "  AND F.typex IN (1, 2, 13, 29)\r\n"
    "  AND (NULLIF(:param::jsonb->>'mag', '') IS NULL OR F.mag_id = (:param::jsonb->>'mag')::uuid)\r\n"
    "  AND (:param::jsonb->>'datedeb' IS NULL OR F.datefact >= (:param::jsonb->>'datedeb')::timestamp)\r\n"
    "  AND (:param::jsonb->>'datefin' IS NULL OR F.datefact < (:param::jsonb->>'datefin')::date + 1)\r\n"
    "  AND (UG.usergroup_id IS NULL\r\n"
    "       OR EXISTS (SELECT 1 FROM dra_facture DRA WHERE DRA.usergroup_id = UG.usergroup_id\r\n"
    "                  AND DRA.codecat_id = F.codecat_id AND (DRA.attrib & 8) = 8))\r\n"
    "ORDER BY F.datecreation";

const QString CrLf = QStringLiteral("\r\n");
const QString FormatMontant = QStringLiteral("#,0.00");
// In this pattern mm is the month, so the minutes are written nn.
const QString FormatHeure = QStringLiteral("dd/mm/yyyy hh:nn");

} // namespace

// The session is set from AIdSession, so that the statements and the caller cannot disagree on
// which session is drawn.
QString CarteSession::ParametreSession(const TGUID &AIdSession, const QString &AParam) {
    // A blank AParam is accepted and starts from an empty object: the statements then receive
    // idcess alone, and their date and store conditions let everything through.
    QJsonObject o;
    if (!AParam.trimmed().isEmpty()) {
        QJsonParseError erreur{};
        // An array parses without error, hence the isObject test beside the parse error: "[1]"
        // raises just as broken text does.
        const QJsonDocument d = QJsonDocument::fromJson(AParam.toUtf8(), &erreur);
        if (erreur.error != QJsonParseError::NoError || !d.isObject())
            throw Exception(QStringLiteral("Paramètre de la carte illisible : %1").arg(AParam));
        o = d.object();
    }
    // insert replaces a key that is already there: idcess A and mag M, called with session B, come
    // out as idcess B and mag M.
    o.insert(QStringLiteral("idcess"), GuidToText(AIdSession));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// These are the same constants that the Ajouter functions run, so the list must follow the order
// of the calls in Elements.
QStringList CarteSession::Requetes() {
    return {QString::fromUtf8(SqlTrace), QString::fromUtf8(SqlClients), QString::fromUtf8(SqlVisites),
            QString::fromUtf8(SqlVentes)};
}

namespace {

// Returns the query already executed and standing on its first row, so callers can test Eof at
// once. Being forward-only it can be read through once, which is why callers copy what they need
// before moving to the next row.
std::unique_ptr<TKvPgSql> Executer(const char *ASql, const QString &AParam) {
    auto q = TKvPgSql::CreateRead(QString::fromUtf8(ASql), true);
    // Rows come one at a time while the server still sends the rest: the elements are built
    // meanwhile instead of after the whole result.
    q->SetForwardOnly(true);
    q->ParamByName(QStringLiteral("param"))->SetAsString(AParam);
    q->Execute();
    return q;
}

// Column positions are looked up by name once, before the row loop, instead of for each row. The
// statements that read gpslatitude and gpslongitude rename them, so the same two names fit
// everywhere.
struct TColonnesPlace {
    int Latitude, Longitude;
    explicit TColonnesPlace(const TKvPgSql &q)
        : Latitude(q.IndexByName(QStringLiteral("latitude"))),
          Longitude(q.IndexByName(QStringLiteral("longitude"))) {}
    TCoordGeo Lire(const TKvPgSql &q) const { return {q.AsDouble(Latitude), q.AsDouble(Longitude)}; }
};

// The whole track is one polyline, its points joined in the order SqlTrace sorts them: another
// ORDER BY would draw another route. Without a row no element is added, rather than a line with no
// points.
void AjouterTrace(std::vector<TElementCarte> &AElements, const QString &AParam) {
    auto q = Executer(SqlTrace, AParam);
    if (q->Eof())
        return;
    const TColonnesPlace place(*q);
    TElementCarte trace = TElementCarte::Polyligne(CarteSession::Trace, CarteSession::LargeurTrace);
    for (; !q->Eof(); q->Next())
        trace.Points.push_back(place.Lire(*q));
    AElements.push_back(std::move(trace));
}

void AjouterClients(std::vector<TElementCarte> &AElements, const QString &AParam) {
    auto q = Executer(SqlClients, AParam);
    if (q->Eof())
        return;
    const TColonnesPlace place(*q);
    const int nom = q->IndexByName(QStringLiteral("raisonsociale"));
    const int ville = q->IndexByName(QStringLiteral("ville"));
    const int vente = q->IndexByName(QStringLiteral("vente"));
    const int visite = q->IndexByName(QStringLiteral("visite"));
    for (; !q->Eof(); q->Next()) {
        // A sale outranks a visit: a client with both gets ClientVendu, and ClientVisite is left
        // for a visit without a sale.
        const QColor couleur = q->AsBoolean(vente)    ? CarteSession::ClientVendu
                               : q->AsBoolean(visite) ? CarteSession::ClientVisite
                                                      : CarteSession::ClientSansSuite;
        AElements.push_back(TElementCarte::Point(place.Lire(*q), CarteSession::TailleClient, couleur,
                                                 q->AsString(nom) + CrLf + q->AsString(ville)));
    }
}

void AjouterVisites(std::vector<TElementCarte> &AElements, const QString &AParam) {
    auto q = Executer(SqlVisites, AParam);
    if (q->Eof())
        return;
    const TColonnesPlace place(*q);
    const int quand = q->IndexByName(QStringLiteral("datecreation"));
    const int nature = q->IndexByName(QStringLiteral("nature"));
    const int nom = q->IndexByName(QStringLiteral("raisonsociale"));
    for (; !q->Eof(); q->Next())
        AElements.push_back(TElementCarte::Point(
            place.Lire(*q), CarteSession::TailleVisite, CarteSession::Visite,
            q->AsString(nom) + CrLf + PgText::FormatDateTimePattern(FormatHeure, q->AsDateTime(quand)) +
                CrLf + q->AsString(nature)));
}

void AjouterVentes(std::vector<TElementCarte> &AElements, const QString &AParam) {
    auto q = Executer(SqlVentes, AParam);
    if (q->Eof())
        return;
    const TColonnesPlace place(*q);
    const int numero = q->IndexByName(QStringLiteral("numfact"));
    const int quand = q->IndexByName(QStringLiteral("datecreation"));
    const int ttc = q->IndexByName(QStringLiteral("ttc"));
    const int paye = q->IndexByName(QStringLiteral("montantpaye"));
    const int nom = q->IndexByName(QStringLiteral("raisonsociale"));
    // The hint is a function that may run after the query has moved on or is gone, so it captures
    // copies of the row's values and never q itself.
    for (; !q->Eof(); q->Next())
        AElements.push_back(TElementCarte::Punaise(
            place.Lire(*q), q->AsString(numero),
            [client = q->AsString(nom), montant = q->AsDouble(ttc), regle = q->AsDouble(paye),
             cree = q->AsDateTime(quand)] {
                return client + CrLf + QStringLiteral("TTC : ") + FormatFloat(FormatMontant, montant) + CrLf +
                       QStringLiteral("Payé : ") + FormatFloat(FormatMontant, regle) + CrLf +
                       PgText::FormatDateTimePattern(FormatHeure, cree);
            }));
}

} // namespace

// An empty session returns no element without running a query. If one of the four calls raises,
// what was gathered so far is dropped with the vector, so the caller never receives half a map.
std::vector<TElementCarte> CarteSession::Elements(const TGUID &AIdSession, const QString &AParam) {
    std::vector<TElementCarte> r;
    if (AIdSession.IsEmpty())
        return r;
    const QString param = ParametreSession(AIdSession, AParam);
    AjouterTrace(r, param);
    AjouterClients(r, param);
    AjouterVisites(r, param);
    AjouterVentes(r, param);
    return r;
}

// The map is a child of this widget, and Qt deletes it with its parent.
TCarteSessionControle::TCarteSessionControle(QWidget *AParent) : QWidget(AParent), FCarte(new TCarte(this)) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(FCarte);
    // The tiles of earlier runs, kept beside the installation's configuration.
    if (const TInfoUserDossier *s = InfoUserDossierExistant(); s && !s->Configpath().isEmpty())
        FCarte->SetDossierTuiles(s->Configpath() + QStringLiteral("/_MAP"));
}

void TCarteSessionControle::Charger(const QUuid &AIdSession, const QString &AParam) {
    {
        // The update object lives for this block alone. It ends before the zoom below, and equally
        // on the early return and on an exception, so the map is not left in the middle of an
        // update.
        TMiseAJourCarte miseAJour(FCarte);
        FCarte->ViderElements();
        if (AIdSession.isNull())
            return;
        // The elements are fetched in full before AjouterElements is entered, so a failing query
        // adds nothing to the map just cleared. The id goes through its text form to change from
        // QUuid to TGUID.
        FCarte->AjouterElements(
            CarteSession::Elements(TextToGuid(AIdSession.toString(QUuid::WithoutBraces)), AParam));
    }
    FCarte->ZoomerSurElements(CarteSession::MargeZoom);
}
