// The dashboard engine without a server: the bounded queue, the rows of a result, the checks of a
// source name, and the engine's workers on fake connections (cancelling, errors, callbacks that
// raise, three at once, the destruction and the outcomes delivered after it).

#include "dashboards/engine/TdbMoteur.h"

#include "data/KvSession.h"
#include "tests/support/Fakes.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// What the fake connections share with the test: how many run, whether they wait, what ran.
struct TPlateauTdb {
    std::mutex m;
    std::condition_variable cv;
    // While true, a statement that has started stays inside Calculer, so a test can look at the
    // engine with a known number of computations running.
    bool bloquer = false;
    // Nothing resets this flag once it is set: the statements running at that moment all fail, and
    // so does one that starts later on the same fixture.
    bool annule = false;
    bool porte = true; // closed: a statement taken waits before it reaches the server
    int aLaPorte = 0;
    int annulations = 0;
    int enCours = 0;
    int maxEnCours = 0;
    int fermees = 0;
    QStringList appels;
    // Weak on purpose: a test can see whether the last result has been freed without keeping it
    // alive itself.
    std::weak_ptr<const TTdbResultat> dernier;

    void Liberer() {
        std::lock_guard<std::mutex> l(m);
        bloquer = false;
        cv.notify_all();
    }
    // The count drops again when a statement ends, so this is dependable while bloquer is true.
    // Without blocking, a short statement could come and go before the waiter looks. False means
    // that five seconds passed.
    bool AttendreEnCours(int n) {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, 5s, [&] { return enCours >= n; });
    }
};

class TConnexionFacticeTdb final : public ITdbConnexionCalcul {
public:
    explicit TConnexionFacticeTdb(TPlateauTdb &p) : P(p) {}
    // A call goes through two waits: the gate (porte), before it counts as running, then bloquer,
    // while it counts. Both waits release the mutex, which lets several workers be inside at once
    // and lets AnnulerRequete in.
    TTdbResultatPtr Calculer(const QString &AFonction, const QString &AJson, bool) override {
        std::unique_lock<std::mutex> l(P.m);
        ++P.aLaPorte;
        P.cv.notify_all();
        P.cv.wait(l, [&] { return P.porte; });
        // Recorded after the gate, so appels lists the statements that did start, in starting
        // order.
        P.appels << AFonction;
        // The increment and the maximum happen under the same lock, so no peak is missed: with
        // three statements inside together, maxEnCours becomes 3 and stays there.
        P.maxEnCours = std::max(P.maxEnCours, ++P.enCours);
        P.cv.notify_all();
        P.cv.wait(l, [&] { return !P.bloquer || P.annule; });
        --P.enCours;
        if (P.annule)
            throw Exception(QStringLiteral("annulé par le serveur"));
        if (AFonction == QLatin1String("tdb_erreur"))
            throw Exception(QStringLiteral("la source a échoué"));
        // Two columns and two values make one row: the function name under "cle" and the
        // parameters under "json". A test can therefore tell from the result which request
        // produced it.
        auto r =
            std::make_shared<const TTdbResultat>(QStringList{QStringLiteral("cle"), QStringLiteral("json")},
                                                 std::vector<QVariant>{AFonction, AJson});
        P.dernier = r;
        return r;
    }
    void AnnulerRequete() override {
        std::lock_guard<std::mutex> l(P.m);
        // Counted even when the cancel is lost, and signalled at once, so a test can wait for a
        // cancel that had no effect.
        ++P.annulations;
        P.cv.notify_all();
        // like the server: a cancel that comes before the statement is lost
        if (P.enCours > 0) {
            P.annule = true;
            P.cv.notify_all();
        }
    }
    void Fermer() override {
        std::lock_guard<std::mutex> l(P.m);
        ++P.fermees;
    }
    TPlateauTdb &P;
};

