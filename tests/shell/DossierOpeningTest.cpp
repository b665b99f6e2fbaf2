// Opening a dossier end to end under a real PostgreSQL role of a test user, with the shell's
// rights loading and the application data module's connection. Roles carry the prefix of this
// test process and are dropped when the suite ends, whatever happened.

#include "data/KvDossierOpening.h"
#include "data/KvGroupRights.h"
#include "data/KvNotifications.h"
#include "data/KvPathDatabase.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvRoles.h"
#include "data/KvSession.h"
#include "kit/KvDataFactModule.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "shell/SessionWiring.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Prefixe() {
    return QStringLiteral("vo%1_").arg(QCoreApplication::applicationPid());
}

VelmorTest::ServerParams Serveur() {
    VelmorTest::ServerParams p;
    QString why;
    VelmorTest::Server(p, why);
    return p;
}

QString Valeur(TKvPgDataBase &db, const QString &sql) {
    std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(&db, sql));
    q->Execute();
    const QString v = q->Eof() ? QString() : q->AsString(0);
    q->Close();
    return v;
}

TGUID Uuid(TKvPgDataBase &db, const QString &sql) {
    std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateWrite(&db, sql));
    q->Execute();
    const TGUID v = q->AsUuid(0);
    q->Close();
    return v;
}

} // namespace

class DossierOpeningTest : public PgDatabaseTest {
public:
    static void TearDownTestSuite() {
        StopNotifListener();
        PgDatabaseTest::TearDownTestSuite();
        VelmorTest::DropRolesWithPrefix(Prefixe());
    }

protected:
    void SetUp() override {
        PgDatabaseTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        ASSERT_TRUE(FDir.isValid());
        TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registre.ini")));
        LibererInfoUserDossier();
        FModule = std::make_unique<TDatafact>();
        FSession = InfoUserDossier();
        FErreurs.Clear();
        FChoix = 0;

        auto db = ConnectAdmin(); // the set-up writes the users and groups: the administration's work
        db->ExecuteDirect(QStringLiteral(
            "delete from sessioncontrol; delete from utilisateurs; delete from periodeclotures"));
        FGroupe = Uuid(*db, QStringLiteral("insert into usergroups (nom) values ('VENTE') returning id"));
        // An active closed exercise and an older open one.
        FClos =
            Uuid(*db, QStringLiteral("insert into periodeclotures (nom, datedeb, datefin, actif, cloture) "
                                     "values ('2026', '2026-01-01', '2026-12-31', true, true) returning id"));
        FOuvert = Uuid(
            *db, QStringLiteral("insert into periodeclotures (nom, datedeb, datefin, actif, cloture) "
                                "values ('2025', '2025-01-01', '2025-12-31', false, false) returning id"));
        FUser = Prefixe() + QStringLiteral("ali'o");
        FIdUser = Uuid(
            *db,
            QStringLiteral("insert into utilisateurs (username, nom, usergroup_id, objectif, cessionuser) "
                           "values ('%1', 'Ali O', '%2', 12.5, 7) returning id")
                .arg(QString(FUser).replace(QLatin1Char('\''), QStringLiteral("''")), GuidToText(FGroupe)));
        const VelmorTest::ServerParams p = Serveur();
        FPath = QStringLiteral("127.0.0.1:%1/%2").arg(p.port).arg(DbName());
        CreateUserInDataBase(*FSession, FUser, QStringLiteral("mot'passe"), FPath);
        FSession->SetNomDossier(QStringLiteral("Démo"));
        FSession->SetDossierDbPath(FPath);
        FSession->SetUsername(FUser);
        FSession->SetMotpasse(QStringLiteral("mot'passe"));
    }

    void TearDown() override {
        if (FSession)
            Disconnect(*FSession);
        FModule.reset();
        LibererInfoUserDossier();
        TRegistry::SetStorageFile(QString());
    }

    TKvPgDataBase &Dossier() { return *FModule->IbFacturation(); }

