// User lists against a real dossier, offscreen: the list window (its query, columns, key, action
// buttons, parameters kept per user, error state, rights and reuse), the manager of lists and its
// picker.
#include "reports/DataScriptListes.h"
#include "reports/FrKvEditUserListe.h"
#include "reports/FrKvUserListeData.h"
#include "reports/RapportParametres.h"

#include "data/KvGroupRights.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/popup/TreeList.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Ids are fixed rather than generated, so the fixture can delete or skip its own rows when it runs
// again on a dossier that already holds them.
const char *const kLstApp = "c5200000-0000-7000-8000-0000000000a1";
const char *const kLstClasse = "c5200000-0000-7000-8000-0000000000c1";
const char *const kListe = "c5200000-0000-7000-8000-000000000101";
const char *const kLstGroupe = "c5200000-0000-7000-8000-0000000000e1";
const char *const kLstUser = "c5200000-0000-7000-8000-0000000000e2";
// Rows of the listed table.
const char *const kLigne1 = "c5200000-0000-7000-8000-000000000201";
const char *const kLigne2 = "c5200000-0000-7000-8000-000000000202";
// Just a value for the codeart column: no article row is created under this id, and the tests only
// check that it reaches the action.
const char *const kArt1 = "c5200000-0000-7000-8000-000000000301";
// Registered actions (procedures) and one that nothing registers.
const char *const kActA = "{C5200000-0000-7000-8000-00000000AC01}";
// The braces and upper case matter as text too: a manager test compares the typex read back from
// userlistaction with these very strings.
const char *const kActB = "{C5200000-0000-7000-8000-00000000AC02}";
const char *const kActInconnue = "{C5200000-0000-7000-8000-00000000AC99}";

// Takes both spellings used above, the bare lower-case ids of the rows and the braced upper-case
// ids of the actions, so that comparisons are made on TGUID values and not on text.
TGUID GuidLst(const char *ATexte) {
    return TextToGuid(QString::fromLatin1(ATexte));
}

// One run of a test action: the letter of the action that ran, the value of the field the action
// is bound to, and the list code handed with it.
struct TAppelAction {
    QString Action;
    TGUID Code;
    TGUID ListCode;
};
// A function-local static is built on the first call, so it exists whatever the order in which
// static objects are initialised. It outlives each test, which is why SetUp clears it and why a
// test that checks several lists clears it again in between.
std::vector<TAppelAction> &AppelsActions() {
    static std::vector<TAppelAction> appels;
    return appels;
}

// The two test actions open no window: they record the ids they receive, so a test can check
// exactly what a button or a double click handed over. Their titles are also what the buttons show
// and what the manager matches when it saves.
const TInscription gInscriptionActionsEssai([] {
    UserListeActions().AddUserActionDoc(
        GuidLst(kActA),
        [](const TGUID &c, const TGUID &l) {
            AppelsActions().push_back({QStringLiteral("A"), c, l});
        },
        QStringLiteral("Essai A"));
    UserListeActions().AddUserActionDoc(
        GuidLst(kActB),
        [](const TGUID &c, const TGUID &l) {
            AppelsActions().push_back({QStringLiteral("B"), c, l});
        },
        QStringLiteral("Essai B"));
});

