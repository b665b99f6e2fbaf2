// The consultation of validated entries on a busy dossier: an exercise of 1,000,000 validated
// entry lines by default, or the number given as the first argument (100000 for a short run):
// pieces of four lines over six journals and 2,000 accounts. For the journals and the general
// ledger, best of 3 rounds, the sides of each measure alternating:
// - the window opened as the ribbon opens it (the whole exercise), made through its class, filled
//   by its frame and shown, to its first painted page, against the window's own statement run
//   bare (the call of compta_consulter, the expansion of its lines and their order, as the window
//   sends it) read whole; target ratio <= 1.3;
// - that statement against a plain SELECT of the same lines, the same columns in the same order,
//   read whole; target ratio <= 4.
// And compta_consulter('balance') against a plain GROUP BY of the same entries; target <= 1.5.
// Fails when the window's rows differ from the statement's, the statement's from the plain
// SELECT's (their count and a spread of rows, every column), or the balance's totals from the
// GROUP BY's.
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

int gPieces = 250000;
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
            .arg(gPieces)};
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

const QString AppelBalance =
    QStringLiteral("SELECT public.compta_consulter('balance', '00000000-0000-7000-8000-000000002026', NULL, "
                   "NULL, NULL, '', '', "
                   "false)");
const QString GroupBy = QStringLiteral(
    "SELECT e.compte, sum(e.debit) AS debit, sum(e.credit) AS credit FROM comptaecritures e "
    "JOIN comptapieces p ON p.id = e.piece_id WHERE p.periode_id = '00000000-0000-7000-8000-000000002026' "
    "AND p.statut = 'validee' GROUP BY e.compte ORDER BY e.compte");

// The window's parameters for the whole exercise, as it binds them.
void ParametresFenetre(TKvPgSql &AQ, const char *AVue) {
    AQ.ParamByName(QStringLiteral("vue"))->SetAsString(QLatin1String(AVue));
    AQ.ParamByName(QStringLiteral("periode"))->SetAsGuid(TextToGuid(QString::fromLatin1(Exercice)));
    AQ.ParamByName(QStringLiteral("debut"))->SetAsString(QStringLiteral("2026-01-01"));
    AQ.ParamByName(QStringLiteral("fin"))->SetAsString(QStringLiteral("2026-12-31"));
    AQ.ParamByName(QStringLiteral("journal"))->SetAsGuid(TGUID::Empty());
    AQ.ParamByName(QStringLiteral("compte"))->SetAsString(QString());
    AQ.ParamByName(QStringLiteral("auxiliaire"))->SetAsString(QString());
    AQ.ParamByName(QStringLiteral("detail_auxiliaire"))->SetAsBoolean(false);
}

// The same lines as the window's, read plainly from the entries: its line columns, in its order
// (the ledger's running balance by account as the window shows it).
QString SelectSimple(bool AGrandLivre) {
    return QStringLiteral(
               "SELECT e.id, e.piece_id, e.compte, NULL::text AS libelle_compte, e.auxiliaire, "
               "p.date_comptable, "
               "j.codejournal AS journal, p.numero, f.numfact AS document, "
               "coalesce(nullif(e.libelle, ''), p.libelle) AS libelle, NULL::text AS solde_initial_debit, "
               "NULL::text AS solde_initial_credit, round(e.debit, 2)::text AS debit, "
               "round(e.credit, 2)::text AS credit, NULL::text AS solde_debit, NULL::text AS solde_credit, "
               "%1 "
               "FROM comptapieces p JOIN comptaecritures e ON e.piece_id = p.id "
               "LEFT JOIN comptajournaux j ON j.id = p.journal_id LEFT JOIN facture f ON f.id = "
               "p.document_id "
               "WHERE p.periode_id = '00000000-0000-7000-8000-000000002026' AND p.statut = 'validee' "
               "ORDER BY %2")
        .arg(AGrandLivre
                 ? QStringLiteral("round(sum(e.debit - e.credit) OVER (PARTITION BY e.compte ORDER BY "
                                  "p.date_comptable, p.numero, p.id, e.ordre, e.id ROWS UNBOUNDED "
                                  "PRECEDING), 2)::text AS solde")
                 : QStringLiteral("NULL::text AS solde"),
             AGrandLivre ? QStringLiteral("e.compte, p.date_comptable, p.numero, p.id, e.ordre, e.id")
                         : QStringLiteral("p.date_comptable, j.codejournal, p.numero, p.id, e.ordre, e.id"));
}

