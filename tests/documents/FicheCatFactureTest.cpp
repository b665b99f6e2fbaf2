// The document category page over a real dossier: the defaults of a new category, the groups a
// kind shows, the imposed discount, the counter it shows and what a save does to it, the mask,
// the lists stored as numbers or Booleans, the renumbering of the category's documents, and the
// host window with its registrations.

#include "documents/FicheCatFacture.h"

#include "data/KvGroupRights.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "documents/CatFactureRegles.h"
#include "framework/CompteurCategorie.h"
#include "framework/Formes.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7MruEdit.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace CC = CompteurCategorie;
namespace R = CatFactureRegles;

namespace {

// Checks the rules of document categories as plain functions first, then through the real page
// over PostgreSQL rows that the fixture seeds again for each test. Ouvrir opens a stored row or a
// new one of a given kind, and closes the previous window, so frame pointers from an earlier call
// are dead. Taper, TaperValeur and Choisir act as a user would, and Sauver keeps the messages
// shown in Dits. Valeur, Colonne and Compteur then read the database itself, so the page and the
// stored row are compared separately. Tirer advances a counter behind the page's back, and a
// derived fixture adds documents to renumber.
TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// Fixed keys let a test name the same row in SQL text and in the page. SetUp inserts these rows,
// and the remarks beside them describe the values it gives.
const char *const CatVente = "0190eeee-0000-7000-8001-000000000001";    // kind 1, FT####, counter
const char *const CatBons = "0190eeee-0000-7000-8001-000000000002";     // kind 1, BN####, no counter
const char *const CatNull = "0190eeee-0000-7000-8001-000000000003";     // kind 1, counter switch NULL
const char *const CatProd = "0190eeee-0000-7000-8001-000000000004";     // kind 9, automatic production
const char *const RemisePromo = "0190eeee-0000-7000-8002-000000000001"; // first by name
const char *const RemiseRev = "0190eeee-0000-7000-8002-000000000002";
const char *const MagAlger = "0190eeee-0000-7000-8003-000000000001"; // tag ALG

// ---------------------------------------------------------------------------------------------
// Rules without a database.

TEST(CatFactureRegles, ListsStoredAsNumbersOrBooleansAndTheCounterTyped) {
    // Indexes 3 and -1 lie outside the list and fall back on the text of index 0, so a row with an
    // odd stored value still shows an entry.
    for (const auto &[index, texte] :
         {std::pair{0, "Cout unitaire moyen pondéré"}, std::pair{2, "Cout unitaire Achat"},
          std::pair{3, "Cout unitaire moyen pondéré"}, std::pair{-1, "Cout unitaire moyen pondéré"}})
        EXPECT_EQ(R::TexteTypeMarge(index), QString::fromUtf8(texte)) << index;
    // The way back compares exactly: "Prix Achat" gives 1, but "prix achat" and an empty text
    // match nothing and give 0.
    for (const auto &[texte, index] : {std::pair{"Prix Achat", 1}, std::pair{"Cout unitaire Achat", 2},
                                       std::pair{"prix achat", 0}, std::pair{"", 0}})
        EXPECT_EQ(R::IndexTypeMarge(QString::fromUtf8(texte)), index) << texte;
    // The list stands for a Boolean column: true and false each lead to an entry, and below only
    // index 0 goes back to false, while 1 and 2 both give true.
    EXPECT_EQ(R::Marques().at(R::IndexMarque(true)), "Liaisons formats - articles - clients");
    EXPECT_EQ(R::Marques().at(R::IndexMarque(false)), "Sans formats");
    EXPECT_FALSE(R::ValeurMarque(0));
    EXPECT_TRUE(R::ValeurMarque(1));
    EXPECT_TRUE(R::ValeurMarque(2));
    // A typed counter is rounded (3.4 gives 3, 3.6 gives 4) and kept within 0 and the largest
    // 32-bit integer. Negative input and NaN give 0, so the conversion cannot overflow.
    for (const auto &[saisie, valeur] :
         {std::pair{-5.0, 0}, std::pair{0.0, 0}, std::pair{3.4, 3}, std::pair{3.6, 4},
          std::pair{double(NAN), 0}, std::pair{1e12, 2147483647}})
        EXPECT_EQ(R::ValeurCompteur(saisie), valeur) << saisie;
    // One "#" anywhere is enough for a valid mask; without it there is no place for the number.
    for (const auto &[masque, valide] : {std::pair{"FV@yy/#####", true}, std::pair{"#", true},
                                         std::pair{"FACT", false}, std::pair{"je l'ai oublié", false}})
        EXPECT_EQ(R::MasqueValide(QString::fromUtf8(masque)), valide) << masque;
}

// The lock switch and its interval: neither hides the other while it is in use.
TEST(CatFactureRegles, LockSwitchAndIntervalHideEachOtherOnlyWhenUnused) {
    // The interval shows unless the lock is on and the interval is 0; the lock shows unless it is
    // off and the interval is not 0. With both in use, as in the last case, both stay visible, so
    // the user can undo either one.
    struct {
        bool Verrou;
        int Intervalle;
        bool IntervalleVu, VerrouVu;
    } cas[] = {
        {false, 0, true, true}, {true, 0, false, true}, {false, 5, true, false}, {true, 5, true, true}};
    for (const auto &c : cas) {
        const R::TAffichage a = R::Affichage(1, -1, c.Verrou, c.Intervalle);
        EXPECT_EQ(a.IntervalleVerrou, c.IntervalleVu) << c.Verrou << " " << c.Intervalle;
        EXPECT_EQ(a.Verrou, c.VerrouVu) << c.Verrou << " " << c.Intervalle;
    }
}

// ---------------------------------------------------------------------------------------------
// The page over a dossier.

class FicheCatFacture : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Counters are emptied along with the rows, so the numbers a test draws start from zero.
        ExecAdmin(QStringLiteral("TRUNCATE facture, catfacture, catpayrem, compteur_code CASCADE;"));
        // The store is the one row that may already exist, since magazin is not truncated above.
        // ON CONFLICT then puts its tag back to ALG, which the renumbering tests rely on.
        db->ExecuteDirect(
            QStringLiteral(
                "INSERT INTO catfacture (id, categorie, typex, fmtcode, usecompteur, flgprodauto) VALUES"
                " ('%1', 'VENTES', 1, 'FT####', true, false), ('%2', 'BONS', 1, 'BN####', false, false),"
                " ('%3', 'ANCIENNE', 1, 'NL##', NULL, false), ('%4', 'PRODUCTION', 9, 'PR###', true, true);"
                "INSERT INTO catpayrem (id, categorie) VALUES ('%5', 'AAA PROMO'), ('%6', 'REVENDEURS');"
                "INSERT INTO magazin (id, nom, tag) VALUES ('%7', 'Alger', 'ALG') ON CONFLICT (id) DO UPDATE "
                "SET "
                "tag = 'ALG';")
                .arg(QLatin1String(CatVente), QLatin1String(CatBons), QLatin1String(CatNull),
                     QLatin1String(CatProd), QLatin1String(RemisePromo), QLatin1String(RemiseRev),
                     QLatin1String(MagAlger)));
    }
    // The page goes first, while the database and the rights it uses still exist. SetNoSession
    // undoes the group that a test may have installed, so its rights do not reach the next test.
    // Deleting a null window after a skipped set-up does nothing.
    void TearDown() override {
        delete window.data();
        QCoreApplication::processEvents();
        SessionRights::SetNoSession();
        PgDossierTest::TearDown();
    }

    // A stored row is opened by its key alone, with the kind left unset. An empty key together
    // with a kind above 0 opens a new row of that kind.
    TFrKvFicheCatFacture *Ouvrir(const TGUID &AId, int AGenre = 0) {
        delete window.data();
        TFicheCatFactureInfoParams p;
        p.SetId(AId);
        if (AGenre > 0)
            p.SetTypeX(AGenre);
        window = TFoBase::Create<TFoKvFicheCatFacture>(nullptr, &p, false,
                                                       InfoParamsClassOf<TFicheCatFactureInfoParams>());
        return window->FicheFrame();
    }
    // Real key strokes raise the signals of user input, which setting the text from code would
    // not. Backspace comes first so that an empty text clears the field: keyClicks with nothing to
    // type would leave the old text selected but intact.
    static void Taper(QLineEdit *e, const QString &t) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, t);
    }
    // The digits replace the selected value, and a minus sign is typed like any other key, as in
    // the case of -5.
    static void TaperValeur(TKvSpinEdit *s, int v) {
        s->setFocus();
        s->selectAll();
        QTest::keyClicks(s, QString::number(v));
    }
    static void Choisir(TKvComboBox *c, const QString &ATexte) {
        const int i = c->findText(ATexte);
        // Stops this helper when the entry is missing, but not the calling test, which goes on
        // with the old choice.
        ASSERT_GE(i, 0) << ATexte.toStdString();
        c->setCurrentIndex(i);
        // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so it is
        // sent by hand.
        emit c->activated(i);
    }
    // Returns the first column of the first row. "<aucune>" marks a missing row and stays distinct
    // from the empty text that a NULL gives.
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune>") : q->AsString(0);
    }
    // The cast to text makes columns of different types comparable. A Boolean reads "true" or
    // "false" here, but "t" or "f" in the concat_ws queries of other tests.
    QString Colonne(const char *ACat, const char *AColonne) {
        return Valeur(QStringLiteral("SELECT %1::text FROM catfacture WHERE id = '%2'")
                          .arg(QLatin1String(AColonne), QLatin1String(ACat)));
    }
    // Reads the last number drawn for a mask: after six draws it gives 6.
    int Compteur(const QString &AFormat) {
        return Valeur(QStringLiteral("SELECT compteur_lire('%1')").arg(AFormat)).toInt();
    }
    // Another workstation draws numbers of the mask meanwhile.
    void Tirer(const QString &AFormat, int ANombre) {
        db->ExecuteDirect(QStringLiteral("SELECT next_code_format(get_current_noeud(), '%1', %2, '', now())")
                              .arg(AFormat)
                              .arg(ANombre));
    }
    // Saves with every message recorded in Dits.
    bool Sauver(TFrKvFicheCatFacture *f) {
        // Declared before the save, so that it receives the messages raised meanwhile. It has no
        // prepared answer, and its list is copied to Dits before it goes out of scope.
        TScriptedPrompts prompts;
        // Cleared first, because the result is read from this flag and an earlier refusal on the
        // same page could still be in it.
        f->InfoParams()->flgError = false;
        f->SauverFiche();
        Dits.clear();
        for (const TPromptRequest &r : prompts.Asked())
            Dits << r.Text;
        return !f->InfoParams()->flgError;
    }
    std::string Texte() const { return Dits.join('\n').toStdString(); }
    bool Visible(TFrKvFicheCatFacture *f, const char *ANom) {
        TLayoutElement *e = f->LayoutBase()->FindElement(QLatin1String(ANom));
        // Without this check a misspelled name would read as hidden and satisfy an EXPECT_FALSE.
        EXPECT_NE(e, nullptr) << ANom;
        return e && e->Visible();
    }

    TErreursEnregistrees erreurs;
    QStringList Dits;
    // Becomes null by itself when the window is deleted, so Ouvrir and TearDown can both delete it
    // without tracking who did so first.
    QPointer<TFoKvFicheCatFacture> window;
};

