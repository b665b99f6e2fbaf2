// The rental contracts list opened as a user opens it: the window made through its class, filled
// by its frame and shown, to its first painted page, against the bare call of docbaillocation with
// the same parameters, in the same run. Best of 3 rounds. Target: time ratio <= 1.3. Case: 50,000
// contracts of two categories, one in ten terminated, terminated ones listed.
//
// With --demo DATABASE [liste|fiche|nouveau] it opens, on a dossier holding the demo rows, the
// contracts list, the demo's running contract or a new contract of the demo category, for a look
// (VELMOR_DEMO_MS, 60 s by default). Needs the private cluster's variables (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/InfoParams.h"
#include "kit/Kv7PgSqlGridView.h"
#include "partners/FicheBail.h"
#include "partners/ListeBaux.h"
#include "platform/grid/GridDataController.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kContrats = 50000;

void Remplir(TKvPgDataBase &db) {
    db.ExecuteDirect(QStringLiteral(
        "insert into catbail (id, categorie) values ('00000000-0000-7000-8001-000000000001', 'Engins'),"
        "('00000000-0000-7000-8001-000000000002', 'Locaux');"
        "insert into catclient (id, categorie, typex) values ('00000000-0000-7000-8002-000000000001', "
        "'Locataires', 1), ('00000000-0000-7000-8002-000000000002', 'Notaires', 6);"
        "insert into client (id, codeclient, raisonsociale, typex, codecat_id, adresse) "
        "select ('00000000-0000-7000-8003-' || lpad(g::text, 12, '0'))::uuid, 'L' || g, 'Locataire ' || g, "
        "1, "
        "'00000000-0000-7000-8002-000000000001', 'Rue ' || g from generate_series(1, 2000) g;"
        "insert into client (id, codeclient, raisonsociale, typex, codecat_id) "
        "select ('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, 'N' || g, 'Notaire ' || g, 6, "
        "'00000000-0000-7000-8002-000000000002' from generate_series(1, 50) g;"));
    db.ExecuteDirect(
        QStringLiteral("insert into baillocation (codecat_id, numbail, designation, datebail, datedeb, "
                       "datefin, perfact, "
                       "locataire_id, notaire_id, observation, dateresil) "
                       "select ('00000000-0000-7000-8001-00000000000' || (1 + g % 2))::uuid, 'BL' || "
                       "lpad(g::text, 6, '0'), "
                       "'Contrat ' || g, timestamp '2024-01-01' + (g % 1000) * interval '1 day', "
                       "timestamp '2024-01-01' + (g % 1000) * interval '1 day', "
                       "timestamp '2025-01-01' + (g % 1000) * interval '1 day', 1 + g % 3, "
                       "('00000000-0000-7000-8003-' || lpad((1 + g % 2000)::text, 12, '0'))::uuid, "
                       "('00000000-0000-7000-8004-' || lpad((1 + g % 50)::text, 12, '0'))::uuid, '', "
                       "case when g % 10 = 0 then timestamp '2025-06-30' end "
                       "from generate_series(1, %1) g;"
                       "analyze baillocation; analyze client;")
            .arg(kContrats));
}

int Demo(const QString &ABase, const QString &AQuoi) {
    return MontrerDemo(ABase, true, [&]() -> TFoBase * {
        if (AQuoi == QLatin1String("fiche") || AQuoi == QLatin1String("nouveau")) {
            TFicheContratLocationInfoParams p;
            if (AQuoi == QLatin1String("fiche"))
                p.SetId(TextToGuid(QStringLiteral("{0190a1b2-0240-7000-8007-000000000001}")));
            else
                p.SetCodeCat(TextToGuid(QStringLiteral("{0190a1b2-0070-7000-8007-000000000001}")));
            return TFoBase::Create<TFoKvFicheContratLocation>(
                nullptr, &p, false, InfoParamsClassOf<TFicheContratLocationInfoParams>());
        }
        TListeContratLocationInfoParams p;
        return TFoBase::Create<TFoKvListeContratLocation>(
            nullptr, &p, false, InfoParamsClassOf<TListeContratLocationInfoParams>());
    });
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(argc, argv, Demo, QStringLiteral("bench_baux"), true, [](TKvPgDataBase &db) {
        std::printf("making %d contracts...\n", kContrats);
        Remplir(db);
        const QString sql = QStringLiteral(
            "SELECT * FROM docbaillocation(CAST(:codecat AS uuid), CAST(:datedeb AS timestamptz), "
            "CAST(:datefin AS timestamptz), CAST(:locataire AS uuid), CAST(:notaire AS uuid), "
            "CAST(:codeart "
            "AS uuid), CAST(:codeperiode AS uuid), CAST(:resiliation AS boolean))");
        Timing bare, liste;
        int lignes = 0;
        for (int round = 0; round < 3; ++round) {
            lignes = MesurerAppelNu(db, sql, bare, [](TKvPgSql &q) {
                for (const char *n :
                     {"codecat", "datedeb", "datefin", "locataire", "notaire", "codeart", "codeperiode"})
                    q.ParamByName(QLatin1String(n))->SetNull();
                q.ParamByName(QStringLiteral("resiliation"))->SetAsBoolean(true);
            });
            TListeContratLocationInfoParams p;
            MesurerPremierePage<TFoKvListeContratLocation, TFrKvListeContratLocation>(p, liste, lignes);
        }
        std::printf("rental contracts, %d rows:\n", lignes);
        return RapporterPremierePage("docbaillocation prepare+execute", bare, liste) ? 0 : 1;
    });
}
