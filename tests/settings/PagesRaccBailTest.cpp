// The keyboard-shortcut editor and the colour combo, the document shortcuts page and the lease
// categories page, as the settings window makes the pages (through the registry of settings
// pages, in a host of their own).

#include "settings/FicheCatBail.h"
#include "settings/FicheRaccDoc.h"

#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7MruEdit.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/editors/HotKeyEdit.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/framework/ListesEssai.h"
#include "tests/settings/ParametresFixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

using namespace ParametresEssai;

namespace {

// ---------------------------------------------------------------------------------------------
// Editors (no database)

TEST(EditeursRaccourci, AKeyAndItsModifiersMakeTheStoredCodeAndReadBack) {
    // Modifier bits sit above the key's own number in the low byte: Shift adds 0x2000, Ctrl
    // 0x4000, Alt 0x8000. Ctrl+Shift+7 is therefore 0x4000 + 0x2000 + 0x37 = 0x6037. The keypad
    // modifier adds no bit; it changes the low byte instead, so keypad 5 is 0x65 yet reads back as
    // plain "5".
    struct {
        int Key;
        Qt::KeyboardModifiers Mods;
        int Code;
        const char *Texte;
    } const cas[] = {
        {Qt::Key_F5, Qt::ControlModifier, 0x4074, "Ctrl+F5"},
        {Qt::Key_A, Qt::ShiftModifier, 0x2041, "Shift+A"},
        {Qt::Key_F1, Qt::AltModifier, 0x8070, "Alt+F1"},
        {Qt::Key_7, Qt::ControlModifier | Qt::ShiftModifier, 0x6037, "Ctrl+Shift+7"},
        {Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier, 0xC02E, "Ctrl+Alt+Del"},
        {Qt::Key_5, Qt::KeypadModifier, 0x65, "5"},
        {Qt::Key_Control, Qt::ControlModifier, 0, ""}, // a modifier alone is no shortcut
    };
    for (const auto &c : cas) {
        // The round trip goes through the computed code, not the expected one, so a wrong code
        // also shows up as a wrong text.
        const int code = CodesTouches::CodeDeTouche(c.Key, c.Mods);
        EXPECT_EQ(code, c.Code) << c.Texte;
        EXPECT_EQ(CodesTouches::TexteDeCode(code), QLatin1String(c.Texte)) << c.Texte;
    }
    // The same code in decimal, as a number column holds it: 0x4074 is 16384 + 116 = 16500.
    EXPECT_EQ(CodesTouches::CodeDeTouche(Qt::Key_F5, Qt::ControlModifier), 16500);
    EXPECT_TRUE(CodesTouches::TexteDeCode(0).isEmpty());

    TKvHotKeyEdit e;
    int changes = 0;
    // Counts the notifications: Shift+F2 and Backspace make the two expected at the end, while the
    // code set by the program and the lone Shift make none.
    e.OnChange = [&] { ++changes; };
    e.SetKeyCode(0x4074);
    EXPECT_EQ(e.text(), QStringLiteral("Ctrl+F5"));
    EXPECT_EQ(changes, 0) << "a code set by the program is no change of the user";
    QTest::keyClick(&e, Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(e.KeyCode(), 0x2071);
    QTest::keyClick(&e, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(e.KeyCode(), 0x2071) << "a modifier alone waits for the key";
    // Backspace without a modifier is the erase key of this editor: it sets the code to 0 and is
    // not itself recorded as a shortcut.
    QTest::keyClick(&e, Qt::Key_Backspace);
    EXPECT_EQ(e.KeyCode(), 0);
    EXPECT_TRUE(e.text().isEmpty());
    EXPECT_EQ(changes, 2);
}

TEST(EditeursRaccourci, AColourIsStoredRedInTheLowByteAndShownByName) {
    // Red goes in bits 0 to 7, green in 8 to 15 and blue in 16 to 23, so (0x12, 0x34, 0x56) gives
    // 0x563412. This is the reverse of the usual RRGGBB reading, and swapping the ends would turn
    // red into blue.
    EXPECT_EQ(CodesTouches::ValeurDeCouleur(QColor(0x12, 0x34, 0x56)), 0x563412u);
    EXPECT_EQ(CodesTouches::CouleurDeValeur(0x563412u), QColor(0x12, 0x34, 0x56));
    TKvColorComboBox c;
    c.SetValeur(QVariant(0x0000FFu));
    EXPECT_EQ(c.currentText(), QStringLiteral("Rouge"));
    EXPECT_EQ(c.Valeur().toUInt(), 0x0000FFu);
    // A colour outside the named ones must survive being shown: the text becomes the generic
    // "Personnalisée", but the exact number still comes back.
    c.SetValeur(QVariant(0x563412u));
    EXPECT_EQ(c.currentText(), QStringLiteral("Personnalisée"));
    EXPECT_EQ(c.Valeur().toUInt(), 0x563412u);
    // An invalid QVariant stands for no colour and must stay distinct from 0, which is a real
    // value (black).
    c.SetValeur(QVariant());
    EXPECT_EQ(c.currentText(), QStringLiteral("Aucune"));
    EXPECT_FALSE(c.Valeur().isValid());
}

// ---------------------------------------------------------------------------------------------
// Document shortcuts

// The column of a picker's list that shows a field of its statement.
const TGridColumn *ColonneDeChamp(TKv7PgSqlGridView *v, const char *AChamp) {
    // Field names are compared without regard to case, because the callers mix "id" and
    // "RAISONSOCIALE". The result is null when no column shows the field, so callers must test it.
    for (int i = 0; i < v->ColumnCount(); ++i)
        if (v->NomChampColonne(v->Columns(i)).compare(QLatin1String(AChamp), Qt::CaseInsensitive) == 0)
            return v->Columns(i);
    return nullptr;
}

// Fixed ids let the inserts in SetUp be repeated with ON CONFLICT DO NOTHING, and let the tests
// name a row without searching for it.
const char *const CatVente = "0190eeee-0000-7000-80aa-000000000001";     // kind 1
const char *const CatAchat = "0190eeee-0000-7000-80aa-000000000002";     // kind 3
const char *const CatSansGenre = "0190eeee-0000-7000-80aa-000000000003"; // a kind without its row
const char *const CatModeles = "0190eeee-0000-7000-80aa-000000000004";   // kind 23
const char *const Client = "0190eeee-0000-7000-80ab-000000000001";
const char *const Fournisseur = "0190eeee-0000-7000-80ab-000000000002";
const char *const ModeleAncien = "0190eeee-0000-7000-80ac-000000000001";
const char *const ModeleRecent = "0190eeee-0000-7000-80ac-000000000002";
const char *const RaccOrphelin = "0190eeee-0000-7000-80ad-000000000001";

// Runs during static initialisation, before any test starts. The window is registered only if no
// action carries its class name yet, so a registration already made is not doubled.
const TInscription gInscriptionListesRacc([] {
    if (!Formes().ActionByClassName(QStringLiteral("TFoKvListeFactures")))
        InscrireFenetre("{b07d0000-0000-4000-8000-0000000000a1}", FormeClasseOf<TFoKvListeFactures>(),
                        InfoParamsClassOf<TParamsListe>());
});

// Gives each test the same shortcut data and two helpers that read and operate the pickers. The
// rows mix those the lists must offer with those they must leave out.
class PagesRaccDocTest : public ParametresTest {
protected:
    void SetUp() override {
        ParametresTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Removing kind 77 from typeoperdoc is what leaves the 'HORS GENRE' category without its
        // operation row. The rows with a datesuppression and the invoice FV1 of kind 1 are decoys
        // for the lists. All nine values go in one arg call, which replaces %1 to %9 in a single
        // pass.
        db->ExecuteDirect(
            QStringLiteral(
                "DELETE FROM racdocuments;"
                "DELETE FROM typeoperdoc WHERE typex = 77;"
                "INSERT INTO catfacture (id, categorie, typex) VALUES ('%1', 'VENTE COMPTOIR', 1),"
                " ('%2', 'ACHAT DIRECT', 3), ('%3', 'HORS GENRE', 77), ('%4', 'MODELES', 23)"
                " ON CONFLICT (id) DO NOTHING;"
                "INSERT INTO client (id, codeclient, raisonsociale, typex) VALUES ('%5', 'C1', 'CLIENT A', "
                "1),"
                " ('%6', 'F1', 'FOURNISSEUR B', 2) ON CONFLICT (id) DO NOTHING;"
                "INSERT INTO client (codeclient, raisonsociale, typex, datesuppression) VALUES"
                " ('C9', 'CLIENT SUPPRIME', 1, now());"
                "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, designation, ttc) VALUES"
                " ('%7', 23, '%4', 'MOD1', '2026-01-05', 'Ancien', 0), ('%8', 23, '%4', 'MOD2', '2026-03-01',"
                " 'Récent', 0) ON CONFLICT (id) DO NOTHING;"
                "INSERT INTO facture (typex, codecat_id, numfact, datefact, datesuppression) VALUES"
                " (23, '%4', 'MOD-SUPPR', '2026-04-01', now());"
                "INSERT INTO facture (typex, codecat_id, numfact, datefact) VALUES (1, '%1', 'FV1', "
                "'2026-04-02');"
                "INSERT INTO racdocuments (id, nom, catfact_id, hotkey) VALUES ('%9', 'ORPHELIN', '%3', 0)")
                .arg(QLatin1String(CatVente), QLatin1String(CatAchat), QLatin1String(CatSansGenre),
                     QLatin1String(CatModeles), QLatin1String(Client), QLatin1String(Fournisseur),
                     QLatin1String(ModeleAncien), QLatin1String(ModeleRecent), QLatin1String(RaccOrphelin)));
    }
    // A nil id opens the page on a new shortcut, and any other id opens the stored row.
    TFrKvFicheRaccDoc *Racc(const TGUID &AId) { return Page<TFrKvFicheRaccDoc>(TSD_RaccDoc, AId); }
    // The texts of a picker's list as it reads now.
    static QStringList Liste(Tkv7ComboGrid *c, const char *AColonne) {
        // The grid is prepared again on each call, since the expected rows change with the
        // category chosen on the page.
        c->PrepareGrid();
        QStringList l;
        TKv7PgSqlGridView *v = c->View();
        const TGridColumn *col = ColonneDeChamp(v, AColonne);
        // A missing column makes the loop condition false at once, so the list comes back empty
        // and the caller's comparison fails instead of a null pointer being followed.
        for (int r = 0; col && r < v->DataController()->RecordCount(); ++r)
            l << v->DataController()->Value(r, col->Index()).toString();
        return l;
    }
    // Chooses the row of a key in a picker as the user does in its drop-down.
    static void Choisir(Tkv7ComboGrid *c, const char *AId) {
        c->PrepareGrid();
        TKv7PgSqlGridView *v = c->View();
        const TGridColumn *col = ColonneDeChamp(v, "id");
        for (int r = 0; col && r < v->DataController()->RecordCount(); ++r) {
            const QString cle = v->DataController()->Value(r, col->Index()).toString();
            // Keys are compared as GUIDs rather than as text, so differences in letter case or
            // braces do not hide the row.
            if (TextToGuidDef(cle, TGUID()) == G(AId)) {
                // Order matters here: the key is set first, pending events are run, and then the
                // selection handler is called directly, because the page's reaction to the choice
                // hangs on that handler.
                c->SetKeyFieldValue(cle);
                QCoreApplication::processEvents();
                c->Properties().OnSelectRecord(v, {r});
                return;
            }
        }
        // This failure is not fatal: the test goes on, and its later expectations fail as well.
        ADD_FAILURE() << "no row " << AId;
    }
};

TEST_F(PagesRaccDocTest, TheThirdPartiesFollowTheChosenCategorysFamilyAndTheChosenOneStays) {
    // No answer is scripted, because the whole scenario is expected to run without a question; the
    // last line of the test checks that.
    TScriptedPrompts aucune;
    TFrKvFicheRaccDoc *f = Racc(TGUID());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->RaccDoc().State(), dsInsert);
    EXPECT_TRUE(f->HotKey()->text().isEmpty()) << "a new shortcut has no key";
    Choisir(f->Categorie(), CatVente);
    EXPECT_TRUE(f->ModifiedByUser());
    // The category has kind 1 in the database, but the page's own TypeX becomes 301, so the two
    // numbers must not be confused.
    EXPECT_EQ(f->InfoParams()->TypeX().value_or(0), 301);
    EXPECT_EQ(Liste(f->CodeCli(), "RAISONSOCIALE"), QStringList({"CLIENT A"})) << "live clients only";
    Choisir(f->CodeCli(), Client);
    Choisir(f->Categorie(), CatAchat);
    EXPECT_EQ(Liste(f->CodeCli(), "RAISONSOCIALE"), QStringList({"FOURNISSEUR B"}));
    // CLIENT A is no longer in the list once a purchase category is chosen, yet the field keeps
    // it. Changing the category filters the offer and does not erase a choice already made.
    EXPECT_EQ(f->RaccDoc().FieldByName(QStringLiteral("codecli_id"))->AsGuid(), G(Client));
    f->RaccDoc().FieldByName(QStringLiteral("NOM"))->SetAsString(QStringLiteral("ACHAT RAPIDE"));
    // The first question is read only after the emptiness test, so building the failure message
    // cannot index an empty list.
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString()
                           << (aucune.Asked().isEmpty() ? std::string()
                                                        : aucune.Asked()[0].Text.toStdString());
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT catfact_id::text || ' ' || codecli_id::text || ' ' || iduser_id::text "
                              "FROM racdocuments WHERE nom = 'ACHAT RAPIDE'"))
            .toStdString(),
        QStringLiteral("%1 %2 %3")
            .arg(QLatin1String(CatAchat), QLatin1String(Client), VelmorTest::EnsureTestUser(DbName()).id)
            .toStdString())
        << "the dossier's user of the connection, the nil uuid when it knows none";
    EXPECT_TRUE(aucune.Asked().isEmpty());
}