// Gives each test a session with a known user, a fake rights group, scripted answers to questions
// and a main window with an MDI area. A test normally writes its list with Liste, opens it with
// Ouvrir, then reads or drives the frame through the static helpers.
class ListesUtilisateur : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // Every question is answered: a message box would wait for a user.
        NouvellesQuestions();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // tested here before the database is used. TearDown still runs in that case and must cope
        // with main and fenetres left empty.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rows that refer to others are deleted first: catclasse carries codeapp_id, so it goes
        // before catapplication. The user row is replaced by name, ignoring case, so the connected
        // role has one row with the known id. Row B has a null codeart, which the action test
        // needs for the empty id. The single call to arg fills all seven markers in one pass.
        ExecAdmin(
            QStringLiteral(
                "CREATE TABLE IF NOT EXISTS essai_liste (id uuid PRIMARY KEY, code text, montant "
                "numeric(12,2), "
                " codeart uuid);"
                "DELETE FROM essai_liste;"
                "INSERT INTO essai_liste VALUES ('%1', 'A', 1234.5, '%3'), ('%2', 'B', 10, NULL),"
                " ('c5200000-0000-7000-8000-000000000203', 'C', 0, NULL);"
                "DELETE FROM saveparamfenetres; DELETE FROM dra_userliste; DELETE FROM userliste;"
                "DELETE FROM catclasse WHERE id = '%5'; DELETE FROM catapplication WHERE id = '%4';"
                "INSERT INTO catapplication (id, categorie) VALUES ('%4', 'Listes');"
                "INSERT INTO catclasse (id, codeapp_id, categorie, fmtcle) VALUES ('%5', '%4', 'Essais', "
                "'LST###');"
                "INSERT INTO usergroups (id, nom) VALUES ('%6', 'Essais') ON CONFLICT DO NOTHING;"
                "DELETE FROM utilisateurs WHERE upper(username) = upper(current_user::text);"
                "INSERT INTO utilisateurs (id, username, nom, actif, usergroup_id) VALUES ('%7', "
                "current_user, "
                "'Moi', true, '%6');")
                .arg(QLatin1String(kLigne1), QLatin1String(kLigne2), QLatin1String(kArt1),
                     QLatin1String(kLstApp), QLatin1String(kLstClasse), QLatin1String(kLstGroupe),
                     QLatin1String(kLstUser)));
        // Must be the id of the utilisateurs row just inserted: list parameters are kept per user,
        // and a later opening in the same test has to find them under the same one.
        InfoUserDossier()->SetIDUser(GuidLst(kLstUser));
        // The fixture keeps its own handle on the group, so a test can change its entries after
        // the session has received it.
        group = std::make_shared<FakeGroup>();
        SessionRights::SetGroup(group);
        AppelsActions().clear();
        // OuvrirUserListe puts its windows in this MDI area, and the tests find them again by
        // calling FenetresMdi on the main window.
        main = std::make_unique<QMainWindow>();
        main->setCentralWidget(new QMdiArea(main.get()));
        SetFormesMainForm(main.get());
    }
    // Order matters. The list windows go first, while the main window, the session and the
    // scripted answers still exist. The main form is unset before the window behind it is
    // destroyed, so nothing keeps a dangling pointer, and the base class, which owns the database
    // side, comes last.
    void TearDown() override {
        for (QPointer<QWidget> &w : fenetres)
            delete w.data();
        SetFormesMainForm(nullptr);
        main.reset();
        SessionRights::SetNoSession();
        LibererInfoUserDossier();
        FQuestions.reset();
        PgDossierTest::TearDown();
    }
    // A fresh record of the questions asked from now on.
    TScriptedPrompts &NouvellesQuestions() {
        // The previous record is destroyed here, so a reference returned by an earlier call is
        // dead from now on. Tests take a new one just before the step whose questions they want to
        // count.
        FQuestions.reset();
        FQuestions.emplace();
        return *FQuestions;
    }
    // Optional so that the record can be replaced in the middle of a test and ended by TearDown
    // before the base class cleans up.
    std::optional<TScriptedPrompts> FQuestions;

    // The list: its query, key field, columns (field, title, visible, format) and actions.
    void Liste(const QString &ARequete, const QString &ACle = QStringLiteral("id"),
               const QStringList &AColonnes = {}, const QStringList &AActions = {},
               const QStringList &AParams = {}) {
        // The query travels between $q$ marks, so it may hold quotes and semicolons as they are.
        // The key goes between plain quotes and must contain none. The doubled quote in the title
        // is SQL escaping: the stored title is "Liste d'essai".
        QString sql =
            QStringLiteral("INSERT INTO userliste (id, codeclass_id, cle, titre, contenu, blobdate, "
                           "keyfieldname) VALUES ('%1', '%2', 'LST001', 'Liste d''essai', $q$%3$q$, "
                           "now(), '%4');")
                .arg(QLatin1String(kListe), QLatin1String(kLstClasse), ARequete, ACle);
        // One counter runs through columns, actions and parameters and becomes a number of seconds
        // added to datecreation. Three columns and one action get 1, 2, 3 and 4, so sorting by
        // date gives back the order in which the test wrote them.
        int n = 0;
        for (const QString &c : AColonnes) {
            const QStringList p = c.split(QLatin1Char('|'));
            // Each column text needs its three bars, even with empty parts: "codeart||true|#,0"
            // has an empty title, and "id|Identifiant|false|" ends with an empty format that p[3]
            // still reads. The visible part is pasted without quotes and must be an SQL boolean.
            // The second arg then fills the lowest marker left, %6, so no part may contain a
            // percent sign followed by a digit.
            sql +=
                QStringLiteral("INSERT INTO userlistcolumn (codeuser_id, fieldname, titre, visible, format, "
                               "datecreation) VALUES ('%1', '%2', '%3', %4, '%5', now() + interval '%6 s');")
                    .arg(QLatin1String(kListe), p[0], p[1], p[2], p[3])
                    .arg(++n);
        }
        for (const QString &a : AActions) {
            const QStringList p = a.split(QLatin1Char('|'));
            // Two parts are required, the id of the action and the field whose value it receives.
            // The id is stored as written, braces included.
            sql += QStringLiteral("INSERT INTO userlistaction (codeuser_id, typex, fieldname, datecreation) "
                                  "VALUES ('%1', '%2', '%3', now() + interval '%4 s');")
                       .arg(QLatin1String(kListe), p[0], p[1])
                       .arg(++n);
        }
        for (const QString &a : AParams) {
            const QStringList p = a.split(QLatin1Char('|'));
            // The name serves as title too, and the type is pasted as a bare number. The value may
            // be left out, since value(2) gives an empty string where p[2] would be out of range:
            // "N|2|abc" stores abc, "CODE|2|" stores nothing.
            sql +=
                QStringLiteral("INSERT INTO userlistparam (codeuser_id, param, typex, titre, valeur, "
                               "datecreation) VALUES ('%1', '%2', %3, '%2', '%4', now() + interval '%5 s');")
                    .arg(QLatin1String(kListe), p[0], p[1], p.value(2))
                    .arg(++n);
        }
        // Each call replaces the previous list, because the id is the same every time. A test that
        // calls this twice works with the last definition, while windows opened before keep what
        // they have already loaded.
        db->ExecuteDirect(QStringLiteral("DELETE FROM userliste;") + sql);
    }

    // Builds a new window on each call, unlike OuvrirUserListe, which brings an open one forward.
    // AFiltres holds "name=value" texts that impose parameter values.
    TFrKvUserListeData *Ouvrir(const QStringList &AFiltres = {}) {
        TUserListeDataInfoParams p;
        p.SetId(GuidLst(kListe));
        p.SetCodeCat(GuidLst(kListe));
        p.Filters = AFiltres;
        auto *w = TFoBase::Create<TFoKvUserListeData>(nullptr, &p, false,
                                                      InfoParamsClassOf<TUserListeDataInfoParams>());
        // TearDown deletes what is listed here. A test that closes the window earlier takes it off
        // with takeLast.
        fenetres << w;
        auto *f = static_cast<TFrKvUserListeData *>(w->GetFrame());
        // Waits for the rows: without it a test could read the grid before the fill has ended.
        f->view()->TerminerRemplissage();
        return f;
    }
    // Codes in record order, so a test that compares the whole list needs an ORDER BY in its
    // query, and the query must return a code column.
    static QStringList Codes(TFrKvUserListeData *f) {
        QStringList r;
        TKv7PgSqlGridView *v = f->view();
        for (int i = 0; i < v->DataController()->RecordCount(); ++i)
            r << v->GetValueByColName(QStringLiteral("code"), i).toString();
        return r;
    }
    // Looks a column up by the field behind it, not by its caption, which a description may
    // change. Case is ignored, and an unknown field gives nullptr.
    static TGridColumn *Colonne(TFrKvUserListeData *f, const char *AChamp) {
        TKv7PgSqlGridView *v = f->view();
        for (int i = 0; i < v->ColumnCount(); ++i)
            if (v->NomChampColonne(v->Columns(i)).compare(QLatin1String(AChamp), Qt::CaseInsensitive) == 0)
                return v->Columns(i);
        return nullptr;
    }
    // Focuses a row by its id and not by its position, so the query must return an id column. FAIL
    // only leaves this function, hence the ASSERT_NO_FATAL_FAILURE around the calls: without it
    // the test would go on with the wrong row focused.
    static void Focaliser(TFrKvUserListeData *f, const char *AId) {
        TKv7PgSqlGridView *v = f->view();
        for (int r = 0; r < v->DataController()->RecordCount(); ++r)
            if (VarVersGuid(v->GetValueAtRecordIndex(Colonne(f, "id"), r)) == GuidLst(AId)) {
                v->DataController()->SetFocusedRecordIndex(r);
                return;
            }
        FAIL() << "no row " << AId;
    }
    // Acts as a user typing in the editor of a parameter. In Qt, setText does not emit textEdited,
    // so the signal is sent by hand to start the refresh. The caller still has to wait for the new
    // rows with TerminerRemplissage.
    static void Taper(TFrKvUserListeData *f, int AIndex, const QString &ATexte) {
        auto *ed = qobject_cast<QLineEdit *>(f->Params()->Param(AIndex).Editeur.data());
        ASSERT_NE(ed, nullptr);
        ed->setText(ATexte);
        Q_EMIT ed->textEdited(ATexte);
    }

    std::shared_ptr<FakeGroup> group;
    std::unique_ptr<QMainWindow> main;
    // QPointer turns null when a window is destroyed elsewhere, so a test may delete one directly
    // and TearDown will not delete it twice.
    QList<QPointer<QWidget>> fenetres;
};

