// The pay model, constants and scales settings pages over a real dossier, offscreen, each made as
// the settings window makes it: a record and its cached rows, written after it in their own
// transaction.

#include "payroll/settings/FichePaieBareme.h"
#include "payroll/settings/FichePaieConstante.h"
#include "payroll/settings/FichePaieModele.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/SettingsDialogInfos.h"
#include "platform/DateTime.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// The outcome of the conversion is not tested, so the argument has to be a well-formed id such as
// the constants below.
TGUID PaieModG(const char *s) {
    TGUID g;
    TryTextToGuid(QLatin1String(s), g);
    return g;
}

// Fixed ids let a test insert a record by SQL and then open the page on it without reading the id
// back.
const char *const ModStd = "0190eeee-0000-7000-8020-000000000001";
const char *const ConstSmig = "0190eeee-0000-7000-8021-000000000001";

// Each test starts from emptied pay tables and four seeded items, then drives a page through its
// editors and its cached rows. Results are read back with SQL through Lignes, so a check that
// passes has seen the stored rows and not just what the page shows. The host widgets live until
// TearDown, which keeps the page pointers returned by Page usable for the whole test.
class PaieModeles : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // GTEST_SKIP and the fatal assertions only leave the function they stand in, so the base
        // set-up comes back here even when it gave up. Without this test the SQL below would run
        // on a dossier that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rows that point at the articles go before the articles themselves, so no reference
        // blocks the deletes. The orders are chosen for the list test: IEP and AAA share 20, which
        // shows how a tie is sorted, and VIEUX has the lowest order, 5, so it would come first if
        // deleted articles were not filtered out.
        ExecAdmin(QStringLiteral(
            "DELETE FROM listfacture l USING article a WHERE a.id = l.codeart_id AND a.typex = 13;"
            "TRUNCATE paie_modele, article_paie, paie_constante, paie_bareme CASCADE;"
            "DELETE FROM article WHERE typex = 13;"
            "SELECT paie_rubrique_enregistrer(NULL, r.c, r.d, 1, true, true, r.o, NULL, NULL, '') FROM "
            "(VALUES "
            "('SB', 'SALAIRE DE BASE', 10), ('IEP', 'EXPERIENCE', 20), ('AAA', 'AUTRE', 20), ('VIEUX', "
            "'ANCIENNE', 5)) "
            "AS r (c, d, o);"
            "UPDATE article SET datesuppression = now() WHERE codearticle = 'VIEUX';"));
    }
    void TearDown() override {
        // A host that has already been destroyed reads as null through its QPointer, and deleting
        // null does nothing.
        for (QWidget *w : hotes)
            delete w;
        // Events still queued after the deletions run here, while the dossier is still open.
        QCoreApplication::processEvents();
        PgDossierTest::TearDown();
    }
    // Opens the page through the settings registry. The cast gives null when the registry returns
    // nothing or a page of another type, so each test asserts the pointer before using it. The
    // empty default id asks for a new record. The host has no parent and is therefore kept in
    // hotes for TearDown to delete.
    template <class F> F *Page(TSettingDialogBox AGenre, const TGUID &AId = TGUID()) {
        auto *hote = new QWidget;
        hotes.append(hote);
        auto *f = dynamic_cast<F *>(SettingsDialogInfos().execute(hote, AGenre, 0, AId));
        QCoreApplication::processEvents();
        return f;
    }
    // SauverFiche reports its outcome through flgError. The flag is cleared first because several
    // tests save the same page again after a refusal, and a flag left up would make the second
    // save read as failed.
    template <class F> bool Sauver(F *f) {
        f->InfoParams()->flgError = false;
        f->SauverFiche();
        return !f->InfoParams()->flgError;
    }
    // Sends real key events, so the editor reacts as it does to a user. The old text is selected
    // and erased first, so the typing replaces it instead of adding to it.
    static void Taper(QLineEdit *e, const QString &t) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, t);
    }
    // Gives one string per row with the fields joined by a bar. NULL is written <null> to stay
    // distinct from an empty text: a row holding IEP, 20 and NULL reads "IEP|20|<null>".
    QStringList Lignes(const QString &ASql) {
        QStringList r;
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        for (; !q->Eof(); q->Next()) {
            QStringList l;
            for (int i = 0; i < q->FieldCount(); ++i)
                l << (q->IsNull(q->CurrentRecord(), i) ? QStringLiteral("<null>") : q->AsString(i));
            r << l.join(QLatin1Char('|'));
        }
        return r;
    }
    // The items are created again for each test, so their ids are looked up by code when needed.
    // The code must exist, since the first row is read directly.
    TGUID Article(const char *ACode) {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT article_id FROM article_paie WHERE code = '%1'").arg(QLatin1String(ACode)),
            true);
        q->Execute();
        return q->AsUuid(0);
    }
    // Appends one line to the page's cached rows and posts it there; the database is not touched
    // until the page is saved. An empty AArticle leaves the item unset. The order is not given
    // either, so the numbers checked later come from the page.
    static void Ligne(TFrKvFichePaieModele *f, const TGUID &AArticle, const QString &AMontant) {
        TKvPgDataSet &l = f->Lignes();
        l.Append();
        if (!AArticle.IsEmpty())
            l.FieldByName(QStringLiteral("article_id"))->SetAsGuid(AArticle);
        l.FieldByName(QStringLiteral("fmontant"))->SetAsString(AMontant);
        l.Post();
    }
    // Stores a model with a single line, order 10, on item SB. It has to run before Page opens the
    // record. The line is inserted from a SELECT on the item's code, so it depends on the items
    // seeded in SetUp.
    void ModeleStandard() {
        db->ExecuteDirect(
            QStringLiteral(
                "INSERT INTO paie_modele (id, code, libelle) VALUES ('%1', 'STD', 'STANDARD');"
                "INSERT INTO paie_modele_ligne (modele_id, article_id, ordre, fbase) "
                "SELECT '%1', article_id, 10, 'EMPLOYE.SALAIRE_BASE' FROM article_paie WHERE code = 'SB'")
                .arg(QLatin1String(ModStd)));
    }

    // Collects the error texts shown, which the save assertions print when a save that should
    // succeed does not.
    TErreursEnregistrees erreurs;
    QList<QPointer<QWidget>> hotes;
};

