// The cost of goods sold window opened as a user opens it: the window made through its class, its
// default method read, its analysis computed and shown, to its first painted page, against the
// bare call of calc_cout_revient_ventes with the same parameter in the same run. Best of 3 rounds
// over a year of sales: 50,000 documents of 20 lines (1,000,000 lines, one document in 20 a
// return, one line in 10 without its own CUMP) on 2,000 articles in 20 families, with the
// year's charge documents, employee payments and pay slips; the method is the real charges of
// the period with both boxes, spread by purchase cost. Target: time ratio <= 1.3; fails when the
// window's rows differ from the bare call's. Needs the private cluster's variables
// (scripts/pg-local env DIR). "--demo DATABASE" shows the window on a demo dossier's current year;
// "--demo DATABASE sources" the list of its custom sources, "--demo DATABASE source" the editor
// on the first of them.

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "dashboards/editors/TdbSource.h"
#include "dashboards/windows/CoutRevientVentes.h"
#include "dashboards/windows/ListeTdbSources.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/DateTime.h"

#include <QtCore/QDate>

namespace {

constexpr int kArticles = 2000;
constexpr int kDocuments = 50000;
constexpr int kLignes = 20;

// The sales lines are written straight into their tables, without the per-row rules of the
// saving transaction (the analysis reads the lines and their CUMP, not the stock they moved).
const QStringList Remplissage = {
    QStringLiteral(
        "SET session_replication_role = replica;"
        "ALTER TABLE listfacture DISABLE TRIGGER listfacture_validation;"
        "INSERT INTO catfacture (id, categorie, typex, flgnostock) VALUES"
        " ('00000000-0000-7000-8090-000000000001', 'Livraison banc', 1, false),"
        " ('00000000-0000-7000-8090-000000000002', 'Retour banc', 2, false);"
        "INSERT INTO catarticle (id, categorie) SELECT ('00000000-0000-7000-8091-' || lpad(g::text, 12, "
        "'0'))::uuid,"
        " 'Famille ' || g FROM generate_series(1, 20) g;"
        "INSERT INTO article (id, codearticle, designation, codecat_id, unite)"
        " SELECT ('00000000-0000-7000-8092-' || lpad(g::text, 12, '0'))::uuid, 'ART' || lpad(g::text, 5, "
        "'0'),"
        " 'Article ' || g, ('00000000-0000-7000-8091-' || lpad((g % 20 + 1)::text, 12, '0'))::uuid, 'u'"
        " FROM generate_series(1, %1) g;"
        "INSERT INTO stockactuel (codeart_id, cump, qentree, ventree)"
        " SELECT ('00000000-0000-7000-8092-' || lpad(g::text, 12, '0'))::uuid, 40 + g % 50, 100, 100 * (40 + "
        "g % 50)"
        " FROM generate_series(1, %1) g;"
        "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, montantht, ttc)"
        " SELECT ('00000000-0000-7000-8093-' || lpad(d::text, 12, '0'))::uuid, CASE WHEN d % 20 = 0 THEN 2 "
        "ELSE 1 END,"
        " CASE WHEN d % 20 = 0 THEN '00000000-0000-7000-8090-000000000002'::uuid"
        " ELSE '00000000-0000-7000-8090-000000000001'::uuid END, 'B' || d,"
        " TIMESTAMP '2025-01-01 08:00' + (d % 365) * interval '1 day', 0, 0 FROM generate_series(1, %2) d;"
        "INSERT INTO listfacture (codefact_id, codeart_id, quantite, montantht, cump)"
        " SELECT ('00000000-0000-7000-8093-' || lpad(d::text, 12, '0'))::uuid,"
        " ('00000000-0000-7000-8092-' || lpad(((d * 7 + l * 13) % %1 + 1)::text, 12, '0'))::uuid,"
        " 1 + (d + l) % 9, (1 + (d + l) % 9) * (60 + (d + l) % 70),"
        " CASE WHEN (d + l) % 10 = 0 THEN NULL ELSE 40 + (d * 7 + l * 13) % 50 END"
        " FROM generate_series(1, %2) d CROSS JOIN generate_series(1, %3) l;"
        "INSERT INTO facture (typex, numfact, datefact, montantht, ttc)"
        " SELECT k, 'C' || g, TIMESTAMP '2025-01-01' + (g % 365) * interval '1 day', 1000 + g % 500, 1200 + "
        "g % 500"
        " FROM generate_series(1, 2000) g CROSS JOIN (VALUES (15), (16), (20)) t (k);"
        "ALTER TABLE listfacture ENABLE ALWAYS TRIGGER listfacture_validation;"
        "SET session_replication_role = DEFAULT;"
        "ANALYZE facture; ANALYZE listfacture; ANALYZE article; ANALYZE stockactuel;")
        .arg(kArticles)
        .arg(kDocuments)
        .arg(kLignes)};

void BancParametres(TBasekvSqlGridInfoParams &AParams) {
    AParams.Datedeb = DateTime::EncodeDate(2025, 1, 1);
    AParams.DateFin = TFrBasekvSqlGrid::FinDeJournee(DateTime::EncodeDate(2025, 12, 31));
}

int Demo(const QString &ABase, const QString &AQuoi) {
    if (AQuoi == QLatin1String("sources"))
        return MontrerDemo(
            ABase, true,
            [] {
                TBasekvSqlGridInfoParams p;
                return TFoBase::Create<TFoKvListeTdbSources>(nullptr, &p, false,
                                                             InfoParamsClassOf<TBasekvSqlGridInfoParams>());
            },
            false);
    if (AQuoi == QLatin1String("source"))
        return MontrerDemo(
            ABase, true,
            [] {
                TTdbSourceInfoParams p;
                const QList<TTdbVariante> v = LireVariantes();
                if (!v.isEmpty())
                    LireVariante(v.first().Id, p.Variante);
                return TFoBase::Create<TFoKvTdbSource>(nullptr, &p, false,
                                                       InfoParamsClassOf<TTdbSourceInfoParams>());
            },
            false);
    // as an administrator of the dossier, who may save the default method
    InfoUserDossier()->InfoUser().FAdministrateur = true;
    return MontrerDemo(ABase, true, [] {
        TBasekvSqlGridInfoParams p;
        const int annee = QDate::currentDate().year();
        p.Datedeb = DateTime::EncodeDate(annee, 1, 1);
        p.DateFin = TFrBasekvSqlGrid::FinDeJournee(DateTime::EncodeDate(annee, 12, 31));
        return TFoBase::Create<TFoKvCoutRevientVentes>(nullptr, &p, false,
                                                       InfoParamsClassOf<TBasekvSqlGridInfoParams>());
    });
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, Demo, QStringLiteral("bench_cout_revient"), true,
        [](TKvPgDataBase &db) {
            // The defaults with both boxes, saved as the dossier's method so the window opens on it.
            db.ExecuteDirect(QStringLiteral(
                "INSERT INTO cout_revient_config (mode_imputation, base_imputation, taux_forfaitaire, "
                "inclure_employes, inclure_paie) VALUES (2, 0, 0, true, true) ON CONFLICT (id) DO NOTHING"));
            TBasekvSqlGridInfoParams pl;
            BancParametres(pl);
            QString sql, parametre;
            LireListe<TFoKvCoutRevientVentes, TFrKvCoutRevientVentes>(pl, [&](TFrKvCoutRevientVentes *f) {
                sql = f->view()->GetSQL().join(QStringLiteral("\r\n"));
                parametre = f->ParametreCalcul();
            });
            Timing bare, liste;
            TAppelNu nu;
            int lignes = 0;
            for (int round = 0; round < 3; ++round) {
                lignes = MesurerAppelNu(
                    db, sql, bare,
                    [&parametre](TKvPgSql &q) {
                        q.ParamByName(QStringLiteral("param"))->SetAsString(parametre);
                    },
                    &nu);
                TBasekvSqlGridInfoParams p;
                BancParametres(p);
                MesurerPremierePage<TFoKvCoutRevientVentes, TFrKvCoutRevientVentes>(p, liste, lignes, {},
                                                                                    &nu);
            }
            std::printf("cost of goods sold over %d sales lines (%d articles):\n", kDocuments * kLignes,
                        lignes);
            return RapporterPremierePage("calc_cout_revient_ventes prepare+execute", bare, liste) ? 0 : 1;
        },
        Remplissage);
}
