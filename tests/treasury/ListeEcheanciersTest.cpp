// The payment schedules list against a real dossier, offscreen: what docecheancier answers (state,
// totals and rate of each schedule, every filter), the parameters, the title and pickers of each
// side, the state filter, opening schedules, the links rebuild, the instalments panel, the chooser
// result and a failed refresh.

#include "treasury/ListeEcheanciers.h"

#include "data/KvGroupRights.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "framework/documents/Docs.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QPointer>
#include <gtest/gtest.h>

namespace {

TGUID GEch(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// These identifiers repeat those of the fixture below, with the braces TextToGuid is given. A
// change on one side has to be made on the other.
const char *const CliC1 = "{00000000-0000-7000-8004-000000000001}";
const char *const CliC2 = "{00000000-0000-7000-8004-000000000002}";
const char *const CliR1 = "{00000000-0000-7000-8004-000000000004}";
const char *const CatEch2 = "{00000000-0000-7000-8003-000000000002}";
const char *const EchE1 = "{00000000-0000-7000-8007-0000000000e1}";
const char *const EchE2 = "{00000000-0000-7000-8007-0000000000e2}";
const char *const EchE4 = "{00000000-0000-7000-8007-0000000000e4}";

// Customer schedules: E-1 (C1, represented by R1, overdue), E-2 (C2, a quarter paid, due in 3
// days; a deleted overdue instalment does not count), E-3 (C1, paid), E-4 (C2, tied to no
// document, in the second category and the store, due in 60 days), E-6 (C1, no instalment).
// Supplier schedule E-5 (F1, overdue). E-7 is deleted.
const char *const FixtureEcheanciers =
    "insert into catclient (id, categorie, typex) values"
    " ('00000000-0000-7000-8008-000000000001', 'Clients', 1),"
    " ('00000000-0000-7000-8008-000000000002', 'Fournisseurs', 2);"
    "insert into client (id, typex, codeclient, raisonsociale, codecat_id) values"
    " ('00000000-0000-7000-8004-000000000001', 1, 'C1', 'Client Un', '00000000-0000-7000-8008-000000000001'),"
    " ('00000000-0000-7000-8004-000000000002', 1, 'C2', 'Client Deux', "
    "'00000000-0000-7000-8008-000000000001'),"
    " ('00000000-0000-7000-8004-000000000003', 2, 'F1', 'Fournisseur', "
    "'00000000-0000-7000-8008-000000000002'),"
    " ('00000000-0000-7000-8004-000000000004', 1, 'R1', 'Représentant', "
    "'00000000-0000-7000-8008-000000000001');"
    "insert into magazin (id, nom) values ('00000000-0000-7000-8001-000000000001', 'Central');"
    "insert into catfacture (id, categorie, typex) values"
    " ('00000000-0000-7000-8003-000000000001', 'Échéancier', 19),"
    " ('00000000-0000-7000-8003-000000000002', 'Échéancier export', 19),"
    " ('00000000-0000-7000-8003-000000000003', 'Facture', 1),"
    " ('00000000-0000-7000-8003-000000000004', 'Facture achat', 3);"
    "insert into facture (id, typex, codecat_id, numfact, datefact, codecli_id, coderep_id, mag_id, ttc,"
    " datesuppression)"
    " select v.id::uuid, v.k, v.cat::uuid, v.num, current_date - v.j, v.cli::uuid, v.rep::uuid, v.mag::uuid, "
    "0,"
    " case when v.sup then now() end from (values"
    " ('00000000-0000-7000-8007-000000000001', 1, '00000000-0000-7000-8003-000000000003', 'V-1', 60,"
    "  '00000000-0000-7000-8004-000000000001', null, null, false),"
    " ('00000000-0000-7000-8007-000000000002', 1, '00000000-0000-7000-8003-000000000003', 'V-2', 60,"
    "  '00000000-0000-7000-8004-000000000002', null, null, false),"
    " ('00000000-0000-7000-8007-000000000003', 3, '00000000-0000-7000-8003-000000000004', 'A-1', 60,"
    "  '00000000-0000-7000-8004-000000000003', null, null, false),"
    " ('00000000-0000-7000-8007-0000000000e1', 19, '00000000-0000-7000-8003-000000000001', 'E-1', 50,"
    "  '00000000-0000-7000-8004-000000000001', '00000000-0000-7000-8004-000000000004', null, false),"
    " ('00000000-0000-7000-8007-0000000000e2', 19, '00000000-0000-7000-8003-000000000001', 'E-2', 40,"
    "  '00000000-0000-7000-8004-000000000002', null, null, false),"
    " ('00000000-0000-7000-8007-0000000000e3', 19, '00000000-0000-7000-8003-000000000001', 'E-3', 30,"
    "  '00000000-0000-7000-8004-000000000001', null, null, false),"
    " ('00000000-0000-7000-8007-0000000000e4', 19, '00000000-0000-7000-8003-000000000002', 'E-4', 20,"
    "  '00000000-0000-7000-8004-000000000002', null, '00000000-0000-7000-8001-000000000001', false),"
    " ('00000000-0000-7000-8007-0000000000e5', 19, '00000000-0000-7000-8003-000000000001', 'E-5', 45,"
    "  '00000000-0000-7000-8004-000000000003', null, null, false),"
    " ('00000000-0000-7000-8007-0000000000e6', 19, '00000000-0000-7000-8003-000000000001', 'E-6', 10,"
    "  '00000000-0000-7000-8004-000000000001', null, null, false),"
    " ('00000000-0000-7000-8007-0000000000e7', 19, '00000000-0000-7000-8003-000000000001', 'E-7', 5,"
    "  '00000000-0000-7000-8004-000000000001', null, null, true)"
    ") v (id, k, cat, num, j, cli, rep, mag, sup);"
    "insert into lienfact (codefactcopie_id, codefactcolle_id) values"
    " ('00000000-0000-7000-8007-000000000001', '00000000-0000-7000-8007-0000000000e1'),"
    " ('00000000-0000-7000-8007-000000000002', '00000000-0000-7000-8007-0000000000e2'),"
    " ('00000000-0000-7000-8007-000000000001', '00000000-0000-7000-8007-0000000000e3'),"
    " ('00000000-0000-7000-8007-000000000003', '00000000-0000-7000-8007-0000000000e5');"
    "insert into echeances (codefact_id, nordre, dateecheance, montantdu, montantpaye, datesuppression)"
    " select v.f::uuid, v.n, current_date + v.j, v.du, v.paye, case when v.sup then now() end from (values"
    " ('00000000-0000-7000-8007-0000000000e1', 1, -10, 500, 0, false),"
    " ('00000000-0000-7000-8007-0000000000e1', 2, 30, 500, 0, false),"
    " ('00000000-0000-7000-8007-0000000000e2', 1, 3, 400, 100, false),"
    " ('00000000-0000-7000-8007-0000000000e2', 2, -5, 900, 0, true),"
    " ('00000000-0000-7000-8007-0000000000e3', 1, -20, 300, 300, false),"
    " ('00000000-0000-7000-8007-0000000000e4', 1, 60, 250, 0, false),"
    " ('00000000-0000-7000-8007-0000000000e5', 1, -1, 700, 0, false),"
    " ('00000000-0000-7000-8007-0000000000e7', 1, -1, 700, 0, false)"
    ") v (f, n, j, du, paye, sup);";

// The list under test, still reading the dossier for real but noting the documents it would open
// or create instead of showing their windows. It also counts its refreshes, which tells a list
// that was read again from one that was left alone.
class TFrEchListeEssai : public TFrKvListeEcheanciers {
public:
    using TFrKvListeEcheanciers::TFrKvListeEcheanciers;
    // The count goes up before the real refresh runs, so an attempt that fails further down is
    // counted too.
    void Actualiser(const TGUID &AId) override {
        ++Actualisations;
        TFrKvListeEcheanciers::Actualiser(AId);
    }
    int Actualisations = 0;
    // Filled in the order of the calls, and never emptied by the frame: a case that opens several
    // times clears it in between.
    QList<TGUID> Ouverts;
    QList<TGUID> Nouveaux;

protected:
    void OuvrirDocument(const TGUID &ACode) override { Ouverts << ACode; }
    void NouveauDocument(const TGUID &ACodeCat) override { Nouveaux << ACodeCat; }
};

// Gives the real window the recording frame; the cast in Ouvrir depends on it.
class TFoEchListeEssai : public TFoKvListeEcheanciers {
public:
    using TFoKvListeEcheanciers::TFoKvListeEcheanciers;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrEchListeEssai>();
    }
};

// Returns one column as text, row by row in record order, for the main list and for the
// instalments panel alike. An amount comes as the variant writes it, for instance "500" with no
// decimals.
QStringList ColonneEchEssai(TKv7PgSqlGridView *v, const char *ACol) {
    QStringList r;
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        r << v->GetValueByColName(QLatin1String(ACol), i).toString();
    return r;
}

} // namespace

