// The rules of the visit planner: the week arithmetic of the cycles, where a slot first falls
// and the days it is visited, then writing and removing visits on a real dossier: plans closed,
// deactivated or reused, slots overwritten, revived, dropped or moved, a failure half-way that
// leaves nothing written, a session without user refused, and the last slot closing its plan.

#include "partners/PlanifVisites.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "tests/partners/PlanifEssais.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QDate>
#include <gtest/gtest.h>

namespace {

const char *const U1 = "0190eeee-0000-7000-8000-000000000001";
const char *const U2 = "0190eeee-0000-7000-8000-000000000002";
const char *const T1 = "0190eeee-0000-7000-8001-000000000001";
const char *const T2 = "0190eeee-0000-7000-8001-000000000002";
const char *const P1 = "0190eeee-0000-7000-8002-000000000001";
const char *const J1 = "0190eeee-0000-7000-8003-000000000001"; // P1, week 1, Monday, T1
const char *const J2 = "0190eeee-0000-7000-8003-000000000002"; // P1, week 2, Sunday, T2
const char *const J3 = "0190eeee-0000-7000-8003-000000000003"; // P1, week 3, Tuesday, T1
const char *const J4 = "0190eeee-0000-7000-8003-000000000004"; // P1, week 1, Wednesday, removed

// P1: Ali's 4-week plan from 2025-01-01 (anchor Monday 2024-12-30), open-ended.
// A test's rule taken away and the plans emptied, by the dossier's owner, who alone writes the
// users; the plans are then written by the session's user, whom they record.
const char *const SqlAdmin =
    "SET client_min_messages = warning;"
    "DROP TRIGGER IF EXISTS refus_essai ON plan_visite_jour; DROP FUNCTION IF EXISTS refus_essai();"
    "DELETE FROM plan_visite_jour; DELETE FROM plan_visite; DELETE FROM listeprospecvente;"
    "DELETE FROM prospecvente;"
    "DELETE FROM utilisateurs WHERE id::text LIKE '0190eeee%';"
    "INSERT INTO utilisateurs (id, username, nom) VALUES"
    " ('0190eeee-0000-7000-8000-000000000001', 'ALI', 'Ali'),"
    " ('0190eeee-0000-7000-8000-000000000002', 'BADR', 'Badr');";
const char *const Sql =
    "INSERT INTO prospecvente (id, nom, observation) VALUES"
    " ('0190eeee-0000-7000-8001-000000000001', 'TOURNÉE A', 'MATIN'),"
    " ('0190eeee-0000-7000-8001-000000000002', 'TOURNÉE B', NULL);"
    "INSERT INTO plan_visite (id, utilisateur_id, nom, cycle_semaines, date_debut, date_ancrage) VALUES"
    " ('0190eeee-0000-7000-8002-000000000001', '0190eeee-0000-7000-8000-000000000001', 'Plan Ali', 4,"
    "  '2025-01-01', '2024-12-30');"
    "INSERT INTO plan_visite_jour (id, plan_visite_id, semaine_cycle, jour_semaine, codeprospec_id, "
    "datecreation,"
    " datesuppression) VALUES"
    " ('0190eeee-0000-7000-8003-000000000001', '0190eeee-0000-7000-8002-000000000001', 1, 1,"
    "  '0190eeee-0000-7000-8001-000000000001', '2025-01-01 08:00', NULL),"
    " ('0190eeee-0000-7000-8003-000000000002', '0190eeee-0000-7000-8002-000000000001', 2, 7,"
    "  '0190eeee-0000-7000-8001-000000000002', '2025-01-01 08:00', NULL),"
    " ('0190eeee-0000-7000-8003-000000000003', '0190eeee-0000-7000-8002-000000000001', 3, 2,"
    "  '0190eeee-0000-7000-8001-000000000001', '2025-01-01 08:00', NULL),"
    " ('0190eeee-0000-7000-8003-000000000004', '0190eeee-0000-7000-8002-000000000001', 1, 3,"
    "  '0190eeee-0000-7000-8001-000000000002', '2025-01-01 08:00', '2025-01-05 10:00');";

TCreneauVisite Creneau(int ACycle, int ASemaine, int AJour, TDateTime ADebut) {
    TCreneauVisite c;
    c.Cycle = ACycle;
    c.Semaine = ASemaine;
    c.Jour = AJour;
    c.Debut = ADebut;
    c.Ancrage = PlanVisite::DebutSemaine(ADebut);
    return c;
}

} // namespace

