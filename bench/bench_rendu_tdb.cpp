// The dashboard renderer's own overhead, in one run, best of 5 rounds, the sides alternating:
// 60 indicator cards on 20 distinct requests (three measures of one source each) computed and
// drawn, against the same 20 calls of the engine alone. The engine is the real one (its queue,
// three workers, outcomes delivered on the main thread) on connections that answer canned
// results, so what differs is the renderer: keys, cache, shared requests, filling the cards and
// laying them out. While either side waits, only the engine's outcomes are delivered: the paint
// of the cards, the same for any way of filling them, is timed apart after the renderer's side
// and printed. Target: the renderer's wall time within one frame (16 ms); its ratio to the engine
// alone is printed for information. Fails when a card does not show the value its result holds.
//
// With --demo DATABASE [CODE] it shows the cards of a dashboard of a dossier holding the demo rows
// (sql/load dossier DATABASE --demo; DIRECTION by default, VENTES the other model) over the year
// of 15 November 2026, for a look (VELMOR_DEMO_MS, 60 s by default). Charts and tables show their
// state line only. Needs the private cluster's variables (scripts/pg-local env DIR).

#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "dashboards/definition/TdbConfig.h"
#include "dashboards/render/TdbRendu.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/DateTime.h"
#include "platform/layout/LayoutControl.h"
#include "tests/support/PgTest.h"

#include <QtCore/QDate>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>
#include <cstdio>
#include <thread>

