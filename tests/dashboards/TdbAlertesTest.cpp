// The alerts of the home page: the flagged cards of the dossier's dashboards (tdb_alertes() on the
// real server), computed through a catalogue and an engine the test drives by hand, coloured and
// ordered; the list kept five minutes on an injected clock, recomputed behind the previous list,
// never shown to another dossier, and late answers of a superseded computation ignored.

#include "dashboards/alerts/TdbAlertes.h"

#include "dashboards/render/TdbRendu.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/layout/LayoutControl.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>

namespace {

// A source of the test catalogue: a key and one measure ("valeur", higher is better), which
// accepts an objective.
TTdbSource SourceAlerteTest(const QString &ACode) {
    TTdbSource s;
    s.Code = ACode;
    s.Fonction = QStringLiteral("tdb_") + ACode;
    s.Titre = ACode;
    TTdbColonne cle;
    cle.Nom = QStringLiteral("cle");
    cle.Role = trCle;
    TTdbColonne valeur;
    valeur.Nom = QStringLiteral("valeur");
    valeur.Titre = QStringLiteral("Valeur");
    valeur.Role = trMesure;
    valeur.Format = tfMontant;
    valeur.PlusMieux = true;
    s.Colonnes = {cle, valeur};
    s.Objectifs = {QStringLiteral("valeur")};
    return s;
}

// The catalogue and the engine of the alerts: the sources the test names, and every calculation
// kept until the test answers it.
class TServicesAlertesTest final : public ITdbServicesRendu {
public:
    struct TAppel {
        TTdbSource Source;
        TTdbParametres Parametres;
        TTdbFinCalcul Fin;
        ITdbCalculPtr Calcul;
    };
    bool TrouverSource(const QString &ACode, TTdbSource &ASource) override {
        for (const TTdbSource &s : Sources)
            if (s.Code.compare(ACode, Qt::CaseInsensitive) == 0) {
                ASource = s;
                return true;
            }
        return false;
    }
    ITdbCalculPtr LancerCalcul(const TTdbSource &ASource, const TTdbParametres &AParams,
                               TTdbFinCalcul AFin) override {
        if (ASource.Code == QLatin1String("refusee"))
            throw Exception(QStringLiteral("Tableau de bord : trop de calculs en attente"));
        auto c = std::make_shared<TTdbCalcul>();
        Appels.push_back({ASource, AParams, std::move(AFin), c});
        return c;
    }
    // Answers the calculation of a source with one total row, or with an error text.
    void Repondre(const QString &ACode, const QVariant &AValeur, const QVariant &AObjectif = QVariant(),
                  const QString &AAvertissement = QString()) {
        for (TAppel &a : Appels)
            if (a.Source.Code == ACode && a.Fin) {
                auto r = std::make_shared<TTdbResultat>(
                    QStringList{QStringLiteral("cle"), QStringLiteral("valeur"), QStringLiteral("objectif"),
                                QStringLiteral("avertissement")},
                    std::vector<QVariant>{QStringLiteral("total"), AValeur, AObjectif,
                                          AAvertissement.isEmpty() ? QVariant() : QVariant(AAvertissement)});
                TTdbFinCalcul fin = std::move(a.Fin);
                a.Fin = nullptr;
                fin(r, QString());
                return;
            }
        ADD_FAILURE() << "no calculation of " << ACode.toStdString();
    }
    void Echouer(const QString &ACode, const QString &AErreur) {
        for (TAppel &a : Appels)
            if (a.Source.Code == ACode && a.Fin) {
                TTdbFinCalcul fin = std::move(a.Fin);
                a.Fin = nullptr;
                fin(nullptr, AErreur);
                return;
            }
        ADD_FAILURE() << "no calculation of " << ACode.toStdString();
    }
    QList<TTdbSource> Sources;
    std::vector<TAppel> Appels;
};

// The error log as the alerts write it.
class TJournalAlertesTest final : public IErrorSink {
public:
    TJournalAlertesTest() : FPrecedent(ErrorSink::Installer(this)) {}
    ~TJournalAlertesTest() override { ErrorSink::Installer(FPrecedent); }
    void Journaliser(const std::exception &, const QString &AContexte) override { Contextes << AContexte; }
    void Traiter(const std::exception *) override {}
    QStringList Contextes;

private:
    IErrorSink *FPrecedent;
};

// One line of the home page as the test compares it.
QString LigneAlerteTest(const TTdbAlerte &A) {
    static const char *const couleurs[] = {"aucune", "vert", "orange", "rouge"};
    return A.Titre + QStringLiteral(" | ") + A.Valeur + QStringLiteral(" | ") + A.Detail +
           QStringLiteral(" | ") + QLatin1String(couleurs[A.Couleur]);
}

// One line a text, so that a failure reads.
std::string TexteAlertesTest(const QStringList &ALignes) {
    return ALignes.join(QLatin1Char('\n')).toStdString();
}

QStringList LignesAlertesTest(const QList<TTdbAlerte> &AListe) {
    QStringList r;
    for (const TTdbAlerte &a : AListe)
        r << LigneAlerteTest(a);
    return r;
}

class TdbAlertesTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(QStringLiteral("DELETE FROM tdb_tableau"));
        for (const char *c :
             {"s095", "s085", "s105", "rouge", "orange", "erreur", "avert", "refusee", "vide"})
            FServices.Sources << SourceAlerteTest(QLatin1String(c));
        FServices.Sources << SourceAlerteTest(QStringLiteral("sansobjectif"));
        FServices.Sources.last().Objectifs.clear();
        // a measure the source lacks falls back on its first one; without any, nothing is computed
        FServices.Sources << SourceAlerteTest(QStringLiteral("sansmesure"));
        FServices.Sources.last().Colonnes.removeLast();
        TInfoUserDossier *s = InfoUserDossier();
        FChemin = s->DossierDbPath();
        s->SetDossierDbPath(QStringLiteral("essai-alertes"));
        OublierAlertes();
        EnvironnementAlertesTdb().Services = &FServices;
        EnvironnementAlertesTdb().Maintenant = [this] { return FMaintenant; };
        SetSurAlertesCalculees([this] { ++FSignaux; });
    }
    void TearDown() override {
        SetSurAlertesCalculees({});
        OublierAlertes();
        ReinitialiserEnvironnementAlertesTdb();
        InfoUserDossier()->SetDossierDbPath(FChemin);
        PgDossierTest::TearDown();
    }

    // A dashboard seen by everyone whose definition has one row of these elements.
    void
    Tableau(const char *AId, const QString &ATitre, const QStringList &AElements,
            const QString &AFiltres = QStringLiteral("{\"periode\":\"annee\",\"comparaison\":\"aucune\"}")) {
        auto q = TKvPgSql::CreateWrite(
            db.get(), QStringLiteral("INSERT INTO tdb_tableau (id, code, titre, config) "
                                     "VALUES (CAST(:id AS uuid), :code, :titre, CAST(:config AS jsonb))"));
        q->ParamByName(QStringLiteral("id"))->SetAsString(QLatin1String(AId));
        q->ParamByName(QStringLiteral("code"))->SetAsString(ATitre.toUpper());
        q->ParamByName(QStringLiteral("titre"))->SetAsString(ATitre);
        q->ParamByName(QStringLiteral("config"))
            ->SetAsString(QStringLiteral("{\"filtres\":") + AFiltres +
                          QStringLiteral(",\"lignes\":[{\"elements\":[") + AElements.join(QLatin1Char(',')) +
                          QStringLiteral("]}]}"));
        q->Execute();
        q->Close();
    }
    static QString Carte(const char *ATitre, const char *ASource, const char *ASuite = "") {
        return QStringLiteral("{\"type\":\"kpi\",\"alerte\":true,\"titre\":\"%1\",\"source\":\"%2\"%3}")
            .arg(QString::fromUtf8(ATitre), QLatin1String(ASource), QString::fromUtf8(ASuite));
    }
    QList<TTdbAlerte> Lire(TTdbEtatAlertes &AEtat) {
        QList<TTdbAlerte> r = LireAlertes(AEtat);
        QCoreApplication::processEvents();
        return r;
    }

    TServicesAlertesTest FServices;
    TDateTime FMaintenant = 46000.5;
    int FSignaux = 0;
    QString FChemin;
};

