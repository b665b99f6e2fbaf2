// The main window as a user sees it, without a database: the ribbon fits the usual screen widths,
// the tab row's bars keep every item reachable, a dark skin leaves every caption readable at
// start-up and after a live switch, the zoom rescales the ribbon and the status bar, key tips reach
// a button of every tab, and "Quitter" closes the window.

#include "data/KvSession.h"
#include "framework/FoBase.h"
#include "kit/KvDataFactModule.h"
#include "platform/Registry.h"
#include "platform/bars/Bars.h"
#include "platform/prompts/Prompts.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/statusbar/StatusBar.h"
#include "platform/theme/Contrast.h"
#include "platform/theme/Theme.h"
#include "shell/ActionsRegistry.h"
#include "shell/Login.h"
#include "shell/MainFactForm.h"
#include "shell/MainRibbon.h"
#include "shell/MainStatusBar.h"
#include "shell/tasks/Taches.h"
#include "tests/shell/MainWindowSansBase.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace {

void Settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class MainWindowFit : public MainWindowSansBase {
protected:
    void SetUp() override {
        MainWindowSansBase::SetUp();
        ZoomApplication = 0;
    }
    void TearDown() override {
        MainWindowSansBase::TearDown();
        ZoomApplication = 0;
    }
    // A main window of that size with its ribbon unfolded and usable, as once a dossier is open.
    void Ouvrir(int ALargeur, int AHauteur = 768) {
        w = std::make_unique<TMainFactForm>();
        w->OnArret = [] {};
        w->resize(ALargeur, AHauteur);
        w->show();
        Ruban()->setEnabled(true);
        Ruban()->SetMinimised(false);
        Settle();
    }
    TRibbon *Ruban() const { return w->Ruban()->Ribbon(); }
    QList<TRibbonTab *> Onglets() const {
        QList<TRibbonTab *> out;
        for (int t = 0; t < Ruban()->TabCount(); ++t)
            if (Ruban()->Tab(t)->Visible())
                out << Ruban()->Tab(t);
        return out;
    }
    void Activer(TRibbonTab *AOnglet) {
        Ruban()->SetActiveTab(AOnglet);
        Settle();
    }
};

// ---------------------------------------------------------------------------------------------
// Widths

TEST_F(MainWindowFit, EveryTabFitsTheUsualScreenWidthsByShrinkingItsGroups) {
    QHash<int, int> pas; // width -> steps taken over all tabs
    for (int largeur : {1600, 1280, 1024}) {
        Ouvrir(largeur);
        int total = 0;
        for (TRibbonTab *onglet : Onglets()) {
            Activer(onglet);
            EXPECT_FALSE(onglet->Scrolls()) << largeur << " px, tab " << onglet->Caption().toStdString();
            for (int g = 0; g < onglet->GroupCount(); ++g)
                if (onglet->Group(g)->Visible())
                    total += onglet->Group(g)->Size();
        }
        pas[largeur] = total;
        w.reset();
    }
    EXPECT_LE(pas[1600], pas[1280]);
    EXPECT_LT(pas[1280], pas[1024]) << "a narrower window shrinks more groups";
}

TEST_F(MainWindowFit, TheTabRowBarsKeepEveryItemReachableAtANarrowWidth) {
    // The tablet look is the roomiest: with it even more of the tab row overflows.
    for (int style : {0, 4}) {
        Ouvrir(style == 0 ? 1024 : 900);
        w->setStyleruban(style);
        // The skin names are longer than the placeholders: the widest combos.
        Theme::AppliquerTheme(QStringLiteral("Velmor_Theme_sombre"));
        w->Ruban()->RemplirApparence(style);
        Settle();
        for (TBar *bar : {Ruban()->QuickAccessToolbar(), w->Ruban()->Barre(QStringLiteral("barseach"))}) {
            QToolBar *barre = bar->ToolBar();
            auto *extension = barre->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
            QMenu menu;
            Ruban()->FillOverflowMenu(bar, &menu);
            if (extension && extension->menu()) {
                emit extension->menu()->aboutToShow();
                EXPECT_EQ(extension->menu()->actions().size(), menu.actions().size());
            }
            QStringList titres;
            for (QAction *a : menu.actions())
                titres << a->text();
            // What the bar cannot show waits behind its overflow button, which the user can see.
            if (!menu.isEmpty()) {
                ASSERT_NE(extension, nullptr);
                EXPECT_TRUE(extension->isVisible()) << "style " << style << ", " << bar->Name().toStdString();
                const QRect ou(extension->mapTo(w.get(), QPoint(0, 0)), extension->size());
                EXPECT_TRUE(w->rect().contains(ou)) << "style " << style << ", " << bar->Name().toStdString();
            }
            for (int i = 0; i < bar->ItemCount(); ++i) {
                TBarItem *item = bar->Item(i);
                if (item->Visible() != ivAlways)
                    continue;
                QWidget *montre = barre->widgetForAction(item->QtAction());
                const bool surLaBarre = montre && !montre->isHidden() && barre->isVisible();
                bool dansLeMenu = menu.actions().contains(item->QtAction());
                if (auto *combo = qobject_cast<TBarCombo *>(item))
                    dansLeMenu =
                        titres.contains(combo->Caption().isEmpty() ? combo->Hint() : combo->Caption());
                EXPECT_TRUE(surLaBarre || dansLeMenu)
                    << "style " << style << ": " << item->Name().toStdString() << " is out of reach";
            }
        }
        w.reset();
    }
}