// Needs no dossier: the registries belong to the program and are filled before any window is
// opened, so this runs even where the database cases are skipped.
TEST(ListeEcheanciersInscription, TheListAndTheEditorAreRegisteredUnderTheirKeys) {
    TFormeItem *liste = Formes().ActionByClassName(QStringLiteral("TFoKvListeEcheanciers"));
    // Fatal, because the pointer is used on the next line.
    ASSERT_NE(liste, nullptr);
    EXPECT_EQ(liste->Guid(), GEch("{E6D7F3FC-7EBB-4818-B501-CCBAAE7FECA1}"));
    TUserListeActionItem *utilisateur =
        UserListeActions().UserActionByGuid(GEch("{812F1FC9-A28E-4330-9C5A-A3A56F7F49EA}"));
    ASSERT_NE(utilisateur, nullptr);
    EXPECT_EQ(utilisateur->Titre(), QStringLiteral("Liste des echeanciers"));
    EXPECT_EQ(utilisateur->NameCode(), QStringLiteral("CODE"));
    TDocItem *editeur = Docs().ActionByTypeOper(19);
    ASSERT_NE(editeur, nullptr);
    // The class name is compared as text, so its spelling here must match the registered one
    // letter for letter.
    EXPECT_EQ(editeur->BaseClasses().ClassName(), QStringLiteral("TfoKvDocEchencier"));
}