TEST_F(TdbAlertesTest, WithoutAFlaggedCardTheListIsComputedAtOnceAndEmpty) {
    Tableau("0190eeee-0036-7000-8000-000000000001", QStringLiteral("Ventes"),
            {QStringLiteral("{\"type\":\"kpi\",\"titre\":\"Non signalée\",\"source\":\"rouge\","
                            "\"seuils\":{\"vert\":100}}")});
    TTdbEtatAlertes etat = teaRien;
    EXPECT_TRUE(Lire(etat).isEmpty());
    EXPECT_EQ(etat, teaCalculees);
    EXPECT_EQ(NombreCartesSignalees(), 0);
    EXPECT_EQ(FSignaux, 1) << "the home page is told once";
    EXPECT_TRUE(FServices.Appels.empty());
}

// Every way a flagged element ends: left out, an alert, or a card not evaluated with its reason;
// the alerts come red first, then orange, then the cards not evaluated, each in their order.
TEST_F(TdbAlertesTest, EachFlaggedCardIsColouredOrGivesItsReasonAndTheListIsOrderedByColour) {
    const QString objectif = QStringLiteral(",\"objectif\":true");
    Tableau("0190eeee-0036-7000-8000-000000000001", QStringLiteral("Direction"),
            {
                QStringLiteral(
                    "{\"type\":\"graphique\",\"alerte\":true,\"titre\":\"Courbe\",\"source\":\"rouge\","
                    "\"axe\":\"mois\",\"seuils\":{\"vert\":100}}"),
                Carte("Sans seuil", "s095"),
                Carte("Objectif refusé", "sansobjectif", ",\"objectif\":true"),
                Carte("Objectif 95", "s095", ",\"objectif\":true"),
                Carte("Objectif 85", "s085", ",\"objectif\":true"),
                Carte("Objectif 105", "s105", ",\"objectif\":true"),
                Carte("Seuil rouge", "rouge", ",\"seuils\":{\"vert\":100,\"orange\":50}"),
                Carte("Seuil orange", "orange", ",\"seuils\":{\"vert\":100,\"orange\":50}"),
                Carte("Vide", "vide", ",\"seuils\":{\"vert\":100,\"orange\":50}"),
                Carte("Sans source", "disparue", ",\"seuils\":{\"vert\":100}"),
                Carte("Sans mesure", "sansmesure", ",\"mesure\":\"absente\",\"seuils\":{\"vert\":100}"),
                Carte("En erreur", "erreur", ",\"seuils\":{\"vert\":100}"),
                Carte("Avertie", "avert", ",\"seuils\":{\"vert\":100}"),
                Carte("Refusée", "refusee", ",\"seuils\":{\"vert\":100}"),
            });
    TJournalAlertesTest journal;
    TTdbEtatAlertes etat = teaRien;
    EXPECT_TRUE(Lire(etat).isEmpty());
    EXPECT_EQ(etat, teaEnCours);
    EXPECT_EQ(NombreCartesSignalees(), 14) << "every flagged row counts, those left out too";
    QStringList lances;
    for (const auto &a : FServices.Appels)
        lances << a.Source.Code;
    EXPECT_EQ(TexteAlertesTest(lances), "s095\ns085\ns105\nrouge\norange\nvide\nerreur\navert");
    // A card computes as a total over the dashboard's period; with an objective the engine is told
    // the source and measure.
    const TTdbParametres &p95 = FServices.Appels[0].Parametres;
    EXPECT_EQ(p95.Periode, tpAnnee);
    EXPECT_EQ(p95.Comparaison, tcAucune);
    EXPECT_TRUE(p95.Axe.isEmpty());
    EXPECT_EQ(p95.ObjectifSource, QStringLiteral("s095"));
    EXPECT_EQ(p95.ObjectifMesure, QStringLiteral("valeur"));
    EXPECT_TRUE(FServices.Appels[3].Parametres.ObjectifSource.isEmpty());

    FServices.Repondre(QStringLiteral("s095"), 95.0, 100.0);
    FServices.Repondre(QStringLiteral("s085"), 85.0, 100.0);
    FServices.Repondre(QStringLiteral("s105"), 105.0, 100.0);
    FServices.Repondre(QStringLiteral("orange"), 60.0);
    FServices.Repondre(QStringLiteral("rouge"), 10.0);
    FServices.Repondre(QStringLiteral("vide"), QVariant()); // no value reaches no threshold
    FServices.Echouer(QStringLiteral("erreur"),
                      QStringLiteral("ERREUR:  division par zéro\nCONTEXT:  fonction tdb_erreur"));
    EXPECT_EQ(FSignaux, 0) << "nothing is published while a card is awaited";
    FServices.Repondre(QStringLiteral("avert"), 5.0, QVariant(),
                       QStringLiteral("Coût inconnu pour 2 article(s)."));
    const QList<TTdbAlerte> alertes = Lire(etat);
    EXPECT_EQ(etat, teaCalculees);
    EXPECT_EQ(FSignaux, 1);
    const QString montant10 = FormaterValeur(tfMontant, 10.0);
    const QString montant60 = FormaterValeur(tfMontant, 60.0);
    EXPECT_EQ(
        TexteAlertesTest(LignesAlertesTest(alertes)),
        TexteAlertesTest({
            QStringLiteral("Objectif 85 | ") + FormaterValeur(tfMontant, 85.0) +
                QStringLiteral(" | 85.0 % de l'objectif à date | rouge"),
            QStringLiteral("Seuil rouge | ") + montant10 + QStringLiteral(" | seuil rouge atteint | rouge"),
            QStringLiteral("Objectif 95 | ") + FormaterValeur(tfMontant, 95.0) +
                QStringLiteral(" | 95.0 % de l'objectif à date | orange"),
            QStringLiteral("Seuil orange | ") + montant60 +
                QStringLiteral(" | seuil orange atteint | orange"),
            QStringLiteral("Sans source |  | source indisponible (module inactif, source supprimée ou à "
                           "recharger) | aucune"),
            QStringLiteral("Sans mesure |  | mesure introuvable dans la source | aucune"),
            QStringLiteral("Refusée |  | calcul en erreur : Tableau de bord : trop de calculs en attente | "
                           "aucune"),
            QStringLiteral("En erreur |  | calcul en erreur : division par zéro | aucune"),
            QStringLiteral("Avertie |  | Coût inconnu pour 2 article(s). | aucune"),
        }));
    TGUID id;
    TryTextToGuid(QStringLiteral("{0190eeee-0036-7000-8000-000000000001}"), id);
    EXPECT_EQ(alertes.first().TableauId, id);
    EXPECT_EQ(alertes.first().Tableau, QStringLiteral("Direction"));
    EXPECT_EQ(journal.Contextes,
              (QStringList{QStringLiteral("Alerte de tableau de bord : Direction"),
                           QStringLiteral("Alerte de tableau de bord non calculée : Direction, En erreur")}));
}

