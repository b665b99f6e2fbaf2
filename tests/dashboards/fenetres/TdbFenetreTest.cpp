// The dashboard window over a real dossier, offscreen, on a clock and timers the test drives and
// a renderer whose requests are counted: opening (and the reasons a dashboard cannot be shown),
// one window per dashboard, the filters and the period line, the empty states, the element menus,
// and the automatic refresh with its debounce, its periodic timer and its subscription.

#include "dashboards/windows/FoTableauBord.h"
#include "dashboards/windows/FrTableauBord.h"

#include "dashboards/export/TdbExport.h"
#include "dashboards/render/TdbRendu.h"
#include "dashboards/windows/TdbHorloge.h"
#include "dashboards/windows/TdbListeCochee.h"
#include "data/KvNotifications.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/actions/ServicesCommandes.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace {

// The conversion's result is not checked, so the text passed in must be a well-formed id.
TGUID GuidFen(const char *ATexte) {
    TGUID g;
    TryTextToGuid(QLatin1String(ATexte), g);
    return g;
}

// Dashboards of the suite: two cards (one source with drill-down, one without) and an element
// whose source the dossier lacks, refreshed every 5 minutes and after changes; one without rows;
// one whose sources are all missing; one whose definition is no object; one refreshed by hand.
const char *const TableauVentes = "0190bbbb-0000-7000-8000-000000000001";
// The five ids share the prefix 0190bbbb-, which SetUp's DELETE relies on; a dashboard added with
// another prefix would not be cleared from the table.
const char *const TableauVide = "0190bbbb-0000-7000-8000-000000000002";
const char *const TableauAbsent = "0190bbbb-0000-7000-8000-000000000003";
const char *const TableauIllisible = "0190bbbb-0000-7000-8000-000000000004";
const char *const TableauManuel = "0190bbbb-0000-7000-8000-000000000005";

// A timer that fires when the test's clock reaches it.
class TMinuterieFen final : public ITdbMinuterie {
public:
    // The clock is held by reference, so the timer sees each move of the fixture's clock without
    // being told, and the fixture must outlive it.
    explicit TMinuterieFen(const uint64_t &AMaintenant) : FMaintenant(AMaintenant) {}
    // On a running timer the countdown starts again from now: at clock 1000000, an interval of
    // 300000 puts the deadline at 1300000. On a stopped one the value is only stored, and Demarrer
    // uses it.
    void SetInterval(int AMs) override {
        FInterval = AMs;
        if (FActive)
            FEcheance = FMaintenant + uint64_t(FInterval);
    }
    int Interval() const override { return FInterval; }
    // Starting a timer that already runs postpones its deadline to a full interval from now.
    void Demarrer() override {
        FActive = true;
        FEcheance = FMaintenant + uint64_t(FInterval);
    }
    // The old deadline stays in place; Avancer ignores it because it looks at Active() first.
    void Arreter() override { FActive = false; }
    bool Active() const override { return FActive; }
    uint64_t Echeance() const { return FEcheance; }
    // The next deadline is set before the callback runs, so a callback that restarts, stops or
    // retimes the timer has the last word. The timer repeats until stopped; with an interval of
    // zero its deadline would never move, and Avancer would loop on it unless the callback stopped
    // it.
    void Tic() {
        FEcheance += uint64_t(FInterval);
        if (OnTimer)
            OnTimer();
    }

private:
    const uint64_t &FMaintenant;
    int FInterval = 0;
    bool FActive = false;
    uint64_t FEcheance = 0;
};

// The catalogue of the renderer and its engine: requests are counted, never answered.
class TServicesFen final : public ITdbServicesRendu {
public:
    // Only "ventes" and "sans" exist here. A card whose source is "absente" is therefore never
    // found, which is what the tests on missing sources rest on.
    TServicesFen() {
        TTdbSource ventes;
        ventes.Code = QStringLiteral("ventes");
        ventes.Titre = QStringLiteral("Chiffre d'affaires");
        ventes.Colonnes = {{QStringLiteral("ca"), QStringLiteral("CA"), trMesure, tfMontant}};
        ventes.Explorations = {QStringLiteral("documents"), QStringLiteral("fiche")};
        // Copied from the first source so that the two differ only in code, title and
        // explorations; a difference between their menus then comes from the explorations.
        TTdbSource sans = ventes;
        sans.Code = QStringLiteral("sans");
        sans.Titre = QStringLiteral("Sans exploration");
        sans.Explorations.clear();
        Sources = {ventes, sans};
    }
    // ASource is written only when the code is found; on false it keeps what the caller put in it.
    bool TrouverSource(const QString &ACode, TTdbSource &ASource) override {
        for (const TTdbSource &s : Sources)
            if (s.Code == ACode) {
                ASource = s;
                return true;
            }
        return false;
    }
    // The completion callback is left unnamed and dropped, so an element never gets a result and
    // stays in its computing state, a text the PDF test looks for. The caller still gets a
    // non-null calculation object.
    ITdbCalculPtr LancerCalcul(const TTdbSource &ASource, const TTdbParametres &AParams,
                               TTdbFinCalcul) override {
        Demandes.append({ASource.Code, AParams});
        return std::make_shared<TTdbCalcul>();
    }
    // Recalculations so far: every one asks for the "ventes" card.
    int Calculs() const {
        // One recalculation of the sales dashboard appends two requests, "ventes" then "sans".
        // Counting only the first code gives 1 for it instead of 2, so the tests can compare with
        // avant + 1.
        int n = 0;
        for (const auto &d : Demandes)
            n += d.first == QLatin1String("ventes");
        return n;
    }
    QList<TTdbSource> Sources;
    // Requests in the order they were made, with a copy of their parameters: last() tells what the
    // latest recalculation asked for.
    QList<QPair<QString, TTdbParametres>> Demandes;
};

