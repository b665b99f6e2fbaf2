// The map of a field-sales session drawn as the control window draws it (the four statements,
// the elements, then the map painted once, fitted to them), against the bare run of the same
// four statements. Best of 3 rounds over a session with 50,000 GPS positions (a tenth too
// inaccurate to draw), a tour of 300 clients, 1,000 visits and 20,000 sales documents.
// Each round alternates which side runs first. The bench fails when the map shows no element or
// more elements than the statements gave rows, or when the target is missed.
// Target: time ratio <= 1.3. Also prints the time of one paint of the 50,000-point track at the
// fitted level and at the closest one.
// Needs the private cluster's variables (scripts/pg-local env DIR).
// With --demo [POSITIONS] it shows the map of a smaller session (400 positions by default) for a
// look, 1600 × 900 unless VELMOR_DEMO_SIZE=WxH says otherwise (VELMOR_DEMO_MS, 60 s by default).

#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgSql.h"
#include "partners/CarteSessionControle.h"
#include "tests/support/PgTest.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <cstdio>

namespace {

const char Session[] = "00000000-0000-7000-8010-000000000001";
const char Periode[] = "00000000-0000-7000-8000-000000002026";

void Remplir(TKvPgDataBase &db, int APositions, int AClients, int ATournee, int AVisites, int ADocuments) {
    db.ExecuteDirect(
        QStringLiteral(
            "select set_config('velmor.codeperiode', '%1', false);"
            "insert into catfacture (id, categorie, typex) values "
            "('00000000-0000-7000-8003-000000000001', 'Factures', 1);"
            // Clients spread over some 80 km around Algiers.
            "insert into client (id, typex, codeclient, raisonsociale, ville, gpslatitude, gpslongitude) "
            "select ('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, 1, 'C' || lpad(g::text, 6, "
            "'0'), "
            "'Client ' || g, (array['Alger','Blida','Boumerdès','Tipaza','Médéa'])[1 + g % 5], "
            "36.45 + 0.4 * ((g * 7919) % 1000) / 1000.0, 2.7 + 0.8 * ((g * 104729) % 1000) / 1000.0 "
            "from generate_series(1, %2) g;"
            "insert into prospecvente (id, iduser_id, nom) values ('00000000-0000-7000-8011-000000000001', "
            "'00000000-0000-7000-8012-000000000001', 'Tournée');"
            "insert into listeprospecvente (iduser_id, codeprospec_id, codecli_id, nordre) "
            "select '00000000-0000-7000-8012-000000000001', '00000000-0000-7000-8011-000000000001', "
            "('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, g from generate_series(1, %3) g;"
            "insert into sessioncontrol (id, iduser_id, codeperiode_id, nocession, codeprospec_id) values "
            "('%4', '00000000-0000-7000-8012-000000000001', '%1', 'S1', "
            "'00000000-0000-7000-8011-000000000001');")
            .arg(QLatin1String(Periode))
            .arg(AClients)
            .arg(ATournee)
            .arg(QLatin1String(Session)));
    db.ExecuteDirect(
        QStringLiteral(
            // A winding road, one position every few seconds.
            "insert into localisation (idcession_id, latitude, longitude, dateposition, precis) "
            "select '%1', 36.5 + 0.25 * sin(g / 3000.0) + 0.02 * sin(g / 97.0), "
            "2.8 + 0.6 * g / %2 + 0.02 * cos(g / 131.0), timestamp '2026-03-01 07:00' + g * interval '1 "
            "second', "
            "case when g % 10 = 0 then 150 else g % 90 end from generate_series(1, %2) g;"
            "insert into visitecli (idcession_id, codecli_id, gpslatitude, gpslongitude, datecreation, "
            "nature) "
            "select '%1', ('00000000-0000-7000-8004-' || lpad((1 + g % %3)::text, 12, '0'))::uuid, "
            "36.45 + 0.4 * ((g * 31) % 1000) / 1000.0, 2.7 + 0.8 * ((g * 17) % 1000) / 1000.0, "
            "timestamp '2026-03-01 08:00' + g * interval '20 second', 'Visite ' || g "
            "from generate_series(1, %4) g;"
            "insert into facture (typex, codecat_id, numfact, datefact, codecli_id, codeperiode_id, "
            "idcession_id, "
            "ttc, montantpaye, datecreation) "
            "select 1, '00000000-0000-7000-8003-000000000001', 'FV-' || lpad(g::text, 6, '0'), '2026-03-01', "
            "('00000000-0000-7000-8004-' || lpad((1 + g % %5)::text, 12, '0'))::uuid, '%6', '%1', "
            "1000 + g % 5000, g % 1000, timestamptz '2026-03-01 08:00' + g * interval '1 second' "
            "from generate_series(1, %7) g;"
            "analyze localisation; analyze visitecli; analyze facture; analyze client; analyze "
            "listeprospecvente;")
            .arg(QLatin1String(Session))
            .arg(APositions)
            .arg(ATournee)
            .arg(AVisites)
            .arg(AClients)
            .arg(QLatin1String(Periode))
            .arg(ADocuments));
}

QString Parametre() {
    return CarteSession::ParametreSession(
        TextToGuid(QString::fromLatin1(Session)),
        QStringLiteral(
            "{\"codeperiode\": \"%1\", \"mag\": null, \"datedeb\": null, \"datefin\": null, \"typedoc\": 1}")
            .arg(QLatin1String(Periode)));
}

double MsPeinture(TCarte *ACarte) {
    QElapsedTimer t;
    t.start();
    WaitForPaint(ACarte);
    return double(t.nsecsElapsed()) / 1e6;
}

int Demo(TKvPgDataBase &db, int APositions) {
    Remplir(db, APositions, 200, 40, 25, 30);
    TCarteSessionControle carte;
    const QStringList taille =
        qEnvironmentVariable("VELMOR_DEMO_SIZE", QStringLiteral("1600x900")).split(u'x');
    carte.resize(taille.value(0).toInt(), taille.value(1).toInt());
    carte.setWindowTitle(QStringLiteral("Carte de la session"));
    carte.show();
    carte.Charger(QUuid(QString::fromLatin1(Session)), Parametre());
    return BoucleDemo();
}

} // namespace

