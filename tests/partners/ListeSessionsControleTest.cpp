// The control sessions list over a real dossier, offscreen: the filters (exercise, situation with
// NULL read as "Nouvelle", user, store, creation dates), what the current user's cessionuser lets
// him see, the "Nouveau" menu and its refusal, what "Modifier", "Contrôler", the double click and
// "Prospection" open, one window per user filter and a failing load.

#include "partners/ListeSessionsControle.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/bars/Bars.h"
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

TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

const char *const Periode = "0190eeee-0000-7000-8009-000000000001";
const char *const Amine = "0190eeee-0000-7000-8001-000000000001";
const char *const Nadia = "0190eeee-0000-7000-8001-000000000002";
const char *const Samir = "0190eeee-0000-7000-8001-000000000003"; // no session at all
const char *const Est = "0190eeee-0000-7000-8004-000000000001";
const char *const Tournee = "0190eeee-0000-7000-8005-000000000001";
const char *const SA = "0190eeee-0000-7000-8010-000000000001";
const char *const SB = "0190eeee-0000-7000-8010-000000000002";
const char *const SC = "0190eeee-0000-7000-8010-000000000003";

// Amine: SA new (situation NULL, store Est, with a tour) and SB in progress (one live document);
// Nadia: SC closed by her (started the day after its creation) and SD validated; SE belongs to
// another exercise. A second controller, "Chef", is active too.
const char *const Sql =
    "SET client_min_messages = warning;"
    "DELETE FROM facture WHERE idcession_id::text LIKE '0190eeee%';"
    "DELETE FROM visitecli; DELETE FROM localisation; DELETE FROM journal WHERE idcession_id IS NOT NULL;"
    "DELETE FROM sessioncontrol; DELETE FROM saveparamfenetres;"
    "DELETE FROM utilisateurs WHERE username = current_user OR id::text LIKE '0190eeee%';"
    "INSERT INTO utilisateurs (username, nom, controleurcession) VALUES (current_user, 'Contrôleur', true);"
    "INSERT INTO magazin (id, nom) VALUES ('0190eeee-0000-7000-8004-000000000001', 'Dépôt Est') "
    "ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO prospecvente (id, nom) VALUES ('0190eeee-0000-7000-8005-000000000001', 'Tournée Nord') "
    "ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO utilisateurs (id, username, nom, actif, controleurcession) VALUES"
    " ('0190eeee-0000-7000-8001-000000000001', 'AMINE', 'Amine Bouzid', true, false),"
    " ('0190eeee-0000-7000-8001-000000000002', 'NADIA', 'Nadia Ferhat', true, NULL),"
    " ('0190eeee-0000-7000-8001-000000000003', 'SAMIR', 'Samir Haddad', true, false),"
    " ('0190eeee-0000-7000-8001-000000000004', 'CHEF', 'Chef', true, true),"
    " ('0190eeee-0000-7000-8001-000000000005', 'ANCIEN', 'Ancien', false, false);"
    "INSERT INTO sessioncontrol (id, codeperiode_id, nocession, utilisateur_id, mag_id, codeprospec_id,"
    "  datecreation, datedeb, dateusercloture, datefin, notecession, observation)"
    " SELECT v.id::uuid, v.p::uuid, v.n, v.u::uuid, v.m::uuid, v.t::uuid, v.c::timestamp, v.d::timestamp,"
    "        v.uc::timestamp, v.f::timestamp, v.note, v.obs FROM (VALUES"
    " ('0190eeee-0000-7000-8010-000000000001', '0190eeee-0000-7000-8009-000000000001', 'SA',"
    "  '0190eeee-0000-7000-8001-000000000001', '0190eeee-0000-7000-8004-000000000001',"
    "  '0190eeee-0000-7000-8005-000000000001', '2026-03-02 23:59:30', NULL, NULL, NULL, 4, 'à revoir'),"
    " ('0190eeee-0000-7000-8010-000000000002', '0190eeee-0000-7000-8009-000000000001', 'SB',"
    "  '0190eeee-0000-7000-8001-000000000001', NULL, NULL, '2026-03-03 00:00', '2026-03-03 08:00', NULL, "
    "NULL,"
    "  NULL, NULL),"
    " ('0190eeee-0000-7000-8010-000000000003', '0190eeee-0000-7000-8009-000000000001', 'SC',"
    "  '0190eeee-0000-7000-8001-000000000002', NULL, NULL, '2026-03-01 10:00', '2026-03-02 09:00',"
    "  '2026-03-02 18:00', NULL, NULL, NULL),"
    " ('0190eeee-0000-7000-8010-000000000004', '0190eeee-0000-7000-8009-000000000001', 'SD',"
    "  '0190eeee-0000-7000-8001-000000000002', NULL, NULL, '2026-02-01 08:00', '2026-02-01 08:00',"
    "  '2026-02-01 18:00', '2026-02-02 09:00', NULL, NULL),"
    " ('0190eeee-0000-7000-8010-000000000005', '0190eeee-0000-7000-8009-000000000002', 'SE',"
    "  '0190eeee-0000-7000-8001-000000000001', NULL, NULL, '2026-03-02 12:00', NULL, NULL, NULL, NULL, NULL)"
    " ) v(id, p, n, u, m, t, c, d, uc, f, note, obs);"
    "UPDATE sessioncontrol SET situation = NULL WHERE nocession = 'SA';"
    "INSERT INTO facture (id, typex, codeperiode_id, idcession_id, numfact, datesuppression) VALUES"
    " ('0190eeee-0000-7000-8020-000000000001', 1, '0190eeee-0000-7000-8009-000000000001',"
    "  '0190eeee-0000-7000-8010-000000000002', 'F1', NULL),"
    " ('0190eeee-0000-7000-8020-000000000002', 1, '0190eeee-0000-7000-8009-000000000001',"
    "  '0190eeee-0000-7000-8010-000000000002', 'F2', now());";

