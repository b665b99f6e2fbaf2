// The movements of a treasury account opened as a user opens them: the window made through its
// class, filled by its frame and shown, to its first painted page, against the bare call of
// calmvtbanque with the same parameter, in the same run. Best of 3 rounds. Target: time ratio
// <= 1.3. Case: a bank account with 200,000 movements (operations, encashed ones, transfers).
//
// With --demo DATABASE [mvt|operation|transfert] it opens, on a dossier holding the demo rows, the
// movements of the demo bank, a plain bank operation or the demo transfer, for a look
// (VELMOR_DEMO_MS, 60 s by default). Needs the private cluster's variables (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/InfoParams.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"
#include "treasury/FicheBanque.h"
#include "treasury/MvtBanque.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kMouvements = 200000;
const char *const Exercice = "{00000000-0000-7000-8000-000000002026}";
const char *const Banque = "{00000000-0000-7000-800a-00000000000b}";

// One exercise, a cash box and a bank, the bank's movements: one in ten encashed, one in fifty
// received from the cash box by a transfer. The history of the documents' creation (the dossier's
// journal, which no list reads) is left out: written row by row, it would take most of the filling.
QStringList Remplissage() {
    return {
        QStringLiteral(
            "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
            "('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', "
            "true, false);"
            "insert into magazin (id, nom) values ('00000000-0000-7000-8001-000000000001', 'Central');"
            "insert into catfacture (id, categorie, typex) values "
            "('00000000-0000-7000-8003-0000000000a2', 'Caisse', 18),"
            "('00000000-0000-7000-8003-0000000000b1', 'Banque initiale', 17),"
            "('00000000-0000-7000-8003-0000000000b2', 'Banque', 18);"
            "insert into tresorerie (id, typex, catfact_id, catfactinit_id, nocompte, nombanque, flgesc) "
            "values "
            "('00000000-0000-7000-800a-00000000000a', 1, '00000000-0000-7000-8003-0000000000a2', null, "
            "'CAI', "
            "'Caisse', false),"
            "('00000000-0000-7000-800a-00000000000b', 3, '00000000-0000-7000-8003-0000000000b2', "
            "'00000000-0000-7000-8003-0000000000b1', 'RIB-B', 'Banque', true);"
            "insert into catlienfacture (id, typex, categorie, catfact_id) values "
            "('00000000-0000-7000-800b-000000000001', 5, 'Caisse vers banque', "
            "'00000000-0000-7000-8003-0000000000b2');"
            "insert into doclienfacture (typex, codecat_id, catfact_id) values "
            "(5, '00000000-0000-7000-800b-000000000001', '00000000-0000-7000-8003-0000000000a2');"),
        QStringLiteral(
            "alter table facture disable trigger facture_journal_i;"
            "insert into facture (id, typex, codecat_id, numfact, datefact, mag_id, ttc, montantpaye, "
            "designation, codeperiode_id, chqescompte, dateesc) "
            "select ('00000000-0000-7000-8007-' || lpad(g::text, 12, '0'))::uuid, 18, "
            "'00000000-0000-7000-8003-0000000000b2', 'OP' || lpad(g::text, 7, '0'), "
            "timestamp '2026-01-01' + (g % 350) * interval '1 day' + (g % 1000) * interval '1 second', "
            "'00000000-0000-7000-8001-000000000001', case when g % 2 = 0 then g % 5000 else 0 end, "
            "case when g % 2 = 1 then g % 3000 else 0 end, 'Opération ' || g, "
            "'00000000-0000-7000-8000-000000002026', g % 10 = 0, "
            "case when g % 10 = 0 then timestamp '2026-01-02' + (g % 340) * interval '1 day' end "
            "from generate_series(1, %1) g;"
            "insert into facture (id, typex, codecat_id, numfact, datefact, mag_id, ttc, montantpaye, "
            "codeperiode_id) "
            "select ('00000000-0000-7000-8008-' || lpad(g::text, 12, '0'))::uuid, 18, "
            "'00000000-0000-7000-8003-0000000000a2', 'CA' || g, "
            "timestamp '2026-01-01' + ((g * 50) % 350) * interval '1 day', "
            "'00000000-0000-7000-8001-000000000001', 0, 1000, '00000000-0000-7000-8000-000000002026' "
            "from generate_series(1, %2) g;"
            "insert into lienfact (codeperiode_id, codefactcopie_id, codefactcolle_id) "
            "select '00000000-0000-7000-8000-000000002026', "
            "('00000000-0000-7000-8008-' || lpad(g::text, 12, '0'))::uuid, "
            "('00000000-0000-7000-8007-' || lpad((g * 50)::text, 12, '0'))::uuid "
            "from generate_series(1, %2) g;"
            "alter table facture enable trigger facture_journal_i;"
            "analyze facture; analyze facture_echeancier; analyze lienfactmvt;")
            .arg(kMouvements)
            .arg(kMouvements / 50)};
}

