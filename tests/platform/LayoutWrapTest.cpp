// The layout control's looks (captions, group backgrounds and room), its free space, its progress
// bar, its wrapping groups, its hit test and what changes within an update.
#include "platform/layout/LayoutControl.h"
#include "platform/layout/LayoutProgressBar.h"

#include <QtCore/QMap>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

namespace {

TEST(LayoutLooks, ItemsFollowTheirLookAndGoBackToTheControlsOwn) {
    TLayoutControl layout;
    TLayoutItem *a = layout.Root()->AddItem(QStringLiteral("a"), nullptr, QStringLiteral("A"));
    TLayoutItem *b = layout.Root()->AddItem(QStringLiteral("b"), nullptr, QStringLiteral("B"));
    const QColor defaut = a->CaptionLabel()->palette().color(QPalette::WindowText);
    const QFont policeDefaut = a->CaptionLabel()->font();

    TLayoutLookAndFeel rouge;
    rouge.SetCaptionColor(QColor(0xC6, 0x28, 0x28));
    a->SetLookAndFeel(&rouge);
    b->SetLookAndFeel(&rouge);
    EXPECT_EQ(a->CaptionLabel()->palette().color(QPalette::WindowText), QColor(0xC6, 0x28, 0x28));
    EXPECT_EQ(a->CaptionLabel()->font(), policeDefaut) << "a look without font keeps the control's";

    // a change of the shared look reaches every item that uses it
    QFont grande = policeDefaut;
    grande.setPixelSize(26);
    grande.setBold(true);
    rouge.SetCaptionFont(grande);
    for (TLayoutItem *i : {a, b}) {
        EXPECT_EQ(i->CaptionLabel()->font().pixelSize(), 26);
        EXPECT_TRUE(i->CaptionLabel()->font().bold());
    }

    // another look sets only what it has; none is the control's own again
    TLayoutLookAndFeel gris;
    gris.SetCaptionColor(Qt::gray);
    a->SetLookAndFeel(&gris);
    EXPECT_EQ(a->CaptionLabel()->palette().color(QPalette::WindowText), QColor(Qt::gray));
    EXPECT_NE(a->CaptionLabel()->font().pixelSize(), 26);
    b->SetLookAndFeel(nullptr);
    EXPECT_EQ(b->CaptionLabel()->palette().color(QPalette::WindowText), defaut);
    EXPECT_EQ(b->CaptionLabel()->font(), policeDefaut);
}

TEST(LayoutLooks, ALookFreedFirstLeavesItsItemsAlone) {
    TLayoutControl layout;
    TLayoutItem *a = layout.Root()->AddItem(QStringLiteral("a"), nullptr, QStringLiteral("A"));
    {
        TLayoutLookAndFeel look;
        look.SetCaptionColor(Qt::red);
        a->SetLookAndFeel(&look);
    }
    EXPECT_EQ(a->LookAndFeel(), nullptr);
    a->SetCaption(QStringLiteral("encore"));
}

TEST(LayoutLooks, AGroupLookPaintsItsBackgroundAndSetsItsRoom) {
    QWidget fenetre;
    auto *layout = new TLayoutControl(&fenetre);
    TLayoutGroup *ligne = layout->Root()->AddLigne(QStringLiteral("ligne"));
    TLayoutGroup *carte = ligne->AddGroup(QStringLiteral("carte"), QStringLiteral("Carte"));
    carte->SetAlignHorz(ahClient);
    TLayoutItem *a = carte->AddItem(QStringLiteral("a"), nullptr, QStringLiteral("A"));
    TLayoutItem *b = carte->AddItem(QStringLiteral("b"), nullptr, QStringLiteral("B"));
    // free room aligned to the client: the card keeps half the row
    ligne->AddEmptySpace(QStringLiteral("vide"))->SetAlignHorz(ahClient);
    TLayoutLookAndFeel look;
    look.SetColor(QColor(0xEC, 0xF1, 0xF5));
    look.SetBorderColor(QColor(0xCE, 0xD8, 0xE2));
    look.SetCaptionColor(QColor(0x16, 0x32, 0x4F));
    look.SetPadding(14);
    look.SetItemSpacing(9);
    carte->SetLookAndFeel(&look);
    layout->resize(800, 400);
    fenetre.resize(800, 400);
    fenetre.show();
    // each level of groups lays itself out on its own turn of the event loop
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();

    EXPECT_NEAR(carte->Widget()->width(), 400, 3);
    const QPoint pa = a->Widget()->mapTo(carte->Widget(), QPoint(0, 0));
    const QPoint pb = b->Widget()->mapTo(carte->Widget(), QPoint(0, 0));
    EXPECT_EQ(pb.y() - (pa.y() + a->Widget()->height()), 9);
    EXPECT_GE(pa.x(), 14);
    const QImage image = carte->Widget()->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0xCE, 0xD8, 0xE2)) << "the border";
    EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), QColor(0xEC, 0xF1, 0xF5))
        << "the background";

    // a change of the look reaches the group; without look the group is the control's own again
    look.SetItemSpacing(3);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(b->Widget()->mapTo(carte->Widget(), QPoint(0, 0)).y() -
                  (a->Widget()->mapTo(carte->Widget(), QPoint(0, 0)).y() + a->Widget()->height()),
              3);
    carte->SetLookAndFeel(nullptr);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_NE(carte->Widget()->grab().toImage().pixelColor(image.width() - 3, image.height() - 3),
              QColor(0xEC, 0xF1, 0xF5));
}