TEST(PlanifDates, SemainesEtCycles) {
    struct Cas {
        TDateTime Date;
        int Iso;
        const char *Lundi;
    };
    for (const Cas &c : {Cas{D(2025, 1, 13), 1, "2025-01-13"}, Cas{D(2025, 1, 15) + 0.75, 3, "2025-01-13"},
                         Cas{D(2025, 1, 19), 7, "2025-01-13"}, Cas{D(2025, 1, 18), 6, "2025-01-13"},
                         Cas{D(2024, 12, 31), 2, "2024-12-30"}, Cas{D(2025, 3, 2), 7, "2025-02-24"}}) {
        SCOPED_TRACE(Texte(c.Date).toStdString());
        EXPECT_EQ(PlanVisite::JourIso(c.Date), c.Iso);
        EXPECT_EQ(Texte(PlanVisite::DebutSemaine(c.Date)), QLatin1String(c.Lundi));
    }
    struct CasCycle {
        TDateTime Reference, Ancrage;
        int Cycle, Semaine;
    };
    for (const CasCycle &c : {
             CasCycle{D(2025, 1, 22), D(2025, 1, 13), 2, 2}, // the dialog's proposal
             CasCycle{D(2025, 1, 22), D(2025, 1, 13), 4, 2},
             CasCycle{D(2025, 1, 22), D(2025, 1, 13), 1, 1},
             CasCycle{D(2025, 1, 22), D(2025, 1, 27), 2, 1}, // before the anchor
             CasCycle{D(2025, 1, 13), D(2025, 1, 13), 4, 1},
             CasCycle{D(2025, 2, 10), D(2025, 1, 13), 4, 1}, // a whole cycle later
             CasCycle{D(2025, 2, 9) + 0.9, D(2025, 1, 13), 4, 4},
             CasCycle{D(2025, 1, 22), D(2025, 1, 13), 0, 1},
         }) {
        EXPECT_EQ(PlanVisite::SemaineDansCycle(c.Reference, c.Ancrage, c.Cycle), c.Semaine)
            << Texte(c.Reference).toStdString() << " cycle " << c.Cycle;
    }
    EXPECT_EQ(Texte(PlanVisite::AjouterMois(D(2025, 1, 31), 3)), QStringLiteral("2025-04-30"));
    EXPECT_EQ(Texte(PlanVisite::AjouterMois(D(2025, 11, 15), 3)), QStringLiteral("2026-02-15"));
}

TEST(PlanifDates, PremiereOccurrenceEtLegende) {
    TDateTime premiere = 0;
    // A 2-week plan from Wednesday 2025-01-15, anchored on Monday 2025-01-13.
    const TCreneauVisite s2lundi = Creneau(2, 2, 1, D(2025, 1, 15));
    EXPECT_EQ(Texte(s2lundi.Ancrage), QStringLiteral("2025-01-13"));
    ASSERT_TRUE(PlanVisite::PremiereOccurrence(s2lundi, premiere));
    EXPECT_EQ(Texte(premiere), QStringLiteral("2025-01-20"));
    ASSERT_TRUE(PlanVisite::PremiereOccurrence(Creneau(2, 1, 1, D(2025, 1, 15)), premiere));
    EXPECT_EQ(Texte(premiere), QStringLiteral("2025-01-27"));
    // The start's own weekday is its first occurrence; Sunday (7) falls on the Sunday.
    ASSERT_TRUE(PlanVisite::PremiereOccurrence(Creneau(1, 1, 3, D(2025, 1, 15)), premiere));
    EXPECT_EQ(Texte(premiere), QStringLiteral("2025-01-15"));
    ASSERT_TRUE(PlanVisite::PremiereOccurrence(Creneau(1, 1, 7, D(2025, 1, 15)), premiere));
    EXPECT_EQ(Texte(premiere), QStringLiteral("2025-01-19"));
    // Values out of range read as week 1, Monday, 1-week cycle.
    ASSERT_TRUE(PlanVisite::PremiereOccurrence(Creneau(0, 9, 0, D(2025, 1, 13)), premiere));
    EXPECT_EQ(Texte(premiere), QStringLiteral("2025-01-13"));

    EXPECT_EQ(PlanVisite::Legende(QStringLiteral("TOURNÉE A"), 2, 2), QStringLiteral("TOURNÉE A (S2/2)"));
    EXPECT_EQ(PlanVisite::Legende(QStringLiteral("TOURNÉE A"), 1, 1), QStringLiteral("TOURNÉE A"));

    // An end before the first occurrence gives nothing; an end on it gives that day alone.
    TCreneauVisite court = Creneau(2, 1, 1, D(2025, 1, 15));
    court.HasFin = true;
    court.Fin = D(2025, 1, 26);
    EXPECT_FALSE(PlanVisite::PremiereOccurrence(court, premiere));
    EXPECT_TRUE(PlanVisite::Occurrences(court, D(2025, 1, 1), D(2025, 12, 31)).empty());
    court.Fin = D(2025, 1, 27);
    EXPECT_EQ(PlanVisite::Occurrences(court, D(2025, 1, 1), D(2025, 12, 31)).size(), 1u);

    // The days of a range: every second Monday from the first, the range's ends included.
    QStringList jours;
    for (TDateTime d : PlanVisite::Occurrences(s2lundi, D(2025, 2, 3), D(2025, 3, 3))) {
        jours << Texte(d);
    }
    EXPECT_EQ(jours.join(QLatin1Char(' ')), QStringLiteral("2025-02-03 2025-02-17 2025-03-03"));
    EXPECT_TRUE(PlanVisite::Occurrences(s2lundi, D(2024, 1, 1), D(2025, 1, 19)).empty());
}