// ---------------------------------------------------------------------------------------------
// Skins

// The colour most pixels of the rectangle have: the background a text is drawn on.
QColor Fond(const QImage &AImage, const QRect &ARect) {
    QHash<QRgb, int> n;
    const QRect r = ARect & AImage.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++n[AImage.pixel(x, y)];
    QRgb best = 0;
    int max = -1;
    for (auto it = n.cbegin(); it != n.cend(); ++it)
        if (it.value() > max) {
            max = it.value();
            best = it.key();
        }
    return QColor::fromRgb(best);
}

// The captions of the window whose contrast with what is under them is below 4.5:1.
QStringList CaptionsIlisibles(QWidget *AFenetre) {
    QStringList out;
    const QImage image = AFenetre->grab().toImage();
    auto controler = [&](QWidget *AWidget, const QString &ATexte, const QColor &ATexteCouleur,
                         const QRect &ARect) {
        if (ATexte.trimmed().isEmpty() || ARect.isEmpty())
            return;
        const QColor fond = Fond(image, ARect);
        const double r = RapportContraste(ATexteCouleur, fond);
        if (r < 4.5)
            out << QStringLiteral("%1 \"%2\" %3 on %4 (%5)")
                       .arg(QString::fromLatin1(AWidget->metaObject()->className()), ATexte,
                            ATexteCouleur.name(), fond.name())
                       .arg(r, 0, 'f', 2);
    };
    for (QWidget *c : AFenetre->findChildren<QWidget *>()) {
        if (!c->isVisible() || c->window() != AFenetre)
            continue;
        const QRect rect(c->mapTo(AFenetre, QPoint(0, 0)), c->size());
        if (auto *b = qobject_cast<QToolButton *>(c)) {
            if (b->toolButtonStyle() != Qt::ToolButtonIconOnly && b->isEnabled())
                controler(b, b->text(), b->palette().color(b->foregroundRole()), rect);
        } else if (auto *l = qobject_cast<QLabel *>(c)) {
            if (l->textFormat() != Qt::RichText && !l->text().startsWith(QLatin1Char('<')))
                controler(l, l->text(), l->palette().color(l->foregroundRole()), rect);
        } else if (auto *t = qobject_cast<QTabBar *>(c)) {
            // The tabs' colours come from the sheet: the text is the pixel that stands out most.
            // Tabs scrolled out of sight, or under the scroll buttons, are not looked at.
            QRegion vu(t->rect());
            for (QToolButton *defile : t->findChildren<QToolButton *>())
                if (defile->isVisible())
                    vu -= defile->geometry();
            for (int i = 0; i < t->count(); ++i) {
                if (!t->isTabVisible(i) || vu.intersected(t->tabRect(i)) != QRegion(t->tabRect(i)))
                    continue;
                const QRect r = t->tabRect(i).translated(rect.topLeft()) & image.rect();
                if (r.isEmpty())
                    continue;
                const QColor fond = Fond(image, r);
                QColor texte = fond;
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x) {
                        const QColor p = QColor::fromRgb(image.pixel(x, y));
                        if (RapportContraste(p, fond) > RapportContraste(texte, fond))
                            texte = p;
                    }
                if (RapportContraste(texte, fond) < 4.5)
                    out << QStringLiteral("tab \"%1\" %2 on %3")
                               .arg(t->tabText(i), texte.name(), fond.name());
            }
        }
    }
    return out;
}

