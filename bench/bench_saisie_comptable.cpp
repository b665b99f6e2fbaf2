// The manual entry at the size of a long piece: adding the 500th line (the line read from the
// editors, the grid refilled from the lines' JSON through the server, the totals) as the user
// waits for it after a click (target <= 30 ms). Best of 15 rounds, each starting again from the
// same 499 lines. Fails when the target is missed or when the grid or the totals differ from
// the lines. Needs the private cluster's variables (scripts/pg-local env DIR).

#include "accounting/ComptaJson.h"
#include "accounting/ComptaSaisie.h"
#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/editors/NumberEdit.h"
#include "platform/grid/GridDataController.h"

#include <QtWidgets/QLabel>
#include <cstdio>
#include <memory>

namespace {

constexpr int kLignes = 500;
constexpr const char *kPeriode = "0190a1b2-0c03-7000-8000-0000000000b1";

// An exercise, an OD journal and 500 accounts the lines are spread over.
void RemplirDossier(TKvPgDataBase &db) {
    db.ExecuteDirect(
        QStringLiteral("INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif) VALUES "
                       "('%1', 'Exercice 2026', '2026-01-01', '2026-12-31', true);"
                       "SELECT set_config('velmor.codeperiode', '%1', false);"
                       "INSERT INTO comptajournaux (codejournal, libelle, typex, categorie, fmtpiece) "
                       "VALUES ('OD', 'Opérations diverses', 5, 'Opérations diverses', 'OD-@yy/#####');"
                       "INSERT INTO comptacomptes (cpnumero, libcompte) "
                       "SELECT (600000 + g)::text, 'Charge ' || g FROM generate_series(1, %2) g;"
                       "ANALYZE comptacomptes;")
            .arg(QLatin1String(kPeriode))
            .arg(kLignes));
}

// 499 lines at the debit, 1.01 to 5.99 each.
TJsonValue Lignes499() {
    TJsonValue lignes = TJsonValue::array();
    for (int i = 1; i < kLignes; ++i) {
        TJsonValue l = TJsonValue::object();
        l["compte"] = QString::number(600000 + i).toStdString();
        l["auxiliaire"] = "";
        l["libelle"] = QStringLiteral("Ligne %1 de la répartition mensuelle").arg(i).toStdString();
        l["debit"] = TMontant::DepuisUnites(int64_t(100 + i) * 100).Texte().toStdString();
        l["credit"] = "0.00";
        lignes.push_back(l);
    }
    return lignes;
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, {}, QStringLiteral("bench_saisie_comptable"), true, [](TKvPgDataBase &db) {
            RemplirDossier(db);
            std::unique_ptr<TFoComptaSaisie> fenetre(
                TFoBase::Create<TFoComptaSaisie>(nullptr, nullptr, true));
            TFrComptaSaisie *f = fenetre->Saisie();
            f->Initialiser(TextToGuid(QLatin1String(kPeriode)), TGUID::Empty());
            const TJsonValue base = Lignes499();
            TMontant total;
            for (const TJsonValue &l : base)
                total += ComptaJson::Montant(l, "debit");

            Timing ajout;
            bool juste = true;
            for (int round = 0; round < 15; ++round) {
                f->DefinirLignes(base);
                f->ChargerGrille();
                f->Compte()->setText(QStringLiteral("600500"));
                f->Debit()->SetValue(0);
                f->Credit()->SetValue(total.EnDouble());
                Chronometrer(ajout, [&] { f->AjouterLigne(); });
                const int n = f->view()->DataController()->RecordCount();
                const QString dernier =
                    f->view()->GetValueByColName(QStringLiteral("credit"), n - 1).toString();
                if (n != kLignes || dernier != total.Texte() ||
                    !f->Totaux()->text().startsWith(QStringLiteral("%1 ligne(s)").arg(kLignes)) ||
                    !f->Totaux()->text().endsWith(QStringLiteral(" — pièce équilibrée")))
                    juste = false;
            }
            std::printf("totals: %s\n", qPrintable(f->Totaux()->text()));
            std::printf("adding line %d: %.1f ms wall, %.1f ms cpu (target <= 30 ms)\n", kLignes, ajout.wall,
                        ajout.cpu);
            if (!juste) {
                std::printf("FAIL: the grid or the totals differ from the lines\n");
                return 1;
            }
            if (ajout.wall > 30) {
                std::printf("FAIL: adding line %d takes %.1f ms\n", kLignes, ajout.wall);
                return 1;
            }
            return 0;
        });
}