TEST_F(FicheCatFacture, ANewCategoryTakesTheDefaultsOfItsKind) {
    struct {
        int Genre;
        const char *Masque;
    } cas[] = {{1, "FV@yy/#####"}, {26, "RSV@yy/#####"}, {17, "#####"}}; // 17: a kind without a mask
    for (const auto &c : cas) {
        // Twelve numbers are drawn before the page opens, so it has to read the counter of the
        // proposed mask; a new category that started at 0 would fail.
        Tirer(QLatin1String(c.Masque), 12);
        TFrKvFicheCatFacture *f = Ouvrir(TGUID(), c.Genre);
        TKvPgDataSet &ds = f->CatFacture();
        auto champ = [&](const char *n) { return ds.FieldByName(QLatin1String(n)); };
        EXPECT_EQ(ds.State(), dsInsert);
        EXPECT_EQ(champ("typex")->AsInteger(), c.Genre);
        // Default values are checked in the dataset and in the editor, since one could be set
        // without the other.
        EXPECT_EQ(champ("fmtcode")->AsString(), QLatin1String(c.Masque));
        EXPECT_EQ(f->Format()->Text(), QLatin1String(c.Masque));
        EXPECT_EQ(champ("countcode")->AsInteger(), 12) << c.Masque;
        EXPECT_EQ(f->Valeur()->value(), 12);
        EXPECT_TRUE(f->UseCompteur()->isChecked());
        EXPECT_EQ(f->UseCompteur()->text(), "Utiliser le compteur pour le prochain numéro du document");
        EXPECT_TRUE(f->Valeur()->isEnabled());
        EXPECT_EQ(champ("arrondi")->AsInteger(), -1);
        EXPECT_EQ(champ("moderemise")->AsInteger(), -1);
        // The discount options are looked up by their stored value, so -1 here is the moderemise
        // checked just above.
        EXPECT_TRUE(f->OptionRemise(-1)->isChecked());
        EXPECT_TRUE(champ("catpayrem_id")->IsNull());
        // The column counts from 1 and the list from 0: a stored 1 is entry 0, and a stored 3
        // would be entry 2.
        EXPECT_EQ(champ("typeprod")->AsInteger(), 1);
        EXPECT_EQ(f->TypeProduction()->currentIndex(), 0);
        EXPECT_TRUE(champ("flgbackup")->AsBoolean());
        EXPECT_FALSE(champ("flgtva")->AsBoolean());
        EXPECT_FALSE(champ("flgverrou")->AsBoolean());
        EXPECT_EQ(champ("noeud")->AsString(), CC::NoeudEffectif({}, InfoUserDossier()->noeud()));
        EXPECT_FALSE(f->ModifiedByUser()) << "defaults are not the user's";
    }
    // Saved as it is once named.
    TFrKvFicheCatFacture *f = Ouvrir(TGUID(), 1);
    // Typed in lower case and looked up in capitals below, so this also checks that the name is
    // stored in upper case.
    Taper(f->Categorie()->lineEdit(), QStringLiteral("factures comptoir"));
    ASSERT_TRUE(Sauver(f)) << Texte();
    // In order: kind 1, mask FV@yy/##### with its own slash, counter on, rounding -1, discount
    // mode -1, production type 1, backup on, no discount category. The key is tested with IS NULL
    // because concat_ws leaves NULL values out without a trace.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT concat_ws('/', typex, fmtcode, usecompteur, arrondi, moderemise, "
                              "typeprod, flgbackup, catpayrem_id IS NULL) FROM catfacture WHERE categorie "
                              "= 'FACTURES COMPTOIR'")),
        "1/FV@yy/#####/t/-1/-1/1/t/t");
}

