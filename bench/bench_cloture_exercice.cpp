// The year-end closing in the same dossier, of an exercise of 200,000 documents (one line each,
// over 200 articles, 500 third parties and a cash account) closed on 1 September: through the
// background task the window starts (its own connection, its progress, its end on the main
// thread) against the bare call of cloture_exercice on a connection, in the same run. Each round
// closes a fresh copy of the filled dossier; two rounds, the sides alternating. Target: the task's
// wall time <= 1.1 × the bare call's (the work is the server's: the client's processor time says
// nothing). The two closings must leave the same exercises, documents, stock and balances.
//
// With --demo DATABASE [nouvelle] it opens the closing window on a dossier holding the demo rows, for a look
// (VELMOR_DEMO_MS, 60 s by default). Needs the private cluster's variables (scripts/pg-local env).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "settings/ClotureDossier.h"
#include "shell/tasks/ProgresTaches.h"
#include "shell/tasks/Taches.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QRadioButton>
#include <cstdio>

namespace {

QStringList RemplissageCloture() {
    return {QStringLiteral(R"SQL(
TRUNCATE facture, listfacture, mvtstockart, stockactuel, comptemvt, soldeactuel, periodeclotures, catfacture,
         docstock, catstock, catcomptecli, doccomptecli, tresorerie, reglement, client, article, magazin CASCADE;
INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif)
VALUES ('0190bbbb-0000-7000-8000-000000000001', '2025', '2025-01-01', '2025-12-31', true);
INSERT INTO catstock (id, categorie) VALUES ('0190bbbb-0000-7000-8001-000000000001', 'STOCK');
INSERT INTO magazin (id, nom) VALUES ('0190bbbb-0000-7000-8009-000000000001', 'DEPOT');
INSERT INTO catfacture (id, categorie, typex, fmtcode) VALUES
 ('0190bbbb-0000-7000-8002-000000000001', 'VENTE', 1, 'FV#######'),
 ('0190bbbb-0000-7000-8002-000000000002', 'ACHAT', 2, 'FA#######'),
 ('0190bbbb-0000-7000-8002-000000000003', 'STOCK INITIAL', 8, 'SI#####'),
 ('0190bbbb-0000-7000-8002-000000000004', 'SOLDE INITIAL', 12, 'SC#####'),
 ('0190bbbb-0000-7000-8002-000000000005', 'CAISSE INITIALE', 17, 'CI#####'),
 ('0190bbbb-0000-7000-8002-000000000006', 'CAISSE', 18, 'CO#####');
INSERT INTO docstock (codecat_id, catfact_id)
SELECT '0190bbbb-0000-7000-8001-000000000001', id FROM catfacture WHERE typex IN (1, 2, 8);
INSERT INTO catcomptecli (id, categorie, catfactinit_id)
VALUES ('0190bbbb-0000-7000-8003-000000000001', 'COMPTE', '0190bbbb-0000-7000-8002-000000000004');
INSERT INTO doccomptecli (codecat_id, catfact_id) VALUES
 ('0190bbbb-0000-7000-8003-000000000001', '0190bbbb-0000-7000-8002-000000000001'),
 ('0190bbbb-0000-7000-8003-000000000001', '0190bbbb-0000-7000-8002-000000000002');
INSERT INTO tresorerie (id, typex, catfactinit_id, catfact_id, nocompte)
VALUES ('0190bbbb-0000-7000-8004-000000000001', 1, '0190bbbb-0000-7000-8002-000000000005',
        '0190bbbb-0000-7000-8002-000000000006', 'CAISSE-1');
INSERT INTO reglement (id, modereglement, codecompte_id, especes)
VALUES ('0190bbbb-0000-7000-8005-000000000001', 'ESPECES', '0190bbbb-0000-7000-8004-000000000001', true);
INSERT INTO client (id, raisonsociale)
SELECT ('0190bbbb-0000-7000-8006-' || lpad(g::text, 12, '0'))::uuid, 'Tiers ' || g FROM generate_series(1, 500) g;
INSERT INTO article (id, designation, typex)
SELECT ('0190bbbb-0000-7000-8007-' || lpad(g::text, 12, '0'))::uuid, 'Article ' || g, 1 FROM generate_series(1, 200) g;
)SQL"),
            // Three purchases for seven sales; a sale paid for a third in cash. Written with the
            // triggers quiet (a bulk load), then the movements and balances rebuilt by the server's
            // own recalculations, as after an import.
            QStringLiteral(R"SQL(
SET session_replication_role = replica;
INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, numfact, codecli_id, mag_id, ttc, montantpaye,
                     codereglement_id)
SELECT ('0190bbbb-0000-7000-8008-' || lpad(g::text, 12, '0'))::uuid,
       CASE WHEN g % 10 < 3 THEN 2 ELSE 1 END,
       CASE WHEN g % 10 < 3 THEN '0190bbbb-0000-7000-8002-000000000002'::uuid
            ELSE '0190bbbb-0000-7000-8002-000000000001'::uuid END,
       '0190bbbb-0000-7000-8000-000000000001', timestamp '2025-01-01' + (g % 360) * interval '1 day',
       'D' || g, ('0190bbbb-0000-7000-8006-' || lpad((1 + g % 500)::text, 12, '0'))::uuid,
       '0190bbbb-0000-7000-8009-000000000001', 100 + g % 50,
       CASE WHEN g % 10 >= 3 AND g % 3 = 0 THEN 40 ELSE 0 END,
       CASE WHEN g % 10 >= 3 AND g % 3 = 0 THEN '0190bbbb-0000-7000-8005-000000000001'::uuid END
FROM generate_series(1, 200000) g;
INSERT INTO listfacture (codefact_id, codeperiode_id, codeart_id, quantite, prixuht, montantht, cuachat)
SELECT ('0190bbbb-0000-7000-8008-' || lpad(g::text, 12, '0'))::uuid, '0190bbbb-0000-7000-8000-000000000001',
       ('0190bbbb-0000-7000-8007-' || lpad((1 + g % 200)::text, 12, '0'))::uuid,
       CASE WHEN g % 10 < 3 THEN 5 ELSE 2 END, 50, 100, CASE WHEN g % 10 < 3 THEN 40 ELSE 0 END
FROM generate_series(1, 200000) g;
SET session_replication_role = origin;
SELECT velmor_runtime.stock_reconstruire(NULL);
CALL recalcul_compte(NULL);
ANALYZE;
)SQL")};
}

