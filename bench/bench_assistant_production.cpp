// Opening the production set-up wizard on a busy dossier: 300,000 documents, five in seven of
// them of the production kinds, 400 article categories over 20,000 articles, 40 user groups and a
// CENTRE axis of 60 sections. What the user waits for is the wizard's first step after the
// click: the audit (prod_assistant_etat) read and every step
// filled. Best of 3 rounds, alternating with the bare call of the audit read whole; target: the
// window within the audit's time plus 250 ms. Fails when a grid's rows differ from the audit's.
//
// With --demo DATABASE [1-8] it opens the wizard at that step on a dossier holding the demo rows,
// for a look (VELMOR_DEMO_MS, 60 s by default). Needs the private cluster's variables
// (scripts/pg-local env).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvPgSql.h"
#include "platform/JsonFull.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "wizards/FrProdAssistantParametrage.h"

#include <cstdio>

namespace {

// Hands ExecuterBanc the fill statements, a demo opener and the measure. The measure parses one
// audit for the expected row counts, then in each round times a fresh read of it and the building
// of a new wizard window. The record counts of four grids are then checked against the sizes of
// the audit's arrays, so the data must stay still from the first read to the last round. A
// difference ends the rounds and decides the exit code.
QStringList RemplissageAssistantProd() {
    // Each lateral subquery picks a category by offset, so its modulus must match the rows
    // inserted: 7 kinds times 3 make 21, and document 22 takes offset 1, the second category. An
    // offset past the last category would yield no row, and the inner join would silently drop
    // that document. Parent sections go in first because the 50 children build their parent_id
    // from 1 + g % 10: child 9 goes under parent 10, child 10 under parent 1.
    return {
        QStringLiteral(
            "insert into catfacture (categorie, typex, fmtcode) select k || ' ' || g, k, 'D' || k || "
            "'#####' from unnest(array[11, 33, 9, 28, 15, 1, 3]) k, generate_series(1, 3) g;"
            "insert into facture (typex, codecat_id) select c.typex, c.id from generate_series(1, 300000) g "
            "join lateral (select x.typex, x.id from catfacture x order by x.typex, x.id offset (g % 21) "
            "limit 1) c on true;"
            "insert into catarticle (categorie) select (array['MATIERES', 'SEMI-FINIS', 'PRODUITS FINIS', "
            "'EMBALLAGES'])[1 + g % 4] || ' ' || g from generate_series(1, 400) g;"
            "insert into catarticle_compta (catarticle_id, cp_stock) select id, '31' from catarticle "
            "where categorie like 'MATIERES%';"
            "insert into article (codecat_id) select c.id from generate_series(1, 20000) g join lateral "
            "(select x.id from catarticle x order by x.id offset (g % 400) limit 1) c on true;"
            "insert into usergroups (nom, access) select 'Groupe ' || g, jsonb_build_object('actions', "
            "jsonb_build_object('production.of.rouvrir', g % 2 = 0)) from generate_series(1, 40) g;"),
        QStringLiteral(
            "insert into compta_analyt_axes (id, code, libelle) values "
            "('00000000-0000-7000-8013-000000000001', 'CENTRE', 'Centres de coûts');"
            "insert into compta_analyt_sections (id, axe_id, code, libelle, nature, imputable) select "
            "('00000000-0000-7000-8014-' || lpad(g::text, 12, '0'))::uuid, "
            "'00000000-0000-7000-8013-000000000001', 'GRP' || g, 'Pôle ' || g, 'principale', false "
            "from generate_series(1, 10) g;"
            "insert into compta_analyt_sections (axe_id, parent_id, code, libelle, nature) select "
            "'00000000-0000-7000-8013-000000000001', ('00000000-0000-7000-8014-' || lpad((1 + g % "
            "10)::text, 12, '0'))::uuid, 'S' || g, 'Section ' || g, case when g <= 40 then 'principale' "
            "when g <= 45 then 'auxiliaire' else 'structure' end from generate_series(1, 50) g;"
            "analyze facture; analyze article; analyze catarticle;")};
}

int DemoAssistantProd(const QString &ABase, const QString &AEtape) {
    return MontrerDemo(
        ABase, true,
        []() -> TFoBase * {
            auto *w = TFoBase::Create<TFoProdAssistantParametrage>(nullptr, nullptr, false);
            // With no parent and no owning pointer here, the window deletes itself on closing;
            // main keeps its own windows in a unique_ptr instead.
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->Cadre()->Initialiser();
            CentrerAssistant(w, nullptr);
            return w;
        },
        false,
        [AEtape](TFoBase *w) {
            auto *f = static_cast<TFoProdAssistantParametrage *>(w)->Cadre();
            const int etape = AEtape.toInt();
            // Steps count from 1 on the command line and from 0 in the frame: "3" shows index 2.
            // An empty or non-numeric argument converts to 0, fails the test and leaves the wizard
            // on the step it opened with.
            if (etape >= 1 && etape <= ProdAssistant::NombreEtapes)
                f->MontrerEtape(etape - 1);
        });
}

QString LireAuditProd(TKvPgDataBase &ADb) {
    TKvPgSql q(&ADb);
    q.SQL().SetText(QStringLiteral("SELECT public.prod_assistant_etat()::text"));
    q.Execute();
    return q.AsString(0);
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, DemoAssistantProd, QStringLiteral("bench_assistant_production"), true,
        [](TKvPgDataBase &db) {
            // Read ahead of the rounds, so neither this first call nor the parsing counts in the
            // audit's time.
            const TJsonValue audit = Json::Parse(LireAuditProd(db));
            // Each number is the grid's place in vues below; reordering one list means renumbering
            // the other.
            const std::pair<const char *, int> grilles[] = {
                {"comptes_indus", 0}, {"catarticles", 1}, {"sections_centre", 2}, {"groupes", 3}};
            Timing nu, fenetre;
            QString ecart;
            for (int round = 0; round < 3 && ecart.isEmpty(); ++round) {
                Chronometrer(nu, [&] { LireAuditProd(db); });
                // Declared outside the timed lambda so that the window survives for the row
                // checks, and its destruction at the end of the round counts in neither time.
                std::unique_ptr<TFoProdAssistantParametrage> w;
                Chronometrer(fenetre, [&] {
                    w.reset(TFoBase::Create<TFoProdAssistantParametrage>(nullptr, nullptr, false));
                    w->Cadre()->Initialiser();
                    w->show();
                    // show() leaves painting to the event loop; without this call the clock would
                    // stop before the pending events are handled.
                    QCoreApplication::processEvents();
                });
                TFrProdAssistantParametrage *f = w->Cadre();
                TGridTableView *vues[] = {f->ViewComptes(), f->ViewCatArticles(), f->ViewSections(),
                                          f->ViewGroupes()};
                for (const auto &[cle, vue] : grilles) {
                    const int attendu = int(audit[cle].size());
                    const int lu = vues[vue]->DataController()->RecordCount();
                    // A later grid that differs replaces the message of an earlier one, so a
                    // single difference is reported.
                    if (attendu != lu)
                        ecart = QStringLiteral("%1: %2 rows in the grid, %3 in the audit")
                                    .arg(QLatin1String(cle))
                                    .arg(lu)
                                    .arg(attendu);
                }
            }
            std::printf("production set-up wizard, 300,000 documents, 400 article categories, 40 groups, "
                        "60 sections (machine shared, times noisy):\n");
            std::printf("  audit prod_assistant_etat read whole: %8.1f ms wall, %8.1f ms cpu\n", nu.wall,
                        nu.cpu);
            std::printf("  wizard shown on its first step:       %8.1f ms wall, %8.1f ms cpu\n", fenetre.wall,
                        fenetre.cpu);
            // With an audit of 120 ms the window may take up to 370 ms. The verdict is only
            // printed; the exit code follows the row counts.
            const bool atteint = fenetre.wall <= nu.wall + 250;
            std::printf("  target: window <= audit + 250 ms: %s\n", atteint ? "met" : "MISSED");
            if (!ecart.isEmpty()) {
                std::printf("DIFFERENT: %s\n", qPrintable(ecart));
                return 1;
            }
            return 0;
        },
        RemplissageAssistantProd());
}