TEST_F(PagesRaccDocTest, TheClearButtonWritesNullAndClearingNothingIsNoChange) {
    // The row is filled by SQL before the page opens, so that clearing starts from stored values
    // and the flag is not raised by an earlier edit.
    db->ExecuteDirect(
        QStringLiteral("UPDATE racdocuments SET catfact_id = '%1', codecli_id = '%2', codefact_id = "
                       "'%3' WHERE id = '%4'")
            .arg(QLatin1String(CatVente), QLatin1String(Client), QLatin1String(ModeleRecent),
                 QLatin1String(RaccOrphelin)));
    TFrKvFicheRaccDoc *f = Racc(G(RaccOrphelin));
    ASSERT_TRUE(f);
    // A nil id passed to ModeleChoisi means "no model". It must reach the column as SQL NULL,
    // which Valeur returns as "<null>", and not as a uuid made of zeros.
    f->ModeleChoisi(TGUID());
    EXPECT_TRUE(f->ModifiedByUser());
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT codefact_id FROM racdocuments WHERE id = '%1'").arg(RaccOrphelin)),
        QStringLiteral("<null>"));
    // Reloading the page lowers the modified flag. The model is now empty, so clearing it again
    // changes nothing, whereas the third party is still set and clearing it does count.
    f->Actualiser(G(RaccOrphelin));
    f->ModeleChoisi(TGUID());
    EXPECT_FALSE(f->ModifiedByUser()) << "clearing an empty model";
    f->TiersChoisi(TGUID());
    EXPECT_TRUE(f->ModifiedByUser());
}