// ---------------------------------------------------------------------------------------------
// The list window

TEST_F(ListesUtilisateur, TheQueryRunsWithoutItsTrailingSemicolonsAndBlanks) {
    // The empty ending is the control case: the same query with nothing to strip must give the
    // same rows.
    for (const char *fin : {";", ";;", " ;  \r\n", "; ;\n\t", ""}) {
        SCOPED_TRACE(fin);
        Liste(QStringLiteral("SELECT id, code FROM essai_liste ORDER BY code") + QLatin1String(fin));
        // Renewed for each ending, so a question asked for one of them is not counted against the
        // next.
        TScriptedPrompts &prompts = NouvellesQuestions();
        TFrKvUserListeData *f = Ouvrir();
        EXPECT_TRUE(prompts.Asked().isEmpty()) << prompts.Asked().value(0).Text.toStdString();
        EXPECT_EQ(Codes(f), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        EXPECT_FALSE(f->GParams()->Visible()) << "no parameter, no group";
        EXPECT_FALSE(f->FirstActualise);
        EXPECT_EQ(f->HostWindow()->windowTitle(), QStringLiteral("Liste d'essai"));
    }
}

TEST_F(ListesUtilisateur, ColumnsTakeTheirDescriptionAndTheKeyFallsBackToTheFirstColumn) {
    struct Cas {
        const char *cle;
        const char *colonneCle;
    };
    // "CODE" finds the code column whatever the case. "absent" names no column and "" names
    // nothing, and both fall back to the first column, id.
    for (const Cas &c : {Cas{"CODE", "code"}, Cas{"absent", "id"}, Cas{"", "id"}}) {
        SCOPED_TRACE(c.cle);
        Liste(QStringLiteral("SELECT id, code, montant, codeart FROM essai_liste ORDER BY code"),
              QString::fromLatin1(c.cle),
              {QStringLiteral("id|Identifiant|false|"), QStringLiteral("code|Code article|true|"),
               QStringLiteral("montant|Montant|true|#,0.000"), QStringLiteral("codeart||true|#,0")});
        TFrKvUserListeData *f = Ouvrir();
        // All four fields get a column, including id, which is described as not visible: it is
        // hidden, not left out, and can still serve as key.
        ASSERT_EQ(f->view()->ColumnCount(), 4);
        EXPECT_EQ(f->FitemKey, Colonne(f, c.colonneCle));
        TGridColumn *id = Colonne(f, "id"), *code = Colonne(f, "code"), *montant = Colonne(f, "montant"),
                    *art = Colonne(f, "codeart");
        EXPECT_FALSE(id->Visible());
        EXPECT_TRUE(id->VisibleForCustomization()) << "the user may show it";
        EXPECT_EQ(code->Caption(), QStringLiteral("Code article"));
        EXPECT_TRUE(code->Visible());
        EXPECT_EQ(montant->DisplayFormat(), QStringLiteral("#,0.000")) << "a number column takes the format";
        EXPECT_EQ(art->Caption(), QStringLiteral("codeart")) << "an empty title keeps the field's name";
        EXPECT_TRUE(art->DisplayFormat().isEmpty()) << "a uuid column takes no number format";
    }
}

TEST_F(ListesUtilisateur, TheFocusedRowComesBackByItsKeyAfterARefresh) {
    // The key names no column: the first one (id) finds the row again wherever it moved.
    Liste(QStringLiteral("SELECT id, code FROM essai_liste ORDER BY code DESC"), QStringLiteral("absent"));
    TFrKvUserListeData *f = Ouvrir();
    ASSERT_NO_FATAL_FAILURE(Focaliser(f, kLigne2));
    // The list starts as C, B, A with B focused at index 1. Renaming A to Z gives Z, C, B, so B
    // moves to index 2. A refresh that merely kept the position would land on C.
    db->ExecuteDirect(
        QStringLiteral("UPDATE essai_liste SET code = 'Z' WHERE id = '%1'").arg(QLatin1String(kLigne1)));
    // The empty id names no row to go to, so the frame has to find the focused one again by its
    // own key.
    f->Actualiser(TGUID());
    f->view()->TerminerRemplissage();
    const int r = f->view()->FocusedRecordIndex();
    ASSERT_GE(r, 0);
    EXPECT_EQ(f->view()->GetValueByColName(QStringLiteral("code"), r).toString(), QStringLiteral("B"));
}

TEST_F(ListesUtilisateur, ActionsGiveOneButtonPerWindowAndRunOnTheFocusedRow) {
    // Four actions in order: unknown at 0, A on id at 1, A on codeart at 2, B on codeart at 3. The
    // unknown one gets no button and both A share one, which leaves two buttons, the first tagged
    // 1.
    Liste(QStringLiteral("SELECT id, code, codeart FROM essai_liste ORDER BY code"), QStringLiteral("id"),
          {QStringLiteral("code|Code|true|")},
          {QString::fromLatin1(kActInconnue) + QStringLiteral("|id"),
           QString::fromLatin1(kActA) + QStringLiteral("|id"),
           QString::fromLatin1(kActA) + QStringLiteral("|codeart"),
           QString::fromLatin1(kActB) + QStringLiteral("|codeart")});
    TFrKvUserListeData *f = Ouvrir();
    ASSERT_EQ(f->BoutonsActions().size(), 2);
    EXPECT_EQ(f->BoutonsActions()[0]->Caption(), QStringLiteral("Essai A"));
    EXPECT_EQ(f->BoutonsActions()[0]->Hint(), QStringLiteral("Essai A"));
    EXPECT_EQ(f->BoutonsActions()[0]->Tag(), 1) << "the position of the first action of that window";
    EXPECT_EQ(f->BoutonsActions()[1]->Caption(), QStringLiteral("Essai B"));
    EXPECT_EQ(f->PopupActions()->ItemCount(), 2);

    ASSERT_NO_FATAL_FAILURE(Focaliser(f, kLigne1));
    // A double click skips the action whose window is not registered; CODEART is the list code.
    EXPECT_TRUE(f->OuvrirEnregistrement(0));
    // B is bound to codeart, so it receives the article id of the focused row, while the double
    // click ran A on id and received the row's own id.
    f->BoutonsActions()[1]->Click();
    ASSERT_EQ(AppelsActions().size(), 2u);
    EXPECT_EQ(AppelsActions()[0].Action, QStringLiteral("A"));
    EXPECT_EQ(AppelsActions()[0].Code, GuidLst(kLigne1));
    EXPECT_EQ(AppelsActions()[0].ListCode, TGUID()) << "CODEART is not described";
    EXPECT_EQ(AppelsActions()[1].Action, QStringLiteral("B"));
    EXPECT_EQ(AppelsActions()[1].Code, GuidLst(kArt1));

    // A list describing CODEART hands its value as the list code; a null cell gives the empty id.
    Liste(QStringLiteral("SELECT id, code, codeart FROM essai_liste ORDER BY code"), QStringLiteral("id"),
          {QStringLiteral("CODEART|Article|true|")},
          {QString::fromLatin1(kActA) + QStringLiteral("|codeart")});
    // Empties the two calls recorded above; the size and indexes checked below count from here.
    AppelsActions().clear();
    TFrKvUserListeData *g = Ouvrir();
    ASSERT_NO_FATAL_FAILURE(Focaliser(g, kLigne1));
    g->BoutonsActions()[0]->Click();
    // Row B has a null codeart. The action still runs, with an empty id, so an action must be
    // ready to receive one.
    ASSERT_NO_FATAL_FAILURE(Focaliser(g, kLigne2));
    g->BoutonsActions()[0]->Click();
    ASSERT_EQ(AppelsActions().size(), 2u);
    EXPECT_EQ(AppelsActions()[0].ListCode, GuidLst(kArt1));
    EXPECT_EQ(AppelsActions()[0].Code, GuidLst(kArt1));
    EXPECT_EQ(AppelsActions()[1].Code, TGUID());

    // No row to focus: nothing runs.
    Liste(QStringLiteral("SELECT id, code FROM essai_liste WHERE false"), QStringLiteral("id"), {},
          {QString::fromLatin1(kActA) + QStringLiteral("|id")});
    AppelsActions().clear();
    TFrKvUserListeData *vide = Ouvrir();
    // The button exists even though the list is empty, so both ways of running an action have to
    // check for a focused row themselves.
    EXPECT_FALSE(vide->OuvrirEnregistrement(0));
    vide->BoutonsActions()[0]->Click();
    EXPECT_TRUE(AppelsActions().empty());
}

TEST_F(ListesUtilisateur, ParametersFeedTheQueryAreKeptPerUserAndImposedFiltersWin) {
    // The cast gives the parameter a type even when it is null. Null then becomes '' through
    // coalesce, and every code is >= '', so an empty editor lists all three rows.
    Liste(QStringLiteral("SELECT id, code FROM essai_liste WHERE code >= coalesce(CAST(:CODE AS text), '') "
                         "ORDER BY code;"),
          QStringLiteral("id"), {}, {}, {QStringLiteral("CODE|2|")});
    TFrKvUserListeData *f = Ouvrir();
    EXPECT_TRUE(f->GParams()->Visible());
    ASSERT_EQ(f->Params()->Count(), 1);
    EXPECT_EQ(Codes(f).size(), 3) << "an empty value is NULL";
    Taper(f, 0, QStringLiteral("B"));
    f->view()->TerminerRemplissage();
    EXPECT_EQ(Codes(f), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    // What closing the window writes; the next opening by this user proposes it.
    f->kvSt()->StoreTo(false);
    // Destroys the window and takes it off the list, so f must not be used after this.
    delete fenetres.takeLast().data();

    TFrKvUserListeData *g = Ouvrir();
    EXPECT_EQ(g->Params()->GetValStr(0), QStringLiteral("B"));
    EXPECT_EQ(Codes(g), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    delete fenetres.takeLast().data();

    // The saved B would list B and C. Getting C alone shows that the imposed filter wins over the
    // value kept for the user.
    TFrKvUserListeData *h = Ouvrir({QStringLiteral("CODE=C")});
    EXPECT_EQ(h->Params()->GetValStr(0), QStringLiteral("C"));
    EXPECT_EQ(Codes(h), (QStringList{QStringLiteral("C")}));
}

TEST_F(ListesUtilisateur, ARefusedQueryIsShownOnceAndWaitsForAParameterChange) {
    // The cast to integer is what fails, and only for a value such as abc. With the parameter
    // empty the condition is null, which refuses every row without an error, so the window can
    // open quietly.
    Liste(
        QStringLiteral("SELECT id, code FROM essai_liste WHERE CAST(:N AS text)::integer > 0 ORDER BY code"),
        QStringLiteral("id"), {}, {}, {QStringLiteral("N|2|abc")});
    TScriptedPrompts &prompts = NouvellesQuestions();
    TFrKvUserListeData *f = Ouvrir();
    EXPECT_TRUE(prompts.Asked().isEmpty()) << "under the list's scope the stored value is not proposed";
    // Typing starts the refresh at once, so the server's refusal is already recorded on the next
    // line.
    Taper(f, 0, QStringLiteral("abc"));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("abc")))
        << prompts.Asked()[0].Text.toStdString();
    EXPECT_TRUE(prompts.Asked()[0].Text.endsWith(QStringLiteral(
        "\nCorriger la requête de la liste ou effacer la sauvegarde des paramètres de la grille")));
    EXPECT_TRUE(f->InfoParams()->flgError);
    // While flgError is set a refresh does not run the query again, otherwise the same message
    // would come back each time.
    f->Actualiser(TGUID());
    EXPECT_EQ(prompts.Asked().size(), 1) << "later refreshes do nothing";

    // Changing the parameter lifts the error state and runs the query again: 1 > 0 holds for every
    // row, so all three come back.
    Taper(f, 0, QStringLiteral("1"));
    f->view()->TerminerRemplissage();
    EXPECT_EQ(prompts.Asked().size(), 1);
    EXPECT_FALSE(f->InfoParams()->flgError);
    EXPECT_EQ(Codes(f).size(), 3);
}

TEST_F(ListesUtilisateur, AQueryTheServerCannotPrepareOpensTheWindowInError) {
    // Liste stores the query as plain text, so the missing table is only noticed on opening. The
    // window is still created, with its error flag set and no columns, and Ouvrir returns
    // normally.
    Liste(QStringLiteral("SELECT x FROM table_absente"));
    TScriptedPrompts &prompts = NouvellesQuestions();
    TFrKvUserListeData *f = Ouvrir();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("table_absente")));
    EXPECT_TRUE(f->InfoParams()->flgError);
    EXPECT_EQ(f->view()->ColumnCount(), 0);
}