// The fixture replaces the window environment's clock, date, timer factory and rendering services
// with its own. A test opens windows with Ouvrir, acts on the frame, moves time with Avancer and
// reads the outcome from the frame and from FServices.Demandes. Since the environment is shared by
// the process and its functions capture the fixture, TearDown has to destroy the windows and reset
// that environment before the fixture goes.
class TdbFenetreTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base's SetUp only returns from that function, so it has
        // to be tested here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString carte = QStringLiteral(R"({"type": "kpi", "source": "%1", "titre": "%2"})");
        // The three cards go in through a single arg() call, which replaces all markers in one
        // pass and never rescans the inserted text. The third card, "absente", sits alone on the
        // second row so that a whole row lacks its source.
        const QString ventes =
            QStringLiteral(R"({"version": 1, "rafraichissement": {"minutes": 5, "surModification": true},
                "lignes": [{"elements": [%1, %2]}, {"elements": [%3]}]})")
                .arg(carte.arg(QStringLiteral("ventes"), QStringLiteral("Ventes")),
                     carte.arg(QStringLiteral("sans"), QStringLiteral("Sans")),
                     carte.arg(QStringLiteral("absente"), QStringLiteral("Absente")));
        const QString manuel =
            QStringLiteral(R"({"rafraichissement": {"minutes": 0, "surModification": false},
                "lignes": [{"elements": [%1]}]})")
                .arg(carte.arg(QStringLiteral("ventes"), QStringLiteral("Ventes")));
        // The JSON texts are placed between SQL quotes as they are, so the titles in them must not
        // contain an apostrophe. The % of the LIKE pattern is followed by a quote, not a digit, so
        // arg() leaves it alone. ESSAI-VIDE has an empty title on purpose: the title test reads
        // the replacement texts from it.
        db->ExecuteDirect(
            QStringLiteral("DELETE FROM tdb_tableau WHERE id::text LIKE '0190bbbb-%';"
                           "INSERT INTO tdb_tableau (id, code, titre, description, config) VALUES "
                           "('%1', 'ESSAI-VENTES', 'Ventes du mois', 'Les ventes en cours', '%2'),"
                           "('%3', 'ESSAI-VIDE', '', '', '{\"lignes\": []}'),"
                           "('%4', 'ESSAI-ABSENT', 'Absent', '', '{\"lignes\": [{\"elements\": [%5]}]}'),"
                           "('%6', 'ESSAI-ILLISIBLE', 'Illisible', '', '[1, 2]'),"
                           "('%7', 'ESSAI-MANUEL', 'Manuel', '', '%8')")
                .arg(QLatin1String(TableauVentes), ventes, QLatin1String(TableauVide),
                     QLatin1String(TableauAbsent),
                     carte.arg(QStringLiteral("absente"), QStringLiteral("Absente")),
                     QLatin1String(TableauIllisible), QLatin1String(TableauManuel), manuel));

        TTdbEnvironnementFenetre &env = EnvironnementTableauBord();
        // Ticks follows the test's clock, while Maintenant below is a fixed date: moving time on
        // with Avancer never changes the day or the "Calculé le" text.
        env.Ticks = [this] { return FMaintenant; };
        env.Maintenant = [] {
            return DateTime::FromQDate(QDate(2026, 11, 15)) + DateTime::EncodeTime(10, 30, 0);
        };
        // The caller gets the ownership through the unique_ptr; the fixture only keeps a raw
        // pointer so that Avancer can fire the timer. The pointer is not removed when a window
        // goes, so a test that closes a window must not call Avancer afterwards.
        env.CreerMinuterie = [this]() -> std::unique_ptr<ITdbMinuterie> {
            auto m = std::make_unique<TMinuterieFen>(FMaintenant);
            FMinuteries.append(m.get());
            return m;
        };
        env.Services = &FServices;
    }
    void TearDown() override {
        // A window closed during the test has already cleared its QPointer, and deleting null does
        // nothing, so no window is deleted twice. The windows go first, while the environment and
        // the main window they were created with still exist.
        for (const QPointer<TFoBase> &w : FFenetres)
            delete w.data();
        delete FPrincipale;
        SetFormesMainForm(nullptr);
        // Events still queued by the closed windows are delivered while the test's environment is
        // in place, before it is reset on the next line.
        QCoreApplication::processEvents();
        ReinitialiserEnvironnementTableauBord();
        // The list is in reverse order of replacement: if a test replaces the same function twice,
        // its first definition is restored last and remains.
        for (const QString &definition : std::as_const(FFonctions))
            ExecAdmin(definition);
        PgDossierTest::TearDown();
    }

    // A window of the dashboard, created as the registry creates it, outside any main window.
    TFrKvTableauBord *Ouvrir(const char *AId) {
        TTdbInfoParams info;
        // A null AId leaves a default-built id, which is how the tests open a window with no
        // dashboard chosen.
        info.SetId(AId ? GuidFen(AId) : TGUID{});
        // This goes round OuvrirTableauBord and its one window per dashboard, so a test can open
        // the same dashboard several times and get a fresh window each time.
        auto *w =
            TFoBase::Create<TFoKvTableauBord>(nullptr, &info, false, InfoParamsClassOf<TTdbInfoParams>());
        FFenetres.append(w);
        return w->FrameTableau();
    }
    // The main window with its tabs, for the registry.
    void Principale() {
        FPrincipale = new QWidget;
        // The area is a child of the main window and goes with it. Principale must run before
        // OuvrirTableauBord, since the registry places its windows there.
        new QMdiArea(FPrincipale);
        SetFormesMainForm(FPrincipale);
    }
    // Moves the clock on, firing the timers on their way in time order.
    void Avancer(uint64_t AMs) {
        const uint64_t fin = FMaintenant + AMs;
        // The search starts over after each tick because a callback may start, stop or postpone
        // any timer. A timer can fire several times in one call: with an interval of 300000,
        // Avancer(600000) gives two ticks.
        for (;;) {
            TMinuterieFen *prochaine = nullptr;
            // Picks the running timer with the earliest deadline within the span; on equal
            // deadlines the strict comparison keeps the one created first.
            for (TMinuterieFen *m : std::as_const(FMinuteries))
                if (m->Active() && m->Echeance() <= fin &&
                    (!prochaine || m->Echeance() < prochaine->Echeance()))
                    prochaine = m;
            if (!prochaine)
                break;
            // The clock is set to the deadline before the tick, so code that reads Ticks in the
            // callback sees the moment the timer was due, not the end of the span.
            FMaintenant = prochaine->Echeance();
            prochaine->Tic();
        }
        FMaintenant = fin;
    }
    // Hands the frame a batch of one event directly, without the database listener, so the refresh
    // tests depend on the test's clock alone.
    static void Notifier(TFrKvTableauBord *AFrame) {
        THandleCodeEvent lot;
        TCodeEvent e;
        e.CatEvent = 6;
        lot.CodeEvents.append(e);
        AFrame->ActualiseGrille(lot);
    }
    void Executer(const QString &ASql) { db->ExecuteDirect(ASql); }
    // Replaces a function of the dossier until the end of the test, as the dossier's owner.
    void RemplacerFonction(const QString &ASignature, const QString &ADefinition) {
        auto admin = ConnectAdmin();
        // The current definition is read before it is overwritten. pg_get_functiondef returns a
        // complete CREATE OR REPLACE statement, so TearDown can run the saved text as it is. The
        // signature must name the argument types, as in "public.tdb_lire(uuid)", or the cast to
        // regprocedure fails and nothing is replaced.
        auto q = TKvPgSql::CreateRead(
            admin.get(), QStringLiteral("SELECT pg_get_functiondef(CAST(:f AS text)::regprocedure)"));
        q->ParamByName(QStringLiteral("f"))->SetAsString(ASignature);
        q->Execute();
        FFonctions.prepend(q->AsString(0, 0));
        q->Close();
        // PostgreSQL refuses to change a function's return type with CREATE OR REPLACE, so the new
        // definition must repeat the same returned columns.
        admin->ExecuteDirect(ADefinition);
    }

    // Milliseconds; only Avancer moves it.
    uint64_t FMaintenant = 1000000;
    QList<TMinuterieFen *> FMinuteries;
    TServicesFen FServices;
    QList<QPointer<TFoBase>> FFenetres;
    QPointer<QWidget> FPrincipale;
    QStringList FFonctions;
};

