// The article category, sub-category and production category pages over a real dossier,
// offscreen, every question scripted: what a new category proposes, the counter a save leaves,
// what each kind shows, the session's default, the VAT rates, the detailed accounts, the save of
// a category with its sub-categories as one unit, the sub-category page that writes no creator,
// the production category's document categories and the recoding of the records.

#include "stock/FicheCatArticle.h"
#include "stock/FicheCatProduction.h"
#include "stock/FicheSousCatArticle.h"

#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/CompteurCategorie.h"
#include "framework/Formes.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7MruEdit.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace CC = CompteurCategorie;

namespace {

// The constants below carry no braces, so the same text serves here as a key and inside the quoted
// SQL of the tests.
TGUID G(const char *s) {
    TGUID g;
    TryTextToGuid(QLatin1String(s), g);
    return g;
}

// Fixed keys, so that SetUp can insert the rows and the expectations can name them without reading
// them back.
const char *const CatBlocs = "0190dddd-0000-7000-8001-000000000001";  // kind 1, BL####
const char *const CatCiment = "0190dddd-0000-7000-8001-000000000004"; // kind 4, CI###
const char *const SousCat1 = "0190dddd-0000-7000-8002-000000000001";
const char *const Tva19 = "0190dddd-0000-7000-8003-000000000019";
const char *const Tva9 = "0190dddd-0000-7000-8003-000000000009";
const char *const CatProd = "0190dddd-0000-7000-8004-000000000001";
// These documents are inserted only by the SetUp of CategoriesProduction. "Allowed with" is a
// matter of link rows: a kind 9 document has a catlienfacture row, and doclienfacture rows tie
// that one to kind 11 documents.
const char *const DocProdA = "0190dddd-0000-7000-8005-000000000001";  // kind 9
const char *const DocProdB = "0190dddd-0000-7000-8005-000000000002";  // kind 9
const char *const DocCompA = "0190dddd-0000-7000-8005-000000000011";  // kind 11, allowed with A
const char *const DocCompB1 = "0190dddd-0000-7000-8005-000000000012"; // kind 11, allowed with B
const char *const DocCompB2 = "0190dddd-0000-7000-8005-000000000013"; // kind 11, allowed with B
// SetUp makes this the session's user; the tests compare it with the iduser_id of the rows a page
// inserts.
const char *const Utilisateur = "0190dddd-0000-7000-8006-000000000001";

// Starts each test from the same dossier: two categories with one sub-category each, two VAT
// categories, no counter drawn, a known session user and no default category. The helpers open
// pages, type into them and read the database directly, so that an expectation rests on what was
// written and not on what the page shows.
class CategoriesStock : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it is
        // checked again here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // CASCADE also empties the tables that refer to those named. compteur_code is among them,
        // so a counter starts from nothing in each test. catfacture loses only some kinds, among
        // them the 9 and 11 that the production tests insert again under the same keys.
        ExecAdmin(QStringLiteral("TRUNCATE article, catarticle_compta, souscatarticle, catarticle, "
                                 "cattva, compteur_code, production, "
                                 "catproduction, doclienfacture, catlienfacture CASCADE; DELETE FROM "
                                 "catfacture WHERE typex IN (9, 11, "
                                 "15);"));
        // Both categories hold the code '1', each within its own kind. That is why the next code
        // proposed is 2 for kinds 1 and 4, but 1 for a kind with no category yet. The placeholders
        // are filled by a single arg call, which lets %3 and %4 serve for the categories and again
        // for their sub-categories.
        db->ExecuteDirect(
            QStringLiteral(
                "INSERT INTO cattva (id, categorie, tva) VALUES ('%1', 'TVA 19', 19), ('%2', 'TVA 9', 9);"
                "INSERT INTO catarticle (id, categorie, typex, fmtcode, catart, usecompteur) VALUES"
                " ('%3', 'BLOCS', 1, 'BL####', '1', true), ('%4', 'CIMENT', 4, 'CI###', '1', true);"
                "INSERT INTO souscatarticle (id, codecat_id, souscatart, nom, observation) VALUES"
                " ('%5', '%3', 'CR', 'Creux', 'Pour murs'), ('0190dddd-0000-7000-8002-000000000002', '%4', "
                "'GR', "
                "'Gris', 'Sacs');")
                .arg(QLatin1String(Tva19), QLatin1String(Tva9), QLatin1String(CatBlocs),
                     QLatin1String(CatCiment), QLatin1String(SousCat1)));
        // The session object outlives the test, so its user is kept here and put back by TearDown.
        FUtilisateurAvant = InfoUserDossier()->IDUser();
        InfoUserDossier()->SetIDUser(G(Utilisateur));
        // Clears a default that an earlier test may have set; the test of the default box begins
        // by expecting none.
        CC::EcrireDefaut(QStringLiteral("CATARTICLE_DEFAULT"), TGUID());
    }
    void TearDown() override {
        // The list holds QPointers, so a window already destroyed reads as null here and its
        // delete does nothing.
        for (QWidget *w : fenetres)
            delete w;
        // Lets the events still queued run while the session and the dossier are in place, before
        // the base class takes them down.
        QCoreApplication::processEvents();
        if (InfoUserDossier())
            InfoUserDossier()->SetIDUser(FUtilisateurAvant);
        PgDossierTest::TearDown();
    }

    // Opens a window of class W on the record AId, with parameters of class P. What an empty key
    // gives depends on the page: the article category page opens on a row being inserted, the
    // sub-category page stays empty until its add button is clicked. A kind of 0 means that none
    // is passed, which suits an existing category.
    template <class W, class P = TCustomInfoParams> W *Fenetre(const TGUID &AId, int AGenre = 0) {
        P p;
        p.SetId(AId);
        if (AGenre > 0)
            p.SetTypeX(AGenre);
        W *w = TFoBase::Create<W>(nullptr, &p, false, InfoParamsClassOf<P>());
        // Recorded before any event runs, so that TearDown frees the window even if the test stops
        // on a fatal assertion.
        fenetres.append(w);
        QCoreApplication::processEvents(); // keys set in pickers are applied after the event
        return w;
    }
    TFrKvFicheCatArticle *Article(const TGUID &AId, int AGenre = 0) {
        return Fenetre<TFoKvFicheCatArticle>(AId, AGenre)->FicheFrame();
    }
    // The production page as the settings window makes it: in a host of its own.
    TfrKvFicheCatProduction *Production(const TGUID &AId) {
        // The host is what goes into fenetres and what TearDown deletes; the tests do not delete
        // the page they are given.
        auto *hote = new QWidget;
        fenetres.append(hote);
        // The cast is not checked at run time: it holds only as long as TSD_PRODUCTION leads to
        // this page class.
        auto *f = static_cast<TfrKvFicheCatProduction *>(
            SettingsDialogInfos().execute(hote, TSD_PRODUCTION, 0, AId));
        QCoreApplication::processEvents();
        return f;
    }
    // Sends real key presses, because setText does not emit textEdited and a page could take the
    // text for its own filling. The Backspace on the selected text matters when t is empty: no key
    // would follow to replace the selection, and the field would keep its former text. The test of
    // the required name depends on it.
    static void Taper(QLineEdit *e, const QString &t) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, t);
    }
    // The first key replaces the selected number. No Backspace is needed, since a number gives at
    // least one character; -7 is typed as a minus sign and then 7.
    static void TaperValeur(TKvSpinEdit *s, int v) {
        s->setFocus();
        s->selectAll();
        QTest::keyClicks(s, QString::number(v));
    }
    // Reads the first column of the first row as text. A query without a row and a null value each
    // have a text of their own, so neither can pass for an empty string.
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof()         ? QStringLiteral("<aucune>")
               : q->AsIsNull(0) ? QStringLiteral("<null>")
                                : q->AsString(0);
    }
    // Reads the counter of a format from the database, whatever a page displays. toInt gives 0 for
    // a text that is not a number, so a null answer also counts as 0.
    int Compteur(const QString &AFormat) {
        return Valeur(QStringLiteral("SELECT compteur_lire('%1')").arg(AFormat)).toInt();
    }
    // Advances the counter of a format by ANombre without going through a page, as another
    // workstation would. On an emptied compteur_code, drawing 8 leaves the counter at 8.
    void Tirer(const QString &AFormat, int ANombre) {
        db->ExecuteDirect(QStringLiteral("SELECT next_code_format(get_current_noeud(), '%1', %2, '', now())")
                              .arg(AFormat)
                              .arg(ANombre));
    }
    // SauverFiche reports a refusal through flgError, which is lowered first so that the answer
    // concerns this save and not an earlier refused one. Tests that save the same page again after
    // a failure rely on this.
    template <class F> bool Sauver(F *f) {
        f->InfoParams()->flgError = false;
        f->SauverFiche();
        return !f->InfoParams()->flgError;
    }
    // Reads the stored default, which can differ from the state of the box on an open page.
    TGUID Defaut() { return CC::LireDefaut(QStringLiteral("CATARTICLE_DEFAULT")); }

    // The messages it recorded are added to the failure text of many save assertions, so that a
    // refused save tells its reason.
    TErreursEnregistrees erreurs;
    QList<QPointer<QWidget>> fenetres;
    TGUID FUtilisateurAvant;
};