TEST_F(ListesUtilisateur, OpeningReusesTheListsWindowAndHonoursTheGroupsRights) {
    Liste(QStringLiteral("SELECT id, code FROM essai_liste"));
    TFoBase *avant = nullptr;
    {
        OuvrirUserListe(GuidLst(kListe));
        OuvrirUserListe(GuidLst(kListe));
    }
    QList<TFoBase *> ouvertes = FenetresMdi(main.get());
    ASSERT_EQ(ouvertes.size(), 1) << "the second opening brings the first forward";
    avant = ouvertes[0];
    // Listed before the checks that follow; once it is deleted below, its pointer reads null and
    // TearDown passes over it.
    fenetres << avant;
    EXPECT_NE(dynamic_cast<TFoKvUserListeData *>(avant), nullptr);
    EXPECT_EQ(avant->windowTitle(), QStringLiteral("Liste d'essai"));
    delete avant;
    TFrKvUserListeData *f = Ouvrir();
    EXPECT_EQ(f->HostWindow()->size(), QSize(1018, 659));
    delete fenetres.takeLast().data();

    TAccessCompe cachee;
    cachee.Attrib = 0;
    // The key must be in the form GuidToText gives, so the constant is converted to an id and back
    // instead of being used as it is.
    group->entries[GuidToText(GuidLst(kListe))] = cachee;
    try {
        OuvrirUserListe(GuidLst(kListe));
        ADD_FAILURE() << "a hidden list opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Permission refusée"));
    }
    // Rights are restored first, so that the next refusal can only come from the list being gone.
    group->entries.clear();
    db->ExecuteDirect(QStringLiteral("DELETE FROM userliste"));
    try {
        OuvrirUserListe(GuidLst(kListe));
        ADD_FAILURE() << "a list that is gone opened";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Le modèle demandé n'existe plus")))
            << e.Message().toStdString();
    }
    // Neither refused opening may leave a window behind, not even an empty one.
    EXPECT_TRUE(FenetresMdi(main.get()).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The manager and the picker

class GestionListes : public ListesUtilisateur {
protected:
    // Adds the list the manager tests start from: key code, three columns and action B on id. The
    // skip test is repeated because the return in the parent SetUp only leaves that function.
    void SetUp() override {
        ListesUtilisateur::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Liste(QStringLiteral("SELECT id, code, montant FROM essai_liste"), QStringLiteral("code"),
              {QStringLiteral("id|Identifiant|false|"), QStringLiteral("code|Code|true|"),
               QStringLiteral("montant|Montant|true|#,0.00")},
              {QString::fromLatin1(kActB) + QStringLiteral("|id")});
    }
    // Shows a manager frame of either kind without its window, with the test list focused, which
    // fills the editors. FNoSaveLayoutForm is set before CreateFrame. The function returns a
    // value, so it cannot use ASSERT macros: a missing node is reported, and the frame is returned
    // all the same.
    template <class F> std::unique_ptr<F> Cadre() {
        auto f = std::make_unique<F>(nullptr);
        f->FNoSaveLayoutForm = true;
        f->resize(1100, 700);
        f->CreateFrame();
        f->show();
        TKvTreeNode *n = f->Locate(GuidLst(kListe));
        EXPECT_NE(n, nullptr);
        if (n)
            f->TreeData()->SetFocusedNode(n);
        return f;
    }
    // Reads the grid's data source directly, by row and by the column constants of the frame,
    // without going through a cell editor.
    static QVariant Cellule(TGridTableView *v, int r, int c) {
        return v->DataController()->CustomDataSource()->GetValue(r, c);
    }
    // First field of the first row as text. No row gives an empty string, so an empty result does
    // not tell a missing row from an empty value.
    QString Scalaire(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() ? QString() : q->AsString(0);
    }
};

TEST_F(GestionListes, TheEditorsShowTheKeyColumnsAndActionsAndSaveWhatChanged) {
    auto f = Cadre<TFrKvEditUserListe>();
    EXPECT_EQ(f->cbCle()->currentText(), QStringLiteral("code"));
    EXPECT_EQ(f->cbCle()->count(), 3);
    TGridTableView *col = f->ViewCol(), *act = f->ViewAction();
    ASSERT_EQ(col->DataController()->RecordCount(), 3);
    EXPECT_EQ(Cellule(col, 2, TFrKvEditUserListe::ColFormat).toString(), QStringLiteral("#,0.00"));
    EXPECT_EQ(Cellule(col, 0, TFrKvEditUserListe::ColVisible).toBool(), false);
    ASSERT_EQ(act->DataController()->RecordCount(), 1);
    EXPECT_EQ(Cellule(act, 0, TFrKvEditUserListe::ActAction).toString(), QStringLiteral("Essai B"));
    const QStringList choix = act->Columns(TFrKvEditUserListe::ActAction)->Properties().Items;
    EXPECT_EQ(choix.value(0), QStringLiteral("Aucune action"));
    EXPECT_TRUE(choix.contains(QStringLiteral("Essai A")) && choix.contains(QStringLiteral("Essai B")));
    EXPECT_EQ(act->Columns(TFrKvEditUserListe::ActChamp)->Properties().Items,
              (QStringList{QStringLiteral("id"), QStringLiteral("code"), QStringLiteral("montant")}));

    // Nothing changed: nothing to save.
    f->LireEditeurs(*f->ModeleCourant());
    EXPECT_FALSE(f->ModeleCourant()->flgModifie);

    // A title, a key, an action added and one of unknown title: the unknown and "Aucune action" go.
    col->DataController()->CustomDataSource()->SetValue(1, TFrKvEditUserListe::ColTitre,
                                                        QStringLiteral("Référence"));
    // An empty variant stands for a Visible cell that was never ticked; it has to be stored as
    // false, not as null.
    col->DataController()->CustomDataSource()->SetValue(2, TFrKvEditUserListe::ColVisible, QVariant());
    f->cbCle()->setEditText(QStringLiteral("id"));
    TGridDataSource *lignes = act->DataController()->CustomDataSource();
    // "Aucune action" means no action and is dropped, "essai a" matches Essai A whatever the case,
    // and "Pas une action" matches no title and is dropped. Of the four rows then in the grid, two
    // are saved.
    for (const char *titre : {"Aucune action", "essai a", "Pas une action"}) {
        lignes->AppendRecord();
        // A new row goes to the end, so its index is the count less one, read after the append.
        const int r = lignes->GetRecordCount() - 1;
        lignes->SetValue(r, TFrKvEditUserListe::ActChamp, QStringLiteral("code"));
        lignes->SetValue(r, TFrKvEditUserListe::ActAction, QString::fromUtf8(titre));
    }
    ASSERT_TRUE(f->EnregistrerCourant());
    const QString liste = QLatin1String(kListe);
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT keyfieldname FROM userliste WHERE id = '%1'").arg(liste)),
              QStringLiteral("id"));
    // Sorting by datecreation also checks that saving keeps the columns in their order.
    EXPECT_EQ(
        Scalaire(QStringLiteral("SELECT string_agg(fieldname || ':' || titre || ':' || visible, ',' ORDER BY "
                                "datecreation, id) FROM userlistcolumn WHERE codeuser_id = '%1'")
                     .arg(liste)),
        QStringLiteral("id:Identifiant:false,code:Référence:true,montant:Montant:false"))
        << "an empty Visible cell is false";
    EXPECT_EQ(
        Scalaire(QStringLiteral("SELECT string_agg(fieldname || ':' || typex, ',' ORDER BY datecreation, id) "
                                "FROM userlistaction WHERE codeuser_id = '%1'")
                     .arg(liste)),
        QStringLiteral("id:%1,code:%2").arg(QLatin1String(kActB), QLatin1String(kActA)));

    // An action whose window is not registered shows as "Aucune action" and goes at the next save.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO userlistaction (codeuser_id, typex, fieldname) VALUES ('%1', '%2', "
                       "'id')")
            .arg(liste, QLatin1String(kActInconnue)));
    f->Refresh();
    // Refresh reloads the tree, so the node is looked up again rather than kept from before.
    f->TreeData()->SetFocusedNode(f->Locate(GuidLst(kListe)));
    ASSERT_EQ(act->DataController()->RecordCount(), 3);
    EXPECT_EQ(Cellule(act, 2, TFrKvEditUserListe::ActAction).toString(), QStringLiteral("Aucune action"));
    // No cell was edited, yet this save drops the row whose action is not registered: three rows
    // become two.
    ASSERT_TRUE(f->EnregistrerCourant());
    EXPECT_EQ(
        Scalaire(QStringLiteral("SELECT count(*) FROM userlistaction WHERE codeuser_id = '%1'").arg(liste)),
        QStringLiteral("2"));
}