// Absent and hidden are told apart so that a check for "caché" fails when the item no longer
// exists under that name, instead of passing by accident.
QString ItemVisibleFen(TFrKvTableauBord *f, const char *ANom) {
    TLayoutItem *i = f->LayoutBase()->FindItem(QLatin1String(ANom));
    return i ? (i->Visible() ? QStringLiteral("visible") : QStringLiteral("caché"))
             : QStringLiteral("absent");
}

} // namespace

TEST_F(TdbFenetreTest, ADashboardThatCannotBeReadShowsOnlyItsReason) {
    // The function raises for TableauManuel alone and reads the other ids as usual, so a single
    // replacement serves the whole table of cases. The columns are prefixed with t. because the
    // names in RETURNS TABLE are also PL/pgSQL variables, and a bare "id" would be ambiguous.
    RemplacerFonction(
        QStringLiteral("public.tdb_lire(uuid)"),
        QStringLiteral("CREATE OR REPLACE FUNCTION public.tdb_lire(p_id uuid) "
                       "RETURNS TABLE (id uuid, code text, titre text, description text, domaine text, "
                       "modele boolean, config jsonb, datemodif timestamptz) LANGUAGE plpgsql AS $$ "
                       "BEGIN IF p_id = '%1' THEN RAISE EXCEPTION 'lecture du tableau refusée'; END IF; "
                       "RETURN QUERY SELECT t.id, t.code, t.titre, t.description, t.domaine, t.modele, "
                       "t.config, t.datemodif FROM tdb_tableau t WHERE t.id = p_id; END $$")
            .arg(QLatin1String(TableauManuel)));
    struct {
        const char *Id;
        QString Raison;
        QString Titre;
    } cas[] = {
        {nullptr, "Aucun tableau de bord choisi", "indisponible"},
        {"0190bbbb-0000-7000-8000-0000000000ff", "Tableau de bord introuvable", "indisponible"},
        // the record was read, its definition was not
        {TableauIllisible, "Configuration du tableau de bord illisible", "Illisible"},
        {TableauManuel, "lecture du tableau refusée", "indisponible"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Raison.toStdString());
        TFrKvTableauBord *f = Ouvrir(c.Id);
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->Illisible());
        EXPECT_EQ(f->LblVide()->Caption(),
                  QStringLiteral("Ce tableau de bord ne peut pas être affiché : ") + c.Raison);
        EXPECT_TRUE(f->LblVide()->Visible());
        EXPECT_FALSE(f->GrpFiltres()->Visible());
        EXPECT_FALSE(f->LblPeriode()->Visible());
        EXPECT_EQ(ItemVisibleFen(f, "ItmImprimer"), QStringLiteral("caché"));
        EXPECT_EQ(ItemVisibleFen(f, "ItmExporter"), QStringLiteral("caché"));
        EXPECT_EQ(f->LblTitre()->Caption(), QStringLiteral("Tableau de bord ") + c.Titre);
        // nothing is computed, timed or subscribed
        f->Recalculer(true);
        // SurModification cannot be what stops this: the frame must drop the notification because
        // it has no readable dashboard.
        Notifier(f);
        f->ConfigurerMinuterie();
        EXPECT_FALSE(f->Minuterie()->Active());
        EXPECT_FALSE(f->Apaisement()->Active());
        // The list is not cleared between cases, so it stays empty only if no window so far, on
        // opening or afterwards, has asked for anything.
        EXPECT_TRUE(FServices.Demandes.isEmpty());
    }
}

