#pragma once
// What the list benchmarks share: their main, the dossier a measure or a demo works in, the demo
// window, the bare call of the list's statement, opening a list window to its first
// painted page, and the report of the two.

#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvGroupRights.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgResultCells.h"
#include "data/KvPgRowStore.h"
#include "data/KvPgSql.h"
#include "framework/FoBase.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"
#include "tests/support/PgTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The dossier a benchmark or a demo works in while it lives: connected, handed to the program as
// its dossier database, with every right when AAdministrateur. A measure works as the dossier's
// test user (AUtilisateur: its provisioned role, as a user of the program works); a demo of a
// dossier given by name connects as the superuser, leaving that dossier's users as they are.
class TDossierBanc {
public:
    explicit TDossierBanc(const QString &ABase, bool AAdministrateur, bool AUtilisateur = false)
        : FDb(AUtilisateur ? VelmorTest::UserConnection(ABase) : Connect(ABase)) {
        DatabaseAccessor = [db = FDb.get()](bool AFact) { return AFact ? db : nullptr; };
        if (AAdministrateur)
            SessionRights::SetAdministrator();
    }
    ~TDossierBanc() { DatabaseAccessor = nullptr; }
    TDossierBanc(const TDossierBanc &) = delete;
    TDossierBanc &operator=(const TDossierBanc &) = delete;
    TKvPgDataBase &Db() const { return *FDb; }

private:
    std::unique_ptr<TKvPgDataBase> FDb;
};

// A demo of a benchmark: the dossier database holding the demo rows, and what to show.
using TDemoBanc = std::function<int(const QString &ABase, const QString &AQuoi)>;

// What makes a filled dossier stale: every function, trigger, index and column of the dossier
// server it was filled on, as the server itself describes them.
inline QString EmpreinteServeur(TKvPgDataBase &ADb) {
    TKvPgSql q(&ADb);
    q.SQL().SetText(QStringLiteral(
        "SELECT md5(coalesce((SELECT string_agg(pg_get_functiondef(p.oid), '' ORDER BY "
        "p.oid::regprocedure::text) "
        "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND p.prokind IN ('f', 'p')), '') "
        "|| coalesce((SELECT string_agg(pg_get_triggerdef(t.oid), '' ORDER BY t.tgrelid::regclass::text, "
        "t.tgname) "
        "FROM pg_trigger t WHERE NOT t.tgisinternal), '') "
        "|| coalesce((SELECT string_agg(indexdef, '' ORDER BY indexdef) FROM pg_indexes "
        "WHERE schemaname NOT IN ('pg_catalog', 'information_schema')), '') "
        "|| coalesce((SELECT string_agg(table_schema || table_name || column_name || data_type, '' "
        "ORDER BY table_schema, table_name, ordinal_position) FROM information_schema.columns "
        "WHERE table_schema NOT IN ('pg_catalog', 'information_schema')), ''))"));
    q.Execute();
    return PgCellVariant(q.ResultHandle(), 0, 0).toString();
}

// Whether a database of that name exists on the bench's server.
inline bool BaseExiste(const QString &ANom) {
    auto db = VelmorTest::Connection(QStringLiteral("postgres"));
    TKvPgSql q(db.get());
    q.SQL().SetText(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = :nom"));
    q.Prepare();
    q.ParamByName(QStringLiteral("nom"))->SetAsString(ANom);
    q.Execute();
    return PgCellVariant(q.ResultHandle(), 0, 0).toInt() > 0;
}

// Copies the database ASource as ANom, trying again while the server says another session still
// uses the source.
inline void CopierBase(const QString &ASource, const QString &ANom) {
    for (int essai = 0;; ++essai) {
        try {
            VelmorTest::AdminExec(
                QStringLiteral("postgres"),
                QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\"").arg(ANom, ASource));
            return;
        } catch (const EKvPostgreSQLError &e) {
            if (essai >= 50 || e.Kind() != TKvPgErrorKind::ObjectInUse)
                throw;
            QThread::msleep(100);
        }
    }
}

