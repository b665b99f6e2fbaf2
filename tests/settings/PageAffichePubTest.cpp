// The customer display's playlist page as the settings window makes it: adding files through the
// file chooser, editing an item, reordering by drag and drop and removing, every change written
// to the workstation's playlist file at once.

#include "settings/FicheAffichePub.h"

#include "data/KvSession.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/KvDataFactModule.h"
#include "kit/KvDeferredClick.h"
#include "platform/Registry.h"
#include "platform/editors/Editors.h"
#include "platform/editors/ImageEdit.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "settings/MediaPlayer.h"
#include "tests/settings/EcranPubEssai.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTimeEdit>
#include <gtest/gtest.h>

namespace {

// Builds the page on a temporary registry file and a temporary playlist folder. A test usually
// writes a playlist, calls Page, acts on the controls, then compares three views of the result:
// the list widget, the records in memory and the text of the file.
class PageAffichePub : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the data module is created, so that registry access from its construction on
        // goes to the temporary file.
        TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registry.ini")));
        FModule = std::make_unique<TDatafact>();
        FEssai = std::make_unique<TEcranPubEssai>();
    }
    void TearDown() override {
        // The page goes first, while the data module and the media fakes it works with still
        // exist. The QPointer is null if a test already deleted the window, and deleting null does
        // nothing.
        delete FHote.data();
        FEssai.reset();
        FModule.reset();
        TRegistry::SetStorageFile(QString());
    }

    // Gets the page from the settings dialog's own factory by its identifier. Each call replaces
    // FHote without deleting the former window, so a test that calls it twice must delete the
    // first one itself.
    TFrKvFicheAffichePub *Page() {
        FHote = new QWidget;
        FHote->resize(900, 600);
        auto *p = dynamic_cast<TFrKvFicheAffichePub *>(
            SettingsDialogInfos().execute(FHote, TSD_AFFICHEPUB, 0, TGUID()));
        // ASSERT cannot be used in a function that returns a value, so a null page is reported
        // here and the callers assert on it again.
        EXPECT_NE(p, nullptr);
        if (p)
            p->resize(900, 600);
        FHote->show();
        QCoreApplication::processEvents();
        // Waits until the media player is ready, so that a preview does not depend on how long
        // loading takes.
        EXPECT_TRUE(QTest::qWaitFor([] { return TMediaplayer::EtatVlc() == TEtatVlc::Pret; }, 5000));
        return p;
    }
    QString Fichier(const QString &ANom) { return FEssai->Fichier(ANom); }
    QString Chemin(const QString &ANom) const { return FEssai->Dossier.filePath(ANom); }
    // A playlist of images named after the letters.
    void Playlist(const QStringList &ANoms) {
        for (const QString &n : ANoms)
            TMediaplayer::AddMediarec({n, Fichier(n + QStringLiteral(".png")), QStringLiteral("Image"),
                                       DateTime::EncodeTime(0, 0, 5)});
        // Saved to disk as well, since the tests compare the file with the page.
        TMediaplayer::SaveMdediaPub();
    }
    static QString Ini() { return TEcranPubEssai::Ini(); }
    // Lists the section names in file order straight from the text, so the order is checked
    // without relying on the class that wrote it.
    QStringList SectionsIni() {
        QStringList r;
        // Lines end with "\r\n" and the multiline "$" stands before "\n", so the optional "\r" has
        // to be matched outside the capture: "[A]\r" gives "A".
        const QRegularExpression section(QStringLiteral("^\\[(.*)\\]\\r?$"),
                                         QRegularExpression::MultilineOption);
        for (auto it = section.globalMatch(Ini()); it.hasNext();)
            r << it.next().captured(1);
        return r;
    }
    static QStringList Liste(const TFrKvFicheAffichePub *p) {
        QStringList r;
        for (int i = 0; i < p->ListeEcranPub()->count(); ++i)
            r << p->ListeEcranPub()->item(i)->text();
        return r;
    }
    void Ajouter(TFrKvFicheAffichePub *p, const QStringList &AFichiers) {
        TScriptedPrompts prompts({TPromptResult::OK});
        // The chosen files are queued before the click, because the click itself opens the file
        // chooser.
        prompts.AddFichiers(AFichiers);
        p->BtAjouter()->click();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::OpenFiles);
        EXPECT_EQ(prompts.Asked()[0].Caption, QStringLiteral("Choisir les fichiers medias"));
    }

    // A folder apart from the one that holds the playlist and media, which belongs to FEssai.
    QTemporaryDir FDir; // the registry
    std::unique_ptr<TDatafact> FModule;
    std::unique_ptr<TEcranPubEssai> FEssai;
    QPointer<QWidget> FHote;
};

