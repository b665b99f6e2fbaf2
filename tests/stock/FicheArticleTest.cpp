// The article record over a real dossier, offscreen, every question scripted: codes, the
// designation check, category changes and their rights, barcode capture, the media row, what each
// kind shows, the entry procedures, the initial stock rows and the dated prices.
#include "stock/FicheArticle.h"

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/InfoParams.h"
#include "framework/InterfaceShell.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/bars/Bars.h"
#include "platform/dataset/DataSet.h"
#include "platform/editors/Editors.h"
#include "platform/editors/ImageEdit.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/MainRibbon.h"
#include "stock/ListeArtFour.h"
#include "stock/VueCartes.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QStringListModel>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

// Readable failures.
void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// These ids are bare and in lower case because they are spliced into SQL and also compared as
// text, both with what the database returns and with GuidToText.
const char *const Periode = "0190a1b2-0000-7000-8000-00000000e001";
const char *const Tva19 = "0190a1b2-0000-7000-8000-00000000a019";
const char *const Tva9 = "0190a1b2-0000-7000-8000-00000000a009";
const char *const CatProduit = "0190a1b2-0000-7000-8000-00000000c001";       // kind 1, "PR####"
const char *const CatSansFormat = "0190a1b2-0000-7000-8000-00000000c002";    // kind 1, no format
const char *const CatService = "0190a1b2-0000-7000-8000-00000000c007";       // kind 7
const char *const CatRevente = "0190a1b2-0000-7000-8000-00000000c012";       // kind 2
const char *const CatMauvaisFormat = "0190a1b2-0000-7000-8000-00000000c003"; // kind 1, "ART"
const char *const StockA = "0190a1b2-0000-7000-8000-00000000d001";
const char *const StockB = "0190a1b2-0000-7000-8000-00000000d002";
const char *const PrixDetail = "0190a1b2-0000-7000-8000-00000000f001";
const char *const PrixGros = "0190a1b2-0000-7000-8000-00000000f002";
const char *const Createur = "0190a1b2-0000-7000-8000-0000000000a1";
const char *const Vendeur = "0190a1b2-0000-7000-8000-0000000000a2";

// Reads the constants without braces, as they stand above.
TGUID G(const char *s) {
    TGUID g;
    TryTextToGuid(QLatin1String(s), g);
    return g;
}

