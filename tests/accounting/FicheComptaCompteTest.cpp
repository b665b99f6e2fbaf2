// The chart of accounts page over a real dossier, offscreen, made as the settings window makes
// it: the checks of a record before it is written, the tree (prefix order, orphans, expanded
// branches kept, nodes updated in place or moved), new accounts and sub-accounts, leaving a
// record (saved first, dropped when untouched, the focus kept when the save fails) and the
// nature shown as words.

#include "accounting/FicheComptaCompte.h"

#include "data/KvPgSql.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/editors/Editors.h"
#include "platform/popup/TreeListSearch.h"
#include "platform/prompts/Prompts.h"
#include "tests/accounting/ComptaFixture.h"
#include "tests/support/Fakes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Drives a live account page against a real database and compares the row in comptacomptes, the
// page's record with its editors, and the node in the tree. Page builds the page through the
// settings factory. Taper and Champ change the record by keyboard or directly, SauverFiche or
// FocaliserNoeud sends it to the database, and Valeur and ParentDans read the outcome back.
// Messages land in the scripted prompts, where DerniereErreur finds them. The tests count on the
// six accounts inserted by SetUp, and rows a page must show from the start are inserted before
// Page is called.
class FicheComptaCompte : public ComptaDossierTest {
protected:
    void SetUp() override {
        ComptaDossierTest::SetUp();
        // The base SetUp may have skipped or failed the test, and gtest does not stop a derived
        // SetUp for that, so the insert must not run without a usable dossier.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Three roots (40, 41, 51) with one child apiece. 512 is the one inactive account, and
        // later tests use it to tell an account's own state from its parent's. Adding a row here
        // changes the expected count of 6 and the expected four roots.
        db->ExecuteDirect(QStringLiteral(
            "INSERT INTO comptacomptes (cpnumero, libcompte, classe, nature, parentcp, actif) VALUES"
            " ('40', 'Fournisseurs', 4, 'T', NULL, true), ('401', 'Fournisseurs de stocks', 4, 'T', '40', "
            "true),"
            " ('41', 'Clients', 4, 'T', NULL, true), ('411', 'Clients ordinaires', 4, 'T', '41', true),"
            " ('51', 'Banques', 5, 'A', NULL, true), ('512', 'Banques comptes courants', 5, 'A', '51', "
            "false);"));
    }
    // The hosts go first, taking their pages with them, while the dossier the pages read from is
    // still up. The base class closes it last.
    void TearDown() override {
        for (QWidget *w : hotes)
            delete w;
        QCoreApplication::processEvents();
        ComptaDossierTest::TearDown();
    }

    // Returns nullptr when the factory gives no page or one of another type, so callers assert on
    // the result. With the default AId no account is asked for and the page picks its own first
    // focus.
    TFrKvFicheComptaCompte *Page(const TGUID &AId = TGUID()) {
        auto *hote = new QWidget;
        // Recorded before the page is made, so that TearDown frees the host even when the cast
        // below fails.
        hotes.append(hote);
        auto *f = dynamic_cast<TFrKvFicheComptaCompte *>(
            SettingsDialogInfos().execute(hote, TSD_COMPTACOMPTES, 0, AId));
        if (f) {
            // The layout makes the page a child of the host and gives it a real size, which the
            // test that clicks in the tree needs. The host stays hidden until a test shows it.
            auto *l = new QVBoxLayout(hote);
            l->addWidget(f);
            hote->resize(1000, 600);
        }
        return f;
    }
    // Reads the first column of the first row as text, so counts are compared with strings such as
    // "6". A missing row and a NULL value give different markers, which keeps a test from taking
    // an unsaved account for an empty column.
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(db.get(), ASql);
        q->Execute();
        return q->Eof()         ? QStringLiteral("<aucune>")
               : q->AsIsNull(0) ? QStringLiteral("<null>")
                                : q->AsString(0);
    }
    // Gives direct access to a field of the page's record, past the editors. That allows values an
    // editor would not accept, but a test that changes an existing record this way also calls
    // SetModifiedByUser itself.
    static TField *Champ(TFrKvFicheComptaCompte *f, const char *ANom) {
        return f->Compte().FieldByName(QLatin1String(ANom));
    }
    // Types into an editor as the user does.
    static void Taper(QLineEdit *e, const QString &t) {
        e->setFocus();
        e->selectAll();
        // Clearing by key rather than by code raises the edit signals of a real user. It also
        // makes an empty t meaningful: the editor is left blank, since keyClicks then sends
        // nothing.
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, t);
    }
    // The parent number of a node in the tree, "" at the root.
    static QString ParentDans(TFrKvFicheComptaCompte *f, const char *ANumero) {
        TKvTreeNode *n = f->Noeud(QLatin1String(ANumero));
        // An account that is not in the tree must not read as a root, whose parent is the empty
        // string.
        if (!n)
            return QStringLiteral("<absent>");
        return n->parent() ? n->parent()->text(TFrKvFicheComptaCompte::ColNumero) : QString();
    }
    // Prompts pile up over the whole test and are not cleared between steps, so this is the latest
    // message even if the last action raised none. Tests pair it with flgError or a prompt count
    // when that matters.
    QString DerniereErreur() const {
        return prompts.Asked().isEmpty() ? QString() : prompts.Asked().last().Text;
    }

    TScriptedPrompts prompts;
    TErreursEnregistrees erreurs;
    // QPointer turns null when a host is destroyed elsewhere, and deleting null does nothing, so
    // TearDown cannot free one twice. The last entry belongs to the latest page.
    QList<QPointer<QWidget>> hotes;
};

