// The session control window loading a session as the controller opens it (header, the active
// "Documents" tab, the thirteen totals), against the bare run of the same statements: the
// session's information, the documents and the totals. Best of 3 rounds over a session with
// 20,000 documents (a tenth of them charges, a twentieth client payments, each sale with its
// stock exit and account movement) and 50,000 GPS positions, the side that starts alternating from
// one round to the next; the bench fails when the window shows another number of documents than
// the bare statement read. Target: time ratio <= 1.3. The map of
// the same size of session is measured by bench_carte.
// Needs the private cluster's variables (scripts/pg-local env DIR).
// With --demo [fiche] it shows the window (or the session's record) on a smaller session for a
// look, 1600 × 900 (780 × 400) unless VELMOR_DEMO_SIZE=WxH says otherwise (VELMOR_DEMO_MS, 60 s by
// default).

#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgSql.h"
#include "framework/FoBase.h"
#include "kit/Kv7PgSqlGridView.h"
#include "partners/ControleSession.h"
#include "partners/FicheSessionControle.h"
#include "partners/SessionControleRegles.h"
#include "platform/grid/GridDataController.h"
#include "tests/support/PgTest.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Both ids are fixed so that the rows Remplir writes and the parameters built later name the same
// session and the same period.
const char Session[] = "00000000-0000-7000-8010-000000000001";
const char Periode[] = "00000000-0000-7000-8000-000000002026";

// Runs two batches: the surroundings of one session (period, seller, three categories, 500
// clients), then its positions and documents. Only periodeclotures is emptied first; the other
// inserts count on a database that Remplir has not filled yet.
void Remplir(TKvPgDataBase &db, int APositions, int ADocuments) {
    // The last argument of set_config is false, so the period stays set for the whole connection
    // and not just for the current transaction; what runs later on db sees it.
    db.ExecuteDirect(
        QStringLiteral(
            "select set_config('velmor.codeperiode', '%1', false);"
            "delete from periodeclotures;"
            "insert into periodeclotures (id, nom, datedeb, datefin, actif) values "
            "('%1', 'Exercice 2026', '2026-01-01', '2026-12-31', true);"
            "insert into utilisateurs (id, username, nom, actif) values "
            "('00000000-0000-7000-8012-000000000001', 'VENDEUR', 'Vendeur', true);"
            "insert into catfacture (id, categorie, typex) values "
            "('00000000-0000-7000-8003-000000000001', 'Factures', 1),"
            "('00000000-0000-7000-8003-000000000013', 'Règlements', 13),"
            "('00000000-0000-7000-8003-000000000015', 'Charges', 15);"
            "insert into client (id, typex, codeclient, raisonsociale, ville) "
            "select ('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, 1, 'C' || lpad(g::text, 6, "
            "'0'), 'Client ' || g, 'Blida' from generate_series(1, 500) g;"
            "insert into sessioncontrol (id, iduser_id, codeperiode_id, nocession, utilisateur_id, datedeb) "
            "values ('%2', '00000000-0000-7000-8012-000000000001', '%1', 'S1', "
            "'00000000-0000-7000-8012-000000000001', '2026-03-01 07:00');")
            .arg(QLatin1String(Periode), QLatin1String(Session)));
    // Document g is a charge when g ends in 0, a payment when g % 20 is 1, otherwise a sale. With
    // 20,000 documents that makes 2,000, 1,000 and 17,000. Document 22 is a sale to client 23 of
    // 1022, 22 of it paid, with one line of quantity 2 and a movement of -2. The where of the
    // lines must mirror the case above it, or charges and payments would get lines too. In this
    // text the modulo signs need the space after them: QString::arg would take %10 for a place
    // marker.
    db.ExecuteDirect(
        QStringLiteral(
            "insert into localisation (idcession_id, latitude, longitude, dateposition, precis) "
            "select '%1', 36.5 + 0.001 * g / 100.0, 2.8 + 0.001 * g / 50.0, "
            "timestamp '2026-03-01 07:00' + g * interval '1 second', g % 90 from generate_series(1, %2) g;"
            "insert into facture (id, typex, codecat_id, numfact, datefact, codecli_id, codeperiode_id, "
            "idcession_id, ttc, montantpaye) "
            "select ('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, "
            "case when g % 10 = 0 then 15 when g % 20 = 1 then 13 else 1 end, "
            "('00000000-0000-7000-8003-0000000000' || case when g % 10 = 0 then '15' when g % 20 = 1 then "
            "'13' "
            "else '01' end)::uuid, 'D-' || lpad(g::text, 6, '0'), '2026-03-01', "
            "('00000000-0000-7000-8004-' || lpad((1 + g % 500)::text, 12, '0'))::uuid, '%3', '%1', "
            "1000 + g % 5000, g % 1000 from generate_series(1, %4) g;"
            "insert into listfacture (id, typex, codefact_id, codeperiode_id, quantite) "
            "select ('00000000-0000-7000-8006-' || lpad(g::text, 12, '0'))::uuid, 1, "
            "('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, '%3', 1 + g % 7 "
            "from generate_series(1, %4) g where g % 10 <> 0 and g % 20 <> 1;"
            "insert into mvtstockart (codeperiode_id, codelistfact_id, quantite, prixunit, coutunit) "
            "select '%3', l.id, -l.quantite, 120, 80 from listfacture l where l.id::text like "
            "'00000000-0000-7000-8006%';"
            "analyze;")
            .arg(QLatin1String(Session))
            .arg(APositions)
            .arg(QLatin1String(Periode))
            .arg(ADocuments));
}

