// The articles grid as a user works in it, on 100,000 articles: the window made through its
// class, filled and shown to its first painted page, against the bare run of its statement; then
// 1,000 articles typed in the grid and saved, against the same UPDATEs run bare, one after the
// other in one transaction. Best of 3 rounds, the side that starts alternating; fails when the
// window shows other rows than the bare call or the two saves leave other articles.
// Targets: first page <= 1.3 times the bare call; the save <= 2 times the bare loop.
//
// With --demo DATABASE [articles|soldes|fusion] it shows the articles grid, the opening balances
// of the clients or the merge of two third parties on a dossier holding the demo rows, for a look
// (VELMOR_DEMO_MS, 60 s by default). Needs the private cluster's variables (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "maintenance/EditClients.h"
#include "maintenance/Fusion.h"
#include "maintenance/ListeEditArticle.h"
#include "platform/grid/GridColumn.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>

namespace {

constexpr int kArticlesEdition = 100000;
constexpr int kSaisies = 1000;
const char *const PeriodeDemoEdition = "0190a1b2-0060-7000-8000-000000000001";

QStringList RemplissageEdition() {
    return {
        QStringLiteral("insert into catarticle (id, categorie, typex) values "
                       "('00000000-0000-7000-8002-000000000001', 'Quincaillerie', 1), "
                       "('00000000-0000-7000-8002-000000000002', 'Outillage', 2);"
                       "insert into souscatarticle (nom, codecat_id) select 'Famille ' || g, "
                       "'00000000-0000-7000-8002-000000000001' from generate_series(1, 20) g;"
                       "insert into artdepot (nom) select 'Dépôt ' || g from generate_series(1, 5) g;"
                       "alter table article disable trigger user;"
                       "insert into article (id, codearticle, designation, reference, unite, typex, "
                       "codecat_id, tvaachat, "
                       "tvavente, poids, qutcarton, codeabarre, codesouscat_id, chargefixe, inventorie) "
                       "select ('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, 'A' || "
                       "lpad(g::text, 7, '0'), "
                       "'Article ' || g, 'R' || g, 'U', 1 + g % 2, "
                       "('00000000-0000-7000-8002-00000000000' || (1 + g % 2))::uuid, 19, 19, g % 50, 12, "
                       "'613' || lpad(g::text, 10, '0'), (select s.id from souscatarticle s order by s.nom "
                       "offset g % 20 "
                       "limit 1), g % 3 = 0, (array['P', 'C', 'A'])[1 + g % 3] from generate_series(1, %1) g;"
                       "alter table article enable trigger user;"
                       "analyze article; analyze catarticle; analyze souscatarticle;")
            .arg(kArticlesEdition)};
}

// The records typed in each round: one in a hundred.
int LigneSaisie(int i) {
    return i * (kArticlesEdition / kSaisies);
}

// What the typed articles hold now, but the time they were written.
QString EmpreinteSaisies(TKvPgDataBase &ADb) {
    TKvPgSql q(&ADb);
    q.SQL().SetText(QStringLiteral(
        "select md5(string_agg(concat_ws('|', codearticle, reference, designation, unite, poids, tvaachat, "
        "codetvaachat_id, chargefixe, codesouscat_id, inventorie, qutcarton), ',' order by id)) "
        "from article where designation like 'Saisi %'"));
    q.Execute();
    return q.AsString(0);
}

void RemettreSaisies(TKvPgDataBase &ADb) {
    ADb.ExecuteDirect(
        QStringLiteral("update article set designation = 'Article ' || substr(codearticle, 2)::integer "
                       "where designation like 'Saisi %'"));
}

int DemoEdition(const QString &ABase, const QString &AQuoi) {
    return MontrerDemo(
        ABase, true,
        [&]() -> TFoBase * {
            TMetadataRegistry::GetInstance()->LoadFromDatabase();
            GetFactDatabase()->ExecuteDirect(
                QStringLiteral("SET velmor.codeperiode = '%1'").arg(QLatin1String(PeriodeDemoEdition)));
            if (AQuoi == QLatin1String("soldes")) {
                TEditClientsInfoParams p;
                p.SetTypeOper(301);
                p.SetCodePeriode(TextToGuid(QLatin1String(PeriodeDemoEdition)));
                return TFoBase::Create<TFoKvEditClients>(nullptr, &p, false,
                                                         InfoParamsClassOf<TEditClientsInfoParams>());
            }
            if (AQuoi == QLatin1String("fusion")) {
                TFusionInfoParams p;
                p.Articles = false;
                return TFoBase::Create<TfoKvFusion>(nullptr, &p, false,
                                                    InfoParamsClassOf<TFusionInfoParams>());
            }
            TListeEditArticleInfoParams p;
            return TFoBase::Create<TFoKvListeEditArticle>(nullptr, &p, false,
                                                          InfoParamsClassOf<TListeEditArticleInfoParams>());
        },
        AQuoi != QLatin1String("fusion"),
        [&](TFoBase *w) {
            // The merge shown with both sides chosen: the two clients with the most documents.
            if (AQuoi != QLatin1String("fusion"))
                return;
            auto *f = static_cast<TFrKvFusion *>(w->GetFrame());
            TKvPgSql q(GetFactDatabase());
            q.SQL().SetText(
                QStringLiteral("select c.id from client c where c.typex = 1 and c.datesuppression is "
                               "null order by (select count(*) from facture d where d.codecli_id = "
                               "c.id) desc, c.raisonsociale limit 2"));
            q.Execute();
            if (q.RecordCount() < 2)
                return;
            const TGUID ancien = q.AsUuid(0, 0), nouveau = q.AsUuid(0, 1);
            f->choixAncien()->SetKeyFieldValue(GuidToText(ancien));
            f->choixAncienPropertiesSelectRecord(ancien);
            f->choixNouveau()->SetKeyFieldValue(GuidToText(nouveau));
            f->choixNouveauPropertiesSelectRecord(nouveau);
            // "fusion liste": the kept elements offered, dropped down.
            if (qEnvironmentVariableIsSet("VELMOR_DEMO_LISTE"))
                QTimer::singleShot(500, f, [f] { f->choixNouveau()->DropDown(); });
        });
}

// Types the round's values in the grid, as the cell editor writes them.
void TaperSaisies(TFrKvListeEditArticle *f, int ARound) {
    TKv7PgSqlGridView *v = f->view();
    QAbstractItemModel *m = v->Table()->model();
    int designation = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Désignation"))
            designation = c;
    for (int i = 0; i < kSaisies; ++i) {
        const int r = LigneSaisie(i);
        const int row = v->DataController()->RecordToRow(r, true);
        m->setData(m->index(row, designation), QStringLiteral("Saisi %1-%2").arg(ARound).arg(i),
                   Qt::EditRole);
    }
}

// The values the save binds for the typed records, parameter by parameter, in the grid's order.
struct TSaisiesNues {
    QStringList Noms;
    std::vector<std::vector<QVariant>> Lignes;
};

TSaisiesNues ValeursSaisies(TFrKvListeEditArticle *f) {
    TKv7PgSqlGridView *v = f->view();
    TSaisiesNues s;
    std::vector<TGridColumn *> colonnes;
    for (int i = 0; i < v->ColumnCount(); ++i)
        if (v->Columns(i)->Editing()) {
            colonnes.push_back(v->Columns(i));
            s.Noms << v->NomChampColonne(v->Columns(i)).toLower();
        }
    s.Noms << QStringLiteral("id");
    for (int r : f->LignesModifiees()) {
        std::vector<QVariant> valeurs;
        for (TGridColumn *c : colonnes)
            valeurs.push_back(ValeurEditArticle(c, v->GetValueAtRecordIndex(c, r)));
        valeurs.emplace_back(GuidToText(v->GetGuidByColName(QStringLiteral("id"), r)));
        s.Lignes.push_back(std::move(valeurs));
    }
    return s;
}

// The same UPDATEs, bare: one prepared statement run once per typed article in one transaction.
void SauverNu(TKvPgDataBase &ADb, const TSaisiesNues &ASaisies, Timing &ATemps) {
    Chronometrer(ATemps, [&] {
        TKvPgSql q(&ADb);
        q.SQL().SetText(SqlMajEditArticle());
        q.Prepare();
        std::vector<TKvPgParam *> params;
        for (const QString &n : ASaisies.Noms)
            params.push_back(q.ParamByName(n));
        ADb.BeginTransaction();
        for (const auto &ligne : ASaisies.Lignes) {
            for (size_t i = 0; i < params.size(); ++i) {
                const QVariant &v = ligne[i];
                if (v.isNull())
                    params[i]->SetNull();
                else if (v.typeId() == QMetaType::Bool)
                    params[i]->SetAsBoolean(v.toBool());
                else if (v.typeId() == QMetaType::Double)
                    params[i]->SetAsDouble(v.toDouble());
                else
                    params[i]->SetAsString(v.toString());
            }
            q.Execute();
        }
        ADb.EndTransaction();
    });
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, DemoEdition, QStringLiteral("bench_edition_articles"), true,
        [](TKvPgDataBase &db) {
            bool atteint = true;
            {
                TListeEditArticleInfoParams pa;
                const QString sql = SqlDeListe<TFoKvListeEditArticle, TFrKvListeEditArticle>(pa);
                Timing bare, liste;
                TAppelNu nu;
                for (int round = 0; round < 3; ++round) {
                    const auto nue = [&] { MesurerAppelNu(db, sql, bare, {}, &nu); };
                    const auto fenetre = [&] {
                        TListeEditArticleInfoParams p;
                        MesurerPremierePage<TFoKvListeEditArticle, TFrKvListeEditArticle>(p, liste, nu.Lignes,
                                                                                          {}, &nu);
                    };
                    if (round % 2 == 0) {
                        nue();
                        fenetre();
                    } else {
                        fenetre();
                        nue();
                    }
                }
                std::printf("articles grid, %d articles:\n", nu.Lignes);
                atteint = RapporterPremierePage("statement prepare+execute", bare, liste) && atteint;
            }
            {
                TListeEditArticleInfoParams pa;
                Timing nue, fenetre;
                int ecarts = 0;
                LireListe<TFoKvListeEditArticle, TFrKvListeEditArticle>(pa, [&](TFrKvListeEditArticle *f) {
                    // Every article in the grid before any is typed.
                    f->view()->TerminerRemplissage();
                    for (int round = 0; round < 3; ++round) {
                        TaperSaisies(f, round);
                        const TSaisiesNues saisies = ValeursSaisies(f);
                        if (int(saisies.Lignes.size()) != kSaisies) {
                            std::fprintf(stderr, "%d typed rows, %d expected\n", int(saisies.Lignes.size()),
                                         kSaisies);
                            ++ecarts;
                        }
                        QString apresNu, apresFenetre;
                        const auto cote_nu = [&] {
                            SauverNu(db, saisies, nue);
                            apresNu = EmpreinteSaisies(db);
                            RemettreSaisies(db);
                        };
                        const auto cote_fenetre = [&] {
                            bool ok = false;
                            Chronometrer(fenetre, [&] { ok = f->SauverFiche(); });
                            if (!ok)
                                ++ecarts;
                            apresFenetre = EmpreinteSaisies(db);
                            RemettreSaisies(db);
                            // The grid keeps what was typed: the next round types over it.
                            f->SetModifiedByUser(true);
                        };
                        if (round % 2 == 0) {
                            cote_nu();
                            cote_fenetre();
                        } else {
                            cote_fenetre();
                            cote_nu();
                        }
                        if (apresNu != apresFenetre || apresNu.isEmpty()) {
                            std::fprintf(stderr, "round %d: the two saves leave other articles\n", round);
                            ++ecarts;
                        }
                    }
                });
                const double ratio = fenetre.wall / nue.wall;
                std::printf("save of %d typed articles:\n", kSaisies);
                std::printf("  bare UPDATE loop in one transaction   %9.1f ms (%.1f cpu)\n", nue.wall,
                            nue.cpu);
                std::printf("  window's save                         %9.1f ms (%.1f cpu)\n", fenetre.wall,
                            fenetre.cpu);
                std::printf("    ratio to the bare side              %9.3f   (target <= 2.0: %s)\n", ratio,
                            ratio <= 2.0 ? "met" : "MISSED");
                if (ecarts > 0)
                    std::printf("  the window and the bare loop differ (%d differences): FAILED\n", ecarts);
                atteint = atteint && ratio <= 2.0 && ecarts == 0;
            }
            return atteint ? 0 : 1;
        },
        RemplissageEdition());
}