TEST_F(FicheComptaCompte, ARecordIsCheckedBeforeItIsWritten) {
    struct Cas {
        const char *numero, *libelle, *nature, *parent;
        const char *erreur; // nullptr: saved
        const char *stocke; // saved: "number/class/parent"
    };
    // Each refused row breaks one rule and satisfies those checked before it: "40A1" has a valid
    // length but a letter, "41" is shorter than 4011 but no prefix of it, "4011" is a prefix of
    // itself but not shorter, and "409" is a proper prefix that is missing from the chart. The
    // saved rows stay in the database for the cases after them.
    const Cas cas[] = {
        {"7", "Produits", "R", "", "Le numéro de compte doit comporter de 2 à 20 chiffres.", nullptr},
        {"123456789012345678901", "Trop long", "A", "",
         "Le numéro de compte doit comporter de 2 à 20 chiffres.", nullptr},
        {"40A1", "Lettre", "T", "", "Le numéro de compte doit contenir uniquement des chiffres.", nullptr},
        {"4011", "   ", "T", "", "Le libellé du compte est obligatoire.", nullptr},
        {"4011", "Locaux", nullptr, "", "Choisissez la nature du compte (A, P, C, R ou T).", nullptr},
        {"4011", "Locaux", "T", "41", "Le compte parent doit être un préfixe plus court du numéro de compte.",
         nullptr},
        {"4011", "Locaux", "T", "4011",
         "Le compte parent doit être un préfixe plus court du numéro de compte.", nullptr},
        {"4099", "Absent", "T", "409", "Le compte parent doit exister dans le plan comptable.", nullptr},
        // The longest existing prefix becomes the parent; the number is trimmed.
        {" 4011 ", " Locaux ", "T", "", nullptr, "4011/4/401"},
        {"90", "Hors bilan", "A", "", nullptr, "90/9/<null>"},
        {"5120", "BNA", "A", "51", nullptr, "5120/5/51"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.numero);
        // A fresh page for each case, because a refused save leaves its new record open on the old
        // one.
        TFrKvFicheComptaCompte *f = Page();
        ASSERT_NE(f, nullptr);
        // Read again for each case, as the accounts saved by earlier cases raise the count.
        const QString avant = Valeur(QStringLiteral("SELECT count(*) FROM comptacomptes"));
        f->btNouveauClick();
        EXPECT_EQ(f->Compte().State(), dsInsert);
        Taper(f->Numero(), QString::fromUtf8(c.numero));
        // The editor takes 20 characters; a longer number can only come from elsewhere.
        Champ(f, "cpnumero")->SetAsString(QString::fromUtf8(c.numero));
        Champ(f, "libcompte")->SetAsString(QString::fromUtf8(c.libelle));
        // A null nature leaves the field as the new record set it, which is how the missing choice
        // is tested.
        if (c.nature)
            Champ(f, "nature")->SetAsString(QString::fromUtf8(c.nature));
        // An empty parent asks the page to find one. For 4011 both 40 and 401 are prefixes, and
        // 401 wins as the longer; for 90 there is none, so the column stays NULL.
        Champ(f, "parentcp")->SetAsString(QString::fromUtf8(c.parent));
        // Cleared by hand so that the value read below can only come from this save.
        f->InfoParams()->flgError = false;
        f->SauverFiche();
        if (c.erreur) {
            EXPECT_TRUE(f->InfoParams()->flgError);
            EXPECT_EQ(DerniereErreur(), QString::fromUtf8(c.erreur));
            EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptacomptes")), avant);
            EXPECT_EQ(f->Compte().State(), dsInsert); // the input stays
        } else {
            EXPECT_FALSE(f->InfoParams()->flgError) << DerniereErreur().toStdString();
            // The first part of "4011/4/401" is the trimmed number, so the lookup also proves that
            // the spaces typed around it were not stored.
            const QString numero = QString::fromUtf8(c.stocke).section(QLatin1Char('/'), 0, 0);
            // concat_ws skips NULL arguments, so without coalesce a root account would give "90/9"
            // and lose its third part. The test never sets the class: it comes out as the first
            // digit of the number, 9 for 90 and 5 for 5120.
            EXPECT_EQ(
                Valeur(QStringLiteral("SELECT concat_ws('/', cpnumero, classe, coalesce(parentcp, '<null>')) "
                                      "FROM comptacomptes WHERE cpnumero = '%1'")
                           .arg(numero)),
                QString::fromUtf8(c.stocke));
            // The tree shows the saved account, focused, and the page its record, read-only number.
            EXPECT_EQ(f->NumeroSelectionne(), numero);
            EXPECT_EQ(Champ(f, "cpnumero")->AsString(), numero);
            EXPECT_TRUE(f->Numero()->isReadOnly());
            // The comparison yields NULL, read back as "<null>", if the user column was left
            // empty, so this checks both that it is filled and that it holds the current user.
            EXPECT_EQ(Valeur(QStringLiteral("SELECT (iduser_id = public.get_current_user_id())::text FROM "
                                            "comptacomptes WHERE cpnumero = '%1'")
                                 .arg(numero)),
                      QStringLiteral("true"));
        }
    }
    // Entered as " Locaux ", so the label is trimmed as well as the number.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT libcompte FROM comptacomptes WHERE cpnumero = '4011'")),
              QStringLiteral("Locaux"));
}