// ---------------------------------------------------------------------------------------------
// Pay models

TEST_F(PaieModeles, ANewModelAndThreeAppendedLinesAreSavedInOneClick) {
    auto *f = Page<TFrKvFichePaieModele>(TSD_PAIEMODELE);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isEmpty());
    // The outer blanks and small letters are deliberate: " std " must be stored as STD and "
    // standard " as STANDARD.
    Taper(f->Code(), QStringLiteral(" std "));
    Taper(f->Libelle(), QStringLiteral(" standard "));
    // Three forms of the same field: a formula with outer blanks is stored trimmed, while a text
    // of blanks only and an empty text both end up as NULL.
    Ligne(f, Article("SB"), QStringLiteral("  EMPLOYE.SALAIRE_BASE  "));
    Ligne(f, Article("IEP"), QStringLiteral("   "));
    Ligne(f, Article("AAA"), QString());
    // Three lines have been posted by now, yet the model table is still empty: posting stays in
    // the page's cache.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT count(*) FROM paie_modele")), QStringList{"0"});
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    // The brackets are added in SQL so that a blank left at either end would show in the
    // comparison.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT '[' || code || ']', '[' || libelle || ']' FROM paie_modele")),
              QStringList{"[STD]|[STANDARD]"});
    // The lines are numbered 10, 20, 30 although the test never set an order.
    EXPECT_EQ(Lignes(QStringLiteral(
                  "SELECT r.code, l.ordre, l.fmontant FROM paie_modele_ligne l JOIN article_paie r "
                  "ON r.article_id = l.article_id JOIN paie_modele m ON m.id = l.modele_id "
                  "ORDER BY l.datecreation")),
              (QStringList{"SB|10|EMPLOYE.SALAIRE_BASE", "IEP|20|<null>", "AAA|30|<null>"}));
    // After a full save nothing is pending, neither in the cached rows nor in the record, and the
    // three lines are still on show.
    EXPECT_FALSE(f->DetailEnAttente());
    EXPECT_FALSE(f->ModifiedByUser());
    EXPECT_EQ(f->Lignes().RecordCount(), 3);
    EXPECT_EQ(f->GetTitleNode(), QStringLiteral("STD - STANDARD"));
    EXPECT_EQ(Lignes(TFrKvFichePaieModele::SqlListeReglage()).size(), 1);
}

