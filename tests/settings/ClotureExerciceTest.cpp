// The year-end closing: the dossier's closing functions on the cluster, and the window that runs
// them as background tasks (same dossier, or into a new database registered as a new dossier).
// A small dossier: one exercise 2025 with a purchase in March, a sale in June partly paid in
// cash and a sale in September; the closing starts the new exercise on 1 September.

#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "kit/KvUserAccessHelpers.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "settings/ClotureDossier.h"
#include "shell/tasks/ProgresTaches.h"
#include "shell/tasks/Taches.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <gtest/gtest.h>

namespace {

// Emptying the tables first makes every test start from the same dossier. Only documents and their
// lines are inserted: the stock and balance tables are truncated, and the database fills them from
// the documents. The figures to expect are a stock of 10 - 3 - 2 = 5, a balance of (600 - 200) +
// 400 = 800 and 200 in cash. Types 8, 12 and 17 are the opening documents a closing creates; the
// links from docstock, catcomptecli and tresorerie tell it which category to use for each.
const char *const kFixtureCloture = R"SQL(
TRUNCATE facture, listfacture, mvtstockart, stockactuel, stock_ledger, comptemvt, soldeactuel, periodeclotures,
         catfacture, docstock, catstock, catcomptecli, doccomptecli, tresorerie, reglement, client, article,
         magazin, taches_reglages CASCADE;
INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif)
VALUES ('0190cccc-0000-7000-8000-000000000001', '2025', '2025-01-01', '2025-12-31', true);
INSERT INTO catstock (id, categorie) VALUES ('0190cccc-0000-7000-8001-000000000001', 'STOCK');
INSERT INTO magazin (id, nom) VALUES ('0190cccc-0000-7000-8009-000000000001', 'DEPOT');
INSERT INTO catfacture (id, categorie, typex, fmtcode) VALUES
 ('0190cccc-0000-7000-8002-000000000001', 'VENTE', 1, 'FV#####'),
 ('0190cccc-0000-7000-8002-000000000002', 'ACHAT', 2, 'FA#####'),
 ('0190cccc-0000-7000-8002-000000000003', 'STOCK INITIAL', 8, 'SI#####'),
 ('0190cccc-0000-7000-8002-000000000004', 'SOLDE INITIAL', 12, 'SC#####'),
 ('0190cccc-0000-7000-8002-000000000005', 'CAISSE INITIALE', 17, 'CI#####'),
 ('0190cccc-0000-7000-8002-000000000006', 'CAISSE', 18, 'CO#####');
INSERT INTO docstock (codecat_id, catfact_id)
SELECT '0190cccc-0000-7000-8001-000000000001', id FROM catfacture WHERE typex IN (1, 2, 8);
INSERT INTO catcomptecli (id, categorie, catfactinit_id)
VALUES ('0190cccc-0000-7000-8003-000000000001', 'COMPTE', '0190cccc-0000-7000-8002-000000000004');
INSERT INTO doccomptecli (codecat_id, catfact_id)
VALUES ('0190cccc-0000-7000-8003-000000000001', '0190cccc-0000-7000-8002-000000000001');
INSERT INTO tresorerie (id, typex, catfactinit_id, catfact_id, nocompte)
VALUES ('0190cccc-0000-7000-8004-000000000001', 1, '0190cccc-0000-7000-8002-000000000005',
        '0190cccc-0000-7000-8002-000000000006', 'CAISSE-1');
INSERT INTO reglement (id, modereglement, codecompte_id, especes)
VALUES ('0190cccc-0000-7000-8005-000000000001', 'ESPECES', '0190cccc-0000-7000-8004-000000000001', true);
INSERT INTO client (id, raisonsociale) VALUES ('0190cccc-0000-7000-8006-000000000001', 'CLIENT');
INSERT INTO article (id, designation, typex) VALUES ('0190cccc-0000-7000-8007-000000000001', 'ARTICLE', 1);
INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, numfact, codecli_id, mag_id, ttc,
                     montantpaye, codereglement_id) VALUES
 ('0190cccc-0000-7000-8008-000000000001', 2, '0190cccc-0000-7000-8002-000000000002',
  '0190cccc-0000-7000-8000-000000000001', '2025-03-10', 'FA1', NULL, '0190cccc-0000-7000-8009-000000000001',
  1000, 0, NULL),
 ('0190cccc-0000-7000-8008-000000000002', 1, '0190cccc-0000-7000-8002-000000000001',
  '0190cccc-0000-7000-8000-000000000001', '2025-06-10', 'FV1', '0190cccc-0000-7000-8006-000000000001',
  '0190cccc-0000-7000-8009-000000000001', 600, 200, '0190cccc-0000-7000-8005-000000000001'),
 ('0190cccc-0000-7000-8008-000000000003', 1, '0190cccc-0000-7000-8002-000000000001',
  '0190cccc-0000-7000-8000-000000000001', '2025-09-05', 'FV2', '0190cccc-0000-7000-8006-000000000001',
  '0190cccc-0000-7000-8009-000000000001', 400, 0, NULL);
INSERT INTO listfacture (codefact_id, codeperiode_id, codeart_id, quantite, prixuht, montantht, cuachat) VALUES
 ('0190cccc-0000-7000-8008-000000000001', '0190cccc-0000-7000-8000-000000000001',
  '0190cccc-0000-7000-8007-000000000001', 10, 100, 1000, 100),
 ('0190cccc-0000-7000-8008-000000000002', '0190cccc-0000-7000-8000-000000000001',
  '0190cccc-0000-7000-8007-000000000001', 3, 200, 600, 0),
 ('0190cccc-0000-7000-8008-000000000003', '0190cccc-0000-7000-8000-000000000001',
  '0190cccc-0000-7000-8007-000000000001', 2, 200, 400, 0);
)SQL";