void Parametres(TMvtBanqueInfoParams &p, const char *ACompte, const char *AExercice) {
    p.SetId(TextToGuid(QString::fromLatin1(ACompte)));
    p.SetCodePeriode(TextToGuid(QString::fromLatin1(AExercice)));
}

int Demo(const QString &ABase, const QString &AQuoi) {
    return MontrerDemo(ABase, true, [&]() -> TFoBase * {
        const char *exercice = "{0190a1b2-0060-7000-8000-000000000001}";
        if (AQuoi == QLatin1String("operation") || AQuoi == QLatin1String("transfert")) {
            TBanqueInfoParams p;
            const bool transfert = AQuoi == QLatin1String("transfert");
            p.ChangeCat(TextToGuid(QStringLiteral("{0190a1b2-0070-7000-8001-000000000066}")));
            p.SetId(TextToGuid(transfert ? QStringLiteral("{0190a1b2-0210-7000-8003-000000000007}")
                                         : QStringLiteral("{0190a1b2-0210-7000-8003-000000000004}")));
            p.SetCodePeriode(TextToGuid(QString::fromLatin1(exercice)));
            return TFoBase::Create<TFoKvFicheBanque>(nullptr, &p, false,
                                                     InfoParamsClassOf<TBanqueInfoParams>());
        }
        TMvtBanqueInfoParams p;
        Parametres(p, "{0190a1b2-0070-7000-800a-000000000003}", exercice);
        return TFoBase::Create<TFoKvMvtBanque>(nullptr, &p, false, InfoParamsClassOf<TMvtBanqueInfoParams>());
    });
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, Demo, QStringLiteral("bench_banque"), true,
        [](TKvPgDataBase &db) {
            TMvtBanqueInfoParams pj;
            Parametres(pj, Banque, Exercice);
            const QString json = ParametreMvtBanque(pj)->ToJson();
            Timing bare, page, liste, tout;
            TAppelNu nu;
            int lignes = 0;
            for (int round = 0; round < 3; ++round) {
                const auto parametre = [&json](TKvPgSql &q) {
                    q.ParamByName(QStringLiteral("P_PARAMS"))->SetAsString(json);
                };
                MesurerPremieresLignesNues(db, QStringLiteral("SELECT * FROM calmvtbanque(:P_PARAMS)"), page,
                                           parametre);
                lignes = MesurerAppelNu(db, QStringLiteral("SELECT * FROM calmvtbanque(:P_PARAMS)"), bare,
                                        parametre, &nu);
                TMvtBanqueInfoParams p;
                Parametres(p, Banque, Exercice);
                MesurerPremierePage<TFoKvMvtBanque, TFrKvMvtBanque>(p, liste, lignes, {}, &nu, &tout);
            }
            std::printf("bank account movements, %d rows:\n", lignes);
            return RapporterPremierePage("calmvtbanque first 200 rows", page, liste, 1.5, &tout, &bare, 1.3)
                       ? 0
                       : 1;
        },
        Remplissage());
}