TEST_F(MainWindowFit, DarkSkinLeavesEveryCaptionReadableAtStartUpAndAfterASwitch) {
    // Stored for the last dossier, the dark skin is there from the first paint.
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\VELMOR7"), true));
        reg.WriteString(QStringLiteral("LASTDATABASE"), QStringLiteral("velmor_essai"));
    }
    FDatafact->SaveTheme(QStringLiteral("velmor_essai"), QStringLiteral("Velmor_Theme_sombre"),
                         QStringLiteral("Default"), 0);
    Ouvrir(1600, 900);
    ASSERT_TRUE(Theme::IsDark());
    auto controlerTout = [&](const char *AQuand) {
        for (TRibbonTab *onglet : Onglets()) {
            Activer(onglet);
            const QStringList ilisibles = CaptionsIlisibles(w.get());
            EXPECT_TRUE(ilisibles.isEmpty()) << AQuand << ", tab " << onglet->Caption().toStdString() << ": "
                                             << ilisibles.join(QStringLiteral("; ")).toStdString();
        }
        // The area behind the windows is dark too.
        const QImage image = w->grab().toImage();
        QWidget *zone = w->MdiArea()->viewport();
        const QColor fond = Fond(image, QRect(zone->mapTo(w.get(), QPoint(0, 0)), zone->size()));
        EXPECT_LT(LuminanceRelative(fond), 0.2) << AQuand << ": " << fond.name().toStdString();
    };
    controlerTout("at start-up");

    // Light, then dark again, chosen in the skin combo.
    TBarCombo *skins = w->Ruban()->btnSkinChooser();
    for (const char *skin : {"Velmor_Theme", "Velmor_Theme_sombre"}) {
        skins->Combo()->setCurrentIndex(skins->Combo()->findData(QString::fromLatin1(skin)));
        skins->OnChange(skins);
        Settle();
    }
    ASSERT_TRUE(Theme::IsDark());
    controlerTout("after a live switch");
}

TEST_F(MainWindowFit, SkinAndPaletteNamesReadAsFrenchWords) {
    Ouvrir(1280);
    QComboBox *skins = w->Ruban()->btnSkinChooser()->Combo();
    QComboBox *palettes = w->Ruban()->btSkinPaletteChooser()->Combo();
    for (int i = 0; i < skins->count(); ++i)
        EXPECT_FALSE(skins->itemText(i).contains(QLatin1Char('_'))) << skins->itemText(i).toStdString();
    Theme::AppliquerTheme(QStringLiteral("Velmor_Theme"), QStringLiteral("Default"));
    w->Ruban()->RemplirApparence(0);
    EXPECT_EQ(palettes->currentText(), QStringLiteral("Défaut"));
    EXPECT_EQ(palettes->currentData().toString(), QStringLiteral("Default")) << "the stored name stays";
}

// ---------------------------------------------------------------------------------------------
// Zoom

TEST_F(MainWindowFit, ZoomRescalesTabsCaptionsButtonsAndStatusBar) {
    struct Mesure {
        double Onglets, Legende, Bouton, Statut;
        QSize Icone;
    };
    auto mesurer = [&](int AZoom) {
        // Stored before the window shows, as a previous run leaves it.
        w = std::make_unique<TMainFactForm>();
        w->OnArret = [] {};
        const int echelle = qRound(w->logicalDpiX() * 100.0 / 96.0);
        TRegistry reg;
        reg.OpenKey(QStringLiteral("SOFTWARE\\VL7"), true);
        reg.WriteInteger(QStringLiteral("ZoomApplication"), AZoom - echelle);
        reg.WriteInteger(QStringLiteral("ZoomWindows"), echelle);
        w->resize(1600, 900);
        w->show();
        Ruban()->SetMinimised(false);
        Settle();
        auto *legende = Ruban()->findChild<QLabel *>(QStringLiteral("RibbonGroupCaption"));
        auto *bouton = Ruban()->findChild<QToolButton *>(QStringLiteral("RibbonButton"));
        Ruban()->TabBar()->ensurePolished();
        legende->ensurePolished();
        bouton->ensurePolished();
        const Mesure m{Ruban()->TabBar()->font().pointSizeF(), legende->font().pointSizeF(),
                       bouton->font().pointSizeF(), w->statusBar()->font().pointSizeF(),
                       Ruban()->LargeIconSize()};
        w.reset();
        return m;
    };
    const Mesure cent = mesurer(100);
    for (int zoom : {70, 195}) {
        const Mesure m = mesurer(zoom);
        const double f = zoom / 100.0;
        EXPECT_NEAR(m.Onglets, cent.Onglets * f, 0.2) << zoom;
        EXPECT_NEAR(m.Legende, cent.Legende * f, 0.2) << zoom;
        EXPECT_NEAR(m.Bouton, cent.Bouton * f, 0.2) << zoom;
        EXPECT_NEAR(m.Statut, cent.Statut * f, 0.2) << zoom;
        EXPECT_EQ(m.Icone, cent.Icone * f) << zoom;
    }
}

