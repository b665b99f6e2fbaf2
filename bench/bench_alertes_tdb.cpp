// The home page's alerts, in one run, best of 3 rounds, the sides alternating: 200 flagged cards
// of a dossier with 20,000 sales documents read from tdb_alertes(), prepared, computed through the
// real engine (its queue, three workers on their own connections) and coloured, against the same
// 200 source calls through the engine alone. Target: wall time <= 1.3 x. Fails when the alerts
// differ from what the calls' own results give.
//
// With --demo DATABASE [objectifs|accueil] it shows, on a dossier holding the demo rows
// (sql/load dossier DATABASE --demo), the objectives window, or the home page with the alerts'
// widget (when the connected role is a user of the dossier whose group's home page has it), for a
// look (VELMOR_DEMO_MS, 60 s by default). Needs the private cluster's variables
// (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "dashboards/alerts/TdbAlertes.h"
#include "dashboards/editors/ListeObjectifs.h"
#include "dashboards/render/TdbIndicateur.h"
#include "dashboards/render/TdbRendu.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "platform/layout/LayoutControl.h"
#include "shell/accueil/Accueil.h"
#include "tests/support/PgTest.h"

#include <QtCore/QSet>
#include <QtWidgets/QApplication>
#include <cstdio>

namespace {

constexpr int kCartesAlertes = 200;
constexpr int kDocumentsAlertes = 20000;

const QStringList RemplissageAlertes = {
    QStringLiteral(
        "INSERT INTO magazin (id, nom) SELECT ('0190bbbb-0036-7000-8001-' || lpad(m::text, 12, '0'))::uuid, "
        "'Magasin ' || m FROM generate_series(1, 4) m;"
        "INSERT INTO client (id, codeclient, raisonsociale, typex, iscommercial) "
        "SELECT ('0190bbbb-0036-7000-8002-' || lpad(c::text, 12, '0'))::uuid, 'V' || c, 'Vendeur ' || c, 7, "
        "true "
        "FROM generate_series(1, 3) c;"
        "INSERT INTO catfacture (id, categorie, typex) VALUES ('0190bbbb-0036-7000-8003-000000000001', "
        "'Ventes', 1);"),
    // two years of sales up to today, every store and salesman
    QStringLiteral("INSERT INTO facture (id, typex, codecat_id, datefact, mag_id, commercial_id, montantht, "
                   "designation) "
                   "SELECT uuidv7(), 1, '0190bbbb-0036-7000-8003-000000000001', "
                   "current_date - (n % 730) + interval '10 hours', "
                   "('0190bbbb-0036-7000-8001-' || lpad((1 + n % 4)::text, 12, '0'))::uuid, "
                   "('0190bbbb-0036-7000-8002-' || lpad((1 + n % 3)::text, 12, '0'))::uuid, 1000 + (n * "
                   "7919) % 90000, 'Banc' "
                   "FROM generate_series(1, %1) n;")
        .arg(kDocumentsAlertes),
    QStringLiteral("INSERT INTO tdb_objectif (source, mesure, annee, mois, objectif) "
                   "SELECT 'ventes', 'ca', extract(year FROM current_date)::integer, m, 2500000 "
                   "FROM generate_series(1, 12) m;"),
    // one dashboard of 200 flagged cards, four a row: turnover, documents and average basket over
    // five periods, thresholds around the figures so that some signal, some with the objective
    QStringLiteral(
        "INSERT INTO tdb_tableau (id, code, titre, config) "
        "SELECT '0190bbbb-0036-7000-8010-000000000001', 'BANC-ALERTES', 'Banc des alertes', "
        "jsonb_build_object('filtres', jsonb_build_object('periode', 'annee', 'comparaison', 'n-1'), "
        "'lignes', (SELECT jsonb_agg(jsonb_build_object('elements', x.e) ORDER BY x.r) FROM ("
        "  SELECT (i - 1) / 4 AS r, jsonb_agg(jsonb_build_object("
        "    'type', 'kpi', 'titre', 'Carte ' || i, 'source', 'ventes', 'alerte', true, 'largeur', 3,"
        "    'mesure', CASE WHEN i % 7 = 0 THEN 'ca' ELSE (ARRAY['ca', 'nb_documents', 'panier'])[1 + i % 3] "
        "END,"
        "    'periode', (ARRAY['mois-en-cours', 'mois-precedent', 'trimestre', 'annee', '12-mois-glissants'])"
        "               [1 + i % 5],"
        "    'objectif', i % 7 = 0,"
        "    'seuils', CASE WHEN i % 7 = 0 THEN NULL ELSE jsonb_build_object("
        "        'vert', (ARRAY[5000000, 400, 60000])[1 + i % 3] * (1 + i % 4),"
        "        'orange', (ARRAY[2000000, 150, 40000])[1 + i % 3] * (1 + i % 4)) END)"
        "  ORDER BY i) AS e"
        "  FROM generate_series(1, %1) i GROUP BY 1) x))")
        .arg(kCartesAlertes),
};

// The session the engine's workers connect as: the bench's database on the private cluster.
void SessionAlertes(const QString &ABase) {
    VelmorTest::ServerParams serveur;
    QString why;
    VelmorTest::Server(serveur, why);
    TInfoUserDossier *s = InfoUserDossier();
    s->SetDossierDbPath(QStringLiteral("%1:%2/%3").arg(serveur.host).arg(serveur.port).arg(ABase));
    s->SetUsername(serveur.user);
    s->SetMotpasse(QString());
}

// The alert line a card gives for its own result, empty when it signals nothing.
QString LigneAttendue(const TCarteAlerte &ACarte, const TTdbResultatPtr &AResultat) {
    if (!AResultat || AResultat->NombreLignes() == 0)
        return QString();
    const QVariant valeur = AResultat->Valeur(0, ACarte.Mesure.Nom);
    const QVariant objectif =
        ACarte.AvecObjectif ? AResultat->Valeur(0, QStringLiteral("objectif")) : QVariant();
    double ratio = 0;
    const TTdbCouleur c = CouleurIndicateur(ACarte.Element, ACarte.Mesure.PlusMieux, ACarte.AvecObjectif,
                                            valeur, objectif, ratio);
    if (c != tcoOrange && c != tcoRouge)
        return QString();
    return ACarte.Element.Titre + QLatin1Char('|') + FormaterValeur(ACarte.Mesure.Format, valeur);
}

int MesurerAlertes(TKvPgDataBase &ADb) {
    SessionAlertes(ADb.DatabaseName());
    // The cards as the alerts prepare them, for the engine alone to compute the same calls.
    QList<TCarteAlerte> cartes;
    {
        auto q = TKvPgSql::CreateRead(&ADb, QStringLiteral("SELECT tdb_id, titre, filtres, element FROM "
                                                           "public.tdb_alertes()"));
        q->Execute();
        for (int i = 0; i < q->RecordCount(); ++i) {
            TCarteAlerte c;
            QString raison;
            if (PreparerCarte(q->AsUuid(0, i), q->AsString(1, i), q->AsJsonb(2, i), q->AsJsonb(3, i), c,
                              raison))
                cartes << c;
        }
        q->Close();
    }
    if (cartes.size() != kCartesAlertes) {
        std::printf("FAILED: %d cards prepared of %d\n", int(cartes.size()), kCartesAlertes);
        return 1;
    }
    QSet<QString> attendues;
    auto seul = [&] {
        int recus = 0;
        QSet<QString> lignes;
        for (const TCarteAlerte &c : cartes)
            LancerCalcul(c.Source, c.Parametres, [&recus, &lignes, c](TTdbResultatPtr r, const QString &) {
                ++recus;
                const QString l = LigneAttendue(c, r);
                if (!l.isEmpty())
                    lignes << l;
            });
        while (recus < kCartesAlertes)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (attendues.isEmpty())
            attendues = lignes;
        return lignes == attendues;
    };
    QList<TTdbAlerte> publiees;
    auto alertes = [&] {
        ExpirerAlertes();
        TTdbEtatAlertes etat = teaRien;
        publiees = LireAlertes(etat);
        while (etat != teaCalculees) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            publiees = LireAlertes(etat);
        }
        QSet<QString> lignes;
        for (const TTdbAlerte &a : publiees)
            lignes << a.Titre + QLatin1Char('|') + a.Valeur;
        return NombreCartesSignalees() == kCartesAlertes && lignes == attendues;
    };
    // warmed up: the workers' connections, the catalogue, the server's caches
    seul();
    alertes();
    Timing tSeul, tAlertes;
    const bool ok = EnAlternance(
        3,
        [&] {
            bool r = false;
            Chronometrer(tSeul, [&] { r = seul(); });
            return r;
        },
        [&] {
            bool r = false;
            Chronometrer(tAlertes, [&] { r = alertes(); });
            return r;
        });
    const double ratio = tAlertes.wall / tSeul.wall;
    std::printf("%d flagged cards over %d sales documents, %d alerts: engine alone %.1f ms, alerts computed "
                "%.1f ms (wall; cpu of the main thread %.1f / %.1f ms), ratio %.2f (target <= 1.3)\n",
                kCartesAlertes, kDocumentsAlertes, int(attendues.size()), tSeul.wall, tAlertes.wall,
                tSeul.cpu, tAlertes.cpu, ratio);
    if (!ok)
        std::printf("FAILED: the alerts differ from what the cards' results give\n");
    const bool atteint = ok && ratio <= 1.3;
    std::printf(atteint ? "targets met\n" : "TARGETS MISSED\n");
    LibererMoteurTdb();
    OublierAlertes();
    return atteint ? 0 : 1;
}

int DemoAlertes(const QString &ABase, const QString &AQuoi) {
    SessionAlertes(ABase);
    if (AQuoi.compare(QStringLiteral("accueil"), Qt::CaseInsensitive) == 0)
        return MontrerDemo(ABase, true, [] {
            TTdbEtatAlertes etat = teaRien;
            LireAlertes(etat); // started now, shown as soon as computed
            return Formes().execute(FormeClasseOf<TFoKvAccueil>());
        });
    return MontrerDemo(
        ABase, false, [] { return static_cast<TFoBase *>(OuvrirListeObjectifs()); }, false);
}

} // namespace

int main(int argc, char **argv) {
    const int code = ExecuterBanc(argc, argv, DemoAlertes, QStringLiteral("bench_alertes_tdb"), false,
                                  MesurerAlertes, RemplissageAlertes);
    LibererMoteurTdb();
    return code;
}
