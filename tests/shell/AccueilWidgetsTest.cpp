// The data of the home page's widgets over a real dossier: noting recent items, favourites and
// removal, the reading with its labels, the latch after a failure, the change signal queued after
// the current event, the due dates to handle, and the dashboard lists through the interface the
// dashboards install.

#include "shell/accueil/AccueilWidgets.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "kit/Kv7NumberFormats.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

namespace {

QString U(const char *s) {
    return QString::fromUtf8(s);
}

TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// Fixed ids for the rows of SetUp. SansNumero is an invoice with neither number nor client and
// SansNom a third party with an empty name, to exercise the labels used when a text is missing.
const char *const Facture = "0190cccc-0000-7000-8000-000000000001";
const char *const SansNumero = "0190cccc-0000-7000-8000-000000000002";
const char *const Client = "0190cccc-0000-7000-8000-000000000011";
const char *const SansNom = "0190cccc-0000-7000-8000-000000000012";
const char *const Article = "0190cccc-0000-7000-8000-000000000021";
const char *const Categorie = "0190cccc-0000-7000-8000-000000000031";

// Each test starts with no items, the latch open and signaux at zero, so the counts in the tests
// are exact.
class AccueilDonnees : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // After a skip or a fatal failure in the base set-up the dossier cannot be relied on, so
        // nothing is sent to it.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The latch outlives a test, so it is opened here and again in TearDown; otherwise one
        // failure would leave later tests without items.
        SetElementsIndisponibles(false);
        QCoreApplication::processEvents(); // signals still queued by an earlier test
        // Installed only once the queue has been emptied, or signals of an earlier test would be
        // counted in this one.
        SetSurElementsModifies([this] { ++signaux; });
        // Rows that refer to others are deleted first and inserted last. The numbers in the text
        // follow the order of the arguments, so %6 is the category even though it is used first.
        db->ExecuteDirect(
            QStringLiteral(
                "delete from accueil_element; delete from echeances; delete from facture; delete from client;"
                "delete from article; delete from catfacture;"
                "insert into catfacture (id, categorie, typex) values ('%6', 'Facture', 1);"
                "insert into client (id, raisonsociale, codeclient) values ('%3', 'Sarl Atlas', 'C001'), "
                "('%4', '', 'C002');"
                "insert into article (id, codearticle, designation) values ('%5', 'A-01', 'Ciment 42.5');"
                "insert into facture (id, typex, codecat_id, numfact, datefact, codecli_id) values "
                "('%1', 1, '%6', 'FV-7', '2026-03-05 10:00', '%3'), ('%2', 1, '%6', '', '2026-03-06', null);")
                .arg(QLatin1String(Facture), QLatin1String(SansNumero), QLatin1String(Client),
                     QLatin1String(SansNom), QLatin1String(Article), QLatin1String(Categorie)));
    }
    void TearDown() override {
        // The installed function captures this, so it is removed before the fixture goes away; a
        // signal handled later would otherwise write to a destroyed object.
        SetSurElementsModifies({});
        SetElementsIndisponibles(false);
        PgDossierTest::TearDown();
    }
    // Counts straight from the table, so a test can tell what is stored from what
    // LireRecentsFavoris shows. PostgreSQL counts in bigint, hence the cast before AsInt32.
    int Nombre(const char *ATable) {
        auto q = TKvPgSql::CreateRead(
            db.get(), QStringLiteral("select count(*)::int from %1").arg(QLatin1String(ATable)));
        q->Execute();
        return q->AsInt32(0);
    }
    int signaux = 0;
};