TEST_F(PaieModeles, ALineWithoutItemIsRefusedBeforeAnythingIsWritten) {
    auto *f = Page<TFrKvFichePaieModele>(TSD_PAIEMODELE);
    ASSERT_NE(f, nullptr);
    Taper(f->Code(), QStringLiteral("STD"));
    Taper(f->Libelle(), QStringLiteral("STANDARD"));
    // The row is appended but left unposted, so the save has to take in a line that is still being
    // edited.
    f->Lignes().Append();
    f->Lignes().FieldByName(QStringLiteral("fbase"))->SetAsString(QStringLiteral("1"));
    // Created after the typing, so the count below covers the save alone. The same object stays in
    // place for the second save.
    TScriptedPrompts prompts;
    EXPECT_FALSE(Sauver(f));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    EXPECT_EQ(
        prompts.Asked()[0].Text,
        QStringLiteral(
            "Choisissez la rubrique de la ligne (Paramètres > Ressources humaines > Rubriques de paie)."));
    // The lines are checked before the record is written. Otherwise the refusal would leave a
    // model without lines in the database.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT count(*) FROM paie_modele")), QStringList{"0"});
    // Once the item is chosen, the same click saves both.
    f->Lignes().FieldByName(QStringLiteral("article_id"))->SetAsGuid(Article("SB"));
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    EXPECT_EQ(Lignes(QStringLiteral("SELECT count(*) FROM paie_modele_ligne")), QStringList{"1"});
}

TEST_F(PaieModeles, TheItemListSkipsDeletedArticlesAndALineOfADeletedItemShowsEmpty) {
    ModeleStandard();
    auto *f = Page<TFrKvFichePaieModele>(TSD_PAIEMODELE, PaieModG(ModStd));
    ASSERT_NE(f, nullptr);
    QStringList offerts;
    f->Rubriques().ScanRecords(
        [&] { offerts << f->Rubriques().FieldByName(QStringLiteral("libelle"))->AsString(); });
    // The list follows the item order, then the text: SB has 10, while AAA and IEP both have 20
    // and fall in alphabetical order. VIEUX is absent because its article is marked deleted.
    EXPECT_EQ(offerts, (QStringList{"SB - SALAIRE DE BASE", "AAA - AUTRE", "IEP - EXPERIENCE"}));
    // The column's name is the view's name followed by the field's name.
    TGridColumn *rubrique = f->ViewLignes()->FindColumn(QStringLiteral("ViewLignesarticle_id"));
    ASSERT_NE(rubrique, nullptr);
    EXPECT_EQ(f->ViewLignes()->CellText(0, rubrique), QStringLiteral("SB - SALAIRE DE BASE"));

    db->ExecuteDirect(QStringLiteral("UPDATE article SET datesuppression = now() WHERE codearticle = 'SB'"));
    // This reloads the record; the item list is read again by the check just below.
    f->Actualiser(PaieModG(ModStd));
    {
        TScriptedPrompts prompts;
        f->VerifierClick(); // reopens the lists
        EXPECT_EQ(prompts.Asked().size(), 1);
    }
    // The line keeps its article_id. Only the text is blank, because the lookup no longer finds
    // the item in the list.
    EXPECT_EQ(f->Lignes().FieldByName(QStringLiteral("article_id"))->AsGuid(), Article("SB"));
    EXPECT_EQ(f->ViewLignes()->CellText(0, rubrique), QString());
}

