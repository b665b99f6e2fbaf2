// The consultation of validated entries on a busy dossier: an exercise of 1,000,000 validated
// entry lines (250,000 pieces of four lines over six journals and 2,000 accounts). Best of 3
// rounds, the two sides of each measure alternating:
// - the journals window opened as the ribbon opens it (the whole exercise), made through its
//   class, filled by its frame and shown, to its first painted page, against the bare call of
//   compta_consulter('journaux') read whole; target ratio <= 1.3;
// - compta_consulter('balance') against a plain GROUP BY of the same entries; target <= 1.5.
// Fails when the window's lines or totals differ from the bare answer's, or the balance's totals
// from the GROUP BY's.
//
// With --demo DATABASE [journaux|grand_livre|balance] it opens that view on a dossier holding the
// demo rows (the current exercise), for a look (VELMOR_DEMO_MS, 60 s by default). Needs the private
// cluster's variables (scripts/pg-local env DIR).

#include "accounting/ComptaConsultation.h"
#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"

#include <cstdio>

namespace {

constexpr int kPieces = 250000;
const char *const Exercice = "{00000000-0000-7000-8000-000000002026}";

QStringList Remplissage() {
    return {
        QStringLiteral(
            "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
            "('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31', true, "
            "false);"
            "insert into comptajournaux (id, codejournal, libelle, typex, categorie) "
            "select ('00000000-0000-7000-8001-00000000000' || t)::uuid, 'J' || t, 'Journal ' || t, t, "
            "'JOURNAL ' || t from generate_series(1, 6) t;"
            "insert into comptacomptes (cpnumero, libcompte) select c, 'Compte ' || c from (select distinct "
            "(array['411','401','512','531','600','700','4456','4457','61','62','63'])[1 + g % 11] || "
            "lpad((g % 182)::text, 3, '0') c from generate_series(1, 2002) g) s;"),
        QStringLiteral(
            "insert into comptapieces (id, periode_id, journal_id, numero, date_comptable, libelle, statut, "
            "validee_le) "
            "select ('00000000-0000-7000-8002-' || lpad(g::text, 12, '0'))::uuid, "
            "'00000000-0000-7000-8000-000000002026', ('00000000-0000-7000-8001-00000000000' || (1 + g % "
            "6))::uuid, "
            "'P' || lpad(g::text, 7, '0'), date '2026-01-01' + (g * 364 / %1), 'Pièce ' || g, 'validee', "
            "now() "
            "from generate_series(1, %1) g;"
            "insert into comptaecritures (piece_id, ordre, compte, auxiliaire, libelle, debit, credit) "
            "select ('00000000-0000-7000-8002-' || lpad(g::text, 12, '0'))::uuid, o, "
            "(array['411','401','512','531','600','700','4456','4457','61','62','63'])[1 + (g + o) % 11] || "
            "lpad(((g * 7 + o) % 182)::text, 3, '0'), case when o = 1 then 'C' || (g % 5000) else '' end, "
            "'Ligne ' || o || ' de la pièce ' || g, case when o <= 2 then 100 + g % 900 else 0 end, "
            "case when o > 2 then 100 + g % 900 else 0 end "
            "from generate_series(1, %1) g, generate_series(1, 4) o;"
            "analyze comptapieces; analyze comptaecritures; analyze comptacomptes;")
            .arg(kPieces)};
}

void Parametres(TBasekvSqlGridInfoParams &p, const QString &AVue, const char *AExercice) {
    p.SetCodePeriode(TextToGuid(QString::fromLatin1(AExercice)));
    p.SetNoeud(AVue);
}

int Demo(const QString &ABase, const QString &AQuoi) {
    return MontrerDemo(ABase, true, [&]() -> TFoBase * {
        TBasekvSqlGridInfoParams p;
        Parametres(p, AQuoi.isEmpty() ? QStringLiteral("journaux") : AQuoi,
                   "{0190a1b2-0060-7000-8000-000000000001}");
        return TFoBase::Create<TFoComptaConsultation>(nullptr, &p, false,
                                                      InfoParamsClassOf<TBasekvSqlGridInfoParams>());
    });
}

// One text of the database (the first column of the first row).
QString Lire(TKvPgDataBase &ADb, const QString &ASql) {
    TKvPgSql q(&ADb);
    q.SQL().SetText(ASql);
    q.Execute();
    return q.AsString(0);
}

const QString AppelJournaux =
    QStringLiteral("SELECT public.compta_consulter('journaux', '00000000-0000-7000-8000-000000002026', NULL, "
                   "NULL, NULL, '', '', "
                   "false)");
const QString AppelBalance =
    QStringLiteral("SELECT public.compta_consulter('balance', '00000000-0000-7000-8000-000000002026', NULL, "
                   "NULL, NULL, '', '', "
                   "false)");
const QString GroupBy = QStringLiteral(
    "SELECT e.compte, sum(e.debit) AS debit, sum(e.credit) AS credit FROM comptaecritures e "
    "JOIN comptapieces p ON p.id = e.piece_id WHERE p.periode_id = '00000000-0000-7000-8000-000000002026' "
    "AND p.statut = 'validee' GROUP BY e.compte ORDER BY e.compte");

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, Demo, QStringLiteral("bench_consultation"), true,
        [](TKvPgDataBase &db) {
            // What the window must show: the bare answer's line count and totals.
            const QString attendu =
                Lire(db, QStringLiteral("SELECT concat_ws('/', a->>'nombre_ecritures', a->>'total_debit', "
                                        "a->>'total_credit') FROM (") +
                             AppelJournaux + QStringLiteral(") r(a)"));
            const int lignes = attendu.section(u'/', 0, 0).toInt();
            Timing nu, page, tout, balance, groupe;
            QString montre, totauxBalance;
            const auto fenetre = [&] {
                TBasekvSqlGridInfoParams p;
                Parametres(p, QStringLiteral("journaux"), Exercice);
                MesurerPremierePage<TFoComptaConsultation, TFrComptaConsultation>(
                    p, page, lignes,
                    [&](TFrComptaConsultation *f) {
                        TKv7PgSqlGridView *v = f->view();
                        montre =
                            QStringList{
                                v->GetValueByColName(QStringLiteral("nombre_ecritures"), 0).toString(),
                                v->GetValueByColName(QStringLiteral("total_debit"), 0).toString(),
                                v->GetValueByColName(QStringLiteral("total_credit"), 0).toString()}
                                .join(u'/');
                    },
                    nullptr, &tout);
            };
            // Each measure's two sides alternate which goes first from one round to the next.
            for (int round = 0; round < 3; ++round) {
                if (round % 2 == 0) {
                    MesurerAppelNu(db, AppelJournaux, nu);
                    fenetre();
                    MesurerAppelNu(db, GroupBy, groupe);
                    MesurerAppelNu(db, AppelBalance, balance);
                } else {
                    fenetre();
                    MesurerAppelNu(db, AppelJournaux, nu);
                    MesurerAppelNu(db, AppelBalance, balance);
                    MesurerAppelNu(db, GroupBy, groupe);
                }
            }
            totauxBalance =
                Lire(db, QStringLiteral("SELECT concat_ws('/', a->>'total_debit', a->>'total_credit') "
                                        "FROM (") +
                             AppelBalance + QStringLiteral(") r(a)"));
            const QString totauxGroupe =
                Lire(db, QStringLiteral("SELECT concat_ws('/', sum(debit), sum(credit)) FROM (") + GroupBy +
                             QStringLiteral(") g"));
            std::printf("journals of an exercise of %d validated entries (machine shared, times noisy):\n",
                        lignes);
            bool atteint = RapporterPremierePage("compta_consulter('journaux')", nu, page, 1.3, &tout);
            if (montre != attendu) {
                std::printf("  the window shows %s, the bare answer %s: FAILED\n", qPrintable(montre),
                            qPrintable(attendu));
                atteint = false;
            }
            std::printf("trial balance of the same exercise:\n");
            std::printf("  bare GROUP BY of the entries       %9.1f ms (%.1f cpu)\n", groupe.wall,
                        groupe.cpu);
            std::printf("  compta_consulter('balance')        %9.1f ms (%.1f cpu)\n", balance.wall,
                        balance.cpu);
            const double ratio = balance.wall / groupe.wall;
            std::printf("    ratio to the GROUP BY            %9.3f   (target <= 1.5: %s)\n", ratio,
                        ratio <= 1.5 ? "met" : "MISSED");
            if (totauxBalance != totauxGroupe) {
                std::printf("  the balance totals %s, the GROUP BY %s: FAILED\n", qPrintable(totauxBalance),
                            qPrintable(totauxGroupe));
                atteint = false;
            }
            return atteint && ratio <= 1.5 ? 0 : 1;
        },
        Remplissage());
}