// Outcomes kept until the test runs them, as the main thread's queue would.
class TRepartiteurManuelTdb final : public ITdbRepartiteur {
public:
    void Poster(std::function<void()> AProc) override {
        std::lock_guard<std::mutex> l(FM);
        FAppels.push_back(std::move(AProc));
        FCv.notify_all();
    }
    // Counts the outcomes posted since the last Executer, which empties the list.
    bool Attendre(std::size_t n) {
        std::unique_lock<std::mutex> l(FM);
        return FCv.wait_for(l, 5s, [&] { return FAppels.size() >= n; });
    }
    // The list is swapped out under the lock and run without it, so an outcome may post another
    // one without deadlock; that one waits for the next call. The local vector dies on return,
    // which releases whatever the outcomes held, results included.
    std::size_t Executer() {
        std::vector<std::function<void()>> appels;
        {
            std::lock_guard<std::mutex> l(FM);
            appels.swap(FAppels);
        }
        for (auto &a : appels)
            a();
        return appels.size();
    }

private:
    std::mutex FM;
    std::condition_variable FCv;
    std::vector<std::function<void()>> FAppels;
};

// Counting the calls, rather than keeping a flag, lets a test tell "not called" from "called
// twice".
struct TIssueTdb {
    int appels = 0;
    TTdbResultatPtr resultat;
    QString erreur;
};

// The callback keeps the raw AIssue pointer, so the TIssueTdb must still exist when Executer runs
// the outcome. With a null AIssue, Fin is left unset. Without ACalcul, the request gets its own
// cancel handle.
std::unique_ptr<TTdbDemande> DemandeTdb(const QString &AFonction, TIssueTdb *AIssue,
                                        ITdbCalculPtr ACalcul = {}) {
    auto d = std::make_unique<TTdbDemande>();
    d->Fonction = AFonction;
    d->Json = QStringLiteral("{}");
    d->Calcul = ACalcul ? ACalcul : std::make_shared<TTdbCalcul>();
    if (AIssue)
        d->Fin = [AIssue](TTdbResultatPtr r, const QString &e) {
            ++AIssue->appels;
            AIssue->resultat = std::move(r);
            AIssue->erreur = e;
        };
    return d;
}

class TdbMoteurTest : public ::testing::Test {
protected:
    // The engine's factory and its dispatcher refer to members of the fixture. Each test holds the
    // engine in a local variable, so it is destroyed before them.
    std::unique_ptr<TTdbMoteur> Moteur(int ATravailleurs, int AProfondeur = 256,
                                       std::chrono::milliseconds AAttenteAjout = 2000ms) {
        TTdbReglagesMoteur r;
        r.Travailleurs = ATravailleurs;
        r.Profondeur = AProfondeur;
        r.AttenteAjout = AAttenteAjout;
        r.AttenteRetrait = 20ms;
        return std::make_unique<TTdbMoteur>(
            [this] { return std::make_unique<TConnexionFacticeTdb>(plateau); }, QStringLiteral("cle"),
            repartiteur, r);
    }
    TPlateauTdb plateau;
    TRepartiteurManuelTdb repartiteur;
};

TEST(TdbFile, KeepsOrderRefusesWhenFullAndWakesOnShutdown) {
    TTdbFile<int> f(2);
    for (int i : {1, 2}) {
        // Pousser takes the pointer by reference and empties it on success, as the check after it
        // shows; on refusal the caller still owns the item.
        auto e = std::make_unique<int>(i);
        EXPECT_EQ(f.Pousser(e, 0ms), TTdbIssueFile::Succes);
        EXPECT_FALSE(e);
    }
    auto trop = std::make_unique<int>(3);
    EXPECT_EQ(f.Pousser(trop, 10ms), TTdbIssueFile::Delai);
    ASSERT_TRUE(trop); // the caller keeps what was refused
    std::unique_ptr<int> pris;
    for (int attendu : {1, 2}) {
        ASSERT_EQ(f.Retirer(pris, 0ms), TTdbIssueFile::Succes);
        EXPECT_EQ(*pris, attendu);
    }
    EXPECT_EQ(f.Retirer(pris, 10ms), TTdbIssueFile::Delai);

    // a pop waiting without limit returns at once on shutdown, and nothing comes in afterwards
    TTdbIssueFile issue = TTdbIssueFile::Succes;
    std::thread attente([&] {
        std::unique_ptr<int> x;
        // The wait is one hour, so the join can return promptly only through Fermer. It does not
        // matter whether the thread is already waiting when the queue closes: both orders must
        // give Fermee.
        issue = f.Retirer(x, std::chrono::milliseconds(std::chrono::hours(1)));
    });
    f.Fermer();
    attente.join();
    EXPECT_EQ(issue, TTdbIssueFile::Fermee);
    EXPECT_EQ(f.Pousser(trop, 0ms), TTdbIssueFile::Fermee);
}

