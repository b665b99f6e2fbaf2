/*
 * Registers page classes in a TSettingsDialogInfos under a kind and optional sub-kinds, then
 * checks lookup, page creation, duplicate refusal and cleanup after a failure. The test pages
 * report their construction and destruction through one global counter object, so a test that
 * reads the counts resets it first.
 */
#include "framework/SettingsDialogInfos.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

namespace {

struct TPageCompteurs {
    int Crees = 0;
    int Detruits = 0;
    bool EchecCreateFrame = false;
};
TPageCompteurs compteurs;

class TParamsPage : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

// A settings page: records the parameters it had when its second construction step ran.
class TPageTest : public TFrBaseFiche {
public:
    explicit TPageTest(QWidget *aOwner) : TFrBaseFiche(aOwner, InfoParamsClassOf<TParamsPage>()) {
        ++compteurs.Crees;
    }
    ~TPageTest() override { ++compteurs.Detruits; }
    void Actualiser(const TGUID &) override {}
    void TypeXChange() override { ++FTypeXChanges; }
    // Throws on demand before the base step. Otherwise it records the parameters after that step,
    // with -1 standing for an absent TypeX.
    void CreateFrame() override {
        if (compteurs.EchecCreateFrame)
            throw Exception(QStringLiteral("échec de la page"));
        TFrBaseFiche::CreateFrame();
        FIdCree = InfoParams()->Id();
        FTypeCree = InfoParams()->TypeX().value_or(-1);
    }
    TGUID FIdCree;
    int FTypeCree = -1;
    int FTypeXChanges = 0;
};
// Behaves like its base; being a distinct type, it lets a test tell which registration produced a
// page.
class TAutrePage : public TPageTest {
public:
    using TPageTest::TPageTest;
};

// The fallback text makes a missing exception show up as an ordinary string mismatch. Exceptions
// of other types pass through.
QString Message(const std::function<void()> &f) {
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<aucune exception>");
}

const TGUID kId = TextToGuid(QStringLiteral("{77777777-0000-4000-8000-000000000001}"));

} // namespace

TEST(SettingsDialogInfos, LookupByKindAndSubKind) {
    TSettingsDialogInfos infos;
    infos.AddSetting(PageClasseOf<TPageTest>(), TSD_TAXE);
    infos.AddSetting(PageClasseOf<TAutrePage>(), TSD_DOCUMENT, {1, 2, 29});
    infos.AddSetting(PageClasseOf<TPageTest>(), TSD_COMPTACOMPTES, {0});
    EXPECT_EQ(infos.FindSetting(TSD_TAXE, 0), 0);
    EXPECT_EQ(infos.FindSetting(TSD_TAXE, 1), -1); // a page without sub-kinds serves sub-kind 0 only
    // Each sub-kind takes its own index: TSD_TAXE is 0, then sub-kinds 1, 2 and 29 are 1, 2 and 3,
    // which puts TSD_COMPTACOMPTES at 4.
    EXPECT_EQ(infos.FindSetting(TSD_DOCUMENT, 29), 3);
    EXPECT_EQ(infos.FindSetting(TSD_DOCUMENT, 0), -1);
    EXPECT_EQ(infos.FindSetting(TSD_COMPTACOMPTES, 0), 4);
    EXPECT_EQ(infos.FindSetting(TSD_ARTICLE, 0), -1);

    compteurs = {};
    QWidget hote;
    // An unregistered kind gives null and must not construct a page at all.
    EXPECT_EQ(infos.execute(&hote, TSD_ARTICLE, 0, kId), nullptr);
    EXPECT_EQ(compteurs.Crees, 0);
    TFrBaseFiche *page = infos.execute(&hote, TSD_DOCUMENT, 2, kId);
    ASSERT_NE(dynamic_cast<TAutrePage *>(page), nullptr);
    EXPECT_EQ(page->parentWidget(), &hote);
    EXPECT_EQ(static_cast<TPageTest *>(page)->FIdCree, kId);
    EXPECT_EQ(static_cast<TPageTest *>(page)->FTypeCree, 2);
    EXPECT_EQ(static_cast<TPageTest *>(page)->FTypeXChanges, 1);
}

TEST(SettingsDialogInfos, DuplicatesAreInternalErrorsAndEarlierSubKindsStay) {
    TSettingsDialogInfos infos;
    infos.AddSetting(PageClasseOf<TPageTest>(), TSD_TAXE);
    infos.AddSetting(PageClasseOf<TPageTest>(), TSD_TIERS, {3});
    // Compared verbatim, down to the two spaces before "existe". The class name follows with its
    // namespace, so renaming or moving TAutrePage changes the expected text.
    const QString prefix = QStringLiteral("Erreur interne : Setting dialox box  existe déjà ");
    EXPECT_EQ(Message([&] { infos.AddSetting(PageClasseOf<TAutrePage>(), TSD_TAXE); }),
              prefix + QStringLiteral("(anonymous namespace)::TAutrePage"));
    EXPECT_EQ(Message([&] {
                  infos.AddSetting(PageClasseOf<TAutrePage>(), TSD_TIERS, {1, 2, 3, 4});
              }),
              prefix + QStringLiteral("(anonymous namespace)::TAutrePage :3"));
    // Sub-kinds are added in list order until the clash: 1 and 2 take indexes 2 and 3, 3 throws,
    // and 4 is never reached. That leaves four entries in all.
    EXPECT_EQ(infos.FindSetting(TSD_TIERS, 2), 3);
    EXPECT_EQ(infos.FindSetting(TSD_TIERS, 4), -1);
    EXPECT_EQ(infos.Count(), 4);
}

TEST(SettingsDialogInfos, APageWhoseCreationFailsIsFreed) {
    TSettingsDialogInfos infos;
    infos.AddSetting(PageClasseOf<TPageTest>(), TSD_MAGASIN);
    compteurs = {};
    // Must follow the reset above, which clears this flag too.
    compteurs.EchecCreateFrame = true;
    QWidget hote;
    EXPECT_EQ(Message([&] { infos.execute(&hote, TSD_MAGASIN, 0, kId); }),
              QStringLiteral("échec de la page"));
    EXPECT_EQ(compteurs.Crees, 1);
    // The constructor had already finished when CreateFrame threw, so the page needs an explicit
    // delete. Checking while hote is still alive shows that the parent's own destruction did not
    // do it.
    EXPECT_EQ(compteurs.Detruits, 1);
    EXPECT_TRUE(hote.findChildren<QWidget *>().isEmpty());
    // The counters outlive this test, and a flag left set would make pages created by later tests
    // throw.
    compteurs.EchecCreateFrame = false;
}
