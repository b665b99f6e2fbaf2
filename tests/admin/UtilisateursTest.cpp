// The user record and the users list over a real dossier and a real parameter database,
// offscreen: a user's row, login row and role kept together by the save, the password never shown
// and kept when the boxes stay empty, the group defaults, switching to an existing user, and the
// list's add, edit and delete with the database keeping a used user. Roles made here carry the
// prefix of this test process and are dropped when the suite ends.

#include "admin/EditAccessGroup.h"
#include "admin/UserEdit.h"
#include "admin/UserEditGroup.h"
#include "kit/KvUserAccessHelpers.h"
#include "shell/Login.h"
#include "tests/shell/SessionScriptee.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvScramVerifier.h"
#include "data/KvSession.h"
#include "kit/Kv7SynEdit.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/PgDossierTest.h"
#include "tests/support/PgFixtureSql.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

QString gUtilParamDb;

const char *const UtilGrpCompta = "0190eeee-0000-7000-8001-000000000001";
const char *const UtilGrpVentes = "0190eeee-0000-7000-8001-000000000002";
const char *const UtilDepot = "0190eeee-0000-7000-8006-000000000001";

// Role names are cluster-wide: every one made here starts with this.
QString UtilPrefixe() {
    return QStringLiteral("VU%1_").arg(QCoreApplication::applicationPid());
}
QString UtilNom(const char *ANom) {
    return UtilPrefixe() + QLatin1String(ANom);
}

// A database of the test server as a dossier path.
QString UtilChemin(const QString &ADb) {
    VelmorTest::ServerParams p;
    QString why;
    VelmorTest::Server(p, why);
    return QStringLiteral("%1:%2/%3").arg(p.host).arg(p.port).arg(ADb);
}

TGUID UtilG(const char *s) {
    TGUID g;
    TryTextToGuid(QLatin1String(s), g);
    return g;
}

} // namespace

class Utilisateurs : public PgDossierTest {
public:
    static void SetUpTestSuite() {
        PgDossierTest::SetUpTestSuite();
        try {
            gUtilParamDb = VelmorTest::CreateParamDatabase(QStringLiteral("param_util"));
        } catch (const std::exception &) {
            gUtilParamDb.clear();
        }
    }
    static void TearDownTestSuite() {
        if (!gUtilParamDb.isEmpty())
            VelmorTest::DropDatabase(gUtilParamDb);
        PgDossierTest::TearDownTestSuite();
        try {
            VelmorTest::DropRolesWithPrefix(UtilPrefixe());
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    }

protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_FALSE(gUtilParamDb.isEmpty()) << "the parameter database could not be made";
        ASSERT_TRUE(FDir.isValid());
        TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registre.ini")));
        LibererInfoUserDossier();
        session = InfoUserDossier();
        session->SetParamDbPath(UtilChemin(gUtilParamDb));
        ASSERT_TRUE(session->IBParam()->Connected());
        session->IBParam()->ExecuteDirect(
            QStringLiteral("TRUNCATE users, dossiers RESTART IDENTITY CASCADE"));
        session->SetNomDossier(QStringLiteral("Essai"));
        session->SetDossierDbPath(UtilChemin(DbName()));
        session->SaveDossierToDataBase(0);
        ASSERT_NE(session->IdDossier(), 0);
        DatabaseAccessor = [this](bool AFact) { return AFact ? db.get() : InfoUserDossier()->IBParam(); };

        VelmorTest::ExecFixture(
            *db, QStringLiteral(
                     "DELETE FROM registevent; DELETE FROM utilisateurs; DELETE FROM usergroups;"
                     "DELETE FROM catarticle WHERE iduser_id IS NOT NULL;"
                     "INSERT INTO artdepot (id, nom) VALUES ('0190eeee-0000-7000-8006-000000000001', 'D1') "
                     "ON CONFLICT (id) DO NOTHING;"
                     // COMPTABILITE comes first by name; its defaults differ from a new user's.
                     "INSERT INTO usergroups (id, nom, notmodifdate, autoristockneg, periodedeb, nbjours, "
                     "artdepot_id) "
                     "VALUES ('0190eeee-0000-7000-8001-000000000001', 'COMPTABILITE', false, true, NULL, 30, "
                     "NULL),"
                     "('0190eeee-0000-7000-8001-000000000002', 'VENTES', true, true, '2026-01-01', 5, "
                     "'0190eeee-0000-7000-8006-000000000001');"));
        // The record and the list are an administrator's windows: the connected role is one of the
        // dossier's users, an administrator, listed with the others.
        ExecAdmin(QStringLiteral("INSERT INTO utilisateurs (id, username, nom, administrateur) VALUES "
                                 "('%1', '%2', 'Admin', true)")
                      .arg(QLatin1String(MoiAdmin), db->UserName()));
    }
    static constexpr const char *MoiAdmin = "0190eeee-0000-7000-8009-0000000000ad";
    // The users other than the connected administrator.
    QString AutresUtilisateurs() {
        return Valeur(QStringLiteral("select count(*) from utilisateurs where id <> '%1'")
                          .arg(QLatin1String(MoiAdmin)));
    }
    void TearDown() override {
        delete fiche.data();
        delete liste.data();
        QCoreApplication::processEvents();
        LibererInfoUserDossier();
        TRegistry::SetStorageFile(QString());
        PgDossierTest::TearDown();
    }

