// Third-party accounts opened as a user opens them, to their first painted page, against the bare
// call of their SQL with the same parameter, in the same run. Best of 3 rounds. Target: time ratio
// <= 1.3. Cases: the statement of a client with 100,000 movements; the state of the accounts of
// 100,000 third parties in two account categories.
//
// With --demo DATABASE [releve|comptes] it opens, on a dossier holding the demo rows, the statement
// of the demo's representative or the state of the accounts, for a look (VELMOR_DEMO_MS, 60 s by
// default). Needs the private cluster's variables (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/InfoParams.h"
#include "partners/ReleveCompte.h"
#include "treasury/ListeComptesTiers.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kMouvements = 100000;
constexpr int kTiers = 100000;
const char *const Exercice = "{00000000-0000-7000-8000-000000002026}";
const char *const Client = "{00000000-0000-7000-8004-000000000001}";
const char *const Principal = "{00000000-0000-7000-800c-000000000001}";

// One exercise, two account categories, 100,000 clients; the first client's 100,000 invoices and
// payments in the main account, and one invoice of every client in each category.
void Remplir(TKvPgDataBase &db) {
    db.ExecuteDirect(QStringLiteral(
        "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
        "('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', "
        "true, false);"
        "insert into catclient (id, categorie, typex) values ('00000000-0000-7000-8008-000000000001', "
        "'Clients', 1);"
        "insert into catfacture (id, categorie, typex) values "
        "('00000000-0000-7000-8003-000000000101', 'Facture', 1),"
        "('00000000-0000-7000-8003-000000000103', 'Règlement', 13),"
        "('00000000-0000-7000-8003-000000000105', 'Caution', 13);"
        "insert into catcomptecli (id, categorie) values ('00000000-0000-7000-800c-000000000001', "
        "'Principal'),"
        "('00000000-0000-7000-800c-000000000002', 'Cautions');"
        "insert into doccomptecli (codecat_id, catfact_id) values "
        "('00000000-0000-7000-800c-000000000001', '00000000-0000-7000-8003-000000000101'),"
        "('00000000-0000-7000-800c-000000000001', '00000000-0000-7000-8003-000000000103'),"
        "('00000000-0000-7000-800c-000000000002', '00000000-0000-7000-8003-000000000105');"));
    db.ExecuteDirect(
        QStringLiteral(
            "insert into client (id, typex, codeclient, raisonsociale, codecat_id) "
            "select ('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, 1, 'C' || lpad(g::text, 6, "
            "'0'), "
            "'Client ' || g, '00000000-0000-7000-8008-000000000001' from generate_series(1, %2) g;"
            "insert into facture (typex, codecat_id, numfact, datefact, codecli_id, ttc, montantpaye, "
            "codeperiode_id) "
            "select case when g % 3 = 0 then 13 else 1 end, case when g % 3 = 0 then "
            "'00000000-0000-7000-8003-000000000103'::uuid else '00000000-0000-7000-8003-000000000101'::uuid "
            "end, "
            "'D' || lpad(g::text, 7, '0'), timestamp '2026-01-01' + (g % 350) * interval '1 day', "
            "'00000000-0000-7000-8004-000000000001', g % 5000, 0, '00000000-0000-7000-8000-000000002026' "
            "from generate_series(1, %1) g;"
            "insert into facture (typex, codecat_id, numfact, datefact, codecli_id, ttc, montantpaye, "
            "codeperiode_id) "
            "select c.typ, c.cat, 'X' || g, timestamp '2026-02-01' + (g % 300) * interval '1 day', "
            "('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, g % 700, 0, "
            "'00000000-0000-7000-8000-000000002026' "
            "from generate_series(1, %2) g cross join (values (1, "
            "'00000000-0000-7000-8003-000000000101'::uuid), "
            "(13, '00000000-0000-7000-8003-000000000105'::uuid)) c(typ, cat);"
            "analyze facture; analyze comptemvt; analyze client;")
            .arg(kMouvements)
            .arg(kTiers));
}

