// The dashboard catalogue: the JSON the calls send, then, on the real server, the source
// catalogue, the dates of periods, dashboards saved, shared and deleted under the group's rights,
// and custom sources listed in the catalogue.

#include "dashboards/definition/TdbCatalogue.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgErreurUtilisateur.h"
#include "platform/DateTime.h"
#include "platform/JsonFull.h"
#include "shell/accueil/AccueilWidgets.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QDate>

namespace {

// The ids stay plain text because they go two ways: into the SQL of the fixture through arg(), and
// through GCatalogue when a test needs a TGUID to compare.
const char *GroupeVentesTdb = "0190a1b2-0d01-7000-8000-000000000001";
const char *GroupeAdminTdb = "0190a1b2-0d01-7000-8000-000000000002";
// CatATdb and CatBTdb become catfacture rows, which the filter "categories" lists; FamATdb becomes
// a catarticle row, listed by "familles".
const char *CatATdb = "0190a1b2-0d01-7000-8001-000000000001";
const char *CatBTdb = "0190a1b2-0d01-7000-8001-000000000002";
const char *FamATdb = "0190a1b2-0d01-7000-8001-000000000003";

TGUID GCatalogue(const char *ATexte) {
    return TextToGuid(QLatin1String(ATexte));
}

// Returns the user message of whatever the call throws, or "<aucun>" when it returns normally. One
// EXPECT_EQ on the result thus catches both a refusal that did not happen and one with the wrong
// wording.
QString RefusCatalogue(const std::function<void()> &f) {
    try {
        f();
    } catch (const std::exception &e) {
        return MessageUtilisateur(e);
    }
    return QStringLiteral("<aucun>");
}

// One row with one card, and neither code nor title in the text. When a saved configuration shows
// them, they were copied from the TTdbTableau.
TTdbConfig ConfigSimple() {
    return LireConfig(
        QStringLiteral(R"({"lignes":[{"elements":[{"type":"kpi","source":"ventes","mesure":"ca"}]}]})"));
}

TEST(TdbCatalogueJson, SavingSendsIdOrOrigin) {
    TTdbTableau t;
    t.Code = QStringLiteral("VENTES");
    t.Titre = QStringLiteral("Ventes du mois");
    const TTdbConfig c = ConfigSimple();
    // With an empty Id and the last argument false, the JSON describes a plain creation, so it
    // carries neither an id nor an origin.
    const TJsonValue nouveau = Json::Parse(JsonEnregistrementTableau(t, c, false));
    EXPECT_FALSE(nouveau.contains("id"));
    EXPECT_FALSE(nouveau.contains("origine"));
    EXPECT_EQ(nouveau["description"], "");
    EXPECT_TRUE(nouveau["config"].is_object()); // embedded, not a string
    EXPECT_EQ(nouveau["config"]["code"], "VENTES");
    EXPECT_EQ(nouveau["config"]["titre"], "Ventes du mois");
    const TJsonValue copie = Json::Parse(JsonEnregistrementTableau(t, c, true));
    EXPECT_EQ(copie["origine"], "duplication");
    EXPECT_FALSE(copie.contains("id"));
    // The key order matters here: "origine" has to be written first, where sorted keys would put
    // "config" ahead of it.
    EXPECT_EQ(copie.begin().key(), "origine");

    // Once the Id is set the record is an update: id and datemodif are sent, and the duplication
    // flag, still true below, no longer adds "origine".
    t.Id = GCatalogue(GroupeVentesTdb);
    t.DateModif = QStringLiteral("2026-03-01 10:00:00.123456+01");
    const TJsonValue existant = Json::Parse(JsonEnregistrementTableau(t, c, true));
    // The id is written in upper case without braces, although the constant it was parsed from is
    // in lower case.
    EXPECT_EQ(existant["id"], "0190A1B2-0D01-7000-8000-000000000001");
    EXPECT_EQ(existant["datemodif"], "2026-03-01 10:00:00.123456+01");
    EXPECT_FALSE(existant.contains("origine"));

    // A configuration of a newer version is refused while the JSON is being built, before any call
    // to the server. indexOf gives -1 when the fragment is absent, so the test holds as soon as
    // the message names version 3.
    TTdbConfig futur = c;
    futur.Version = 3;
    EXPECT_NE(RefusCatalogue([&] {
                  JsonEnregistrementTableau(t, futur, false);
              }).indexOf(QStringLiteral("version 3")),
              -1);
}

TEST(TdbCatalogueJson, SharingArrayAndCustomSources) {
    // The result is a PostgreSQL array literal. No group gives "{}", an empty array, and not an
    // empty string, which PostgreSQL would not accept as an array.
    EXPECT_EQ(TableauUuidGroupes({}), QStringLiteral("{}"));
    EXPECT_EQ(TableauUuidGroupes({GCatalogue(GroupeVentesTdb), GCatalogue(GroupeAdminTdb)}),
              QStringLiteral("{0190A1B2-0D01-7000-8000-000000000001,0190A1B2-0D01-7000-8000-000000000002}"));

    TTdbVariante v;
    v.Code = QStringLiteral("comptoir");
    v.Source = QStringLiteral("ventes");
    // A filter whose list of ids is empty is left out, which is why "filtres" comes back as {}.
    // The default Ca and a Jours of 0 are omitted from "parametres" in the same way.
    v.Filtres = {{QStringLiteral("familles"), {}}};
    EXPECT_EQ(
        JsonEnregistrementVariante(v),
        QStringLiteral(R"({"code":"comptoir","source":"ventes","titre":"","domaine":"","description":"",)"
                       R"("parametres":{"filtres":{}}})"));
    v.Ca = tcaComptable;
    v.Jours = 30;
    v.Filtres = {{QStringLiteral("categories"), {GCatalogue(CatATdb)}}};
    // Filter ids are expected in lower case here, unlike the group array above. The comparison is
    // between JSON strings, so the case counts.
    EXPECT_EQ(Json::Parse(JsonEnregistrementVariante(v))["parametres"],
              Json::Parse(QStringLiteral(R"({"ca":"comptable","jours":30,"filtres":{"categories":["%1"]}})")
                              .arg(QLatin1String(CatATdb))));

    TTdbVariante lue;
    // Reading is tolerant and drops what it cannot use. "LIVRE" matches whatever its case, -5 days
    // becomes 0, "pas-un-id" is skipped, and ids with spaces or braces around them are accepted.
    // "familles" holds no valid id and "commerciaux" is a string instead of an array, so one
    // filter out of three remains.
    LireParametresVariante(
        QStringLiteral(R"({"ca":"LIVRE","jours":-5,"filtres":{"categories":["pas-un-id"," %1 ",)"
                       R"("{%2}"],"familles":["x"],"commerciaux":"%1"}})")
            .arg(QLatin1String(CatATdb), QLatin1String(CatBTdb)),
        lue);
    EXPECT_EQ(lue.Ca, tcaLivre);
    EXPECT_EQ(lue.Jours, 0);
    ASSERT_EQ(lue.Filtres.size(), 1);
    // Valeurs finds the key whatever its case, and keeps the ids in the order they were read.
    EXPECT_EQ(lue.Valeurs(QStringLiteral("CATEGORIES")),
              QList<TGUID>({GCatalogue(CatATdb), GCatalogue(CatBTdb)}));
    // A filter that is not there gives an empty list, so callers need no separate test for its
    // presence.
    EXPECT_TRUE(lue.Valeurs(QStringLiteral("familles")).isEmpty());
}

// Each test starts from the same two groups, one user in the group Ventes, four source rows and
// three categories. Set-up goes through ExecAdmin, while the tests themselves act through the
// session of that user, so that the group's rights apply.
class TdbCatalogue_ : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function. Without
        // this check the SQL below would run even though the base class had given up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The source cache belongs to the process and outlives a test, so sources read by an
        // earlier test would otherwise hide the rows inserted here.
        ViderCacheSources();
        // Users are deleted before the groups they point to and inserted after them. The user is
        // named after the test role, which ties the session to the group Ventes. An empty access
        // refuses nothing, so tests can create dashboards without granting a right first. The row
        // 'stock' holds a JSON string where columns are a list, and 'mauvaise' and 'injection'
        // have function names the loader must reject.
        ExecAdmin(
            QStringLiteral(
                "DELETE FROM tdb_variante; DELETE FROM tdb_tableau; DELETE FROM tdb_source;"
                "DELETE FROM utilisateurs; DELETE FROM usergroups; DELETE FROM catfacture WHERE id IN ('%3', "
                "'%4');"
                "DELETE FROM catarticle WHERE id = '%5';"
                "INSERT INTO usergroups (id, nom, access) VALUES ('%1', 'Ventes', '{}'), ('%2', 'ADMIN', "
                "'{}');"
                "INSERT INTO utilisateurs (username, nom, usergroup_id) VALUES ('%6', 'Essai', '%1');"
                "INSERT INTO tdb_source (code, fonction, domaine, titre, colonnes, parametres, ordre) VALUES"
                " ('ventes', 'tdb_ventes', 'Ventes', 'Chiffre d''affaires',"
                "  '[{\"nom\":\"ca\",\"role\":\"mesure\"}]', "
                "'{\"ca\":true,\"filtres\":[\"categories\",\"familles\"]}', 1),"
                " ('stock', 'tdb_stock', 'Stock', 'Valeur du stock', '\"x\"', '[1]', 2),"
                " ('mauvaise', 'TDB_MAJ', '', '', '[]', '{}', 3),"
                " ('injection', 'tdb_x; DROP TABLE client', '', '', '[]', '{}', 4);"
                "INSERT INTO catfacture (id, categorie) VALUES ('%3', 'Ventes comptoir'), ('%4', 'Factures');"
                "INSERT INTO catarticle (id, categorie) VALUES ('%5', 'Boissons');")
                .arg(QLatin1String(GroupeVentesTdb), QLatin1String(GroupeAdminTdb), QLatin1String(CatATdb),
                     QLatin1String(CatBTdb), QLatin1String(FamATdb), VelmorTest::TestUserRole()));
    }
    void TearDown() override {
        // Clearing again on the way out keeps these sources from being served to whichever test
        // runs next in the process.
        ViderCacheSources();
        PgDossierTest::TearDown();
    }

    // The rights of the session's user's group, as an administrator sets them.
    void Actions(const QString &AActions, bool AAdministrateur = false) {
        // Neither statement has a WHERE, so all groups and users are changed. The whole access
        // value is replaced and the administrator flag rewritten, so nothing from a previous call
        // to Actions remains.
        ExecAdmin(QStringLiteral("UPDATE usergroups SET access = jsonb_build_object('actions', '%1'::jsonb);"
                                 "UPDATE utilisateurs SET administrateur = %2;")
                      .arg(AActions, AAdministrateur ? QStringLiteral("true") : QStringLiteral("false")));
    }

    // Creates a dashboard through the normal save and returns it with its new Id. DateModif stays
    // empty in the returned record, so tests that save again read the row with LireTableau first
    // to get its stamp.
    TTdbTableau Nouveau(const QString &ACode) {
        TTdbTableau t;
        t.Code = ACode;
        t.Titre = QStringLiteral("Tableau ") + ACode;
        t.Domaine = QStringLiteral("Ventes");
        t.Id = EnregistrerTableau(t, ConfigSimple(), false);
        return t;
    }
};