TEST_F(GestionListes, OuvrirLaListeFollowsModifierLeTexteAndOpensTheSavedList) {
    auto f = Cadre<TFrKvEditUserListe>();
    QList<QAction *> menu = f->PopupActions()->actions();
    const int i = int(menu.indexOf(f->mnOuvrir()));
    // indexOf gives -1 for a missing entry, and the next line reads the entry before it, so 0
    // would not do either.
    ASSERT_GT(i, 0);
    EXPECT_EQ(menu[i - 1]->text(), QStringLiteral("Modifier le texte"));
    // Called by hand because the menu is never popped up here, and this is what sets its entries
    // enabled or not.
    f->ActualiserMenu();
    EXPECT_TRUE(f->mnOuvrir()->isEnabled());
    // Left unsaved on purpose: opening the list reads it from the database, so the entry has to
    // save the edit first for the new title to appear in the window.
    f->ViewCol()->DataController()->CustomDataSource()->SetValue(1, TFrKvEditUserListe::ColTitre,
                                                                 QStringLiteral("Code client"));
    f->mnOuvrir()->trigger();
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT titre FROM userlistcolumn WHERE fieldname = 'code'")),
              QStringLiteral("Code client"))
        << "saved before the window opens";
    QList<TFoBase *> ouvertes = FenetresMdi(main.get());
    ASSERT_EQ(ouvertes.size(), 1);
    fenetres << ouvertes[0];
    auto *liste = dynamic_cast<TFrKvUserListeData *>(ouvertes[0]->GetFrame());
    ASSERT_NE(liste, nullptr);
    EXPECT_EQ(Colonne(liste, "code")->Caption(), QStringLiteral("Code client"));

    // No model focused: disabled.
    f->TreeData()->SetFocusedNode(nullptr);
    f->ActualiserMenu();
    EXPECT_FALSE(f->mnOuvrir()->isEnabled());
}

