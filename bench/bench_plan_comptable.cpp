// The tree of the chart of accounts settings page at the size of a full chart: 20,000 accounts
// over five levels, the tree built by the page (its statement read and every node placed under
// its parent) against reading the same rows with TKvPgSql (target: time ratio <= 2). Best of 5
// rounds, the two sides taken in turn. Fails when the target is missed or when the tree differs
// from the rows (node count, and the parent of a spread of accounts).
// Needs the private cluster's variables (scripts/pg-local env DIR).

#include "accounting/FicheComptaCompte.h"
#include "accounting/FicheComptaJournaux.h"
#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvPgSql.h"
#include "framework/SettingsDialogInfos.h"

#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>
#include <cstdio>
#include <memory>

namespace {

constexpr int kComptesPlan = 20000;

// 7 classes of 10 two-digit accounts, each of 10 three-digit ones (700), each of 10 four-digit
// ones (7,000), and six-digit accounts under the four-digit ones for the rest; one in twenty
// inactive.
void RemplirPlan(TKvPgDataBase &db) {
    db.ExecuteDirect(
        QStringLiteral(
            "INSERT INTO comptacomptes (cpnumero, libcompte, classe, nature, parentcp) "
            "SELECT c::text || d::text, 'Compte ' || c || d, c, 'P', NULL "
            "FROM generate_series(1, 7) c, generate_series(0, 9) d;"
            "INSERT INTO comptacomptes (cpnumero, libcompte, classe, nature, parentcp) "
            "SELECT p.cpnumero || d, 'Compte ' || p.cpnumero || d, p.classe, 'A', p.cpnumero "
            "FROM comptacomptes p, generate_series(0, 9) d WHERE length(p.cpnumero) = 2;"
            "INSERT INTO comptacomptes (cpnumero, libcompte, classe, nature, parentcp, actif) "
            "SELECT p.cpnumero || d, 'Sous-compte ' || p.cpnumero || d, p.classe, 'T', p.cpnumero, "
            " d <> 7 FROM comptacomptes p, generate_series(0, 9) d WHERE length(p.cpnumero) = 3;"
            "INSERT INTO comptacomptes (cpnumero, libcompte, classe, nature, parentcp, actif) "
            "SELECT p.cpnumero || lpad(g::text, 2, '0'), 'Compte de détail ' || g || ' de ' || "
            " p.cpnumero, p.classe, 'C', p.cpnumero, g % 20 <> 0 "
            "FROM (SELECT cpnumero, classe, row_number() OVER (ORDER BY cpnumero) AS r "
            "      FROM comptacomptes WHERE length(cpnumero) = 4) p, generate_series(1, 2) g "
            "WHERE (p.r - 1) * 2 + g <= %1;"
            "ANALYZE comptacomptes;")
            .arg(kComptesPlan - 7770));
}

// Shows a settings page on a dossier holding the demo rows, at the size of the screen: the chart
// of accounts ("compte"), or the demo bank journal ("journal").
int MontrerPage(const QString &ABase, const QString &AQuoi) {
    const TDossierBanc dossier(ABase, true);
    QWidget hote;
    hote.setWindowTitle(QStringLiteral("Paramètres"));
    auto *l = new QVBoxLayout(&hote);
    TFrBaseFiche *page = AQuoi == QLatin1String("journal")
                             ? SettingsDialogInfos().execute(
                                   &hote, TSD_COMPTAJOURNAUX, 3,
                                   TextToGuid(QStringLiteral("0190a1b2-0275-7000-8001-000000000003")))
                             : SettingsDialogInfos().execute(&hote, TSD_COMPTACOMPTES, 0, {});
    l->addWidget(page);
    hote.resize(QApplication::primaryScreen() ? QApplication::primaryScreen()->availableSize()
                                              : QSize(1000, 700));
    hote.show();
    if (auto *plan = dynamic_cast<TFrKvFicheComptaCompte *>(page))
        if (TKvTreeNode *n = plan->Noeud(QStringLiteral("5121")))
            plan->FocaliserNoeud(n);
    return BoucleDemo();
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, MontrerPage, QStringLiteral("bench_plan_comptable"), true, [](TKvPgDataBase &db) {
            std::printf("making %d accounts...\n", kComptesPlan);
            RemplirPlan(db);

            // The page as the settings window makes it (its first tree built on creation).
            QWidget hote;
            std::unique_ptr<TFrKvFicheComptaCompte> page(dynamic_cast<TFrKvFicheComptaCompte *>(
                SettingsDialogInfos().execute(&hote, TSD_COMPTACOMPTES, 0, {})));
            if (!page) {
                std::printf("FAIL: the chart of accounts page is not registered\n");
                return 1;
            }

            // The bare read: the tree's statement, every column of every row as the page reads it.
            const QString sql = QStringLiteral("SELECT id, cpnumero, libcompte, nature, actif, parentcp FROM "
                                               "comptacomptes ORDER BY cpnumero");
            QStringList numeros, parents;
            Timing nu, arbre;
            auto lireNu = [&] {
                Chronometrer(nu, [&] {
                    auto q = TKvPgSql::CreateRead(&db, sql);
                    q->Execute();
                    QStringList n, p;
                    for (; !q->Eof(); q->Next()) {
                        (void)q->AsUuid(0);
                        n << q->AsString(1);
                        (void)q->AsString(2);
                        (void)q->AsString(3);
                        (void)q->AsBoolean(4);
                        p << q->AsString(5);
                    }
                    numeros = n;
                    parents = p;
                });
                return true;
            };
            auto construire = [&] {
                Chronometrer(arbre, [&] { page->ChargerArbre(QString(), TGUID()); });
                return true;
            };
            EnAlternance(5, lireNu, construire);

            bool justes = numeros.size() == kComptesPlan;
            if (!justes)
                std::printf("FAIL: %d accounts read, %d expected\n", int(numeros.size()), kComptesPlan);
            int noeuds = 0;
            for (const QString &n : numeros)
                noeuds += page->Noeud(n) ? 1 : 0;
            if (noeuds != numeros.size()) {
                std::printf("FAIL: the tree holds %d of the %d accounts\n", noeuds, int(numeros.size()));
                justes = false;
            }
            for (int i = 0; justes && i < numeros.size(); i += 997) {
                TKvTreeNode *n = page->Noeud(numeros[i]);
                const QString parent =
                    n->parent() ? n->parent()->text(TFrKvFicheComptaCompte::ColNumero) : QString();
                if (parent != parents[i]) {
                    std::printf("FAIL: %s is under '%s', its row says '%s'\n", qPrintable(numeros[i]),
                                qPrintable(parent), qPrintable(parents[i]));
                    justes = false;
                }
            }

            const double ratio = arbre.wall / std::max(nu.wall, 1e-9);
            std::printf(
                "tree of %d accounts: %.1f ms wall, %.1f ms cpu; bare TKvPgSql read: %.1f ms wall, %.1f ms "
                "cpu; ratio %.2f (target <= 2), cpu ratio %.2f\n",
                kComptesPlan, arbre.wall, arbre.cpu, nu.wall, nu.cpu, ratio,
                arbre.cpu / std::max(nu.cpu, 1e-9));
            bool atteint = justes;
            if (ratio > 2) {
                std::printf("FAIL: the tree takes %.2f times the bare read\n", ratio);
                atteint = false;
            }
            page.reset();
            return atteint ? 0 : 1;
        });
}