// A row of tdb_alertes() that cannot be read is a card not evaluated; the others go on.
TEST_F(TdbAlertesTest, AnUnreadableRowIsListedWithItsMessageAndLogged) {
    // the dossier's owner replaces the function for a while, and puts the original back
    QString origine;
    {
        auto admin = ConnectAdmin();
        auto q = TKvPgSql::CreateRead(
            admin.get(), QStringLiteral("SELECT pg_get_functiondef('public.tdb_alertes()'::regprocedure)"));
        q->Execute();
        origine = q->AsString(0);
    }
    ExecAdmin(QStringLiteral(
        "DROP FUNCTION public.tdb_alertes();"
        "CREATE FUNCTION public.tdb_alertes() RETURNS TABLE (tdb_id uuid, titre text, filtres jsonb, element "
        "integer) LANGUAGE sql AS $$ SELECT '0190eeee-0036-7000-8000-000000000009'::uuid, 'Cassé'::text, "
        "'{}'::jsonb, 3 $$;"));
    auto remettre = qScopeGuard(
        [&origine] { ExecAdmin(QStringLiteral("DROP FUNCTION public.tdb_alertes();") + origine); });
    TJournalAlertesTest journal;
    TTdbEtatAlertes etat = teaRien;
    const QList<TTdbAlerte> alertes = Lire(etat);
    EXPECT_EQ(etat, teaCalculees);
    ASSERT_EQ(alertes.size(), 1);
    EXPECT_EQ(alertes[0].Tableau, QStringLiteral("Cassé"));
    EXPECT_EQ(alertes[0].Couleur, tcoAucune);
    EXPECT_TRUE(alertes[0].Detail.startsWith(QStringLiteral("carte illisible : Champ \"element\"")))
        << alertes[0].Detail.toStdString();
    EXPECT_EQ(journal.Contextes, QStringList{QStringLiteral("Alerte de tableau de bord illisible : Cassé")});
    EXPECT_EQ(NombreCartesSignalees(), 1);
}

