// The visit planner and its dialog over a real dossier, offscreen: the schedule built from the
// plans (one column per user, Sunday visits on Sundays), visits dragged to another day or user,
// deletion with its confirmation, the group's rights on clients, and the dialog's proposals
// (plan of the reference day, weeks of the cycle, end date) and refusals.

#include "partners/PlanifProspectVente.h"

#include "data/KvGroupRights.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "platform/editors/Editors.h"
#include "platform/prompts/Prompts.h"
#include "platform/scheduler/Scheduler.h"
#include "tests/partners/PlanifEssais.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"
#include "tests/support/PgFixtureSql.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

#include <memory>

namespace {

const char *const Ali = "0190ffff-0000-7000-8000-000000000001";
const char *const Badr = "0190ffff-0000-7000-8000-000000000002";
const char *const T1 = "0190ffff-0000-7000-8001-000000000001";
const char *const P1 = "0190ffff-0000-7000-8002-000000000001";
const char *const P2 = "0190ffff-0000-7000-8002-000000000002";
const char *const J1 = "0190ffff-0000-7000-8003-000000000001";

// Ali: weekly plan from Sunday 2025-01-05, TOURNÉE A on Sundays. Badr: 2-week plan from Monday
// 2025-01-13, TOURNÉE B on Monday of week 2.
const char *const Sql =
    "SET client_min_messages = warning;"
    "DELETE FROM plan_visite_jour; DELETE FROM plan_visite; DELETE FROM listeprospecvente;"
    "DELETE FROM prospecvente;"
    "DELETE FROM utilisateurs WHERE username = current_user OR id::text LIKE '0190ffff%' OR username IN "
    "('YACINE', 'SAMIRA');"
    "INSERT INTO utilisateurs (username, nom) VALUES (current_user, 'Testeur');"
    "INSERT INTO utilisateurs (id, username, nom) VALUES"
    " ('0190ffff-0000-7000-8000-000000000001', 'ALI', 'Ali'),"
    " ('0190ffff-0000-7000-8000-000000000002', 'BADR', '');"
    "INSERT INTO prospecvente (id, nom, observation) VALUES"
    " ('0190ffff-0000-7000-8001-000000000001', 'TOURNÉE A', 'MATIN'),"
    " ('0190ffff-0000-7000-8001-000000000002', 'TOURNÉE B', NULL);"
    "INSERT INTO plan_visite (id, utilisateur_id, nom, cycle_semaines, date_debut, date_fin, date_ancrage) "
    "VALUES"
    " ('0190ffff-0000-7000-8002-000000000001', '0190ffff-0000-7000-8000-000000000001', 'Plan Ali', 1,"
    "  '2025-01-05', NULL, '2024-12-30'),"
    " ('0190ffff-0000-7000-8002-000000000002', '0190ffff-0000-7000-8000-000000000002', 'Plan Badr', 2,"
    "  '2025-01-13', '2025-06-30', '2025-01-13');"
    "INSERT INTO plan_visite_jour (id, plan_visite_id, semaine_cycle, jour_semaine, codeprospec_id) VALUES"
    " ('0190ffff-0000-7000-8003-000000000001', '0190ffff-0000-7000-8002-000000000001', 1, 7,"
    "  '0190ffff-0000-7000-8001-000000000001'),"
    " ('0190ffff-0000-7000-8003-000000000002', '0190ffff-0000-7000-8002-000000000002', 2, 1,"
    "  '0190ffff-0000-7000-8001-000000000002');";

// The planner with the dialog scripted: each call records the data it was given and answers the
// next prepared data (none: cancelled).
class TFrPlanifEssai : public TFrPlanifProspecVente {
public:
    using TFrPlanifProspecVente::TFrPlanifProspecVente;
    QList<TVisiteDialogData> Recus;
    QList<TVisiteDialogData> Reponses;

protected:
    bool EditerVisite(TVisiteDialogData &AData) override {
        Recus << AData;
        if (Reponses.isEmpty()) {
            return false;
        }
        AData = Reponses.takeFirst();
        return true;
    }
};

class TFoPlanifEssai : public TFoPlanifprospectVente {
public:
    using TFoPlanifprospectVente::TFoPlanifprospectVente;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrPlanifEssai>();
    }
};

} // namespace

