// The client and article discounts: the list with its category settings written at once, its
// filters, "Modifier" and "Supprimer" over the selected rows, and the fill dialog that gives a rate
// to many articles of a client or many clients of an article.

#include "settings/ListeRemiseArtCli.h"

#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/FormatFloat.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/settings/ParametresFixture.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

using namespace ParametresEssai;

namespace {

// These ids are written in lower case without braces, the form to which Lignes() reduces the
// grid's ids, so expected and shown rows compare as plain strings.
const char *const CatParClient = "0190eeee-0000-7000-8030-000000000001";  // every article, client by client
const char *const CatParArticle = "0190eeee-0000-7000-8030-000000000002"; // every client, article by article
const char *const CatPalier = "0190eeee-0000-7000-8030-000000000003";     // type 5, client and article
const char *const CatClients = "0190eeee-0000-7000-8031-000000000001";
const char *const Client1 = "0190eeee-0000-7000-8032-000000000001";
const char *const Client2 = "0190eeee-0000-7000-8032-000000000002";
const char *const Article1 = "0190eeee-0000-7000-8033-000000000001";
const char *const Article2 = "0190eeee-0000-7000-8033-000000000002";
const char *const Article3 = "0190eeee-0000-7000-8033-000000000003";
// The four discount rows SetUp() writes afresh for each test: RemCli1 is 4 for client 1, RemCli2
// is 6 for client 2, RemArt1 is 2.5 on article 1, and RemPalier is 1 for client 1 on article 1.
// The expected lists and rates below all start from these values.
const char *const RemCli1 = "0190eeee-0000-7000-8034-000000000001";
const char *const RemCli2 = "0190eeee-0000-7000-8034-000000000002";
const char *const RemArt1 = "0190eeee-0000-7000-8034-000000000003";
const char *const RemPalier = "0190eeee-0000-7000-8034-000000000004";

// Rebuilds the discount tables before each test and drives the list window through its own
// handlers. Results are read from two places: Lignes() tells what the grid shows, Remise() what
// the table holds.
class ListeRemisesTest : public ParametresTest {
protected:
    void SetUp() override {
        ParametresTest::SetUp();
        // A skip or fatal failure in the base SetUp() only returns from that function, so it has
        // to be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Categories and discounts are emptied and written again, while clients and articles may
        // remain from an earlier test, hence ON CONFLICT DO NOTHING. The trigger is dropped before
        // its function because it depends on it; this also clears up after a run that stopped
        // before its own DROP. The first arg() call fills %1 to %9 together and leaves %10, which
        // the second call then fills.
        ExecAdmin(
            QStringLiteral(
                "TRUNCATE cliartpayrem, catpayrem;"
                "INSERT INTO catpayrem (id, categorie, remise, toutcli, toutart, verrou, typex) VALUES"
                " ('%1', 'A PAR CLIENT', 3, 'N', 'O', 'N', 1), ('%2', 'B PAR ARTICLE', 0, 'O', 'N', 'N', 2),"
                " ('%3', 'C PALIERS', 0, 'N', 'N', 'N', 5);"
                "INSERT INTO catclient (id, categorie, typex) VALUES ('%4', 'CLIENTS REMISES', 1) ON "
                "CONFLICT (id) DO NOTHING;"
                "INSERT INTO client (id, codeclient, raisonsociale, codecat_id, typex) VALUES"
                " ('%5', 'C001', 'SARL ALPHA', '%4', 1), ('%6', 'C002', 'EURL BETA', '%4', 1) ON CONFLICT "
                "(id) DO NOTHING;"
                "INSERT INTO article (id, codearticle, designation, codecat_id) VALUES"
                " ('%7', 'A001', 'Parpaing 20', '%10'), ('%8', 'A002', 'Brique 12', '%10'),"
                " ('%9', 'A003', 'Hourdis 16', '%10') ON CONFLICT (id) DO NOTHING;"
                "DROP TRIGGER IF EXISTS refus ON cliartpayrem; DROP FUNCTION IF EXISTS pg_temp_refus();")
                .arg(QLatin1String(CatParClient), QLatin1String(CatParArticle), QLatin1String(CatPalier),
                     QLatin1String(CatClients), QLatin1String(Client1), QLatin1String(Client2),
                     QLatin1String(Article1), QLatin1String(Article2), QLatin1String(Article3))
                .arg(QLatin1String(ArtBlocs)));
        // (and the filters a former test's list kept in the user's window settings forgotten)
        db->ExecuteDirect(
            QStringLiteral("DELETE FROM saveparamfenetres;"
                           "INSERT INTO cliartpayrem (id, codecat_id, codecli_id, codeart_id, remise) "
                           "VALUES ('%1', '%5', '%7', NULL, 4), ('%2', '%5', '%8', NULL, 6),"
                           " ('%3', '%6', NULL, '%9', 2.5), ('%4', '%10', '%7', '%9', 1)")
                .arg(QLatin1String(RemCli1), QLatin1String(RemCli2), QLatin1String(RemArt1),
                     QLatin1String(RemPalier), QLatin1String(CatParClient), QLatin1String(CatParArticle),
                     QLatin1String(Client1), QLatin1String(Client2), QLatin1String(Article1))
                .arg(QLatin1String(CatPalier)));
    }

