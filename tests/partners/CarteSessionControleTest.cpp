// The map of a field-sales session over a real dossier: which elements the four readings give
// and in what order (track, tour clients, visits, sales), their colours, sizes and hints, what
// each filter of the session parameter leaves out, and the map widget cleared, fitted or left in
// place, and never left inside an update by a failing statement.

#include "partners/CarteSessionControle.h"

#include "data/KvPgDataBase.h"
#include "platform/Exception.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

namespace {

// The SQL in Fixture spells these ids out again as plain text, so changing a constant here without
// changing the same literal there leaves the documents attached to a session or an exercise that
// has no row.
const char S1[] = "00000000-0000-7000-8010-000000000001";
const char S2[] = "00000000-0000-7000-8010-000000000002";
const char P26[] = "00000000-0000-7000-8000-000000002026";
const char P27[] = "00000000-0000-7000-8000-000000002027";

// Tour T1 of session S1: Charlie first, then Alpha and Bravo (same order number, by name), then
// Delta who has no coordinates (0, 0) and Echo whose row of the tour is deleted. Alpha bought and
// was visited, Bravo was only visited, Charlie's only document is deleted. S2 has no tour and no
// GPS position. The connected role is a user of the dossier. Dates of creation are written by the test in the
// local time of the program.
const char Fixture[] =
    "insert into utilisateurs (id, username, nom, actif) values "
    "('00000000-0000-7000-800a-000000000002', current_user, 'Contrôleur', true);"
    "insert into catfacture (id, categorie, typex) values"
    " ('00000000-0000-7000-8003-000000000001', 'Factures', 1),"
    " ('00000000-0000-7000-8003-000000000002', 'Factures B', 1);"
    "insert into client (id, typex, codeclient, raisonsociale, ville, gpslatitude, gpslongitude) values"
    " ('00000000-0000-7000-8004-000000000001', 1, 'C1', 'Alpha', 'Alger', 36.75, 3.05),"
    " ('00000000-0000-7000-8004-000000000002', 1, 'C2', 'Bravo', 'Blida', 36.47, 2.83),"
    " ('00000000-0000-7000-8004-000000000003', 1, 'C3', 'Charlie', 'Médéa', 36.26, 2.75),"
    " ('00000000-0000-7000-8004-000000000004', 1, 'C4', 'Delta', 'Tipaza', 0, 0),"
    " ('00000000-0000-7000-8004-000000000005', 1, 'C5', 'Echo', 'Boumerdès', 36.76, 3.47);"
    "insert into prospecvente (id, iduser_id, nom) values"
    " ('00000000-0000-7000-8011-000000000001', '00000000-0000-7000-8012-000000000001', 'Tournée Est');"
    "insert into listeprospecvente (iduser_id, codeprospec_id, codecli_id, nordre, datesuppression)"
    " select '00000000-0000-7000-8012-000000000001', '00000000-0000-7000-8011-000000000001', c::uuid, n, d"
    " from (values ('00000000-0000-7000-8004-000000000003', 1, null::timestamp),"
    "              ('00000000-0000-7000-8004-000000000002', 2, null), "
    "('00000000-0000-7000-8004-000000000001', 2, null),"
    "              ('00000000-0000-7000-8004-000000000004', 3, null),"
    "              ('00000000-0000-7000-8004-000000000005', 4, now())) v(c, n, d);"
    "insert into sessioncontrol (id, iduser_id, codeperiode_id, nocession, codeprospec_id) values"
    " ('00000000-0000-7000-8010-000000000001', '00000000-0000-7000-8012-000000000001',"
    "  '00000000-0000-7000-8000-000000002026', 'S1', '00000000-0000-7000-8011-000000000001'),"
    " ('00000000-0000-7000-8010-000000000002', '00000000-0000-7000-8012-000000000001',"
    "  '00000000-0000-7000-8000-000000002026', 'S2', null);"
    // Out of time order on purpose; the one at 10:10 is too inaccurate, one has no latitude.
    "insert into localisation (idcession_id, latitude, longitude, dateposition, precis) values"
    " ('00000000-0000-7000-8010-000000000001', 36.70, 3.00, '2026-03-01 10:15', 100),"
    " ('00000000-0000-7000-8010-000000000001', 36.60, 2.90, '2026-03-01 10:00', null),"
    " ('00000000-0000-7000-8010-000000000001', 36.65, 2.95, '2026-03-01 10:05', 50),"
    " ('00000000-0000-7000-8010-000000000001', 36.00, 2.00, '2026-03-01 10:10', 150),"
    " ('00000000-0000-7000-8010-000000000001', null, 2.00, '2026-03-01 10:12', 5),"
    " ('00000000-0000-7000-8010-000000000002', null, null, '2026-03-01 10:12', 5);"
    "insert into visitecli (idcession_id, codecli_id, gpslatitude, gpslongitude, datecreation, nature,"
    "                       datesuppression) values"
    " ('00000000-0000-7000-8010-000000000001', '00000000-0000-7000-8004-000000000002', 36.48, 2.84,"
    "  '2026-03-01 10:30', null, null),"
    " ('00000000-0000-7000-8010-000000000001', '00000000-0000-7000-8004-000000000001', 36.751, 3.051,"
    "  '2026-03-01 10:20', 'Commande', null),"
    " ('00000000-0000-7000-8010-000000000001', '00000000-0000-7000-8004-000000000003', 36.26, 2.75,"
    "  '2026-03-01 10:40', 'Effacée', now()),"
    " ('00000000-0000-7000-8010-000000000001', '00000000-0000-7000-8004-000000000002', null, null,"
    "  '2026-03-01 10:50', 'Sans GPS', null),"
    " ('00000000-0000-7000-8010-000000000002', '00000000-0000-7000-8004-000000000003', 36.27, 2.76,"
    "  '2026-03-02 09:00', 'Relance', null);";

// Documents: (id suffix, kind, category, number, date, client, store, exercise, session,
// minutes after 10:00 on 1 March for the creation time, deleted).
struct TDoc {
    // Padded to twelve digits, it ends the uuid of the document: 7 gives 000000000007. It also
    // places the commas in SqlDocuments, so the first row must carry 1 and the later ones more.
    int id;
    int typex;
    int categorie;
    const char *numero;
    const char *datefact;
    int client;
    // Only BL-2 has store 2 among the documents of S1, which lets the one-store filter single it
    // out.
    int mag;
    const char *periode;
    const char *session;
    // May run past midnight: 1500 minutes is 25 hours, so RG-7 is created on 2 March at 11:00, the
    // time its expected hint shows.
    int minute;
    bool supprime;
};
// Each row that must not be drawn misses for a single reason, named beside it. A new row in S1
// with exercise P26 changes the expected lists of nearly every case below.
const TDoc Documents[] = {
    {1, 1, 1, "FV-1", "2026-03-01", 1, 1, P26, S1, 25, false},
    {2, 2, 2, "BL-2", "2026-03-01", 1, 2, P26, S1, 45, false},
    {3, 1, 1, "FV-3", "2026-03-01", 4, 1, P26, S1, 35, false},    // client without coordinates
    {4, 15, 1, "CH-4", "2026-03-01", 1, 1, P26, S1, 50, false},   // a charge, no pushpin
    {5, 1, 1, "FV-5", "2026-03-01", 3, 1, P26, S1, 55, true},     // deleted
    {6, 29, 1, "BC-6", "2026-03-01", 1, 1, P27, S1, 58, false},   // another exercise
    {7, 13, 1, "RG-7", "2026-03-02", 2, 1, P26, S2, 1500, false}, // the next day
};

// Builds one insert statement with a row of values per document. The clients, categories and
// sessions it names come from Fixture, so it has to run after it.
QString SqlDocuments() {
    QString sql =
        QStringLiteral("insert into facture (id, typex, codecat_id, numfact, datefact, codecli_id, mag_id, "
                       "codeperiode_id, idcession_id, ttc, montantpaye, datecreation, datesuppression) "
                       "values ");
    // Local time, turned below into seconds since the epoch and back into an instant by
    // to_timestamp. The hints expected by the tests show the same local clock: minute 25 reads
    // 10:25.
    const QDateTime base(QDate(2026, 3, 1), QTime(10, 0));
    for (const TDoc &d : Documents) {
        if (d.id > 1)
            sql += QLatin1Char(',');
        // Each arg call fills the lowest marker still left, so the calls must follow the numbering
        // of the markers, a pair of strings taking two at once. The last marker stands outside
        // quotes because it receives SQL, now() or null, and not a text.
        sql += QStringLiteral("('00000000-0000-7000-8007-%1', %2, '00000000-0000-7000-8003-%3', '%4', '%5', "
                              "'00000000-0000-7000-8004-%6', '00000000-0000-7000-8013-%7', '%8', '%9', "
                              "%10, %11, to_timestamp(%12), %13)")
                   .arg(d.id, 12, 10, QLatin1Char('0'))
                   .arg(d.typex)
                   .arg(d.categorie, 12, 10, QLatin1Char('0'))
                   .arg(QLatin1String(d.numero), QLatin1String(d.datefact))
                   .arg(d.client, 12, 10, QLatin1Char('0'))
                   .arg(d.mag, 12, 10, QLatin1Char('0'))
                   .arg(QLatin1String(d.periode), QLatin1String(d.session))
                   .arg(QStringLiteral("1234.5"), QStringLiteral("1000"))
                   .arg(base.addSecs(qint64(d.minute) * 60).toSecsSinceEpoch())
                   .arg(d.supprime ? QStringLiteral("now()") : QStringLiteral("null"));
    }
    return sql;
}

TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// One element as a line of text: kind, colour, size or width, text, hint, points.
QString Decrire(const TElementCarte &e) {
    // Any kind that is neither a polyline nor a point is described as a pushpin.
    QString genre = e.Genre == TElementCarte::TGenre::Polyligne ? QStringLiteral("trace")
                    : e.Genre == TElementCarte::TGenre::Point   ? QStringLiteral("point")
                                                                : QStringLiteral("punaise");
    // The default number format drops trailing zeros, so the position stored as 36.70, 3.00 is
    // expected as 36.7,3.
    QStringList points;
    for (const TCoordGeo &p : e.Points)
        points << QStringLiteral("%1,%2").arg(p.Latitude).arg(p.Longitude);
    QString s = genre;
    // A pushpin is written without its colour, so the comparisons below do not check that colour.
    if (e.Genre != TElementCarte::TGenre::Punaise)
        s += QLatin1Char(' ') + e.Couleur.name();
    // The letter w tells a line width from the bare number that gives the size of a point.
    if (e.Genre == TElementCarte::TGenre::Polyligne)
        s += QStringLiteral(" w%1").arg(e.Largeur);
    if (e.Genre == TElementCarte::TGenre::Point)
        s += QStringLiteral(" %1").arg(e.Taille);
    if (!e.Texte.isEmpty())
        s += QLatin1Char(' ') + e.Texte;
    // The brackets show where the hint ends, which matters when its last line is empty, as for a
    // visit without a nature.
    if (e.AIndice())
        s += QStringLiteral(" [") + e.TexteIndice() + QLatin1Char(']');
    return s + QStringLiteral(" @") + points.join(QLatin1Char(' '));
}

// Keeps the order of the elements, so comparing the joined result checks their sequence and their
// number as well as their content.
QStringList Decrire(const std::vector<TElementCarte> &AElements) {
    QStringList r;
    for (const TElementCarte &e : AElements)
        r << Decrire(e);
    return r;
}

// AAutres is pasted in raw just before the closing brace, so it must start with a comma. It may
// repeat a key already given as null, such as mag or datefin; the expected results rely on the
// later value winning. The typedoc of 1 does not restrict the sales to kind 1: BL-2 of kind 2 and
// RG-7 of kind 13 are still expected.
QString Param(const char *AAutres = "") {
    return QStringLiteral("{\"codeperiode\": \"%1\", \"mag\": null, \"datedeb\": null, \"datefin\": null, "
                          "\"typedoc\": 1%2}")
        .arg(QLatin1String(P26), QLatin1String(AAutres));
}

const QString Vente1 =
    QStringLiteral("punaise FV-1 [Alpha\r\nTTC : 1 234.50\r\nPayé : 1 000.00\r\n01/03/2026 10:25] "
                   "@36.75,3.05");
const QString Vente2 =
    QStringLiteral("punaise BL-2 [Alpha\r\nTTC : 1 234.50\r\nPayé : 1 000.00\r\n01/03/2026 10:45] "
                   "@36.75,3.05");

} // namespace