// Whether the plain SELECT read what the statement read: as many rows, and the same cells in the
// statement's spread of rows (its line columns, the totals aside). Prints what differs.
bool MemesLignes(const TAppelNu &AInstruction, const TAppelNu &ASimple) {
    bool memes = AInstruction.Lignes == ASimple.Lignes;
    if (!memes)
        std::printf("  the statement reads %d rows, the plain SELECT %d: FAILED\n", AInstruction.Lignes,
                    ASimple.Lignes);
    for (size_t k = 0; memes && k < AInstruction.Echantillon.size() && k < ASimple.Echantillon.size(); ++k) {
        const auto &[r, cells] = AInstruction.Echantillon[k];
        const auto &simple = ASimple.Echantillon[k].second;
        for (size_t c = 0; c < simple.size() && c < cells.size(); ++c)
            if (cells[c].toString() != simple[c].toString()) {
                std::printf(
                    "  row %d column %zu: the statement reads \"%s\", the plain SELECT \"%s\": FAILED\n", r,
                    c, qPrintable(cells[c].toString()), qPrintable(simple[c].toString()));
                memes = false;
            }
    }
    return memes;
}

// One view: the window, its statement bare and the plain SELECT, alternating, best of 3; answers
// whether the targets are met and everything read the same.
bool MesurerVue(TKvPgDataBase &ADb, const char *AVue) {
    const QString instruction = TFrComptaConsultation::SqlConsultation();
    const QString simple = SelectSimple(qstrcmp(AVue, "grand_livre") == 0);
    const auto parametres = [AVue](TKvPgSql &q) { ParametresFenetre(q, AVue); };
    Timing nu, page, tout, plain;
    TAppelNu lu, luSimple;
    int lignes = 0;
    for (int round = 0; round < 3; ++round) {
        const auto fenetre = [&] {
            TBasekvSqlGridInfoParams p;
            Parametres(p, QLatin1String(AVue), Exercice);
            MesurerPremierePage<TFoComptaConsultation, TFrComptaConsultation>(p, page, lignes, nullptr, &lu,
                                                                              &tout);
        };
        const auto bare = [&] { lignes = MesurerAppelNu(ADb, instruction, nu, parametres, &lu); };
        const auto plainSelect = [&] { MesurerAppelNu(ADb, simple, plain, {}, &luSimple); };
        // The statement first the first time: the window is checked against what it read.
        if (round % 2 == 0) {
            bare();
            fenetre();
            plainSelect();
        } else {
            plainSelect();
            fenetre();
            bare();
        }
    }
    std::printf("view %s of an exercise of %d validated entries (machine shared, times noisy):\n", AVue,
                lignes);
    bool atteint = RapporterPremierePage("window's statement, every row", nu, page, 1.3, &tout);
    std::printf("  %-35s %9.1f ms (%.1f cpu)\n", "plain SELECT, same lines and order", plain.wall, plain.cpu);
    const double ratio = nu.wall / plain.wall;
    std::printf("  %-35s %9.3f   (target <= 4: %s)\n", "  statement to the plain SELECT", ratio,
                ratio <= 4 ? "met" : "MISSED");
    return MemesLignes(lu, luSimple) && atteint && ratio <= 4;
}

} // namespace

int main(int argc, char **argv) {
    // The number of entry lines (four a piece), from the first argument.
    if (argc > 1 && QByteArray(argv[1]) != "--demo") {
        bool ok = false;
        const int lignes = QByteArray(argv[1]).toInt(&ok);
        if (ok && lignes >= 4)
            gPieces = lignes / 4;
    }
    return ExecuterBanc(
        argc, argv, Demo, QStringLiteral("bench_consultation"), true,
        [](TKvPgDataBase &db) {
            bool atteint = MesurerVue(db, "journaux");
            atteint = MesurerVue(db, "grand_livre") && atteint;
            Timing balance, groupe;
            EnAlternance(
                3,
                [&] {
                    MesurerAppelNu(db, GroupBy, groupe);
                    return true;
                },
                [&] {
                    MesurerAppelNu(db, AppelBalance, balance);
                    return true;
                });
            const QString totauxBalance =
                Lire(db, QStringLiteral("SELECT concat_ws('/', a->>'total_debit', a->>'total_credit') "
                                        "FROM (") +
                             AppelBalance + QStringLiteral(") r(a)"));
            const QString totauxGroupe =
                Lire(db, QStringLiteral("SELECT concat_ws('/', sum(debit), sum(credit)) FROM (") + GroupBy +
                             QStringLiteral(") g"));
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
