// Stock figures of the lines from the dossier's stock functions, and the ordered and delivered
// quantities of the order-to-delivery chain.

#include "tests/documents/LignesTestSupport.h"

#include "tests/support/FakeGroupRights.h"

namespace {

// Each test starts from the same three stock movements, lays its own category, document and lines
// over them, then runs one pass of the lines module and reads the dataset back.
class LignesStockTest : public LignesTest {
protected:
    void SetUp() override {
        LignesTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested again here before anything is written.
        if (IsSkipped() || HasFatalFailure())
            return;
        stocke = Article({.code = "S", .typeart = 1});
        service = Article({.code = "V", .typeart = 7});
        // 20 in store A, 10 in store B, all at a cost of 10, the last entry bought at 9; and 6 in
        // store B in the previous period, which the lines of this period do not count (this
        // period opens with its own initial-stock documents) but an initial-stock document
        // compares with.
        Mouvement(magA, periode, 31, 20, 8);
        Mouvement(magB, periode, 32, 10, 9);
        Mouvement(magB, periodePrec, -200, 6, 7);
    }

    // A movement dated `jour` days after the first of January 2026.
    void Mouvement(const TGUID &mag, const TGUID &per, int jour, double quantite, double prix) {
        // The day is multiplied by an interval, so a negative one is valid: 31 gives 1 February
        // 2026 and -200 falls in 2025. The unit cost is the literal 10, the same for all
        // movements.
        Exec("insert into mvtstockart (catstock_id, codeperiode_id, mag_id, codeart_id, datemvt, quantite, "
             "prixunit, coutunit) values (:p1, :p2, :p3, :p4, timestamp '2026-01-01' + :p5 * interval '1 "
             "day', :p6, "
             ":p7, 10)",
             {catStock, per, mag, stocke, jour, quantite, prix});
    }

