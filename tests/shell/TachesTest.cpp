// Background tasks against the real server: which requests a running task excludes, the period
// the regenerations receive, SQL tasks and their values, exports (data file, archive, error file)
// and receptions (separator, archives, errors of every file), and how the status bar follows
// them: panels after the eleven fixed ones, texts over time on an injected clock, and the end of
// a task (bar removed, "Traitement" published, callback, then the error box).

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvResponseTimer.h"
#include "data/KvSession.h"
#include "platform/Registry.h"
#include "platform/prompts/Prompts.h"
#include "platform/statusbar/StatusBar.h"
#include "shell/ActionsRegistry.h"
#include "shell/MainStatusBar.h"
#include "shell/actions/ServicesCommandes.h"
#include "shell/tasks/Archiveur.h"
#include "shell/tasks/ProgresTaches.h"
#include "tests/shell/MoteurEchangeEssai.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>

namespace {

// Time as the test says; the 100 ms ticks are given by hand.
class THorlogeEssai : public IHorlogeTaches {
public:
    uint64_t Maintenant() const override { return Temps; }
    // The returned token stands for the subscription: its address is the key in FTics, and
    // destroying it removes the callback. Whoever starts a clock must therefore keep the token for
    // as long as it wants ticks. The handler captures this clock, so the clock has to outlive its
    // tokens.
    std::unique_ptr<QObject> Demarrer(std::function<void()> ATic) override {
        auto jeton = std::make_unique<QObject>();
        QObject *p = jeton.get();
        FTics[p] = std::move(ATic);
        QObject::connect(p, &QObject::destroyed, [this, p] { FTics.remove(p); });
        return jeton;
    }
    // Runs over a copy because a callback may end a task and destroy its token, which removes an
    // entry from FTics in the middle of the loop.
    void Tic() {
        const auto tics = FTics;
        for (const auto &t : tics)
            t();
    }
    // In milliseconds, and it moves only when a test assigns it. Tests note the value at launch
    // and add to it, so the starting value itself has no effect on their results.
    uint64_t Temps = 50000;

private:
    QHash<QObject *, std::function<void()>> FTics;
};

// Drops the callback it is given and answers a constant second, so the main status bar gets no
// periodic update from it while a test looks at the panels.
class TSansLegende : public IMainStatusHorloge {
public:
    void Demarrer(std::function<void()>) override {}
    int Seconde() const override { return 1; }
};

// Tests wait here instead of sleeping: processEvents delivers on the main thread what the tasks'
// threads have queued for it, without which a task's end would not be seen. The condition is
// tested before the deadline, so one that already holds returns true at once, and false means that
// it stayed unmet for 60 seconds.
bool Attendre(const std::function<bool()> &ACondition) {
    const QDeadlineTimer limite(60000);
    while (!ACondition()) {
        if (limite.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::yieldCurrentThread();
    }
    return true;
}

// Gives a database path in the form host:port/base, for example localhost:5432/essai. The result
// of Server is not looked at here; SetUp asserts it before its first call to this function.
QString Chemin(const QString &ABase) {
    VelmorTest::ServerParams p;
    QString why;
    VelmorTest::Server(p, why);
    return QStringLiteral("%1:%2/%3").arg(p.host).arg(p.port).arg(ABase);
}

// Gives each test a dossier database, a folder of its own, a status bar, a clock moved by hand and
// the test exchange engine. Tasks really run in the background, so a test launches one, waits with
// Attendre and then reads the recorded callbacks, prompts and opened files.
class TachesTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked again here. Returning now leaves verrou null, which tells TearDown that
        // there is nothing to undo.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        TRegistry::SetStorageFile(dir.filePath(QStringLiteral("registre/registre.ini")));
        QDir().mkpath(dir.filePath(QStringLiteral("registre")));
        VelmorTest::ServerParams serveur;
        QString why;
        ASSERT_TRUE(VelmorTest::Server(serveur, why)) << why.toStdString();
        TInfoUserDossier *s = InfoUserDossier();
        s->SetDossierDbPath(Chemin(DbName()));
        s->SetUsername(VelmorTest::TestUserRole()); // its own connections log in as the dossier's user
        s->SetMotpasse(VelmorTest::TestRolePassword());
        // An empty period is what the recalculations pass to their routine as NULL. Tests that
        // need a period set it themselves.
        s->ExerciceDatePeriode().FCodePeriode = TGUID();
        // Clears what an earlier test may have left. The message level is raised so that "create
        // table if not exists" does not print a notice each time the table is already there.
        ExecAdmin(QStringLiteral("delete from taches_executions; delete from taches_reglages;"
                                 "set client_min_messages = warning; create table if not exists "
                                 "reception_essai (fichier text, a text, "
                                 "b text); delete from reception_essai"));
        // A second connection, separate from db and from those of the tasks. Advisory locks belong
        // to a session, so only a lock held from another session makes a routine wait. It is also
        // the mark that SetUp came this far.
        verrou = Connect();

        barre = new TStatusBar(&fenetre);
        fenetre.setStatusBar(barre);
        statut = std::make_unique<TMainStatusBar>(barre, std::make_unique<TSansLegende>());
        // The tasks add their panels to the bar this global points to, so it must be set before
        // the first launch and cleared once no task is left.
        TachesStatusBar = barre;
        horlogeAvant = InstallerHorlogeTaches(&horloge);
        // A copy of the whole set of services, taken before one is replaced, so that TearDown can
        // put them back in a single assignment.
        servicesAvant = ServicesCommandes();
        // Records the file name instead of opening an editor, which lets the tests check which
        // error files would have been shown and in what order.
        ServicesCommandes().OuvrirEditeurTexte = [this](const QString &f) { ouverts << f; };
        // Readable by its owner alone, since an archive export refuses a file that others may
        // read. The line end is not part of the password: the tests unpack with the bare word.
        EcrireMotDePasseArchive("qwxzp\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // The permissions are set after writing because truncating an existing file keeps its old
    // ones. A failed ASSERT_TRUE leaves only this helper, not the test that called it.
    static void EcrireMotDePasseArchive(const QByteArray &ATexte, QFileDevice::Permissions ADroits) {
        QFile mdp(FichierMotDePasseArchive());
        ASSERT_TRUE(mdp.open(QIODevice::WriteOnly | QIODevice::Truncate));
        mdp.write(ATexte);
        mdp.close();
        mdp.setPermissions(ADroits);
    }

    // The order matters. The lock is released first so that a blocked routine can finish, then
    // every task must have ended before the services, the clock and the status bar they use are
    // taken away. A test that closes the engine's gate has to open it or stop the task itself, as
    // nothing here does so.
    void TearDown() override {
        if (verrou) {
            Liberer();
            EXPECT_TRUE(Attendre([] { return NombreTaches() == 0; })) << "a task never ended";
            ServicesCommandes() = servicesAvant;
            InstallerHorlogeTaches(horlogeAvant);
            // Takes back the signal that one of the tests gives; left on, it would have the tasks
            // of the following tests stopped at their first tick.
            SignalerFinApplication(false);
            TachesStatusBar = nullptr;
            LibererInfoUserDossier();
            TRegistry::SetStorageFile(QString());
        }
        verrou.reset();
        PgDossierTest::TearDown();
    }

    // Makes a routine wait (holding the lock the routine waits for) or fail.
    void Regler(const QString &ARoutine, const QString &AMode, const QString &AMessage = {}) {
        // The modes used in these tests are "attendre" and "echouer"; with the second, AMessage is
        // the text of the error raised. The row must be there before the task is launched, and it
        // stays in force for later runs until it is deleted.
        auto q = TKvPgSql::CreateWrite(db.get(),
                                       QStringLiteral("insert into taches_reglages (routine, mode, message) "
                                                      "values (:r, :m, :t)"));
        q->ParamByName(QStringLiteral("r"))->SetAsString(ARoutine);
        q->ParamByName(QStringLiteral("m"))->SetAsString(AMode);
        q->ParamByName(QStringLiteral("t"))->SetAsString(AMessage);
        q->Execute();
    }
    // To be called before the launch, otherwise the routine finds the lock free and runs straight
    // through. The lock belongs to the session of verrou and stays held until Liberer or the end
    // of that connection.
    void Retenir() {
        verrou->ExecuteDirect(QStringLiteral("select pg_advisory_lock(7140)"));
        FRetenu = true;
    }
    // May be called again when nothing is held: FRetenu keeps the second call, such as the one in
    // TearDown after a test that already released, from unlocking a lock this session does not
    // have.
    void Liberer() {
        if (FRetenu)
            verrou->ExecuteDirect(QStringLiteral("select pg_advisory_unlock(7140)"));
        FRetenu = false;
    }
    // Until a routine waits for the held lock.
    bool AttendreBloquee() {
        // The lock held by verrou is granted and so is not counted; the count leaves 0 when a
        // routine asks for the lock and has to queue. The query goes through db, which is not
        // itself blocked.
        return Attendre([this] {
            return Scalaire(QStringLiteral(
                       "select count(*) from pg_locks where locktype = 'advisory' and not granted")) !=
                   QStringLiteral("0");
        });
    }
    // Gives the first column of the first row as text. A query without rows gives an empty string,
    // which cannot be told apart from an empty value.
    QString Scalaire(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(db.get(), ASql);
        q->Execute();
        const QString v = q->Eof() ? QString() : q->AsString(0);
        q->Close();
        return v;
    }
    // Lists the runs in the order of their dates, for example
    // "recalcul_stock:NULL,recalcul_compte:NULL". The inner coalesce keeps a run without period in
    // the list, where a NULL would make string_agg skip it; the outer one turns the NULL of an
    // empty table into an empty string.
    QString Executions() {
        return Scalaire(QStringLiteral(
            "select coalesce(string_agg(routine || ':' || coalesce(codeperiode::text, 'NULL'), "
            "',' order by dateexec), '') from taches_executions"));
    }
    // Looks only beyond the fixed panels and goes through each label's parent to reach the
    // progress bar placed beside it. The newest task's panel comes first, so Barres()[0] is the
    // last one launched. The pointers are good only while their task runs.
    QList<TBarreTache *> Barres() const {
        QList<TBarreTache *> r;
        for (int i = TMainStatusBar::PanelCount; i < barre->PanelCount(); ++i)
            if (auto *b = barre->PanelLabel(i)->parentWidget()->findChild<TBarreTache *>())
                r << b;
        return r;
    }
    // Adds one entry to each list per call, so the same index in both speaks of the same callback.
    // The number of prompts shown so far tells whether the callback came before or after the error
    // box. It captures the fixture, which is why TearDown waits for the tasks.
    TNotifyThreadDone Rappel() {
        return [this](bool ASucces) {
            rappels << ASucces;
            boitesAuRappel << prompts.Asked().size();
        };
    }
    bool Fini() const { return NombreTaches() == 0; }
    QString Fichier(const QString &nom) const { return dir.filePath(nom); }
    // A file that is missing or cannot be opened reads as empty, so a test that cares about the
    // difference checks QFile::exists.
    QByteArray Lire(const QString &nom) const {
        QFile f(Fichier(nom));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Creates the parent folders too, which one test uses to put a folder where a file is
    // expected. The text is on disk on return, since the local QFile closes as it goes out of
    // scope.
    void Ecrire(const QString &nom, const QByteArray &texte) {
        QDir().mkpath(QFileInfo(Fichier(nom)).path());
        QFile f(Fichier(nom));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texte);
    }
    // Holds the text of every prompt since the test began, warnings included. Tests that loop over
    // cases therefore look at the last entry or at those after a noted position.
    QStringList Erreurs() const {
        QStringList r;
        for (const TPromptRequest &q : prompts.Asked())
            r << q.Text;
        return r;
    }

    QTemporaryDir dir;
    std::unique_ptr<TKvPgDataBase> verrou;
    // Owns barre as its parent. It is declared before statut so that, members being destroyed in
    // reverse order, statut goes while the bar still exists.
    QMainWindow fenetre;
    TStatusBar *barre = nullptr;
    std::unique_ptr<TMainStatusBar> statut;
    THorlogeEssai horloge;
    IHorlogeTaches *horlogeAvant = nullptr;
    TServicesCommandes servicesAvant;
    QStringList ouverts;
    TScriptedPrompts prompts;
    TErreursEnregistrees journal;
    QList<bool> rappels;
    QList<qsizetype> boitesAuRappel;
    TEssaiMoteur moteur;
    // Must stay declared after moteur: the makers it installs keep a reference to moteur, and
    // being destroyed first it withdraws them while that object is still alive.
    TInstallationMoteurEssai moteurInstalle{moteur};

private:
    bool FRetenu = false;
};

// ---------------------------------------------------------------- one task per class

TEST_F(TachesTest, ARunningRecalculationExcludesSqlTasksButNotAnExport) {
    // The wait and the lock are in place before the launch, so the stock task is sure to be still
    // running while the other requests are made.
    Regler(QStringLiteral("recalcul_stock"), QStringLiteral("attendre"));
    Retenir();
    LancerRecalcul(QStringLiteral("MISE A JOUR STOCK"), QStringLiteral("Regénération"), 1, Rappel());
    ASSERT_TRUE(AttendreBloquee());
    // The rows build on one another: the stock task counts for 1, the three refused requests leave
    // it at 1, and the export brings it to 2. The export has to stay last for these counts to
    // hold.
    const struct {
        const char *nom;
        std::function<void()> demande;
        int taches; // after the request
    } cas[] = {
        {"treasury recalculation", [] { LancerRecalcul(QStringLiteral("T"), QStringLiteral("T"), 3); }, 1},
        {"SQL task on the dossier",
         [] { LancerMiseAjourSql(QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("select 1"), {}); },
         1},
        {"stock recalculation again", [] { LancerRecalcul(QStringLiteral("S"), QStringLiteral("S"), 1); }, 1},
        {"export",
         [this] {
             LancerExportDonnees({{QStringLiteral("Clients"), QStringLiteral("select 1"),
                                   Fichier(QStringLiteral("clients.csv"))}});
         },
         2},
    };
    moteur.Ouvert = false; // the export stays running until opened
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        c.demande();
        EXPECT_EQ(NombreTaches(), c.taches);
        EXPECT_EQ(Barres().size(), c.taches);
    }
    EXPECT_TRUE(Erreurs().isEmpty()) << "a refused request shows nothing";

    // The newest task's panel stands first after the eleven fixed panels.
    ASSERT_EQ(barre->PanelCount(), 13);
    // With two tasks the 13 panels are 11 fixed ones, at indexes 0 to 10, then the export at 11
    // and the older recalculation at 12.
    auto *exportation = barre->PanelLabel(11)->parentWidget()->findChild<TBarreTache *>();
    auto *recalcul = barre->PanelLabel(12)->parentWidget()->findChild<TBarreTache *>();
    ASSERT_TRUE(exportation && recalcul);
    EXPECT_EQ(recalcul->maximum(), 0) << "a recalculation runs in marquee mode";
    EXPECT_NE(exportation->maximum(), 0);

    // Two separate things are being waited for: the export is at the engine's gate and the
    // recalculation at the database lock. Both must be let go for the count of tasks to reach 0.
    moteur.Ouvert = true;
    Liberer();
    ASSERT_TRUE(Attendre([this] { return Fini(); }));
    EXPECT_EQ(barre->PanelCount(), 11);
    EXPECT_EQ(Executions(), QStringLiteral("recalcul_stock:NULL")) << "the refused ones never ran";
    EXPECT_EQ(rappels, QList<bool>{true});
}

TEST_F(TachesTest, EachRecalculationRunsItsRoutineWithTheSessionsPeriodOrNull) {
    const TGUID periode = TextToGuid(QStringLiteral("0190a1b2-0000-7000-8000-00000000abcd"));
    // Each kind is paired with the routine it must reach. Kind 9 has a period yet expects no run
    // at all, which shows that an unknown kind ends quietly and still reports success.
    const struct {
        int kind;
        bool avecPeriode;
        QString attendu;
    } cas[] = {
        {1, false, QStringLiteral("recalcul_stock:NULL")},
        {1, true, QStringLiteral("recalcul_stock:0190a1b2-0000-7000-8000-00000000abcd")},
        {2, true, QStringLiteral("recalcul_compte:0190a1b2-0000-7000-8000-00000000abcd")},
        {3, true, QStringLiteral("recalcul_tresorerie:0190a1b2-0000-7000-8000-00000000abcd")},
        {6, false, QStringLiteral("recalcul_liaisons:NULL")},
        {9, true, QString()}, // a kind without statement does nothing and succeeds
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.kind);
        // Executions reads the whole table and rappels keeps growing, so both are emptied for each
        // case to see only its own run.
        db->ExecuteDirect(QStringLiteral("delete from taches_executions"));
        rappels.clear();
        // Set before the launch, so that the task finds the period of its own case; an empty TGUID
        // is expected to arrive as NULL.
        InfoUserDossier()->ExerciceDatePeriode().FCodePeriode = c.avecPeriode ? periode : TGUID();
        LancerRecalcul(QStringLiteral("C"), QStringLiteral("T"), c.kind, Rappel());
        ASSERT_TRUE(Attendre([this] { return Fini(); }));
        EXPECT_EQ(Executions(), c.attendu);
        EXPECT_EQ(rappels, QList<bool>{true});
    }
    EXPECT_TRUE(Erreurs().isEmpty());
}

