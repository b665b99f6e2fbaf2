/*
 * Checks how a parameters object turns group rights, accounting period and frame state into yes or
 * no answers. The fixture fills a fake group with rights keyed by the text of a category or
 * period, makes it the session's group, and registers lambdas that answer for the current period,
 * the store and closed exercises. The tests set a category, period or frame on a small document
 * subclass and read the answers back. Group and session callbacks live outside the fixture object,
 * so set-up installs both and tear-down clears both.
 */
#include "framework/InfoParams.h"

#include "data/KvGroupRights.h"
#include "tests/support/FakeGroupRights.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// In the cases below Attrib 0 hides a category, 8 shows it without permitting changes, 1 shows it
// and permits adding, and 7 permits add, modify and delete. One flag drives all seven extra rights
// together.
TAccessCompe Rights(uint8_t attrib, bool extras) {
    TAccessCompe a;
    a.Attrib = attrib;
    a.AffMarge = a.Transfert = a.ModifPrix = a.Modiftarif = a.DepassCredit = a.ModifTotaux = a.AffPrixAchat =
        extras;
    return a;
}

// Document parameters: rights of document categories, new-document flag.
class DocParams : public TCustomInfoParams {
public:
    explicit DocParams(IInfoParamsFrame *f = nullptr) : TCustomInfoParams(f) {
        // Needed for category rights: a plain TCustomInfoParams, which sets no kind, stays at
        // Attrib 7 even with readOnlyCat.
        FCompoType = TCT_DOCUMENT;
        FindexAccList = TSTRL_ETAT;
    }
    bool GetIsNewDoc() const override { return newDoc; }
    // The cast gives null for parameters of another class, so those never compare equal; between
    // two DocParams the Id alone decides, whatever their category or period.
    bool Compare(const TCustomInfoParams &info) const override {
        auto *other = dynamic_cast<const DocParams *>(&info);
        return other && other->Id() == Id();
    }
    bool newDoc = false;
};

// isEmpty and IsError answer the opposite of what parameters without a frame give (true and
// false), so a test can tell that the answer came from the frame.
class Frame : public IInfoParamsFrame {
public:
    bool isEmpty() const override { return false; }
    bool IsError() const override { return true; }
    bool ModifiedByUser() const override { return true; }
    bool ReadOnly() const override { return readOnly; }
    void TypeXChange() override { ++typeXChanges; }
    void SetMag(const TGUID &m) override { lastMag = m; }
    bool readOnly = false;
    int typeXChanges = 0;
    TGUID lastMag;
};

class InfoParams : public ::testing::Test {
protected:
    void SetUp() override {
        group = std::make_shared<FakeGroup>();
        // freeCat gets no entry on purpose: it is the case where the group says nothing about a
        // category.
        group->entries[GuidToText(hiddenCat)] = Rights(0, false);
        group->entries[GuidToText(readOnlyCat)] = Rights(8, true);
        group->entries[GuidToText(addOnlyCat)] = Rights(1, false);
        // Periods share the map with categories; Attrib 8 here makes the period itself read-only
        // for the group.
        group->entries[GuidToText(lockedPeriod)] = Rights(8, true);
        SessionRights::SetGroup(group);
        TInfoParamsSession s;
        // The lambdas capture the fixture, so they must not outlive it; TearDown clears them.
        // Reading the members at call time lets them follow later changes.
        s.CodePeriode = [this] { return current; };
        s.Mag = [this] { return store; };
        s.ArtDepot = [] { return TGUID{}; };
        s.IdCession = [] { return TGUID{}; };
        // Counts the lookups so that the assign test can tell a fresh read from a remembered
        // answer.
        s.ExerciceCloture = [this](const TGUID &p) {
            ++exerciceReads;
            return p == closedPeriod;
        };
        SetInfoParamsSession(s);
    }
    void TearDown() override {
        ClearInfoParamsSession();
        SessionRights::SetNoSession();
    }

    std::shared_ptr<FakeGroup> group;
    TGUID hiddenCat = TGUID::New(), readOnlyCat = TGUID::New(), addOnlyCat = TGUID::New(),
          freeCat = TGUID::New();
    TGUID current = TGUID::New(), closedPeriod = TGUID::New(), lockedPeriod = TGUID::New(),
          other = TGUID::New();
    TGUID store = TGUID::New();
    int exerciceReads = 0;
};

