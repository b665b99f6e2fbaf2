// The dashboard window over a dossier of 1,000,000 sales documents: a dashboard of 8 elements on
// 4 distinct requests (two cards of one request, a chart and a table by month, a chart and a table
// of the first clients, a chart and a table by store), from Recalculer to every element drawn,
// against the same 4 requests through the engine alone (its queue, its workers on the dossier,
// the outcomes received on the main thread), the two sides taking turns, best of 5. The same 4
// source calls run bare on three raw libpq connections in parallel are timed in every round
// beside, for information and for each call's own time. Targets: the window's wait <= 1.2 x the
// engine's, and each bare call under 1 s. Fails when the figures the window shows or the engine
// received differ from the bare calls'.
//
// With --demo DATABASE [CODE] it shows the window on a dashboard of a dossier holding the demo rows
// (sql/load dossier DATABASE --demo; DIRECTION by default) at the size of the screen, for a look
// (VELMOR_DEMO_MS, 60 s by default).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "dashboards/render/TdbRendu.h"
#include "dashboards/windows/FoTableauBord.h"
#include "dashboards/windows/FrTableauBord.h"
#include "data/KvPgLib.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/layout/LayoutControl.h"
#include "tests/support/PgTest.h"

#include <QtCore/QHash>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

namespace {

constexpr int kDocuments = 1000000;
constexpr int kClients = 20000;
const char *const IdTableauBanc = "00000000-0000-7000-8009-000000000001";

// One exercise, one sales category, three stores, the clients and two years of documents; the
// history journal of their creation, which no dashboard reads, is left out.
QStringList RemplissageFenetreTdb() {
    const QString carte =
        QStringLiteral(R"({"type": "kpi", "source": "ventes", "mesure": "%1", "largeur": 3})");
    const QString visuel = QStringLiteral(
        R"({"type": "%1", "source": "ventes", "axe": "%2", "top": %3, "forme": "%4", "largeur": 6})");
    const QString config =
        QStringLiteral(R"({"version": 1, "filtres": {"periode": "annee", "comparaison": "n-1"},
            "rafraichissement": {"minutes": 0, "surModification": false}, "lignes": [
            {"elements": [%1, %2]}, {"elements": [%3, %4]}, {"elements": [%5, %6]}, {"elements": [%7, %8]}]})")
            .arg(carte.arg(QStringLiteral("ca")), carte.arg(QStringLiteral("nb_documents")),
                 visuel.arg(QStringLiteral("graphique"), QStringLiteral("mois"), QStringLiteral("0"),
                            QStringLiteral("barres")),
                 visuel.arg(QStringLiteral("tableau"), QStringLiteral("mois"), QStringLiteral("0"),
                            QStringLiteral("barres")),
                 visuel.arg(QStringLiteral("graphique"), QStringLiteral("client"), QStringLiteral("10"),
                            QStringLiteral("barres-horizontales")),
                 visuel.arg(QStringLiteral("tableau"), QStringLiteral("client"), QStringLiteral("10"),
                            QStringLiteral("barres-horizontales")),
                 visuel.arg(QStringLiteral("graphique"), QStringLiteral("magasin"), QStringLiteral("0"),
                            QStringLiteral("anneau")),
                 visuel.arg(QStringLiteral("tableau"), QStringLiteral("magasin"), QStringLiteral("0"),
                            QStringLiteral("anneau")));
    return {
        QStringLiteral(
            "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
            "('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', "
            "true, "
            "false);"
            "insert into magazin (id, nom) values ('00000000-0000-7000-8001-000000000001', 'Central'), "
            "('00000000-0000-7000-8001-000000000002', 'Oran'), ('00000000-0000-7000-8001-000000000003', "
            "'Annaba');"
            "insert into catfacture (id, categorie, typex) values "
            "('00000000-0000-7000-8003-000000000001', 'Facture de vente', 1);"
            "insert into catclient (id, categorie, typex) values ('00000000-0000-7000-8008-000000000001', "
            "'Clients', 1);"
            "insert into client (id, typex, codeclient, raisonsociale, codecat_id, ville) "
            "select ('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, 1, 'C' || g, 'Client ' || "
            "g, "
            "'00000000-0000-7000-8008-000000000001', 'Blida' from generate_series(1, %1) g;"
            "insert into tdb_tableau (id, code, titre, config) values ('%2', 'BANC', 'Banc', '%3');")
            .arg(kClients)
            .arg(QLatin1String(IdTableauBanc), config),
        QStringLiteral(
            "alter table facture disable trigger facture_journal_i;"
            "insert into facture (typex, codecat_id, numfact, datefact, codecli_id, mag_id, montantht, "
            "tva, ttc, montantpaye, designation, codeperiode_id) "
            "select 1, '00000000-0000-7000-8003-000000000001'::uuid, 'FV' || lpad(g::text, 7, '0'), "
            "current_date - (g % 700) * interval '1 day', "
            "('00000000-0000-7000-8004-' || lpad((1 + g % %2)::text, 12, '0'))::uuid, "
            "('00000000-0000-7000-8001-00000000000' || (1 + g % 3))::uuid, g % 10000, (g % 10000) * 0.19, "
            "(g % 10000) * 1.19, 0, 'Document ' || g, '00000000-0000-7000-8000-000000002026' "
            "from generate_series(1, %1) g;"
            "alter table facture enable trigger facture_journal_i; analyze client;")
            .arg(kDocuments)
            .arg(kClients),
        // what the server's autovacuum does soon after such a load: the visibility map lets the
        // dashboards read their totals from the index alone
        QStringLiteral("vacuum (analyze) facture")};
}