TEST_F(TachesTest, AnSqlTaskTakesItsValuesByPositionAndRefusesTooFew) {
    // Two named parameters, filled in the order in which they appear: the first value goes to
    // routine and the second to periode.
    const QString sql =
        QStringLiteral("insert into taches_executions (routine, codeperiode) values (:routine, :periode)");
    // The statement wants two values. One is refused before anything runs, with a message and a
    // failed callback; two are taken, the empty QVariant becoming NULL; with three, the 42 is left
    // unused.
    const struct {
        const char *nom;
        QVariantList valeurs;
        QString executions;
        QStringList erreurs;
        QList<bool> rappels;
    } cas[] = {
        {"too few",
         {QStringLiteral("un")},
         QString(),
         {QStringLiteral("Nombre de paramètres de la requête incorrect")},
         {false}},
        {"exact", {QStringLiteral("deux"), QVariant()}, QStringLiteral("deux:NULL"), {}, {true}},
        {"too many: the extra is ignored",
         {QStringLiteral("trois"), QStringLiteral("0190a1b2-0000-7000-8000-000000000003"), 42},
         QStringLiteral("trois:0190a1b2-0000-7000-8000-000000000003"),
         {},
         {true}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        db->ExecuteDirect(QStringLiteral("delete from taches_executions"));
        rappels.clear();
        // Prompts add up over the cases. After the first one has shown its message, avant is 1 for
        // the second, and mid(1) is then empty as expected.
        const qsizetype avant = prompts.Asked().size();
        LancerMiseAjourSql(QStringLiteral("C"), QStringLiteral("T"), sql, c.valeurs, Rappel());
        ASSERT_TRUE(Attendre([this] { return Fini(); }));
        EXPECT_EQ(Executions(), c.executions);
        EXPECT_EQ(Erreurs().mid(avant), c.erreurs);
        EXPECT_EQ(rappels, c.rappels);
    }
    // On a database named by its path.
    db->ExecuteDirect(QStringLiteral("delete from taches_executions"));
    // The path names the same database as db, so Executions can see the row even though the task
    // reached it by another way.
    LancerDbMiseAjour(QStringLiteral("C"), QStringLiteral("T"), Chemin(DbName()), sql,
                      {QStringLiteral("autre base"), QVariant()}, Rappel());
    ASSERT_TRUE(Attendre([this] { return Fini(); }));
    EXPECT_EQ(Executions(), QStringLiteral("autre base:NULL"));
}

// ---------------------------------------------------------------- progress in the status bar

TEST_F(TachesTest, TheBarShowsTheElapsedTimeAndTheCurrentExport) {
    Regler(QStringLiteral("recalcul_stock"), QStringLiteral("attendre"));
    Retenir();
    // The clock stands still between assignments, so this is exactly the start time the task has
    // recorded.
    const uint64_t depart = horloge.Temps;
    LancerRecalcul(QStringLiteral("C"), QStringLiteral("T"), 1);
    ASSERT_TRUE(AttendreBloquee());
    ASSERT_EQ(Barres().size(), 1);
    TBarreTache *recalcul = Barres()[0];
    // Short times are shown in seconds with three decimals, so 12345 ms gives 12.345s. At 65000 ms
    // the form has changed to hours, minutes and seconds: 65 s is 00:01:05.
    const struct {
        uint64_t ecoule;
        const char *texte;
    } temps[] = {{500, "0.500s"}, {12345, "12.345s"}, {65000, "00:01:05"}};
    for (const auto &t : temps) {
        horloge.Temps = depart + t.ecoule;
        horloge.Tic();
        EXPECT_EQ(recalcul->text(), QString::fromLatin1(t.texte));
    }

    moteur.Ouvert = false;
    // The export starts 70 seconds after the recalculation. Its bar must count from its own start,
    // so 1500 ms later it shows 1.500s and not 71.500s.
    horloge.Temps = depart + 70000;
    LancerExportDonnees({{QStringLiteral("Clients"), QStringLiteral("select 1\nselect 2\nselect 3"),
                          Fichier(QStringLiteral("clients.csv"))}});
    ASSERT_TRUE(Attendre([this] { return moteur.EnAttente.load(); }));
    horloge.Temps += 1500;
    horloge.Tic();
    // The export is now the newest task and takes index 0. The recalculation, still blocked, has
    // moved to index 1; TearDown releases it.
    TBarreTache *exportation = Barres()[0];
    EXPECT_EQ(exportation->text(), QStringLiteral("1.500s - Clients"));
    EXPECT_EQ(exportation->maximum(), 3);
    EXPECT_EQ(exportation->value(), 3);
    moteur.Ouvert = true;
}

TEST_F(TachesTest, AFailedTaskRemovesItsBarPublishesItsTimeCallsBackThenShowsTheError) {
    Regler(QStringLiteral("recalcul_tresorerie"), QStringLiteral("echouer"),
           QStringLiteral("Trésorerie verrouillée"));
    const uint64_t depart = horloge.Temps;
    LancerRecalcul(QStringLiteral("C"), QStringLiteral("T"), 3, [this, depart](bool ASucces) {
        horloge.Temps = depart; // nothing after this point may change the published time
        rappels << ASucces;
        boitesAuRappel << prompts.Asked().size();
        EXPECT_EQ(barre->PanelCount(), 11) << "the bar is gone before the callback";
    });
    // Moved before Attendre lets any event through, so the end of the task is measured at 2345 ms
    // however fast the routine really failed. The callback then sets the clock back to the start,
    // and a time taken after it would come out as 0.
    horloge.Temps = depart + 2345;
    ASSERT_TRUE(Attendre([this] { return Fini(); }));
    EXPECT_EQ(rappels, QList<bool>{false});
    // No prompt had been asked when the callback ran, and there is exactly one afterwards, which
    // gives the order of the two.
    EXPECT_EQ(boitesAuRappel, QList<qsizetype>{0}) << "the callback runs before the box";
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("Trésorerie verrouillée")))
        << prompts.Asked()[0].Text.toStdString();
    const TResponseTimeInfo temps = GetLastResponseTime();
    EXPECT_EQ(temps.Source, QStringLiteral("Traitement"));
    EXPECT_EQ(temps.ElapsedMilliseconds, 2345);
    // The failed routine leaves no trace in the table.
    EXPECT_EQ(Executions(), QString());
}

