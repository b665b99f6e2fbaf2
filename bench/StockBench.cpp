// The stock state opened as a user opens it: the window made through its class, filled by its
// frame and shown, to its first painted page, against the bare call of CALETATSTOCK with the same
// parameter, in the same run. Best of 3 rounds. Target: time ratio <= 1.3. Case: 100,000 articles
// moved in 3 stores and 2 stock categories, reservations and client and supplier orders (some
// delivered) on a tenth of them, the list on one category and every store.
//
// With --demo DATABASE [stock|lots|lot|prix|carte|code] it opens that window on a demo dossier for a look
// (VELMOR_DEMO_MS, 60 s by default). Needs the private cluster's variables (scripts/pg-local env
// DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "stock/AffecterCodeBarres.h"
#include "stock/FicheLot.h"
#include "stock/FicheStock.h"
#include "stock/ListeLots.h"
#include "stock/ListePrix.h"
#include "stock/ListeStock.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kArticles = 100000;
const char *const Categorie = "00000000-0000-7000-8002-000000000001";

// One article category of kind 2, two stock categories, three stores; each article enters each
// store of each category once and leaves one store once.
void Remplir(TKvPgDataBase &db) {
    db.ExecuteDirect(
        QStringLiteral(
            "insert into catarticle (id, categorie, typex) values ('00000000-0000-7000-8009-000000000001', "
            "'Revente', 2);"
            "insert into catstock (id, categorie) values ('00000000-0000-7000-8002-000000000001', "
            "'Principal'), "
            "('00000000-0000-7000-8002-000000000002', 'Dépôt');"
            "insert into magazin (id, nom) select ('00000000-0000-7000-8001-' || lpad(m::text, 12, "
            "'0'))::uuid, "
            "'Magasin ' || m from generate_series(1, 3) m;"
            "insert into article (id, codecat_id, codearticle, designation, unite, qutcarton) "
            "select ('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, "
            "'00000000-0000-7000-8009-000000000001', 'A' || lpad(g::text, 6, '0'), 'Article ' || g, 'U', 12 "
            "from generate_series(1, %1) g;"
            "insert into mvtstockart (catstock_id, mag_id, codeart_id, datemvt, quantite, prixunit, "
            "coutunit) "
            "select ('00000000-0000-7000-8002-' || lpad(c::text, 12, '0'))::uuid, "
            "('00000000-0000-7000-8001-' || lpad(m::text, 12, '0'))::uuid, "
            "('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, "
            "timestamp '2026-01-01' + (g % 300) * interval '1 day', 10 + g % 7, 100, 80 "
            "from generate_series(1, %1) g, generate_series(1, 2) c, generate_series(1, 3) m;"
            "insert into mvtstockart (catstock_id, mag_id, codeart_id, datemvt, quantite, prixunit, "
            "coutunit) "
            "select ('00000000-0000-7000-8002-' || lpad(c::text, 12, '0'))::uuid, "
            "('00000000-0000-7000-8001-' || lpad((1 + g % 3)::text, 12, '0'))::uuid, "
            "('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, "
            "timestamp '2026-06-01' + (g % 100) * interval '1 day', -(g % 5), 130, 0 "
            "from generate_series(1, %1) g, generate_series(1, 2) c;"
            "analyze article; analyze mvtstockart; analyze catarticle;")
            .arg(kArticles));
}

void Parametres(TListeStockInfoParams &p) {
    p.SetCatStock(TextToGuid(QLatin1Char('{') + QLatin1String(Categorie) + QLatin1Char('}')));
}

// The demo coffee of the demo dossier, with its lots.
TGUID Cafe() {
    return TextToGuid(QStringLiteral("{0190A1B2-0085-7000-8002-000000000003}"));
}