TEST_F(InfoParams, WithoutCategoryEverythingButTheExtraRights) {
    DocParams p;
    EXPECT_EQ(p.Autorisation().Attrib, 7);
    EXPECT_FALSE(p.Autorisation().Assigned) << "asked again at the next reading";
    EXPECT_TRUE(p.isVisible());
    EXPECT_TRUE(p.CanAdd());
    EXPECT_TRUE(p.CanModify());
    EXPECT_TRUE(p.CanDelete());
    EXPECT_FALSE(p.CanModifPrix());
    EXPECT_FALSE(p.CanAffMarge());
    EXPECT_FALSE(p.IsAlwaysReadOnly());
    EXPECT_EQ(p.CodePeriode(), current);
    EXPECT_EQ(p.mag(), store);
    EXPECT_EQ(p.CompoType(), TCT_DOCUMENT);

    TCustomInfoParams base;
    base.SetCodeCat(readOnlyCat);
    EXPECT_EQ(base.Autorisation().Attrib, 7) << "a class without kind of component has no category rights";
}

struct CategoryCase {
    const char *name;
    int which; // 0 hidden, 1 read-only, 2 add only, 3 no entry
    bool visible, add, modify, del, alwaysReadOnly, modifPrix, affMarge;
};
void PrintTo(const CategoryCase &c, std::ostream *os) {
    *os << c.name;
}

class CategoryRights : public InfoParams, public ::testing::WithParamInterface<CategoryCase> {};

TEST_P(CategoryRights, LoadedWhenTheCategoryIsSet) {
    const CategoryCase c = GetParam();
    // The order must match the numbers documented on CategoryCase::which, which index this array.
    const TGUID cats[] = {hiddenCat, readOnlyCat, addOnlyCat, freeCat};
    DocParams p;
    p.SetCodeCat(cats[c.which]);
    EXPECT_TRUE(p.Autorisation().Assigned);
    EXPECT_EQ(p.isVisible(), c.visible);
    EXPECT_EQ(p.CanAdd(), c.add);
    EXPECT_EQ(p.CanModify(), c.modify);
    EXPECT_EQ(p.CanDelete(), c.del);
    EXPECT_EQ(p.IsAlwaysReadOnly(), c.alwaysReadOnly);
    EXPECT_EQ(p.CanModifPrix(), c.modifPrix);
    EXPECT_EQ(p.CanAffMarge(), c.affMarge);
}

// The readonly row separates two sorts of extra right: its entry has them all set, yet with Attrib
// 8 modifPrix is false while affMarge stays true, because changing a price needs a writable
// category and showing a margin does not.
INSTANTIATE_TEST_SUITE_P(
    Table, CategoryRights,
    ::testing::Values(CategoryCase{"hidden", 0, false, false, false, false, false, false, false},
                      CategoryCase{"readonly", 1, true, false, false, false, true, false, true},
                      CategoryCase{"addonly", 2, true, true, false, false, false, false, false},
                      CategoryCase{"noentry", 3, true, true, true, true, false, true, true}));

TEST_F(InfoParams, ClosedOrOtherExerciseIsReadOnly) {
    DocParams p;
    p.SetCodeCat(freeCat);
    EXPECT_FALSE(p.isPeriodeReadOnly());
    // Three separate reasons: ExerciceCloture answers true, the group entry holds Attrib 8, or the
    // period merely differs from the session's current one. The category is freeCat, so the period
    // alone takes the rights away.
    const std::pair<TGUID, const char *> periods[] = {
        {closedPeriod, "closed"}, {lockedPeriod, "read-only for the group"}, {other, "not the current one"}};
    for (const auto &[period, why] : periods) {
        p.SetCodePeriode(period);
        EXPECT_TRUE(p.isPeriodeReadOnly()) << why;
        EXPECT_TRUE(p.IsAlwaysReadOnly()) << why;
        EXPECT_FALSE(p.CanModifPrix()) << why;
        EXPECT_FALSE(p.CanModifTotaux()) << why;
        EXPECT_TRUE(p.CanAffMarge()) << why << ": showing margins does not depend on the exercise";
    }
    // Returning to the current period gives the rights back, so the refusal is not sticky and the
    // journal check below starts from a writable state.
    p.SetCodePeriode(current);
    EXPECT_TRUE(p.CanModifPrix());

    // A version from the history journal is always read-only.
    p.SetOnGetJournalJsonContenu([] { return QStringLiteral("{}"); });
    EXPECT_TRUE(p.IsEditedFromJournal());
    EXPECT_TRUE(p.IsAlwaysReadOnly());
    EXPECT_FALSE(p.CanModiftarif());
}

