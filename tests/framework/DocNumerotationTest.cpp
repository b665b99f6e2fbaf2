/*
 * Checks how the next document number is found: a loop asks a backend for a candidate, and asks
 * again with a larger offset while the candidate is already taken. The DocNumerotationLoop tests
 * run that loop on a scripted backend in memory and look at the requests it sends. The
 * DocNumerotationTest ones run it on the database, with masks, counters and stored documents. A
 * call either previews a number or consumes it; with a counter, consuming moves the stored value,
 * and without one it takes a lock on the category. The last tests cover a closed connection, a
 * failed save that is rolled back, and two connections saving at once.
 */
#include "framework/documents/NumerotationDocument.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The loop over a backend in memory: candidates are answered from a script.
class FakeBackend : public INumerotationBackend {
public:
    bool connecte = true;
    // Left empty, it plays the part of a category that is not found.
    std::optional<TNumerotationCategorie> categorie;
    QString tagMagasin = QStringLiteral("MAG");
    std::vector<std::optional<TNumerotationCandidat>> reponses; // the last one repeats
    std::vector<TNumerotationDemande> demandes;
    // Call counts, which let a test prove that a read or a lock did not take place.
    int lecturesCategorie = 0, lecturesTag = 0, verrous = 0;

    bool Connecte() override { return connecte; }
    std::optional<TNumerotationCategorie> LireCategorie(const TGUID &, const TGUID &) override {
        ++lecturesCategorie;
        return categorie;
    }
    QString LireTag(const TGUID &) override {
        ++lecturesTag;
        return tagMagasin;
    }
    void VerrouillerCategorie(const TGUID &, const TGUID &) override { ++verrous; }
    // Records the request before answering, so the number of requests so far selects the answer.
    // With two answers scripted, the third request computes min(2, 1) and gets the second answer
    // again.
    std::optional<TNumerotationCandidat> Candidat(const TNumerotationDemande &d) override {
        demandes.push_back(d);
        // At least one answer must be scripted before this is reached: with an empty list, size()
        // - 1 wraps around to a huge value and index 0 would be read from nothing.
        const size_t i = std::min(demandes.size() - 1, reponses.size() - 1);
        return reponses[i];
    }
};

// The flag says whether the number is already taken, which is what makes the loop ask again.
TNumerotationCandidat C(int cnt, const char *num, bool collision) {
    return TNumerotationCandidat{cnt, QString::fromLatin1(num), collision};
}

TNumerotationCategorie Cat(const char *fmt, bool compteur, int typex, const char *tag = "") {
    return TNumerotationCategorie{QString::fromLatin1(fmt), compteur, typex, QString::fromLatin1(tag)};
}

TEST(DocNumerotationLoop, StatementChosenByCounterSwitchConsumptionAndCategory) {
    struct Case {
        bool avecCat;
        bool compteur;
        bool consommer;
        TNumerotationForme forme;
        int verrous;
    };
    // The counter switch selects between the counter and the highest number, and consumption then
    // decides how the counter is used. The lock goes with a consuming call that has no counter:
    // the highest number reserves nothing by itself, so two saves could otherwise pick the same
    // one.
    const std::vector<Case> cases = {
        {true, true, true, TNumerotationForme::Consommer, 0},
        {true, true, false, TNumerotationForme::ApercuCompteur, 0},
        {true, false, false, TNumerotationForme::PlusGrand, 0},
        {true, false, true, TNumerotationForme::PlusGrand, 1},
        // no category: no counter, highest number plus one
        {false, true, true, TNumerotationForme::PlusGrand, 1},
        {false, true, false, TNumerotationForme::PlusGrand, 0},
    };
    for (const Case &c : cases) {
        // A new backend for each row, so that the requests and call counts start from zero.
        FakeBackend b;
        b.categorie = Cat("FV#####", c.compteur, 1, "BLI");
        b.reponses = {C(4, "FV00004", false)};
        // Starts at a value no answer contains, so the 4 checked below must have been written by
        // the call.
        int32_t compteur = -1;
        const TGUID cat = c.avecCat ? TGUID::New() : TGUID();
        EXPECT_EQ(ProchainNumeroDocument(b, TGUID(), cat, TGUID(), 46000, c.consommer, compteur),
                  QStringLiteral("FV00004"));
        EXPECT_EQ(compteur, 4);
        ASSERT_EQ(b.demandes.size(), 1u);
        // The three flags are printed on failure to tell which row of the table is concerned.
        EXPECT_EQ(b.demandes[0].Forme, c.forme) << c.avecCat << c.compteur << c.consommer;
        EXPECT_EQ(b.verrous, c.verrous) << c.avecCat << c.compteur << c.consommer;
        EXPECT_EQ(b.lecturesCategorie, c.avecCat ? 1 : 0);
        // The scripted category is still there but must not be read: the request carries the
        // default mask and kind 0 instead of FV##### and 1.
        if (!c.avecCat) {
            EXPECT_EQ(b.demandes[0].fmt, QStringLiteral("#####"));
            EXPECT_EQ(b.demandes[0].typex, 0);
        }
    }
}

