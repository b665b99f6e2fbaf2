// The two editing grids over a real dossier, offscreen: articles typed in the grid and written in
// one transaction (only the typed rows, their rules of NULLs, trimming and VAT links, the check
// before saving, a refused batch), and the opening balances of third parties per account
// category (one row per account, a typed or cleared balance, the save before a filter change,
// a refused batch, the windows of each family, the rights of the group).

#include "maintenance/EditClients.h"
#include "maintenance/ListeEditArticle.h"

#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/maintenance/ImpressionQString.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"
#include "tests/support/PgFixtureSql.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

#include <iostream>

namespace {

// Every test starts from these rows, so the figures expected below come from here. Client ZC-C1
// has an opening document of 250 in exercise 2026 and a final balance of 100 in 2025; article
// ZB-A1 buys at 19 and sells at 9, each rate with its link. The TRUNCATE comes first so that the
// fixed ids can be inserted again for each test. SetUp replaces each occurrence of the text
// current_user, so that word must not be used here for anything else.
const char *const SqlGrillesEssai =
    "SET client_min_messages = warning;"
    "TRUNCATE listfacture, facture, mvtstockart, stockactuel, stock_ledger, comptemvt, soldeactuel, client, "
    "article, catarticle, souscatarticle, artdepot, cattva, catfacture, catcomptecli, catclient, "
    "periodeclotures, "
    "usergroups, utilisateurs, catstock, magazin, saveparamfenetres CASCADE;"
    "INSERT INTO utilisateurs (id, username, nom) VALUES ('0190bbbb-0000-7000-8001-000000000001', "
    "current_user, "
    "'Moi');"
    "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif, cloture) VALUES"
    " ('0190bbbb-0000-7000-8009-000000000001', 'Exercice 2026', '2026-01-01', '2026-12-31', true, false),"
    " ('0190bbbb-0000-7000-8009-000000000002', 'Exercice 2025', '2025-01-01', '2025-12-31', true, false);"
    // articles: a category, two sub-families, two depots, two VAT categories
    "INSERT INTO catarticle (id, categorie, typex) VALUES ('0190bbbb-0000-7000-8004-000000000001', 'Articles "
    "B', 1);"
    "INSERT INTO souscatarticle (id, codecat_id, nom) VALUES"
    " ('0190bbbb-0000-7000-8006-000000000001', '0190bbbb-0000-7000-8004-000000000001', 'Sous un'),"
    " ('0190bbbb-0000-7000-8006-000000000002', '0190bbbb-0000-7000-8004-000000000001', 'Sous deux');"
    "INSERT INTO artdepot (id, nom) VALUES ('0190bbbb-0000-7000-8007-000000000001', 'Dépôt nord'),"
    " ('0190bbbb-0000-7000-8007-000000000002', 'Dépôt sud');"
    "INSERT INTO cattva (id, categorie, tva) VALUES ('0190bbbb-0000-7000-8008-000000000019', 'TVA 19', 19),"
    " ('0190bbbb-0000-7000-8008-000000000009', 'TVA 9', 9);"
    "INSERT INTO article (id, codearticle, designation, reference, typex, codecat_id, tvaachat, "
    "codetvaachat_id,"
    " tvavente, codetvavente_id, poids, chargefixe, codesouscat_id, codeartdepot_id, inventorie) VALUES"
    " ('0190bbbb-0000-7000-8005-000000000001', 'ZB-A1', 'Art un', 'R1', 1, "
    "'0190bbbb-0000-7000-8004-000000000001',"
    "  19, '0190bbbb-0000-7000-8008-000000000019', 9, '0190bbbb-0000-7000-8008-000000000009', 2.5, true,"
    "  '0190bbbb-0000-7000-8006-000000000001', '0190bbbb-0000-7000-8007-000000000001', 'P'),"
    " ('0190bbbb-0000-7000-8005-000000000002', 'ZB-A2', 'Art deux', 'R2', 1, "
    "'0190bbbb-0000-7000-8004-000000000001',"
    "  19, '0190bbbb-0000-7000-8008-000000000019', 19, '0190bbbb-0000-7000-8008-000000000019', 1, false, "
    "NULL,"
    "  NULL, NULL),"
    " ('0190bbbb-0000-7000-8005-000000000003', 'ZB-A3', 'Art trois', 'R3', 1,"
    "  '0190bbbb-0000-7000-8004-000000000001', 0, NULL, 0, NULL, 0, false, NULL, NULL, NULL);"
    // third parties: three account categories (the third without opening-balance documents),
    // two clients and a supplier, an opening balance and a previous exercise's final balance
    "INSERT INTO catfacture (id, categorie, typex) VALUES ('0190bbbb-0000-7000-8010-000000000001', 'SI un', "
    "12),"
    " ('0190bbbb-0000-7000-8010-000000000002', 'SI deux', 12);"
    "INSERT INTO catcomptecli (id, categorie, catfactinit_id) VALUES"
    " ('0190bbbb-0000-7000-8011-000000000001', 'A compte', '0190bbbb-0000-7000-8010-000000000001'),"
    " ('0190bbbb-0000-7000-8011-000000000002', 'B compte', '0190bbbb-0000-7000-8010-000000000002'),"
    " ('0190bbbb-0000-7000-8011-000000000003', 'C sans solde', NULL);"
    "INSERT INTO catclient (id, categorie, typex) VALUES ('0190bbbb-0000-7000-8002-000000000001', 'Clients "
    "B', 1),"
    " ('0190bbbb-0000-7000-8002-000000000002', 'Fournisseurs B', 2);"
    "INSERT INTO client (id, codeclient, raisonsociale, typex, codecat_id) VALUES"
    " ('0190bbbb-0000-7000-8003-000000000001', 'ZC-C1', 'Client un', 1, "
    "'0190bbbb-0000-7000-8002-000000000001'),"
    " ('0190bbbb-0000-7000-8003-000000000002', 'ZC-C2', 'Client deux', 1, "
    "'0190bbbb-0000-7000-8002-000000000001'),"
    " ('0190bbbb-0000-7000-8003-000000000003', 'ZC-F1', 'Fournisseur un', 2, "
    "'0190bbbb-0000-7000-8002-000000000002');"
    "INSERT INTO facture (typex, codecat_id, codeperiode_id, codecli_id, numfact, ttc) VALUES"
    " (12, '0190bbbb-0000-7000-8010-000000000001', '0190bbbb-0000-7000-8009-000000000001',"
    "  '0190bbbb-0000-7000-8003-000000000001', 'SI00001', 250);"
    "INSERT INTO soldeactuel (codecli_id, codeperiode_id, catcompte_id, solde) VALUES"
    " ('0190bbbb-0000-7000-8003-000000000001', '0190bbbb-0000-7000-8009-000000000002',"
    "  '0190bbbb-0000-7000-8011-000000000001', 100);";

// These ids repeat the ones written in the SQL above and must change with it. The exercise is
// 2026. Accounts A and B each point to a category of opening documents, while account C has none,
// which is what makes a balance typed on C fail.
const char *const PeriodeGrilles = "0190bbbb-0000-7000-8009-000000000001";
const char *const CompteA = "0190bbbb-0000-7000-8011-000000000001";
const char *const CompteB = "0190bbbb-0000-7000-8011-000000000002";
const char *const CompteC = "0190bbbb-0000-7000-8011-000000000003";

TGUID GGrilles(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// Whether a cell holds the value (GUIDs compared whatever their text form).
bool CelluleEgaleGrilles(const QVariant &ACellule, const QString &AValeur) {
    TGUID a, b;
    // Both sides must read as GUIDs to be compared as such, so two spellings of one id are equal.
    // Otherwise the texts are compared exactly: a code such as ZB-A1 falls through to the last
    // line, where case and spaces count.
    if (TryTextToGuid(ACellule.toString(), a) && TryTextToGuid(AValeur, b))
        return a == b;
    return ACellule.toString() == AValeur;
}

// The record of the view whose columns hold the values (-1 when none).
int LigneGrilles(TKv7PgSqlGridView *v, const QString &AColonne, const QString &AValeur,
                 const QString &AColonne2 = {}, const QString &AValeur2 = {}) {
    // The first match wins, so the columns given must single out one record. In the balances grid
    // over several accounts ZC-C1 has one record per account, and the code alone would return
    // whichever comes first; that is why a second column can be given.
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        if (CelluleEgaleGrilles(v->GetValueByColName(AColonne, i), AValeur) &&
            (AColonne2.isEmpty() || CelluleEgaleGrilles(v->GetValueByColName(AColonne2, i), AValeur2)))
            return i;
    // TaperGrilles refuses this -1 with its first assertion, so a row that was not found is
    // reported there and not typed elsewhere.
    return -1;
}

// A value typed in a cell, as its editor writes it (the column is shown first).
void TaperGrilles(TKv7PgSqlGridView *v, int ARecord, const QString &AColonne, const QVariant &AValeur) {
    // An ASSERT leaves only the function it stands in. After a failure here the calling test goes
    // on without the typed value, so the first failure reported is the one to read.
    ASSERT_GE(ARecord, 0);
    TGridColumn *c = v->ColByName(AColonne);
    ASSERT_NE(c, nullptr) << AColonne.toStdString();
    c->SetVisible(true);
    QAbstractItemModel *m = v->Table()->model();
    int col = -1;
    // The model knows its columns by header text only, hence the search by caption. The loop does
    // not stop at a match, so if two shown columns had the same caption the last one would be
    // typed in.
    for (int i = 0; i < m->columnCount(); ++i)
        if (m->headerData(i, Qt::Horizontal).toString() == c->Caption())
            col = i;
    ASSERT_GE(col, 0) << AColonne.toStdString();
    int row = -1;
    // ARecord numbers the records of the data controller, while the model numbers the rows as
    // displayed. The two can differ, so each row is translated back to its record before
    // comparing.
    for (int r = 0; r < m->rowCount(); ++r)
        if (v->DataController()->RowToRecord(r) == ARecord)
            row = r;
    ASSERT_GE(row, 0);
    // Writing through the model with the edit role takes the path of an item editor, so the grid
    // marks the cell as typed. Setting the value directly in the controller would not exercise
    // that path. A model that refuses the edit returns false and fails here.
    ASSERT_TRUE(m->setData(m->index(row, col), AValeur, Qt::EditRole));
}

// The parameters a window of another area would get, with the named fields it was given.
class TParamsGrillesEssai : public TBasekvSqlGridInfoParams {
public:
    // Fields in the order they were set, each as name=value, for instance typeaff=1.
    QStringList Champs;
    void SetChamp(const QString &ANom, const QVariant &AValeur) override {
        Champs << ANom + QLatin1Char('=') + AValeur.toString();
    }
};

// Replaces the two hooks that open other windows by a record of what was asked, so the buttons can
// be tested without those windows existing. The rest of the frame is the real one.
class TFrEditClientsEssai : public TFrKvEditClients {
public:
    using TFrKvEditClients::TFrKvEditClients;
    QStringList Ouverts;

protected:
    void OuvrirFenetre(const QString &AClasse, const QString &, const TFillInfoParamsProc &AIn) override {
        TParamsGrillesEssai p;
        // The exercise is set to 2025 before the caller fills the parameters, whereas the window
        // under test works on 2026. An entry that ends up with 2025 therefore shows that the
        // caller left the exercise alone, and one with 2026 that it set it. Set after AIn, this
        // line would hide the difference.
        p.SetCodePeriode(GGrilles("0190bbbb-0000-7000-8009-000000000002"));
        AIn(p);
        // One line per opening: class, operation type (0 when not set), account ("-" when empty),
        // exercise, then the fields joined by commas. The tests compare these lines whole, so a
        // change of format here changes their expected texts.
        Ouverts << QStringList{AClasse, QString::number(p.TypeOper().value_or(0)),
                               p.CatCompteCli().IsEmpty() ? QStringLiteral("-")
                                                          : GuidToText(p.CatCompteCli()),
                               GuidToText(p.CodePeriode()), p.Champs.join(u',')}
                       .join(u' ');
    }
    void OuvrirFiche(const TGUID &AId) override { Ouverts << QStringLiteral("fiche ") + GuidToText(AId); }
};

// Makes the window build the recording frame instead of its usual one. Soldes relies on this when
// it casts the frame to TFrEditClientsEssai without a check.
class TFoEditClientsEssai : public TFoKvEditClients {
public:
    using TFoKvEditClients::TFoKvEditClients;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrEditClientsEssai>();
    }
};

} // namespace

