// The operations log over a real dossier, offscreen: its JSON parameter, the rows of one exercise
// and its filters (dates, table, operation, user), what a user's cessionuser lets him see in the
// list and in any statement of his own, the content of the focused row, what "Editer" opens, and
// a refresh that fails.

#include "maintenance/ListeJournal.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"
#include "tests/support/PgFixtureSql.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <gtest/gtest.h>

namespace {

TGUID GJournal(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// These ids appear again as literals in SqlJournalEssai, so both places have to change together.
const char *const PeriodeJ = "0190dddd-0000-7000-8009-000000000001";
const char *const MoiJ = "0190dddd-0000-7000-8001-000000000001";
const char *const AutreJ = "0190dddd-0000-7000-8001-000000000002";
const char *const SessionJ = "0190dddd-0000-7000-8010-000000000001";
const char *const ArticleSupprime = "0190dddd-0000-7000-8030-000000000001";
const char *const FactureJ = "0190dddd-0000-7000-8020-000000000001";

// Rows of the exercise (newest first): L6 a login of the other user in session S on 2026-03-05
// 23:59:59, L5 a modified article (deleted since) by me on 03-05 10:00, L4 an invoice by me on
// 03-04, L3 a third party by the other user on 03-03, L2 a price by me on 03-02, L1 my login on
// 03-01; LX belongs to another exercise.
const char *const SqlJournalEssai =
    "SET client_min_messages = warning;"
    "DELETE FROM journal; DELETE FROM saveparamfenetres;"
    "DELETE FROM utilisateurs WHERE username = current_user OR id::text LIKE '0190dddd%';"
    "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif, cloture) VALUES"
    " ('0190dddd-0000-7000-8009-000000000001', 'Exercice journal', '2026-01-01', '2026-12-31', true, false)"
    " ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO utilisateurs (id, username, nom) VALUES"
    " ('0190dddd-0000-7000-8001-000000000001', current_user, 'Moi'),"
    " ('0190dddd-0000-7000-8001-000000000002', 'AUTREJ', 'Autre');"
    "INSERT INTO sessioncontrol (id, codeperiode_id, nocession, utilisateur_id) VALUES"
    " ('0190dddd-0000-7000-8010-000000000001', '0190dddd-0000-7000-8009-000000000001', 'S-J',"
    "  '0190dddd-0000-7000-8001-000000000002') ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO article (id, codearticle, designation, datesuppression) VALUES"
    " ('0190dddd-0000-7000-8030-000000000001', 'ART-J', 'Supprimé', now()) ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO facture (id, typex, codeperiode_id, numfact) VALUES"
    " ('0190dddd-0000-7000-8020-000000000001', 1, '0190dddd-0000-7000-8009-000000000001', 'FJ-1')"
    " ON CONFLICT (id) DO NOTHING;"
    "DELETE FROM journal;"
    "INSERT INTO journal (id, datecreation, typetable, typeoper, description, iduser_id, uidtable,"
    "                     idcession_id, codeperiode_id, noeud, contenu) VALUES"
    " ('0190dddd-0000-7000-8040-000000000006', '2026-03-05 23:59:59', 1, 1, 'L6',"
    "  '0190dddd-0000-7000-8001-000000000002', NULL, '0190dddd-0000-7000-8010-000000000001',"
    "  '0190dddd-0000-7000-8009-000000000001', '', NULL),"
    " ('0190dddd-0000-7000-8040-000000000005', '2026-03-05 10:00', 3, 4, 'L5',"
    "  '0190dddd-0000-7000-8001-000000000001', '0190dddd-0000-7000-8030-000000000001', NULL,"
    "  '0190dddd-0000-7000-8009-000000000001', '', '{\"codearticle\": \"ART-J\"}'),"
    " ('0190dddd-0000-7000-8040-000000000004', '2026-03-04 09:00', 2, 3, 'L4',"
    "  '0190dddd-0000-7000-8001-000000000001', '0190dddd-0000-7000-8020-000000000001', NULL,"
    "  '0190dddd-0000-7000-8009-000000000001', '', '{\"numfact\": \"FJ-1\"}'),"
    " ('0190dddd-0000-7000-8040-000000000003', '2026-03-03 09:00', 4, 3, 'L3',"
    "  '0190dddd-0000-7000-8001-000000000002', NULL, NULL, '0190dddd-0000-7000-8009-000000000001', '', NULL),"
    " ('0190dddd-0000-7000-8040-000000000002', '2026-03-02 09:00', 5, 4, 'L2',"
    "  '0190dddd-0000-7000-8001-000000000001', NULL, NULL, '0190dddd-0000-7000-8009-000000000001', '', NULL),"
    " ('0190dddd-0000-7000-8040-000000000001', '2026-03-01 09:00', 1, 1, 'L1',"
    "  '0190dddd-0000-7000-8001-000000000001', '0190dddd-0000-7000-8001-000000000001', NULL,"
    "  '0190dddd-0000-7000-8009-000000000001', '', '{\"utilisateur\": \"moi\"}'),"
    " ('0190dddd-0000-7000-8040-000000000009', '2026-03-06 09:00', 2, 3, 'LX',"
    "  '0190dddd-0000-7000-8001-000000000001', NULL, NULL, NULL, '', NULL);";

// The log with what "Editer" opens and its refreshes recorded.
class TFrJournalEssai : public TFrKvListJournal {
public:
    using TFrKvListJournal::TFrKvListJournal;
    // Entries read as a word and an id: "document", "article" or "tiers" tells which of the three
    // methods was called.
    QStringList Ouverts;
    // Counts the calls, whatever their outcome. Opening the window may already have refreshed, so
    // a test compares with a value read just before its own action and not with zero.
    int Actualisations = 0;
    // Counted before the inherited refresh runs, so a refresh that fails or stops early is counted
    // as well.
    void Actualiser(const TGUID &AId) override {
        ++Actualisations;
        TFrKvListJournal::Actualiser(AId);
    }

protected:
    // The three Ouvrir methods replace the real openings and do not call the inherited ones, so no
    // other window appears during a test.
    void OuvrirDocument(const TGUID &AId) override {
        Ouverts << QStringLiteral("document ") + GuidToText(AId);
    }
    void OuvrirArticle(const TGUID &AId) override { Ouverts << QStringLiteral("article ") + GuidToText(AId); }
    void OuvrirTiers(const TGUID &AId) override { Ouverts << QStringLiteral("tiers ") + GuidToText(AId); }
};

// Active, so that notifications refresh at once.
class TFoJournalEssai : public TFoKvListJournal {
public:
    using TFoKvListJournal::TFoKvListJournal;
    // Ouvrir's cast to TFrJournalEssai depends on this class being returned.
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrJournalEssai>();
    }
    bool IsActiveForm() const override { return true; }
};

// Keeps the grid's order, so the expected lists also check that the newest row comes first.
QStringList DescriptionsJournal(TKv7PgSqlGridView *v) {
    QStringList r;
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        r << v->GetValueByColName(QStringLiteral("DESCRIPTION"), i).toString();
    return r;
}

// Matches the whole description and returns its position in the rows now loaded, or -1 if the
// filters have left it out.
int LigneJournal(TKv7PgSqlGridView *v, const char *ADescription) {
    return DescriptionsJournal(v).indexOf(QLatin1String(ADescription));
}

} // namespace