class PlanifProspectVente : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        VelmorTest::ExecFixture(*db, QString::fromUtf8(Sql));
        SessionRights::SetNoSession();
    }
    void TearDown() override {
        delete window.data();
        QCoreApplication::processEvents();
        SessionRights::SetNoSession();
        PgDossierTest::TearDown();
    }

    TFrPlanifEssai *Ouvrir() {
        TPlainifProspecVenteInfoParams p;
        window = TFoBase::Create<TFoPlanifEssai>(nullptr, &p, false,
                                                 InfoParamsClassOf<TPlainifProspecVenteInfoParams>());
        window->resize(1400, 700);
        window->show();
        auto *f = static_cast<TFrPlanifEssai *>(window->GetFrame());
        f->planificateur()->GoToDate(D(2025, 1, 19));
        return f;
    }
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(db.get(), ASql);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune>") : q->AsString(0);
    }
    // The shown occurrences as "day resource-name caption".
    static QString Visites(TFrPlanifProspecVente *f) {
        TScheduler *s = f->planificateur();
        QStringList r;
        for (const TSchedulerOccurrence &o : s->Occurrences()) {
            QString nom;
            for (int i = 0; i < s->ResourceCount(); ++i) {
                if (s->Resource(i).Id == o.ResourceId) {
                    nom = s->Resource(i).Name;
                }
            }
            r << Texte(o.Start) + QLatin1Char(' ') + nom + QLatin1Char(' ') + o.Pattern->Caption;
        }
        r.sort();
        return r.join(QStringLiteral(" | "));
    }
    static int Index(TFrPlanifProspecVente *f, TDateTime AJour) {
        const auto &occ = f->planificateur()->Occurrences();
        for (int i = 0; i < int(occ.size()); ++i) {
            if (occ[size_t(i)].Start == AJour) {
                return i;
            }
        }
        return -1;
    }
    static QString Ressource(const char *AUser) { return GUIDToString(G(AUser)); }
    // Drags the occurrence of a day onto another day of a user's column.
    static bool Glisser(TFrPlanifProspecVente *f, TDateTime ADe, TDateTime AVers, const char *AUser) {
        TScheduler *s = f->planificateur();
        const int i = Index(f, ADe);
        if (i < 0) {
            return false;
        }
        const QRect de = s->OccurrenceRect(i);
        const QRect vers = s->DayRect(AVers, Ressource(AUser));
        QTest::mousePress(s, Qt::LeftButton, {}, de.center());
        return s->DragTo(de.center(), vers.center());
    }
    void Droits(int AAttrib) {
        auto groupe = std::make_shared<FakeGroup>();
        TAccessCompe a = FullAccessCompe();
        a.Attrib = AAttrib;
        groupe->entries[GuidToText(TGUID::Empty())] = a;
        SessionRights::SetGroup(groupe);
    }

    TErreursEnregistrees erreurs;
    QPointer<TFoPlanifprospectVente> window;
};