    // The list window on the given keys.
    TfrkvListeRemiseArtCli *Liste(const char *ACat = nullptr, const char *ACli = nullptr,
                                  const char *AArt = nullptr) {
        // Only the keys given are set, so a null argument leaves that key of the parameters as it
        // was constructed, which means no filter on it.
        TListeRemiseArtCliInfoParams p;
        if (ACat)
            p.catpayremise = G(ACat);
        if (ACli)
            p.codecli = G(ACli);
        if (AArt)
            p.codeart = G(AArt);
        auto *w = TFoBase::Create<TFoKvListeRemiseArtCli>(nullptr, &p, false,
                                                          InfoParamsClassOf<TListeRemiseArtCliInfoParams>());
        Garder(w);
        // Lets work that the creation posted to the event loop run before a test reads the list.
        QCoreApplication::processEvents();
        return static_cast<TfrkvListeRemiseArtCli *>(w->GetFrame());
    }
    // Gives the ids of the rows the grid shows now, sorted, so a comparison with Ids() checks
    // which rows are present and not their display order.
    static QStringList Lignes(TfrkvListeRemiseArtCli *l) {
        QStringList r;
        TKv7PgSqlGridView *v = l->view();
        for (int i = 0; i < v->DataController()->RecordCount(); ++i)
            r << GUIDToString(v->GetGuidByColName(QStringLiteral("id"), i))
                     .remove(QLatin1Char('{'))
                     .remove(QLatin1Char('}'))
                     .toLower();
        r.sort();
        return r;
    }
    // Gives the record index of a discount in the grid, or -1 when the list does not show it. The
    // index holds only until the list is filled again, so it is looked up just before use.
    static int Ligne(TfrkvListeRemiseArtCli *l, const char *AId) {
        TKv7PgSqlGridView *v = l->view();
        for (int i = 0; i < v->DataController()->RecordCount(); ++i)
            if (v->GetGuidByColName(QStringLiteral("id"), i) == G(AId))
                return i;
        return -1;
    }
    // Clearing first makes the given ids the whole selection, whatever an earlier step had
    // selected. Each id must be in the list at that moment, since the result of Ligne() is used
    // directly.
    static void Choisir(TfrkvListeRemiseArtCli *l, std::initializer_list<const char *> AIds) {
        TGridDataController *dc = l->view()->DataController();
        dc->ClearSelection();
        for (const char *id : AIds)
            dc->SelectRecord(Ligne(l, id), true);
    }
    // Reads the rate from the table and not from the grid, so it proves that a change was really
    // written. The value comes back as text, such as "2.5".
    QString Remise(const char *AId) {
        return Valeur(
            QStringLiteral("SELECT remise FROM cliartpayrem WHERE id = '%1'").arg(QLatin1String(AId)));
    }
    // Sets the combo and then calls the change handler itself, so the list has reacted by the time
    // this returns. The name must match an item, because findText() gives -1 otherwise.
    static void ChoisirCategorie(TfrkvListeRemiseArtCli *l, const QString &ANom) {
        l->cbCatRemArtCli()->SetItemIndex(l->cbCatRemArtCli()->findText(ANom));
        l->cbCatRemArtCliPropertiesEditValueChanged();
    }
};

// Sorted in the same way as Lignes(), so callers may give the ids in any order.
QStringList Ids(std::initializer_list<const char *> AIds) {
    QStringList r;
    for (const char *i : AIds)
        r << QLatin1String(i);
    r.sort();
    return r;
}

TEST_F(ListeRemisesTest, EveryCategoryFirstThenTheChosenOnesSettingsAndFilters) {
    TScriptedPrompts aucune;
    TfrkvListeRemiseArtCli *l = Liste();
    EXPECT_EQ(l->cbCatRemArtCli()->currentText(), QStringLiteral("Toutes les remises"));
    // The entry for all discounts stands for no category, and its index is -1.
    EXPECT_EQ(l->infoidx(), -1);
    EXPECT_EQ(Lignes(l), Ids({RemCli1, RemCli2, RemArt1, RemPalier}));
    EXPECT_FALSE(l->ToutCli()->isChecked()) << "the setting editors are left as they were";

    // A category of every article, client by client.
    ChoisirCategorie(l, QStringLiteral("A PAR CLIENT"));
    // The choice goes into the window's parameters as well as the filter, which the comparison of
    // windows by their keys relies on.
    EXPECT_EQ(l->GetInfoParams()->catpayremise, G(CatParClient));
    EXPECT_EQ(Lignes(l), Ids({RemCli1, RemCli2}));
    EXPECT_TRUE(l->ToutArt()->isChecked());
    // The 3 is the category's own rate from catpayrem, not one of its rows' rates, which are 4 and
    // 6.
    EXPECT_EQ(l->Remise()->EditValue().toDouble(), 3);
    EXPECT_TRUE(l->ItemClients()->Visible());
    EXPECT_FALSE(l->ItemArticles()->Visible());
    // With every article covered, the rows have no article, so both the article filter and the
    // article columns are hidden.
    EXPECT_FALSE(l->view()->ColByName(QStringLiteral("designation"))->Visible());

    // A category of every client hides the client filter and the client columns.
    ChoisirCategorie(l, QStringLiteral("B PAR ARTICLE"));
    EXPECT_EQ(Lignes(l), Ids({RemArt1}));
    EXPECT_FALSE(l->ItemClients()->Visible());
    EXPECT_FALSE(l->view()->ColByName(QStringLiteral("codeclient"))->Visible());
    EXPECT_FALSE(l->view()->ColByName(QStringLiteral("raisonsociale"))->Visible());
    EXPECT_TRUE(l->view()->ColByName(QStringLiteral("codearticle"))->Visible());
    // The item index is the stored type less one: typex 2 selects item 1.
    EXPECT_EQ(l->TypeRemise()->ItemIndex(), 1);

    // A chosen client keeps its own rows.
    ChoisirCategorie(l, QStringLiteral("Toutes les remises"));
    EXPECT_TRUE(l->GetInfoParams()->catpayremise.IsEmpty());
    l->Clients()->SetKeyFieldValue(QLatin1String(Client1));
    QCoreApplication::processEvents();
    // Called with false the handler takes the client now in the editor; called with true, further
    // down, it clears the client key.
    l->ClientsPropertiesSelectRecord(false);
    EXPECT_EQ(l->GetInfoParams()->codecli, G(Client1));
    // Both rows name client 1, though in different categories; RemArt1 has no client and drops
    // out.
    EXPECT_EQ(Lignes(l), Ids({RemCli1, RemPalier}));
    // A category of every client has no client rows: the hidden filter does not empty it.
    ChoisirCategorie(l, QStringLiteral("B PAR ARTICLE"));
    // Client 1 is still chosen at this point, yet RemArt1 is shown although its client is NULL.
    // Applying the hidden filter would leave no row at all.
    EXPECT_EQ(Lignes(l), Ids({RemArt1}));
    ChoisirCategorie(l, QStringLiteral("Toutes les remises"));
    l->ClientsPropertiesSelectRecord(true);
    EXPECT_TRUE(l->GetInfoParams()->codecli.IsEmpty());
    EXPECT_EQ(Lignes(l).size(), 4);
    EXPECT_TRUE(aucune.Unexpected().isEmpty());
}

// No save button is pressed here: changing an editor must by itself write the category row.
TEST_F(ListeRemisesTest, TheCategorySettingsAreWrittenAtOnceAndAnUnlistedTypeIsKept) {
    TScriptedPrompts aucune;
    TfrkvListeRemiseArtCli *l = Liste(CatParClient);
    EXPECT_EQ(l->cbCatRemArtCli()->currentText(), QStringLiteral("A PAR CLIENT"));
    // The text read back joins verrou, typex, toutcli and toutart: "O1NO" is the lock now set,
    // followed by type 1, N and O as SetUp() wrote them. Writing one setting must not disturb the
    // others.
    l->Verrou()->setChecked(true);
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT verrou || typex || toutcli || toutart FROM catpayrem WHERE id = '%1'")
                   .arg(QLatin1String(CatParClient))),
        QStringLiteral("O1NO"));

    ChoisirCategorie(l, QStringLiteral("C PALIERS"));
    EXPECT_EQ(l->TypeRemise()->ItemIndex(), -1) << "type 5 has no item";
    // Only the rate is changed while the type combo shows nothing. If the type were written from
    // that combo, index -1 would replace the stored 5, so "5/2" shows the new rate beside the
    // untouched type.
    l->Remise()->SetEditValue(2.0);
    EXPECT_EQ(Valeur(QStringLiteral("SELECT typex || '/' || remise FROM catpayrem WHERE id = '%1'")
                         .arg(QLatin1String(CatPalier))),
              QStringLiteral("5/2"));
    EXPECT_TRUE(aucune.Unexpected().isEmpty());
}

