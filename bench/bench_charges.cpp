// The charges list opened as a user opens it: the window made through its class, filled by its
// frame and shown, to its first painted page, against the bare call of DOCCHARGES with the same
// parameter, in the same run, the two sides in turn. Best of 3 rounds. Target: time ratio <= 1.3.
// Case: 300,000 charge payments of one exercise in three categories (one linked to import files by
// a forwarding link category), a tenth of them linked to an import file.
//
// With --demo DATABASE [charges|employes|douane|import|import-d10|import-transit] it opens, on a dossier
// holding the demo rows, the list of every charge, the employees' payments, the customs charges, or the demo
// import file, for a look (VELMOR_DEMO_MS, 60 s by default). Needs the private cluster's variables
// (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/documents/DocInfoParams.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/layout/LayoutControl.h"
#include "treasury/DocImportation.h"
#include "treasury/ListeReglCharges.h"

#include <QtWidgets/QApplication>
#include <cstdio>

namespace {

constexpr int kCharges = 300000;

QString RemplissageCharges() {
    return QStringLiteral(
               "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
               "('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', "
               "'2026-12-31 23:59:59', true, false);"
               "insert into catfacture (id, categorie, typex) values "
               "('00000000-0000-7000-8016-000000000001', 'Loyer', 15),"
               "('00000000-0000-7000-8016-000000000002', 'Transit', 15),"
               "('00000000-0000-7000-8016-000000000003', 'Fournitures', 15),"
               "('00000000-0000-7000-8016-000000000005', 'Importation', 5);"
               "insert into catlienfacture (id, typex, categorie, catfact_id) values "
               "('00000000-0000-7000-8016-000000000041', 10, 'Approche', "
               "'00000000-0000-7000-8016-000000000005');"
               "insert into doclienfacture (typex, codecat_id, catfact_id) values "
               "(10, '00000000-0000-7000-8016-000000000041', '00000000-0000-7000-8016-000000000002');"
               "insert into catclient (id, categorie, typex) values "
               "('00000000-0000-7000-8016-000000000011', 'Organismes', 6);"
               "insert into client (id, typex, codeclient, raisonsociale, codecat_id, ville) "
               "select ('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, 6, 'S' || g, "
               "'Fournisseur de charges ' || g, '00000000-0000-7000-8016-000000000011', 'Blida' "
               "from generate_series(1, 100) g;"
               "insert into facture (id, typex, codecat_id, numfact, datefact, montantht, ttc, "
               "codeperiode_id) "
               "select ('00000000-0000-7000-8006-' || lpad(g::text, 12, '0'))::uuid, 5, "
               "'00000000-0000-7000-8016-000000000005', 'DI' || lpad(g::text, 6, '0'), "
               "timestamp '2026-01-01' + (g % 350) * interval '1 day', 100000, 100000, "
               "'00000000-0000-7000-8000-000000002026' from generate_series(1, %2) g;"
               "insert into facture (id, typex, codecat_id, numfact, datefact, codecli_id, designation, "
               "montantht, tva, ttc, montantpaye, codeperiode_id) "
               "select ('00000000-0000-7000-8007-' || lpad(g::text, 12, '0'))::uuid, 15, "
               "('00000000-0000-7000-8016-00000000000' || (1 + g % 3))::uuid, 'CH' || lpad(g::text, 7, '0'), "
               "timestamp '2026-01-01' + (g % 350) * interval '1 day', "
               "('00000000-0000-7000-8004-' || lpad((1 + g % 100)::text, 12, '0'))::uuid, 'Charge ' || g, "
               "g % 5000, (g % 5000) * 0.19, (g % 5000) * 1.19, (g % 5000) * 1.19, "
               "'00000000-0000-7000-8000-000000002026' from generate_series(1, %1) g;"
               "alter table lienfact disable trigger lienfactmvt_lienfact;"
               "insert into lienfact (codefactcopie_id, codefactcolle_id, codeperiode_id) "
               "select ('00000000-0000-7000-8007-' || lpad(g::text, 12, '0'))::uuid, "
               "('00000000-0000-7000-8006-' || lpad((1 + g / 10 % %2)::text, 12, '0'))::uuid, "
               "'00000000-0000-7000-8000-000000002026' from generate_series(10, %1, 10) g;"
               "alter table lienfact enable trigger lienfactmvt_lienfact;"
               "select recalcul_liaisons(null);"
               "analyze facture; analyze client; analyze lienfact; analyze catfacture;")
        .arg(kCharges)
        .arg(kCharges / 100);
}

void ParametresCharges(TListeReglChargeInfoParams &p, int ATypeX, int ATypeLien, const char *ATitre) {
    p.SetTypeX(ATypeX);
    p.SetTypeOper(ATypeX == 16 ? 29 : 15 + ATypeLien);
    if (ATypeX == 15)
        p.TypeLien = ATypeLien;
    p.title = QString::fromUtf8(ATitre);
}

int DemoCharges(const QString &ABase, const QString &AQuoi) {
    // "import-d10" and "import-transit" show the import file on its grid of charges.
    const auto montree = [AQuoi](TFoBase *w) {
        auto *f = dynamic_cast<TfrKvDocImportation *>(static_cast<TfoCustomDocument *>(w)->DocFrame());
        if (!f || !AQuoi.startsWith(QLatin1String("import-")))
            return;
        TLayoutGroup *onglet = AQuoi == QLatin1String("import-d10") ? f->grpChargeD3() : f->grpTransitaire();
        // The tabs are counted among the shown ones.
        for (int i = 0, montre = 0; i < f->grptab()->Count(); ++i) {
            TLayoutElement *e = f->grptab()->Child(i);
            if (e == onglet)
                f->grptab()->SetItemIndex(montre);
            if (e->Visible())
                ++montre;
        }
    };
    return MontrerDemo(
        ABase, true,
        [&]() -> TFoBase * {
            TMetadataRegistry::GetInstance()->LoadFromDatabase();
            if (AQuoi.startsWith(QLatin1String("import"))) {
                TDocInfoParams p;
                p.ChangeCat(TextToGuid(QStringLiteral("{0190a1b2-0070-7000-8001-000000000014}")));
                p.SetId(TextToGuid(QStringLiteral("{0190a1b2-0286-7000-8002-000000000001}")));
                p.SetCodePeriode(TextToGuid(QStringLiteral("{0190a1b2-0060-7000-8000-000000000001}")));
                return TFoBase::Create<TFoKvDocImportation>(nullptr, &p, false,
                                                            InfoParamsClassOf<TDocInfoParams>());
            }
            TListeReglChargeInfoParams p;
            if (AQuoi == QLatin1String("employes"))
                ParametresCharges(p, 16, 0, "Charges employés");
            else if (AQuoi == QLatin1String("douane"))
                ParametresCharges(p, 15, 11, "Charges D3");
            else
                ParametresCharges(p, 15, 0, "Charges");
            return TFoBase::Create<TFoKvReglCharges>(nullptr, &p, false,
                                                     InfoParamsClassOf<TListeReglChargeInfoParams>());
        },
        true, montree);
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, DemoCharges, QStringLiteral("bench_charges"), true,
        [](TKvPgDataBase &db) {
            TMetadataRegistry::GetInstance()->LoadFromDatabase();
            TListeReglChargeInfoParams pj;
            ParametresCharges(pj, 15, 0, "Charges");
            const QString json = ParametreDeFenetre<TFoKvReglCharges>(
                pj, [](const TListeReglChargeInfoParams &p) { return ParametreDocCharges(p)->ToJson(); });
            Timing bare, liste;
            TAppelNu nu;
            for (int round = 0; round < 3; ++round) {
                const auto appel = [&] {
                    MesurerAppelNu(
                        db, QStringLiteral("SELECT * FROM DOCCHARGES(:param)"), bare,
                        [&json](TKvPgSql &q) { q.ParamByName(QStringLiteral("param"))->SetAsString(json); },
                        &nu);
                };
                const auto fenetre = [&] {
                    TListeReglChargeInfoParams p;
                    ParametresCharges(p, 15, 0, "Charges");
                    MesurerPremierePage<TFoKvReglCharges, TFrKvListeReglCharge>(p, liste, nu.Lignes, {}, &nu);
                };
                // The side that starts alternates from one round to the next (the window is checked
                // against the rows of the bare call before it).
                if (round % 2 == 0) {
                    appel();
                    fenetre();
                } else {
                    fenetre();
                    appel();
                }
            }
            std::printf("charge payments, every charge, %d rows (parameter %s):\n", nu.Lignes,
                        qPrintable(json));
            return RapporterPremierePage("DOCCHARGES prepare+execute", bare, liste) ? 0 : 1;
        },
        {RemplissageCharges()});
}