// The session the engine's workers connect with: the bench's dossier on the private cluster.
void SessionBanc(const QString &ABase) {
    VelmorTest::ServerParams serveur;
    QString why;
    VelmorTest::Server(serveur, why);
    TInfoUserDossier *s = InfoUserDossier();
    s->SetDossierDbPath(QStringLiteral("%1:%2/%3").arg(serveur.host).arg(serveur.port).arg(ABase));
    s->SetUsername(serveur.user);
    s->SetMotpasse(QString());
}

bool EnAttenteBanc(const TFrKvTableauBord &AFrame) {
    for (const auto &e : AFrame.Rendu()->Elements())
        if (e->Calcul)
            return true;
    return false;
}

// A distinct request of the window: its function, its JSON, and the sum of its first measure.
struct TRequeteBanc {
    QString Fonction;
    QByteArray Json;
    int Lignes = 0;
    double Somme = 0;
};

double SommeMesure(const TTdbResultat &R, const QString &AMesure, int &ALignes) {
    const int col = R.IndexColonne(AMesure);
    double s = 0;
    ALignes = R.NombreLignes();
    for (int i = 0; i < R.NombreLignes(); ++i)
        s += R.Nombre(i, col);
    return s;
}

// The bare calls shared by three connections on three threads; each call's time kept in AParAppel.
void AppelsNusFenetre(std::vector<PGconn *> &AConnexions, std::vector<TRequeteBanc> &ARequetes,
                      std::vector<double> &AParAppel, std::vector<TRequeteBanc> &ALus) {
    std::atomic<int> suivant{0};
    std::vector<std::thread> fils;
    ALus = ARequetes;
    AParAppel.assign(ARequetes.size(), 0);
    for (PGconn *c : AConnexions)
        fils.emplace_back([&, c] {
            for (int i = suivant.fetch_add(1); i < int(ARequetes.size()); i = suivant.fetch_add(1)) {
                QElapsedTimer t;
                t.start();
                const QByteArray sql =
                    "SELECT * FROM public." + ARequetes[size_t(i)].Fonction.toUtf8() + "(CAST($1 AS jsonb))";
                const char *valeurs[1] = {ARequetes[size_t(i)].Json.constData()};
                PGresult *res = Pq.PQexecParams(c, sql.constData(), 1, nullptr, valeurs, nullptr, nullptr, 0);
                ALus[size_t(i)].Lignes = -1;
                if (Pq.PQresultStatus(res) == PGRES_TUPLES_OK) {
                    const int col = Pq.PQfnumber(res, "ca");
                    ALus[size_t(i)].Lignes = Pq.PQntuples(res);
                    double s = 0;
                    for (int r = 0; col >= 0 && r < Pq.PQntuples(res); ++r)
                        s += std::atof(Pq.PQgetvalue(res, r, col));
                    ALus[size_t(i)].Somme = s;
                }
                Pq.PQclear(res);
                AParAppel[size_t(i)] = double(t.nsecsElapsed()) / 1e6;
            }
        });
    for (auto &f : fils)
        f.join();
}