class ListeJournal : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // The base SetUp may have skipped or failed and still returned here, in which case there
        // may be no dossier to write to.
        if (IsSkipped() || HasFatalFailure())
            return;
        // the users written by the dossier's administration, the rest by the test user
        VelmorTest::ExecFixture(*db, QString::fromUtf8(SqlJournalEssai));
        // A plain SET holds for the rest of the connection, beyond the statement that makes it.
        // One test later sets velmor.idcession to a real session, so a test must start from known
        // values for both settings.
        db->ExecuteDirect(QStringLiteral("SET velmor.codeperiode = '%1'").arg(QLatin1String(PeriodeJ)));
        db->ExecuteDirect(QStringLiteral("SET velmor.idcession = ''"));
        SessionRights::SetNoSession();
    }
    // Same order as opening, reversed: the window, then its pending events, then the dossier it
    // reads from.
    void TearDown() override {
        delete window.data();
        QCoreApplication::processEvents();
        SessionRights::SetNoSession();
        PgDossierTest::TearDown();
    }

    // AParams runs after the exercise is set and before the window is created, so a filter it adds
    // already applies to the first load. Left out, it is an empty function, which tests as false
    // and is not called.
    TFrJournalEssai *Ouvrir(const std::function<void(TListJournalInfoParams &)> &AParams = {}) {
        TListJournalInfoParams p;
        p.SetCodePeriode(GJournal(PeriodeJ));
        if (AParams)
            AParams(p);
        window =
            TFoBase::Create<TFoJournalEssai>(nullptr, &p, false, InfoParamsClassOf<TListJournalInfoParams>());
        return static_cast<TFrJournalEssai *>(window->GetFrame());
    }
    // Closes the window in the middle of a test so that another can be opened. The frame returned
    // by Ouvrir dies with it; take the new pointer from the next Ouvrir.
    void Fermer() {
        delete window.data();
        QCoreApplication::processEvents();
    }
    // A description that is not in the list gives -1, which leaves no row focused.
    static void Focaliser(TFrJournalEssai *f, const char *ADescription) {
        f->view()->SetFocusedRecordIndex(LigneJournal(f->view(), ADescription));
    }

    TErreursEnregistrees erreurs;
    QPointer<TFoBase> window;
};