// Each step has its own block so that its scripted answers end with it and the next step starts
// with a fresh script. The steps share one list and build on each other: the rate 7 written in the
// second block is still there at the end.
TEST_F(ListeRemisesTest, ModifierAndSupprimerActOnTheSelectedRows) {
    TfrkvListeRemiseArtCli *l = Liste();
    {
        // Not a number: nothing.
        TScriptedPrompts rep({TPromptResult::OK});
        // The dialog is answered with OK, so only the text itself prevents the change and the rate
        // stays 4.
        rep.AddText(QStringLiteral("dix"));
        Choisir(l, {RemCli1});
        l->modifierClick();
        EXPECT_EQ(Remise(RemCli1), QStringLiteral("4"));
    }
    {
        TScriptedPrompts rep({TPromptResult::OK});
        rep.AddText(QStringLiteral("7"));
        // The two rows belong to different categories, and one entry of 7 reaches both. RemCli2 is
        // not selected and keeps its 6.
        Choisir(l, {RemCli1, RemArt1});
        l->modifierClick();
        // An ASSERT, because the next line reads the first prompt and needs it to exist.
        ASSERT_EQ(rep.Asked().size(), 1);
        EXPECT_EQ(rep.Asked()[0].Caption, QStringLiteral("Valeur de la remise"));
        EXPECT_EQ(Remise(RemCli1), QStringLiteral("7"));
        EXPECT_EQ(Remise(RemArt1), QStringLiteral("7"));
        EXPECT_EQ(Remise(RemCli2), QStringLiteral("6"));
    }
    {
        TScriptedPrompts non({TPromptResult::No});
        Choisir(l, {RemCli2});
        l->SupprimerClick();
        EXPECT_EQ(Remise(RemCli2), QStringLiteral("6"));
        EXPECT_EQ(non.Asked()[0].Text.toStdString(), "Voulez-vous supprimer les remises sélectionnées ?");
    }
    {
        TScriptedPrompts oui({TPromptResult::Yes});
        Choisir(l, {RemCli2, RemPalier});
        l->SupprimerClick();
        // Read from the grid with no refresh asked for by the test, so the deletion must also
        // bring the list up to date. Of four rows, the two selected are gone.
        EXPECT_EQ(Lignes(l), Ids({RemCli1, RemArt1}));
        EXPECT_TRUE(oui.Unexpected().isEmpty());
    }
}