TEST_F(PaieModeles, VerifyingWritesNothingUnchangedAndShowsFindingsOnePerLine) {
    ModeleStandard();
    // Puts two faults on one line: the base names an item code that does not exist, and the amount
    // stops before its second operand. The check must report both, each on its own line of the
    // message.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO paie_modele_ligne (modele_id, article_id, ordre, fbase, fmontant) "
                       "SELECT '%1', article_id, 20, 'RUB.NUL.MONTANT', '1 +' FROM article_paie "
                       "WHERE code = 'IEP'")
            .arg(QLatin1String(ModStd)));
    auto *f = Page<TFrKvFichePaieModele>(TSD_PAIEMODELE, PaieModG(ModStd));
    ASSERT_NE(f, nullptr);
    // In PostgreSQL xmin holds the transaction that wrote the row version. Equal values before and
    // after the check prove that no row was rewritten, not even with the same contents.
    const QStringList avant =
        Lignes(QStringLiteral("SELECT xmin::text FROM paie_modele UNION ALL SELECT xmin::text "
                              "FROM paie_modele_ligne"));
    {
        TScriptedPrompts prompts;
        f->VerifierClick();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Ligne 20, rubrique IEP, Base : rubrique inconnue : NUL\n"
                                 "Ligne 20, rubrique IEP, Montant : erreur de syntaxe : "
                                 "formule incomplète"));
    }
    EXPECT_EQ(Lignes(QStringLiteral("SELECT xmin::text FROM paie_modele UNION ALL SELECT xmin::text FROM "
                                    "paie_modele_ligne")),
              avant);

    // The lines mended in the grid are saved by the check itself; a new item is offered after it.
    f->Lignes().Locate(QStringLiteral("ordre"), 20);
    f->Lignes().Edit();
    f->Lignes().FieldByName(QStringLiteral("fbase"))->SetAsString(QStringLiteral("RUB.SB.MONTANT"));
    // Both findings have to go: the base now names an existing item, and a cleared amount leaves
    // no formula to check.
    f->Lignes().FieldByName(QStringLiteral("fmontant"))->Clear();
    db->ExecuteDirect(
        QStringLiteral("SELECT paie_rubrique_enregistrer(NULL, 'NEUF', 'NOUVELLE', 1, false, false, 90, "
                       "NULL, NULL, '')"));
    {
        TScriptedPrompts prompts;
        f->VerifierClick();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Information);
        EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Les formules du modèle sont correctes."));
    }
    EXPECT_EQ(Lignes(QStringLiteral("SELECT fbase FROM paie_modele_ligne WHERE ordre = 20")),
              QStringList{"RUB.SB.MONTANT"});
    // SB, IEP, AAA and the item just created make four; the deleted VIEUX stays out.
    EXPECT_EQ(f->Rubriques().RecordCount(), 4);
    EXPECT_GT(f->Variables().RecordCount(), 10);
}

TEST_F(PaieModeles, ClosingAfterEditingOnlyLinesAsksAndNoDropsThem) {
    ModeleStandard();
    auto *f = Page<TFrKvFichePaieModele>(TSD_PAIEMODELE, PaieModG(ModStd));
    ASSERT_NE(f, nullptr);
    // Neither the code nor the label is touched, so the question on closing can only come from the
    // cached lines.
    Ligne(f, Article("IEP"), QStringLiteral("100"));
    TScriptedPrompts prompts({TPromptResult::No});
    // Starts from caNone so that caFree below can only have been set by Cancel.
    TCloseAction action = caNone;
    f->Cancel(action);
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Voulez-vous enregistrer les modifications?"));
    EXPECT_EQ(action, caFree);
    EXPECT_FALSE(f->DetailEnAttente());
    // The refused line has left the page as well as never reaching the database; the stored line
    // remains in both.
    EXPECT_EQ(f->Lignes().RecordCount(), 1);
    EXPECT_EQ(Lignes(QStringLiteral("SELECT count(*) FROM paie_modele_ligne")), QStringList{"1"});
}

TEST_F(PaieModeles, ALineFailureKeepsTheSavedModelAndTheModifiedPageForASecondSave) {
    // The trigger refuses only the amount REFUS, so the first line is accepted by the server and
    // the second one makes the save fail midway.
    ExecAdmin(
        QStringLiteral("CREATE FUNCTION pm_refus() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "IF NEW.fmontant = 'REFUS' THEN RAISE EXCEPTION 'ligne refusée par le serveur'; END "
                       "IF; RETURN NEW; END $$;"
                       "CREATE TRIGGER pm_refus BEFORE INSERT ON paie_modele_ligne FOR EACH ROW EXECUTE "
                       "FUNCTION pm_refus()"));
    auto *f = Page<TFrKvFichePaieModele>(TSD_PAIEMODELE);
    ASSERT_NE(f, nullptr);
    Taper(f->Code(), QStringLiteral("STD"));
    Taper(f->Libelle(), QStringLiteral("STANDARD"));
    Ligne(f, Article("SB"), QStringLiteral("1"));
    Ligne(f, Article("IEP"), QStringLiteral("REFUS"));
    {
        TScriptedPrompts prompts;
        EXPECT_FALSE(Sauver(f));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("ligne refusée par le serveur")));
    }
    // The model is written in its own transaction and survives the failure. The first line shared
    // a transaction with the refused one, so it is rolled back with it and the count is 0.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT code FROM paie_modele")), QStringList{"STD"});
    EXPECT_EQ(Lignes(QStringLiteral("SELECT count(*) FROM paie_modele_ligne")), QStringList{"0"});
    // Both marks must stay up: they tell the page that the lines are still to be written although
    // the record is stored.
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_TRUE(f->DetailEnAttente());

    // The refused row is still in the cache with its number 20, so it can be corrected in place.
    f->Lignes().Locate(QStringLiteral("ordre"), 20);
    f->Lignes().Edit();
    f->Lignes().FieldByName(QStringLiteral("fmontant"))->SetAsString(QStringLiteral("2"));
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    // Still one model: the second save recognises the record as stored and does not insert it
    // again.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT count(*) FROM paie_modele")), QStringList{"1"});
    EXPECT_EQ(Lignes(QStringLiteral("SELECT ordre, fmontant FROM paie_modele_ligne ORDER BY ordre")),
              (QStringList{"10|1", "20|2"}));
    // SetUp empties tables but leaves functions and triggers, so the test removes its own.
    ExecAdmin(QStringLiteral("DROP TRIGGER pm_refus ON paie_modele_ligne; DROP FUNCTION pm_refus()"));
}