// The distinct requests of the window sent to the engine alone, as the renderer sends them, their
// outcomes waited for on the main thread; what each read is kept in ALus, in the same order.
bool AppelsMoteur(const std::vector<std::pair<TTdbSource, TTdbParametres>> &ARequetes,
                  std::vector<TRequeteBanc> &ALus) {
    ALus.assign(ARequetes.size(), TRequeteBanc{});
    int recus = 0;
    bool erreur = false;
    std::vector<ITdbCalculPtr> calculs;
    for (size_t i = 0; i < ARequetes.size(); ++i)
        calculs.push_back(LancerCalcul(
            ARequetes[i].first, ARequetes[i].second, [&, i](TTdbResultatPtr R, const QString &AErreur) {
                ++recus;
                if (!R || !AErreur.isEmpty()) {
                    std::printf("the engine answered: %s\n", qPrintable(AErreur));
                    erreur = true;
                    return;
                }
                ALus[i].Somme = SommeMesure(*R, QStringLiteral("ca"), ALus[i].Lignes);
            }));
    // waits without spinning, so that the CPU time is the main thread's own, as the window's
    while (recus < int(ARequetes.size()))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return !erreur;
}

// Whether the rows and the first measure's sum of what two ways read agree, request by request;
// the differences are printed under AQui.
int Ecarts(const char *AQui, const std::vector<TRequeteBanc> &ANus, const std::vector<TRequeteBanc> &ALus) {
    int ecarts = 0;
    for (size_t i = 0; i < ANus.size(); ++i)
        if (ANus[i].Lignes != ALus[i].Lignes ||
            std::abs(ANus[i].Somme - ALus[i].Somme) > 0.005 * std::max(1.0, std::abs(ALus[i].Somme))) {
            std::printf("  request %zu: the bare call read %d rows (sum %.2f), %s %d rows (sum %.2f)\n",
                        i + 1, ANus[i].Lignes, ANus[i].Somme, AQui, ALus[i].Lignes, ALus[i].Somme);
            ++ecarts;
        }
    return ecarts;
}