    // The shell's session answers, with the exercise choice scripted.
    struct TSessionFactice : TInterfaceSessionShell {
        explicit TSessionFactice(DossierOpeningTest &ATest) : T(ATest) {}
        bool ChoisirExercice(const TGUID &current, TGUID &chosen) override {
            ++T.FChoix;
            T.FChoixCourant = current;
            chosen = T.FReponse.IsEmpty() ? current : T.FReponse;
            return !T.FReponse.IsEmpty();
        }
        DossierOpeningTest &T;
    };

    QTemporaryDir FDir;
    TSessionFactice FSessionFactice{*this};
    TInstallation<IInterfaceSession, InstallerInterfaceSession> FSessionInstallee{&FSessionFactice};
    TErreursEnregistrees FErreurs; // what the application's handler is given
    std::unique_ptr<TDatafact> FModule;
    TInfoUserDossier *FSession = nullptr;
    int FChoix = 0;
    TGUID FChoixCourant, FReponse;
    TGUID FGroupe, FClos, FOuvert, FIdUser;
    QString FUser, FPath;
};

TEST_F(DossierOpeningTest, OpensUnderTheUsersOwnRole) {
    FacturationConnect(*FSession, false, 0);
    ASSERT_TRUE(FErreurs.Montres().isEmpty()) << FErreurs.Montres().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(FSession->AbortVelmor());
    EXPECT_EQ(Valeur(Dossier(), QStringLiteral("select current_user")), FUser);
    EXPECT_TRUE(FSession->IsPosteServeur());

    EXPECT_EQ(FSession->IDUser(), FIdUser);
    EXPECT_EQ(FSession->InfoUser().FNom, QStringLiteral("Ali O"));
    EXPECT_EQ(FSession->InfoUser().Fgroupe, QStringLiteral("VENTE"));
    EXPECT_EQ(FSession->InfoUser().FIdGroupe, FGroupe);
    EXPECT_EQ(FSession->InfoUser().FTypeCessionUser, TUC_ENCOURS); // 7 clamped to 2
    EXPECT_DOUBLE_EQ(FSession->InfoUser().FObjectif, 12.5);
    EXPECT_GT(FSession->InfoUser().FNow, 0);
    EXPECT_EQ(SessionRights::State(), TSessionRightsState::Group);

    // The older open exercise wins over the active closed one; with two visible the chooser is
    // asked with it and its "no" keeps it.
    EXPECT_EQ(FSession->CodePeriode(), FOuvert);
    EXPECT_EQ(FChoix, 1);
    EXPECT_EQ(FChoixCourant, FOuvert);

    // The work session of that exercise is open on the server and in the server context.
    EXPECT_FALSE(FSession->IDCession().IsEmpty());
    EXPECT_EQ(
        Valeur(
            Dossier(),
            QStringLiteral(
                "select count(*) from sessioncontrol where utilisateur_id = '%1' and codeperiode_id = '%2'")
                .arg(GuidToText(FIdUser), GuidToText(FOuvert))),
        QStringLiteral("1"));
    EXPECT_EQ(Valeur(Dossier(), QStringLiteral("select public.get_current_cession_id()::text")),
              GuidToText(FSession->IDCession()));
    EXPECT_NE(NotifListener(), nullptr);
}

TEST_F(DossierOpeningTest, ChooserAnswerAndSingleExercise) {
    FReponse = FClos;
    FacturationConnect(*FSession, false, 0);
    ASSERT_TRUE(FErreurs.Montres().isEmpty()) << FErreurs.Montres().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FSession->CodePeriode(), FClos);
    EXPECT_TRUE(FSession->ExerciceDatePeriode().FClotureExercice);

    // With one exercise left the chooser is not asked.
    ConnectAdmin()->ExecuteDirect(
        QStringLiteral("delete from sessioncontrol; delete from periodeclotures where id = '") +
        GuidToText(FClos) + QStringLiteral("'"));
    FChoix = 0;
    FacturationConnect(*FSession, false, 0);
    ASSERT_TRUE(FErreurs.Montres().isEmpty()) << FErreurs.Montres().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FChoix, 0);
    EXPECT_EQ(FSession->CodePeriode(), FOuvert);
}