TEST_F(TdbCatalogue_, TheSourceCatalogueIsReadOncePerKey) {
    QList<TTdbSource> s = ChargerSources();
    // 'TDB_MAJ' falls out for its capitals and the other name for its punctuation and spaces,
    // which leaves two of the four seeded rows.
    ASSERT_EQ(s.size(), 2); // invalid function names are dropped
    EXPECT_EQ(s[0].Code, QStringLiteral("ventes"));
    EXPECT_EQ(s[0].PremiereMesure(), QStringLiteral("ca"));
    EXPECT_TRUE(s[0].AvecCa);
    EXPECT_EQ(s[1].Code, QStringLiteral("stock"));
    // Unusable columns do not cost the source its place: the JSON string "x" reads as no columns
    // at all, and the parameters [1] are kept as text even though they are not an object.
    EXPECT_TRUE(s[1].Colonnes.isEmpty());
    EXPECT_EQ(s[1].Parametres, QStringLiteral("[1]"));

    db->ExecuteDirect(
        QStringLiteral("INSERT INTO tdb_source (code, fonction, titre, ordre) VALUES ('achats', "
                       "'tdb_achats', 'Achats', 0)"));
    EXPECT_EQ(ChargerSources().size(), 2); // the cache answers
    TTdbSource trouvee;
    // TrouverSource searches the same cached list, so the row just inserted stays invisible to it
    // too until a reload.
    EXPECT_FALSE(TrouverSource(QStringLiteral("achats"), trouvee));
    // Passing true forces a new read from the server. 'achats' has ordre 0, ahead of 1 and 2, and
    // so comes first.
    s = ChargerSources(true);
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].Code, QStringLiteral("achats"));
    EXPECT_TRUE(TrouverSource(QStringLiteral("VENTES"), trouvee));
    EXPECT_EQ(trouvee.Fonction, QStringLiteral("tdb_ventes"));

    // The title of an element is searched in three steps: its own title, then the title of its
    // source, then the source code as typed when the catalogue does not know it.
    TTdbElement e;
    e.Source = QStringLiteral("Ventes");
    EXPECT_EQ(TitreElement(e), QStringLiteral("Chiffre d'affaires"));
    e.Source = QStringLiteral("inconnue");
    EXPECT_EQ(TitreElement(e), QStringLiteral("inconnue"));
    e.Titre = QStringLiteral("Le mien");
    EXPECT_EQ(TitreElement(e), QStringLiteral("Le mien"));
}