int main(int argc, char **argv) {
    const bool demo = argc > 1 && QByteArray(argv[1]) == "--demo";
    if (!demo && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // a measure, not a window to look at
    QApplication app(argc, argv);
    const QString base = VelmorTest::CreateDossierDatabase(QStringLiteral("bench_carte"));
    bool ok = true;
    int rc = 0;
    {
        auto db = VelmorTest::UserConnection(base); // as the dossier's user
        DatabaseAccessor = [&](bool AFact) { return AFact ? db.get() : nullptr; };
        if (demo) {
            rc = Demo(*db, argc > 2 ? QByteArray(argv[2]).toInt() : 400);
        } else {
            constexpr int kPositions = 50000, kDocuments = 20000;
            std::printf("making a session of %d GPS positions and %d documents...\n", kPositions, kDocuments);
            Remplir(*db, kPositions, 2000, 300, 1000, kDocuments);
            const QString param = Parametre();
            Timing nu, carte;
            int lignes = 0, elements = 0;
            TCarteSessionControle widget;
            widget.resize(1200, 800);
            widget.show();
            WaitForPaint(widget.Carte());
            auto parNu = [&] {
                QElapsedTimer t;
                t.start();
                const double c0 = CpuMs();
                lignes = 0;
                for (const QString &sql : CarteSession::Requetes()) {
                    TKvPgSql q(db.get());
                    q.SQL().SetText(sql);
                    q.Prepare();
                    q.ParamByName(QStringLiteral("param"))->SetAsString(param);
                    q.Execute();
                    lignes += q.RecordCount();
                }
                nu.wall = std::min(nu.wall, double(t.nsecsElapsed()) / 1e6);
                nu.cpu = std::min(nu.cpu, CpuMs() - c0);
                return true;
            };
            auto parCarte = [&] {
                QElapsedTimer t;
                t.start();
                const double c0 = CpuMs();
                widget.Charger(QUuid(QString::fromLatin1(Session)), param);
                WaitForPaint(widget.Carte(), false);
                carte.wall = std::min(carte.wall, double(t.nsecsElapsed()) / 1e6);
                carte.cpu = std::min(carte.cpu, CpuMs() - c0);
                elements = widget.Carte()->Elements().Nombre();
                return true;
            };
            EnAlternance(3, parNu, parCarte);
            if (elements <= 0 || elements > lignes) {
                std::fprintf(stderr, "the map shows %d elements for %d rows\n", elements, lignes);
                ok = false;
            }
            Timing lecture;
            for (int round = 0; round < 3; ++round) {
                QElapsedTimer t;
                t.start();
                const double c0 = CpuMs();
                const auto e = CarteSession::Elements(TextToGuid(QString::fromLatin1(Session)), param);
                lecture.wall = std::min(lecture.wall, double(t.nsecsElapsed()) / 1e6);
                lecture.cpu = std::min(lecture.cpu, CpuMs() - c0);
            }
            std::printf("session map, %d rows, %d elements:\n", lignes, elements);
            std::printf("  elements read and built            %9.1f ms (%.1f cpu)\n", lecture.wall,
                        lecture.cpu);
            const double ratio = carte.wall / nu.wall;
            std::printf("  bare four statements               %9.1f ms (%.1f cpu)\n", nu.wall, nu.cpu);
            std::printf("  map read, built and painted        %9.1f ms (%.1f cpu)\n", carte.wall, carte.cpu);
            std::printf("  time ratio map / bare              %9.3f   (target <= 1.3: %s)\n", ratio,
                        ratio <= 1.3 ? "met" : "MISSED");
            ok = ok && ratio <= 1.3;
            // Painting alone: the thinned track is kept per level, so a repaint at the same level
            // reuses it; the first paint at a level thins it.
            TCarte *c = widget.Carte();
            std::printf("  one paint at the fitted level %-2d   %9.1f ms\n", c->Vue().Zoom(), MsPeinture(c));
            c->Vue().SetZoom(WebMercator::ZoomMax);
            std::printf("  first paint at level %-2d            %9.1f ms\n", c->Vue().Zoom(), MsPeinture(c));
            std::printf("  next paint at level %-2d             %9.1f ms\n", c->Vue().Zoom(), MsPeinture(c));
        }
        DatabaseAccessor = nullptr;
    }
    VelmorTest::DropDatabase(base);
    VelmorTest::DropTestRoles();
    return demo ? rc : (ok ? 0 : 1);
}