// Hands back the frame, and the window through AFenetre, because callers need both: the window to
// size and show, the frame to reload and count. The window is not shown here. The cast is
// unchecked, so it holds only while this window's frame really is a TFrKvControleSession.
TFrKvControleSession *Ouvrir(TFoKvControleSession *&AFenetre) {
    TControleSessionInfoParams p;
    p.SetId(TextToGuid(QString::fromLatin1(Session)));
    p.Exploration = true;
    AFenetre = TFoBase::Create<TFoKvControleSession>(nullptr, &p, false,
                                                     InfoParamsClassOf<TControleSessionInfoParams>());
    return static_cast<TFrKvControleSession *>(AFenetre->GetFrame());
}

// AFiche: the session's record rather than the control window.
int Demo(TKvPgDataBase &db, bool AFiche) {
    // 60 documents give 6 charges, 3 payments and 51 sales; the 400 positions, one second apart,
    // run from 07:00:01 to 07:06:40.
    Remplir(db, 400, 60);
    TFoBase *fenetre = nullptr;
    if (AFiche) {
        TFicheSessionControleInfoParams p;
        p.SetId(TextToGuid(QString::fromLatin1(Session)));
        fenetre = TFoBase::Create<TFoKvFicheSessionControle>(
            nullptr, &p, false, InfoParamsClassOf<TFicheSessionControleInfoParams>());
    } else {
        // Ouvrir takes a reference to a pointer of the exact window type, which the TFoBase
        // pointer cannot bind to, hence this second variable.
        TFoKvControleSession *controle = nullptr;
        Ouvrir(controle);
        fenetre = controle;
    }
    const QStringList taille = qEnvironmentVariable("VELMOR_DEMO_SIZE", AFiche ? QStringLiteral("780x400")
                                                                               : QStringLiteral("1600x900"))
                                   .split(u'x');
    // A missing or unreadable part reads as 0: "1600" alone asks for a height of 0.
    fenetre->resize(taille.value(0).toInt(), taille.value(1).toInt());
    fenetre->show();
    const int rc = BoucleDemo();
    fenetre->deleteLater();
    QCoreApplication::processEvents();
    return rc;
}

} // namespace