// The rows are loaded once and shared by the tests of the suite, whereas the rights and the
// current exercise are put back before each test.
class CarteSessionControle : public PgDossierTest {
protected:
    static void SetUpTestSuite() {
        PgDatabaseTest::SetUpTestSuite();
        // An empty name means there is no database to fill.
        if (!DbName().isEmpty()) {
            // The fixture holds accented names, hence the UTF-8 conversion; read as Latin-1, Médéa
            // would no longer match the expected hints.
            VelmorTest::AdminExec(DbName(), QString::fromUtf8(Fixture));
            VelmorTest::AdminExec(DbName(), SqlDocuments());
        }
    }
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be tested here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        Reinitialiser();
    }
    // No group rights, and the exercise of the documents as the current one.
    void Reinitialiser() {
        // The false passed to set_config makes the setting last for the whole connection and not
        // just the transaction. A case that changes the exercise would therefore affect the next
        // one without this call. Groups are emptied of rights and users detached from them, but a
        // group row added by a case stays, which is why that case inserts it with "on conflict do
        // nothing".
        db->ExecuteDirect(
            QStringLiteral(
                "update usergroups set access = null; update utilisateurs set usergroup_id = null; "
                "select set_config('velmor.codeperiode', '%1', false)")
                .arg(QLatin1String(P26)));
    }
};