// A role that logs in but has no active user row is refused through the error hook; the program
// is told to stop (AbortVelmor) and the process goes on.
TEST_F(DossierOpeningTest, UnauthorisedUserIsRefusedThroughTheHook) {
    ConnectAdmin()->ExecuteDirect(QStringLiteral("update utilisateurs set actif = false"));
    FacturationConnect(*FSession, false, 0);
    EXPECT_EQ(FErreurs.Montres(), QStringList{QStringLiteral("Utilisateur non autorisé")});
    EXPECT_TRUE(FSession->AbortVelmor());
    EXPECT_FALSE(Dossier().Connected());
    EXPECT_TRUE(FSession->IDUser().IsEmpty());
    EXPECT_EQ(NotifListener(), nullptr);
}

TEST_F(DossierOpeningTest, NoVisibleExerciseStopsTheOpening) {
    ConnectAdmin()->ExecuteDirect(QStringLiteral("delete from periodeclotures"));
    FacturationConnect(*FSession, false, 0);
    EXPECT_EQ(FErreurs.Montres(),
              QStringList{QStringLiteral("Aucun exercice autorisé pour l'utilisateur ") + FUser});
    EXPECT_TRUE(FSession->AbortVelmor());
}

TEST_F(DossierOpeningTest, WrongPasswordIsShownNotThrown) {
    FSession->SetMotpasse(QStringLiteral("faux"));
    EXPECT_NO_THROW(FacturationConnect(*FSession, false, 0));
    ASSERT_EQ(FErreurs.Montres().size(), 1);
    EXPECT_FALSE(FErreurs.Montres()[0].contains(QStringLiteral("faux")));
    EXPECT_TRUE(FSession->AbortVelmor());
}

TEST_F(DossierOpeningTest, DisconnectKeepsThePathAndReopens) {
    FacturationConnect(*FSession, false, 0);
    ASSERT_TRUE(FErreurs.Montres().isEmpty()) << FErreurs.Montres().join(QLatin1Char('\n')).toStdString();
    RechargementDemande = true;
    Disconnect(*FSession);
    EXPECT_FALSE(RechargementDemande);
    EXPECT_FALSE(Dossier().Connected());
    EXPECT_EQ(NotifListener(), nullptr);
    EXPECT_TRUE(FSession->IDUser().IsEmpty());
    EXPECT_TRUE(FSession->IDCession().IsEmpty());
    EXPECT_TRUE(FSession->ExerciceDatePeriode().FCodePeriode.IsEmpty());
    EXPECT_TRUE(FSession->InfoUser().FNom.isEmpty());
    EXPECT_EQ(SessionRights::State(), TSessionRightsState::NoSession);
    EXPECT_EQ(FSession->DossierDbPath(), FPath);
    EXPECT_EQ(FSession->NomDossier(), QStringLiteral("Démo"));
    EXPECT_EQ(FSession->Username(), FUser);

    FacturationConnect(*FSession, false, 0);
    ASSERT_TRUE(FErreurs.Montres().isEmpty()) << FErreurs.Montres().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FSession->IDUser(), FIdUser);
    EXPECT_NE(NotifListener(), nullptr);
}

