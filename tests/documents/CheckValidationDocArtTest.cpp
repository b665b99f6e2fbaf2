// The checks of an article document's lines before it is saved, over a real dossier: the empty
// document, the store stock of outgoing documents in units or packs, and, when the category asks
// for them, zero quantities and prices and sales at or below cost; the answers OK (correct) and
// Ignore (go on), the grid's column focused, and a save stopped before anything is written.

#include "documents/CheckValidationDocArt.h"
#include "tests/documents/DocArtTestSupport.h"

namespace {

// The defaults describe a line that passes every check: 1 unit for a stock of 100, sold at 100
// with a cost of 0. A case therefore states only the values that matter to it.
struct LigneEssai {
    int typeArticle = 1; // 1 stockable, 7 service
    double quantite = 1, prix = 100, stockmag = 100;
    double puadevise = 0, qutcarton = 0, cump = 0;
};

// Aucune means that the focused column is not checked, not that no column is expected to have the
// focus.
enum class Colonne { Aucune, Quantite, Prix };

// The defaults expect a save that passes without a question. Cases name their members with
// designated initialisers, which must follow the order of declaration, so moving a member here
// breaks them.
struct Cas {
    const char *nom;
    int typex = 1;
    bool checkpoint = true;
    bool stockNegatif = false;
    int carton = 0;
    std::vector<LigneEssai> lignes = {};
    QList<TPromptResult> reponses = {};
    bool resultat = true;
    QStringList questions = {}; // every text shown, in order
    Colonne colonne = Colonne::Aucune;
};

// The texts below are built from this one when the program starts, so it has to stay declared
// before them.
const QString kCorriger = QStringLiteral("\rVoulez-vous Corriger ?");
const QString kVide = QStringLiteral("Document vide (aucun articles)") + kCorriger;
// The stock error names each line short of stock: its number, article, stock and quantity.
QString kStock(const QStringList &ALignes) {
    // There is no "Corriger" question in this text, and the cases that expect it queue no answer:
    // a shortage of stock cannot be ignored.
    return QStringLiteral("Erreur stock négative\r\n") + ALignes.join(QStringLiteral("\r\n"));
}
const QString kQuantite = QStringLiteral("Quantité nulle") + kCorriger;
const QString kPrix = QStringLiteral("Prix nul") + kCorriger;
const QString kMarge = QStringLiteral("Marge négative ou nulle") + kCorriger;

class CheckValidationDocArtTest : public DocArtFixture {
protected:
    // Builds a category with the case's settings, opens a new document in it and enters the lines.
    // It returns null when the editor could not be opened, which the callers must test.
    TFrBaseDocArt *Preparer(const Cas &c) {
        const TGUID cat = Categorie(c.typex);
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("update catfacture set flgcheckpoint = :c, flgstknegatif = :n "
                           "where id = :id"),
            true);
        // The settings are written before the editor opens, so it finds them in the category it
        // loads.
        q->ParamByName(QStringLiteral("c"))->SetAsBoolean(c.checkpoint);
        q->ParamByName(QStringLiteral("n"))->SetAsBoolean(c.stockNegatif);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(cat);
        q->Execute();
        TFrBaseDocArt *f = OuvrirArt(cat);
        if (!f)
            return nullptr;
        f->InfoParams()->SetFlgcarton(c.carton);
        for (const LigneEssai &l : c.lignes) {
            Ligne(f, Article(QByteArray::number(++FArticles).constData(), l.typeArticle), l.quantite, l.prix);
            TKvPgDataSet &ds = Lignes(f);
            // The line is edited again after its entry, so that stock, cost and pack size are the
            // case's values and not those found for a freshly created article. Quantity and price
            // come last in the list and end up as the case gives them.
            ds.Edit();
            for (const auto &[champ, valeur] :
                 {std::pair{"stockmag", l.stockmag}, std::pair{"puadevise", l.puadevise},
                  std::pair{"qutcarton", l.qutcarton}, std::pair{"cump", l.cump},
                  std::pair{"quantite", l.quantite}, std::pair{"prixuht", l.prix}})
                ds.FieldByName(QLatin1String(champ))->SetAsFloat(valeur);
            ds.Post();
        }
        return f;
    }
    // Numbers the articles through all the cases of a test and serves as their code. The expected
    // texts depend on it: three lines come before the "13 in one carton" case, so its article is
    // 4. A line added to an earlier case shifts those names.
    int FArticles = 0;
};