// Prepares a dossier with a fixed set of categories, users and prices, and holds one article
// window at a time. Most tests set fields through Set or Cellule, save through Valider, and then
// check the result with Val, which asks the database and not the window.
class FicheArticleTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Emptied before each test rather than after, so rows left by an earlier run do no harm.
        // CASCADE also empties the tables that refer to these, and spares the list from following
        // the order of the foreign keys.
        ExecAdmin(QStringLiteral(
            "TRUNCATE article, media_article, article_compta, listprix, listfacture, stockactuel, docstock, "
            "compteur_code, catarticle, catstock, catprix, cattva, souscatarticle, lot, marque, facture, "
            "utilisateurs CASCADE"));
        // This table is not in the TRUNCATE list, so the period may still be there from an earlier
        // test; ON CONFLICT then keeps it.
        Exec(QStringLiteral(
                 "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif) VALUES ('%1', 'Ex', "
                 "date_trunc('year', now()), date_trunc('year', now()) + interval '1 year', true) "
                 "ON CONFLICT (id) DO NOTHING")
                 .arg(QLatin1String(Periode)));
        // The last argument, false, makes the setting last for the session and not just for the
        // current transaction. The initial stock test expects its document to carry this same
        // period.
        db->ExecuteDirect(QStringLiteral("SELECT set_config('velmor.codeperiode', '%1', false)")
                              .arg(QLatin1String(Periode)));
        Exec(QStringLiteral(
                 "INSERT INTO utilisateurs (id, username) VALUES ('%1', 'CREATEUR'), ('%2', 'VENDEUR')")
                 .arg(QLatin1String(Createur), QLatin1String(Vendeur)));
        // The current user is given in lower case while the table holds 'VENDEUR'. The tests
        // expect this user's id on saved rows, so the name has to be matched whatever its case.
        InfoUserDossier()->SetUsername(QStringLiteral("vendeur"));
        // The VAT rates come first, as the article categories below take their ids.
        Exec(QStringLiteral(
                 "INSERT INTO cattva (id, categorie, tva) VALUES ('%1', 'TVA 19', 19), ('%2', 'TVA 9', 9)")
                 .arg(QLatin1String(Tva19), QLatin1String(Tva9)));
        // The categories differ on purpose in VAT rate, code format and account number, so a test
        // can tell from one field which category its defaults came from: 702 with 9 % is 'Sans
        // format', 701 with 19 % is 'Produits'. 'Services' has no purchase VAT code at all.
        Exec(
            QStringLiteral(
                "INSERT INTO catarticle (id, categorie, typex, fmtcode, tvavente, tvaachat, codetvavente_id, "
                "codetvaachat_id, cpnumero) VALUES "
                "('%1', 'Produits', 1, 'PR####', 19, 19, '%5', '%5', '701'),"
                "('%2', 'Sans format', 1, '', 9, 9, '%6', '%6', '702'),"
                "('%3', 'Services', 7, 'SV###', 9, 0, '%6', NULL, '706'),"
                "('%4', 'Revente', 2, 'RV###', 19, 19, '%5', '%5', '700'),"
                "('%7', 'Mauvais format', 1, 'ART', 19, 19, '%5', '%5', '703')")
                .arg(QLatin1String(CatProduit), QLatin1String(CatSansFormat), QLatin1String(CatService),
                     QLatin1String(CatRevente), QLatin1String(Tva19), QLatin1String(Tva9),
                     QLatin1String(CatMauvaisFormat)));
        Exec(QStringLiteral("INSERT INTO souscatarticle (codecat_id, nom) VALUES ('%1', 'Blocs')")
                 .arg(QLatin1String(CatProduit)));
        // The names give the order of the stock cards: the tests read 'Stock A' as card 0 and
        // 'Stock B' as the last one.
        Exec(
            QStringLiteral("INSERT INTO catstock (id, categorie) VALUES ('%1', 'Stock A'), ('%2', 'Stock B')")
                .arg(QLatin1String(StockA), QLatin1String(StockB)));
        // One initial-stock document category per stock category.
        Exec(QStringLiteral("INSERT INTO catfacture (id, categorie, typex, fmtcode) VALUES "
                            "('0190a1b2-0000-7000-8000-00000000b008', 'Stock initial A', 8, 'SIA####'), "
                            "('0190a1b2-0000-7000-8000-00000000b009', 'Stock initial B', 8, 'SIB####') "
                            "ON CONFLICT (id) DO NOTHING"));
        // Ties each stock category to its own type 8 document category. The test that types an
        // initial stock finds its document with that same type.
        Exec(QStringLiteral("INSERT INTO docstock (codecat_id, catfact_id, typex) VALUES "
                            "('%1', '0190a1b2-0000-7000-8000-00000000b008', 8), "
                            "('%2', '0190a1b2-0000-7000-8000-00000000b009', 8)")
                 .arg(QLatin1String(StockA), QLatin1String(StockB)));
        // 'Détail' has a default price, a margin and the manual mode 0. 'Gros' has neither price
        // nor margin and works in mode 1, so the two rows cover both a fixed price and one
        // calculated from a cost.
        Exec(QStringLiteral("INSERT INTO catprix (id, categorie, prix, margebenef, modecalcul) VALUES "
                            "('%1', 'Détail', 10, 5, 0), ('%2', 'Gros', NULL, NULL, 1)")
                 .arg(QLatin1String(PrixDetail), QLatin1String(PrixGros)));
        // The group is kept in a field so that a test can change its entries after it has been
        // handed to the session.
        group = std::make_shared<FakeGroup>();
        SessionRights::SetGroup(group);
    }
    void TearDown() override {
        // The window goes first, while the rights, the user's data and the dossier it may still
        // use are in place.
        delete window.data();
        QCoreApplication::processEvents();
        SessionRights::SetNoSession();
        LibererInfoUserDossier();
        PgDossierTest::TearDown();
    }

    void Exec(const QString &sql) { TKvPgSql::CreateWrite(sql, true)->Execute(); }
    QString Val(const QString &sql) {
        auto q = TKvPgSql::CreateRead(sql, true);
        q->Execute();
        return q->Eof() ? QStringLiteral("<none>") : q->AsString(0);
    }

    // An existing article of a category (code, kind and node given).
    TGUID Article(const char *code, const char *cat, int typex = 1, const char *extra = "") {
        // The article is written directly in SQL, not through the window, so no counter moves and
        // no default is applied. Its creator is Createur while the session's user is Vendeur,
        // which lets a test see who wrote a row.
        const TGUID id = TGUID::New();
        Exec(QStringLiteral(
                 "INSERT INTO article (id, iduser_id, codecat_id, typex, codearticle, designation, "
                 "tvavente, tvaachat, codetvavente_id, codetvaachat_id, cpnumero) VALUES ('%1', '%2', '%3', "
                 "%4, '%5', 'Article %5', 19, 19, '%6', '%6', '701')")
                 .arg(GuidToText(id), QLatin1String(Createur), QLatin1String(cat), QString::number(typex),
                      QLatin1String(code), QLatin1String(Tva19)));
        // The extra text is a bare SET clause, such as "noeud = 'site2'", applied once the row
        // exists.
        if (*extra)
            Exec(QStringLiteral("UPDATE article SET %1 WHERE id = '%2'")
                     .arg(QLatin1String(extra), GuidToText(id)));
        return id;
    }

    // An empty id with a category opens a new article; an id with a null category opens a saved
    // one. The window replaces the one held in the field without destroying it, so a test that
    // opens a second one deletes the first beforehand.
    TFrKvFicheArticle *Open(const TGUID &id, const char *cat) {
        TFicheArticleInfoParams p;
        p.SetId(id);
        if (cat)
            p.SetCodeCatId(G(cat));
        window = TFoBase::Create<TFoTaFicheArticle>(nullptr, &p, false,
                                                    InfoParamsClassOf<TFicheArticleInfoParams>());
        QCoreApplication::processEvents();
        return static_cast<TFrKvFicheArticle *>(window->Frame());
    }
    // Writes one field as if the user had typed it. The value goes straight into the dataset and
    // not through an editor, so the dataset must first be in edit or insert state, and the record
    // is marked as changed by the user explicitly.
    static void Set(TFrKvFicheArticle *f, const char *champ, const QVariant &v) {
        TKvPgDataSet *ds = f->Articles();
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            ds->Edit();
        ds->FieldByName(QLatin1String(champ))->SetValue(v);
        f->SetModifiedByUser(true);
    }
    // Reads the record in the window, which may differ from the stored row until a save.
    static QString Champ(TFrKvFicheArticle *f, const char *champ) {
        return f->Articles()->FieldByName(QLatin1String(champ))->AsString();
    }
    // What the user types into a cell of the price grid.
    static void Cellule(TFrKvFicheArticle *f, int row, const char *col, const QVariant &v) {
        TKv7PgSqlGridView *g = f->ViewTarif();
        // The row is focused before the cell is written, as it would be when the user types in it.
        g->SetFocusedRecordIndex(row);
        TGridColumn *c = g->FindColumn(QStringLiteral("ViewTarif") + QLatin1String(col));
        QAbstractItemModel *m = g->Table()->model();
        // The model's column is found by its caption, because its position need not be the
        // column's index in the grid. The row is likewise converted from record to displayed row.
        // Writing with EditRole goes through the model, so the grid sees an edit and can work out
        // the other cells of the row.
        for (int i = 0; i < m->columnCount(); ++i)
            if (m->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString() == c->Caption()) {
                // An ASSERT in a helper only leaves the helper. The test goes on, and its own
                // checks then run on an unchanged cell.
                ASSERT_TRUE(m->setData(m->index(g->DataController()->RecordToRow(row), i), v, Qt::EditRole));
                return;
            }
        FAIL() << "no column " << col;
    }
    // Reads the record's own value from the data controller, so it is a number free of any display
    // format, addressed by record and not by displayed row.
    static double Prix(TFrKvFicheArticle *f, int row, const char *col) {
        TKv7PgSqlGridView *g = f->ViewTarif();
        return g->DataController()
            ->Value(row, g->FindColumn(QStringLiteral("ViewTarif") + QLatin1String(col))->Index())
            .toDouble();
    }
    // Finds the price row of a category by id. It returns -1 when there is none, which the first
    // price test guards against before using the index.
    static int LignePrix(TFrKvFicheArticle *f, const char *cat) {
        TKv7PgSqlGridView *g = f->ViewTarif();
        for (int r = 0; r < g->DataController()->RecordCount(); ++r)
            if (g->GetGuidByColName(QStringLiteral("CODECAT"), r) == G(cat))
                return r;
        return -1;
    }
    bool Valider(TFrKvFicheArticle *f) {
        // The flag is cleared first because a refused save leaves it set. Without this, the second
        // attempt of a test would read as a failure even when it succeeds.
        f->InfoParams()->flgError = false;
        window->btValiderClick();
        return !f->InfoParams()->flgError;
    }

    // Shared with SessionRights, so entries added here during a test apply to windows opened
    // afterwards.
    std::shared_ptr<FakeGroup> group;
    // Null once the window is gone, however it was closed, so TearDown can delete it blindly.
    QPointer<TFoBase> window;
};

// ---------------------------------------------------------------------------------------------
// Codes