TEST_F(PagesRaccDocTest, TheModelsAreTheLiveDocumentsOfKind23NewestFirst) {
    TFrKvFicheRaccDoc *f = Racc(TGUID());
    ASSERT_TRUE(f);
    // Both decoys carry later dates than MOD2: the deleted model is dated 1 April and the kind 1
    // invoice 2 April. Losing either filter would put one of them at the head of the list.
    EXPECT_EQ(Liste(f->Codefact(), "NUMFACT"), QStringList({"MOD2", "MOD1"}));
}

TEST_F(PagesRaccDocTest, AShortcutWhoseKindHasNoOperationRowOpensWithItsOwnData) {
    TFrKvFicheRaccDoc *f = Racc(G(RaccOrphelin));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->RaccDoc().State(), dsBrowse);
    EXPECT_EQ(f->GetTitleNode(), QStringLiteral("ORPHELIN"));
    // With the default of -1, an unset TypeX would fail here: the page must really hold 0 when the
    // kind has no operation row. An inner join on that row would lose the shortcut altogether.
    EXPECT_EQ(f->InfoParams()->TypeX().value_or(-1), 0);
    EXPECT_FALSE(f->ModifiedByUser());
}

TEST_F(PagesRaccDocTest, TheHotKeyAndTheColourAreStoredAsTheirNumbers) {
    TFrKvFicheRaccDoc *f = Racc(G(RaccOrphelin));
    ASSERT_TRUE(f);
    QTest::keyClick(f->HotKey(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_EQ(f->RaccDoc().FieldByName(QStringLiteral("HOTKEY"))->AsInteger(), 16500);
    // Setting the index from code does not emit activated, which Qt reserves for a choice made by
    // the user, so the signal is emitted by hand for the page to see the change.
    f->Couleur()->setCurrentIndex(f->Couleur()->findText(QStringLiteral("Bleu")));
    emit f->Couleur()->activated(f->Couleur()->currentIndex());
    ASSERT_TRUE(Sauver(f));
    // Blue occupies the third byte, so the stored number is 0xFF0000, that is 16711680, next to
    // 16500 for Ctrl+F5.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT hotkey || ' ' || couleur FROM racdocuments WHERE id = '%1'")
                         .arg(RaccOrphelin)),
              QStringLiteral("16500 %1").arg(0xFF0000));
    f->Actualiser(G(RaccOrphelin));
    EXPECT_EQ(f->HotKey()->text(), QStringLiteral("Ctrl+F5"));
    EXPECT_EQ(f->Couleur()->currentText(), QStringLiteral("Bleu"));
}