TEST_F(ListeRemisesTest, AFailingRowStopsTheLoopAndTheRowsBeforeStayWritten) {
    // The trigger raises an error for RemArt1 alone and lets other updates through with RETURN
    // NEW. Despite its prefix, the function is created as an ordinary one and outlives the
    // session, so it has to be dropped explicitly.
    ExecAdmin(
        QStringLiteral("CREATE FUNCTION pg_temp_refus() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "IF OLD.id = '%1' THEN RAISE EXCEPTION 'remise refusée'; END IF; RETURN NEW; END $$;"
                       "CREATE TRIGGER refus BEFORE UPDATE ON cliartpayrem FOR EACH ROW EXECUTE FUNCTION "
                       "pg_temp_refus();")
            .arg(QLatin1String(RemArt1)));
    TfrkvListeRemiseArtCli *l = Liste();
    // The refused row is placed between two others, so that one is written before the error and
    // one is never reached.
    Choisir(l, {RemCli1, RemArt1, RemCli2});
    // Calls the writing loop directly with the rate 9, without the prompt, and expects the
    // database error to come out to the caller.
    EXPECT_ANY_THROW(l->ModifierRemises(9));
    // The 9 survives the later error, so each row is written on its own and the rows are not
    // undone together.
    EXPECT_EQ(Remise(RemCli1), QStringLiteral("9"));
    EXPECT_EQ(Remise(RemArt1), QStringLiteral("2.5"));
    EXPECT_EQ(Remise(RemCli2), QStringLiteral("6")) << "the loop stopped at the refused row";
    ExecAdmin(QStringLiteral("DROP TRIGGER refus ON cliartpayrem; DROP FUNCTION pg_temp_refus();"));
}