TEST(TdbResultat, ValuesByNameWithNullsAndOutOfRange) {
    // Values are stored row after row: four values over two columns give two rows, and the null
    // one is row 1, column "ca".
    const TTdbResultat r({QStringLiteral("Cle"), QStringLiteral("ca")},
                         {QStringLiteral("a"), 12.5, QStringLiteral("b"), QVariant()});
    EXPECT_EQ(r.NombreLignes(), 2);
    // The column was declared as "Cle": names are found whatever their case.
    EXPECT_EQ(r.IndexColonne(QStringLiteral("CLE")), 0);
    EXPECT_EQ(r.IndexColonne(QStringLiteral("marge")), -1);
    EXPECT_DOUBLE_EQ(r.Nombre(0, QStringLiteral("ca")), 12.5);
    EXPECT_EQ(r.Texte(1, QStringLiteral("cle")), QStringLiteral("b"));
    // A null reads as 0.0 or as an empty text; Valeur is what tells an absent value, by an invalid
    // QVariant.
    EXPECT_EQ(r.Nombre(1, QStringLiteral("ca")), 0.0);
    EXPECT_TRUE(r.Texte(1, QStringLiteral("ca")).isEmpty());
    for (const auto &[ligne, nom] : std::vector<std::pair<int, QString>>{
             {-1, QStringLiteral("ca")}, {2, QStringLiteral("ca")}, {0, QStringLiteral("marge")}})
        EXPECT_FALSE(r.Valeur(ligne, nom).isValid()) << ligne << nom.toStdString();
    // With no column, the row count must come out as 0 and not divide by the column count.
    EXPECT_EQ(TTdbResultat({}, {}).NombreLignes(), 0);
}

TEST(TdbMoteurNoms, OnlyPlainSourceNamesAreRun) {
    for (const char *bon : {"tdb_ventes", "tdb_a1_b2", "tdb__"})
        EXPECT_TRUE(NomFonctionTdbValide(QLatin1String(bon))) << bon;
    // The name must match from end to end. The case with a final line feed matters because "$" in
    // a regular expression can also match just before one.
    for (const char *mauvais : {"tdb_", "tdb_Ventes", "tdb_ventes-2", "tdb_ventes x", "public.tdb_ventes",
                                "tdb_ventes\n", "xtdb_ventes", "tdb_v(1);drop"})
        EXPECT_FALSE(NomFonctionTdbValide(QLatin1String(mauvais))) << mauvais;
    // The function name is written into the SQL text itself, since a parameter can't stand for an
    // identifier; the JSON goes through :p. That is why the name is checked first.
    EXPECT_EQ(SqlCalculTdb(QStringLiteral("tdb_ventes"), false),
              QStringLiteral("SELECT * FROM public.tdb_ventes(CAST(:p AS jsonb))"));
    EXPECT_TRUE(
        SqlCalculTdb(QStringLiteral("tdb_ventes"), true)
            .contains(QStringLiteral("\r\n CROSS JOIN public.tdb_ventes(p.v) WITH ORDINALITY AS s\r\n")));

    // refused before any engine is made
    LibererMoteurTdb();
    TTdbSource s;
    s.Code = QStringLiteral("ventes.ca");
    s.Fonction = QStringLiteral("tdb_Ventes");
    try {
        LancerCalcul(s, TTdbParametres::Defaut(), {});
        ADD_FAILURE() << "accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Source de tableau de bord invalide : ventes.ca"));
    }
    EXPECT_EQ(MoteurCourantTdb(), nullptr);
    EXPECT_EQ(TTdbReglagesMoteur().AttenteAjout, 2000ms);
    EXPECT_EQ(TTdbReglagesMoteur().Profondeur, 256);
}