TEST_F(AccueilDonnees, OpenedItemsAreReadMostRecentFirstWithTheirLabels) {
    // The order of these calls is the reverse of the list expected below, where the last item
    // noted comes first.
    NoterElementRecent(anArticle, G(Article));
    NoterElementRecent(anTiers, G(SansNom));
    NoterElementRecent(anDocument, G(SansNumero));
    NoterElementRecent(anTiers, G(Client));
    NoterElementRecent(anDocument, G(Facture));
    const QList<TAccueilLigne> l = LireRecentsFavoris();
    ASSERT_EQ(l.size(), 5);
    // Missing texts fall back: without a number the label is the category alone, without a client
    // the detail is the date alone, and an empty name becomes "Tiers".
    const struct {
        TAccueilNature nature;
        const char *id, *libelle, *detail;
    } attendu[] = {
        {anDocument, Facture, "Facture FV-7", "Sarl Atlas — 05/03/2026"},
        {anTiers, Client, "Sarl Atlas", "C001"},
        {anDocument, SansNumero, "Facture", "06/03/2026"},
        {anTiers, SansNom, "Tiers", "C002"},
        {anArticle, Article, "Ciment 42.5", "A-01"},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l[i].Nature, attendu[i].nature);
        EXPECT_EQ(l[i].Id, G(attendu[i].id));
        EXPECT_EQ(l[i].Libelle, U(attendu[i].libelle));
        EXPECT_EQ(l[i].Detail, U(attendu[i].detail));
        EXPECT_FALSE(l[i].Favori);
    }
    // Opening again moves an item up; a deleted article leaves the list at the next reading.
    NoterElementRecent(anArticle, G(Article));
    EXPECT_EQ(LireRecentsFavoris().first().Id, G(Article));
    // Deleting an article sets a date and keeps the row, so it is the reading that must leave it
    // out.
    db->ExecuteDirect(QStringLiteral("update article set datesuppression = now()"));
    EXPECT_EQ(LireRecentsFavoris().size(), 4);
    // Six notes were made for five rows: noting the article again updated its row instead of
    // adding one.
    EXPECT_EQ(Nombre("accueil_element"), 5) << "the database keeps what it noted";
}

TEST_F(AccueilDonnees, DashboardsAndEmptyIdsAreNotNoted) {
    // The item's nature decides here, as the id itself is valid; in the third call the nature is
    // right and the id is null.
    NoterElementRecent(anTableauBord, G(Client));
    NoterElementRecent(anAucune, G(Client));
    NoterElementRecent(anDocument, TGUID());
    EXPECT_EQ(Nombre("accueil_element"), 0);
    // Signals are queued, so a count of zero proves something only after the queue has run.
    QCoreApplication::processEvents();
    EXPECT_EQ(signaux, 0);
}

TEST_F(AccueilDonnees, EachChangeSignalsOnceAfterTheCurrentEvent) {
    NoterElementRecent(anTiers, G(Client));
    MarquerFavori(anTiers, G(Client), true);
    MarquerFavori(anTiers, G(Client), true);
    EXPECT_EQ(signaux, 0) << "never inside the code that changed the items";
    QCoreApplication::processEvents();
    // Signals are not merged: one note and two marks give 3, even though the second mark changes
    // nothing.
    EXPECT_EQ(signaux, 3);
    // The note and the marks bear on the same row, so the item is listed once.
    ASSERT_EQ(LireRecentsFavoris().size(), 1);
    EXPECT_TRUE(LireRecentsFavoris().first().Favori);
    MarquerFavori(anArticle, G(Article), true); // a favourite not yet opened is listed too
    RetirerElementAccueil(anTiers, G(Client));
    QCoreApplication::processEvents();
    // The new favourite and the removal add one each, from 3 to 5.
    EXPECT_EQ(signaux, 5);
    const QList<TAccueilLigne> l = LireRecentsFavoris();
    // Removal takes the client out although it was a favourite, which leaves the article that was
    // marked without being opened.
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l.first().Id, G(Article));
    EXPECT_TRUE(l.first().Favori);
    SetSurElementsModifies({});
    MarquerFavori(anArticle, G(Article), false);
    QCoreApplication::processEvents();
    EXPECT_EQ(signaux, 5) << "nothing installed, nothing called";
}