// What a closing may change, as one text: the exercises, every live document with its exercise and
// amounts, the stock and the balances of every exercise.
const char *const kEtatDossier = R"SQL(
SELECT concat_ws(E'\n',
  (SELECT string_agg(concat_ws('|', nom, datedeb, datefin, actif, cloture), ';' ORDER BY datedeb) FROM periodeclotures),
  (SELECT string_agg(concat_ws('|', f.numfact, f.typex, p.nom, f.ttc, f.montantpaye), ';' ORDER BY f.numfact)
     FROM facture f LEFT JOIN periodeclotures p ON p.id = f.codeperiode_id),
  (SELECT string_agg(concat_ws('|', p.nom, s.stfinal, s.valfinal), ';' ORDER BY p.nom, s.mag_id)
     FROM stockactuel s JOIN periodeclotures p ON p.id = s.codeperiode_id),
  (SELECT string_agg(concat_ws('|', p.nom, s.solde), ';' ORDER BY p.nom)
     FROM soldeactuel s JOIN periodeclotures p ON p.id = s.codeperiode_id WHERE NOT s.isrep))
)SQL";

// The figures of the active exercise: stock of every store, third party's balance, cash.
const char *const kSoldesActifs = R"SQL(
SELECT concat_ws('|',
  (SELECT sum(s.stfinal) FROM stockactuel s JOIN periodeclotures p ON p.id = s.codeperiode_id AND p.actif
    WHERE s.mag_id = '00000000-0000-0000-0000-000000000000'),
  (SELECT sum(s.solde) FROM soldeactuel s JOIN periodeclotures p ON p.id = s.codeperiode_id AND p.actif
    WHERE NOT s.isrep),
  coalesce((SELECT sum(f.ttc - f.montantpaye) FROM facture f JOIN periodeclotures p ON p.id = f.codeperiode_id
    AND p.actif WHERE f.codecat_id IN ('0190cccc-0000-7000-8002-000000000005', '0190cccc-0000-7000-8002-000000000006')), 0)
  + coalesce((SELECT sum(velmor_runtime.encaissement_tresorerie(f.typex, f.ttc, f.montantpaye)) FROM facture f
    JOIN periodeclotures p ON p.id = f.codeperiode_id AND p.actif
    WHERE f.codereglement_id = '0190cccc-0000-7000-8005-000000000001'), 0))
)SQL";

// Polls a condition while running the event loop on the test's own thread. The window and the end
// of a task depend on queued events, so a plain sleep would wait for something that could not
// arrive. The condition is tested first, so one already met returns at once without handling any
// event. After two minutes the result is false, and it is for the caller to assert on it.
bool AttendreCloture(const std::function<bool()> &ACondition) {
    const QDeadlineTimer limite(120000);
    while (!ACondition()) {
        if (limite.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::yieldCurrentThread();
    }
    return true;
}

// The text returned in why is dropped. The fixture calls this only once the base SetUp has neither
// skipped nor failed.
VelmorTest::ServerParams ServeurCloture() {
    VelmorTest::ServerParams p;
    QString why;
    VelmorTest::Server(p, why);
    return p;
}

// Builds the host:port/base form the session expects, for example localhost:5432/essai.
QString CheminCloture(const QString &ABase) {
    const auto p = ServeurCloture();
    return QStringLiteral("%1:%2/%3").arg(p.host).arg(p.port).arg(ABase);
}

// The process id keeps two runs on the same cluster apart: process 4321 names its base
// vc4321_societe2025 and its user vc4321_admin, and the cleanup finds its roles by this prefix.
QString PrefixeCloture() {
    return QStringLiteral("vc%1_").arg(QCoreApplication::applicationPid());
}

} // namespace

// Gives each test a fresh dossier, a session that points at it, a private registry file and fixed
// hooks for the date and the restart. SetUp and TearDown mirror each other, and a subclass must
// call both.
class ClotureExerciceTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a failed assertion in the base SetUp only leaves that function, so without
        // this test the code below would go on with no database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(FDir.isValid());
        // Settings go to a file in the test's temporary directory, so the user's own registry is
        // neither read nor changed.
        TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registre/registre.ini")));
        QDir().mkpath(FDir.filePath(QStringLiteral("registre")));
        TInfoUserDossier *s = InfoUserDossier();
        // The window takes its dossier, user and current dossier name from this shared session
        // object, so it must be filled before a window opens.
        s->SetDossierDbPath(CheminCloture(DbName()));
        s->SetUsername(ServeurCloture().user);
        s->SetMotpasse(QString());
        s->SetNomDossier(QStringLiteral("SOCIETE2024"));
        ExecAdmin(QString::fromUtf8(kFixtureCloture));
        // Today is fixed at 2 October 2025, since the proposed start depends on the date.
        TFrKVClotureDossier::SetAujourdhui([] { return QDate(2025, 10, 2); });
        // Records the path instead of starting a program. The lambda holds this fixture, so
        // TearDown must remove the hook before the fixture goes away.
        TFrKVClotureDossier::SetRedemarrage([this](const QString &p) { FRedemarrages << p; });
    }
    void TearDown() override {
        // The pointer turns null when the window is deleted elsewhere, so a test may delete its
        // window itself without a second delete here.
        if (FFenetre)
            delete FFenetre.data();
        // Tasks may still be using the dossier and the session, so all of them must have ended
        // before the hooks, the session and the database are released below.
        EXPECT_TRUE(AttendreCloture([] { return NombreTaches() == 0; })) << "a task never ended";
        TFrKVClotureDossier::SetAujourdhui({});
        TFrKVClotureDossier::SetRedemarrage({});
        if (InfoUserDossier())
            LibererInfoUserDossier();
        TRegistry::SetStorageFile(QString());
        PgDossierTest::TearDown();
    }

    // Returns the first column of the first row as text, or an empty text when there is no row. It
    // also runs the closing functions, which are called through a SELECT although they write; a
    // server error comes out as an exception for the test to catch.
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(db.get(), ASql);
        q->Execute();
        return q->Eof() ? QString() : q->AsString(0);
    }
    QString Etat() { return Valeur(QString::fromUtf8(kEtatDossier)); }
    // Adds a row that the server routine of that name obeys: echouer makes it fail with the
    // message, attendre makes it wait on a lock. Both values are pasted into the SQL text, so they
    // must not contain a quote. The row stays until a test deletes it.
    void Regler(const QString &ARoutine, const QString &AMode) {
        db->ExecuteDirect(
            QStringLiteral("INSERT INTO taches_reglages (routine, mode, message) VALUES ('%1', '%2', "
                           "'Panne provoquée')")
                .arg(ARoutine, AMode));
    }
    // Opens the window without an owner and keeps it in FFenetre, through which TearDown deletes
    // it. The result is null if the frame has another type, so callers assert on it first.
    TFrKVClotureDossier *Ouvrir() {
        auto *w = TFoBase::Create<TFoKvClotureDossier>(nullptr, nullptr, false);
        FFenetre = w;
        w->show();
        // Lets the events queued by showing the window run before a test reads its fields.
        QCoreApplication::processEvents();
        return dynamic_cast<TFrKVClotureDossier *>(w->Frame());
    }
    // Sets the start as the user does.
    static void ChoisirDebut(TFrKVClotureDossier *f, const QDate &ADate) {
        f->DtDateDebutExercice()->SetEditValue(DateTime::FromQDate(ADate));
    }
    // Qt raises textEdited for user input only and not for setText, so it is emitted by hand.
    // Without it the window would take the text for its own proposal and replace it at the next
    // change of date.
    static void Taper(TKvTextEdit *e, const QString &ATexte) {
        e->setText(ATexte);
        Q_EMIT e->textEdited(ATexte);
    }

    QTemporaryDir FDir;
    // Null once the window is gone, whoever deleted it.
    QPointer<QWidget> FFenetre;
    QStringList FRedemarrages;
    TErreursEnregistrees erreurs;
};

