// Putting articles on lines (questions, numbering, price by list type, brand price of the
// document's third party, VAT side, supplier data, packing, lot) and pasting source documents.

#include "tests/documents/LignesTestSupport.h"

#include "platform/prompts/Prompts.h"

namespace {

// Each case follows the same order: Module() for a category and a list type, then any parameters,
// then Ouvrir(), and only then the insertion. The tests change parameters between the first and
// the last so that they are in place when the lines are opened.
class InsertionArticleTest : public LignesTest {
protected:
    // A line with nothing on it but a price: reused by the next insertion, whose "current price"
    // it gives.
    void LigneVide(double prix) {
        // The line is posted, not left in insert state, so the insertion finds it as a finished
        // current line.
        Lignes().Append();
        Lignes().FieldByName(QStringLiteral("prixuht"))->SetAsFloat(prix);
        Lignes().Post();
    }
    // Calls the module and posts the line it leaves open. The helper takes the lot before the
    // brand, while the module takes the brand first. By default it adds a line, with no quantity,
    // and lets the duplicate question be asked.
    bool Inserer(const TGUID &art, bool ajout = true, bool doublon = false, double quantite = 0,
                 const TGUID &lot = TGUID(), const TGUID &marque = TGUID()) {
        const bool ok = module->InsertOrUpdateArt(art, marque, lot, quantite, ajout, doublon);
        // A refused insertion is not posted, and the module's own result is passed on unchanged.
        if (ok && Lignes().State() != dsBrowse)
            Lignes().Post();
        return ok;
    }
};

// --- questions and numbering ---

TEST_F(InsertionArticleTest, DuplicateQuestionYesAllNo) {
    const TGUID cat = Categorie(1);
    const TGUID art = Article({.code = "A1"});
    Module(cat, 1);
    Ouvrir();
    {
        TScriptedPrompts prompts;
        ASSERT_TRUE(Inserer(art));
        EXPECT_TRUE(prompts.Asked().isEmpty());
    }
    {
        TScriptedPrompts prompts({TPromptResult::No});
        // "No" gives false and leaves the list as it was, with its single line.
        EXPECT_FALSE(Inserer(art));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral(
                      "L'article avec : A1\rDésignation A1\rExiste dans la liste, voulez-vous le garder ?"));
        EXPECT_EQ(prompts.Asked()[0].Buttons, pbYes | pbNo | pbAll);
        EXPECT_EQ(Lignes().RecordCount(), 1);
    }
    {
        TScriptedPrompts prompts({TPromptResult::Yes});
        ASSERT_TRUE(Inserer(art));
        // The scripted answer was used up, which proves that the question was asked again after
        // the earlier "No".
        EXPECT_EQ(prompts.Remaining(), 0);
    }
    {
        // Only one answer is scripted for two insertions. "All" sets MbAllArticle on the module,
        // so the second goes through without a question; if it asked, the question would show up
        // in Unexpected().
        TScriptedPrompts prompts({TPromptResult::All});
        ASSERT_TRUE(Inserer(art));
        EXPECT_TRUE(module->MbAllArticle);
        ASSERT_TRUE(Inserer(art)); // no further question
        EXPECT_TRUE(prompts.Unexpected().isEmpty());
    }
    // Duplicates share the line number of the first and are told apart by nordredup. The four
    // lines are the first insertion, the "Yes" and the two under "All"; the refused one used no
    // number.
    EXPECT_EQ(Colonne("nordre"), (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(Colonne("nordredup"), (std::vector<double>{1, 2, 3, 4}));

    // another article, and an allowed duplicate: no question, a fresh document key
    const TGUID autre = Article({.code = "B"});
    TScriptedPrompts prompts;
    ASSERT_TRUE(Inserer(autre));
    ASSERT_TRUE(Inserer(autre, true, true));
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_EQ(G("codeart_id"), autre);
    EXPECT_FALSE(G("codefact_id").IsEmpty());
    // The second article takes the next number, 2, and its allowed duplicate keeps that number
    // with nordredup 2.
    EXPECT_EQ(I("nordre"), 2);
    EXPECT_EQ(I("nordredup"), 2);
}

TEST_F(InsertionArticleTest, ReplacementOnASavedDocumentOnly) {
    const TGUID cat = Categorie(1);
    const TGUID a = Article({.code = "A1"}), b = Article({.code = "B1"}), c = Article({.code = "C1"});
    // The document is stored once and loaded afresh by each case, so a replacement made in one
    // case isn't seen by the next.
    const TGUID doc = Document(1, cat);
    Ligne(doc, 1, a, 1, "nordre = 1");
    Ligne(doc, 1, c, 1, "nordre = 2");
    using TLignes = std::vector<std::pair<TGUID, double>>;
    struct Cas {
        const char *nom;
        bool derniere; // the current line is the last one
        TPromptResult reponse;
        const char *question;
        TLignes apres;
    };
    // A replacement is a removal followed by an addition at the end, not a change in place. With A
    // and C, replacing A by B moves C up to 1 and puts B at 2. Replacing the last line hides this,
    // as B then lands where C was.
    const std::vector<Cas> cas = {
        {"first line, no", false, TPromptResult::No, "A1\rDésignation A1", {{a, 1}, {c, 2}}},
        {"first line, yes", false, TPromptResult::Yes, "A1\rDésignation A1", {{c, 1}, {b, 2}}},
        {"last line, yes", true, TPromptResult::Yes, "C1\rDésignation C1", {{a, 1}, {b, 2}}},
    };
    for (const Cas &k : cas) {
        SCOPED_TRACE(k.nom);
        Module(cat, 1, doc);
        Ouvrir();
        if (k.derniere)
            Lignes().Last();
        else
            Lignes().First();
        TScriptedPrompts prompts({k.reponse});
        // Passing false asks for the current line to be replaced. On a saved document the user is
        // asked first, and the question names the article about to go, not the new one.
        const bool ok = Inserer(b, false);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Voulez-vous remplacer l'article\r") + QString::fromUtf8(k.question));
        EXPECT_EQ(ok, k.reponse == TPromptResult::Yes);
        TLignes lu;
        module->ScanRecords([&] { lu.emplace_back(G("codeart_id"), N("nordre")); });
        EXPECT_EQ(lu, k.apres);
    }

    // a new document: the current line takes the new article without question
    Module(cat, 1);
    Ouvrir();
    TScriptedPrompts prompts;
    ASSERT_TRUE(Inserer(a));
    // The count stays at 1 because B overwrites the line of A, and the displayed code has to
    // change along with the id.
    ASSERT_TRUE(Inserer(b, false));
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_EQ(Lignes().RecordCount(), 1);
    EXPECT_EQ(G("codeart_id"), b);
    EXPECT_EQ(S("codearticle"), QStringLiteral("B1"));
}

TEST_F(InsertionArticleTest, EmptyOrVanishedArticle) {
    const TGUID cat = Categorie(1);
    Module(cat, 1);
    Ouvrir();
    TScriptedPrompts prompts;
    // An empty id is refused with false. An id that matches no article gives true although no line
    // is added, so a true result doesn't prove that there is a line to work on.
    EXPECT_FALSE(module->InsertOrUpdateArt(TGUID(), TGUID(), TGUID(), 1, true, false));
    EXPECT_TRUE(module->InsertOrUpdateArt(TGUID::New(), TGUID(), TGUID(), 1, true, false));
    EXPECT_EQ(Lignes().RecordCount(), 0);
    // Browse state shows that the failed lookup left no half-made line open.
    EXPECT_EQ(Lignes().State(), dsBrowse);
}

// --- price, VAT, supplier ---

TEST_F(InsertionArticleTest, PriceByListType) {
    const TGUID catStock = TGUID::New(), tarif = TGUID::New(), fournisseur = TGUID::New();
    // with stock: last purchase price 55, weighted average cost 60
    const TGUID stocke = Article({.code = "S", .puaref = 80, .puarefdevise = 12.5});
    Exec("insert into mvtstockart (catstock_id, codeart_id, quantite, prixunit, coutunit) values (:p1, :p2, "
         "10, 55, "
         "60)",
         {catStock, stocke});
    // This article has no stock movement, so only its reference prices of 80 and 12.5 can answer.
    // The one below has no price of its own at all, which leaves the 99 already on the line.
    const TGUID nu = Article({.code = "N", .puaref = 80, .puarefdevise = 12.5});
    const TGUID rien = Article({.code = "R"});
    struct Cas {
        const char *nom;
        int kind, liste;
        const char *set; // category switches
        TGUID art;
        // A price of 0 means that no row is inserted for that source, so the case tests the
        // fallback to the next one.
        double marque, tarifPrix, fournisseurPrix;
        double attendu;
    };
    // Purchases try the supplier's price (70), then the last purchase price (55), the reference
    // price (80) and last the price on the line (99). For sales, 123.456 becomes 123.46 with
    // arrondi = 2 and is kept whole with -1. For consumption, typemarge chooses between the
    // average cost of 60 and the purchase price of 55.
    const std::vector<Cas> cas = {
        {"sales: tariff rounded", 1, 1, "arrondi = 2", nu, 0, 123.456, 0, 123.46},
        {"sales: tariff not rounded", 1, 1, "arrondi = -1", nu, 0, 123.456, 0, 123.456},
        {"sales: brand price first", 1, 1, "arrondi = 2", nu, 150, 123.456, 0, 150},
        {"purchase: supplier price", 3, 3, nullptr, stocke, 0, 0, 70, 70},
        {"purchase: last purchase price", 3, 3, nullptr, stocke, 0, 0, 0, 55},
        {"purchase: reference price", 3, 3, nullptr, nu, 0, 0, 0, 80},
        {"purchase: current price", 3, 3, nullptr, rien, 0, 0, 0, 99},
        {"import: currency reference price", 5, 5, nullptr, nu, 0, 0, 0, 12.5},
        {"consumption: average cost", 9, -9, "typemarge = 0", stocke, 0, 0, 0, 60},
        {"consumption: purchase price", 9, -9, "typemarge = 3", stocke, 0, 0, 0, 55},
        {"transfer: purchase cost", 7, 7, "typemarge = 2", stocke, 0, 0, 0, 60},
        {"damage note: average cost", 31, 31, "typemarge = 1", stocke, 0, 0, 0, 60},
        {"production", 9, 9, nullptr, stocke, 0, 0, 0, 0},
        {"manufacturing order", 33, 33, nullptr, stocke, 0, 0, 0, 0},
        {"other list type", 27, 27, nullptr, nu, 0, 0, 0, 99},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The price rows are cleared for each case; a row left by an earlier one would win over
        // the fallback being tested.
        Exec("delete from lien_marque");
        Exec("delete from listprix");
        Exec("delete from artfour");
        if (c.marque > 0)
            Exec("insert into lien_marque (codeart_id, prix) values (:p1, :p2)", {c.art, c.marque});
        // Two tariff rows are stored: the expected one and another dated far ahead at price 1. A
        // lookup that simply took the latest row would return 1.
        if (c.tarifPrix > 0)
            Exec("insert into listprix (codecat_id, codeart_id, dateprix, prix) values (:p1, :p2, "
                 "'2020-01-01', :p3), "
                 "(:p1, :p2, '2100-01-01', 1)",
                 {tarif, c.art, c.tarifPrix});
        if (c.fournisseurPrix > 0)
            Exec("insert into artfour (codeart_id, codecli_id, puachat) values (:p1, :p2, :p3)",
                 {c.art, fournisseur, c.fournisseurPrix});
        const TGUID cat = Categorie(c.kind, c.set);
        Module(cat, c.liste);
        params->SetTarif(tarif);
        params->SetCodeCli(fournisseur);
        params->SetCatStock(catStock);
        Ouvrir();
        LigneVide(99);
        TScriptedPrompts prompts;
        ASSERT_TRUE(Inserer(c.art));
        EXPECT_EQ(Lignes().RecordCount(), 1); // the empty line was reused
        // Import documents put their price in the currency column, so kind 5 is checked there and
        // the others in prixuht.
        EXPECT_DOUBLE_EQ(N(c.kind == 5 ? "puadevise" : "prixuht"), c.attendu);
    }
}

// The brand price is the document's third party's own, else the one for every third party.
TEST_F(InsertionArticleTest, BrandPriceOfTheDocumentsThirdParty) {
    const TGUID art = Article();
    const TGUID marque = TGUID::New(), autreMarque = TGUID::New();
    const TGUID x = TGUID::New(), y = TGUID::New(), z = TGUID::New();
    // The brand has a general price of 100 and its own prices for x (90) and y (80). The 130
    // belongs to another brand and must not appear. Third party z has no row, so it falls back to
    // 100.
    Exec("insert into lien_marque (codeart_id, codemar_id, codecli_id, prix) values (:p1, :p2, null, 100), "
         "(:p1, :p2, :p3, 90), (:p1, :p2, :p4, 80), (:p1, :p5, null, 130)",
         {art, marque, x, y, autreMarque});
    const TGUID cat = Categorie(1);
    for (const auto &[client, attendu] : std::vector<std::pair<TGUID, double>>{{x, 90}, {y, 80}, {z, 100}}) {
        Module(cat, 1);
        // The hook has to be set on each new module's header before the insertion, otherwise the
        // brand is ignored as in the last part of this test.
        entete->FonSupportMark = [] { return true; };
        params->SetCodeCli(client);
        Ouvrir();
        TScriptedPrompts prompts;
        ASSERT_TRUE(Inserer(art, true, false, 0, TGUID(), marque));
        EXPECT_EQ(N("prixuht"), attendu);
    }
    // brands not managed on the document: the brand is not looked up
    Module(cat, 1);
    params->SetCodeCli(x);
    Ouvrir();
    TScriptedPrompts prompts;
    ASSERT_TRUE(Inserer(art, true, false, 0, TGUID(), marque));
    // The price is 0 although x has a brand price of 90, and the chosen brand is still kept on the
    // line.
    EXPECT_EQ(N("prixuht"), 0);
    EXPECT_EQ(G("codemark_id"), marque);
}

TEST_F(InsertionArticleTest, VatBySideAndSupplierDataForPurchases) {
    const TGUID t9 = TGUID::New(), t19 = TGUID::New(), fournisseur = TGUID::New();
    Exec("insert into cattva (id, categorie, tva) values (:p1, 'Réduit', 9), (:p2, 'Normal', 19)", {t9, t19});
    // The sale and purchase rates differ, 19 and 9, so the result shows which side was read.
    const TGUID art = Article({.tvavente = 19, .tvaachat = 9, .codetvavente = t19, .codetvaachat = t9});
    Exec("insert into artfour (codeart_id, codecli_id, reference, designation, puachat) values (:p1, :p2, "
         "'REF-F', "
         "'Chez le fournisseur', 44)",
         {art, fournisseur});
    struct Cas {
        const char *nom;
        int kind;
        const char *set;
        TGUID tva;
        double taux;
        bool fournisseur;
    };
    // Sales take the sale rate, purchases and their returns the purchase rate. Without VAT, and on
    // import files, both the rate and its id stay empty. Supplier data follows the kind and not
    // the VAT: the import file has no rate but still gets the supplier's reference.
    const std::vector<Cas> cas = {
        {"sales", 1, "flgtva = true", t19, 19, false},
        {"purchase", 3, "flgtva = true", t9, 9, true},
        {"purchase return", 4, "flgtva = true", t9, 9, true},
        {"sales without VAT", 1, "flgtva = false", TGUID(), 0, false},
        {"import file", 5, "flgtva = true", TGUID(), 0, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const TGUID cat = Categorie(c.kind, c.set);
        Module(cat, c.kind);
        // The supplier is set for sales as well, so their empty supplier columns come from the
        // document kind and not from a missing third party.
        params->SetCodeCli(fournisseur);
        Ouvrir();
        TScriptedPrompts prompts;
        ASSERT_TRUE(Inserer(art));
        EXPECT_EQ(G("codetva_id"), c.tva);
        EXPECT_EQ(N("tva"), c.taux);
        EXPECT_EQ(S("reffour"), c.fournisseur ? QStringLiteral("REF-F") : QString());
        EXPECT_EQ(S("desfour"), c.fournisseur ? QStringLiteral("Chez le fournisseur") : QString());
        EXPECT_EQ(N("puafour"), c.fournisseur ? 44 : 0);
    }
}

TEST_F(InsertionArticleTest, QuantitySpreadByPackingLotAndEvent) {
    const TGUID cat = Categorie(1);
    const TGUID art = Article({.qutcarton = 12});
    const TGUID lot = TGUID::New();
    Exec("insert into lot (id, nom, codeart_id, quantite) values (:p1, 'L-24', :p2, 24)", {lot, art});
    Module(cat, 1);
    Ouvrir();
    int evenements = 0;
    module->OnGetInfoArticleOnAdd = [&](TKvPgDataSet *ds) {
        EXPECT_EQ(ds, &Lignes());
        ++evenements;
    };
    // One "All" is enough for three insertions of the same article: the first asks nothing, the
    // second asks, and the third is covered by that answer.
    TScriptedPrompts prompts({TPromptResult::All});
    ASSERT_TRUE(Inserer(art, true, false, 30));
    EXPECT_EQ(N("quantite"), 30);
    // With 12 to a carton, 30 is spread as 2 full cartons (24) and 6 single units.
    EXPECT_EQ(N("quantcarton"), 2);
    EXPECT_EQ(N("quantunite"), 6);
    EXPECT_EQ(N("qutcarton"), 12);

    ASSERT_TRUE(Inserer(art, true, false, 0)); // no quantity: every quantity 0, not NULL
    for (const char *c : {"quantite", "quantunite", "quantcarton", "quntcomm", "quntrest"}) {
        // NULL is tested separately, because an empty field read as a number could also pass for
        // 0.
        EXPECT_FALSE(Lignes().FieldByName(QString::fromLatin1(c))->IsNull()) << c;
        EXPECT_EQ(N(c), 0) << c;
    }

    ASSERT_TRUE(Inserer(art, true, false, 48, lot));
    EXPECT_EQ(G("lot_id"), lot);
    EXPECT_EQ(S("numlot"), QStringLiteral("L-24"));
    // The lot's 24 takes the place of the article's 12 on this line only; the article itself isn't
    // changed.
    EXPECT_EQ(N("qutcarton"), 24); // the lot's carton size
    // The event fires once for each insertion, including the one without a quantity.
    EXPECT_EQ(evenements, 3);
}

// --- pasting source documents ---

class CollerDocumentTest : public InsertionArticleTest {
protected:
    // Source document S pasted into the module's document.
    void Source(const TGUID &doc, int typex, const TGUID &catBcom = TGUID()) {
        // Any earlier list is replaced, so the document pasted is always number 0, the index that
        // AddArticlesFromDoc is given.
        entete->FLiaisonDocs = std::make_unique<TInfoLiaisonDocList>();
        TInfoLiaisonDoc s;
        s.FCodeCopie = doc;
        s.FTypex = typex;
        s.FCatBcom = catBcom;
        entete->FLiaisonDocs->append(s);
    }
};

TEST_F(CollerDocumentTest, FullyDeliveredArticlesAreSkippedOthersTakenWhole) {
    const TGUID catCommande = Categorie(29), catLivraison = Categorie(2);
    const TGUID a = Article({.code = "A"}), b = Article({.code = "B"});
    const TGUID commande = Document(29, catCommande), livre = Document(2, catLivraison);
    Ligne(commande, 29, a, 10, "nordre = 1, prixuht = 7");
    Ligne(commande, 29, b, 10, "nordre = 2, prixuht = 8, libelle = 'gardé'");
    // Of 10 ordered, 9.995 were delivered. The missing 0.005 is treated as rounding, so A counts
    // as fully delivered. B, with 9 delivered, still has 1 to come.
    Ligne(livre, 2, a, 9.995);
    Ligne(livre, 2, b, 9);
    const TGUID lien = TGUID::New();
    // The links are built at two levels: the first two rows tie the delivery category to the order
    // category, and the last ties the two documents themselves. The id of the first row is what
    // the source passes on as FCatBcom.
    Exec("insert into catlienfacture (id, typex, catfact_id) values (:p1, 3, :p2)", {lien, catLivraison});
    Exec("insert into doclienfacture (typex, codecat_id, catfact_id) values (3, :p1, :p2)",
         {lien, catCommande});
    Exec("insert into lienfact (codefactcopie_id, codefactcolle_id) values (:p1, :p2)", {commande, livre});

    Module(catLivraison, 2);
    Ouvrir();
    Source(commande, 29, lien);
    // the editor's remaining-quantity statement for the pasted orders
    module->FsqlQuantrest =
        QStringLiteral("with GROUPES\r\nas (select distinct LFM.codegrp as GRP from lienfactmvt LFM\r\n"
                       "   join grp_liaison GR on GR.id = LFM.codegrp\r\n"
                       "   where LFM.codefact_id in (@0) and LFM.grpos = 'L' and LFM.TYPEX = @1\r\n)\r\n"
                       "select L.codeart_id as CODEART,\r\n"
                       "       sum(case when LF.grpos = 'L' then L.QUANTITE else 0 end) as QUTCOM,\r\n"
                       "       sum(case when LF.grpos = 'R' then L.QUANTITE else 0 end) as QUTLIV\r\n"
                       "from LISTFACTURE L\r\n"
                       "join FACTURE F on L.codefact_id = F.id and F.datesuppression is null\r\n"
                       "join lienfactmvt LF on F.id = LF.codefact_id\r\n"
                       "join GROUPES G on G.GRP = LF.codegrp\r\n"
                       "where L.codeart_id = :CODEART and L.datesuppression is null\r\n"
                       "group by L.codeart_id\r\n"
                       "order by L.codeart_id\r\n")
            .replace(QStringLiteral("@0"), QLatin1Char('\'') + GuidToText(commande) + QLatin1Char('\''))
            .replace(QStringLiteral("@1"), QStringLiteral("3"));
    TScriptedPrompts prompts;
    module->AddArticlesFromDoc(0);
    EXPECT_TRUE(prompts.Asked().isEmpty());
    ASSERT_EQ(Lignes().RecordCount(), 1);
    Lignes().First();
    EXPECT_EQ(G("codeart_id"), b);
    // Only 1 of B remains to be delivered, but the line is copied with its full 10: the remainder
    // decides whether a line is taken, not how much of it.
    EXPECT_EQ(N("quantite"), 10); // copied whole
    EXPECT_EQ(N("prixuht"), 8);
    EXPECT_EQ(S("libelle"), QStringLiteral("gardé"));
    // The copied line takes the list type of the receiving document, 2, and not the 29 of its
    // source.
    EXPECT_EQ(I("typex"), 2);

    // Without a link id nothing is looked up: the ordered quantity is 0 and the article isn't
    // skipped, even though A is fully delivered under the real link.
    const TInfoCommandLivraison rien = module->getQuantResteAlivrer(TGUID(), a, 4);
    EXPECT_EQ(rien.qutCommande, 0);
    EXPECT_FALSE(rien.ignoreArt);
    // An article that the order doesn't contain gives back the quantity passed in, 4, as both
    // ordered and remaining, so it is never taken for delivered.
    const TInfoCommandLivraison inconnu = module->getQuantResteAlivrer(lien, Article({.code = "X"}), 4);
    EXPECT_EQ(inconnu.qutCommande, 4);
    EXPECT_EQ(inconnu.QutRestante, 4);
    EXPECT_FALSE(inconnu.ignoreArt);
    // There is one source, at index 0, so index 1 has to throw instead of quietly adding nothing.
    EXPECT_THROW(module->AddArticlesFromDoc(1), Exception);
}

TEST_F(CollerDocumentTest, CompositionToProductionAndConsumptionLines) {
    const TGUID catCompos = Categorie(11), catProd = Categorie(9);
    const TGUID a = Article({.code = "A"}), m = Article({.code = "M"}), p = Article({.code = "P"});
    const TGUID compos = Document(11, catCompos);
    Ligne(compos, 11, a, 3, "nordre = 1, quantcarton = 1, longueur = 2");
    {
        Module(catProd, 9);
        Ouvrir();
        Source(compos, 11);
        // This id is only a marker. The paste has to work with the source's composition for a
        // while, and the last check of the block shows that the module gets its former value back.
        const TGUID avant = TGUID::New();
        module->SetComposition(avant);
        TScriptedPrompts prompts;
        module->AddArticlesFromDoc(0);
        ASSERT_EQ(Lignes().RecordCount(), 1);
        Lignes().First();
        EXPECT_EQ(G("codeart_id"), a);
        // The line points to the composition it came from, and that document's quantities go into
        // the comp columns: 3, 1 and 2 as on the source line.
        EXPECT_EQ(G("codefactartcompos_id"), compos);
        EXPECT_EQ(N("compquantite"), 3);
        EXPECT_EQ(N("compquantcarton"), 1);
        EXPECT_EQ(N("complongueur"), 2);
        EXPECT_EQ(module->Composition(), avant); // restored
    }
    {
        // a production document's materials are read as consumption lines
        const TGUID prod = Document(9, catProd);
        // Both lines belong to the same document and differ by typex: 9 for the product made, -9
        // for a material used.
        Ligne(prod, 9, p, 1, "nordre = 1");
        Ligne(prod, -9, m, 4, "nordre = 1");
        // The module works on list type -9 while the source is declared as 9. The module's type
        // decides which lines are read, so M is copied with its quantity of 4 and P is left out.
        Module(catProd, -9);
        Ouvrir();
        Source(prod, 9);
        TScriptedPrompts prompts;
        module->AddArticlesFromDoc(0);
        ASSERT_EQ(Lignes().RecordCount(), 1);
        Lignes().First();
        EXPECT_EQ(G("codeart_id"), m);
        EXPECT_EQ(N("quantite"), 4);
        EXPECT_EQ(I("typex"), -9);
    }
}

} // namespace