// The application ending: at the next tick the task is asked to stop, and a stopped export is
// not a success.
TEST_F(TachesTest, WhenTheApplicationEndsTheNextTickStopsTheTask) {
    // With the gate closed the engine finishes the single line of export A and stays there, so B
    // is still to come when the stop is asked.
    moteur.Ouvert = false;
    EXPECT_TRUE(LancerExportDonnees(
        {{QStringLiteral("A"), QStringLiteral("select 1"), Fichier(QStringLiteral("a.csv"))},
         {QStringLiteral("B"), QStringLiteral("select 2"), Fichier(QStringLiteral("b.csv"))}},
        Rappel()));
    ASSERT_TRUE(Attendre([this] { return moteur.EnAttente.load(); }));
    // A second export while this one runs does not start, and says so to its caller.
    EXPECT_FALSE(LancerExportDonnees(
        {{QStringLiteral("C"), QStringLiteral("select 3"), Fichier(QStringLiteral("c.csv"))}}, Rappel()));
    // A tick alone changes nothing: the engine goes on reporting from its gate and is told to
    // continue.
    horloge.Tic();
    EXPECT_EQ(NombreTaches(), 1) << "nothing asks it to stop yet";
    SignalerFinApplication(true);
    // The signal takes effect at this tick. The engine's next report then comes back with stop
    // set, Porte returns true and the export ends although the gate was never opened.
    horloge.Tic();
    ASSERT_TRUE(Attendre([this] { return Fini(); }));
    // The one entry belongs to the first request. The refused one was given the same callback,
    // which was not called: its caller learns of the refusal from the return value.
    EXPECT_EQ(rappels, QList<bool>{false});
    // The engine notes its file name as soon as it is executed, so the absence of b.csv shows that
    // no engine ran for B.
    EXPECT_EQ(moteur.Fichiers, QStringList{QStringLiteral("a.csv")}) << "the second export never started";
    EXPECT_TRUE(Erreurs().isEmpty());
}