TEST(ListeJournalParametre, KeysComeInOrderWithNullsForEmptyValues) {
    TListJournalInfoParams p;
    // The whole text is compared, so the order of the keys counts too. Empty ids and dates become
    // null, while the table and the operation become 0 and the node an empty text.
    EXPECT_EQ(ParametreJournal(p)->ToJson(),
              QStringLiteral("{\"codeperiode\":null,\"idcess\":null,\"noeud\":\"\",\"iduser\":null,"
                             "\"typetable\":0,\"typeoper\":0,\"datedeb\":null,\"datefin\":null}"));
    p.SetCodePeriode(GJournal(PeriodeJ));
    p.SetIdCession(GJournal(SessionJ));
    p.SetNoeud(QStringLiteral("N1"));
    p.Fuser = GJournal(MoiJ);
    p.Ftypetable = 3;
    p.Ftypeoper = 4;
    p.Datedeb = DateTime::EncodeDate(2026, 3, 1);
    p.DateFin = DateTime::EncodeDate(2026, 3, 5);
    const QString json = ParametreJournal(p)->ToJson();
    // The comparison stops at the milliseconds of the start date, so whatever is written after
    // them is left open.
    EXPECT_TRUE(json.startsWith(
        QStringLiteral("{\"codeperiode\":\"0190dddd-0000-7000-8009-000000000001\","
                       "\"idcess\":\"0190dddd-0000-7000-8010-000000000001\","
                       "\"noeud\":\"N1\",\"iduser\":\"0190dddd-0000-7000-8001-000000000001\","
                       "\"typetable\":3,\"typeoper\":4,\"datedeb\":\"2026-03-01T00:00:00.000")))
        << json.toStdString();
    // The day of the end date is checked, not its time of day.
    EXPECT_TRUE(json.contains(QStringLiteral("\"datefin\":\"2026-03-05T"))) << json.toStdString();
}

// The steps change one thing at a time, so an unequal result has a single cause: first the table
// filter, then the user, then the session.
TEST(ListeJournalParametre, AnOpenLogIsReusedForTheSameUserSessionAndFiltersOnly) {
    TListJournalInfoParams a, b;
    EXPECT_TRUE(a.Compare(b));
    // The filters are optional values: 0 is a value that is present and differs from none,
    // although both are sent as 0 in the JSON.
    b.Ftypetable = 0;
    EXPECT_FALSE(a.Compare(b)) << "a filter present differs from one absent";
    a.Ftypetable = 0;
    a.Fuser = GJournal(MoiJ);
    EXPECT_FALSE(a.Compare(b));
    b.Fuser = a.Fuser;
    b.SetIdCession(GJournal(SessionJ));
    EXPECT_FALSE(a.Compare(b));
    a.SetIdCession(GJournal(SessionJ));
    EXPECT_TRUE(a.Compare(b));
}