    TFrKvUserEditgroup *Ouvrir(const TGUID &AId = TGUID()) {
        delete fiche.data();
        TCustomInfoParams p;
        p.SetId(AId);
        fiche = TFoBase::Create<TFoKvUserEditGroup>(nullptr, &p, false);
        QCoreApplication::processEvents();
        return fiche->Fiche();
    }
    TFrKvUserEditgroup *f() { return fiche->Fiche(); }
    // What the user types, key by key (the upper-case validator applies).
    static void Taper(QLineEdit *AEdit, const QString &ATexte) {
        AEdit->clear();
        QTest::keyClicks(AEdit, ATexte);
    }
    void Nouveau(const QString &ANom, const QString &AMotDePasse) {
        Ouvrir();
        Taper(f()->Username(), ANom);
        f()->UsernamePropertiesEditValueChanged();
        Taper(f()->passwrd(), AMotDePasse);
        Taper(f()->CofMotdepasse(), AMotDePasse);
    }
    // A user saved through the record; its uuid.
    TGUID Cree(const QString &ANom, const QString &AMotDePasse, bool AActif = true) {
        Nouveau(ANom, AMotDePasse);
        if (!AActif) {
            f()->Case(QStringLiteral("actif"))->setChecked(false);
            f()->cbModifDateSaisePropertiesEditValueChanged(f()->Case(QStringLiteral("actif")));
        }
        EXPECT_TRUE(f()->SauverFiche());
        EXPECT_FALSE(f()->InfoParams()->flgError);
        return f()->InfoParams()->Id();
    }

    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(db.get(), ASql);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune>") : q->AsString(0);
    }
    // The stored password of the dossier's login row of that name, "<aucune>" when there is none.
    QString Login(const QString &ANom) {
        auto q =
            TKvPgSql::CreateRead(session->IBParam(), QStringLiteral("select motdepasse from users where "
                                                                    "catdossier = :d and username = :u"));
        q->ParamByName(QStringLiteral("d"))->SetAsInteger(session->IdDossier());
        q->ParamByName(QStringLiteral("u"))->SetAsString(ANom);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune>") : q->AsString(0);
    }
    // The login row keeps the password's verifier, never the password.
    static bool VerificateurDe(const QString &AStocke, const QString &AMotDePasse) {
        return TScramVerifier::IsVerifier(AStocke) && TScramVerifier::Check(AMotDePasse, AStocke);
    }
    bool RoleExiste(const QString &ARole) {
        auto c = VelmorTest::Connection(QStringLiteral("postgres"));
        auto q = TKvPgSql::CreateRead(c.get(), QStringLiteral("select 1 from pg_roles where rolname = :r"));
        q->ParamByName(QStringLiteral("r"))->SetAsString(ARole);
        q->Execute();
        return !q->Eof();
    }
    // A connection of the role to the dossier, nullptr when refused.
    std::unique_ptr<TKvPgDataBase> Connexion(const QString &ARole, const QString &AMotDePasse) {
        auto c = std::make_unique<TKvPgDataBase>();
        VelmorTest::ServerParams p;
        QString why;
        VelmorTest::Server(p, why);
        c->SetHost(p.host);
        c->SetPort(p.port);
        c->SetDatabaseName(DbName());
        c->SetUserName(ARole);
        c->SetPassword(AMotDePasse);
        try {
            c->SetConnected(true);
            c->ExecuteDirect(QStringLiteral("select count(*) from utilisateurs"));
        } catch (const Exception &) {
            return nullptr;
        }
        return c;
    }
    bool PeutSeConnecter(const QString &ARole, const QString &AMotDePasse) {
        return Connexion(ARole, AMotDePasse) != nullptr;
    }
    // Whether a connection opened before still answers.
    static bool Repond(TKvPgDataBase &AConnexion) {
        try {
            AConnexion.ExecuteDirect(QStringLiteral("select 1"));
            return true;
        } catch (const Exception &) {
            return false;
        }
    }

    // Runs AProc on a window of class W once it is shown modally (its creation processes events
    // before it is shown, so a single zero timer would come too early).
    template <class W> void QuandModale(std::function<void(W *)> AProc) {
        auto *t = new QTimer;
        t->setInterval(0);
        QObject::connect(t, &QTimer::timeout, t, [t, AProc] {
            if (auto *w = dynamic_cast<W *>(QApplication::activeModalWidget())) {
                t->stop();
                t->deleteLater();
                AProc(w);
            }
        });
        t->start();
    }
    void QuandFicheModale(std::function<void(TFoKvUserEditGroup *)> AProc) { QuandModale(std::move(AProc)); }

    QTemporaryDir FDir;
    TInfoUserDossier *session = nullptr;
    QPointer<TFoKvUserEditGroup> fiche;
    QPointer<TFoKvUserEdit> liste;
};

// ---------------------------------------------------------------------------------------------
// The record

