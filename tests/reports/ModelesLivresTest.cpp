// The report models the demo dossier delivers, each opened in the designer and prepared the way
// the designer's preview prepares it: every variable and parameter it names is known, and its
// queries run.
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/KvRptConcepteur.h"
#include "kit/KvRptPg.h"
#include "platform/Exception.h"
#include "platform/Guid.h"
#include "platform/report/ReportEngine.h"
#include "reports/RapportMoteur.h"
#include "tests/support/PgDemoDossier.h"
#include "tests/support/PgTest.h"

#include <gtest/gtest.h>

namespace {

class ModelesLivres : public ::testing::Test {
protected:
    void SetUp() override {
        VelmorTest::ServerParams serveur;
        QString why;
        if (!VelmorTest::Server(serveur, why)) {
            if (qgetenv("VELMOR_SKIP_DB") == "1")
                GTEST_SKIP() << why.toStdString();
            FAIL() << why.toStdString();
        }
        base = VelmorTest::CreateDemoDossierDatabase(QStringLiteral("modeles"));
        db = VelmorTest::Connection(base);
        precedent = DatabaseAccessor;
        DatabaseAccessor = [this](bool AFact) { return AFact ? db.get() : nullptr; };
    }
    void TearDown() override {
        if (precedent)
            DatabaseAccessor = precedent;
        db.reset();
        if (!base.isEmpty())
            VelmorTest::DropDatabase(base);
    }

    QString base;
    std::unique_ptr<TKvPgDataBase> db;
    TKvDatabaseAccessor precedent;
};

TEST_F(ModelesLivres, EachDeliveredModelPreviewsFromTheDesigner) {
    auto q = TKvPgSql::CreateRead(db.get(), QStringLiteral("SELECT id, titre FROM rapport "
                                                           "WHERE contenu IS NOT NULL ORDER BY cle"));
    q->Execute();
    int modeles = 0;
    for (; !q->Eof(); q->Next()) {
        const TGUID id = q->AsUuid(0);
        const QString titre = q->AsString(1);
        TRapportMoteur moteur;
        moteur.ConcevoirRapport(id);
        ASSERT_TRUE(moteur.ConcepteurOuvert()) << titre.toStdString();
        TRptPgComposants pg;
        pg.SetDefaultDatabase(db.get());
        TRptEngine e(moteur.Report());
        try {
            e.PrepareReport();
        } catch (const std::exception &ex) {
            ADD_FAILURE() << titre.toStdString() << ": " << MessageException(ex).toStdString();
        }
        moteur.Concepteur()->hide();
        ++modeles;
    }
    EXPECT_GT(modeles, 0) << "the demo delivers report models with their content";
}

} // namespace