TEST_F(FicheComptaCompte, BlankDocumentationIsStoredAsNullAndTheServerRefusesADuplicateNumber) {
    TFrKvFicheComptaCompte *f = Page();
    ASSERT_NE(f, nullptr);
    f->btNouveauClick();
    Taper(f->Numero(), QStringLiteral("4012"));
    Taper(f->Libelle(), QStringLiteral("Étrangers"));
    Champ(f, "nature")->SetAsString(QStringLiteral("T"));
    // Spaces alone count as no documentation. The same rule is checked on a new record here and on
    // an existing one below, where it must also wipe the earlier text.
    Champ(f, "documentation")->SetAsString(QStringLiteral("    "));
    f->SauverFiche();
    ASSERT_FALSE(f->InfoParams()->flgError) << DerniereErreur().toStdString();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT documentation FROM comptacomptes WHERE cpnumero = '4012'")),
              QStringLiteral("<null>"));
    // A saved record has to be put back in edit state before its fields are written. The change
    // flag is then set by hand because the field is written without going through an editor.
    f->Compte().Edit();
    Champ(f, "documentation")->SetAsString(QStringLiteral("Fournisseurs hors Algérie"));
    f->SetModifiedByUser(true);
    f->SauverFiche();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT documentation FROM comptacomptes WHERE cpnumero = '4012'")),
              QStringLiteral("Fournisseurs hors Algérie"));
    f->Compte().Edit();
    Champ(f, "documentation")->SetAsString(QStringLiteral("   "));
    f->SetModifiedByUser(true);
    f->SauverFiche();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT documentation FROM comptacomptes WHERE cpnumero = '4012'")),
              QStringLiteral("<null>"));

    // A number already in the chart: the server's refusal is shown and the input kept.
    f->btNouveauClick();
    Taper(f->Numero(), QStringLiteral("401"));
    Taper(f->Libelle(), QStringLiteral("Doublon"));
    Champ(f, "nature")->SetAsString(QStringLiteral("T"));
    f->SauverFiche();
    // 401 passes the page's own checks: it is all digits, has a label and a nature, and 40 can be
    // its parent. The refusal therefore comes from the unique constraint, whose name the message
    // must carry.
    EXPECT_TRUE(f->InfoParams()->flgError);
    EXPECT_TRUE(DerniereErreur().contains(QStringLiteral("comptacomptes_cpnumero_uk")))
        << DerniereErreur().toStdString();
    // After a server refusal the input may sit in a record still being inserted or among the
    // pending changes. Either one counts as kept.
    EXPECT_GT(f->Compte().ChangeCount() + (f->Compte().State() == dsInsert ? 1 : 0), 0);
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptacomptes WHERE cpnumero = '401'")), "1");
}

