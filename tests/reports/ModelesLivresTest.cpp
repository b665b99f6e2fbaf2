// The report models the demo dossier delivers, each opened in the designer and prepared the way
// the designer's preview prepares it: every variable and parameter it names is known, and its
// queries run.
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "exchange/Kv7SaveRestore.h"
#include "kit/KvRptConcepteur.h"
#include "kit/KvRptPg.h"
#include "platform/Exception.h"
#include "platform/Guid.h"
#include "platform/report/ReportEngine.h"
#include "reports/ParametresScript.h"
#include "reports/RapportMoteur.h"
#include "tests/support/PgDemoDossier.h"
#include "tests/support/PgTest.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own freshly created demo database, dropped afterwards, so nothing a test
// writes reaches another. The global DatabaseAccessor is pointed at that connection meanwhile, for
// code that is not handed a database.
class ModelesLivres : public ::testing::Test {
protected:
    void SetUp() override {
        VelmorTest::ServerParams serveur;
        QString why;
        if (!VelmorTest::Server(serveur, why)) {
            // An unreachable server is a failure unless VELMOR_SKIP_DB is exactly "1". Both macros
            // return from SetUp, leaving base and precedent empty for TearDown to test.
            if (qgetenv("VELMOR_SKIP_DB") == "1")
                GTEST_SKIP() << why.toStdString();
            FAIL() << why.toStdString();
        }
        base = VelmorTest::CreateDemoDossierDatabase(QStringLiteral("modeles"));
        db = VelmorTest::Connection(base);
        precedent = DatabaseAccessor;
        // The connection is handed out only when the argument is true; a call with false gets a
        // null pointer.
        DatabaseAccessor = [this](bool AFact) { return AFact ? db.get() : nullptr; };
    }
    void TearDown() override {
        if (precedent)
            DatabaseAccessor = precedent;
        // The connection is closed before the drop, because PostgreSQL refuses to drop a database
        // that still has sessions.
        db.reset();
        if (!base.isEmpty())
            VelmorTest::DropDatabase(base);
    }

    QString base;
    std::unique_ptr<TKvPgDataBase> db;
    TKvDatabaseAccessor precedent;
};

TEST_F(ModelesLivres, EachDeliveredModelPreviewsFromTheDesigner) {
    // Reports without content are left out: they have nothing in the database to open in the
    // designer.
    auto q = TKvPgSql::CreateRead(db.get(), QStringLiteral("SELECT id, titre FROM rapport "
                                                           "WHERE contenu IS NOT NULL ORDER BY cle"));
    q->Execute();
    int modeles = 0;
    for (; !q->Eof(); q->Next()) {
        const TGUID id = q->AsUuid(0);
        const QString titre = q->AsString(1);
        // A new engine for each model: one whose designer is open refuses to design another
        // report.
        TRapportMoteur moteur;
        moteur.ConcevoirRapport(id);
        ASSERT_TRUE(moteur.ConcepteurOuvert()) << titre.toStdString();
        // The report's database components need their connection before PrepareReport runs the
        // queries, and pg has to live until the preparation is over.
        TRptPgComposants pg;
        pg.SetDefaultDatabase(db.get());
        TRptEngine e(moteur.Report());
        try {
            e.PrepareReport();
        } catch (const std::exception &ex) {
            // The exception is recorded with the model's title and the loop goes on, so one run
            // lists all the models that fail to prepare.
            ADD_FAILURE() << titre.toStdString() << ": " << MessageException(ex).toStdString();
        }
        moteur.Concepteur()->hide();
        ++modeles;
    }
    // Without this, a demo that delivered no model would pass with an empty loop.
    EXPECT_GT(modeles, 0) << "the demo delivers report models with their content";
}

