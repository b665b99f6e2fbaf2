/*
 * Checks the answers of TCategorieFacture against real database rows: a test writes a category
 * row, builds the object from the row's key and compares its predicates, fields and lookups with
 * literal expectations. Most answers combine the row's kind (typex) with a switch column, and some
 * also depend on the user's stock permission or on the rights of the session's group. Rows, group
 * and user info are therefore set up before the object that is to see them is built. Lookups that
 * query other tables keep part of their results in the object, so those tests change the tables
 * between two calls.
 */
#include "framework/documents/CatFactureInfo.h"

#include "data/KvGroupRights.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

// Fixture with helpers that write the rows under test. Some tests change session-wide state (the
// group, the user's stock permission) and leave it changed; the teardown is where that is undone.
class CategorieFactureTest : public PgDossierTest {
protected:
    // Session state goes first and the base class last. RightsOfTheGroupOnTheCategory leaves a
    // group installed and NegativeStockFromTheUserOrTheCategory leaves FAutoriStockNeg on; without
    // these two calls either could change the answers of a later test.
    void TearDown() override {
        SessionRights::SetNoSession();
        LibererInfoUserDossier();
        PgDossierTest::TearDown();
    }

    // A category row of that kind; `set` is the SET list of an UPDATE run on it afterwards.
    TGUID Categorie(int typex, const QString &set = QString()) {
        // The key is chosen here rather than by the database, so it can be returned without
        // reading the row back.
        const TGUID id = TGUID::New();
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("insert into catfacture (id, categorie, typex) values (:id, "
                                                 "'Essai', :typex)"),
                                  true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("typex"))->SetAsInteger(typex);
        q->Execute();
        // `set` is spliced in as SQL text, so string values inside it carry their own quotes. When
        // it is empty no UPDATE runs and the columns not inserted above keep their database
        // defaults.
        if (!set.isEmpty())
            Exec(QStringLiteral("update catfacture set ") + set + QStringLiteral(" where id = '") +
                 GuidToText(id) + QStringLiteral("'"));
        return id;
    }

    // Takes a complete statement without parameters; callers format keys with GuidToText and put
    // them between quotes themselves.
    void Exec(const QString &sql) { TKvPgSql::CreateWrite(sql, true)->Execute(); }

    // A discount category row. `toutcli` and `verrou` are the letters "O" or "N", read back as
    // true and false: Remise(8, "N", "O", 2) comes back as rate 8, toutcli false, verrou true,
    // TypeRemise 2. The toutart column is fixed to 'N'.
    TGUID Remise(double taux, const char *toutcli, const char *verrou, int typex) {
        const TGUID id = TGUID::New();
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral(
                "insert into catpayrem (id, remise, toutcli, toutart, verrou, typex) values (:id, :r, :c, "
                "'N', :v, :t)"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("r"))->SetAsDouble(taux);
        q->ParamByName(QStringLiteral("c"))->SetAsString(QString::fromLatin1(toutcli));
        q->ParamByName(QStringLiteral("v"))->SetAsString(QString::fromLatin1(verrou));
        q->ParamByName(QStringLiteral("t"))->SetAsInteger(typex);
        q->Execute();
        return id;
    }
};

// Union of ranges whose two ends are both included: Kinds({{1, 5}, {22, 22}}) gives 1, 2, 3, 4, 5
// and 22. A single kind is written with equal ends, overlaps collapse in the set, and a range with
// its ends reversed adds nothing.
std::set<int> Kinds(std::initializer_list<std::pair<int, int>> ranges) {
    std::set<int> s;
    for (auto [a, b] : ranges)
        for (int k = a; k <= b; ++k)
            s.insert(k);
    return s;
}