TEST_F(AccueilDonnees, AFailureLatchesTheItemsUnavailableForTheRun) {
    // Created before the failing call, so that its report is caught here.
    TErreursEnregistrees erreurs;
    // Renamed rather than dropped, so the function can be put back right after the failing call.
    // What follows then tests the latch and not a missing function.
    ExecAdmin(QStringLiteral(
        "alter function public.accueil_element_noter(text, uuid) rename to accueil_element_noter_cache"));
    NoterElementRecent(anTiers, G(Client));
    ExecAdmin(QStringLiteral(
        "alter function public.accueil_element_noter_cache(text, uuid) rename to accueil_element_noter"));
    ASSERT_EQ(erreurs.Rapports.size(), 1);
    EXPECT_EQ(erreurs.Rapports[0].Contexte,
              U("Accueil : élément récent non noté (script VELMOR7DATA-DEVELOPPEMENT.sql à jouer ?)"));
    EXPECT_FALSE(erreurs.Rapports[0].Montre) << "the opening of the window goes on";
    EXPECT_TRUE(ElementsIndisponibles());
    // The function is back, but nothing is noted or read any more in this run.
    NoterElementRecent(anTiers, G(Client));
    EXPECT_EQ(Nombre("accueil_element"), 0);
    SetElementsIndisponibles(false);
    // Stores a row while the latch is open, so the empty reading below is due to the latch and not
    // to an empty table.
    NoterElementRecent(anTiers, G(Client));
    SetElementsIndisponibles(true);
    EXPECT_TRUE(LireRecentsFavoris().isEmpty());
    // Calls turned away by the latch add no report, so a broken dossier does not fill the log.
    EXPECT_EQ(erreurs.Rapports.size(), 1) << "logged once";
}

TEST_F(AccueilDonnees, AFailedReadingIsLoggedAndLatches) {
    TErreursEnregistrees erreurs;
    // There is one item to read, so the empty list below can only come from the failure.
    NoterElementRecent(anTiers, G(Client));
    ExecAdmin(QStringLiteral("alter function public.accueil_elements() rename to accueil_elements_cache"));
    EXPECT_TRUE(LireRecentsFavoris().isEmpty());
    ExecAdmin(QStringLiteral("alter function public.accueil_elements_cache() rename to accueil_elements"));
    ASSERT_EQ(erreurs.Rapports.size(), 1);
    EXPECT_EQ(erreurs.Rapports[0].Contexte, U("Accueil : lecture des récents et favoris"));
    // Reading and noting share one latch: a failure in either stops both.
    EXPECT_TRUE(ElementsIndisponibles());
}

TEST_F(AccueilDonnees, ClientDueDatesToHandleAreCappedWithTheirTotal) {
    // 57 overdue client invoices, one paid, one due later, one supplier invoice due today
    db->ExecuteDirect(
        QStringLiteral(
            "insert into facture (id, typex, codecat_id, numfact, datefact, codecli_id) "
            "select ('0190dddd-0000-7000-8000-' || lpad(g::text, 12, '0'))::uuid, 1, '%1', 'F' || "
            "lpad(g::text, 3, '0'), "
            "'2026-01-01'::date + g, '%2' from generate_series(1, 60) g;"
            "update facture set typex = 3 where numfact = 'F060';"
            // each invoice's schedule, tied to it, with one instalment
            "insert into facture (id, typex, numfact, datefact, codecli_id) select "
            "('0190eeee-0000-7000-8000-' || lpad(g::text, 12, '0'))::uuid, 19, 'E' || lpad(g::text, 3, '0'), "
            "'2026-01-01'::date + g, '%2' from generate_series(1, 60) g;"
            "insert into lienfact (codefactcopie_id, codefactcolle_id) select "
            "('0190dddd-0000-7000-8000-' || lpad(g::text, 12, '0'))::uuid, "
            "('0190eeee-0000-7000-8000-' || lpad(g::text, 12, '0'))::uuid from generate_series(1, 60) g;"
            "insert into echeances (codefact_id, nordre, dateecheance, montantdu, montantpaye) "
            "select ('0190eeee-0000-7000-8000-' || lpad(g::text, 12, '0'))::uuid, 1, "
            "case when g = 59 then current_date + 30 when g = 60 then current_date else current_date - 3 "
            "end, "
            "case when g < 58 then 1234.5 when g = 60 then 800 else 100 end, "
            "case when g = 58 then 100 when g = 60 then 300 else 0 end from generate_series(1, 60) g;")
            .arg(QLatin1String(Categorie), QLatin1String(Client)));
    // Starts at -1, a value no count can have, so the check on total shows that the call wrote it.
    int32_t total = -1;
    // Invoices 1 to 57 are late. F058 is left out because its 100 is fully paid, and F059 because
    // it falls due only in 30 days.
    const QList<TAccueilLigne> l = LireEcheancesATraiter(301, 10, total);
    ASSERT_EQ(l.size(), 10);
    EXPECT_EQ(total, 57);
    EXPECT_EQ(l[0].Nature, anDocument);
    // The instalment belongs to the schedule E001, but the label names the invoice tied to it, so
    // the user sees a number he knows.
    EXPECT_EQ(l[0].Libelle, U("Facture F001 — Sarl Atlas"));
    // The rest of the detail is a date that depends on the day of the run, so only the start is
    // compared.
    EXPECT_TRUE(l[0].Detail.startsWith(FormaterMontant(1234.5, 2) + U(" — En retard depuis le ")))
        << l[0].Detail.toStdString();
    const QList<TAccueilLigne> f = LireEcheancesATraiter(302, 10, total);
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(total, 1);
    // The amount is what remains to be paid: 800 due less 300 paid gives 500.
    EXPECT_EQ(f[0].Detail, FormaterMontant(500, 2) + U(" — Échéance aujourd'hui"));
    db->ExecuteDirect(QStringLiteral("delete from echeances"));
    EXPECT_TRUE(LireEcheancesATraiter(301, 10, total).isEmpty());
    // An empty list sets total to 0; the 1 of the previous call does not remain.
    EXPECT_EQ(total, 0);
}

