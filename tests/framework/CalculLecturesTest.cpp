// What the computation reads from a real dossier: the client discount of an article, the charge
// documents linked to a document (grouped by the database's links), and the category's switches.

#include "framework/documents/engine/CalculDocument.h"
#include "framework/documents/engine/DistribCharge.h"

#include "data/KvGroupRights.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The tests write their rows with plain SQL through Exec and let the computation classes read them
// back with their own queries. The helpers create the ids themselves, so they can return them
// without reading the row again.
class CalculLectures : public PgDossierTest {
protected:
    // The rights group is session-wide state that outlives a test object. It is cleared here so
    // that the group set by the last test cannot change the results of another.
    void TearDown() override {
        SessionRights::SetNoSession();
        PgDossierTest::TearDown();
    }

    // A value bound to a parameter: a GUID (the empty one binds NULL), a number, an integer or a flag.
    struct Valeur {
        // The constructors are implicit so that a braced list can mix kinds, and the argument's
        // exact type picks one: 4.0 is bound as a double, 12 as an integer and parQuantite as a
        // boolean.
        Valeur(const TGUID &g) : sorte(0), guid(g) {}
        Valeur(double d) : sorte(1), nombre(d) {}
        Valeur(int i) : sorte(2), entier(i) {}
        Valeur(bool b) : sorte(3), vrai(b) {}
        // Tells which of the fields below holds the value: 0 guid, 1 nombre, 2 entier, 3 vrai.
        // Exec switches on these numbers, so a new kind needs a new case there, or it is bound as
        // a boolean.
        int sorte;
        TGUID guid;
        double nombre = 0;
        int entier = 0;
        bool vrai = false;
    };

    // Runs a statement whose parameters are given in order as :p1, :p2...
    void Exec(const QString &sql, const std::vector<Valeur> &params = {}) {
        auto q = TKvPgSql::CreateWrite(sql, true);
        for (size_t i = 0; i < params.size(); ++i) {
            // Parameters count from 1 and the vector from 0: params[0] goes to :p1. The order of
            // the values must therefore follow the numbering in the SQL text.
            TKvPgParam *p = q->ParamByName(QStringLiteral("p%1").arg(i + 1));
            const Valeur &v = params[i];
            switch (v.sorte) {
            case 0:
                p->SetAsGuid(v.guid);
                break;
            case 1:
                p->SetAsDouble(v.nombre);
                break;
            case 2:
                p->SetAsInteger(v.entier);
                break;
            default:
                p->SetAsBoolean(v.vrai);
            }
        }
        q->Execute();
    }
    TGUID CategorieDoc(int typex) {
        const TGUID id = TGUID::New();
        Exec(QStringLiteral("insert into catfacture (id, categorie, typex) values (:p1, 'Essai', :p2)"),
             {(id), typex});
        return id;
    }
    // The type is stored on the document as well as on its category, and nothing here compares
    // them: callers pass the number they gave to CategorieDoc.
    TGUID Document(const TGUID &cat, int typex, double ht = 0, double tva = 0) {
        const TGUID id = TGUID::New();
        Exec(QStringLiteral(
                 "insert into facture (id, typex, codecat_id, montantht, tva) values (:p1, :p2, :p3, "
                 ":p4, :p5)"),
             {(id), typex, (cat), ht, tva});
        return id;
    }
    // A link category of that type for documents of `cat`, accepting charge documents of `charge`.
    TGUID LienCategorie(const TGUID &cat, int typeLien, const TGUID &charge, bool parQuantite) {
        // Two rows are needed: the first ties the link category to the receiving documents'
        // category and holds the split rule, the second names the category of charge documents it
        // accepts. The column catfact_id thus means the receiving side in the first insert and the
        // charge side in the second.
        const TGUID id = TGUID::New();
        Exec(QStringLiteral("insert into catlienfacture (id, typex, categorie, catfact_id, charquant) values "
                            "(:p1, :p2, 'Charges', :p3, :p4)"),
             {(id), typeLien, (cat), parQuantite});
        Exec(QStringLiteral(
                 "insert into doclienfacture (typex, codecat_id, catfact_id) values (:p1, :p2, :p3)"),
             {typeLien, (id), (charge)});
        return id;
    }
    // The charge goes into codefactcopie_id and the document that bears it into codefactcolle_id.
    // Both are plain GUIDs, so swapped arguments would compile and link them the wrong way round.
    void Lier(const TGUID &charge, const TGUID &doc) {
        Exec(QStringLiteral("insert into lienfact (codefactcopie_id, codefactcolle_id) values (:p1, :p2)"),
             {(charge), (doc)});
    }
};