TEST_F(PaieModeles, AnItemUsedByALiveLineCannotBeDeleted) {
    ModeleStandard();
    // Returns a fixed word on success, or the first line of the server's error, which is enough to
    // find the reason in it.
    auto supprimer = [&] {
        try {
            db->ExecuteDirect(
                QStringLiteral("SELECT paie_rubrique_supprimer(id) FROM article_paie WHERE code = 'SB'"));
            return QStringLiteral("supprimée");
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what()).section(QLatin1Char('\n'), 0, 0);
        }
    };
    EXPECT_TRUE(supprimer().contains(QStringLiteral("La rubrique SB est utilisée par un modèle de paie")));
    // Marking the line as deleted is enough to free the item; the row itself may remain.
    db->ExecuteDirect(QStringLiteral("UPDATE paie_modele_ligne SET datesuppression = now()"));
    EXPECT_EQ(supprimer(), QStringLiteral("supprimée"));
    // The item's row is really gone here, not just marked.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT count(*) FROM article_paie WHERE code = 'SB'")),
              QStringList{"0"});
}

// ---------------------------------------------------------------------------------------------
// Constants and scales

TEST_F(PaieModeles, AConstantsValuesShowInDateOrderAndADeletedOneIsHiddenButKept) {
    auto *f = Page<TFrKvFichePaieConstante>(TSD_PAIECONSTANTE);
    ASSERT_NE(f, nullptr);
    // The code is trimmed and put in capitals, whereas the label of a constant keeps its outer
    // blanks, unlike that of a pay model.
    Taper(f->Code(), QStringLiteral("  smig "));
    Taper(f->Libelle(), QStringLiteral(" Salaire minimum "));
    // The July value is entered before the January one, so the date order found after the save
    // cannot come from the order of entry.
    for (const auto &[date, valeur] :
         {std::pair{QDate(2024, 7, 1), 12.0}, std::pair{QDate(2024, 1, 1), 10.0}}) {
        f->Valeurs().Append();
        f->Valeurs().FieldByName(QStringLiteral("dateeffet"))->SetAsDateTime(DateTime::FromQDate(date));
        f->Valeurs().FieldByName(QStringLiteral("valeur"))->SetAsFloat(valeur);
        f->Valeurs().Post();
    }
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    EXPECT_EQ(Lignes(QStringLiteral("SELECT '[' || code || ']', '[' || libelle || ']' FROM paie_constante")),
              QStringList{"[SMIG]|[ Salaire minimum ]"});
    // Reads the page's own rows, in the order it holds them; Lignes reads the stored ones.
    auto valeurs = [&] {
        QStringList r;
        f->Valeurs().ScanRecords([&] {
            r << DateTime::ToQDate(f->Valeurs().FieldByName(QStringLiteral("dateeffet"))->AsDateTime())
                         .toString(Qt::ISODate) +
                     QLatin1Char('=') + f->Valeurs().FieldByName(QStringLiteral("valeur"))->AsString();
        });
        return r;
    };
    EXPECT_EQ(valeurs(), (QStringList{"2024-01-01=10", "2024-07-01=12"}));

    // This value is the earliest and is left unposted: the save must post it, and the reload must
    // place it first.
    f->Valeurs().Append();
    f->Valeurs()
        .FieldByName(QStringLiteral("dateeffet"))
        ->SetAsDateTime(DateTime::FromQDate(QDate(2023, 3, 1)));
    f->Valeurs().FieldByName(QStringLiteral("valeur"))->SetAsFloat(8.5);
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    f->Actualiser(f->InfoParams()->Id());
    EXPECT_EQ(valeurs(), (QStringList{"2023-03-01=8.5", "2024-01-01=10", "2024-07-01=12"}));

    // Delete acts on the current row, so the test stops if the value was not found rather than
    // removing another one.
    ASSERT_TRUE(f->Valeurs().Locate(QStringLiteral("valeur"), 10.0));
    f->Valeurs().Delete();
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    EXPECT_EQ(valeurs(), (QStringList{"2023-03-01=8.5", "2024-07-01=12"}));
    // The deleted value stays in its table with datesuppression filled, which is why 10 reads true
    // here while the page no longer lists it.
    EXPECT_EQ(Lignes(QStringLiteral(
                  "SELECT valeur, (datesuppression IS NOT NULL)::text FROM paie_constante_valeur ORDER BY "
                  "dateeffet")),
              (QStringList{"8.5|false", "10|true", "12|false"}));
}