TEST_F(TdbCatalogue_, PeriodsAndComparisons) {
    // The last argument of set_config is false, so the setting lasts for the session and not just
    // for the current transaction. It names the row of periodeclotures that serves as the
    // exercise.
    db->ExecuteDirect(QStringLiteral(
        "DELETE FROM periodeclotures;"
        "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif) VALUES"
        " ('0190a1b2-0d01-7000-8002-000000000001', 'Exercice 2025-2026', '2025-07-01', '2026-06-30', true);"
        "SELECT set_config('velmor.codeperiode', '0190a1b2-0d01-7000-8002-000000000001', false);"));
    // The four texts are the expected bounds, both ends included. tcN1 moves them back one year,
    // and 29 February 2024 becomes 28 February 2023. tcPrecedente takes as many days just before:
    // 1 January to 15 March 2026 is 74 days, hence 19 October to 31 December 2025; February 2026
    // is 28 days, hence 4 to 31 January. Running periods stop at the reference day, and weeks
    // start on Monday.
    struct Cas {
        TTdbPeriodeNommee periode;
        TTdbComparaison comparaison;
        const char *debut, *fin, *debutComparaison, *finComparaison;
    };
    // The reference day is Sunday 15 March 2026.
    const Cas cas[] = {
        {tpJour, tcN1, "2026-03-15", "2026-03-15", "2025-03-15", "2025-03-15"},
        {tpJour, tcPrecedente, "2026-03-15", "2026-03-15", "2026-03-14", "2026-03-14"},
        {tpSemaine, tcPrecedente, "2026-03-09", "2026-03-15", "2026-03-02", "2026-03-08"},
        {tpMoisEnCours, tcN1, "2026-03-01", "2026-03-15", "2025-03-01", "2025-03-15"},
        {tpMoisEnCours, tcAucune, "2026-03-01", "2026-03-15", nullptr, nullptr},
        {tpMoisPrecedent, tcN1, "2026-02-01", "2026-02-28", "2025-02-01", "2025-02-28"},
        {tpMoisPrecedent, tcPrecedente, "2026-02-01", "2026-02-28", "2026-01-04", "2026-01-31"},
        {tpTrimestre, tcN1, "2026-01-01", "2026-03-15", "2025-01-01", "2025-03-15"},
        {tpAnnee, tcPrecedente, "2026-01-01", "2026-03-15", "2025-10-19", "2025-12-31"},
        {tpExercice, tcN1, "2025-07-01", "2026-03-15", "2024-07-01", "2025-03-15"},
        {tp12MoisGlissants, tcN1, "2025-03-16", "2026-03-15", "2024-03-16", "2025-03-15"},
        {tpPersonnalisee, tcN1, "2024-02-29", "2024-03-10", "2023-02-28", "2023-03-10"},
    };
    // A null text becomes 0.0, the value expected for both comparison bounds when there is no
    // comparison.
    auto date = [](const char *t) {
        return t ? DateTime::FromQDate(QDate::fromString(QLatin1String(t), Qt::ISODate)) : 0.0;
    };
    for (const Cas &c : cas) {
        TTdbParametres p;
        p.Periode = c.periode;
        p.Comparaison = c.comparaison;
        p.Reference = date("2026-03-15");
        // Debut and Fin are set for all the rows but show up in the results of tpPersonnalisee
        // alone, so the table also checks that the named periods ignore them.
        p.Debut = date("2024-02-29");
        p.Fin = date("2024-03-10");
        const TTdbBornes b = CalculerPeriode(p);
        // The parameters as JSON label a failure, since the rows of the table have no name.
        const QString quoi = p.VersJson();
        EXPECT_EQ(b.Debut, date(c.debut)) << quoi.toStdString();
        EXPECT_EQ(b.Fin, date(c.fin)) << quoi.toStdString();
        EXPECT_EQ(b.DebutComparaison, date(c.debutComparaison)) << quoi.toStdString();
        EXPECT_EQ(b.FinComparaison, date(c.finComparaison)) << quoi.toStdString();
    }
    // Outside the session's exercise, the exercise runs whole; without one, the calendar year.
    TTdbParametres p;
    p.Periode = tpExercice;
    // 1 September lies after the exercise's end, so Fin is the end of the exercise, 30 June, and
    // not the reference day. In the table above, a reference inside the exercise cut it at 15
    // March.
    p.Reference = date("2026-09-01");
    EXPECT_EQ(CalculerPeriode(p).Fin, date("2026-06-30"));
    db->ExecuteDirect(
        QStringLiteral("SELECT set_config('velmor.codeperiode', '', false); DELETE FROM periodeclotures"));
    // With no exercise the same reference gives 1 January to 1 September 2026: the year starts on
    // its first day but still stops at the reference.
    TTdbBornes b = CalculerPeriode(p);
    EXPECT_EQ(b.Debut, date("2026-01-01"));
    EXPECT_EQ(b.Fin, date("2026-09-01"));

    // Reversed dates are refused and not swapped, and the message quotes both as day/month/year.
    p.Periode = tpPersonnalisee;
    p.Debut = date("2026-03-10");
    p.Fin = date("2026-03-01");
    EXPECT_EQ(
        RefusCatalogue([&] { CalculerPeriode(p); }),
        QStringLiteral("La période personnalisée finit le 01/03/2026 avant de commencer le 10/03/2026."));
}