TEST(DocNumerotationLoop, CollisionsMoveTheOffsetUntilAFreeNumber) {
    FakeBackend b;
    b.categorie = Cat("#####", true, 3);
    // Numbers 5 and 6 are taken and 7 is free, so three requests go out with offsets 0, 1 and 2,
    // and both the text and the counter come from the third answer.
    b.reponses = {C(5, "00005", true), C(6, "00006", true), C(7, "00007", false)};
    int32_t compteur = 0;
    EXPECT_EQ(ProchainNumeroDocument(b, TGUID(), TGUID::New(), TGUID(), 46000, false, compteur),
              QStringLiteral("00007"));
    EXPECT_EQ(compteur, 7);
    ASSERT_EQ(b.demandes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b.demandes[i].offset, i);
        EXPECT_EQ(b.demandes[i].typex, 3);
    }
}

TEST(DocNumerotationLoop, NoRowKeepsTheLastValues) {
    FakeBackend b;
    b.categorie = Cat("#####", true, 1);
    // The first candidate is taken and the second request returns no row. The loop stops there and
    // gives back 00005, the last number it saw, even though it was marked as taken.
    b.reponses = {C(5, "00005", true), std::nullopt};
    int32_t compteur = 0;
    EXPECT_EQ(ProchainNumeroDocument(b, TGUID(), TGUID::New(), TGUID(), 46000, false, compteur),
              QStringLiteral("00005"));
    EXPECT_EQ(compteur, 5);

    FakeBackend vide;
    vide.categorie = Cat("#####", true, 1);
    vide.reponses = {std::nullopt};
    EXPECT_EQ(ProchainNumeroDocument(vide, TGUID(), TGUID::New(), TGUID(), 46000, false, compteur),
              QString());
    // The variable still held 5 from the first half, so the 0 shows that the call resets it even
    // when no candidate ever comes.
    EXPECT_EQ(compteur, 0);
}

TEST(DocNumerotationLoop, TagReadAloneOnlyWithoutCategory) {
    FakeBackend sansCat;
    sansCat.reponses = {C(1, "00001", false)};
    int32_t compteur = 0;
    // No category key but a store key: the tag has to be fetched by a read of its own, and it then
    // appears in the request.
    ProchainNumeroDocument(sansCat, TGUID(), TGUID(), TGUID::New(), 46000, false, compteur);
    EXPECT_EQ(sansCat.lecturesTag, 1);
    EXPECT_EQ(sansCat.demandes[0].tag, QStringLiteral("MAG"));

    // a category that is not found keeps the starting values: its store tag is not read
    FakeBackend inconnue;
    inconnue.categorie = std::nullopt;
    inconnue.reponses = {C(1, "00001", false)};
    ProchainNumeroDocument(inconnue, TGUID(), TGUID::New(), TGUID::New(), 46000, true, compteur);
    EXPECT_EQ(inconnue.lecturesTag, 0);
    EXPECT_EQ(inconnue.demandes[0].tag, QString());
    // Consumption was asked for, but an unknown category has no counter to advance, so the request
    // falls back to the highest number.
    EXPECT_EQ(inconnue.demandes[0].Forme, TNumerotationForme::PlusGrand);
    EXPECT_EQ(inconnue.demandes[0].fmt, QStringLiteral("#####"));
}

