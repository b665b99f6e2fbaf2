// The article list opened as the "articles per store" command opens it: the window made through
// its class, filled by its frame and shown, to its first painted page, against the bare call of
// LISTEARTICLE_NEW with the same parameter, in the same run. Best of 3 rounds. Target: time
// ratio <= 1.3. Case: 100,000 articles, 32 stores, one stock column per store ("listmag"), with
// reservations and client and supplier orders (some delivered) on a tenth of them.
//
// With --demo DATABASE it opens the list on that dossier for a look (VELMOR_DEMO_MS, 60 s by
// default). Needs the private cluster's variables (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"
#include "stock/ListeArticle.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kArticles = 100000;
constexpr int kMagasins = 32;

// One exercise, one stock category, the stores, two article categories, the articles, three
// stock movements per article in stores spread over all of them, and a dated price each.
QStringList Remplissage() {
    return {
        QStringLiteral(
            "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
            "('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', "
            "true, "
            "false);"
            "insert into catstock (id, categorie) values ('00000000-0000-7000-8002-000000000001', 'Stock');"
            "insert into catprix (id, categorie) values ('00000000-0000-7000-8003-000000000001', 'Détail');"
            "insert into catarticle (id, categorie, typex) values "
            "('00000000-0000-7000-8004-000000000001', 'Produits', 1),"
            "('00000000-0000-7000-8004-000000000002', 'Marchandises', 2);"),
        QStringLiteral("insert into magazin (id, nom) select ('00000000-0000-7000-8001-' || "
                       "lpad(g::text, 12, '0'))::uuid, 'Magasin ' || lpad(g::text, 2, '0') "
                       "from generate_series(1, %1) g;")
            .arg(kMagasins),
        QStringLiteral(
            "insert into article (id, codecat_id, typex, codearticle, reference, designation, unite, "
            "qutcarton, "
            "tvavente, codeabarre) "
            "select ('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, "
            "case when g % 2 = 0 then '00000000-0000-7000-8004-000000000001'::uuid "
            "else '00000000-0000-7000-8004-000000000002'::uuid end, 1 + g % 2, 'ART' || lpad(g::text, 6, "
            "'0'), "
            "'R' || g, 'Article ' || g, 'U', 12, 19, '613' || lpad(g::text, 10, '0') "
            "from generate_series(1, %1) g;"
            "insert into mvtstockart (catstock_id, codeperiode_id, mag_id, codeart_id, datemvt, quantite, "
            "prixunit, coutunit) "
            "select '00000000-0000-7000-8002-000000000001', '00000000-0000-7000-8000-000000002026', "
            "('00000000-0000-7000-8001-' || lpad((1 + (g * 7 + k) % %2)::text, 12, '0'))::uuid, "
            "('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, "
            "timestamp '2026-01-01' + (g % 300) * interval '1 day', 10 + k, 5, 4 "
            "from generate_series(1, %1) g, generate_series(1, 3) k;"
            "insert into listprix (codecat_id, codeart_id, dateprix, prix) "
            "select '00000000-0000-7000-8003-000000000001', ('00000000-0000-7000-8005-' || "
            "lpad(g::text, 12, '0'))::uuid, timestamp '2026-01-01', g % 1000 "
            "from generate_series(1, %1) g;"
            "analyze article; analyze mvtstockart; analyze listprix;")
            .arg(kArticles)
            .arg(kMagasins),
        EngagementsSql(kArticles)};
}

// The articles per store, as the ribbon opens them.
void ParMagasin(TListeArticleInfoParams &p) {
    p.SetTypeOper(200);
    p.Listmags = true;
}

int Demo(const QString &ABase, const QString &) {
    return MontrerDemo(
        ABase, false,
        []() -> TFoBase * {
            TMetadataRegistry::GetInstance()->LoadFromDatabase();
            TListeArticleInfoParams p;
            ParMagasin(p);
            if (qEnvironmentVariableIsSet("VELMOR_DEMO_TOUS"))
                p.Listmags = false;
            return TFoBase::Create<TFoKvListeArticle>(nullptr, &p, false,
                                                      InfoParamsClassOf<TListeArticleInfoParams>());
        },
        true,
        [](TFoBase *w) {
            if (!qEnvironmentVariableIsSet("VELMOR_DEMO_PANIER"))
                return;
            auto *f = static_cast<TFrKvListeArticle *>(w->GetFrame());
            for (int r : {0, 2, 4}) {
                f->view()->DataController()->SetFocusedRecordIndex(r);
                f->AddSelectionToPanier();
            }
        });
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, Demo, QStringLiteral("bench_articles"), false,
        [](TKvPgDataBase &db) {
            TMetadataRegistry::GetInstance()->LoadFromDatabase();

            // The parameter the window sends, made once as the window makes it.
            TListeArticleInfoParams pj;
            ParMagasin(pj);
            const QString json = ParametreDeFenetre<TFoKvListeArticle>(
                pj, [](const TListeArticleInfoParams &p) { return ParametreListeArticle(p)->ToJson(); });
            Timing bare, page, liste, tout;
            TAppelNu nu;
            int lignes = 0, colonnes = 0;
            for (int round = 0; round < 3; ++round) {
                const auto parametre = [&json](TKvPgSql &q) {
                    q.ParamByName(QStringLiteral("param"))->SetAsString(json);
                };
                MesurerPremieresLignesNues(
                    db, QStringLiteral("SELECT * FROM LISTEARTICLE_NEW(:param::jsonb)"), page, parametre);
                lignes = MesurerAppelNu(db, QStringLiteral("SELECT * FROM LISTEARTICLE_NEW(:param::jsonb)"),
                                        bare, parametre, &nu);
                TListeArticleInfoParams p;
                ParMagasin(p);
                MesurerPremierePage<TFoKvListeArticle, TFrKvListeArticle>(
                    p, liste, lignes,
                    [&](TFrKvListeArticle *f) { colonnes = int(f->ColonnesMagasins().size()); }, &nu, &tout);
            }
            std::printf("articles per store, %d articles, %d store columns:\n", lignes, colonnes);
            const bool temps =
                RapporterPremierePage("LISTEARTICLE_NEW first 200 rows", page, liste, 1.5, &tout, &bare, 1.3);
            return temps && colonnes == kMagasins ? 0 : 1;
        },
        Remplissage());
}