TEST_F(CarteSessionControle, TrackThenTourClientsThenVisitsThenSales) {
    // The rows of the fixture are inserted out of order, so this list proves the sorting. The
    // track takes 10:00, 10:05 and 10:15: a precision of 100 or null is kept, 150 is not. Charlie
    // has order number 1; Alpha and Bravo share 2 and go by name. Alpha is green for having
    // bought, Bravo orange for a visit alone, Charlie grey because its visit and its document are
    // both deleted. Alpha's visit at 10:20 comes before Bravo's at 10:30.
    const QStringList attendu{
        // Positions by time, the inaccurate one and the one without latitude left out.
        QStringLiteral("trace #ff0000 w3 @36.6,2.9 36.65,2.95 36.7,3"),
        QStringLiteral("point #808080 14 [Charlie\r\nMédéa] @36.26,2.75"),
        QStringLiteral("point #008000 14 [Alpha\r\nAlger] @36.75,3.05"),
        QStringLiteral("point #ffa500 14 [Bravo\r\nBlida] @36.47,2.83"),
        QStringLiteral("point #800080 10 [Alpha\r\n01/03/2026 10:20\r\nCommande] @36.751,3.051"),
        QStringLiteral("point #800080 10 [Bravo\r\n01/03/2026 10:30\r\n] @36.48,2.84"),
        // Two documents of one client: two pushpins at its place.
        Vente1,
        Vente2,
    };
    // Joined with line feeds, a mismatch is reported line by line, one element to a line.
    EXPECT_EQ(Decrire(CarteSession::Elements(G(S1), Param())).join(QLatin1Char('\n')).toStdString(),
              attendu.join(QLatin1Char('\n')).toStdString());
}