// The list with what it would open recorded instead.
class TFrListeEssai : public TFrKvListeSessionsControle {
public:
    using TFrKvListeSessionsControle::TFrKvListeSessionsControle;
    QStringList Ouvertes;

protected:
    void OuvrirFicheSession(const TGUID &AId, const TGUID &AUtilisateur) override {
        Ouvertes << QStringLiteral("fiche %1 %2").arg(GuidToText(AId), GuidToText(AUtilisateur));
    }
    void OuvrirControle(const TGUID &AId, const TGUID &AUtilisateur) override {
        Ouvertes << QStringLiteral("controle %1 %2").arg(GuidToText(AId), GuidToText(AUtilisateur));
    }
    void OuvrirProspection(const TGUID &AId) override {
        Ouvertes << QStringLiteral("prospection %1").arg(GuidToText(AId));
    }
};

class TFoListeEssai : public TFoKvListeSessionsControle {
public:
    using TFoKvListeSessionsControle::TFoKvListeSessionsControle;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrListeEssai>();
    }
};

QStringList Colonne(TKv7PgSqlGridView *v, const char *AColonne) {
    QStringList r;
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        r << v->GetValueByColName(QLatin1String(AColonne), i).toString();
    return r;
}

int IndexDe(TKvComboBox *ACombo, const QString &ATexte) {
    for (int i = 0; i < ACombo->ItemCount(); ++i)
        if (ACombo->ItemText(i) == ATexte)
            return i;
    return -1;
}

} // namespace

class ListeSessionsControle : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        VelmorTest::ExecFixture(*db, QString::fromUtf8(Sql));
        db->ExecuteDirect(QStringLiteral("SET velmor.codeperiode = '%1'").arg(QLatin1String(Periode)));
        db->ExecuteDirect(QStringLiteral("SET velmor.idcession = ''"));
        SessionRights::SetNoSession();
    }
    void TearDown() override {
        delete window.data();
        QCoreApplication::processEvents();
        SessionRights::SetNoSession();
        PgDossierTest::TearDown();
    }

    TFrListeEssai *Ouvrir(const TGUID &AUtilisateur = TGUID::Empty()) {
        TListeSessionsControleInfoParams p;
        p.Utilisateur = AUtilisateur;
        window = TFoBase::Create<TFoListeEssai>(nullptr, &p, false,
                                                InfoParamsClassOf<TListeSessionsControleInfoParams>());
        return static_cast<TFrListeEssai *>(window->GetFrame());
    }
    static void Focaliser(TFrListeEssai *f, const char *ASession) {
        f->view()->SetFocusedRecordIndex(Colonne(f->view(), "NOCESSION").indexOf(QLatin1String(ASession)));
    }

    TErreursEnregistrees erreurs;
    QPointer<TFoBase> window;
};

