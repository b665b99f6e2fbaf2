// The help launcher over a help folder the tests write: F1 and its modifiers, the one-second
// guard of help requests, the resolution of the page (keyword, contextual control, mapped frame,
// frame class or its nearest ancestor, index), the theme script with its escaping, a folder
// that never lets a page name out, and the notice when the help is not installed.

#include "shell/Aide.h"

#include "framework/FrBaseFiche.h"
#include "platform/prompts/Prompts.h"
#include "platform/theme/Theme.h"
#include "tests/support/Fakes.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

// Frames of their own, at namespace scope so that their class names are plain.
class TFrAideBase : public TFrBaseFiche {
public:
    using TFrBaseFiche::TFrBaseFiche;
    void Actualiser(const TGUID &) override {}
};
// Neither class carries Q_OBJECT, so metaObject()->className() would give the same answer for
// both. The page search is nevertheless expected to tell them apart by name.
class TFrAideDerivee : public TFrAideBase {
public:
    using TFrAideBase::TFrAideBase;
};

namespace {

// Decodes UTF-8, which the accented French texts need; QString::fromLatin1 would turn each
// accented letter into two characters.
QString U(const char *s) {
    return QString::fromUtf8(s);
}

// A label that names its own page.
class TEtiquetteAide : public QLabel, public IAideContextuelle {
public:
    QString page;
    QString PageAide(const QPoint &) const override { return page; }
};

// Replaces what the launcher takes from outside (clock, browser, pointer, control under it, active
// window) by members that a test sets. The callbacks read them at each call, so changing a member
// takes effect at once.
class AideTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dossier.isValid());
        // Only the path is given and the Aide folder is not created here; Page and Classes create
        // it when needed. A test that calls neither runs without any help installed.
        aide = std::make_unique<TVelmorAide>(dossier.filePath(QStringLiteral("Aide")));
        aide->SetHorloge([this] { return maintenant; });
        // Stands where the browser would be started. Paths are recorded relative to the help
        // folder, so expected values do not depend on the temporary directory, and true reports a
        // successful opening.
        aide->SetOuvrir([this](const QString &f) {
            ouvertes << QDir(aide->Dossier()).relativeFilePath(f);
            return true;
        });
        aide->SetPointeur([] { return QPoint(10, 10); });
        aide->SetControleEn([this](const QPoint &) { return sousPointeur; });
        aide->SetFenetreActive([this] { return active; });
    }
    // Writes a minimal page, since the launcher cares about the file's existence and not its
    // content. The function returns void because ASSERT_TRUE needs that.
    void Page(const QString &ANom) {
        const QString f = dossier.filePath(QStringLiteral("Aide/") + ANom + QStringLiteral(".html"));
        QDir().mkpath(QFileInfo(f).path());
        QFile p(f);
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
        p.write("<html></html>");
    }
    // Opening with WriteOnly truncates the file, so each call replaces the whole mapping of frame
    // classes to pages.
    void Classes(const char *AContenu) {
        QDir().mkpath(dossier.filePath(QStringLiteral("Aide/parametres")));
        QFile f(dossier.filePath(QStringLiteral("Aide/parametres/classes.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AContenu);
    }
    // Returns what the launcher answers for the key press: true when it consumed it, false when
    // the key is left to the application.
    bool F1(Qt::KeyboardModifiers AModificateurs, bool ARepetition) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_F1, AModificateurs, QString(), ARepetition);
        return aide->MessageApplication(nullptr, &e);
    }

    QTemporaryDir dossier;
    std::unique_ptr<TVelmorAide> aide;
    // Time in milliseconds, moved by hand, so the one-second guard is checked to the millisecond
    // without waiting.
    qint64 maintenant = 100000;
    QStringList ouvertes;
    QWidget *sousPointeur = nullptr;
    QWidget *active = nullptr;
};