// An item is named after its file's base name in capitals, so promo.mp4 and promo.jpg are both
// PROMO. The second replaces the first in place, turning a video into an image, while JINGLE is
// appended and selected.
TEST_F(PageAffichePub, AddingFilesGivesOneItemPerBaseName) {
    TFrKvFicheAffichePub *p = Page();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetTitleNode(), QStringLiteral("Écran d'affichage publicitaire"));
    Ajouter(p, {Fichier(QStringLiteral("promo.mp4"))});
    EXPECT_EQ(Liste(p), QStringList({"PROMO"}));
    EXPECT_EQ(p->ListeEcranPub()->currentRow(), 0);
    EXPECT_EQ(p->Typefichier()->Text(), QStringLiteral("Vidéo"));
    EXPECT_EQ(p->TimeImage()->time(), QTime(0, 0, 10));
    EXPECT_EQ(Ini(), QStringLiteral("[PROMO]\r\nFichier=%1\r\nType=Vidéo\r\nIntervalle=00:00:10\r\n")
                         .arg(Chemin(QStringLiteral("promo.mp4"))));
    // The change is already in the file, so the page does not report itself as modified.
    EXPECT_FALSE(p->ModifiedByUser());

    // The picture of the same base name replaces the item; two files at once keep their order.
    Ajouter(p, {Fichier(QStringLiteral("promo.jpg")), Fichier(QStringLiteral("jingle.ogg"))});
    EXPECT_EQ(Liste(p), QStringList({"PROMO", "JINGLE"}));
    EXPECT_EQ(p->ListeEcranPub()->currentRow(), 1);
    EXPECT_EQ(SectionsIni(), QStringList({"PROMO", "JINGLE"}));
    EXPECT_EQ(TMediaplayer::Medias()[0].typeMedia, QStringLiteral("Image"));
    EXPECT_EQ(TMediaplayer::Medias()[1].typeMedia, QStringLiteral("Audio"));
}

TEST_F(PageAffichePub, ExtensionGivesTheType) {
    struct Cas {
        const char *Fichier;
        // Position of the type: 0 image, 1 video, 2 audio, and 3 when the extension is not known
        // or there is none, as for "sans". Capitals make no difference: a.JPEG gives 0.
        int Type;
    };
    const Cas cas[] = {{"a.JPEG", 0}, {"b.webp", 0}, {"c.svg", 0}, {"d.MKV", 1}, {"e.webm", 1},
                       {"f.flac", 2}, {"g.m4a", 2},  {"h.txt", 3}, {"sans", 3}};
    for (const Cas &c : cas)
        EXPECT_EQ(TFrKvFicheAffichePub::TypeParExtension(QLatin1String(c.Fichier)), c.Type) << c.Fichier;

    TFrKvFicheAffichePub *p = Page();
    ASSERT_NE(p, nullptr);
    Ajouter(p, {Fichier(QStringLiteral("notes.txt"))});
    // An unknown extension does not refuse the file: the item is added with no type chosen, and
    // the file gets the key with an empty value.
    EXPECT_EQ(p->Typefichier()->ItemIndex(), -1);
    ASSERT_EQ(TMediaplayer::Medias().size(), 1);
    EXPECT_TRUE(TMediaplayer::Medias()[0].typeMedia.isEmpty());
    EXPECT_TRUE(Ini().contains(QLatin1String("Type=\r\n")));
}

TEST_F(PageAffichePub, ChoosingAnItemLoadsAndPreviewsIt) {
    // The type is stored as "image" in small letters on purpose: the editor must still find its
    // "Image" entry and the preview must still show the picture.
    TMediaplayer::AddMediarec({QStringLiteral("IMG"), Fichier(QStringLiteral("img.png")),
                               QStringLiteral("image"), DateTime::EncodeTime(0, 1, 0)});
    TMediaplayer::AddMediarec({QStringLiteral("CLIP"), Fichier(QStringLiteral("clip.mp4")),
                               QStringLiteral("Vidéo"), DateTime::EncodeTime(0, 0, 10)});
    TMediaplayer::SaveMdediaPub();
    TFrKvFicheAffichePub *p = Page();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Liste(p), QStringList({"IMG", "CLIP"}));

    p->ListeEcranPub()->setCurrentRow(0);
    EXPECT_EQ(p->FocusedSection(), QStringLiteral("IMG"));
    EXPECT_EQ(p->PathFile()->text(), Chemin(QStringLiteral("img.png")));
    EXPECT_EQ(p->Typefichier()->Text(), QStringLiteral("Image"));
    EXPECT_EQ(p->TimeImage()->time(), QTime(0, 1, 0));
    EXPECT_EQ(p->itmMedia()->Control(), p->Image());
    EXPECT_FALSE(p->Image()->IsEmpty());
    // Filling the editors from the chosen item must not count as a change by the user.
    EXPECT_FALSE(p->ModifiedByUser());

    p->ListeEcranPub()->setCurrentRow(1);
    EXPECT_EQ(p->itmMedia()->Control(), p->Frame());
    EXPECT_FALSE(p->Image()->isVisible());
    ASSERT_NE(FEssai->Lecteur, nullptr);
    // One play in all: choosing the picture started none, and choosing the video started one, in
    // the page's own frame.
    EXPECT_EQ(FEssai->Lecteur->Appels.filter(QStringLiteral("Jouer")),
              QStringList({QStringLiteral("Jouer %1 Frame").arg(Chemin(QStringLiteral("clip.mp4")))}));
}

