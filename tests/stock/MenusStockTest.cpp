// The stock and production commands through the action registry, against recording stand-ins of
// the windows of other areas and the real stock state: which window, which parameters, whether
// Ctrl opens a second window; then the "Stock mag" and "Nouv production" entries.
#include "stock/MenusStock.h"

#include "data/KvCoreTypes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "framework/Formes.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "shell/MainRibbon.h"
#include "stock/ListeArticle.h"
#include "stock/ListeStock.h"
#include "tests/shell/FenetresEnregistrees.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <gtest/gtest.h>

VELMOR_FENETRE_ENREGISTREE(TFoKvListeFactures)

namespace {

const TInscription gInscription([] {
    int n = 0;
    InscrireEnregistree<TFoKvListeFactures>("b29c0000", ++n);
});

// The store 'Central' inserted by SetUp, written with braces for TextToGuid; the case of the
// letters does not matter in a GUID.
const char *const M1 = "{0190A1B2-0294-7000-8002-000000000001}";

// Gives the commands a real main window with an MDI area to open into. Tests observe the result by
// listing the area's subwindows, not by intercepting the commands.
class MenusStockTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The movements are erased before the stock categories and stores that they name.
        db->ExecuteDirect(QStringLiteral(
            "DELETE FROM saveparamfenetres; DELETE FROM mvtstockart; DELETE FROM catstock; DELETE FROM "
            "magazin;"
            "INSERT INTO catstock (id, categorie) VALUES ('0190a1b2-0294-7000-8001-000000000001', "
            "'Principal');"
            "INSERT INTO magazin (id, nom) VALUES ('0190a1b2-0294-7000-8002-000000000001', 'Central'),"
            " ('0190a1b2-0294-7000-8002-000000000002', 'Annexe')"));
        TMetadataRegistry::GetInstance()->LoadFromDatabase(); // the article list reads its kinds
        // The area belongs to main, so it is never deleted by hand; zone stays null when SetUp
        // returns early.
        zone = new QMdiArea(&main);
        main.setCentralWidget(zone);
        main.resize(900, 600);
        main.show();
        // The framework keeps this pointer beyond the test, which is why TearDown sets it back to
        // null before main is destroyed with the fixture.
        SetFormesMainForm(&main);
    }
    void TearDown() override {
        // An assertion that fails between Ctrl(true) and Ctrl(false) leaves the test with the key
        // still down; releasing it here keeps it from reaching the next test.
        Ctrl(false);
        FermerTout();
        SetFormesMainForm(nullptr);
        PgDossierTest::TearDown();
    }
    // Presses or releases the key by itself, so Ctrl counts as held for every command run until
    // Ctrl(false).
    void Ctrl(bool AEnfoncee) {
        if (AEnfoncee)
            QTest::keyPress(&main, Qt::Key_Control, Qt::ControlModifier);
        else
            QTest::keyRelease(&main, Qt::Key_Control, Qt::NoModifier);
    }
    void FermerTout() {
        // TearDown also runs after a skipped SetUp, when there is no area to empty.
        if (!zone)
            return;
        // subWindowList returns a list of its own, so closing windows during the loop does not
        // disturb the iteration.
        for (QMdiSubWindow *w : zone->subWindowList())
            w->close();
        // Lets the work queued by the closings run, so that the next case counts its windows from
        // zero.
        QCoreApplication::processEvents();
    }
    // Compares the name of the object's actual class, so a window of a derived class is not
    // counted under its base.
    QList<TFoBase *> Ouvertes(const QString &AClasse) {
        QList<TFoBase *> r;
        for (QMdiSubWindow *s : zone->subWindowList())
            if (auto *f = dynamic_cast<TFoBase *>(s->widget()); f && NomDeClasse(typeid(*f)) == AClasse)
                r << f;
        return r;
    }
    // What the window's parameters were given: the stand-ins' fields, or the real lists' operation code,
    // store mode and store.
    static QStringList Champs(TFoBase *AFenetre) {
        if (auto *p = dynamic_cast<TParamsEnregistres *>(AFenetre->InfoParams()))
            return p->Texte();
        QStringList r;
        if (AFenetre->InfoParams()->TypeOper())
            r << QStringLiteral("TypeOper=%1").arg(*AFenetre->InfoParams()->TypeOper());
        if (const auto *a = dynamic_cast<TListeArticleInfoParams *>(AFenetre->InfoParams()); a && a->Listmags)
            r << QStringLiteral("Listmags=true");
        if (!AFenetre->InfoParams()->mag().IsEmpty())
            r << QStringLiteral("mag=") + GUIDToString(AFenetre->InfoParams()->mag());
        return r;
    }

    QMainWindow main;
    QMdiArea *zone = nullptr;
};