// Which groups each kind shows.
TEST_F(FicheCatFacture, TheGroupsShownFollowTheKind) {
    const char *const noms[] = {"tabProduction",     "grpFiscalite", "tabControl",      "grpProductionAuto",
                                "grpRemiseArticles", "itmPuAchat",   "grpMarge",        "grpReservation",
                                "grpVehicules",      "itmMarques",   "grpClientDivers", "itmStkNegatif",
                                "itmMinEcheance"};
    // Position i of a string answers for noms[i]: a dash means hidden, and another character means
    // visible. Kind 19, for example, has only its thirteenth position filled and shows only
    // itmMinEcheance. A name added above needs one more character in every string, because the
    // loop indexes them by the length of noms.
    struct {
        int Genre;
        const char *Vus; // one letter per name above
    } cas[] = {
        {1, "-FCAR-M-VMCS-"},  {2, "-FC-R---VMC--"},  {3, "-FC-RPM--MC--"},  {5, "--C-RP---MC--"},
        {9, "P--------M---"},  {19, "------------E"}, {26, "-FC-R-MR-M-S-"}, {28, "P--------M---"},
        {31, "--C------M-S-"}, {17, "-------------"},
    };
    for (const auto &c : cas) {
        TFrKvFicheCatFacture *f = Ouvrir(TGUID(), c.Genre);
        for (size_t i = 0; i < std::size(noms); ++i)
            EXPECT_EQ(Visible(f, noms[i]), c.Vus[i] != '-') << "kind " << c.Genre << " " << noms[i];
        // These are new rows, whose discount mode is -1, so the list of discount categories has no
        // reason to show.
        EXPECT_FALSE(Visible(f, "itmChoisir")) << "discount option off";
        EXPECT_FALSE(Visible(f, "itmBackup"));
    }
}

