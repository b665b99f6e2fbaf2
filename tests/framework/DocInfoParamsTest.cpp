/*
 * Checks the parameter object that describes a document and the treasury account record that goes
 * with it. The first tests work in memory: they fill a TDocInfoParams through its setters, then
 * read it back, compare it, or copy it into another object. A fake frame passed to the constructor
 * shows which changes are reported to the screen. The tests on DocInfoParamsPgTest first write
 * category, account and document rows to the database, then let ChangeCat and the TTresoreInfo
 * loaders find them by key. Several tests reuse one object from step to step, so the order of
 * their calls matters.
 */
#include "framework/documents/DocInfoParams.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A frame that records the stores it is told about.
class TFrDocTest : public TFrBaseFiche {
public:
    explicit TFrDocTest(QWidget *o) : TFrBaseFiche(o) {}
    void Actualiser(const TGUID &) override {}
    void SetMagDest(const TGUID &v) override { magDest = v; }
    void SetMagMat(const TGUID &v) override { magMat = v; }
    // Counts calls instead of storing a flag, so a test can tell one notice per change from a
    // single notice overall.
    void TypeXChange() override { ++typeXChanges; }
    TGUID magDest, magMat;
    int typeXChanges = 0;
};

TGUID Id(const char *text) {
    return TextToGuid(QString::fromLatin1(text));
}

// A new document is one whose id is still empty: giving it any fresh id is enough for IsNewDoc to
// turn false.
TEST(DocInfoParams, CreationDefaults) {
    TDocInfoParams p;
    EXPECT_EQ(p.CompoType(), TCT_DOCUMENT);
    EXPECT_EQ(p.IndexAccList(), TSTRL_ETAT);
    EXPECT_EQ(p.CatInfo(), nullptr);
    EXPECT_TRUE(p.Codefacts().isEmpty());
    EXPECT_TRUE(p.CodeArts().isEmpty());
    EXPECT_TRUE(p.IsNewDoc());
    p.SetId(TGUID::New());
    EXPECT_FALSE(p.IsNewDoc());
}

TEST(DocInfoParams, CompareMatchesOnlyTheSameSavedDocument) {
    const TGUID doc = TGUID::New();
    struct Case {
        TGUID mien, autre;
        bool attendu;
    };
    // A match needs two ids that are equal and not empty. Equality alone would make the third row
    // true, since two default TGUID values are equal.
    const Case cases[] = {
        {doc, doc, true},          {doc, TGUID::New(), false},
        {TGUID(), TGUID(), false}, // two new documents never match
        {TGUID(), doc, false},     {doc, TGUID(), false},
    };
    for (const Case &c : cases) {
        TDocInfoParams a, b;
        a.SetId(c.mien);
        b.SetId(c.autre);
        b.SetCodeCli(TGUID::New()); // other fields play no part
        b.SetTypeX(7);
        EXPECT_EQ(a.Compare(b), c.attendu);
    }
    // A null pointer counts as a match, unlike a parameter object with an empty id, which the
    // table above expects to be refused.
    TDocInfoParams a;
    EXPECT_TRUE(a.Compare(nullptr));
}

