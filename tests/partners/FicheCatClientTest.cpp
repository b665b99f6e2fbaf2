// The third-party category page over a real dossier: the format and node of a category, the
// counter it shows and what a save does to it, the session's default category, the recoding of
// the category's third parties, and the host window with its grid of rows.

#include "partners/FicheCatClient.h"

#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/CompteurCategorie.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7MruEdit.h"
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

#include <optional>

namespace CC = CompteurCategorie;

namespace {

TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

const char *const CatClients = "0190cccc-0000-7000-8001-000000000001"; // kind 1, CLT####
const char *const CatFour = "0190cccc-0000-7000-8001-000000000002";    // kind 2, FR####
const char *const Utilisateur = "0190cccc-0000-7000-8006-000000000001";

// ---------------------------------------------------------------------------------------------
// The format and node of a category, without a database.

TEST(FormatCategorie, TheFirstNonBlankOfProposalRowMaskAndFallbackTrimmed) {
    struct {
        const char *Proposition, *Ligne, *Masque, *Attendu;
    } cas[] = {
        {" AB### ", "CLT####", "CLI#####", "AB###"}, // what the user typed wins
        {"   ", " CLT#### ", "CLI#####", "CLT####"}, // a blank proposal: the row's
        {"", "", "FOU#####", "FOU#####"},            // no row format: the kind's mask
        {"", "  ", "", "CL#####"},                   // no mask either: the fallback
    };
    for (const auto &c : cas)
        EXPECT_EQ(CC::FormatEffectif(QString::fromLatin1(c.Proposition), QString::fromLatin1(c.Ligne),
                                     QString::fromLatin1(c.Masque), QStringLiteral("CL#####")),
                  QString::fromLatin1(c.Attendu))
            << c.Proposition << "|" << c.Ligne << "|" << c.Masque;
    // The node follows the same rule with two candidates, the row's then the session's, and falls
    // back to '001' when both are blank.
    for (const auto &[ligne, session, attendu] :
         {std::tuple{" 002 ", "005", "002"}, std::tuple{"", " 005 ", "005"}, std::tuple{" ", "", "001"}})
        EXPECT_EQ(CC::NoeudEffectif(QString::fromLatin1(ligne), QString::fromLatin1(session)),
                  QString::fromLatin1(attendu));
}

// ---------------------------------------------------------------------------------------------
// The page over a dossier.

class FicheCatClient : public PgDossierTest {
protected:
    // Clients are deleted before the categories they refer to. The former user id is kept for
    // TearDown to restore, and the default category is emptied once the test user is in place.
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(QStringLiteral(
            "DELETE FROM media_client; DELETE FROM lienclicom; DELETE FROM client; DELETE FROM catclient; "
            "DELETE FROM compteur_code; DELETE FROM magazin;"));
        db->ExecuteDirect(
            QStringLiteral(
                "INSERT INTO catclient (id, categorie, typex, fmtcode, usecompteur) VALUES"
                " ('%1', 'CLIENTS', 1, 'CLT####', true), ('%2', 'FOURNISSEURS', 2, 'FR####', false);"
                "INSERT INTO magazin (id, nom) VALUES ('0190cccc-0000-7000-8002-000000000001', "
                "'Central'), ('0190cccc-0000-7000-8002-000000000002', 'Oran');")
                .arg(QLatin1String(CatClients), QLatin1String(CatFour)));
        FUtilisateurAvant = InfoUserDossier()->IDUser();
        InfoUserDossier()->SetIDUser(G(Utilisateur));
        CC::EcrireDefaut(QStringLiteral("CATCLIENT_DEFAULT"), TGUID());
    }
    // The window is destroyed and pending events run before the user id is put back, so the page
    // does not see the user change under it.
    void TearDown() override {
        delete window.data();
        QCoreApplication::processEvents();
        if (InfoUserDossier())
            InfoUserDossier()->SetIDUser(FUtilisateurAvant);
        PgDossierTest::TearDown();
    }