// Shares one set of rows between its cases, which is possible because they read the schedules
// without changing them. A case that wrote to facture or echeances would upset the expectations of
// the others.
class ListeEcheanciers : public PgDossierTest {
protected:
    // Runs once for the suite, after the base has prepared the database. An empty name means there
    // is none to fill. The due dates are set relative to the current day at this moment, so the
    // states hold on whatever day the tests run.
    static void SetUpTestSuite() {
        PgDatabaseTest::SetUpTestSuite();
        if (!DbName().isEmpty())
            VelmorTest::AdminExec(DbName(), QString::fromUtf8(FixtureEcheanciers));
    }
    void SetUp() override {
        PgDossierTest::SetUp();
        // The base may have skipped or failed, and that does not stop this function by itself; db
        // must not be used in that case.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The saved window parameters are the one thing cleared per case, as what a list stored on
        // closing would otherwise be found by the next one that opens.
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres"));
        SessionRights::SetNoSession();
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
    }
    // A case may have several windows open at once, so each one opened is deleted here, before the
    // dossier is taken down. Those already gone are null and cost nothing.
    void TearDown() override {
        for (QPointer<TFoBase> &w : windows)
            delete w.data();
        PgDossierTest::TearDown();
    }

    // Opens the list for one side, 1 for customers and 2 for suppliers, and returns its frame,
    // which lives until TearDown deletes the window. It may be called several times in a case.
    TFrEchListeEssai *Ouvrir(int ATypeCli,
                             const std::function<void(TListeEcheanciersInfoParams &)> &AFill = {}) {
        TListeEcheanciersInfoParams p;
        p.SetChamp(QStringLiteral("typecli"), ATypeCli);
        // The extra settings are applied before the window exists, so a case can see what the
        // opening itself makes of them. The test is needed because calling an empty std::function
        // throws.
        if (AFill)
            AFill(p);
        TFoBase *w = TFoBase::Create<TFoEchListeEssai>(nullptr, &p, false,
                                                       InfoParamsClassOf<TListeEcheanciersInfoParams>());
        windows << w;
        return static_cast<TFrEchListeEssai *>(w->GetFrame());
    }

