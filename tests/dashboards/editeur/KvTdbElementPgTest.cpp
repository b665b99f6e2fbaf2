// The element editor on the dossier's own catalogue and the real engine: the treasury indicator is
// found by an accent-free search, chosen, previewed by the workers on the user's data and handed
// back by "Valider".

#include "dashboards/editors/KvTdbElement.h"

#include "dashboards/render/TdbRendu.h"
#include "data/KvPgDataBase.h"
#include "data/KvSession.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/popup/TreeList.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

namespace {

// Points the session at the test's database, because the preview workers open their own
// connections from it and do not use the fixture's db.
class KvTdbElementPgTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns here, so it has to be tested
        // before a database is assumed to exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        VelmorTest::ServerParams serveur;
        QString why;
        ASSERT_TRUE(VelmorTest::Server(serveur, why)) << why.toStdString();
        TInfoUserDossier *s = InfoUserDossier();
        s->SetDossierDbPath(QStringLiteral("%1:%2/%3").arg(serveur.host).arg(serveur.port).arg(DbName()));
        s->SetUsername(VelmorTest::TestUserRole()); // its own connections log in as the dossier's user
        s->SetMotpasse(VelmorTest::TestRolePassword());
        // The source cache outlives a test; emptied here, it makes the editor read this dossier's
        // catalogue.
        ViderCacheSources();
    }
    // Runs even when SetUp stopped early, hence a Fenetre that may be null. The window goes first,
    // then the engine, the session and last the database, so that each is released before what it
    // relies on.
    void TearDown() override {
        delete Fenetre;
        LibererMoteurTdb();
        ViderCacheSources();
        LibererInfoUserDossier();
        PgDossierTest::TearDown();
    }
    TFoKvTdbElement *Fenetre = nullptr;
};

} // namespace

TEST_F(KvTdbElementPgTest, TheTreasuryIndicatorIsFoundChosenAndPreviewed) {
    db->ExecuteDirect(QStringLiteral(R"(
        INSERT INTO tresorerie (id, nombanque, nocompte) VALUES (uuidv7(), 'Caisse principale', 'C01');
    )"));
    TTdbElementInfoParams p;
    p.Nouveau = true;
    Fenetre = TFoBase::Create<TFoKvTdbElement>(nullptr, &p, true, InfoParamsClassOf<TTdbElementInfoParams>());
    TFrKvTdbElement *f = Fenetre->ElementFrame();
    ASSERT_FALSE(f->Sources().isEmpty());

    // Two partial words without accents are enough to leave one domain with one indicator.
    f->EdRecherche()->SetEditValue(QStringLiteral("tresor soldes"));
    ASSERT_EQ(f->Arbre()->RootCount(), 1);
    TKvTreeNode *domaine = f->Arbre()->Root(0);
    EXPECT_EQ(domaine->text(0), QStringLiteral("Trésorerie"));
    ASSERT_EQ(domaine->childCount(), 1);
    EXPECT_EQ(domaine->child(0)->text(0), QStringLiteral("Soldes de trésorerie (module tresorerie)"));
    // Focusing the node is what chooses the indicator; no other step is needed.
    f->Arbre()->SetFocusedNode(domaine->child(0));
    ASSERT_TRUE(f->AvecSource());
    EXPECT_EQ(f->ElementEdite().Source, QStringLiteral("tresorerie"));
    // A state at a date: no period of its own; three measures to choose from.
    EXPECT_FALSE(f->ItemDe(f->CbPeriode())->Visible());
    EXPECT_EQ(f->CbMesure()->ItemCount(), 3);

    ASSERT_TRUE(f->Minuterie()->Active());
    // Called directly in place of waiting for the delay to run out.
    f->MinuterieApercu();
    ASSERT_EQ(f->Rendu()->Elements().size(), 1u);
    TTdbElementAffiche *e = f->Rendu()->Elements()[0].get();
    QElapsedTimer t;
    t.start();
    // The workers' result is delivered through the event loop, so the loop must turn for Calcul to
    // be cleared. The 15 seconds only bound a failure.
    while (e->Calcul && t.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(e->Calcul) << "the preview was not computed";
    ASSERT_TRUE(f->Rendu()->ResultatElement(e));
    // The caption is read only if the expectation fails, and it can fail only with a non-null
    // label.
    EXPECT_FALSE(e->LblEtat && e->LblEtat->Visible()) << e->LblEtat->Caption().toStdString();
    EXPECT_FALSE(e->LblValeur->Caption().isEmpty());

    Fenetre->btValiderClick();
    EXPECT_FALSE(f->InfoParams()->flgError);
    EXPECT_EQ(f->Params()->Element.Source, QStringLiteral("tresorerie"));
    // The measure was never picked in the test: it is the one the editor set when the indicator
    // was chosen.
    EXPECT_EQ(f->Params()->Element.Mesure, QStringLiteral("solde"));
}