    // AGenre 0 leaves the kind unset, which is not the same as passing a kind of 0. An empty AId
    // opens a new category. Assigning window does not destroy the former one, so a test that opens
    // several deletes window.data() itself.
    TFrKvFicheCatClient *Ouvrir(const TGUID &AId, int AGenre = 0) {
        TFicheCatClientInfoParams p;
        p.SetId(AId);
        if (AGenre > 0)
            p.SetTypeX(AGenre);
        window = TFoBase::Create<TFoKvFicheCatClient>(nullptr, &p, false,
                                                      InfoParamsClassOf<TFicheCatClientInfoParams>());
        return window->FicheFrame();
    }
    // Sends real key events, because setText would not emit textEdited as a user's typing does.
    // Backspace comes first so that an empty text still clears the field: keyClicks with nothing
    // to type would leave the old text in place.
    static void Taper(QLineEdit *e, const QString &t) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, t);
    }
    static void TaperValeur(TKvSpinEdit *s, int v) {
        s->setFocus();
        s->selectAll();
        QTest::keyClicks(s, QString::number(v));
    }
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune>") : q->AsString(0);
    }
    // Text that is not a number becomes 0 in toInt, so a 0 from here does not prove that a counter
    // row exists.
    int Compteur(const QString &AFormat) {
        return Valeur(QStringLiteral("SELECT compteur_lire('%1')").arg(AFormat)).toInt();
    }
    // Another workstation draws numbers of the format meanwhile.
    void Tirer(const QString &AFormat, int ANombre) {
        // Advances the counter by ANombre from where it stands: 4 then 5 leaves 9. The node is the
        // one the server gives for the connection.
        db->ExecuteDirect(QStringLiteral("SELECT next_code_format(get_current_noeud(), '%1', %2, '', now())")
                              .arg(AFormat)
                              .arg(ANombre));
    }
    // The save reports failure through flgError and not by a return value, so the flag is lowered
    // first; otherwise an earlier refusal could be read as this one's.
    bool Sauver(TFrKvFicheCatClient *f) {
        f->InfoParams()->flgError = false;
        f->SauverFiche();
        return !f->InfoParams()->flgError;
    }
    TGUID Defaut() { return CC::LireDefaut(QStringLiteral("CATCLIENT_DEFAULT")); }

    TErreursEnregistrees erreurs;
    QPointer<TFoKvFicheCatClient> window;
    TGUID FUtilisateurAvant;
};

// ValeurCompteur runs the query itself: the test creates it without executing it. A null value
// gives -1 and an absent row 0, so a caller can tell the two apart.
TEST_F(FicheCatClient, ACounterReadAnswersMinusOneForNullAndZeroWithoutRow) {
    for (const auto &[sql, attendu] : {std::pair{"SELECT NULL::integer", -1},
                                       std::pair{"SELECT 1 WHERE false", 0}, std::pair{"SELECT 42", 42}}) {
        auto q = TKvPgSql::CreateRead(QLatin1String(sql), true);
        EXPECT_EQ(CC::ValeurCompteur(*q), attendu) << sql;
    }
    Tirer(QStringLiteral("ZZ##"), 5);
    EXPECT_EQ(CC::LireCompteur(QStringLiteral("ZZ##")), 5);
    EXPECT_EQ(CC::LireCompteur(QStringLiteral("JAMAIS##")), 0);
}

// For each kind the counter of its mask is first moved to 12, so the page must both choose the
// right mask and read that mask's counter. An empty id with a kind puts the row in insert state
// with its defaults filled in.
TEST_F(FicheCatClient, ANewCategoryProposesTheMaskOfItsKindWithItsCounter) {
    struct {
        int Genre;
        const char *Format;
        const char *Titre;
    } cas[] = {{2, "FOU#####", "Fournisseur"}, {1, "CLI#####", "Client"}, {10, "TRANS#####", "Transporteur"}};
    for (const auto &c : cas) {
        Tirer(QLatin1String(c.Format), 12);
        TFrKvFicheCatClient *f = Ouvrir(TGUID(), c.Genre);
        TKvPgDataSet &ds = f->CatClient();
        EXPECT_EQ(ds.State(), dsInsert);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("FMTCODE"))->AsString(), QLatin1String(c.Format));
        EXPECT_EQ(f->Format()->text(), QLatin1String(c.Format));
        EXPECT_EQ(ds.FieldByName(QStringLiteral("COUNTCODE"))->AsInteger(), 12) << c.Format;
        EXPECT_EQ(ds.FieldByName(QStringLiteral("TYPEX"))->AsInteger(), c.Genre);
        EXPECT_TRUE(ds.FieldByName(QStringLiteral("USECOMPTEUR"))->AsBoolean());
        EXPECT_FALSE(ds.FieldByName(QStringLiteral("FLGPONTBASCULE"))->AsBoolean());
        EXPECT_EQ(ds.FieldByName(QStringLiteral("NOEUD"))->AsString(),
                  CC::NoeudEffectif({}, InfoUserDossier()->noeud()));
        EXPECT_EQ(f->UseCompteur()->text(),
                  QStringLiteral("Utiliser le compteur pour le prochain numéro du tiers"));
        EXPECT_TRUE(f->Valeur()->isEnabled());
        EXPECT_FALSE(f->ModifiedByUser()) << "defaults are not the user's";
        delete window.data();
    }
}