TEST_F(PlanifProspectVente, PlanningConstruit) {
    TFrPlanifEssai *f = Ouvrir();
    TScheduler *s = f->planificateur();
    ASSERT_EQ(s->ResourceCount(), 3);
    EXPECT_EQ(s->Resource(0).Name, QStringLiteral("Ali"));
    EXPECT_EQ(s->Resource(1).Name, QStringLiteral("BADR")); // no name: the user name
    EXPECT_EQ(s->Resource(1).Id, Ressource(Badr));
    EXPECT_EQ(s->Resource(0).WorkDays, (QSet<int>{sdSunday, sdMonday, sdTuesday, sdWednesday, sdThursday}));
    EXPECT_EQ(s->View(), TSchedulerView::Week);
    EXPECT_EQ(s->GroupBy(), TSchedulerGroupBy::Resource);
    // The week of Sunday 2025-01-19: Ali's Sunday, Badr's Monday of week 2 with its caption.
    EXPECT_EQ(Visites(f), QStringLiteral("2025-01-19 Ali TOURNÉE A | 2025-01-20 BADR TOURNÉE B (S2/2)"));
    const TSchedulerOccurrence o = s->Occurrences().at(size_t(Index(f, D(2025, 1, 20))));
    EXPECT_EQ(o.Pattern->LabelColor, TFrPlanifProspecVente::CouleurSemaine(2));
    EXPECT_EQ(o.Pattern->Location, QStringLiteral("Plan Badr"));
    EXPECT_EQ(o.Pattern->Recurrence.Day, sdMonday);
    EXPECT_EQ(o.Pattern->Recurrence.Periodicity, 2);
    EXPECT_EQ(o.Pattern->Recurrence.OccurrenceCount, 0);
    EXPECT_EQ(Texte(o.Pattern->Recurrence.Finish), QStringLiteral("2025-06-30"));
    // Week 2 comes back every second week; Sunday plans stay on Sundays.
    s->GoForward();
    EXPECT_EQ(Visites(f), QStringLiteral("2025-01-26 Ali TOURNÉE A"));
    s->SetView(TSchedulerView::Month);
    EXPECT_EQ(Index(f, D(2025, 2, 3)) >= 0, true);
    EXPECT_EQ(PlanVisite::JourIso(s->Occurrences().front().Start), 7);

    // Reading an occurrence back gives the slot and the day that was clicked.
    s->SetView(TSchedulerView::Week);
    s->GoToDate(D(2025, 1, 19));
    TVisiteDialogData d;
    const TSchedulerOccurrence a = s->Occurrences().at(size_t(Index(f, D(2025, 1, 19))));
    ASSERT_TRUE(f->LireVisite(&a, d));
    EXPECT_TRUE(d.IsEdit);
    EXPECT_EQ(d.PlanVisiteJourId, G(J1));
    EXPECT_EQ(d.UtilisateurId, G(Ali));
    EXPECT_EQ(d.CodeProspecId, G(T1));
    EXPECT_EQ(d.JourSemaine, 7);
    EXPECT_EQ(Texte(d.DateDebut), QStringLiteral("2025-01-05"));
    EXPECT_FALSE(d.HasDateFin);
    EXPECT_EQ(Texte(d.ReferenceDate), QStringLiteral("2025-01-19"));
    EXPECT_FALSE(f->LireVisite(nullptr, d));
}

TEST_F(PlanifProspectVente, GlisserDeposer) {
    TFrPlanifEssai *f = Ouvrir();
    // Sunday to Tuesday: the slot's weekday becomes 2 for every week.
    ASSERT_TRUE(Glisser(f, D(2025, 1, 19), D(2025, 1, 21), Ali));
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT semaine_cycle || '/' || jour_semaine FROM plan_visite_jour WHERE id = "
                              "'%1'")
                   .arg(QLatin1String(J1))),
        QStringLiteral("1/2"));
    EXPECT_EQ(Visites(f), QStringLiteral("2025-01-20 BADR TOURNÉE B (S2/2) | 2025-01-21 Ali TOURNÉE A"));
    EXPECT_TRUE(f->Recus.isEmpty()); // no dialog

    // Onto Badr's column: a plan of Badr with Ali's plan's name, cycle and start takes the slot,
    // and Badr's plan starting later stops counting.
    ASSERT_TRUE(Glisser(f, D(2025, 1, 21), D(2025, 1, 21), Badr));
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT p.nom || ':' || p.date_debut || ':' || p.cycle_semaines FROM "
                              "plan_visite_jour j JOIN plan_visite p ON p.id = j.plan_visite_id WHERE j.id = "
                              "'%1' AND p.utilisateur_id = '%2'")
                   .arg(QLatin1String(J1), QLatin1String(Badr))),
        QStringLiteral("Plan Ali:2025-01-05:1"));
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT actif::text FROM plan_visite WHERE id = '%1'").arg(QLatin1String(P2))),
        QStringLiteral("false"));
    EXPECT_EQ(Visites(f), QStringLiteral("2025-01-21 BADR TOURNÉE A"));
}

