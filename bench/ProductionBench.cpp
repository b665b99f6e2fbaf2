// Speed of the rescaling of a production document's materials: a production of 200 product lines,
// each from a one-product composition of ten materials (2 000 material lines). Changing the
// quantity of one product line (its line computation with the product-price rule, which rescales
// the ten materials of its composition and prices the product from them) is timed against one
// computation pass of the engine over the 2 000 material lines (ActualiseTTCVert: every line read,
// computed and written back where it changed). Target: the quantity change within 1.3 times the
// pass. Each round alternates which side runs first; times are the best of the rounds, in
// processor time of this thread (nothing here waits on the server once the lines are open). The
// two sides do different work, so no result of theirs is compared; the bench fails when the
// product's price is not positive after a change, or when the target is missed.
//
// Arguments: [rounds, default 15]. The cluster: scripts/pg-local env DIR.

#include "bench/BenchSupport.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "documents/ModuleListFacture.h"
#include "framework/documents/DocInfoParams.h"
#include "framework/documents/engine/CalculDocument.h"
#include "stock/DocProduction.h"
#include "tests/support/PgTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kProduits = 200;
constexpr int kMatieresParProduit = 10;

void Exec(const QString &sql) {
    TKvPgSql::CreateWrite(sql, true)->Execute();
}

struct TDossier {
    TGUID cat, doc;
};