// Each test opens its windows through Articles, Soldes or SoldesTousComptes, which append them to
// fenetres, types in their grids, then reads the tables back with Lire. TearDown deletes the
// windows still alive and turns a question that no test scripted into a failure.
class EditionGrilles : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function, so it has to be
        // tested here; otherwise the fixture SQL would run without a usable dossier.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Made by the administration connection, for the dossier's user that the tests log in as.
        ExecAdmin(QString::fromUtf8(SqlGrillesEssai)
                      .replace(QStringLiteral("current_user"),
                               QLatin1Char('\'') + VelmorTest::TestUserRole() + QLatin1Char('\'')));
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
        // SET lasts for the session, so it holds for the statements sent later through this
        // connection. It names the same exercise, 2026, as the one Soldes puts in the window's
        // parameters.
        db->ExecuteDirect(QStringLiteral("SET velmor.codeperiode = '%1'").arg(QLatin1String(PeriodeGrilles)));
        // The rights are reset here and again in TearDown, so that one test does not pass its
        // rights on to the next.
        SessionRights::SetNoSession();
    }
    void TearDown() override {
        for (const TPromptRequest &q : prompts.Unexpected())
            ADD_FAILURE() << "unexpected question: " << q.Text.toStdString();
        // Only printed, to help explain a failure. The tests that must end without an error report
        // check the list themselves.
        for (const auto &r : erreurs.Rapports)
            std::cerr << "error report: " << r.Message.toStdString() << "\n";
        // A window already closed or deleted by its test has a null QPointer here, and deleting
        // null does nothing. The windows go before the base TearDown because they work on the
        // dossier.
        for (const QPointer<TFoBase> &w : fenetres)
            delete w.data();
        QCoreApplication::processEvents();
        SessionRights::SetNoSession();
        PgDossierTest::TearDown();
    }
    // Returns the first column of the first row as text. The marker for no row keeps a missing row
    // apart from an empty value; a query made of an aggregate without GROUP BY, such as count(*),
    // always returns one row and so never gives the marker.
    QString Lire(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(db.get(), ASql);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune>") : q->AsString(0);
    }
    // The frame belongs to its window, which stays reachable as fenetres.last() until another one
    // is opened. The returned pointer must not be used after that window is deleted.
    TFrKvListeEditArticle *Articles() {
        TListeEditArticleInfoParams p;
        fenetres << TFoBase::Create<TFoKvListeEditArticle>(nullptr, &p, false,
                                                           InfoParamsClassOf<TListeEditArticleInfoParams>());
        return static_cast<TFrKvListeEditArticle *>(fenetres.last()->GetFrame());
    }
    // ATypeOper chooses the family: 301 lists the clients, 302 the suppliers. The window starts on
    // exercise 2026 with the first account chosen.
    TFrEditClientsEssai *Soldes(int ATypeOper) {
        TEditClientsInfoParams p;
        p.SetTypeOper(ATypeOper);
        p.SetCodePeriode(GGrilles(PeriodeGrilles));
        fenetres << TFoBase::Create<TFoEditClientsEssai>(nullptr, &p, false,
                                                         InfoParamsClassOf<TEditClientsInfoParams>());
        return static_cast<TFrEditClientsEssai *>(fenetres.last()->GetFrame());
    }
    // The balances window on every visible account at once, as when no account is chosen.
    TFrEditClientsEssai *SoldesTousComptes() {
        // The window chooses its first account while opening, so the account can only be emptied
        // afterwards. The reload then lists the third parties once per account; without it the
        // grid would still show account A alone.
        TFrEditClientsEssai *f = Soldes(301);
        f->GetInfoParams()->SetCatCompteCli(TGUID());
        f->Actualiser(TGUID());
        return f;
    }
    // ACatFact is the category of the opening document, not the account: ...8010-...0001 stands
    // for account A and ...0002 for account B. The amounts of the live documents are joined, so a
    // second document added instead of a changed one would read "250,10" and fail a comparison
    // with a single amount.
    QString Solde(const char *AClient, const char *ACatFact) {
        return Lire(
            QStringLiteral("SELECT string_agg(ttc::text, ',' ORDER BY datecreation) FROM facture WHERE "
                           "typex = 12 AND codecli_id = '%1' AND codecat_id = '%2' AND codeperiode_id = "
                           "'%3' AND datesuppression IS NULL")
                .arg(QLatin1String(AClient), QLatin1String(ACatFact), QLatin1String(PeriodeGrilles)));
    }

    TErreursEnregistrees erreurs;
    // A question no test scripted is answered at once (and fails the test) instead of waiting.
    TScriptedPrompts prompts;
    // Guarded pointers, because a window can disappear before TearDown: one test closes its
    // window, another deletes it between two cases.
    QList<QPointer<TFoBase>> fenetres;
};