// ---------------------------------------------------------------- exports

TEST_F(TachesTest, AnArchiveExportWritesTheCleanedTitlePacksItAndDeletesIt) {
    // For an archive the data file is named after the title, in capitals and with the space and
    // the slash replaced by hyphens: "Ventes 2024/T1" gives VENTES-2024-T1.csv. The extension
    // counts in either case, .RAR or .rar. A plain .csv output keeps the name that was asked for.
    const struct {
        const char *titre;
        const char *sortie;
        const char *donnees; // the data file as it is left, '' when removed
        const char *entree;  // the archive's entry, '' without archive
    } cas[] = {
        {"Ventes 2024/T1", "exp/EXPORT.RAR", "", "VENTES-2024-T1.csv"},
        {"Clients", "exp/clients.rar", "", "CLIENTS.csv"},
        {"Clients", "exp/clients.csv", "exp/clients.csv", ""},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.sortie);
        rappels.clear();
        LancerExportDonnees(
            {{QString::fromUtf8(c.titre), QStringLiteral("select 'A1', 'Vis' union all select 'B2', 'Écrou'"),
              Fichier(QString::fromLatin1(c.sortie)), QLatin1Char('|')}},
            Rappel());
        ASSERT_TRUE(Attendre([this] { return Fini(); }));
        EXPECT_EQ(rappels, QList<bool>{true});
        const QByteArray attendu = "A1|Vis\r\nB2|Écrou\r\n";
        // An empty entry name marks the row without archive, where the data file itself is
        // compared.
        if (*c.entree) {
            EXPECT_FALSE(QFile::exists(Fichier(QStringLiteral("exp/") + QString::fromLatin1(c.entree))));
            const QString sortie = Fichier(QStringLiteral("extrait"));
            // Both archive rows unpack into this folder, so it is emptied first to keep the file
            // of one from being there for the other.
            QDir(sortie).removeRecursively();
            QDir().mkpath(sortie);
            const QStringList ecrits =
                ExtraireArchive(Fichier(QString::fromLatin1(c.sortie)), sortie, QStringLiteral("qwxzp"));
            ASSERT_EQ(ecrits.size(), 1);
            EXPECT_EQ(QFileInfo(ecrits[0]).fileName(), QString::fromLatin1(c.entree));
            QFile f(ecrits[0]);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), attendu);
        } else {
            EXPECT_EQ(Lire(QString::fromLatin1(c.donnees)), attendu);
        }
    }
    EXPECT_TRUE(Erreurs().isEmpty());
    EXPECT_TRUE(ouverts.isEmpty()) << "no error file";
}

