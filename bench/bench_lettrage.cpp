// The lettering window on a large customer account: 200,000 validated entries of one third party
// on 411, a tenth of them lettered in pairs. Measures opening the window until its first page is
// painted against the bare call of compta_lettrage_lignes (target: ratio <= 1.3), then the sums
// of the selection for 10,000 ticked rows as the user waits for them after a tick (target <= 20
// ms). Fails when a target is missed, when the window shows another count of entries than the
// server's, or when the selection's sums differ from the server's sums of the same entries. Needs
// the private cluster's variables (scripts/pg-local env DIR).

#include "accounting/ComptaJson.h"
#include "accounting/ComptaLettrage.h"
#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"

#include <QtWidgets/QLabel>
#include <cstdio>

namespace {

// Fills a ledger with paired entries, then times the lettering window against the same server call
// made directly. The server's own count is read first and becomes the number of rows the window
// has to show. Bare call and window then run in turn. In each window round a callback ticks rows,
// times the selection sums and checks them against SQL sums of the same ids. Timings and the
// correctness flag gather in variables captured by the lambdas, and the exit code is drawn from
// them at the end.
constexpr int kEcritures = 200000;
constexpr int kCoches = 10000;
constexpr const char *kPeriode = "0190a1b2-0c09-7000-8000-0000000000b1";
constexpr const char *kJournal = "0190a1b2-0c09-7000-8000-0000000000b2";

// Entry 2k-1 (debit) and 2k (credit) carry the same amount; one pair in ten is lettered.
QStringList RemplissageLettrage() {
    // Ids are md5 values of a name and a number, so later statements rebuild the id of piece or
    // entry g without a lookup. In the SQL, the modulo sign needs the space after it: written as
    // "g %2" it would be taken for a QString::arg placeholder.
    const QString periode = QLatin1String(kPeriode), journal = QLatin1String(kJournal);
    // Pair k is (g + 1) / 2, so entries 1 and 2 both give k = 1 and an amount of 100 + 1 + 0.01 =
    // 101.01. The 700 lines swap debit and credit of the 411 lines, which balances each piece.
    // Dates advance one day per 600 pieces: piece 200,000 falls 333 days after 1 January, on 30
    // November, still inside the exercise. Lettered pairs are k = 10, 20 ... 100,000, or 10,000
    // pairs, and the counter is set to that same last number.
    return {
        QStringLiteral(
            "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif) VALUES "
            "('%1', 'Exercice 2026', '2026-01-01', '2026-12-31', true);"
            "INSERT INTO comptajournaux (id, codejournal, libelle, typex, categorie, fmtpiece) VALUES "
            "('%2', 'VT', 'Ventes', 1, 'Journal des ventes', 'VT-@yy/######');"
            "INSERT INTO comptacomptes (cpnumero, libcompte, estlettrable, estauxiliaire) VALUES "
            "('411', 'Clients', true, true), ('700', 'Ventes', false, false);"
            "INSERT INTO client (codeclient, raisonsociale, typex) VALUES ('C0001', 'Grossiste Est', 1);")
            .arg(periode, journal),
        QStringLiteral(
            "INSERT INTO comptapieces (id, periode_id, journal_id, numero, date_comptable, libelle, statut) "
            "SELECT md5('piece-' || g)::uuid, '%1', '%2', 'VT-26/' || lpad(g::text, 6, '0'), "
            "date '2026-01-01' + (g / 600), CASE WHEN g % 2 = 1 THEN 'Facture ' ELSE 'Règlement ' END "
            "|| ((g + 1) / 2), 'validee' FROM generate_series(1, %3) g")
            .arg(periode, journal)
            .arg(kEcritures),
        QStringLiteral(
            "INSERT INTO comptaecritures (id, piece_id, ordre, compte, auxiliaire, libelle, debit, credit) "
            "SELECT md5('ecriture-' || g)::uuid, md5('piece-' || g)::uuid, 1, '411', 'C0001', "
            "'Pièce ' || g, CASE WHEN g % 2 = 1 THEN m ELSE 0 END, CASE WHEN g % 2 = 0 THEN m ELSE 0 END "
            "FROM (SELECT g, round(100 + ((g + 1) / 2) % 5000 + (((g + 1) / 2) % 97) / 100.0, 2) AS m "
            "FROM generate_series(1, %1) g) x;"
            "INSERT INTO comptaecritures (piece_id, ordre, compte, libelle, debit, credit) "
            "SELECT piece_id, 2, '700', libelle, credit, debit FROM comptaecritures WHERE compte = '411'")
            .arg(kEcritures),
        QStringLiteral(
            "INSERT INTO comptalettrages (id, code, compte, auxiliaire, periode_id) "
            "SELECT md5('lettrage-' || k)::uuid, velmor_runtime.compta_lettrage_code(k / 10), '411', "
            "'C0001', '%1' FROM generate_series(10, %2, 10) k;"
            "INSERT INTO comptalettrages_ecritures (lettrage_id, ecriture_id, montant) "
            "SELECT md5('lettrage-' || k)::uuid, e.id, e.debit + e.credit FROM generate_series(10, %2, 10) k "
            "JOIN comptaecritures e ON e.id IN (md5('ecriture-' || (2 * k - 1))::uuid, "
            "md5('ecriture-' || (2 * k))::uuid);"
            "INSERT INTO comptalettrage_compteurs (compte, dernier) VALUES ('411', %2 / 10);"
            "ANALYZE;")
            .arg(periode)
            .arg(kEcritures / 2),
    };
}

// Shared by the count query and the timed bare call, so both ask for the same account, third party
// and state.
void ParametresLignes(TKvPgSql &q) {
    q.ParamByName(QStringLiteral("periode"))->SetAsGuid(TextToGuid(QLatin1String(kPeriode)));
    q.ParamByName(QStringLiteral("compte"))->SetAsString(QStringLiteral("411"));
    q.ParamByName(QStringLiteral("auxiliaire"))->SetAsString(QStringLiteral("C0001"));
    q.ParamByName(QStringLiteral("etat"))->SetAsString(QStringLiteral("non_lettrees"));
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, {}, QStringLiteral("bench_lettrage"), true,
        [](TKvPgDataBase &db) {
            const QString appel =
                QStringLiteral("SELECT public.compta_lettrage_lignes(:periode,:compte,:auxiliaire,:etat)");
            int attendues = 0;
            {
                TKvPgSql q(&db);
                // Appending the JSON operator to the same call returns just its count as text. A
                // null or non-numeric answer would become 0 through toInt.
                q.SQL().SetText(appel + QStringLiteral("->>'nombre'"));
                q.Prepare();
                ParametresLignes(q);
                q.Execute();
                attendues = q.AsString(0).toInt();
            }
            Timing bare, liste, selection;
            // Only ever set to false, so a mismatch in one round survives the later ones.
            bool juste = true;
            QString ligneSelection;
            auto fenetre = [&] {
                TBasekvSqlGridInfoParams p;
                p.SetCodePeriode(TextToGuid(QLatin1String(kPeriode)));
                MesurerPremierePage<TFoComptaLettrage, TFrComptaLettrage>(
                    p, liste, attendues, [&](TFrComptaLettrage *f) {
                        TGridDataController *dc = f->view()->DataController();
                        dc->BeginUpdate();
                        // Ticking happens outside the timer. Should the grid hold fewer than
                        // 10,000 records, the loop stops early and the count check below fails.
                        for (int r = 0; r < kCoches && r < dc->RecordCount(); ++r)
                            dc->SelectRecord(r, true);
                        dc->EndUpdate();
                        // The handler is called directly, so the timing covers the sums without
                        // the ticking, and the label read afterwards already carries the result.
                        for (int i = 0; i < 5; ++i)
                            Chronometrer(selection, [&] { f->SelectionModifiee(); });
                        const TLettrageSelection s = f->LireSelection();
                        ligneSelection = f->lbSelection()->text();
                        TKvPgSql q(&db);
                        // The sums travel as text and are parsed by TMontant, which avoids a
                        // detour through floating point. ANY matches a table row once however
                        // often its id is listed, so a repeated or unknown id shows up as a count
                        // below 10,000.
                        q.SQL().SetText(
                            QStringLiteral("SELECT sum(debit)::text, sum(credit)::text, count(*) FROM "
                                           "comptaecritures WHERE id = ANY (CAST(:ids::text AS uuid[]))"));
                        q.Prepare();
                        q.ParamByName(QStringLiteral("ids"))->SetAsString(ComptaJson::TableauUuid(s.Ids));
                        q.Execute();
                        // The frame's figures, the server's and the visible label must all agree.
                        // Only the start of the label is compared, with the count written without
                        // digit grouping: "Sélection : 10000 écriture(s)".
                        if (s.Nombre() != kCoches || q.AsInt32(2) != kCoches ||
                            TMontant::Lire(q.AsString(0)) != s.Debit ||
                            TMontant::Lire(q.AsString(1)) != s.Credit ||
                            !ligneSelection.startsWith(
                                QStringLiteral("Sélection : %1 écriture(s)").arg(kCoches)))
                            juste = false;
                    });
                return true;
            };
            auto nu = [&] {
                MesurerAppelNu(db, appel, bare, ParametresLignes);
                return true;
            };
            EnAlternance(4, nu, fenetre);
            // The fill leaves 180,000 of the 200,000 entries outside any lettering.
            std::printf("lettering of 411 / C0001, %d entries of %d not wholly lettered:\n", attendues,
                        kEcritures);
            // Kept in a variable so that the remaining results are printed even when the
            // first-page target is missed.
            const bool page = RapporterPremierePage("compta_lettrage_lignes", bare, liste);
            std::printf("  %-35s %9.2f ms (%.2f cpu) (target <= 20 ms: %s)\n", "sums of 10,000 ticked rows",
                        selection.wall, selection.cpu, selection.wall <= 20 ? "met" : "MISSED");
            std::printf("  %s\n", qPrintable(ligneSelection));
            if (!juste)
                std::printf("FAIL: the selection's sums differ from the server's\n");
            return page && juste && selection.wall <= 20 ? 0 : 1;
        },
        RemplissageLettrage());
}