// Every kind-only predicate over the kinds 0 to 34 and -9: the sets are exact.
TEST_F(CategorieFactureTest, KindOnlyPredicatesAnswerExactlyTheirSets) {
    using P = std::function<bool(const TCategorieFacture &)>;
    // One predicate with the kinds for which it must be true. std::function lets member pointers
    // and lambdas share the table; lambdas serve where an argument or a comparison is needed. The
    // name is used in failure messages.
    struct Row {
        const char *name;
        P pred;
        std::set<int> kinds;
    };
    // A plain list is not a range: {1, 8, 10, 26, 31} means those five kinds, whereas Kinds({{1,
    // 9}}) means nine of them. A kind missing from a set is checked too, since the predicate must
    // then answer false.
    const std::vector<Row> rows = {
        {"SupportArticle", &TCategorieFacture::SupportArticle, Kinds({{1, 11}, {21, 22}, {26, 33}})},
        {"SupportCatCompte", &TCategorieFacture::SupportCatCompte,
         Kinds({{1, 5}, {12, 16}, {21, 22}, {24, 24}, {29, 30}, {32, 32}})},
        {"SupportDepot", &TCategorieFacture::SupportDepot, {1, 8, 10, 26, 31}},
        {"SupportLot", &TCategorieFacture::SupportLot, Kinds({{1, 9}, {26, 31}})},
        {"SupportMagazin", &TCategorieFacture::SupportMagazin,
         Kinds({{1, 7}, {9, 10}, {13, 16}, {18, 18}, {26, 26}, {28, 31}, {33, 33}})},
        {"SupportMontant", &TCategorieFacture::SupportMontant, Kinds({{1, 9}, {21, 22}, {26, 27}, {29, 33}})},
        {"SupportQutFact", &TCategorieFacture::SupportQutFact, {3, 4, 5, 30}},
        {"SupportTarif", &TCategorieFacture::SupportTarif, {1, 2, 6, 21, 22, 26, 27, 29, 32}},
        {"SupportModeReglement", &TCategorieFacture::SupportModeReglement,
         Kinds({{1, 5}, {13, 16}, {20, 22}, {26, 26}, {29, 30}, {32, 32}})},
        {"SupportStock", &TCategorieFacture::SupportStock, Kinds({{1, 10}, {26, 26}, {28, 31}})},
        {"IsAvoir", &TCategorieFacture::IsAvoir, {2, 4, 28, 32}},
        {"IsBonAvarie", &TCategorieFacture::IsBonAvarie, {31}},
        {"IsBonCommande", &TCategorieFacture::IsBonCommande, {29, 30}},
        {"IsBonCommandeCli", &TCategorieFacture::IsBonCommandeCli, {29}},
        {"IsBonCommandeFou", &TCategorieFacture::IsBonCommandeFou, {30}},
        {"IsDocAchat", &TCategorieFacture::IsDocAchat, {3, 5, 8, 9, 30}},
        {"IsDocAchatNotDi", &TCategorieFacture::IsDocAchatNotDi, {3, 4}},
        {"IsDocVente", &TCategorieFacture::IsDocVente, {1, 2, 6, 21, 22, 26, 27, 29, 32}},
        {"IsDossierImportation", &TCategorieFacture::IsDossierImportation, {5}},
        // with every switch on and every right, the combined predicates answer their kind sets
        {"SupportTVA", &TCategorieFacture::SupportTVA,
         Kinds({{1, 5}, {15, 15}, {21, 22}, {26, 27}, {29, 30}, {32, 32}})},
        {"SupportTAXE", &TCategorieFacture::SupportTAXE, Kinds({{1, 5}, {26, 26}})},
        {"SupportTimbre", [](const TCategorieFacture &c) { return c.SupportTimbre(true); },
         Kinds({{1, 4}, {21, 22}, {29, 30}, {32, 32}})},
        {"SupportRemiseArt", &TCategorieFacture::SupportRemiseArt,
         Kinds({{1, 5}, {22, 22}, {26, 27}, {29, 30}, {32, 32}})},
        {"SupportRemiseDoc", &TCategorieFacture::SupportRemiseDoc,
         Kinds({{1, 9}, {21, 22}, {26, 27}, {29, 33}})},
        {"canModifPrix", &TCategorieFacture::canModifPrix, Kinds({{1, 9}, {21, 22}, {26, 27}, {29, 33}})},
        {"CanModifTarif", &TCategorieFacture::CanModifTarif, {1, 2, 6, 21, 22, 26, 27, 29, 32}},
        {"CanShowCump", &TCategorieFacture::CanShowCump, Kinds({{1, 10}, {26, 26}, {28, 31}})},
        {"CanShowPrixAchat", &TCategorieFacture::CanShowPrixAchat, {1, 2, 26, 29}},
        {"CanShowMarges", &TCategorieFacture::CanShowMarges, {1, 3, 5, 26, 29}},
        {"GetPrixArrondi",
         [](const TCategorieFacture &c) { return c.GetPrixArrondi(0.4) != 0.4; },
         {1, 2, 22, 26, 27, 29, 32}},
    };
    // Stands in for kind 0 in the loop, and is also the object on which the line-kind predicates
    // are called for each kind.
    const TCategorieFacture vide(TGUID(), TCT_DOCUMENT);
    // Runs over -9 and 0 to 34, 36 kinds in all; the values from -8 to -1 are skipped.
    for (int kind = -9; kind <= 34; ++kind) {
        if (kind < 0 && kind != -9)
            continue;
        // Declared outside the `if` so that the object `cat` points to lives until the end of the
        // iteration.
        std::unique_ptr<TCategorieFacture> owned;
        const TCategorieFacture *cat = &vide;
        if (kind != 0) {
            // Each condition other than the kind is opened: the switches are on, moderemise 0 lets
            // article discounts through (-1 would turn them off), and no group entry restricts the
            // rights. With arrondi 0 the price 0.4 becomes 0 on kinds that round, so "differs from
            // 0.4" tells exactly which kinds those are.
            owned = std::make_unique<TCategorieFacture>(
                Categorie(kind, QStringLiteral(
                                    "flgtva = true, flgtaxe = true, flgtimbre = true, flgremisetht = true, "
                                    "flgmarge = true, moderemise = 0, arrondi = 0")),
                TCT_DOCUMENT);
            cat = owned.get();
        }
        // Stops the test if the row was not read as intended, as the comparisons below would then
        // fail for a reason unrelated to the predicates.
        ASSERT_EQ(cat->Typex(), kind);
        for (const Row &r : rows)
            EXPECT_EQ(r.pred(*cat), r.kinds.count(kind) == 1) << r.name << " kind " << kind;
        // the line-kind predicates answer for the kind they are given, whatever the category
        const bool sortie = std::set<int>{-9, 1, 4, 6, 7, 26, 31}.count(kind) == 1;
        EXPECT_EQ(vide.IsDocSortie(kind), sortie) << "IsDocSortie " << kind;
        EXPECT_EQ(vide.SupportDocMouvemntStock(kind), sortie) << kind;
        // Equal to `sortie` only because negative stock is allowed neither by the user nor by the
        // category here; with either permission this check is switched off.
        EXPECT_EQ(vide.SupportVerifiStock(kind), sortie) << kind;
    }
}