// ---------------------------------------------------------------------------------------------
// The dossier's functions

TEST_F(ClotureExerciceTest, TheSameDossierClosingMovesLaterDocumentsAndCarriesEveryBalance) {
    // Taken before the closing and compared again after it: carrying balances forward must not
    // change what the active exercise shows.
    const QString avant = Valeur(QString::fromUtf8(kSoldesActifs));
    EXPECT_EQ(avant, QStringLiteral("5|800.00|200")) << "the fixture's stock, balance and cash";
    Valeur(QStringLiteral("SELECT cloture_exercice('2025-09', '2025-09-01 00:00:00')"));

    // The old exercise is cut to end on 31 August, the day before the new start, and becomes
    // inactive and closed. The new one lasts a full year, to 31 August 2026.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT string_agg(concat_ws('|', nom, datedeb::date, datefin::date, actif, "
                              "cloture), ';' ORDER BY datedeb) FROM periodeclotures")),
        QStringLiteral("2025|2025-01-01|2025-08-31|f|t;2025-09|2025-09-01|2026-08-31|t|f"));
    // The new exercise holds the September sale and one opening document of each kind, at its start.
    EXPECT_EQ(
        Valeur(QStringLiteral(
            "SELECT string_agg(concat_ws('|', f.typex, f.datefact::date, f.ttc, f.montantpaye, "
            "(SELECT sum(l.quantite) || '@' || sum(l.montantht) FROM listfacture l WHERE l.codefact_id = "
            "f.id "
            "AND f.typex = 8)), ';' ORDER BY f.typex) FROM facture f JOIN periodeclotures p ON p.id = "
            "f.codeperiode_id WHERE p.actif")),
        QStringLiteral("1|2025-09-05|400|0;8|2025-09-01|0|0|7@700;12|2025-09-01|400|0;17|2025-09-01|200|0"));
    // What the exercise starts with plus what moved into it is what the dossier had.
    EXPECT_EQ(Valeur(QString::fromUtf8(kSoldesActifs)), avant);
    // The closed exercise keeps 10 - 3 = 7 units at a cost of 100, which is the opening line of 7
    // for 700. The September sale of 2 then leaves 5 in the new exercise. The other opening
    // documents follow the same way: 600 - 200 = 400 owed by the client and 200 in cash.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT string_agg(p.nom || ':' || s.stfinal || '@' || s.cump, ';' ORDER BY "
                              "p.nom) FROM stockactuel s JOIN periodeclotures p ON p.id = s.codeperiode_id "
                              "WHERE s.mag_id = '00000000-0000-0000-0000-000000000000'")),
        QStringLiteral("2025:7@100;2025-09:5@100"));

    // Only the open exercise is closed, and only forward. A workstation that still shows 2025
    // (closed meanwhile elsewhere) is told so, and of the exercise open now.
    for (const char *sql : {"SELECT cloture_exercice('2025-06', '2025-06-01 00:00:00')",
                            "SELECT cloture_exercice('2025-09', '2025-09-01 00:00:00')"}) {
        // One start lies before that of the open exercise and the other is equal to it; both must
        // be refused.
        SCOPED_TRACE(sql);
        try {
            Valeur(QString::fromLatin1(sql));
            ADD_FAILURE() << "a start not after the open exercise's";
        } catch (const EKvPostgreSQLError &e) {
            // Compared with contains, because the server's message may carry other text around
            // this sentence.
            EXPECT_TRUE(e.Message().contains(
                QStringLiteral("L'exercice « 2025 » est déjà clôturé (sur un autre poste peut-être) : "
                               "l'exercice ouvert est maintenant « 2025-09 », commencé le 01/09/2025, et le "
                               "nouvel exercice doit commencer après.")))
                << e.Message().toStdString();
        }
    }
}