// The format is trimmed on its way to the row, and the counter shown is that of the new format: 30
// for NV###, not that of CLT####.
TEST_F(FicheCatClient, TypingAFormatShowsItsCounterAndABlankOneKeepsTheFormer) {
    Tirer(QStringLiteral("NV###"), 30);
    TFrKvFicheCatClient *f = Ouvrir(G(CatClients));
    Taper(f->Format(), QStringLiteral(" NV### "));
    EXPECT_EQ(f->CatClient().FieldByName(QStringLiteral("FMTCODE"))->AsString(), "NV###");
    EXPECT_EQ(f->CatClient().FieldByName(QStringLiteral("COUNTCODE"))->AsInteger(), 30);
    EXPECT_TRUE(f->ModifiedByUser());
    Taper(f->Format(), QStringLiteral("  "));
    EXPECT_EQ(f->CatClient().FieldByName(QStringLiteral("FMTCODE"))->AsString(), "NV###");
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT fmtcode FROM catclient WHERE id = '%1'").arg(CatClients)),
              "NV###");
    EXPECT_EQ(Compteur(QStringLiteral("NV###")), 30) << "the format changed, not the counter";
}

// What a save does to the counter of a category that uses it, by what the user did to "Valeur".
TEST_F(FicheCatClient, ASaveSetsTheCounterOnlyToAValueTheUserGave) {
    // Saisie without a value means that the user leaves "Valeur" alone, which differs from typing
    // 0: that sets the counter to 0.
    struct {
        std::optional<int> Saisie;
        int Attendu;
    } cas[] = {
        {std::nullopt, 9}, // unchanged: the numbers drawn since stay
        {40, 40},
        {0, 0},
        {-3, 0}, // below 1 is written as 0
    };
    for (const auto &c : cas) {
        // Counters last from one case to the next, and a draw adds to what it finds; without this
        // delete the 4 below would not hold.
        db->ExecuteDirect(QStringLiteral("DELETE FROM compteur_code"));
        Tirer(QStringLiteral("CLT####"), 4);
        TFrKvFicheCatClient *f = Ouvrir(G(CatClients));
        EXPECT_EQ(f->Valeur()->value(), 4);
        // The page still shows 4 while the counter is now 9. Writing the 4 back would hand out the
        // numbers 5 to 9 a second time, which is why an untouched value must not be saved.
        Tirer(QStringLiteral("CLT####"), 5); // another workstation draws numbers meanwhile
        Taper(f->Categorie()->lineEdit(), QStringLiteral("clients comptoir"));
        if (c.Saisie)
            TaperValeur(f->Valeur(), *c.Saisie);
        ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
        EXPECT_EQ(Compteur(QStringLiteral("CLT####")), c.Attendu) << (c.Saisie ? *c.Saisie : 999);
        EXPECT_EQ(Valeur(QStringLiteral("SELECT categorie FROM catclient WHERE id = '%1'").arg(CatClients)),
                  "CLIENTS COMPTOIR");
        EXPECT_EQ(f->Valeur()->value(), c.Attendu) << "the page shows the counter as it now stands";
        delete window.data();
    }
}