// ---------------------------------------------------------------------------------------------
// Article categories

TEST_F(CategoriesStock, ANewCategoryTakesTheNextCodeOfItsKindTheKindsMaskAndItsCounter) {
    // SetUp holds one category of kind 1 and one of kind 4, both coded '1', and none of kind 7:
    // hence 2, 2 and 1. Codes are counted within a kind, not over the whole table.
    struct {
        int Genre;
        const char *Code;
    } cas[] = {{1, "2"}, {4, "2"}, {7, "1"}};
    for (const auto &c : cas) {
        // The expected mask is worked out from the registry, so the test follows the mask of each
        // kind instead of repeating its text.
        const QString masque =
            CC::FormatEffectif({}, {}, TMetadataRegistry::GetArtCodeMask(c.Genre), QStringLiteral("PR#####"));
        // Drawn before the page opens, because countcode must show where the counter of the
        // proposed format already stands.
        Tirer(masque, 8);
        TFrKvFicheCatArticle *f = Article(TGUID(), c.Genre);
        TKvPgDataSet &ds = f->CatArticles();
        EXPECT_EQ(ds.State(), dsInsert);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("catart"))->AsString(), QLatin1String(c.Code)) << c.Genre;
        EXPECT_EQ(ds.FieldByName(QStringLiteral("fmtcode"))->AsString(), masque);
        EXPECT_EQ(f->Format()->text(), masque);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("countcode"))->AsInteger(), 8) << c.Genre;
        EXPECT_TRUE(f->UseCompteur()->isChecked());
        EXPECT_EQ(f->UseCompteur()->text(), "Utiliser le compteur pour le prochain numéro de l'article");
        EXPECT_EQ(ds.FieldByName(QStringLiteral("iduser_id"))->AsGuid(), G(Utilisateur));
        // The code, the format and the counter were proposed by the page, so they must not count
        // as changes made by the user.
        EXPECT_FALSE(f->ModifiedByUser());
        // Kinds may share a mask. Without this, a second kind with the same mask would start from
        // 8 and show 16 instead of 8.
        db->ExecuteDirect(QStringLiteral("DELETE FROM compteur_code"));
    }
}