TEST_F(FicheComptaCompte, TheTreeIsAPrefixTreeWithOrphansAtTheRoot) {
    // Rows a former version wrote without the parent key: a parent missing from the chart.
    ExecAdmin(
        QStringLiteral("ALTER TABLE comptacomptes DROP CONSTRAINT comptacomptes_parentcp_fkey;"
                       "INSERT INTO comptacomptes (cpnumero, libcompte, nature, parentcp) VALUES"
                       " ('4111', 'Clients particuliers', 'T', '411'), ('4457', 'TVA collectée', 'T', '445'),"
                       " ('40111', 'Fournisseur Atlas', 'T', '4011'), ('4011', 'Locaux', 'T', '401');"));
    // Opened after the rows are in place, since the tree is built from what the table holds at
    // that moment.
    TFrKvFicheComptaCompte *f = Page();
    ASSERT_NE(f, nullptr);
    struct Cas {
        const char *numero, *parent;
    };
    // The expected parents hold whatever the insertion order: 40111 was listed before 4011 and
    // still hangs under it. 4457 names 445, which is not in the chart, so it goes to the root
    // instead of vanishing.
    for (const Cas &c : {Cas{"40", ""}, Cas{"401", "40"}, Cas{"4011", "401"}, Cas{"40111", "4011"},
                         Cas{"4111", "411"}, Cas{"4457", ""}, Cas{"512", "51"}})
        EXPECT_EQ(ParentDans(f, c.numero), QString::fromUtf8(c.parent)) << c.numero;
    // The roots are 40, 41, 51 and the orphan 4457.
    EXPECT_EQ(f->Arbre()->RootCount(), 4);
    EXPECT_EQ(f->Arbre()->Root(0)->text(0), QStringLiteral("40"));
    // Columns: the stored letter, "Inactif" for an inactive account, the key in braces.
    TKvTreeNode *n512 = f->Noeud(QStringLiteral("512"));
    EXPECT_EQ(n512->text(TFrKvFicheComptaCompte::ColNature), QStringLiteral("A"));
    EXPECT_EQ(n512->text(TFrKvFicheComptaCompte::ColEtat), QStringLiteral("Inactif"));
    EXPECT_EQ(f->Noeud(QStringLiteral("51"))->text(TFrKvFicheComptaCompte::ColEtat), QString());
    // The key column holds the id as a GUID in capitals between braces, while PostgreSQL prints a
    // uuid in lower case without them, hence upper and the two added characters.
    EXPECT_EQ(n512->text(TFrKvFicheComptaCompte::ColId),
              QLatin1Char('{') +
                  Valeur(QStringLiteral("SELECT upper(id::text) FROM comptacomptes WHERE cpnumero = '512'")) +
                  QLatin1Char('}'));
    EXPECT_TRUE(f->Arbre()->isColumnHidden(TFrKvFicheComptaCompte::ColId));
    // The first account is focused and shown.
    EXPECT_EQ(f->NumeroSelectionne(), QStringLiteral("40"));
    EXPECT_EQ(Champ(f, "libcompte")->AsString(), QStringLiteral("Fournisseurs"));
    // A page opened on an account focuses it.
    TFrKvFicheComptaCompte *g =
        Page(G(Valeur(QStringLiteral("SELECT id FROM comptacomptes WHERE cpnumero = '4457'"))
                   .toLatin1()
                   .constData()));
    EXPECT_EQ(g->NumeroSelectionne(), QStringLiteral("4457"));
    EXPECT_EQ(Champ(g, "libcompte")->AsString(), QStringLiteral("TVA collectée"));
    // The search panel filters by number or label.
    f->Recherche()->SetTexte(QStringLiteral("atlas"));
    // "atlas" matches the label "Fournisseur Atlas" whatever the case. Its parent 4011 has to be
    // expanded too, or the match would remain out of sight inside a closed branch.
    EXPECT_FALSE(f->Noeud(QStringLiteral("40111"))->isHidden());
    EXPECT_TRUE(f->Noeud(QStringLiteral("4011"))->isExpanded());
    EXPECT_TRUE(f->Noeud(QStringLiteral("512"))->isHidden());
    EXPECT_EQ(f->Recherche()->Edit()->placeholderText(),
              QStringLiteral("Rechercher un numéro ou un libellé…"));
}