TEST_F(CarteSessionControle, EachConditionLeavesOutItsElements) {
    // The same text serves every case on S1: the filters remove pushpins but do not recolour the
    // tour. Alpha stays green even when the start date leaves none of its sales on the map.
    const QString tournee = QStringLiteral("point #808080 14 [Charlie\r\nMédéa] @36.26,2.75|"
                                           "point #008000 14 [Alpha\r\nAlger] @36.75,3.05|"
                                           "point #ffa500 14 [Bravo\r\nBlida] @36.47,2.83");
    // Bravo's visit has a null nature, so its hint keeps an empty third line. Its other visit has
    // no coordinates and gives no point.
    const QString visites =
        QStringLiteral("point #800080 10 [Alpha\r\n01/03/2026 10:20\r\nCommande] @36.751,3.051|"
                       "point #800080 10 [Bravo\r\n01/03/2026 10:30\r\n] @36.48,2.84");
    const QString trace = QStringLiteral("trace #ff0000 w3 @36.6,2.9 36.65,2.95 36.7,3");
    // The end date is given as midnight yet covers its whole day: with 2026-03-01T00:00 the sales
    // of 10:25 and 10:45 and the full track remain. In the case on rights, access 0 on the first
    // category hides FV-1 while BL-2, of the second, is still drawn.
    const struct {
        const char *nom;
        const char *session;
        QString param;
        // SQL run after the reset and before the reading; nothing is run when the text is empty.
        const char *preparation;
        QString attendu;
    } cas[] = {
        {"no tour and no GPS: visits and sales only", S2, Param(), "",
         QStringLiteral(
             "point #800080 10 [Charlie\r\n02/03/2026 09:00\r\nRelance] @36.27,2.76|"
             "punaise RG-7 [Bravo\r\nTTC : 1 234.50\r\nPayé : 1 000.00\r\n02/03/2026 11:00] @36.47,2.83")},
        {"one store", S1, Param(", \"mag\": \"00000000-0000-7000-8013-000000000002\""), "",
         trace + QLatin1Char('|') + tournee + QLatin1Char('|') + visites + QLatin1Char('|') + Vente2},
        {"from the next day: no track, no sale; the tour and visits stay", S1,
         Param(", \"datedeb\": \"2026-03-02T00:00:00.000\""), "", tournee + QLatin1Char('|') + visites},
        {"up to the day itself, whole", S1, Param(", \"datefin\": \"2026-03-01T00:00:00.000\""), "",
         trace + QLatin1Char('|') + tournee + QLatin1Char('|') + visites + QLatin1Char('|') + Vente1 +
             QLatin1Char('|') + Vente2},
        {"no exercise given: the current one", S1, QStringLiteral("{\"codeperiode\": null, \"typedoc\": 1}"),
         "select set_config('velmor.codeperiode', '00000000-0000-7000-8000-000000002027', false)",
         trace + QLatin1Char('|') + tournee + QLatin1Char('|') + visites + QLatin1Char('|') +
             QStringLiteral("punaise BC-6 [Alpha\r\nTTC : 1 234.50\r\nPayé : 1 000.00\r\n01/03/2026 10:58] "
                            "@36.75,3.05")},
        {"a group whose rights hide a category does not see its documents", S1, Param(),
         "insert into usergroups (id, nom) values ('00000000-0000-7000-800c-000000000009', 'Terrain')"
         " on conflict do nothing;"
         "update utilisateurs set usergroup_id = '00000000-0000-7000-800c-000000000009';"
         "update usergroups set access = '{\"documents\": ["
         "{\"uid\": \"00000000-0000-7000-8003-000000000001\", \"access\": 0},"
         "{\"uid\": \"00000000-0000-7000-8003-000000000002\", \"access\": 8}]}'"
         " where id = '00000000-0000-7000-800c-000000000009';",
         trace + QLatin1Char('|') + tournee + QLatin1Char('|') + visites + QLatin1Char('|') + Vente2},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        // Must come before the preparation, which it would otherwise undo, and wipes what the
        // previous case left: its exercise or its group.
        Reinitialiser();
        if (*c.preparation)
            db->ExecuteDirect(QString::fromUtf8(c.preparation));
        EXPECT_EQ(Decrire(CarteSession::Elements(G(c.session), c.param)).join(QLatin1Char('|')).toStdString(),
                  c.attendu.toStdString());
    }
    // An empty session id gives an empty list, not an error.
    EXPECT_TRUE(CarteSession::Elements(TGUID::Empty(), Param()).empty()) << "no session, no reading";
}

