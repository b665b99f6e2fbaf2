// The picture menu: items made once, what shows and what is enabled for each state of the editor,
// the question before replacing a picture and the 1 MiB limit of a loaded file.

#include "kit/Kv7PopupMenuImages.h"
#include "platform/editors/ImageEdit.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QFileDialog>
#include <gtest/gtest.h>

namespace {

// Encodes a plain 16 by 16 picture in memory. The colour makes two pictures differ in their bytes,
// which lets the loading tests tell a kept picture from a replaced one.
QByteArray Image(const char *AFormat, QColor ACouleur = Qt::red) {
    QImage i(16, 16, QImage::Format_ARGB32);
    i.fill(ACouleur);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    i.save(&buf, AFormat);
    return b;
}

class TImageSansCamera : public TKvImageEdit {
public:
    bool Camera = false;
    // Replaces the real check for a camera, so results do not depend on the machine running the
    // tests.
    bool CameraPresent() const override { return Camera; }
};

// A menu whose open dialog answers with the file the test chose ('' cancels).
class TMenu : public Tkv7PopupMenuImage {
public:
    QString Fichier;
    int Dialogues = 0;

protected:
    int ExecuterDialogue(QFileDialog &ADialogue) override {
        // Counted before the outcome is decided, so a cancelled dialog counts too. No window
        // opens: selectFile only records the choice that the menu reads afterwards.
        ++Dialogues;
        if (Fichier.isEmpty())
            return QDialog::Rejected;
        ADialogue.selectFile(Fichier);
        return QDialog::Accepted;
    }
};

// The enabled state of the items with an action: cut, copy, paste, delete, load, camera, save,
// custom.
constexpr int Positions[] = {0, 1, 2, 3, 5, 6, 7, 9};

struct EtatCase {
    const char *nom;
    bool lectureSeule;
    const char *format; // "" for no picture
    bool pressePapiers, camera;
    const char *actives; // one letter per position above
};
void PrintTo(const EtatCase &c, std::ostream *os) {
    *os << c.nom;
}
class Etat : public ::testing::TestWithParam<EtatCase> {};
TEST_P(Etat, EnabledItemsFollowTheEditor) {
    const EtatCase c = GetParam();
    TImageSansCamera image;
    image.Camera = c.camera;
    // The custom item is not part of the standard layout and has to be asked for.
    image.SetMenuLayout(imaStandard | imaCustom);
    if (*c.format)
        image.SetEditValue(Image(c.format));
    image.SetReadOnly(c.lectureSeule);
    // The clipboard is shared by the whole process, so it is set or emptied explicitly; otherwise
    // the picture of one case would still be there in the next.
    if (c.pressePapiers)
        QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
    else
        QGuiApplication::clipboard()->clear();
    TMenu menu;
    menu.SetImage(&image);
    // The states are computed here, so the editor and the clipboard must be ready before this
    // call.
    menu.ActualiserMenu();
    QString actives;
    // Positions 4 and 8 are separators and are skipped, so the eight letters line up with the
    // items that do something.
    for (const int p : Positions)
        actives += menu.actions()[p]->isEnabled() ? QLatin1Char('x') : QLatin1Char('.');
    EXPECT_EQ(actives, QString::fromLatin1(c.actives));
}
// Reading ".x....xx" by position: a read-only editor still offers copy, save and custom, even with
// a clipboard picture and a camera at hand. An icon can be deleted and saved, but cut, copy and
// paste stay off although the clipboard holds a picture. An empty editor leaves load and custom.
INSTANTIATE_TEST_SUITE_P(Cas, Etat,
                         ::testing::Values(EtatCase{"empty", false, "", false, false, "....x..x"},
                                           EtatCase{"picture", false, "png", false, false, "xx.xx.xx"},
                                           EtatCase{"picture and clipboard", false, "png", true, false,
                                                    "xxxxx.xx"},
                                           EtatCase{"camera", false, "", false, true, "....xx.x"},
                                           EtatCase{"read-only with picture, clipboard and camera", true,
                                                    "png", true, true, ".x....xx"},
                                           EtatCase{"icon with a picture in the clipboard", false, "ico",
                                                    true, false, "...xx.xx"}));

TEST(PopupMenuImage, ItemsMadeOnceVisibilityRecomputedAtEveryPopup) {
    TImageSansCamera image;
    image.SetCustomMenuCaption(QStringLiteral("Photo de l'article"));
    TMenu menu;
    menu.SetImage(&image);
    EXPECT_EQ(image.PopupMenu(), &menu);
    menu.ActualiserMenu();
    // Kept to compare the action pointers after the next popup: the items must be reused, not
    // rebuilt.
    const QList<QAction *> avant = menu.actions();
    ASSERT_EQ(avant.size(), 10);
    QStringList libelles;
    for (QAction *a : avant)
        libelles << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(libelles, QStringList({"&Couper", "&Copier", "Co&ller", "&Supprimer", "-", "&Charger...",
                                     QStringLiteral("Image de la caméra..."), "&Enregistrer sous...", "-",
                                     "Photo de l'article"}));
    EXPECT_FALSE(avant[9]->isVisible()) << "the custom item only when the editor offers it";
    EXPECT_FALSE(avant[8]->isVisible());

    image.SetMenuLayout(imaCopy | imaSave | imaCustom);
    image.SetCustomMenuCaption(QStringLiteral("Agrandir"));
    // Stands for opening the menu, which refreshes the items without showing a window.
    emit menu.aboutToShow();
    EXPECT_EQ(menu.actions(), avant) << "the same items";
    // One letter per item, separators included: copy is 1, save 7, the second separator 8 and
    // custom 9. That separator returns because the custom item below it is now shown.
    QString visibles;
    for (QAction *a : menu.actions())
        visibles += a->isVisible() ? QLatin1Char('x') : QLatin1Char('.');
    EXPECT_EQ(visibles, QStringLiteral(".x.....xxx")) << "separator before load hidden with load and camera";
    EXPECT_EQ(avant[9]->text(), QStringLiteral("Agrandir"));
    EXPECT_TRUE(avant[9]->isEnabled());

    int clics = 0;
    // Set after the items were made, so the click must look the handler up in the editor when it
    // happens.
    image.OnCustomClick = [&](QObject *) { ++clics; };
    avant[9]->trigger();
    EXPECT_EQ(clics, 1);
}

class Chargement : public ::testing::Test {
protected:
    // ATaille is the final size of the file and must not be smaller than the encoded picture; -1
    // writes the bytes as they are. The file closes when f goes out of scope, before the caller
    // uses the path.
    QString Ecrire(const QString &ANom, QByteArray AOctets, qint64 ATaille = -1) {
        if (ATaille >= 0)
            AOctets.append(QByteArray(ATaille - AOctets.size(), '\0')); // trailing bytes readers skip
        const QString chemin = FDir.filePath(ANom);
        QFile f(chemin);
        f.open(QIODevice::WriteOnly);
        f.write(AOctets);
        return chemin;
    }
    void Charger(const QString &AFichier) {
        menu.Fichier = AFichier;
        // The refresh must come first: trigger does nothing on a disabled action, and item 5,
        // load, follows the state of the editor.
        menu.ActualiserMenu();
        menu.actions()[5]->trigger();
    }
    QTemporaryDir FDir;
    // Declared before the menu, so it is destroyed after it and the menu does not outlive the
    // editor it points to.
    TImageSansCamera image;
    TMenu menu;
    TErreursEnregistrees erreurs;
    void SetUp() override { menu.SetImage(&image); }
};

TEST_F(Chargement, QuestionOnlyWhenAPictureIsThereAndNoKeepsIt) {
    const QByteArray rouge = Image("png"), bleu = Image("png", Qt::blue);
    {
        // Each block has its own script of answers, so the questions recorded in one are not
        // counted in the next.
        TScriptedPrompts prompts;
        Charger(Ecrire(QStringLiteral("rouge.png"), rouge));
        EXPECT_TRUE(prompts.Asked().isEmpty()) << "an empty editor asks nothing";
        EXPECT_EQ(image.Donnees(), rouge);
    }
    {
        TScriptedPrompts prompts({TPromptResult::No});
        Charger(Ecrire(QStringLiteral("bleu.png"), bleu));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Voulez-vous Changer l'image?"));
        EXPECT_EQ(prompts.Asked()[0].Buttons, pbYesNo);
        // The 1 comes from the first load in this test; the refused one did not add to it.
        EXPECT_EQ(menu.Dialogues, 1) << "No ends before the file dialog";
        EXPECT_EQ(image.Donnees(), rouge);
    }
    {
        TScriptedPrompts prompts({TPromptResult::Yes});
        Charger(Ecrire(QStringLiteral("bleu.png"), bleu));
        EXPECT_EQ(image.Donnees(), bleu);
    }
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

TEST_F(Chargement, OneMebibyteIsAcceptedOneByteMoreIsRefused) {
    // 1048576 is 1024 times 1024. Both files are small valid pictures padded with zeros, so their
    // size is what separates them.
    const QString juste = Ecrire(QStringLiteral("juste.png"), Image("png"), 1048576);
    const QString trop = Ecrire(QStringLiteral("trop.png"), Image("png", Qt::blue), 1048577);
    Charger(juste);
    EXPECT_EQ(image.Donnees().size(), 1048576);
    EXPECT_FALSE(image.IsEmpty());
    // Needed from here on, since the editor now holds a picture and the question will be asked.
    // Answering Yes lets the load go on to the size check.
    TScriptedPrompts prompts({TPromptResult::Yes});
    Charger(trop);
    EXPECT_EQ(erreurs.Montres(),
              QStringList({QStringLiteral("La taille de l'image est supérieure à 1 mega octet")}));
    EXPECT_EQ(image.Donnees().size(), 1048576) << "the picture stays";
}

TEST_F(Chargement, UnreadableFileLeavesThePictureAndIsReported) {
    const QByteArray rouge = Image("png");
    image.SetEditValue(rouge);
    // Two answers, one for each attempt: the first file exists but holds no picture, the second
    // does not exist. Both must get past the question to fail at reading.
    TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::Yes});
    Charger(Ecrire(QStringLiteral("faux.png"), "pas une image"));
    Charger(FDir.filePath(QStringLiteral("absent.png")));
    EXPECT_EQ(erreurs.Montres().size(), 2);
    EXPECT_EQ(image.Donnees(), rouge);
}

TEST_F(Chargement, ReadOnlyEditorRefusesDeleteAndLoad) {
    const QByteArray rouge = Image("png");
    image.SetEditValue(rouge);
    image.SetReadOnly(true);
    // Called directly because a disabled item would ignore the trigger, so the refusal must come
    // from the action itself. These numbers leave out the separators: load is 4 here but item 5 in
    // the menu.
    menu.ActionMenu(3);
    EXPECT_EQ(image.Donnees(), rouge);
    // A Yes and a valid file are ready, so neither the question nor the dialog can be what keeps
    // the red picture in place.
    TScriptedPrompts prompts({TPromptResult::Yes});
    menu.Fichier = Ecrire(QStringLiteral("bleu.png"), Image("png", Qt::blue));
    menu.ActionMenu(4);
    EXPECT_EQ(image.Donnees(), rouge);
}

} // namespace