// Of the five codes two count, CLT0007 and CLT0003. CLT0099 is deleted, AUTRE does not fit the
// format and CLT0050 belongs to another category. The highest left is 7, so the save takes the
// counter from 2 to 7.
TEST_F(FicheCatClient, WithoutTheCounterASaveCatchesUpWithTheLiveCodesOfTheCategory) {
    db->ExecuteDirect(
        QStringLiteral(
            "INSERT INTO client (codeclient, raisonsociale, typex, codecat_id, datesuppression) VALUES"
            " ('CLT0007', 'A', 1, '%1', NULL), ('CLT0003', 'B', 1, '%1', NULL),"
            " ('CLT0099', 'SUPPRIME', 1, '%1', now()), ('AUTRE', 'C', 1, '%1', NULL),"
            " ('CLT0050', 'AILLEURS', 2, '%2', NULL)")
            .arg(QLatin1String(CatClients), QLatin1String(CatFour)));
    Tirer(QStringLiteral("CLT####"), 2);
    TFrKvFicheCatClient *f = Ouvrir(G(CatClients));
    // The fixture's row has the box checked, so one click unchecks it. The count shown stays at 2,
    // because the search waits for the save.
    f->UseCompteur()->click();
    EXPECT_EQ(f->UseCompteur()->text(),
              QStringLiteral("Recherche du dernier numéro et mise à jour du compteur"));
    EXPECT_EQ(f->UseCompteur()->toolTip(), f->UseCompteur()->text());
    EXPECT_FALSE(f->Valeur()->isEnabled());
    EXPECT_EQ(f->CatClient().FieldByName(QStringLiteral("COUNTCODE"))->AsInteger(), 2);
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    EXPECT_EQ(Compteur(QStringLiteral("CLT####")), 7) << "the highest live code of the category";
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT usecompteur::text FROM catclient WHERE id = '%1'").arg(CatClients)),
        "false");
    // Saving again never takes the counter down.
    Tirer(QStringLiteral("CLT####"), 10);
    Taper(f->Categorie()->lineEdit(), QStringLiteral("CLIENTS 2"));
    ASSERT_TRUE(Sauver(f));
    // The 7 reached above plus the 10 just drawn gives 17; the highest code is still 7, and the
    // larger value stays.
    EXPECT_EQ(Compteur(QStringLiteral("CLT####")), 17);
}

// The default is read and written through CompteurCategorie, apart from the row's own save. A new
// category has no stored row to point to, so its box waits for the first save; on a saved category
// the click acts at once.
TEST_F(FicheCatClient, TheDefaultCategoryFollowsTheBoxAndANewCategoryBecomesItWhenFirstSaved) {
    TFrKvFicheCatClient *f = Ouvrir(TGUID(), 1);
    Taper(f->Categorie()->lineEdit(), QStringLiteral("Nouvelle"));
    f->Defaut()->click();
    EXPECT_TRUE(Defaut().IsEmpty()) << "nothing before the first save";
    ASSERT_TRUE(Sauver(f));
    const TGUID nouvelle = f->InfoParams()->Id();
    ASSERT_FALSE(nouvelle.IsEmpty());
    EXPECT_EQ(Defaut(), nouvelle);
    EXPECT_TRUE(f->Defaut()->isChecked());
    delete window.data();

    // Another category: unchecking it (it is not the default) clears nothing.
    f = Ouvrir(G(CatFour));
    EXPECT_FALSE(f->Defaut()->isChecked());
    f->Defaut()->click();
    EXPECT_EQ(Defaut(), G(CatFour)) << "checked on a saved category: at once";
    f->Defaut()->click();
    EXPECT_TRUE(Defaut().IsEmpty()) << "unchecked on the default: cleared";
    // Changes the default without going through the page; the reload that follows must bring the
    // box in line with it.
    CC::EcrireDefaut(QStringLiteral("CATCLIENT_DEFAULT"), nouvelle);
    f->Actualiser(G(CatFour));
    EXPECT_FALSE(f->Defaut()->isChecked());
    // setChecked does not emit clicked, so the box gets checked without the default being written.
    // The click that follows unchecks it while another category is the default, and that one must
    // stay.
    f->Defaut()->setChecked(true);
    f->Defaut()->click(); // unchecks another category than the default
    EXPECT_EQ(Defaut(), nouvelle);
    EXPECT_TRUE(erreurs.Montres().isEmpty()) << erreurs.Montres().join('\n').toStdString();
}