TEST_F(ListeRemisesTest, AnAmountTypedInTheGridIsWrittenForItsRow) {
    TScriptedPrompts aucune;
    TfrkvListeRemiseArtCli *l = Liste();
    TKv7PgSqlGridView *v = l->view();
    TGridColumn *c = v->ColByName(QStringLiteral("remise"));
    ASSERT_NE(c, nullptr);
    // The rate can be edited in place, while the article's designation, which belongs to another
    // table, cannot.
    EXPECT_TRUE(c->Editing());
    EXPECT_FALSE(v->ColByName(QStringLiteral("designation"))->Editing());
    const int r = Ligne(l, RemCli2);
    // Puts the value in the grid and then raises the event, the two steps of a finished edit. The
    // handler does the writing, so the value alone would stay in the grid.
    v->DataController()->SetValue(r, c->Index(), 12.5);
    v->OnEditValueChanged(v, c, r, 12.5);
    EXPECT_EQ(Remise(RemCli2), QStringLiteral("12.5"));
    EXPECT_TRUE(aucune.Unexpected().isEmpty());
}

// The list is opened while the table is intact, and the column is then renamed so that the next
// refresh fails in the database.
TEST_F(ListeRemisesTest, AFailedRefreshIsSaidOnceAndFreezesTheList) {
    TfrkvListeRemiseArtCli *l = Liste();
    ExecAdmin(QStringLiteral("ALTER TABLE cliartpayrem RENAME COLUMN remise TO remise_x"));
    TScriptedPrompts rep({TPromptResult::OK});
    l->Actualiser(TGUID::Empty());
    // The second refresh must ask nothing: the first one set flgError, and only one answer is
    // scripted and one prompt expected.
    l->Actualiser(TGUID::Empty());
    // The column gets its name back before the first ASSERT, since a failed ASSERT leaves the test
    // at once and later tests would find the table without its remise column.
    ExecAdmin(QStringLiteral("ALTER TABLE cliartpayrem RENAME COLUMN remise_x TO remise"));
    ASSERT_EQ(rep.Asked().size(), 1);
    EXPECT_TRUE(rep.Asked()[0].Text.endsWith(
        QStringLiteral("Effacer la sauvegarde des paramètres de la grille et recommencer")));
    EXPECT_TRUE(l->GetInfoParams()->flgError);
}