TEST_F(ClotureExerciceTest, AFailureMidwayLeavesEveryDocumentBalanceAndExerciseAsItWas) {
    // Both closing functions must be all or nothing, so the same check runs on each.
    const struct {
        const char *Routine, *Appel;
    } cas[] = {{"cloture_exercice", "SELECT cloture_exercice('2025-09', '2025-09-01 00:00:00')"},
               {"cloture_nouvelle_base", "SELECT cloture_nouvelle_base('2025-09', '2025-09-01 00:00:00')"}};
    for (const auto &c : cas) {
        // Removes the setting of the previous pass, so that only the routine under test is told to
        // fail.
        db->ExecuteDirect(QStringLiteral("DELETE FROM taches_reglages"));
        Regler(QLatin1String(c.Routine), QStringLiteral("echouer"));
        // The whole state as one text, so a single comparison covers exercises, documents, stock
        // and balances.
        const QString avant = Etat();
        // PostgreSQL runs one statement entirely or not at all, so an error inside the function
        // also undoes what it had already written.
        EXPECT_THROW(Valeur(QLatin1String(c.Appel)), EKvPostgreSQLError) << c.Routine;
        EXPECT_EQ(Etat(), avant) << c.Routine;
    }
    // A stock category with stock and no opening category refuses the closing, with nothing written.
    db->ExecuteDirect(
        QStringLiteral("DELETE FROM taches_reglages; DELETE FROM docstock d USING catfacture cf "
                       "WHERE cf.id = d.catfact_id AND cf.typex = 8"));
    // A new snapshot for this second case. The deleted docstock link is not part of the text, so
    // it cannot cause a difference.
    const QString avant = Etat();
    try {
        Valeur(QStringLiteral("SELECT cloture_exercice('2025-09', '2025-09-01 00:00:00')"));
        ADD_FAILURE() << "the stock cannot be carried";
    } catch (const EKvPostgreSQLError &e) {
        // The message must name the stock category, here the one called STOCK in the fixture, so
        // that the user knows which one to complete.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("« STOCK »"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Etat(), avant);
}

TEST_F(ClotureExerciceTest, TheNewBaseClosingKeepsOnlyTheNewExercisesDocuments) {
    // Documents without exercise belong where their date falls.
    db->ExecuteDirect(QStringLiteral("INSERT INTO facture (typex, codecat_id, datefact, numfact) VALUES "
                                     "(1, '0190cccc-0000-7000-8002-000000000001', '2025-02-01', 'SANS1'), "
                                     "(1, '0190cccc-0000-7000-8002-000000000001', '2025-10-01', 'SANS2')"));
    // Called directly on the test dossier; the window runs the same function inside the new
    // database, after the copy.
    Valeur(QStringLiteral("SELECT cloture_nouvelle_base('2025-09', '2025-09-01 00:00:00')"));
    // FA1, FV1 and SANS1 are dated before 1 September and disappear. FV2 and SANS2 stay, next to
    // one opening document each for stock, balance and cash. Two letters of the number are enough
    // to tell them apart.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT string_agg(f.typex || ':' || left(f.numfact, 2), ',' ORDER BY f.typex, "
                              "f.numfact) FROM facture f")),
        QStringLiteral("1:FV,1:SA,8:SI,12:SC,17:CI"));
    // Both documents had no exercise, so the date alone decides: 1 February is dropped and 1
    // October is kept.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT numfact FROM facture WHERE numfact LIKE 'SANS%'")),
              QStringLiteral("SANS2"));
    // The stock movements of the closed exercise must go with its documents.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM mvtstockart m JOIN periodeclotures p ON p.id = "
                                    "m.codeperiode_id WHERE NOT p.actif")),
              QStringLiteral("0"));
    // SANS2 has no amount and no line, so the figures are still those of the fixture.
    EXPECT_EQ(Valeur(QString::fromUtf8(kSoldesActifs)), QStringLiteral("5|800.00|200"));
}

// ---------------------------------------------------------------------------------------------
// The window