// The operations log gets a row when the user opens the dossier and one when he leaves it, by
// him, in his work session and exercise, as the log window reads them; a read-only session and a
// session that is no user's write nothing and still close.
TEST_F(DossierOpeningTest, LoginAndLogoutAreLoggedForTheUser) {
    auto lecture = Connect();
    lecture->ExecuteDirect(QStringLiteral("delete from journal")); // the other tests' logins
    auto connexions = [&] {
        auto q = TKvPgSql::CreateRead(
            lecture.get(),
            QStringLiteral(
                "select typeoper, uidtable, iduser_id, idcession_id, codeperiode_id, description, "
                "contenu ->> 'utilisateur' from journal where typetable = 1 order by datecreation, id"));
        QStringList r;
        for (q->Execute(); !q->Eof(); q->Next())
            r << QStringList{q->AsString(0),
                             q->AsUuid(1) == FIdUser ? QStringLiteral("objet=user") : q->AsString(1),
                             q->AsUuid(2) == FIdUser ? QStringLiteral("par=user") : q->AsString(2),
                             q->AsIsNull(3) ? QStringLiteral("sans session") : GuidToText(q->AsUuid(3)),
                             q->AsUuid(4) == FOuvert ? QStringLiteral("exercice") : q->AsString(4),
                             q->AsString(5),
                             q->AsString(6) == FUser ? QStringLiteral("role") : q->AsString(6)}
                     .join(QLatin1Char('|'));
        return r;
    };
    FacturationConnect(*FSession, false, 0);
    ASSERT_TRUE(FErreurs.Montres().isEmpty()) << FErreurs.Montres().join(QLatin1Char('\n')).toStdString();
    const QString session = GuidToText(FSession->IDCession());
    const QString connexion =
        QStringLiteral("1|objet=user|par=user|%1|exercice|Connexion Ali O|role").arg(session);
    EXPECT_EQ(connexions(), QStringList{connexion});
    // As the operations log window lists them: the user's name and the session's number.
    EXPECT_EQ(
        Valeur(Dossier(), QStringLiteral("select u.nom || ' ' || (ces.nocession is not null) from journal j "
                                         "join utilisateurs u on u.id = j.iduser_id left join sessioncontrol "
                                         "ces on ces.id = j.idcession_id where j.typetable = 1 and "
                                         "j.codeperiode_id = public.get_current_period_id()")),
        QStringLiteral("Ali O true"));

    Disconnect(*FSession);
    EXPECT_FALSE(Dossier().Connected());
    const QString deconnexion =
        QStringLiteral("2|objet=user|par=user|%1|exercice|Déconnexion Ali O|role").arg(session);
    EXPECT_EQ(connexions(), (QStringList{connexion, deconnexion}));
    // A closed dossier logs out once.
    Disconnect(*FSession);
    EXPECT_EQ(connexions().size(), 2);

    // Read-only: the login and the logout are not written, and nothing stops the session.
    Connect()->ExecuteDirect(QStringLiteral("delete from journal"));
    FacturationConnect(*FSession, false, 0);
    ASSERT_TRUE(FErreurs.Montres().isEmpty()) << FErreurs.Montres().join(QLatin1Char('\n')).toStdString();
    DefinirLectureSeule(*FSession, true);
    Disconnect(*FSession);
    EXPECT_FALSE(Dossier().Connected());
    EXPECT_EQ(connexions().size(), 1) << connexions().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(FErreurs.Montres().isEmpty());

    // Called by a role that is no user of the dossier: no row; an unknown operation is refused.
    EXPECT_EQ(Valeur(*lecture, QStringLiteral("select public.journal_connexion(1)::text")),
              QStringLiteral("false"));
    EXPECT_THROW(lecture->ExecuteDirect(QStringLiteral("select public.journal_connexion(3)")),
                 EKvPostgreSQLError);
    EXPECT_EQ(connexions().size(), 1);
}