TEST_F(ListeRemisesTest, TheSameThreeKeysAreTheSameWindow) {
    struct Cas {
        const char *nom;
        const char *cat, *cli, *art;
        bool meme;
    } const cas[] = {
        {"same keys", CatParClient, Client1, nullptr, true},
        {"other category", CatParArticle, Client1, nullptr, false},
        {"other client", CatParClient, Client2, nullptr, false},
        {"an article too", CatParClient, Client1, Article1, false},
    };
    TListeRemiseArtCliInfoParams a;
    a.catpayremise = G(CatParClient);
    a.codecli = G(Client1);
    // Only one side is given a rate, yet the first case expects equality: Compare() goes by the
    // three keys and ignores the rate.
    a.remise = 3;
    for (const Cas &c : cas) {
        TListeRemiseArtCliInfoParams b;
        b.catpayremise = G(c.cat);
        b.codecli = G(c.cli);
        // Without an article the key stays as constructed, like that of the other side, so an
        // absent article counts as equal to an absent article.
        if (c.art)
            b.codeart = G(c.art);
        EXPECT_EQ(a.Compare(b), c.meme) << c.nom;
    }
}

// ---- the fill dialog

TEST_F(ListeRemisesTest, TheDialogShowsTheGroupOfWhatTheListChose) {
    struct Cas {
        const char *nom;
        const char *cli, *art;
        bool articles, clients;
    } const cas[] = {
        {"neither", nullptr, nullptr, false, false},
        {"a client", Client1, nullptr, true, false},
        {"an article", nullptr, Article1, false, true},
    };
    for (const Cas &c : cas) {
        TScriptedPrompts aucune;
        TfrkvListeRemiseArtCli *l = Liste(CatParClient, c.cli, c.art);
        // The checks on the dialog sit inside the callback, so this flag proves that it ran;
        // otherwise the test could pass without checking anything.
        bool vu = false;
        // The callback receives the dialog in place of it being shown, and runs while
        // btRemplirClick() is still under way, so the dialog may be used only inside it.
        l->MontrerDialogue = [&](QDialog *d) {
            auto *dlg = static_cast<TkvDialogemiseArtCli *>(d);
            EXPECT_EQ(dlg->windowTitle(),
                      QStringLiteral("Ajouter des entrées dans Liste remises articles clients"));
            // isVisibleTo() tells whether the group would appear if the dialog were shown. The
            // dialog is not on screen here, so isVisible() would be false for both groups.
            EXPECT_EQ(dlg->GroupeArticles()->isVisibleTo(dlg), c.articles) << c.nom;
            EXPECT_EQ(dlg->GroupeClients()->isVisibleTo(dlg), c.clients) << c.nom;
            if (c.articles) {
                // The three articles of the fixture are offered, including article 1, for which
                // client 1 already has a discount in another category.
                EXPECT_EQ(dlg->ViewArticles()->DataController()->RecordCount(), 3) << c.nom;
            }
            vu = true;
        };
        l->btRemplirClick();
        EXPECT_TRUE(vu) << c.nom;
        EXPECT_TRUE(aucune.Unexpected().isEmpty()) << c.nom;
    }
}