template <class P> void Exercer(P &p) {
    p.SetCodePeriode(TextToGuid(QString::fromLatin1(Exercice)));
}

int Demo(const QString &ABase, const QString &AQuoi) {
    return MontrerDemo(ABase, true, [&]() -> TFoBase * {
        // The operation types, as the login loads them: the accounts list's "Type" filter offers the
        // third-party kinds they hold.
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
        const TGUID exercice = TextToGuid(QStringLiteral("{0190a1b2-0060-7000-8000-000000000001}"));
        // The session's exercise with its dates, as the login loads it.
        InfoUserDossier()->ExerciceDatePeriode().Init(exercice, true);
        if (AQuoi == QLatin1String("comptes")) {
            TListeCompteCliInfoParams p;
            p.SetCodePeriode(exercice);
            return TFoBase::Create<TFoKvListeComptesTiers>(nullptr, &p, false,
                                                           InfoParamsClassOf<TListeCompteCliInfoParams>());
        }
        TMvtCompteTiersInfoParams p;
        p.SetCodePeriode(exercice);
        p.codecli = TextToGuid(QStringLiteral("{0190a1b2-0095-7000-8003-000000000002}"));
        p.coderep = TextToGuid(QStringLiteral("{0190a1b2-0101-7000-8001-000000000002}"));
        p.Setcomptepresentant(true);
        return TFoBase::Create<TFoKvMvtCompteCli>(nullptr, &p, false,
                                                  InfoParamsClassOf<TMvtCompteTiersInfoParams>());
    });
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(argc, argv, Demo, QStringLiteral("bench_comptes"), true, [](TKvPgDataBase &db) {
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
        std::printf("making %d movements of one client and %d third parties...\n", kMouvements, kTiers);
        Remplir(db);

        TMvtCompteTiersInfoParams pr;
        Exercer(pr);
        pr.codecli = TextToGuid(QString::fromLatin1(Client));
        pr.SetCatCompteCli(TextToGuid(QString::fromLatin1(Principal)));
        const QString jsonReleve = ParametreMvtCompteTiers(pr)->ToJson();
        Timing nuReleve, releve;
        int lignesReleve = 0;

        TListeCompteCliInfoParams pl;
        Exercer(pl);
        pl.SetTypeOper(303);
        const QString jsonComptes = ParametreComptesTiers(pl, 0, 0)->ToJson();
        Timing nuComptes, comptes;
        int lignesComptes = 0;
        QString sqlComptes;
        auto json = [](const QString &AJson) {
            return [&AJson](TKvPgSql &q) { q.ParamByName(QStringLiteral("P_PARAMS"))->SetAsString(AJson); };
        };
        for (int round = 0; round < 3; ++round) {
            lignesReleve = MesurerAppelNu(db, QStringLiteral("SELECT * FROM calmvtcomptecli(:P_PARAMS)"),
                                          nuReleve, json(jsonReleve));
            TMvtCompteTiersInfoParams p;
            p.assign(pr);
            MesurerPremierePage<TFoKvMvtCompteCli, TFrKvMvtCompteCli>(p, releve, lignesReleve);

            TListeCompteCliInfoParams q;
            Exercer(q);
            q.SetTypeOper(303);
            // The list runs one call per account category: its own text is the bare call.
            MesurerPremierePage<TFoKvListeComptesTiers, TFrKvListeCompteCli>(
                q, comptes, round == 0 ? -1 : lignesComptes,
                [&sqlComptes](TFrKvListeCompteCli *f) { sqlComptes = f->SqlClassique(); });
            lignesComptes = MesurerAppelNu(db, sqlComptes, nuComptes, json(jsonComptes));
        }
        bool atteint = true;
        std::printf("account statement, %d rows:\n", lignesReleve);
        atteint = RapporterPremierePage("calmvtcomptecli prepare+execute", nuReleve, releve) && atteint;
        std::printf("third-party accounts, %d rows:\n", lignesComptes);
        atteint = RapporterPremierePage("caletatcomptecli per category", nuComptes, comptes) && atteint;
        return atteint ? 0 : 1;
    });
}