// Without its password (no file, or a file others may read) an archive export stops with a
// French message before anything is written: never a plain archive in silence.
TEST_F(TachesTest, AnArchiveExportWithoutItsPasswordStopsAndWritesNothing) {
    for (const bool fichierOuvert : {false, true}) {
        SCOPED_TRACE(fichierOuvert);
        // The first round leaves the file missing; the second writes it again with the right text
        // but readable by others, so only the permissions can be the cause of the refusal.
        QFile::remove(FichierMotDePasseArchive());
        if (fichierOuvert)
            EcrireMotDePasseArchive("qwxzp\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadOther);
        rappels.clear();
        LancerExportDonnees({{QStringLiteral("Clients"), QStringLiteral("select 1"),
                              Fichier(QStringLiteral("n/clients.rar"))}},
                            Rappel());
        ASSERT_TRUE(Attendre([this] { return Fini(); }));
        EXPECT_EQ(rappels, QList<bool>{false});
        // Neither the archive nor the data file that would have gone into it may exist, which
        // shows that the password is checked before the queries are written out.
        EXPECT_FALSE(QFile::exists(Fichier(QStringLiteral("n/clients.rar"))));
        EXPECT_FALSE(QFile::exists(Fichier(QStringLiteral("n/CLIENTS.csv"))));
        // Fatal on purpose, since back() must not be called on an empty list. The last entry is
        // the one of this round, the second round having two.
        ASSERT_FALSE(Erreurs().isEmpty());
        EXPECT_TRUE(Erreurs().back().contains(
            QStringLiteral("L'exportation « Clients » est arrêtée : le mot de passe des archives est "
                           "introuvable. Le fichier « %1 » doit exister et n'être lisible que par vous.")
                .arg(FichierMotDePasseArchive())))
            << Erreurs().back().toStdString();
    }
}

TEST_F(TachesTest, TheErrorFileIsWrittenOnlyBeyondItsHeaderAndOpenedAtTheEnd) {
    // Old error files are put in both places: one must disappear and the other must be replaced
    // rather than added to.
    Ecrire(QStringLiteral("e/avec.err"), "ancien");
    Ecrire(QStringLiteral("e/sans.err"), "ancien");
    // The engine puts its header in the error list of both exports. "Sans" stays at that one entry
    // and gets no file; "Avec" gains "article A9 inconnu", the text after "ERREUR ", and its two
    // entries are saved next to the output with the extension .err.
    LancerExportDonnees(
        {{QStringLiteral("Sans"), QStringLiteral("select 1"), Fichier(QStringLiteral("e/sans.csv"))},
         {QStringLiteral("Avec"), QStringLiteral("select 1\nERREUR article A9 inconnu"),
          Fichier(QStringLiteral("e/avec.rar"))}});
    ASSERT_TRUE(Attendre([this] { return Fini(); }));
    EXPECT_FALSE(QFile::exists(Fichier(QStringLiteral("e/sans.err")))) << "the old one was deleted";
    EXPECT_EQ(Lire(QStringLiteral("e/avec.err")),
              QByteArray("Erreurs de l'exportation\r\narticle A9 inconnu\r\n"));
    EXPECT_EQ(ouverts, QStringList{Fichier(QStringLiteral("e/avec.err"))});
}

// An export whose queries give no row ends with a warning naming its file; one that wrote rows
// says nothing more.
TEST_F(TachesTest, AnExportThatWritesNoRowSaysSo) {
    LancerExportDonnees(
        {{QStringLiteral("Vide"), QStringLiteral("select 1 where false"),
          Fichier(QStringLiteral("v/vide.csv"))},
         {QStringLiteral("Plein"), QStringLiteral("select 1"), Fichier(QStringLiteral("v/plein.csv"))}},
        Rappel());
    ASSERT_TRUE(Attendre([this] { return Fini(); }));
    // One callback for the whole request, not one per export, and an export without rows still
    // counts as a success: the message is a warning.
    EXPECT_EQ(rappels, QList<bool>{true});
    ASSERT_EQ(Erreurs().size(), 1) << Erreurs().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Erreurs()[0],
              QStringLiteral("L'exportation « Vide » n'a écrit aucune ligne de données dans « %1 » "
                             ": ses requêtes n'ont rendu aucune ligne.")
                  .arg(QDir::toNativeSeparators(Fichier(QStringLiteral("v/vide.csv")))));
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
}