TEST_F(CalculLectures, ClientDiscountOfTheLineFollowsTheDiscountCategory) {
    const TGUID art = TGUID::New(), autreArt = TGUID::New(), cli = TGUID::New(), autreCli = TGUID::New();
    const TGUID cat = TGUID::New();
    const QString ajout = QStringLiteral(
        "insert into cliartpayrem (codecat_id, codeart_id, codecli_id, remise) values (:p1, :p2, :p3, "
        ":p4)");
    // An empty GUID is bound as NULL, so the first row is the article's rate for any client, the
    // second the client's rate for any article and the third the rate of the exact pair. The rates
    // all differ, and differ from the category's 2.5, so a result shows which source was read.
    Exec(ajout, {(cat), (art), (TGUID()), 4.0});
    Exec(ajout, {(cat), (TGUID()), (cli), 6.0});
    Exec(ajout, {(cat), (art), (cli), 8.0});
    // The two flags choose a single source and there is no fallback to another: autreArt with cli
    // and both flags false gives 0, although the row for cli without an article holds 6.
    struct Cas {
        const char *nom;
        bool toutcli, toutart;
        TGUID article, client;
        double attendu;
    } const cas[] = {
        {"every client and article: the category's rate", true, true, art, cli, 2.5},
        {"every client: per article", true, false, art, autreCli, 4},
        {"every article: per client", false, true, autreArt, cli, 6},
        {"per article and client", false, false, art, cli, 8},
        {"no row for the pair", false, false, autreArt, cli, 0},
        {"line without article", true, false, TGUID(), cli, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TContexteCalcul ctx;
        ctx.Categorie = TCategorieCalcul(1);
        ctx.Categorie.ModeRemise = 0;
        ctx.Categorie.CatPayRemRec.Code = cat;
        ctx.Categorie.CatPayRemRec.Remise = 2.5;
        ctx.Categorie.CatPayRemRec.toutcli = c.toutcli;
        ctx.Categorie.CatPayRemRec.toutart = c.toutart;
        ctx.codecli_id = c.client;
        std::vector<TLigneCalcul> lignes(1);
        lignes[0].codeart_id = c.article;
        TCalculDocument calc(ctx, lignes);
        EXPECT_DOUBLE_EQ(calc.GetRemise(lignes[0]), c.attendu);
        // GetRemise only returns the rate; ActualiseRemise stores it in the line. The check reads
        // the caller's own vector, so the computation has to work on that vector and not on a
        // copy.
        calc.ActualiseRemise();
        EXPECT_DOUBLE_EQ(lignes[0].remise, c.attendu);
    }
    // A category without article discount asks nothing.
    TContexteCalcul ctx;
    ctx.Categorie = TCategorieCalcul(6);
    ctx.Categorie.ModeRemise = 0;
    ctx.Categorie.CatPayRemRec.Code = cat;
    ctx.codecli_id = cli;
    std::vector<TLigneCalcul> lignes(1);
    lignes[0].codeart_id = art;
    EXPECT_EQ(TCalculDocument(ctx, lignes).GetRemise(lignes[0]), 0);
}

// A purchase invoice with other charges (split by quantity) and forwarding charges (by value):
// each link type reads its own charge documents; deleted links and documents drop out.
TEST_F(CalculLectures, ChargesOfADocumentAreReadByLinkType) {
    // The type of a link is not always that of the charge document: other charges use 12 for both,
    // while forwarding documents have type 16 and are linked with type 10.
    const TGUID achat = CategorieDoc(3), autres = CategorieDoc(12), transit = CategorieDoc(16);
    LienCategorie(achat, 12, autres, true);
    LienCategorie(achat, 10, transit, false);
    const TGUID doc = Document(achat, 3, 5000, 950);
    const TGUID c1 = Document(autres, 12, 100, 19), c2 = Document(autres, 12, 50.5, 9);
    const TGUID t1 = Document(transit, 16, 300, 57);
    const TGUID ailleurs = Document(achat, 3);
    Lier(c1, doc);
    Lier(c2, doc);
    Lier(t1, doc);
    // This charge has the same category as c1 and c2 but hangs on another purchase, so its 999
    // would show up in the totals if the reading went by category instead of by link.
    Lier(Document(autres, 12, 999, 1), ailleurs);

    TCalCulDistribCharge d;
    d.CalculChargesSql(doc, 12);
    // 100 + 50.5 before tax and 19 + 9 of tax. The link category splits by quantity, so the whole
    // 150.5 goes to the quantity total and the value total stays at 0.
    EXPECT_DOUBLE_EQ(d.FAutreHt, 150.5);
    EXPECT_DOUBLE_EQ(d.FTvaAutre, 28);
    EXPECT_DOUBLE_EQ(d.FMontantChargeQutAutre, 150.5);
    EXPECT_EQ(d.FMontantChargeValAutre, 0);
    EXPECT_EQ(d.FTransitHt, 0);
    d.CalculChargesSql(doc, 10);
    EXPECT_DOUBLE_EQ(d.FTransitHt, 300);
    EXPECT_DOUBLE_EQ(d.FTransitTva, 57);
    EXPECT_DOUBLE_EQ(d.FMontantChargeValTransit, 300);
    // Reading type 10 leaves the type 12 totals in place, so one object can gather both kinds
    // through successive calls.
    EXPECT_DOUBLE_EQ(d.FAutreHt, 150.5);

    // A removed charge document and a deleted link are no longer read.
    Exec(QStringLiteral("update facture set datesuppression = now() where id = :p1"), {(c2)});
    // The two removals take different paths: c2 is marked as deleted on the document itself, t1
    // only on its link, while its document remains.
    Exec(QStringLiteral("update lienfact set datesuppression = now() where codefactcopie_id = :p1"), {(t1)});
    d.CalculChargesSql(doc, 12);
    d.CalculChargesSql(doc, 10);
    // Only c1 is left. A repeated call replaces the totals of its type; adding to them would give
    // 250.5.
    EXPECT_DOUBLE_EQ(d.FAutreHt, 100);
    EXPECT_EQ(d.FTransitHt, 0);
    EXPECT_EQ(d.FMontantChargeValTransit, 0);

    // The split rule follows the link category when it changes.
    Exec(QStringLiteral("update catlienfacture set charquant = false where typex = 12"));
    // The same object is used again, so the rule has to be read at each call: the 100 moves from
    // the quantity total to the value total, and the former is set back to 0.
    d.CalculChargesSql(doc, 12);
    EXPECT_EQ(d.FMontantChargeQutAutre, 0);
    EXPECT_DOUBLE_EQ(d.FMontantChargeValAutre, 100);

    // A document without charges reads zeros.
    d.CalculChargesSql(Document(achat, 3), 12);
    // The object still held 100 from the previous document, so finding no charge must reset the
    // total.
    EXPECT_EQ(d.FAutreHt, 0);
}

TEST_F(CalculLectures, CategorySwitchesAndRightsReachTheComputation) {
    const TGUID remise = TGUID::New();
    Exec(QStringLiteral(
             "insert into catpayrem (id, remise, toutcli, toutart, verrou, typex) values (:p1, 3, 'O', "
             "'N', 'O', 2)"),
         {(remise)});
    const TGUID cat = CategorieDoc(1);
    Exec(
        QStringLiteral("update catfacture set flgtva = true, flgtaxe = true, flgmarge = true, typemarge = 2, "
                       "moderemise = 1, catpayrem_id = :p1 where id = :p2"),
        {(remise), (cat)});
    // The category is loaded from the database and then converted. The 'O' and 'N' texts of the
    // discount category arrive as booleans.
    TCategorieCalcul c = TCategorieCalcul::De(TCategorieFacture(cat, TCT_DOCUMENT));
    EXPECT_EQ(c.Typex(), 1);
    EXPECT_TRUE(c.Flgtva);
    EXPECT_TRUE(c.Flgtaxe);
    EXPECT_TRUE(c.Flgmarge);
    EXPECT_EQ(c.Typemarge, 2);
    EXPECT_EQ(c.ModeRemise, 1);
    EXPECT_EQ(c.CatPayRemRec.Code, remise);
    EXPECT_EQ(c.CatPayRemRec.TypeRemise, 2);
    EXPECT_TRUE(c.CatPayRemRec.verrou);
    EXPECT_TRUE(c.CatPayRemRec.toutcli);
    // No rights group has been set by this test yet, and the margins and price changes are then
    // allowed.
    EXPECT_TRUE(c.AffMarge);
    EXPECT_TRUE(c.ModifPrix);
    EXPECT_TRUE(c.CanShowMarges());

    auto group = std::make_shared<FakeGroup>();
    TAccessCompe lecture;
    lecture.Attrib = 8;
    // Rights are looked up by the category's id as text, so the entry must be filed under the same
    // GuidToText form.
    group->entries[GuidToText(cat)] = lecture;
    SessionRights::SetGroup(group);
    // The category is built again because c still holds the switches worked out before the group
    // was set. The database row has not changed, flgmarge included, so the refusals below come
    // from the rights alone.
    c = TCategorieCalcul::De(TCategorieFacture(cat, TCT_DOCUMENT));
    EXPECT_FALSE(c.AffMarge);
    EXPECT_FALSE(c.ModifPrix);
    EXPECT_FALSE(c.CanShowMarges());
}

} // namespace
