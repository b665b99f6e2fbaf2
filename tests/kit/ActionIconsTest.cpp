/*
 * Checks action icons by painting them and looking at the pixels. Image turns a name into a
 * picture of known size and format, so that two names can be compared with a plain ==.
 * LireCatalogue reads the embedded JSON catalogue into distinct names and a map from image index
 * to name, and the catalogue-wide tests walk these. The remaining tests use fixed names for
 * spelling, modifiers, blank input, the dark skin and high-density screens.
 */
#include "kit/ActionIcons.h"
#include "platform/JsonFull.h"

#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <gtest/gtest.h>

extern "C" int velmor_resources_present();

namespace {

// The conversion to ARGB32 matters to the comparisons: QImage's == also looks at the format, and
// qAlpha in PixelsVisibles needs an alpha channel.
QImage Image(const QString &nom, bool sombre = false, int taille = 32) {
    return IconeAction(nom, sombre)
        .pixmap(QSize(taille, taille))
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// Counts pixels whose alpha is above 64 out of 255, so faint edges from smoothing do not count as
// painted.
int PixelsVisibles(const QImage &image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 64 ? 1 : 0;
    return n;
}

// The icon names and image indexes of the catalogue the program embeds.
struct TCatalogue {
    QStringList noms;
    // The name may be empty: an index whose action has no icon is kept, because the index test
    // expects a null icon for it.
    QHash<int, QString> images;
};

TCatalogue LireCatalogue() {
    // Called before the ":/" path is opened; its result is not used.
    velmor_resources_present();
    QFile file(QStringLiteral(":/actions/CATALOGUE_ACTIONS.json"));
    // An ASSERT cannot be used here because the function returns a value. After a failed open the
    // parsing still runs, on no data.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const TJsonValue racine = Json::ParseUtf8(file.readAll());
    TCatalogue c;
    QSet<QString> vus;
    for (auto it = racine["actions"].begin(); it != racine["actions"].end(); ++it) {
        const QString nom = Json::GetString(it.value(), QStringLiteral("icone"));
        // A missing "image" becomes -1, which the test for image >= 0 below leaves out of the map.
        const int image = Json::GetInt(it.value(), QStringLiteral("image"), -1);
        // The first action holding an index gives it its name; later actions with the same index
        // do not replace it.
        if (image >= 0 && !c.images.contains(image))
            c.images.insert(image, nom);
        if (!nom.isEmpty() && !vus.contains(nom)) {
            vus.insert(nom);
            c.noms << nom;
        }
    }
    return c;
}

TEST(ActionIconsTest, EveryCatalogueNameIsPaintedAtEverySize) {
    const TCatalogue catalogue = LireCatalogue();
    ASSERT_FALSE(catalogue.noms.isEmpty());
    for (const QString &nom : catalogue.noms) {
        SCOPED_TRACE(nom.toStdString());
        const QIcon icone = IconeAction(nom);
        ASSERT_FALSE(icone.isNull());
        for (int taille : {16, 20, 24, 32, 48})
            EXPECT_TRUE(icone.availableSizes().contains(QSize(taille, taille))) << taille;
        // a real glyph covers a fair part of the square, not a few stray pixels
        EXPECT_GT(PixelsVisibles(Image(nom)), 32 * 32 / 8);
    }
}

TEST(ActionIconsTest, ImageIndexGivesTheIconOfItsAction) {
    EXPECT_EQ(Image(QStringLiteral("doc_vente+liste")),
              IconeImage(386).pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32));
    const TCatalogue catalogue = LireCatalogue();
    for (auto it = catalogue.images.cbegin(); it != catalogue.images.cend(); ++it) {
        SCOPED_TRACE(it.key());
        // Works in both directions: a named index must give an icon, and an index with an empty
        // name must give none.
        EXPECT_EQ(IconeImage(it.key()).isNull(), it.value().isEmpty());
    }
}

TEST(ActionIconsTest, NoIconForNoName) {
    EXPECT_TRUE(IconeAction(QString()).isNull());
    EXPECT_TRUE(IconeAction(QStringLiteral("  ")).isNull());
    EXPECT_TRUE(IconeImage(-1).isNull());
    EXPECT_TRUE(IconeImage(100000).isNull());
}

struct TPaire {
    const char *a;
    const char *b;
    bool egales;
};

// GoogleTest finds this function through the type's namespace and prints the pair in failure
// messages instead of raw bytes.
void PrintTo(const TPaire &p, std::ostream *os) {
    *os << p.a << (p.egales ? " == " : " != ") << p.b;
}

class ActionIconsPairTest : public ::testing::TestWithParam<TPaire> {};

TEST_P(ActionIconsPairTest, ComparesPixels) {
    const TPaire p = GetParam();
    const QImage a = Image(QString::fromUtf8(p.a)), b = Image(QString::fromUtf8(p.b));
    // One check serves both kinds of pair: it fails when equal pictures were expected to differ
    // and when different ones were expected to match.
    EXPECT_EQ(a == b, p.egales);
}

INSTANTIATE_TEST_SUITE_P(
    Noms, ActionIconsPairTest,
    ::testing::Values(
        // a modifier adds its badge
        TPaire{"client", "client+ajout", false}, TPaire{"doc_vente", "doc_vente+liste", false},
        TPaire{"compta", "compta+balance", false}, TPaire{"document", "document+supprimer", false},
        // an unknown modifier still marks the icon (a dot)
        TPaire{"client", "client+inconnu", false},
        // areas tell apart the same shape
        TPaire{"doc_vente+liste", "doc_achat+liste", false}, TPaire{"client", "fournisseur", false},
        // a compound modifier reads word by word
        TPaire{"echeancier+client", "echeancier+client_ajout", false},
        // names are read without regard to case or blanks
        TPaire{"Client+Ajout", "client+ajout", true}, TPaire{" client + ajout ", "client+ajout", true},
        // an unknown word is a tile with its first letter
        TPaire{"zorglub", "zebre", true}, TPaire{"zorglub", "arbre", false}));

TEST(ActionIconsTest, DarkSkinIsPaintedApart) {
    for (const char *nom : {"client", "compta+balance", "fenetre+cascade", "zorglub"}) {
        SCOPED_TRACE(nom);
        EXPECT_NE(Image(QString::fromUtf8(nom)), Image(QString::fromUtf8(nom), true));
    }
}

TEST(ActionIconsTest, HighDensityScreensGetTheDoubleSize) {
    // 16 logical pixels at a ratio of 2.0 make 32 device pixels, and QPixmap::size() counts device
    // pixels.
    const QPixmap pixmap = IconeAction(QStringLiteral("client+ajout")).pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
}

} // namespace