TEST_F(FicheCatFacture, AnImposedDiscountNeedsADiscountCategory) {
    // With categories: the imposed option takes the first one, the others clear it.
    TFrKvFicheCatFacture *f = Ouvrir(G(CatVente));
    TKvPgDataSet &ds = f->CatFacture();
    EXPECT_TRUE(f->LayoutBase()->FindGroup(QStringLiteral("grpRemiseArticles"))->Enabled());
    EXPECT_EQ(f->LayoutBase()->FindGroup(QStringLiteral("grpRemiseArticles"))->Caption(), "Remise articles");
    // The click must do three things: show the list, select its first entry and write that entry's
    // key to the row. Otherwise the row would be imposed without a category, which a save refuses.
    f->OptionRemise(1)->click();
    EXPECT_TRUE(Visible(f, "itmChoisir"));
    EXPECT_EQ(f->ChoixRemise()->currentText(), "AAA PROMO");
    EXPECT_EQ(ds.FieldByName(QStringLiteral("catpayrem_id"))->AsGuid(), G(RemisePromo));
    Choisir(f->ChoixRemise(), QStringLiteral("REVENDEURS"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("catpayrem_id"))->AsGuid(), G(RemiseRev));
    ASSERT_TRUE(Sauver(f)) << Texte();
    EXPECT_EQ(Colonne(CatVente, "catpayrem_id"), QLatin1String(RemiseRev));
    EXPECT_EQ(f->ChoixRemise()->currentText(), "REVENDEURS") << "shown again after the save";
    // Leaving the imposed mode clears the key in the dataset at once, before the save.
    f->OptionRemise(0)->click();
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("catpayrem_id"))->IsNull());
    EXPECT_FALSE(Visible(f, "itmChoisir"));
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT concat_ws('/', moderemise, catpayrem_id IS NULL) FROM catfacture "
                                    "WHERE id = '%1'")
                         .arg(CatVente)),
              "0/t");

    // A key left by another program outside the imposed mode is cleared when the row is saved.
    db->ExecuteDirect(
        QStringLiteral("UPDATE catfacture SET moderemise = 0, catpayrem_id = '%1' WHERE id = '%2'")
            .arg(QLatin1String(RemisePromo), QLatin1String(CatVente)));
    f = Ouvrir(G(CatVente));
    // The name is changed only to give the page something to save. The key should go although the
    // discount itself was not touched.
    Taper(f->Categorie()->lineEdit(), QStringLiteral("VENTES 2"));
    ASSERT_TRUE(Sauver(f));
    // The empty text stands for NULL in an existing row; a missing row would give "<aucune>".
    EXPECT_EQ(Colonne(CatVente, "catpayrem_id"), "") << "NULL";

    // Without any discount category: the group is disabled with its long caption, and an imposed
    // discount cannot be saved.
    db->ExecuteDirect(
        QStringLiteral("UPDATE catfacture SET moderemise = 1, catpayrem_id = NULL WHERE id = '%1';"
                       "DELETE FROM catpayrem;")
            .arg(CatVente));
    f = Ouvrir(G(CatVente));
    TLayoutGroup *g = f->LayoutBase()->FindGroup(QStringLiteral("grpRemiseArticles"));
    EXPECT_FALSE(g->Enabled());
    EXPECT_EQ(g->Caption(),
              "Remise articles (Pas de catégorie remise définie. Définir au moins une catégorie "
              "remise pour activer le choix)");
    // The option still shows the stored mode although the group is disabled, so the user can see
    // why the save is refused.
    EXPECT_TRUE(f->OptionRemise(1)->isChecked());
    Taper(f->Categorie()->lineEdit(), QStringLiteral("VENTES 3"));
    EXPECT_FALSE(Sauver(f));
    EXPECT_EQ(Dits,
              QStringList{QStringLiteral("Remise imposée : veuillez choisir une catégorie de remise.")});
    // Still the name of the previous successful save, so the refused one wrote nothing.
    EXPECT_EQ(Colonne(CatVente, "categorie"), "VENTES 2");
}