TEST_F(InfoParams, AssignCopiesValuesButEachCopyKeepsItsOwnRights) {
    Frame frame;
    DocParams source;
    source.SetId(TGUID::New());
    source.SetTypeX(3);
    source.SetTypeOper(100);
    source.SetCodeCat(hiddenCat);
    source.SetCodePeriode(other);
    source.SetIdUser(TGUID::New());
    source.NotShowModal = true;
    ASSERT_FALSE(source.isVisible());

    DocParams copy(&frame);
    copy.SetCodeCat(readOnlyCat);
    // Taken after SetCodeCat, so that lookups made while preparing the copy are not counted.
    const int reads = exerciceReads;
    copy.assign(source);
    EXPECT_EQ(exerciceReads, reads + 1) << "another exercise is read again";
    EXPECT_EQ(copy.Id(), source.Id());
    EXPECT_EQ(copy.TypeX(), TOptionalInt(3));
    // TypeX 3 wins here over TypeOper 100; in the next test parameters with only TypeOper 102 give
    // 102.
    EXPECT_EQ(copy.ParamTypeOper(), 3);
    EXPECT_EQ(copy.CodeCat(), hiddenCat);
    EXPECT_EQ(copy.CodePeriode(), other);
    EXPECT_EQ(copy.IdUser(), source.IdUser());
    EXPECT_EQ(copy.Autorisation().Attrib, 8) << "the rights are not copied";
    EXPECT_FALSE(copy.NotShowModal);
    EXPECT_EQ(copy.Frame(), &frame);
    EXPECT_TRUE(copy.Compare(source));

    copy.assign(source);
    EXPECT_EQ(exerciceReads, reads + 1) << "the same exercise is not read again";

    // A fresh copy without rights asks them for its own category.
    DocParams fresh;
    fresh.assign(source);
    // The order of these checks matters: calling Autorisation first would load the rights and make
    // isVisible false already.
    EXPECT_TRUE(fresh.isVisible()) << "as stored: assign sets the category field only";
    EXPECT_EQ(fresh.Autorisation().Attrib, 0) << "reading the rights loads them for the category";
    EXPECT_TRUE(fresh.Autorisation().Assigned);
    EXPECT_FALSE(fresh.isVisible());
}

TEST_F(InfoParams, FrameAnswersAndSetters) {
    Frame frame;
    DocParams p(&frame);
    p.SetCodeCat(freeCat);
    EXPECT_TRUE(p.IsError());
    EXPECT_TRUE(p.IsModified());
    EXPECT_FALSE(p.isEmpty());
    p.SetTypeX(7);
    EXPECT_EQ(frame.typeXChanges, 1);
    const TGUID m = TGUID::New();
    p.Setmag(m);
    EXPECT_EQ(frame.lastMag, m);
    frame.readOnly = true;
    EXPECT_FALSE(p.CanDelete()) << "a read-only frame deletes nothing";
    EXPECT_TRUE(p.CanModify());
    p.newDoc = true;
    EXPECT_FALSE(p.CanModify()) << "a new document is not modifiable";
    EXPECT_FALSE(p.IsAlwaysReadOnly());

    TCustomInfoParams none;
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(none.IsError());
    EXPECT_EQ(none.ParamTypeOper(), 0);
    none.SetTypeOper(102);
    EXPECT_EQ(none.ParamTypeOper(), 102);
}

TEST_F(InfoParams, UnreadableRightsGrantNothing) {
    SessionRights::SetRefused(QStringLiteral("droits illisibles"));
    DocParams p;
    EXPECT_FALSE(p.isVisible());
    EXPECT_FALSE(p.CanAdd());
    p.SetCodeCat(freeCat);
    EXPECT_FALSE(p.isVisible());
    EXPECT_FALSE(p.CanAffMarge());

    // The administrator sees hiddenCat and may change prices, although the fixture's group gave
    // that category Attrib 0 and no extra rights.
    SessionRights::SetAdministrator();
    DocParams admin;
    admin.SetCodeCat(hiddenCat);
    EXPECT_TRUE(admin.isVisible());
    EXPECT_TRUE(admin.CanModifPrix());
}

} // namespace