TEST_F(ListeRemisesTest, TheDialogKeepsOrOverridesExistingDiscounts) {
    // Client 1 in the client-and-article category: 1 % on article 1 already.
    struct Cas {
        const char *nom;
        bool remplacer;
        const char *attendu1;
    } const cas[] = {{"kept", false, "1"}, {"overridden", true, "5"}};
    for (const Cas &c : cas) {
        // Brings the category back to its single row at 1 before each case, because the first case
        // leaves rows for articles 2 and 3 that would count as existing in the second.
        db->ExecuteDirect(QStringLiteral("DELETE FROM cliartpayrem WHERE codecat_id = '%1' AND id <> '%2';"
                                         "UPDATE cliartpayrem SET remise = 1 WHERE id = '%2'")
                              .arg(QLatin1String(CatPalier), QLatin1String(RemPalier)));
        TScriptedPrompts aucune;
        TfrkvListeRemiseArtCli *l = Liste(CatPalier, Client1);
        l->MontrerDialogue = [&](QDialog *d) {
            auto *dlg = static_cast<TkvDialogemiseArtCli *>(d);
            TKv7PgSqlGridView *v = dlg->ViewArticles();
            dlg->RemiseArticles()->SetEditValue(5.0);
            // This box decides what happens to a discount that exists already; articles without
            // one get a new row either way.
            dlg->ModifierArticles()->setChecked(c.remplacer);
            v->DataController()->SelectAll();
            dlg->btExecuteArtClick();
        };
        l->btRemplirClick();
        const QString base =
            QStringLiteral("SELECT string_agg(a.codearticle || '=' || r.remise, ' ' ORDER BY a.codearticle) "
                           "FROM cliartpayrem r JOIN article a ON a.id = r.codeart_id "
                           "WHERE r.codecat_id = '%1' AND r.codecli_id = '%2'")
                .arg(QLatin1String(CatPalier), QLatin1String(Client1));
        // With the box off, article 1 keeps its rate and the result is "A001=1 A002=5 A003=5";
        // with it on, all three read 5.
        EXPECT_EQ(Valeur(base), QStringLiteral("A001=%1 A002=5 A003=5").arg(QLatin1String(c.attendu1)))
            << c.nom;
        // Overriding must change the existing row and not add a second one for the same client and
        // article, so the category holds three rows in both cases.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM cliartpayrem WHERE codecat_id = '%1'")
                             .arg(QLatin1String(CatPalier))),
                  QStringLiteral("3"))
            << c.nom << ": one row per article";
        EXPECT_TRUE(aucune.Unexpected().isEmpty()) << c.nom;
    }
}

TEST_F(ListeRemisesTest, AnUntouchedRateIsAskedFirst) {
    // Opened on an article, so the dialog offers the clients; article 2 has no discount yet, which
    // makes every row counted below one the dialog wrote.
    TfrkvListeRemiseArtCli *l = Liste(CatParArticle, nullptr, Article2);
    l->MontrerDialogue = [&](QDialog *d) {
        auto *dlg = static_cast<TkvDialogemiseArtCli *>(d);
        TKv7PgSqlGridView *v = dlg->ViewClients();
        v->DataController()->SelectAll();
        {
            // The refusing script has its own block, so it is gone before the empty one further
            // down takes over.
            TScriptedPrompts non({TPromptResult::No});
            dlg->btexecuterClick();
            ASSERT_EQ(non.Asked().size(), 1);
            EXPECT_EQ(
                non.Asked()[0].Text.toStdString(),
                (QStringLiteral("Vous n'avez pas édité la valeur de la remise\r\nActuellement elle vaut ") +
                 FormatFloat(QStringLiteral("#,0.00##"), 0) +
                 QStringLiteral("\r\nVoulez-vous garder cette valeur ?"))
                    .toStdString());
        }
        EXPECT_EQ(v->DataController()->RecordCount(), 2);
        // Answering No leaves the table as it was, even though both clients are selected.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM cliartpayrem WHERE codeart_id = '%1'")
                             .arg(QLatin1String(Article2))),
                  QStringLiteral("0"));
        // Once a rate is typed, no question.
        TScriptedPrompts aucune;
        dlg->RemiseClients()->SetEditValue(4.0);
        // Raises the editor's change event as typing would, which is what marks the rate as edited
        // and lifts the question.
        dlg->RemiseClients()->OnEditValueChanged(dlg->RemiseClients());
        dlg->btexecuterClick();
        EXPECT_TRUE(aucune.Asked().isEmpty());
    };
    l->btRemplirClick();
    // Two clients at a rate of 4 give "2/8": one row each, and the refused first attempt added
    // nothing.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT count(*) || '/' || sum(remise) FROM cliartpayrem WHERE codeart_id = "
                              "'%1' AND codecat_id = '%2'")
                   .arg(QLatin1String(Article2), QLatin1String(CatParArticle))),
        QStringLiteral("2/8"));
}

} // namespace