TEST_F(FicheCatFacture, UncheckingTheCounterReadsItAndASaveRealignsItFromTheDocuments) {
    // Only FT0007 and FT0003 can count for this category. FT0099 is deleted, HORS does not fit the
    // mask and FT0050 belongs to another category, so the realigned counter must be 7 and not 99
    // or 50.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO facture (typex, codecat_id, numfact, datesuppression) VALUES"
                       " (1, '%1', 'FT0007', NULL), (1, '%1', 'FT0003', NULL), (1, '%1', 'FT0099', now()),"
                       " (1, '%1', 'HORS', NULL), (1, '%2', 'FT0050', NULL)")
            .arg(QLatin1String(CatVente), QLatin1String(CatBons)));
    Tirer(QStringLiteral("FT####"), 2);
    TFrKvFicheCatFacture *f = Ouvrir(G(CatVente));
    // The page opened when the counter stood at 2 and this draw takes it to 3. Unchecking must
    // show 3, which proves a new reading and not the value kept since the opening.
    Tirer(QStringLiteral("FT####"), 1); // another workstation meanwhile
    f->UseCompteur()->click();
    EXPECT_EQ(f->UseCompteur()->text(), "Recherche du dernier numéro et mise à jour du compteur");
    EXPECT_EQ(f->UseCompteur()->toolTip(), f->UseCompteur()->text());
    EXPECT_FALSE(f->Valeur()->isEnabled());
    EXPECT_EQ(f->Valeur()->value(), 3) << "the counter read again";
    EXPECT_EQ(f->CatFacture().FieldByName(QStringLiteral("countcode"))->AsInteger(), 3);
    ASSERT_TRUE(Sauver(f)) << Texte();
    // With the counter switched off, the save recomputes it from the documents: 3 becomes 7.
    EXPECT_EQ(Compteur(QStringLiteral("FT####")), 7) << "the highest live number of the category";
    EXPECT_EQ(f->Valeur()->value(), 7) << "the page shows the new value";
    EXPECT_EQ(Colonne(CatVente, "usecompteur"), "false");
}

// What a save does to the counter of a category that uses it, by what the user typed in "Valeur".
TEST_F(FicheCatFacture, ASaveWithTheCounterSetsItToTheValueTyped) {
    // Nothing typed keeps the counter where other draws left it, 4 + 5 = 9. A typed 40 wins over
    // those draws, and -5 is brought up to 0.
    struct {
        std::optional<int> Saisie;
        int Attendu;
    } cas[] = {{std::nullopt, 9}, {40, 40}, {-5, 0}};
    for (const auto &c : cas) {
        // Each pass starts with an empty counter table, so the page opens at 4 every time.
        db->ExecuteDirect(QStringLiteral("DELETE FROM compteur_code"));
        Tirer(QStringLiteral("FT####"), 4);
        TFrKvFicheCatFacture *f = Ouvrir(G(CatVente));
        EXPECT_EQ(f->Valeur()->value(), 4);
        // The page still shows 4. Writing that value back when the user did not touch it would
        // hand out numbers 5 to 9 a second time.
        Tirer(QStringLiteral("FT####"), 5); // numbers drawn since the page opened stay drawn
        Taper(f->Categorie()->lineEdit(), QStringLiteral("ventes comptoir"));
        if (c.Saisie) {
            TaperValeur(f->Valeur(), *c.Saisie);
            // The dataset already holds the corrected value before the save, for example 0 for a
            // typed -5.
            EXPECT_EQ(f->CatFacture().FieldByName(QStringLiteral("countcode"))->AsInteger(),
                      R::ValeurCompteur(*c.Saisie));
        }
        ASSERT_TRUE(Sauver(f)) << Texte();
        // The 999 only labels the pass without a typed value in a failure message.
        EXPECT_EQ(Compteur(QStringLiteral("FT####")), c.Attendu) << (c.Saisie ? *c.Saisie : 999);
        EXPECT_EQ(f->Valeur()->value(), c.Attendu);
        EXPECT_EQ(Colonne(CatVente, "categorie"), "VENTES COMPTOIR");
    }
}