// A new dossier database ANom filled by the statements ARemplissage, answered by name. With
// VELMOR_BANC_MODELES set, the filled dossier is kept as a template between runs (a million
// documents take minutes to make, seconds to copy): named after the bench, its statements and the
// dossier server they ran on, so a change to either fills a new one (the stale one is dropped).
inline QString DossierRempli(const QString &ANom, const QStringList &ARemplissage) {
    const QString base = VelmorTest::CreateDossierDatabase(ANom);
    const bool garder = !qEnvironmentVariableIsEmpty("VELMOR_BANC_MODELES");
    QString modele;
    if (garder) {
        auto db = VelmorTest::Connection(base);
        const QByteArray cle = (EmpreinteServeur(*db) + ARemplissage.join(QChar(0))).toUtf8();
        modele = QStringLiteral("velmor_banc_%1_%2")
                     .arg(ANom.toLower(),
                          QString::fromLatin1(
                              QCryptographicHash::hash(cle, QCryptographicHash::Md5).toHex().left(12)));
        if (BaseExiste(modele)) {
            db.reset();
            VelmorTest::DropDatabase(base);
            std::printf("dossier copied from the kept template %s\n", qPrintable(modele));
            CopierBase(modele, base);
            VelmorTest::EnsureTestUser(base); // the kept one holds the user of the run that filled it
            return base;
        }
    }
    std::printf("filling the dossier...\n");
    {
        auto db = VelmorTest::Connection(base);
        for (const QString &sql : ARemplissage)
            db->ExecuteDirect(sql);
    }
    if (garder) {
        auto admin = VelmorTest::Connection(QStringLiteral("postgres"));
        TKvPgSql q(admin.get());
        q.SQL().SetText(
            QStringLiteral("SELECT datname FROM pg_database WHERE starts_with(datname, :prefixe)"));
        q.Prepare();
        q.ParamByName(QStringLiteral("prefixe"))
            ->SetAsString(QStringLiteral("velmor_banc_%1_").arg(ANom.toLower()));
        q.Execute();
        for (int r = 0; r < PgResultRowCount(q.ResultHandle()); ++r)
            VelmorTest::DropDatabase(PgCellVariant(q.ResultHandle(), r, 0).toString());
        CopierBase(base, modele);
        std::printf("filled dossier kept as the template %s\n", qPrintable(modele));
    }
    return base;
}