TEST(DocNumerotationLoop, DisconnectedGivesNothing) {
    FakeBackend b;
    b.connecte = false;
    // A non-zero start shows that the output is cleared even when the function gives up at once.
    int32_t compteur = 9;
    EXPECT_EQ(ProchainNumeroDocument(b, TGUID(), TGUID::New(), TGUID::New(), 0, true, compteur), QString());
    EXPECT_EQ(compteur, 0);
    // No answer is scripted in this test, so the loop must stop before asking for a candidate. The
    // zero sum also shows that neither the category nor the tag was read.
    EXPECT_EQ(b.lecturesCategorie + b.lecturesTag + int(b.demandes.size()), 0);
}

TEST(DocNumerotationLoop, DateZeroIsNowAndTheTriesAreLimited) {
    FakeBackend b;
    b.categorie = Cat("FIXE", true, 1);
    // The mask has no # to vary, so the candidate is the same whatever the offset. The single
    // answer repeats, always taken, and the loop can end in no other way than by its limit.
    b.reponses = {C(1, "FIXE", true)};
    const TDateTime avant = DateTime::Now();
    int32_t compteur = 0;
    try {
        ProchainNumeroDocument(b, TGUID(), TGUID::New(), TGUID(), 0, true, compteur);
        FAIL() << "a mask without counter digits never gives a free number";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral(
                      "Numérotation impossible : le format de la catégorie ne produit pas de numéro libre."));
    }
    EXPECT_EQ(int(b.demandes.size()), NumerotationEssaisMax);
    // Date 0 was passed, so a request dated no earlier than the moment noted before the call must
    // have received the current time.
    EXPECT_GE(b.demandes[0].dt, avant);
}