TEST_F(CarteSessionControle, TheWidgetFitsWhatItDrawsAndKeepsItsPlaceWithoutSession) {
    TCarteSessionControle carte;
    carte.resize(1024, 768);
    // Qt holds back the resize event of a hidden widget, so the map takes its final size only once
    // the window is shown.
    carte.show();
    TCarte *c = carte.Carte();
    // A known starting view, zoomed far out and centred away from the data, so that a fit can be
    // told from a view left alone.
    c->Vue().SetZoom(3);
    c->Vue().SetCentre(QPointF(0.2, 0.3));

    carte.Charger(QUuid(QString::fromLatin1(S1)), Param());
    // One track, three tour clients, two visits and two sales.
    EXPECT_EQ(c->Elements().Nombre(), 8);
    EXPECT_FALSE(c->EnMiseAJour());
    // The map fills the whole control, with no margin around it.
    EXPECT_EQ(c->size(), QSize(1024, 768));
    // The points lie within about half a degree of each other, so fitting them needs a closer zoom
    // than 3.
    EXPECT_GT(c->Vue().Zoom(), 3);
    for (const TElementCarte &e : c->Elements().Elements())
        for (const TCoordGeo &p : e.Points) {
            // Each point of the track is tested too, not only its ends: a fitted view leaves
            // nothing outside the visible rectangle.
            EXPECT_TRUE(QRectF(c->rect()).contains(c->Vue().VersEcran(p)));
        }

    // Read after the fit, so the next load is compared with the fitted view and not with the
    // starting one.
    const int zoom = c->Vue().Zoom();
    const QPointF centre = c->Vue().Centre();
    // A null id still empties the map, but with nothing to fit the view must stay where the user
    // left it.
    carte.Charger(QUuid(), Param());
    EXPECT_EQ(c->Elements().Nombre(), 0) << "no session: the map is cleared";
    EXPECT_EQ(c->Vue().Zoom(), zoom);
    EXPECT_EQ(c->Vue().Centre(), centre);
}

