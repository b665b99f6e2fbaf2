// The background export and reception tasks with the real data-exchange engine, which installs
// itself when its library loads: a table exported into a password-protected archive, emptied,
// then received back from that archive, and a reception whose rejected row reaches the ".err"
// file that the task opens.

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/Registry.h"
#include "platform/prompts/Prompts.h"
#include "platform/statusbar/StatusBar.h"
#include "shell/MainStatusBar.h"
#include "shell/actions/ServicesCommandes.h"
#include "shell/tasks/Archiveur.h"
#include "shell/tasks/ProgresTaches.h"
#include "shell/tasks/SaveRestore.h"
#include "shell/tasks/Taches.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtWidgets/QMainWindow>

namespace {

// The task bar's clock, which never ticks here: the tasks end on their own.
class THorlogeEchangeReel : public IHorlogeTaches {
public:
    // Constant, so the time elapsed between two readings is zero however long a task runs.
    uint64_t Maintenant() const override { return 1000; }
    // The callback is dropped, so no tick is ever delivered; the caller still gets a non-null
    // object to own, as it would with a working timer.
    std::unique_ptr<QObject> Demarrer(std::function<void()>) override { return std::make_unique<QObject>(); }
};

// Same idea for the caption of the main status bar: the callback is discarded and the second stays
// at 1.
class TLegendeEchangeReel : public IMainStatusHorloge {
public:
    void Demarrer(std::function<void()>) override {}
    int Seconde() const override { return 1; }
};

// Runs the event loop of the calling thread until the condition holds, or gives up after 60
// seconds. Without processEvents, whatever is queued to this thread would never be delivered. The
// condition is tested before the first event is handled, so one that already holds returns at
// once.
bool AttendreEchangeReel(const std::function<bool()> &ACondition) {
    const QDeadlineTimer limite(60000);
    while (!ACondition()) {
        if (limite.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::yieldCurrentThread();
    }
    return true;
}

// Redirects the process-wide settings, clock, hooks and session to objects of this fixture, then
// puts them back or clears them in TearDown. Tests start a task, wait for NombreTaches() to reach
// 0, then check rappels, ouverts and the table.
class EchangeReel : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // Leaving here or at a failed assertion below keeps installe false, so TearDown does not
        // restore values that were never saved.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(FabriqueSaveRestore().CreateSave && FabriqueSaveRestore().CreateRestore)
            << "the engine did not install itself";
        TRegistry::SetStorageFile(dir.filePath(QStringLiteral("registre/registre.ini")));
        QDir().mkpath(dir.filePath(QStringLiteral("registre")));
        VelmorTest::ServerParams serveur;
        QString why;
        ASSERT_TRUE(VelmorTest::Server(serveur, why)) << why.toStdString();
        TInfoUserDossier *s = InfoUserDossier();
        s->SetDossierDbPath(QStringLiteral("%1:%2/%3").arg(serveur.host).arg(serveur.port).arg(DbName()));
        s->SetUsername(VelmorTest::TestUserRole()); // its own connections log in as the dossier's user
        s->SetMotpasse(VelmorTest::TestRolePassword());
        // The raised message level silences the notice that "drop table if exists" gives when
        // there is no table. The constraints matter to the tests: libelle refuses null, and prix
        // comes back with two decimals.
        ExecAdmin(QStringLiteral("set client_min_messages = warning; drop table if exists echange_reel; "
                                 "create table echange_reel (code varchar(10) primary key, libelle text "
                                 "not null, prix numeric(12, 2))"));
        barre = new TStatusBar(&fenetre);
        fenetre.setStatusBar(barre);
        statut = std::make_unique<TMainStatusBar>(barre, std::make_unique<TLegendeEchangeReel>());
        TachesStatusBar = barre;
        horlogeAvant = InstallerHorlogeTaches(&horloge);
        // A copy of the whole set, taken before one entry is replaced below.
        servicesAvant = ServicesCommandes();
        // Records the path instead of opening an editor. It captures this fixture, so it must not
        // outlive it.
        ServicesCommandes().OuvrirEditeurTexte = [this](const QString &f) { ouverts << f; };
        QFile mdp(FichierMotDePasseArchive());
        ASSERT_TRUE(mdp.open(QIODevice::WriteOnly | QIODevice::Truncate));
        mdp.write("mzkqv\n");
        mdp.close();
        mdp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        installe = true;
    }

    void TearDown() override {
        if (installe) {
            // The wait comes first because a running task can still reach the clock and hooks
            // owned by this fixture. EXPECT rather than ASSERT lets the restoring below go on
            // after a timeout.
            EXPECT_TRUE(AttendreEchangeReel([] { return NombreTaches() == 0; })) << "a task never ended";
            ServicesCommandes() = servicesAvant;
            InstallerHorlogeTaches(horlogeAvant);
            TachesStatusBar = nullptr;
            LibererInfoUserDossier();
            TRegistry::SetStorageFile(QString());
        }
        PgDossierTest::TearDown();
    }