TEST_F(ListeSessionsControle, ShowsTheExercisesSessionsNewestFirstWithTheirFigures) {
    TFrListeEssai *f = Ouvrir();
    TKv7PgSqlGridView *v = f->view();
    EXPECT_EQ(Colonne(v, "NOCESSION"), (QStringList{"SB", "SA", "SC", "SD"}));
    EXPECT_EQ(Colonne(v, "SITUATION"), (QStringList{"En cours", "Nouvelle", "Clôturée par l'utilisateur",
                                                    "Fermée par le contrôleur"}));
    EXPECT_EQ(Colonne(v, "SIT"), (QStringList{"1", "0", "2", "3"}));
    EXPECT_EQ(Colonne(v, "NBOPERATION"), (QStringList{"1", "0", "0", "0"}))
        << "deleted documents do not count";
    EXPECT_EQ(Colonne(v, "USERNAME"),
              (QStringList{"Amine Bouzid", "Amine Bouzid", "Nadia Ferhat", "Nadia Ferhat"}));
    EXPECT_EQ(Colonne(v, "MAG"), (QStringList{"", "Dépôt Est", "", ""}));
    EXPECT_EQ(Colonne(v, "PROSPECTION"), (QStringList{"", "Tournée Nord", "", ""}));
    EXPECT_EQ(Colonne(v, "CONTROLEUR"), (QStringList(4, QStringLiteral("Contrôleur"))));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Liste des contrôles de sessions"));
    EXPECT_EQ(f->IndexColonneDate(), v->ColByName(QStringLiteral("DATECREATION"))->Index());
    QStringList situations;
    for (int i = 0; i < f->Situation()->ItemCount(); ++i)
        situations << f->Situation()->ItemText(i);
    EXPECT_EQ(situations, (QStringList{"Toutes les situations", "Nouvelle", "En cours",
                                       "Clôturée par l'utilisateur", "Fermée par le contrôleur"}));
    EXPECT_EQ(f->Situation()->ItemIndex(), 0);
    EXPECT_EQ(f->Utilisateurs()->ItemText(0), QStringLiteral("Tous les utilisateurs"));
    EXPECT_EQ(f->Magasins()->ItemText(0), QStringLiteral("Tous les magasins"));
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

TEST_F(ListeSessionsControle, FiltersBySituationUserStoreAndCreationDate) {
    struct TCas {
        const char *Nom;
        int Situation;
        const char *Utilisateur, *Magasin; // captions of the combos
        QDate Debut, Fin;
        QStringList Attendues;
    };
    const QDate j2(2026, 3, 2);
    const TCas cas[] = {
        {"Nouvelle lists a NULL situation", 1, "Tous les utilisateurs", "Tous les magasins", {}, {}, {"SA"}},
        {"En cours", 2, "Tous les utilisateurs", "Tous les magasins", {}, {}, {"SB"}},
        {"validated", 4, "Tous les utilisateurs", "Tous les magasins", {}, {}, {"SD"}},
        {"one user", 0, "Nadia Ferhat", "Tous les magasins", {}, {}, {"SC", "SD"}},
        {"user and situation", 3, "Nadia Ferhat", "Tous les magasins", {}, {}, {"SC"}},
        {"one store", 0, "Tous les utilisateurs", "Dépôt Est", {}, {}, {"SA"}},
        // SC started on the 2nd but was created on the 1st; SA was created at 23:59:30.
        {"one day of creation", 0, "Tous les utilisateurs", "Tous les magasins", j2, j2, {"SA"}},
        {"from a day on", 0, "Tous les utilisateurs", "Tous les magasins", j2, {}, {"SB", "SA"}},
        {"up to a day", 0, "Amine Bouzid", "Tous les magasins", {}, j2, {"SA"}},
        {"everything", 0, "Tous les utilisateurs", "Tous les magasins", {}, {}, {"SB", "SA", "SC", "SD"}},
    };
    TFrListeEssai *f = Ouvrir();
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Nom);
        f->Datedeb()->SetDate(c.Debut.isValid() ? DateTime::FromQDate(c.Debut) : NullDate);
        f->DateFin()->SetDate(c.Fin.isValid() ? DateTime::FromQDate(c.Fin) : NullDate);
        f->Situation()->SetItemIndex(c.Situation);
        f->SituationPropertiesEditValueChanged();
        f->Utilisateurs()->SetItemIndex(IndexDe(f->Utilisateurs(), QString::fromUtf8(c.Utilisateur)));
        f->UtilisateursPropertiesEditValueChanged();
        f->Magasins()->SetItemIndex(IndexDe(f->Magasins(), QString::fromUtf8(c.Magasin)));
        f->MagasinsPropertiesEditValueChanged();
        f->Actualiser(TGUID::Empty());
        EXPECT_EQ(Colonne(f->view(), "NOCESSION"), c.Attendues);
        EXPECT_EQ(f->GetInfoParams()->Situation, c.Situation);
        EXPECT_EQ(f->FiltreSurligne(f->Situation()), c.Situation > 0);
        EXPECT_EQ(f->FiltreSurligne(f->Utilisateurs()), !f->GetInfoParams()->Utilisateur.IsEmpty());
    }
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