TEST_F(CategoriesStock, EachKindShowsItsVatItemsAndSubCategories) {
    // The columns are the sale VAT, the purchase VAT and the grid of sub-categories. Kind 2 shows
    // the three, kind 5 the purchase VAT alone, kinds 9 and 16 the sale VAT alone. The sale rate
    // is expected to appear and vanish along with its category.
    struct {
        int Genre;
        bool Vente, Achat, SousCat;
    } cas[] = {{1, true, false, true},  {2, true, true, true},   {4, false, true, true},
               {5, false, true, false}, {9, true, false, false}, {16, true, false, false}};
    for (const auto &c : cas) {
        TFrKvFicheCatArticle *f = Article(TGUID(), c.Genre);
        TLayoutControl *l = f->LayoutBase();
        EXPECT_EQ(l->FindItem(QStringLiteral("itmTvaVente"))->Visible(), c.Vente) << c.Genre;
        EXPECT_EQ(l->FindItem(QStringLiteral("itmTvaVenteTaux"))->Visible(), c.Vente) << c.Genre;
        EXPECT_EQ(l->FindItem(QStringLiteral("itmTvaAchat"))->Visible(), c.Achat) << c.Genre;
        EXPECT_EQ(l->FindItem(QStringLiteral("itmGrille"))->Visible(), c.SousCat) << c.Genre;
        // A kind without a title in the registry falls back on the general caption, so the group
        // is not left without a heading.
        EXPECT_EQ(f->Groupe()->Caption(), TMetadataRegistry::GetInstance()->GetArtTitle(c.Genre).isEmpty()
                                              ? QStringLiteral("Catégorie des articles")
                                              : TMetadataRegistry::GetInstance()->GetArtTitle(c.Genre));
    }
}

TEST_F(CategoriesStock, ASaveSetsTheCounterOnlyToAValueTheUserGave) {
    struct {
        // The absence of a value is a case apart from 0: nothing typed must leave the counter
        // alone, whereas a typed 0 must reset it.
        std::optional<int> Saisie;
        int Attendu;
    } cas[] = {{std::nullopt, 9}, {25, 25}, {0, 0}, {-7, 0}};
    for (const auto &c : cas) {
        // Each case starts again from an empty counter. Otherwise the 25 of the second case would
        // carry over into the draws of the third.
        db->ExecuteDirect(QStringLiteral("DELETE FROM compteur_code"));
        Tirer(QStringLiteral("BL####"), 4);
        TFrKvFicheCatArticle *f = Article(G(CatBlocs));
        // The page opened when the counter stood at 4, and these draws bring it to 9. A save that
        // wrote back the 4 it had read would hand out the numbers 5 to 9 a second time, so the
        // first case expects 9.
        Tirer(QStringLiteral("BL####"), 5); // numbers drawn by another workstation meanwhile
        // Gives the save a change to write even when no counter value is typed. The lower case is
        // deliberate: the name is expected back in capitals.
        Taper(f->Categorie()->lineEdit(), QStringLiteral("blocs creux"));
        if (c.Saisie)
            TaperValeur(f->Valeur(), *c.Saisie);
        ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
        // The 999 appears only in the failure message, for the case where nothing was typed.
        EXPECT_EQ(Compteur(QStringLiteral("BL####")), c.Attendu) << (c.Saisie ? *c.Saisie : 999);
        EXPECT_EQ(Valeur(QStringLiteral("SELECT categorie FROM catarticle WHERE id = '%1'").arg(CatBlocs)),
                  "BLOCS CREUX");
    }
}