// Calls the check directly, without a save, and compares the result, the exact texts asked and the
// column left focused.
TEST_F(CheckValidationDocArtTest, LinesAreCheckedInOrderAndOKStopsTheSave) {
    using enum TPromptResult;
    // Limits are tested on both sides. A stock of 10 covers 10 but 8 does not. By carton, a stock
    // of 1 with 12 per carton is 12 units, so 12 passes and 13 is refused with "stock 12". A price
    // of 80 for a cost of 80 is questioned, while 81 passes. For type 5 the price tested is the
    // one in currency: 50 with a currency price of 0 still counts as a zero price.
    const Cas cas[] = {
        {.nom = "empty, Ignore: saved empty", .reponses = {Ignore}, .questions = {kVide}},
        {.nom = "empty, OK: corrected", .reponses = {OK}, .resultat = false, .questions = {kVide}},
        {.nom = "stock 8 for 10",
         .lignes = {{.quantite = 10, .stockmag = 8}},
         .resultat = false,
         .questions = {kStock({QStringLiteral("Ligne 1 : 1 Désignation 1 (stock 8, quantité 10)")})},
         .colonne = Colonne::Quantite},
        {.nom = "stock 10 for 10", .lignes = {{.quantite = 10, .stockmag = 10}}},
        {.nom = "12 in one carton of 12",
         .carton = 1,
         .lignes = {{.quantite = 12, .stockmag = 1, .qutcarton = 12}}},
        {.nom = "13 in one carton of 12",
         .carton = 1,
         .lignes = {{.quantite = 13, .stockmag = 1, .qutcarton = 12}},
         .resultat = false,
         .questions = {kStock({QStringLiteral("Ligne 1 : 4 Désignation 4 (stock 12, quantité 13)")})},
         .colonne = Colonne::Quantite},
        {.nom = "two short articles among three lines, both named",
         .lignes = {{.quantite = 3, .stockmag = 2},
                    {.quantite = 1, .stockmag = 5},
                    {.quantite = 4.5, .stockmag = 0}},
         .resultat = false,
         .questions = {kStock({QStringLiteral("Ligne 1 : 5 Désignation 5 (stock 2, quantité 3)"),
                               QStringLiteral("Ligne 3 : 7 Désignation 7 (stock 0, quantité 4.5)")})},
         .colonne = Colonne::Quantite},
        {.nom = "negative stock allowed", .stockNegatif = true, .lignes = {{.quantite = 10, .stockmag = 0}}},
        {.nom = "purchase: no stock check", .typex = 3, .lignes = {{.quantite = 10, .stockmag = 0}}},
        {.nom = "service: no stock check", .lignes = {{.typeArticle = 7, .quantite = 10, .stockmag = 0}}},
        {.nom = "checks off: zeros pass", .checkpoint = false, .lignes = {{.quantite = 0, .prix = 0}}},
        {.nom = "zero quantity, OK: price not asked",
         .lignes = {{.quantite = 0, .prix = 0}},
         .reponses = {OK},
         .resultat = false,
         .questions = {kQuantite},
         .colonne = Colonne::Quantite},
        {.nom = "zero quantity and price, Ignore both",
         .lignes = {{.quantite = 0, .prix = 0}},
         .reponses = {Ignore, Ignore},
         .questions = {kQuantite, kPrix}},
        {.nom = "import: price in currency",
         .typex = 5,
         .lignes = {{.prix = 50, .puadevise = 0}},
         .reponses = {OK},
         .resultat = false,
         .questions = {kPrix},
         .colonne = Colonne::Prix},
        {.nom = "sold at cost",
         .lignes = {{.quantite = 2, .prix = 80, .cump = 80}},
         .reponses = {OK},
         .resultat = false,
         .questions = {kMarge},
         .colonne = Colonne::Prix},
        {.nom = "sold above cost", .lignes = {{.quantite = 2, .prix = 81, .cump = 80}}},
        {.nom = "returned quantity: no margin check", .lignes = {{.quantite = -2, .prix = 50, .cump = 80}}},
        {.nom = "service below cost", .lignes = {{.typeArticle = 7, .prix = 50, .cump = 80}}},
    };
    for (const Cas &c : cas) {
        TFrBaseDocArt *f = Preparer(c);
        ASSERT_NE(f, nullptr) << c.nom;
        for (TPromptResult r : c.reponses)
            prompts.Add(r);
        // The list of questions asked keeps growing from case to case, so only those after this
        // position belong to the current one.
        const int avant = prompts.Asked().size();
        TCheckValidationDocArt check(f, f->modListfact());
        EXPECT_EQ(check.CheckErrorBeforeSaveDoc(), c.resultat) << c.nom;
        QStringList textes;
        for (int i = avant; i < prompts.Asked().size(); ++i)
            textes << prompts.Asked().at(i).Text;
        EXPECT_EQ(textes, c.questions) << c.nom;
        // An answer left over means that an expected question was not asked, and it would be given
        // to a question of the next case.
        EXPECT_EQ(prompts.Remaining(), 0) << c.nom;
        Tkv7ListfactureView *vue = f->view();
        // The focus is compared with the view's own column objects, so the check does not depend
        // on the order of the columns.
        if (c.colonne == Colonne::Quantite) {
            EXPECT_EQ(vue->FocusedColumn(), vue->FColQuantite->Column()) << c.nom;
        } else if (c.colonne == Colonne::Prix) {
            EXPECT_EQ(vue->FocusedColumn(), vue->FColPrix->Column()) << c.nom;
        }
    }
}