TEST_F(Utilisateurs, NewUserStartsFromTheDefaultsAndOkWaitsForAMatchingPassword) {
    Ouvrir();
    EXPECT_EQ(fiche->windowTitle(), QStringLiteral("Edition d'un utilisateur"));
    EXPECT_FALSE(fiche->ItmValider()->Visible());
    // The first group by name, without its defaults: a new user may not change dates.
    EXPECT_EQ(f()->cbChoixGrp()->currentText(), QStringLiteral("COMPTABILITE"));
    TKvPgDataSet &u = f()->User();
    EXPECT_EQ(u.FieldByName(QStringLiteral("usergroup_id"))->AsGuid(), UtilG(UtilGrpCompta));
    EXPECT_TRUE(f()->Case(QStringLiteral("actif"))->isChecked());
    EXPECT_EQ(f()->Case(QStringLiteral("notmodifdate"))->text(),
              QStringLiteral("Modification de la date saisie n'est pas autorisée"));
    EXPECT_FALSE(u.FieldByName(QStringLiteral("autoristockneg"))->AsBoolean());
    EXPECT_EQ(u.FieldByName(QStringLiteral("nbjours"))->AsInteger(), 0);
    EXPECT_EQ(u.FieldByName(QStringLiteral("platform"))->AsString(), QStringLiteral("VELMOR7"));
    EXPECT_EQ(u.FieldByName(QStringLiteral("fonction"))->AsString(), QStringLiteral("COMPTABILITE"));
    EXPECT_FALSE(f()->btOk()->isEnabled());

    // The name follows the login name; "Ok" waits for the same password twice.
    Taper(f()->Username(), UtilNom("ali").toLower());
    EXPECT_EQ(f()->Username()->text(), UtilNom("ALI"));
    EXPECT_EQ(u.FieldByName(QStringLiteral("nom"))->AsString(), UtilNom("ALI"));
    struct Cas {
        const char *mdp, *confirme;
        bool ok;
    } cas[] = {
        {"", "", false}, {"sEcret", "", false}, {"sEcret", "secret", false}, {"sEcret", "sEcret", true}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.confirme);
        Taper(f()->passwrd(), QLatin1String(c.mdp));
        Taper(f()->CofMotdepasse(), QLatin1String(c.confirme));
        EXPECT_EQ(f()->btOk()->isEnabled(), c.ok);
    }

    // The save writes the row, the login row and a role that logs in.
    ASSERT_TRUE(f()->SauverFiche());
    const TGUID id = f()->InfoParams()->Id();
    ASSERT_FALSE(id.IsEmpty());
    EXPECT_EQ(
        Valeur(QStringLiteral("select concat_ws('|', username, nom, fonction, actif, notmodifdate, platform, "
                              "cessionuser, connecte) from utilisateurs where id = '%1'")
                   .arg(GuidToText(id))),
        UtilNom("ALI") + QStringLiteral("|") + UtilNom("ALI") +
            QStringLiteral("|COMPTABILITE|t|t|VELMOR7|0|f"));
    EXPECT_TRUE(VerificateurDe(Login(UtilNom("ALI")), QStringLiteral("sEcret")));
    EXPECT_TRUE(PeutSeConnecter(UtilNom("ALI"), QStringLiteral("sEcret")));
    EXPECT_EQ(f()->UsernameInitial(), UtilNom("ALI"));
}

TEST_F(Utilisateurs, AnExistingUsersPasswordIsKeptButNeverShown) {
    const TGUID id = Cree(UtilNom("BOB"), QStringLiteral("ancien"));
    Ouvrir(id);
    // The boxes stay empty; "Ok" is enabled since the password that logs in is kept.
    EXPECT_TRUE(f()->MotDePasseConnu());
    EXPECT_TRUE(f()->passwrd()->text().isEmpty());
    EXPECT_TRUE(f()->CofMotdepasse()->text().isEmpty());
    EXPECT_TRUE(f()->btOk()->isEnabled());
    f()->SauverFiche();
    EXPECT_FALSE(f()->InfoParams()->flgError);
    EXPECT_TRUE(VerificateurDe(Login(UtilNom("BOB")), QStringLiteral("ancien")));
    EXPECT_TRUE(PeutSeConnecter(UtilNom("BOB"), QStringLiteral("ancien")));
    {
        // The kept verifier is what the role is given again, as it stands.
        auto c = VelmorTest::Connection(QStringLiteral("postgres"));
        auto q = TKvPgSql::CreateRead(c.get(),
                                      QStringLiteral("select rolpassword from pg_authid where rolname = :r"));
        q->ParamByName(QStringLiteral("r"))->SetAsString(UtilNom("BOB"));
        q->Execute();
        ASSERT_FALSE(q->Eof());
        EXPECT_EQ(q->AsString(0), Login(UtilNom("BOB")));
    }

    // A new password alone touches no column, yet the login row and the role follow it.
    const QString avant =
        Valeur(QStringLiteral("select u::text from utilisateurs u where id = '%1'").arg(GuidToText(id)));
    Ouvrir(id);
    Taper(f()->passwrd(), QStringLiteral("nouveau"));
    Taper(f()->CofMotdepasse(), QStringLiteral("nouveau"));
    EXPECT_TRUE(f()->btOk()->isEnabled());
    f()->SauverFiche();
    EXPECT_FALSE(f()->InfoParams()->flgError);
    EXPECT_EQ(
        Valeur(QStringLiteral("select u::text from utilisateurs u where id = '%1'").arg(GuidToText(id))),
        avant);
    EXPECT_TRUE(VerificateurDe(Login(UtilNom("BOB")), QStringLiteral("nouveau")));
    EXPECT_TRUE(PeutSeConnecter(UtilNom("BOB"), QStringLiteral("nouveau")));
    EXPECT_FALSE(PeutSeConnecter(UtilNom("BOB"), QStringLiteral("ancien")));
}