// A relative output file goes to the user's documents, whatever folder the program runs in.
TEST(CheminSortieExport, RelativeNamesGoToTheDocumentsFolder) {
    // Runs without the fixture, as CheminSortie is static and needs neither database nor task. An
    // absolute path comes back unchanged, and an empty one stays empty instead of becoming the
    // documents folder itself.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(TKvThreadExpData::CheminSortie(QStringLiteral("export/articles.csv")),
              QDir(documents).filePath(QStringLiteral("export/articles.csv")));
    EXPECT_EQ(TKvThreadExpData::CheminSortie(QStringLiteral("/tmp/x/a.csv")), QStringLiteral("/tmp/x/a.csv"));
    EXPECT_EQ(TKvThreadExpData::CheminSortie(QString()), QString());
}

// A packing that fails fails the task and keeps the data file.
TEST_F(TachesTest, AFailedPackingFailsTheTaskAndKeepsTheDataFile) {
    // A folder stands where the archive must go.
    Ecrire(QStringLiteral("p/bloque.rar/dedans"), "x");
    LancerExportDonnees(
        {{QStringLiteral("Bloque"), QStringLiteral("select 1"), Fichier(QStringLiteral("p/bloque.rar"))}},
        Rappel());
    ASSERT_TRUE(Attendre([this] { return Fini(); }));
    EXPECT_EQ(rappels, QList<bool>{false});
    // The row written by the query is still there under the name made from the title, so the user
    // does not lose the data along with the archive.
    EXPECT_EQ(Lire(QStringLiteral("p/BLOQUE.csv")), QByteArray("1\r\n"));
    ASSERT_EQ(Erreurs().size(), 1);
    EXPECT_TRUE(Erreurs()[0].contains(Fichier(QStringLiteral("p/bloque.rar")))) << Erreurs()[0].toStdString();
}