// An empty key must give a usable object that supports nothing, not an error.
TEST_F(CategorieFactureTest, EmptyKeyIsKindZeroWithEverythingOff) {
    const TCategorieFacture cat(TGUID(), TCT_DOCUMENT);
    EXPECT_EQ(cat.Typex(), 0);
    // -1 is the mode without discounts, the same as an explicit moderemise = -1.
    EXPECT_EQ(cat.ModeRemise(), -1);
    EXPECT_FALSE(cat.SupportTVA());
    EXPECT_FALSE(cat.SupportTAXE());
    EXPECT_FALSE(cat.SupportTimbre(true));
    EXPECT_FALSE(cat.SupportRemiseArt());
    // False although the rights reported below allow everything: the kind has to permit the change
    // as well, and 0 is not in its set.
    EXPECT_FALSE(cat.canModifPrix());
    // Compared exactly, because the price must come back untouched when nothing rounds.
    EXPECT_EQ(cat.GetPrixArrondi(0.125), 0.125);
    EXPECT_EQ(cat.Attrib(), 7); // no group entry: everything allowed
    // a key without row behaves the same and keeps the key
    const TGUID absent = TGUID::New();
    const TCategorieFacture inconnue(absent, TCT_DOCUMENT);
    EXPECT_EQ(inconnue.Code(), absent);
    EXPECT_EQ(inconnue.Typex(), 0);
    EXPECT_FALSE(inconnue.SupportArticle());
}