// Against the dossier's own functions and tables.
class DocNumerotationTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a failure in the base SetUp ends that function but not this one. Without this
        // test the lines below would use a connection that may not be there.
        if (IsSkipped() || HasFailure())
            return;
        // A new period for each test, along with emptied documents and counters, lets the expected
        // numbers start from 1.
        periode = TGUID::New();
        db->ExecuteDirect(QStringLiteral("delete from facture; delete from compteur_code"));
    }

    // Null variants are written as SQL NULL, which lets a test tell a column left unset from a
    // blank mask or a switch set to false.
    TGUID Categorie(int typex, const QVariant &fmt, const QVariant &compteur) {
        const TGUID id = TGUID::New();
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("insert into catfacture (id, typex, fmtcode, usecompteur) "
                                                 "values (:id, :typex, :fmt, :cpt)"),
                                  true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("typex"))->SetAsInteger(typex);
        if (fmt.isNull())
            q->ParamByName(QStringLiteral("fmt"))->SetNull();
        else
            q->ParamByName(QStringLiteral("fmt"))->SetAsString(fmt.toString());
        if (compteur.isNull())
            q->ParamByName(QStringLiteral("cpt"))->SetNull();
        else
            q->ParamByName(QStringLiteral("cpt"))->SetAsBoolean(compteur.toBool());
        q->Execute();
        return id;
    }

    TGUID Magasin(const QString &tag) {
        const TGUID id = TGUID::New();
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("insert into magazin (id, tag) values (:id, :tag)"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("tag"))->SetAsString(tag);
        q->Execute();
        return id;
    }

    // Members are in the order used by the brace lists in the tests, so moving one would silently
    // change the rows they write. An empty period here means the fixture's own, not a document
    // without period.
    struct Doc {
        int typex = 1;
        TGUID cat;
        QString numfact;
        int compteur = 0;
        QString noeud = {};
        bool supprime = false;
        TGUID periode = {};
    };
    void Document(const Doc &d, TKvPgDataBase *conn = nullptr) {
        // The deletion date is filled by a case without else, so it stays NULL for a document that
        // is not deleted.
        const QString sql = QStringLiteral(
            "insert into facture (typex, codecat_id, numfact, numfactcompteur, noeud, codeperiode_id, "
            "datesuppression) values (:typex, :cat, :num, :cpt, :noeud, :periode, case when :supp then now() "
            "end)");
        std::unique_ptr<TKvPgSql> q =
            conn ? TKvPgSql::CreateWrite(conn, sql) : TKvPgSql::CreateWrite(sql, true);
        q->ParamByName(QStringLiteral("typex"))->SetAsInteger(d.typex);
        q->ParamByName(QStringLiteral("cat"))->SetAsGuid(d.cat);
        q->ParamByName(QStringLiteral("num"))->SetAsString(d.numfact);
        // A counter of 0 is written as NULL: the document has a number text but no counter value,
        // like one typed by hand.
        if (d.compteur > 0)
            q->ParamByName(QStringLiteral("cpt"))->SetAsInteger(d.compteur);
        else
            q->ParamByName(QStringLiteral("cpt"))->SetNull();
        q->ParamByName(QStringLiteral("noeud"))->SetAsString(d.noeud);
        q->ParamByName(QStringLiteral("periode"))->SetAsGuid(d.periode.IsEmpty() ? periode : d.periode);
        q->ParamByName(QStringLiteral("supp"))->SetAsBoolean(d.supprime);
        q->Execute();
    }

    // Reads a counter without moving it; a mask that has never been used gives 0. The reading is
    // made for now() and not for the fixture's date, which suits the masks passed here, as none of
    // them shows the year.
    int CompteurLu(const QString &fmt, const QString &tag = QString()) {
        auto q = TKvPgSql::CreateRead(QStringLiteral("select compteur_lire(:fmt, :tag, now())"), true);
        q->ParamByName(QStringLiteral("fmt"))->SetAsString(fmt);
        q->ParamByName(QStringLiteral("tag"))->SetAsString(tag);
        q->Execute();
        return q->AsInt32(0);
    }

    TGUID periode;
    // A fixed day, so that masks with @yy give 26 whenever the tests run.
    const TDateTime date = DateTime::EncodeDate(2026, 3, 15);
};

TEST_F(DocNumerotationTest, DefaultMaskNullCounterSwitchAndPreviewLeavesTheCounter) {
    // Both columns are NULL. The results show how this is understood: the mask is ##### and the
    // counter is on, since the consuming call below moves it to 1.
    const TGUID cat = Categorie(1, QVariant(), QVariant());
    int32_t compteur = 0;
    EXPECT_EQ(ProchainNumeroDocument(periode, cat, TGUID(), date, false, compteur), QStringLiteral("00001"));
    EXPECT_EQ(compteur, 1);
    // The same preview a second time gives the same number, because nothing was consumed in
    // between.
    EXPECT_EQ(ProchainNumeroDocument(periode, cat, TGUID(), date, false, compteur), QStringLiteral("00001"));
    EXPECT_EQ(CompteurLu(QStringLiteral("#####")), 0);

    EXPECT_EQ(ProchainNumeroDocument(periode, cat, TGUID(), date, true, compteur), QStringLiteral("00001"));
    EXPECT_EQ(compteur, 1);
    EXPECT_EQ(CompteurLu(QStringLiteral("#####")), 1);
    EXPECT_EQ(ProchainNumeroDocument(periode, cat, TGUID(), date, false, compteur), QStringLiteral("00002"));
    // a blank mask is the default one
    const TGUID blanc = Categorie(1, QStringLiteral("   "), true);
    // This is another category, yet its preview is 00002 and not 00001: the counter belongs to the
    // mask, and both categories end up with #####.
    EXPECT_EQ(ProchainNumeroDocument(periode, blanc, TGUID(), date, false, compteur),
              QStringLiteral("00002"));
}

