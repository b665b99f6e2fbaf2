// The analytic workspace on a busy dossier: an exercise of 500,000 validated entry lines on
// charge and product accounts (or as many as the first argument says), each allocated to one of
// 200 sections (20 groups of 10) of one axis: 500,000 allocations. Best of 3 rounds, the two sides of each
// measure alternating: the window opened on the balance of the sections, then on the analytic ledger of every
// section, made through its class, filled by its frame and shown, to its first painted page, against the bare
// call of the view's function (compta_analyt_balance, compta_analyt_grand_livre) read whole; target ratio
// <= 1.3 (for the ledger printed for information only, its window being judged on its statement). For the
// ledger also the window's own statement run bare (the call, the expansion of its lines and their order, as
// the window sends it) against a plain SELECT of the same allocations, the same columns in the same order:
// the window within 1.3 times the statement, the statement within 4 times the SELECT. Fails when the window's
// rows or totals differ from the bare answer's, or the statement's rows from the SELECT's (their count and a
// spread of rows, every line column).
//
// With --demo DATABASE [balance|grand_livre|non_ventilees|cout_revient|rapprochement_prod|budget]
// it opens that view on a dossier holding the demo rows (the current exercise), for a look
// (VELMOR_DEMO_MS, 60 s by default). Needs the private cluster's variables (scripts/pg-local env).

#include "accounting/ComptaAnalytique.h"
#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"

#include <cstdio>