    TGUID stocke, service;
    const TGUID catStock = TGUID::New(), magA = TGUID::New(), magB = TGUID::New(), periodePrec = TGUID::New();
};

TEST_F(LignesStockTest, CalculStocksVertByKindPackingAndRights) {
    // Filled by position, so the order of the fields must match the rows of the table below. In
    // the initial stock row the line's 4 against 6 gives -2, and at a cost of 10 the values are 60
    // and -20.
    struct Attendu {
        double stock, stockmag, stockmagdest, cump, puachat, cuachat, stockprec, valeurprec, stockdiff,
            valeurdiff;
    };
    struct Cas {
        const char *nom;
        int kind, liste;
        // Quantities are divided by the carton size and prices multiplied by it: 30 / 12 = 2.5 and
        // 10 * 12 = 120. With 0 here the size is ignored, as in the invoice row, and a size of 0
        // counts in single units.
        int carton; // packing unit of the document
        double qutcarton;
        // Without it the line keeps the purchase price 1 and cost 2 it was stored with, while cump
        // is still computed.
        bool droitAchat;
        bool precedent;
        Attendu a;
    };
    // The line holds quantity 4 and, before the pass, purchase price 1 and cost 2.
    const std::vector<Cas> cas = {
        {"invoice", 1, 1, 0, 12, true, false, {30, 20, 0, 10, 9, 10, 0, 0, 0, 0}},
        {"store transfer", 6, 6, 0, 0, true, false, {30, 20, 10, 10, 9, 10, 0, 0, 0, 0}},
        {"initial stock", 8, 8, 0, 0, true, true, {30, 0, 0, 10, 9, 10, 6, 60, -2, -20}},
        {"cartons of 12", 1, 1, 1, 12, true, false, {2.5, 20.0 / 12, 0, 120, 108, 120, 0, 0, 0, 0}},
        {"cartons of size 0", 1, 1, 1, 0, true, false, {30, 20, 0, 10, 9, 10, 0, 0, 0, 0}},
        {"without the purchase prices right", 1, 1, 0, 0, false, false, {30, 20, 0, 10, 1, 2, 0, 0, 0, 0}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const TGUID cat = Categorie(c.kind);
        auto group = std::make_shared<FakeGroup>();
        TAccessCompe droits = FullAccessCompe();
        droits.AffPrixAchat = c.droitAchat;
        // Rights are looked up by category id, and each case creates its own category, so the
        // entry is made anew every time.
        group->entries[GuidToText(cat)] = droits;
        SessionRights::SetGroup(group);
        const TGUID doc = Document(c.kind, cat);
        Ligne(doc, c.liste, stocke, 4,
              QStringLiteral("nordre = 1, qutcarton = %1, puachat = 1, cuachat = 2")
                  .arg(c.qutcarton)
                  .toUtf8()
                  .constData());
        // The 7 is a marker: it would change if the pass also treated this article.
        Ligne(doc, c.liste, service, 1, "nordre = 2, cump = 7");
        Module(cat, c.liste, doc);
        params->SetCatStock(catStock);
        params->SetFlgcarton(c.carton);
        // Module() builds a new module and new parameters, so the stores, stock category and
        // packing are set after it. Both stores are given in every case, yet only the transfer
        // expects a figure for the destination.
        module->Fmag = magA;
        module->FmagDest = magB;
        if (c.precedent)
            module->FPeriodePrecStock = periodePrec;
        Ouvrir();
        module->calculStocksVert();

        // N() reads the current record, so the cursor is put back on the first line, which must be
        // the stocked article.
        Lignes().First();
        EXPECT_DOUBLE_EQ(N("stock"), c.a.stock);
        EXPECT_DOUBLE_EQ(N("stockmag"), c.a.stockmag);
        EXPECT_DOUBLE_EQ(N("stockmagdest"), c.a.stockmagdest);
        EXPECT_DOUBLE_EQ(N("cump"), c.a.cump);
        EXPECT_DOUBLE_EQ(N("puachat"), c.a.puachat);
        EXPECT_DOUBLE_EQ(N("cuachat"), c.a.cuachat);
        EXPECT_DOUBLE_EQ(N("stockprec"), c.a.stockprec);
        EXPECT_DOUBLE_EQ(N("valeurprec"), c.a.valeurprec);
        EXPECT_DOUBLE_EQ(N("stockdiff"), c.a.stockdiff);
        EXPECT_DOUBLE_EQ(N("valeurdiff"), c.a.valeurdiff);
        // the service article keeps its figures
        Lignes().Next();
        EXPECT_EQ(N("stock"), 0);
        EXPECT_EQ(N("cump"), 7);
    }
}

TEST_F(LignesStockTest, NothingWithoutStockCategoryOrStockKind) {
    // Each case removes one condition: a sale without a stock category, then a kind that does not
    // handle stock although the category is set.
    for (const auto &[kind, catStockDoc] : std::vector<std::pair<int, TGUID>>{{1, TGUID()}, {11, catStock}}) {
        SCOPED_TRACE(kind);
        const TGUID cat = Categorie(kind);
        const TGUID doc = Document(kind, cat);
        Ligne(doc, kind, stocke, 4);
        Module(cat, kind, doc);
        params->SetCatStock(catStockDoc);
        Ouvrir();
        module->calculStocksVert();
        EXPECT_EQ(Colonne("stock"), std::vector<double>{0});
        // Zero figures alone could also come from a pass that wrote zeros; no pending change shows
        // that no line was edited.
        EXPECT_EQ(Lignes().ChangeCount(), 0);
    }
}

TEST_F(LignesStockTest, AMissingStockFunctionStopsThePassWithItsError) {
    const TGUID cat = Categorie(1);
    const TGUID doc = Document(1, cat);
    Ligne(doc, 1, stocke, 4);
    Module(cat, 1, doc);
    params->SetCatStock(catStock);
    Ouvrir();
    // Renamed once the lines are open, so that the error can come only from the pass. The argument
    // types are part of the function's identity in PostgreSQL.
    ExecAdmin(
        "alter function calmvtstockart_lignes(uuid, timestamp, uuid, uuid, uuid, jsonb, uuid) rename to "
        "calmvtstockart_absente");
    // A non-fatal check, so the rename below still runs and gives the function its name back when
    // nothing is thrown.
    EXPECT_ANY_THROW(module->calculStocksVert());
    ExecAdmin(
        "alter function calmvtstockart_absente(uuid, timestamp, uuid, uuid, uuid, jsonb, uuid) rename to "
        "calmvtstockart_lignes");
}

// Ordered, delivered and remaining quantities counted over the other documents of the link group.
TEST_F(LignesStockTest, CalculComLivraisonVertOverTheLinkGroup) {
    struct Cas {
        const char *nom;
        int kind; // of the edited document
        // The edited line's 2 adds to its own side: an order gives 5 + 2 = 7 ordered, 3 delivered,
        // 4 left; a delivery gives 5 ordered, 3 + 2 = 5 delivered, 0 left.
        double comm, livree, reste;
    };
    const std::vector<Cas> cas = {
        {"client order", 29, 7, 3, 4},
        {"delivery", 2, 5, 5, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const TGUID catCommande = Categorie(29), catLivraison = Categorie(2);
        const TGUID cat = c.kind == 29 ? catCommande : catLivraison;
        const TGUID doc = Document(c.kind, cat);
        const TGUID commande = Document(29, catCommande), livraison = Document(2, catLivraison);
        Ligne(commande, 29, stocke, 5);
        Ligne(livraison, 2, stocke, 3);
        Ligne(doc, c.kind, stocke, 2, "nordre = 1");
        // one link group of order-to-delivery kind (3) around the edited document
        const TGUID lien = TGUID::New();
        Exec("insert into catlienfacture (id, typex, catfact_id) values (:p1, 3, :p2)", {lien, cat});
        for (const TGUID &lie : {catCommande, catLivraison})
            Exec("insert into doclienfacture (typex, codecat_id, catfact_id) values (3, :p1, :p2)",
                 {lien, lie});
        // Both documents are linked to the edited one, which is how their lines come to be
        // counted.
        for (const TGUID &copie : {commande, livraison})
            Exec("insert into lienfact (codefactcopie_id, codefactcolle_id) values (:p1, :p2)", {copie, doc});

        Module(cat, c.kind, doc);
        // A new id that matches no category made here: the figures come from the link group, and
        // this only has to be non-empty.
        params->SetCatBCommand(TGUID::New());
        Ouvrir();
        module->calculComLivraisonVert();
        // The two "old" columns leave out the edited document's own quantity, so they are the same
        // in both cases.
        EXPECT_EQ(Colonne("qcomold"), std::vector<double>{5});
        EXPECT_EQ(Colonne("qlivold"), std::vector<double>{3});
        EXPECT_EQ(Colonne("quntcomm"), std::vector<double>{c.comm});
        EXPECT_EQ(Colonne("quntlivree"), std::vector<double>{c.livree});
        EXPECT_EQ(Colonne("quntrest"), std::vector<double>{c.reste});

        params->SetCatBCommand(TGUID()); // no order-to-delivery category: nothing
        Lignes().First();
        Lignes().Edit();
        // A value no computation here gives: a pass that still ran would put 7 or 5 back.
        Lignes().FieldByName(QStringLiteral("quntcomm"))->SetAsFloat(-1);
        Lignes().Post();
        module->calculComLivraisonVert();
        EXPECT_EQ(Colonne("quntcomm"), std::vector<double>{-1});
        // Tables are emptied in SetUp only, so the next case would otherwise still find this link
        // group.
        Exec("delete from catlienfacture");
    }
}

} // namespace