    // The table as one string in code order, with "~" for a null price: "A1:Vis:2.00,C3:Clou:~".
    // An empty table gives an empty string, not null.
    QString Rows() {
        auto q =
            TKvPgSql::CreateRead(db.get(), QStringLiteral("select coalesce(string_agg(code || ':' || libelle "
                                                          "|| ':' || coalesce(prix::text, '~'), ',' order by "
                                                          "code), '') from echange_reel"));
        // An aggregate without "group by" returns exactly one row, so Eof needs no test.
        q->Execute();
        return q->AsString(0);
    }
    TNotifyThreadDone Rappel() {
        return [this](bool ASucces) { rappels << ASucces; };
    }
    QString Fichier(const QString &ANom) const { return dir.filePath(ANom); }

    QTemporaryDir dir;
    QMainWindow fenetre;
    TStatusBar *barre = nullptr;
    // Declared after fenetre, hence destroyed before the window and the bar it was given.
    std::unique_ptr<TMainStatusBar> statut;
    THorlogeEchangeReel horloge;
    IHorlogeTaches *horlogeAvant = nullptr;
    TServicesCommandes servicesAvant;
    QStringList ouverts;
    TScriptedPrompts prompts;
    QList<bool> rappels;
    bool installe = false;
};

TEST_F(EchangeReel, AnArchiveExportedThenReceivedGivesTheRowsBack) {
    // The first label holds the ";" used as separator in the export, the second a non-ASCII
    // letter, and its price is null: three values a careless round trip would alter.
    db->ExecuteDirect(
        QStringLiteral("insert into echange_reel values ('A1', 'Vis; inox', 1.5), ('B2', 'Écrou', "
                       "null)"));
    LancerExportDonnees(
        {{QStringLiteral("Articles du dépôt"),
          QStringLiteral("RUBRIQUE=ARTICLES\nTABLE=ECHANGE_REEL\nSELECT * FROM echange_reel ORDER BY "
                         "code;\nADDNAME=CODE\nADDNAMESQL\nFILLFILEF=FALSE"),
          Fichier(QStringLiteral("exp/articles.rar")), QLatin1Char(';')}},
        Rappel());
    // The count is read before any event is handled, so this relies on the launch having counted
    // its task by the time it returns.
    ASSERT_TRUE(AttendreEchangeReel([] { return NombreTaches() == 0; }));
    EXPECT_EQ(rappels, QList<bool>{true});
    ASSERT_TRUE(QFile::exists(Fichier(QStringLiteral("exp/articles.rar"))));

    // Emptied so that the rows checked below can only come from the archive.
    db->ExecuteDirect(QStringLiteral("delete from echange_reel"));
    LancerReceptionDonnees(QString(), Fichier(QStringLiteral("exp/articles.rar")), Rappel());
    ASSERT_TRUE(AttendreEchangeReel([] { return NombreTaches() == 0; }));
    // The list accumulates over the test: one entry for the export, one for the reception.
    EXPECT_EQ(rappels, (QList<bool>{true, true}));
    EXPECT_EQ(Rows(), QStringLiteral("A1:Vis; inox:1.50,B2:Écrou:~"));
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_TRUE(ouverts.isEmpty()) << "no error file";
}

TEST_F(EchangeReel, ARejectedRowGoesToTheErrorFileTheTaskOpens) {
    QDir().mkpath(Fichier(QStringLiteral("r")));
    QFile f(Fichier(QStringLiteral("r/articles.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // B2 has an empty LIBELLE, which must arrive as null for the column to refuse it, since an
    // empty text would be accepted. The word NULL in C3 stands for a null price.
    f.write(
        "TABLE=ECHANGE_REEL\r\nCHAMPS=CODE\tLIBELLE\tPRIX\r\nA1\tVis\t2\r\nB2\t\t3\r\nC3\tClou\tNULL\r\n");
    f.close();
    LancerReceptionDonnees(QString(), Fichier(QStringLiteral("r/articles.txt")), Rappel());
    ASSERT_TRUE(AttendreEchangeReel([] { return NombreTaches() == 0; }));
    // A rejected row does not make the task fail: the callback still gets true, and the rows
    // before and after B2 are kept.
    EXPECT_EQ(rappels, QList<bool>{true});
    EXPECT_EQ(Rows(), QStringLiteral("A1:Vis:2.00,C3:Clou:~"));
    ASSERT_EQ(ouverts, QStringList{Fichier(QStringLiteral("r/articles.err"))});
    QFile err(ouverts[0]);
    ASSERT_TRUE(err.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(err.readAll());
    // Lines are counted from the top of the file, headers included: TABLE is 1, CHAMPS 2, A1 3 and
    // B2 4. Only the start of the report is fixed here; what follows is free to vary.
    EXPECT_TRUE(texte.startsWith(QStringLiteral("Fichier: ") + Fichier(QStringLiteral("r/articles.txt")) +
                                 QStringLiteral("\r\nTABLE=ECHANGE_REEL Ligne :4\r\n")))
        << texte.toStdString();
}

} // namespace