TEST_F(CategoriesStock, WithoutTheCounterASaveCatchesUpWithTheLiveArticleCodes) {
    // Only BL0011 and BL0004 count towards the last number. BL0500 has a deletion date and BL0900
    // belongs to the other category, so the highest number is 11, not 500 or 900.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO article (codearticle, codecat_id, datesuppression) VALUES"
                       " ('BL0011', '%1', NULL), ('BL0004', '%1', NULL), ('BL0500', '%1', now()),"
                       " ('BL0900', '%2', NULL)")
            .arg(QLatin1String(CatBlocs), QLatin1String(CatCiment)));
    TFrKvFicheCatArticle *f = Article(G(CatBlocs));
    // Drawn after the page opened, when the counter was still unused. The 3 expected after the
    // click therefore shows that unchecking the box reads the counter again.
    Tirer(QStringLiteral("BL####"), 3);
    f->UseCompteur()->click();
    EXPECT_EQ(f->UseCompteur()->text(), "Recherche du dernier numéro et mise à jour du compteur");
    EXPECT_FALSE(f->Valeur()->isEnabled());
    EXPECT_EQ(f->CatArticles().FieldByName(QStringLiteral("countcode"))->AsInteger(), 3)
        << "the counter as it stands now";
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    // The save moves the counter from 3 up to 11, the highest live code, so the next article does
    // not receive a number already in use.
    EXPECT_EQ(Compteur(QStringLiteral("BL####")), 11);
}

TEST_F(CategoriesStock, TheDefaultCategoryChangesOnlyWhereTheBoxSays) {
    // Holds no scripted answer: the test ends by checking that no question was asked at any step.
    TScriptedPrompts aucune;
    TFrKvFicheCatArticle *f = Article(TGUID(), 1);
    Taper(f->Categorie()->lineEdit(), QStringLiteral("Hourdis"));
    // The category has no key yet, so there is nothing to store as the default. The choice has to
    // wait on the page until the first save gives it one.
    f->Defaut()->click();
    EXPECT_TRUE(Defaut().IsEmpty()) << "a new category becomes the default at its first save";
    ASSERT_TRUE(Sauver(f)) << (aucune.Asked().isEmpty() ? std::string()
                                                        : aucune.Asked()[0].Text.toStdString());
    // The key exists only from the save on. The stored default and the one the page knows must
    // both have moved to it.
    const TGUID nouvelle = f->InfoParams()->Id();
    EXPECT_EQ(Defaut(), nouvelle);
    EXPECT_EQ(f->IdDefaut(), nouvelle);

    TFrKvFicheCatArticle *g = Article(G(CatBlocs));
    EXPECT_FALSE(g->Defaut()->isChecked());
    // setChecked changes the box without emitting clicked, so the default is untouched. The click
    // that follows then unchecks the box on a category that was not the default, and the default
    // of the other category must survive.
    g->Defaut()->setChecked(true);
    g->Defaut()->click(); // unchecked on a category that is not the default
    EXPECT_EQ(Defaut(), nouvelle);
    // From here the box works on this category itself: the first click checks it and makes it the
    // default, the next unchecks it and leaves no default at all.
    g->Defaut()->click();
    EXPECT_EQ(Defaut(), G(CatBlocs));
    g->Defaut()->click();
    EXPECT_TRUE(Defaut().IsEmpty());
    EXPECT_TRUE(aucune.Asked().isEmpty());
}

TEST_F(CategoriesStock, AChosenVatCategoryBringsItsRate) {
    TFrKvFicheCatArticle *f = Article(G(CatBlocs));
    // The first argument is true for the sale side and false for the purchase side, as the columns
    // read back below show. The key alone is passed; the rate has to come from the VAT category.
    f->TvaChoisie(true, G(Tva19));
    f->TvaChoisie(false, G(Tva9));
    EXPECT_TRUE(f->ModifiedByUser());
    ASSERT_TRUE(Sauver(f));
    // Expects each key followed by its rate, 19 on the sale side and 9 on the purchase side, so
    // swapped sides would show at once.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT concat_ws('/', codetvavente_id, tvavente, codetvaachat_id, tvaachat) "
                              "FROM catarticle WHERE id = '%1'")
                   .arg(CatBlocs)),
        QStringLiteral("%1/19/%2/9").arg(QLatin1String(Tva19), QLatin1String(Tva9)));
    // An empty key removes the VAT category. concat_ws skips nulls, so the lone "0" expected below
    // means that the key is null while the rate is written as 0 and not as null.
    f->TvaChoisie(false, TGUID());
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT concat_ws('/', codetvaachat_id, tvaachat) FROM catarticle WHERE id = "
                              "'%1'")
                   .arg(CatBlocs)),
        "0");
}

TEST_F(CategoriesStock, DetailedAccountsAreWrittenOnlyOnceEditedAndBlankOnesAsNull) {
    TFrKvFicheCatArticle *f = Article(G(CatBlocs));
    // Changes something other than the accounts, so that the save has work to do and the absence
    // of a catarticle_compta row can be put down to the accounts being untouched.
    Taper(f->Categorie()->lineEdit(), QStringLiteral("BLOCS"));
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM catarticle_compta")), "0") << "none edited";
    EXPECT_FALSE(f->GroupeComptesDetail()->Expanded());
    // The spaces around 355 must be gone once it is saved. Positions 0, 1 and 2 are the stock,
    // purchase and sale accounts, as the columns read back show.
    Taper(f->CompteDetail(0), QStringLiteral(" 355 "));
    Taper(f->CompteDetail(2), QStringLiteral("701"));
    // An account of spaces alone counts as blank and is expected as null in the database, not as
    // spaces.
    Taper(f->CompteDetail(3), QStringLiteral("   "));
    EXPECT_TRUE(f->ComptesDetailModifies());
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    // Each column goes through coalesce because concat_ws drops nulls: without it the row would
    // read 355/701 and no longer tell which accounts are missing.
    const QString ligne = QStringLiteral("SELECT concat_ws('/', coalesce(cp_stock, 'NULL'), "
                                         "coalesce(cp_achat, 'NULL'), coalesce(cp_vente, "
                                         "'NULL'), coalesce(cp_variation, 'NULL'), coalesce(cp_consommation, "
                                         "'NULL')) FROM catarticle_compta "
                                         "WHERE catarticle_id = '%1'")
                              .arg(CatBlocs);
    EXPECT_EQ(Valeur(ligne), "355/NULL/701/NULL/NULL");
    // Read back on opening; a second edit updates the one row.
    TFrKvFicheCatArticle *g = Article(G(CatBlocs));
    EXPECT_EQ(g->CompteDetail(0)->text(), "355");
    Taper(g->CompteDetail(1), QStringLiteral("380"));
    ASSERT_TRUE(Sauver(g));
    EXPECT_EQ(Valeur(ligne), "355/380/701/NULL/NULL");
    // The second save must find the row of the category and update it; an insertion would make the
    // count 2.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM catarticle_compta")), "1");
}

