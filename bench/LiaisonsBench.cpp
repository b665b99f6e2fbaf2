// The links list opened as a user opens it: the window made through its class, filled by its
// frame and shown, to its first painted page, against the bare call of doclienfact with the same
// parameter, in the same run. Best of 3 rounds. Target: time ratio <= 1.3. Case: the BL / invoice
// links over 500,000 linked documents (250,000 groups of an invoice and its delivery note).
//
// With --demo DATABASE it opens a links list on that dossier for a look (VELMOR_DEMO_MS, 60 s by
// default; VELMOR_DEMO_LIENS the set of link types, "5" by default; VELMOR_DEMO_DOC a document id
// opens the links of that document instead). Needs the private cluster's variables
// (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvCoreTypes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"
#include "treasury/ListeBLFact.h"
#include "treasury/ListeLienFact.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kDocuments = 500000;

// One exercise, an invoice and a delivery-note category linked by a category of link type 5,
// 100 clients, and the documents: each invoice made from the delivery note before it. The groups
// are built once at the end rather than link by link.
void Remplir(TKvPgDataBase &db) {
    db.ExecuteDirect(QStringLiteral(
        "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
        "('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', "
        "true, "
        "false);"
        "insert into catfacture (id, categorie, typex) values "
        "('00000000-0000-7000-8003-000000000001', 'Facture de vente', 1),"
        "('00000000-0000-7000-8003-000000000002', 'Bon de livraison', 1);"
        "insert into catlienfacture (id, typex, categorie, catfact_id, typeliendoc, grpos) values "
        "('00000000-0000-7000-800b-000000000001', 5, 'BL vers facture', "
        "'00000000-0000-7000-8003-000000000001', "
        "5, 'L');"
        "insert into doclienfacture (typex, codecat_id, catfact_id, grpos) values "
        "(5, '00000000-0000-7000-800b-000000000001', '00000000-0000-7000-8003-000000000002', 'R');"
        "insert into catclient (id, categorie, typex) values ('00000000-0000-7000-8008-000000000001', "
        "'Clients', "
        "1);"
        "insert into client (id, typex, codeclient, raisonsociale, codecat_id, ville) "
        "select ('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, 1, 'C' || g, 'Client ' || g, "
        "'00000000-0000-7000-8008-000000000001', 'Blida' from generate_series(1, 100) g;"));
    db.ExecuteDirect(
        QStringLiteral(
            "insert into facture (id, typex, codecat_id, numfact, datefact, codecli_id, montantht, tva, ttc, "
            "montantpaye, codeperiode_id) "
            "select ('00000000-0000-7000-8007-' || lpad(g::text, 12, '0'))::uuid, 1, "
            "case when g % 2 = 1 then '00000000-0000-7000-8003-000000000002'::uuid "
            "else '00000000-0000-7000-8003-000000000001'::uuid end, "
            "case when g % 2 = 1 then 'BL' else 'FV' end || lpad(g::text, 7, '0'), "
            "timestamp '2026-01-01' + (g % 350) * interval '1 day', "
            "('00000000-0000-7000-8004-' || lpad((1 + (g / 2) % 100)::text, 12, '0'))::uuid, "
            "g % 10000, (g % 10000) * 0.19, (g % 10000) * 1.19, 0, '00000000-0000-7000-8000-000000002026' "
            "from generate_series(1, %1) g;"
            "alter table lienfact disable trigger lienfactmvt_lienfact;"
            "insert into lienfact (codefactcopie_id, codefactcolle_id, codeperiode_id) "
            "select ('00000000-0000-7000-8007-' || lpad(g::text, 12, '0'))::uuid, "
            "('00000000-0000-7000-8007-' || lpad((g + 1)::text, 12, '0'))::uuid, "
            "'00000000-0000-7000-8000-000000002026' from generate_series(1, %1, 2) g;"
            "alter table lienfact enable trigger lienfactmvt_lienfact;"
            "select recalcul_liaisons(null);"
            "analyze facture; analyze client; analyze lienfactmvt; analyze grp_liaison;")
            .arg(kDocuments));
}

void Liens(TListeBLfactInfoParams &p, const QString &ATypes) {
    p.TypeLiens = ATypes;
    p.Title = QStringLiteral("Liaisons BL / factures de vente");
    p.SetTypeOper(TypeOperLiens(ATypes));
}

int Demo(const QString &ABase, const QString &) {
    return MontrerDemo(ABase, false, []() -> TFoBase * {
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
        const QString doc = qEnvironmentVariable("VELMOR_DEMO_DOC");
        if (!doc.isEmpty()) {
            TLienfactInfoParams p;
            p.SetId(TextToGuid(doc));
            return TFoBase::Create<TFoKvListeLienFact>(nullptr, &p, false,
                                                       InfoParamsClassOf<TLienfactInfoParams>());
        }
        TListeBLfactInfoParams p;
        const QString types = qEnvironmentVariable("VELMOR_DEMO_LIENS");
        Liens(p, types.isEmpty() ? QStringLiteral("5") : types);
        p.Title.clear();
        return TFoBase::Create<TFoKvListeBLFact>(nullptr, &p, false,
                                                 InfoParamsClassOf<TListeBLfactInfoParams>());
    });
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(argc, argv, Demo, QStringLiteral("bench_liaisons"), false, [](TKvPgDataBase &db) {
        std::printf("making %d linked documents...\n", kDocuments);
        Remplir(db);
        TMetadataRegistry::GetInstance()->LoadFromDatabase();

        TListeBLfactInfoParams pj;
        Liens(pj, QStringLiteral("5"));
        const QString json = ParametreDeFenetre<TFoKvListeBLFact>(
            pj, [](const TListeBLfactInfoParams &p) { return ParametreDocLienFact(p)->ToJson(); });
        Timing bare, liste;
        int lignes = 0;
        for (int round = 0; round < 3; ++round) {
            lignes = MesurerAppelNu(
                db, QStringLiteral("SELECT * FROM doclienfact(:param)"), bare,
                [&json](TKvPgSql &q) { q.ParamByName(QStringLiteral("param"))->SetAsString(json); });
            TListeBLfactInfoParams p;
            Liens(p, QStringLiteral("5"));
            MesurerPremierePage<TFoKvListeBLFact, TFrKvListeBLfact>(p, liste, lignes);
        }
        std::printf("BL / invoice links, default filters, %d rows:\n", lignes);
        return RapporterPremierePage("doclienfact prepare+execute", bare, liste) ? 0 : 1;
    });
}