TEST_F(Utilisateurs, ADifferentConfirmationRefusesTheSaveAndWritesNothing) {
    Nouveau(UtilNom("CAT"), QStringLiteral("abc"));
    Taper(f()->CofMotdepasse(), QStringLiteral("abd"));
    EXPECT_FALSE(f()->btOk()->isEnabled());
    TScriptedPrompts prompts;
    EXPECT_FALSE(f()->SauverFiche());
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Mot de passe incorrect"));
    EXPECT_EQ(AutresUtilisateurs(), QStringLiteral("0"));
    EXPECT_EQ(Login(UtilNom("CAT")), QStringLiteral("<aucune>"));
    EXPECT_FALSE(RoleExiste(UtilNom("CAT")));
}

TEST_F(Utilisateurs, TypingAnExistingNameInAnyCaseLoadsThatUser) {
    const TGUID id = Cree(UtilNom("DAN"), QStringLiteral("pw"));
    Ouvrir();
    // Typed in lower case, shown and looked up without regard to case.
    Taper(f()->Username(), UtilNom("dan").toLower());
    f()->UsernamePropertiesEditValueChanged();
    EXPECT_EQ(f()->InfoParams()->Id(), id);
    EXPECT_EQ(f()->User().State(), dsBrowse);
    EXPECT_EQ(f()->User().FieldByName(QStringLiteral("id"))->AsGuid(), id);
    EXPECT_EQ(f()->UsernameInitial(), UtilNom("DAN"));
    f()->SauverFiche();
    EXPECT_EQ(AutresUtilisateurs(), QStringLiteral("1"));
}

TEST_F(Utilisateurs, GroupDefaultsComeWithAChosenGroupNotWithTheOneGivenOnLoad) {
    // A user without group gets the first group on load and keeps its own controls.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO utilisateurs (id, username, nom, notmodifdate, nbjours) VALUES "
                       "('0190eeee-0000-7000-8009-000000000001', 'SANSGROUPE', 'Sans', true, 2)"));
    Ouvrir(UtilG("0190eeee-0000-7000-8009-000000000001"));
    TKvPgDataSet &u = f()->User();
    EXPECT_EQ(u.FieldByName(QStringLiteral("usergroup_id"))->AsGuid(), UtilG(UtilGrpCompta));
    EXPECT_TRUE(u.FieldByName(QStringLiteral("notmodifdate"))->AsBoolean());
    EXPECT_FALSE(u.FieldByName(QStringLiteral("autoristockneg"))->AsBoolean());
    EXPECT_EQ(u.FieldByName(QStringLiteral("nbjours"))->AsInteger(), 2);

    // Choosing VENTES copies its controls, period and depot; the function takes its name.
    f()->cbChoixGrp()->SetItemIndex(1);
    f()->cbChoixGrpPropertiesEditValueChanged();
    EXPECT_TRUE(f()->ModifiedByUser());
    EXPECT_EQ(u.FieldByName(QStringLiteral("usergroup_id"))->AsGuid(), UtilG(UtilGrpVentes));
    EXPECT_TRUE(u.FieldByName(QStringLiteral("autoristockneg"))->AsBoolean());
    EXPECT_EQ(f()->Case(QStringLiteral("autoristockneg"))->text(),
              QStringLiteral("Autoriser le stock négatif est activé"));
    EXPECT_EQ(u.FieldByName(QStringLiteral("nbjours"))->AsInteger(), 5);
    EXPECT_EQ(u.FieldByName(QStringLiteral("artdepot_id"))->AsGuid(), UtilG(UtilDepot));
    EXPECT_EQ(f()->Artdepot()->currentText(), QStringLiteral("D1"));
    EXPECT_EQ(u.FieldByName(QStringLiteral("fonction"))->AsString(), QStringLiteral("VENTES"));
    // A start date shows the end date, not the number of days.
    EXPECT_TRUE(f()->ItmPeriodeFin()->Visible());
    EXPECT_FALSE(f()->ItmNbJours()->Visible());

    // A function the user typed stays.
    Taper(f()->Fonction(), QStringLiteral("Caissier"));
    f()->cbChoixGrp()->SetItemIndex(0);
    f()->cbChoixGrpPropertiesEditValueChanged();
    EXPECT_EQ(u.FieldByName(QStringLiteral("fonction"))->AsString(), QStringLiteral("Caissier"));
    EXPECT_TRUE(u.FieldByName(QStringLiteral("artdepot_id"))->IsNull());
    EXPECT_FALSE(f()->ItmPeriodeFin()->Visible());
    EXPECT_TRUE(f()->ItmNbJours()->Visible());
}