// What a closing leaves, as one text.
const char *const kResultatCloture = R"SQL(
SELECT concat_ws(E'\n',
  (SELECT string_agg(concat_ws('|', nom, datedeb, datefin, actif, cloture), ';' ORDER BY datedeb) FROM periodeclotures),
  (SELECT string_agg(concat_ws('|', p.nom, x.n, x.ttc), ';' ORDER BY p.nom)
     FROM (SELECT codeperiode_id, count(*) AS n, sum(ttc - montantpaye) AS ttc FROM facture GROUP BY 1) x
     JOIN periodeclotures p ON p.id = x.codeperiode_id),
  (SELECT string_agg(concat_ws('|', p.nom, x.q, round(x.v::numeric, 2)), ';' ORDER BY p.nom)
     FROM (SELECT codeperiode_id, sum(stfinal) AS q, sum(valfinal) AS v FROM stockactuel
           WHERE mag_id = '00000000-0000-0000-0000-000000000000' GROUP BY 1) x
     JOIN periodeclotures p ON p.id = x.codeperiode_id),
  (SELECT string_agg(concat_ws('|', p.nom, x.s), ';' ORDER BY p.nom)
     FROM (SELECT codeperiode_id, round(sum(solde)::numeric, 2) AS s FROM soldeactuel WHERE NOT isrep GROUP BY 1) x
     JOIN periodeclotures p ON p.id = x.codeperiode_id))
)SQL";

QString Resultat(const QString &ABase) {
    auto db = VelmorTest::Connection(ABase);
    TKvPgSql q(db.get());
    q.SQL().SetText(QString::fromUtf8(kResultatCloture));
    q.Execute();
    return q.AsString(0);
}