// 200 compositions of one product and ten materials, and one production holding them all.
TDossier Remplir() {
    TDossier d{TGUID::New(), TGUID::New()};
    auto c = TKvPgSql::CreateWrite(
        QStringLiteral("insert into catfacture (id, categorie, typex) values (:c, 'Production', 9)"), true);
    c->ParamByName(QStringLiteral("c"))->SetAsGuid(d.cat);
    c->Execute();
    auto f = TKvPgSql::CreateWrite(
        QStringLiteral("insert into facture (id, typex, codecat_id, numfact) values (:d, 9, :c, 'BP-1')"),
        true);
    f->ParamByName(QStringLiteral("c"))->SetAsGuid(d.cat);
    f->ParamByName(QStringLiteral("d"))->SetAsGuid(d.doc);
    f->Execute();
    Exec(QStringLiteral("insert into catarticle (id, categorie, typex) values "
                        "('0190a1b2-0998-7000-8000-000000000001', 'Fabrication', 1)"));
    Exec(QStringLiteral("insert into article (codecat_id, typex, codearticle, designation) select "
                        "'0190a1b2-0998-7000-8000-000000000001', 1, 'A' || g, 'Article ' || g from "
                        "generate_series(1, %1) g")
             .arg(kProduits * (kMatieresParProduit + 1)));
    Exec(QStringLiteral("create temporary table compos as select g as n, uuidv7() as id from "
                        "generate_series(1, %1) g")
             .arg(kProduits));
    Exec(QStringLiteral("insert into facture (id, typex, numfact) select id, 11, 'C-' || n from compos"));
    // Each composition: product article n (2 in the composition), materials after it (5 each).
    const QString articleN = QStringLiteral("(select id from article where codearticle = 'A' || %1)");
    Exec(QStringLiteral(
             "insert into listfacture (codefact_id, typex, codeart_id, quantite, nordre, nordredup) "
             "select c.id, 11, %1, 2, 1, 1 from compos c")
             .arg(articleN.arg(QStringLiteral("c.n"))));
    auto p = TKvPgSql::CreateWrite(
        QStringLiteral(
            "insert into listfacture (codefact_id, typex, codeart_id, quantite, quantunite, prixuht, "
            "codefactartcompos_id, compquantite, nordre, nordredup) select :d, 9, %1, 2, 2, 50, c.id, "
            "2, c.n, 1 from compos c")
            .arg(articleN.arg(QStringLiteral("c.n"))),
        true);
    p->ParamByName(QStringLiteral("d"))->SetAsGuid(d.doc);
    p->Execute();
    auto m = TKvPgSql::CreateWrite(
        QStringLiteral(
            "insert into listfacture (codefact_id, typex, codeart_id, quantite, quantunite, prixuht, "
            "cump, codefactartcompos_id, compquantite, nordre, nordredup) select :d, -9, %1, 5, 5, "
            "10 + k, 10 + k, c.id, 5, (c.n - 1) * %2 + k, 1 from compos c, generate_series(1, %2) k")
            .arg(articleN.arg(
                QStringLiteral("%1 + (c.n - 1) * %2 + k").arg(kProduits).arg(kMatieresParProduit)))
            .arg(kMatieresParProduit),
        true);
    m->ParamByName(QStringLiteral("d"))->SetAsGuid(d.doc);
    m->Execute();
    for (const char *t : {"article", "listfacture", "facture"})
        Exec(QStringLiteral("analyze ") + QString::fromLatin1(t));
    return d;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 15;
    const QString base = VelmorTest::CreateDossierDatabase(QStringLiteral("bench_production"));
    int code = 0;
    {
        auto db = VelmorTest::UserConnection(base); // as the dossier's user
        DatabaseAccessor = [&](bool AFact) { return AFact ? db.get() : nullptr; };
        const TDossier d = Remplir();
        GetRegistry()->LoadFromDatabase();

        TDocInfoParams params;
        params.ChangeCat(d.cat);
        params.SetId(d.doc);
        TKvModuleListFacture produits(nullptr, &params), matieres(nullptr, &params);
        produits.SetTypeListfact(9);
        matieres.SetTypeListfact(-9);
        // Every composition here has one product: the count the editor reads once per composition.
        produits.doCalCulprixPreoduit = [&](TLigneCalcul &L) {
            CalculPrixProduitComposition(L, matieres, [](const TGUID &) { return 1; });
        };
        for (auto [m, t] : {std::pair{&produits, 9}, std::pair{&matieres, -9}}) {
            TKvPgDataSet &ds = *m->listfacture();
            ds.ParamByName(QStringLiteral("TYPELISTFACT"))->SetAsInteger(t);
            ds.ParamByName(QStringLiteral("CODEFACT"))->SetAsGuid(d.doc);
            ds.Open();
        }
        TKvPgDataSet &prod = *produits.listfacture();
        TKvPgDataSet &mat = *matieres.listfacture();
        if (prod.RecordCount() != kProduits || mat.RecordCount() != kProduits * kMatieresParProduit) {
            std::fprintf(stderr, "unexpected lines: %d products, %d materials\n", prod.RecordCount(),
                         mat.RecordCount());
            return 1;
        }

        Timing passe, changement;
        double prix = 0;
        int tour = 0;
        auto parPasse = [&] {
            Chronometrer(passe, [&] { matieres.ActualiseTTCVert(); });
            return true;
        };
        auto parChangement = [&] {
            // A product in the middle, at a new quantity each round.
            prod.SetRecNo(kProduits / 2);
            Chronometrer(changement, [&] {
                prod.Edit();
                produits.SetQuantite(4 + tour++, false, true);
                prod.Post();
            });
            prix = prod.FieldByName(QStringLiteral("prixuht"))->AsFloat();
            return prix > 0;
        };
        if (!EnAlternance(rounds, parPasse, parChangement)) {
            std::fprintf(stderr, "the product's price is %.4f after the change\n", prix);
            return 1;
        }

        std::printf("engine pass over %d material lines: %.3f ms cpu (%.3f wall)\n",
                    kProduits * kMatieresParProduit, passe.cpu, passe.wall);
        std::printf("product quantity change with its rescaling: %.3f ms cpu (%.3f wall); last price %.4f\n",
                    changement.cpu, changement.wall, prix);
        std::printf("ratio: %.2f (target <= 1.30)\n", changement.cpu / passe.cpu);
        if (changement.cpu > 1.3 * passe.cpu) {
            std::printf("target missed\n");
            code = 1;
        }
        DatabaseAccessor = nullptr;
    }
    VelmorTest::DropDatabase(base);
    VelmorTest::DropTestRoles();
    return code;
}