int MesurerFenetre(TKvPgDataBase &ADb) {
    SessionBanc(ADb.DatabaseName());
    VelmorTest::ServerParams serveur;
    QString why;
    VelmorTest::Server(serveur, why);
    int code = 0;
    {
        TTdbInfoParams info;
        TGUID id;
        TryTextToGuid(QLatin1String(IdTableauBanc), id);
        info.SetId(id);
        QPointer<TFoKvTableauBord> w =
            TFoBase::Create<TFoKvTableauBord>(nullptr, &info, false, InfoParamsClassOf<TTdbInfoParams>());
        w->resize(1600, 900);
        TFrKvTableauBord *f = w->FrameTableau();
        while (EnAttenteBanc(*f)) // the first calculation connects the workers
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (f->Rendu()->Elements().size() != 8) {
            std::printf("FAILED: %d elements drawn of 8\n", int(f->Rendu()->Elements().size()));
            return 1;
        }
        // The distinct requests as the renderer made them, with the figures it received.
        std::vector<TRequeteBanc> requetes;
        std::vector<std::pair<TTdbSource, TTdbParametres>> demandes;
        QHash<QString, int> index;
        for (const auto &e : f->Rendu()->Elements()) {
            const QString cle = TTdbRendu::CleCalcul(e->Source, e->Parametres);
            if (index.contains(cle))
                continue;
            index.insert(cle, int(requetes.size()));
            TRequeteBanc r;
            r.Fonction = e->Source.Fonction;
            r.Json = e->Parametres.VersJson().toUtf8();
            if (TTdbResultatPtr R = f->Rendu()->ResultatElement(e.get()))
                r.Somme = SommeMesure(*R, QStringLiteral("ca"), r.Lignes);
            requetes.push_back(r);
            demandes.emplace_back(e->Source, e->Parametres);
        }
        if (requetes.size() != 4) {
            std::printf("FAILED: %d distinct requests of 4\n", int(requetes.size()));
            return 1;
        }
        const QByteArray chaine = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 application_name=banc")
                                      .arg(serveur.host)
                                      .arg(serveur.port)
                                      .arg(serveur.user, ADb.DatabaseName())
                                      .toUtf8();
        std::vector<PGconn *> nues;
        for (int i = 0; i < 3; ++i)
            nues.push_back(Pq.PQconnectdb(chaine.constData()));
        Timing nu, moteur, fenetre;
        std::vector<double> parAppel, meilleursAppels(requetes.size(), 1e300);
        std::vector<TRequeteBanc> lus, parMoteur;
        // The bare calls open every round, off both sides' clocks, so each side follows them as
        // often as it follows the other.
        const auto nus = [&] {
            Chronometrer(nu, [&] { AppelsNusFenetre(nues, requetes, parAppel, lus); });
            for (size_t i = 0; i < parAppel.size(); ++i)
                meilleursAppels[i] = std::min(meilleursAppels[i], parAppel[i]);
        };
        int tour = 0;
        const bool ok = EnAlternance(
            5,
            [&] {
                if (tour++ % 2 == 0)
                    nus();
                bool r = false;
                Chronometrer(moteur, [&] { r = AppelsMoteur(demandes, parMoteur); });
                return r;
            },
            [&] {
                if (tour++ % 2 == 0)
                    nus();
                Chronometrer(fenetre, [&] {
                    f->Recalculer(true);
                    // waits for the results without spinning, so that the CPU time is the window's
                    while (EnAttenteBanc(*f))
                        QCoreApplication::processEvents(QEventLoop::AllEvents |
                                                        QEventLoop::WaitForMoreEvents);
                    WaitForPaint(f->LayoutBase());
                });
                return true;
            });
        for (PGconn *c : nues)
            Pq.PQfinish(c);
        // what the window shows now, and what the engine received, against what the bare calls read
        std::vector<TRequeteBanc> montres(requetes.size());
        for (size_t i = 0; i < requetes.size(); ++i)
            for (const auto &x : f->Rendu()->Elements())
                if (index.value(TTdbRendu::CleCalcul(x->Source, x->Parametres)) == int(i))
                    if (TTdbResultatPtr R = f->Rendu()->ResultatElement(x.get()))
                        montres[i].Somme = SommeMesure(*R, QStringLiteral("ca"), montres[i].Lignes);
        const int ecarts = Ecarts("the window", lus, montres) + Ecarts("the engine", lus, parMoteur);
        const double ratio = fenetre.wall / moteur.wall;
        std::printf("Dashboard of 8 elements on 4 requests over %d documents (best of 5, machine shared):\n",
                    kDocuments);
        for (size_t i = 0; i < requetes.size(); ++i)
            std::printf("  bare call %zu (%s, %d rows): %.1f ms\n", i + 1, requetes[i].Json.constData(),
                        lus[i].Lignes, meilleursAppels[i]);
        std::printf("  three bare connections %.1f ms (for information)\n", nu.wall);
        std::printf("  the engine alone, 4 requests to their outcomes %.1f ms (main thread CPU %.1f ms)\n",
                    moteur.wall, moteur.cpu);
        std::printf("  the window from Recalculer to drawn %.1f ms (main thread CPU %.1f ms)\n", fenetre.wall,
                    fenetre.cpu);
        std::printf("  the window's wait / the engine's %.2f (target <= 1.2: %s)\n", ratio,
                    ratio <= 1.2 ? "met" : "MISSED");
        if (!ok || ecarts > 0) {
            std::printf("FAILED: %d figures that differ from the bare calls\n", ecarts);
            code = 1;
        }
        for (double t : meilleursAppels)
            if (t >= 1000) {
                std::printf("MISSED: a bare call takes %.0f ms (target under 1 s)\n", t);
                code = code ? code : 2;
            }
        if (ratio > 1.2) {
            std::printf("MISSED: ratio %.2f\n", ratio);
            code = code ? code : 2;
        }
        delete w.data();
    }
    LibererMoteurTdb();
    ViderCacheSources();
    LibererInfoUserDossier();
    return code;
}

int DemoFenetre(const QString &ABase, const QString &ACode) {
    SessionBanc(ABase);
    int code = 0;
    {
        const TDossierBanc dossier(ABase, true);
        auto q = TKvPgSql::CreateRead(&dossier.Db(),
                                      QStringLiteral("SELECT id FROM tdb_tableau WHERE upper(code) = :code"));
        q->ParamByName(QStringLiteral("code"))
            ->SetAsString(ACode.isEmpty() ? QStringLiteral("DIRECTION") : ACode.toUpper());
        q->Execute();
        if (q->RecordCount() == 0) {
            std::fprintf(stderr, "no dashboard %s in %s\n", qPrintable(ACode), qPrintable(ABase));
            return 2;
        }
        const TGUID id = q->AsUuid(0, 0);
        q->Close();
        TTdbInfoParams info;
        info.SetId(id);
        QPointer<TFoKvTableauBord> w =
            TFoBase::Create<TFoKvTableauBord>(nullptr, &info, false, InfoParamsClassOf<TTdbInfoParams>());
        w->resize(QApplication::primaryScreen() ? QApplication::primaryScreen()->availableSize()
                                                : QSize(1000, 700));
        w->show();
        code = BoucleDemo();
        delete w.data();
    }
    LibererMoteurTdb();
    ViderCacheSources();
    LibererInfoUserDossier();
    return code;
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(argc, argv, DemoFenetre, QStringLiteral("velmor_banc_fenetre_tdb"), true,
                        MesurerFenetre, RemplissageFenetreTdb());
}