TEST_F(DocNumerotationTest, MaskWithStoreTagAndYear) {
    // For 2020 and the store BLI, @yy becomes 20, @tag becomes BLI and ### becomes the counter on
    // three digits, which gives FV20/BLI-001.
    const TGUID cat = Categorie(1, QStringLiteral("FV@yy/@tag-###"), true);
    const TGUID mag = Magasin(QStringLiteral("BLI"));
    const TDateTime en2020 = DateTime::EncodeDate(2020, 6, 1);
    int32_t compteur = 0;
    EXPECT_EQ(ProchainNumeroDocument(periode, cat, mag, en2020, true, compteur),
              QStringLiteral("FV20/BLI-001"));
    EXPECT_EQ(ProchainNumeroDocument(periode, cat, mag, en2020, true, compteur),
              QStringLiteral("FV20/BLI-002"));
    // each store has its own counter, and a store without tag numbers with an empty tag
    EXPECT_EQ(ProchainNumeroDocument(periode, cat, Magasin(QString()), en2020, true, compteur),
              QStringLiteral("FV20/-001"));
    // date 0 is now, whose year has its own counter
    const QString annee =
        QString::number(DateTime::Decode(DateTime::Now()).year % 100).rightJustified(2, u'0');
    // The counter of 2020 for this store already stands at 2, so getting 001 shows that the year
    // separates the sequences.
    EXPECT_EQ(ProchainNumeroDocument(periode, cat, mag, 0, false, compteur),
              QStringLiteral("FV%1/BLI-001").arg(annee));
}

// A mask that does not show the store's tag numbers every store in one sequence: the number
// previewed before the store is chosen, the one previewed in a store with a tag and the one the
// save takes there are the same, and they continue after the counter's value.
TEST_F(DocNumerotationTest, MaskWithoutTagKeepsOneCounterForEveryStore) {
    const TGUID cat = Categorie(1, QStringLiteral("FV@yy/#####"), true);
    const TGUID bli = Magasin(QStringLiteral("BLI"));
    // The counter is prepared at 60 with an empty tag, for the year of the fixture's date, so the
    // next number must be 61.
    db->ExecuteDirect(QStringLiteral("insert into compteur_code (noeud, fmt, tag, annee, valeur) "
                                     "values ('', 'FV@yy/#####', '', 2026, 60)"));
    int32_t compteur = 0;
    EXPECT_EQ(ProchainNumeroDocument(periode, cat, TGUID(), date, false, compteur),
              QStringLiteral("FV26/00061"));
    EXPECT_EQ(ProchainNumeroDocument(periode, cat, bli, date, false, compteur), QStringLiteral("FV26/00061"));
    EXPECT_EQ(ProchainNumeroDocument(periode, cat, bli, date, true, compteur), QStringLiteral("FV26/00061"));
    EXPECT_EQ(compteur, 61);
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "select string_agg(tag || ':' || valeur, ',') from compteur_code where fmt = 'FV@yy/#####'"),
        true);
    q->Execute();
    // Tag and value are joined by a colon. An empty tag with 61 gives ":61"; a separate counter
    // opened for the store would have added a second entry to the text.
    EXPECT_EQ(q->AsString(0), QStringLiteral(":61"));
    EXPECT_EQ(ProchainNumeroDocument(periode, cat, Magasin(QStringLiteral("BFK")), date, true, compteur),
              QStringLiteral("FV26/00062"));
}

TEST_F(DocNumerotationTest, ConsumingCallAdvancesOncePerTry) {
    const TGUID cat = Categorie(3, QStringLiteral("FA####"), true);
    // These documents have no category, yet they block their numbers because they are of the same
    // kind, 3, as the category being numbered.
    Document({3, TGUID(), QStringLiteral("FA0001")});
    Document({3, TGUID(), QStringLiteral("FA0002")});
    Document({1, TGUID(), QStringLiteral("FA0003")}); // another kind does not collide
    int32_t compteur = 0;
    // The preview passes over 1 and 2 and offers 3 by its offset alone, which is why the stored
    // counter is still 0 just after.
    EXPECT_EQ(ProchainNumeroDocument(periode, cat, TGUID(), date, false, compteur), QStringLiteral("FA0003"));
    EXPECT_EQ(compteur, 3);
    EXPECT_EQ(CompteurLu(QStringLiteral("FA####")), 0);
    EXPECT_EQ(ProchainNumeroDocument(periode, cat, TGUID(), date, true, compteur), QStringLiteral("FA0003"));
    EXPECT_EQ(compteur, 3);
    // Each try of the consuming call moved the counter: 1 and 2 were taken, 3 was free, so it
    // rests at 3 and not at 1.
    EXPECT_EQ(CompteurLu(QStringLiteral("FA####")), 3);
}