TEST_F(FicheComptaCompte, ASubAccountStartsFromItsParent) {
    TFrKvFicheComptaCompte *f = Page();
    ASSERT_NE(f, nullptr);
    // 512 is chosen because it is inactive: the sub-account takes its number and nature but must
    // start active all the same.
    ASSERT_TRUE(f->FocaliserNoeud(f->Noeud(QStringLiteral("512"))));
    f->btSousCompteClick();
    EXPECT_EQ(f->Compte().State(), dsInsert);
    EXPECT_EQ(Champ(f, "cpnumero")->AsString(), QStringLiteral("512"));
    EXPECT_EQ(Champ(f, "parentcp")->AsString(), QStringLiteral("512"));
    EXPECT_EQ(Champ(f, "nature")->AsString(), QStringLiteral("A"));
    EXPECT_TRUE(Champ(f, "actif")->AsBoolean());
    EXPECT_FALSE(Champ(f, "estlettrable")->AsBoolean());
    EXPECT_FALSE(f->Numero()->isReadOnly());
    // Values filled in by the page do not count as the user's changes, so a sub-account nobody has
    // touched is not seen as modified.
    EXPECT_FALSE(f->ModifiedByUser());
    // Position 3 is the end of "512", so the next digits typed extend the parent's number.
    EXPECT_EQ(f->Numero()->cursorPosition(), 3);
    EXPECT_EQ(f->Nature()->currentText(), QStringLiteral("A - Actif"));

    // The number left as the parent's is refused; with its digits it is saved under 512.
    Taper(f->Libelle(), QStringLiteral("BNA"));
    f->SauverFiche();
    EXPECT_EQ(DerniereErreur(),
              QStringLiteral("Le compte parent doit être un préfixe plus court du numéro de compte."));
    // Typed with keyClicks and not Taper, which would erase the prefix: "512" followed by "1"
    // gives 5121, now longer than its parent.
    QTest::keyClicks(f->Numero(), QStringLiteral("1"));
    f->SauverFiche();
    // The flag is not reset by hand between the two saves, so the error of the refused one must
    // not linger after the successful one.
    ASSERT_FALSE(f->InfoParams()->flgError) << DerniereErreur().toStdString();
    EXPECT_EQ(ParentDans(f, "5121"), QStringLiteral("512"));
    EXPECT_EQ(f->NumeroSelectionne(), QStringLiteral("5121"));
    // Joining with || gives NULL if either side is NULL, so one comparison covers both columns.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT nature || parentcp FROM comptacomptes WHERE cpnumero = '5121'")),
              QStringLiteral("A512"));

    // Without a focused node a sub-account is a root account.
    f->Arbre()->SetFocusedNode(nullptr);
    f->btSousCompteClick();
    // With no parent to copy from, the number and the nature stay NULL rather than becoming empty
    // strings.
    EXPECT_TRUE(Champ(f, "cpnumero")->IsNull());
    EXPECT_TRUE(Champ(f, "nature")->IsNull());
}