TEST_F(PagesRaccDocTest, TheModelButtonsOpenTheDocumentsListOnKind23) {
    TFrKvFicheRaccDoc *f = Racc(TGUID());
    ASSERT_TRUE(f);
    f->btEditModeleClick();
    // The list opens as a separate top-level window, so it is looked for among those of the
    // application. Exactly one is expected, already set on kind 23.
    int ouvertes = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *l = dynamic_cast<TFoKvListeFactures *>(w)) {
            ++ouvertes;
            EXPECT_EQ(l->InfoParams()->TypeOper().value_or(0), 23);
            Garder(l);
        }
    EXPECT_EQ(ouvertes, 1);

    // "Ajouter": the list as a choice; the document chosen becomes the model.
    int typeOper = 0;
    // The answer is installed before the click that opens the dialog. It puts the chosen id in the
    // dialog's parameters and closes it with mrOk, which is how the page receives the model.
    // typeOper stays 0 if no dialog appears, so the check on 23 also proves that it opened.
    RepondreAuDialogue([&](TFoBase *d) {
        typeOper = d->InfoParams()->TypeOper().value_or(0);
        d->InfoParams()->SetId(G(ModeleAncien));
        d->SetModalResult(mrOk);
    });
    f->btAddTemplateClick();
    EXPECT_EQ(typeOper, 23);
    EXPECT_EQ(f->RaccDoc().FieldByName(QStringLiteral("codefact_id"))->AsGuid(), G(ModeleAncien));
    EXPECT_TRUE(f->ModifiedByUser());
}