int Demo(const QString &ABase, const QString &AFenetre) {
    return MontrerDemo(
        ABase, false,
        [&]() -> TFoBase * {
            TMetadataRegistry::GetInstance()->LoadFromDatabase();
            TFoBase *w = nullptr;
            if (AFenetre == QLatin1String("lots")) {
                TListeLotsInfoParams p;
                p.codeart = Cafe();
                w = TFoBase::Create<TfoKvListeLots>(nullptr, &p, true,
                                                    InfoParamsClassOf<TListeLotsInfoParams>());
            } else if (AFenetre == QLatin1String("lot")) {
                TFicheLotInfoParams p;
                p.codeart = Cafe();
                w = TFoBase::Create<TFoKvFicheLot>(nullptr, &p, true,
                                                   InfoParamsClassOf<TFicheLotInfoParams>());
            } else if (AFenetre == QLatin1String("prix")) {
                TListePrixInfoParams p;
                p.codeart = Cafe();
                w = TFoBase::Create<TFoKvListePrix>(nullptr, &p, false,
                                                    InfoParamsClassOf<TListePrixInfoParams>());
            } else if (AFenetre == QLatin1String("carte")) {
                TMvtStockInfoParams p;
                p.codeart = Cafe();
                p.SetCodePeriode(TextToGuid(QStringLiteral("{0190A1B2-0060-7000-8000-000000000001}")));
                w = TFoBase::Create<TFoKvMvtStock>(nullptr, &p, false,
                                                   InfoParamsClassOf<TMvtStockInfoParams>());
            } else if (AFenetre == QLatin1String("code")) {
                TAffecterCodeBarresInfoParams p;
                p.codeart = Cafe();
                p.codebarres = QStringLiteral("6130000000099");
                w = TFoBase::Create<TfoKvAffecterCodeBarres>(
                    nullptr, &p, true, InfoParamsClassOf<TAffecterCodeBarresInfoParams>());
            } else {
                TListeStockInfoParams p;
                w = TFoBase::Create<TFoTaListeStock>(nullptr, &p, false,
                                                     InfoParamsClassOf<TListeStockInfoParams>());
            }
            // VELMOR_DEMO_COLONNES: fields of the stock state to show beside the default ones
            // ("QTRESERVSOM,STFINALAR" for the reserved quantities).
            if (auto *f = dynamic_cast<TFrKvListeStock *>(w->GetFrame()))
                for (const QString &champ :
                     qEnvironmentVariable("VELMOR_DEMO_COLONNES").split(u',', Qt::SkipEmptyParts))
                    if (TGridColumn *c = f->view()->ColByName(champ.trimmed()))
                        c->SetVisible(true);
            return w;
        },
        !qEnvironmentVariableIsSet("VELMOR_DEMO_TAILLE"));
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(argc, argv, Demo, QStringLiteral("bench_stock"), false, [](TKvPgDataBase &db) {
        std::printf("making %d articles...\n", kArticles);
        Remplir(db);
        RemplirEngagements(db, kArticles);
        TMetadataRegistry::GetInstance()->LoadFromDatabase();

        // The statement and parameter the window runs, taken from a window as it makes them.
        QString json, sql;
        TListeStockInfoParams pl;
        Parametres(pl);
        LireListe<TFoTaListeStock, TFrKvListeStock>(pl, [&](TFrKvListeStock *f) {
            json = ParametreEtatStock(*f->InfoParams())->ToJson();
            sql = f->view()->GetSQL().join(QStringLiteral("\r\n"));
        });
        Timing bare, liste;
        int lignes = 0;
        for (int round = 0; round < 3; ++round) {
            lignes = MesurerAppelNu(db, sql, bare, [&json](TKvPgSql &q) {
                q.ParamByName(QStringLiteral("param"))->SetAsString(json);
            });
            TListeStockInfoParams p;
            Parametres(p);
            MesurerPremierePage<TFoTaListeStock, TFrKvListeStock>(p, liste, lignes);
        }
        std::printf("stock state, one category, every store, %d rows:\n", lignes);
        return RapporterPremierePage("statement prepare+execute", bare, liste) ? 0 : 1;
    });
}