namespace {

int kPieces = 250000; // two allocated lines each (a charge and a product); see main
const char *const ExerciceAnalyt = "{00000000-0000-7000-8000-000000002026}";
const char *const AxeAnalyt = "00000000-0000-7000-8003-000000000001";

QStringList RemplissageAnalyt() {
    return {
        QStringLiteral(
            "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
            "('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31', true, "
            "false);"
            "insert into comptajournaux (id, codejournal, libelle, typex, categorie) values "
            "('00000000-0000-7000-8001-000000000001', 'OD', 'Opérations diverses', 5, 'OD');"
            "insert into comptacomptes (cpnumero, libcompte, estanalytique) select c, 'Compte ' || c, c < "
            "'8' from "
            "(select distinct (array['601','611','626','631','701','706','512'])[1 + g % 7] || lpad((g % "
            "20)::text, "
            "2, '0') c from generate_series(0, 139) g) s;"
            "insert into compta_analyt_axes (id, code, libelle) values ('%1', 'CENTRES', 'Centres');"
            "insert into compta_analyt_sections (id, axe_id, code, libelle, imputable) select "
            "('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, '%1', 'G' || lpad(g::text, 2, "
            "'0'), "
            "'Groupe ' || g, false from generate_series(1, 20) g;"
            "insert into compta_analyt_sections (id, axe_id, parent_id, code, libelle) select "
            "('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, '%1', "
            "('00000000-0000-7000-8004-' || lpad((1 + (g - 1) / 10)::text, 12, '0'))::uuid, "
            "'S' || lpad(g::text, 3, '0'), 'Section ' || g from generate_series(1, 200) g;")
            .arg(QLatin1String(AxeAnalyt)),
        QStringLiteral(
            "insert into comptapieces (id, periode_id, journal_id, numero, date_comptable, libelle, statut, "
            "validee_le) select ('00000000-0000-7000-8002-' || lpad(g::text, 12, '0'))::uuid, "
            "'00000000-0000-7000-8000-000000002026', '00000000-0000-7000-8001-000000000001', "
            "'OD' || lpad(g::text, 7, '0'), date '2026-01-01' + (g * 364 / %1), 'Pièce ' || g, 'validee', "
            "now() "
            "from generate_series(1, %1) g;"
            "insert into comptaecritures (id, piece_id, ordre, compte, libelle, debit, credit) "
            "select ('00000000-0000-7000-8006-' || lpad((g * 4 + o)::text, 12, '0'))::uuid, "
            "('00000000-0000-7000-8002-' || lpad(g::text, 12, '0'))::uuid, o, "
            "case o when 1 then (array['601','611','626','631'])[1 + g % 4] when 2 then '512' "
            "when 3 then '512' else (array['701','706'])[1 + g % 2] end || lpad((g % 20)::text, 2, '0'), "
            "'Ligne ' || o || ' de la pièce ' || g, "
            "case when o in (1, 3) then 100 + g % 900 else 0 end, case when o in (2, 4) then 100 + g % 900 "
            "else 0 "
            "end from generate_series(1, %1) g, generate_series(1, 4) o;"
            "insert into compta_analyt_ventilations (ecriture_id, axe_id, section_id, debit, credit, "
            "origine) "
            "select e.id, '%2', ('00000000-0000-7000-8005-' || lpad((1 + (e.ordre * 7919 + "
            "right(e.id::text, 6)::integer) % 200)::text, 12, '0'))::uuid, e.debit, e.credit, 'saisie' "
            "from comptaecritures e where e.ordre in (1, 4);"
            "analyze comptapieces; analyze comptaecritures; analyze comptacomptes; "
            "analyze compta_analyt_ventilations; analyze compta_analyt_sections;")
            .arg(kPieces)
            .arg(QLatin1String(AxeAnalyt))};
}

void ParametresAnalyt(TBasekvSqlGridInfoParams &p, const QString &AVue, const char *AExercice) {
    p.SetCodePeriode(TextToGuid(QString::fromLatin1(AExercice)));
    p.SetNoeud(AVue);
}

int DemoAnalyt(const QString &ABase, const QString &AQuoi) {
    return MontrerDemo(ABase, true, [&]() -> TFoBase * {
        TBasekvSqlGridInfoParams p;
        ParametresAnalyt(p, AQuoi.isEmpty() ? QStringLiteral("balance") : AQuoi,
                         "{0190a1b2-0060-7000-8000-000000000001}");
        return TFoBase::Create<TFoComptaAnalytique>(nullptr, &p, false,
                                                    InfoParamsClassOf<TBasekvSqlGridInfoParams>());
    });
}

QString LireAnalyt(TKvPgDataBase &ADb, const QString &ASql) {
    TKvPgSql q(&ADb);
    q.SQL().SetText(ASql);
    q.Execute();
    return q.AsString(0);
}

struct TVueBanc {
    const char *Code;
    const char *Appel;
    const char *Totaux; // the answer's keys shown as tot_1, tot_2
};

const TVueBanc VuesBanc[] = {
    {"balance",
     "SELECT public.compta_analyt_balance('00000000-0000-7000-8000-000000002026', "
     "'00000000-0000-7000-8003-000000000001', NULL, NULL, false)",
     "concat_ws('/', jsonb_array_length(a->'lignes'), a->>'total_charges', a->>'total_produits')"},
    {"grand_livre",
     "SELECT public.compta_analyt_grand_livre('00000000-0000-7000-8000-000000002026', "
     "'00000000-0000-7000-8003-000000000001', NULL, NULL, NULL, false)",
     "concat_ws('/', json_array_length(a->'lignes'), a->>'total_debit', a->>'total_credit')"},
};

// The same allocations as the window's ledger, read plainly: its columns, formatted as it shows
// them, in its order (by section code, then date, piece and line).
const QString SelectSimpleAnalyt = QStringLiteral(
    "SELECT v.id, p.id, s.code, e.compte || ' - ' || coalesce(nullif(e.libelle, ''), p.libelle), v.origine, "
    "to_char(p.date_comptable, 'DD/MM/YYYY'), btrim(coalesce(j.codejournal, '') || ' ' || p.numero), "
    "to_char(round(v.debit, 2), 'FM9999999999999990.00'), to_char(round(v.credit, 2), "
    "'FM9999999999999990.00'), "
    "to_char(round(sum(v.debit - v.credit) OVER (PARTITION BY s.code, s.id ORDER BY p.date_comptable, "
    "p.numero, "
    "e.ordre, v.id), 2), 'FM9999999999999990.00'), "
    "CASE WHEN e.debit + e.credit > 0 THEN to_char(round(100 * (v.debit + v.credit) / (e.debit + e.credit), "
    "2), "
    "'FM9999999999999990.00') ELSE '' END, coalesce(f.numfact, '') "
    "FROM compta_analyt_ventilations v JOIN comptaecritures e ON e.id = v.ecriture_id "
    "JOIN comptapieces p ON p.id = e.piece_id JOIN compta_analyt_sections s ON s.id = v.section_id "
    "LEFT JOIN comptajournaux j ON j.id = p.journal_id LEFT JOIN facture f ON f.id = p.document_id "
    "WHERE v.axe_id = '00000000-0000-7000-8003-000000000001' "
    "AND p.periode_id = '00000000-0000-7000-8000-000000002026' AND p.statut = 'validee' "
    "ORDER BY s.code, s.id, p.date_comptable, p.numero, e.ordre, v.id");

// The ledger's statement as the window sends it, on the whole exercise and every section, against
// the plain SELECT; answers whether the statement is within 4 times it and both read the same.
bool MesurerInstructionGrandLivre(TKvPgDataBase &ADb, Timing &ANu) {
    const QString instruction = TFrComptaAnalytique::SqlVue(TFrComptaAnalytique::VueGrandLivre);
    const auto parametres = [](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("periode"))->SetAsGuid(TextToGuid(QString::fromLatin1(ExerciceAnalyt)));
        q.ParamByName(QStringLiteral("axe"))->SetAsGuid(TextToGuid(u'{' + QLatin1String(AxeAnalyt) + u'}'));
        q.ParamByName(QStringLiteral("debut"))->SetAsString(QStringLiteral("2026-01-01"));
        q.ParamByName(QStringLiteral("fin"))->SetAsString(QStringLiteral("2026-12-31"));
        q.ParamByName(QStringLiteral("section"))->SetAsGuid(TGUID::Empty());
        q.ParamByName(QStringLiteral("inclure_enfants"))->SetAsBoolean(false);
    };
    Timing simple;
    TAppelNu lu, luSimple;
    EnAlternance(
        3,
        [&] {
            MesurerAppelNu(ADb, instruction, ANu, parametres, &lu);
            return true;
        },
        [&] {
            MesurerAppelNu(ADb, SelectSimpleAnalyt, simple, {}, &luSimple);
            return true;
        });
    std::printf("  %-35s %9.1f ms (%.1f cpu)\n", "window's statement, every row", ANu.wall, ANu.cpu);
    std::printf("  %-35s %9.1f ms (%.1f cpu)\n", "plain SELECT, same lines and order", simple.wall,
                simple.cpu);
    const double ratio = ANu.wall / simple.wall;
    std::printf("  %-35s %9.3f   (target <= 4: %s)\n", "  statement to the plain SELECT", ratio,
                ratio <= 4 ? "met" : "MISSED");
    bool memes = lu.Lignes == luSimple.Lignes;
    if (!memes)
        std::printf("  the statement reads %d rows, the plain SELECT %d: FAILED\n", lu.Lignes,
                    luSimple.Lignes);
    for (size_t k = 0; memes && k < lu.Echantillon.size() && k < luSimple.Echantillon.size(); ++k)
        for (size_t c = 0; c < luSimple.Echantillon[k].second.size(); ++c) {
            const QString a = lu.Echantillon[k].second[c].toString(),
                          b = luSimple.Echantillon[k].second[c].toString();
            if (a != b) {
                std::printf(
                    "  row %d column %zu: the statement reads \"%s\", the plain SELECT \"%s\": FAILED\n",
                    lu.Echantillon[k].first, c, qPrintable(a), qPrintable(b));
                memes = false;
            }
        }
    return memes && ratio <= 4;
}

} // namespace

