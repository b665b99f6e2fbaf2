// The accounting list base and the opening of accounting windows, headless on a real dossier:
// opening on the session's period with a report kind, refusals that leave no window, the rights
// flags, the 600 ms debounce of search texts, the two ways a failed load ends and the reload
// after it, the two statement forms with row ids that stay the same, and the accounting actions.

#include "accounting/FrComptaListeBase.h"
#include "accounting/ActionsComptabilite.h"
#include "accounting/FoComptaOuverture.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/Inscription.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/actions/OuvrirFenetreParClasse.h"
#include "tests/accounting/ComptaFixture.h"
#include "tests/support/Fakes.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
// Runs the accounting list frame against a real test database with no visible screen. A small
// frame and window subclass answer the hooks of the base from plain public fields, so a test sets
// a field, calls the base and checks the counters. The statement to load sits in one global string
// that SetUp resets and that a test may replace before the next load. Windows come either from the
// form registry or from Modale(), which gives the frame a timer that fires only on demand.
// TearDown destroys leftover windows before the session and then the database fixture go.
QString gSqlEssai;
} // namespace

// A list of the accounting base as the later frames are: its statement, search texts and status
// line are the test's.
class TFrComptaEssai : public TFrComptaListeBase {
public:
    // Columns exist before any load. Each is named with the view's object name as prefix, while
    // the tests look them up by the bare part, such as "compte". A statement need not return all
    // four: the default one yields only id and n.
    explicit TFrComptaEssai(QWidget *AOwner) : TFrComptaListeBase(AOwner) {
        for (const char *nom : {"id", "n", "compte", "total_debit"}) {
            TGridColumn *c = view()->CreateColumn();
            c->SetName(view()->objectName() + QLatin1String(nom));
        }
    }
    // Given to the base as the current search texts; after a load DerniersTextesRecherche() must
    // equal it.
    QStringList Recherche;
    // While true, a timer that fires loads nothing and is started again.
    bool EnAttente = false;
    // Chooses how a failed load ends: true empties the view's statement, false leaves it in place.
    bool Vider = false;
    // Set it before Initialiser(), since the rights flags are read as soon as that call returns.
    TDroitsDemandes Demandes = TDroitsDemandes::GenererValider;
    // Status texts in order of arrival: a good load leaves the loading text last, a failed one the
    // text of its error.
    QStringList Statuts;
    // Counts completed loads only, because a load that fails does not reach ApresChargement().
    int Chargements = 0;
    int Initialisations = 0;

protected:
    // Reads a global and not a member because a window opened through the registry loads while it
    // opens, before the test holds any pointer through which it could set a field.
    QString RequeteListe() override { return gSqlEssai; }
    QStringList TextesRecherche() const override { return Recherche; }
    bool RechercheEnAttente() const override { return EnAttente; }
    bool ViderSqlSurErreur() const override { return Vider; }
    void AfficherStatut(const QString &ATexte) override { Statuts << ATexte; }
    QString TexteChargement() const override { return QStringLiteral("Chargement…"); }
    void ApresChargement() override { ++Chargements; }
    TDroitsDemandes DroitsDemandes() const override { return Demandes; }
    // Called by the base during Initialiser(), with its filter-update flag already raised. That
    // flag is what keeps RechercheModifiee() from starting the timer here; the search test sees
    // one load and an idle timer after initialisation.
    void InitialiserListe() override {
        ++Initialisations;
        EXPECT_TRUE(MiseAJourFiltres());
        RechercheModifiee(); // filling its own filters reloads nothing
    }
};

class TFoComptaEssai : public TFoComptaBase {
public:
    explicit TFoComptaEssai(QWidget *AOwner = nullptr) : TFoComptaBase(AOwner) {}
    // Essai() casts the frame without a check, so this must go on returning TFrComptaEssai or a
    // class derived from it.
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrComptaEssai>();
    }
    TFrComptaEssai *Essai() const { return static_cast<TFrComptaEssai *>(Cadre()); }

protected:
    // The window takes a report kind: opened with "balance" its frame reports "balance", opened
    // without one it reports an empty text.
    bool AvecVue() const override { return true; }
};