    // Calls the server function without the list, giving back the first column as text. The
    // columns are pasted into the statement, so a case joins several with || into one string; a
    // null among them would make the whole string null. There is no ORDER BY: the order seen is
    // that of the function.
    QStringList Appel(const QString &AParam, const char *AColonnes) {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("select %1 from docecheancier(:p::jsonb)").arg(QLatin1String(AColonnes)), true);
        q->ParamByName(QStringLiteral("p"))->SetAsString(AParam);
        q->Execute();
        QStringList r;
        for (; !q->Eof(); q->Next())
            r << q->AsString(0);
        return r;
    }
    // The rows a combo grid's statement gives, its parameters set by the list.
    static QStringList Choix(Tkv7ComboGrid *AChoix, const char *AColonne) {
        auto q = TKvPgSql::CreateRead(AChoix->Properties().SQL.join(QStringLiteral("\r\n")), true);
        // Has to come before Execute, since it gives the statement the parameter values that
        // depend on the list, such as its side.
        AChoix->Properties().ProcSqlParametres(*q);
        q->Execute();
        QStringList r;
        for (; !q->Eof(); q->Next())
            r << q->AsString(QLatin1String(AColonne));
        return r;
    }

    QList<QPointer<TFoBase>> windows;
};

// Each expected line is a schedule number and its state: 1 not yet due, 2 to remind, 3 overdue, 4
// paid. The rows come oldest first, from E-1 dated 50 days ago to E-6 dated 10 days ago.
TEST_F(ListeEcheanciers, TheFunctionAnswersEachScheduleWithItsStateAndHonoursTheFilters) {
    const struct {
        const char *nom;
        const char *param;
        QStringList lignes;
    } cas[] = {
        {"customers, every state",
         R"({"typeoper":301,"relance":7})",
         {"E-1 3", "E-2 2", "E-3 4", "E-4 1", "E-6 1"}},
        {"suppliers: by the scheduled document's kind", R"({"typeoper":302,"relance":7})", {"E-5 3"}},
        {"overdue", R"({"typeoper":301,"etat":3})", {"E-1 3"}},
        {"to remind within 7 days", R"({"typeoper":301,"etat":2,"relance":7})", {"E-2 2"}},
        {"nothing to remind today", R"({"typeoper":301,"etat":2,"relance":0})", {}},
        {"not due yet", R"({"typeoper":301,"etat":1,"relance":0})", {"E-2 1", "E-4 1", "E-6 1"}},
        {"paid", R"({"typeoper":301,"etat":4})", {"E-3 4"}},
        {"a third party",
         R"({"typeoper":301,"codeclis":"00000000-0000-7000-8004-000000000002"})",
         {"E-2 2", "E-4 1"}},
        {"a representative",
         R"({"typeoper":301,"codereps":"00000000-0000-7000-8004-000000000004"})",
         {"E-1 3"}},
        {"a category of third parties",
         R"({"typeoper":302,"catclis":"00000000-0000-7000-8008-000000000001"})",
         {}},
        {"a schedule category",
         R"({"typeoper":301,"catfacts":"00000000-0000-7000-8003-000000000002"})",
         {"E-4 1"}},
        {"a store", R"({"typeoper":301,"mags":"00000000-0000-7000-8001-000000000001"})", {"E-4 1"}},
        {"dates",
         R"({"typeoper":301,"datedeb":null,"datefin":null})",
         {"E-1 3", "E-2 2", "E-3 4", "E-4 1", "E-6 1"}},
        {"newest created first", R"({"typeoper":302,"tridate":1})", {"E-5 3"}},
    };
    // E-2, due in 3 days, shows the effect of relance: with 7 it is in state 2, with 0 it falls
    // back to state 1. The cases that leave relance out still expect state 2 for it, so the
    // default of the function reaches at least 3 days. E-6 has no instalment and counts as not
    // due.
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(Appel(QString::fromUtf8(c.param), "numfact || ' ' || etat"), c.lignes);
    }
    // The range runs from 45 to 25 days ago. E-1 at 50 days is too old and E-4 at 20 too recent,
    // which leaves E-2 at 40 and E-3 at 30.
    const QString debFin =
        QStringLiteral(R"({"typeoper":301,"datedeb":"%1T00:00:00","datefin":"%2T23:59:59"})")
            .arg(QDate::currentDate().addDays(-45).toString(Qt::ISODate),
                 QDate::currentDate().addDays(-25).toString(Qt::ISODate));
    EXPECT_EQ(Appel(debFin, "numfact"), (QStringList{"E-2", "E-3"}));
    // The totals come from the instalments, as ttc is 0 on the documents themselves. For E-2, 400
    // due and 100 paid leave 300, a rate of 25; the deleted instalment of 900 is not added. E-4
    // has no source document, and without the coalesce its whole line would be null.
    EXPECT_EQ(
        Appel(QStringLiteral(R"({"typeoper":301,"codeclis":"00000000-0000-7000-8004-000000000002"})"),
              "numfact || ' ' || ttc || ' ' || montantpaye || ' ' || resteapayer || ' ' || recouvrement "
              "|| ' ' || coalesce(numfactsource, '-')"),
        (QStringList{"E-2 400.00 100.00 300.00 25.00 V-2", "E-4 250.00 0.00 250.00 0.00 -"}));
    // With 7 days of reminder E-2 is in state 2 and so leaves this list. E-6 has nothing to add
    // up: its total is a bare 0 and its rate 0, not a division by zero.
    EXPECT_EQ(Appel(QStringLiteral(R"({"typeoper":301,"etat":1,"relance":7})"),
                    "numfact || ' ' || ttc || ' ' || recouvrement || ' ' || etatlib"),
              (QStringList{"E-4 250.00 0.00 En cours non échu", "E-6 0 0 En cours non échu"}))
        << "nothing due: rate 0";
}

