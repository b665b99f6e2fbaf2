// The bank reconciliation window on a busy bank account: 100,000 validated entries on 512 in one
// exercise, the first 30,000 pointed on a statement. Measures opening the window until its first
// page is painted against the bare call of compta_rapproch_etat with the same parameters (target:
// ratio <= 1.3), then the whole list with its labels. Fails when the target is missed, when the
// window shows another count of entries than the server's, or when its status line gives other
// counts. Needs the private cluster's variables (scripts/pg-local env DIR). With "--demo DBNAME"
// it shows the window on a demo dossier for a look instead.

#include "accounting/ComptaJson.h"
#include "accounting/ComptaRapprochement.h"
#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"

#include <QtWidgets/QLabel>
#include <cstdio>

namespace {

constexpr int kEcrituresRappro = 100000;
constexpr int kPointees = 30000;
constexpr const char *kPeriodeRappro = "0190a1b2-0c10-7000-8000-0000000000b1";
constexpr const char *kJournalRappro = "0190a1b2-0c10-7000-8000-0000000000b2";

// Receipts and payments alternate over the year; the first kPointees are on the statement.
QStringList RemplissageRapprochement() {
    const QString periode = QLatin1String(kPeriodeRappro), journal = QLatin1String(kJournalRappro);
    return {
        QStringLiteral(
            "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif) VALUES "
            "('%1', 'Exercice 2026', '2026-01-01', '2026-12-31', true);"
            "INSERT INTO comptajournaux (id, codejournal, libelle, typex, categorie, fmtpiece) VALUES "
            "('%2', 'BQ', 'Banque', 3, 'Journal de banque', 'BQ-@yy/######');"
            "INSERT INTO comptacomptes (cpnumero, libcompte, estrapprochable) VALUES "
            "('512', 'Banque BNA', true), ('411', 'Clients', false);")
            .arg(periode, journal),
        QStringLiteral(
            "INSERT INTO comptapieces (id, periode_id, journal_id, numero, date_comptable, libelle, statut) "
            "SELECT md5('piece-' || g)::uuid, '%1', '%2', 'BQ-26/' || lpad(g::text, 6, '0'), "
            "date '2026-01-01' + (g * 360 / %3), CASE WHEN g % 2 = 1 THEN 'Virement reçu ' ELSE "
            "'Chèque émis ' END || g, 'validee' FROM generate_series(1, %3) g")
            .arg(periode, journal)
            .arg(kEcrituresRappro),
        QStringLiteral(
            "INSERT INTO comptaecritures (id, piece_id, ordre, compte, libelle, debit, credit) "
            "SELECT md5('ecriture-' || g)::uuid, md5('piece-' || g)::uuid, 1, '512', 'Banque ' || g, "
            "CASE WHEN g % 2 = 1 THEN m ELSE 0 END, CASE WHEN g % 2 = 0 THEN m ELSE 0 END "
            "FROM (SELECT g, round(50 + g % 9000 + (g % 97) / 100.0, 2) AS m "
            "FROM generate_series(1, %1) g) x;"
            "INSERT INTO comptaecritures (piece_id, ordre, compte, auxiliaire, libelle, debit, credit) "
            "SELECT piece_id, 2, '411', 'C0001', libelle, credit, debit FROM comptaecritures "
            "WHERE compte = '512'")
            .arg(kEcrituresRappro),
        QStringLiteral(
            "INSERT INTO comptareleves (id, compte, reference, periode_id, date_releve, solde_releve) "
            "VALUES ('0190a1b2-0c10-7000-8000-0000000000b3', '512', 'REL-2026-04', '%1', "
            "'2026-04-30', 0);"
            "INSERT INTO comptareleves_ecritures (ecriture_id, releve_id) "
            "SELECT md5('ecriture-' || g)::uuid, '0190a1b2-0c10-7000-8000-0000000000b3' "
            "FROM generate_series(1, %2) g;"
            "ANALYZE;")
            .arg(periode)
            .arg(kPointees),
    };
}

// The parameters the window sends on opening for today's statement of a date after every entry,
// with no balance typed and every entry shown.
void ParametresEtatRappro(TKvPgSql &q) {
    q.ParamByName(QStringLiteral("periode"))->SetAsGuid(TextToGuid(QLatin1String(kPeriodeRappro)));
    q.ParamByName(QStringLiteral("compte"))->SetAsString(QStringLiteral("512"));
    q.ParamByName(QStringLiteral("date_releve"))->SetAsString(QStringLiteral("2026-12-31"));
    q.ParamByName(QStringLiteral("solde_releve"))->SetAsString(QStringLiteral("0.00"));
    q.ParamByName(QStringLiteral("filtre"))->SetAsString(QStringLiteral("toutes"));
}

int DemoRapprochement(const QString &ABase, const QString &) {
    return MontrerDemo(ABase, true, []() -> TFoBase * {
        TBasekvSqlGridInfoParams p;
        p.SetCodePeriode(TextToGuid(QStringLiteral("{0190a1b2-0060-7000-8000-000000000001}")));
        return TFoBase::Create<TFoComptaRapprochement>(nullptr, &p, false,
                                                       InfoParamsClassOf<TBasekvSqlGridInfoParams>());
    });
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, DemoRapprochement, QStringLiteral("bench_rapprochement"), true,
        [](TKvPgDataBase &db) {
            // Every entry lies before the statement date the window proposes.
            TFrComptaRapprochement::Aujourdhui = [] { return QDate(2026, 12, 31); };
            const QString appel = QStringLiteral(
                "SELECT "
                "public.compta_rapproch_etat(:periode::uuid,:compte::text,CAST(NULLIF(:date_releve::text,'') "
                "AS date),CAST(:solde_releve::text AS numeric),:filtre::text)");
            Timing bare, liste, tout;
            QString etat;
            auto fenetre = [&] {
                TBasekvSqlGridInfoParams p;
                p.SetCodePeriode(TextToGuid(QLatin1String(kPeriodeRappro)));
                MesurerPremierePage<TFoComptaRapprochement, TFrComptaRapprochement>(
                    p, liste, kEcrituresRappro,
                    [&](TFrComptaRapprochement *f) { etat = f->lbEtat()->text(); }, nullptr, &tout);
                return true;
            };
            auto nu = [&] {
                MesurerAppelNu(db, appel, bare, ParametresEtatRappro);
                return true;
            };
            EnAlternance(4, nu, fenetre);
            std::printf("bank reconciliation of 512, %d validated entries, %d pointed:\n", kEcrituresRappro,
                        kPointees);
            const bool page = RapporterPremierePage("compta_rapproch_etat", bare, liste);
            std::printf("  %-35s %9.1f ms (%.1f cpu)\n", "whole list and labels", tout.wall, tout.cpu);
            std::printf("  %s\n", qPrintable(etat));
            const QString attendu = QStringLiteral("%1 écriture(s) pointée(s), %2 non pointée(s).")
                                        .arg(kPointees)
                                        .arg(kEcrituresRappro - kPointees);
            const bool juste = etat == attendu && EcartsListes() == 0;
            if (!juste)
                std::printf("FAIL: the status line or the list differs from the server's state\n");
            return page && juste ? 0 : 1;
        },
        RemplissageRapprochement());
}