TEST_F(ListeSessionsControle, TheCurrentUsersCessionuserNarrowsWhatHeSees) {
    struct TCas {
        const char *Nom;
        const char *CessionUser;
        const char *SessionCourante;
        const char *MoiSur; // the session made the current user's own
        QStringList Attendues;
    };
    const TCas cas[] = {
        {"any other value sees all", "0", "", "", {"SB", "SA", "SC", "SD"}},
        {"1: only his own sessions", "1", "", "SC", {"SC"}},
        {"1 without sessions of his own", "1", "", "", {}},
        {"2: only his current session", "2", SB, "", {"SB"}},
        {"2 without a current session", "2", "", "", {}},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Nom);
        VelmorTest::ExecFixture(*db, QString::fromUtf8(Sql));
        VelmorTest::ExecFixture(
            *db, QStringLiteral("UPDATE utilisateurs SET cessionuser = %1 WHERE username = current_user;"
                                "UPDATE sessioncontrol SET utilisateur_id = public.get_current_user_id() "
                                "WHERE nocession = '%2'; SET velmor.idcession = '%3'")
                     .arg(QLatin1String(c.CessionUser), QLatin1String(c.MoiSur),
                          QLatin1String(c.SessionCourante)));
        TFrListeEssai *f = Ouvrir();
        EXPECT_EQ(Colonne(f->view(), "NOCESSION"), c.Attendues);
        delete window.data();
    }
    // The user filter cannot widen what cessionuser 1 allows.
    VelmorTest::ExecFixture(
        *db, QStringLiteral("UPDATE utilisateurs SET cessionuser = 1 WHERE username = current_user"));
    TFrListeEssai *f = Ouvrir(G(Nadia));
    EXPECT_TRUE(Colonne(f->view(), "NOCESSION").isEmpty());
}

TEST_F(ListeSessionsControle, RowActionsOpenTheRecordTheControlOrTheTour) {
    TFrListeEssai *f = Ouvrir();
    Focaliser(f, "SA");
    f->btModifier()->Click();
    f->btControler()->Click();
    f->OuvrirEnregistrement(Qt::LeftButton);
    f->btProspection()->Click();
    const QString sa = GuidToText(G(SA)), amine = GuidToText(G(Amine)), vide = GuidToText(TGUID::Empty());
    EXPECT_EQ(f->Ouvertes, (QStringList{QStringLiteral("fiche %1 %2").arg(sa, vide),
                                        QStringLiteral("controle %1 %2").arg(sa, amine),
                                        QStringLiteral("controle %1 %2").arg(sa, amine),
                                        QStringLiteral("prospection %1").arg(GuidToText(G(Tournee)))}));

    // A session without tour: "Prospection" does nothing; no row: nothing opens.
    f->Ouvertes.clear();
    Focaliser(f, "SC");
    f->btProspection()->Click();
    EXPECT_TRUE(f->Ouvertes.isEmpty());
    f->Situation()->SetItemIndex(4);
    f->SituationPropertiesEditValueChanged();
    f->Utilisateurs()->SetItemIndex(IndexDe(f->Utilisateurs(), QStringLiteral("Amine Bouzid")));
    f->UtilisateursPropertiesEditValueChanged();
    ASSERT_EQ(f->view()->DataController()->RecordCount(), 0);
    f->btModifier()->Click();
    f->btControler()->Click();
    f->btProspection()->Click();
    EXPECT_TRUE(f->Ouvertes.isEmpty());
}