TEST_F(ClotureExerciceTest, ProposalsFollowTheDateUntilTheUserTypesANameOfHisOwn) {
    // The proposal is a 1 January: that of the same year on 15 May, that of the next year from 1
    // June.
    EXPECT_EQ(TFrKVClotureDossier::DebutPropose(QDate(2025, 5, 15)), QDate(2025, 1, 1));
    EXPECT_EQ(TFrKVClotureDossier::DebutPropose(QDate(2025, 6, 1)), QDate(2026, 1, 1));
    // A start on 1 January is named by its year alone. Any other start uses the full date, which
    // keeps two exercises of the same year apart.
    EXPECT_EQ(TFrKVClotureDossier::NomExercicePropose(QDate(2025, 1, 1)), QStringLiteral("2025"));
    EXPECT_EQ(TFrKVClotureDossier::NomExercicePropose(QDate(2025, 4, 1)), QStringLiteral("2025-04-01"));
    // A year at the end of the name is replaced, and a name without one gets it added.
    EXPECT_EQ(TFrKVClotureDossier::NomAvecAnnee(QStringLiteral("SOCIETE2024"), 2025),
              QStringLiteral("SOCIETE2025"));
    EXPECT_EQ(TFrKVClotureDossier::NomAvecAnnee(QStringLiteral("ABC"), 2025), QStringLiteral("ABC2025"));
    // The values are texts in the order of the SQL function's parameters, name first and then the
    // start with its time.
    const TArrayVariant valeurs = TFrKVClotureDossier::ValeursCloture(
        QStringLiteral("2026"), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    EXPECT_EQ(valeurs, TArrayVariant({QStringLiteral("2026"), QStringLiteral("2026-01-01 00:00:00")}));

    TFrKVClotureDossier *f = Ouvrir();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->lbExercice()->text(), QStringLiteral("2025"));
    EXPECT_TRUE(f->btExecure()->isEnabled());
    // 2 October comes after 1 June, so 1 January 2026 is proposed, and the three names below
    // derive from that date.
    EXPECT_EQ(f->DtDateDebutExercice()->Date(), DateTime::FromQDate(QDate(2026, 1, 1)))
        << "opened on 2 October";
    EXPECT_EQ(f->teNouvellePeriode()->text(), QStringLiteral("2026"));
    EXPECT_EQ(f->teDossier()->text(), QStringLiteral("SOCIETE2026"));
    EXPECT_EQ(f->teBase()->text(), TFrKVClotureDossier::NomAvecAnnee(DbName(), 2026));
    // The dossier and base fields belong to the new-database mode only, and the restart button
    // appears only after a successful closing in the same dossier.
    EXPECT_FALSE(f->itmDossier()->Visible());
    EXPECT_FALSE(f->itmbtredemarre()->Visible());

    // Nothing has been typed yet, so a change of date rewrites every proposed name.
    ChoisirDebut(f, QDate(2025, 4, 1));
    EXPECT_EQ(f->teNouvellePeriode()->text(), QStringLiteral("2025-04-01"));
    EXPECT_EQ(f->teDossier()->text(), QStringLiteral("SOCIETE2025"));
    // The exercise name and the pair of dossier and base are followed separately. Typing the first
    // stops only itself, while typing the base also stops the dossier name, which stays at
    // SOCIETE2025 when the start moves to 2027.
    Taper(f->teNouvellePeriode(), QStringLiteral("Exercice 2025"));
    Taper(f->teBase(), QStringLiteral("autre"));
    ChoisirDebut(f, QDate(2027, 1, 1));
    EXPECT_EQ(f->teNouvellePeriode()->text(), QStringLiteral("Exercice 2025")) << "a typed name stays";
    EXPECT_EQ(f->teDossier()->text(), QStringLiteral("SOCIETE2025")) << "a typed base name stops both";
    EXPECT_EQ(f->teBase()->text(), QStringLiteral("autre"));
    // Emptying the field gives it back to the proposals, from the next change of date on.
    Taper(f->teNouvellePeriode(), QString());
    ChoisirDebut(f, QDate(2028, 1, 1));
    EXPECT_EQ(f->teNouvellePeriode()->text(), QStringLiteral("2028")) << "a cleared name is proposed again";

    // Switching the mode shows or hides both fields together.
    f->rgcreationHard()->click();
    EXPECT_TRUE(f->itmDossier()->Visible());
    EXPECT_TRUE(f->itmBase()->Visible());
    f->rgCreationSoft()->click();
    EXPECT_FALSE(f->itmDossier()->Visible());
    EXPECT_FALSE(f->itmBase()->Visible());

    TScriptedPrompts prompts;
    // Spaces alone count as no name, so the click must end in a warning and start nothing.
    Taper(f->teNouvellePeriode(), QStringLiteral("  "));
    f->btExecure()->click();
    // Asserted and not merely expected, because the next lines index the list.
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Indiquez le nom et la date de début du nouvel exercice."));
    // The log gets its first line when a closing starts, so an empty log means that none did.
    EXPECT_TRUE(f->LignesLog().isEmpty());
}

TEST_F(ClotureExerciceTest, WithoutAnOpenExerciseNothingCanRun) {
    // The exercise stays active here: it is the cloture flag that makes it count as no longer
    // open. The update comes first because the window reads the exercise when it opens.
    db->ExecuteDirect(QStringLiteral("UPDATE periodeclotures SET cloture = true"));
    TFrKVClotureDossier *f = Ouvrir();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->lbExercice()->text(), QStringLiteral("Aucun exercice ouvert"));
    EXPECT_FALSE(f->btExecure()->isEnabled());
}

TEST_F(ClotureExerciceTest, TheSameDossierClosingAsksRunsAsATaskAndOffersTheRestart) {
    TFrKVClotureDossier *f = Ouvrir();
    ASSERT_TRUE(f);
    ChoisirDebut(f, QDate(2025, 9, 1));
    // The start is not a 1 January, so the proposed name is the full date; the confirmation text
    // below relies on it.
    ASSERT_EQ(f->teNouvellePeriode()->text(), QStringLiteral("2025-09-01"));
    const QString avant = Etat();

    // No: nothing happens.
    {
        // The scripted answers stand in for the user and must exist before the click, which asks
        // its question at once.
        TScriptedPrompts prompts({TPromptResult::No});
        f->btExecure()->click();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Confirmation);
        EXPECT_EQ(
            prompts.Asked()[0].Text,
            QStringLiteral("Clôture de l'exercice 2025\r\n\r\nLes documents datés à partir du 01/09/2025 "
                           "passeront dans l'exercice 2025-09-01, qui recevra les stocks et les soldes "
                           "reportés.\r\nCette opération ne peut pas être annulée : faites une sauvegarde "
                           "avant de continuer.\r\n\r\nConfirmer s.v.p ..."));
        EXPECT_TRUE(f->LignesLog().isEmpty());
        // A refusal must leave no task behind, not even one that has yet to begin.
        EXPECT_EQ(NombreTaches(), 0);
    }

    // Yes, and the function fails midway: the dossier is as it was, Exécuter comes back.
    Regler(QStringLiteral("cloture_exercice"), QStringLiteral("echouer"));
    {
        TScriptedPrompts prompts({TPromptResult::Yes});
        f->btExecure()->click();
        // Read straight after the click, before any event is handled: the button is disabled at
        // once, so a second click cannot start a second closing.
        EXPECT_FALSE(f->btExecure()->isEnabled());
        // The task runs in the background, so its log, its error prompt and the button can be
        // checked only after the window has seen it end.
        ASSERT_TRUE(AttendreCloture([f] { return !f->EnCours(); }));
        EXPECT_EQ(f->LignesLog(),
                  QStringList(
                      {QStringLiteral("Clôture en cours : les documents ne peuvent pas être modifiés pendant "
                                      "le traitement ..."),
                       QStringLiteral("Echec : le dossier est resté dans son état d'origine.")}));
        // The first prompt was the confirmation and the second reports the failure.
        ASSERT_EQ(prompts.Asked().size(), 2);
        EXPECT_EQ(prompts.Asked()[1].Kind, TPromptKind::Error);
        // The text given to the failing routine must reach the user.
        EXPECT_TRUE(prompts.Asked()[1].Text.contains(QStringLiteral("Panne provoquée")));
        EXPECT_TRUE(f->btExecure()->isEnabled());
        EXPECT_FALSE(f->itmbtredemarre()->Visible());
        // The state equals the snapshot taken before the first click, so neither the refusal nor
        // the failure changed the dossier.
        EXPECT_EQ(Etat(), avant);
    }

    // Again, without the failure.
    db->ExecuteDirect(QStringLiteral("DELETE FROM taches_reglages"));
    {
        TScriptedPrompts prompts({TPromptResult::Yes});
        // The same window is used again, which shows that a failed closing can be retried without
        // reopening it.
        f->btExecure()->click();
        ASSERT_TRUE(AttendreCloture([f] { return !f->EnCours(); }));
        EXPECT_EQ(
            f->LignesLog().value(3),
            QStringLiteral("Terminé : redémarrez l'application pour travailler sur le nouvel exercice."));
        EXPECT_FALSE(f->btExecure()->isEnabled()) << "a closing runs once";
        // The session still works on the exercise it was opened with, hence the offer to restart.
        EXPECT_TRUE(f->itmbtredemarre()->Visible());
    }
    EXPECT_EQ(Valeur(QStringLiteral("SELECT nom FROM periodeclotures WHERE actif")),
              QStringLiteral("2025-09-01"));
    EXPECT_EQ(Valeur(QString::fromUtf8(kSoldesActifs)), QStringLiteral("5|800.00|200"));

    // The hook set in SetUp receives the path of the running program and only records it.
    f->btredemmarrer()->click();
    EXPECT_EQ(FRedemarrages, QStringList({QCoreApplication::applicationFilePath()}));
}