// The list serves five minutes without a query; then, or once expired, a new computation runs
// while the previous list stays on the home page.
TEST_F(TdbAlertesTest, TheListIsKeptFiveMinutesAndRecomputedBehindThePreviousOne) {
    Tableau("0190eeee-0036-7000-8000-000000000001", QStringLiteral("Ventes"),
            {Carte("CA", "rouge", ",\"seuils\":{\"vert\":100}")});
    TTdbEtatAlertes etat = teaRien;
    Lire(etat);
    FServices.Repondre(QStringLiteral("rouge"), 1.0);
    ASSERT_EQ(Lire(etat).size(), 1);
    // Nothing is asked of the dossier within five minutes: a dashboard removed meanwhile changes
    // nothing yet.
    db->ExecuteDirect(QStringLiteral("DELETE FROM tdb_tableau"));
    FMaintenant += 4.99 / 1440;
    EXPECT_EQ(Lire(etat).size(), 1);
    EXPECT_EQ(etat, teaCalculees);
    ExpirerAlertes();
    Tableau("0190eeee-0036-7000-8000-000000000002", QStringLiteral("Achats"),
            {Carte("Achats", "orange", ",\"seuils\":{\"vert\":100,\"orange\":50}")});
    QList<TTdbAlerte> liste = Lire(etat);
    EXPECT_EQ(etat, teaEnCours);
    ASSERT_EQ(liste.size(), 1);
    EXPECT_EQ(liste[0].Titre, QStringLiteral("CA")) << "the previous list while the new one is computed";
    FServices.Repondre(QStringLiteral("orange"), 70.0);
    liste = Lire(etat);
    EXPECT_EQ(etat, teaCalculees);
    ASSERT_EQ(liste.size(), 1);
    EXPECT_EQ(liste[0].Titre, QStringLiteral("Achats"));
    // Five whole minutes later the list is computed again.
    const std::size_t appels = FServices.Appels.size();
    FMaintenant += 5.0 / 1440;
    Lire(etat);
    EXPECT_EQ(etat, teaEnCours);
    EXPECT_EQ(FServices.Appels.size(), appels + 1);
}