// ---------------------------------------------------------------------------------------------
// Lease categories

const char *const CatBailEssai = "0190eeee-0000-7000-80ae-000000000001";
// The rent article given to the test category, so that there is something to clear in the last
// test.
const char *const ArtLoc = "0190eeee-0000-7000-80af-000000000001";

// Gives each test one lease category with three contracts and no counters, plus helpers that read
// the counter of a format, advance it and type into fields.
class PagesCatBailTest : public ParametresTest {
protected:
    void SetUp() override {
        ParametresTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Contracts are deleted before the categories they point to. Emptying compteur_code makes
        // counters start from nothing, so the values expected in the tests are exact. X12 is there
        // as a number that does not follow the BL##### format.
        db->ExecuteDirect(
            QStringLiteral(
                "DELETE FROM baillocation; DELETE FROM catbail; DELETE FROM compteur_code;"
                "DELETE FROM catfacture WHERE typex IN (22, 32);"
                "INSERT INTO catfacture (categorie, typex) VALUES ('LOYERS', 22), ('CHARGES LOC', 22),"
                " ('AVOIRS LOC', 32);"
                "INSERT INTO article (id, codearticle, designation, typex) VALUES ('%2', 'LOC1', 'PELLE', 9)"
                " ON CONFLICT (id) DO NOTHING;"
                "INSERT INTO catbail (id, categorie, fmtcode, codeartloc_id) VALUES ('%1', 'ENGINS', "
                "'BL#####', "
                "'%2');"
                "INSERT INTO baillocation (codecat_id, numbail, datebail, designation) VALUES"
                " ('%1', 'BL00007', '2026-01-02', 'A'), ('%1', 'X12', '2026-01-03', 'B'),"
                " ('%1', 'BL00003', '2026-01-04', 'C')")
                .arg(QLatin1String(CatBailEssai), QLatin1String(ArtLoc)));
    }
    TfrKvFicheCatBail *Bail(const TGUID &AId) { return Page<TfrKvFicheCatBail>(TSD_BAIL, AId); }
    int Compteur(const QString &AFormat) {
        return Valeur(QStringLiteral("SELECT compteur_lire('%1')").arg(AFormat)).toInt();
    }
    // Draws ANombre numbers through the database function, as another user of the same format
    // would. On an emptied table, drawing 4 leaves the counter at 4.
    void Tirer(const QString &AFormat, int ANombre) {
        db->ExecuteDirect(QStringLiteral("SELECT next_code_format(get_current_noeud(), '%1', %2, '', now())")
                              .arg(AFormat)
                              .arg(ANombre));
    }
    // Real keystrokes are sent so that the page reacts as it does to a user. The explicit
    // Backspace matters when t is empty: keyClicks would then type nothing and the old text would
    // remain.
    static void Taper(QLineEdit *e, const QString &t) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, t);
    }
    // Sorted by designation, which renumbering does not touch, so the positions always stand for
    // contracts A, B and C in that order.
    QString Numeros() {
        return Valeur(
            QStringLiteral("SELECT string_agg(numbail, ',' ORDER BY designation) FROM baillocation"));
    }
};