TEST_F(TdbMoteurTest, CancelledWhileQueuedNeverRunsWhileRunningIsDroppedAfterwards) {
    auto m = Moteur(1);
    plateau.bloquer = true;
    TIssueTdb enCours, enFile;
    auto calculEnCours = std::make_shared<TTdbCalcul>();
    auto calculEnFile = std::make_shared<TTdbCalcul>();
    // With a single worker held on this statement, the next request is sure to stay in the queue
    // while it is cancelled.
    m->Ajouter(DemandeTdb(QStringLiteral("tdb_premier"), &enCours, calculEnCours));
    ASSERT_TRUE(plateau.AttendreEnCours(1));
    m->Ajouter(DemandeTdb(QStringLiteral("tdb_second"), &enFile, calculEnFile));
    calculEnFile->Annuler();
    calculEnCours->Annuler();
    EXPECT_TRUE(calculEnCours->Annule());
    plateau.Liberer();
    TIssueTdb temoin;
    // The witness goes through the same worker after the cancelled request. Once its outcome is
    // posted, the cancelled one has already been passed over, so its absence from appels is
    // conclusive.
    m->Ajouter(DemandeTdb(QStringLiteral("tdb_temoin"), &temoin));
    // Two outcomes are expected: the witness's, and that of the cancelled run, which is posted
    // although its callback won't be called.
    ASSERT_TRUE(repartiteur.Attendre(2));
    std::weak_ptr<const TTdbResultat> resultatAnnule;
    {
        std::lock_guard<std::mutex> l(plateau.m);
        EXPECT_EQ(plateau.appels, QStringList({QStringLiteral("tdb_premier"), QStringLiteral("tdb_temoin")}));
    }
    // The engine goes before its outcomes are run, so they must not depend on it.
    m.reset();
    repartiteur.Executer();
    EXPECT_EQ(enCours.appels, 0);
    EXPECT_EQ(enFile.appels, 0);
    EXPECT_EQ(temoin.appels, 1);
    // the last result made is the witness's, held by its callback; the cancelled one is gone
    temoin.resultat.reset();
    EXPECT_TRUE(plateau.dernier.expired());
}

TEST_F(TdbMoteurTest, ResultOfACancelledRunIsReleased) {
    auto m = Moteur(1);
    plateau.bloquer = true;
    TIssueTdb issue;
    auto calcul = std::make_shared<TTdbCalcul>();
    m->Ajouter(DemandeTdb(QStringLiteral("tdb_long"), &issue, calcul));
    ASSERT_TRUE(plateau.AttendreEnCours(1));
    // Cancelling the request is not a cancel sent to the connection: that would set annule,
    // Calculer would throw, and there would be no result to follow below.
    calcul->Annuler();
    plateau.Liberer();
    ASSERT_TRUE(repartiteur.Attendre(1));
    std::weak_ptr<const TTdbResultat> fait;
    {
        std::lock_guard<std::mutex> l(plateau.m);
        fait = plateau.dernier;
    }
    EXPECT_FALSE(fait.expired()); // still held by the outcome on its way
    repartiteur.Executer();
    EXPECT_EQ(issue.appels, 0);
    EXPECT_TRUE(fait.expired());
}

TEST_F(TdbMoteurTest, ErrorGivesItsTextAndTheNextRequestRuns) {
    auto m = Moteur(1);
    TIssueTdb erreur, suite;
    m->Ajouter(DemandeTdb(QStringLiteral("tdb_erreur"), &erreur));
    // The same worker serves both requests, so this one succeeds only if the worker survives the
    // exception of the first.
    m->Ajouter(DemandeTdb(QStringLiteral("tdb_suite"), &suite));
    ASSERT_TRUE(repartiteur.Attendre(2));
    repartiteur.Executer();
    EXPECT_EQ(erreur.appels, 1);
    EXPECT_FALSE(erreur.resultat);
    EXPECT_EQ(erreur.erreur, QStringLiteral("la source a échoué"));
    ASSERT_TRUE(suite.resultat);
    EXPECT_TRUE(suite.erreur.isEmpty());
    EXPECT_EQ(suite.resultat->Texte(0, QStringLiteral("cle")), QStringLiteral("tdb_suite"));
}