TEST_F(TdbCatalogue_, SavingReadingAndStaleSaves) {
    const TTdbTableau t = Nouveau(QStringLiteral("VENTES"));
    ASSERT_FALSE(t.Id.IsEmpty());
    const QList<TTdbTableau> liste = LireListeTableaux();
    ASSERT_EQ(liste.size(), 1);
    EXPECT_EQ(liste[0].Code, QStringLiteral("VENTES"));
    EXPECT_EQ(liste[0].Groupes, QStringLiteral("Ventes")); // shared with the creator's group
    EXPECT_FALSE(liste[0].Modele);
    // The list leaves the configuration out; LireTableau is the call that brings it.
    EXPECT_TRUE(liste[0].ConfigJson.isEmpty());

    TTdbTableau lu = LireTableau(t.Id);
    EXPECT_EQ(lu.Titre, QStringLiteral("Tableau VENTES"));
    EXPECT_FALSE(lu.DateModif.isEmpty());
    TTdbConfig c = LireConfig(lu.ConfigJson);
    ASSERT_EQ(c.Lignes.size(), 1);
    // ConfigSimple has no code, so this one was written into the configuration from the record
    // when it was saved.
    EXPECT_EQ(c.Code, QStringLiteral("VENTES"));

    // Two windows read the same version; the second save is refused and nothing is lost.
    TTdbTableau autrePoste = lu;
    // autrePoste was copied before these changes and keeps the stamp as first read. The save of
    // "Premier" moves the stamp on in the database, which makes the copy stale.
    c.Minutes = 5;
    lu.Titre = QStringLiteral("Premier");
    EXPECT_EQ(EnregistrerTableau(lu, c, false), t.Id);
    autrePoste.Titre = QStringLiteral("Second");
    EXPECT_EQ(RefusCatalogue([&] { EnregistrerTableau(autrePoste, c, false); }),
              QStringLiteral("Le tableau de bord a été modifié sur un autre poste depuis son ouverture."));
    // Saving does not refresh the record in memory, so the row is read again here. Without it, the
    // third save would carry an old stamp and be refused like the second.
    lu = LireTableau(t.Id);
    EXPECT_EQ(lu.Titre, QStringLiteral("Premier"));
    EXPECT_EQ(LireConfig(lu.ConfigJson).Minutes, 5);
    lu.Titre = QStringLiteral("Troisième");
    EXPECT_EQ(EnregistrerTableau(lu, LireConfig(lu.ConfigJson), false), t.Id); // the fresh stamp saves

    // A duplication is a new dashboard, never a model, shared with the group; codes are unique.
    TTdbTableau copie = lu;
    // The empty Id is what makes the save a creation; the stamp belongs to the original and is
    // cleared with it.
    copie.Id = TGUID::Empty();
    copie.DateModif.clear();
    // "ventes" collides with "VENTES": codes are compared without regard to case.
    copie.Code = QStringLiteral("ventes");
    EXPECT_EQ(RefusCatalogue([&] { EnregistrerTableau(copie, c, true); }),
              QStringLiteral("Le code « ventes » est déjà celui d'un autre tableau de bord."));
    copie.Code = QStringLiteral("VENTES-2");
    const TGUID idCopie = EnregistrerTableau(copie, c, true);
    EXPECT_NE(idCopie, t.Id);
    // Two rows, the original and the copy, so the refused attempt just before left nothing behind.
    EXPECT_EQ(LireListeTableaux().size(), 2);

    SupprimerTableau(idCopie);
    // A deleted dashboard and an id that never existed give the same message.
    EXPECT_EQ(RefusCatalogue([&] { LireTableau(idCopie); }), QStringLiteral("Tableau de bord introuvable"));
    EXPECT_EQ(RefusCatalogue([&] { LireTableau(TGUID::New()); }),
              QStringLiteral("Tableau de bord introuvable"));
}