TEST_F(CategoriesStock, ACategoryAndItsSubCategoriesAreSavedTogetherOrNotAtAll) {
    TFrKvFicheCatArticle *f = Article(TGUID(), 1);
    Taper(f->Categorie()->lineEdit(), QStringLiteral("Poutrelles"));
    Taper(f->CompteDetail(0), QStringLiteral("355"));
    TKvPgDataSet &sc = f->SousCatArticles();
    // The sub-category is entered before its category has a key. codecat_id, the user and the node
    // are left unset here and are expected from the save.
    sc.Append();
    sc.FieldByName(QStringLiteral("SOUSCATART"))->SetAsString(QStringLiteral("P12"));
    sc.FieldByName(QStringLiteral("NOM"))->SetAsString(QStringLiteral("Poutrelle 12"));
    sc.Post();
    // The dossier refuses the sub-category: nothing of the category stays either.
    // (a rule the dossier's owner adds for the test)
    ExecAdmin(QStringLiteral(
        "CREATE FUNCTION refus_essai() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION "
        "'sous-catégorie refusée'; END $$; CREATE TRIGGER refus BEFORE INSERT ON souscatarticle FOR EACH ROW "
        "EXECUTE FUNCTION refus_essai();"));
    {
        // Confined to this block, so the scripted prompts are gone before the save that must
        // succeed. One failure must give one message, carrying the text raised by the trigger.
        TScriptedPrompts prompts;
        EXPECT_FALSE(Sauver(f));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("sous-catégorie refusée")));
    }
    // The trigger fires on the sub-category alone, yet neither the category nor its accounts may
    // remain: the three tables belong to one transaction.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM catarticle WHERE categorie = 'POUTRELLES'")), "0");
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM catarticle_compta")), "0");
    // A key kept from the undone insertion would make the page treat a row that does not exist as
    // an existing one.
    EXPECT_TRUE(f->InfoParams()->Id().IsEmpty());
    EXPECT_EQ(f->CatArticles().ChangeCount(), 1) << "the page keeps what was entered, still to save";
    EXPECT_EQ(f->CatArticles().FieldByName(QStringLiteral("categorie"))->AsString(), "POUTRELLES");

    ExecAdmin("DROP TRIGGER refus ON souscatarticle; DROP FUNCTION refus_essai()");
    // Saves the same page without typing anything again, which works only because the refused save
    // left its pending rows intact.
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    const TGUID id = f->InfoParams()->Id();
    ASSERT_FALSE(id.IsEmpty());
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM catarticle WHERE categorie = 'POUTRELLES'")), "1");
    // Checks what the save filled in: the key of the new category, the session's user and a node
    // that is not blank. The comparison on noeud prints as t; with a null node it would be null,
    // concat_ws would drop it and the texts would differ.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT concat_ws('/', codecat_id, iduser_id, noeud <> '') FROM "
                                    "souscatarticle WHERE nom = 'Poutrelle 12'"))
                  .toStdString(),
              QStringLiteral("%1/%2/t").arg(GuidToText(id), QLatin1String(Utilisateur)).toStdString());
    EXPECT_EQ(Valeur(QStringLiteral("SELECT cp_stock FROM catarticle_compta WHERE catarticle_id = '%1'")
                         .arg(GuidToText(id))),
              "355");
}

TEST_F(CategoriesStock, WithoutASessionUserNewRowsAreRefused) {
    // Set before the pages open, so neither of them can have taken a user at opening. TearDown
    // restores the former user.
    InfoUserDossier()->SetIDUser(TGUID());
    TFrKvFicheCatArticle *f = Article(TGUID(), 1);
    Taper(f->Categorie()->lineEdit(), QStringLiteral("Sans auteur"));
    TfrKvFicheCatProduction *p = Production(TGUID());
    Taper(p->Categorie()->lineEdit(), QStringLiteral("Sans auteur"));
    // Declared once both pages are filled in, so the two messages counted below come from the two
    // refused saves.
    TScriptedPrompts prompts;
    EXPECT_FALSE(Sauver(f));
    EXPECT_FALSE(Sauver(p));
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked()[0].Text,
              "Enregistrement impossible : aucun utilisateur n'est associé à la session.");
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM catarticle WHERE categorie = 'SANS AUTEUR'")), "0");
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM catproduction")), "0");
    // Changing an existing category needs no creator.
    TFrKvFicheCatArticle *g = Article(G(CatBlocs));
    Taper(g->Categorie()->lineEdit(), QStringLiteral("BLOCS PLEINS"));
    EXPECT_TRUE(Sauver(g));
}

