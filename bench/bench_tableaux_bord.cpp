// The dashboard engine at realistic sizes, in one run, best of 3 rounds, the sides alternating:
// - converting a result of 200,000 rows and 10 columns into the engine's typed rows, against
//   reading the same cells with the statement's typed readers. Target: processor time <= 1.3 x.
// - 300 requests of a trivial source through the engine (three workers, outcomes delivered on the
//   main thread), against the same 300 calls spread over three bare client-library connections on
//   three threads. Target: wall time <= 1.2 x.
// Fails when the two sides of a comparison read different values. Needs the private cluster's
// variables (scripts/pg-local env DIR); makes a dossier database of its own and drops it.

#include "bench/BenchSupport.h"
#include "dashboards/engine/TdbMoteur.h"
#include "data/KvPgLib.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/DateTime.h"
#include "platform/Guid.h"
#include "tests/support/PgTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

constexpr int kLignes = 200000;
constexpr int kRequetes = 300;

const char *const SqlResultat =
    "SELECT i AS entier, i::bigint * 100000 AS grand, i * 0.5::float8 AS reel, (i % 1000)::numeric / 8 AS "
    "montant, "
    "'article ' || i AS texte, date '2026-01-01' + i % 365 AS jour, "
    "timestamp '2026-01-01 08:00' + i * interval '1 minute' AS horodatage, "
    "md5(i::text)::uuid AS id, i % 2 = 0 AS pair, jsonb_build_object('n', i) AS doc "
    "FROM generate_series(1, 200000) i";

// What the typed readers give for every cell, summed so that nothing is optimised away.
struct TLectureTdb {
    double nombres = 0;
    qint64 textes = 0;
    qint64 vrais = 0;
};

// The typed readers' values of every cell, kept as a consumer keeps them (one vector per column
// in the reader's type), and their sums.
struct TLuTdb {
    std::vector<int32_t> entiers;
    std::vector<int64_t> grands;
    std::vector<double> reels, montants, jours, horodatages;
    std::vector<QString> textes, docs;
    std::vector<TGUID> ids;
    std::vector<bool> pairs;
};

TLectureTdb LireTypes(TKvPgSql &q, TLuTdb &lu) {
    const std::size_t n = std::size_t(q.RecordCount());
    lu = TLuTdb();
    lu.entiers.resize(n);
    lu.grands.resize(n);
    lu.reels.resize(n);
    lu.montants.resize(n);
    lu.jours.resize(n);
    lu.horodatages.resize(n);
    lu.textes.resize(n);
    lu.docs.resize(n);
    lu.ids.resize(n);
    lu.pairs.resize(n);
    TLectureTdb l;
    for (int r = 0; r < q.RecordCount(); ++r) {
        const std::size_t i = std::size_t(r);
        lu.entiers[i] = q.AsInt32(0, r);
        lu.grands[i] = q.AsInt64(1, r);
        lu.reels[i] = q.AsFloat64(2, r);
        lu.montants[i] = q.AsNumeric(3, r);
        lu.textes[i] = q.AsString(4, r);
        lu.jours[i] = q.AsDate(5, r);
        lu.horodatages[i] = q.AsDateTime(6, r);
        lu.ids[i] = q.AsUuid(7, r);
        lu.pairs[i] = q.AsBoolean(8, r);
        lu.docs[i] = q.AsJsonb(9, r);
        l.nombres += lu.entiers[i] + double(lu.grands[i]) + lu.reels[i] + lu.montants[i] + lu.jours[i] +
                     lu.horodatages[i];
        l.textes += lu.textes[i].size() + lu.ids[i].D1 % 7 + lu.docs[i].size();
        l.vrais += lu.pairs[i] ? 1 : 0;
    }
    return l;
}

TLectureTdb LireResultat(const TTdbResultat &R) {
    TLectureTdb l;
    for (int r = 0; r < R.NombreLignes(); ++r) {
        l.nombres += R.Valeur(r, 0).toInt() + double(R.Valeur(r, 1).toLongLong()) +
                     R.Valeur(r, 2).toDouble() + R.Valeur(r, 3).toDouble();
        l.textes += R.Valeur(r, 4).toString().size();
        l.nombres += DateTime::FromQDate(R.Valeur(r, 5).toDate()) +
                     DateTime::FromQDateTime(R.Valeur(r, 6).toDateTime());
        l.textes += TextToGuid(R.Valeur(r, 7).toString()).D1 % 7;
        l.vrais += R.Valeur(r, 8).toBool() ? 1 : 0;
        l.textes += R.Valeur(r, 9).toString().size();
    }
    return l;
}

bool MemeLecture(const TLectureTdb &a, const TLectureTdb &b) {
    return std::abs(a.nombres - b.nombres) <= 1e-6 * std::abs(a.nombres) && a.textes == b.textes &&
           a.vrais == b.vrais;
}