TEST_F(PlanifProspectVente, SuppressionEtNouvelleVisite) {
    TFrPlanifEssai *f = Ouvrir();
    TScheduler *s = f->planificateur();
    {
        TScriptedPrompts r;
        f->btSupprimerVisiteClick();
        ASSERT_EQ(r.Asked().size(), 1);
        EXPECT_EQ(r.Asked().at(0).Text, QStringLiteral("Veuillez sélectionner une visite à supprimer."));
    }
    ASSERT_TRUE(
        s->SelectOccurrence(s->Occurrences().at(size_t(Index(f, D(2025, 1, 19)))).Pattern, D(2025, 1, 19)));
    {
        TScriptedPrompts r({TPromptResult::No});
        f->btSupprimerVisiteClick();
        EXPECT_EQ(
            Valeur(QStringLiteral("SELECT count(*) FROM plan_visite_jour WHERE datesuppression IS NULL")),
            QStringLiteral("2"));
    }
    {
        TScriptedPrompts r({TPromptResult::Yes});
        f->btSupprimerVisiteClick();
        ASSERT_EQ(r.Asked().size(), 1);
        EXPECT_EQ(r.Asked().at(0).Text,
                  QStringLiteral("Confirmez-vous la suppression de cette visite planifiée ?"));
    }
    // The plan lost its last slot: closed.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT actif::text FROM plan_visite WHERE id = '%1'").arg(QLatin1String(P1))),
        QStringLiteral("false"));
    EXPECT_EQ(Visites(f), QStringLiteral("2025-01-20 BADR TOURNÉE B (S2/2)"));

    // A new visit from the selected day and user; the dialog's answer is written and shown.
    s->SelectDay(D(2025, 1, 22), Ressource(Ali));
    TVisiteDialogData rep;
    rep.UtilisateurId = G(Ali);
    rep.CodeProspecId = G(T1);
    rep.PlanNom = QStringLiteral("Plan Ali 2");
    rep.DateDebut = D(2025, 1, 22);
    rep.JourSemaine = 3;
    f->Reponses << rep;
    f->dxSchedulerNewEventExecute();
    ASSERT_EQ(f->Recus.size(), 1);
    EXPECT_FALSE(f->Recus[0].IsEdit);
    EXPECT_EQ(f->Recus[0].UtilisateurId, G(Ali));
    EXPECT_EQ(Texte(f->Recus[0].ReferenceDate), QStringLiteral("2025-01-22"));
    EXPECT_EQ(f->Recus[0].JourSemaine, 3);
    EXPECT_EQ(f->Recus[0].CycleSemaines, 1);
    EXPECT_EQ(Visites(f), QStringLiteral("2025-01-20 BADR TOURNÉE B (S2/2) | 2025-01-22 Ali TOURNÉE A"));
    // Cancelled: nothing written.
    f->dxSchedulerNewEventExecute();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM plan_visite")), QStringLiteral("3"));
}

TEST_F(PlanifProspectVente, DroitsSurLesClients) {
    struct Cas {
        int Attrib;
        bool Ajout, Deplacement, Suppression;
    };
    for (const Cas &c : {Cas{7, true, true, true}, Cas{1, true, false, false}, Cas{2, false, true, false},
                         Cas{4, false, false, true}, Cas{8 | 7, false, false, false}}) {
        SCOPED_TRACE(c.Attrib);
        VelmorTest::ExecFixture(*db, QString::fromUtf8(Sql));
        Droits(c.Attrib);
        TFrPlanifEssai *f = Ouvrir();
        TScriptedPrompts r({TPromptResult::Yes, TPromptResult::Yes, TPromptResult::Yes});
        // Adding: the dialog opens only with the right (cancelled here).
        f->dxSchedulerNewEventExecute();
        EXPECT_EQ(f->Recus.size(), c.Ajout ? 1 : 0);
        // Moving.
        Glisser(f, D(2025, 1, 19), D(2025, 1, 21), Ali);
        EXPECT_EQ(Valeur(QStringLiteral("SELECT jour_semaine::text FROM plan_visite_jour WHERE id = '%1'")
                             .arg(QLatin1String(J1))),
                  c.Deplacement ? QStringLiteral("2") : QStringLiteral("7"));
        // Deleting the selected visit.
        TScheduler *s = f->planificateur();
        const TSchedulerOccurrence o = s->Occurrences().at(0);
        s->SelectOccurrence(o.Pattern, o.Start);
        f->btSupprimerVisiteClick();
        EXPECT_EQ(
            Valeur(QStringLiteral("SELECT count(*) FROM plan_visite_jour WHERE datesuppression IS NULL")),
            c.Suppression ? QStringLiteral("1") : QStringLiteral("2"));
        delete window.data();
    }
}