// Needs no dossier, hence a plain TEST: the columns hang on a controller of their own and only
// their editor kind matters.
TEST(EditionGrillesValeurs, EachColumnWritesItsKindOfValue) {
    TGridDataController dc;
    TGridColumn nombre(&dc), coche(&dc), texte(&dc);
    nombre.SetEditorKind(TGridEditorKind::Calc);
    coche.SetEditorKind(TGridEditorKind::CheckBox);
    texte.SetEditorKind(TGridEditorKind::Text);
    // The editor kind decides the conversion. A number loses its spaces and takes a comma as
    // decimal mark, so " 1 234,5 " gives 1234.5, and a blank gives null rather than 0. A check box
    // never typed gives false, and a text is trimmed.
    const struct {
        TGridColumn *colonne;
        QVariant cellule;
        QVariant attendu;
    } cas[] = {
        {&nombre, QVariant(), QVariant()},
        {&nombre, QStringLiteral("  "), QVariant()},
        {&nombre, QStringLiteral(" 1 234,5 "), 1234.5},
        {&nombre, 7.25, 7.25},
        {&coche, QVariant(), false},
        {&coche, true, true},
        {&texte, QStringLiteral("  Vis M8  "), QStringLiteral("Vis M8")},
        {&texte, QVariant(), QString()},
    };
    for (const auto &c : cas) {
        const QVariant v = ValeurEditArticle(c.colonne, c.cellule);
        // Nullness is compared on its own because it is part of the rule: a blank weight must be
        // stored as NULL, and a 0 in its place would be a different value.
        EXPECT_EQ(v.isNull(), c.attendu.isNull()) << c.cellule.toString().toStdString();
        if (!c.attendu.isNull()) {
            EXPECT_EQ(v, c.attendu) << c.cellule.toString().toStdString();
        }
    }
    // A text that is no number raises an error instead of passing for a blank, which would
    // silently erase the stored value.
    EXPECT_THROW(ValeurEditArticle(&nombre, QStringLiteral("douze")), Exception);
}