TEST_F(PagesCatBailTest, ANewCategoryTakesTheDefaultFormatItsCounterTheUserAndTheNode) {
    Tirer(QStringLiteral("BL#####"), 4);
    TfrKvFicheCatBail *f = Bail(TGUID());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Fmtcode()->text(), QStringLiteral("BL#####"));
    EXPECT_EQ(f->Countcode()->value(), 4);
    EXPECT_FALSE(f->ModifiedByUser());
    Taper(f->Categorie()->lineEdit(), QStringLiteral("grues"));
    // The page still shows 4 while the counter moves on to 6. Writing back the displayed value on
    // save would hand out 5 and 6 a second time.
    Tirer(QStringLiteral("BL#####"), 2); // another workstation draws meanwhile
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    // In SQL a null operand makes the whole concatenation null; the coalesce turns a missing node
    // into '?', so the failure shows which part is absent. The expected node falls back to "001"
    // when the user's record has none.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT fmtcode || ' ' || iduser_id::text || ' ' || coalesce(noeud, '?') FROM "
                              "catbail WHERE categorie = 'GRUES'")),
        QStringLiteral("BL##### %1 %2")
            .arg(QLatin1String(Utilisateur), InfoUserDossier()->noeud().trimmed().isEmpty()
                                                 ? QStringLiteral("001")
                                                 : InfoUserDossier()->noeud().trimmed()));
    EXPECT_EQ(Compteur(QStringLiteral("BL#####")), 6) << "an untouched value does not take the counter back";
}