// The kind says whether a switch counts and the switch then decides. Kind 1 follows its VAT switch
// both ways, kind 6 has no VAT even with the switch on, and kind 5 has it even with the switch
// off.
TEST_F(CategorieFactureTest, SwitchesCompleteTheirKindSets) {
    struct Case {
        int typex;
        QString set;
        // Expected answers; the two timbre values are those of SupportTimbre(true) and
        // SupportTimbre(false).
        bool tva, taxe, timbreEspece, timbreSansEspece, remiseDoc;
    };
    const std::vector<Case> cases = {
        // an import has VAT and taxes whatever its switches say
        {5, QStringLiteral("flgtva = false, flgtaxe = false"), true, true, false, false, false},
        {1, QStringLiteral("flgtva = false, flgtaxe = false"), false, false, false, false, false},
        {1, QStringLiteral("flgtva = true, flgtaxe = true, flgtimbre = true, flgremisetht = true"), true,
         true, true, false, true},
        {15, QStringLiteral("flgtva = true, flgtaxe = true, flgtimbre = true, flgremisetht = true"), true,
         false, false, false, false},
        {26, QStringLiteral("flgtva = true, flgtaxe = true, flgtimbre = true"), true, true, false, false,
         false},
        {6, QStringLiteral("flgtva = true, flgtaxe = true, flgremisetht = true"), false, false, false, false,
         true},
    };
    for (const Case &c : cases) {
        const TCategorieFacture cat(Categorie(c.typex, c.set), TCT_DOCUMENT);
        EXPECT_EQ(cat.SupportTVA(), c.tva) << c.typex << " " << c.set.toStdString();
        EXPECT_EQ(cat.SupportTAXE(), c.taxe) << c.typex << " " << c.set.toStdString();
        EXPECT_EQ(cat.SupportTimbre(true), c.timbreEspece) << c.typex;
        // False in each case, also for kind 1 with flgtimbre on: the switch and the kind are not
        // enough when the argument is false.
        EXPECT_EQ(cat.SupportTimbre(false), c.timbreSansEspece) << c.typex;
        EXPECT_EQ(cat.SupportRemiseDoc(), c.remiseDoc) << c.typex;
    }
}