TEST_F(FicheCatClient, TheStoreAndTheKindFollowTheRow) {
    db->ExecuteDirect(QStringLiteral("UPDATE catclient SET mag_id = '0190cccc-0000-7000-8002-000000000002' "
                                     "WHERE id = '%1'")
                          .arg(CatClients));
    TFrKvFicheCatClient *f = Ouvrir(G(CatClients), 2);
    EXPECT_EQ(f->Magasin()->currentText(), "Oran");
    EXPECT_EQ(f->InfoParams()->TypeX().value_or(0), 1) << "the row's kind becomes the page's";
    // The registry may have no title for the kind, and the page then shows a general caption; the
    // expected value follows the same choice.
    const QString titre = TMetadataRegistry::GetInstance()->GetCliTitle(1);
    EXPECT_EQ(f->Groupe()->Caption(), titre.isEmpty() ? QStringLiteral("Catégorie des tiers") : titre);
    f->Magasin()->setCurrentIndex(f->Magasin()->findText(QStringLiteral("Central")));
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the signal
    // is raised by hand for the page to take the new store.
    emit f->Magasin()->activated(f->Magasin()->currentIndex());
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT m.nom FROM catclient c JOIN magazin m ON m.id = c.mag_id WHERE c.id "
                              "= '%1'")
                   .arg(CatClients)),
        "Central");
}

TEST_F(FicheCatClient, ACategoryWithoutNameIsRefusedAndNothingIsWritten) {
    TFrKvFicheCatClient *f = Ouvrir(TGUID(), 1);
    Taper(f->Format(), QStringLiteral("XY##"));
    TScriptedPrompts prompts;
    EXPECT_FALSE(Sauver(f));
    EXPECT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM catclient")), "2");
}

// ---------------------------------------------------------------------------------------------
// Recoding

class FicheCatClientRecodage : public FicheCatClient {
protected:
    // The base SetUp returns early on a skip or failure without ending this one, so the check is
    // repeated before db is used. None of the three codes fits CLT####, the category's format.
    void SetUp() override {
        FicheCatClient::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(
            QStringLiteral(
                "INSERT INTO client (codeclient, raisonsociale, typex, codecat_id, datesuppression) VALUES"
                " ('C0012', 'A', 1, '%1', NULL), ('X7', 'B', 1, '%1', NULL),"
                " ('OLD5', 'SUPPRIME', 1, '%1', now())")
                .arg(QLatin1String(CatClients)));
    }
    // Sorted by name and not by code, so a position stands for the same client whatever the
    // recoding did: A, B, then the deleted one.
    QString Codes() {
        return Valeur(QStringLiteral("SELECT string_agg(codeclient, ',' ORDER BY raisonsociale) FROM client "
                                     "WHERE codecat_id = '%1'")
                          .arg(CatClients));
    }
};