int main(int argc, char **argv) {
    // The number of allocations (two a piece), from the first argument; 500,000 by default.
    if (argc > 1 && QByteArray(argv[1]) != "--demo") {
        bool ok = false;
        const int allocations = QByteArray(argv[1]).toInt(&ok);
        if (ok && allocations >= 2)
            kPieces = allocations / 2;
    }
    return ExecuterBanc(
        argc, argv, DemoAnalyt, QStringLiteral("bench_analytique"), true,
        [](TKvPgDataBase &db) {
            bool atteint = true;
            std::printf(
                "analytic workspace, %d allocations of validated entries on 200 sections (machine shared, "
                "times noisy):\n",
                kPieces * 2);
            for (const TVueBanc &vue : VuesBanc) {
                const QString appel = QString::fromLatin1(vue.Appel);
                const QString attendu = LireAnalyt(
                    db, QStringLiteral("SELECT %1 FROM (%2) r(a)").arg(QLatin1String(vue.Totaux), appel));
                const int lignes = attendu.section(u'/', 0, 0).toInt();
                Timing nu, page, tout;
                QString montre;
                for (int round = 0; round < 3; ++round) {
                    // The sides take turns: the call first in even rounds, the window first in odd ones.
                    if (round % 2 == 0)
                        MesurerAppelNu(db, appel, nu);
                    TBasekvSqlGridInfoParams p;
                    ParametresAnalyt(p, QLatin1String(vue.Code), ExerciceAnalyt);
                    MesurerPremierePage<TFoComptaAnalytique, TFrComptaAnalytique>(
                        p, page, lignes,
                        [&](TFrComptaAnalytique *f) {
                            TKv7PgSqlGridView *v = f->view();
                            montre = QStringList{QString::number(v->DataController()->RecordCount()),
                                                 v->GetValueByColName(QStringLiteral("tot_1"), 0).toString(),
                                                 v->GetValueByColName(QStringLiteral("tot_2"), 0).toString()}
                                         .join(u'/');
                        },
                        nullptr, &tout);
                    if (round % 2 == 1)
                        MesurerAppelNu(db, appel, nu);
                }
                std::printf("view %s (%d lines):\n", vue.Code, lignes);
                const QString libelle = QStringLiteral("call of the %1").arg(QLatin1String(vue.Code));
                // The ledger's window also expands and orders the call's lines: it is judged against
                // its own statement below, the call alone printed for information.
                const bool grandLivre = qstrcmp(vue.Code, "grand_livre") == 0;
                atteint = RapporterPremierePage(qPrintable(libelle), nu, page, grandLivre ? 0 : 1.3, &tout) &&
                          atteint;
                if (grandLivre) {
                    Timing instruction;
                    atteint = MesurerInstructionGrandLivre(db, instruction) && atteint;
                    const double ratio = page.wall / instruction.wall;
                    std::printf("  %-35s %9.3f   (target <= 1.3: %s)\n", "  window to the statement", ratio,
                                ratio <= 1.3 ? "met" : "MISSED");
                    atteint = atteint && ratio <= 1.3;
                }
                if (montre != attendu) {
                    std::printf("  the window shows %s, the bare answer %s: FAILED\n", qPrintable(montre),
                                qPrintable(attendu));
                    atteint = false;
                }
            }
            return atteint ? 0 : 1;
        },
        RemplissageAnalyt());
}