namespace {

constexpr int kRequetesRendu = 20;
constexpr int kCartesParRequete = 3;
// One frame at 60 images a second.
constexpr double kUneImageMs = 16;

const QStringList &NomsColonnesRendu() {
    static const QStringList n = {QStringLiteral("cle"),      QStringLiteral("libelle"),
                                  QStringLiteral("ca"),       QStringLiteral("comparaison"),
                                  QStringLiteral("nb"),       QStringLiteral("nb_comparaison"),
                                  QStringLiteral("marge"),    QStringLiteral("marge_comparaison"),
                                  QStringLiteral("objectif"), QStringLiteral("origine")};
    return n;
}

// The row a source answers for a card: its figures depend on the request, so that every source
// of the bench shows figures of its own.
std::vector<QVariant> CellulesRendu(const QString &AJson) {
    const double base = double(qHash(AJson) % 100000) + 1000;
    return {QStringLiteral("total"),
            QStringLiteral("Total"),
            base,
            base * 0.9,
            base / 100,
            base / 110,
            base * 0.3,
            base * 0.25,
            base * 1.1,
            QStringLiteral("livre")};
}

// A worker connection that answers canned rows, made as the engine makes them.
class TConnexionCanneeRendu final : public ITdbConnexionCalcul {
public:
    TTdbResultatPtr Calculer(const QString &, const QString &AJson, bool) override {
        return std::make_shared<const TTdbResultat>(NomsColonnesRendu(), CellulesRendu(AJson));
    }
    void AnnulerRequete() override {}
    void Fermer() override {}
};

TTdbSource SourceRendu(int i) {
    TTdbSource s;
    s.Code = QStringLiteral("banc%1").arg(i);
    s.Fonction = QStringLiteral("tdb_banc%1").arg(i);
    s.Titre = QStringLiteral("Source %1").arg(i);
    s.Colonnes = LireColonnes(QStringLiteral(
        R"([{"nom":"cle","role":"cle"},{"nom":"libelle"},{"nom":"ca","role":"mesure","format":"montant","plusMieux":true},)"
        R"({"nom":"comparaison","role":"comparaison","format":"montant"},{"nom":"nb","role":"mesure","format":"nombre"},)"
        R"({"nom":"nb_comparaison","role":"comparaison"},{"nom":"marge","role":"mesure","format":"montant"},)"
        R"({"nom":"marge_comparaison","role":"comparaison"},{"nom":"origine","role":"info"}])"));
    LireParametresSource(QStringLiteral(R"({"axes":["mois"],"objectifs":["ca"]})"), s);
    return s;
}

// The bench's catalogue, and calculations started on its engine.
class TServicesBancRendu final : public ITdbServicesRendu {
public:
    explicit TServicesBancRendu(TTdbMoteur &AMoteur) : FMoteur(AMoteur) {
        for (int i = 0; i < kRequetesRendu; ++i)
            Sources << SourceRendu(i);
    }
    bool TrouverSource(const QString &ACode, TTdbSource &ASource) override {
        for (const TTdbSource &s : Sources)
            if (s.Code == ACode) {
                ASource = s;
                return true;
            }
        return false;
    }
    ITdbCalculPtr LancerCalcul(const TTdbSource &ASource, const TTdbParametres &AParams,
                               TTdbFinCalcul AFin) override {
        return Lancer(ASource.Fonction, AParams.VersJson(), std::move(AFin));
    }
    ITdbCalculPtr Lancer(const QString &AFonction, const QString &AJson, TTdbFinCalcul AFin) {
        auto d = std::make_unique<TTdbDemande>();
        d->Fonction = AFonction;
        d->Json = AJson;
        d->Fin = std::move(AFin);
        d->Calcul = std::make_shared<TTdbCalcul>();
        ITdbCalculPtr c = d->Calcul;
        FMoteur.Ajouter(std::move(d));
        return c;
    }
    QList<TTdbSource> Sources;

private:
    TTdbMoteur &FMoteur;
};

// Delivers what the engine's workers posted (their outcomes, queued calls on the application
// object) and nothing else: no paint of the window, no layout.
void LivrerResultats() {
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    std::this_thread::yield();
}

bool AttendAucun(const TTdbRendu &ARendu) {
    for (const auto &e : ARendu.Elements())
        if (e->Calcul)
            return false;
    return true;
}

int Mesurer() {
    TTdbMoteur moteur([] { return std::make_unique<TConnexionCanneeRendu>(); }, QStringLiteral("banc"),
                      RepartiteurApplicationTdb());
    TServicesBancRendu services(moteur);
    QWidget fenetre;
    fenetre.resize(1600, 900);
    auto *layout = new TLayoutControl(&fenetre);
    layout->resize(fenetre.size());
    TTdbRendu rendu(nullptr, layout, &services);
    const QStringList mesures = {QStringLiteral("ca"), QStringLiteral("nb"), QStringLiteral("marge")};
    TTdbLigne ligne;
    for (int i = 0; i < kRequetesRendu; ++i) {
        TLayoutGroup *rangee = layout->Root()->AddLigne(QStringLiteral("Rangee%1").arg(i));
        for (int k = 0; k < kCartesParRequete; ++k) {
            TTdbElement e;
            e.Source = services.Sources[i].Code;
            e.Mesure = mesures[k];
            e.Largeur = 4;
            e.Objectif = k == 0;
            rendu.CreerElement(rangee, e, tcN1);
        }
    }
    TTdbParametres globaux;
    globaux.Periode = tpAnnee;
    fenetre.show();
    QApplication::processEvents();

    // the engine alone: the same 20 requests, their outcomes counted on the main thread
    const QString json = globaux.VersJson();
    auto seul = [&] {
        int recus = 0;
        qint64 lignes = 0;
        for (const TTdbSource &s : services.Sources)
            services.Lancer(s.Fonction, json, [&](TTdbResultatPtr r, const QString &) {
                ++recus;
                lignes += r ? r->NombreLignes() : 0;
            });
        while (recus < kRequetesRendu)
            LivrerResultats();
        return lignes == kRequetesRendu;
    };
    // the renderer: every card asks again, is filled and laid out (painting is left out: it is the
    // same for any way of filling the cards, and is timed apart)
    auto dessine = [&] {
        rendu.ViderCache();
        rendu.CalculerTout(globaux);
        while (!AttendAucun(rendu))
            LivrerResultats();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return true;
    };
    auto reposer = [&] { WaitForPaint(&fenetre); };
    seul();
    dessine();
    reposer(); // warmed up: fonts, styles, the workers' threads
    Timing tSeul, tRendu, tPeinture;
    const bool ok = EnAlternance(
        5,
        [&] {
            bool r = false;
            Chronometrer(tSeul, [&] { r = seul(); });
            reposer();
            return r;
        },
        [&] {
            bool r = false;
            Chronometrer(tRendu, [&] { r = dessine(); });
            Chronometrer(tPeinture, reposer);
            return r;
        });
    // every card shows the value of its own result
    int justes = 0;
    for (const auto &e : rendu.Elements()) {
        const QVariant v =
            CellulesRendu(e->Parametres.VersJson())[std::size_t(NomsColonnesRendu().indexOf(e->Mesure))];
        TTdbColonne c;
        e->Source.Colonne(e->Mesure, c);
        if (e->LblValeur->Caption() == FormaterValeur(c.Format, v) && !e->LblEtat->Visible())
            ++justes;
    }
    // The engine answers canned rows from memory in a fraction of a millisecond, so a ratio to it
    // says nothing of the user's wait: the renderer's own time is judged against one frame.
    const double ratio = tRendu.wall / tSeul.wall;
    std::printf("%d cards on %d requests: engine alone %.2f ms, drawn by the renderer %.2f ms (wall; cpu of "
                "the main thread %.2f / %.2f ms), ratio %.2f (for information)\n",
                int(rendu.Elements().size()), kRequetesRendu, tSeul.wall, tRendu.wall, tSeul.cpu, tRendu.cpu,
                ratio);
    std::printf("  the cards painted after it %.2f ms (cpu %.2f ms, for information)\n", tPeinture.wall,
                tPeinture.cpu);
    std::printf("  the renderer's wait %.2f ms (target <= %.0f ms, one frame): %s\n", tRendu.wall,
                kUneImageMs, tRendu.wall <= kUneImageMs ? "met" : "MISSED");
    bool atteint = ok && tRendu.wall <= kUneImageMs;
    if (justes != int(rendu.Elements().size())) {
        std::printf("FAILED: %d cards of %d show the value of their result\n", justes,
                    int(rendu.Elements().size()));
        atteint = false;
    }
    std::printf(atteint ? "targets met\n" : "TARGETS MISSED\n");
    return atteint ? 0 : 1;
}

// ---- the demo

int Demo(const QString &ABase, const QString &ACode) {
    VelmorTest::ServerParams serveur;
    QString why;
    if (!VelmorTest::Server(serveur, why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 2;
    }
    auto db = Connect(ABase);
    DatabaseAccessor = [d = db.get()](bool AFact) { return AFact ? d : nullptr; };
    TInfoUserDossier *s = InfoUserDossier();
    s->SetDossierDbPath(QStringLiteral("%1:%2/%3").arg(serveur.host).arg(serveur.port).arg(ABase));
    s->SetUsername(serveur.user);
    s->SetMotpasse(QString());
    auto q = TKvPgSql::CreateRead(
        db.get(), QStringLiteral("SELECT config::text FROM tdb_tableau WHERE upper(code) = :code"));
    q->ParamByName(QStringLiteral("code"))
        ->SetAsString(ACode.isEmpty() ? QStringLiteral("DIRECTION") : ACode.toUpper());
    q->Execute();
    if (q->RecordCount() == 0) {
        std::fprintf(stderr, "no dashboard %s in %s\n", qPrintable(ACode), qPrintable(ABase));
        return 2;
    }
    const TTdbConfig config = LireConfig(q->AsString(0, 0));
    int code = 0;
    {
        QWidget fenetre;
        fenetre.setWindowTitle(config.Titre);
        auto *vbox = new QVBoxLayout(&fenetre);
        auto *zone = new QScrollArea(&fenetre);
        zone->setWidgetResizable(true);
        zone->setFrameShape(QFrame::NoFrame);
        vbox->addWidget(zone);
        auto *layout = new TLayoutControl;
        zone->setWidget(layout);
        TTdbRendu rendu(nullptr, layout);
        auto *titre = layout->Root()->AddItem(QStringLiteral("Titre"));
        titre->SetCaption(config.Titre);
        titre->SetLookAndFeel(rendu.CreerLaf(QColor(), 20, true));
        for (int l = 0; l < config.Lignes.size(); ++l) {
            TLayoutGroup *rangee = layout->Root()->AddLigne(QStringLiteral("Rangee%1").arg(l));
            for (int r = 0; r < config.Lignes[l].Elements.size(); ++r)
                if (TTdbElementAffiche *e =
                        rendu.CreerElement(rangee, config.Lignes[l].Elements[r], config.Comparaison)) {
                    e->Ligne = l;
                    e->Rang = r;
                }
        }
        TTdbParametres p;
        p.Periode = tpAnnee;
        p.Comparaison = config.Comparaison;
        p.Reference = DateTime::FromQDate(QDate(2026, 11, 15));
        rendu.CalculerTout(p);
        fenetre.resize(QApplication::primaryScreen() ? QApplication::primaryScreen()->availableSize()
                                                     : QSize(1000, 700));
        fenetre.show();
        code = BoucleDemo();
    }
    LibererMoteurTdb();
    ViderCacheSources();
    DatabaseAccessor = nullptr;
    LibererInfoUserDossier();
    return code;
}

} // namespace

int main(int argc, char **argv) {
    const bool demo = argc > 2 && QByteArray(argv[1]) == "--demo";
    if (!demo && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // a measure, not a window to look at
    QApplication app(argc, argv);
    if (demo)
        return Demo(QString::fromLocal8Bit(argv[2]), argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
    return Mesurer();
}