TEST_F(GestionListes, ThePickerIsReadOnlyAndOpensTheChosenList) {
    auto f = Cadre<TFrKvChoixUserListe>();
    EXPECT_TRUE(f->EnModeChoix());
    EXPECT_FALSE(f->cbCle()->isEnabled());
    EXPECT_FALSE(f->ViewCol()->OptionsData().Editing);
    EXPECT_FALSE(f->ViewAction()->OptionsData().Editing);
    EXPECT_FALSE(f->ViewAction()->OptionsData().Appending);
    EXPECT_FALSE(f->ViewAction()->OptionsData().Deleting);
    EXPECT_FALSE(f->ViewAction()->Navigator().Visible);
    // Opens the list that Cadre focused; the picker changes nothing on the way.
    f->btEditer()->click();
    QList<TFoBase *> ouvertes = FenetresMdi(main.get());
    ASSERT_EQ(ouvertes.size(), 1);
    fenetres << ouvertes[0];
    EXPECT_NE(dynamic_cast<TFoKvUserListeData *>(ouvertes[0]), nullptr);
}

TEST_F(GestionListes, TheManagerWindowsCarryTheirCaptionsSizesAndFrames) {
    // Held by unique_ptr and not listed in fenetres, so both windows are gone when the test body
    // ends, before TearDown removes the main window and the session.
    std::unique_ptr<TFoBase> edition(TFoBase::Create<TFoKvEditUserListeData>(nullptr, nullptr, false));
    std::unique_ptr<TFoBase> choix(TFoBase::Create<TFoKvChoixUserListe>(nullptr, nullptr, false));
    EXPECT_EQ(edition->windowTitle(), QStringLiteral("Construction des listes"));
    EXPECT_EQ(choix->windowTitle(), QStringLiteral("Choix d'une liste"));
    for (TFoBase *w : {edition.get(), choix.get()}) {
        EXPECT_EQ(w->size(), QSize(1200, 720));
        // The cast succeeds for both windows because the picker's frame is a kind of manager
        // frame; EnModeChoix is what tells them apart, true for the picker alone.
        auto *f = dynamic_cast<TFrKvEditUserListe *>(w->GetFrame());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->EnModeChoix(), w == choix.get());
    }
}

} // namespace
