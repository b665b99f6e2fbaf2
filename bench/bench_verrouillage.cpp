// Document locking and the bin opened as a user opens them, to their first painted page, against
// the bare call of DOCLIGHT with the same parameter, in the same run; and the lock of 10,000
// chosen documents (the rows collected from the open list and the one statement that writes them)
// against the bare statement with the same ids. Best of 3 rounds. Targets: first page <= 1.3 x
// the bare call in each mode, the lock <= 1.5 x its bare run. Case: 500,000 live documents and
// 500,000 deleted ones of 20,000 clients.
//
// With --demo DATABASE [corbeille] it opens the locking list (or the bin) on a dossier holding
// the demo rows, for a look (VELMOR_DEMO_MS, 60 s by default). Needs the private cluster's
// variables (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"
#include "treasury/ListeDocVerrCalc.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <cstdio>

namespace {

constexpr int kDocumentsVerr = 500000;
constexpr int kClientsVerr = 20000;
constexpr int kVerrouilles = 10000;

QStringList RemplissageVerr() {
    return {
        QStringLiteral(
            "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
            "('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', "
            "true, false);"
            "insert into catfacture (id, categorie, typex) values "
            "('00000000-0000-7000-8003-000000000001', 'Facture de vente', 1);"
            "insert into catclient (id, categorie, typex) values ('00000000-0000-7000-8008-000000000001', "
            "'Clients', 1);"
            "insert into client (id, typex, codeclient, raisonsociale, codecat_id, ville) "
            "select ('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, 1, 'C' || g, 'Client ' || "
            "g, "
            "'00000000-0000-7000-8008-000000000001', 'Blida' from generate_series(1, %1) g;")
            .arg(kClientsVerr),
        // Half the documents in the bin; the dossier's journal, which no list reads, left out.
        QStringLiteral(
            "alter table facture disable trigger facture_journal_i;"
            "insert into facture (typex, codecat_id, numfact, datefact, codecli_id, montantht, tva, ttc, "
            "designation, codeperiode_id, datesuppression) "
            "select 1, '00000000-0000-7000-8003-000000000001', 'FV' || lpad(g::text, 7, '0'), "
            "timestamp '2026-01-01' + (g % 350) * interval '1 day', "
            "('00000000-0000-7000-8004-' || lpad((1 + g % %2)::text, 12, '0'))::uuid, g % 10000, "
            "(g % 10000) * 0.19, (g % 10000) * 1.19, 'Document ' || g, "
            "'00000000-0000-7000-8000-000000002026', "
            "case when g % 2 = 0 then timestamp '2026-12-01' end from generate_series(1, %1) g;"
            "alter table facture enable trigger facture_journal_i; analyze facture; analyze client;")
            .arg(kDocumentsVerr * 2)
            .arg(kClientsVerr)};
}

void ModeVerr(TListeDocVerrCalcInfoParams &p, bool ACorbeille) {
    p.SetTypeOper(100);
    p.SetChamp(QStringLiteral("Corbeille"), ACorbeille);
}

int DemoVerr(const QString &ABase, const QString &AQuoi) {
    return MontrerDemo(ABase, true, [&]() -> TFoBase * {
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
        TListeDocVerrCalcInfoParams p;
        ModeVerr(p, AQuoi == QLatin1String("corbeille"));
        return TFoBase::Create<TFoKvListeDocVerrCalc>(nullptr, &p, false,
                                                      InfoParamsClassOf<TListeDocVerrCalcInfoParams>());
    });
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, DemoVerr, QStringLiteral("bench_verrouillage"), true,
        [](TKvPgDataBase &db) {
            TMetadataRegistry::GetInstance()->LoadFromDatabase();
            bool atteint = true;
            for (const bool corbeille : {false, true}) {
                TListeDocVerrCalcInfoParams pj;
                ModeVerr(pj, corbeille);
                const QString json =
                    ParametreDeFenetre<TFoKvListeDocVerrCalc>(pj, [](const TListeDocVerrCalcInfoParams &p) {
                        return ParametreDocVerrCalc(p)->ToJson();
                    });
                Timing bare, liste, tout;
                TAppelNu nu;
                int lignes = 0;
                for (int round = 0; round < 3; ++round) {
                    lignes = MesurerAppelNu(
                        db, QStringLiteral("SELECT * FROM DOCLIGHT(:param)"), bare,
                        [&json](TKvPgSql &q) { q.ParamByName(QStringLiteral("param"))->SetAsString(json); },
                        &nu);
                    TListeDocVerrCalcInfoParams p;
                    ModeVerr(p, corbeille);
                    MesurerPremierePage<TFoKvListeDocVerrCalc, TFrKvListeDocVerrCalc>(p, liste, lignes, {},
                                                                                      &nu, &tout);
                }
                std::printf("%s, %d documents:\n", corbeille ? "bin of documents" : "document locking",
                            lignes);
                atteint = RapporterPremierePage("DOCLIGHT", bare, liste, 1.3, &tout, &bare, 1.3) && atteint;
            }

            // The lock of 10,000 chosen rows: the window collects them and writes them in one
            // statement; the bare side runs that statement on the same ids, alternately.
            Timing fenetre, nu;
            int ecrits = 0;
            TListeDocVerrCalcInfoParams p;
            ModeVerr(p, false);
            LireListe<TFoKvListeDocVerrCalc, TFrKvListeDocVerrCalc>(p, [&](TFrKvListeDocVerrCalc *f) {
                f->TerminerChargement();
                while (f->view()->EnRemplissage())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                TGridDataController *dc = f->view()->DataController();
                for (int r = 0; r < kVerrouilles && r < dc->RecordCount(); ++r)
                    dc->SelectRecord(r, true);
                QJsonArray codes;
                for (int r = 0; r < kVerrouilles && r < dc->RecordCount(); ++r)
                    codes.append(f->view()->GetValueByColName(QStringLiteral("id"), r).toString());
                const QString texte = QString::fromUtf8(QJsonDocument(codes).toJson(QJsonDocument::Compact));
                for (int round = 0; round < 3; ++round) {
                    Chronometrer(fenetre, [&] {
                        const QList<TGUID> docs = f->DocumentsChoisis();
                        TFrKvListeDocVerrCalc::EcrireVerrou(&db, docs, round % 2 == 0);
                        ecrits = int(docs.size());
                    });
                    Chronometrer(nu, [&] {
                        auto q = TKvPgSql::CreateWrite(
                            &db, QStringLiteral(
                                     "UPDATE FACTURE SET verrou = :verrou WHERE datesuppression IS NULL "
                                     "AND id IN (SELECT CAST(jsonb_array_elements_text(CAST(:codes AS "
                                     "jsonb)) AS uuid))"));
                        q->ParamByName(QStringLiteral("verrou"))->SetAsBoolean(round % 2 == 1);
                        q->ParamByName(QStringLiteral("codes"))->SetAsString(texte);
                        q->Execute();
                    });
                }
            });
            auto compte =
                TKvPgSql::CreateRead(&db, QStringLiteral("select count(*) as n from facture where verrou"));
            compte->Execute();
            const int verrouilles = compte->AsString(QStringLiteral("n")).toInt();
            const double ratio = fenetre.wall / std::max(nu.wall, 1e-3);
            std::printf("locking %d chosen documents:\n"
                        "  bare statement                      %9.1f ms (%.1f cpu)\n"
                        "  window's rows and statement         %9.1f ms (%.1f cpu)\n"
                        "    ratio to the bare side            %9.3f   (target <= 1.5: %s)\n",
                        ecrits, nu.wall, nu.cpu, fenetre.wall, fenetre.cpu, ratio,
                        ratio <= 1.5 ? "met" : "MISSED");
            // The last round (the bare side) cleared the lock it set: none may be left, and the window
            // must have written each row it collected.
            if (ecrits != kVerrouilles || verrouilles != 0) {
                std::printf("  the window wrote %d documents, %d stay locked: FAILED\n", ecrits, verrouilles);
                atteint = false;
            }
            return atteint && ratio <= 1.5 ? 0 : 1;
        },
        RemplissageVerr());
}