// moderemise has three values here: -1 for no discount, 0 for a discount chosen on the document, 1
// for one imposed by the category. GetInfoRemise loads the discount record, and
// canCalcultRemiseArt tells whether one is loaded.
TEST_F(CategorieFactureTest, DiscountModesBeforeAndAfterGetInfoRemise) {
    // The two discounts differ in every value passed, so the assertions can tell which of them was
    // loaded.
    const TGUID revendeurs = Remise(5, "O", "N", 1);
    const TGUID btp = Remise(8, "N", "O", 2);
    // The three categories store the same catpayrem_id and differ only in moderemise, so any
    // difference in their answers comes from the mode.
    const TGUID off = Categorie(1, QStringLiteral("moderemise = -1, catpayrem_id = '") +
                                       GuidToText(revendeurs) + QStringLiteral("'"));
    const TGUID choix = Categorie(1, QStringLiteral("moderemise = 0, catpayrem_id = '") +
                                         GuidToText(revendeurs) + QStringLiteral("'"));
    const TGUID impose = Categorie(1, QStringLiteral("moderemise = 1, catpayrem_id = '") +
                                          GuidToText(revendeurs) + QStringLiteral("'"));

    TCategorieFacture catOff(off, TCT_DOCUMENT);
    EXPECT_FALSE(catOff.SupportRemiseArt());
    // Given a discount that exists, so the record stays empty because of the mode and not because
    // the lookup failed.
    catOff.GetInfoRemise(btp);
    EXPECT_FALSE(catOff.canCalcultRemiseArt());
    EXPECT_TRUE(catOff.CatPayRemRec().Code.IsEmpty());
    EXPECT_TRUE(catOff.DefaultCatRemise(btp).IsEmpty());

    // mode 0: the imposed column is not read, nothing is loaded until the document picks one
    TCategorieFacture catChoix(choix, TCT_DOCUMENT);
    EXPECT_TRUE(catChoix.SupportRemiseArt());
    EXPECT_TRUE(catChoix.Catpayrem().IsEmpty());
    EXPECT_FALSE(catChoix.canCalcultRemiseArt());
    // With a free choice the proposed discount is returned as it is; compare mode 1 below, where
    // the proposal is replaced by the imposed one.
    EXPECT_EQ(catChoix.DefaultCatRemise(btp), btp);
    catChoix.GetInfoRemise(btp);
    EXPECT_TRUE(catChoix.canCalcultRemiseArt());
    EXPECT_EQ(catChoix.CatPayRemRec().Code, btp);
    EXPECT_EQ(catChoix.CatPayRemRec().Remise, 8);
    EXPECT_FALSE(catChoix.CatPayRemRec().toutcli);
    EXPECT_TRUE(catChoix.CatPayRemRec().verrou);
    EXPECT_EQ(catChoix.CatPayRemRec().TypeRemise, 2);
    catChoix.GetInfoRemise(TGUID::New()); // not found: the record is emptied
    EXPECT_FALSE(catChoix.canCalcultRemiseArt());

    // mode 1: the imposed discount category is loaded at construction
    const TCategorieFacture catImpose(impose, TCT_DOCUMENT);
    // The object is const and GetInfoRemise is not called on it: the record checked below was
    // loaded by the constructor.
    EXPECT_EQ(catImpose.Catpayrem(), revendeurs);
    EXPECT_TRUE(catImpose.canCalcultRemiseArt());
    EXPECT_TRUE(catImpose.CatPayRemRec().toutcli);
    EXPECT_FALSE(catImpose.CatPayRemRec().verrou);
    EXPECT_EQ(catImpose.DefaultCatRemise(btp), revendeurs);

    // a kind without article discounts never loads one
    const TCategorieFacture transfert(Categorie(6, QStringLiteral("moderemise = 1, catpayrem_id = '") +
                                                       GuidToText(revendeurs) + QStringLiteral("'")),
                                      TCT_DOCUMENT);
    // Mode 1 and a valid discount are both present, but kind 6 is outside the set of
    // SupportRemiseArt, and that takes precedence.
    EXPECT_FALSE(transfert.canCalcultRemiseArt());
}

// Negative stock is allowed when either the user or the category allows it, and permission from
// one side is enough to switch off the stock check.
TEST_F(CategorieFactureTest, NegativeStockFromTheUserOrTheCategory) {
    const TGUID sans = Categorie(1, QStringLiteral("flgstknegatif = false"));
    const TGUID avec = Categorie(1, QStringLiteral("flgstknegatif = true"));
    {
        const TCategorieFacture cat(sans, TCT_DOCUMENT);
        EXPECT_FALSE(cat.Supportstkneg());
        EXPECT_TRUE(cat.SupportVerifiStock(1));
        EXPECT_TRUE(cat.SupportVerifiStock(-9));
        const TCategorieFacture cat2(avec, TCT_DOCUMENT);
        EXPECT_TRUE(cat2.Supportstkneg());
        EXPECT_FALSE(cat2.SupportVerifiStock(1));
    }
    // Changes the user info shared by the session. A new object is built from the same row
    // afterwards, so the result does not depend on whether the permission is read at construction
    // or at the call.
    InfoUserDossier()->InfoUser().FAutoriStockNeg = true;
    const TCategorieFacture cat(sans, TCT_DOCUMENT);
    EXPECT_TRUE(cat.Supportstkneg());
    EXPECT_FALSE(cat.SupportVerifiStock(1));
    EXPECT_FALSE(cat.SupportVerifiStock(-9));
    // Allowing negative stock removes the check, not the movement: a line of kind 1 still takes
    // goods out of stock.
    EXPECT_TRUE(cat.SupportDocMouvemntStock(1));
}