// Three bare connections on three threads share the calls; the checksum of what they read.
qint64 AppelsNus(const QByteArray &AConnexion, std::vector<PGconn *> &AConnexions) {
    std::atomic<int> suivant{0};
    std::atomic<qint64> somme{0};
    std::vector<std::thread> fils;
    for (PGconn *c : AConnexions)
        fils.emplace_back([&, c] {
            const char *valeurs[1] = {"{\"n\":3}"};
            while (suivant.fetch_add(1) < kRequetes) {
                PGresult *res = Pq.PQexecParams(c, "SELECT * FROM public.tdb_banc(CAST($1 AS jsonb))", 1,
                                                nullptr, valeurs, nullptr, nullptr, 1);
                if (Pq.PQresultStatus(res) == PGRES_TUPLES_OK)
                    somme += Pq.PQntuples(res);
                Pq.PQclear(res);
            }
        });
    for (auto &f : fils)
        f.join();
    Q_UNUSED(AConnexion);
    return somme.load();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    VelmorTest::ServerParams serveur;
    QString why;
    if (!VelmorTest::Server(serveur, why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 2;
    }
    const QString base = VelmorTest::CreateDossierDatabase(QStringLiteral("bench_tdb"));
    VelmorTest::DropOwnTemplateOutsideTests();
    bool atteint = true;
    {
        auto db = VelmorTest::UserConnection(base); // as the dossier's user
        Connect(base)->ExecuteDirect(               // the bench's own source, made as the dossier's owner
            QStringLiteral("CREATE FUNCTION public.tdb_banc(p jsonb) RETURNS TABLE (cle text, n integer) "
                           "LANGUAGE sql STABLE AS $$ SELECT 'total', (p ->> 'n')::integer $$"));

        // ---- conversion of a large result
        auto q = TKvPgSql::CreateRead(db.get(), QString::fromLatin1(SqlResultat));
        q->Execute();
        Timing lecture, conversion;
        TLectureTdb attendu, obtenu;
        const bool memes = EnAlternance(
            3,
            [&] {
                TLuTdb lu;
                Chronometrer(lecture, [&] { attendu = LireTypes(*q, lu); });
                return true;
            },
            [&] {
                TTdbResultatPtr r;
                Chronometrer(conversion, [&] { r = ResultatDepuisRequete(*q); });
                obtenu = LireResultat(*r);
                return r->NombreLignes() == kLignes;
            });
        const double ratio1 = conversion.cpu / lecture.cpu;
        std::printf(
            "result of %d rows x 10 columns: typed readers %.0f ms, engine rows %.0f ms (cpu), ratio %.2f "
            "(target <= 1.3)\n",
            kLignes, lecture.cpu, conversion.cpu, ratio1);
        if (!memes || !MemeLecture(attendu, obtenu)) {
            std::printf("FAILED: the engine's rows differ from what the readers read\n");
            atteint = false;
        }
        atteint = ratio1 <= 1.3 && atteint;
        q.reset();

        // ---- requests through the engine
        TInfoUserDossier *s = InfoUserDossier();
        s->SetDossierDbPath(QStringLiteral("%1:%2/%3").arg(serveur.host).arg(serveur.port).arg(base));
        s->SetUsername(serveur.user);
        s->SetMotpasse(QString());
        TTdbMoteur moteur(s->DossierDbPath(), QStringLiteral("banc"), RepartiteurApplicationTdb());
        auto lancer = [&](int ANombre, qint64 &ASomme) {
            int recus = 0;
            for (int i = 0; i < ANombre; ++i) {
                auto d = std::make_unique<TTdbDemande>();
                d->Fonction = QStringLiteral("tdb_banc");
                d->Json = QStringLiteral("{\"n\":3}");
                d->Calcul = std::make_shared<TTdbCalcul>();
                d->Fin = [&](TTdbResultatPtr r, const QString &) {
                    ++recus;
                    if (r)
                        ASomme += r->NombreLignes();
                };
                moteur.Ajouter(std::move(d));
            }
            while (recus < ANombre)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        };
        qint64 chauffe = 0;
        lancer(60, chauffe); // every worker connected before the rounds

        const QByteArray chaine = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 application_name=banc")
                                      .arg(serveur.host)
                                      .arg(serveur.port)
                                      .arg(serveur.user, base)
                                      .toUtf8();
        std::vector<PGconn *> nues;
        for (int i = 0; i < 3; ++i)
            nues.push_back(Pq.PQconnectdb(chaine.constData()));
        Timing nu, engin;
        qint64 sommeNue = 0, sommeMoteur = 0;
        const bool ok = EnAlternance(
            3,
            [&] {
                qint64 x = 0;
                Chronometrer(nu, [&] { x = AppelsNus(chaine, nues); });
                sommeNue = x;
                return x == kRequetes;
            },
            [&] {
                qint64 x = 0;
                Chronometrer(engin, [&] { lancer(kRequetes, x); });
                sommeMoteur = x;
                return x == kRequetes;
            });
        for (PGconn *c : nues)
            Pq.PQfinish(c);
        const double ratio2 = engin.wall / nu.wall;
        std::printf(
            "%d requests of a trivial source: three bare connections %.1f ms, engine %.1f ms (wall), ratio "
            "%.2f (target <= 1.2)\n",
            kRequetes, nu.wall, engin.wall, ratio2);
        if (!ok || sommeNue != sommeMoteur) {
            std::printf("FAILED: the engine answered %lld rows, the bare connections %lld\n",
                        qlonglong(sommeMoteur), qlonglong(sommeNue));
            atteint = false;
        }
        atteint = ratio2 <= 1.2 && atteint;
    }
    LibererInfoUserDossier();
    VelmorTest::DropDatabase(base);
    VelmorTest::DropTestRoles();
    std::printf(atteint ? "targets met\n" : "TARGETS MISSED\n");
    return atteint ? 0 : 1;
}
