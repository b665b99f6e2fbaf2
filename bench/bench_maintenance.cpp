// The maintenance lists opened as a user opens them: the window made through its class, filled by
// its frame and shown, to its first painted page, against the bare run of its statement with the
// parameter the window sends, in the same run. Best of 3 rounds. Cases: the operations log of one
// exercise over 1,000,000 rows, the activation list of 200,000 articles (one in ten inactive).
// Target: time ratio <= 1.3 for each.
//
// With --demo DATABASE [journal|tiers|articles|connectes] it opens that window on a dossier
// holding the demo rows, for a look (VELMOR_DEMO_MS, 60 s by default). Needs the private
// cluster's variables (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "maintenance/ListeActif.h"
#include "maintenance/ListeConnectes.h"
#include "maintenance/ListeJournal.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <algorithm>

namespace {

constexpr int kJournal = 1000000;
constexpr int kArticles = 200000;
const char *const PeriodeBanc = "00000000-0000-7000-8000-000000002026";
const char *const PeriodeDemo = "0190a1b2-0060-7000-8000-000000000001";

// One exercise, ten users, the log of the exercise (a row every 30 seconds, of every table and
// operation), the articles of one category. The triggers that log and notify are off while the
// rows are made in bulk: the log would log itself, the notifications would flood the channel.
QStringList RemplissageMaintenance() {
    return {QStringLiteral(
                "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
                "('%1', 'Exercice 2026', '2026-01-01', '2026-12-31', true, false);"
                "insert into utilisateurs (username, nom) values (current_user, 'Banc');"
                "insert into utilisateurs (username, nom) select 'U' || g, 'Utilisateur ' || g "
                "from generate_series(1, 9) g;"
                "alter table journal disable trigger user;"
                "insert into journal (datecreation, typetable, typeoper, description, iduser_id, uidtable, "
                "codeperiode_id, noeud, contenu) "
                "select timestamptz '2026-01-01' + g * interval '30 seconds', 1 + g % 7, 1 + g % 9, "
                "'Opération ' || g, (select u.id from utilisateurs u order by u.nom offset g % 10 limit 1), "
                "uuidv7(), '%1', '', jsonb_build_object('n', g) from generate_series(1, %2) g;"
                "alter table journal enable trigger user; analyze journal; analyze utilisateurs;")
                .arg(QLatin1String(PeriodeBanc))
                .arg(kJournal),
            QStringLiteral(
                "insert into catarticle (id, categorie, typex) values "
                "('00000000-0000-7000-8002-000000000001', 'Articles', 1);"
                "alter table article disable trigger user;"
                "insert into article (id, codearticle, designation, reference, unite, typex, codecat_id) "
                "select ('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, "
                "'A' || lpad(g::text, 7, '0'), 'Article ' || g, 'R' || g, 'U', 1, "
                "'00000000-0000-7000-8002-000000000001' from generate_series(1, %1) g;"
                "alter table article enable trigger user;"
                "insert into nonactifarticle (codeperiode_id, codeart_id) "
                "select '%2', ('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid "
                "from generate_series(10, %1, 10) g;"
                "analyze article; analyze nonactifarticle; analyze catarticle;")
                .arg(kArticles)
                .arg(QLatin1String(PeriodeBanc))};
}

int DemoMaintenance(const QString &ABase, const QString &AQuoi) {
    return MontrerDemo(ABase, true, [&]() -> TFoBase * {
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
        GetFactDatabase()->ExecuteDirect(
            QStringLiteral("SET velmor.codeperiode = '%1'").arg(QLatin1String(PeriodeDemo)));
        const TGUID periode = TextToGuid(QLatin1String(PeriodeDemo));
        if (AQuoi == QLatin1String("connectes")) {
            TBasekvSqlGridInfoParams p;
            return TFoBase::Create<TFoKvListeConnectes>(nullptr, &p, false,
                                                        InfoParamsClassOf<TBasekvSqlGridInfoParams>());
        }
        if (AQuoi == QLatin1String("tiers") || AQuoi == QLatin1String("articles")) {
            const bool articles = AQuoi == QLatin1String("articles");
            if (articles) {
                TListeActifArticlesInfoParams p;
                p.SetTypeOper(200);
                p.SetCodePeriode(periode);
                return TFoBase::Create<TFoKvListeActifArticle>(
                    nullptr, &p, false, InfoParamsClassOf<TListeActifArticlesInfoParams>());
            }
            TListeActifClientsInfoParams p;
            p.SetTypeOper(300);
            p.SetCodePeriode(periode);
            return TFoBase::Create<TFoKvListeActifClient>(nullptr, &p, false,
                                                          InfoParamsClassOf<TListeActifClientsInfoParams>());
        }
        TListJournalInfoParams p;
        p.SetCodePeriode(periode);
        return TFoBase::Create<TFoKvListJournal>(nullptr, &p, false,
                                                 InfoParamsClassOf<TListJournalInfoParams>());
    });
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, DemoMaintenance, QStringLiteral("bench_maintenance"), true,
        [](TKvPgDataBase &db) {
            TMetadataRegistry::GetInstance()->LoadFromDatabase();
            const TGUID periode = TextToGuid(QLatin1String(PeriodeBanc));
            db.ExecuteDirect(QStringLiteral("SET velmor.codeperiode = '%1'").arg(QLatin1String(PeriodeBanc)));
            bool atteint = true;
            {
                TListJournalInfoParams pj;
                pj.SetCodePeriode(periode);
                const QString sql = SqlDeListe<TFoKvListJournal, TFrKvListJournal>(pj);
                const QString json = ParametreDeFenetre<TFoKvListJournal>(
                    pj, [](const TListJournalInfoParams &p) { return ParametreJournal(p)->ToJson(); });
                Timing bare, liste;
                TAppelNu nu;
                for (int round = 0; round < 3; ++round) {
                    // The side that starts alternates from one round to the next.
                    const auto nue = [&] {
                        MesurerAppelNu(
                            db, sql, bare,
                            [&json](TKvPgSql &q) {
                                q.ParamByName(QStringLiteral("param"))->SetAsString(json);
                            },
                            &nu);
                    };
                    const auto fenetre = [&] {
                        TListJournalInfoParams p;
                        p.SetCodePeriode(periode);
                        MesurerPremierePage<TFoKvListJournal, TFrKvListJournal>(p, liste, nu.Lignes, {}, &nu);
                    };
                    // The bare side starts the first round (the window is checked against what it
                    // read), then the side that starts alternates.
                    if (round % 2 == 0) {
                        nue();
                        fenetre();
                    } else {
                        fenetre();
                        nue();
                    }
                }
                std::printf("operations log, one exercise, %d rows:\n", nu.Lignes);
                atteint = RapporterPremierePage("statement prepare+execute", bare, liste) && atteint;
            }
            {
                TListeActifArticlesInfoParams pa;
                pa.SetTypeOper(200);
                pa.SetCodePeriode(periode);
                const QString sql = SqlDeListe<TFoKvListeActifArticle, TFrKvListeActifArticle>(pa);
                QString json;
                LireListe<TFoKvListeActifArticle, TFrKvListeActifArticle>(
                    pa, [&json](TFrKvListeActifArticle *f) { json = f->ParametreCourant(); });
                Timing bare, liste;
                TAppelNu nu;
                for (int round = 0; round < 3; ++round) {
                    const auto nue = [&] {
                        MesurerAppelNu(
                            db, sql, bare,
                            [&json](TKvPgSql &q) {
                                q.ParamByName(QStringLiteral("param"))->SetAsString(json);
                            },
                            &nu);
                    };
                    const auto fenetre = [&] {
                        TListeActifArticlesInfoParams p;
                        p.SetTypeOper(200);
                        p.SetCodePeriode(periode);
                        MesurerPremierePage<TFoKvListeActifArticle, TFrKvListeActifArticle>(
                            p, liste, nu.Lignes, {}, &nu);
                    };
                    if (round % 2 == 0) {
                        nue();
                        fenetre();
                    } else {
                        fenetre();
                        nue();
                    }
                }
                std::printf("article activation list, %d articles:\n", nu.Lignes);
                atteint = RapporterPremierePage("statement prepare+execute", bare, liste) && atteint;
            }
            return atteint ? 0 : 1;
        },
        RemplissageMaintenance());
}