class VisiteDialogue : public PlanifProspectVente {
protected:
    std::unique_ptr<TVisiteModalDialog> Dialogue(const TVisiteDialogData &AData) {
        return std::unique_ptr<TVisiteModalDialog>(TVisiteModalDialog::CreateDialog(nullptr, AData));
    }
    static TVisiteDialogData Nouvelle(const char *AUser, TDateTime AReference) {
        TVisiteDialogData d;
        d.UtilisateurId = G(AUser);
        d.ReferenceDate = d.DateDebut = AReference;
        d.JourSemaine = PlanVisite::JourIso(AReference);
        return d;
    }
};

TEST_F(VisiteDialogue, PropositionsDuPlan) {
    // Badr's 2-week plan covers Wednesday 2025-01-22: its values, and week 2 of 2.
    auto d = Dialogue(Nouvelle(Badr, D(2025, 1, 22)));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Planifier une visite de prospection"));
    EXPECT_EQ(d->cbUtilisateur()->currentText(), QStringLiteral("BADR"));
    EXPECT_EQ(d->edNomPlan()->text(), QStringLiteral("Plan Badr"));
    EXPECT_EQ(d->CycleChoisi(), 2);
    EXPECT_EQ(Texte(d->dtDebut()->Date()), QStringLiteral("2025-01-13"));
    EXPECT_TRUE(d->chkDateFin()->isChecked());
    EXPECT_TRUE(d->dtFin()->isEnabled());
    EXPECT_EQ(Texte(d->dtFin()->Date()), QStringLiteral("2025-06-30"));
    EXPECT_EQ(d->cbSemaineCycle()->currentText(), QStringLiteral("Semaine 2 / 2"));
    EXPECT_EQ(d->cbJourSemaine()->currentText(), QStringLiteral("3 - Mercredi"));
    EXPECT_EQ(d->cbProspect()->currentText(), QStringLiteral("TOURNÉE A")); // the first tour
    // Four weeks: still week 2; a start after the reference: week 1.
    d->cbCycle()->setCurrentIndex(2);
    EXPECT_EQ(d->cbSemaineCycle()->count(), 4);
    EXPECT_EQ(d->cbSemaineCycle()->currentText(), QStringLiteral("Semaine 2 / 4"));
    d->dtDebut()->SetDate(D(2025, 1, 27));
    EXPECT_EQ(d->cbSemaineCycle()->currentIndex(), 0);

    // A user without a plan on that day: "Plan " and the user's name, unless a name was typed.
    const int testeur = d->cbUtilisateur()->findText(QStringLiteral("Testeur"));
    d->cbUtilisateur()->setCurrentIndex(testeur);
    EXPECT_EQ(d->edNomPlan()->text(), QStringLiteral("Plan Testeur"));
    d->edNomPlan()->end(false);
    QTest::keyClicks(d->edNomPlan(), QStringLiteral(" X"));
    EXPECT_EQ(d->edNomPlan()->text(), QStringLiteral("Plan Testeur X"));
    // Badr's plan gives its name again; back to Testeur, the typed-in state keeps it.
    d->cbUtilisateur()->setCurrentIndex(d->cbUtilisateur()->findText(QStringLiteral("BADR")));
    EXPECT_EQ(d->edNomPlan()->text(), QStringLiteral("Plan Badr"));
    d->cbUtilisateur()->setCurrentIndex(testeur);
    EXPECT_EQ(d->edNomPlan()->text(), QStringLiteral("Plan Badr"));
}