TEST_F(CategoriesStock, RecodingArticlesSavesFirstAndFollowsTheAnswer) {
    // Neither code follows the format of the category, and the numbers 12 and 3 differ from the
    // ranks 2 and 1: this is what tells making uniform from renumbering.
    db->ExecuteDirect(QStringLiteral("INSERT INTO article (codearticle, designation, codecat_id) VALUES"
                                     " ('B12', 'A', '%1'), ('X3', 'B', '%1')")
                          .arg(QLatin1String(CatBlocs)));
    const QString codes =
        QStringLiteral(
            "SELECT string_agg(codearticle, ',' ORDER BY designation) FROM article WHERE codecat_id = '%1'")
            .arg(CatBlocs);
    // The rows run in order on the same two articles. No leaves B12 and X3. Making uniform keeps
    // each number under the new format: AR012 and AR003. Renumbering then counts from 1 in the
    // order of the codes, so AR003 becomes AR001 and AR012 becomes AR002; the result lists them by
    // designation, hence AR002 first.
    struct {
        bool Renumeroter;
        TPromptResult Reponse;
        const char *Codes;
    } cas[] = {{true, TPromptResult::No, "B12,X3"},
               {false, TPromptResult::Yes, "AR012,AR003"},
               {true, TPromptResult::Yes, "AR002,AR001"}};
    for (const auto &c : cas) {
        TFrKvFicheCatArticle *f = Article(G(CatBlocs));
        Taper(f->Format(), QStringLiteral("AR###"));
        TScriptedPrompts prompts({c.Reponse});
        EXPECT_EQ(c.Renumeroter ? f->Renumeroter() : f->Uniformiser(), c.Reponse == TPromptResult::Yes);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  "Vous êtes sur le point de modifier l'ensemble des Codes articles pour "
                  "cette catégorie Article\rConfirmer svp");
        // Holds for the answer No as well: the new format is saved before the question is asked,
        // and refusing stops the recoding only.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT fmtcode FROM catarticle WHERE id = '%1'").arg(CatBlocs)),
                  "AR###");
        EXPECT_EQ(Valeur(codes), QLatin1String(c.Codes));
    }
}

// ---------------------------------------------------------------------------------------------
// Sub-categories

TEST_F(CategoriesStock, TheSubCategoryPageWritesNoCreatorNodeNorDate) {
    // Opened with no key on purpose: unlike the category page, this one does not start a new row
    // by itself, hence the click on the add button further down.
    auto *w = Fenetre<TFoTaFicheSousCatArticle>(TGUID());
    TFrTaFicheSousCatArticle *f = w->FicheFrame();
    EXPECT_EQ(f->SousCatArticles().RecordCount(), 0) << "no key: an empty page";
    EXPECT_EQ(f->Codecat()->ItemCount(), 2);
    w->btAjouter()->click();
    Taper(f->Nom()->lineEdit(), QStringLiteral("Pleins"));
    f->Codecat()->setCurrentIndex(f->Codecat()->findText(QStringLiteral("BLOCS")));
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand for the page to take the category.
    emit f->Codecat()->activated(f->Codecat()->currentIndex());
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    // The session does have a user here, yet the creator, the node and the date must stay null.
    // When a category is saved with its sub-categories, the creator and the node are filled in
    // instead.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT concat_ws('/', codecat_id, coalesce(iduser_id::text, 'NULL'), "
                                    "coalesce(noeud, 'NULL'), coalesce(datemodif::text, 'NULL')) FROM "
                                    "souscatarticle WHERE nom = 'Pleins'")),
              QStringLiteral("%1/NULL/NULL/NULL").arg(QLatin1String(CatBlocs)));

    // An existing one: edited, still no date; a name is required.
    auto *w2 = Fenetre<TFoTaFicheSousCatArticle>(G(SousCat1));
    TFrTaFicheSousCatArticle *g = w2->FicheFrame();
    EXPECT_EQ(g->Codecat()->currentText(), "BLOCS");
    // Changing a row must not write datemodif either, which the query below checks along with the
    // new text.
    Taper(g->Observation()->lineEdit(), QStringLiteral("Murs porteurs"));
    ASSERT_TRUE(Sauver(g));
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT concat_ws('/', observation, coalesce(datemodif::text, 'NULL')) FROM "
                              "souscatarticle WHERE id = '%1'")
                   .arg(SousCat1)),
        "Murs porteurs/NULL");
    // Empties the field by the Backspace of Taper. The save must then be refused and the name in
    // the database left as it was.
    Taper(g->Nom()->lineEdit(), QString());
    TScriptedPrompts prompts;
    EXPECT_FALSE(Sauver(g));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT nom FROM souscatarticle WHERE id = '%1'").arg(SousCat1)),
              "Creux");
}