TEST_F(TdbCatalogue_, ModelsAreNeverChangedNorDeleted) {
    const TTdbTableau t = Nouveau(QStringLiteral("MODELE"));
    // There is no WHERE because the fixture emptied the table and Nouveau added the one row. The
    // new title lets the messages below prove that they quote the stored title.
    db->ExecuteDirect(QStringLiteral("UPDATE tdb_tableau SET modele = true, titre = 'Direction'"));
    // Read after the update, so that the refusal below comes from the model flag and not from a
    // stale stamp.
    TTdbTableau lu = LireTableau(t.Id);
    EXPECT_TRUE(lu.Modele);
    EXPECT_EQ(
        RefusCatalogue([&] { EnregistrerTableau(lu, LireConfig(lu.ConfigJson), false); }),
        QStringLiteral("« Direction » est un modèle livré avec VELMOR7 : il ne se modifie pas. Dupliquez-le "
                       "pour l'adapter."));
    EXPECT_EQ(RefusCatalogue([&] { SupprimerTableau(t.Id); }),
              QStringLiteral("« Direction » est un modèle livré avec VELMOR7 : il ne se supprime pas."));
    // A model is duplicated into an ordinary dashboard.
    lu.Id = TGUID::Empty();
    lu.Code = QStringLiteral("MA-DIRECTION");
    // lu still has Modele set to true in memory, yet the copy comes back as an ordinary dashboard:
    // the flag does not travel with a duplication.
    const TGUID copie = EnregistrerTableau(lu, LireConfig(lu.ConfigJson), true);
    EXPECT_FALSE(LireTableau(copie).Modele);
}