class PlanifVisites : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ExecAdmin(QString::fromUtf8(SqlAdmin));
        db->ExecuteDirect(QString::fromUtf8(Sql));
    }

    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(db.get(), ASql);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune>") : q->AsString(0);
    }
    // The user's plans as "name:start..end:cycle:active", by start.
    QString Plans(const char *AUser) {
        return Valeur(
            QStringLiteral(
                "SELECT string_agg(nom || ':' || date_debut || '..' || coalesce(date_fin::text, '') "
                "|| ':' || cycle_semaines || ':' || actif, ' ' ORDER BY date_debut) FROM plan_visite "
                "WHERE utilisateur_id = '%1' AND datesuppression IS NULL")
                .arg(QLatin1String(AUser)));
    }
    // The live slots of a plan as "week/day=tour", in order.
    QString Creneaux(const TGUID &APlan) {
        return Valeur(
            QStringLiteral("SELECT coalesce(string_agg(j.semaine_cycle || '/' || j.jour_semaine || '=' "
                           "|| p.nom, ' ' ORDER BY j.semaine_cycle, j.jour_semaine), '') FROM "
                           "plan_visite_jour j JOIN prospecvente p ON p.id = j.codeprospec_id WHERE "
                           "j.plan_visite_id = '%1' AND j.datesuppression IS NULL")
                .arg(GuidToText(APlan)));
    }
    static TVisiteDialogData Nouvelle(const char *AUser, const char *ATour, TDateTime ADebut, int ASemaine,
                                      int AJour, int ACycle = 1) {
        TVisiteDialogData d;
        d.UtilisateurId = G(AUser);
        d.CodeProspecId = G(ATour);
        d.PlanNom = QStringLiteral("Nouveau");
        d.CycleSemaines = ACycle;
        d.SemaineCycle = ASemaine;
        d.JourSemaine = AJour;
        d.DateDebut = ADebut;
        d.ReferenceDate = ADebut;
        return d;
    }
};

TEST_F(PlanifVisites, UnPlanParJour) {
    // A later start closes the running plan the day before.
    TVisiteDialogData d = Nouvelle(U1, T1, D(2025, 3, 1), 1, 6);
    ASSERT_TRUE(PlanVisite::EnregistrerVisite(*db, d));
    EXPECT_EQ(Plans(U1),
              QStringLiteral("Plan Ali:2025-01-01..2025-02-28:4:true Nouveau:2025-03-01..:1:true"));
    EXPECT_EQ(Creneaux(d.PlanVisiteId), QStringLiteral("1/6=TOURNÉE A"));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT date_ancrage::text FROM plan_visite WHERE id = '%1'")
                         .arg(GuidToText(d.PlanVisiteId))),
              QStringLiteral("2025-02-24"));
    EXPECT_EQ(Valeur(QStringLiteral(
                         "SELECT (iduser_id = get_current_user_id())::text FROM plan_visite WHERE id = '%1'")
                         .arg(GuidToText(d.PlanVisiteId))),
              QStringLiteral("true"));

    // An earlier start with an end before the others' starts leaves them alone; one that meets
    // them deactivates those starting within it.
    TVisiteDialogData avant = Nouvelle(U1, T2, D(2024, 11, 1), 1, 2);
    avant.HasDateFin = true;
    avant.DateFin = D(2024, 11, 30);
    ASSERT_TRUE(PlanVisite::EnregistrerVisite(*db, avant));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM plan_visite WHERE actif")), QStringLiteral("3"));
    TVisiteDialogData tot = Nouvelle(U1, T2, D(2024, 12, 1), 1, 2);
    ASSERT_TRUE(PlanVisite::EnregistrerVisite(*db, tot));
    EXPECT_EQ(Plans(U1), QStringLiteral("Nouveau:2024-11-01..2024-11-30:1:true Nouveau:2024-12-01..:1:true "
                                        "Plan Ali:2025-01-01..2025-02-28:4:false "
                                        "Nouveau:2025-03-01..:1:false"));
    // Badr's plans are never touched by Ali's.
    EXPECT_EQ(Plans(U2), QString());
}

