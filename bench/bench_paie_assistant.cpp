// The payroll set-up wizard opened as an administrator opens it, on a dossier of 2,000 employees
// under contract (20 staff categories, 2 employers), 200 pay items, 60 constants of five dated
// values each, an IRG scale of 12 brackets at three dates and 10 pay models: the window made, the
// state read and every step filled, against the bare call of paie_assistant_etat in the same run.
// Best of 3 rounds, the sides alternating. Target: opening <= 1 s wall, and the grids hold every
// row of the state. Needs the private cluster's variables (scripts/pg-local env DIR).
// "--demo DATABASE [STEP]" shows the wizard on a demo dossier, on step STEP (1 to 7).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvPgSql.h"
#include "platform/JsonFull.h"
#include "platform/grid/GridTableView.h"
#include "wizards/FrPaieAssistant.h"

#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>

namespace {

// The list holds one string with all the statements in it, parents before children. Later inserts
// rebuild the parent's id from its number padded to 12 digits, so the id prefixes and the modulos
// must change together. For employee 47, 47 % 2 + 1 gives employer 2 and 47 % 20 + 1 gives
// category 8. Matricules divisible by 25 get no mvtemploye row, which leaves 1,920 employees with
// one. Even categories get a pay model (category 4 gets model 5) and odd ones keep NULL, so both
// cases are present. The closing ANALYZE gives the planner statistics on the freshly filled
// tables.
const QStringList PabRemplissage = {QStringLiteral(
    "INSERT INTO employeur (id, raisonsociale) VALUES ('00000000-0000-7000-8160-000000000001', 'SARL BANC'), "
    "('00000000-0000-7000-8160-000000000002', 'EURL BANC');"
    "INSERT INTO paie_modele (id, code, libelle) SELECT ('00000000-0000-7000-8163-' || lpad(g::text, 12, "
    "'0'))::uuid, 'MODELE' || g, 'Modèle ' || g FROM generate_series(1, 10) g;"
    "INSERT INTO catpersonel (id, categorie, modelpaie_id) SELECT ('00000000-0000-7000-8161-' || "
    "lpad(g::text, "
    "12, '0'))::uuid, 'CATEGORIE ' || g, CASE WHEN g % 2 = 0 THEN ('00000000-0000-7000-8163-' || lpad((g % "
    "10 "
    "+ 1)::text, 12, '0'))::uuid END FROM generate_series(1, 20) g;"
    "INSERT INTO employe (id, codemploy_id, matricule, nom) SELECT ('00000000-0000-7000-8164-' || "
    "lpad(g::text, 12, '0'))::uuid, ('00000000-0000-7000-8160-00000000000' || (g % 2 + 1))::uuid, 'M' || g, "
    "'NOM' || g FROM generate_series(1, 2000) g;"
    "INSERT INTO mvtemploye (employe_id, codecat_id, dateentree, salaire) SELECT e.id, "
    "('00000000-0000-7000-8161-' || lpad((substr(e.matricule, 2)::integer % 20 + 1)::text, 12, '0'))::uuid, "
    "DATE '2015-01-01', 40000 FROM employe e WHERE substr(e.matricule, 2)::integer % 25 <> 0;"
    "INSERT INTO article (id, codearticle, designation, typex) SELECT ('00000000-0000-7000-8165-' || "
    "lpad(g::text, 12, '0'))::uuid, 'R' || g, 'RUBRIQUE ' || g, 13 FROM generate_series(1, 200) g;"
    "INSERT INTO article_paie (article_id, code, nature, ordre, cotisable, imposable, cpnumero) SELECT "
    "('00000000-0000-7000-8165-' || lpad(g::text, 12, '0'))::uuid, 'R' || g, g % 3 + 1, g * 10, g % 2 = 0, "
    "g % 3 = 0, '63' || g % 10 FROM generate_series(1, 200) g;"
    "INSERT INTO paie_constante (id, code, libelle) SELECT ('00000000-0000-7000-8166-' || lpad(g::text, 12, "
    "'0'))::uuid, 'C' || g, 'CONSTANTE ' || g FROM generate_series(1, 60) g;"
    "INSERT INTO paie_constante_valeur (constante_id, dateeffet, valeur) SELECT c.id, DATE '2020-01-01' + "
    "interval '1 year' * k, 100 * k FROM paie_constante c, generate_series(0, 4) k;"
    "INSERT INTO paie_bareme (id, code, libelle) VALUES ('00000000-0000-7000-8167-000000000001', 'IRG', "
    "'Barème IRG');"
    "INSERT INTO paie_bareme_tranche (bareme_id, dateeffet, borne, taux) SELECT "
    "'00000000-0000-7000-8167-000000000001', DATE '2020-01-01' + interval '2 years' * d, 10000 * g, g * 3 "
    "FROM "
    "generate_series(0, 2) d, generate_series(0, 11) g;"
    "ANALYZE employe; ANALYZE mvtemploye; ANALYZE article_paie; ANALYZE paie_constante_valeur;")};

// The step is typed from 1 to 7 but passed on counted from 0. An empty argument gives step 1,
// hence index 0; "9" is clamped to 7, hence index 6; text that is not a number converts to 0 and
// is raised to 1.
int PabDemo(const QString &ABase, const QString &AEtape) {
    const int etape = std::clamp(AEtape.isEmpty() ? 1 : AEtape.toInt(), 1, 7) - 1;
    return MontrerDemo(
        ABase, true,
        [] {
            auto *w = TFoBase::Create<TFoKvPaieAssistant>(nullptr, nullptr, false);
            w->Cadre()->Initialiser();
            // primaryScreen() may return null, and the window then keeps its size. boundedTo only
            // ever shrinks, so a wizard smaller than the screen is left as it is.
            if (QScreen *ecran = QApplication::primaryScreen())
                w->resize(w->size().boundedTo(ecran->availableSize()));
            return w;
        },
        false, [etape](TFoBase *w) { static_cast<TFoKvPaieAssistant *>(w)->Cadre()->AllerAEtape(etape); });
}

// Gives -1 for a key that is absent or does not hold an array, which keeps a malformed state
// distinct from an empty list, whose size is 0.
int PabTaille(const TJsonValue &AEtat, const char *ACle) {
    const auto it = AEtat.find(ACle);
    return it != AEtat.end() && it->is_array() ? int(it->size()) : -1;
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, PabDemo, QStringLiteral("bench_paie_assistant"), true,
        [](TKvPgDataBase &db) {
            Timing nu, ouverture;
            TJsonValue etat;
            int constantes = 0, rubriques = 0, categories = 0, employeurs = 0;
            // Both sides write to the variables captured by reference, so etat and the four counts
            // keep the values of the last round, and those are what is compared afterwards.
            EnAlternance(
                3,
                [&] {
                    // The timed part covers the parsing of the JSON as well as the query, so the
                    // bare figure is more than the server's time.
                    Chronometrer(nu, [&] {
                        TKvPgSql q(&db);
                        q.SQL().SetText(QStringLiteral("SELECT paie_assistant_etat()::text"));
                        q.Execute();
                        etat = Json::Parse(q.AsString(0));
                    });
                    return true;
                },
                [&] {
                    // Declared outside the timed block so that the window outlives it: the counts
                    // are read from it while it still exists, and its destruction at the end of
                    // the round is not timed. Each round therefore opens a new window.
                    std::unique_ptr<TFoKvPaieAssistant> w;
                    Chronometrer(ouverture, [&] {
                        w.reset(TFoBase::Create<TFoKvPaieAssistant>(nullptr, nullptr, false));
                        w->Cadre()->Initialiser();
                        w->show();
                        // show() leaves events pending; handling them inside the timed block
                        // charges their cost to the opening.
                        QApplication::processEvents();
                    });
                    TFrKvPaieAssistant *f = w->Cadre();
                    constantes = f->ViewConstantes()->DataController()->RecordCount();
                    rubriques = f->ViewRubriques()->DataController()->RecordCount();
                    categories = f->ViewCategories()->DataController()->RecordCount();
                    // One entry of the combo box is not counted as an employer: with the two
                    // seeded employers, three entries give 2.
                    employeurs = f->cbEmployeur()->count() - 1;
                    return true;
                });
            // Compares row counts only, not the content of the rows.
            const bool memes = constantes == PabTaille(etat, "constantes") &&
                               rubriques == PabTaille(etat, "rubriques") &&
                               categories == PabTaille(etat, "categories_personnel") &&
                               employeurs == PabTaille(etat, "employeurs");
            std::printf(
                "payroll set-up wizard on 2,000 employees, %d pay items, %d constants, %d categories:\n",
                rubriques, constantes, categories);
            std::printf("  paie_assistant_etat (bare)      : %9.1f ms wall\n", nu.wall);
            std::printf("  wizard opened, every step filled: %9.1f ms wall (target <= 1000)\n",
                        ouverture.wall);
            // Tested before the time, so a fast opening with missing rows still fails the bench.
            if (!memes) {
                std::printf("  RESULTS DIFFER: the grids do not hold the rows of the state\n");
                return 1;
            }
            // Only the wizard's time decides the exit code, and exactly 1000 ms passes; the bare
            // call is printed for comparison.
            return ouverture.wall <= 1000 ? 0 : 1;
        },
        PabRemplissage);
}