TEST_F(ListeJournal, ListsTheExercisesRowsNewestFirstAndFiltersThem) {
    TFrJournalEssai *f = Ouvrir();
    TKv7PgSqlGridView *v = f->view();
    EXPECT_EQ(DescriptionsJournal(v), (QStringList{"L6", "L5", "L4", "L3", "L2", "L1"}))
        << "the other exercise's row is left out";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Journal des opérations"));
    // Row 0 is L6, stored with table code 1 and operation code 1; the grid shows their texts, not
    // the numbers.
    EXPECT_EQ(v->GetValueByColName(QStringLiteral("TYPETABLE"), 0).toString(), QStringLiteral("CONNEXION"));
    EXPECT_EQ(v->GetValueByColName(QStringLiteral("TYPEOPER"), 0).toString(),
              QStringLiteral("CONNEXION USER LOGIN"));
    // The row stores ids; the grid shows the session's nocession and the user's nom in their
    // place.
    EXPECT_EQ(v->GetValueByColName(QStringLiteral("IDCESSION"), 0).toString(), QStringLiteral("S-J"));
    EXPECT_EQ(v->GetValueByColName(QStringLiteral("IDUSER"), 0).toString(), QStringLiteral("Autre"));
    EXPECT_EQ(f->TypeTable()->ItemCount(), 8);
    EXPECT_EQ(f->Typeoper()->ItemCount(), 10);
    EXPECT_EQ(f->Utilisateurs()->ItemText(0), QStringLiteral("Voir Tout"));
    for (TKvComboBox *c : {f->TypeTable(), f->Typeoper(), f->Utilisateurs()})
        EXPECT_FALSE(f->FiltreSurligne(c));

    // Table, then operation, then user.
    f->TypeTable()->SetItemIndex(1);
    // For the table and the operation, the item index is the code itself: index 1 keeps table code
    // 1, which L6 and L1 have.
    f->TypeTablePropertiesEditValueChanged();
    EXPECT_EQ(DescriptionsJournal(v), (QStringList{"L6", "L1"}));
    EXPECT_TRUE(f->FiltreSurligne(f->TypeTable()));
    // Filters add up, so this one is put back to "Voir Tout" first. Table 1 together with
    // operation 3 would match no row.
    f->TypeTable()->SetItemIndex(0);
    f->TypeTablePropertiesEditValueChanged();
    f->Typeoper()->SetItemIndex(3);
    // L4 and L3 both have operation code 3. LX has it too, but it belongs to no exercise and stays
    // out.
    f->TypeoperPropertiesChange();
    EXPECT_EQ(DescriptionsJournal(v), (QStringList{"L4", "L3"}));
    f->Typeoper()->SetItemIndex(0);
    f->TypeoperPropertiesChange();
    // The user is looked up by name because his place in the combo depends on which users the
    // dossier holds.
    const int autre = [&] {
        for (int i = 0; i < f->Utilisateurs()->ItemCount(); ++i)
            if (f->Utilisateurs()->ItemText(i) == QLatin1String("Autre"))
                return i;
        return -1;
    }();
    // Index 0 is "Voir Tout", so a real user must be further down; -1 means he was not found.
    ASSERT_GT(autre, 0);
    f->Utilisateurs()->SetItemIndex(autre);
    f->UtilisateursPropertiesEditValueChanged();
    EXPECT_EQ(DescriptionsJournal(v), (QStringList{"L6", "L3"}));
    EXPECT_EQ(f->GetInfoParams()->Fuser, GJournal(AutreJ));
    // The same user again: no refresh.
    const int avant = f->Actualisations;
    // Handler and index are the same as before, so the unchanged counter shows that the handler
    // compares the choice with the one in force before reloading.
    f->Utilisateurs()->SetItemIndex(autre);
    f->UtilisateursPropertiesEditValueChanged();
    EXPECT_EQ(f->Actualisations, avant);

    // An end date stands for its whole day: L6 at 23:59:59 is in.
    f->Utilisateurs()->SetItemIndex(0);
    f->UtilisateursPropertiesEditValueChanged();
    // The dates are written straight into the parameters, not through the date editors, so the
    // refresh has to be asked for.
    f->GetInfoParams()->Datedeb = DateTime::EncodeDate(2026, 3, 4);
    f->GetInfoParams()->DateFin = DateTime::EncodeDate(2026, 3, 5);
    f->Actualiser(TGUID::Empty());
    // From 4 March to the end of 5 March: L4, L5 and L6 are in, L3 of 3 March is out. With the end
    // read as midnight on the 5th, L5 at 10:00 and L6 at 23:59:59 would be lost.
    EXPECT_EQ(DescriptionsJournal(v), (QStringList{"L6", "L5", "L4"}));
    EXPECT_TRUE(f->FiltreSurligne(f->Datedeb()));
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

TEST_F(ListeJournal, ACessionUserSeesHisOwnRowsOrHisSessionsWhateverTheFilterAndInHisOwnStatements) {
    // With cessionuser at 1, the user is limited to the rows that carry his own id.
    ExecAdmin(QStringLiteral("UPDATE utilisateurs SET cessionuser = 1 WHERE username = '%1'")
                  .arg(VelmorTest::TestUserRole()));
    // The chosen filter and the user's limit apply together: the rows of the other user and the
    // rows of his own have nothing in common, so the list is empty.
    TFrJournalEssai *f = Ouvrir([](TListJournalInfoParams &p) { p.Fuser = GJournal(AutreJ); });
    EXPECT_EQ(DescriptionsJournal(f->view()), QStringList{})
        << "the other user's rows stay hidden even when he is chosen";
    // "Voir Tout" lifts the filter but not the limit: L6 and L3, written by the other user, stay
    // hidden.
    f->Utilisateurs()->SetItemIndex(0);
    f->UtilisateursPropertiesEditValueChanged();
    EXPECT_EQ(DescriptionsJournal(f->view()), (QStringList{"L5", "L4", "L2", "L1"}));
    Fermer();

    // With cessionuser at 2, the limit is the current session and no longer the author. The window
    // is closed first, so the next one loads under the new rule.
    ExecAdmin(QStringLiteral("UPDATE utilisateurs SET cessionuser = 2 WHERE username = '%1'")
                  .arg(VelmorTest::TestUserRole()));
    db->ExecuteDirect(QStringLiteral("SET velmor.idcession = '%1'").arg(QLatin1String(SessionJ)));
    f = Ouvrir();
    // L6 is the one row tied to this session, and it is shown although the other user wrote it.
    EXPECT_EQ(DescriptionsJournal(f->view()), QStringList{"L6"});
    Fermer();

    // The same rules bind a user's own statements on the table; the database still writes his rows.
    const QString role = QStringLiteral("velmor_journal_essai");
    // A role left by an interrupted run is removed first. PostgreSQL refuses to drop a role that
    // still holds privileges, so DROP OWNED comes before DROP ROLE. Granting the role to the test
    // user is what allows SET ROLE below, and the user row MoiJ takes the role's name so that the
    // limit of cessionuser 1 applies to the role.
    ExecAdmin(QStringLiteral("DO $d$ BEGIN IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
                             "EXECUTE 'DROP OWNED BY %1'; EXECUTE 'DROP ROLE %1'; END IF; END $d$;"
                             "CREATE ROLE %1; GRANT SELECT, INSERT ON journal TO %1;"
                             "GRANT USAGE ON SCHEMA public, velmor_runtime TO %1;"
                             "GRANT SELECT ON utilisateurs TO %1; GRANT %1 TO \"%3\";"
                             "UPDATE utilisateurs SET username = '%1', cessionuser = 1 WHERE id = '%2'")
                  .arg(role, QLatin1String(MoiJ), VelmorTest::TestUserRole()));
    // The statement has no condition at all, so the number it returns is what the database lets
    // the role in force see.
    auto compter = [&] {
        auto q = TKvPgSql::CreateRead(db.get(), QStringLiteral("SELECT count(*)::integer FROM journal"));
        q->Execute();
        return q->AsInt32(0);
    };
    // From here to RESET ROLE, what goes through db runs as the new role. The counts are kept in
    // variables and checked after the reset.
    db->ExecuteDirect(QStringLiteral("SET ROLE %1").arg(role));
    const int vus = compter();
    // The row names the other user as its author. The insert is accepted, though the role cannot
    // read the row back.
    db->ExecuteDirect(QStringLiteral("INSERT INTO journal (typetable, typeoper, iduser_id, codeperiode_id) "
                                     "VALUES (1, 2, '%1', '%2')")
                          .arg(QLatin1String(AutreJ), QLatin1String(PeriodeJ)));
    const int vusApres = compter();
    db->ExecuteDirect(QStringLiteral("RESET ROLE"));
    // L5, L4, L2 and L1 from the exercise, plus LX. No window filters by exercise here, so LX
    // counts.
    EXPECT_EQ(vus, 5) << "his four rows of the exercise and the one of the other exercise";
    EXPECT_EQ(vusApres, 5) << "a row written for another user is not shown to him";
    // A second connection, opened as the administration, not bound by the limit that applies to
    // the role.
    auto proprietaire = ConnectAdmin();
    auto q =
        TKvPgSql::CreateRead(proprietaire.get(), QStringLiteral("SELECT count(*)::integer FROM journal"));
    q->Execute();
    // Seven rows from the fixture and the one just inserted.
    EXPECT_EQ(q->AsInt32(0), 8) << "the owner sees every row";
    // Roles belong to the whole PostgreSQL server and not to one database, so this one would
    // outlast the dossier if it were left.
    ExecAdmin(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(role));
}

TEST_F(ListeJournal, ShowsTheFocusedRowsContentAndOpensWhatItIsAbout) {
    TFrJournalEssai *f = Ouvrir();
    // Must exist before the first click: it records the messages, so that Asked() can be counted
    // below.
    TScriptedPrompts prompts;
    Focaliser(f, "L4");
    // The fixture stores the JSON on one line; the frame shows it indented, with one key per line.
    EXPECT_EQ(f->Contenu()->toPlainText(), QStringLiteral("{\n    \"numfact\": \"FJ-1\"\n}"));
    // Focusing a row also writes its id into the window's parameters.
    EXPECT_EQ(f->GetInfoParams()->Id(), GJournal("0190dddd-0000-7000-8040-000000000004"));
    // L4 has table code 2, which leads to OuvrirDocument with the id held in uidtable, the
    // invoice.
    f->btEditClick();
    EXPECT_EQ(f->Ouverts, QStringList{QStringLiteral("document ") + GuidToText(GJournal(FactureJ))});

    Focaliser(f, "L3"); // no content
    EXPECT_TRUE(f->Contenu()->toPlainText().isEmpty());
    f->btEditClick(); // a third party whose id is missing
    Focaliser(f, "L5");
    f->btEditClick(); // an article deleted since
    // One message for L3, whose uidtable is null, and one for L5, whose article has a
    // datesuppression. Both cases get the same text, and neither reaches an Ouvrir method.
    ASSERT_EQ(prompts.Asked().size(), 2);
    for (const TPromptRequest &r : prompts.Asked())
        EXPECT_EQ(r.Text, QStringLiteral("L'élément journalisé n'existe plus."));
    Focaliser(f, "L1");
    EXPECT_FALSE(f->Contenu()->toPlainText().isEmpty());
    // L1 does carry an id in uidtable, but its table code is 1, a login, so there is neither an
    // opening nor a message.
    f->btEditClick(); // a login opens nothing
    EXPECT_TRUE(f->OuvrirEnregistrement(Qt::LeftButton)) << "the double click is Editer";
    // Still the one opening from L4 and the two messages from L3 and L5, after both the button and
    // the double click on L1.
    EXPECT_EQ(f->Ouverts.size(), 1);
    EXPECT_EQ(prompts.Asked().size(), 2);

    // A filter that leaves no row: no content, no id.
    f->TypeTable()->SetItemIndex(6);
    // The fixture has rows with table codes 1 to 5, so 6 leaves nothing.
    f->TypeTablePropertiesEditValueChanged();
    ASSERT_EQ(f->view()->DataController()->RecordCount(), 0);
    // Called by the test itself, to check the handler with no focused row: it has to clear what
    // the previous row left.
    f->viewFocusedRecordChanged();
    EXPECT_TRUE(f->Contenu()->toPlainText().isEmpty());
    EXPECT_TRUE(f->GetInfoParams()->Id().IsEmpty());
}

// The fixture empties saveparamfenetres, and Ouvrir starts from fresh parameters, so the filters
// found after reopening can come from nowhere but the first window's closing.
TEST_F(ListeJournal, SavedFiltersComeBackAndAnUnknownTableCodeRestoresAsVoirTout) {
    TFrJournalEssai *f = Ouvrir();
    f->Typeoper()->SetItemIndex(3);
    f->TypeoperPropertiesChange();
    // The combo has eight items, 0 to 7, so code 9 matches none of them. It is set without a
    // refresh, just to be saved on closing.
    f->GetInfoParams()->Ftypetable = 9;
    Fermer();
    f = Ouvrir();
    EXPECT_EQ(f->Typeoper()->ItemIndex(), 3);
    EXPECT_TRUE(f->FiltreSurligne(f->Typeoper()));
    EXPECT_EQ(f->TypeTable()->ItemIndex(), 0);
    // The parameter is corrected along with the combo. If it kept 9, the screen would say "Voir
    // Tout" over an empty list.
    EXPECT_EQ(f->GetInfoParams()->Ftypetable, TOptionalInt(0));
    EXPECT_EQ(DescriptionsJournal(f->view()), (QStringList{"L4", "L3"}));
}

TEST_F(ListeJournal, ALogNotificationRefreshesTheList) {
    TFrJournalEssai *f = Ouvrir();
    // Written directly to the table, behind the window's back: the list cannot show L7 until it
    // reloads.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO journal (datecreation, typetable, typeoper, description, "
                       "iduser_id, codeperiode_id) VALUES ('2026-03-07', 1, 2, 'L7', '%1', '%2')")
            .arg(QLatin1String(MoiJ), QLatin1String(PeriodeJ)));
    // The notification is built by hand and given straight to the frame, so the test does not wait
    // for the server to send one.
    THandleCodeEvent e;
    TCodeEvent ev;
    ev.CatEvent = 12;
    e.CodeEvents << ev;
    f->RecevoirEvenements(e);
    // L7 is the newest row and so comes first. On an empty list, value(0) gives an empty text
    // instead of failing an assertion, and the test reports a plain mismatch.
    EXPECT_EQ(DescriptionsJournal(f->view()).value(0), QStringLiteral("L7"));
}