// The whole of a list benchmark's main. "--demo DATABASE [WHAT]" runs ADemo, when the benchmark
// has one. Otherwise AMesure runs, offscreen, in a new dossier database ANom (see TDossierBanc)
// filled first by the statements ARemplissage (see DossierRempli) and dropped afterwards.
// Answers the exit code of the one that ran.
inline int ExecuterBanc(int argc, char **argv, const TDemoBanc &ADemo, const QString &ANom,
                        bool AAdministrateur, const std::function<int(TKvPgDataBase &)> &AMesure,
                        const QStringList &ARemplissage = {}) {
    const bool demo = ADemo && argc > 2 && QByteArray(argv[1]) == "--demo";
    if (!demo && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // a measure, not a window to look at
    QApplication app(argc, argv);
    if (demo)
        return ADemo(QString::fromLocal8Bit(argv[2]), argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
    const QString base =
        ARemplissage.isEmpty() ? VelmorTest::CreateDossierDatabase(ANom) : DossierRempli(ANom, ARemplissage);
    int code = 0;
    {
        const TDossierBanc dossier(base, AAdministrateur, true);
        code = AMesure(dossier.Db());
    }
    VelmorTest::DropDatabase(base);
    VelmorTest::DropTestRoles();
    return code;
}

// Shows, on the dossier ABase holding the demo rows, the window AOuvrir makes, at the size of the
// screen when AEcran, for a look (VELMOR_DEMO_MS, 60 s by default); AMontree acts on it once shown.
inline int MontrerDemo(const QString &ABase, bool AAdministrateur, const std::function<TFoBase *()> &AOuvrir,
                       bool AEcran = true, const std::function<void(TFoBase *)> &AMontree = {}) {
    const TDossierBanc dossier(ABase, AAdministrateur);
    // The window frees itself when it closes.
    QPointer<TFoBase> w = AOuvrir();
    if (AEcran)
        w->resize(QApplication::primaryScreen() ? QApplication::primaryScreen()->availableSize()
                                                : QSize(1000, 700));
    w->show();
    if (AMontree)
        AMontree(w);
    const int code = BoucleDemo();
    delete w.data();
    return code;
}

// What a bare call read, for the window to be checked against: its row count and every cell of
// a spread of its rows (the first, the last and some between).
struct TAppelNu {
    int Lignes = 0;
    std::vector<std::pair<int, std::vector<QVariant>>> Echantillon;
};

// With ACouture, the two rows on each side of where a grid's first page ends are sampled too (a
// list whose first page is read apart from its rest).
inline TAppelNu EchantillonDe(const TKvPgSql &AQ, bool ACouture = false) {
    TAppelNu nu;
    const PGresult *res = AQ.ResultHandle();
    nu.Lignes = PgResultRowCount(res);
    if (nu.Lignes == 0)
        return nu;
    std::vector<int> rangs;
    for (int k = 0; k <= 8; ++k)
        rangs.push_back(int(int64_t(nu.Lignes - 1) * k / 8));
    if (ACouture)
        for (const int r : {TKv7PgSqlGridView::PremierePage - 1, TKv7PgSqlGridView::PremierePage})
            if (r < nu.Lignes)
                rangs.push_back(r);
    std::sort(rangs.begin(), rangs.end());
    rangs.erase(std::unique(rangs.begin(), rangs.end()), rangs.end());
    for (const int r : rangs) {
        std::vector<QVariant> cells;
        for (int c = 0; c < PgResultColumnCount(res); ++c)
            cells.push_back(PgCellVariant(res, r, c));
        nu.Echantillon.emplace_back(r, std::move(cells));
    }
    return nu;
}

// The differences a list benchmark found between a window and its bare call: one makes it fail.
inline int &EcartsListes() {
    static int n = 0;
    return n;
}
// How long the windows closed while their list filled took to close (MesurerPremierePage with
// APageSeule): what a user who closes a long list before its end waits for.
inline Timing &FermetureEnCours() {
    static Timing t;
    return t;
}
// The row store of the last list measured: its bytes and those of its values.
inline std::pair<size_t, size_t> &MemoireGrille() {
    static std::pair<size_t, size_t> m;
    return m;
}

// The statement of a list, prepared on ADb with its parameters set by AParams (on the clock of
// the two bare measures below).
inline void PreparerAppel(std::optional<TKvPgSql> &AQ, TKvPgDataBase &ADb, const QString &ASql,
                          const std::function<void(TKvPgSql &)> &AParams) {
    AQ.emplace(&ADb);
    AQ->SQL().SetText(ASql);
    AQ->Prepare();
    if (AParams)
        AParams(*AQ);
}

// The bare call of a list's statement: ASql prepared, its parameters set by AParams, executed;
// its time kept in ATemps when it beats the earlier rounds (the rows are freed after), and what
// it read in ANu when given (see EchantillonDe for ACouture). Answers the rows read.
inline int MesurerAppelNu(TKvPgDataBase &ADb, const QString &ASql, Timing &ATemps,
                          const std::function<void(TKvPgSql &)> &AParams = {}, TAppelNu *ANu = nullptr,
                          bool ACouture = false) {
    std::optional<TKvPgSql> q;
    Chronometrer(ATemps, [&] {
        PreparerAppel(q, ADb, ASql, AParams);
        q->Execute();
    });
    if (ANu)
        *ANu = EchantillonDe(*q, ACouture);
    return q->RecordCount();
}

// The bare read of a list's first page: the same statement read forward, its first APage rows,
// the rest cancelled (what a grid needs before it can paint). Answers the rows read.
inline int MesurerPremieresLignesNues(TKvPgDataBase &ADb, const QString &ASql, Timing &ATemps,
                                      const std::function<void(TKvPgSql &)> &AParams = {}, int APage = 200) {
    int lues = 0;
    std::optional<TKvPgSql> q;
    Chronometrer(ATemps, [&] {
        PreparerAppel(q, ADb, ASql, AParams);
        q->SetForwardOnly(true);
        q->Execute();
        TKvPgRowStore lignes;
        q->ReadInto(lignes, APage, true);
        lues = lignes.RowCount();
    });
    q->Close();
    return lues;
}

// Makes the list window Fo on AParams, unshown, and hands its frame to ALire: what the window
// runs, as it makes it.
template <class Fo, class Fr, class P> void LireListe(P &AParams, const std::function<void(Fr *)> &ALire) {
    std::unique_ptr<TFoBase> w(TFoBase::Create<Fo>(nullptr, &AParams, false, InfoParamsClassOf<P>()));
    ALire(static_cast<Fr *>(w->GetFrame()));
}

// The parameter the window Fo made on AParams sends, as it makes it: AParametre of the window's
// own parameters.
template <class Fo, class P, class F> QString ParametreDeFenetre(P &AParams, F &&AParametre) {
    std::unique_ptr<TFoBase> w(TFoBase::Create<Fo>(nullptr, &AParams, false, InfoParamsClassOf<P>()));
    return AParametre(*static_cast<const P *>(w->GetInfoParams()));
}

// The statement of the list window Fo on AParams, as its grid holds it.
template <class Fo, class Fr, class P> QString SqlDeListe(P &AParams) {
    QString sql;
    LireListe<Fo, Fr, P>(AParams, [&sql](Fr *f) { sql = f->view()->GetSQL().join(QStringLiteral("\r\n")); });
    return sql;
}

// Opens the list window Fo on AParams, shown at 1200x800, until its grid has painted its first
// page with its rows (a list that fills when the server answers shows first without them), then
// until every row is in; keeps the best times in ATemps (first page) and ATout (whole list, when
// given). The window must show the bare call's rows: ALignes of them and, with ANu, the same
// cells; a difference is printed and counted (EcartsListes). Hands the frame to AApres, every row
// in, before the window closes (what a benchmark reads from the open list). With APageSeule the
// window closes once its first page is painted, as a user closes a list still filling: it must
// then show the first page's rows (the smaller of ALignes and the page) and, with ANu, the
// sampled cells among them.
template <class Fo, class Fr, class P>
void MesurerPremierePage(P &AParams, Timing &ATemps, int ALignes,
                         const std::function<void(Fr *)> &AApres = {}, const TAppelNu *ANu = nullptr,
                         Timing *ATout = nullptr, bool APageSeule = false) {
    std::unique_ptr<TFoBase> w;
    Fr *f = nullptr;
    QElapsedTimer t;
    t.start();
    const double c0 = CpuMs();
    w.reset(TFoBase::Create<Fo>(nullptr, &AParams, false, InfoParamsClassOf<P>()));
    w->resize(1200, 800);
    w->show();
    f = static_cast<Fr *>(w->GetFrame());
    // What the clock says now replaces a time it beats.
    const auto garder = [&t, c0](Timing &ATemps) {
        ATemps.Garder(double(t.nsecsElapsed()) / 1e6, CpuMs() - c0);
    };
    // The sampled cells of the bare call the window holds (its rows below AJusqua) must be equal.
    const auto comparer = [ANu, f](int AJusqua) {
        if (!ANu)
            return;
        const TKvPgRowStore &lignes = f->view()->Lignes();
        for (const auto &[r, cells] : ANu->Echantillon)
            for (int c = 0; r < AJusqua && c < int(cells.size()); ++c) {
                const QVariant v = lignes.Value(r, c);
                if (v.isValid() != cells[size_t(c)].isValid() || v != cells[size_t(c)]) {
                    std::fprintf(stderr, "row %d column %d: the list shows \"%s\", the bare call \"%s\"\n", r,
                                 c, qPrintable(v.toString()), qPrintable(cells[size_t(c)].toString()));
                    ++EcartsListes();
                }
            }
    };
    WaitForPaintWhen(f->view()->Table()->viewport(), [f] { return !f->EnChargement(); });
    garder(ATemps);
    if (APageSeule) {
        const int attendues = std::min(ANu ? ANu->Lignes : ALignes, TKv7PgSqlGridView::PremierePage);
        if (const int montrees = f->view()->DataController()->RecordCount(); montrees < attendues) {
            std::fprintf(stderr, "the first page shows %d rows of %d\n", montrees, attendues);
            ++EcartsListes();
        }
        comparer(attendues);
        Chronometrer(FermetureEnCours(), [&w] { w.reset(); });
        return;
    }
    while (f->view()->EnRemplissage())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    if (ATout)
        garder(*ATout);
    const TKvPgRowStore &lignes = f->view()->Lignes();
    MemoireGrille() = {lignes.MemoryBytes(), lignes.PayloadBytes()};
    const int attendues = ANu ? ANu->Lignes : ALignes;
    const int montrees = f->view()->DataController()->RecordCount();
    if (montrees != attendues) {
        std::fprintf(stderr, "the list shows %d rows, the bare call %d\n", montrees, attendues);
        ++EcartsListes();
    }
    comparer(montrees);
    if (AApres)
        AApres(f);
}

// Prints the bare call's and the window's times and their ratio, the whole list when given and
// the grid's memory against its values; answers whether the ratio is within ACible and the window
// showed what the bare call read.
inline bool RapporterPremierePage(const char *AAppel, const Timing &ANu, const Timing &AListe,
                                  double ACible = 1.3, const Timing *ATout = nullptr,
                                  const Timing *ANuTout = nullptr, double ACibleTout = 1.3) {
    // One measure of the window against its bare side: both times, their ratio against its target.
    // The best round, and the median one beside where the rounds were kept.
    const auto temps = [](const char *ALibelle, const Timing &AT) {
        std::printf("  %-35s %9.1f ms (%.1f cpu", ALibelle, AT.wall, AT.cpu);
        if (AT.Tours.size() > 1)
            std::printf("; median %.1f ms of %zu rounds", AT.Mediane(), AT.Tours.size());
        std::printf(")\n");
    };
    const auto comparer = [&temps](const char *ALibelle, const Timing &AFenetre, const Timing *ABare,
                                   double AC) {
        temps(ALibelle, AFenetre);
        if (!ABare)
            return true;
        const double ratio = AFenetre.wall / ABare->wall;
        // A target of 0 prints the ratio for information (the window is judged against another side).
        if (AC <= 0) {
            std::printf("  %-35s %9.3f   (for information)\n", "  ratio to the bare side", ratio);
            return true;
        }
        std::printf("  %-35s %9.3f   (target <= %.1f: %s)\n", "  ratio to the bare side", ratio, AC,
                    ratio <= AC ? "met" : "MISSED");
        return ratio <= AC;
    };
    temps(qPrintable(QStringLiteral("bare %1").arg(QLatin1String(AAppel))), ANu);
    if (ANuTout)
        temps("bare call, every row", *ANuTout);
    bool atteint = comparer("window to first painted page", AListe, &ANu, ACible);
    if (ATout)
        atteint = comparer("window to whole list", *ATout, ANuTout, ACibleTout) && atteint;
    const auto [octets, valeurs] = MemoireGrille();
    if (valeurs > 0) {
        const double m = double(octets) / double(valeurs);
        std::printf("  %-35s %9.1f MB for %.1f MB of values: %.2f (target <= 2: %s)\n", "grid row store",
                    double(octets) / 1048576.0, double(valeurs) / 1048576.0, m, m <= 2 ? "met" : "MISSED");
        atteint = atteint && m <= 2;
    }
    if (EcartsListes() > 0)
        std::printf("  the window and the bare call differ (%d differences): FAILED\n", EcartsListes());
    return atteint && EcartsListes() == 0;
}

// What is reserved and ordered of the articles '00000000-0000-7000-8005-<n>' (n from 1 to
// AArticles) in store '00000000-0000-7000-8001-000000000001': one reservation line for every 10th
// article, one client order line for every 20th, half of them delivered in part under a
// client-order link category, one supplier order line for every 25th; 1,000 lines a document.
// The statements that make them (EngagementsSql), and their run on ADb (RemplirEngagements).
inline QString EngagementsSql(int AArticles) {
    return QStringLiteral(
               "insert into catfacture (id, categorie, typex, catbreserv) values "
               "('00000000-0000-7000-800c-000000000001', 'Livraison', 1, null), "
               "('00000000-0000-7000-800c-000000000026', 'Réservation', 26, "
               "'00000000-0000-7000-800c-000000000001'), "
               "('00000000-0000-7000-800c-000000000029', 'Commande client', 29, null), "
               "('00000000-0000-7000-800c-000000000030', 'Commande fournisseur', 30, null);"
               "insert into catlienfacture (id, typex, categorie, catfact_id, grpos) values "
               "('00000000-0000-7000-800d-000000000001', 3, 'Suivi commande', "
               "'00000000-0000-7000-800c-000000000001', "
               "'R');"
               "insert into doclienfacture (typex, codecat_id, catfact_id, grpos) values "
               "(3, '00000000-0000-7000-800d-000000000001', '00000000-0000-7000-800c-000000000029', 'L');"
               "create temp table bench_lignes as "
               "select k, g, ('00000000-0000-7000-800e-' || lpad((k * 1000 + g / 1000)::text, 12, "
               "'0'))::uuid "
               "as doc "
               "from (values (26, 10), (29, 20), (30, 25)) v (k, pas), generate_series(v.pas, %1, v.pas) g;"
               "insert into facture (id, typex, codecat_id, numfact, datefact, dated3, mag_id) "
               "select distinct doc, k, ('00000000-0000-7000-800c-0000000000' || k)::uuid, doc::text, "
               "'2026-03-01'::timestamp, '2026-12-31'::timestamp, "
               "'00000000-0000-7000-8001-000000000001'::uuid "
               "from bench_lignes;"
               "insert into listfacture (codefact_id, typex, codeart_id, quantite) "
               "select doc, k, ('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, 1 + g % 9 "
               "from bench_lignes;"
               "insert into facture (id, typex, codecat_id, numfact, datefact, mag_id) "
               "select distinct ('00000000-0000-7000-800f-' || right(doc::text, 12))::uuid, 1, "
               "'00000000-0000-7000-800c-000000000001'::uuid, 'BL' || doc, '2026-04-01'::timestamp, "
               "'00000000-0000-7000-8001-000000000001'::uuid from bench_lignes where k = 29 and (g / 20) % 2 "
               "= "
               "0;"
               "insert into listfacture (codefact_id, typex, codeart_id, quantite) "
               "select ('00000000-0000-7000-800f-' || right(doc::text, 12))::uuid, 1, "
               "('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, 1 "
               "from bench_lignes where k = 29 and (g / 20) % 2 = 0;"
               "insert into lienfact (codefactcopie_id, codefactcolle_id) "
               "select distinct doc, ('00000000-0000-7000-800f-' || right(doc::text, 12))::uuid "
               "from bench_lignes where k = 29 and (g / 20) % 2 = 0;"
               "drop table bench_lignes; analyze facture; analyze listfacture; analyze lienfactmvt;")
        .arg(AArticles);
}
inline void RemplirEngagements(TKvPgDataBase &ADb, int AArticles) {
    ADb.ExecuteDirect(EngagementsSql(AArticles));
}