TEST(DocInfoParams, AssignCopiesEveryFieldAndSharesTheCategory) {
    TDocInfoParams src;
    // Distinct keys make a field copied into the wrong place show up as a mismatch in the checks
    // below.
    const TGUID g[] = {TGUID::New(), TGUID::New(), TGUID::New(), TGUID::New(), TGUID::New(),
                       TGUID::New(), TGUID::New(), TGUID::New(), TGUID::New(), TGUID::New(),
                       TGUID::New(), TGUID::New(), TGUID::New(), TGUID::New(), TGUID::New()};
    auto cat = std::make_shared<TCategorieFacture>(TGUID(), TCT_DOCUMENT);
    src.SetId(g[0]);
    src.SetCatInfo(cat);
    src.SetCatRemise(g[1]);
    src.SetCatCli(g[2]);
    src.SetCodeCli(g[3]);
    src.SetCodeRep(g[4]);
    src.SetCommercial(g[5]);
    src.SetTypeCli(2);
    src.SetMagDest(g[6]);
    src.SetMagMat(g[7]);
    src.SetTarif(g[8]);
    src.SetCodeart(g[9]);
    src.SetCodereglement(g[10]);
    src.SetFlgcarton(1);
    src.SetModereglement(QStringLiteral("Espèces"));
    src.SetVehicule(g[11]);
    src.SetModelDoc(3);
    src.SetDateDocImpose(46000.5);
    src.SetCatBCommand(g[12]);
    int saves = 0;
    // The lambda holds a reference to the local counter, so a call made through the copy is
    // visible here after the assignment.
    src.SetOnSaveDocument([&saves](const TGUID &) { ++saves; });
    src.SetCatCliCharges(g[13]);
    // Zero is chosen on purpose: it must arrive as a value that was set, which HasValue tells
    // apart from a field never written.
    src.SetSupportMark(0);
    src.SetCodeBarre(QStringLiteral("6130000000017"));
    src.SetTransporteur(g[14]);
    src.SetCodeVehicule(g[0]);
    src.SetCaissier(true);
    src.SetSkipChoixComposition(true);
    src.SetCodeRaccourcis(g[1]);
    src.SetCodefacts(QList<TInfoDocTransfert>{{g[2], g[3], g[4], g[5]}, {g[6], g[7], g[8], g[9]}});
    src.SetCodeArts(QList<TInfoArticle>{{g[10], g[11], g[12], 2.5}});
    // The address of the counter merely serves as a recognisable non-null pointer. It points to no
    // TinfoCharge, so it may be compared but must not be dereferenced.
    auto *charge = reinterpret_cast<TinfoCharge *>(&saves);
    src.SetEditChargeInfo(charge);

    TDocInfoParams dst;
    dst.SetCodefacts(QList<TInfoDocTransfert>{{g[0], g[0], g[0], g[0]}}); // replaced, not appended
    dst.assign(src);
    EXPECT_EQ(dst.Id(), g[0]);
    // Comparing addresses proves that both objects hold the same category, not two equal ones.
    EXPECT_EQ(dst.CatInfo(), cat.get());
    EXPECT_EQ(dst.CatRemise(), g[1]);
    EXPECT_EQ(dst.CatCli(), g[2]);
    EXPECT_EQ(dst.CodeCli(), g[3]);
    EXPECT_EQ(dst.CodeRep(), g[4]);
    EXPECT_EQ(dst.Commercial(), g[5]);
    EXPECT_EQ(dst.TypeCli(), TIntegerKvor(2));
    EXPECT_EQ(dst.MagDest(), g[6]);
    EXPECT_EQ(dst.MagMat(), g[7]);
    EXPECT_EQ(dst.Tarif(), g[8]);
    EXPECT_EQ(dst.Codeart(), g[9]);
    EXPECT_EQ(dst.Codereglement(), g[10]);
    EXPECT_EQ(dst.Flgcarton(), TIntegerKvor(1));
    EXPECT_EQ(dst.Modereglement(), QStringLiteral("Espèces"));
    EXPECT_EQ(dst.Vehicule(), g[11]);
    EXPECT_EQ(dst.ModelDoc(), TIntegerKvor(3));
    EXPECT_EQ(dst.DateDocImpose(), 46000.5);
    EXPECT_EQ(dst.CatBCommand(), g[12]);
    dst.OnSaveDocument()(g[0]);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(dst.CatCliCharges(), g[13]);
    EXPECT_EQ(dst.SupportMark(), TIntegerKvor(0)); // the flag travels with the value
    EXPECT_TRUE(dst.SupportMark().HasValue());
    EXPECT_EQ(dst.CodeBarre(), QStringLiteral("6130000000017"));
    EXPECT_EQ(dst.Transporteur(), g[14]);
    EXPECT_EQ(dst.CodeVehicule(), g[0]);
    EXPECT_TRUE(dst.Caissier());
    EXPECT_TRUE(dst.SkipChoixComposition());
    EXPECT_EQ(dst.CodeRaccourcis(), g[1]);
    ASSERT_EQ(dst.Codefacts().size(), 2);
    // Looks at the last member of the second element, so the list must have kept its length, its
    // order and its whole rows.
    EXPECT_EQ(dst.Codefacts()[1].mag, g[9]);
    ASSERT_EQ(dst.CodeArts().size(), 1);
    EXPECT_EQ(dst.CodeArts()[0].quantite, 2.5);
    EXPECT_EQ(dst.EditChargeInfo(), charge);

    // the category outlives the source that handed it
    TDocInfoParams *owned = new TDocInfoParams;
    owned->SetCatInfo(std::make_shared<TCategorieFacture>(TGUID(), TCT_DOCUMENT));
    TDocInfoParams copie;
    copie.assign(*owned);
    // Drops the source's share of the category. The copy must keep the object alive with its own
    // share.
    delete owned;
    // The period is set on the copy alone, after the source is gone. For the category's callback
    // to answer g[3], assign must have bound it to the destination; a callback still tied to the
    // source would read a deleted object.
    copie.SetCodePeriode(g[3]);
    ASSERT_NE(copie.CatInfo(), nullptr);
    EXPECT_EQ(copie.CatInfo()->onGetPeriode()(), g[3]);
}