TEST_F(DocNumerotationTest, HighestNumberSkipsATakenNumber) {
    const TGUID cat = Categorie(3, QStringLiteral("BR#####"), false);
    // Writes BR00001 to BR00007 with counter values 1 to 7, which makes 8 the next number of this
    // category.
    for (int i = 1; i <= 7; ++i)
        Document({3, cat, QStringLiteral("BR%1").arg(i, 5, 10, QLatin1Char('0')), i});
    // documents of other periods, other nodes and deleted ones do not count
    Document({3, cat, QStringLiteral("BR00050"), 50, QString(), false, TGUID::New()});
    Document({3, cat, QStringLiteral("BR00040"), 40, QStringLiteral("AUTRE")});
    Document({3, cat, QStringLiteral("BR00030"), 30, QString(), true});
    int32_t compteur = 0;
    EXPECT_EQ(ProchainNumeroDocument(periode, cat, TGUID(), date, false, compteur),
              QStringLiteral("BR00008"));
    EXPECT_EQ(compteur, 8);
    Document({3, TGUID(), QStringLiteral("BR00008")}); // typed by hand in another category of the kind
    // The highest number of the category is still 7, so 8 is tried first. It is found taken by a
    // document of the same kind, and the next offset gives 9.
    EXPECT_EQ(ProchainNumeroDocument(periode, cat, TGUID(), date, true, compteur), QStringLiteral("BR00009"));
    EXPECT_EQ(compteur, 9);
    EXPECT_EQ(CompteurLu(QStringLiteral("BR#####")), 0); // no counter touched
}

TEST_F(DocNumerotationTest, OtherNodesAndDeletedDocumentsDoNotCollide) {
    const TGUID cat = Categorie(1, QStringLiteral("#####"), true);
    Document({1, TGUID(), QStringLiteral("00001"), 0, QStringLiteral("AUTRE")});
    Document({1, TGUID(), QStringLiteral("00001"), 0, QString(), true});
    Document({1, TGUID(), QStringLiteral("00001"), 0, QString(), false, TGUID::New()});
    // Number 00001 exists three times, in another node, as a deleted document and in another
    // period, and is still free here. This form of the call leaves out the counter output.
    EXPECT_EQ(ProchainNumeroDocument(periode, cat, TGUID(), date, false), QStringLiteral("00001"));
}

TEST_F(DocNumerotationTest, UnknownCategoryCollidesWithAnyKind) {
    // Kind 14 is unrelated to the calls below. They pass an unknown category or none, so no kind
    // narrows the search and this document still holds 00001.
    Document({14, TGUID(), QStringLiteral("00001")});
    int32_t compteur = 0;
    EXPECT_EQ(
        ProchainNumeroDocument(periode, TGUID::New(), Magasin(QStringLiteral("X")), date, true, compteur),
        QStringLiteral("00002"));
    EXPECT_EQ(compteur, 2);
    // The previous call consumed no counter and no document was stored after it, so 00002 is still
    // the next number.
    EXPECT_EQ(ProchainNumeroDocument(periode, TGUID(), TGUID(), date, false), QStringLiteral("00002"));
}