// The same sales category is read first without a group entry, which grants everything, and then
// with a restricted one. The kind and the flgmarge switch continue to apply on top of the rights.
TEST_F(CategorieFactureTest, RightsOfTheGroupOnTheCategory) {
    const TGUID vente = Categorie(1, QStringLiteral("flgmarge = true"));
    const TGUID achat = Categorie(3, QStringLiteral("flgmarge = true"));
    const TGUID venteSansMarge = Categorie(1, QStringLiteral("flgmarge = false"));
    {
        const TCategorieFacture cat(vente, TCT_DOCUMENT);
        EXPECT_TRUE(cat.canModifPrix());
        EXPECT_TRUE(cat.CanModifTarif());
        EXPECT_TRUE(cat.CanShowCump());
        EXPECT_TRUE(cat.CanShowPrixAchat());
        EXPECT_TRUE(cat.CanShowMarges());
        const TCategorieFacture a(achat, TCT_DOCUMENT);
        // Kind 3 is in the margin set though it is not a sales kind, so margins and purchase
        // prices must be tested separately.
        EXPECT_TRUE(a.CanShowMarges());
        EXPECT_FALSE(a.CanShowPrixAchat()); // purchase prices are shown on sales kinds only
        EXPECT_FALSE(a.CanModifTarif());
        // Full rights do not replace the switch: with flgmarge off, margins stay hidden.
        EXPECT_FALSE(TCategorieFacture(venteSansMarge, TCT_DOCUMENT).CanShowMarges());
    }
    auto group = std::make_shared<FakeGroup>();
    TAccessCompe lecture;
    // Of the individual rights only ModifPrix is set; the others keep the defaults of
    // TAccessCompe, which the assertions below show as refused.
    lecture.Attrib = 8;
    lecture.ModifPrix = true;
    // Entries are keyed by the category's GUID in the text form of GuidToText; a key written
    // otherwise would not match.
    group->entries[GuidToText(vente)] = lecture;
    // Installed before `cat` is built, so that the new object sees the entry.
    SessionRights::SetGroup(group);
    const TCategorieFacture cat(vente, TCT_DOCUMENT);
    EXPECT_EQ(cat.Attrib(), 8);
    // Changing the price and changing the tariff are separate rights: the first is granted by the
    // entry while the second is refused, although kind 1 permits both.
    EXPECT_TRUE(cat.canModifPrix());
    EXPECT_FALSE(cat.CanModifTarif());
    EXPECT_FALSE(cat.CanShowCump());
    EXPECT_FALSE(cat.CanShowPrixAchat());
    EXPECT_FALSE(cat.CanShowMarges());
}

TEST_F(CategorieFactureTest, GetPrixArrondiRoundsSalesPricesHalfToEven) {
    struct Case {
        int typex;
        int arrondi;
        double prix;
        double attendu;
    };
    // The tie values (0.125, 0.375, 1.25, 2.5, 3.5) are exact in binary, so they are true ties and
    // not numbers slightly to one side. 0.126 is above the tie and rounds up. Kinds 3 and 5 are
    // not sales, and -1 means no rounding, so those prices come back unchanged.
    const std::vector<Case> cases = {
        {1, 2, 0.125, 0.12},
        {1, 2, 0.375, 0.38},
        {1, 2, 0.126, 0.13},
        {1, 0, 2.5, 2},
        {1, 0, 3.5, 4},
        {26, 1, 1.25, 1.2},
        {3, 2, 0.125, 0.125},
        {5, 2, 0.125, 0.125},
        {1, -1, 0.125, 0.125},
        {1, 16, 0.123456789012345, 0.1234567890}, // above 10 behaves as 10
        {1, 10, 0.123456789012345, 0.1234567890},
    };
    for (const Case &c : cases) {
        const TCategorieFacture cat(Categorie(c.typex, QStringLiteral("arrondi = %1").arg(c.arrondi)),
                                    TCT_DOCUMENT);
        // Tolerates a few units in the last place, since results such as 0.12 have no exact binary
        // form.
        EXPECT_DOUBLE_EQ(cat.GetPrixArrondi(c.prix), c.attendu)
            << c.typex << " " << c.arrondi << " " << c.prix;
    }
}

