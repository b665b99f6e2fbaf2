// The prospection tours list over a real dossier, offscreen: the live tours newest first within
// the creation dates (the end date standing for its whole day), what "Nouveau", "Modifier" and
// the validation open, and the deletion with its right, its question and the tour's clients.

#include "partners/ListeProspects.h"

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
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

// The suite's dossier lives across its tests: each starts from these rows again.
const char *const Sql =
    "DELETE FROM listeprospecvente; DELETE FROM prospecvente;"
    "DELETE FROM utilisateurs WHERE username = current_user;"
    "INSERT INTO utilisateurs (username, nom) VALUES (current_user, 'Testeur');"
    "DELETE FROM saveparamfenetres;"
    "INSERT INTO prospecvente (id, nom, datecreation, datesuppression) VALUES"
    " ('0190eeee-0000-7000-8001-000000000001', 'PREMIER', '2026-03-01 10:00', NULL),"
    " ('0190eeee-0000-7000-8001-000000000002', 'FIN DE JOURNÉE', '2026-03-02 23:59:30', NULL),"
    " ('0190eeee-0000-7000-8001-000000000003', 'LENDEMAIN', '2026-03-03 00:00', NULL),"
    " ('0190eeee-0000-7000-8001-000000000004', 'SUPPRIMÉE', '2026-03-02 12:00', '2026-03-04 08:00');"
    "INSERT INTO listeprospecvente (id, codeprospec_id, codecli_id, nordre, datesuppression) VALUES"
    " ('0190eeee-0000-7000-8002-000000000001', '0190eeee-0000-7000-8001-000000000002', uuidv7(), 1, NULL),"
    " ('0190eeee-0000-7000-8002-000000000002', '0190eeee-0000-7000-8001-000000000002', uuidv7(), 2, NULL),"
    " ('0190eeee-0000-7000-8002-000000000003', '0190eeee-0000-7000-8001-000000000002', uuidv7(), 3, "
    "'2026-03-03 09:00'),"
    " ('0190eeee-0000-7000-8002-000000000004', '0190eeee-0000-7000-8001-000000000003', uuidv7(), 1, NULL);";

const char *const Fin = "0190eeee-0000-7000-8001-000000000002";

TGUID G(const char *s) {
    return TextToGuid(QLatin1Char('{') + QLatin1String(s) + QLatin1Char('}'));
}

// The list with the record it would open recorded instead.
class TFrListeEssai : public TFrKvListeProspects {
public:
    using TFrKvListeProspects::TFrKvListeProspects;
    QList<TGUID> Ouvertes;

protected:
    void OuvrirFiche(const TGUID &AId) override { Ouvertes << AId; }
};

class TFoListeEssai : public TFoKvListeProspects {
public:
    using TFoKvListeProspects::TFoKvListeProspects;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrListeEssai>();
    }
};

QStringList Noms(TKv7PgSqlGridView *v) {
    QStringList r;
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        r << v->GetValueByColName(QStringLiteral("NOM"), i).toString();
    return r;
}

} // namespace

class ListeProspects : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        VelmorTest::ExecFixture(*db, QString::fromUtf8(Sql));
        SessionRights::SetNoSession();
    }
    void TearDown() override {
        delete window.data();
        QCoreApplication::processEvents();
        SessionRights::SetNoSession();
        PgDossierTest::TearDown();
    }

    TFrListeEssai *Ouvrir(bool AModale = false) {
        TListeProspectsInfoParams p;
        window = TFoBase::Create<TFoListeEssai>(nullptr, &p, false,
                                                InfoParamsClassOf<TListeProspectsInfoParams>());
        auto *f = static_cast<TFrListeEssai *>(window->GetFrame());
        f->FlgModale = AModale;
        return f;
    }
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune>") : q->AsString(0);
    }
    static int Ligne(TFrKvListeProspects *f, const char *ANom) {
        return Noms(f->view()).indexOf(QString::fromUtf8(ANom));
    }

    TErreursEnregistrees erreurs;
    QPointer<TFoBase> window;
};

TEST_F(ListeProspects, ShowsLiveToursNewestFirstWithinTheCreationDates) {
    struct TCas {
        const char *Nom;
        QDate Debut, Fin; // null: no date
        QStringList Attendus;
    };
    const QDate j1(2026, 3, 1), j2(2026, 3, 2), j3(2026, 3, 3);
    const TCas cas[] = {
        {"no dates: every live tour", {}, {}, {"LENDEMAIN", "FIN DE JOURNÉE", "PREMIER"}},
        {"one day: up to its last second", j2, j2, {"FIN DE JOURNÉE"}},
        {"end date only", {}, j2, {"FIN DE JOURNÉE", "PREMIER"}},
        {"start date only", j3, {}, {"LENDEMAIN"}},
        {"a day without tour", QDate(2026, 2, 1), QDate(2026, 2, 28), {}},
    };
    TFrListeEssai *f = Ouvrir();
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Nom);
        f->Datedeb()->SetDate(c.Debut.isValid() ? DateTime::FromQDate(c.Debut) : NullDate);
        f->DateFin()->SetDate(c.Fin.isValid() ? DateTime::FromQDate(c.Fin) : NullDate);
        f->Actualiser(TGUID::Empty());
        EXPECT_EQ(Noms(f->view()), c.Attendus);
    }
    // A given tour gets the focus.
    f->Datedeb()->SetDate(NullDate);
    f->DateFin()->SetDate(NullDate);
    f->Actualiser(G(Fin));
    EXPECT_EQ(f->view()->FocusedRecordIndex(), Ligne(f, "FIN DE JOURNÉE"));
    EXPECT_EQ(f->ProspectFocus(), G(Fin));
}