TEST_F(TdbMoteurTest, ThrowingCallbackIsLoggedAndShowsNothing) {
    TErreursEnregistrees erreurs;
    auto m = Moteur(1);
    auto d = DemandeTdb(QStringLiteral("tdb_ventes"), nullptr);
    d->Fin = [](TTdbResultatPtr, const QString &) { throw Exception(QStringLiteral("dessin impossible")); };
    m->Ajouter(std::move(d));
    TIssueTdb suite;
    m->Ajouter(DemandeTdb(QStringLiteral("tdb_suite"), &suite));
    ASSERT_TRUE(repartiteur.Attendre(2));
    repartiteur.Executer();
    ASSERT_EQ(erreurs.Rapports.size(), 1);
    EXPECT_EQ(erreurs.Rapports[0].Message, QStringLiteral("dessin impossible"));
    EXPECT_EQ(erreurs.Rapports[0].Contexte,
              QStringLiteral("Tableau de bord : affichage du résultat d'une source"));
    EXPECT_FALSE(erreurs.Rapports[0].Montre);
    // Executer catches nothing, so an exception leaving the first outcome would have skipped this
    // one: it has to be caught inside the posted function.
    EXPECT_EQ(suite.appels, 1);
}

TEST_F(TdbMoteurTest, NeverMoreThanThreeAtOnce) {
    auto m = Moteur(3);
    plateau.bloquer = true;
    // Sized once and not grown afterwards, because the callbacks keep the addresses of the
    // elements.
    std::vector<TIssueTdb> issues(8);
    for (auto &i : issues)
        m->Ajouter(DemandeTdb(QStringLiteral("tdb_ventes"), &i));
    ASSERT_TRUE(plateau.AttendreEnCours(3));
    // Eight requests less the three held by the blocked workers. The figure is stable, since no
    // worker is free to take another.
    EXPECT_EQ(m->EnAttente(), 5u);
    plateau.Liberer();
    ASSERT_TRUE(repartiteur.Attendre(8));
    repartiteur.Executer();
    EXPECT_EQ(plateau.maxEnCours, 3);
    for (const auto &i : issues)
        EXPECT_EQ(i.appels, 1);
}

TEST_F(TdbMoteurTest, FullQueueRefusesAfterTheWaitAndFreesTheRequest) {
    // One worker and one place in the queue: the first request runs, the second fills the queue,
    // and the third waits 30 ms before it is refused.
    auto m = Moteur(1, 1, 30ms);
    plateau.bloquer = true;
    TIssueTdb premier, second, refuse;
    m->Ajouter(DemandeTdb(QStringLiteral("tdb_un"), &premier));
    ASSERT_TRUE(plateau.AttendreEnCours(1));
    m->Ajouter(DemandeTdb(QStringLiteral("tdb_deux"), &second));
    auto calcul = std::make_shared<TTdbCalcul>();
    std::weak_ptr<ITdbCalcul> temoin = calcul;
    try {
        // The handle is moved into the request, which becomes its sole owner; its expiry
        // afterwards therefore shows that the refused request was freed.
        m->Ajouter(DemandeTdb(QStringLiteral("tdb_trois"), &refuse, std::move(calcul)));
        ADD_FAILURE() << "accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Tableau de bord : trop de calculs en attente"));
    }
    EXPECT_TRUE(temoin.expired());
    plateau.Liberer();
    ASSERT_TRUE(repartiteur.Attendre(2));
    repartiteur.Executer();
    EXPECT_EQ(premier.appels + second.appels, 2);
    EXPECT_EQ(refuse.appels, 0);
}