TEST_F(FicheCatFacture, TheMaskIsFilledWhenBlankAndRefusedWithoutADigit) {
    // A row without a mask gets its kind's, or "#####" for a kind without one.
    db->ExecuteDirect(QStringLiteral("UPDATE catfacture SET fmtcode = NULL WHERE id = '%1';"
                                     "UPDATE catfacture SET fmtcode = '  ', typex = 17 WHERE id = '%2';")
                          .arg(QLatin1String(CatVente), QLatin1String(CatBons)));
    // The first row has a NULL mask and kind 1, the second a mask of spaces and kind 17. Both
    // count as blank, and each gets the default of its own kind.
    for (const auto &[cat, masque] : {std::pair{CatVente, "FV@yy/#####"}, std::pair{CatBons, "#####"}}) {
        TFrKvFicheCatFacture *f = Ouvrir(G(cat));
        // Includes the mask so that the two categories get different names.
        Taper(f->Categorie()->lineEdit(), QStringLiteral("AUTRE ") + QLatin1String(masque));
        ASSERT_TRUE(Sauver(f)) << Texte();
        EXPECT_EQ(Colonne(cat, "fmtcode"), QLatin1String(masque));
    }
    // A mask without "#" could number nothing: refused, nothing written.
    TFrKvFicheCatFacture *f = Ouvrir(G(CatVente));
    Taper(f->Format()->lineEdit(), QStringLiteral("FACT"));
    // The row accepts the text while it is typed; the refusal comes only with the save.
    EXPECT_EQ(f->CatFacture().FieldByName(QStringLiteral("fmtcode"))->AsString(), "FACT");
    EXPECT_FALSE(Sauver(f));
    EXPECT_EQ(Dits, QStringList{QStringLiteral(
                        "Le format du numéro doit contenir au moins un # (chiffre du compteur).")});
    // The mask written by the loop above is still there.
    EXPECT_EQ(Colonne(CatVente, "fmtcode"), "FV@yy/#####");
}

// The numbering treats a NULL switch as using the counter: so does the page, and its save.
TEST_F(FicheCatFacture, ANullCounterSwitchShowsCheckedAndStaysOnTheCounter) {
    Tirer(QStringLiteral("NL##"), 6);
    TFrKvFicheCatFacture *f = Ouvrir(G(CatNull));
    EXPECT_TRUE(f->UseCompteur()->isChecked());
    EXPECT_TRUE(f->Valeur()->isEnabled());
    EXPECT_EQ(f->Valeur()->value(), 6);
    Taper(f->Categorie()->lineEdit(), QStringLiteral("ANCIENNE 2"));
    ASSERT_TRUE(Sauver(f)) << Texte();
    // The save replaces the NULL with an explicit true, in line with what the page showed.
    EXPECT_EQ(Colonne(CatNull, "usecompteur"), "true");
    // The counter keeps its six draws: with the switch on and no value typed, the save leaves it
    // alone.
    EXPECT_EQ(Compteur(QStringLiteral("NL##")), 6);
}

TEST_F(FicheCatFacture, ListsAndLockSwitchesFollowTheRow) {
    // Prepares a margin index that the list does not have, and an interval of 3 with the lock left
    // off.
    db->ExecuteDirect(
        QStringLiteral("UPDATE catfacture SET typemarge = 7, flgmarque = true, intervalverrou = 3 "
                       "WHERE id = '%1'")
            .arg(CatVente));
    TFrKvFicheCatFacture *f = Ouvrir(G(CatVente));
    EXPECT_EQ(f->TypeMarge()->currentText(), "Cout unitaire moyen pondéré") << "an index outside the list";
    EXPECT_EQ(f->Marques()->currentText(), "Liaisons formats - articles - clients");
    EXPECT_FALSE(Visible(f, "itmVerrou")) << "an interval hides the unchecked lock switch";
    EXPECT_TRUE(Visible(f, "grpIntervalle"));
    Choisir(f->TypeMarge(), QStringLiteral("Cout unitaire Achat"));
    Choisir(f->Marques(), QStringLiteral("Sans formats"));
    Choisir(f->DocAssoc(), QStringLiteral("BONS"));
    Choisir(f->CatProduction(), QStringLiteral("PRODUCTION"));
    // The third entry, index 2, is stored as 3 in the check below.
    Choisir(f->TypeProduction(), R::TypesProduction().at(2));
    // Order matters from here: the interval must reach 0 before the lock switch reappears and can
    // be clicked. With the lock on and the interval at 0, the interval is then the one to hide.
    TaperValeur(f->Intervalle(), 0);
    EXPECT_TRUE(Visible(f, "itmVerrou"));
    f->Verrou()->click();
    EXPECT_FALSE(Visible(f, "grpIntervalle")) << "the lock switch checked hides a zero interval";
    EXPECT_TRUE(f->ModifiedByUser());
    ASSERT_TRUE(Sauver(f)) << Texte();
    // Reads as margin index 2, formats off, linked category BONS, production category PRODUCTION,
    // production type 3, lock on, interval 0.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT concat_ws('/', typemarge, flgmarque, catbreserv, catprod, typeprod, "
                              "flgverrou, intervalverrou) FROM catfacture WHERE id = '%1'")
                   .arg(CatVente)),
        QStringLiteral("2/f/%1/%2/3/t/0").arg(QLatin1String(CatBons), QLatin1String(CatProd)));
    EXPECT_EQ(f->DocAssoc()->currentText(), "BONS");
    EXPECT_EQ(f->CatProduction()->currentText(), "PRODUCTION");
    // BONS is of kind 1 and can be linked, while PRODUCTION is of kind 9 and must not appear. The
    // other list works the opposite way, with flgprodauto set only on PRODUCTION.
    EXPECT_EQ(f->DocAssoc()->findText(QStringLiteral("PRODUCTION")), -1) << "sales invoice categories only";
    EXPECT_EQ(f->CatProduction()->findText(QStringLiteral("VENTES")), -1)
        << "automatic production categories only";
}