int main(int argc, char **argv) {
    const bool demo = argc > 1 && QByteArray(argv[1]) == "--demo";
    // Qt picks its platform while QApplication is being built, so the variable has to be set
    // before that. A value already in the environment is kept.
    if (!demo && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // a measure, not a window to look at
    QApplication app(argc, argv);
    const QString base = VelmorTest::CreateDossierDatabase(QStringLiteral("bench_controle"));
    bool ok = true;
    int rc = 0;
    {
        // The connection belongs to this block and closes at its end, before the database is
        // dropped: PostgreSQL refuses a plain drop while a session is still connected.
        auto db = VelmorTest::UserConnection(base); // as the dossier's user
        // The lambda refers to the local db, so it must be in place before a window opens and be
        // taken away before db goes. A call with AFact false gets null.
        DatabaseAccessor = [&](bool AFact) { return AFact ? db.get() : nullptr; };
        if (demo) {
            rc = Demo(*db, argc > 2 && QByteArray(argv[2]) == "fiche");
        } else {
            constexpr int kPositions = 50000, kDocuments = 20000;
            std::printf("making a session of %d GPS positions and %d documents...\n", kPositions, kDocuments);
            Remplir(*db, kPositions, kDocuments);
            const TGUID session = TextToGuid(QString::fromLatin1(Session));
            SessionControle::TFiltresSession f;
            f.Session = session;
            f.CodePeriode = TextToGuid(QString::fromLatin1(Periode));
            // One parameter text serves both bare statements, the documents and the totals.
            const QString param = SessionControle::ParametreSession(f, SessionControle::TypeDocuments);
            TFoKvControleSession *fenetre = nullptr;
            // Opening and the first paint happen before any clock starts, so the window's side
            // times a reload and not the making of the window.
            TFrKvControleSession *frame = Ouvrir(fenetre);
            fenetre->resize(1400, 800);
            fenetre->show();
            WaitForPaint(fenetre);
            Timing nu, charge;
            int lignes = 0, documents = 0, documentsNus = 0;
            // Prepared once, as the window's grid and statements keep theirs.
            std::vector<std::unique_ptr<TKvPgSql>> nus;
            // The order matters: parNu takes its document count from the first statement, which
            // must remain SqlDocuments.
            for (const QString &sql : {SessionControle::SqlDocuments(), SessionControle::SqlTotaux()}) {
                nus.push_back(std::make_unique<TKvPgSql>(db.get()));
                nus.back()->SQL().SetText(sql);
                nus.back()->Prepare();
            }
            auto parNu = [&] {
                QElapsedTimer t;
                t.start();
                const double c0 = CpuMs();
                // Reset at each round, so the printed total is the rows of one round, documents
                // and totals together, and not the sum of three.
                lignes = 0;
                (void)SessionControle::LireInfoSession(session);
                for (auto &q : nus) {
                    q->ParamByName(QStringLiteral("param"))->SetAsString(param);
                    q->Execute();
                    lignes += q->RecordCount();
                }
                // Nanoseconds become milliseconds, 42,500,000 giving 42.5. Wall and processor
                // minimums are kept apart and may come from different rounds.
                nu.wall = std::min(nu.wall, double(t.nsecsElapsed()) / 1e6);
                nu.cpu = std::min(nu.cpu, CpuMs() - c0);
                documentsNus = nus.front()->RecordCount();
                return true;
            };
            auto parFenetre = [&] {
                QElapsedTimer t;
                t.start();
                const double c0 = CpuMs();
                frame->Actualiser(TGUID::Empty());
                // The wait is inside the clock, so the painting counts in the window's time.
                WaitForPaint(fenetre, false);
                charge.wall = std::min(charge.wall, double(t.nsecsElapsed()) / 1e6);
                charge.cpu = std::min(charge.cpu, CpuMs() - c0);
                // Counts the records held by the grid's controller, not the rows visible on
                // screen, which makes it comparable with the bare count.
                documents = frame->view()->DataController()->RecordCount();
                return true;
            };
            EnAlternance(3, parNu, parFenetre);
            // Without the test for zero, an empty session would pass, both sides agreeing on 0. A
            // mismatch still lets the timings print.
            if (documents != documentsNus || documents == 0) {
                std::fprintf(stderr, "the window shows %d documents, the bare statement read %d\n", documents,
                             documentsNus);
                ok = false;
            }
            std::printf("session control, %d documents shown, %d rows read bare:\n", documents, lignes);
            // Only wall time is judged: 65 ms against 50 ms gives 1.3, which still meets the
            // target.
            const double ratio = charge.wall / nu.wall;
            std::printf("  bare statements (header, documents, totals) %9.1f ms (%.1f cpu)\n", nu.wall,
                        nu.cpu);
            std::printf("  window load (header, tab, totals, painted)  %9.1f ms (%.1f cpu)\n", charge.wall,
                        charge.cpu);
            std::printf("  time ratio window / bare                    %9.3f   (target <= 1.3: %s)\n", ratio,
                        ratio <= 1.3 ? "met" : "MISSED");
            ok = ok && ratio <= 1.3;
            fenetre->deleteLater();
            QCoreApplication::processEvents();
        }
        // Cleared while db still exists, since the lambda holds a reference to it.
        DatabaseAccessor = nullptr;
    }
    VelmorTest::DropDatabase(base);
    // Roles go after the database, as PostgreSQL will not drop a role that still owns objects or
    // holds rights in one.
    VelmorTest::DropTestRoles();
    // A demo returns its own loop's code; a measure returns 1 for a wrong count or a missed
    // target.
    return demo ? rc : (ok ? 0 : 1);
}