TEST_F(PlanifVisites, MemeDebutEtCreneaux) {
    // The same start reuses the plan: name and cycle rewritten, a live slot overwritten in place.
    TVisiteDialogData d = Nouvelle(U1, T2, D(2025, 1, 1), 1, 1, 4);
    ASSERT_TRUE(PlanVisite::EnregistrerVisite(*db, d));
    EXPECT_EQ(d.PlanVisiteId, G(P1));
    EXPECT_EQ(d.PlanVisiteJourId, G(J1));
    EXPECT_EQ(Plans(U1), QStringLiteral("Nouveau:2025-01-01..:4:true"));
    EXPECT_EQ(Creneaux(G(P1)), QStringLiteral("1/1=TOURNÉE B 2/7=TOURNÉE B 3/2=TOURNÉE A"));

    // A removed slot is revived rather than inserted again.
    TVisiteDialogData r = Nouvelle(U1, T1, D(2025, 1, 1), 1, 3, 4);
    ASSERT_TRUE(PlanVisite::EnregistrerVisite(*db, r));
    EXPECT_EQ(r.PlanVisiteJourId, G(J4));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM plan_visite_jour")), QStringLiteral("4"));

    // A cycle shortened to 2 weeks drops the slots of weeks 3 and 4.
    TVisiteDialogData c = Nouvelle(U1, T1, D(2025, 1, 1), 2, 4, 2);
    ASSERT_TRUE(PlanVisite::EnregistrerVisite(*db, c));
    EXPECT_EQ(Creneaux(G(P1)), QStringLiteral("1/1=TOURNÉE B 1/3=TOURNÉE A 2/4=TOURNÉE A 2/7=TOURNÉE B"));
    EXPECT_EQ(Valeur(QStringLiteral(
                         "SELECT (datesuppression IS NOT NULL)::text FROM plan_visite_jour WHERE id = '%1'")
                         .arg(QLatin1String(J3))),
              QStringLiteral("true"));
}

TEST_F(PlanifVisites, CreneauModifie) {
    TVisiteDialogData e = Nouvelle(U1, T1, D(2025, 1, 1), 1, 1, 4);
    e.IsEdit = true;
    e.PlanVisiteId = G(P1);
    e.PlanVisiteJourId = G(J1);
    e.PlanNom = QStringLiteral("Plan Ali");
    // The edited row itself moves to Thursday of week 3.
    e.SemaineCycle = 3;
    e.JourSemaine = 4;
    ASSERT_TRUE(PlanVisite::EnregistrerVisite(*db, e));
    EXPECT_EQ(e.PlanVisiteJourId, G(J1));
    EXPECT_EQ(Creneaux(G(P1)), QStringLiteral("2/7=TOURNÉE B 3/2=TOURNÉE A 3/4=TOURNÉE A"));
    // Moved onto a slot that has a live row: that row takes the visit, the edited one goes.
    e.SemaineCycle = 2;
    e.JourSemaine = 7;
    ASSERT_TRUE(PlanVisite::EnregistrerVisite(*db, e));
    EXPECT_EQ(e.PlanVisiteJourId, G(J2));
    EXPECT_EQ(Creneaux(G(P1)), QStringLiteral("2/7=TOURNÉE A 3/2=TOURNÉE A"));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM plan_visite_jour WHERE datesuppression IS NULL")),
              QStringLiteral("2"));
}

