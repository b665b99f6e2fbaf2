// The connected users list over a real dossier, offscreen: the own session is listed, and each
// opening is a window of its own.

#include "maintenance/ListeConnectes.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <gtest/gtest.h>

// Unlike the activation lists, this one needs no fixture rows: the test's own database connection
// supplies the row to look for.
class ListeConnectes : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SessionRights::SetNoSession();
    }
    void TearDown() override {
        // Entries whose window is already gone are null, and deleting null does nothing. The
        // windows must go before the base class ends the dossier.
        for (const QPointer<TFoBase> &w : fenetres)
            delete w.data();
        QCoreApplication::processEvents();
        PgDossierTest::TearDown();
    }

    TErreursEnregistrees erreurs;
    QList<QPointer<TFoBase>> fenetres;
};

TEST_F(ListeConnectes, ListsTheOwnSessionAndEachOpeningIsANewWindow) {
    // Asks the server for the process id behind this connection, which is what the PID column is
    // compared with further down.
    auto q = TKvPgSql::CreateRead(db.get(), QStringLiteral("SELECT pg_backend_pid()"));
    q->Execute();
    const int pid = q->AsInt32(0);

    for (int i = 0; i < 2; ++i)
        fenetres << Formes().execute(FormeClasseOf<TFoKvListeConnectes>());
    ASSERT_EQ(fenetres.size(), 2);
    // A QPointer turns null if its window has been destroyed, so this must stop the test before
    // the pointers are used.
    ASSERT_TRUE(fenetres[0] && fenetres[1]);
    EXPECT_NE(fenetres[0].data(), fenetres[1].data());
    EXPECT_EQ(fenetres[0]->windowTitle(), QStringLiteral("Utilisateurs connectés"));

    auto *f = static_cast<TFrKvListeConnectes *>(fenetres[0]->GetFrame());
    TKv7PgSqlGridView *v = f->view();
    int ligne = -1;
    // No break is needed: a process id belongs to one live connection at a time. Without a match,
    // ligne stays at -1 and the ASSERT stops the test before the columns are read.
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        if (v->GetValueByColName(QStringLiteral("PID"), i).toInt() == pid)
            ligne = i;
    ASSERT_GE(ligne, 0) << "the test's own connection is a connected session";
    EXPECT_FALSE(v->GetValueByColName(QStringLiteral("NOM"), ligne).toString().isEmpty());
    EXPECT_EQ(v->GetValueByColName(QStringLiteral("ETAT"), ligne).toString(), QStringLiteral("Actif"))
        << "it was running the list's statement";
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}