TEST_F(TdbCatalogue_, SharingDecidesWhoSees) {
    const TTdbTableau t = Nouveau(QStringLiteral("PARTAGE"));
    // The whole list of groups comes back, ordered by name, with a flag on those that see the
    // dashboard. ADMIN is first and not allowed; Ventes, the creator's group, is.
    QList<TTdbGroupe> g = LireGroupesTableau(t.Id);
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(g[0].Nom, QStringLiteral("ADMIN"));
    EXPECT_FALSE(g[0].Autorise);
    EXPECT_TRUE(g[1].Autorise);

    // The list given replaces the former one instead of adding to it, so naming ADMIN alone takes
    // the dashboard away from Ventes.
    PartagerTableau(t.Id, {GCatalogue(GroupeAdminTdb)});
    EXPECT_TRUE(LireListeTableaux().isEmpty()); // the group Ventes no longer sees it
    // A dashboard that exists but is not shared with the user's group answers exactly like one
    // that does not exist.
    EXPECT_EQ(RefusCatalogue([&] { LireTableau(t.Id); }), QStringLiteral("Tableau de bord introuvable"));
    // The group ADMIN sees every dashboard, shared or not.
    ExecAdmin(
        QStringLiteral("UPDATE utilisateurs SET usergroup_id = '%1'").arg(QLatin1String(GroupeAdminTdb)));
    // The user has just been moved to ADMIN, which is what keeps the dashboard within reach once
    // the empty list withdraws it from both groups.
    PartagerTableau(t.Id, {});
    g = LireGroupesTableau(t.Id);
    EXPECT_FALSE(g[0].Autorise || g[1].Autorise);
    EXPECT_EQ(LireListeTableaux().size(), 1);
    EXPECT_EQ(LireListeTableaux()[0].Groupes, QString());
    // The home page lists what the catalogue gives.
    int32_t total = 0;
    const QList<TAccueilLigne> accueil = LireTableauxPartages(10, total);
    ASSERT_EQ(accueil.size(), 1);
    EXPECT_EQ(accueil[0].Libelle, QStringLiteral("Tableau PARTAGE"));
    EXPECT_EQ(accueil[0].Id, t.Id);
}