TEST_F(TdbFenetreTest, OneWindowPerDashboardAndItsTitle) {
    Principale();
    ASSERT_TRUE(ServicesCommandes().OuvrirTableauBord);
    TFoKvTableauBord *a = OuvrirTableauBord(GuidFen(TableauVentes));
    ASSERT_TRUE(a);
    FFenetres.append(a);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Tableau de bord — Ventes du mois"));
    EXPECT_EQ(a->FrameTableau()->LblTitre()->Caption(), QStringLiteral("Tableau de bord Ventes du mois"));
    EXPECT_EQ(a->FrameTableau()->LblTitre()->Hint(), QStringLiteral("Les ventes en cours"));
    EXPECT_EQ(a->FrameTableau()->TitreImpression(), QStringLiteral("Ventes du mois"));
    // the home page's entry brings the same window forward; edition switches it to configuration
    ServicesCommandes().OuvrirTableauBord(GuidFen(TableauVentes), true);
    // This call does not ask for edition, yet the window must still be in configuration on the
    // next line: bringing a window forward does not switch the mode off.
    EXPECT_EQ(OuvrirTableauBord(GuidFen(TableauVentes)), a);
    EXPECT_TRUE(a->FrameTableau()->Edition());
    TFoKvTableauBord *b = OuvrirTableauBord(GuidFen(TableauVide));
    FFenetres.append(b);
    ASSERT_TRUE(b);
    EXPECT_NE(a, b);
    EXPECT_EQ(FenetresMdi(FPrincipale).size(), 2);
    // With an empty title the window's caption and the printed title use different texts,
    // "indisponible" and "sans titre".
    EXPECT_EQ(b->windowTitle(), QStringLiteral("Tableau de bord — indisponible"));
    EXPECT_EQ(b->FrameTableau()->TitreImpression(), QStringLiteral("sans titre"));

    QPointer<TFoKvTableauBord> garde(a);
    FermerTableauBord(GuidFen(TableauVentes));
    // A deferred deletion waits for control to return to an event loop, which does not happen
    // inside a test, so it is delivered explicitly. The QPointer in FFenetres is cleared at the
    // same time, and TearDown skips the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(garde.isNull());
    EXPECT_EQ(FenetresMdi(FPrincipale).size(), 1);
}

TEST_F(TdbFenetreTest, TheStoresFilterShowsWithTwoStoresAndSendsTheCheckedOnes) {
    const char *const magasins[] = {"0190bbbb-0000-7000-8001-000000000001",
                                    "0190bbbb-0000-7000-8001-000000000002"};
    // the suite's own dossier: its stores are the test's
    for (int n = 0; n <= 2; ++n) {
        SCOPED_TRACE(n);
        ExecAdmin("TRUNCATE magazin CASCADE"); // emptying a table is the owner's work
        // by name: "Annexe" before "Dépôt"
        if (n >= 1)
            Executer(QStringLiteral("INSERT INTO magazin (id, nom) VALUES ('%1', 'Dépôt')")
                         .arg(QLatin1String(magasins[0])));
        if (n >= 2)
            Executer(QStringLiteral("INSERT INTO magazin (id, nom) VALUES ('%1', 'Annexe')")
                         .arg(QLatin1String(magasins[1])));
        // Windows of the earlier turns have left their requests here; without clearing, the check
        // that opening sends a request could pass on an old one.
        FServices.Demandes.clear();
        TFrKvTableauBord *f = Ouvrir(TableauVentes);
        EXPECT_EQ(f->ItmMagasins()->Visible(), n == 2);
        EXPECT_EQ(f->Magasins().size(), n);
        // No store checked means an empty list, which stands for all the authorised stores. The
        // request carries that empty list, not the ids of the stores.
        EXPECT_TRUE(f->ParametresCourants().Magasins.isEmpty());
        EXPECT_TRUE(f->LblPeriode()->Caption().endsWith(QStringLiteral(" ; tous vos magasins autorisés.")))
            << f->LblPeriode()->Caption().toStdString();
        ASSERT_FALSE(FServices.Demandes.isEmpty());
        EXPECT_TRUE(FServices.Demandes.last().second.Magasins.isEmpty());
        if (n < 2)
            continue;
        EXPECT_EQ(f->CbMagasins()->text(), QStringLiteral("Tous mes magasins"));
        EXPECT_EQ(f->CbMagasins()->Texte(0), QStringLiteral("Annexe"));
        // The list is sorted by name, so index 1 is "Dépôt", although it was inserted first and
        // has the id magasins[0]. Checking it sends a new request at once, without any timer.
        f->CbMagasins()->SetCoche(1, true);
        EXPECT_EQ(f->CbMagasins()->text(), QStringLiteral("Dépôt"));
        EXPECT_EQ(FServices.Demandes.last().second.Magasins, QList<TGUID>{GuidFen(magasins[0])});
        EXPECT_TRUE(f->LblPeriode()->Caption().endsWith(QStringLiteral(" ; 1 magasin(s) choisi(s).")))
            << f->LblPeriode()->Caption().toStdString();
    }
}