// Setting the time is enough to write it, with no further action. The middle item is used so that
// a section removed and appended again would show as A, C, B, and A is read back to see that its 5
// seconds are untouched.
TEST_F(PageAffichePub, TimeChangeIsWrittenInPlace) {
    Playlist({"A", "B", "C"});
    TFrKvFicheAffichePub *p = Page();
    ASSERT_NE(p, nullptr);
    p->ListeEcranPub()->setCurrentRow(1);
    p->TimeImage()->setTime(QTime(0, 0, 20));
    EXPECT_EQ(SectionsIni(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(TMediaplayer::LireSection(QStringLiteral("B")).imtime, DateTime::EncodeTime(0, 0, 20));
    EXPECT_EQ(TMediaplayer::LireSection(QStringLiteral("A")).imtime, DateTime::EncodeTime(0, 0, 5));
    EXPECT_EQ(Liste(p), QStringList({"A", "B", "C"}));
}

// Dropped items end up as if moved one by one, the last selected first. For {0, 1} onto row 3,
// moving B gives A C D B E, then moving A gives C D B A E, so a pair moved down comes out
// reversed. For {3, 4} onto row 0, E then D go to the top and keep their order.
TEST_F(PageAffichePub, DraggingReorders) {
    struct Cas {
        QList<int> Glisses;
        int Cible;
        QStringList Attendu;
    };
    const Cas cas[] = {
        {{3, 4}, 0, {"D", "E", "A", "B", "C"}},
        {{0, 1}, 3, {"C", "D", "B", "A", "E"}},
        {{2}, 2, {"A", "B", "C", "D", "E"}},
    };
    for (const Cas &c : cas) {
        // The records are static. Without this, the names of the previous case would be replaced
        // in place and keep its order, D E A B C, instead of starting from A to E.
        TMediaplayer::Medias().clear();
        Playlist({"A", "B", "C", "D", "E"});
        TFrKvFicheAffichePub *p = Page();
        ASSERT_NE(p, nullptr);
        QListWidget *l = p->ListeEcranPub();
        l->clearSelection();
        for (int g : c.Glisses)
            l->item(g)->setSelected(true);
        // Starting the drag comes first: it sets up the drag object holding the selected items,
        // whose number is checked next.
        ASSERT_TRUE(p->ListeEcranPubStartDrag());
        EXPECT_EQ(p->DragObject()->Items().size(), c.Glisses.size());
        const QPoint cible = l->visualItemRect(l->item(c.Cible)).center();
        EXPECT_TRUE(p->ListeEcranPubDragOver(cible));
        // A point near the bottom of the list lies below the five rows, over no item, and is
        // refused as a target.
        EXPECT_FALSE(p->ListeEcranPubDragOver(QPoint(5, l->viewport()->height() - 2)));
        p->ListeEcranPubDragDrop(cible);
        EXPECT_EQ(Liste(p), c.Attendu);
        EXPECT_EQ(SectionsIni(), c.Attendu);
        // Dropping an item on itself moves nothing, so the current row is not checked for that
        // case.
        if (c.Attendu != QStringList({"A", "B", "C", "D", "E"})) {
            EXPECT_EQ(l->currentRow(), c.Cible);
        }
        EXPECT_FALSE(p->ModifiedByUser());
        // Removes this case's window before Page makes the next one and takes over FHote.
        delete FHote.data();
    }
}

// Follows the removal through a refusal, a removal in the middle, and the last items. The answer
// No must leave the file as it was.
TEST_F(PageAffichePub, RemovingAnItem) {
    Playlist({"A", "B", "C"});
    TFrKvFicheAffichePub *p = Page();
    ASSERT_NE(p, nullptr);
    p->ListeEcranPub()->setCurrentRow(1);
    {
        TScriptedPrompts prompts({TPromptResult::No});
        p->btSupprimer()->click();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
        EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Voulez-vous retirer l'élément B de la liste?"));
    }
    EXPECT_EQ(SectionsIni(), QStringList({"A", "B", "C"}));
    {
        TScriptedPrompts prompts({TPromptResult::Yes});
        p->btSupprimer()->click();
    }
    EXPECT_EQ(Liste(p), QStringList({"A", "C"}));
    EXPECT_EQ(SectionsIni(), QStringList({"A", "C"}));
    // The same position is selected, and the editors show it.
    EXPECT_EQ(p->ListeEcranPub()->currentRow(), 1);
    EXPECT_EQ(p->PathFile()->text(), Chemin(QStringLiteral("C.png")));
    {
        // Each removal asks for its own confirmation, so two answers are queued. The first click
        // removes C; the second works because A is then selected without any action by the test.
        TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::Yes});
        p->btSupprimer()->click();
        p->btSupprimer()->click();
    }
    EXPECT_TRUE(Liste(p).isEmpty());
    // With no item left the file has no text, and the editors go back to their blank state instead
    // of still showing A.
    EXPECT_EQ(Ini(), QString());
    EXPECT_TRUE(p->PathFile()->text().isEmpty());
    EXPECT_EQ(p->Typefichier()->ItemIndex(), -1);
    EXPECT_EQ(p->TimeImage()->time(), QTime(0, 0, 0));
}

} // namespace