TEST_F(ListeEcheanciers, TheParametersCarryTheFiltersInTheirOrder) {
    TListeEcheanciersInfoParams p;
    // Here -1 stands for a filter not yet chosen. The list turns it into a usable value when it
    // opens, which the case on the state filter shows.
    EXPECT_EQ(p.etatEch, -1);
    EXPECT_EQ(p.relance, -1);
    EXPECT_EQ(p.typecli, 1);
    EXPECT_EQ(p.TypeX(), 19);
    EXPECT_EQ(p.TypeOper(), 19);
    p.SetChamp(QStringLiteral("typecli"), 2);
    p.etatEch = 3;
    p.relance = 5;
    p.codecli = GEch(CliC1);
    // The side is carried by typeoper: 300 plus typecli, so 302 for suppliers. The text is
    // compared whole, which fixes the order of the keys, the explicit nulls, and an identifier
    // written without braces.
    EXPECT_EQ(
        ParametreDocEcheancier(p)->ToJson(),
        QStringLiteral(R"({"typeoper":302,"etat":3,"relance":5,"datedeb":null,"datefin":null,)"
                       R"("catfacts":null,"catclis":null,"codeclis":"00000000-0000-7000-8004-000000000001",)"
                       R"("codereps":null,"mags":null,"codeperiode":null,"idcess":null,"tridate":0})"));
    TListeEcheanciersInfoParams autre;
    // Compare looks at the side here and not at the filters: once autre is also on side 2 it
    // matches p, although p has a state, a reminder delay and a third party that autre lacks.
    EXPECT_FALSE(autre.Compare(p)) << "one window per side";
    autre.typecli = 2;
    EXPECT_TRUE(autre.Compare(p));
    TCustomInfoParams quelconque;
    EXPECT_TRUE(autre.Compare(quelconque)) << "other parameters reuse the open window";
}