TEST_F(ListeJournal, AFailedRefreshSaysToClearTheSavedGridSettingsAndBlocksTheWindow) {
    TFrJournalEssai *f = Ouvrir();
    TScriptedPrompts prompts;
    // The list reads sessioncontrol for the session's number, so renaming the table makes its
    // statement fail on the server. Changing a table needs its owner's rights, hence ExecAdmin.
    ExecAdmin(QStringLiteral("ALTER TABLE sessioncontrol RENAME TO sessioncontrol_j"));
    f->Actualiser(TGUID::Empty());
    f->Actualiser(TGUID::Empty());
    // The name is restored before the checks, because a failed ASSERT leaves the test at once and
    // would leave the table renamed.
    ExecAdmin(QStringLiteral("ALTER TABLE sessioncontrol_j RENAME TO sessioncontrol"));
    ASSERT_EQ(prompts.Asked().size(), 1) << "the second refresh is not even tried";
    // Just the end of the text is compared: what comes before it is the error itself, whose
    // wording can vary.
    EXPECT_TRUE(prompts.Asked()[0].Text.endsWith(
        QStringLiteral("\r\nEffacer la sauvegarde des paramètres de la grille et recommencer")));
    EXPECT_TRUE(f->GetInfoParams()->flgError);
    f->Actualiser(TGUID::Empty());
    EXPECT_EQ(prompts.Asked().size(), 1);
}