TEST(AideTheme, NamesAreScriptStringsAndColoursLowerCaseHex) {
    const struct {
        const char *texte, *script;
    } chaines[] = {
        {"Bleu", "\"Bleu\""},
        {"Ciel \"clair\"", "\"Ciel \\\"clair\\\"\""},
        {"C:\\skins\\x", "\"C:\\\\skins\\\\x\""},
        {"Été", "\"\\u00c9t\\u00e9\""},
        {"", "\"\""},
    };
    for (const auto &c : chaines)
        EXPECT_EQ(ChaineScript(U(c.texte)), QString::fromLatin1(c.script)) << c.texte;
    EXPECT_EQ(CouleurScript(QColor(0x2E, 0x7D, 0xA0)), QStringLiteral("#2e7da0"));

    // Five different colours, so that a swap in the "defaut" line would show: Control goes to
    // fond, Content to surface, ContentText to texte, Selection to accent and Header to entete.
    TSkinDefaultColors d;
    d.Control = QColor(1, 2, 3);
    d.Content = QColor(255, 255, 255);
    d.ContentText = QColor(0x20, 0x20, 0x20);
    d.Selection = QColor(0xAB, 0xCD, 0xEF);
    d.Header = QColor(0, 0, 0);
    // The skin, the palette and a colour name each hold a character that needs escaping. Colour
    // lines keep the order given, with a comma between them and none after the last, as the
    // expected text shows.
    const QString t =
        TexteTheme(U("Mon \"skin\""), U("Défaut\\1"),
                   {{U("Fond"), QColor(0x10, 0x20, 0x30)}, {U("Bord\"x"), QColor(0xFF, 0, 0)}}, d);
    EXPECT_EQ(t, QStringLiteral("// Theme de VELMOR7, ecrit a l'appel de l'aide (unite Velmor.Aide)\r\n"
                                "window.VL7_THEME = {\r\n"
                                "  skin: \"Mon \\\"skin\\\"\", palette: \"D\\u00e9faut\\\\1\",\r\n"
                                "  couleurs: {\r\n"
                                "    \"Fond\": \"#102030\",\r\n"
                                "    \"Bord\\\"x\": \"#ff0000\"\r\n"
                                "  },\r\n"
                                "  defaut: { fond: \"#010203\", surface: \"#ffffff\", texte: \"#202020\", "
                                "accent: \"#abcdef\", entete: \"#000000\" }\r\n"
                                "};\r\n"));
    EXPECT_TRUE(TexteTheme(QString(), QString(), {}, d).contains(QStringLiteral("  couleurs: {\r\n  },\r\n")))
        << "no skin: no colour line";
}

TEST_F(AideTest, PageNamesNeverLeaveTheHelpFolder) {
    // No page has been written yet, so FichierPage only builds the path and does not look for the
    // file. The dot inside "vente.documents" is kept and .html is added after it.
    EXPECT_EQ(aide->FichierPage(QStringLiteral("actions/vente.documents")),
              QDir(aide->Dossier()).filePath(QStringLiteral("actions/vente.documents.html")));
    // A backslash is accepted as a separator and becomes a slash.
    EXPECT_EQ(aide->FichierPage(QStringLiteral("fenetres\\TFrKvAccueil")),
              QDir(aide->Dossier()).filePath(QStringLiteral("fenetres/TFrKvAccueil.html")));
    // An empty result means refused. The cases cover parent steps at the start and in the middle,
    // absolute paths with a slash or a drive, an empty segment, a "." segment and an empty name.
    for (const char *nom :
         {"../secret", "actions/../../x", "/etc/passwd", "actions//x", "./index", "C:/x", ""})
        EXPECT_TRUE(aide->FichierPage(QString::fromLatin1(nom)).isEmpty()) << nom;
    Page(QStringLiteral("index"));
    aide->OuvrirPageAide(QStringLiteral("actions/../../index"));
    EXPECT_EQ(ouvertes, QStringList{QStringLiteral("index.html")}) << "a refused name opens the index";
}