namespace {

// Held by a namespace-level object, so the registration belongs to the program and not to one
// test. Opening through Formes() and through ExecutionComptable() by class name both need the
// window to be known.
const TInscription gInscriptionEssai([] {
    InscrireFenetre("{0C01E55A-0000-4000-8000-000000000001}", FormeClasseOf<TFoComptaEssai>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>());
});

// A timer without a clock: starting it only records the delay, and the delay "elapses" when the
// test calls Declencher(). The 600 ms wait is thus checked as a number and costs no time.
class TMinuterieEssai : public IComptaMinuterie {
public:
    // Starting while already active just replaces the delay, as a restart does; Departs counts
    // both kinds of start.
    void Demarrer(int AMs) override {
        FActive = true;
        Ms = AMs;
        ++Departs;
    }
    void Arreter() override { FActive = false; }
    bool Active() const override { return FActive; }
    // Does nothing unless the timer was started. It leaves the active flag alone, so when Active()
    // reads false after a firing it was the frame that stopped the timer, and when it reads true
    // the frame chose to wait again.
    void Declencher() {
        if (FActive && OnTimer)
            OnTimer();
    }
    int Ms = 0;
    int Departs = 0;

private:
    bool FActive = false;
};

// Returns the message of the exception f raises, or the marker "<aucun>" when it raises none, so a
// refusal that does not come fails the comparison. Only the program's own Exception is caught;
// another type goes on to the test framework.
QString RefusCadre(const std::function<void()> &f) {
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<aucun>");
}

// Counts hidden windows too, since allWidgets() lists every widget of the application. A window
// whose deletion is merely posted still counts, so deferred deletions must be delivered before
// comparing two counts.
int FenetresEssai() {
    int n = 0;
    for (QWidget *w : QApplication::allWidgets())
        if (dynamic_cast<TFoComptaEssai *>(w))
            ++n;
    return n;
}

class ComptaListe : public ComptaDossierTest {
protected:
    void SetUp() override {
        ComptaDossierTest::SetUp();
        // A skip or a fatal failure in the base set-up returns here like a normal call; without
        // this check the rest would run on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Three rows whose ids are the md5 of a fixed text read as a uuid, so the same row has the
        // same id at each load.
        gSqlEssai = QStringLiteral(
            "SELECT md5('essai-' || g::text)::uuid AS id, g AS n FROM generate_series(1, 3) g");
    }
    void TearDown() override {
        // Deletion is only posted here. Destroying a window inside the loop would also destroy its
        // children, which may come later in the same list of pointers.
        for (QWidget *w : QApplication::allWidgets())
            if (dynamic_cast<TFoComptaEssai *>(w))
                w->deleteLater();
        // No event loop runs at this point, so the posted deletions are delivered by hand. This
        // has to come before the session is released, so that no window outlives it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LibererInfoUserDossier();
        ComptaDossierTest::TearDown();
    }
    // A modal window initialised by hand, its timer the test's.
    std::unique_ptr<TFoComptaEssai> Modale(TMinuterieEssai **AMinuterie = nullptr) {
        std::unique_ptr<TFoComptaEssai> w(TFoBase::Create<TFoComptaEssai>(nullptr, nullptr, true));
        auto minuterie = std::make_unique<TMinuterieEssai>();
        // The raw pointer is taken before ownership moves to the frame; it is valid only while the
        // frame keeps this timer.
        if (AMinuterie)
            *AMinuterie = minuterie.get();
        w->Essai()->DefinirMinuterie(std::move(minuterie));
        return w;
    }
    // A refusal leaves here as an exception. A null result means the registry gave back something
    // other than this window class.
    TFoComptaEssai *Ouvrir(const TGUID &APeriode, const QString &AVue = {}) {
        return dynamic_cast<TFoComptaEssai *>(
            Formes().execute(FormeClasseOf<TFoComptaEssai>(), RemplirParametresCompta(APeriode, AVue)));
    }
};

TEST_F(ComptaListe, OpensOnTheSessionsPeriodWithItsReportKind) {
    TScriptedPrompts prompts;
    // The empty period id stands for the session's own period, here POuvert.
    TFoComptaEssai *w = Ouvrir(TGUID::Empty(), QStringLiteral("balance"));
    ASSERT_NE(w, nullptr);
    TFrComptaEssai *f = w->Essai();
    EXPECT_TRUE(f->Initialise());
    EXPECT_EQ(f->Periode().Id, G(POuvert));
    EXPECT_EQ(f->Periode().DateDeb, QStringLiteral("2026-01-01"));
    EXPECT_EQ(f->InfoParams()->CodePeriode(), G(POuvert));
    EXPECT_EQ(f->Vue(), QStringLiteral("balance"));
    EXPECT_EQ(f->Initialisations, 1);
    EXPECT_FALSE(w->ItmValider()->Visible());
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 3);
    // A single loading text shows that opening loaded the list once.
    EXPECT_EQ(f->Statuts, QStringList{QStringLiteral("Chargement…")});
    EXPECT_FALSE(f->view()->OptionsData().Editing);
    EXPECT_FALSE(f->view()->OptionsData().Inserting);
    // The same action twice: two windows.
    TFoComptaEssai *autre = Ouvrir(G(PClos));
    ASSERT_NE(autre, nullptr);
    EXPECT_NE(autre, w);
    EXPECT_EQ(autre->Essai()->Periode().Id, G(PClos));
    EXPECT_EQ(autre->Essai()->Vue(), QString());
    // Closing asks nothing.
    TCloseAction action = caNone;
    // Cancel() answers through its argument: caFree means the window is to be freed on closing.
    f->Cancel(action);
    EXPECT_EQ(action, caFree);
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

TEST_F(ComptaListe, RefusalsLeaveNoWindow) {
    const int avant = FenetresEssai();
    EXPECT_EQ(RefusCadre([&] { Ouvrir(G(PCache)); }),
              QStringLiteral("Exercice absent ou consultation comptable interdite."));
    // The right stays withdrawn for the rest of the test, which is why the modal window below is
    // refused even on the open period.
    Acces(QStringLiteral(R"({"comptabilite.consulter": false})"));
    EXPECT_EQ(RefusCadre([&] { Ouvrir(TGUID::Empty()); }),
              QStringLiteral("Exercice absent ou consultation comptable interdite."));
    // Refused windows may still be waiting for their deferred deletion, so it is delivered before
    // counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FenetresEssai(), avant);

    // A modal window whose initialisation raises is freed all the same.
    QPointer<TFoComptaEssai> modale;
    EXPECT_EQ(RefusCadre([&] {
                  ExecuterFenetreModaleCompta<TFoComptaEssai>(nullptr, [&](TFoComptaEssai &w) {
                      // The pointer is noted before Initialiser() raises; a QPointer turns null
                      // once its object is destroyed, which proves the release.
                      modale = &w;
                      w.Cadre()->Initialiser(G(POuvert));
                  });
              }),
              QStringLiteral("Exercice absent ou consultation comptable interdite."));
    EXPECT_TRUE(modale.isNull());
}

TEST_F(ComptaListe, RightsFlags) {
    struct Cas {
        const char *actions;
        TFrComptaListeBase::TDroitsDemandes demandes;
        bool generer, valider, lettrer;
        const char *refus;
    };
    using D = TFrComptaListeBase::TDroitsDemandes;
    // A flag is true only if the frame asks for that right and the group has it. An empty set of
    // actions withdraws nothing, so the first row gets both rights it asks for; the third frame
    // asks only for Lettrer, so PeutGenerer() is false whatever the group may do.
    const Cas cas[] = {
        {"", D::GenererValider, true, true, false, nullptr},
        {R"({"comptabilite.valider": false})", D::GenererValider, true, false, false, nullptr},
        {R"({"comptabilite.generer": false})", D::Lettrer, false, false, true, nullptr},
        {R"({"comptabilite.lettrer": false})", D::Lettrer, false, false, false, nullptr},
        {R"({"comptabilite.generer": false, "comptabilite.valider": false})", D::Aucun, false, false, false,
         nullptr},
    };
    for (const Cas &c : cas) {
        Acces(QString::fromUtf8(c.actions));
        // A new window for each case, since the rights and the frame's demands must both be in
        // place before Initialiser().
        auto w = Modale();
        TFrComptaEssai *f = w->Essai();
        f->Demandes = c.demandes;
        f->Initialiser(TGUID::Empty());
        EXPECT_EQ(f->PeutGenerer(), c.generer) << c.actions;
        EXPECT_EQ(f->PeutValider(), c.valider) << c.actions;
        EXPECT_EQ(f->PeutLettrer(), c.lettrer) << c.actions;
    }
    // Without 'consulter' the period resolution, which comes first, refuses; nothing loads.
    Acces(QStringLiteral(R"({"comptabilite.consulter": false})"));
    auto w = Modale();
    EXPECT_EQ(RefusCadre([&] { w->Essai()->Initialiser(TGUID::Empty()); }),
              QStringLiteral("Exercice absent ou consultation comptable interdite."));
    EXPECT_FALSE(w->Essai()->Initialise());
    EXPECT_EQ(w->Essai()->Chargements, 0);
}

TEST_F(ComptaListe, SearchTextsReloadAfterTheDelay) {
    TMinuterieEssai *minuterie = nullptr;
    auto w = Modale(&minuterie);
    TFrComptaEssai *f = w->Essai();
    // Before initialisation neither a changed text nor a refresh has any effect: no timer starts
    // and nothing loads.
    f->RechercheModifiee(); // not initialised yet
    EXPECT_FALSE(minuterie->Active());
    f->Actualiser(TGUID::Empty());
    EXPECT_EQ(f->Chargements, 0);

    f->Recherche = {QStringLiteral("411")};
    f->Initialiser(TGUID::Empty());
    EXPECT_EQ(f->Chargements, 1);
    EXPECT_EQ(f->DerniersTextesRecherche(), QStringList{QStringLiteral("411")});
    EXPECT_FALSE(minuterie->Active());

    // Each change restarts the timer; it fires once, and only a text that differs reloads.
    f->RechercheModifiee();
    f->RechercheModifiee();
    EXPECT_TRUE(minuterie->Active());
    EXPECT_EQ(minuterie->Ms, 600);
    // The texts are still "411", the ones of the last load, so the firing stops the timer and the
    // count stays at 1.
    minuterie->Declencher();
    EXPECT_FALSE(minuterie->Active());
    EXPECT_EQ(f->Chargements, 1);
    f->Recherche = {QStringLiteral("512")};
    f->RechercheModifiee();
    f->EnAttente = true; // a drop-down still open: wait again
    minuterie->Declencher();
    EXPECT_TRUE(minuterie->Active());
    EXPECT_EQ(f->Chargements, 1);
    f->EnAttente = false;
    // With the drop-down closed the postponed search goes through: "512" differs from "411", and
    // the count goes from 1 to 2.
    minuterie->Declencher();
    EXPECT_EQ(f->Chargements, 2);
    EXPECT_EQ(f->DerniersTextesRecherche(), QStringList{QStringLiteral("512")});
    // A combo reloads at once, and a load stops a pending search.
    f->RechercheModifiee();
    f->FiltreModifie();
    EXPECT_EQ(f->Chargements, 3);
    EXPECT_FALSE(minuterie->Active());
}

TEST_F(ComptaListe, AFailedLoadAndTheReloadAfterIt) {
    // One pass for each ending: the statement kept, then the statement emptied.
    for (const bool vider : {false, true}) {
        auto w = Modale();
        TFrComptaEssai *f = w->Essai();
        f->Vider = vider;
        f->Initialiser(TGUID::Empty());
        ASSERT_EQ(f->view()->DataController()->RecordCount(), 3);
        // The server meets the error in the middle of the set: g = 1 gives -1, g = 2 divides by
        // zero.
        gSqlEssai =
            QStringLiteral("SELECT md5(g::text)::uuid AS id, 1 / (g - 2) AS n FROM generate_series(1, 3) g");
        // Created after the good first load, so the single prompt counted below belongs to the
        // failure.
        TScriptedPrompts prompts;
        EXPECT_FALSE(f->ChargerListe(gSqlEssai));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
        EXPECT_FALSE(prompts.Asked()[0].Text.isEmpty());
        EXPECT_EQ(f->Statuts.last(), prompts.Asked()[0].Text);
        // The view's statement is empty exactly when the frame asked for that.
        EXPECT_EQ(f->view()->GetSQL().isEmpty(), vider) << vider;
        EXPECT_EQ(f->Chargements, 1);
        // The next load sets its text again and runs it anew.
        gSqlEssai = QStringLiteral("SELECT md5(g::text)::uuid AS id FROM generate_series(1, 2) g");
        f->Actualiser(TGUID::Empty());
        EXPECT_EQ(f->Chargements, 2);
        EXPECT_EQ(f->view()->DataController()->RecordCount(), 2);
        EXPECT_EQ(prompts.Asked().size(), 1);
        // Restored for the second pass, whose first load reads this global and must find three
        // rows again.
        gSqlEssai = QStringLiteral(
            "SELECT md5('essai-' || g::text)::uuid AS id, g AS n FROM generate_series(1, 3) g");
    }
}

TEST_F(ComptaListe, ActionHandlersShowTheirErrorsAndStop) {
    TScriptedPrompts prompts;
    TErreursEnregistrees erreurs;
    bool fin = false;
    // Returns true when the action ends normally. The program's own Exception is shown and logged
    // and gives false, while any other type passes through to the caller, as the runtime_error
    // below does.
    EXPECT_FALSE(ExecuterActionCompta([&] {
        auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT public.compta_lire_piece(:p, NULL)"), true);
        q->ParamByName(QStringLiteral("p"))->SetAsGuid(TGUID::New());
        // Withdrawn after the query is built and before it runs, so the refusal comes from the
        // server's function.
        Acces(QStringLiteral(R"({"comptabilite.consulter": false})"));
        q->Execute();
        fin = true;
    }));
    EXPECT_FALSE(fin);
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    // The server's refusal is its sentence alone; the log keeps the whole text.
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Consultation comptable interdite pour ce groupe."));
    EXPECT_EQ(erreurs.Rapports.size(), 1);
    EXPECT_TRUE(ExecuterActionCompta([] {}));
    EXPECT_THROW(ExecuterActionCompta([] { throw std::runtime_error("autre"); }), std::runtime_error);
    EXPECT_EQ(prompts.Asked().size(), 1);
}

TEST_F(ComptaListe, BothStatementFormsWithStableRowIds) {
    // A document with a total and two lines; the second line has no "debit" key.
    const QString document = QStringLiteral(
        "jsonb_build_object('total_debit', '10.00', 'lignes', jsonb_build_array("
        "jsonb_build_object('compte', '62', 'debit', '10.00'), jsonb_build_object('compte', '512')))");
    struct Cas {
        QString sql;
        QStringList comptes;
    };
    // In the document form a line is x.l, its rank x.n and the whole document res.a, so a
    // document-level total can be shown on each row. In the set form an element is x.p, and its id
    // is built here from two parts, the account and the rank.
    const Cas cas[] = {
        {TFrComptaListeBase::SqlListeDocument(
             document,
             TFrComptaListeBase::IdSynthetique(QStringLiteral("saisie"), QStringLiteral("x.n")) +
                 QStringLiteral(" AS id, x.l->>'compte' AS compte, res.a->>'total_debit' AS total_debit")),
         {QStringLiteral("62"), QStringLiteral("512")}},
        {TFrComptaListeBase::SqlListeEnsemble(
             QStringLiteral("jsonb_array_elements('[{\"compte\":\"401\"},{\"compte\":\"411\"}]'::jsonb)"),
             TFrComptaListeBase::IdSynthetiqueParties(
                 {QStringLiteral("x.p->>'compte'"), QStringLiteral("x.n")}) +
                 QStringLiteral(" AS id, x.p->>'compte' AS compte")),
         {QStringLiteral("401"), QStringLiteral("411")}},
    };
    for (const Cas &c : cas) {
        gSqlEssai = c.sql;
        auto w = Modale();
        TFrComptaEssai *f = w->Essai();
        f->Initialiser(TGUID::Empty());
        TKv7PgSqlGridView *v = f->view();
        ASSERT_EQ(v->DataController()->RecordCount(), 2) << c.sql.toStdString();
        QStringList comptes;
        QList<TGUID> ids;
        for (int r = 0; r < 2; ++r) {
            comptes << v->GetValueByColName(QStringLiteral("compte"), r).toString();
            ids << v->GetGuidByColName(QStringLiteral("id"), r);
        }
        EXPECT_EQ(comptes, c.comptes);
        EXPECT_NE(ids[0], ids[1]);
        EXPECT_FALSE(ids[0].IsEmpty());
        // Same rows, same ids after a reload, which lets anything that remembers a row by its id
        // find it again.
        f->Actualiser(TGUID::Empty());
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(v->GetGuidByColName(QStringLiteral("id"), r), ids[r]);
    }
    // The synthetic id is the md5 of the prefixed key, as the server computes it for any list.
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT md5('saisie-1')::uuid"), true);
    q->Execute();
    // The first line has rank 1, and with the prefix "saisie" its key is "saisie-1", the text
    // hashed in the query above.
    gSqlEssai = cas[0].sql;
    auto w = Modale();
    w->Essai()->Initialiser(TGUID::Empty());
    EXPECT_EQ(w->Essai()->view()->GetGuidByColName(QStringLiteral("id"), 0), q->AsUuid(0));
    // Row index 1 is the second line: it carries the document's total as well.
    EXPECT_EQ(w->Essai()->view()->GetValueByColName(QStringLiteral("total_debit"), 1).toString(),
              QStringLiteral("10.00"));
}

TEST_F(ComptaListe, TheAccountingActions) {
    const std::vector<TActionComptable> &actions = ActionsComptables();
    ASSERT_EQ(actions.size(), 20u);
    EXPECT_STREQ(actions.front().Id, "comptabilite.diagnostic");
    EXPECT_STREQ(actions.back().Id, "comptabilite.analytique.budgets");
    QHash<QString, QString> classeDe, vueDe;
    for (const TActionComptable &a : actions) {
        const QString id = QString::fromLatin1(a.Id);
        EXPECT_NE(RegistreActions().Definition(id), nullptr) << a.Id;
        EXPECT_TRUE(bool(RegistreActions().ExecutionDe(id))) << a.Id;
        const QString classe = QString::fromLatin1(a.Classe);
        // Each window is either in the program or announced as coming.
        EXPECT_TRUE(Formes().ActionByClassName(classe) || FenetreAVenir(classe)) << a.Classe;
        // Both maps are filled for the checks after the loop; an action without a kind gets an
        // empty text.
        classeDe[id] = classe;
        vueDe[id] = a.Vue ? QString::fromLatin1(a.Vue) : QString();
    }
    // The three reports of the consultation each on its own kind; "balance" to two windows.
    for (const char *id : {"comptabilite.journaux", "comptabilite.grand-livre", "comptabilite.balance"})
        EXPECT_EQ(classeDe[QLatin1String(id)], QStringLiteral("TFoComptaConsultation")) << id;
    // Compared as sets, so this shows that the three kinds are all there and distinct, not which
    // action has which.
    EXPECT_EQ(QSet<QString>({vueDe[QStringLiteral("comptabilite.journaux")],
                             vueDe[QStringLiteral("comptabilite.grand-livre")],
                             vueDe[QStringLiteral("comptabilite.balance")]}),
              QSet<QString>(
                  {QStringLiteral("journaux"), QStringLiteral("grand_livre"), QStringLiteral("balance")}));
    EXPECT_EQ(vueDe[QStringLiteral("comptabilite.analytique.balance")], QStringLiteral("balance"));
    EXPECT_EQ(classeDe[QStringLiteral("comptabilite.analytique.balance")],
              QStringLiteral("TFoComptaAnalytique"));
    EXPECT_EQ(classeDe[QStringLiteral("comptabilite.generer")], QStringLiteral("TFoComptaGenerationLot"));

    // An executor opens its class on the session's current period with its kind; after the period
    // changes, the next window opens on the new one and the open one keeps its own.
    const TVelmorDefinitionAction &definition =
        *RegistreActions().Definition(QStringLiteral("comptabilite.grand-livre"));
    // The session's period is changed between two openings, so each window shows the period in
    // force when it was opened.
    InfoUserDossier()->SetCodePeriode(G(POuvert));
    ExecutionComptable(QStringLiteral("TFoComptaEssai"), QStringLiteral("grand_livre"))(definition);
    InfoUserDossier()->SetCodePeriode(G(PClos));
    ExecutionComptable(QStringLiteral("TFoComptaEssai"), QStringLiteral("grand_livre"))(definition);
    QList<TGUID> periodes;
    for (QWidget *x : QApplication::allWidgets())
        if (auto *w = dynamic_cast<TFoComptaEssai *>(x)) {
            EXPECT_EQ(w->Essai()->Vue(), QStringLiteral("grand_livre"));
            periodes << w->Essai()->Periode().Id;
        }
    // allWidgets() promises no order, so both lists are sorted before comparing. The equality also
    // proves that exactly two windows were opened.
    std::sort(periodes.begin(), periodes.end());
    QList<TGUID> attendues = {G(POuvert), G(PClos)};
    std::sort(attendues.begin(), attendues.end());
    EXPECT_EQ(periodes, attendues);

    // A window still to come: the notice of the feature, no window.
    if (FenetreAVenir(QStringLiteral("TFoComptaConsultation"))) {
        // Runs only while this window is still announced as coming; once it is in the program the
        // branch is passed over.
        TScriptedPrompts prompts;
        RegistreActions().ExecutionDe(QStringLiteral("comptabilite.balance"))(definition);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Information);
    }
}

} // namespace