TEST_F(PagesCatBailTest, ANewCategorysTypedValueIsWrittenAndThePageStaysOnTheSavedRow) {
    TfrKvFicheCatBail *f = Bail(TGUID());
    ASSERT_TRUE(f);
    Taper(f->Categorie()->lineEdit(), QStringLiteral("nacelles"));
    f->Countcode()->setFocus();
    f->Countcode()->selectAll();
    // Typing over the selected value marks the counter as changed by the user, so this time the
    // save writes 40.
    QTest::keyClicks(f->Countcode(), QStringLiteral("40"));
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    EXPECT_EQ(Compteur(QStringLiteral("BL#####")), 40);
    const QString id = Valeur(QStringLiteral("SELECT id::text FROM catbail WHERE categorie = 'NACELLES'"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(f->Categorie()->lineEdit()->text(), QStringLiteral("NACELLES")) << "the saved row is shown";
    // The page must now hold the id of the inserted row. Otherwise the second save would insert
    // again, and the LIKE pattern, which matches both names, would count 2.
    Taper(f->Categorie()->lineEdit(), QStringLiteral("nacelles 2"));
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM catbail WHERE categorie LIKE 'NACELLES%'")),
              QStringLiteral("1"))
        << "a second save updates the row it made";
}

TEST_F(PagesCatBailTest, TheValueFollowsTheFormatTypedAndIsWrittenBackOnlyWhenAsked) {
    // Gives the second format a counter of its own, so that the 7 shown later can only come from
    // reading that format again.
    Tirer(QStringLiteral("LOC@yy/####"), 7);
    TfrKvFicheCatBail *f = Bail(G(CatBailEssai));
    ASSERT_TRUE(f);
    Taper(f->Fmtcode(), QStringLiteral("LOC@yy/####"));
    EXPECT_EQ(f->Countcode()->value(), 7);
    Taper(f->Fmtcode(), QString());
    EXPECT_EQ(f->Countcode()->value(), 7) << "an erased format reads no counter";
    // Saving with the format erased does not leave it empty in the row, which still reads BL#####
    // afterwards.
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT fmtcode FROM catbail WHERE id = '%1'").arg(CatBailEssai)),
              QStringLiteral("BL#####"));

    // The cases run in this order on one counter: 120 raises it, a typed 0 brings it back down,
    // and -5 leaves it at 0. A typed value may therefore lower the counter, but a negative one is
    // never stored.
    struct {
        int Saisie;
        int Compteur;
    } const cas[] = {{120, 120}, {0, 0}, {-5, 0}};
    for (const auto &c : cas) {
        // Reloads the saved row, so that each typed value is a fresh change against what the
        // database holds.
        f->Actualiser(G(CatBailEssai));
        f->Countcode()->setFocus();
        f->Countcode()->selectAll();
        QTest::keyClicks(f->Countcode(), QString::number(c.Saisie));
        ASSERT_TRUE(Sauver(f));
        EXPECT_EQ(Compteur(QStringLiteral("BL#####")), c.Compteur) << c.Saisie;
    }
}