TEST_F(Utilisateurs, RenamingMovesTheLoginRowMakesTheNewRoleAndEndsTheOldOnesConnections) {
    const TGUID id = Cree(UtilNom("EVE"), QStringLiteral("pw1"));
    auto ancienne = Connexion(UtilNom("EVE"), QStringLiteral("pw1"));
    ASSERT_TRUE(ancienne);
    Ouvrir(id);
    Taper(f()->Username(), UtilNom("EVA"));
    f()->SauverFiche();
    EXPECT_FALSE(f()->InfoParams()->flgError);
    EXPECT_EQ(Login(UtilNom("EVE")), QStringLiteral("<aucune>"));
    EXPECT_TRUE(VerificateurDe(Login(UtilNom("EVA")), QStringLiteral("pw1")));
    EXPECT_TRUE(PeutSeConnecter(UtilNom("EVA"), QStringLiteral("pw1")));
    EXPECT_FALSE(Repond(*ancienne));
    EXPECT_EQ(f()->UsernameInitial(), UtilNom("EVA"));
}

TEST_F(Utilisateurs, AnInactiveUserKeepsALoginRowGetsNoRoleAndIsDisconnected) {
    const TGUID id = Cree(UtilNom("FAY"), QStringLiteral("pw"));
    auto ouverte = Connexion(UtilNom("FAY"), QStringLiteral("pw"));
    ASSERT_TRUE(ouverte);
    Ouvrir(id);
    f()->Case(QStringLiteral("actif"))->setChecked(false);
    f()->cbModifDateSaisePropertiesEditValueChanged(f()->Case(QStringLiteral("actif")));
    EXPECT_EQ(f()->Case(QStringLiteral("actif"))->text(),
              QStringLiteral("Compte est désactivé pour cet utilisateur"));
    f()->SauverFiche();
    EXPECT_FALSE(f()->InfoParams()->flgError);
    EXPECT_TRUE(VerificateurDe(Login(UtilNom("FAY")), QStringLiteral("pw")));
    EXPECT_FALSE(Repond(*ouverte));

    // Made inactive from the start, the user never gets a role.
    Cree(UtilNom("GUY"), QStringLiteral("pw"), false);
    EXPECT_TRUE(VerificateurDe(Login(UtilNom("GUY")), QStringLiteral("pw")));
    EXPECT_FALSE(RoleExiste(UtilNom("GUY")));
}

TEST_F(Utilisateurs, ARoleFailureIsReportedAndKeepsTheWindowOpen) {
    // The server's superuser can never become a user's role.
    Nouveau(QStringLiteral("postgres"), QStringLiteral("pw"));
    TScriptedPrompts prompts;
    fiche->btValiderClick();
    EXPECT_TRUE(f()->InfoParams()->flgError);
    EXPECT_EQ(fiche->ModalResult(), mrNone);
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral(
                  "Le mot de passe de POSTGRES n'a pas été enregistré :\r\n"
                  "Le compte administrateur PostgreSQL ne peut pas être modifié comme utilisateur métier"));
    // The row and the login row written before stay.
    EXPECT_EQ(Valeur(QStringLiteral("select count(*) from utilisateurs where username = 'POSTGRES'")),
              QStringLiteral("1"));
    EXPECT_TRUE(VerificateurDe(Login(QStringLiteral("POSTGRES")), QStringLiteral("pw")));
}