TEST_F(ListeEcheanciers, EachSideHasItsTitleItsSchedulesAndItsPickers) {
    TFrEchListeEssai *f = Ouvrir(2);
    EXPECT_EQ(f->TitleForm(), QStringLiteral("Echéanciers fournisseurs"));
    EXPECT_EQ(ColonneEchEssai(f->view(), "NUMFACT"), (QStringList{"E-5"}));
    EXPECT_EQ(Choix(f->Clients(), "CODECLIENT"), (QStringList{"F1"}));
    EXPECT_EQ(Choix(f->Catfactcombo(), "CATEGORIE"),
              (QStringList{QStringLiteral("Échéancier"), QStringLiteral("Échéancier export")}));
    // Both entries are there on the supplier side too: the two schedule categories of the fixture
    // share kind 19 and are not tied to a side. The two invoice categories are left out.
    EXPECT_EQ(f->btNouveau()->ItemCount(), 2) << "one entry per schedule category";

    // The supplier window stays open meanwhile, so this also shows that two sides can be open
    // together, each with its own rows.
    TFrEchListeEssai *c = Ouvrir(1);
    EXPECT_EQ(c->TitleForm(), QStringLiteral("Echéanciers clients"));
    EXPECT_EQ(ColonneEchEssai(c->view(), "NUMFACT"), (QStringList{"E-1", "E-2", "E-3", "E-4", "E-6"}));
    // The order is that of the names, not of the codes: Client Deux, Client Un, Représentant.
    EXPECT_EQ(Choix(c->Clients(), "CODECLIENT"), (QStringList{"C2", "C1", "R1"}));
    EXPECT_EQ(Choix(c->Representant(), "CODECLIENT"), (QStringList{"R1"}))
        << "the third parties named as representative of a document";
}

TEST_F(ListeEcheanciers, TheStateFilterFallsBackToAllAndFilters) {
    // There is no state 9 in the combo. The opening replaces it by 0, the entry for all states,
    // and likewise turns the unset reminder delay of -1 into 0.
    TFrEchListeEssai *f = Ouvrir(1, [](TListeEcheanciersInfoParams &p) { p.etatEch = 9; });
    EXPECT_EQ(f->GetInfoParams()->etatEch, 0);
    EXPECT_EQ(f->EtatEcheancier()->ItemIndex(), 0);
    EXPECT_EQ(f->EtatEcheancier()->ItemText(0), QStringLiteral("0: Tous"));
    EXPECT_EQ(f->GetInfoParams()->relance, 0);
    // The position in the combo is the state itself, so index 3 asks for the overdue schedules and
    // index 2 for those to remind.
    f->EtatEcheancier()->SetItemIndex(3);
    EXPECT_EQ(f->GetInfoParams()->etatEch, 3);
    EXPECT_EQ(ColonneEchEssai(f->view(), "NUMFACT"), (QStringList{"E-1"}));
    f->EtatEcheancier()->SetItemIndex(2);
    EXPECT_TRUE(ColonneEchEssai(f->view(), "NUMFACT").isEmpty()) << "nothing within 0 days";
    // E-2 falls due in 3 days: outside a delay of 0, inside one of 7. Changing the value is enough
    // to read the list again.
    f->JoursRelance()->setValue(7);
    EXPECT_EQ(f->GetInfoParams()->relance, 7);
    EXPECT_EQ(ColonneEchEssai(f->view(), "NUMFACT"), (QStringList{"E-2"}));
    // The rows would be the same after a second reading, so only the count of refreshes can tell
    // whether one took place.
    const int avant = f->Actualisations;
    f->JoursRelance()->setValue(7);
    EXPECT_EQ(f->Actualisations, avant) << "the same value does not read again";
}

