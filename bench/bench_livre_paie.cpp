// The pay book opened as a user opens it: the window made through its class, filled by its frame
// and shown, to its first painted page, against the bare call of paie_livre in the same run. Best
// of 3 rounds over a year of computed slips: 1,000 employees, 12 months, 15 lines a slip (180,000
// lines). Target: time ratio <= 1.3. Needs the private cluster's variables (scripts/pg-local env
// DIR). "--demo DATABASE" shows the pay book of the last two months on a demo dossier.

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "payroll/run/PaieLivre.h"
#include "platform/DateTime.h"

#include <QtCore/QDate>

namespace {

constexpr int kEmployes = 1000;
constexpr int kMois = 12;
constexpr int kLignes = 15;

// Written as the computation writes them: a document of kind 20 and its payroll header per
// employee and month, then its lines with their figures.
const QStringList Remplissage = {
    QStringLiteral(
        "INSERT INTO employeur (id, raisonsociale) VALUES ('00000000-0000-7000-8070-000000000001', 'SARL "
        "BANC');"
        "INSERT INTO article (id, codearticle, designation, typex) SELECT ('00000000-0000-7000-8071-' || "
        "lpad(g::text, 12, '0'))::uuid, 'R' || g, 'RUBRIQUE ' || g, 13 FROM generate_series(1, %3) g;"
        "INSERT INTO article_paie (article_id, code, nature, ordre) SELECT ('00000000-0000-7000-8071-' || "
        "lpad(g::text, 12, '0'))::uuid, 'R' || g, CASE WHEN g > 12 THEN 2 ELSE 1 END, g * 10 "
        "FROM generate_series(1, %3) g;"
        "INSERT INTO employe (id, codemploy_id, matricule, nom, prenom) SELECT ('00000000-0000-7000-8072-' "
        "|| "
        "lpad(g::text, 12, '0'))::uuid, '00000000-0000-7000-8070-000000000001', 'M' || lpad(g::text, 5, "
        "'0'), "
        "'NOM' || g, 'Prenom ' || g FROM generate_series(1, %1) g;"
        "INSERT INTO facture (id, typex, codecat_id, numfact, datefact) SELECT ('00000000-0000-7000-8' || "
        "lpad(m::text, 3, '0') || '-' || lpad(g::text, 12, '0'))::uuid, 20, paie_categorie_fiche(), "
        "lpad(((m - 1) * %1 + g)::text, 6, '0'), (DATE '2025-01-01' + make_interval(months => m) - "
        "interval '1 day')::date FROM generate_series(1, %2) m CROSS JOIN generate_series(1, %1) g;"
        "INSERT INTO facture_paie (facture_id, periode, employe_id, employeur_id, brut, net, datecalcul) "
        "SELECT ('00000000-0000-7000-8' || lpad(m::text, 3, '0') || '-' || lpad(g::text, 12, '0'))::uuid, "
        "(DATE '2025-01-01' + make_interval(months => m - 1))::date, ('00000000-0000-7000-8072-' || "
        "lpad(g::text, 12, '0'))::uuid, '00000000-0000-7000-8070-000000000001', 60000, 50000, now() "
        "FROM generate_series(1, %2) m CROSS JOIN generate_series(1, %1) g;"
        "CREATE TEMP TABLE banc_lignes AS SELECT uuidv7() AS id, fp.facture_id, r.g, r.g > 12 AS retenue "
        "FROM facture_paie fp CROSS JOIN generate_series(1, %3) r (g);"
        "INSERT INTO listfacture (id, typex, codefact_id, codeart_id, libelle, nordre) SELECT l.id, 20, "
        "l.facture_id, ('00000000-0000-7000-8071-' || lpad(l.g::text, 12, '0'))::uuid, 'RUBRIQUE ' || l.g, "
        "l.g FROM banc_lignes l;"
        "INSERT INTO listfacture_paie (listfacture_id, nature, nombre, base, taux, gain, retenue, patronal) "
        "SELECT l.id, CASE WHEN l.retenue THEN 2 ELSE 1 END, l.g, 1000 * l.g, 9, CASE WHEN l.retenue THEN 0 "
        "ELSE 100.5 * l.g END, CASE WHEN l.retenue THEN 50.25 * l.g ELSE 0 END, 0 FROM banc_lignes l;"
        "ANALYZE facture; ANALYZE facture_paie; ANALYZE listfacture; ANALYZE listfacture_paie; ANALYZE "
        "employe;")
        .arg(kEmployes)
        .arg(kMois)
        .arg(kLignes)};

int Demo(const QString &ABase, const QString &) {
    return MontrerDemo(ABase, true, [] {
        TPaieLivreInfoParams p;
        const QDate m = QDate::currentDate().addMonths(-2);
        p.Du = DateTime::FromQDate(QDate(m.year(), m.month(), 1));
        p.Au = DateTime::FromQDate(QDate(m.year(), m.month(), 1).addMonths(1));
        return TFoBase::Create<TFoKvPaieLivre>(nullptr, &p, false, InfoParamsClassOf<TPaieLivreInfoParams>());
    });
}

void BancParametres(TPaieLivreInfoParams &AParams) {
    AParams.Du = DateTime::EncodeDate(2025, 1, 1);
    AParams.Au = DateTime::EncodeDate(2025, 12, 1);
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, Demo, QStringLiteral("bench_livre_paie"), true,
        [](TKvPgDataBase &db) {
            TPaieLivreInfoParams pl;
            BancParametres(pl);
            const QString sql = SqlDeListe<TFoKvPaieLivre, TFrKvPaieLivre>(pl);
            Timing bare, liste;
            TAppelNu nu;
            int lignes = 0;
            for (int round = 0; round < 3; ++round) {
                lignes = MesurerAppelNu(
                    db, sql, bare,
                    [](TKvPgSql &q) {
                        TPaieLivreInfoParams p;
                        BancParametres(p);
                        q.ParamByName(QStringLiteral("param"))
                            ->SetAsString(TFrKvPaieLivre::ParametreListe(p));
                    },
                    &nu);
                TPaieLivreInfoParams p;
                BancParametres(p);
                MesurerPremierePage<TFoKvPaieLivre, TFrKvPaieLivre>(p, liste, lignes, {}, &nu);
            }
            std::printf("pay book of 12 months, %d lines (%d employees, %d lines a slip):\n", lignes,
                        kEmployes, kLignes);
            return RapporterPremierePage("paie_livre prepare+execute", bare, liste) ? 0 : 1;
        },
        Remplissage);
}