TEST_F(FicheComptaCompte, LeavingARecordSavesItDropsItWhenUntouchedAndKeepsTheFocusOnFailure) {
    TFrKvFicheComptaCompte *f = Page();
    ASSERT_NE(f, nullptr);
    // Taken once the page is open, so that the building of the tree at opening is not counted.
    const int reconstructions = f->Reconstructions();
    // An untouched new record goes without a word.
    f->btNouveauClick();
    ASSERT_TRUE(f->FocaliserNoeud(f->Noeud(QStringLiteral("401"))));
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_EQ(Champ(f, "cpnumero")->AsString(), QStringLiteral("401"));
    EXPECT_TRUE(f->Numero()->isReadOnly());
    // Still the six accounts of SetUp: the abandoned record never reached the table.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptacomptes")), "6");

    // A failed save keeps the focus and the input, whether by code, click or key.
    Taper(f->Libelle(), QString());
    EXPECT_FALSE(f->FocaliserNoeud(f->Noeud(QStringLiteral("411"))));
    EXPECT_EQ(DerniereErreur(), QStringLiteral("Le libellé du compte est obligatoire."));
    // Mouse clicks go to a position in the viewport, so the tree must be shown and laid out first.
    hotes.last()->show();
    QTreeWidget *arbre = f->Arbre();
    // An item inside a closed branch has no rectangle to click, and 411 lies under 41.
    f->Arbre()->expandAll();
    const QRect r = arbre->visualItemRect(f->Noeud(QStringLiteral("411")));
    QTest::mouseClick(arbre->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(f->NumeroSelectionne(), QStringLiteral("401"));
    arbre->setFocus();
    QTest::keyClick(arbre, Qt::Key_Down);
    EXPECT_EQ(f->NumeroSelectionne(), QStringLiteral("401"));
    // One message for each refused move: by code, by click and by the Down key. A fourth would
    // mean that one move tried to save twice.
    EXPECT_EQ(prompts.Asked().size(), 3);

    // Mended, the label is saved as the focus leaves, and the node changes in place.
    Taper(f->Libelle(), QStringLiteral("Fournisseurs de biens"));
    // The rectangle computed earlier still fits, because the refused moves neither rebuilt nor
    // folded the tree.
    QTest::mouseClick(arbre->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(f->NumeroSelectionne(), QStringLiteral("411"));
    EXPECT_EQ(Champ(f, "cpnumero")->AsString(), QStringLiteral("411"));
    EXPECT_EQ(f->Noeud(QStringLiteral("401"))->text(1), QStringLiteral("Fournisseurs de biens"));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT libcompte FROM comptacomptes WHERE cpnumero = '401'")),
              QStringLiteral("Fournisseurs de biens"));
    // Only the label changed, not the number or the parent, so the place in the tree is the same
    // and neither an immediate nor a delayed rebuild is due.
    EXPECT_EQ(f->Reconstructions(), reconstructions);
    EXPECT_FALSE(f->TimerArbre()->isActive());
}

TEST_F(FicheComptaCompte, AParentChangeMovesTheNodeAndTheBranchesStayExpanded) {
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO comptacomptes (cpnumero, libcompte, nature, parentcp) VALUES"
                       " ('4011', 'Locaux', 'T', '401')"));
    TFrKvFicheComptaCompte *f = Page();
    ASSERT_NE(f, nullptr);
    // Everything is folded first so that 41 and 51 are known to be the branches opened on purpose.
    // Their state has to survive the rebuilds below.
    f->btReplierClick();
    f->Noeud(QStringLiteral("41"))->setExpanded(true);
    f->Noeud(QStringLiteral("51"))->setExpanded(true);
    ASSERT_TRUE(f->FocaliserNoeud(f->Noeud(QStringLiteral("4011"))));

    // An explicit save rebuilds at once.
    Taper(f->Parent(), QStringLiteral("40"));
    f->SauverFiche();
    ASSERT_FALSE(f->InfoParams()->flgError) << DerniereErreur().toStdString();
    EXPECT_EQ(ParentDans(f, "4011"), QStringLiteral("40"));
    EXPECT_EQ(f->NumeroSelectionne(), QStringLiteral("4011"));
    EXPECT_TRUE(f->Noeud(QStringLiteral("41"))->isExpanded());
    EXPECT_TRUE(f->Noeud(QStringLiteral("51"))->isExpanded());
    // 4011 was the only child of 401, so nothing is left there to expand.
    EXPECT_FALSE(f->Noeud(QStringLiteral("401"))->isExpanded());

    // Leaving the record by the tree rebuilds 1 ms later, on the account clicked.
    const int avant = f->Reconstructions();
    Taper(f->Parent(), QStringLiteral("401"));
    ASSERT_TRUE(f->FocaliserNoeud(f->Noeud(QStringLiteral("512"))));
    // The save is done but the tree is not yet rebuilt: until the timer fires, the counter is
    // unchanged and 4011 still shows under 40, though its record now says 401.
    EXPECT_TRUE(f->TimerArbre()->isActive());
    EXPECT_EQ(f->TimerArbre()->interval(), 1);
    EXPECT_EQ(f->Reconstructions(), avant);
    EXPECT_EQ(ParentDans(f, "4011"), QStringLiteral("40"));
    EXPECT_EQ(Champ(f, "cpnumero")->AsString(), QStringLiteral("512"));
    // The slot is called directly, so the outcome does not hang on the event loop reaching the
    // timer in time.
    f->TimerArbreTimer();
    EXPECT_EQ(f->Reconstructions(), avant + 1);
    EXPECT_EQ(ParentDans(f, "4011"), QStringLiteral("401"));
    // The rebuild restores the focus to the account the user went to, not to the one that was just
    // saved.
    EXPECT_EQ(f->NumeroSelectionne(), QStringLiteral("512"));
    EXPECT_TRUE(f->Noeud(QStringLiteral("41"))->isExpanded());

    // A new account saved by a focus move: rebuilt later, focus on the account clicked.
    f->btNouveauClick();
    Taper(f->Numero(), QStringLiteral("4112"));
    Taper(f->Libelle(), QStringLiteral("Clients entreprises"));
    f->Nature()->setFocus();
    f->Nature()->setCurrentIndex(4);
    // Setting the index by code does not emit activated, which Qt reserves for a user's choice, so
    // the signal is sent by hand. Index 4 is "T - Tiers", the fifth entry after A, P, C and R.
    emit f->Nature()->activated(4);
    ASSERT_TRUE(f->FocaliserNoeud(f->Noeud(QStringLiteral("40"))));
    ASSERT_TRUE(f->TimerArbre()->isActive());
    f->TimerArbreTimer();
    // No parent was typed: 411 is the longest prefix of 4112 in the chart and is filled in by the
    // save.
    EXPECT_EQ(ParentDans(f, "4112"), QStringLiteral("411"));
    EXPECT_EQ(f->NumeroSelectionne(), QStringLiteral("40"));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT nature FROM comptacomptes WHERE cpnumero = '4112'")),
              QStringLiteral("T"));
}