// ---------------------------------------------------------------------------------------------
// Renumbering and uniform numbering

class FicheCatFactureNumeros : public FicheCatFacture {
protected:
    void SetUp() override {
        FicheCatFacture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Four documents cover the cases of a renumbering: A fits the mask and has its counter
        // value, B has a number outside the mask, C belongs to the store tagged ALG, and D is
        // deleted and must not change.
        db->ExecuteDirect(QStringLiteral("INSERT INTO facture (typex, codecat_id, numfact, numfactcompteur, "
                                         "datefact, mag_id, designation,"
                                         " datesuppression) VALUES"
                                         " (1, '%1', 'FT0012', 12, '2026-01-05', NULL, 'A', NULL),"
                                         " (1, '%1', 'X7', NULL, '2026-01-06', NULL, 'B', NULL),"
                                         " (1, '%1', 'FT0009', NULL, '2026-01-07', '%2', 'C', NULL),"
                                         " (1, '%1', 'OLD5', NULL, '2026-01-01', NULL, 'D', now())")
                              .arg(QLatin1String(CatVente), QLatin1String(MagAlger)));
    }
    // Gives "number:counter" for every document of the category, deleted ones included, with a
    // dash where the counter is NULL. The order follows the designation, which no renumbering
    // changes, so A to D keep their places.
    QString Numeros() {
        return Valeur(
            QStringLiteral("SELECT string_agg(numfact || ':' || coalesce(numfactcompteur::text, '-'), "
                           "',' ORDER BY designation) FROM facture WHERE codecat_id = '%1'")
                .arg(CatVente));
    }
};

TEST_F(FicheCatFactureNumeros, PendingChangesAreSavedFirstThenTheNumbersFollowTheAnswer) {
    // With K@tag###, a renumbering counts afresh for each store: A and B, without a store, become
    // K001 and K002, and C becomes KALG001. Making the numbers uniform keeps the value each
    // document had: 12 stays 12, X7 gives 7 and FT0009 gives 9. After No, nothing moves.
    struct {
        bool Renumeroter;
        TPromptResult Reponse;
        const char *Numeros; // A, B, C (store ALG), then the deleted one, untouched
    } cas[] = {
        {true, TPromptResult::No, "FT0012:12,X7:-,FT0009:-,OLD5:-"},
        {true, TPromptResult::Yes, "K001:1,K002:2,KALG001:1,OLD5:-"},
        {false, TPromptResult::Yes, "K012:12,K007:7,KALG009:9,OLD5:-"},
    };
    for (const auto &c : cas) {
        // Puts A, B and C back to their first numbers, since the previous pass may have rewritten
        // them. D is not in the list because it must never have changed.
        db->ExecuteDirect(QStringLiteral(
            "UPDATE facture SET numfact = v.n, numfactcompteur = v.c FROM (VALUES ('A', 'FT0012', 12), "
            "('B', 'X7', NULL), ('C', 'FT0009', NULL)) v(d, n, c) WHERE designation = v.d"));
        db->ExecuteDirect(QStringLiteral("DELETE FROM compteur_code"));
        TFrKvFicheCatFacture *f = Ouvrir(G(CatVente));
        EXPECT_TRUE(f->BoutonRenumeroter()->isEnabled());
        // Typed but not saved: the action itself has to save the new mask before it asks its
        // question.
        Taper(f->Format()->lineEdit(), QStringLiteral("K@tag###"));
        TScriptedPrompts prompts({c.Reponse});
        const bool fait = c.Renumeroter ? f->Renumeroter() : f->Uniformiser();
        EXPECT_EQ(fait, c.Reponse == TPromptResult::Yes);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
        EXPECT_EQ(prompts.Asked()[0].Buttons, pbYesNo);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  c.Renumeroter
                      ? "Vous êtes sur le point de renuméroter l'ensemble des documents pour cette "
                        "catégorie\rConfirmer svp"
                      : "Vous êtes sur le point d'uniformiser la numérotation des documents pour cette "
                        "catégorie\rConfirmer svp");
        // Holds for the No answer too: refusing the renumbering does not undo the save of the
        // mask.
        EXPECT_EQ(Colonne(CatVente, "fmtcode"), "K@tag###") << "saved before the question";
        EXPECT_EQ(Numeros(), QLatin1String(c.Numeros));
        EXPECT_FALSE(f->ModifiedByUser());
        EXPECT_EQ(f->CatFacture().State(), dsBrowse) << "refreshed";
        // Checked only after Yes, as nothing is numbered otherwise. The counter without a tag must
        // reach at least 2 or 12, and that of ALG at least 1 or 9, the highest numbers just
        // written.
        if (c.Reponse == TPromptResult::Yes) {
            // The next document of each store never repeats a number written.
            EXPECT_GE(Valeur(QStringLiteral("SELECT compteur_lire('K@tag###', '', now())")).toInt(),
                      c.Renumeroter ? 2 : 12);
            EXPECT_GE(Valeur(QStringLiteral("SELECT compteur_lire('K@tag###', 'ALG', now())")).toInt(),
                      c.Renumeroter ? 1 : 9);
        }
        // The old mask returns so that typing K@tag### is a real change in the next pass.
        db->ExecuteDirect(
            QStringLiteral("UPDATE catfacture SET fmtcode = 'FT####' WHERE id = '%1'").arg(CatVente));
    }
}