TEST_F(CategoriesStock, SubCategoryProposalsAreTheValuesOfEverySubCategory) {
    // The page is on a sub-category of BLOCS, while Gris, Sacs and GR belong to CIMENT: the
    // proposals are not limited to the category shown.
    auto *w = Fenetre<TFoTaFicheSousCatArticle>(G(SousCat1));
    TFrTaFicheSousCatArticle *f = w->FicheFrame();
    f->Nom()->RemplirListe();
    f->Observation()->RemplirListe();
    f->SousCatArt()->RemplirListe();
    EXPECT_EQ(f->Nom()->Propositions(), QStringList({"Creux", "Gris"}));
    EXPECT_EQ(f->Observation()->Propositions(), QStringList({"Pour murs", "Sacs"}));
    EXPECT_EQ(f->SousCatArt()->Propositions(), QStringList({"CR", "GR"}));
    EXPECT_EQ(f->Nom()->currentText(), "Creux") << "refilling keeps the text";
}

TEST_F(CategoriesStock, DeletingASubCategoryAsksAndTakesEffectAtTheNextSave) {
    auto *w = Fenetre<TFoTaFicheSousCatArticle>(G(SousCat1));
    TFrTaFicheSousCatArticle *f = w->FicheFrame();
    {
        // After No, Supprimer returns false and the record must remain on the page, since the
        // second attempt below works on the same one.
        TScriptedPrompts prompts({TPromptResult::No});
        EXPECT_FALSE(f->Supprimer());
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text, "Voulez-vous vraiment supprimer cette sous catégorie ?");
    }
    TScriptedPrompts prompts({TPromptResult::Yes});
    // The answer Yes removes the record from the page only. The row is still counted as 1 in the
    // database, and only the save brings it to 0.
    EXPECT_TRUE(f->Supprimer());
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM souscatarticle WHERE id = '%1'").arg(SousCat1)),
              "1");
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM souscatarticle WHERE id = '%1'").arg(SousCat1)),
              "0");
}

// ---------------------------------------------------------------------------------------------
// Production categories

class CategoriesProduction : public CategoriesStock {
protected:
    // Adds to the base dossier the documents, the links between them, one production category and
    // two productions.
    void SetUp() override {
        CategoriesStock::SetUp();
        // The base SetUp may have stopped early, and returning from it does not stop this one.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The links allow COMPO A with PROD A, and COMPO B1 and COMPO B2 with PROD B, so the two
        // lists differ in length, 1 against 2. Of the productions, PB007 follows the format of its
        // category and OLD2 does not, which gives the recoding both cases to treat.
        db->ExecuteDirect(
            QStringLiteral(
                "INSERT INTO catfacture (id, categorie, typex) VALUES ('%1', 'PROD A', 9), ('%2', 'PROD B', "
                "9),"
                " ('%3', 'COMPO A', 11), ('%4', 'COMPO B1', 11), ('%5', 'COMPO B2', 11);"
                "INSERT INTO catlienfacture (id, typex, categorie, catfact_id) VALUES"
                " ('0190dddd-0000-7000-8007-000000000001', 9, 'A', '%1'),"
                " ('0190dddd-0000-7000-8007-000000000002', 9, 'B', '%2');"
                "INSERT INTO doclienfacture (typex, codecat_id, catfact_id) VALUES"
                " (9, '0190dddd-0000-7000-8007-000000000001', '%3'), (9, "
                "'0190dddd-0000-7000-8007-000000000002', "
                "'%4'), (9, '0190dddd-0000-7000-8007-000000000002', '%5');"
                "INSERT INTO catproduction (id, categorie, fmtcode, catfactprod_id, catfactcomp_id) VALUES"
                " ('%6', 'BLOCS', 'PB###', '%1', '%3');"
                "INSERT INTO production (codecat_id, designation, numprod, dateprod) VALUES"
                " ('%6', 'A', 'PB007', '2026-01-05'), ('%6', 'B', 'OLD2', '2026-01-06');")
                .arg(QLatin1String(DocProdA), QLatin1String(DocProdB), QLatin1String(DocCompA),
                     QLatin1String(DocCompB1), QLatin1String(DocCompB2), QLatin1String(CatProd)));
    }
    // Prepares the grid before counting, so that the count is of the list that goes with the
    // production category last chosen.
    static int Lignes(Tkv7ComboGrid *c) {
        c->PrepareGrid();
        return c->View()->DataController()->RecordCount();
    }
};

TEST_F(CategoriesProduction, ANewCategoryProposesTheDefaultFormatAndAnUnchangedSaveLeavesTheCounter) {
    // Uses the default format before the page opens, which must then show 6 as the current value.
    Tirer(QStringLiteral("PRD#####"), 6);
    TfrKvFicheCatProduction *f = Production(TGUID());
    EXPECT_EQ(f->Fmtcode()->text(), "PRD#####");
    EXPECT_EQ(f->Countcode()->value(), 6);
    Taper(f->Categorie()->lineEdit(), QStringLiteral("poutrelles"));
    // Brings the counter to 8 while the page still shows 6. As the user did not touch the value,
    // the save must not write 6 back.
    Tirer(QStringLiteral("PRD#####"), 2);
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    EXPECT_EQ(Compteur(QStringLiteral("PRD#####")), 8) << "the numbers drawn meanwhile stay";
    EXPECT_EQ(Valeur(QStringLiteral("SELECT concat_ws('/', categorie, fmtcode, iduser_id) FROM catproduction "
                                    "WHERE categorie = 'POUTRELLES'")),
              QStringLiteral("POUTRELLES/PRD#####/%1").arg(QLatin1String(Utilisateur)));
    // A blank format keeps the former; a value of 0 or less is written as 0.
    Taper(f->Fmtcode(), QStringLiteral("   "));
    // Typed on the page already saved. The negative value must reach the counter as 0, under the
    // format kept in place of the blank one.
    TaperValeur(f->Countcode(), -4);
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT fmtcode FROM catproduction WHERE categorie = 'POUTRELLES'")),
              "PRD#####");
    EXPECT_EQ(Compteur(QStringLiteral("PRD#####")), 0);
}