TEST_F(TdbFenetreTest, TheCustomPeriodShowsItsDatesAndRefusesReversedOnes) {
    TFrKvTableauBord *f = Ouvrir(TableauVentes);
    EXPECT_FALSE(f->ItmDebut()->Visible());
    EXPECT_EQ(f->LblCalcul()->Caption(), QStringLiteral("Calculé le 15/11/2026 à 10:30"));
    EXPECT_FALSE(f->ModifiedByUser());
    const int avant = FServices.Calculs();
    // The enum value serves as the index in the list, so the entries must keep the order of the
    // enum. The dates then proposed run from the first of the month to the current day, here
    // 01/11/2026 to 15/11/2026 from the fixed clock.
    f->CbPeriode()->setCurrentIndex(tpPersonnalisee);
    EXPECT_TRUE(f->ItmDebut()->Visible());
    EXPECT_TRUE(f->ItmFin()->Visible());
    EXPECT_EQ(f->EdDebut()->date(), QDate(2026, 11, 1));
    EXPECT_EQ(f->EdFin()->date(), QDate(2026, 11, 15));
    // Exactly one recalculation, although choosing this period also fills in the two date fields.
    ASSERT_EQ(FServices.Calculs(), avant + 1);
    // A reference into the list: it may be used only until the next request is appended, which the
    // change of comparison below does.
    const TTdbParametres &p = FServices.Demandes.last().second;
    EXPECT_EQ(p.Periode, tpPersonnalisee);
    EXPECT_EQ(p.Debut, DateTime::FromQDate(QDate(2026, 11, 1)));
    EXPECT_EQ(p.Fin, DateTime::FromQDate(QDate(2026, 11, 15)));
    EXPECT_EQ(f->LblPeriode()->Caption(),
              QStringLiteral("Du 01/11/2026 au 15/11/2026, comparé au 01/11/2025 – "
                             "15/11/2025 (même période n-1) ; tous vos magasins "
                             "autorisés."));
    f->CbComparaison()->setCurrentIndex(tcAucune);
    EXPECT_EQ(FServices.Calculs(), avant + 2);
    EXPECT_EQ(FServices.Demandes.last().second.Comparaison, tcAucune);
    EXPECT_EQ(f->LblPeriode()->Caption(),
              QStringLiteral("Du 01/11/2026 au 15/11/2026 ; tous vos magasins autorisés."));

    // "Au" before "Du": the message, nothing sent; equal dates are a period
    f->EdFin()->setDate(QDate(2026, 10, 31));
    EXPECT_EQ(f->LblPeriode()->Caption(),
              QStringLiteral("Choisissez une date de début et une date de fin postérieure."));
    EXPECT_EQ(FServices.Calculs(), avant + 2);
    // Du and Au are now both 01/11/2026, a period of one day, which is accepted and recalculated.
    f->EdFin()->setDate(QDate(2026, 11, 1));
    EXPECT_EQ(FServices.Calculs(), avant + 3);
    // Changing the filters is not an edit of the dashboard, so the window must not count as
    // modified.
    EXPECT_FALSE(f->ModifiedByUser());
}

TEST_F(TdbFenetreTest, APeriodTheDossierCannotResolveStillRequestsTheElements) {
    // Every call raises, so the period line can only show the server's message. The cards'
    // requests must not depend on the dates having been resolved for that line.
    RemplacerFonction(
        QStringLiteral("public.tdb_periode(jsonb)"),
        QStringLiteral("CREATE OR REPLACE FUNCTION public.tdb_periode(p jsonb) RETURNS TABLE (debut date, "
                       "fin date, debut_comparaison date, fin_comparaison date) LANGUAGE plpgsql AS $$ "
                       "BEGIN RAISE EXCEPTION 'exercice introuvable'; END $$"));
    TFrKvTableauBord *f = Ouvrir(TableauVentes);
    EXPECT_EQ(f->LblPeriode()->Caption(), QStringLiteral("Période non résolue : exercice introuvable"));
    EXPECT_EQ(FServices.Demandes.size(), 2); // "ventes" and "sans"; "absente" is not in the dossier
}