TEST_F(ListeProspects, NouveauModifierAndTheValidationOpenTheRecord) {
    TFrListeEssai *f = Ouvrir();
    f->btNouveau()->Click();
    f->view()->SetFocusedRecordIndex(Ligne(f, "PREMIER"));
    f->btModifier()->Click();
    f->Valider();
    EXPECT_EQ(f->Ouvertes, (QList<TGUID>{TGUID::Empty(), G("0190eeee-0000-7000-8001-000000000001"),
                                         G("0190eeee-0000-7000-8001-000000000001")}));

    // A row whose id is not a GUID, and an empty list, open nothing.
    f->Ouvertes.clear();
    f->view()->DataController()->SetValue(f->view()->FocusedRecordIndex(), f->FitemKey->Index(),
                                          QStringLiteral("pas un guid"));
    f->btModifier()->Click();
    db->ExecuteDirect(QStringLiteral("UPDATE prospecvente SET datesuppression = now()"));
    f->Actualiser(TGUID::Empty());
    ASSERT_EQ(f->view()->DataController()->RecordCount(), 0);
    f->btModifier()->Click();
    EXPECT_TRUE(f->Ouvertes.isEmpty());
}

TEST_F(ListeProspects, InChoiceModeTheValidationOpensNothing) {
    TFrListeEssai *f = Ouvrir(true);
    f->view()->SetFocusedRecordIndex(0);
    f->Valider();
    EXPECT_TRUE(f->Ouvertes.isEmpty());
}

TEST_F(ListeProspects, DeletionNeedsTheRightThenTheAnswerAndTakesTheClientsAlong) {
    const QString clientsVivants =
        QStringLiteral(
            "SELECT count(*) FROM listeprospecvente WHERE codeprospec_id = '%1' AND datesuppression IS "
            "NULL")
            .arg(QLatin1String(Fin));
    const QString tourneeVivante =
        QStringLiteral("SELECT (datesuppression IS NULL)::text FROM prospecvente WHERE id = '%1'")
            .arg(QLatin1String(Fin));
    struct TCas {
        const char *Nom;
        int Droits;
        QList<TPromptResult> Reponses;
        QStringList Questions;
        const char *Vivante, *Clients;
    };
    const QString refus = QStringLiteral("Vous n'avez pas l'autorisation de supprimer cette prospection.");
    const QString question = QStringLiteral("Voulez-vous vraiment supprimer cette prospection ?");
    const TCas cas[] = {
        {"without the delete right", 3, {TPromptResult::OK}, {refus}, "true", "2"},
        {"answered No", 7, {TPromptResult::No}, {question}, "true", "2"},
        {"answered Yes", 7, {TPromptResult::Yes}, {question}, "false", "0"},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Nom);
        auto groupe = std::make_shared<FakeGroup>();
        TAccessCompe droits = FullAccessCompe();
        droits.Attrib = uint8_t(c.Droits);
        groupe->entries[GuidToText(TGUID::Empty())] = droits;
        SessionRights::SetGroup(groupe);
        TFrListeEssai *f = Ouvrir();
        f->view()->SetFocusedRecordIndex(Ligne(f, "FIN DE JOURNÉE"));
        TScriptedPrompts prompts(c.Reponses);
        f->btSupprimerClick();
        QStringList posees;
        for (const TPromptRequest &q : prompts.Asked())
            posees << q.Text;
        EXPECT_EQ(posees, c.Questions);
        EXPECT_EQ(Valeur(tourneeVivante), QLatin1String(c.Vivante));
        EXPECT_EQ(Valeur(clientsVivants), QLatin1String(c.Clients));
        EXPECT_EQ(Ligne(f, "FIN DE JOURNÉE") >= 0, qstrcmp(c.Vivante, "true") == 0) << "the list follows";
        delete window.data();
    }
    EXPECT_EQ(Valeur(QStringLiteral("SELECT datesuppression::text FROM listeprospecvente WHERE id = "
                                    "'0190eeee-0000-7000-8002-000000000003'")),
              QStringLiteral("2026-03-03 09:00:00"))
        << "a client row removed earlier keeps its date";
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM listeprospecvente WHERE datesuppression IS NULL")),
              QStringLiteral("1"))
        << "other tours keep their clients";
}