TEST_F(ListeSessionsControle, NouveauListsTheFieldUsersAndRefusesWhileOneIsNotValidated) {
    TFrListeEssai *f = Ouvrir();
    QStringList menu;
    for (int i = 0; i < f->btNouveau()->ItemCount(); ++i)
        menu << f->btNouveau()->Item(i)->Caption();
    EXPECT_EQ(menu, (QStringList{"Amine Bouzid", "Nadia Ferhat", "Samir Haddad"}))
        << "no controller, no inactive user";

    {
        // Amine's SB (latest created, not validated) blocks a new session.
        TScriptedPrompts prompts({TPromptResult::OK});
        f->btNouveau()->Item(menu.indexOf(QStringLiteral("Amine Bouzid")))->Click();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
        EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("<< SB >>")))
            << prompts.Asked()[0].Text.toStdString();
        EXPECT_TRUE(f->Ouvertes.isEmpty());
    }
    {
        TScriptedPrompts prompts;
        f->btNouveau()->Item(menu.indexOf(QStringLiteral("Samir Haddad")))->Click();
        EXPECT_TRUE(prompts.Asked().isEmpty());
        EXPECT_EQ(f->Ouvertes,
                  (QStringList{
                      QStringLiteral("fiche %1 %2").arg(GuidToText(TGUID::Empty()), GuidToText(G(Samir)))}));
    }
}

TEST_F(ListeSessionsControle, OneWindowPerUserFilterAndTheFilterIsKept) {
    TListeSessionsControleInfoParams a, b, c;
    a.Utilisateur = G(Amine);
    b.Utilisateur = G(Amine);
    c.Utilisateur = G(Nadia);
    EXPECT_TRUE(a.Compare(b));
    EXPECT_FALSE(a.Compare(c));
    TBasekvSqlGridInfoParams autre;
    EXPECT_FALSE(a.Compare(autre));
    c.Situation = 3;
    a.assign(c);
    EXPECT_EQ(a.Utilisateur, G(Nadia));
    EXPECT_EQ(a.Situation, 3);

    // A window opened for a user selects it; an unknown one falls back to every user.
    TFrListeEssai *f = Ouvrir(G(Nadia));
    EXPECT_EQ(f->Utilisateurs()->ItemText(f->Utilisateurs()->ItemIndex()), QStringLiteral("Nadia Ferhat"));
    EXPECT_EQ(Colonne(f->view(), "NOCESSION"), (QStringList{"SC", "SD"}));
    delete window.data();
    f = Ouvrir(G("0190eeee-0000-7000-8001-0000000000ff"));
    EXPECT_EQ(f->Utilisateurs()->ItemIndex(), 0);
    EXPECT_TRUE(f->GetInfoParams()->Utilisateur.IsEmpty());
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 4);
}

TEST_F(ListeSessionsControle, AFailingLoadIsShownOnceAndStopsLaterLoads) {
    ExecAdmin(QStringLiteral("ALTER TABLE sessioncontrol RENAME COLUMN notecession TO notecession_x"));
    TScriptedPrompts prompts({TPromptResult::OK});
    TFrListeEssai *f = Ouvrir();
    ExecAdmin(QStringLiteral("ALTER TABLE sessioncontrol RENAME COLUMN notecession_x TO notecession"));
    EXPECT_TRUE(f->GetInfoParams()->flgError);
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_TRUE(prompts.Asked()[0].Text.endsWith(
        QStringLiteral("\r\nEffacer la sauvegarde des paramètres de la grille et recommencer")))
        << prompts.Asked()[0].Text.toStdString();
    f->Actualiser(TGUID::Empty());
    EXPECT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
}