QString CheminBanc(const QString &ABase) {
    VelmorTest::ServerParams p;
    QString why;
    VelmorTest::Server(p, why);
    return QStringLiteral("%1:%2/%3").arg(p.host).arg(p.port).arg(ABase);
}

// "nouvelle": in the new-database mode.
int Demo(const QString &ABase, const QString &AQuoi) {
    TInfoUserDossier *s = InfoUserDossier();
    s->SetDossierDbPath(CheminBanc(ABase));
    s->SetNomDossier(ABase.toUpper());
    return MontrerDemo(
        ABase, true, [] { return TFoBase::Create<TFoKvClotureDossier>(nullptr, nullptr, false); }, false,
        [AQuoi](TFoBase *w) {
            if (AQuoi == QLatin1String("nouvelle"))
                if (auto *f = dynamic_cast<TFrKVClotureDossier *>(w->Frame()))
                    f->rgcreationHard()->click();
        });
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, Demo, QStringLiteral("bench_cloture_exercice"), true,
        [](TKvPgDataBase &ADb) {
            const QString rempli = ADb.DatabaseName();
            VelmorTest::ServerParams serveur;
            QString why;
            VelmorTest::Server(serveur, why);
            TInfoUserDossier *s = InfoUserDossier();
            s->SetUsername(serveur.user);
            s->SetMotpasse(QString());
            const TArrayVariant valeurs = TFrKVClotureDossier::ValeursCloture(
                QStringLiteral("2025-09"), QDateTime(QDate(2025, 9, 1), QTime(0, 0)));
            Timing tache, nu;
            QString attendu;
            int tour = 0;
            // A fresh copy of the filled dossier for each closing; its result must be the others'.
            auto copie = [&](const std::function<void(const QString &)> &AFermer, Timing &ATemps) {
                const QString base = rempli + QStringLiteral("_t%1").arg(++tour);
                CopierBase(rempli, base);
                Chronometrer(ATemps, [&] { AFermer(base); });
                const QString r = Resultat(base);
                VelmorTest::DropDatabase(base);
                if (attendu.isEmpty())
                    attendu = r;
                if (r != attendu) {
                    std::printf("the closings differ:\n%s\n--\n%s\n", qPrintable(attendu), qPrintable(r));
                    return false;
                }
                return true;
            };
            // The copy keeps no session of the filled dossier open.
            ADb.SetConnected(false);
            const bool ok = EnAlternance(
                2,
                [&] {
                    return copie(
                        [&](const QString &ABase) {
                            s->SetDossierDbPath(CheminBanc(ABase));
                            bool fini = false, reussi = false;
                            LancerMiseAjourSql(QStringLiteral("CLOTURE DE L'EXERCICE"),
                                               QStringLiteral("Banc"),
                                               QStringLiteral("SELECT cloture_exercice(:nom, :datedeb)"),
                                               valeurs, [&](bool ASucces) {
                                                   fini = true;
                                                   reussi = ASucces;
                                               });
                            while (!fini) {
                                QCoreApplication::processEvents();
                                QThread::msleep(1);
                            }
                            if (!reussi)
                                std::printf("the task failed\n");
                        },
                        tache);
                },
                [&] {
                    return copie(
                        [&](const QString &ABase) {
                            auto db = VelmorTest::Connection(ABase);
                            TKvPgSql q(db.get());
                            q.SQL().SetText(QStringLiteral("SELECT cloture_exercice(:nom, :datedeb)"));
                            q.Prepare();
                            q.Params()[0]->SetAsString(valeurs[0].toString());
                            q.Params()[1]->SetAsString(valeurs[1].toString());
                            q.Execute();
                        },
                        nu);
                });
            std::printf("closing of 200,000 documents: task %.0f ms, bare call %.0f ms (wall), ratio %.3f "
                        "(target <= 1.1)\n",
                        tache.wall, nu.wall, tache.wall / nu.wall);
            if (!ok)
                return 1;
            return tache.wall <= 1.1 * nu.wall ? 0 : 2;
        },
        RemplissageCloture());
}