TEST_F(Utilisateurs, TheJsonEditorTurnsTheWindowsShortcutsOffAndIsSavedTrimmed) {
    const TGUID id = Cree(UtilNom("HAL"), QStringLiteral("pw"));
    Ouvrir(id);
    Tkv7SynEdit *json = f()->EditjsonInfo();
    QFocusEvent entree(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(json, &entree);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fiche->ShortCutsDisabled());
    QFocusEvent sortie(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(json, &sortie);
    QCoreApplication::processEvents();
    EXPECT_FALSE(fiche->ShortCutsDisabled());

    json->setText(QStringLiteral("  {\"poste\": 3}\n\n"));
    EXPECT_TRUE(f()->ModifiedByUser());
    f()->SauverFiche();
    EXPECT_EQ(Valeur(QStringLiteral("select info from utilisateurs where id = '%1'").arg(GuidToText(id))),
              QStringLiteral("{\"poste\": 3}"));
    Ouvrir(id);
    EXPECT_EQ(f()->EditjsonInfo()->text(), QStringLiteral("{\"poste\": 3}"));
    EXPECT_FALSE(f()->ModifiedByUser());
}

TEST_F(Utilisateurs, TheGroupsEditorConfirmedFillsTheGroupsAgain) {
    const TGUID id = Cree(UtilNom("IAN"), QStringLiteral("pw"));
    Ouvrir(id);
    db->ExecuteDirect(QStringLiteral("INSERT INTO usergroups (nom) VALUES ('AUDIT')"));
    TGUID ouvert;
    QuandModale<TFoKvEditAccessGroup>([&ouvert](TFoKvEditAccessGroup *w) {
        ouvert = w->InfoParams()->Id();
        w->btValider()->click();
    });
    f()->editgroupe()->click();
    EXPECT_EQ(ouvert, UtilG(UtilGrpCompta));
    ASSERT_EQ(f()->cbChoixGrp()->ItemCount(), 3);
    EXPECT_EQ(f()->cbChoixGrp()->ItemText(0), QStringLiteral("AUDIT"));
    // The user's own group stays selected.
    EXPECT_EQ(f()->cbChoixGrp()->currentText(), QStringLiteral("COMPTABILITE"));
    EXPECT_TRUE(f()->btOk()->isEnabled());
}

// ---------------------------------------------------------------------------------------------
// The list

class UtilisateursListe : public Utilisateurs {
protected:
    TFrKvUserEdit *OuvrirListe() {
        delete liste.data();
        liste = TFoBase::Create<TFoKvUserEdit>(nullptr, nullptr, false);
        QCoreApplication::processEvents();
        return liste->Liste();
    }
    TFrKvUserEdit *l() { return liste->Liste(); }
    QStringList Items() {
        QStringList r;
        for (int i = 0; i < l()->ListUsers()->count(); ++i)
            r << l()->ListUsers()->item(i)->text();
        return r;
    }
    QString Selection() {
        const QListWidgetItem *i = l()->ListUsers()->currentItem();
        return i ? i->text() : QStringLiteral("<aucune>");
    }
    void Selectionner(const QString &ATexte) {
        const QList<QListWidgetItem *> t = l()->ListUsers()->findItems(ATexte, Qt::MatchExactly);
        ASSERT_EQ(t.size(), 1);
        l()->ListUsers()->setCurrentItem(t[0]);
    }
    // Rows straight into the dossier and their login rows.
    void Utilisateur(const char *AId, const char *ANom, const char *AUsername, const char *AActif) {
        db->ExecuteDirect(QStringLiteral("INSERT INTO utilisateurs (id, username, nom, actif) VALUES "
                                         "('%1', '%2', '%3', %4)")
                              .arg(QLatin1String(AId), QLatin1String(AUsername), QLatin1String(ANom),
                                   QLatin1String(AActif)));
        session->SaveParamUserToDataBase(QLatin1String(AUsername), QStringLiteral("pw"));
    }
};

TEST_F(UtilisateursListe, ListsUsersByNameMarksTheInactiveAndRefusesTheOwnAccount) {
    Utilisateur("0190eeee-0000-7000-8009-000000000001", "Zora", "ZORA", "true");
    Utilisateur("0190eeee-0000-7000-8009-000000000002", "", "SANSNOM", "NULL");
    Utilisateur("0190eeee-0000-7000-8009-000000000003", "Amine", "AMINE", "false");
    session->SetIDUser(UtilG("0190eeee-0000-7000-8009-000000000001"));
    OuvrirListe();
    EXPECT_EQ(liste->windowTitle(), QStringLiteral("Edition des utilisateurs"));
    EXPECT_EQ(Items(), (QStringList{QStringLiteral("SANSNOM"), QStringLiteral("Admin"),
                                    QStringLiteral("Amine (inactif)"), QStringLiteral("Zora")}));
    EXPECT_EQ(Selection(), QStringLiteral("Zora"));

    TScriptedPrompts prompts;
    l()->btDelUserClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Vous ne pouvez pas supprimer le compte avec lequel vous êtes connecté."));
    EXPECT_EQ(Items().size(), 4);
    EXPECT_TRUE(VerificateurDe(Login(QStringLiteral("ZORA")), QStringLiteral("pw")));
}

TEST_F(UtilisateursListe, DeletingSelectsTheNextUserOrThePreviousOneAtTheEnd) {
    struct Cas {
        const char *supprime;
        const char *selection;
        QStringList reste;
    } cas[] = {
        {"Bruno", "Chloe", {QStringLiteral("Admin"), QStringLiteral("Anis"), QStringLiteral("Chloe")}},
        {"Chloe", "Anis", {QStringLiteral("Admin"), QStringLiteral("Anis")}},
        {"Anis", "Admin", {QStringLiteral("Admin")}},
    };
    Utilisateur("0190eeee-0000-7000-8009-000000000001", "Anis", "ANIS", "true");
    Utilisateur("0190eeee-0000-7000-8009-000000000002", "Bruno", "BRUNO", "true");
    Utilisateur("0190eeee-0000-7000-8009-000000000003", "Chloe", "CHLOE", "true");
    OuvrirListe();
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.supprime);
        Selectionner(QLatin1String(c.supprime));
        TScriptedPrompts prompts({TPromptResult::Yes});
        l()->btDelUserClick();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Voulez-vous supprimer l'utilisateur ") +
                                               QLatin1String(c.supprime) + QStringLiteral(" ?"));
        EXPECT_EQ(Items(), c.reste);
        EXPECT_EQ(Selection(), QLatin1String(c.selection));
        EXPECT_EQ(Login(QString::fromLatin1(c.supprime).toUpper()), QStringLiteral("<aucune>"));
    }
    EXPECT_EQ(Valeur(QStringLiteral("select count(*) from utilisateurs")), QStringLiteral("1"))
        << "the administrator";
}