TEST_F(TachesTest, WithoutTheDataExchangeEngineAnExportSaysItIsNotThereYet) {
    // Empties both makers, including those of the test engine. The destructor of moteurInstalle
    // puts back the set saved before the test, so the next one is not affected.
    FabriqueSaveRestore() = {};
    LancerExportDonnees({{QStringLiteral("X"), QStringLiteral("select 1"), Fichier(QStringLiteral("x.csv"))}},
                        Rappel());
    ASSERT_TRUE(Attendre([this] { return Fini(); }));
    EXPECT_EQ(rappels, QList<bool>{false});
    EXPECT_EQ(Erreurs(),
              QStringList{QStringLiteral("La fonctionnalité \"Exportation des données\" est en cours de "
                                         "migration vers VELMOR7 (PostgreSQL).")});
}

// ---------------------------------------------------------------- receptions

TEST(SeparateurReception, TabForTextFilesSemicolonElse) {
    // The choice ignores case and also covers names such as x.ctxt, whose extension is not exactly
    // txt. Without an extension the semicolon is used.
    const struct {
        const char *fichier;
        QChar separateur;
    } cas[] = {{"x.txt", QLatin1Char('\t')}, {"X.TXT", QLatin1Char('\t')}, {"x.ctxt", QLatin1Char('\t')},
               {"x.csv", QLatin1Char(';')},  {"x.dat", QLatin1Char(';')},  {"x", QLatin1Char(';')}};
    for (const auto &c : cas)
        EXPECT_EQ(TKvThreadRecptionDonnee::SeparateurDe(QString::fromLatin1(c.fichier)), c.separateur)
            << c.fichier;
}

TEST_F(TachesTest, AReceptionReadsTheFileWithItsSeparatorAndOpensItsErrors) {
    // The first line splits at the tab into A1 and Vis and is inserted. The second goes to the
    // error list, which is saved as articles.err beside the file; the reception is a success all
    // the same.
    Ecrire(QStringLiteral("r/articles.txt"), "A1\tVis\r\nERREUR ligne 2\r\n");
    LancerReceptionDonnees(QString(), Fichier(QStringLiteral("r/articles.txt")), Rappel());
    ASSERT_TRUE(Attendre([this] { return Fini(); }));
    EXPECT_EQ(rappels, QList<bool>{true});
    EXPECT_EQ(moteur.Separateurs, QList<QChar>{QLatin1Char('\t')});
    EXPECT_EQ(Scalaire(QStringLiteral(
                  "select string_agg(fichier || ':' || a || ':' || b, ',') from reception_essai")),
              QStringLiteral("articles.txt:A1:Vis"));
    EXPECT_EQ(ouverts, QStringList{Fichier(QStringLiteral("r/articles.err"))});
}