// Another dossier never sees the alerts of the one before, and the late answer of a computation
// that another replaced is dropped.
TEST_F(TdbAlertesTest, AnotherDossierStartsAfreshAndALateAnswerIsIgnored) {
    Tableau("0190eeee-0036-7000-8000-000000000001", QStringLiteral("Ventes"),
            {Carte("CA", "rouge", ",\"seuils\":{\"vert\":100}")});
    TTdbEtatAlertes etat = teaRien;
    Lire(etat);
    FServices.Repondre(QStringLiteral("rouge"), 1.0);
    ASSERT_EQ(Lire(etat).size(), 1);
    ExpirerAlertes();
    Lire(etat); // a second computation is on its way
    ASSERT_EQ(FServices.Appels.size(), 2u);

    InfoUserDossier()->SetDossierDbPath(QStringLiteral("autre-dossier"));
    EXPECT_TRUE(Lire(etat).isEmpty()) << "nothing of the former dossier";
    EXPECT_EQ(etat, teaEnCours);
    EXPECT_TRUE(FServices.Appels[1].Calcul->Annule()) << "the former dossier's calculation is cancelled";
    ASSERT_EQ(FServices.Appels.size(), 3u);
    const int signaux = FSignaux;
    // The answer of the former dossier's calculation comes late: it changes nothing.
    FServices.Repondre(QStringLiteral("rouge"), 2.0);
    EXPECT_TRUE(Lire(etat).isEmpty());
    EXPECT_EQ(etat, teaEnCours);
    EXPECT_EQ(FSignaux, signaux);
    FServices.Repondre(QStringLiteral("rouge"), 200.0);
    EXPECT_TRUE(Lire(etat).isEmpty()) << "green: no alert";
    EXPECT_EQ(etat, teaCalculees);
    EXPECT_EQ(FSignaux, signaux + 1);
}

} // namespace