TEST_F(CarteSessionControle, AFailingReadingEndsTheUpdateAndRaises) {
    TCarteSessionControle carte;
    TCarte *c = carte.Carte();
    carte.Charger(QUuid(QString::fromLatin1(S1)), Param());
    // Without elements on the map beforehand, the count of zero checked after the failure would
    // prove nothing, so the test stops here.
    ASSERT_GT(c->Elements().Nombre(), 0);
    const struct {
        const char *nom;
        QString param;
        // Also selects the handler expected to catch the error: null for the database error, a
        // text for the program's own exception.
        const char *message; // the program's own message; none for a server error
    } cas[] = {
        {"an exercise that is no id: the sales statement fails",
         QStringLiteral("{\"codeperiode\": \"pas-un-id\"}"), nullptr},
        {"a date that is no date: the track statement fails", QStringLiteral("{\"datedeb\": \"hier\"}"),
         nullptr},
        {"a parameter that is no JSON object", QStringLiteral("[1, 2]"),
         "Paramètre de la carte illisible : [1, 2]"},
    };
    for (const auto &k : cas) {
        SCOPED_TRACE(k.nom);
        try {
            carte.Charger(QUuid(QString::fromLatin1(S1)), k.param);
            // Not fatal, so the state of the map is still checked when no error was raised.
            ADD_FAILURE() << "no error raised";
        } catch (const EKvPostgreSQLError &e) {
            // Reaching this handler is right only for a case without a message; otherwise the text
            // sent by the server is printed.
            EXPECT_EQ(k.message, nullptr) << MessageException(e).toStdString();
        } catch (const Exception &e) {
            // Has to be fatal, because the next line compares a string with this pointer, which
            // must not be null.
            ASSERT_NE(k.message, nullptr) << MessageException(e).toStdString();
            EXPECT_EQ(MessageException(e).toStdString(), k.message);
        }
        // Checked whichever way the call ended: an update left open by the exception would show
        // here.
        EXPECT_FALSE(c->EnMiseAJour());
        // Neither the elements of the earlier load nor those read before the failure may remain.
        // With the bad exercise the sales fail last, after the track, the tour and the visits in
        // the order of drawing.
        EXPECT_EQ(c->Elements().Nombre(), 0) << "nothing half drawn";
    }
}