TEST_F(FicheArticleTest, ThePreviewIsNotConsumedTheFinalCodeIsTakenAtTheFirstSaveOnly) {
    TScriptedPrompts prompts;
    TFrKvFicheArticle *f = Open(TGUID(), CatProduit);
    // The format 'PR####' with a counter at 0 previews number 1 over four digits, "PR0001". The
    // counter read just after must still be 0, or every article opened and abandoned would leave a
    // hole in the codes.
    EXPECT_EQ(f->Codearticle()->text(), QStringLiteral("PR0001"));
    EXPECT_TRUE(f->AutoCodearticle());
    EXPECT_EQ(Val(QStringLiteral("select public.compteur_lire('PR####')")), QStringLiteral("0"))
        << "preview only";
    Set(f, "DESIGNATION", QStringLiteral("Parpaing"));
    ASSERT_TRUE(Valider(f));
    const TGUID premier = f->InfoParams()->Id();
    ASSERT_FALSE(premier.IsEmpty());
    EXPECT_EQ(Val(QStringLiteral("select codearticle from article where id = '%1'").arg(GuidToText(premier))),
              QStringLiteral("PR0001"));
    // The row belongs to the session's user, Vendeur, and not to Createur, whose id the helper
    // Article puts on the rows it inserts.
    EXPECT_EQ(
        Val(QStringLiteral("select iduser_id::text from article where id = '%1'").arg(GuidToText(premier))),
        QLatin1String(Vendeur));
    delete window.data();

    // Saved again: the code stays, the counter does not move.
    f = Open(premier, nullptr);
    // Changing the designation gives the second save something to write. The counter must stay at
    // 1, which shows that the number is taken on the first save alone.
    Set(f, "DESIGNATION", QStringLiteral("Parpaing 15"));
    ASSERT_TRUE(Valider(f));
    EXPECT_EQ(Val(QStringLiteral("select public.compteur_lire('PR####')")), QStringLiteral("1"));
    delete window.data();

    // A category without format counts with "PR#####".
    f = Open(TGUID(), CatSansFormat);
    // The result is PR00001 and not PR00002, although an article was already numbered with
    // "PR####": each format has a counter of its own.
    EXPECT_EQ(f->Codearticle()->text(), QStringLiteral("PR00001"));
    Set(f, "DESIGNATION", QStringLiteral("Hourdis"));
    ASSERT_TRUE(Valider(f));
    EXPECT_EQ(Val(QStringLiteral("select codearticle from article where id = '%1'")
                      .arg(GuidToText(f->InfoParams()->Id()))),
              QStringLiteral("PR00001"));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

// A code typed on a new article, and whether the check is expected to throw it away for the
// preview.
struct CodeCase {
    const char *name;
    const char *cat;  // category of the new article
    const char *tape; // code typed
    bool remplace;    // replaced by the preview after the warning
};
// Gives GoogleTest the case's name to print in place of the raw bytes of the struct.
void PrintTo(const CodeCase &c, std::ostream *os) {
    *os << c.name;
}
class CodeTape : public FicheArticleTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(CodeTape, ATakenOrEmptyCodeIsReplacedByThePreview) {
    const CodeCase c = GetParam();
    // Four codes already taken, each in a different way: by a live article of the same kind, by
    // another kind, by a deleted article and by an article of another node. The first alone stands
    // in the way of a new code.
    Article("DUP", CatProduit, 1);
    Article("AUTRE-TYPE", CatRevente, 2);
    Article("SUPPRIME", CatProduit, 1, "datesuppression = now()");
    Article("AUTRE-NOEUD", CatProduit, 1, "noeud = 'site2'");
    // The one scripted answer serves the warning. The cases that keep the typed code must leave it
    // unused, which the empty list of questions checks.
    TScriptedPrompts prompts({TPromptResult::OK});
    TFrKvFicheArticle *f = Open(TGUID(), c.cat);
    Set(f, "CODEARTICLE", QLatin1String(c.tape));
    f->VerifierCodeArticle();
    if (c.remplace) {
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Attention! Le code article existe déjà ou est vide.\rUne "
                                 "recherche du dernier code sera effectuée"));
        EXPECT_EQ(Champ(f, "CODEARTICLE"), QStringLiteral("PR0001"));
        // The code is automatic again once it has been replaced, so the save will take a number
        // from the counter, as for a code never touched.
        EXPECT_TRUE(f->AutoCodearticle());
    } else {
        EXPECT_TRUE(prompts.Asked().isEmpty());
        EXPECT_EQ(Champ(f, "CODEARTICLE"), QLatin1String(c.tape));
        EXPECT_FALSE(f->AutoCodearticle()) << "a typed code stays at the save";
    }
}

// Each accepted case differs from the refused one by a single trait, so a failure names the
// condition that was lost: kind, deletion or node.
INSTANTIATE_TEST_SUITE_P(
    Codes, CodeTape,
    ::testing::Values(CodeCase{"live article of the same kind and node", CatProduit, "DUP", true},
                      CodeCase{"empty code", CatProduit, "", true},
                      CodeCase{"same code on another kind", CatProduit, "AUTRE-TYPE", false},
                      CodeCase{"same code on a deleted article", CatProduit, "SUPPRIME", false},
                      CodeCase{"same code on another node", CatProduit, "AUTRE-NOEUD", false},
                      CodeCase{"a free code", CatProduit, "NEUF-1", false}));

TEST_F(FicheArticleTest, AnEmptyCodeWithAFormatWithoutHashRaisesAndWritesNoPreview) {
    TScriptedPrompts prompts;
    TFrKvFicheArticle *f = Open(TGUID(), CatMauvaisFormat);
    // The code is emptied on purpose: an empty code calls for a preview, and the category's format
    // 'ART' has no '#' to put a number in.
    Set(f, "CODEARTICLE", QString());
    try {
        f->VerifierCodeArticle();
        // FAIL raises no exception unless GoogleTest is told to, so this line is not caught by the
        // handler below.
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral(
                "Le format du code article est vide ou incorrect.\rCorrigez la catégorie article S.V.P"));
    }
    EXPECT_EQ(Champ(f, "CODEARTICLE"), QString());
    // The error comes before the usual warning, so no question is asked, and the code stays empty
    // rather than taking a half-made one.
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Designation, category, visibility

TEST_F(FicheArticleTest, ABlankDesignationIsRefusedAndTheWindowStays) {
    TScriptedPrompts prompts;
    TFrKvFicheArticle *f = Open(TGUID(), CatProduit);
    // Spaces alone must count as no designation.
    Set(f, "DESIGNATION", QStringLiteral("   "));
    EXPECT_FALSE(Valider(f));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("La désignation ne peut être nulle, corriger S.V.P"));
    EXPECT_TRUE(window);
    // The refusal has to come before anything is written. Both checks look for what a late refusal
    // would leave behind: an article row, or a counter moved by one.
    EXPECT_EQ(Val(QStringLiteral("select count(*) from article")), QStringLiteral("0"));
    EXPECT_EQ(Val(QStringLiteral("select public.compteur_lire('PR####')")), QStringLiteral("0"))
        << "no number taken for a refused save";
}