// The first line is covered, 1 for a stock of 5, and the second is not, 6 for 5, so the check has
// to move on to record 2.
TEST_F(CheckValidationDocArtTest, TheFirstFailingLineBecomesCurrent) {
    Cas c{.nom = "second line short",
          .lignes = {{.quantite = 1, .stockmag = 5}, {.quantite = 6, .stockmag = 5}}};
    TFrBaseDocArt *f = Preparer(c);
    ASSERT_NE(f, nullptr);
    // Goes back to the first line, since entering the lines left the cursor on the last one;
    // otherwise record 2 could be current without the check having moved there.
    Lignes(f).First();
    TCheckValidationDocArt check(f, f->modListfact());
    EXPECT_FALSE(check.VerifierLignes());
    EXPECT_EQ(Lignes(f).RecNo(), 2);
}

// Goes through the real save and leaves the line's stock as the editor read it, unlike the cases
// above, which force the value.
TEST_F(CheckValidationDocArtTest, ASaveShortOfStockWritesNothing) {
    // The store has none of the article: the stock read from the dossier stops the invoice.
    const TGUID cat = Categorie(1);
    TFrBaseDocArt *f = OuvrirArt(cat);
    ASSERT_NE(f, nullptr);
    Ligne(f, Article("A"), 3, 100);
    const int avant = prompts.Asked().size();
    EXPECT_FALSE(f->SauverFiche());
    ASSERT_EQ(prompts.Asked().size(), avant + 1);
    EXPECT_EQ(prompts.Asked().at(avant).Text,
              kStock({QStringLiteral("Ligne 1 : A Désignation A (stock 0, quantité 3)")}));
    EXPECT_EQ(Texte(QStringLiteral("select count(*) from facture")), QStringLiteral("0"));
    // The refused document is still a new one and keeps its line, so the user can correct it and
    // save again.
    EXPECT_TRUE(f->InfoParams()->IsNewDoc());
    EXPECT_EQ(Lignes(f).RecordCount(), 1);
}

} // namespace