TEST_F(TdbFenetreTest, TheEmptyStatesSayWhyNothingShows) {
    struct {
        const char *Id;
        bool Visible;
        QString Texte;
    } cas[] = {
        {TableauVentes, false, QString()},
        {TableauAbsent, true,
         "Aucun élément à afficher : les sources de ce tableau ne sont pas disponibles dans ce dossier."},
        {TableauVide, true, "Ce tableau de bord ne contient encore aucun élément."},
    };
    for (const auto &c : cas) {
        TFrKvTableauBord *f = Ouvrir(c.Id);
        EXPECT_EQ(f->LblVide()->Visible(), c.Visible) << c.Id;
        if (c.Visible) {
            EXPECT_EQ(f->LblVide()->Caption(), c.Texte);
        }
    }
    TFrKvTableauBord *f = Ouvrir(TableauVentes);
    // The second row is built even though it has nothing to show; it is hidden rather than left
    // out, so row numbers still match the definition.
    ASSERT_EQ(f->Lignes().size(), 2);
    EXPECT_TRUE(f->Lignes().at(0)->Visible());
    EXPECT_FALSE(f->Lignes().at(1)->Visible()); // its only element's source is missing
    // Three cards are defined but only two elements exist: the one without a source gets none.
    // Ligne and Rang count from zero, so "Sans" is at 0 and 1.
    ASSERT_EQ(f->Rendu()->Elements().size(), 2u);
    EXPECT_EQ(f->Rendu()->Elements().at(1)->Ligne, 0);
    EXPECT_EQ(f->Rendu()->Elements().at(1)->Rang, 1);
}

TEST_F(TdbFenetreTest, ARightClickOnAnElementOffersItsExplorations) {
    TFrKvTableauBord *f = Ouvrir(TableauVentes);
    QWidget *fenetre = f->window();
    // The test aims at positions inside the elements' groups, so the window needs a real size and
    // a finished layout first.
    fenetre->resize(1020, 680);
    // the rows are laid out over a few turns of the event loop
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const auto &elements = f->Rendu()->Elements();
    ASSERT_EQ(elements.size(), 2u);
    // a right click on an element's group, and the menu key on the layout
    auto clic = [&](TTdbElementAffiche *E) {
        QWidget *g = E->Groupe->Widget();
        f->RenduContextPopup(g, g->mapToGlobal(g->rect().center()));
        f->Menu()->hide();
    };
    auto touche = [&] {
        QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(10, 10),
                            f->LayoutBase()->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(f->LayoutBase(), &e);
    };
    // Turns the menu into one text per action, with its disabled and default states as suffixes,
    // so that a single comparison covers wording, order and state.
    auto textes = [&] {
        QStringList r;
        for (QAction *a : f->Menu()->actions())
            r << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (inactif)")) +
                     (f->Menu()->defaultAction() == a ? QStringLiteral(" (défaut)") : QString());
        return r;
    };
    // the menu key leaves the layout its own menu
    touche();
    EXPECT_FALSE(f->LayoutContextPopup(QPoint(-1, -1)));
    EXPECT_EQ(f->Cible(), nullptr);
    EXPECT_TRUE(f->Menu()->actions().isEmpty());
    // a click on the layout over an element's group, outside its controls
    {
        QWidget *g = elements.at(1)->Groupe->Widget();
        // Three pixels above the bottom edge, in the middle: inside the group but below its
        // controls. The event goes to the layout itself, so the point is converted to its
        // coordinates and the frame has to find the element from the position.
        const QPoint p = g->mapTo(f->LayoutBase(), QPoint(g->width() / 2, g->height() - 3));
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, f->LayoutBase()->mapToGlobal(p));
        QCoreApplication::sendEvent(f->LayoutBase(), &e);
        EXPECT_EQ(f->Cible(), elements.at(1).get());
        f->Menu()->hide();
    }

    clic(elements.at(0).get());
    EXPECT_EQ(f->Cible(), elements.at(0).get());
    EXPECT_EQ(f->LigneCible(), -1);
    // The source declares two explorations, "documents" and "fiche", but with no row targeted only
    // the first is offered. The heading is a disabled action that names the element.
    EXPECT_EQ(textes(), (QStringList{"Élément « Ventes » (inactif)",
                                     "Voir les documents de vente de la période (défaut)"}));
    clic(elements.at(1).get());
    EXPECT_EQ(textes(),
              (QStringList{"Élément « Sans » (inactif)", "Aucune exploration pour cet élément (inactif)"}));

    // a target of a menu opened before the dashboard was rebuilt does nothing
    clic(elements.at(0).get());
    f->ConstruireLignes();
    // No answer is scripted: a prompt raised by the click would be recorded in Asked(), and the
    // test expects none.
    TScriptedPrompts prompts;
    f->ExplorationClick(2000);
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

TEST_F(TdbFenetreTest, ThePeriodicRefreshRunsWhileShownAndSkipsWhenMinimized) {
    TFrKvTableauBord *f = Ouvrir(TableauVentes);
    EXPECT_TRUE(f->Minuterie()->Active());
    EXPECT_EQ(f->Minuterie()->Interval(), 300000);
    const int avant = FServices.Calculs();
    // One second short of the five minutes; the next call reaches 300000 exactly and fires the
    // timer.
    Avancer(299000);
    EXPECT_EQ(FServices.Calculs(), avant);
    Avancer(1000);
    EXPECT_EQ(FServices.Calculs(), avant + 1);
    f->window()->setWindowState(Qt::WindowMinimized);
    // The timer keeps running while minimized. Its ticks at 600 s and 900 s after opening pass
    // without a calculation, and the one at 1200 s, after the window is restored, gives the single
    // extra count expected below.
    Avancer(600000);
    EXPECT_EQ(FServices.Calculs(), avant + 1); // skipped, not deferred
    f->window()->setWindowState(Qt::WindowNoState);
    Avancer(300000);
    EXPECT_EQ(FServices.Calculs(), avant + 2);
}