TEST_F(CategorieFactureTest, LookupsAndTheirCaches) {
    // the transporter flag is asked once per object
    Exec(QStringLiteral("delete from catclient where typex = 10"));
    const TCategorieFacture cat(Categorie(1), TCT_DOCUMENT);
    // This first call fixes the answer for `cat`. The row inserted next is not seen by it, only by
    // `cat2`, which has not asked yet.
    EXPECT_FALSE(cat.HasTransporteur());
    Exec(QStringLiteral("insert into catclient (categorie, typex) values ('Transporteurs', 10)"));
    EXPECT_FALSE(cat.HasTransporteur());
    EXPECT_FALSE(cat.SupportTransporteur());
    const TCategorieFacture cat2(Categorie(1), TCT_DOCUMENT);
    EXPECT_TRUE(cat2.SupportTransporteur());
    // The transporter row exists by now, so the refusal comes from kind 10 itself.
    EXPECT_FALSE(TCategorieFacture(Categorie(10), TCT_DOCUMENT).SupportTransporteur());

    // the schedule category is not cached while empty
    const TCategorieFacture reglee(Categorie(13), TCT_DOCUMENT);
    EXPECT_TRUE(reglee.GetCatEcheancier().IsEmpty());
    EXPECT_FALSE(reglee.SupportEcheancier());
    // Both link rows are needed to reach this category. The path starts at the document category's
    // key in doclienfacture.catfact_id, goes through codecat_id to the catlienfacture row, and
    // ends at that row's catfact_id. Both rows carry typex 7.
    const TGUID echeancier = Categorie(19);
    const TGUID lien = TGUID::New();
    Exec(QStringLiteral("insert into catlienfacture (id, typex, categorie, catfact_id) values ('%1', 7, "
                        "'Echéancier', '%2')")
             .arg(GuidToText(lien), GuidToText(echeancier)));
    Exec(QStringLiteral("insert into doclienfacture (typex, codecat_id, catfact_id) values (7, '%1', '%2')")
             .arg(GuidToText(lien), GuidToText(reglee.Code())));
    // The same object answered empty above, so it must have queried again; caching the empty
    // result would break this.
    EXPECT_EQ(reglee.GetCatEcheancier(), echeancier);
    EXPECT_TRUE(reglee.SupportEcheancier());
    Exec(QStringLiteral("delete from doclienfacture"));
    EXPECT_EQ(reglee.CatEcheancier(), echeancier); // kept once found

    // the reservation's target category by name
    const TGUID facture = Categorie(1);
    // The helper names each row 'Essai', the reservation category included. A distinct name proves
    // that the text comes from the target row.
    Exec(QStringLiteral("update catfacture set categorie = 'Facture client' where id = '%1'")
             .arg(GuidToText(facture)));
    const TCategorieFacture devis(Categorie(26, QStringLiteral("catbreserv = '%1'").arg(GuidToText(facture))),
                                  TCT_DOCUMENT);
    EXPECT_TRUE(devis.IsDocReservation());
    EXPECT_EQ(devis.GetCatReservation(), QStringLiteral("Facture client"));
    // Kind 26 alone does not make a reservation; without catbreserv there is no target, hence an
    // empty name.
    EXPECT_EQ(TCategorieFacture(Categorie(26), TCT_DOCUMENT).GetCatReservation(), QString());
    EXPECT_FALSE(TCategorieFacture(Categorie(26), TCT_DOCUMENT).IsDocReservation());
}