TEST(LayoutLooks, AProgressBarShowsItsColourWithoutText) {
    TLayoutProgressBar barre;
    barre.resize(200, 14);
    barre.setValue(50);
    barre.SetBarColor(QColor(0xE6, 0x8F, 0x17));
    EXPECT_FALSE(barre.isTextVisible());
    const QImage image = barre.grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 7), QColor(0xE6, 0x8F, 0x17));
    EXPECT_EQ(image.pixelColor(180, 7), QColor(0xE3, 0xE9, 0xEF));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0xCE, 0xD8, 0xE2));
}

// Groups of the given widths in a wrapping row of a control of the given width: their rectangles.
QList<QRect> DisposerLigne(int ALargeurControle, const QList<int> &ALargeurs, bool AClient) {
    QWidget fenetre;
    auto *layout = new TLayoutControl(&fenetre);
    TLayoutGroup *ligne = layout->Root()->AddLigne(QStringLiteral("ligne"));
    ligne->SetWrap(true);
    QList<TLayoutGroup *> groupes;
    for (int i = 0; i < ALargeurs.size(); ++i) {
        TLayoutGroup *g = ligne->AddGroup(QStringLiteral("g%1").arg(i), QStringLiteral("G%1").arg(i));
        g->SetSize(ALargeurs[i]);
        if (AClient)
            g->SetAlignHorz(ahClient);
        g->AddItem(QString(), nullptr, QStringLiteral("valeur"));
        groupes << g;
    }
    fenetre.resize(ALargeurControle, 600);
    layout->resize(ALargeurControle, 600);
    fenetre.show();
    QApplication::processEvents();
    QList<QRect> r;
    for (TLayoutGroup *g : groupes)
        r << QRect(g->Widget()->mapTo(layout, QPoint(0, 0)), g->Widget()->size());
    return r;
}

TEST(LayoutWrap, ChildrenGoToANewLineWhenTheyDoNotFit) {
    // 1600 pixels: the three fit on one line, each at its own width
    QList<QRect> r = DisposerLigne(1600, {540, 540, 360}, false);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].y(), r[2].y());
    EXPECT_EQ(r[0].width(), 540);
    EXPECT_EQ(r[2].width(), 360);
    EXPECT_LT(r[0].right(), r[1].left());

    // 1000 pixels: the second wraps and the third follows it
    r = DisposerLigne(1000, {540, 540, 360}, false);
    EXPECT_GT(r[1].top(), r[0].bottom());
    EXPECT_EQ(r[1].y(), r[2].y());
    EXPECT_EQ(r[1].x(), r[0].x());

    // children aligned to the client share what the line leaves, in proportion
    r = DisposerLigne(1000, {540, 540, 360}, true);
    EXPECT_EQ(r[0].width(), 1000);
    EXPECT_EQ(r[1].width() + r[2].width() + 2, 1000);
    EXPECT_GT(r[1].width(), r[2].width());

    // a child wider than the row is narrowed to it
    r = DisposerLigne(800, {1080}, false);
    EXPECT_EQ(r[0].width(), 800);
}