TEST(DocInfoParams, AssignFromPlainParametersLeavesDocumentFields) {
    TCustomInfoParams plain;
    plain.SetId(Id("{11111111-2222-3333-4444-555555555555}"));
    TDocInfoParams dst;
    dst.SetCodeCli(Id("{aaaaaaaa-2222-3333-4444-555555555555}"));
    dst.SetCodeArts(QList<TInfoArticle>{{TGUID::New(), TGUID(), TGUID(), 1}});
    // The source is of the base type, so the id it carries is taken over, while the customer and
    // the article list, which it does not have, keep their earlier values.
    dst.assign(plain);
    EXPECT_EQ(dst.Id(), plain.Id());
    EXPECT_EQ(dst.CodeCli(), Id("{aaaaaaaa-2222-3333-4444-555555555555}"));
    EXPECT_EQ(dst.CodeArts().size(), 1);
}

TEST(DocInfoParams, ListSettersReplaceAndAcceptNothing) {
    TDocInfoParams p;
    const QList<TInfoArticle> deux{{TGUID::New(), TGUID(), TGUID(), 1}, {TGUID::New(), TGUID(), TGUID(), 2}};
    p.SetCodeArts(deux);
    // The same two articles are set twice: replacing gives 2, appending would give 4.
    p.SetCodeArts(deux);
    EXPECT_EQ(p.CodeArts().size(), 2);
    // The argument refers to the object's own list, so a setter that cleared its list before
    // reading the argument would end with 0.
    p.SetCodeArts(p.CodeArts()); // onto itself: kept, not emptied
    EXPECT_EQ(p.CodeArts().size(), 2);
    p.SetCodeArts(nullptr);
    EXPECT_TRUE(p.CodeArts().isEmpty());
    p.SetCodefacts(QList<TInfoDocTransfert>{{TGUID::New(), TGUID(), TGUID(), TGUID()}});
    p.SetCodefacts(QList<TInfoDocTransfert>{});
    EXPECT_TRUE(p.Codefacts().isEmpty());
}

TEST(DocInfoParams, StoresAreToldToTheFrame) {
    // Declared before the parameters so that it is destroyed after them, as they hold a pointer to
    // it.
    TFrDocTest frame(nullptr);
    TDocInfoParams p(&frame);
    const TGUID dest = TGUID::New(), mat = TGUID::New();
    p.SetMagDest(dest);
    p.SetMagMat(mat);
    EXPECT_EQ(p.MagDest(), dest);
    EXPECT_EQ(frame.magDest, dest);
    EXPECT_EQ(frame.magMat, mat);
    // The frame is optional: without one the store is kept and nobody is told.
    TDocInfoParams sansFrame;
    sansFrame.SetMagDest(dest);
    EXPECT_EQ(sansFrame.MagDest(), dest);
}

class DocInfoParamsPgTest : public PgDossierTest {
protected:
    // The key is made here and not by the database, so it can be returned without reading the row
    // back.
    TGUID Categorie(int typex) {
        auto q = TKvPgSql::CreateWrite(QStringLiteral("insert into catfacture (id, typex) values (:id, :t)"),
                                       true);
        const TGUID id = TGUID::New();
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("t"))->SetAsInteger(typex);
        q->Execute();
        return id;
    }
    // Inserts an account with up to three categories; a test passes an empty TGUID for those it
    // does not need. The account number, bank name and cpnumero are fixed texts that TreasuryLoads
    // compares with what was loaded.
    TGUID Tresor(int typex, bool esc, const TGUID &init, const TGUID &fact, const TGUID &regul) {
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral(
                "insert into tresorerie (id, typex, catfactinit_id, catfact_id, catregul_id, nocompte, "
                "nombanque, cpnumero, flgesc) values (:id, :t, :i, :f, :r, 'N°1', 'Banque', '512', :e)"),
            true);
        const TGUID id = TGUID::New();
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("t"))->SetAsInteger(typex);
        q->ParamByName(QStringLiteral("i"))->SetAsGuid(init);
        q->ParamByName(QStringLiteral("f"))->SetAsGuid(fact);
        q->ParamByName(QStringLiteral("r"))->SetAsGuid(regul);
        q->ParamByName(QStringLiteral("e"))->SetAsBoolean(esc);
        q->Execute();
        return id;
    }
};

