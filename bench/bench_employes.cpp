// The employee list opened as a user opens it: the window made through its class, filled by its
// frame and shown, to its first painted page, against the bare call of rh_liste_employes in the
// same run. Best of 3 rounds over 10,000 employee third parties: 9,000 with a file under one or
// two contracts (one in ten gone), 1,000 without file. Target: time ratio <= 1.3. Needs the
// private cluster's variables (scripts/pg-local env DIR). "--demo DATABASE [fiche]" shows the list,
// or the file of the first demo employee, on a demo dossier.

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "payroll/employees/FicheEmploye.h"
#include "payroll/employees/FoFicheEmploye.h"
#include "payroll/employees/ListeEmployes.h"
#include "platform/layout/LayoutControl.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

namespace {

constexpr int kTiers = 10000;

const QStringList Remplissage = {
    QStringLiteral(
        "INSERT INTO employeur (id, raisonsociale) VALUES ('00000000-0000-7000-8060-000000000001', 'SARL "
        "BANC'), "
        "('00000000-0000-7000-8060-000000000002', 'EURL BANC');"
        "INSERT INTO catpersonel (id, categorie, nbhrtrav, jrscongemois) SELECT ('00000000-0000-7000-8061-' "
        "|| "
        "lpad(g::text, 12, '0'))::uuid, 'CATEGORIE ' || g, 8, 2.5 FROM generate_series(1, 3) g;"
        "INSERT INTO catclient (id, categorie, typex, fmtcode) VALUES "
        "('00000000-0000-7000-8062-000000000001', "
        "'Personnel', 7, 'SAL#####');"
        "INSERT INTO client (id, typex, codecat_id, codeclient, raisonsociale, tel) SELECT "
        "('00000000-0000-7000-8063-' "
        "|| lpad(g::text, 12, '0'))::uuid, 7, '00000000-0000-7000-8062-000000000001', 'SAL' || lpad(g::text, "
        "5, '0'), "
        "'SALARIE ' || g, '0550 ' || g FROM generate_series(1, %1) g;"
        "INSERT INTO employe (id, codecli_id, codemploy_id, matricule, nom, prenom, datenais, noss) SELECT "
        "('00000000-0000-7000-8064-' || lpad(g::text, 12, '0'))::uuid, ('00000000-0000-7000-8063-' || "
        "lpad(g::text, 12, '0'))::uuid, ('00000000-0000-7000-8060-00000000000' || (g % 2 + 1))::uuid, 'M' || "
        "g, "
        "'NOM' || g, 'Prenom ' || g, DATE '1970-01-01' + g, 'SS' || g FROM generate_series(1, %1 * 9 / 10) g;"
        "INSERT INTO mvtemploye (employe_id, codecat_id, dateentree, datesortie, qualite, typecontrat, "
        "dureecontrat, "
        "salaire) SELECT e.id, ('00000000-0000-7000-8061-00000000000' || (n % 3 + 1))::uuid, DATE "
        "'2015-01-01' + n % "
        "2000, CASE WHEN n % 10 = 0 THEN DATE '2022-12-31' END, 'POSTE ' || n % 40, CASE WHEN n % 4 = 0 THEN "
        "'CDD' "
        "ELSE 'CDI' END, CASE WHEN n % 4 = 0 THEN 365 END, 40000 + n % 50 * 1000 FROM (SELECT id, "
        "substr(matricule, 2)::integer AS n FROM employe) e;"
        "INSERT INTO mvtemploye (employe_id, codecat_id, dateentree, datesortie, qualite, typecontrat, "
        "salaire) "
        "SELECT k.employe_id, k.codecat_id, DATE '2010-01-01', DATE '2014-12-31', k.qualite, 'CDD', 30000 "
        "FROM "
        "mvtemploye k WHERE k.salaire::integer % 3 = 0;"
        "ANALYZE client; ANALYZE employe; ANALYZE mvtemploye;")
        .arg(kTiers)};

// "fiche", "conges" or "prets": the file of the first demo employee on its first, leave or loans tab;
// "pret": the new-loan dialog over it.
int Demo(const QString &ABase, const QString &AQuoi) {
    const bool dialogue = AQuoi == QLatin1String("pret");
    const int onglet = AQuoi == QLatin1String("conges")              ? 4
                       : AQuoi == QLatin1String("prets") || dialogue ? 5
                                                                     : 0;
    const bool fiche = onglet > 0 || AQuoi == QLatin1String("fiche");
    return MontrerDemo(
        ABase, true,
        [fiche]() -> TFoBase * {
            if (fiche) {
                TFicheEmployeInfoParams p;
                p.SetId(TextToGuid(QStringLiteral("0190a1b2-0290-7000-8002-000000000001")));
                TFoBase *w = TFoBase::Create<TFoKvFicheEmploye>(nullptr, &p, false,
                                                                InfoParamsClassOf<TFicheEmployeInfoParams>());
                w->resize(920, 680);
                return w;
            }
            TListeEmployesInfoParams p;
            p.Etat = QStringLiteral("T");
            return TFoBase::Create<TFoKvListeEmployes>(nullptr, &p, false,
                                                       InfoParamsClassOf<TListeEmployesInfoParams>());
        },
        !fiche,
        [onglet, fiche, dialogue](TFoBase *w) {
            if (!fiche)
                return;
            auto *f = static_cast<TFrKvFicheEmploye *>(w->GetFrame());
            f->Onglets()->SetItemIndex(onglet);
            if (dialogue) {
                // Closed before the demo ends, answering nothing.
                QTimer::singleShot(qEnvironmentVariableIntValue("VELMOR_DEMO_MS") * 3 / 4, [] {
                    if (QWidget *m = QApplication::activeModalWidget())
                        m->close();
                });
                QTimer::singleShot(300, f, [f] { f->NouveauPretClick(); });
            }
        });
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, Demo, QStringLiteral("bench_employes"), true,
        [](TKvPgDataBase &db) {
            TListeEmployesInfoParams pl;
            const QString sql = SqlDeListe<TFoKvListeEmployes, TFrKvListeEmployes>(pl);
            Timing bare, liste;
            TAppelNu nu;
            int lignes = 0;
            for (int round = 0; round < 3; ++round) {
                lignes = MesurerAppelNu(
                    db, sql, bare,
                    [](TKvPgSql &q) {
                        IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
                        j->AddNull(QStringLiteral("employeur")).AddNull(QStringLiteral("categorie"));
                        j->Add(QStringLiteral("etat"), QStringLiteral("P"));
                        j->ApplyTo(&q, QStringLiteral("param"));
                    },
                    &nu);
                TListeEmployesInfoParams p;
                MesurerPremierePage<TFoKvListeEmployes, TFrKvListeEmployes>(p, liste, lignes, {}, &nu);
            }
            std::printf("employee list (present), %d rows of %d employee third parties:\n", lignes, kTiers);
            return RapporterPremierePage("rh_liste_employes prepare+execute", bare, liste) ? 0 : 1;
        },
        Remplissage);
}