TEST_F(ListeEcheanciers, EditingOpensTheSelectedSchedulesAskingFromTwoOn) {
    TFrEchListeEssai *f = Ouvrir(1);
    TGridDataController *dc = f->view()->DataController();
    ASSERT_EQ(dc->RecordCount(), 5);
    TScriptedPrompts prompts;
    // Row 1 is E-2, the list being ordered by date. Nothing is ticked, so the focused row is what
    // gets opened.
    dc->SetFocusedRecordIndex(1);
    f->btEditClick();
    EXPECT_TRUE(prompts.Asked().isEmpty()) << "the focused one alone: no question";
    EXPECT_EQ(f->Ouverts, (QList<TGUID>{GEch(EchE2)}));

    f->Ouverts.clear();
    // Rows 0, 1 and 3 are E-1, E-2 and E-4; the gap at E-3 shows that the ticked rows are opened
    // and not a range.
    for (int r : {0, 1, 3})
        dc->SelectRecord(r, true);
    prompts.Add(TPromptResult::No);
    f->btEditClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Vous allez ouvrir 3 documents. Confirmer ?"));
    EXPECT_TRUE(f->Ouverts.isEmpty()) << "No opens nothing";
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::OK);
    // The ticks outlive the refusal, so the same three are offered again without selecting them
    // anew. The answers are Yes to the question and OK to the message that follows, and the
    // documents open in row order.
    f->btEditClick();
    EXPECT_EQ(f->Ouverts, (QList<TGUID>{GEch(EchE1), GEch(EchE2), GEch(EchE4)}));

    EXPECT_FALSE(f->OnDoubleClick(Qt::RightButton));
    // The double click takes its permission from the button: once that is hidden, the left button
    // is refused just as the right one is.
    f->btEdit()->SetVisible(ivNever);
    EXPECT_FALSE(f->OnDoubleClick(Qt::LeftButton)) << "nothing while Editer is hidden";
}

TEST_F(ListeEcheanciers, UpdatingLinksAnsweredNoChangesNothing) {
    TFrEchListeEssai *f = Ouvrir(1);
    TScriptedPrompts prompts;
    prompts.Add(TPromptResult::No);
    // Taken after the opening, because that reads the list as well; what matters is that the count
    // does not move afterwards.
    const int avant = f->Actualisations;
    f->updblnfClick();
    // A single prompt: No ends the action without any closing message.
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Mise à jour des liaisons document\rConfirmer s.v.p ..."));
    EXPECT_EQ(f->Actualisations, avant);
}