TEST_F(PaieModeles, AValueWithoutDateOrAmountIsRefusedWithItsMessage) {
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO paie_constante (id, code, libelle) VALUES ('%1', 'SMIG', 'SMIG')")
            .arg(QLatin1String(ConstSmig)));
    auto *f = Page<TFrKvFichePaieConstante>(TSD_PAIECONSTANTE, PaieModG(ConstSmig));
    ASSERT_NE(f, nullptr);
    f->Valeurs().Append();
    // A new value is proposed with today's date, so at first only the amount is missing.
    EXPECT_EQ(DateTime::ToQDate(f->Valeurs().FieldByName(QStringLiteral("dateeffet"))->AsDateTime()),
              QDate::currentDate());
    // Both rounds save the same unposted row. The first lacks only its amount. The second also has
    // its date cleared and gets the date message although the amount is still empty, so the date
    // is checked first.
    for (const char *attendu :
         {"Saisissez la valeur de la constante.", "La date d'effet de la valeur est obligatoire."}) {
        if (QLatin1String(attendu).startsWith(QLatin1String("La date")))
            f->Valeurs().FieldByName(QStringLiteral("dateeffet"))->Clear();
        TScriptedPrompts prompts;
        EXPECT_FALSE(Sauver(f));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text, QString::fromUtf8(attendu));
    }
    EXPECT_EQ(Lignes(QStringLiteral("SELECT count(*) FROM paie_constante_valeur")), QStringList{"0"});
}

TEST_F(PaieModeles, ANewBracketStartsTodayAtZeroAndPostsUnchanged) {
    auto *f = Page<TFrKvFichePaieBareme>(TSD_PAIEBAREME);
    ASSERT_NE(f, nullptr);
    Taper(f->Code(), QStringLiteral("irg"));
    Taper(f->Libelle(), QStringLiteral("Bareme Irg"));
    f->Tranches().Append();
    EXPECT_EQ(f->Tranches().FieldByName(QStringLiteral("borne"))->AsFloat(), 0.0);
    EXPECT_EQ(f->Tranches().FieldByName(QStringLiteral("taux"))->AsFloat(), 0.0);
    // A first bracket from 0 at rate 0 is valid as proposed, so posting it without typing anything
    // must keep it.
    f->Tranches().Post();
    f->Tranches().Append();
    f->Tranches().FieldByName(QStringLiteral("borne"))->SetAsFloat(20000);
    f->Tranches().FieldByName(QStringLiteral("taux"))->SetAsFloat(23);
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    // The date is compared inside the server, which gives the text true. The second bracket was
    // never posted by the test, and the save stored it all the same.
    EXPECT_EQ(Lignes(QStringLiteral(
                  "SELECT b.code, b.libelle, (t.dateeffet = CURRENT_DATE)::text, t.borne, t.taux FROM "
                  "paie_bareme b JOIN paie_bareme_tranche t ON t.bareme_id = b.id ORDER BY t.borne")),
              (QStringList{"IRG|Bareme Irg|true|0|0", "IRG|Bareme Irg|true|20000|23"}));
    EXPECT_EQ(Lignes(TFrKvFichePaieBareme::SqlListeReglage()).size(), 1);
    EXPECT_EQ(f->GetTitleNode(), QStringLiteral("IRG - Bareme Irg"));
    // The lower bound keeps its proposed 0, so a missing rate alone is enough for the message that
    // covers both fields.
    f->Tranches().Append();
    f->Tranches().FieldByName(QStringLiteral("taux"))->Clear();
    TScriptedPrompts prompts;
    EXPECT_FALSE(Sauver(f));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Saisissez la borne inférieure et le taux de la tranche."));
}

} // namespace