TEST_F(PlanifVisites, EchecSansEcriture) {
    // The slot is refused after the plans were closed and written: all of it is rolled back.
    ExecAdmin(QStringLiteral(
        "CREATE FUNCTION refus_essai() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION "
        "'refus d''essai'; END $$; CREATE TRIGGER refus_essai BEFORE INSERT ON plan_visite_jour FOR EACH ROW "
        "EXECUTE FUNCTION refus_essai();"));
    const QString avant = Plans(U1);
    TVisiteDialogData d = Nouvelle(U1, T1, D(2025, 3, 1), 1, 6);
    EXPECT_ANY_THROW(PlanVisite::EnregistrerVisite(*db, d));
    EXPECT_EQ(Plans(U1), avant);
    EXPECT_TRUE(d.PlanVisiteId.IsEmpty());
    EXPECT_EQ(db->TransactionLevel(), 0);

    // Without a user behind the session (its row deactivated) nothing is charged to anybody:
    // refused.
    ExecAdmin(QStringLiteral("DROP TRIGGER refus_essai ON plan_visite_jour;"
                             "UPDATE utilisateurs SET actif = false WHERE username = '%1';")
                  .arg(VelmorTest::TestUserRole()));
    EXPECT_ANY_THROW(PlanVisite::EnregistrerVisite(*db, d));
    EXPECT_EQ(Plans(U1), avant);
    VelmorTest::EnsureTestUser(DbName());
}

TEST_F(PlanifVisites, SuppressionEtLecture) {
    TVisiteDialogData d = Nouvelle(U2, T1, D(2025, 1, 15), 2, 7, 2);
    ASSERT_TRUE(PlanVisite::EnregistrerVisite(*db, d));
    // The rows the planner shows: live slots of active plans with live tours; Sunday stays 7.
    std::vector<TCreneauVisite> lus = PlanVisite::LireCreneaux(*db);
    ASSERT_EQ(lus.size(), 4u);
    // Texts read once per plan and per tour: each slot still carries its own plan's and tour's.
    QStringList textes;
    for (const TCreneauVisite &c : lus) {
        textes << c.PlanNom + QLatin1Char('/') + c.ProspecNom + QLatin1Char('/') + c.ProspecObs;
    }
    EXPECT_EQ(textes.join(QStringLiteral(" | ")),
              QStringLiteral("Plan Ali/TOURNÉE A/MATIN | Plan Ali/TOURNÉE B/ | Plan Ali/TOURNÉE A/MATIN | "
                             "Nouveau/TOURNÉE A/MATIN"));
    const TCreneauVisite &b = lus.back();
    EXPECT_EQ(b.UtilisateurId, G(U2));
    EXPECT_EQ(b.Jour, 7);
    EXPECT_EQ(b.Semaine, 2);
    EXPECT_EQ(b.ProspecNom, QStringLiteral("TOURNÉE A"));
    EXPECT_EQ(b.ProspecObs, QStringLiteral("MATIN"));
    EXPECT_FALSE(b.HasFin);
    TDateTime premiere = 0;
    ASSERT_TRUE(PlanVisite::PremiereOccurrence(b, premiere));
    EXPECT_EQ(Texte(premiere), QStringLiteral("2025-01-26"));
    EXPECT_EQ(PlanVisite::JourIso(premiere), 7);

    // Without slot id nothing happens; removing one slot keeps the plan, the last closes it.
    EXPECT_FALSE(PlanVisite::SupprimerVisite(*db, TGUID::Empty(), G(P1)));
    ASSERT_TRUE(PlanVisite::SupprimerVisite(*db, G(J1), G(P1)));
    ASSERT_TRUE(PlanVisite::SupprimerVisite(*db, G(J2), G(P1)));
    EXPECT_EQ(Plans(U1), QStringLiteral("Plan Ali:2025-01-01..:4:true"));
    ASSERT_TRUE(PlanVisite::SupprimerVisite(*db, G(J3), G(P1)));
    EXPECT_EQ(Valeur(QStringLiteral(
                         "SELECT actif::text || ':' || (datesuppression IS NOT NULL)::text FROM plan_visite "
                         "WHERE id = '%1'")
                         .arg(QLatin1String(P1))),
              QStringLiteral("false:true"));
    EXPECT_EQ(PlanVisite::LireCreneaux(*db).size(), 1u);
    // A removed tour takes its slots off the planner.
    db->ExecuteDirect(QStringLiteral("UPDATE prospecvente SET datesuppression = now()"));
    EXPECT_TRUE(PlanVisite::LireCreneaux(*db).empty());
}