TEST_F(PagesCatBailTest, RenumberingSavesFirstAsksAndRewritesTheContractsNumbers) {
    // Each case starts from the numbers the previous one left. Refusing changes nothing.
    // Uniformiser rewrites only X12, keeping its 12 as BL00012. Renumeroter then numbers from 1 in
    // the order of the existing numbers: 3, 7 and 12 become 1, 2 and 3, so contract C comes first
    // although its date is the latest.
    struct {
        bool Renumeroter;
        TPromptResult Reponse;
        const char *Numeros;
    } const cas[] = {{true, TPromptResult::No, "BL00007,X12,BL00003"},
                     {false, TPromptResult::Yes, "BL00007,BL00012,BL00003"},
                     {true, TPromptResult::Yes, "BL00002,BL00003,BL00001"}};
    for (const auto &c : cas) {
        TfrKvFicheCatBail *f = Bail(G(CatBailEssai));
        ASSERT_TRUE(f);
        // Leaves an unsaved change on the page, which makes it possible to see that the save
        // happens even when the answer is No.
        Taper(f->Categorie()->lineEdit(), QStringLiteral("engins de chantier"));
        TScriptedPrompts prompts({c.Reponse});
        EXPECT_EQ(c.Renumeroter ? f->Renumeroter() : f->Uniformiser(), c.Reponse == TPromptResult::Yes);
        // Fatal on purpose, since the next check reads the first question.
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  "Vous êtes sur le point de modifier l'ensemble des numéros de baux pour "
                  "cette catégorie\rConfirmer svp");
        EXPECT_EQ(Valeur(QStringLiteral("SELECT categorie FROM catbail WHERE id = '%1'").arg(CatBailEssai)),
                  QStringLiteral("ENGINS DE CHANTIER"))
            << "saved before the question";
        EXPECT_EQ(Numeros(), QLatin1String(c.Numeros));
    }
    // The highest number handed out is now 3; a lower counter would let the next contract receive
    // a number already in use.
    EXPECT_GE(Compteur(QStringLiteral("BL#####")), 3);

    // A new category whose save is refused runs nothing.
    TfrKvFicheCatBail *f = Bail(TGUID());
    ASSERT_TRUE(f);
    f->SetModifiedByUser(true); // a change, but no name: the save is refused
    TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::OK});
    EXPECT_FALSE(f->Renumeroter());
    // The refused save may raise a message of its own, so prompts are allowed here. Only the
    // renumbering question is excluded, recognised by its first 20 characters.
    for (const TPromptRequest &r : prompts.Asked())
        EXPECT_NE(r.Text.left(20), QStringLiteral("Vous êtes sur le poi"));
    EXPECT_EQ(Numeros(), QStringLiteral("BL00002,BL00003,BL00001"));
}

TEST_F(PagesCatBailTest, ClearingTheRentArticleWritesNullAndBothRentListsOfferKind22) {
    TfrKvFicheCatBail *f = Bail(G(CatBailEssai));
    ASSERT_TRUE(f);
    // The field is named and given a nil id, which is the page's way of clearing a link; as with
    // the shortcut's model, the column must end up NULL.
    f->Choisir("codeartloc_id", TGUID());
    EXPECT_TRUE(f->ModifiedByUser());
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT codeartloc_id FROM catbail WHERE id = '%1'").arg(CatBailEssai)),
              QStringLiteral("<null>"));
    // Both pickers must leave out 'AVOIRS LOC', which is of kind 32, and sort by name: 'LOYERS'
    // was inserted first but comes second.
    for (Tkv7ComboGrid *c : {f->Catfactlocation(), f->CatFactChargeLoc()}) {
        c->PrepareGrid();
        TKv7PgSqlGridView *v = c->View();
        const TGridColumn *col = ColonneDeChamp(v, "CATEGORIE");
        ASSERT_TRUE(col);
        QStringList l;
        for (int r = 0; r < v->DataController()->RecordCount(); ++r)
            l << v->DataController()->Value(r, col->Index()).toString();
        EXPECT_EQ(l, QStringList({"CHARGES LOC", "LOYERS"})) << c->objectName().toStdString();
    }
}

} // namespace