TEST_F(FicheCatClientRecodage, PendingChangesAreSavedFirstThenTheCodesFollowTheAnswer) {
    // Renumeroter deals out numbers from 1; Uniformiser, the false case, keeps the number inside
    // the code, so C0012 becomes K012 and X7 becomes K007. A row that stops after Codes takes the
    // two default former codes.
    struct {
        bool Renumeroter;
        TPromptResult Reponse;
        const char *Codes; // A, B, then the deleted one, untouched
        const char *AvantA = "C0012", *AvantB = "X7";
    } cas[] = {
        {true, TPromptResult::No, "C0012,X7,OLD5"},
        {true, TPromptResult::Yes, "K001,K002,OLD5"},
        {false, TPromptResult::Yes, "K012,K007,OLD5"},
        // A takes the code B holds before B gets its own: no double of the unique code.
        {true, TPromptResult::Yes, "K001,K002,OLD5", "AB", "K001"},
    };
    for (const auto &c : cas) {
        // Puts A and B back to the case's codes, since an earlier case may have rewritten them.
        // The deleted client is not in the list and keeps OLD5 throughout.
        db->ExecuteDirect(QStringLiteral("UPDATE client SET codeclient = v.c FROM (VALUES ('A', '%1'), ('B', "
                                         "'%2')) v(r, c) WHERE raisonsociale = v.r")
                              .arg(QLatin1String(c.AvantA), QLatin1String(c.AvantB)));
        TFrKvFicheCatClient *f = Ouvrir(G(CatClients));
        Taper(f->Format(), QStringLiteral("K###"));
        TScriptedPrompts prompts({c.Reponse});
        const bool fait = c.Renumeroter ? f->Renumeroter() : f->Uniformiser();
        // The answer decides the return value but not the save: the format is already in the table
        // when the question is put, and it stays there after No.
        EXPECT_EQ(fait, c.Reponse == TPromptResult::Yes);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  "Vous êtes sur le point de modifier l'ensemble des Codes tiers pour cette catégorie "
                  "Client\rConfirmer svp");
        EXPECT_EQ(Valeur(QStringLiteral("SELECT fmtcode FROM catclient WHERE id = '%1'").arg(CatClients)),
                  "K###")
            << "saved before the question";
        EXPECT_EQ(Codes(), QLatin1String(c.Codes));
        EXPECT_FALSE(f->ModifiedByUser());
        db->ExecuteDirect(
            QStringLiteral("UPDATE catclient SET fmtcode = 'CLT####' WHERE id = '%1'").arg(CatClients));
        delete window.data();
    }
    // The counter of K### is not reset between the cases. K012, written in the third, accounts for
    // the 12; the fourth still starts at K001, so renumbering does not continue from the counter.
    EXPECT_GE(Compteur(QStringLiteral("K###")), 12) << "the counter never falls behind the codes written";
}

// Emptying the name makes the save fail, and the single prompt is then an error, not the warning
// that asks for confirmation. The read-only page has a message of its own, and neither path
// changes a code.
TEST_F(FicheCatClientRecodage, ARefusedSaveOrAReadOnlyPageStopsBeforeTheQuestion) {
    TFrKvFicheCatClient *f = Ouvrir(G(CatClients));
    Taper(f->Categorie()->lineEdit(), QString());
    {
        TScriptedPrompts prompts;
        EXPECT_FALSE(f->Renumeroter());
        ASSERT_EQ(prompts.Asked().size(), 1) << "only the refusal of the save";
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    }
    // Reloads the row, which drops the emptied name; the refusal tested next then comes from the
    // read-only state alone.
    f->Actualiser(G(CatClients));
    f->Setreadonly(true);
    TScriptedPrompts prompts;
    EXPECT_FALSE(f->Uniformiser());
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, CC::MessageLectureSeule());
    EXPECT_EQ(Codes(), "C0012,X7,OLD5");
}

// ---------------------------------------------------------------------------------------------
// Registration and the host window

TEST_F(FicheCatClient, ThePageServesEveryKindButNineAndTheWindowListsAndDeletesRows) {
    // A negative index means that no setting is found for the kind, and 9 is the one such kind
    // from 1 to 10.
    for (int genre = 1; genre <= 10; ++genre)
        EXPECT_EQ(SettingsDialogInfos().FindSetting(TSD_TIERS, genre) >= 0, genre != 9) << genre;
    TFrKvFicheCatClient *f = Ouvrir(G(CatFour));
    EXPECT_EQ(window->windowTitle(), "Catégorie des tiers");
    TGridDataController *dc = window->Grille()->DataController();
    // The table holds two categories and the grid shows one: CLIENTS, of another kind than the
    // opened category, is left out.
    EXPECT_EQ(dc->RecordCount(), 1);
    window->AjouterClick();
    EXPECT_EQ(f->CatClient().State(), dsInsert);
    EXPECT_EQ(dc->RecordCount(), 2);
    // Leaves the unsaved row and goes back to CatFour, so the deletion below applies to a stored
    // category.
    f->Actualiser(G(CatFour));
    TScriptedPrompts prompts({TPromptResult::Yes});
    window->SupprimerClick();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM catclient WHERE id = '%1'").arg(CatFour)), "0")
        << "the row is removed, not marked";
}

} // namespace