TEST_F(TdbCatalogue_, AGroupWithoutTheRightIsRefused) {
    const TTdbTableau t = Nouveau(QStringLiteral("DROITS"));
    TTdbTableau lu = LireTableau(t.Id);
    const TTdbConfig c = LireConfig(lu.ConfigJson);
    struct Cas {
        const char *actions;
        std::function<void()> appel;
        const char *phrase;
    };
    // The code NEUF stays free as long as the refusals hold, which the creation at the end of the
    // test depends on.
    TTdbTableau neuf;
    neuf.Code = QStringLiteral("NEUF");
    // Each row denies one right and leaves the others unmentioned, which means allowed. Keys match
    // whatever their case, and a 0 refuses just as false does. Duplicating depends on the
    // "configurer" right and not on "nouveau", so the first two rows differ in the last argument
    // of the save.
    const Cas cas[] = {
        {R"({"gestion.tableaux-de-bord-nouveau": false})", [&] { EnregistrerTableau(neuf, c, false); },
         "créer des tableaux de bord"},
        {R"({"GESTION.TABLEAUX-DE-BORD-CONFIGURER": false})", [&] { EnregistrerTableau(neuf, c, true); },
         "dupliquer les tableaux de bord"},
        {R"({"gestion.tableaux-de-bord-modifier": 0})", [&] { EnregistrerTableau(lu, c, false); },
         "modifier les tableaux de bord"},
        {R"({"gestion.tableaux-de-bord-supprimer": false})", [&] { SupprimerTableau(t.Id); },
         "supprimer les tableaux de bord"},
        {R"({"gestion.tableaux-de-bord-configurer": false})", [&] { PartagerTableau(t.Id, {}); },
         "configurer les tableaux de bord"},
    };
    for (const Cas &k : cas) {
        Actions(QString::fromUtf8(k.actions));
        EXPECT_EQ(RefusCatalogue(k.appel).toStdString(),
                  QStringLiteral("Votre groupe d'utilisateurs n'a pas le droit de %1.")
                      .arg(QString::fromUtf8(k.phrase))
                      .toStdString())
            << k.actions;
        // An administrator holds every right.
        Actions(QString::fromUtf8(k.actions), true);
        // The list is read instead of repeating the row's own call, which would save or delete and
        // change what the following rows start from.
        EXPECT_EQ(RefusCatalogue([] { LireListeTableaux(); }), QStringLiteral("<aucun>"));
    }
    Actions(QStringLiteral(R"({"gestion.tableaux-de-bord-nouveau": false})"), true);
    // The call refused in the first row succeeds for an administrator under the same denied right.
    // It also shows that no refused call had taken the code NEUF.
    EXPECT_FALSE(EnregistrerTableau(neuf, c, false).IsEmpty());
    EXPECT_EQ(LireTableau(t.Id).Titre, lu.Titre); // nothing the refused calls did stayed
}