TEST_F(ListeEcheanciers, TheInstalmentsPanelFollowsTheFocusOnlyWhileShown) {
    TFrEchListeEssai *f = Ouvrir(1);
    TGridDataController *dc = f->view()->DataController();
    EXPECT_FALSE(f->DetailVisible());
    dc->SetFocusedRecordIndex(0);
    // An empty identifier shows that the focus change did not reach the panel, so a hidden panel
    // costs no query.
    EXPECT_TRUE(f->CodeFact().IsEmpty()) << "a hidden panel loads nothing";
    EXPECT_EQ(f->viewDetail()->DataController()->RecordCount(), 0);

    // The click toggles the panel. Showing it loads the schedule already focused at once, here E-1
    // with its two instalments of 500, without waiting for the focus to move.
    f->btDetailClick();
    ASSERT_TRUE(f->DetailVisible());
    EXPECT_EQ(f->CodeFact(), GEch(EchE1));
    EXPECT_EQ(ColonneEchEssai(f->viewDetail(), "MONTANTDU"), (QStringList{"500", "500"}));
    // While the panel is shown, moving the focus is enough to load the other schedule. E-2 has two
    // instalments on record, and the one of 900 is deleted, so a single row remains with 100 paid.
    dc->SetFocusedRecordIndex(1);
    EXPECT_EQ(ColonneEchEssai(f->viewDetail(), "MONTANTPAYE"), (QStringList{"100"}))
        << "a deleted instalment is not shown";

    f->btDetailClick();
    EXPECT_FALSE(f->DetailVisible());
    dc->SetFocusedRecordIndex(0);
    // The focus is back on E-1 but the panel keeps E-2, the last schedule it loaded while visible.
    EXPECT_EQ(f->CodeFact(), GEch(EchE2)) << "hidden again, it follows no more";
}

TEST_F(ListeEcheanciers, TheChooserHandsBackThePickedSchedules) {
    TFrEchListeEssai *f = Ouvrir(1);
    TGridDataController *dc = f->view()->DataController();
    // Row 3 is E-4, the schedule in the second category. With nothing ticked, the focused row
    // serves as the selection, and its category is handed back with it.
    dc->SetFocusedRecordIndex(3);
    f->BoutonOk();
    TListeEcheanciersInfoParams *p = f->GetInfoParams();
    EXPECT_EQ(p->Id(), GEch(EchE4));
    EXPECT_EQ(p->Numfact, QStringLiteral("E-4"));
    ASSERT_EQ(p->SelectedCode().size(), 1);
    EXPECT_EQ(p->SelectedCode()[0].cat, GEch(CatEch2));

    for (int r : {0, 1})
        dc->SelectRecord(r, true);
    f->BoutonOk();
    // The second validation replaces the first result, giving two entries and not three. Once rows
    // are ticked the focused one is not added: E-4 still has the focus and gives Id, yet it is
    // absent from SelectedCode.
    ASSERT_EQ(p->SelectedCode().size(), 2);
    EXPECT_EQ(p->SelectedCode()[0].Code, GEch(EchE1));
    EXPECT_EQ(p->SelectedCode()[1].Code, GEch(EchE2));
    EXPECT_EQ(p->Id(), GEch(EchE4)) << "the focused one";
}

TEST_F(ListeEcheanciers, AFailedRefreshSaysWhyAndFreezesTheList) {
    TFrEchListeEssai *f = Ouvrir(1);
    ASSERT_EQ(f->view()->DataController()->RecordCount(), 5);
    TScriptedPrompts prompts;
    // Renaming the function makes the next refresh fail on the server. The database is shared by
    // the suite, so the name is put back before the assertions: a fatal one in between would leave
    // the remaining cases without the function.
    ExecAdmin(QStringLiteral("alter function docecheancier(jsonb) rename to docecheancier_ailleurs"));
    prompts.Add(TPromptResult::OK);
    f->bActualiserClick();
    ExecAdmin(QStringLiteral("alter function docecheancier_ailleurs(jsonb) rename to docecheancier"));
    ASSERT_EQ(prompts.Asked().size(), 1);
    // Only the end of the message is compared, the advice given to the user; what precedes it is
    // left open.
    EXPECT_TRUE(prompts.Asked()[0].Text.endsWith(
        QStringLiteral("Effacer la sauvegarde des paramètres de la grille et recommencer")));
    EXPECT_TRUE(f->GetInfoParams()->flgError);
    // The function has its name back by now, but flgError is still set, and no second message
    // appears.
    f->bActualiserClick();
    EXPECT_EQ(prompts.Asked().size(), 1) << "later refreshes do nothing";
}