TEST_F(FicheComptaCompte, TheNatureShowsAsWordsAndOnlyTheListIsTaken) {
    TFrKvFicheComptaCompte *f = Page();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->FocaliserNoeud(f->Noeud(QStringLiteral("411"))));
    TField *nature = Champ(f, "nature");
    EXPECT_EQ(nature->Text(), QStringLiteral("T - Tiers"));
    EXPECT_EQ(nature->DisplayText(), QStringLiteral("T - Tiers"));
    EXPECT_EQ(f->Nature()->currentText(), QStringLiteral("T - Tiers"));
    // The field's text can be changed only while the record is in edit state.
    f->Compte().Edit();
    struct Cas {
        const char *texte, *lettre;
    };
    // T comes last on purpose: the refused texts below must leave that letter in the field.
    for (const Cas &c : {Cas{"A - Actif", "A"}, Cas{"P - Passif", "P"}, Cas{"C - Charges", "C"},
                         Cas{"R - Produits", "R"}, Cas{"T - Tiers", "T"}}) {
        nature->SetText(QString::fromUtf8(c.texte));
        EXPECT_EQ(nature->AsString(), QString::fromUtf8(c.lettre));
        EXPECT_EQ(nature->Text(), QString::fromUtf8(c.texte));
    }
    // The text must match an entry of the list exactly. The bare letter, an empty text and the
    // right words in lower case are refused like an unknown nature.
    for (const char *texte : {"X - Autre", "T", "", "t - tiers"}) {
        try {
            nature->SetText(QString::fromUtf8(texte));
            // Reached only if SetText raised nothing. The failure is recorded without ending the
            // loop, so the other texts are still tried.
            ADD_FAILURE() << texte;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Choisissez une nature dans la liste.")) << texte;
        }
        EXPECT_EQ(nature->AsString(), QStringLiteral("T"));
    }
    // A stored code outside the list shows as it is.
    nature->SetAsString(QStringLiteral("X"));
    EXPECT_EQ(nature->Text(), QStringLiteral("X"));
    // Choosing in the list stores the letter.
    f->Nature()->setCurrentIndex(2);
    emit f->Nature()->activated(2);
    EXPECT_EQ(nature->AsString(), QStringLiteral("C"));
    // A choice in the list counts as the user's change, unlike values filled in by the page.
    EXPECT_TRUE(f->ModifiedByUser());
}

} // namespace