// Heights are kept per width between layout passes: a new text, wrapping or font must be measured
// again, and a child shown again takes back its place among its siblings.
TEST(LayoutWrap, CaptionsAndChildrenFollowTheirChangesInPlace) {
    QWidget fenetre;
    auto *layout = new TLayoutControl(&fenetre);
    TLayoutGroup *carte = layout->Root()->AddGroup(QStringLiteral("carte"), QStringLiteral("Carte"));
    TLayoutItem *haut = carte->AddItem(QStringLiteral("haut"), nullptr, QStringLiteral("Haut"));
    TLayoutItem *texte = carte->AddItem(QStringLiteral("texte"), nullptr, QStringLiteral("Court"));
    TLayoutItem *bas = carte->AddItem(QStringLiteral("bas"), nullptr, QStringLiteral("Bas"));
    texte->SetWordWrap(true);
    fenetre.resize(300, 400);
    layout->resize(300, 400);
    fenetre.show();
    QApplication::processEvents();
    QLabel *l = texte->CaptionLabel();
    const int uneLigne = l->heightForWidth(120);
    texte->SetCaption(QStringLiteral("Un texte assez long pour tenir sur plusieurs lignes à cette largeur"));
    EXPECT_GT(l->heightForWidth(120), uneLigne) << "a new text is measured again";
    const int avant = l->heightForWidth(120);
    QFont grande = l->font();
    grande.setPixelSize(grande.pixelSize() > 0 ? grande.pixelSize() * 2 : 30);
    l->setFont(grande);
    EXPECT_GT(l->heightForWidth(120), avant) << "a new font is measured again";
    texte->SetWordWrap(false);
    EXPECT_LT(l->heightForWidth(120), avant) << "an unwrapped caption keeps one line";

    auto y = [&](TLayoutItem *i) { return i->Widget()->mapTo(layout, QPoint(0, 0)).y(); };
    texte->SetVisible(false);
    QApplication::processEvents();
    EXPECT_FALSE(texte->Widget()->isVisible());
    EXPECT_LT(y(haut), y(bas));
    texte->SetVisible(true);
    QApplication::processEvents();
    EXPECT_TRUE(texte->Widget()->isVisible());
    EXPECT_LT(y(haut), y(texte));
    EXPECT_LT(y(texte), y(bas)) << "a child shown again is back between its siblings";
}

TEST(LayoutWrap, HitTestFindsTheInnermostElement) {
    QWidget fenetre;
    auto *layout = new TLayoutControl(&fenetre);
    TLayoutGroup *ligne = layout->Root()->AddLigne(QStringLiteral("ligne"));
    ligne->SetWrap(true);
    TLayoutGroup *g = ligne->AddGroup(QStringLiteral("g"), QStringLiteral("Groupe"));
    g->SetSize(300);
    TLayoutItem *item = g->AddItem(QStringLiteral("i"), nullptr, QStringLiteral("Libellé"));
    fenetre.resize(800, 400);
    layout->resize(800, 400);
    fenetre.show();
    QApplication::processEvents();

    EXPECT_EQ(layout->HitTest(item->CaptionLabel()->mapTo(layout, QPoint(1, 1))), item);
    EXPECT_EQ(layout->HitTest(g->Widget()->mapTo(layout, QPoint(1, 1))), g);
    EXPECT_EQ(layout->HitTest(QPoint(790, 390)), layout->Root());
    EXPECT_EQ(layout->HitTest(QPoint(-1, 5)), nullptr);
    // a scale of 125 % for the sizes given at 100 %
    EXPECT_EQ(layout->ScaleNumerator(), 1);
    layout->SetScaleFactor(5, 4);
    EXPECT_EQ(layout->ScaleNumerator(), 5);
    EXPECT_EQ(layout->ScaleDenominator(), 4);
    layout->SetScaleFactor(0, 4);
    EXPECT_EQ(layout->ScaleNumerator(), 5);
}