TEST_F(FicheCatFactureNumeros, AFailedSaveOrAGroupWithoutTheModifyRightRewritesNothing) {
    // The save the buttons need fails: no question.
    TFrKvFicheCatFacture *f = Ouvrir(G(CatVente));
    // An empty name makes the save fail, and the action must then stop before its question.
    Taper(f->Categorie()->lineEdit(), QString());
    {
        // The inner block ends this recorder before another one is created further down.
        TScriptedPrompts prompts;
        EXPECT_FALSE(f->Renumeroter());
        ASSERT_EQ(prompts.Asked().size(), 1) << "only the refusal of the save";
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    }
    // A group that may only read the category: the buttons are off and refuse.
    auto groupe = std::make_shared<FakeGroup>();
    // Attrib 1 gives this group the right to read the category and nothing more.
    TAccessCompe lecture;
    lecture.Attrib = 1;
    groupe->entries[GuidToText(G(CatVente))] = lecture;
    // Installed before the page opens, because the state of the buttons is checked right after the
    // opening. TearDown removes the group.
    SessionRights::SetGroup(groupe);
    f = Ouvrir(G(CatVente));
    EXPECT_FALSE(f->BoutonRenumeroter()->isEnabled());
    EXPECT_FALSE(f->BoutonUniformiser()->isEnabled());
    TScriptedPrompts prompts({TPromptResult::Yes});
    // Called directly, since a disabled button would ignore a click: the action must refuse by
    // itself. A Yes is ready, yet the one message is the read-only notice and the numbers below
    // are unchanged.
    EXPECT_FALSE(f->Uniformiser());
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, CC::MessageLectureSeule());
    EXPECT_EQ(Numeros(), "FT0012:12,X7:-,FT0009:-,OLD5:-");
}

// ---------------------------------------------------------------------------------------------
// Registration and the host window

TEST_F(FicheCatFacture, ThePageServesEveryDocumentKindAndTheWindowAddsAndDeletesRows) {
    // Kind 34 is one past the end, so the loop also checks that nothing is registered beyond 33.
    for (int genre = 1; genre <= 34; ++genre)
        EXPECT_EQ(SettingsDialogInfos().FindSetting(TSD_DOCUMENT, genre) >= 0, genre <= 33) << genre;
    ASSERT_NE(UserListeActions().UserActionByGuid(G("0B606FD3-5846-4321-AE4E-A31DAA116C86")), nullptr);
    ASSERT_NE(Formes().ActionByClassName(QStringLiteral("TFoKvFicheCatFacture")), nullptr);
    TFrKvFicheCatFacture *f = Ouvrir(G(CatBons));
    EXPECT_EQ(window->windowTitle(), "Catégorie des documents");
    EXPECT_EQ(window->btAjouter()->toolTip(), "Ajouter une nouvelle catégorie document");
    EXPECT_EQ(f->GetTitleNode(), "BONS");
    TGridDataController *dc = window->Grille()->DataController();
    // The grid holds just the category opened, although SetUp created three of this kind.
    EXPECT_EQ(dc->RecordCount(), 1);
    window->AjouterClick();
    // The added row is still being inserted but already counts in the grid, and it takes the kind
    // of the category that was open.
    EXPECT_EQ(f->CatFacture().State(), dsInsert);
    EXPECT_EQ(dc->RecordCount(), 2);
    EXPECT_EQ(f->CatFacture().FieldByName(QStringLiteral("typex"))->AsInteger(), 1) << "the page's kind";
    // A category that documents still use stays, with the reason shown.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO facture (typex, codecat_id, numfact) VALUES (1, '%1', 'BN0001')")
            .arg(QLatin1String(CatBons)));
    // Goes back to the stored category, so that the deletion below applies to it and not to the
    // row just added.
    f->Actualiser(G(CatBons));
    {
        TScriptedPrompts prompts({TPromptResult::Yes});
        window->SupprimerClick();
        // A single message, and it is the reason for the refusal: the deletion is turned down
        // without asking for confirmation, even with a Yes prepared.
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  "Cette catégorie est utilisée par des documents : elle ne peut pas être supprimée.");
        EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM catfacture WHERE id = '%1'").arg(CatBons)),
                  "1");
    }
    // With its only document gone, the same category can be deleted, which shows that the use by a
    // document was what held it back.
    db->ExecuteDirect(
        QStringLiteral("DELETE FROM facture WHERE codecat_id = '%1'").arg(QLatin1String(CatBons)));
    f->Actualiser(G(CatBons));
    TScriptedPrompts prompts({TPromptResult::Yes});
    window->SupprimerClick();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM catfacture WHERE id = '%1'").arg(CatBons)), "0");
}

} // namespace