TEST_F(EditionGrilles, OnlyTypedArticlesAreWrittenWithTheirRules) {
    TFrKvListeEditArticle *f = Articles();
    TKv7PgSqlGridView *v = f->view();
    EXPECT_EQ(fenetres.last()->windowTitle(), QStringLiteral("Modification des articles"));
    const QString code = QStringLiteral("CODEARTICLE");
    const int a1 = LigneGrilles(v, code, QStringLiteral("ZB-A1"));
    const int a2 = LigneGrilles(v, code, QStringLiteral("ZB-A2"));
    TaperGrilles(v, a1, QStringLiteral("REFERENCE"), QString());
    TaperGrilles(v, a1, QStringLiteral("POIDS"), QString());
    TaperGrilles(v, a1, QStringLiteral("CHARGEFIXE"), false);
    // 17 replaces the stored 19, whereas the 9 typed next equals the stored sale rate. The pair
    // shows that the link depends on whether the rate really changed, not on whether its cell was
    // typed in.
    TaperGrilles(v, a1, QStringLiteral("TVAACHAT"), 17.0);
    TaperGrilles(v, a1, QStringLiteral("TVAVENTE"), 9.0);
    TaperGrilles(v, a1, QStringLiteral("DESIGNATION"), QStringLiteral("  Art un bis  "));
    TaperGrilles(v, a1, QStringLiteral("CODESOUSCAT"), QString());
    TaperGrilles(v, a1, QStringLiteral("CODEARTDEPOT"), QString());
    TaperGrilles(v, a2, QStringLiteral("TVAACHAT"), 19.0);
    // The cell takes the id of the sub-family, not its name, as the lookup column stores it.
    TaperGrilles(v, a2, QStringLiteral("CODESOUSCAT"),
                 QStringLiteral("0190bbbb-0000-7000-8006-000000000002"));
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_TRUE(f->SaisieEnCours());
    EXPECT_EQ(f->LignesModifiees(), (QList<int>{a1, a2}));

    // The save reloads the grid, so a row is focused beforehand to check further down that the
    // focus returns to the same article.
    v->SetFocusedRecordIndex(a1);
    f->btSauveguarderClick();
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_FALSE(f->ModifiedByUser());
    // concat_ws leaves out NULL arguments, which would shift the following values. The columns
    // expected to be NULL are therefore asked with IS NULL, which gives t or f in a fixed place.
    // The last three columns were not typed and must keep their values.
    EXPECT_EQ(
        Lire(
            "SELECT concat_ws('|', reference IS NULL, poids IS NULL, chargefixe, tvaachat, "
            "codetvaachat_id IS NULL, tvavente, codetvavente_id, designation, codesouscat_id IS NULL, "
            "codeartdepot_id IS NULL, inventorie, codearticle, unite IS NULL) FROM article WHERE codearticle "
            "= 'ZB-A1'"),
        QStringLiteral("t|t|f|17|t|9|0190bbbb-0000-7000-8008-000000000009|Art un bis|t|t|P|ZB-A1|t"))
        << "emptied cells store NULL, the changed purchase rate drops its link, the same sale rate keeps it";
    EXPECT_EQ(
        Lire("SELECT concat_ws('|', codetvaachat_id, codesouscat_id, designation) FROM article WHERE "
             "codearticle = 'ZB-A2'"),
        QStringLiteral("0190bbbb-0000-7000-8008-000000000019|0190bbbb-0000-7000-8006-000000000002|Art deux"));
    // The fixture leaves datemodif empty, so an empty one is taken as the sign that no update
    // reached the row.
    EXPECT_EQ(Lire("SELECT count(*) FROM article WHERE codearticle = 'ZB-A3' AND datemodif IS NULL"),
              QStringLiteral("1"))
        << "a row without a typed cell is not written";
    // Reloaded, the same row focused, nothing typed left.
    EXPECT_EQ(v->GetValueByColName(code, v->FocusedRecordIndex()).toString(), QStringLiteral("ZB-A1"));
    EXPECT_TRUE(f->LignesModifiees().isEmpty());
    EXPECT_EQ(v->GetValueByColName(QStringLiteral("DESIGNATION"), v->FocusedRecordIndex()).toString(),
              QStringLiteral("Art un bis"));
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

// The two cases are refused at different points: a code made of spaces is stopped by the check
// before saving, with a warning, and the duplicate code by the dossier, with an error. In both,
// the valid change typed on ZB-A2 must stay unwritten.
TEST_F(EditionGrilles, ARefusedBatchWritesNothingAndKeepsTheInput) {
    const struct {
        const char *nom;
        const char *codeA3; // the code typed on the third article
        TPromptKind genre;
        QString message;
    } cas[] = {
        {"code vide", "  ", TPromptKind::Warning,
         QStringLiteral("Le code et la désignation de l'article sont obligatoires")},
        {"code en double", "ZB-A1", TPromptKind::Error,
         QStringLiteral("Le code article « ZB-A1 » existe déjà.")},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrKvListeEditArticle *f = Articles();
        TKv7PgSqlGridView *v = f->view();
        const QString code = QStringLiteral("CODEARTICLE");
        const int a2 = LigneGrilles(v, code, QStringLiteral("ZB-A2"));
        const int a3 = LigneGrilles(v, code, QStringLiteral("ZB-A3"));
        TaperGrilles(v, a2, QStringLiteral("DESIGNATION"), QStringLiteral("Changée"));
        TaperGrilles(v, a3, code, QString::fromLatin1(c.codeA3));
        v->SetFocusedRecordIndex(a2);
        // The recorder keeps its questions from one case to the next, so the new one is found by
        // its position and not by a fixed index.
        const qsizetype avant = prompts.Asked().size();
        // The answer has to be queued before the click, since the question is asked and answered
        // inside it.
        prompts.Add(TPromptResult::OK);
        f->btSauveguarderClick();
        ASSERT_EQ(prompts.Asked().size(), avant + 1);
        EXPECT_EQ(prompts.Asked()[avant].Kind, c.genre);
        EXPECT_TRUE(prompts.Asked()[avant].Text.startsWith(c.message))
            << prompts.Asked()[avant].Text.toStdString();
        EXPECT_EQ(Lire("SELECT count(*) FROM article WHERE datemodif IS NOT NULL"), QStringLiteral("0"));
        EXPECT_TRUE(f->ModifiedByUser());
        EXPECT_EQ(f->LignesModifiees(), (QList<int>{a2, a3}));
        EXPECT_EQ(v->GetValueByColName(QStringLiteral("DESIGNATION"), a2).toString(),
                  QStringLiteral("Changée"));
        // The focus was put on ZB-A2 before saving, so finding it on ZB-A3 proves that the check
        // moved it.
        if (c.genre == TPromptKind::Warning) {
            EXPECT_EQ(v->FocusedRecordIndex(), a3) << "the row to complete is focused";
        }
        // Valider keeps the window open after a refusal.
        prompts.Add(TPromptResult::OK);
        fenetres.last()->btValiderClick();
        EXPECT_TRUE(f->InfoParams()->flgError);
        // Deleting the window directly sends it no close event, so the typed rows do not raise the
        // save question. takeLast also removes it from the list, leaving the next case its own
        // window.
        delete fenetres.takeLast().data();
    }
    erreurs.Rapports.clear();
}

TEST_F(EditionGrilles, EnregistrerWithNothingTypedOnlyReloadsAndTheCloseQuestionSaves) {
    TFrKvListeEditArticle *f = Articles();
    TKv7PgSqlGridView *v = f->view();
    const QString code = QStringLiteral("CODEARTICLE");
    v->SetFocusedRecordIndex(LigneGrilles(v, code, QStringLiteral("ZB-A2")));
    // Written behind the grid's back: with nothing typed, the new designation can only appear if
    // the button reloads the rows.
    db->ExecuteDirect(
        QStringLiteral("UPDATE article SET designation = 'Vue ailleurs' WHERE codearticle = 'ZB-A2'"));
    f->btSauveguarderClick();
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_EQ(v->GetValueByColName(code, v->FocusedRecordIndex()).toString(), QStringLiteral("ZB-A2"));
    EXPECT_EQ(v->GetValueByColName(QStringLiteral("DESIGNATION"), v->FocusedRecordIndex()).toString(),
              QStringLiteral("Vue ailleurs"));

    // Closing with a typed cell asks; Yes writes it and closes.
    TaperGrilles(v, LigneGrilles(v, code, QStringLiteral("ZB-A3")), QStringLiteral("UNITE"),
                 QStringLiteral(" kg"));
    prompts.Add(TPromptResult::Yes);
    QPointer<TFoBase> w = fenetres.last();
    w->close();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Voulez-vous enregistrer les modifications?"));
    // The unit was typed as " kg" with a leading space; the save asked for on closing trims it
    // like the ordinary one.
    EXPECT_EQ(Lire("SELECT unite FROM article WHERE codearticle = 'ZB-A3'"), QStringLiteral("kg"));
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

TEST_F(EditionGrilles, EachAccountIsARowOfItsOwnAndATypedBalanceGoesToItsAccount) {
    TFrEditClientsEssai *f = SoldesTousComptes();
    TKv7PgSqlGridView *v = f->view();
    const QString code = QStringLiteral("CODECLIENT"), compte = QStringLiteral("CATCOMPTECLI_ID");
    const int c1a = LigneGrilles(v, code, QStringLiteral("ZC-C1"), compte, QLatin1String(CompteA));
    const int c1b = LigneGrilles(v, code, QStringLiteral("ZC-C1"), compte, QLatin1String(CompteB));
    const int c2a = LigneGrilles(v, code, QStringLiteral("ZC-C2"), compte, QLatin1String(CompteA));
    ASSERT_GE(c1a, 0);
    ASSERT_GE(c1b, 0);
    // One third party gives several rows, so the client id cannot identify a row; LIGNE_ID must
    // differ between its accounts.
    EXPECT_NE(v->GetValueByColName(QStringLiteral("LIGNE_ID"), c1a),
              v->GetValueByColName(QStringLiteral("LIGNE_ID"), c1b));
    EXPECT_EQ(LigneGrilles(v, code, QStringLiteral("ZC-F1")), -1) << "a supplier is not of the client family";
    EXPECT_DOUBLE_EQ(v->GetValueByColName(QStringLiteral("SOLDEINITIAL"), c1a).toDouble(), 250);
    EXPECT_DOUBLE_EQ(v->GetValueByColName(QStringLiteral("SOLDEFINALPREC"), c1a).toDouble(), 100);
    // The difference is the opening balance less the final balance of the previous exercise: 250 -
    // 100 = 150.
    EXPECT_DOUBLE_EQ(v->GetValueByColName(QStringLiteral("SOLDEFINALDIFF"), c1a).toDouble(), 150);
    EXPECT_EQ(v->GetValueByColName(QStringLiteral("CATCOMPTE"), c1b).toString(), QStringLiteral("B compte"));

    // ZC-C1 has no opening document on account B, so this balance has to create one, and the 250
    // of account A must not move.
    TaperGrilles(v, c1b, QStringLiteral("SOLDEINITIAL"), 500.0);
    TaperGrilles(v, c2a, QStringLiteral("SOLDEINITIAL"), QVariant());
    f->btSauveguarderClick();
    EXPECT_EQ(Solde("0190bbbb-0000-7000-8003-000000000001", "0190bbbb-0000-7000-8010-000000000002"),
              QStringLiteral("500"));
    EXPECT_EQ(Solde("0190bbbb-0000-7000-8003-000000000001", "0190bbbb-0000-7000-8010-000000000001"),
              QStringLiteral("250"))
        << "the other account of the same third party is not sent";
    EXPECT_EQ(Solde("0190bbbb-0000-7000-8003-000000000002", "0190bbbb-0000-7000-8010-000000000001"),
              QStringLiteral("0"))
        << "a cleared cell sends 0";
    EXPECT_FALSE(f->ModifiedByUser());

    // The buttons act on the focused row.
    v->SetFocusedRecordIndex(LigneGrilles(v, code, QStringLiteral("ZC-C1"), compte, QLatin1String(CompteB)));
    // Each click adds one line to Ouverts, so the order of the four calls is the order of the list
    // expected below.
    f->btnEditClick();
    f->btListeDocClick();
    f->btCompteTiersClick();
    f->fourArtClick();
    // The document list and the supplier articles keep the 2025 put in by the test frame, so those
    // buttons do not set the exercise; the account statement shows 2026. The 12 is the typex of
    // the opening documents in the fixture.
    EXPECT_EQ(
        f->Ouverts,
        (QStringList{QStringLiteral("fiche 0190bbbb-0000-7000-8003-000000000001"),
                     QStringLiteral("TFoKvListeFactures 12 %1 0190bbbb-0000-7000-8009-000000000002 "
                                    "codecli=0190bbbb-0000-7000-8003-000000000001")
                         .arg(QLatin1String(CompteB)),
                     QStringLiteral("TFoKvMvtCompteCli 0 %1 %2 codecli=0190bbbb-0000-7000-8003-000000000001")
                         .arg(QLatin1String(CompteB), QLatin1String(PeriodeGrilles)),
                     QStringLiteral("TFoKvListeArtFour 0 - 0190bbbb-0000-7000-8009-000000000002 typeaff=1")}))
        << "the account statement is switched to the window's exercise";
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

TEST_F(EditionGrilles, ARefusedBalanceRollsTheBatchBackAndAnAccountChangeSavesFirst) {
    TFrEditClientsEssai *f = SoldesTousComptes();
    TKv7PgSqlGridView *v = f->view();
    const QString code = QStringLiteral("CODECLIENT"), compte = QStringLiteral("CATCOMPTECLI_ID");
    TaperGrilles(v, LigneGrilles(v, code, QStringLiteral("ZC-C1"), compte, QLatin1String(CompteA)),
                 QStringLiteral("SOLDEINITIAL"), 10.0);
    TaperGrilles(v, LigneGrilles(v, code, QStringLiteral("ZC-C1"), compte, QLatin1String(CompteC)),
                 QStringLiteral("SOLDEINITIAL"), 30.0);
    // Unlike the article grid, which shows a message, this save lets the database error through to
    // its caller. Account C has no category of opening documents, so its 30 is refused and the 10
    // typed on account A must be undone with it.
    EXPECT_THROW(f->btSauveguarderClick(), EKvPostgreSQLError);
    EXPECT_EQ(Solde("0190bbbb-0000-7000-8003-000000000001", "0190bbbb-0000-7000-8010-000000000001"),
              QStringLiteral("250"));
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_DOUBLE_EQ(
        v->GetValueByColName(QStringLiteral("SOLDEINITIAL"),
                             LigneGrilles(v, code, QStringLiteral("ZC-C1"), compte, QLatin1String(CompteA)))
            .toDouble(),
        10);

    // The account combo: a change writes what was typed, then lists the account chosen.
    TFrEditClientsEssai *g = Soldes(301);
    TKv7PgSqlGridView *w = g->view();
    EXPECT_EQ(GetComboGuid(g->CatCompteCli()), GGrilles(CompteA)) << "the first account is chosen";
    EXPECT_EQ(g->GetInfoParams()->CatCompteCli(), GGrilles(CompteA));
    // With one account chosen each third party has a single row, so the code is enough to find it.
    TaperGrilles(w, LigneGrilles(w, code, QStringLiteral("ZC-C2")), QStringLiteral("SOLDEINITIAL"), 75.0);
    g->CatCompteCli()->SetItemIndex(1);
    // The test calls the handler itself once the combo has its new item. At that moment the combo
    // already reads B while the typed 75 belongs to A, and the next check looks for it under A's
    // category.
    g->CatCompteCliPropertiesEditValueChanged();
    EXPECT_EQ(Solde("0190bbbb-0000-7000-8003-000000000002", "0190bbbb-0000-7000-8010-000000000001"),
              QStringLiteral("75"));
    EXPECT_EQ(g->GetInfoParams()->CatCompteCli(), GGrilles(CompteB));
    EXPECT_TRUE(CelluleEgaleGrilles(w->GetValueByColName(compte, 0), QLatin1String(CompteB)));
    EXPECT_FALSE(g->ModifiedByUser());

    // Another exercise: what was typed is written first, into the exercise it was typed for.
    TaperGrilles(w, LigneGrilles(w, code, QStringLiteral("ZC-C2")), QStringLiteral("SOLDEINITIAL"), 40.0);
    TKvComboBox *exercice = g->btExercice();
    int autre = -1;
    // The exercise is looked up by its id, so the test does not depend on the order of the combo's
    // items.
    for (int i = 0; i < exercice->ItemCount(); ++i)
        if (GetComboItemGuid(exercice, i) == GGrilles("0190bbbb-0000-7000-8009-000000000002"))
            autre = i;
    ASSERT_GE(autre, 0);
    exercice->SetItemIndex(autre);
    g->btExerciceEditClientsChange();
    // Solde reads exercise 2026 only, so finding 40 proves that the balance did not follow the
    // combo to 2025. The category is now that of account B, chosen just before.
    EXPECT_EQ(Solde("0190bbbb-0000-7000-8003-000000000002", "0190bbbb-0000-7000-8010-000000000002"),
              QStringLiteral("40"));
    EXPECT_EQ(g->GetInfoParams()->CodePeriode(), GGrilles("0190bbbb-0000-7000-8009-000000000002"));
    EXPECT_FALSE(g->ModifiedByUser());
}

TEST_F(EditionGrilles, EachFamilyHasItsWindowAndAHiddenAccountGivesNoRow) {
    QMainWindow principale;
    auto *zone = new QMdiArea(&principale);
    principale.setCentralWidget(zone);
    // Formes opens its windows in the main form, so this has to be set before the first one is
    // opened.
    SetFormesMainForm(&principale);
    auto ouvrir = [](int ATypeOper) {
        return Formes().execute(FormeClasseOf<TFoKvEditClients>(),
                                [ATypeOper](TCustomInfoParams &p) { p.SetTypeOper(ATypeOper); });
    };
    QPointer<TFoBase> clients = ouvrir(301), fournisseurs = ouvrir(302);
    EXPECT_NE(clients.data(), fournisseurs.data());
    // The two families share one window class, so only the operation type tells them apart: 301
    // again returns the open window, while 302 got its own.
    EXPECT_EQ(ouvrir(301), clients.data()) << "the client window is brought forward";
    auto *f = static_cast<TFrKvEditClients *>(fournisseurs->GetFrame());
    EXPECT_EQ(LigneGrilles(f->view(), QStringLiteral("CODECLIENT"), QStringLiteral("ZC-C1")), -1);
    EXPECT_GE(LigneGrilles(f->view(), QStringLiteral("CODECLIENT"), QStringLiteral("ZC-F1")), 0);
    // The main window is local to this test: it is withdrawn before it goes out of scope, and the
    // two windows, which are not in fenetres, are deleted here because TearDown does not know
    // them.
    SetFormesMainForm(nullptr);
    delete clients.data();
    delete fournisseurs.data();

    // A group that sees no account category: the list is empty, and so is editclients itself.
    VelmorTest::ExecFixture(
        *db, QStringLiteral(
                 "INSERT INTO usergroups (id, nom, access) VALUES ('0190bbbb-0000-7000-8012-000000000001', "
                 "'Restreint', jsonb_build_object('catcomptecli', "
                 "(SELECT jsonb_agg(jsonb_build_object('uid', id, 'access', 0)) FROM catcomptecli)));"
                 "UPDATE utilisateurs SET usergroup_id = '0190bbbb-0000-7000-8012-000000000001' "
                 "WHERE username = current_user;"));
    // The group gives access 0 to each account category of the table, so even with no account
    // chosen no row remains.
    TFrEditClientsEssai *r = SoldesTousComptes();
    EXPECT_EQ(r->view()->DataController()->RecordCount(), 0);
    // Account A is named outright here, to check that the rights are applied by the function in
    // the database and not only by the window.
    EXPECT_EQ(Lire(QStringLiteral("SELECT count(*) FROM editclients(jsonb_build_object('typeoper', 301, "
                                  "'catcompte', '%1'))")
                       .arg(QLatin1String(CompteA))),
              QStringLiteral("0"))
        << "called directly, editclients shows no more than the list";
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}