// Each command runs twice: plainly, which must leave exactly one window with the expected
// parameters, then with Ctrl held, which must add a second one of the same class.
TEST_F(MenusStockTest, EachActionOpensItsWindowWithItsParametersAndCtrlOpensAnother) {
    TScriptedPrompts prompts;
    const QString t = QStringLiteral("TypeOper=");
    const struct {
        const char *id;
        const char *classe;
        QStringList champs;
    } cas[] = {
        {"production.compositions", "TFoKvListeFactures", {t + "11"}},
        {"production.productions", "TFoKvListeProduction", {}},
        // The production documents list is the list of kind 9.
        {"production.documents", "TFoKvListeDocProduction", {t + "9"}},
        {"production.ordres", "TFoKvListeFactures", {t + "33"}},
        // The stock state starts on operation code 207 whatever opened it.
        {"stock.etat", "TFoTaListeStock", {t + "207"}},
        {"stock.stock-cessions", "TFoTaListeStock", {t + "207"}},
        {"stock.articles-magasins", "TFoKvListeArticle", {t + "200", "Listmags=true"}},
        {"stock.ajustements", "TFoKvListeFactures", {t + "108"}},
        {"stock.cessions", "TFoKvListeFactures", {t + "103"}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.id);
        const QString classe = QString::fromLatin1(c.classe);
        ASSERT_TRUE(RegistreActions().Executer(QString::fromLatin1(c.id)));
        QList<TFoBase *> ouvertes = Ouvertes(classe);
        ASSERT_EQ(ouvertes.size(), 1);
        EXPECT_EQ(Champs(ouvertes[0]), c.champs);
        Ctrl(true);
        ASSERT_TRUE(RegistreActions().Executer(QString::fromLatin1(c.id)));
        Ctrl(false);
        EXPECT_EQ(Ouvertes(classe).size(), 2);
        // Several commands share a class, four of them TFoKvListeFactures, so windows left open
        // would break the count of one expected at the start of the next case.
        FermerTout();
    }
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

// The entries receive their button as sender and take the store or category key from its data. The
// same handlers must open nothing when that key cannot be had.
TEST_F(MenusStockTest, StoreAndProductionEntriesOpenOnTheirIdAndNothingWithoutOne) {
    TBarManager manager(&main);
    auto bouton = [&](const char *AName, const TGUID &AId, bool AData) {
        auto *b = new TBarButton(&manager, QLatin1String(AName));
        // Keeps two cases apart: a button without any data, and one whose data is an empty key.
        if (AData)
            b->SetData(TGUIDItem(AId));
        return b;
    };
    const TGUID mag = TextToGuid(QLatin1String(M1));
    const TGUID cat = TextToGuid(QStringLiteral("{0190A1B2-0294-7000-8003-000000000001}"));
    EXPECT_TRUE(MenusCategoriesHandlers().StockMagasin) << "the ribbon's gallery is served";
    EXPECT_TRUE(MenusCategoriesHandlers().NouvelleProduction);

    // Four senders without a usable key: null, a button without data, a button with an empty key,
    // and an object that is not a button at all.
    for (QObject *rien :
         {static_cast<QObject *>(nullptr), static_cast<QObject *>(bouton("sans", TGUID(), false)),
          static_cast<QObject *>(bouton("vide", TGUID(), true)), static_cast<QObject *>(&main)}) {
        TVelmorMenusStock::StockMagasin(rien);
        TVelmorMenusProduction::NouvelleFiche(rien);
    }
    EXPECT_TRUE(zone->subWindowList().isEmpty());

    TBarButton *magasin = bouton("central", mag, true);
    TVelmorMenusStock::StockMagasin(magasin);
    QList<TFoBase *> listes = Ouvertes(QStringLiteral("TFoTaListeStock"));
    ASSERT_EQ(listes.size(), 1);
    EXPECT_EQ(listes[0]->InfoParams()->mag(), mag);
    // Ctrl stays down from here until after the two production clicks below.
    Ctrl(true);
    TVelmorMenusStock::StockMagasin(magasin);
    EXPECT_EQ(Ouvertes(QStringLiteral("TFoTaListeStock")).size(), 2) << "Ctrl opens a second list";

    TBarButton *production = bouton("prod", cat, true);
    TVelmorMenusProduction::NouvelleFiche(production);
    TVelmorMenusProduction::NouvelleFiche(production);
    Ctrl(false);
    QList<TFoBase *> fiches = Ouvertes(QStringLiteral("TFoKvFicheProduction"));
    // A record window is never reused for other parameters: each click is a record of its own.
    ASSERT_EQ(fiches.size(), 2);
    for (TFoBase *f : fiches) {
        // The button's key arrives as the category and the record key stays empty, which makes
        // each window a new record rather than an existing one.
        EXPECT_EQ(f->InfoParams()->CodeCat(), cat);
        EXPECT_TRUE(f->InfoParams()->Id().IsEmpty());
    }
}

} // namespace