TEST_F(AideTest, F1OpensOncePerPressAndNeverWithShiftOrCtrl) {
    Page(QStringLiteral("index"));
    // Consuming the key and opening a page are separate answers: a repeated press is consumed so
    // that holding F1 does nothing more, while Shift and Ctrl leave the key to others.
    const struct {
        const char *nom;
        Qt::KeyboardModifiers modificateurs;
        bool repetition, consomme;
        int ouvertes;
    } cas[] = {
        {"plain", Qt::NoModifier, false, true, 1},     {"auto_repeat", Qt::NoModifier, true, true, 0},
        {"shift", Qt::ShiftModifier, false, false, 0}, {"ctrl", Qt::ControlModifier, false, false, 0},
        {"alt", Qt::AltModifier, false, true, 1},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        // The list is cleared for each case but the clock stands still. "plain" and "alt" both
        // open a page at the same instant, so F1 presses are not held back by the one-second guard
        // of DemandeAide.
        ouvertes.clear();
        EXPECT_EQ(F1(c.modificateurs, c.repetition), c.consomme);
        EXPECT_EQ(ouvertes.size(), c.ouvertes);
    }
    QKeyEvent autre(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    EXPECT_FALSE(aide->MessageApplication(nullptr, &autre));
}

TEST_F(AideTest, RequestsWithinASecondOfTheLastOpeningAreIgnored) {
    Page(QStringLiteral("index"));
    Page(QStringLiteral("actions/vente.documents"));
    EXPECT_TRUE(aide->DemandeAide(257, QStringLiteral("vente.documents")));
    // At 999 ms the request is dropped but still answered with true, so the caller takes it as
    // handled.
    maintenant += 999;
    EXPECT_TRUE(aide->DemandeAide(0, QString()));
    EXPECT_EQ(ouvertes, QStringList{QStringLiteral("actions/vente.documents.html")});
    // Now exactly 1000 ms after the first opening, and the request passes. The one ignored at 999
    // ms did not restart the delay, otherwise this would be dropped too.
    maintenant += 1;
    aide->DemandeAide(258, QStringLiteral("achat.documents"));
    EXPECT_EQ(ouvertes.value(1), QStringLiteral("index.html")) << "a keyword without its page: the index";
    maintenant += 5000;
    // The clock is well past the delay, so it is the command number that keeps these two from
    // opening anything. They are reported as handled all the same.
    EXPECT_TRUE(aide->DemandeAide(2, QStringLiteral("vente.documents")));
    EXPECT_TRUE(aide->DemandeAide(13, QStringLiteral("vente.documents")));
    EXPECT_EQ(ouvertes.size(), 2) << "commands 2 and 13 open nothing";
}

TEST_F(AideTest, ThePageFollowsTheControlThenTheMappedFrameThenTheFrameClasses) {
    Page(QStringLiteral("index"));
    Page(QStringLiteral("fenetres/TFrAideBase"));
    QWidget fenetre;
    auto *disposition = new QVBoxLayout(&fenetre);
    auto *cadre = new TFrAideDerivee(&fenetre);
    auto *etiquette = new TEtiquetteAide;
    disposition->addWidget(cadre);
    disposition->addWidget(etiquette);
    // The window must be shown, because visibility of the frame plays a part in the search further
    // down.
    fenetre.show();
    active = &fenetre;
    sousPointeur = etiquette;

    EXPECT_EQ(aide->ChercherPage(), QStringLiteral("fenetres/TFrAideBase"))
        << "the nearest ancestor with a page";
    // The chain runs from the object's own class upwards and stops before the class named as the
    // limit, so TFrBaseFiche is not in the list.
    EXPECT_EQ(ChaineClasses(cadre, QStringLiteral("TFrBaseFiche")),
              (QStringList{QStringLiteral("TFrAideDerivee"), QStringLiteral("TFrAideBase")}));

    // The value names a page in the parametres folder: "reglages" stands for parametres/reglages.
    // Until that file exists the mapping is passed over and the class page still answers.
    Classes("[Classes]\r\nTFrAideDerivee=reglages\r\n");
    EXPECT_EQ(aide->ChercherPage(), QStringLiteral("fenetres/TFrAideBase")) << "a mapped page without file";
    Page(QStringLiteral("parametres/reglages"));
    EXPECT_EQ(aide->ChercherPage(), QStringLiteral("parametres/reglages"));
    // Hiding the frame takes the mapped page out of the running, while the page found through the
    // ancestor class is still the answer.
    cadre->hide();
    EXPECT_EQ(aide->ChercherPage(), QStringLiteral("fenetres/TFrAideBase"))
        << "a hidden frame is not searched";

    etiquette->page = QStringLiteral("actions/stock.etat");
    EXPECT_EQ(aide->ChercherPage(), QStringLiteral("fenetres/TFrAideBase"))
        << "the control's page has no file";
    // Once its file exists, the page of the control under the pointer comes before the mapped one,
    // which is also on disk.
    Page(QStringLiteral("actions/stock.etat"));
    EXPECT_EQ(aide->ChercherPage(), QStringLiteral("actions/stock.etat"));
    EXPECT_EQ(aide->ChercherPage(QStringLiteral("index")), QStringLiteral("index"))
        << "a given page comes first";

    Page(QStringLiteral("fenetres/TFrAideDerivee"));
    etiquette->page.clear();
    cadre->show();
    // The mapped page would win over any class page, so its file is removed. With the control's
    // page cleared too, the frame's own class page now comes before that of its ancestor.
    QFile::remove(dossier.filePath(QStringLiteral("Aide/parametres/reglages.html")));
    EXPECT_EQ(aide->ChercherPage(), QStringLiteral("fenetres/TFrAideDerivee"));
    // With neither an active window nor a control the search returns an empty name, and it is
    // AfficherAide that turns this into the index. The single entry in ouvertes also shows that
    // ChercherPage opens nothing itself.
    active = nullptr;
    sousPointeur = nullptr;
    EXPECT_TRUE(aide->ChercherPage().isEmpty());
    aide->AfficherAide();
    EXPECT_EQ(ouvertes, QStringList{QStringLiteral("index.html")});
}

TEST_F(AideTest, TheThemeIsWrittenBesideThePagesAndItsFailureStopsNothing) {
    Page(QStringLiteral("index"));
    aide->OuvrirPageAide();
    ASSERT_EQ(ouvertes, QStringList{QStringLiteral("index.html")});
    QFile theme(dossier.filePath(QStringLiteral("Aide/theme.js")));
    ASSERT_TRUE(theme.open(QIODevice::ReadOnly));
    const QByteArray texte = theme.readAll();
    EXPECT_TRUE(texte.startsWith("// Theme de VELMOR7")) << texte.constData();
    // The skin name is compared in its escaped form, since the name of the current skin may
    // contain characters that the script writes differently.
    EXPECT_TRUE(texte.contains(QByteArray("skin: ") + ChaineScript(Theme::SkinName()).toLatin1()));
    theme.close();

    // a folder where the script should be: the page opens all the same, the failure is logged
    ASSERT_TRUE(theme.remove());
    // A directory of the same name makes writing the script fail whatever the user's file
    // permissions. The earlier file has to be removed first, or mkpath could not create it.
    ASSERT_TRUE(QDir().mkpath(theme.fileName()));
    // Both recorders must exist before the call: one collects the logged report, the other shows
    // that the user was not disturbed by a prompt.
    TErreursEnregistrees erreurs;
    TScriptedPrompts prompts;
    aide->OuvrirPageAide(QStringLiteral("actions/absente"));
    EXPECT_EQ(ouvertes.value(1), QStringLiteral("index.html"));
    ASSERT_EQ(erreurs.Rapports.size(), 1);
    EXPECT_EQ(erreurs.Rapports.first().Contexte, U("Aide : thème des pages"));
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

TEST_F(AideTest, WithoutTheHelpFolderTheUserIsTold) {
    TScriptedPrompts prompts;
    // The Aide folder does not exist here, so the user gets the expected path in native form and
    // nothing is opened. No theme script is written either.
    aide->AfficherAide(QStringLiteral("actions/vente.documents"));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked().first().Kind, TPromptKind::Information);
    EXPECT_EQ(prompts.Asked().first().Text, U("L'aide de VELMOR7 n'est pas installée.\nDossier attendu : ") +
                                                QDir::toNativeSeparators(aide->Dossier()));
    EXPECT_TRUE(ouvertes.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dossier.filePath(QStringLiteral("Aide/theme.js"))));

    // a browser that cannot open the page is no silent failure
    Page(QStringLiteral("index"));
    // The index now exists, so the launcher gets as far as the opening callback, whose false has
    // to become an error prompt. That makes two prompts in all, after the earlier notice.
    aide->SetOuvrir([](const QString &) { return false; });
    aide->OuvrirPageAide();
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked().last().Kind, TPromptKind::Error);
}

} // namespace