TEST_F(DocInfoParamsPgTest, ChangeCatKeepsKeyKindAndPeriodInStep) {
    const TGUID vente = Categorie(1), avoir = Categorie(2);
    TFrDocTest frame(nullptr);
    TDocInfoParams p(&frame);
    const TGUID exercice = TGUID::New();
    p.SetCodePeriode(exercice);
    struct Case {
        TGUID cat;
        int typex;
    };
    // Two stored categories, then a key with no row and an empty key. The last two still give a
    // category object that keeps the key it was asked for, with a kind of 0.
    const Case cases[] = {{vente, 1}, {avoir, 2}, {TGUID::New(), 0}, {TGUID(), 0}};
    for (const Case &c : cases) {
        p.ChangeCat(c.cat);
        ASSERT_NE(p.CatInfo(), nullptr);
        EXPECT_EQ(p.CodeCat(), c.cat);
        EXPECT_EQ(p.CatInfo()->Code(), c.cat);
        ASSERT_TRUE(p.TypeX().has_value());
        EXPECT_EQ(*p.TypeX(), c.typex);
        EXPECT_EQ(p.CatInfo()->Typex(), c.typex);
        EXPECT_EQ(p.CatInfo()->onGetPeriode()(), exercice);
    }
    // Four calls to ChangeCat give four notices, although the kind stays at 0 from the third case
    // to the fourth.
    EXPECT_EQ(frame.typeXChanges, 4);
    // the callback answers the exercise of the moment
    const TGUID suivant = TGUID::New();
    p.SetCodePeriode(suivant);
    EXPECT_EQ(p.CatInfo()->onGetPeriode()(), suivant);
    // a category handed by the caller gets the callback too
    auto autre = std::make_shared<TCategorieFacture>(vente, TCT_DOCUMENT);
    p.SetCatInfo(autre);
    EXPECT_EQ(autre->onGetPeriode()(), suivant);
    // The key is still the empty one left by the last case, even though the category just handed
    // over was built on vente.
    EXPECT_EQ(p.CodeCat(), TGUID()); // SetCatInfo derives nothing else
}

TEST_F(DocInfoParamsPgTest, TreasuryLoads) {
    // The categories cheques and caisse share kind 18 but are separate rows, so the right account
    // can be found by the category's key and not by its kind.
    const TGUID init = Categorie(17), fact = Categorie(18), regul = Categorie(25), cheques = Categorie(18),
                caisse = Categorie(18);
    const TGUID banque = Tresor(3, true, init, fact, regul);
    // The flag is stored as true here and for the cash account below, so a false FlgEsc after
    // loading comes from the account type and not from the row.
    const TGUID attente = Tresor(2, true, TGUID(), cheques, TGUID());
    const TGUID caisseId = Tresor(1, true, TGUID(), caisse, TGUID());

    TTresoreInfo b(banque);
    EXPECT_EQ(b.CodeTresor(), banque);
    EXPECT_EQ(b.Type(), 3);
    EXPECT_EQ(b.CatInit(), init);
    EXPECT_EQ(b.CatFact(), fact);
    EXPECT_EQ(b.CatRegu(), regul);
    EXPECT_EQ(b.NoCompte(), QStringLiteral("N°1"));
    EXPECT_EQ(b.NomBanque(), QStringLiteral("Banque"));
    EXPECT_EQ(b.cpnumero(), QStringLiteral("512"));
    EXPECT_TRUE(b.FlgEsc());
    EXPECT_EQ(b.TypeTransfert(), 5);

    // FLGESC counts only for a bank account; a waiting account transfers through kind 6
    TTresoreInfo t;
    // From here on one object is reloaded again and again, and each check relies on what the
    // previous load left in it.
    t.LoadInfoFromCatfact(cheques);
    EXPECT_EQ(t.CodeTresor(), attente);
    EXPECT_FALSE(t.FlgEsc());
    EXPECT_EQ(t.TypeTransfert(), 6);
    t.LoadInfoFromCatfact(caisse);
    EXPECT_EQ(t.CodeTresor(), caisseId);
    EXPECT_FALSE(t.FlgEsc());
    EXPECT_EQ(t.TypeTransfert(), 5);

    // a category of no account leaves everything as it was
    t.LoadInfoFromCatfact(Categorie(1));
    EXPECT_EQ(t.CodeTresor(), caisseId);
    EXPECT_EQ(t.CatFact(), caisse);

    // by a document of one of the account's categories
    const TGUID doc = TGUID::New();
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral("insert into facture (id, typex, codecat_id) values (:id, 25, :c)"), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(doc);
    q->ParamByName(QStringLiteral("c"))->SetAsGuid(regul);
    q->Execute();
    // The document points to regul, which is the third category of the bank account, so the search
    // must go beyond the CatFact link used so far. FlgEsc also turns true again, as the account is
    // of type 3.
    t.LoadInfoFromCodefact(doc);
    EXPECT_EQ(t.CodeTresor(), banque);
    EXPECT_TRUE(t.FlgEsc());
    // An unknown document is no error: the account loaded before stays in place.
    t.LoadInfoFromCodefact(TGUID::New());
    EXPECT_EQ(t.CodeTresor(), banque);

    // writing another account reloads; the same one does not
    t.SetCodeTresor(attente);
    EXPECT_EQ(t.CatFact(), cheques);
    // A local change used as a marker: a reload would bring back the stored name, so its survival
    // proves that setting the same key does nothing.
    t.SetNomBanque(QStringLiteral("changé"));
    t.SetCodeTresor(attente);
    EXPECT_EQ(t.NomBanque(), QStringLiteral("changé"));
}

} // namespace