// An archive is unpacked into a folder of its own: a folder beside it named like it is left as
// it is, every file is received and the errors of each are kept.
TEST_F(TachesTest, AnArchiveIsReceivedFileByFileKeepingTheErrorsOfEach) {
    // The archive needs two entries, one of them in a subfolder, so it is built with an outside
    // tool and the test is skipped where that tool is absent.
    const QString bsdtar = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
    if (bsdtar.isEmpty())
        GTEST_SKIP() << "bsdtar (libarchive-tools) is not installed";
    Ecrire(QStringLiteral("src/clients.csv"), "C1;Ali\r\nERREUR client\r\n");
    Ecrire(QStringLiteral("src/sous/articles.txt"), "A1\tVis\r\nERREUR article\r\n");
    Ecrire(QStringLiteral("r/envoi/garde.txt"), "à garder");
    QProcess p;
    // Run from inside src so that the entries carry the relative names clients.csv and
    // sous/articles.txt.
    p.setWorkingDirectory(Fichier(QStringLiteral("src")));
    p.start(bsdtar, {QStringLiteral("--format"), QStringLiteral("zip"), QStringLiteral("-cf"),
                     Fichier(QStringLiteral("r/envoi.rar")), QStringLiteral("clients.csv"),
                     QStringLiteral("sous/articles.txt")});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);

    LancerReceptionDonnees(QString(), Fichier(QStringLiteral("r/envoi.rar")), Rappel());
    ASSERT_TRUE(Attendre([this] { return Fini(); }));
    EXPECT_EQ(rappels, QList<bool>{true});
    // The separator is chosen for each file inside the archive: a semicolon for clients.csv, then
    // a tab for articles.txt, in the order in which they are received.
    EXPECT_EQ(moteur.Separateurs, (QList<QChar>{QLatin1Char(';'), QLatin1Char('\t')}));
    EXPECT_EQ(Scalaire(QStringLiteral(
                  "select string_agg(fichier || ':' || a, ',' order by a) from reception_essai")),
              QStringLiteral("articles.txt:A1,clients.csv:C1"));
    // The engine deletes its error file at the start of each reception. If every file of the
    // archive were given the same one, the errors of clients.csv would be lost when articles.txt
    // began; both must be found here, each under its own "Fichier: " header.
    const QString erreurs = QString::fromUtf8(Lire(QStringLiteral("r/envoi.err")));
    EXPECT_TRUE(erreurs.contains(QStringLiteral("clients.csv\r\nERREUR client"))) << erreurs.toStdString();
    EXPECT_TRUE(erreurs.contains(QStringLiteral("articles.txt\r\nERREUR article"))) << erreurs.toStdString();
    EXPECT_EQ(Lire(QStringLiteral("r/envoi/garde.txt")), QByteArray("à garder"));
    EXPECT_EQ(ouverts, QStringList{Fichier(QStringLiteral("r/envoi.err"))});
}

TEST_F(TachesTest, AReceptionOfAnArchiveWithTheWrongPasswordFailsClearly) {
    Ecrire(QStringLiteral("w/clients.csv"), "C1;Ali\r\n");
    // Packed with a password other than the one in the password file, so that the unpacking is
    // refused.
    CompresserFichier(Fichier(QStringLiteral("w/clients.csv")), Fichier(QStringLiteral("w/envoi.rar")),
                      QStringLiteral("autre"));
    QFile mdp(FichierMotDePasseArchive());
    ASSERT_TRUE(mdp.open(QIODevice::WriteOnly));
    mdp.write("qwxzp\n");
    mdp.close();
    mdp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    LancerReceptionDonnees(QString(), Fichier(QStringLiteral("w/envoi.rar")), Rappel());
    ASSERT_TRUE(Attendre([this] { return Fini(); }));
    EXPECT_EQ(rappels, QList<bool>{false});
    ASSERT_EQ(Erreurs().size(), 1);
    EXPECT_TRUE(Erreurs()[0].startsWith(QStringLiteral("Le mot de passe de l'archive « %1 » est incorrect")
                                            .arg(Fichier(QStringLiteral("w/envoi.rar")))))
        << Erreurs()[0].toStdString();
    // The task fails while unpacking, before any line could reach the table.
    EXPECT_EQ(Scalaire(QStringLiteral("select count(*) from reception_essai")), QStringLiteral("0"));
}

// ---------------------------------------------------------------- the tools' commands

TEST_F(TachesTest, StockRegenerationTwiceRunsOnceThenAgainAfterItEnds) {
    Regler(QStringLiteral("recalcul_stock"), QStringLiteral("attendre"));
    Retenir();
    ASSERT_TRUE(RegistreActions().Executer(QStringLiteral("outils.maj-stock")));
    ASSERT_TRUE(AttendreBloquee());
    // The command itself succeeds even though the request is refused: Executer answers true, and
    // the count of tasks shows that no second one was started.
    ASSERT_TRUE(RegistreActions().Executer(QStringLiteral("outils.maj-stock")));
    EXPECT_EQ(NombreTaches(), 1);
    Liberer();
    ASSERT_TRUE(Attendre([this] { return Fini(); }));
    // The waiting mode is still set, but the lock is now free and the routine goes through.
    // Together with the first run that makes two rows, the refused request having left none.
    ASSERT_TRUE(RegistreActions().Executer(QStringLiteral("outils.maj-stock")));
    ASSERT_TRUE(Attendre([this] { return Fini(); }));
    EXPECT_EQ(Executions(), QStringLiteral("recalcul_stock:NULL,recalcul_stock:NULL"));

    // The other regenerations, each on its own routine.
    db->ExecuteDirect(QStringLiteral("delete from taches_reglages; delete from taches_executions"));
    // Each one is waited for before the next is asked, because a running recalculation has the
    // others refused. This also fixes the order of the dates by which Executions sorts.
    for (const char *id :
         {"outils.maj-comptes-tiers", "outils.maj-tresorerie", "outils.maj-articles-fournisseurs"}) {
        ASSERT_TRUE(RegistreActions().Executer(QString::fromLatin1(id)));
        ASSERT_TRUE(Attendre([this] { return Fini(); }));
    }
    EXPECT_EQ(Executions(),
              QStringLiteral("recalcul_compte:NULL,recalcul_tresorerie:NULL,recalculartfour:NULL"));
    EXPECT_TRUE(Erreurs().isEmpty());
}

} // namespace