TEST_F(DocNumerotationTest, EmptyPeriodIsTheSessionsCurrentOne) {
    const TGUID cat = Categorie(1, QStringLiteral("#####"), true);
    Document({1, TGUID(), QStringLiteral("00001")});
    // The document lies in the fixture's period while the session has none set, so it does not
    // block the number yet.
    EXPECT_EQ(ProchainNumeroDocument(TGUID(), cat, TGUID(), date, false), QStringLiteral("00001"));
    // The last argument, false, makes the setting last for the session and not just for the
    // current transaction, so the next call still sees it. For the same reason it has to be
    // cleared at the end of the test.
    db->ExecuteDirect(
        QStringLiteral("select set_config('velmor.codeperiode', '%1', false)").arg(GuidToText(periode)));
    EXPECT_EQ(ProchainNumeroDocument(TGUID(), cat, TGUID(), date, false), QStringLiteral("00002"));
    db->ExecuteDirect(QStringLiteral("select set_config('velmor.codeperiode', '', false)"));
}

TEST_F(DocNumerotationTest, DisconnectedGivesEmptyAndZero) {
    auto ferme = Connect(false);
    // The closed connection is given to the numbering backend alone. The category row is still
    // written through the fixture's open one, so the empty result comes from the backend.
    TNumerotationPg backend(ferme.get());
    int32_t compteur = 5;
    EXPECT_EQ(ProchainNumeroDocument(backend, periode, Categorie(1, QVariant(), true), TGUID(), date, true,
                                     compteur),
              QString());
    EXPECT_EQ(compteur, 0);
}

TEST_F(DocNumerotationTest, TryLimitRollsTheSaveBack) {
    const TGUID cat = Categorie(1, QStringLiteral("FIXE"), true);
    Document({1, TGUID(), QStringLiteral("FIXE")});
    {
        // The inner block matters: the transaction is never committed, so leaving the block rolls
        // it back, and the counter must be read after that. The tries had advanced it, and the 0
        // shows that they were undone with the save.
        TKvPgTransaction t(*db);
        EXPECT_THROW(ProchainNumeroDocument(periode, cat, TGUID(), date, true), Exception);
    }
    EXPECT_EQ(CompteurLu(QStringLiteral("FIXE")), 0);
}

// Two workstations saving documents of a category without counter: the second one waits for the
// first one's commit, then sees its number.
TEST_F(DocNumerotationTest, TwoSaversWithoutCounterGetDistinctNumbers) {
    const TGUID cat = Categorie(3, QStringLiteral("BR#####"), false);
    auto autre = Connect();
    // Turns the wait for the lock into an error after 200 ms. Both connections are driven by this
    // one thread, so an unlimited wait would never end: the commit that releases the lock comes
    // later in the same test.
    autre->ExecuteDirect(QStringLiteral("set lock_timeout = '200ms'"));
    TNumerotationPg poste2(autre.get());

    TKvPgTransaction t1(*db);
    int32_t c1 = 0;
    const QString n1 = ProchainNumeroDocument(periode, cat, TGUID(), date, true, c1);
    EXPECT_EQ(n1, QStringLiteral("BR00001"));
    // Stored inside the open transaction, so the other connection cannot see this document until
    // the commit.
    Document({3, cat, n1, c1});
    {
        // while the first save is open the second cannot take a number
        TKvPgTransaction t2(*autre);
        // The first save still holds the category's lock, so this call runs into the timeout and
        // throws. The block then closes the failed transaction, since PostgreSQL accepts no
        // further statement in it.
        EXPECT_THROW(ProchainNumeroDocument(poste2, periode, cat, TGUID(), date, true, c1), Exception);
    }
    // a preview does not wait
    EXPECT_EQ(ProchainNumeroDocument(poste2, periode, cat, TGUID(), date, false, c1),
              QStringLiteral("BR00001"));
    t1.Commit();
    // A new transaction on the second connection, opened after the commit. It now gets the lock
    // and sees BR00001, so the highest number plus one gives 2.
    TKvPgTransaction t2(*autre);
    int32_t c2 = 0;
    EXPECT_EQ(ProchainNumeroDocument(poste2, periode, cat, TGUID(), date, true, c2),
              QStringLiteral("BR00002"));
    EXPECT_EQ(c2, 2);
    t2.Commit();
}

} // namespace