// Adds a stock category and lets several editors be open together, to check that the stock is
// judged at the time of the save.
class StockReluTest : public CheckValidationDocArtTest {
protected:
    void SetUp() override {
        CheckValidationDocArtTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // This category is the one given to every editor and to the movements written by hand, so
        // that both speak of the same stock.
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("insert into catstock (id, categorie) values (:id, 'Stock')"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(stock);
        q->Execute();
    }
    // An editor in a window of its own, as a second tab of the program.
    TFrBaseDocArt *Editeur(QPointer<QWidget> &AWindow, const TGUID &cat,
                           const QList<TInfoDocTransfert> &sources = {}) {
        // The window is handed to the caller's pointer and nothing opened earlier is closed, so
        // two editors can live side by side; the caller deletes them. With sources, the new
        // document takes its lines from those documents.
        TDocInfoParams p;
        p.ChangeCat(cat);
        p.SetCodePeriode(periode);
        p.Setmag(magasin);
        p.SetCatStock(stock);
        if (!sources.isEmpty())
            p.SetCodefacts(sources);
        AWindow = TFoBase::Create<TFoKvDocArt>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
        QCoreApplication::processEvents();
        TFrBaseDocArt *f = static_cast<TFoKvDocArt *>(AWindow.data())->Frame();
        // A blank line waiting for entry is cancelled, so that the record counts and line numbers
        // in the tests cover only real lines.
        if (f && Lignes(f).State() == dsInsert)
            Lignes(f).Cancel();
        return f;
    }
    // Sums the article's movements over all stores and periods; an article without any gives 0
    // rather than null.
    double Mouvements(const TGUID &art) {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("select coalesce(sum(quantite), 0) from mvtstockart where codeart_id = :id"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(art);
        q->Execute();
        return q->AsFloat64(0);
    }
    // What the dossier server does when a receipt's lines are saved, written here when the
    // server of this dossier does not do it yet: the goods enter the store.
    void EntreeSiAbsente(const TGUID &art, double quantite) {
        // When the movements already cover the quantity nothing is added, otherwise the same
        // receipt would be counted twice: after a receipt of 5, a sum of 5 returns here and a sum
        // of 0 inserts 5.
        if (Mouvements(art) >= quantite)
            return;
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral(
                "insert into mvtstockart (catstock_id, codeperiode_id, mag_id, codeart_id, quantite) "
                "values (:s, :p, :m, :a, :q)"),
            true);
        q->ParamByName(QStringLiteral("s"))->SetAsGuid(stock);
        q->ParamByName(QStringLiteral("p"))->SetAsGuid(periode);
        q->ParamByName(QStringLiteral("m"))->SetAsGuid(magasin);
        q->ParamByName(QStringLiteral("a"))->SetAsGuid(art);
        q->ParamByName(QStringLiteral("q"))->SetAsDouble(quantite);
        q->Execute();
    }
    const TGUID stock = TGUID::New();
};

// The invoice is refused while the store has none of the goods; a receipt saved meanwhile in
// another editor is counted at the next save of the same open invoice.
TEST_F(StockReluTest, AReceiptSavedInAnotherEditorMakesTheOpenInvoicePass) {
    // The article is new and has no movement, so the first save of the invoice must fail with a
    // stock of 0.
    const TGUID art = Article("CAFE");
    QPointer<QWidget> fenetreFacture, fenetreReception;
    TFrBaseDocArt *facture = Editeur(fenetreFacture, Categorie(1));
    ASSERT_NE(facture, nullptr);
    Ligne(facture, art, 3, 100);
    EXPECT_FALSE(facture->SauverFiche());
    ASSERT_FALSE(prompts.Asked().isEmpty());
    EXPECT_EQ(prompts.Asked().last().Text,
              kStock({QStringLiteral("Ligne 1 : CAFE Désignation CAFE (stock 0, quantité 3)")}));

    // The receipt is entered while the invoice stays open with its refused line, so the invoice
    // still holds the stock it read before.
    TFrBaseDocArt *reception = Editeur(fenetreReception, Categorie(3));
    ASSERT_NE(reception, nullptr);
    Ligne(reception, art, 5, 60);
    ASSERT_TRUE(reception->SauverFiche());
    EntreeSiAbsente(art, 5);

    const int avant = prompts.Asked().size();
    // Nothing was changed in the invoice in between: it passes because 5 are now in store for 3
    // sold, which requires the save to read the stock again. No further question may be asked.
    EXPECT_TRUE(facture->SauverFiche());
    EXPECT_EQ(prompts.Asked().size(), avant);
    delete fenetreFacture.data();
    delete fenetreReception.data();
}

// An invoice made from a delivery note does not take the note's goods out a second time: the
// store that the note emptied does not stop it; an article the note did not deliver still does.
TEST_F(StockReluTest, AnInvoiceFromADeliveryNoteIsNotCheckedAgainForTheNotesGoods) {
    // The note and the invoice are both of type 1 and differ only by category, so the exemption
    // has to come from the link between the documents.
    const TGUID catBl = Categorie(1), catFacture = Categorie(1);
    const TGUID livre = Article("LIVRE"), autre = Article("AUTRE");
    const TGUID bl = Document(catBl, 1, false, "BL-1");
    // The line of 4 units is written directly to the table, and no entry of LIVRE into the store
    // is ever recorded, so an ordinary check of that article would fail.
    auto l =
        TKvPgSql::CreateWrite(QStringLiteral("insert into listfacture (id, codefact_id, typex, codeart_id, "
                                             "quantite, nordre) values (:id, :d, 1, :a, 4, 1)"),
                              true);
    l->ParamByName(QStringLiteral("id"))->SetAsGuid(TGUID::New());
    l->ParamByName(QStringLiteral("d"))->SetAsGuid(bl);
    l->ParamByName(QStringLiteral("a"))->SetAsGuid(livre);
    l->Execute();

    QPointer<QWidget> fenetre;
    TFrBaseDocArt *f = Editeur(fenetre, catFacture, {{bl, catBl, TGUID(), TGUID()}});
    ASSERT_NE(f, nullptr);
    // The line comes from the note given as source; none has been entered by hand yet.
    ASSERT_EQ(Lignes(f).RecordCount(), 1);
    Ligne(f, autre, 1, 100);
    EXPECT_FALSE(f->SauverFiche());
    ASSERT_FALSE(prompts.Asked().isEmpty());
    EXPECT_EQ(prompts.Asked().last().Text,
              kStock({QStringLiteral("Ligne 2 : AUTRE Désignation AUTRE (stock 0, quantité 1)")}));

    // With the undelivered article removed, only the note's line remains and the same invoice is
    // saved without a question.
    Lignes(f).Last();
    Lignes(f).Delete();
    const int avant = prompts.Asked().size();
    EXPECT_TRUE(f->SauverFiche());
    EXPECT_EQ(prompts.Asked().size(), avant);
    delete fenetre.data();
}