// Rows of groups holding word-wrapped items, as a dashboard lays out its cards: in state 0 the
// first line of each group is hidden and the captions are short; in state 1 the first line shows
// a text that wraps, the values are longer and every third group hides its last line.
void Disposer(TLayoutControl &ALayout, int AEtat, int ADebut = 0, int AFin = 9) {
    for (int g = ADebut; g < AFin; ++g) {
        const QString n = QString::number(g);
        TLayoutItem *etat = ALayout.FindItem(QStringLiteral("etat") + n);
        if (!etat) {
            TLayoutGroup *rangee = ALayout.FindGroup(QStringLiteral("rangee%1").arg(g / 3));
            if (!rangee)
                rangee = ALayout.Root()->AddLigne(QStringLiteral("rangee%1").arg(g / 3));
            TLayoutGroup *groupe =
                rangee->AddGroup(QStringLiteral("groupe") + n, QStringLiteral("Carte ") + n);
            etat = groupe->AddItem(QStringLiteral("etat") + n);
            etat->SetWordWrap(true);
            groupe->AddItem(QStringLiteral("valeur") + n);
            groupe->AddItem(QStringLiteral("detail") + n, nullptr, QStringLiteral("détail"));
        }
        etat->SetCaption(AEtat
                             ? QStringLiteral("Calcul impossible : la source %1 ne répond pas, les chiffres "
                                              "de la période ne peuvent pas être lus")
                                   .arg(n)
                             : QString());
        etat->SetVisible(AEtat == 1);
        ALayout.FindItem(QStringLiteral("valeur") + n)
            ->SetCaption(AEtat ? QStringLiteral("%1 234 567,89 DA").arg(g) : QStringLiteral("—"));
        ALayout.FindItem(QStringLiteral("detail") + n)->SetVisible(AEtat == 0 || g % 3 != 0);
    }
}

// Where each item and its caption stand, by name.
QMap<QString, QRect> Places(const TLayoutControl &ALayout) {
    QMap<QString, QRect> r;
    for (int g = 0; g < 9; ++g)
        for (const QString &nom :
             {QStringLiteral("etat"), QStringLiteral("valeur"), QStringLiteral("detail")}) {
            TLayoutItem *i = ALayout.FindItem(nom + QString::number(g));
            if (!i->Widget()->isVisible())
                continue;
            r.insert(i->objectName(), QRect(i->Widget()->mapTo(&ALayout, QPoint()), i->Widget()->size()));
            r.insert(i->objectName() + QStringLiteral(".libelle"),
                     QRect(i->CaptionLabel()->mapTo(&ALayout, QPoint()), i->CaptionLabel()->size()));
        }
    return r;
}

void Reposer() {
    for (int i = 0; i < 8; ++i)
        QApplication::processEvents();
}

// What changed within an update is laid out at its end as a control made in the final state is,
// also when the events of the moment were delivered in the middle of the update (the requests the
// suspended layouts let pass are asked again) and when updates nest.
TEST(LayoutUpdate, ChangesWithinAnUpdateAreLaidOutAsAControlMadeThatWay) {
    struct TCas {
        const char *nom;
        bool evenementsAuMilieu;
        bool imbrique;
    };
    for (const TCas &cas : {TCas{"changes at once", false, false}, TCas{"events in the middle", true, false},
                            TCas{"nested updates", true, true}}) {
        SCOPED_TRACE(cas.nom);
        TLayoutControl reference;
        Disposer(reference, 1);
        reference.resize(900, 700);
        reference.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&reference));
        Reposer();

        TLayoutControl layout;
        Disposer(layout, 0);
        layout.resize(900, 700);
        layout.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&layout));
        Reposer();
        layout.BeginUpdate();
        Disposer(layout, 1, 0, 5);
        if (cas.evenementsAuMilieu)
            QApplication::processEvents();
        if (cas.imbrique)
            layout.BeginUpdate();
        Disposer(layout, 1, 5, 9);
        if (cas.imbrique) {
            layout.EndUpdate();
            QApplication::processEvents();
        }
        layout.EndUpdate();
        Reposer();

        const QMap<QString, QRect> attendu = Places(reference), vu = Places(layout);
        EXPECT_EQ(vu.keys(), attendu.keys());
        for (auto it = attendu.cbegin(); it != attendu.cend(); ++it)
            EXPECT_EQ(vu.value(it.key()), it.value()) << qPrintable(it.key());
        EXPECT_GT(attendu.value(QStringLiteral("etat0.libelle")).height(),
                  attendu.value(QStringLiteral("valeur0.libelle")).height())
            << "the state line wraps";
    }
}

} // namespace