TEST_F(TdbFenetreTest, ABurstOfNotificationsGivesOneRefreshAfterAQuietMoment) {
    TFrKvTableauBord *f = Ouvrir(TableauVentes);
    // The periodic timer is switched off so that every calculation counted here comes from
    // notifications or the button. Changing Config has no effect on the timer until
    // ConfigurerMinuterie is called.
    f->Config().Minutes = 0;
    f->ConfigurerMinuterie();
    EXPECT_FALSE(f->Minuterie()->Active());

    // ten notifications 2 s apart: one refresh, 15 to 20 s after the last
    int avant = FServices.Calculs();
    for (int i = 0; i < 10; ++i) {
        if (i > 0)
            Avancer(2000);
        Notifier(f);
    }
    EXPECT_TRUE(f->Apaisement()->Active());
    uint64_t attente = 0;
    // Steps of one second measure the delay to the nearest second, and the limit of 30 s ends the
    // loop if no refresh ever comes.
    while (FServices.Calculs() == avant && attente < 30000) {
        Avancer(1000);
        attente += 1000;
    }
    EXPECT_EQ(FServices.Calculs(), avant + 1);
    EXPECT_GE(attente, 15000u);
    EXPECT_LE(attente, 20000u);
    EXPECT_FALSE(f->Apaisement()->Active());

    // one every 5 s for three minutes: a refresh every 60 to 65 s
    avant = FServices.Calculs();
    QList<uint64_t> refreshs;
    const uint64_t debut = FMaintenant;
    // Notifications 5 s apart never leave the 15 s of quiet a refresh waits for, so only the upper
    // limit of about 60 s on a burst can trigger one.
    for (int s = 0; s < 180; ++s) {
        if (s % 5 == 0)
            Notifier(f);
        const int n = FServices.Calculs();
        Avancer(1000);
        if (FServices.Calculs() != n)
            refreshs << FMaintenant - debut;
    }
    // With 60 to 65 s between refreshes, the second comes at 120 to 130 s. The third comes at 180
    // to 195 s, so it falls within the 180 s observed only if each wait was exactly 60 s.
    ASSERT_GE(refreshs.size(), 2) << refreshs.size();
    EXPECT_LE(refreshs.size(), 3);
    uint64_t precedent = 0;
    for (uint64_t t : refreshs) {
        EXPECT_GE(t - precedent, 60000u) << t;
        EXPECT_LE(t - precedent, 65000u) << t;
        precedent = t;
    }

    // "Actualiser" during a burst ends it; the next notification starts another
    Avancer(100000);
    Notifier(f);
    // These 40 s outlast the quiet delay, so the first notification has already had its refresh;
    // that is why avant is read again only after the second one.
    Avancer(40000);
    Notifier(f);
    EXPECT_TRUE(f->Apaisement()->Active());
    avant = FServices.Calculs();
    f->BtActualiser()->click();
    EXPECT_EQ(FServices.Calculs(), avant + 1);
    EXPECT_FALSE(f->Apaisement()->Active());
    Notifier(f);
    Avancer(20000);
    EXPECT_EQ(FServices.Calculs(), avant + 2); // 20 s after the first of the new burst, not 60 s of the old
}

TEST_F(TdbFenetreTest, WithoutRefreshAfterChangesNotificationsDoNothing) {
    TFrKvTableauBord *f = Ouvrir(TableauManuel);
    EXPECT_FALSE(f->Minuterie()->Active());
    const int avant = FServices.Calculs();
    Notifier(f);
    EXPECT_FALSE(f->Apaisement()->Active());
    // Two minutes exceed both the quiet delay and the limit on a burst, so a refresh merely
    // postponed would show up in the count.
    Avancer(120000);
    EXPECT_EQ(FServices.Calculs(), avant);
}

TEST_F(TdbFenetreTest, TheHintOfTheCalculationLineTellsTheRefreshSettings) {
    TFrKvTableauBord *f = Ouvrir(TableauVentes);
    struct {
        int Minutes;
        bool SurModification;
        QString Hint;
    } cas[] = {
        {10, true,
         "Actualisé automatiquement toutes les 10 minute(s) et après une modification des données."},
        {1, false, "Actualisé automatiquement toutes les 1 minute(s)."},
        {0, true, "Actualisé après une modification des données."},
        {0, false, "Actualisation par le bouton Actualiser"},
    };
    for (const auto &c : cas) {
        f->Config().Minutes = c.Minutes;
        f->Config().SurModification = c.SurModification;
        // Sent after the settings change but before they are applied. With SurModification on it
        // leaves the delay running, so the next case, where it is off, proves that
        // ConfigurerMinuterie stops a delay already started: case 1 prepares case 2, and case 3
        // prepares case 4.
        Notifier(f);
        f->ConfigurerMinuterie();
        EXPECT_EQ(f->LblCalcul()->Hint(), c.Hint);
        EXPECT_EQ(f->Minuterie()->Active(), c.Minutes > 0);
        // 10 minutes give 600000 ms. Without a period the interval does not matter, since the
        // timer is stopped.
        EXPECT_EQ(f->Minuterie()->Interval(), c.Minutes > 0 ? c.Minutes * 60000 : f->Minuterie()->Interval());
        if (!c.SurModification) {
            EXPECT_FALSE(f->Apaisement()->Active()) << c.Hint.toStdString();
        }
    }
}