TEST(MainStatusBarZoom, ThePercentPanelWidensWhenTheFontGrowsUnderTheSameText) {
    TStatusBar barre;
    TMainStatusBar panneaux(&barre);
    QFont petite = barre.font();
    petite.setPointSizeF(petite.pointSizeF() * 0.7);
    barre.setFont(petite);
    ZoomWindows = 100;
    ZoomApplication = 0; // the text says 100 % while the fonts are still those of 70 %
    panneaux.InfoStatusBar({});
    QFont normale = petite;
    normale.setPointSizeF(petite.pointSizeF() / 0.7);
    barre.setFont(normale);
    panneaux.InfoStatusBar({});
    EXPECT_GE(barre.PanelWidth(TMainStatusBar::piZoomPercent), barre.TextWidth(QStringLiteral("100%")));
}

// ---------------------------------------------------------------------------------------------
// Keyboard and commands

TEST_F(MainWindowFit, KeyTipsReachAButtonOfEveryTab) {
    Ouvrir(1280);
    TScriptedPrompts prompts;
    for (TRibbonTab *onglet : Onglets()) {
        SCOPED_TRACE(onglet->Caption().toStdString());
        QTest::keyClick(w.get(), Qt::Key_F10);
        ASSERT_EQ(Ruban()->KeyTipsLevel(), 1);
        QString tip;
        int rang = 0;
        const QList<TRibbonTab *> onglets = Onglets();
        for (const auto &p : Ruban()->KeyTips())
            if (p.second == Ruban()->TabBar() && onglets.value(rang++) == onglet)
                tip = p.first;
        ASSERT_FALSE(tip.isEmpty());
        QTest::keyClicks(w.get(), tip);
        ASSERT_EQ(Ruban()->ActiveTab(), onglet);
        ASSERT_EQ(Ruban()->KeyTipsLevel(), 2);
        // A plain button of the tab (a menu would wait for the user).
        QString tipBouton;
        for (const auto &p : Ruban()->KeyTips()) {
            auto *b = qobject_cast<QToolButton *>(p.second);
            if (b && !b->menu() && !(b->defaultAction() && b->defaultAction()->menu())) {
                tipBouton = p.first;
                break;
            }
        }
        if (tipBouton.isEmpty()) {
            QTest::keyClick(w.get(), Qt::Key_Escape);
            QTest::keyClick(w.get(), Qt::Key_Escape);
            continue;
        }
        // a button runs: it asks or tells something, opens a window (the home page) or starts a
        // background task (the tools' regenerations)
        int taches = 0;
        auto traces = [&] {
            return int(prompts.Asked().size() + w->MdiArea()->subWindowList().size()) + taches;
        };
        const int avant = traces();
        QTest::keyClicks(w.get(), tipBouton);
        taches = NombreTaches();
        Settle(); // large buttons run on the next turn
        taches = std::max(taches, NombreTaches());
        EXPECT_EQ(Ruban()->KeyTipsLevel(), 0);
        EXPECT_GT(traces(), avant) << "the button " << tipBouton.toStdString() << " ran";
        // A task ends (here without a dossier: with its error) while the answers are scripted.
        QDeadlineTimer limite(30000);
        while (NombreTaches() > 0 && !limite.hasExpired())
            QCoreApplication::processEvents();
        EXPECT_EQ(NombreTaches(), 0);
    }
}

TEST_F(MainWindowFit, QuitterClosesTheMainWindowWithTheUsualShutdown) {
    Ouvrir(1024);
    int arrets = 0;
    w->OnArret = [&] { ++arrets; };
    ASSERT_TRUE(w->isVisible());
    RegistreActions().Executer(QStringLiteral("dossiers.quitter"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(arrets, 1);
}

} // namespace