TEST_F(FicheArticleTest, ACategoryChangeTakesTheDefaultsOnlyOnANewArticleAndClearsTheSubCategory) {
    TScriptedPrompts prompts;
    TFrKvFicheArticle *f = Open(TGUID(), CatProduit);
    // A random id is enough here, as the sub-category only has to be filled to show that the
    // change clears it.
    Set(f, "codesouscat_id", GuidToText(TGUID::New()));
    // Going from 'Produits' to 'Sans format' must bring the new category's VAT rate of 9, its VAT
    // code and its account 702. The code preview changes as well, since the new category numbers
    // with "PR#####".
    f->ChoisirCategorie(G(CatSansFormat));
    EXPECT_EQ(f->Articles()->FieldByName(QStringLiteral("codecat_id"))->AsGuid(), G(CatSansFormat));
    EXPECT_DOUBLE_EQ(f->Articles()->FieldByName(QStringLiteral("TVAVENTE"))->AsFloat(), 9);
    EXPECT_EQ(f->Articles()->FieldByName(QStringLiteral("codetvavente_id"))->AsGuid(), G(Tva9));
    EXPECT_EQ(Champ(f, "CPNUMERO"), QStringLiteral("702"));
    EXPECT_TRUE(f->Articles()->FieldByName(QStringLiteral("codesouscat_id"))->IsNull());
    EXPECT_EQ(Champ(f, "CODEARTICLE"), QStringLiteral("PR00001")) << "the preview follows the category";
    delete window.data();

    // The same change on a stored article, whose sub-category is filled in SQL with a generated
    // id.
    const TGUID id = Article("A1", CatProduit, 1, "codesouscat_id = uuidv7()");
    f = Open(id, nullptr);
    f->ChoisirCategorie(G(CatRevente));
    // The kind follows the new category even on a saved article. The account stays 701 where the
    // new category would give 700, and the code stays too: only the sub-category, which belongs to
    // the former category, is cleared.
    EXPECT_EQ(Champ(f, "TYPEX"), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(f->Articles()->FieldByName(QStringLiteral("TVAVENTE"))->AsFloat(), 19);
    EXPECT_EQ(Champ(f, "CPNUMERO"), QStringLiteral("701")) << "a saved article keeps its values";
    EXPECT_TRUE(f->Articles()->FieldByName(QStringLiteral("codesouscat_id"))->IsNull());
    EXPECT_EQ(Champ(f, "CODEARTICLE"), QStringLiteral("A1"));
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

TEST_F(FicheArticleTest, ACategoryWithoutTheRightIsRefusedAndTheComboGoesBack) {
    struct Cas {
        const char *name;
        bool nouveau;
        uint8_t attrib;
        bool refuse;
    };
    // Going by the cases, 1 allows a new article and 2 the change of a saved one, and neither
    // stands in for the other. With 8 set the category is refused even though 8 | 2 also holds the
    // right to modify.
    const Cas cases[] = {{"new article needs add", true, 2, true},
                         {"new article with add", true, 1, false},
                         {"saved article needs modify", false, 1, true},
                         {"saved article with modify", false, 2, false},
                         {"read-only category", false, 8 | 2, true}};
    for (const Cas &c : cases) {
        // Starts from full access and narrows Attrib alone, so a refusal can come from nothing
        // else.
        TAccessCompe acc = FullAccessCompe();
        acc.Attrib = c.attrib;
        // The right is set on the category being chosen, not on the one the article already has,
        // so opening the window is not affected.
        group->entries[QLatin1String(CatRevente)] = acc;
        TScriptedPrompts prompts;
        TFrKvFicheArticle *f =
            Open(c.nouveau ? TGUID() : Article("R", CatProduit), c.nouveau ? CatProduit : nullptr);
        f->ChoisirCategorie(G(CatRevente));
        if (c.refuse) {
            ASSERT_EQ(prompts.Asked().size(), 1) << c.name;
            EXPECT_EQ(prompts.Asked()[0].Text,
                      QStringLiteral("Vous n'avez pas l'autorisation d'utiliser cette catégorie"));
            // After a refusal both the parameters and the combo must be back on 'Produits'. Had
            // the combo kept 'Revente', the window would show a category the article does not
            // have.
            EXPECT_EQ(f->InfoParams()->CodeCat(), G(CatProduit)) << c.name;
            EXPECT_EQ(GuidToText(f->InfoParams()->CodeCat()), QLatin1String(CatProduit)) << c.name;
            // The combo's key is text that may come with braces and in upper case, so both are
            // removed before it is compared with the bare constant.
            EXPECT_EQ(f->CatArticles()
                          ->KeyFieldValue()
                          .toString()
                          .toLower()
                          .remove(QLatin1Char('{'))
                          .remove(QLatin1Char('}')),
                      QLatin1String(CatProduit))
                << c.name;
        } else {
            EXPECT_TRUE(prompts.Asked().isEmpty()) << c.name;
            EXPECT_EQ(f->InfoParams()->CodeCat(), G(CatRevente)) << c.name;
        }
        delete window.data();
        // The cases on a saved article insert the same code "R", so the table is emptied between
        // two cases. The window is deleted first, as it still holds the article.
        ExecAdmin(QStringLiteral("TRUNCATE article CASCADE"));
    }
}

TEST_F(FicheArticleTest, AServiceShowsNoStockTabNoPurchaseVatNoMeasures) {
    TFrKvFicheArticle *f = Open(TGUID(), CatService);
    QCoreApplication::processEvents();
    // Checks that the combo shows the name and not just the id behind it.
    EXPECT_EQ(f->CatArticles()->Text(), QStringLiteral("Services")) << "the combo shows the category";
    TLayoutControl *l = f->LayoutBase();
    EXPECT_FALSE(l->FindGroup(QStringLiteral("TabStock"))->Visible());
    EXPECT_FALSE(l->FindItem(QStringLiteral("itmCodeTvaAchat"))->Visible());
    EXPECT_FALSE(l->FindGroup(QStringLiteral("grpMesure"))->Visible());
    EXPECT_TRUE(l->FindItem(QStringLiteral("itmCodetvavente"))->Visible());
    EXPECT_TRUE(l->FindGroup(QStringLiteral("grpPrix"))->Visible());
    // Moving to a category of kind 1 in the same window must bring the hidden parts back. This
    // shows that visibility is worked out again at each change of category, not just when the
    // window opens.
    f->ChoisirCategorie(G(CatProduit));
    EXPECT_TRUE(l->FindGroup(QStringLiteral("TabStock"))->Visible())
        << "applied again when the category is read";
    EXPECT_TRUE(l->FindGroup(QStringLiteral("grpMesure"))->Visible());
}

// ---------------------------------------------------------------------------------------------
// Barcodes

TEST_F(FicheArticleTest, AScannedCodeGoesToTheFocusedOrFirstEmptyFieldAfterConfirmation) {
    struct Cas {
        const char *name;
        int focus;
        std::array<const char *, 4> avant;
        bool question;
        std::array<const char *, 4> apres;
    };
    // The scanned code is 613 throughout. It goes to the focused field when there is one, else to
    // the first empty one. No question is asked when the code has nowhere to go, either because
    // the four fields are full or because one of them already holds it.
    const Cas cases[] = {
        {"unit empty, nothing focused", -1, {"", "", "", ""}, true, {"613", "", "", ""}},
        {"first empty after the unit", -1, {"111", "", "", ""}, true, {"111", "613", "", ""}},
        {"the focused field", 3, {"", "", "", ""}, true, {"", "", "", "613"}},
        {"same code not yet saved", -1, {"613", "", "", ""}, false, {"613", "", "", ""}},
        {"all four full", -1, {"1", "2", "3", "4"}, false, {"1", "2", "3", "4"}},
    };
    // In the order of the index given to CodeBarre, so the name at position 3 is the field focused
    // in the third case.
    const char *const champs[] = {"CODEABARRE", "CODEABARRE2", "CODEABARRE3", "CODEABARRE4"};
    for (const Cas &c : cases) {
        TScriptedPrompts prompts({TPromptResult::Yes});
        TFrKvFicheArticle *f = Open(TGUID(), CatProduit);
        // The window has to be visible, because Qt gives the keyboard focus only to a widget that
        // can be seen.
        window->show();
        for (int i = 0; i < 4; ++i)
            Set(f, champs[i], QLatin1String(c.avant[size_t(i)]));
        if (c.focus >= 0) {
            // The tab holding the barcode fields is brought to the front and the window made
            // active before the focus is set. The ASSERT then stops the test if the focus was not
            // given, or the case would silently check the unfocused path.
            f->Onglets()->SetItemIndex(3);
            QApplication::setActiveWindow(window);
            f->CodeBarre(c.focus)->setFocus();
            QCoreApplication::processEvents();
            ASSERT_TRUE(f->CodeBarre(c.focus)->hasFocus()) << c.name;
        }
        // Called directly, as the scanner would do it, with the code already read.
        f->ScanCodeBarresGetCodeBarresEvent(0, QStringLiteral("613"));
        EXPECT_EQ(prompts.Asked().size(), c.question ? 1 : 0) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Champ(f, champs[i]), QLatin1String(c.apres[size_t(i)])) << c.name << " " << i;
        delete window.data();
    }
}

TEST_F(FicheArticleTest, ACodeAnyArticleCarriesIsRefusedAndNothingStored) {
    // The code sits in the third barcode field of a stored article while the new one has its first
    // field empty: all four columns must be searched, not just the matching one.
    Article("X1", CatProduit, 1, "codeabarre3 = '777'");
    // Created before the window is opened, so that the messages shown to the user are collected in
    // this list and can be read afterwards.
    TErreursEnregistrees erreurs;
    TScriptedPrompts prompts;
    TFrKvFicheArticle *f = Open(TGUID(), CatProduit);
    f->ScanCodeBarresGetCodeBarresEvent(0, QStringLiteral("777"));
    ASSERT_EQ(erreurs.Montres().size(), 1);
    EXPECT_TRUE(
        erreurs.Montres()[0].startsWith(QStringLiteral("Ce code-barres est déjà utilisé dans l'article :")))
        << erreurs.Montres()[0].toStdString();
    // The message must name the field that holds the code, here the section of the third barcode.
    EXPECT_TRUE(erreurs.Montres()[0].contains(QStringLiteral("Section Qut Sachet")));
    EXPECT_EQ(Champ(f, "CODEABARRE"), QString());
    // The refusal comes before the usual confirmation, so the user is not asked about a code that
    // cannot be stored.
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Media row

// Runs AProc on the article window once the modal loop shows it.
void QuandVisible(std::function<void(TFoTaFicheArticle *)> AProc, int AEssais = 2000) {
    // Needed because a modal window blocks its caller: the work is posted beforehand and run by
    // the modal event loop. Each round looks for a visible article window and, when there is none
    // yet, posts itself again with one try less. After the last try it stops without a word, and
    // AProc never runs.
    QTimer::singleShot(0, [AProc, AEssais] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *fo = dynamic_cast<TFoTaFicheArticle *>(w); fo && fo->isVisible()) {
                AProc(fo);
                return;
            }
        if (AEssais > 0)
            QuandVisible(AProc, AEssais - 1);
    });
}