TEST_F(AccueilDonnees, TheListsToHandleAreFoundByTheirKeyInAnyCase) {
    TAccueilListeATraiter liste;
    // The key is written in mixed case on purpose, and liste is filled only for use after a
    // successful search.
    ASSERT_TRUE(TrouverListeATraiter(QStringLiteral("ECHEANCES-fournisseurs"), liste));
    EXPECT_EQ(liste.Action, QStringLiteral("achat.echeanciers"));
    EXPECT_TRUE(liste.Vide.isEmpty());
    EXPECT_FALSE(TrouverListeATraiter(QStringLiteral("stocks-a-commander"), liste));
    // Stops the test if the size differs, since at(3) below needs four entries.
    ASSERT_EQ(ListesATraiter().size(), 4);
    EXPECT_EQ(ListesATraiter().at(3).Id, QStringLiteral("alertes-tableaux-de-bord"));
}

// ---------------------------------------------------------------------------------------------
// Dashboards

class TTableauxFaux : public IAccueilTableaux {
public:
    // Tests fill these fields and the methods give them back unchanged, so each expected line
    // depends only on how the home page words them.
    QList<TTdbTableau> tableaux;
    QList<TTdbAlerte> alertes;
    TTdbEtatAlertes etat = teaCalculees;
    int signalees = 0;
    int invalidations = 0;
    QList<TTdbTableau> LireListeTableaux() override { return tableaux; }
    // The state travels beside the list, because an empty list alone cannot tell "all green" from
    // "not computed yet".
    QList<TTdbAlerte> LireAlertes(TTdbEtatAlertes &AEtat) override {
        AEtat = etat;
        return alertes;
    }
    int NombreCartesSignalees() override { return signalees; }
    void InvaliderAlertes() override { ++invalidations; }
};

TEST(AccueilTableaux, WithoutTheDashboardsTheirListsFail) {
    int32_t total = 0;
    // An absent interface is an error and not an empty list, so the caller can tell it from having
    // no dashboards.
    EXPECT_THROW(LireTableauxPartages(10, total), Exception);
    EXPECT_THROW(LireAlertesAccueil(10, total), Exception);
    InvaliderAlertes(); // harmless
}