TEST_F(VisiteDialogue, DateDeFinEtRefus) {
    auto d = Dialogue(Nouvelle(Ali, D(2025, 1, 31)));
    // Ali's plan started 2025-01-05: the start stays the plan's; an end is proposed 3 months on.
    d->dtDebut()->SetDate(D(2025, 1, 31));
    EXPECT_FALSE(d->chkDateFin()->isChecked());
    EXPECT_FALSE(d->dtFin()->isEnabled());
    d->chkDateFin()->setChecked(true);
    EXPECT_TRUE(d->dtFin()->isEnabled());
    EXPECT_EQ(Texte(d->dtFin()->Date()), QStringLiteral("2025-04-30"));

    // The refusals in their order; the dialog stays open.
    d->cbUtilisateur()->setCurrentIndex(-1);
    d->cbProspect()->setCurrentIndex(-1);
    d->dtDebut()->SetEditValue(QVariant());
    d->dtFin()->SetDate(D(2025, 1, 30));
    TScriptedPrompts r({TPromptResult::OK, TPromptResult::OK, TPromptResult::OK, TPromptResult::OK});
    d->btValiderClick();
    // Choosing Ali brings his plan's values back: the start and end are emptied again.
    d->cbUtilisateur()->setCurrentIndex(0);
    d->dtDebut()->SetEditValue(QVariant());
    d->chkDateFin()->setChecked(true);
    d->dtFin()->SetDate(D(2025, 1, 30));
    d->btValiderClick();
    d->cbProspect()->setCurrentIndex(1);
    d->btValiderClick();
    d->dtDebut()->SetDate(D(2025, 1, 31));
    d->btValiderClick();
    QStringList textes;
    for (const TPromptRequest &q : r.Asked()) {
        textes << q.Text;
    }
    const QStringList attendus{
        QStringLiteral("Veuillez sélectionner un commercial / utilisateur."),
        QStringLiteral("Veuillez sélectionner une tournée de prospection."),
        QStringLiteral("Veuillez renseigner la date de début du plan."),
        QStringLiteral("La date de fin doit être postérieure ou égale à la date de début.")};
    EXPECT_EQ(textes.join(QLatin1Char('|')).toStdString(), attendus.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_TRUE(d->Data().CodeProspecId.IsEmpty()); // untouched until accepted

    // An end equal to the start is accepted; an empty name becomes "Plan " and the user.
    d->dtFin()->SetDate(D(2025, 1, 31));
    d->edNomPlan()->clear();
    d->cbJourSemaine()->setCurrentIndex(6);
    d->btValiderClick();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    const TVisiteDialogData &v = d->Data();
    EXPECT_EQ(v.UtilisateurId, G(Ali));
    EXPECT_EQ(v.CodeProspecId, G("0190ffff-0000-7000-8001-000000000002"));
    EXPECT_EQ(v.PlanNom, QStringLiteral("Plan Ali"));
    EXPECT_TRUE(v.HasDateFin);
    EXPECT_EQ(Texte(v.DateFin), QStringLiteral("2025-01-31"));
    EXPECT_EQ(v.JourSemaine, 7);
    EXPECT_FALSE(v.IsEdit);
}

TEST_F(VisiteDialogue, CycleStockeDeTroisSemaines) {
    // A plan stored with 3 weeks: the cycle box shows one week, the week box the plan's three.
    db->ExecuteDirect(
        QStringLiteral("UPDATE plan_visite SET cycle_semaines = 3 WHERE id = '%1'").arg(QLatin1String(P1)));
    auto d = Dialogue(Nouvelle(Ali, D(2025, 1, 15)));
    EXPECT_EQ(d->cbCycle()->currentText(), QStringLiteral("1 semaine (Hebdomadaire)"));
    EXPECT_EQ(d->cbSemaineCycle()->count(), 3);
    EXPECT_EQ(d->cbSemaineCycle()->currentText(), QStringLiteral("Semaine 3 / 3"));

    // An edited slot reads no plan: its own values stand.
    TVisiteDialogData e = Nouvelle(Ali, D(2025, 1, 19));
    e.IsEdit = true;
    e.CycleSemaines = 4;
    e.SemaineCycle = 3;
    e.PlanNom = QStringLiteral("Ancien");
    auto m = Dialogue(e);
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Modifier la visite planifiée"));
    EXPECT_EQ(m->cbSemaineCycle()->currentText(), QStringLiteral("Semaine 3 / 4"));
    EXPECT_EQ(m->edNomPlan()->text(), QStringLiteral("Ancien"));
}