TEST_F(ClotureExerciceTest, ARunningUpdateTaskIsToldBeforeAnythingIsWritten) {
    // A recalculation held on the server while the closing is asked for.
    Regler(QStringLiteral("recalcul_stock"), QStringLiteral("attendre"));
    // The lock belongs to the connection that took it, so it needs one of its own that stays open
    // while the recalculation waits on the server.
    auto verrou = Connect();
    verrou->ExecuteDirect(QStringLiteral("SELECT pg_advisory_lock(7140)"));
    bool fini = false;
    // The callback writes to a local variable, so the test has to wait for it before returning.
    LancerRecalcul(QStringLiteral("Recalcul"), QStringLiteral("Stock"), 1, [&fini](bool) { fini = true; });
    // The task must really be running by now, or the refusal below would prove nothing.
    ASSERT_TRUE(TacheEnCours<TKvThreadMiseAjour>());

    TFrKVClotureDossier *f = Ouvrir();
    ASSERT_TRUE(f);
    ChoisirDebut(f, QDate(2025, 9, 1));
    {
        TScriptedPrompts prompts;
        f->btExecure()->click();
        // There is a single prompt and it only informs: the running task is looked for before any
        // confirmation is asked.
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Information);
        EXPECT_TRUE(
            prompts.Asked()[0].Text.startsWith(QStringLiteral("Une mise à jour de la base est en cours")));
    }
    EXPECT_TRUE(f->LignesLog().isEmpty());
    // The refusal leaves the window usable, so the user can try again once the task has ended.
    EXPECT_TRUE(f->btExecure()->isEnabled());
    EXPECT_TRUE(f->btQuitter()->isEnabled());
    // Lets the recalculation finish; otherwise the wait below would run to its limit.
    verrou->ExecuteDirect(QStringLiteral("SELECT pg_advisory_unlock(7140)"));
    ASSERT_TRUE(AttendreCloture([&fini] { return fini; }));
    // Only the exercise of the fixture exists, so no closing slipped in once the other task had
    // ended.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM periodeclotures")), QStringLiteral("1"));
}

// ---------------------------------------------------------------------------------------------
// Into a new database