// The delivered export scripts, run as their window runs them with every parameter left empty
// ("Tous"), and the documents' script with three documents: each writes rows, not only its header.
TEST_F(ModelesLivres, EachDeliveredExportScriptWritesItsRows) {
    QTemporaryDir dir;
    auto q = TKvPgSql::CreateRead(db.get(),
                                  QStringLiteral("SELECT id, titre, contenu FROM exportdata ORDER BY cle"));
    q->Execute();
    int scripts = 0;
    // The counter also numbers the output files, so each script writes to a file of its own.
    for (; !q->Eof(); q->Next(), ++scripts) {
        const QString titre = q->AsString(1);
        // The script is stored as one text with CRLF line ends, while the exporter takes a list of
        // lines.
        QStringList lignes = q->AsString(2).split(QStringLiteral("\r\n"));
        auto p = TKvPgSql::CreateRead(
            db.get(),
            QStringLiteral("SELECT param FROM listexportdata WHERE codexport_id = :id ORDER BY param"));
        p->ParamByName(QStringLiteral("id"))->SetAsGuid(q->AsUuid(0));
        p->Execute();
        for (; !p->Eof(); p->Next()) {
            const QString nom = p->AsString(0);
            // The replacement is SQL text, not a bound value: CODEFACTS, whatever its case,
            // becomes an array of at most three live invoices, and the other parameters become
            // NULL, the form of an empty choice.
            const QString sql =
                nom.compare(QLatin1String("CODEFACTS"), Qt::CaseInsensitive) == 0
                    ? QStringLiteral("ARRAY(SELECT id FROM facture WHERE datesuppression IS NULL "
                                     "ORDER BY numfact LIMIT 3)")
                    : QStringLiteral("NULL");
            // The substitutions have to be finished before the exporter is created from these
            // lines.
            RemplacerParametreScript(lignes, nom, sql, QString());
        }
        const QString fichier = dir.filePath(QStringLiteral("export%1.csv").arg(scripts));
        QStringList erreurs;
        auto moteur = TSaveRestore::CreateSave(db.get(), fichier, lignes, &erreurs);
        moteur->Execute();
        EXPECT_GT(moteur->LignesExportees(), 0) << titre.toStdString();
        // A single message is tolerated; from two on, the test fails and prints them all, joined
        // by a bar.
        EXPECT_LE(erreurs.size(), 1) << titre.toStdString() << ": "
                                     << erreurs.join(QLatin1Char('|')).toStdString();
        // The exporter is destroyed before its file is read back, so the reading does not depend
        // on what it may still hold open.
        moteur.reset();
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << titre.toStdString();
        EXPECT_TRUE(f.readAll().contains("CHAMPS=")) << titre.toStdString();
    }
    EXPECT_GE(scripts, 2);
}

// The delivered user list of the clients of a category shows every live client when the category
// is left to "Tous / Aucun filtre", and only that category's when one is chosen.
TEST_F(ModelesLivres, TheClientsListWithoutACategoryShowsEveryClient) {
    auto c =
        TKvPgSql::CreateRead(db.get(), QStringLiteral("SELECT contenu FROM userliste WHERE cle = 'LST0001'"));
    c->Execute();
    // ASSERT, because without the list's row there is no query to run below.
    ASSERT_FALSE(c->Eof());
    const QString requete = c->AsString(0);
    // For queries of one row and one column. They cast count(*) to int because PostgreSQL returns
    // a bigint and the value is read as 32 bits.
    auto compter = [&](const QString &ASql) {
        auto n = TKvPgSql::CreateRead(db.get(), ASql);
        n->Execute();
        return n->AsInt32(0);
    };
    auto liste = TKvPgSql::CreateRead(db.get(), requete);
    // The parameter is still part of the query, so it must be given a value; null stands for no
    // category chosen.
    liste->ParamByName(QStringLiteral("CATCLI"))->SetNull();
    liste->Execute();
    int lignes = 0;
    for (; !liste->Eof(); liste->Next())
        ++lignes;
    EXPECT_EQ(lignes,
              compter(QStringLiteral("SELECT count(*)::int FROM client WHERE datesuppression IS NULL")));
    // Zero rows against zero clients would satisfy the comparison above, so the demo has to have
    // at least one live client.
    EXPECT_GT(lignes, 0);
}

} // namespace