TEST_F(TdbMoteurTest, DestructionDropsQueuedCancelsRunningAndDeliversAfterwards) {
    auto m = Moteur(3);
    TIssueTdb fini;
    m->Ajouter(DemandeTdb(QStringLiteral("tdb_fini"), &fini));
    // Waited for before blocking is turned on, so this request finishes normally and its outcome
    // is still undelivered when the engine goes.
    ASSERT_TRUE(repartiteur.Attendre(1));
    plateau.bloquer = true;
    std::vector<TIssueTdb> enCours(3), enFile(4);
    for (auto &i : enCours)
        m->Ajouter(DemandeTdb(QStringLiteral("tdb_long"), &i));
    ASSERT_TRUE(plateau.AttendreEnCours(3));
    for (auto &i : enFile)
        m->Ajouter(DemandeTdb(QStringLiteral("tdb_attente"), &i));
    // Nothing calls Liberer in this test, so a cancel reaching the connection is the one way for
    // the three statements to end.
    m.reset(); // returns: the running ones were cancelled, the workers joined
    EXPECT_EQ(plateau.fermees, 3);
    // One finished result plus three cancelled runs; the four queued requests post nothing.
    EXPECT_EQ(repartiteur.Executer(), 4u);
    EXPECT_EQ(fini.appels, 1);
    ASSERT_TRUE(fini.resultat);
    for (const auto &i : enCours) {
        EXPECT_EQ(i.appels, 1);
        EXPECT_FALSE(i.resultat);
        EXPECT_EQ(i.erreur, QStringLiteral("annulé par le serveur"));
    }
    for (const auto &i : enFile)
        EXPECT_EQ(i.appels, 0);
    EXPECT_FALSE(plateau.appels.contains(QStringLiteral("tdb_attente")));
}

TEST_F(TdbMoteurTest, ACancelThatCameBeforeItsStatementIsSentAgainUntilTheWorkerEnds) {
    plateau.bloquer = true;
    plateau.porte = false;
    auto m = Moteur(1);
    TIssueTdb issue;
    m->Ajouter(DemandeTdb(QStringLiteral("tdb_lent"), &issue));
    {
        std::unique_lock<std::mutex> l(plateau.m);
        // The request must be in the worker's hands before the destruction starts; still queued,
        // it would be dropped without a statement to cancel.
        ASSERT_TRUE(plateau.cv.wait_for(l, 5s, [&] { return plateau.aLaPorte == 1; }));
    }
    std::mutex finVerrou;
    std::condition_variable finSignal;
    bool fini = false;
    // The destruction blocks until the worker ends, so it runs in its own thread while the test
    // opens the gate.
    std::thread fin([&] {
        m.reset();
        std::lock_guard<std::mutex> l(finVerrou);
        fini = true;
        finSignal.notify_all();
    });
    {
        // the first cancel is lost: the statement reaches the server only afterwards
        std::unique_lock<std::mutex> l(plateau.m);
        const bool annule = plateau.cv.wait_for(l, 5s, [&] { return plateau.annulations >= 1; });
        // Opened under the same lock that saw the first cancel, with enCours still 0 until then.
        // That cancel therefore left annule false, and the statement now blocks on bloquer until
        // another cancel arrives.
        plateau.porte = true;
        plateau.cv.notify_all();
        EXPECT_TRUE(annule);
    }
    bool aTemps = false;
    {
        std::unique_lock<std::mutex> l(finVerrou);
        aTemps = finSignal.wait_for(l, 10s, [&] { return fini; });
    }
    if (!aTemps) { // let the worker go, so that the test ends
        std::lock_guard<std::mutex> l(plateau.m);
        // Set directly, without AnnulerRequete, so that the join below returns even when the
        // engine sent no second cancel; aTemps keeps the failure.
        plateau.annule = true;
        plateau.cv.notify_all();
    }
    fin.join();
    EXPECT_TRUE(aTemps) << "closing the engine waited for the statement to end by itself";
    std::lock_guard<std::mutex> l(plateau.m);
    // At least one cancel came before the gate opened and one after it. The exact number depends
    // on timing, hence a lower bound.
    EXPECT_GE(plateau.annulations, 2);
}

} // namespace
