#pragma once
// What the list benchmarks share: opening a list window to its first painted page, timed against
// the bare call of the list's SQL function, and the report of the two.

#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "framework/FoBase.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"

#include <QtCore/QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

// Opens the list window Fo on AParams, shown at 1200x800, until its grid has painted its first
// page; keeps the best time in ATemps, says when the grid holds other than ALignes rows, and hands
// the frame to AApres before the window closes (what a benchmark reads from the open list).
template <class Fo, class Fr, class P>
void MesurerPremierePage(P &AParams, Timing &ATemps, int ALignes,
                         const std::function<void(Fr *)> &AApres = {}) {
    QElapsedTimer t;
    t.start();
    const double c0 = CpuMs();
    std::unique_ptr<TFoBase> w(TFoBase::Create<Fo>(nullptr, &AParams, false, InfoParamsClassOf<P>()));
    w->resize(1200, 800);
    w->show();
    auto *f = static_cast<Fr *>(w->GetFrame());
    WaitForPaint(f->view()->Table()->viewport());
    ATemps.wall = std::min(ATemps.wall, double(t.nsecsElapsed()) / 1e6);
    ATemps.cpu = std::min(ATemps.cpu, CpuMs() - c0);
    const int montrees = f->view()->DataController()->RecordCount();
    if (montrees != ALignes)
        std::fprintf(stderr, "the list shows %d rows, the bare call %d\n", montrees, ALignes);
    if (AApres)
        AApres(f);
}

// Prints the bare call's and the window's times and their ratio; answers whether the ratio is
// within ACible.
inline bool RapporterPremierePage(const char *AAppel, const Timing &ANu, const Timing &AListe,
                                  double ACible = 1.3) {
    const double temps = AListe.wall / ANu.wall;
    std::printf("  bare %-30s %9.1f ms (%.1f cpu)\n", AAppel, ANu.wall, ANu.cpu);
    std::printf("  %-35s %9.1f ms (%.1f cpu)\n", "window to first painted page", AListe.wall, AListe.cpu);
    std::printf("  %-35s %9.3f   (target <= %.1f: %s)\n", "time ratio window / bare", temps, ACible,
                temps <= ACible ? "met" : "MISSED");
    return temps <= ACible;
}

// What is reserved and ordered of the articles '00000000-0000-7000-8005-<n>' (n from 1 to
// AArticles) in store '00000000-0000-7000-8001-000000000001': one reservation line for every 10th
// article, one client order line for every 20th, half of them delivered in part under a
// client-order link category, one supplier order line for every 25th; 1,000 lines a document.
inline void RemplirEngagements(TKvPgDataBase &ADb, int AArticles) {
    ADb.ExecuteDirect(
        QStringLiteral(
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
            "select k, g, ('00000000-0000-7000-800e-' || lpad((k * 1000 + g / 1000)::text, 12, '0'))::uuid "
            "as doc "
            "from (values (26, 10), (29, 20), (30, 25)) v (k, pas), generate_series(v.pas, %1, v.pas) g;"
            "insert into facture (id, typex, codecat_id, numfact, datefact, dated3, mag_id) "
            "select distinct doc, k, ('00000000-0000-7000-800c-0000000000' || k)::uuid, doc::text, "
            "'2026-03-01'::timestamp, '2026-12-31'::timestamp, '00000000-0000-7000-8001-000000000001'::uuid "
            "from bench_lignes;"
            "insert into listfacture (codefact_id, typex, codeart_id, quantite) "
            "select doc, k, ('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, 1 + g % 9 "
            "from bench_lignes;"
            "insert into facture (id, typex, codecat_id, numfact, datefact, mag_id) "
            "select distinct ('00000000-0000-7000-800f-' || right(doc::text, 12))::uuid, 1, "
            "'00000000-0000-7000-800c-000000000001'::uuid, 'BL' || doc, '2026-04-01'::timestamp, "
            "'00000000-0000-7000-8001-000000000001'::uuid from bench_lignes where k = 29 and (g / 20) % 2 = "
            "0;"
            "insert into listfacture (codefact_id, typex, codeart_id, quantite) "
            "select ('00000000-0000-7000-800f-' || right(doc::text, 12))::uuid, 1, "
            "('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, 1 "
            "from bench_lignes where k = 29 and (g / 20) % 2 = 0;"
            "insert into lienfact (codefactcopie_id, codefactcolle_id) "
            "select distinct doc, ('00000000-0000-7000-800f-' || right(doc::text, 12))::uuid "
            "from bench_lignes where k = 29 and (g / 20) % 2 = 0;"
            "drop table bench_lignes; analyze facture; analyze listfacture; analyze lienfactmvt;")
            .arg(AArticles));
}