TEST(AccueilTableaux, SharedDashboardsShowTheirDomainOrDescriptionWithoutCount) {
    TTableauxFaux faux;
    // Declared after faux and so destroyed before it: the installation ends while the object it
    // refers to still exists.
    TInstallation<IAccueilTableaux, InstallerAccueilTableaux> installe(&faux);
    // The three cases of detail: a domain, which wins over the description; a description alone;
    // neither. The third also goes beyond the cap of 2.
    faux.tableaux = {{G(Client), U("V"), U("Ventes"), U("Chiffre du mois"), U("Commercial")},
                     {G(Article), U("S"), U("Stock"), U("Ruptures"), QString()},
                     {G(Facture), U("T"), U("Trésorerie"), QString(), QString()}};
    int32_t total = -1;
    const QList<TAccueilLigne> l = LireTableauxPartages(2, total);
    ASSERT_EQ(l.size(), 2);
    // Zero although two lines come back: this list gives no total.
    EXPECT_EQ(total, 0);
    EXPECT_EQ(l[0].Nature, anTableauBord);
    EXPECT_EQ(l[0].Detail, U("Commercial"));
    EXPECT_EQ(l[1].Detail, U("Ruptures"));
    InvaliderAlertes();
    // The call reaches the installed object, where it only adds to a counter.
    EXPECT_EQ(faux.invalidations, 1);
}

TEST(AccueilTableaux, AlertLinesFollowTheStateOfTheComputation) {
    TTableauxFaux faux;
    TInstallation<IAccueilTableaux, InstallerAccueilTableaux> installe(&faux);
    // The first alert has a value and a target; the second has no value, and its text gives the
    // reason instead.
    const TTdbAlerte rouge{G(Client),   U("Ventes"),          U("CA du jour"),
                           U("12 000"), U("objectif 20 000"), tcoRouge};
    const TTdbAlerte inconnue{G(Article), U("Stock"),          U("Ruptures"),
                              QString(),  U("source absente"), tcoAucune};
    // The line about the running computation comes on top of max, so max 1 gives two lines, and
    // neither it nor the hint counts in total. The hint needs finished alerts and no flagged card:
    // with teaRien the list stays empty, and with three flagged cards too.
    const struct {
        const char *nom;
        QList<TTdbAlerte> alertes;
        TTdbEtatAlertes etat;
        int signalees;
        int max;
        QStringList libelles;
        int total;
    } cas[] = {
        {"computed, red and not evaluated",
         {rouge, inconnue},
         teaCalculees,
         2,
         10,
         {U("CA du jour — Ventes"), U("Ruptures — Stock")},
         2},
        {"capped, total kept", {rouge, inconnue}, teaCalculees, 2, 1, {U("CA du jour — Ventes")}, 2},
        {"computation under way",
         {rouge},
         teaEnCours,
         1,
         1,
         {U("CA du jour — Ventes"), U("Calcul des alertes en cours…")},
         1},
        {"no card flagged", {}, teaCalculees, 0, 10, {U("Aucune carte n'est signalée sur l'accueil")}, 0},
        {"flagged cards all green", {}, teaCalculees, 3, 10, {}, 0},
        {"nothing computed yet", {}, teaRien, 0, 10, {}, 0},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        faux.alertes = c.alertes;
        faux.etat = c.etat;
        faux.signalees = c.signalees;
        // Reset in each pass, so a case cannot succeed with the total of the one before.
        int32_t total = -1;
        const QList<TAccueilLigne> l = LireAlertesAccueil(c.max, total);
        QStringList libelles;
        for (const TAccueilLigne &x : l)
            libelles << x.Libelle;
        EXPECT_EQ(libelles, c.libelles);
        EXPECT_EQ(total, c.total);
    }
    faux.alertes = {rouge, inconnue};
    faux.etat = teaCalculees;
    int32_t total = 0;
    const QList<TAccueilLigne> l = LireAlertesAccueil(10, total);
    // A value is followed by its target in parentheses; without a value, as in the second line,
    // the reason follows "Non évaluée".
    EXPECT_EQ(l[0].Detail, U("12 000 (objectif 20 000)"));
    EXPECT_EQ(l[0].Couleur, tcoRouge);
    EXPECT_EQ(l[0].Id, G(Client));
    EXPECT_EQ(l[1].Detail, U("Non évaluée : source absente"));
    // Both the alerts and the number of flagged cards must be empty for the hint to appear; its
    // detail tells the user how to flag a card.
    faux.alertes.clear();
    faux.signalees = 0;
    EXPECT_EQ(LireAlertesAccueil(10, total).first().Detail,
              U("Cochez « Signaler sur l'accueil » dans l'assistant d'une carte avec seuils ou objectif"));
}

} // namespace