class ClotureNouvelleBaseTest : public ClotureExerciceTest {
protected:
    // Adds what the new-database mode needs to the dossier fixture: a parameter database that
    // lists the dossiers and their users, the current dossier registered in it, and a name for the
    // base to create.
    void SetUp() override {
        ClotureExerciceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Created by the first test and shared by the suite, since creating a database is slow;
        // the truncate below gives each test a clean list.
        if (FParam.isEmpty())
            FParam = VelmorTest::CreateParamDatabase(QStringLiteral("param_cl"));
        // Restarting the identity lets new dossiers number from 1, while the current one is given
        // 7 explicitly, so the tests find a new dossier as the row whose id is not 7.
        VelmorTest::AdminExec(FParam, QStringLiteral("truncate users, dossiers restart identity cascade"));
        VelmorTest::AdminExec(FParam,
                              QStringLiteral("insert into dossiers (id, dossier, dbname) overriding system "
                                             "value values (7, 'SOCIETE2024', '%1'); insert into users "
                                             "(catdossier, username, motdepasse) values (7, '%2admin', "
                                             "'mdp1')")
                                  .arg(DbName(), PrefixeCloture()));
        // The session must know both the parameter database and its own id there, as the closing
        // registers the new dossier in that list.
        TInfoUserDossier *s = InfoUserDossier();
        s->SetParamDbPath(CheminCloture(FParam));
        ASSERT_TRUE(s->IBParam()->Connected());
        s->SetIdDossier(7);
        // The program keeps no superuser password: the client library takes it from its own
        // password file, and the copy through the server must reach the source all the same.
        QFile::remove(SuperUserPasswordFile());
        // The password held in memory has to go together with the file, or the copy could still
        // use it.
        OublierSuperUserPassword();
        // PGPASSFILE names the password file read by the PostgreSQL client library; without it the
        // connections would have no password.
        ASSERT_FALSE(qEnvironmentVariable("PGPASSFILE").isEmpty());
        FBase = PrefixeCloture() + QStringLiteral("societe2025");
    }
    // The parent goes first because it closes the window and waits for the tasks, which may still
    // be writing to the new base.
    void TearDown() override {
        ClotureExerciceTest::TearDown();
        // Run from the postgres database, as a database cannot be dropped from inside itself.
        // FORCE ends connections still open on it, and IF EXISTS covers the tests where no base is
        // left.
        VelmorTest::AdminExec(QStringLiteral("postgres"),
                              QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(FBase));
        // Roles belong to the whole cluster and cannot be dropped while they hold rights in a
        // database, so they go after the base.
        VelmorTest::DropRolesWithPrefix(PrefixeCloture());
    }
    // Drops the shared parameter database once, after the last test, and clears the name so that
    // it is not taken for an existing one.
    static void TearDownTestSuite() {
        if (!FParam.isEmpty())
            VelmorTest::DropDatabase(FParam);
        FParam.clear();
        ClotureExerciceTest::TearDownTestSuite();
    }
    // Asks the cluster's catalogue over a separate connection, so the answer does not depend on
    // the session of the window.
    bool BaseExiste() {
        auto c = VelmorTest::Connection(QStringLiteral("postgres"));
        auto q =
            TKvPgSql::CreateRead(c.get(), QStringLiteral("select 1 from pg_database where datname = :n"));
        q->ParamByName(QStringLiteral("n"))->SetAsString(FBase);
        q->Execute();
        return !q->Eof();
    }
    // Reads over a new connection, so it sees only what the closing has committed.
    QString Param(const QString &ASql) {
        auto c = VelmorTest::Connection(FParam);
        auto q = TKvPgSql::CreateRead(c.get(), ASql);
        q->Execute();
        return q->Eof() ? QString() : q->AsString(0);
    }
    // Opens the window in the new-database mode with the start and the base chosen.
    TFrKVClotureDossier *Preparer() {
        TFrKVClotureDossier *f = Ouvrir();
        if (!f)
            return nullptr;
        f->rgcreationHard()->click();
        ChoisirDebut(f, QDate(2025, 9, 1));
        // Typed last on purpose: typing the base also freezes the dossier name, which must first
        // have followed the date to SOCIETE2025.
        Taper(f->teBase(), FBase);
        return f;
    }

    // Shared by all tests of the suite, unlike FBase, which is set for each test.
    static inline QString FParam;
    QString FBase;
};

TEST_F(ClotureNouvelleBaseTest, SuccessRegistersTheNewDossierAndLeavesTheCurrentOneUntouched) {
    TFrKVClotureDossier *f = Preparer();
    ASSERT_TRUE(f);
    // The default name is part of the confirmation, the log and the registered row checked below.
    ASSERT_EQ(f->teDossier()->text(), QStringLiteral("SOCIETE2025"));
    // Taken before the click and compared at the end, as this mode must work on a copy only.
    const QString avant = Etat();
    TScriptedPrompts prompts({TPromptResult::Yes});
    f->btExecure()->click();
    ASSERT_FALSE(prompts.Asked().isEmpty());
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Confirmation);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral(
                  "Clôture de l'exercice 2025 vers le nouveau dossier SOCIETE2025\r\n\r\nLe dossier actuel "
                  "ne sera pas modifié. La nouvelle base ne gardera que les documents datés à partir du "
                  "01/09/2025 et les stocks et soldes reportés.\r\n\r\nEvitez toute saisie pendant le "
                  "traitement : elle ne serait pas reprise.\r\nConfirmer s.v.p ..."));
    // The window cannot be left while the copy runs. This is read before any event is handled, so
    // the task cannot have been seen to end yet.
    EXPECT_FALSE(f->btQuitter()->isEnabled());
    ASSERT_TRUE(AttendreCloture([f] { return !f->EnCours(); }));
    // A successful run may show further prompts after the confirmation, but none of them may be an
    // error.
    for (const TPromptRequest &r : prompts.Asked())
        EXPECT_NE(r.Kind, TPromptKind::Error) << r.Text.toStdString();
    // The order of the lines is the order of the work: the base, the copy, the users' rights, then
    // the closing inside the new base. The purge comes last because it needs the copied documents.
    EXPECT_EQ(
        f->LignesLog(),
        QStringList({QStringLiteral("Création de la base ") + FBase + QStringLiteral(" ..."),
                     QStringLiteral("Copie du dossier ..."), QStringLiteral("Droits des utilisateurs ..."),
                     QStringLiteral("Clôture et purge dans la nouvelle base ..."),
                     QStringLiteral("Terminé : le dossier SOCIETE2025 est disponible à la connexion.")}));
    // Leaves out the current dossier, so the single row read is the new one, with its base, its
    // remark and the start of its exercise.
    EXPECT_EQ(Param(QStringLiteral(
                  "select dossier || '|' || dbname || '|' || observation || '|' || debexercice from "
                  "dossiers where id <> 7")),
              QStringLiteral("SOCIETE2025|") + FBase +
                  QStringLiteral("|CLOTURE DE L'EXERCICE SOCIETE2024|2025-09-01"));
    EXPECT_EQ(Etat(), avant) << "the current dossier is never written";
    // Connects to the new base itself: it must show the same stock, balance and cash as the
    // dossier it came from.
    auto cible = VelmorTest::Connection(FBase);
    auto q = TKvPgSql::CreateRead(cible.get(), QString::fromUtf8(kSoldesActifs));
    q->Execute();
    EXPECT_EQ(q->AsString(0), QStringLiteral("5|800.00|200"));
    // The session stays on the old dossier, which has not changed.
    EXPECT_FALSE(f->itmbtredemarre()->Visible()) << "nothing to restart";
    EXPECT_TRUE(f->btQuitter()->isEnabled());
}