TEST_F(DossierOpeningTest, ReadOnlyToggle) {
    FacturationConnect(*FSession, false, 0);
    ASSERT_TRUE(FErreurs.Montres().isEmpty()) << FErreurs.Montres().join(QLatin1Char('\n')).toStdString();
    const QString insert =
        QStringLiteral("insert into registevent (iduser, event) values ('%1', 'x')").arg(GuidToText(FIdUser));

    DefinirLectureSeule(*FSession, true);
    EXPECT_TRUE(FSession->LectureSeule());
    EXPECT_TRUE(Dossier().Parametres().contains(LigneLectureSeule));
    try {
        Dossier().ExecuteDirect(insert);
        ADD_FAILURE() << "written while read-only";
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_EQ(e.Kind(), TKvPgErrorKind::ReadOnlyTransaction);
    }

    // Off again with no work session open: one is opened.
    FSession->SetIDCession(TGUID());
    DefinirLectureSeule(*FSession, false);
    EXPECT_FALSE(FSession->LectureSeule());
    EXPECT_FALSE(Dossier().Parametres().contains(LigneLectureSeule));
    EXPECT_NO_THROW(Dossier().ExecuteDirect(insert));
    EXPECT_FALSE(FSession->IDCession().IsEmpty());

    DelRegEvent();
    EXPECT_EQ(Valeur(Dossier(), QStringLiteral("select count(*) from registevent")), QStringLiteral("0"));

    // A new opening always starts read-write.
    DefinirLectureSeule(*FSession, true);
    FacturationConnect(*FSession, false, 0);
    EXPECT_FALSE(FSession->LectureSeule());
    EXPECT_NO_THROW(Dossier().ExecuteDirect(insert));
}

TEST_F(DossierOpeningTest, AdminOpensAsSuperuserWithoutUserContext) {
    FacturationConnect(*FSession, true, 0);
    ASSERT_TRUE(FErreurs.Montres().isEmpty()) << FErreurs.Montres().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Valeur(Dossier(), QStringLiteral("select current_user")), QStringLiteral("postgres"));
    EXPECT_TRUE(FSession->IDUser().IsEmpty());
    EXPECT_EQ(NotifListener(), nullptr);
    EXPECT_EQ(VersionDb(), 0);
    EXPECT_EQ(SynchronisationsPresentes(*FSession), QString());
    EXPECT_FALSE(IsSymPresent(*FSession));
}

// The super-administrator on a dossier where the account is not a user gets the built-in
// administrator profile: every right, the default exercise, no work session.
TEST_F(DossierOpeningTest, SuperAdministratorProfile) {
    ConnectAdmin()->ExecuteDirect(QStringLiteral("update utilisateurs set actif = false"));
    FSession->SetSuperADmin(true);
    FacturationConnect(*FSession, false, 0);
    ASSERT_TRUE(FErreurs.Montres().isEmpty()) << FErreurs.Montres().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FSession->InfoUser().FNom, QStringLiteral("ADMINISTRATEUR"));
    EXPECT_TRUE(FSession->InfoUser().FAdministrateur);
    EXPECT_EQ(FSession->InfoUser().FPlatform, QStringLiteral("VELMOR"));
    EXPECT_EQ(SessionRights::State(), TSessionRightsState::Administrator);
    EXPECT_EQ(FSession->CodePeriode(), FOuvert);
    EXPECT_TRUE(FSession->IDCession().IsEmpty());
    EXPECT_NE(NotifListener(), nullptr);
}

TEST_F(DossierOpeningTest, UserWithoutGroupThenReloadedRights) {
    ConnectAdmin()->ExecuteDirect(QStringLiteral("update utilisateurs set usergroup_id = null"));
    FacturationConnect(*FSession, false, 0);
    ASSERT_TRUE(FErreurs.Montres().isEmpty()) << FErreurs.Montres().join(QLatin1Char('\n')).toStdString();
    // Without a group there are no restrictions to load.
    EXPECT_EQ(SessionRights::State(), TSessionRightsState::NoSession);

    ConnectAdmin()->ExecuteDirect(
        QStringLiteral("update utilisateurs set usergroup_id = '%1'").arg(GuidToText(FGroupe)));
    RechargerDroits(*FSession);
    EXPECT_EQ(FSession->InfoUser().FIdGroupe, FGroupe);
    EXPECT_EQ(SessionRights::State(), TSessionRightsState::Group);
}
