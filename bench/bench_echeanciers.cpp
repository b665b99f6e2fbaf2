// The payment schedules list opened as a user opens it, to its first painted page, against the
// bare run of docecheancier in the same run. Best of 3 rounds over 200,000 customer schedules of
// 20,000 clients, each tied to its invoice, with 3 instalments (600,000), in every state.
// Target: time ratio <= 1.3.
// "--demo DATABASE [liste|fournisseurs|editeur]" shows the customers' list, the suppliers' list or
// the editor of the demo schedule ECH25/00006 on a demo dossier.
// Needs the private cluster's variables (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgSql.h"
#include "framework/documents/DocInfoParams.h"
#include "treasury/DocEcheancier.h"
#include "treasury/ListeEcheanciers.h"

#include <QtWidgets/QApplication>
#include <tuple>

namespace {

constexpr int kClients = 20000;
constexpr int kEcheanciers = 200000;

void RemplirEcheanciers(TKvPgDataBase &db) {
    db.ExecuteDirect(
        QStringLiteral(
            "insert into catclient (id, categorie, typex) values "
            "('00000000-0000-7000-8008-000000000001', 'Clients', 1);"
            "insert into catfacture (id, categorie, typex) values "
            "('00000000-0000-7000-8003-000000000001', 'Facture', 1),"
            "('00000000-0000-7000-8003-000000000019', 'Échéancier', 19);"
            "insert into client (id, typex, codeclient, raisonsociale, codecat_id, adresse, ville) "
            "select ('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, 1, "
            "'C' || lpad(g::text, 6, '0'), 'Client ' || g, '00000000-0000-7000-8008-000000000001', "
            "g || ' rue des Oliviers', 'Blida' from generate_series(1, %1) g;")
            .arg(kClients));
    // Schedule g (ids ...8007-g) spreads invoice g (ids ...8005-g) of client g % 20000, both
    // dated over the last 400 days.
    for (const auto &[bloc, typex, cat, prefixe] :
         {std::tuple{"8005", 1, "00000000-0000-7000-8003-000000000001", "FV"},
          std::tuple{"8007", 19, "00000000-0000-7000-8003-000000000019", "ECH"}})
        db.ExecuteDirect(
            QStringLiteral(
                "insert into facture (id, typex, codecat_id, numfact, datefact, codecli_id, coderep_id, "
                "ttc) "
                "select ('00000000-0000-7000-%3-' || lpad(g::text, 12, '0'))::uuid, %4, '%5', "
                "'%6' || lpad(g::text, 7, '0'), current_date - (g % 400), "
                "('00000000-0000-7000-8004-' || lpad((1 + g % %2)::text, 12, '0'))::uuid, "
                "('00000000-0000-7000-8004-' || lpad((1 + g % %2)::text, 12, '0'))::uuid, 30000 "
                "from generate_series(1, %1) g;")
                .arg(kEcheanciers)
                .arg(kClients)
                .arg(QLatin1String(bloc))
                .arg(typex)
                .arg(QLatin1String(cat), QLatin1String(prefixe)));
    db.ExecuteDirect(
        QStringLiteral(
            // Made in bulk, without the per-statement notifications nor the link
            // groups' rebuild (a schedule's link makes no group), which one statement
            // of 200,000 rows would take minutes through.
            "alter table lienfact disable trigger lienfactmvt_lienfact, disable trigger lienfact_maj_i;"
            "alter table echeances disable trigger echeances_maj_i;"
            "insert into lienfact (codefactcopie_id, codefactcolle_id) "
            "select ('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, "
            "('00000000-0000-7000-8007-' || lpad(g::text, 12, '0'))::uuid "
            "from generate_series(1, %1) g;"
            "alter table lienfact enable trigger lienfactmvt_lienfact, enable trigger lienfact_maj_i;"
            // three instalments of 10,000 every 30 days from the schedule's date; a
            // schedule in four fully paid, one in four with its first one paid
            "insert into echeances (codefact_id, nordre, dateecheance, montantdu, montantpaye) "
            "select ('00000000-0000-7000-8007-' || lpad(g::text, 12, '0'))::uuid, n, "
            "current_date - (g % 400) + 30 * n, 10000, "
            "case when g % 4 = 0 or (g % 4 = 1 and n = 1) then 10000 else 0 end "
            "from generate_series(1, %1) g, generate_series(1, 3) n;"
            "alter table echeances enable trigger echeances_maj_i;"
            "analyze facture; analyze echeances; analyze lienfact; analyze client;")
            .arg(kEcheanciers));
}

int DemoEcheanciers(const QString &ABase, const QString &AQuoi) {
    return MontrerDemo(ABase, true, [&AQuoi]() -> TFoBase * {
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
        if (AQuoi == QLatin1String("editeur")) {
            TDocInfoParams p;
            p.ChangeCat(TextToGuid(QStringLiteral("{0190a1b2-0100-7000-8005-000000000001}")));
            p.SetId(TextToGuid(QStringLiteral("{0190a1b2-0212-7000-8004-000000000003}")));
            return TFoBase::Create<TfoKvDocEchencier>(nullptr, &p, false,
                                                      InfoParamsClassOf<TDocInfoParams>());
        }
        TListeEcheanciersInfoParams p;
        p.typecli = AQuoi == QLatin1String("fournisseurs") ? 2 : 1;
        return TFoBase::Create<TFoKvListeEcheanciers>(nullptr, &p, false,
                                                      InfoParamsClassOf<TListeEcheanciersInfoParams>());
    });
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, DemoEcheanciers, QStringLiteral("bench_echeanciers"), false, [](TKvPgDataBase &db) {
            std::printf("making %d schedules of %d clients, 3 instalments each...\n", kEcheanciers, kClients);
            RemplirEcheanciers(db);
            TMetadataRegistry::GetInstance()->LoadFromDatabase();
            TListeEcheanciersInfoParams pj;
            const QString json = ParametreDeFenetre<TFoKvListeEcheanciers>(
                pj, [](const TListeEcheanciersInfoParams &p) { return ParametreDocEcheancier(p)->ToJson(); });
            Timing bare, liste;
            int lignes = 0;
            TAppelNu nu;
            for (int round = 0; round < 3; ++round) {
                lignes = MesurerAppelNu(
                    db, QStringLiteral("SELECT * FROM docecheancier(:param)"), bare,
                    [&json](TKvPgSql &q) { q.ParamByName(QStringLiteral("param"))->SetAsString(json); }, &nu);
                TListeEcheanciersInfoParams p;
                MesurerPremierePage<TFoKvListeEcheanciers, TFrKvListeEcheanciers>(p, liste, lignes, {}, &nu);
            }
            std::printf("customer schedules, default filters, %d rows:\n", lignes);
            return RapporterPremierePage("docecheancier prepare+execute", bare, liste) ? 0 : 1;
        });
}