TEST_F(ClotureNouvelleBaseTest, AFailedTaskOrCopyDropsTheNewBaseAndRegistersNothing) {
    // Each case prepares a failure in the current dossier, gives the statement that undoes it and
    // lists the starts of the log lines to expect.
    const struct {
        const char *Cas;
        const char *Preparation; // on the current dossier
        const char *Retour;
        QStringList Log;
    } cas[] = {
        // The setting travels with the copy: the closing fails in the new base only.
        {"task",
         "INSERT INTO taches_reglages (routine, mode, message) VALUES ('cloture_nouvelle_base', 'echouer', "
         "'Panne provoquée')",
         "DELETE FROM taches_reglages",
         {QStringLiteral("Clôture et purge dans la nouvelle base ...")}},
        // A column the new base cannot take: the copy fails.
        {"copy",
         "ALTER TABLE compteur_code ALTER COLUMN valeur TYPE text; INSERT INTO compteur_code (fmt, valeur) "
         "VALUES ('x', 'pas un nombre')",
         "DELETE FROM compteur_code WHERE fmt = 'x'; ALTER TABLE compteur_code ALTER COLUMN valeur TYPE "
         "integer "
         "USING valeur::integer",
         {QStringLiteral("Copie du dossier ..."), QStringLiteral("Echec : ")}},
    };
    for (const auto &c : cas) {
        ExecAdmin(c.Preparation); // set up by the dossier's owner (a column altered)
        // Taken after the preparation. The tables it alters are not part of the text, so the
        // comparison at the end holds even though the preparation has been undone by then.
        const QString avant = Etat();
        TFrKVClotureDossier *f = Preparer();
        ASSERT_TRUE(f);
        TScriptedPrompts prompts({TPromptResult::Yes});
        f->btExecure()->click();
        ASSERT_TRUE(AttendreCloture([f] { return !f->EnCours(); })) << c.Cas;
        // Searched by the start of each line, because the server's own error text may follow
        // Echec.
        const QStringList log = f->LignesLog();
        for (const QString &l : c.Log)
            EXPECT_TRUE(
                std::any_of(log.begin(), log.end(), [&](const QString &x) { return x.startsWith(l); }))
                << c.Cas << ": " << log.join(QLatin1Char('\n')).toStdString();
        // The last line must tell the user both that the dossier is unchanged and that the new
        // base has been removed.
        EXPECT_EQ(log.value(log.size() - 1),
                  QStringLiteral("Echec : le dossier actuel n'a pas changé. La base ") + FBase +
                      QStringLiteral(" a été supprimée."))
            << c.Cas;
        // The copy comes after the creation of the base, so both failures happen with a base
        // already there, and it has to be dropped again.
        EXPECT_FALSE(BaseExiste()) << c.Cas;
        // The list still holds only the dossier from SetUp: a base that was dropped must not be
        // offered at login.
        EXPECT_EQ(Param(QStringLiteral("select count(*) from dossiers")), QStringLiteral("1")) << c.Cas;
        EXPECT_TRUE(f->btExecure()->isEnabled()) << c.Cas;
        EXPECT_TRUE(f->btQuitter()->isEnabled()) << c.Cas;
        // Puts the altered column and the settings back, as the next case uses the same dossier.
        ExecAdmin(c.Retour);
        EXPECT_EQ(Etat(), avant) << c.Cas;
        // Closes this window so that the next case opens a new one; the pointer turns null by
        // itself.
        delete FFenetre.data();
    }
}

TEST_F(ClotureNouvelleBaseTest, NamesAreCheckedBeforeAnyQuestion) {
    // The names fail in turn as a known dossier, an existing base, a name with forbidden
    // characters and a name of 64 bytes, one over the limit of 63. For the last one the message is
    // left empty, which means only that an exception is expected.
    const struct {
        QString Dossier, Base, Message;
    } cas[] = {
        {QStringLiteral("SOCIETE2024"), QStringLiteral("libre"),
         QStringLiteral("Le dossier SOCIETE2024 existe déjà.")},
        {QStringLiteral("NOUVEAU"), DbName(),
         QStringLiteral("La base de données %1 existe déjà.").arg(DbName())},
        {QStringLiteral("NOUVEAU"), QStringLiteral("b?host=ailleurs"),
         QStringLiteral(
             "Le nom de base de données « b?host=ailleurs » n'est pas valide : 63 octets au plus, sans "
             "espace ni aucun des caractères / ? & @ : # % [ ].")},
        {QStringLiteral("NOUVEAU"), QString(64, QLatin1Char('b')), QString()},
    };
    TFrKVClotureDossier *f = Preparer();
    ASSERT_TRUE(f);
    for (const auto &c : cas) {
        // Both fields are typed again in each pass, so nothing remains from the previous case.
        Taper(f->teDossier(), c.Dossier);
        Taper(f->teBase(), c.Base);
        TScriptedPrompts prompts;
        try {
            // Called directly and not through the button, so that the exception reaches the test
            // instead of the window's own handling.
            f->ClotureNouvelleBase(QStringLiteral("2025-09-01"));
            ADD_FAILURE() << c.Base.toStdString();
        } catch (const Exception &e) {
            if (!c.Message.isEmpty()) {
                EXPECT_EQ(e.Message(), c.Message);
            }
        }
        // The checks must come before the confirmation, so a wrong name never leads to a question.
        EXPECT_TRUE(prompts.Asked().isEmpty()) << "no confirmation before the checks";
    }
    // No log line and no new row: the refused names started nothing.
    EXPECT_TRUE(f->LignesLog().isEmpty());
    EXPECT_EQ(Param(QStringLiteral("select count(*) from dossiers")), QStringLiteral("1"));
}