// A small real picture encoded as PNG, so that the stored bytes can be recognised as such: the
// media test expects the type "image/png" from the bytes alone.
QByteArray Png(QColor c) {
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(c);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b;
}

TEST_F(FicheArticleTest, TheMediaRowIsKeptDroppedWhenEmptiedAndRevivedByANewPicture) {
    TScriptedPrompts prompts;
    const TGUID id = Article("M1", CatProduit);
    TFrKvFicheArticle *f = Open(id, nullptr);
    // Captures f by reference, so after each reopening it works on the current frame. It appends a
    // row when the article has none and edits the one there otherwise, which is how the window
    // itself has to treat a single media row.
    auto media = [&](const char *champ, const QVariant &v) {
        TKvPgDataSet *m = f->MediaArticle();
        if (m->State() != dsEdit && m->State() != dsInsert) {
            if (m->IsEmpty())
                m->Append();
            else
                m->Edit();
        }
        m->FieldByName(QLatin1String(champ))->SetValue(v);
        f->SetModifiedByUser(true);
    };
    // Sums the row up in one text: type of the picture, whether the row is live, then the
    // technical sheet. "-/true/Fiche" is a live row without picture. As no condition is put on
    // datesuppression, a softly deleted row is still seen.
    const QString etat =
        QStringLiteral("select coalesce(mime_type, '-') || '/' || (datesuppression is null) || '/' || "
                       "coalesce(fichetechnique, '') from media_article where article_id = '%1'")
            .arg(GuidToText(id));
    media("IMAGE", Png(Qt::red));
    ASSERT_TRUE(Valider(f));
    EXPECT_EQ(Val(etat), QStringLiteral("image/png/true/")) << "a picture alone is kept";
    const QString rowId = Val(QStringLiteral("select id::text from media_article"));
    delete window.data();

    f = Open(id, nullptr);
    // The picture is cleared and the sheet filled in the same save. The row must survive, since
    // one of the two is enough to keep it.
    media("IMAGE", QVariant());
    media("FICHETECHNIQUE", QStringLiteral("Fiche"));
    ASSERT_TRUE(Valider(f));
    EXPECT_EQ(Val(etat), QStringLiteral("-/true/Fiche")) << "a sheet alone is kept";
    delete window.data();

    f = Open(id, nullptr);
    // Spaces count as an empty sheet, so with the picture already gone nothing is left. The row is
    // marked as deleted, and the stored sheet keeps its former text 'Fiche'.
    media("FICHETECHNIQUE", QStringLiteral("   "));
    ASSERT_TRUE(Valider(f));
    EXPECT_EQ(Val(etat), QStringLiteral("-/false/Fiche")) << "both emptied: the row is deleted softly";
    delete window.data();

    f = Open(id, nullptr);
    // The deleted row is not loaded, so the window believes there is none and appends one. The
    // save must find the old row and bring it back, as an article may have only one.
    EXPECT_TRUE(f->MediaArticle()->IsEmpty());
    media("IMAGE", Png(Qt::blue));
    ASSERT_TRUE(Valider(f)) << "a new picture revives the row instead of failing on the unique article";
    // The revived row starts afresh: the sheet kept at the deletion does not come back with the
    // new picture.
    EXPECT_EQ(Val(etat), QStringLiteral("image/png/true/"));
    // The same id and a count of 1 show that the row was reused rather than added a second time.
    EXPECT_EQ(Val(QStringLiteral("select id::text from media_article")), rowId);
    EXPECT_EQ(Val(QStringLiteral("select count(*) from media_article")), QStringLiteral("1"));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Entry procedures

TEST_F(FicheArticleTest, FicheArticleNewAnswersTheIdAfterOkAndNothingAfterCancelOrDelete) {
    enum Fin { Ok, Annuler, Supprimer };
    for (Fin fin : {Ok, Annuler, Supprimer}) {
        // The answer Yes is there for the question put before a deletion; the other two ways out
        // don't need it.
        TScriptedPrompts prompts({TPromptResult::Yes});
        // Posted before FicheArticleNew, which returns only when its window has closed. fin is
        // captured by value, as the closure runs later from the event loop.
        QuandVisible([fin](TFoTaFicheArticle *fo) {
            auto *f = static_cast<TFrKvFicheArticle *>(fo->Frame());
            Set(f, "DESIGNATION", QStringLiteral("Nouveau"));
            if (fin == Ok) {
                fo->btValiderClick();
            } else if (fin == Supprimer) {
                // The article must be stored before it can be deleted. SauverFiche saves and
                // leaves the window open, where btValiderClick would end the entry.
                f->SauverFiche(); // a saved article, then deleted
                fo->btSupprimerClick();
            } else {
                // The typed designation marked the record as changed. The mark is taken off so
                // that closing leaves without asking about a save.
                f->SetModifiedByUser(false);
                fo->close();
            }
        });
        const TGUID id = FicheArticleNew(G(CatProduit));
        if (fin == Ok) {
            EXPECT_FALSE(id.IsEmpty());
            EXPECT_EQ(
                Val(QStringLiteral("select designation from article where id = '%1'").arg(GuidToText(id))),
                QStringLiteral("Nouveau"));
        } else {
            // A deleted article did have an id for a while. It must not be handed to the caller,
            // who would otherwise refer to a row that is gone.
            EXPECT_TRUE(id.IsEmpty()) << int(fin);
        }
    }
    // Editing needs an article, so an empty id raises an exception and no window is shown.
    EXPECT_THROW(FicheArticleEdit(TGUID()), Exception);
}

// A category entry of the ribbon's new article sub-menus opens this record on a new article of
// that category, no longer the notice that the feature is coming.
TEST_F(FicheArticleTest, TheRibbonsNewArticleEntryOpensThisRecord) {
    QWidget proprietaire;
    TBarManager manager(&proprietaire);
    TBarButton entree(&manager, QStringLiteral("Produits"));
    // The menu entry carries the id of its category, and that is all the handler receives to know
    // what to open.
    entree.SetData(TGUIDItem(G(CatProduit)));
    TGUID id, categorie;
    bool ouvert = false;
    // Capturing by reference is possible because the handler below runs the window to its end
    // before returning, while these variables are still alive. The values are read before close,
    // as the window may not outlast it.
    QuandVisible([&](TFoTaFicheArticle *fo) {
        ouvert = true;
        id = fo->InfoParams()->Id();
        categorie = fo->InfoParams()->CodeCat();
        static_cast<TFrKvFicheArticle *>(fo->Frame())->SetModifiedByUser(false);
        fo->close();
    });
    TScriptedPrompts prompts;
    // The handler is a function object that may be unset. Calling an empty one would throw, so the
    // test stops here with a clearer failure.
    ASSERT_TRUE(MenusCategoriesHandlers().NouvelArticle);
    MenusCategoriesHandlers().NouvelArticle(&entree);
    EXPECT_TRUE(ouvert);
    // An empty id with the right category is what tells a new article from a saved one.
    EXPECT_TRUE(id.IsEmpty());
    EXPECT_EQ(categorie, G(CatProduit));
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Initial stock

TEST_F(FicheArticleTest, ANewArticleShowsOneZeroRowPerStockCategoryAndItsFirstSaveWritesTheTypedOnes) {
    TScriptedPrompts prompts;
    TFrKvFicheArticle *f = Open(TGUID(), CatProduit);
    TKvCardView *v = f->StockView();
    // One card per stock category, although the article has no stock at all yet.
    ASSERT_EQ(v->CardCount(), 2);
    EXPECT_EQ(f->Stocks()->FieldByName(QStringLiteral("STOCKINIT"))->AsFloat(), 0.0);
    EXPECT_EQ(v->Editeur(0, QStringLiteral("stockviewCATEGORIE"))->text(), QStringLiteral("Stock A"));
    // The first entry leaves the value at 0. The second gives the value 1500 over the stock 10,
    // and so a cump of 150. Saisir goes through the card's editor, so the rules run as they do
    // when the user types.
    v->Saisir(0, QStringLiteral("stockviewSTOCKINIT"), QStringLiteral("10"));
    v->Saisir(0, QStringLiteral("stockviewVALEURINIT"), QStringLiteral("1500"));
    EXPECT_EQ(v->Editeur(0, QStringLiteral("stockviewCUMPINIT"))->text(), QStringLiteral("150.00"));
    // Typing in a card must raise both flags: the record's, so that leaving asks for a save, and
    // the stock's own, so that the save knows it has rows to write.
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_TRUE(f->StocksModifies());
    Set(f, "DESIGNATION", QStringLiteral("Avec stock"));
    ASSERT_TRUE(Valider(f));
    const QString id = GuidToText(f->InfoParams()->Id());
    // One line, quantity 10, amount 1500. The card of 'Stock B' was not touched, and a count of 2
    // would mean that its zeros were written too.
    EXPECT_EQ(Val(QStringLiteral(
                      "select count(*) || '/' || sum(quantite) || '/' || sum(montantht) from listfacture "
                      "where codeart_id = '%1'")
                      .arg(id)),
              QStringLiteral("1/10/1500"))
        << "only the row typed in";
    // The line belongs to a document of type 8, dated in the period that SetUp set for the
    // session.
    EXPECT_EQ(
        Val(QStringLiteral("select f.typex || '/' || f.codeperiode_id from facture f join listfacture l on "
                           "l.codefact_id = f.id where l.codeart_id = '%1'")
                .arg(id)),
        QStringLiteral("8/") + QLatin1String(Periode));
}

TEST_F(FicheArticleTest, StockRowsPerLotAndTheCostRulesOnAnExistingArticle) {
    TScriptedPrompts prompts;
    const TGUID id = Article("L1", CatProduit);
    const TGUID lot1 = TGUID::New(), lot2 = TGUID::New();
    Exec(QStringLiteral("INSERT INTO lot (id, nom, numlot) VALUES ('%1', 'L-1', 'L-1'), ('%2', 'L-2', 'L-2')")
             .arg(GuidToText(lot1), GuidToText(lot2)));
    // Quantity and value are given for each lot: 4 for 400 and 6 for 900, which makes unit costs
    // of 100 and 150.
    Exec(QStringLiteral("SELECT addstockinit('%1', '%2', '%3', NULL, '%4', 4, 400, 0, 0, 0, 0, 0), "
                        "addstockinit('%1', '%2', '%3', NULL, '%5', 6, 900, 0, 0, 0, 0, 0)")
             .arg(QLatin1String(Periode), QLatin1String(StockA), GuidToText(id), GuidToText(lot1),
                  GuidToText(lot2)));
    TFrKvFicheArticle *f = Open(id, nullptr);
    TKvCardView *v = f->StockView();
    // The card indexes used below rest on this order: lot L-1, lot L-2, then 'Stock B' without a
    // lot.
    ASSERT_EQ(v->CardCount(), 3) << "two lots of stock A, stock B without any";
    EXPECT_EQ(v->Editeur(0, QStringLiteral("StockviewLOT"))->text(), QStringLiteral("L-1"));
    EXPECT_EQ(v->Editeur(1, QStringLiteral("StockviewLOT"))->text(), QStringLiteral("L-2"));
    // Not stored as such but worked out from the row: 900 / 6 = 150.
    EXPECT_EQ(v->Editeur(1, QStringLiteral("stockviewCUMPINIT"))->text(), QStringLiteral("150.00"));
    EXPECT_EQ(v->Editeur(2, QStringLiteral("StockviewLOT"))->text(), QString());

    // Stock B: cump 20 on stock 0 keeps the value; stock 5 then gives 100; a value on stock 0 zeroes the
    // cump.
    v->Saisir(2, QStringLiteral("stockviewCUMPINIT"), QStringLiteral("20"));
    // With a stock of 0 the cump has nothing to multiply, so the value stays at 0. The cump is
    // kept all the same, and the stock of 5 typed next gives 5 x 20 = 100.
    EXPECT_EQ(v->Editeur(2, QStringLiteral("stockviewVALEURINIT"))->text(), QStringLiteral("0.00"));
    v->Saisir(2, QStringLiteral("stockviewSTOCKINIT"), QStringLiteral("5"));
    EXPECT_EQ(v->Editeur(2, QStringLiteral("stockviewVALEURINIT"))->text(), QStringLiteral("100.00"));
    ASSERT_TRUE(f->SauverFiche()) << "saved, the window stays open";
    // Ordered by quantity, so the new line of 5 falls between the two lots. Any rewriting of the
    // lots as extra lines would show up here as repeated entries.
    EXPECT_EQ(Val(QStringLiteral(
                      "select string_agg(coalesce(lot_id::text, '-') || ':' || quantite || ':' || montantht, "
                      "',' order by quantite) from listfacture where codeart_id = '%1'")
                      .arg(GuidToText(id))),
              QStringLiteral("%1:4:400,-:5:100,%2:6:900").arg(GuidToText(lot1), GuidToText(lot2)))
        << "the untouched lots are not written again";
    ASSERT_EQ(v->CardCount(), 3) << "reloaded after the save";
    // The cump is found again from what was stored: 100 / 5 = 20.
    EXPECT_EQ(v->Editeur(2, QStringLiteral("stockviewCUMPINIT"))->text(), QStringLiteral("20.00"))
        << "the stored value over the stored stock";
    // The save clears the stock's own flag; otherwise the next save would write the same rows
    // again.
    EXPECT_FALSE(f->StocksModifies());
    // Typing stock 0 leaves cump and value as they were, 20 and 100. Typing 60 as the value then
    // sets the cump to 0, since no unit cost can be found over an empty stock.
    v->Saisir(2, QStringLiteral("stockviewSTOCKINIT"), QStringLiteral("0"));
    v->Saisir(2, QStringLiteral("stockviewVALEURINIT"), QStringLiteral("60"));
    EXPECT_EQ(v->Editeur(2, QStringLiteral("stockviewCUMPINIT"))->text(), QStringLiteral("0.00"));
}

TEST_F(FicheArticleTest, AGroupHidingPurchasePricesHidesThemOnSavedArticlesOnly) {
    struct TShellMasque : IInterfaceShell {
        bool MasquerAchat() override { return true; }
    } shell;
    // Puts the shell in place for the length of the test. It is declared after the shell, so it is
    // destroyed before it, and the installed pointer never outlives the object.
    TInstallation<IInterfaceShell, InstallerInterfaceShell> installe(&shell);
    for (bool nouveau : {true, false}) {
        TFrKvFicheArticle *f =
            Open(nouveau ? TGUID() : Article("H", CatProduit), nouveau ? CatProduit : nullptr);
        TKvCardView *v = f->StockView();
        // A hidden figure has no editor at all, so the test looks for a null pointer. On a new
        // article the four cost fields must exist, because the user has to type the cost of the
        // initial stock; on a saved one they must not.
        for (const char *item :
             {"stockviewCUMPINIT", "stockviewVALEURINIT", "stockviewPUACHAT", "stockviewCUMP"})
            EXPECT_EQ(v->Editeur(0, QLatin1String(item)) != nullptr, nouveau) << item << " new " << nouveau;
        // Quantities stay visible in both cases: only the costs are masked.
        EXPECT_NE(v->Editeur(0, QStringLiteral("stockviewSTOCKINIT")), nullptr);
        delete window.data();
    }
}

// ---------------------------------------------------------------------------------------------
// Prices

TEST_F(FicheArticleTest, CategoryDefaultsWithoutRowsAndActuelSavesADatedSetByTheCurrentUser) {
    TScriptedPrompts prompts;
    const TGUID id = Article("P1", CatProduit);
    TFrKvFicheArticle *f = Open(id, nullptr);
    // The rows are looked up by category, as the order of the price grid is not what this test is
    // about.
    const int detail = LignePrix(f, PrixDetail), gros = LignePrix(f, PrixGros);
    ASSERT_GE(detail, 0);
    // The article has no price row, so the figures come from the price category: 10 before tax, 10
    // x 1.19 = 11.9 with the article's 19 % VAT, and a margin of 5. 'Gros' has a null price, which
    // reads as 0.
    EXPECT_DOUBLE_EQ(Prix(f, detail, "PRIXHT"), 10);
    EXPECT_DOUBLE_EQ(Prix(f, detail, "PUTTC"), 11.9);
    EXPECT_DOUBLE_EQ(Prix(f, detail, "MARGEBENEF"), 5);
    EXPECT_DOUBLE_EQ(Prix(f, gros, "PRIXHT"), 0);
    EXPECT_FALSE(f->ViewTarif()->GetValueByColName(QStringLiteral("DATEPRIX"), detail).toDouble() > 0)
        << "no date for a category without row";

    // HT and TTC follow each other with the sale VAT.
    Cellule(f, detail, "PRIXHT", 200.0);
    // 200 x 1.19 = 238. The next entry goes the other way, from the price with tax: 119 / 1.19 =
    // 100.
    EXPECT_DOUBLE_EQ(Prix(f, detail, "PUTTC"), 238);
    Cellule(f, gros, "PUTTC", 119.0);
    EXPECT_DOUBLE_EQ(Prix(f, gros, "PRIXHT"), 100);
    EXPECT_TRUE(f->TarifsModifies());
    EXPECT_TRUE(f->ModifiedByUser());
    ASSERT_TRUE(Valider(f));
    // One distinct date for two rows shows that the whole set was saved at a single moment. Only
    // rows of the last minute are counted, which rules out a price saved at some other date.
    EXPECT_EQ(Val(QStringLiteral(
                      "select count(distinct dateprix) || '/' || count(*) || '/' || string_agg(prix::text, "
                      "',' order by prix) || '/' || min(iduser_id::text) from listprix where codeart_id = "
                      "'%1' and dateprix > now() - interval '1 minute'")
                      .arg(GuidToText(id))),
              QStringLiteral("1/2/100,200/") + QLatin1String(Vendeur))
        << "every category at the moment of the save, written by the user who saved";
}

TEST_F(FicheArticleTest, ADateShowsTheLatestRowNotAfterItAndSavingWritesEveryCategoryAtIt) {
    TScriptedPrompts prompts;
    const TGUID id = Article("P2", CatProduit);
    const QString art = GuidToText(id);
    // 'Détail' gets two past prices and two future ones, 'Gros' a single past one. The price of 10
    // days ago is given odd milliseconds on purpose, so that a date cut to the second on its way
    // through the list would no longer match.
    Exec(QStringLiteral(
             "INSERT INTO listprix (codecat_id, codeart_id, dateprix, prix, margebenef, modecalcul) VALUES "
             "('%1', '%3', now() - interval '20 days', 50, 0, 0),"
             "('%1', '%3', date_trunc('day', now()) - interval '10 days' + interval '5.123 seconds', 60, 0, "
             "0),"
             "('%2', '%3', now() - interval '30 days', 70, 0, 0),"
             "('%1', '%3', now() + interval '5 days', 99, 0, 0),"
             "('%1', '%3', now() + interval '40 days', 98, 0, 0)")
             .arg(QLatin1String(PrixDetail), QLatin1String(PrixGros), art));
    TFrKvFicheArticle *f = Open(id, nullptr);
    const int detail = LignePrix(f, PrixDetail), gros = LignePrix(f, PrixGros);
    // Of 50, 60, 99 and 98, today's price is 60: the latest one not after now.
    EXPECT_DOUBLE_EQ(Prix(f, detail, "PRIXHT"), 60) << "a price dated in the future is not today's";
    // The five entries are Actuel, +5 days, -10, -20 and -30. Dates of both price categories are
    // in the same list, and the index 2 used below depends on this order.
    EXPECT_EQ(f->DateTarifs().size(), size_t(5))
        << "Actuel, the near future date and three past ones, not +40 days";

    // The date 10 days ago (item 2: after "Actuel" and the future one).
    f->DatePrix()->SetItemIndex(2);
    EXPECT_DOUBLE_EQ(Prix(f, detail, "PRIXHT"), 60);
    // 'Gros' has no row at this date, so it shows its price of 30 days ago.
    EXPECT_DOUBLE_EQ(Prix(f, gros, "PRIXHT"), 70) << "the latest row at or before the date";
    Cellule(f, detail, "PRIXHT", 65.0);
    Set(f, "DESIGNATION", QStringLiteral("changé"));
    ASSERT_TRUE(Valider(f));
    // The comparison is on the exact timestamp. 'Gros' was not edited, yet it gets a row here with
    // the 70 it was showing, which fixes the whole set at that date.
    EXPECT_EQ(Val(QStringLiteral(
                      "select string_agg(c.categorie || '=' || l.prix, ',' order by c.categorie) from "
                      "listprix l join catprix c on c.id = l.codecat_id where l.codeart_id = '%1' and "
                      "l.dateprix = date_trunc('day', now()) - interval '10 days' + interval '5.123 seconds'")
                      .arg(art)),
              QStringLiteral("Détail=65,Gros=70"))
        << "every category written at exactly that date";
    // Five rows before, six after: 'Détail' was changed in place and 'Gros' added.
    EXPECT_EQ(Val(QStringLiteral("select count(*) from listprix where codeart_id = '%1'").arg(art)),
              QStringLiteral("6"));
}

TEST_F(FicheArticleTest, ADateChangeSavesPendingEditsFirstAndStaysWhenTheSaveFails) {
    TScriptedPrompts prompts;
    const TGUID id = Article("P3", CatProduit);
    Exec(QStringLiteral(
             "INSERT INTO listprix (codecat_id, codeart_id, dateprix, prix) VALUES ('%1', '%2', now() - "
             "interval '3 days', 40)")
             .arg(QLatin1String(PrixDetail), GuidToText(id)));
    TFrKvFicheArticle *f = Open(id, nullptr);
    Cellule(f, LignePrix(f, PrixDetail), "PRIXHT", 45.0);
    // A blank designation makes the save fail. Choosing another date must save the pending price
    // first, so the failure is met during the change of date.
    Set(f, "DESIGNATION", QStringLiteral(" "));
    f->DatePrix()->SetItemIndex(1);
    // The list goes back to the former entry. Had it moved on, the unsaved 45 would appear under a
    // date it was not typed for.
    EXPECT_EQ(f->DatePrix()->ItemIndex(), 0) << "the failed save keeps the date";
    EXPECT_EQ(f->InfoParams()->flgError, true);
    EXPECT_DOUBLE_EQ(Prix(f, LignePrix(f, PrixDetail), "PRIXHT"), 45) << "the edit stays";

    // Nothing is typed again in the grid: the 45 kept from the refused attempt is what gets saved
    // this time.
    Set(f, "DESIGNATION", QStringLiteral("bon"));
    f->DatePrix()->SetItemIndex(1);
    EXPECT_EQ(Val(QStringLiteral("select count(*) from listprix where codeart_id = '%1' and prix = 45")
                      .arg(GuidToText(id))),
              QStringLiteral("1"))
        << "saved at the date still selected before the change";
    // Once the save is done the grid moves to the price of 3 days ago. The 45 was stored at the
    // former selection and has not overwritten it.
    EXPECT_DOUBLE_EQ(Prix(f, LignePrix(f, PrixDetail), "PRIXHT"), 40) << "the chosen date's prices";
}

TEST_F(FicheArticleTest, ACalculationModeStartsFromTheFocusedThenTheFirstNonZeroStockRow) {
    TScriptedPrompts prompts;
    const TGUID id = Article("C1", CatProduit);
    // Only 'Stock B' has figures: a cump of 120, with both other costs at 0. 'Stock A' has no row
    // and shows zeros, and the store id made of zeros is part of the inserted row.
    Exec(QStringLiteral(
             "INSERT INTO stockactuel (codeperiode_id, codeart_id, codecat_id, mag_id, stfinal, cump, "
             "puachat, cuachat) VALUES ('%1', '%2', '%3', '00000000-0000-0000-0000-000000000000', 5, 120, "
             "0, 0)")
             .arg(QLatin1String(Periode), GuidToText(id), QLatin1String(StockB)));
    TFrKvFicheArticle *f = Open(id, nullptr);
    ASSERT_EQ(f->StockView()->CardCount(), 2);
    // Focus is put on the row without a cost, which forces the search to go on to the first
    // non-zero cump, that of 'Stock B'.
    f->StockView()->SetFocusedRecordIndex(0); // stock A: cump 0
    const int gros = LignePrix(f, PrixGros);
    // 'Gros' is in mode 1, so typing the margin alone sets its price: 120 x 1.25 = 150, then 150 x
    // 1.19 = 178.5 with tax.
    Cellule(f, gros, "MARGEBENEF", 25.0);
    EXPECT_DOUBLE_EQ(Prix(f, gros, "PRIXHT"), 150);
    EXPECT_DOUBLE_EQ(Prix(f, gros, "PUTTC"), 178.5);

    const int detail = LignePrix(f, PrixDetail); // mode 0
    Cellule(f, detail, "MARGEBENEF", 50.0);
    EXPECT_DOUBLE_EQ(Prix(f, detail, "PRIXHT"), 10) << "manual mode changes nothing";
    // Mode 3 takes its base from the C.U.A, which is 0 on both rows. Without a base the price is
    // left at 10 and not brought down to 0.
    Cellule(f, detail, "MODECALCUL", QStringLiteral("3.-Mode calcul avec marge au coût d'achat"));
    EXPECT_DOUBLE_EQ(Prix(f, detail, "PRIXHT"), 10) << "every C.U.A is 0";
}

// ---------------------------------------------------------------------------------------------
// Suggestions, accounts, new article in the same window

TEST_F(FicheArticleTest, SuggestionsComeFromTheFourthCharacterWhateverTheCase) {
    Article("S1", CatProduit);
    // This update has no WHERE clause and relies on S1 being the only article at this point. S2
    // must be inserted after it.
    Exec(QStringLiteral("UPDATE article SET designation = 'PARPAING creux'"));
    Article("S2", CatProduit);
    Exec(QStringLiteral("UPDATE article SET designation = 'Parpaing plein' WHERE codearticle = 'S2'"));
    TFrKvFicheArticle *f = Open(TGUID(), CatProduit);
    window->show();
    // The model is fetched once, before any typing, so the test also requires that the same model
    // be refilled and not replaced.
    auto *model = static_cast<QStringListModel *>(f->Suggestions(f->Designation())->model());
    // Real key events are sent, since the suggestions are tied to what is typed in the field and
    // not to its value in the dataset. Three letters must give nothing.
    QTest::keyClicks(f->Designation(), QStringLiteral("par"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->stringList().isEmpty());
    QTest::keyClicks(f->Designation(), QStringLiteral("p"));
    QCoreApplication::processEvents();
    // Typed in lower case, the four letters find both the upper-case and the mixed-case
    // designation.
    EXPECT_EQ(model->stringList(),
              (QStringList{QStringLiteral("PARPAING creux"), QStringLiteral("Parpaing plein")}));
}

TEST_F(FicheArticleTest, DetailedAccountsAndAjoutArticle) {
    TScriptedPrompts prompts;
    const TGUID id = Article("K1", CatProduit);
    TFrKvFicheArticle *f = Open(id, nullptr);
    EXPECT_FALSE(f->GrpComptesDetail()->Expanded());
    // The spaces around the number must be gone when it is stored. Account 1 is left alone, and
    // the '-' in the expected text shows that it is stored as null and not as an empty string.
    f->CompteDetail(0)->SetEditValue(QStringLiteral(" 355 "));
    f->CompteDetail(2)->SetEditValue(QStringLiteral("701"));
    EXPECT_TRUE(f->ModifiedByUser());
    // Saves the current article, then turns the window to a new one. The query below still uses
    // the id taken at the start, as the window no longer has it.
    f->AjoutArticle();
    EXPECT_EQ(Val(QStringLiteral(
                      "select coalesce(cp_stock, '-') || '/' || coalesce(cp_achat, '-') || '/' || cp_vente "
                      "from article_compta where article_id = '%1'")
                      .arg(GuidToText(id))),
              QStringLiteral("355/-/701"));
    // Nothing of the former article may remain: no id, an insert state, empty accounts, and a date
    // list reduced to "Actuel".
    EXPECT_TRUE(f->InfoParams()->Id().IsEmpty()) << "a new article in the same window";
    EXPECT_EQ(f->Articles()->State(), dsInsert);
    EXPECT_EQ(f->CompteDetail(0)->Text(), QString());
    EXPECT_EQ(f->DateTarifs().size(), size_t(1));
    Set(f, "DESIGNATION", QStringLiteral("Second"));
    // The window must really be usable for a second article: two rows, so the first was not
    // overwritten.
    ASSERT_TRUE(Valider(f));
    EXPECT_EQ(Val(QStringLiteral("select count(*) from article")), QStringLiteral("2"));
}

TEST_F(FicheArticleTest, ArtFourOpensTheLinksOfTheArticle) {
    TScriptedPrompts prompts;
    const TGUID id = Article("K2", CatRevente, 2);
    TFrKvFicheArticle *f = Open(id, nullptr);
    f->artFourButClick();
    QPointer<TFoKvListeArtFour> liste;
    // The list opens as a window of its own and is not returned by the click, so it is looked for
    // among the top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *l = dynamic_cast<TFoKvListeArtFour *>(w))
            liste = l;
    ASSERT_FALSE(liste.isNull());
    const auto *p = static_cast<TfrKvListeArtfour *>(liste->Frame())->InfoParams();
    // The list is narrowed to this article, and the customer id is left empty so that no other
    // filter applies.
    EXPECT_EQ(p->codeart, id);
    EXPECT_TRUE(p->codecli.IsEmpty());
    EXPECT_EQ(p->typeaff, TA_ARTFOUR);
    // This window is not the one held by the fixture, so the test must delete it before TearDown
    // closes the dossier.
    delete liste.data();
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

} // namespace

// Looking at an article and leaving it asks nothing: opening, showing and focusing the record
// are no change of the user's.
TEST_F(FicheArticleTest, EscapeOnAnUntouchedRecordClosesWithoutAsking) {
    const TGUID id = Article("E1", CatProduit);
    TScriptedPrompts prompts;
    TFrKvFicheArticle *f = Open(id, nullptr);
    ASSERT_NE(f, nullptr);
    // The window is shown and its events run before the check, because showing and focusing are
    // the steps that could wrongly mark the record as changed.
    window->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->ModifiedByUser());
    // Sent to the window itself, so the closing takes the path of a user pressing Escape.
    QTest::keyClick(window.data(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    // value(0) gives an empty entry when no question was asked, so the message can be built
    // without reading past the end of the list.
    EXPECT_TRUE(prompts.Asked().isEmpty()) << prompts.Asked().value(0).Text.toStdString();
}