TEST_F(CategorieFactureTest, PreviousPeriodThroughThePeriodCallback) {
    const TGUID p2024 = TGUID::New(), p2025 = TGUID::New(), p2026 = TGUID::New();
    // Three periods, so that the nearest earlier one can be told from merely an earlier one: from
    // 2026 the answer must be 2025, not 2024.
    Exec(QStringLiteral("insert into periodeclotures (id, nom, datedeb) values ('%1', '2024', '2024-01-01'), "
                        "('%2', '2025', '2025-01-01'), ('%3', '2026', '2026-01-01')")
             .arg(GuidToText(p2024), GuidToText(p2025), GuidToText(p2026)));
    TCategorieFacture cat(Categorie(8), TCT_DOCUMENT);
    EXPECT_TRUE(cat.HasPeridePrecedante().IsEmpty()); // no callback
    TGUID courante = p2026;
    // The lambda holds a reference, so assigning `courante` changes the current period without
    // setting the callback again. The answers must follow each assignment, which rules out keeping
    // the first result.
    cat.SetonGetPeriode([&courante] { return courante; });
    EXPECT_EQ(cat.HasPeridePrecedante(), p2025);
    courante = p2025;
    EXPECT_EQ(cat.HasPeridePrecedante(), p2024);
    courante = p2024;
    // The earliest period has no predecessor; an empty current period, tested next, gives an empty
    // key as well.
    EXPECT_TRUE(cat.HasPeridePrecedante().IsEmpty());
    courante = TGUID();
    EXPECT_TRUE(cat.HasPeridePrecedante().IsEmpty());
}

// Each number and text differs from the others, so a value read from the wrong column of the same
// type shows up. 1500.5 and 12.5 are exact in binary.
TEST_F(CategorieFactureTest, ColumnsAreReadIntoTheFields) {
    const TGUID id = Categorie(
        29, QStringLiteral("fmtcode = 'CC#####', arrondi = 3, typemarge = 2, delaireserve = 15, "
                           "minecheance = 1500.5, cpnumero = '411', datenotime = true, "
                           "intervalverrou = 7, flgnostock = true, flgvehicule = true, numfactres = true, "
                           "tremise = true, flgcheckpoint = true, margeprod = 12.5, typeprod = 3"));
    const TCategorieFacture cat(id, TCT_DOCUMENT);
    EXPECT_EQ(cat.Categorie(), QStringLiteral("Essai"));
    EXPECT_EQ(cat.fmtcode(), QStringLiteral("CC#####"));
    EXPECT_EQ(cat.Arrondi(), 3);
    EXPECT_EQ(cat.Typemarge(), 2);
    EXPECT_EQ(cat.Delaireserve(), 15);
    EXPECT_DOUBLE_EQ(cat.MontMinEcheancier(), 1500.5);
    EXPECT_EQ(cat.CpNumero(), QStringLiteral("411"));
    EXPECT_TRUE(cat.DateNoTime());
    EXPECT_EQ(cat.IntervalVerrou(), 7);
    EXPECT_TRUE(cat.FlgNoSTock());
    EXPECT_TRUE(cat.Flgvehicule());
    EXPECT_TRUE(cat.NumFactReserve());
    EXPECT_TRUE(cat.TRemise());
    EXPECT_TRUE(cat.Flgcheckpoint());
    EXPECT_DOUBLE_EQ(cat.Margeprod(), 12.5);
    EXPECT_EQ(cat.Typeprod(), 3);
    EXPECT_TRUE(cat.Flgbackup()); // the column's default
    // catprod is not in the SET list, so an unset key column must read as an empty GUID.
    EXPECT_TRUE(cat.Catprod().IsEmpty());
}

} // namespace
