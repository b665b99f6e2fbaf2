// The material needs of a manufacturing order opened as a user opens it: the window made through
// its class, filled by its frame and shown, to its first painted page, against the bare call of
// of_besoins_matieres with the same arguments in the same run. The order plans 5,000 materials
// (one line each, a tenth of them on a second line) over two stores with three movements per
// material, and two productions made from it consume a third of them. Best of 10 rounds: the
// server's own time for the call varies by a third from one call to the next on a shared
// machine, and the best of 3 of each side left the ratio to chance. Target: time ratio <= 1.3.
//
// With --demo DATABASE ORDER it opens the needs of that order (its id) on a dossier, for a look
// (VELMOR_DEMO_MS, 60 s by default). Needs the private cluster's variables (scripts/pg-local env
// DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvGroupRights.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "stock/BesoinsOrdreFab.h"
#include "tests/support/PgTest.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>

namespace {

constexpr int kMatieres = 5000;
const char *const Ordre = "{00000000-0000-7000-8033-000000000001}";

void Remplir(TKvPgDataBase &db) {
    db.ExecuteDirect(
        QStringLiteral(
            "insert into utilisateurs (username, nom) values (current_user, 'Banc');"
            "insert into magazin (id, nom) values "
            "('00000000-0000-7000-8001-000000000001', 'Matières'), "
            "('00000000-0000-7000-8001-000000000002', 'Annexe');"
            "insert into article (id, codearticle, designation, unite, typex) "
            "select ('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, 'MAT' || lpad(g::text, 5, "
            "'0'), "
            "'Matière ' || g, 'kg', 2 from generate_series(1, %1) g;"
            "insert into facture (id, typex, numfact, datefact, designation, mag_id) values "
            "('00000000-0000-7000-8033-000000000001', 33, 'OF-1', '2026-03-01', 'Ordre du banc', "
            "'00000000-0000-7000-8001-000000000001'), "
            "('00000000-0000-7000-8033-000000000002', 33, 'OF-2', '2026-03-01', 'Ordre vide', "
            "'00000000-0000-7000-8001-000000000001');"
            "insert into listfacture (codefact_id, typex, codeart_id, mag_id, quantite, nordre) "
            "select '00000000-0000-7000-8033-000000000001'::uuid, -33, "
            "('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, "
            "'00000000-0000-7000-8001-000000000001'::uuid, 10 + g % 7, g from generate_series(1, %1) g "
            "union all select '00000000-0000-7000-8033-000000000001'::uuid, -33, "
            "('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, "
            "'00000000-0000-7000-8001-000000000001'::uuid, 2, %1 + g from generate_series(10, %1, 10) g;"
            "insert into facture (id, typex, numfact, datefact, mag_id) select "
            "('00000000-0000-7000-8009-00000000000' || p)::uuid, 9, 'P-' || p, '2026-03-02', "
            "'00000000-0000-7000-8001-000000000001' from generate_series(1, 2) p;"
            "insert into lienfact (codefactcopie_id, codefactcolle_id) select "
            "'00000000-0000-7000-8033-000000000001', ('00000000-0000-7000-8009-00000000000' || p)::uuid "
            "from generate_series(1, 2) p;"
            "insert into listfacture (codefact_id, typex, codeart_id, quantite) "
            "select ('00000000-0000-7000-8009-00000000000' || (1 + g % 2))::uuid, -9, "
            "('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, 3 "
            "from generate_series(3, %1, 3) g;"
            "insert into mvtstockart (codeart_id, mag_id, quantite, coutunit) "
            "select ('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, m.mag::uuid, m.q * (g % "
            "5), "
            "m.c from generate_series(1, %1) g, (values "
            "('00000000-0000-7000-8001-000000000001', 3.0, 120.0), "
            "('00000000-0000-7000-8001-000000000001', -1.0, 0.0), "
            "('00000000-0000-7000-8001-000000000002', 2.0, 130.0)) m (mag, q, c);"
            "analyze facture; analyze listfacture; analyze lienfact; analyze mvtstockart; analyze article;")
            .arg(kMatieres));
}

TFoBase *OuvrirBesoins(const TGUID &AOrdre) {
    TBasekvSqlGridInfoParams p;
    p.SetId(AOrdre);
    return TFoBase::Create<TFoKvBesoinsOrdreFab>(nullptr, &p, false,
                                                 InfoParamsClassOf<TBasekvSqlGridInfoParams>());
}

int Demo(const QString &ABase, const QString &AOrdre) {
    return MontrerDemo(
        ABase, true, [&] { return OuvrirBesoins(TextToGuid(AOrdre)); }, false);
}

int Mesurer(TKvPgDataBase &db) {
    std::printf("making an order of %d materials...\n", kMatieres);
    Remplir(db);
    const TGUID ordre = TextToGuid(QString::fromLatin1(Ordre));
    const TGUID magasin = TextToGuid(QStringLiteral("{00000000-0000-7000-8001-000000000001}"));
    TBasekvSqlGridInfoParams pSql;
    pSql.SetId(ordre);
    const QString sql = SqlDeListe<TFoKvBesoinsOrdreFab, TFrKvBesoinsOrdreFab>(pSql);
    Timing bare, liste, vide;
    int lignes = 0;
    for (int round = 0; round < 10; ++round) {
        lignes = MesurerAppelNu(db, sql, bare, [&](TKvPgSql &q) {
            q.ParamByName(QStringLiteral("codefact"))->SetAsGuid(ordre);
            q.ParamByName(QStringLiteral("mag"))->SetAsGuid(magasin);
        });
        TBasekvSqlGridInfoParams p;
        p.SetId(ordre);
        MesurerPremierePage<TFoKvBesoinsOrdreFab, TFrKvBesoinsOrdreFab>(p, liste, lignes);
        // What the window costs whatever the order: the same window on an order without lines.
        TBasekvSqlGridInfoParams sans;
        sans.SetId(TextToGuid(QStringLiteral("{00000000-0000-7000-8033-000000000002}")));
        MesurerPremierePage<TFoKvBesoinsOrdreFab, TFrKvBesoinsOrdreFab>(sans, vide, 0);
    }
    std::printf("material needs of an order, %d rows:\n", lignes);
    const int code = RapporterPremierePage("of_besoins_matieres", bare, liste) ? 0 : 1;
    std::printf("  %-35s %9.1f ms (%.1f cpu)\n", "window on an order without lines", vide.wall, vide.cpu);
    return code;
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(argc, argv, Demo, QStringLiteral("bench_besoins_of"), true, Mesurer);
}
