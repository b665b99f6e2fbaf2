// The fixed assets window on a register of 5,000 assets (straight-line and declining, in service
// since 2021 to mid-2026). Measures opening the window until its first page is painted against
// the bare call of compta_immo_lister (target: ratio <= 1.3), then the year's depreciation draft
// for them (compta_immo_generer_dotations) against one INSERT ... SELECT of the same lines into a
// piece (target: ratio <= 3), each generation rolled back so that every round posts the same
// annuities. Fails when a target is missed, when the window shows another count of assets than
// the server's, or when the draft's lines differ from the INSERT's. With --demo DATABASE [tableau]
// it opens the window on a dossier holding the demo rows (the current exercise), with "tableau"
// the schedule of its first asset, for a look (VELMOR_DEMO_MS, 60 s by default). Needs the
// private cluster's variables (scripts/pg-local env DIR).

#include "accounting/ComptaImmobilisations.h"
#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"

#include <QtCore/QTimer>
#include <cstdio>

namespace {

constexpr int kBiens = 5000;
constexpr const char *kPeriode = "0190a1b2-0c11-7000-8000-0000000000b1";
constexpr const char *kJournal = "0190a1b2-0c11-7000-8000-0000000000b2";

QStringList RemplissageImmobilisations() {
    return {
        QStringLiteral(
            "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif) VALUES "
            "('%1', 'Exercice 2026', '2026-01-01', '2026-12-31', true);"
            "INSERT INTO comptajournaux (id, codejournal, libelle, typex, categorie, fmtpiece) VALUES "
            "('%2', 'IM', 'Immobilisations', 9, 'Journal des immobilisations', 'IM-@yy/#####');")
            .arg(QLatin1String(kPeriode), QLatin1String(kJournal)),
        QStringLiteral(
            "INSERT INTO comptaimmobilisations (code, designation, compte_immo, compte_amort, "
            "date_acquisition, date_mise_en_service, valeur_acquisition, duree_ans, mode_amort) "
            "SELECT 'IMMO-' || lpad(g::text, 5, '0'), 'Bien n° ' || g, c.compte, '28' || substr(c.compte, "
            "2), "
            "d, d, 10000 + (g * 7919) % 2000000, 3 + g % 8, CASE WHEN g % 4 = 0 THEN 'degressif' ELSE "
            "'lineaire' END FROM generate_series(1, %1) g, LATERAL (SELECT (ARRAY['213', '215', '2154', "
            "'218'])[1 + g % 4] AS compte, date '2021-01-01' + (g * 37) % 2000 AS d) c;"
            "SELECT velmor_runtime.compta_immo_calculer_plan(id) FROM comptaimmobilisations;"
            "ANALYZE;")
            .arg(kBiens),
    };
}

const QString BancSqlDotations =
    QStringLiteral("SELECT public.compta_immo_generer_dotations(CAST(:periode AS uuid), DATE '2026-12-31', "
                   "NULL)::text");
// The same lines written by hand into one piece: the charge account by account, each asset's
// depreciation account on a line of its own.
const QString BancSqlInsertion = QStringLiteral(
    "WITH p AS (INSERT INTO comptapieces (periode_id, journal_id, numero, date_comptable, libelle, saisie) "
    "VALUES (CAST(:periode AS uuid), CAST(:journal AS uuid), 'IM-26/99999', DATE '2026-12-31', 'Dotations', "
    "true) RETURNING id) "
    "INSERT INTO comptaecritures (piece_id, ordre, compte, libelle, debit, credit) "
    "SELECT p.id, row_number() OVER (ORDER BY x.sens, x.compte, x.code)::integer, x.compte, x.libelle, "
    "x.debit, "
    "x.credit FROM p, (SELECT 1 AS sens, i.compte_dotation AS compte, '' AS code, 'Dotations aux "
    "amortissements 2026' AS libelle, sum(l.dotation) AS debit, 0 AS credit FROM comptaimmo_plan l JOIN "
    "comptaimmobilisations i ON i.id = l.immo_id WHERE l.annee = 2026 AND l.piece_id IS NULL AND i.statut = "
    "'active' AND l.dotation > 0 GROUP BY i.compte_dotation UNION ALL SELECT 2, i.compte_amort, i.code, "
    "'Dotation 2026 ' || i.code, 0, l.dotation FROM comptaimmo_plan l JOIN comptaimmobilisations i ON i.id = "
    "l.immo_id WHERE l.annee = 2026 AND l.piece_id IS NULL AND i.statut = 'active' AND l.dotation > 0) x");
const QString BancSqlLignes = QStringLiteral(
    "SELECT count(*)::text || ' ' || sum(debit)::text || ' ' || sum(credit)::text FROM comptaecritures");

QString BancValeur(TKvPgDataBase &ADb, const QString &ASql) {
    TKvPgSql q(&ADb);
    q.SQL().SetText(ASql);
    q.Prepare();
    if (TKvPgParam *p = q.Params().FindParam(QStringLiteral("periode")))
        p->SetAsString(QLatin1String(kPeriode));
    if (TKvPgParam *p = q.Params().FindParam(QStringLiteral("journal")))
        p->SetAsString(QLatin1String(kJournal));
    q.Execute();
    return q.Eof() ? QString() : q.AsString(0);
}

int Demo(const QString &ABase, const QString &AQuoi) {
    return MontrerDemo(
        ABase, true,
        []() -> TFoBase * {
            TBasekvSqlGridInfoParams p;
            p.SetCodePeriode(TextToGuid(QStringLiteral("{0190a1b2-0060-7000-8000-000000000001}")));
            return TFoBase::Create<TFoComptaImmobilisations>(nullptr, &p, false,
                                                             InfoParamsClassOf<TBasekvSqlGridInfoParams>());
        },
        false,
        [AQuoi](TFoBase *w) {
            const QSize ecran = QApplication::primaryScreen()->availableSize();
            w->move(0, 0);
            w->resize(std::min(1180, ecran.width()), std::min(700, ecran.height()));
            // "tableau": the schedule of the first asset, as a double click shows it.
            if (AQuoi == QLatin1String("tableau"))
                QTimer::singleShot(300, w, [w] {
                    static_cast<TFrComptaImmobilisations *>(w->GetFrame())
                        ->OuvrirEnregistrement(Qt::LeftButton);
                });
        });
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, Demo, QStringLiteral("bench_immobilisations"), true,
        [](TKvPgDataBase &db) {
            const QString appel = QStringLiteral("SELECT public.compta_immo_lister(CAST(:statut AS text))");
            const auto statut = [](TKvPgSql &q) {
                q.ParamByName(QStringLiteral("statut"))->SetAsString(QStringLiteral("toutes"));
            };
            Timing nu, liste, generation, insertion;
            QString lignesGeneration, lignesInsertion;
            auto fenetre = [&] {
                TBasekvSqlGridInfoParams p;
                p.SetCodePeriode(TextToGuid(QLatin1String(kPeriode)));
                MesurerPremierePage<TFoComptaImmobilisations, TFrComptaImmobilisations>(p, liste, kBiens);
                return true;
            };
            auto appelNu = [&] {
                MesurerAppelNu(db, appel, nu, statut);
                return true;
            };
            EnAlternance(4, appelNu, fenetre);
            auto dotations = [&] {
                db.ExecuteDirect(QStringLiteral("BEGIN"));
                Chronometrer(generation, [&] { BancValeur(db, BancSqlDotations); });
                lignesGeneration = BancValeur(db, BancSqlLignes);
                db.ExecuteDirect(QStringLiteral("ROLLBACK"));
                return true;
            };
            auto inserer = [&] {
                db.ExecuteDirect(QStringLiteral("BEGIN"));
                Chronometrer(insertion, [&] { BancValeur(db, BancSqlInsertion); });
                lignesInsertion = BancValeur(db, BancSqlLignes);
                db.ExecuteDirect(QStringLiteral("ROLLBACK"));
                return true;
            };
            EnAlternance(6, inserer, dotations);
            std::printf("fixed assets register of %d assets:\n", kBiens);
            const bool page = RapporterPremierePage("compta_immo_lister", nu, liste);
            const double ratio = generation.wall / insertion.wall;
            std::printf("  %-35s %9.2f ms (%.2f cpu)\n", "INSERT ... SELECT of the lines", insertion.wall,
                        insertion.cpu);
            std::printf("  %-35s %9.2f ms (%.2f cpu), ratio %.2f (target <= 3: %s)\n",
                        "year's depreciation draft", generation.wall, generation.cpu, ratio,
                        ratio <= 3 ? "met" : "MISSED");
            std::printf("  lines (count, debit, credit): draft %s, insert %s\n", qPrintable(lignesGeneration),
                        qPrintable(lignesInsertion));
            const bool memes = !lignesGeneration.isEmpty() && lignesGeneration == lignesInsertion;
            if (!memes)
                std::printf("FAIL: the draft's lines differ from the INSERT's\n");
            return page && memes && ratio <= 3 ? 0 : 1;
        },
        RemplissageImmobilisations());
}