TEST_F(UtilisateursListe, AUserTheDossierUsesIsDeactivatedAndCanNoLongerLogIn) {
    Utilisateur("0190eeee-0000-7000-8009-000000000001", "Anis", "ANIS", "true");
    Utilisateur("0190eeee-0000-7000-8009-000000000002", "Bruno", "BRUNO", "true");
    db->ExecuteDirect(QStringLiteral("INSERT INTO catarticle (categorie, typex, iduser_id) VALUES "
                                     "('Créée par Anis', 2, '0190eeee-0000-7000-8009-000000000001')"));
    OuvrirListe();
    Selectionner(QStringLiteral("Anis"));
    // "No" keeps everything.
    {
        TScriptedPrompts prompts({TPromptResult::No});
        l()->btDelUserClick();
        EXPECT_EQ(Items().size(), 3);
    }
    TScriptedPrompts prompts({TPromptResult::Yes});
    l()->btDelUserClick();
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked()[1].Kind, TPromptKind::Information);
    EXPECT_EQ(prompts.Asked()[1].Text,
              QStringLiteral("L'utilisateur Anis est utilisé dans le dossier : son compte a "
                             "été désactivé au lieu d'être supprimé."));
    EXPECT_EQ(Items(), (QStringList{QStringLiteral("Admin"), QStringLiteral("Anis (inactif)"),
                                    QStringLiteral("Bruno")}));
    EXPECT_EQ(Selection(), QStringLiteral("Bruno"));
    EXPECT_EQ(Login(QStringLiteral("ANIS")), QStringLiteral("<aucune>"));
    EXPECT_EQ(Valeur(QStringLiteral("select actif from utilisateurs where username = 'ANIS'")),
              QStringLiteral("False"));
}

// A user who is no administrator of the dossier may open the list, but the server refuses the
// new user he confirms in the record: no row is added, and the reason is shown in one sentence.
// (Deleting a user also drops his login: that runs on the administration connection.)
TEST_F(UtilisateursListe, ANonAdministratorIsRefusedANewUserByTheServer) {
    Utilisateur("0190eeee-0000-7000-8009-000000000001", "Anis", "ANIS", "true");
    ExecAdmin(QStringLiteral("UPDATE utilisateurs SET administrateur = false WHERE id = '%1'")
                  .arg(QLatin1String(MoiAdmin)));
    OuvrirListe();
    const QString nom = UtilNom("REFUS");
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK, TPromptResult::OK});
    QuandFicheModale([nom](TFoKvUserEditGroup *w) {
        Taper(w->Fiche()->Username(), nom);
        Taper(w->Fiche()->passwrd(), QStringLiteral("pw"));
        Taper(w->Fiche()->CofMotdepasse(), QStringLiteral("pw"));
        w->Fiche()->btOk()->click();
        // refused: the record stays open, and is left without saving
        w->Fiche()->SetModifiedByUser(false);
        w->close();
    });
    l()->btAddUserClick();
    QStringList textes;
    for (const auto &a : prompts.Asked())
        textes << a.Text;
    EXPECT_TRUE(
        textes.join(QLatin1Char('\n'))
            .contains(QStringLiteral("Seul un administrateur du dossier peut modifier les utilisateurs, "
                                     "les groupes et leurs droits.")))
        << textes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(
        Valeur(
            QStringLiteral("select count(*) from utilisateurs where upper(username) = upper('%1')").arg(nom)),
        QStringLiteral("0"));
    EXPECT_FALSE(RoleExiste(nom)) << "no login is made for a refused user";
    EXPECT_EQ(Items(), (QStringList{QStringLiteral("Admin"), QStringLiteral("Anis")}));
}

TEST_F(UtilisateursListe, AddingOpensTheRecordAndSelectsWhatItHandsBack) {
    Utilisateur("0190eeee-0000-7000-8009-000000000001", "Anis", "ANIS", "true");
    Utilisateur("0190eeee-0000-7000-8009-000000000002", "Bruno", "BRUNO", "true");
    OuvrirListe();
    Selectionner(QStringLiteral("Anis"));
    // Cancelled: the list is read again and its last item selected.
    QuandFicheModale([](TFoKvUserEditGroup *w) { w->close(); });
    l()->btAddUserClick();
    EXPECT_EQ(Selection(), QStringLiteral("Bruno"));

    // Confirmed with "Ok": the new user, saved, is selected.
    const QString nom = UtilNom("AAA");
    QuandFicheModale([nom](TFoKvUserEditGroup *w) {
        Taper(w->Fiche()->Username(), nom);
        Taper(w->Fiche()->passwrd(), QStringLiteral("pw"));
        Taper(w->Fiche()->CofMotdepasse(), QStringLiteral("pw"));
        w->Fiche()->btOk()->click();
    });
    l()->btAddUserClick();
    EXPECT_EQ(Selection(), nom);
    EXPECT_EQ(Items().size(), 4);
    EXPECT_TRUE(PeutSeConnecter(nom, QStringLiteral("pw")));

    // "Modfier" on the selection opens it and keeps it selected.
    Selectionner(QStringLiteral("Anis"));
    TGUID ouvert;
    QuandFicheModale([&ouvert](TFoKvUserEditGroup *w) {
        ouvert = w->Fiche()->InfoParams()->Id();
        w->close();
    });
    l()->ListUsersDblClick();
    EXPECT_EQ(ouvert, UtilG("0190eeee-0000-7000-8009-000000000001"));
    EXPECT_EQ(Selection(), QStringLiteral("Anis"));
}

// ---------------------------------------------------------------------------------------------
// No password reaches the server's log