TEST_F(CategoriesProduction, AnotherProductionCategoryClearsTheCompositionAndReloadsItsList) {
    TfrKvFicheCatProduction *f = Production(G(CatProd));
    EXPECT_EQ(f->CatFactComposition()->text(), "COMPO A");
    EXPECT_EQ(Lignes(f->CatFactComposition()), 1);
    // COMPO A is not allowed with B, so keeping it would store a pair that the links do not
    // permit. The field and its displayed text must both be emptied, and the list must follow.
    f->ProductionChoisie(G(DocProdB));
    EXPECT_TRUE(f->CatFactComposition()->text().isEmpty());
    EXPECT_TRUE(f->CatProduction().FieldByName(QStringLiteral("catfactcomp_id"))->IsNull());
    EXPECT_EQ(Lignes(f->CatFactComposition()), 2) << "the compositions allowed with B";
    f->CompositionChoisie(G(DocCompB2));
    // Choosing the category already in place is no change. If it cleared the composition,
    // confirming the same value would lose the user's choice.
    f->ProductionChoisie(G(DocProdB)); // the same again: the composition stays
    EXPECT_EQ(f->CatProduction().FieldByName(QStringLiteral("catfactcomp_id"))->AsGuid(), G(DocCompB2));
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT concat_ws('/', catfactprod_id, catfactcomp_id) FROM catproduction "
                              "WHERE id = '%1'")
                   .arg(CatProd)),
        QStringLiteral("%1/%2").arg(QLatin1String(DocProdB), QLatin1String(DocCompB2)));
}

TEST_F(CategoriesProduction, RecodingSavesFirstAndDoesNothingOnNo) {
    // Ordered by designation, so each position stays with the same production however its number
    // changes.
    const QString numeros =
        QStringLiteral(
            "SELECT string_agg(numprod, ',' ORDER BY designation) FROM production WHERE codecat_id = '%1'")
            .arg(CatProd);
    // The rows build on one another. Making uniform keeps the numbers 7 and 2 under the new
    // format. Renumbering goes by the current number and not by the date: B holds PN0002 and
    // becomes PN0001, while A, though dated a day earlier, holds PN0007 and becomes PN0002.
    struct {
        bool Renumeroter;
        TPromptResult Reponse;
        const char *Numeros;
    } cas[] = {{false, TPromptResult::No, "PB007,OLD2"},
               {false, TPromptResult::Yes, "PN0007,PN0002"},
               {true, TPromptResult::Yes, "PN0002,PN0001"}};
    for (const auto &c : cas) {
        TfrKvFicheCatProduction *f = Production(G(CatProd));
        Taper(f->Fmtcode(), QStringLiteral("PN####"));
        TScriptedPrompts prompts({c.Reponse});
        EXPECT_EQ(c.Renumeroter ? f->Renumeroter() : f->Uniformiser(), c.Reponse == TPromptResult::Yes);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(
            prompts.Asked()[0].Text,
            "Vous êtes sur le point de reconstruire le compteur de numérotation pour cette catégorie\r(les "
            "numéros des fiches existantes ne seront pas modifiés).\rConfirmer svp");
        // The format is written before the question, so it is expected here even after No.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT fmtcode FROM catproduction WHERE id = '%1'").arg(CatProd)),
                  "PN####");
        EXPECT_EQ(Valeur(numeros), QLatin1String(c.Numeros));
    }
}

TEST_F(CategoriesProduction, EveryPageIsRegisteredUnderItsSettingsKind) {
    // Article categories share one page, yet each of the 16 kinds needs its own entry in the
    // settings. FindSetting returns a position, so 0 is a valid answer and only a negative one
    // means that nothing was found.
    for (int genre = 1; genre <= 16; ++genre)
        EXPECT_GE(SettingsDialogInfos().FindSetting(TSD_ARTICLE, genre), 0) << genre;
    EXPECT_GE(SettingsDialogInfos().FindSetting(TSD_SOUSFAMART, 0), 0);
    EXPECT_GE(SettingsDialogInfos().FindSetting(TSD_PRODUCTION, 0), 0);
    // These two windows must also be reachable by their class name, so renaming a class without
    // its registration fails here.
    for (const char *classe : {"TFoKvFicheCatArticle", "TFoTaFicheSousCatArticle"})
        EXPECT_NE(Formes().ActionByClassName(QLatin1String(classe)), nullptr) << classe;
}

} // namespace
