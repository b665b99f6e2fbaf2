// The month's payroll run of 1,000 employees under contract, with a pay model of 15 lines (the
// demo's salary, CNAS and IRG lines and 12 allowances): preparing the month (every slip created
// and computed by paie_preparer, as the window calls it) against writing the same number of slip
// documents, payroll headers and lines, with their figures, by multi-row INSERTs sent through raw
// libpq; then the run window opened on the prepared month, to its first painted page, against the
// bare call of paie_liste_fiches. Best of 3 rounds, the sides alternating; each preparation and
// each raw write is rolled back. Targets: preparation <= 10, list <= 1.3 (wall-time ratios).
// Needs the private cluster's variables (scripts/pg-local env DIR). "--demo DATABASE [precedent]"
// shows the window on a demo dossier: the current month, or the previous one (locked and paid).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "payroll/run/PaiePreparation.h"
#include "platform/DateTime.h"

#include <libpq-fe.h>

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <string>

namespace {

// Times two ways of producing the same payroll month, then two ways of listing it, and turns the
// outcome into the process exit code. The helpers fill the database, build the bare INSERT text
// and supply the parameters; main passes them to ExecuterBanc and runs the comparison in its
// callback. The bare side works on its own libpq connection, while the prepared side goes through
// the data layer. Both must leave the same count of slips and lines before the times are judged.
// The list part needs a month that stays in the database, so it starts with one last preparation
// outside the rolled-back rounds.
constexpr int kSalaries = 1000;
// Must equal the number of lines in the model the fill script makes: 3 copied from the demo model
// (SB, CNAS, IRG) plus 12 allowances. The expected line count is derived from it, 1000 * 15 =
// 15000, so changing one without the other makes the count check fail.
constexpr int kLignes = 15;
const char *const PrepBancEmployeur = "0190a1b2-0280-7000-8001-000000000001";
const char *const PrepBancMois = "2025-06-01";

// The demo payroll reference, then the bench's model and employees.
QStringList PrepBancRemplissage() {
    // The order of the two scripts matters: the second copies model lines that it looks up by the
    // codes SB, CNAS and IRG, so the demo reference has to be loaded first. If the file can't be
    // opened, the list comes back empty and neither script is given.
    QFile f(QStringLiteral(VELMOR_SOURCE_DIR "/sql/dossier/demo/280_paie_reference_demo.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Employee ids are a fixed prefix plus the number padded to 12 digits, which lets the bare
    // write rebuild them without a query. Matricule M00001 gives the number 1, hence a salary of
    // 40000 + 37 = 40037 and an entry date of 2015-01-02; number 1000 gives 77000 and 2017-09-27,
    // so each contract starts well before the month prepared. The SQL modulo signs are followed by
    // a space, which keeps arg() from taking them for place markers.
    return {
        QString::fromUtf8(f.readAll()),
        QStringLiteral(
            "INSERT INTO catclient (id, categorie, typex, fmtcode) VALUES "
            "('00000000-0000-7000-8092-000000000001', 'Personnel', 7, 'SAL#####');"
            "INSERT INTO article (id, codearticle, designation, typex) SELECT ('00000000-0000-7000-8071-' "
            "|| lpad(g::text, 12, '0'))::uuid, 'X' || g, 'INDEMNITE ' || g, 13 FROM generate_series(1, 12) g;"
            "INSERT INTO article_paie (article_id, code, nature, ordre, cotisable, imposable) SELECT "
            "('00000000-0000-7000-8071-' || lpad(g::text, 12, '0'))::uuid, 'X' || g, 1, 60 + g, true, true "
            "FROM generate_series(1, 12) g;"
            "INSERT INTO paie_modele (id, code, libelle) VALUES ('00000000-0000-7000-8073-000000000001', "
            "'BANC15', 'MODELE A 15 LIGNES');"
            "INSERT INTO paie_modele_ligne (modele_id, article_id, ordre, fnombre, fbase, ftaux, fmontant, "
            "fpatronal) SELECT '00000000-0000-7000-8073-000000000001', article_id, ordre, fnombre, fbase, "
            "ftaux, fmontant, fpatronal FROM paie_modele_ligne WHERE modele_id = "
            "'0190a1b2-0280-7000-8009-000000000001' AND article_id IN (SELECT article_id FROM article_paie "
            "WHERE code IN ('SB', 'CNAS', 'IRG'));"
            "INSERT INTO paie_modele_ligne (modele_id, article_id, ordre, fmontant) SELECT "
            "'00000000-0000-7000-8073-000000000001', ('00000000-0000-7000-8071-' || lpad(g::text, 12, "
            "'0'))::uuid, 60 + g, (500 + 100 * g)::text FROM generate_series(1, 12) g;"
            "INSERT INTO employe (id, codemploy_id, matricule, nom, prenom, modelpaie_id) SELECT "
            "('00000000-0000-7000-8072-' || lpad(g::text, 12, '0'))::uuid, '%1', 'M' || lpad(g::text, 5, "
            "'0'), 'NOM' || g, 'Prenom ' || g, '00000000-0000-7000-8073-000000000001' FROM "
            "generate_series(1, %2) g;"
            "INSERT INTO mvtemploye (employe_id, codecat_id, dateentree, salaire, nbhrtrav) SELECT id, "
            "'0190a1b2-0280-7000-8002-000000000001', DATE '2015-01-01' + (substr(matricule, 2)::integer % "
            "2000), 40000 + (substr(matricule, 2)::integer * 37) % 60000, 8 FROM employe;"
            "ANALYZE;")
            .arg(QLatin1String(PrepBancEmployeur))
            .arg(kSalaries)};
}

// Host and user fall back to defaults, but the port has none here and must come from the
// environment.
std::string PrepBancConnexion(const QString &ABase) {
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
        .arg(qEnvironmentVariable("VELMOR_PGHOST", QStringLiteral("127.0.0.1")),
             qEnvironmentVariable("VELMOR_PGPORT"),
             qEnvironmentVariable("VELMOR_PGUSER", QStringLiteral("postgres")), ABase)
        .toStdString();
}

// PQexec runs a string of several statements in order, stops at the first that fails and returns
// only the last result, so one status check covers the whole text. Both success statuses are
// accepted because a statement may or may not return rows.
bool PrepBancCommande(PGconn *AConn, const std::string &ASql) {
    PGresult *r = PQexec(AConn, ASql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "%s", PQerrorMessage(AConn));
    PQclear(r);
    return ok;
}

// Reads the first column of the first row through ADb, so inside an open transaction on that
// connection it also sees rows not yet committed.
QString PrepBancValeur(TKvPgDataBase &ADb, const QString &ASql) {
    TKvPgSql q(&ADb);
    q.SQL().SetText(ASql);
    q.Execute();
    return q.AsString(0);
}

// The documents, headers and lines of the month written bare, as four multi-row INSERTs.
std::string PrepBancEcritureBrute(const QString &ACategorie, const QStringList &AArticles) {
    // Four value lists grow in one pass, so a line and its figures share the same id. The figures
    // are constants: this side measures writing alone, with no pay computed.
    std::string docs, entetes, lignes, chiffres;
    for (int e = 1; e <= kSalaries; ++e) {
        // The number is padded with zeros to 12 digits: employee 7 ends in 000000000007. The ids
        // are the same in each round, so the rows of one round must be gone before the next.
        const std::string fiche =
            QStringLiteral("00000000-0000-7000-8074-%1").arg(e, 12, 10, QLatin1Char('0')).toStdString();
        const std::string employe =
            QStringLiteral("00000000-0000-7000-8072-%1").arg(e, 12, 10, QLatin1Char('0')).toStdString();
        docs += (docs.empty() ? "" : ",") + std::string("('") + fiche + "',20,'" + ACategorie.toStdString() +
                "','B" + std::to_string(e) + "'," + std::to_string(e) + ",'2025-06-30','Paie 06/2025 - NOM" +
                std::to_string(e) + "',61000,52000)";
        entetes += (entetes.empty() ? "" : ",") + std::string("('") + fiche + "','2025-06-01','" + employe +
                   "','" + PrepBancEmployeur + "',61000,60000,55000,9000,52000,15000,22,176,localtimestamp)";
        for (int n = 1; n <= kLignes; ++n) {
            const std::string ligne = QStringLiteral("00000000-0000-%1-8075-%2")
                                          .arg(n, 4, 10, QLatin1Char('0'))
                                          .arg(e, 12, 10, QLatin1Char('0'))
                                          .toStdString();
            lignes += (lignes.empty() ? "" : ",") + std::string("('") + ligne + "',20,'" + fiche + "','" +
                      AArticles.at((n - 1) % AArticles.size()).toStdString() + "','INDEMNITE'," +
                      std::to_string(n) + ",1,1000,1000)";
            chiffres +=
                (chiffres.empty() ? "" : ",") + std::string("('") + ligne + "',1,1,1000,0,1000,0,0,false)";
        }
    }
    // Documents come first because headers and lines carry their ids, and the line figures come
    // last because they carry the line ids. The whole text holds 32,000 rows: 1,000 documents,
    // 1,000 headers, 15,000 lines and 15,000 sets of figures.
    return "INSERT INTO facture (id, typex, codecat_id, numfact, numfactcompteur, datefact, designation, "
           "montantht, "
           "ttc) VALUES " +
           docs +
           ";INSERT INTO facture_paie (facture_id, periode, employe_id, employeur_id, brut, cotisable, "
           "imposable, "
           "retenues, net, patronal, jours_travailles, heures, datecalcul) VALUES " +
           entetes +
           ";INSERT INTO listfacture (id, typex, codefact_id, codeart_id, libelle, nordre, quantite, "
           "prixuht, "
           "montantht) VALUES " +
           lignes +
           ";INSERT INTO listfacture_paie (listfacture_id, nature, nombre, base, taux, gain, retenue, "
           "patronal, "
           "saisie) VALUES " +
           chiffres + ";";
}

// The month has to match the 2025-06-01 written by the bare side and used by the counting query;
// otherwise the prepared slips would not be counted.
void PrepBancParametres(TPaiePreparationInfoParams &AParams) {
    AParams.Periode = DateTime::EncodeDate(2025, 6, 1);
    AParams.Employeur = VarVersGuid(QString::fromLatin1(PrepBancEmployeur));
}

int PrepBancDemo(const QString &ABase, const QString &AQuoi) {
    // Without "precedent" the period stays as the parameters' constructor leaves it. addMonths
    // keeps the day within the shorter month, so 31 March gives the last day of February and not a
    // day of March.
    return MontrerDemo(ABase, true, [AQuoi] {
        TPaiePreparationInfoParams p;
        if (AQuoi == QLatin1String("precedent"))
            p.Periode = DateTime::FromQDate(QDate::currentDate().addMonths(-1));
        p.SetChamp(QStringLiteral("periode"), DateTime::ToQDate(p.Periode));
        return TFoBase::Create<TFoKvPaiePreparation>(nullptr, &p, false,
                                                     InfoParamsClassOf<TPaiePreparationInfoParams>());
    });
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, PrepBancDemo, QStringLiteral("bench_paie_preparation"), true,
        [](TKvPgDataBase &db) {
            // A connection apart from db, so the bare side has its own session and its own
            // transaction.
            PGconn *brut = PQconnectdb(PrepBancConnexion(db.DatabaseName()).c_str());
            if (PQstatus(brut) != CONNECTION_OK) {
                std::fprintf(stderr, "%s", PQerrorMessage(brut));
                return 1;
            }
            const QString categorie =
                PrepBancValeur(db, QStringLiteral("SELECT paie_categorie_fiche()::text"));
            // The ids come back as one comma-separated string in model order, 15 of them. split()
            // returns at least one item even for an empty string, so the modulo in
            // PrepBancEcritureBrute never divides by zero.
            const QStringList articles =
                PrepBancValeur(db,
                               QStringLiteral("SELECT string_agg(article_id::text, ',' ORDER BY ordre) FROM "
                                              "paie_modele_ligne WHERE modele_id = "
                                              "'00000000-0000-7000-8073-000000000001'"))
                    .split(QLatin1Char(','));
            // Built once, before the rounds, so that the cost of assembling the text stays out of
            // the bare time.
            const std::string ecriture = PrepBancEcritureBrute(categorie, articles);
            // Gives slips and lines as one string, "1000/15000" for a complete month, so a single
            // comparison checks both. Lines are reached through their payroll header, which limits
            // them to the month.
            const QString compter = QStringLiteral(
                "SELECT (SELECT count(*) FROM facture_paie WHERE periode = '2025-06-01')::text || '/' || "
                "(SELECT "
                "count(*) FROM listfacture l JOIN facture_paie fp ON fp.facture_id = l.codefact_id WHERE "
                "fp.periode = '2025-06-01')::text");
            const QString attendu = QStringLiteral("%1/%2").arg(kSalaries).arg(kSalaries * kLignes);
            TPaiePreparationInfoParams p;
            PrepBancParametres(p);
            const QString parametre = TFrKvPaiePreparation::ParametrePreparation(p);
            Timing nu, preparation;
            QString ecritBrut, ecritPrepare;
            const bool ok = EnAlternance(
                3,
                [&] {
                    // BEGIN and ROLLBACK stay outside the timed call, as they do on the other
                    // side, so neither time includes ending the transaction.
                    PrepBancCommande(brut, "BEGIN");
                    Chronometrer(nu, [&] { PrepBancCommande(brut, ecriture); });
                    // The count has to run on this same connection before the rollback: no other
                    // session can see these rows.
                    PGresult *r = PQexec(brut, compter.toStdString().c_str());
                    // PQgetvalue points into the result, so the text is copied before PQclear
                    // frees it.
                    ecritBrut = QString::fromUtf8(PQgetvalue(r, 0, 0));
                    PQclear(r);
                    // Rows left behind would be counted again in the next round, giving 2000/30000
                    // instead of 1000/15000.
                    PrepBancCommande(brut, "ROLLBACK");
                    return ecritBrut == attendu;
                },
                [&] {
                    db.BeginTransaction();
                    int fiches = 0;
                    // The time covers creating the statement, running it and reading each returned
                    // row, not only the server's work.
                    Chronometrer(preparation, [&] {
                        auto q = TKvPgSql::CreateWrite(
                            QStringLiteral("SELECT employe_id, nom, facture_id, message FROM "
                                           "paie_preparer(:param::jsonb)"),
                            true);
                        q->ParamByName(QStringLiteral("param"))->SetAsString(parametre);
                        q->Execute();
                        // A row with a null facture_id stands for no slip and is not counted: one
                        // such employee gives 999 and the round returns false.
                        for (; !q->Eof(); q->Next())
                            fiches += q->AsIsNull(QStringLiteral("facture_id")) ? 0 : 1;
                    });
                    // Must come before the rollback, which removes the slips being counted.
                    ecritPrepare = PrepBancValeur(db, compter);
                    db.RollBackTransaction();
                    return fiches == kSalaries && ecritPrepare == attendu;
                });
            PQfinish(brut);
            std::printf("payroll month of %d employees, %d lines a slip (%s slips/lines written):\n",
                        kSalaries, kLignes, qPrintable(ecritPrepare));
            std::printf("  multi-row INSERTs through libpq : %9.1f ms wall\n", nu.wall);
            std::printf("  paie_preparer                   : %9.1f ms wall  ratio %.2f (target <= 10)\n",
                        preparation.wall, preparation.wall / nu.wall);
            // Times of sides that wrote different amounts can't be compared, so the run ends here,
            // before the list is measured.
            if (!ok) {
                std::printf("  RESULTS DIFFER: %s written bare, %s prepared, %s expected\n",
                            qPrintable(ecritBrut), qPrintable(ecritPrepare), qPrintable(attendu));
                return 1;
            }
            // Kept for the exit code instead of returning at once, so the list is still measured
            // and reported when this target is missed.
            const bool preparationOk = preparation.wall <= 10 * nu.wall;

            // The month prepared for good, then listed.
            db.ExecuteDirect(
                QStringLiteral("SELECT count(*) FROM paie_preparer('%1'::jsonb)").arg(parametre));
            const QString sql = SqlDeListe<TFoKvPaiePreparation, TFrKvPaiePreparation>(p);
            Timing bare, liste;
            TAppelNu appel;
            int lignes = 0;
            // Round 0 warms both sides up and is not kept: the first call of the list in the
            // session plans and caches what the later ones reuse, and the first window shown in
            // the process loads its fonts and styles. The sides take turns at going first.
            QString tours;
            for (int round = 0; round <= 3; ++round) {
                Timing b1, l1;
                // Inside the loop this name hides the Timing of the bare INSERTs; the list's times
                // go to b1 and l1, then to bare and liste.
                const auto nu = [&] {
                    lignes = MesurerAppelNu(
                        db, sql, b1,
                        [](TKvPgSql &q) {
                            TPaiePreparationInfoParams pl;
                            PrepBancParametres(pl);
                            q.ParamByName(QStringLiteral("param"))
                                ->SetAsString(TFrKvPaiePreparation::ParametreListe(pl));
                        },
                        &appel);
                };
                const auto fenetre = [&] {
                    TPaiePreparationInfoParams pl;
                    PrepBancParametres(pl);
                    MesurerPremierePage<TFoKvPaiePreparation, TFrKvPaiePreparation>(pl, l1, kSalaries, {},
                                                                                    &appel);
                };
                // Even rounds start with the bare call, so appel has been through it in round 0
                // before the window first receives it. Of the three rounds kept, 1 and 3 start
                // with the window and 2 with the bare call.
                if (round % 2 == 0) {
                    nu();
                    fenetre();
                } else {
                    fenetre();
                    nu();
                }
                // Added before the warm-up round is skipped, so the printed trail shows four pairs
                // although only three count.
                tours += QStringLiteral(" %1/%2").arg(b1.wall, 0, 'f', 1).arg(l1.wall, 0, 'f', 1);
                if (round == 0)
                    continue;
                // Wall and processor minimums are taken separately, so the two best figures of a
                // side may come from different rounds.
                for (auto [garde, mesure] : {std::pair{&bare, &b1}, std::pair{&liste, &l1}}) {
                    garde->wall = std::min(garde->wall, mesure->wall);
                    garde->cpu = std::min(garde->cpu, mesure->cpu);
                }
            }
            std::printf("payroll run list of %d employees (bare/window ms, warm-up round first:%s):\n",
                        lignes, qPrintable(tours));
            const bool listeOk = RapporterPremierePage("paie_liste_fiches prepare+execute", bare, liste);
            // The conditional applies to the whole conjunction: the exit code is 0 only if both
            // targets are met and the bare list returned exactly 1,000 rows.
            return preparationOk && listeOk && lignes == kSalaries ? 0 : 1;
        },
        PrepBancRemplissage());
}