namespace {

// The server's own log, read by the server (its file may be closed to this process): the file
// the log collector writes, or else the one beside the data folder that the test cluster's
// start script gives the server.
class TJournalServeur {
public:
    TJournalServeur() : FAdmin(VelmorTest::Connection(QStringLiteral("postgres"))) {
        FChemin = Texte(QStringLiteral(
            "select coalesce(current_setting('data_directory') || '/' || pg_current_logfile(), "
            "current_setting('data_directory') || '/../server.log')"));
        FDebut = Taille();
    }
    bool Lisible() { return Taille() >= 0; }
    const QString &Chemin() const { return FChemin; }
    // What the server wrote since this object was made.
    QString Depuis() {
        auto q = TKvPgSql::CreateRead(FAdmin.get(),
                                      QStringLiteral("select convert_from(pg_read_binary_file(:f, :o, "
                                                     "(pg_stat_file(:f)).size - :o), 'UTF8')"));
        q->ParamByName(QStringLiteral("f"))->SetAsString(FChemin);
        q->ParamByName(QStringLiteral("o"))->SetAsInt64(FDebut);
        q->Execute();
        return q->AsString(0);
    }

private:
    QString Texte(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(FAdmin.get(), ASql);
        q->Execute();
        return q->AsString(0);
    }
    qint64 Taille() {
        auto q = TKvPgSql::CreateRead(FAdmin.get(),
                                      QStringLiteral("select coalesce((pg_stat_file(:f, true)).size, -1)"));
        q->ParamByName(QStringLiteral("f"))->SetAsString(FChemin);
        q->Execute();
        return q->AsInt64(0);
    }

    std::unique_ptr<TKvPgDataBase> FAdmin;
    QString FChemin;
    qint64 FDebut = 0;
};

} // namespace

TEST_F(Utilisateurs, NoPasswordReachesTheServersLogWithEveryStatementLogged) {
    TJournalServeur journal;
    ASSERT_TRUE(journal.Lisible()) << "server log not found: " << journal.Chemin().toStdString();
    // Every statement of every connection to the dossier and the parameter database is logged,
    // with its parameters: the ones opened from now on, and the two already open.
    for (const QString &base : {DbName(), gUtilParamDb})
        VelmorTest::AdminExec(QStringLiteral("postgres"),
                              QStringLiteral("ALTER DATABASE \"%1\" SET log_statement = 'all'").arg(base));
    struct TRemise {
        QStringList bases;
        ~TRemise() {
            for (const QString &base : bases)
                JournaliserEchec(base, [&] {
                    VelmorTest::AdminExec(
                        QStringLiteral("postgres"),
                        QStringLiteral("ALTER DATABASE \"%1\" RESET log_statement").arg(base));
                });
        }
    } remise{{DbName(), gUtilParamDb}};
    // (the user's own connection cannot set it: it connects again and takes the database's)
    db->SetConnected(false);
    db->SetConnected(true);
    session->IBParam()->ExecuteDirect(QStringLiteral("SET log_statement = 'all'"));

    const QString premier = QStringLiteral("Premier-Secret-%1").arg(QCoreApplication::applicationPid());
    const QString second = QStringLiteral("Second-Secret-%1").arg(QCoreApplication::applicationPid());
    const QString faux = QStringLiteral("Faux-Secret-%1").arg(QCoreApplication::applicationPid());

    // A user's creation and a change of their password, through the user record.
    const TGUID id = Cree(UtilNom("JOURNAL"), premier);
    Ouvrir(id);
    Taper(f()->passwrd(), second);
    Taper(f()->CofMotdepasse(), second);
    ASSERT_TRUE(f()->SauverFiche());

    // A login: a wrong password first, refused with the program's message, then the right one,
    // and the dossier connection under the user's own role.
    TSessionScriptee saisie;
    int essai = 0;
    saisie.MotDePasse = [&](QString &AUser, QString &APassword) {
        AUser = UtilNom("JOURNAL");
        APassword = essai++ == 0 ? faux : second;
        return true;
    };
    {
        TScriptedPrompts prompts;
        TLogin login(*session, false);
        ASSERT_TRUE(login.GetUserPassword());
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Utilisateur ou mot de passe incorrect.\nIl reste 2 essais."));
    }
    EXPECT_EQ(session->Motpasse(), second) << "the typed password stays in memory for the connection";
    TKvPgDataBase dossier;
    session->Connect(&dossier, session->DossierDbPath(), true);
    EXPECT_TRUE(dossier.Connected());
    dossier.ExecuteDirect(QStringLiteral("select count(*) from utilisateurs"));

    // A backup of the dossier.
    TInfoUserDossierUIHelper helper(*session);
    const QString fichier =
        helper.BackupDatabase(UtilChemin(DbName()), FDir.filePath(QStringLiteral("sauve")));
    EXPECT_TRUE(QFileInfo(fichier).size() > 0);

    const QString texte = journal.Depuis();
    // The log did get the statements of these steps, parameters included...
    EXPECT_TRUE(texte.contains(QStringLiteral("from dossiers d join users u"))) << "login not logged";
    EXPECT_TRUE(texte.contains(QStringLiteral("ALTER ROLE"))) << "role command not logged";
    EXPECT_TRUE(texte.contains(QStringLiteral("SCRAM-SHA-256$4096:"))) << "verifiers are sent";
    EXPECT_TRUE(texte.contains(QStringLiteral("COPY public.utilisateurs"))) << "backup not logged";
    EXPECT_TRUE(texte.contains(UtilNom("JOURNAL"))) << "parameters not logged";
    // ...and none of the passwords.
    for (const QString &secret : {premier, second, faux})
        EXPECT_FALSE(texte.contains(secret)) << secret.toStdString();
}