TEST_F(TdbCatalogue_, CustomSourcesJoinTheCatalogue) {
    // The choices follow the filters the source declares: two document categories, sorted by label
    // so that Factures precedes Ventes comptoir, then one family. The parameters of 'stock'
    // declare no filter and give no choice.
    const QList<TTdbChoixFiltre> choix = LireChoixFiltres(QStringLiteral("VENTES"));
    ASSERT_EQ(choix.size(), 3);
    EXPECT_EQ(choix[0].Filtre, QStringLiteral("categories"));
    EXPECT_EQ(choix[0].Libelle, QStringLiteral("Factures"));
    EXPECT_EQ(choix[2].Filtre, QStringLiteral("familles"));
    EXPECT_EQ(choix[2].Id, GCatalogue(FamATdb));
    EXPECT_TRUE(LireChoixFiltres(QStringLiteral("stock")).isEmpty());

    TTdbVariante v;
    v.Code = QStringLiteral("comptoir");
    v.Source = QStringLiteral("ventes");
    v.Titre = QStringLiteral("Ventes comptoir");
    v.Ca = tcaLivre;
    v.Jours = 30;
    // The random id matches no row, and "commerciaux" is not among the filters declared by
    // 'ventes'. Both are there to be discarded, leaving one filter with one id.
    v.Filtres = {{QStringLiteral("categories"), {GCatalogue(CatATdb), TGUID::New()}},
                 {QStringLiteral("commerciaux"), {GCatalogue(FamATdb)}}};
    v.Id = EnregistrerVariante(v);
    ASSERT_FALSE(v.Id.IsEmpty());

    TTdbVariante lue;
    ASSERT_TRUE(LireVariante(v.Id, lue));
    EXPECT_EQ(lue.SourceTitre, QStringLiteral("Chiffre d'affaires"));
    EXPECT_EQ(lue.Ca, tcaLivre);
    EXPECT_EQ(lue.Jours, 30);
    ASSERT_EQ(lue.Filtres.size(), 1); // rows that do not exist, and keys the source refuses, are dropped
    EXPECT_EQ(lue.Valeurs(QStringLiteral("categories")), QList<TGUID>({GCatalogue(CatATdb)}));
    // The summary joins the parts that are set with " ; " and shows the labels of the filtered
    // rows instead of their ids.
    EXPECT_EQ(lue.Resume, QStringLiteral("CA livré ; 30 jours ; Catégories de document : Ventes comptoir"));

    // Saving reloaded the catalogue, which now lists the custom source.
    TTdbSource s;
    // A custom source is listed under its own code with the prefix "perso.", but runs the function
    // of its base source.
    ASSERT_TRUE(TrouverSource(QStringLiteral("perso.comptoir"), s));
    EXPECT_TRUE(s.Perso);
    EXPECT_EQ(s.Base, QStringLiteral("ventes"));
    EXPECT_EQ(s.Fonction, QStringLiteral("tdb_ventes"));
    EXPECT_EQ(s.Titre, QStringLiteral("Ventes comptoir"));
    // The fixed values are flat: "categories" sits beside "ca" and "jours", not under "filtres" as
    // in the stored parameters.
    EXPECT_EQ(
        Json::Parse(s.Fixes),
        Json::Parse(
            QStringLiteral(R"({"ca":"livre","jours":30,"categories":["%1"]})").arg(QLatin1String(CatATdb))));
    // Fixed values win over those of the request: "comptable" becomes "livre" in its place,
    // "periode" is untouched, and the missing keys are appended.
    EXPECT_EQ(AppliquerFixes(QStringLiteral(R"({"periode":"jour","ca":"comptable"})"), s.Fixes),
              QStringLiteral(R"({"periode":"jour","ca":"livre","jours":30,"categories":["%1"]})")
                  .arg(QLatin1String(CatATdb)));

    TTdbVariante doublon = v;
    // Without the Id this is a new source, so its code is checked against the existing ones, again
    // ignoring case.
    doublon.Id = TGUID::Empty();
    doublon.Code = QStringLiteral("COMPTOIR");
    EXPECT_EQ(RefusCatalogue([&] { EnregistrerVariante(doublon); }),
              QStringLiteral("Le code « COMPTOIR » est déjà celui d'une autre source personnalisée."));
    lue.Code = QStringLiteral("autre");
    EXPECT_EQ(
        RefusCatalogue([&] { EnregistrerVariante(lue); }),
        QStringLiteral("Le code et la source de base d'une source personnalisée ne changent plus une fois "
                       "enregistrée."));
    // The original code is put back because lue is saved again, this time with changes that are
    // allowed.
    lue.Code = v.Code;
    lue.Jours = 0;
    lue.Ca = tcaDefaut;
    EXPECT_EQ(EnregistrerVariante(lue), v.Id);
    // The default Ca and 0 days no longer appear in the summary, which is down to the filter. The
    // save returned the same id, so the row was updated in place.
    ASSERT_TRUE(LireVariante(v.Id, lue));
    EXPECT_EQ(lue.Resume, QStringLiteral("Catégories de document : Ventes comptoir"));

    // Custom sources have a right of their own, separate from the one for deleting dashboards.
    Actions(QStringLiteral(R"({"gestion.tableaux-de-bord-sources-supprimer": false})"));
    EXPECT_EQ(RefusCatalogue([&] { SupprimerVariante(v.Id); }),
              QStringLiteral(
                  "Votre groupe d'utilisateurs n'a pas le droit de supprimer les sources personnalisées."));
    Actions(QStringLiteral("{}"));
    SupprimerVariante(v.Id);
    // No reload is requested here: deleting the custom source has already refreshed the cached
    // catalogue.
    EXPECT_FALSE(TrouverSource(QStringLiteral("perso.comptoir"), s));
    EXPECT_TRUE(LireVariantes().isEmpty());
}

} // namespace