// The subscription on the dossier's change notifications: a window whose dashboard asks for it
// receives them, another does not until the setting is switched on.
TEST_F(TdbFenetreTest, TheWindowSubscribesToChangeNotificationsWhenItsDashboardAsks) {
    TFrKvTableauBord *avec = Ouvrir(TableauVentes);
    TFrKvTableauBord *sans = Ouvrir(TableauManuel);
    // A notification may already have started the delay or may still wait in the host window's
    // pending events, as these windows are never shown; either one proves it was received.
    auto recu = [](TFrKvTableauBord *f) {
        return f->Apaisement()->Active() || !f->HostWindow()->PendingEvents().isEmpty();
    };
    StartNotifListener(CopieReglagesConnexion(*db));
    auto attendre = [&](TFrKvTableauBord *f) {
        QElapsedTimer t;
        t.start();
        // Between two sends the events are processed for up to 300 ms, because a notification
        // reaches the window through the event loop. The whole wait is limited to 15 s.
        while (!recu(f) && t.elapsed() < 15000) {
            // sent again until the listener, which may not listen yet, hands one over
            db->ExecuteDirect(QStringLiteral("SELECT pg_notify('velmor_maj', '9||1|||N')"));
            QElapsedTimer pas;
            pas.start();
            while (!recu(f) && pas.elapsed() < 300)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return recu(f);
    };
    EXPECT_TRUE(attendre(avec));
    // Checked once the other window has received a notification, so silence here means no
    // subscription rather than a listener that was not ready.
    EXPECT_FALSE(recu(sans));
    sans->Config().SurModification = true;
    sans->ConfigurerMinuterie();
    EXPECT_TRUE(attendre(sans));
    // The checks above are all EXPECT, which continue after a failure; an ASSERT would leave the
    // test with the listener still running.
    StopNotifListener();
}

TEST_F(TdbFenetreTest, ThePdfHoldsTheElementsAsTextWithoutTheWindowsButtons) {
    TFrKvTableauBord *f = Ouvrir(TableauVentes);
    f->HostWindow()->resize(1000, 700);
    f->HostWindow()->show();
    QCoreApplication::processEvents();
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString pdf = QDir(dossier.path()).filePath(QStringLiteral("tableau.pdf"));
    // OK answers the file prompt, whose text is the path added on the next line, and No answers
    // the question that follows the export.
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::No});
    prompts.AddText(pdf);
    f->MenuExport()->actions().at(1)->trigger();
    ASSERT_TRUE(QFileInfo::exists(pdf))
        << (prompts.Asked().isEmpty() ? std::string() : prompts.Asked().last().Text.toStdString());
    QProcess p;
    // This needs the pdftotext tool on the machine; "-" sends the text to standard output. If the
    // program cannot start, waitForFinished returns false and the test stops there.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texte.contains(QStringLiteral("Tableau de bord Ventes du mois"))) << texte.toStdString();
    // The services never answer, so the card is exported while still computing and its status is
    // the text printed under its title.
    EXPECT_TRUE(texte.contains(QStringLiteral("Sans\nCalcul en cours"))) << texte.toStdString();
    // pdftotext ends each page with a form feed, so one form feed means one page.
    EXPECT_EQ(texte.count(QLatin1Char('\f')), 1) << "the elements fill one page";
    for (const char *bouton : {"Actualiser", "Imprimer...", "Configurer", "Exporter", "Comparer à"})
        EXPECT_FALSE(texte.contains(QString::fromUtf8(bouton))) << bouton;
}

TEST_F(TdbFenetreTest, APrintOrExportThatFailsIsReportedAndTheWindowStays) {
    TFrKvTableauBord *f = Ouvrir(TableauVentes);
    ASSERT_EQ(f->MenuExport()->actions().size(), 3);
    EXPECT_EQ(f->MenuExport()->actions().at(2)->text(), QStringLiteral("Tableau en image (.png)..."));
    const auto apercu = AfficherApercuTableauBord();
    // The preview is replaced by a function that throws, which brings about a printing failure
    // without a printer. The hook is shared by the process, so the saved function is put back
    // after the block.
    AfficherApercuTableauBord() = [](TRptPreview &) {
        throw Exception(QStringLiteral("imprimante absente"));
    };
    {
        TScriptedPrompts prompts;
        f->BtImprimer()->click();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked().first().Kind, TPromptKind::Warning);
        EXPECT_EQ(prompts.Asked().first().Text,
                  QStringLiteral("L'impression n'a pas abouti :\r\nimprimante absente"));
    }
    AfficherApercuTableauBord() = apercu;
    {
        // the picture chosen in a folder that does not exist
        TScriptedPrompts prompts({TPromptResult::OK});
        prompts.AddText(QStringLiteral("/nonexistent-c28/tableau.png"));
        f->MenuExport()->actions().at(2)->trigger();
        // Two prompts: the choice of the file, answered OK, then the warning about the failure.
        ASSERT_EQ(prompts.Asked().size(), 2);
        EXPECT_EQ(prompts.Asked().at(1).Kind, TPromptKind::Warning);
        EXPECT_TRUE(
            prompts.Asked().at(1).Text.startsWith(QStringLiteral("L'export n'a pas abouti :\r\nImpossible")))
            << prompts.Asked().at(1).Text.toStdString();
    }
    // A failed print or export must not put the window in the state of an unreadable dashboard,
    // which would hide its filters.
    EXPECT_FALSE(f->Illisible());
    EXPECT_TRUE(f->GrpFiltres()->Visible());
}
