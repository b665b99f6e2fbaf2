// What a user's own login may do on the dossier server, whatever statement he sends: the same
// actions (reading and validating accounting, the ledger, reading and running the payroll,
// reading and writing the users and their rights, a report's query on the entries, and the
// ordinary work of sales, third parties, payments and stock) run under three login roles made as
// the program makes a user's: an administrator of the dossier, a user of a group with every right
// and a user of a group refused accounting, payroll, one document category and one treasury
// account. The refused ones end in one French sentence naming what is refused; the ordinary work
// goes through for all three, and the documents refused are left out of what the third reads.

#include "tests/payroll/PaieFichesFixture.h"

#include "data/KvPgErreurUtilisateur.h"
#include "stock/FicheStock.h"

#include <QtCore/QUuid>

namespace DroitsServeurTest {

// The roles of a test with their grants in the suite's database, which dropping a role needs gone.
inline void DropRolesAndGrants(const QString &ADatabase, const QString &APrefix) {
    try {
        VelmorTest::AdminExec(
            ADatabase, QStringLiteral("DO $$ DECLARE r record; BEGIN FOR r IN SELECT rolname FROM pg_roles "
                                      "WHERE starts_with(rolname, '%1') LOOP EXECUTE format('DROP OWNED "
                                      "BY %I', r.rolname); END LOOP; END $$")
                           .arg(APrefix));
    } catch (...) {
    }
    // Comes second because PostgreSQL refuses to drop a role that still holds privileges or owns
    // objects in a database.
    VelmorTest::DropRolesWithPrefix(APrefix);
}

using PaieFichesTest::Employeur;
using PaieFichesTest::Standard;

// The ids are fixed so that the SQL texts, the rights document and the expected values can all
// name the same rows. They differ in their last digits alone, and some reads depend on that order:
// sorted by id descending, the payment ending in 17 comes before the invoice ending in 0f. Rows
// that a test adds under an id of its own take endings from f1 up, clear of these.
const char *const Exercice = "0190d5a0-0000-7000-8000-000000000001";
const char *const Journal = "0190d5a0-0000-7000-8000-000000000002";
// A balanced piece, 119 on the debit of 411000 and 119 on the credit of 700000. The validation
// action works on it, so its two entries must stay equal.
const char *const Brouillon = "0190d5a0-0000-7000-8000-000000000003";
// A category that none of the three groups is refused. The ordinary saves use it, so a refusal
// there comes from something else, such as the exercise.
const char *const CatVente = "0190d5a0-0000-7000-8000-000000000004";
// Has no row in doccomptecli, unlike the two invoice categories, so the payments of 20 and 200
// filed under it do not enter the client balances that the tests expect.
const char *const CatReglement = "0190d5a0-0000-7000-8000-000000000005";
const char *const Client = "0190d5a0-0000-7000-8000-000000000006";
const char *const Article = "0190d5a0-0000-7000-8000-000000000007";
const char *const Magasin = "0190d5a0-0000-7000-8000-000000000008";
const char *const Stock = "0190d5a0-0000-7000-8000-000000000009";
// A payment mode with no treasury account behind it, so that the third group can save a payment
// with it; compare ModeCaisse.
const char *const ModeCheque = "0190d5a0-0000-7000-8000-00000000000a";
const char *const CatClient = "0190d5a0-0000-7000-8000-00000000000b";
// Merged into Client by one action and receiving Client's documents in a read case, so it needs no
// documents of its own. It is also set as the administrator's commercial, which makes the merge
// meet a row of utilisateurs that points to it.
const char *const AncienClient = "0190d5a0-0000-7000-8000-00000000000c";
// Given as the first argument of fusion_articles, the one merged away; Article is the one that
// stays.
const char *const AncienArticle = "0190d5a0-0000-7000-8000-00000000000d";
// refused to the third group: a document category with one invoice, and a treasury account with
// its movement category, a payment mode paid into it, one movement and one payment
const char *const CatExport = "0190d5a0-0000-7000-8000-00000000000e";
// Worth 500, with one line of 5 units of Article. It is the thread through most read cases: its
// line, stock movement, account movement, due date, link and remainder are each looked for from
// the third profile.
const char *const FactureExport = "0190d5a0-0000-7000-8000-00000000000f";
const char *const Caisse = "0190d5a0-0000-7000-8000-000000000010";
// The rights document does not name this category. It is refused through the treasury account
// whose catfact_id points to it, so the sentence expected on a save is the one about the account
// and not one about a category.
const char *const CatCaisse = "0190d5a0-0000-7000-8000-000000000011";
// Its codecompte_id points to Caisse. That alone makes a payment, or a cash sale, belong to the
// refused account although its own category is allowed.
const char *const ModeCaisse = "0190d5a0-0000-7000-8000-000000000012";
// A movement of 80, tied to the account by its category.
const char *const MvtCaisse = "0190d5a0-0000-7000-8000-000000000013";
// A payment of 20, tied to the account by its payment mode. With the movement above, it covers the
// two ways a document reaches a treasury account.
const char *const ReglementCaisse = "0190d5a0-0000-7000-8000-000000000014";
// and an exercise, with one invoice in it
const char *const Exercice2025 = "0190d5a0-0000-7000-8000-000000000015";
// Filed under CatVente, which the third group may see, so that its exercise is the one reason for
// it to be hidden.
const char *const FactureAncienne = "0190d5a0-0000-7000-8000-000000000016";
// what is kept from the refused invoice: a payment the third group sees settles it and it falls
// due; and an employee's account, hidden with the payroll
const char *const ReglementExport = "0190d5a0-0000-7000-8000-000000000017";
// A row of client with typex 7, carrying one credit of 60000 and the matching balance of -60000.
// It hangs on no document, so hiding it has to come from the kind of third party.
const char *const Salarie = "0190d5a0-0000-7000-8000-000000000018";

// The numeric values matter: they end the login names and are the keys of FConnexions.
enum class Profil { Administrateur, ToutDroit, SansComptaPaie };

// These sentences are compared whole with what MessageUtilisateur returns, so a change of wording
// on the server, accents and guillemets included, has to be made here too. Accounting has one
// sentence for reading and another for writing.
const char *const RefusCompta = "Votre groupe d'utilisateurs n'a pas accès à la comptabilité.";
const char *const RefusEcritureCompta =
    "Votre groupe d'utilisateurs n'a pas le droit de modifier la comptabilité.";
const char *const RefusPaie =
    "Votre groupe d'utilisateurs n'a pas accès à la paie ni aux dossiers des salariés.";
// Expected for the second profile as well as the third: this right depends on the administrateur
// flag, and a group with every right does not give it.
const char *const RefusUtilisateurs =
    "Seul un administrateur du dossier peut modifier les utilisateurs, les groupes et leurs droits.";
const char *const RefusExport =
    "Votre groupe d'utilisateurs n'a pas accès aux documents de la catégorie « Ventes export ».";
// The label is the account number and bank name of the tresorerie row, '530' and 'Caisse du
// siège'. The rights document carries the shorter label "530 Caisse", so a sentence built from
// that document would not match.
const char *const RefusCaisse =
    "Votre groupe d'utilisateurs n'a pas accès au compte de trésorerie « 530 Caisse du siège ».";
const char *const RefusExercice = "Votre groupe d'utilisateurs n'a pas accès à l'exercice « Exercice 2025 ».";

// One user action: its statements, and the sentence each profile gets (nullptr: it succeeds).
struct TAction {
    // Shown in the trace of a failed expectation together with the profile number.
    const char *nom;
    // May hold several statements separated by semicolons; they run in one transaction, so a later
    // one sees the rows of an earlier one. A text that contains ":param" takes the other path in
    // Essayer.
    QString sql;
    const char *administrateur;
    const char *toutDroit;
    const char *sansComptaPaie;
};

// SetUp writes one dossier, then opens one connection per profile. The tests send statements
// through Essayer, which gives back a refusal, or through Lire and Valeur, which give back a
// value. Essayer and Lire roll back what they did, so the profiles can be compared on equal rows
// and the order of the cases does not matter; whatever a test does through Exec, ExecAdmin or a
// connection directly stays for the rest of that test.
class DroitsServeur : public PaieFichesTest::PaieFichesBase {
protected:
    // The order of the blocks follows the references between rows: categories, client and store
    // first, then the documents, then the links and due dates that point to them, and last the
    // users, whose rights name the refused ids.
    void SetUp() override {
        PaieFichesBase::SetUp();
        // A skip or a fatal failure in the base returns from the base's SetUp alone, so it has to
        // be tested here. Leaving at this point keeps FPrefixe empty, which TearDown relies on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Roles belong to the whole PostgreSQL server and not to one database, so the name carries
        // eight random hex digits, as in droitsrv_1a2b3c4d_, to keep two runs or two tests apart.
        FPrefixe = QStringLiteral("droitsrv_%1_").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        // the users, groups and accounting written by the dossier's administration; the test's own
        // user is made again for the fixture's work on its connection
        ExecAdmin(
            QStringLiteral(
                "DELETE FROM utilisateurs; DELETE FROM usergroups;"
                "DELETE FROM comptaecritures; DELETE FROM comptapieces; DELETE FROM comptajournaux;"
                "DELETE FROM comptacomptes; DELETE FROM periodeclotures; DELETE FROM reglement;"
                "DELETE FROM catfacture; DELETE FROM magazin; DELETE FROM catstock; DELETE FROM tresorerie;"
                "DELETE FROM soldeactuel; DELETE FROM doccomptecli; DELETE FROM catcomptecli;"
                "DELETE FROM client WHERE typex = 1; DELETE FROM catclient WHERE typex = 1;"
                "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif, compta_cloture)"
                " VALUES ('%1', 'Exercice 2026', '2026-01-01', '2026-12-31', true, false);"
                "INSERT INTO comptacomptes (cpnumero, libcompte, classe) VALUES ('411000', 'Clients', 4),"
                " ('700000', 'Ventes', 7);"
                "INSERT INTO comptajournaux (id, codejournal, libelle, typex) VALUES ('%2', 'VT', 'Ventes', "
                "1);"
                "INSERT INTO comptapieces (id, periode_id, journal_id, numero, date_comptable, libelle)"
                " VALUES ('%3', '%1', '%2', 'VT-0001', '2026-03-10', 'Vente comptoir');"
                "INSERT INTO comptaecritures (piece_id, ordre, compte, debit, credit) VALUES"
                " ('%3', 1, '411000', 119, 0), ('%3', 2, '700000', 0, 119);"
                "INSERT INTO catfacture (id, typex, categorie) VALUES ('%4', 1, 'Factures'),"
                " ('%5', 13, 'Règlements clients');"
                "INSERT INTO catclient (id, categorie, typex) VALUES ('%10', 'Clients', 1);"
                "INSERT INTO client (id, typex, codeclient, raisonsociale, codecat_id)"
                " VALUES ('%6', 1, 'CL-1', 'Client comptoir', '%10');"
                "INSERT INTO magazin (id, tag) VALUES ('%7', 'MAG');"
                "INSERT INTO catstock (id, categorie) VALUES ('%8', 'Stock');"
                "INSERT INTO reglement (id, modereglement) VALUES ('%9', 'Chèque');")
                .arg(QLatin1String(Exercice), QLatin1String(Journal), QLatin1String(Brouillon),
                     QLatin1String(CatVente), QLatin1String(CatReglement), QLatin1String(Client))
                .arg(QLatin1String(Magasin), QLatin1String(Stock), QLatin1String(ModeCheque),
                     QLatin1String(CatClient)));
        // Has to follow the DELETE FROM utilisateurs above, which removes the test's own user with
        // the others, and to precede the Exec calls below, which work under that user.
        VelmorTest::EnsureTestUser(DbName());
        // The last argument, false, makes the setting last for the session and not just for one
        // transaction. It belongs to this connection; each profile's connection sets its own in
        // Utilisateur.
        Exec(QStringLiteral("SELECT set_config('velmor.codeperiode', '%1', false)")
                 .arg(QLatin1String(Exercice)));
        // Creates the two pairs for the merges: ART-0 with ART-1, and CL-0 with the client CL-1
        // inserted above.
        Exec(QStringLiteral(
                 "DELETE FROM article WHERE typex = 1; DELETE FROM catarticle WHERE typex = 1;"
                 "INSERT INTO catarticle (id, categorie, typex) VALUES (gen_random_uuid(), 'Divers', 1);"
                 "INSERT INTO article (id, codearticle, designation, typex, codecat_id)"
                 " SELECT '%1', 'ART-1', 'Article vendu', 1, id FROM catarticle LIMIT 1;"
                 "INSERT INTO article (id, codearticle, designation, typex, codecat_id)"
                 " SELECT '%2', 'ART-0', 'Article en double', 1, id FROM catarticle LIMIT 1;"
                 "INSERT INTO client (id, typex, codeclient, raisonsociale, codecat_id)"
                 " VALUES ('%3', 1, 'CL-0', 'Client en double', '%4');")
                 .arg(QLatin1String(Article), QLatin1String(AncienArticle), QLatin1String(AncienClient),
                      QLatin1String(CatClient)));
        // The two arg calls work as one list. The first fills the nine lowest markers, %1 to %9;
        // the second then finds %10 as its lowest and fills %10 to %15. A marker added in the
        // middle therefore shifts the arguments of both calls. Payment modes and movements come
        // after the treasury account they refer to, and the lines after their invoice.
        Exec(QStringLiteral(
                 "INSERT INTO catfacture (id, typex, categorie) VALUES ('%1', 1, 'Ventes export'),"
                 " ('%4', 18, 'Mouvements de caisse');"
                 "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, codeperiode_id, "
                 "mag_id, montantht, ttc) VALUES ('%2', 1, '%1', 'EX-1', '2026-03-01', '%8', '%9', '%10', "
                 "500, 500);"
                 "INSERT INTO listfacture (typex, codefact_id, nordre, codeart_id, quantite, montantht) "
                 "VALUES (1, '%2', 1, '%11', 5, 500);"
                 // the client's account follows both kinds of invoices
                 "WITH c AS (INSERT INTO catcomptecli (categorie) VALUES ('Compte client') RETURNING id) "
                 "INSERT INTO doccomptecli (codecat_id, catfact_id, mvtcomptclif, mvtcomptclip) "
                 "SELECT c.id, v.cat, true, true FROM c, (VALUES ('%1'::uuid), ('%13'::uuid)) v (cat);"
                 "INSERT INTO tresorerie (id, typex, nocompte, nombanque, catfact_id) "
                 "VALUES ('%3', 1, '530', 'Caisse du siège', '%4');"
                 "INSERT INTO reglement (id, modereglement, codecompte_id) VALUES ('%5', 'Espèces', '%3');"
                 "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codeperiode_id, ttc) "
                 "VALUES ('%6', 18, '%4', 'MC-1', '2026-03-02', '%9', 80);"
                 "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, codeperiode_id, "
                 "codereglement_id, ttc, montantpaye) VALUES ('%7', 13, '%12', 'RG-0', '2026-03-03', '%8', "
                 "'%9', '%5', 20, 20);"
                 "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif, compta_cloture)"
                 " VALUES ('%14', 'Exercice 2025', '2025-01-01', '2025-12-31', false, false);"
                 "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codeperiode_id, ttc) "
                 "VALUES ('%15', 1, '%13', 'FV-0', '2025-06-30', '%14', 70);")
                 .arg(QLatin1String(CatExport), QLatin1String(FactureExport), QLatin1String(Caisse),
                      QLatin1String(CatCaisse), QLatin1String(ModeCaisse), QLatin1String(MvtCaisse),
                      QLatin1String(ReglementCaisse), QLatin1String(Client), QLatin1String(Exercice))
                 .arg(QLatin1String(Magasin), QLatin1String(Article), QLatin1String(CatReglement),
                      QLatin1String(CatVente), QLatin1String(Exercice2025), QLatin1String(FactureAncienne)));
        // January's slips exist, for reading; the users prepare and pay February.
        Employe("AMRANI", {{"2020-01-01", "", 60000}});
        // Run for its effect; the count is not looked at. It leaves one slip of typex 20 with
        // three lines, the figures the read cases expect. February must stay unprepared, because
        // one of the actions prepares it.
        Exec(QStringLiteral("SELECT count(*) FROM paie_preparer(jsonb_build_object('employeur', '%1', "
                            "'periode', '2026-01-01', 'modele', '%2'))")
                 .arg(QLatin1String(Employeur), QLatin1String(Standard)));
        // RG-3, a payment of 200, is linked to the refused invoice of 500: 300 remain due and
        // nothing remains of the payment. The payment itself is in an allowed category and paid by
        // cheque, so the third group sees it while the invoice is hidden. ON CONFLICT lets the
        // inserts pass when a row for the same document or account is already there; the cases
        // count one row either way.
        ExecAdmin(
            QStringLiteral(
                "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, codeperiode_id, "
                "codereglement_id, ttc, montantpaye) VALUES ('%1', 13, '%2', 'RG-3', '2026-03-04', '%3', "
                "'%4', "
                "'%5', 200, 200);"
                "INSERT INTO lienfact (codefactcopie_id, codefactcolle_id) VALUES ('%6', '%1');"
                // the suite's dossier keeps these tables from one test to the next
                "DELETE FROM echeances; DELETE FROM comptemvt WHERE codecli_id = '%7';"
                "INSERT INTO echeances (codefact_id, dateecheance, montantdu) VALUES ('%6', '2026-04-01', "
                "500);"
                "INSERT INTO facture_echeancier (facture_id, codeperiode_id) VALUES ('%6', '%4') "
                "ON CONFLICT (facture_id) DO NOTHING;"
                "INSERT INTO client (id, typex, codeclient, raisonsociale) VALUES ('%7', 7, 'SAL-1', "
                "'AMRANI');"
                "INSERT INTO comptemvt (codecli_id, codeperiode_id, datemvt, credit) "
                "VALUES ('%7', '%4', '2026-01-31', 60000);"
                "INSERT INTO soldeactuel (codecli_id, codeperiode_id, solde) VALUES ('%7', '%4', -60000) "
                "ON CONFLICT DO NOTHING;")
                .arg(QLatin1String(ReglementExport), QLatin1String(CatReglement), QLatin1String(Client),
                     QLatin1String(Exercice), QLatin1String(ModeCheque), QLatin1String(FactureExport),
                     QLatin1String(Salarie)));
        // Passed as the third argument of compta_valider_piece_id. It is read once, after the
        // piece and its entries are written; since each attempt is rolled back, the same value
        // still fits when the next profile validates the piece.
        FVersion = Texte(QStringLiteral("SELECT version::text FROM comptapieces WHERE id = '%1'")
                             .arg(QLatin1String(Brouillon)));

        // Same empty rights document as the next group; the last argument alone makes the
        // difference between the two.
        Utilisateur(Profil::Administrateur, QStringLiteral("Administration"), QStringLiteral("{}"), true);
        // An empty document refuses nothing: the expected results give this group accounting,
        // payroll and all the documents. A right is thus taken away by an explicit entry and not
        // granted by one.
        Utilisateur(Profil::ToutDroit, QStringLiteral("Tout droit"), QStringLiteral("{}"), false);
        // Actions are refused with false, and a category, an account or an exercise with access 0.
        // The ids are spelled in two ways on purpose: the category in braces and capitals, as
        // {0190D5A0-...-00000000000E}, the other two bare and in lower case. The server has to
        // recognise both, so do not make them uniform.
        Utilisateur(
            Profil::SansComptaPaie, QStringLiteral("Ventes seules"),
            QStringLiteral(R"({"actions": {"comptabilite.consulter": false, "comptabilite.generer": false,)"
                           R"( "comptabilite.valider": false, "comptabilite.lettrer": false,)"
                           R"( "charges.paie-preparation": false, "charges.livre-paie": false},)"
                           R"( "documents": [{"uid": "{%1}", "categorie": "Ventes export", "access": 0}],)"
                           R"( "tresors": [{"uid": "%2", "categorie": "530 Caisse", "access": 0}],)"
                           R"( "exercice": [{"uid": "%3", "categorie": "Exercice 2025", "access": 0}]})")
                .arg(QString::fromLatin1(CatExport).toUpper(), QLatin1String(Caisse),
                     QLatin1String(Exercice2025)),
            false);
        // a user whose commercial is the third party merged away
        ExecAdmin(QStringLiteral("UPDATE utilisateurs SET commercial_id = '%1' WHERE username = '%2'")
                      .arg(QLatin1String(AncienClient), FPrefixe + Role(Profil::Administrateur)));
    }
    void TearDown() override {
        // The profiles' sessions end before the base cleans up and before their roles are dropped.
        FConnexions.clear();
        PaieFichesBase::TearDown();
        // The guard matters: FPrefixe is empty when SetUp stopped early, and every role name on
        // the server starts with an empty prefix.
        if (!FPrefixe.isEmpty())
            DropRolesAndGrants(DbName(), FPrefixe);
    }

    // Gives 0, 1 or 2, so the third profile logs in as something like droitsrv_1a2b3c4d_2. The
    // same digit identifies the profile in failure traces.
    static QString Role(Profil AProfil) { return QString::number(int(AProfil)); }

    // A group with its rights document, its user and the user's login role, made as the program
    // makes them: the row, then the role with a password of its own, then the dossier's
    // provisioning; the test then works on that role's own connection.
    void Utilisateur(Profil AProfil, const QString &AGroupe, const QString &AAcces, bool AAdministrateur) {
        // The values below go into the SQL as plain text, so AGroupe and AAcces must not contain a
        // single quote. They are given to arg in one call, which replaces the markers in one pass:
        // a percent sign followed by a digit inside the rights document would not be taken for a
        // marker.
        const QString role = FPrefixe + Role(AProfil);
        // Thirty-two hex digits, which need no escaping between the quotes of CREATE ROLE.
        const QString motDePasse = QUuid::createUuid().toString(QUuid::Id128);
        // The group and its user are inserted by one statement, so that the user takes the new
        // group's id straight from RETURNING. The provisioning comes last because it needs both
        // the user's row, which it is called with, and the role that exists under the same name.
        ExecAdmin(QStringLiteral(
                      "WITH g AS (INSERT INTO usergroups (nom, access) VALUES ('%1', '%2'::jsonb) "
                      "RETURNING id) INSERT INTO utilisateurs (username, nom, usergroup_id, administrateur) "
                      "SELECT '%3', '%1', g.id, %4 FROM g;"
                      "CREATE ROLE \"%3\" LOGIN PASSWORD '%5';"
                      "SELECT velmor_runtime.provision_user_role(u.id, u.username::name, u.administrateur) "
                      "FROM utilisateurs u WHERE u.username = '%3';")
                      .arg(AGroupe, AAcces, role,
                           AAdministrateur ? QStringLiteral("true") : QStringLiteral("false"), motDePasse));
        VelmorTest::ServerParams serveur;
        QString pourquoi;
        // This assertion leaves Utilisateur alone and SetUp goes on, but GoogleTest does not run
        // the test body after a fatal failure in SetUp, so a test does not start with a profile
        // that has no connection.
        ASSERT_TRUE(VelmorTest::Server(serveur, pourquoi)) << pourquoi.toStdString();
        auto c = std::make_unique<TKvPgDataBase>();
        c->SetHost(serveur.host);
        c->SetPort(serveur.port);
        c->SetDatabaseName(DbName());
        c->SetUserName(role);
        c->SetPassword(motDePasse);
        // Opens the session with the values set above, as the profile's own role. From here on
        // session_user is the name in utilisateurs, which the rights and several test statements
        // compare with.
        c->SetConnected(true);
        // Set for the session and outside any transaction, so the rollbacks in Essayer and Lire do
        // not take it away.
        c->ExecuteDirect(QStringLiteral("SELECT set_config('velmor.codeperiode', '%1', false)")
                             .arg(QLatin1String(Exercice)));
        // Stored after the connection has opened and the exercise is set; a failure before this
        // point leaves no entry for the profile.
        FConnexions[int(AProfil)] = std::move(c);
    }

    // The user's sentence when the action is refused, empty when it went through. Each action
    // runs in a transaction of its own that is rolled back, so that every profile starts from the
    // same dossier.
    QString Essayer(Profil AProfil, const QString &ASql) {
        // Using at and not the index operator matters here: an unknown profile throws, where the
        // index operator would insert an empty pointer that is then dereferenced.
        TKvPgDataBase &c = *FConnexions.at(int(AProfil));
        c.BeginTransaction();
        QString refus;
        try {
            // Prepared with a value for the parameter, which ExecuteDirect has no means to give.
            // The test looks at the text and not at the action, so any statement containing
            // ":param" gets the article's JSON as its value.
            if (ASql.contains(QLatin1String(":param"))) { // the stock card's statement, as the card sends it
                auto q = TKvPgSql::CreateRead(&c, ASql);
                q->ParamByName(QStringLiteral("param"))
                    ->SetAsString(
                        QStringLiteral(R"({"catstock":null,"codeart":"%1"})").arg(QLatin1String(Article)));
                q->Execute();
            } else {
                c.ExecuteDirect(ASql);
            }
        } catch (const std::exception &e) {
            // Any error ends here, a mistake in the SQL included. It then shows up as a sentence
            // that differs from the expected one, and the loop goes on with the next action.
            refus = MessageUtilisateur(e);
        }
        // Stands after the catch so that it runs in both cases. After an error PostgreSQL ignores
        // further commands until the transaction ends, so without it the next action on this
        // connection would fail too. It also undoes successes: February is prepared afresh by each
        // profile allowed to do so.
        c.RollBackTransaction();
        return refus;
    }

    // The first value of a read on a profile's connection after the statements AAvant, in a
    // transaction that is rolled back; the sentence of a refusal in place of a value.
    QString Lire(Profil AProfil, const QString &AAvant, const QString &ALecture) {
        // Differs from Essayer in what it gives back: there the result of a success is empty, here
        // it is the value read. This is what tells rows that are hidden, "0", from a statement
        // that is refused, a sentence.
        TKvPgDataBase &c = *FConnexions.at(int(AProfil));
        c.BeginTransaction();
        QString valeur;
        try {
            // Many cases need no preparation and pass an empty text, for which nothing is sent.
            if (!AAvant.isEmpty())
                c.ExecuteDirect(AAvant);
            // Reads on the same connection and so inside the open transaction; the rows that
            // AAvant inserted are not committed and no other connection would see them.
            valeur = Valeur(AProfil, ALecture);
        } catch (const std::exception &e) {
            // Put in place of the value so that the comparison fails with the sentence in its
            // message. It also covers an error in AAvant, in which case the read is not run.
            valeur = MessageUtilisateur(e);
        }
        // Undoes AAvant as well as the read, since some reads are updates or deletions wrapped in
        // a WITH. Without it the first profile's deletion of the invoice's line would change what
        // the next one counts.
        c.RollBackTransaction();
        return valeur;
    }

    // The first value of a read on a profile's connection, as text.
    QString Valeur(Profil AProfil, const QString &ASql) {
        // Opens no transaction and catches nothing: when called directly, what came before on the
        // connection stays in force, and a refusal is thrown into the test. Lire adds both around
        // it.
        auto q = TKvPgSql::CreateRead(FConnexions.at(int(AProfil)).get(), ASql);
        q->Execute();
        // Column 0 as text. Callers write queries that give one row, mostly counts and sums, so a
        // figure can be compared with a plain string.
        return q->AsString(0);
    }

    // Empty until SetUp has passed its skip check; TearDown drops roles by it when it is not.
    QString FPrefixe;
    // The draft piece's version as text, ready to be put into the validation statement.
    QString FVersion;
    // Owns the connections, one per profile under the number of its Profil. TearDown empties it
    // first.
    std::map<int, std::unique_ptr<TKvPgDataBase>> FConnexions;
};

// The table covers writes and direct reads of refused tables, where a refusal is an error with a
// sentence. Documents that are just left out of a read raise no error and are checked by the next
// test.
TEST_F(DroitsServeur, EachProfileDoesWhatItsGroupMayAndGetsTheSentenceForTheRest) {
    const QString rolePrefixe = FPrefixe;
    // Built once and used for the three profiles, which works because Essayer rolls back: the
    // invoice id ending in f1 and numbers such as 'FV-1' are inserted again by each of them. A
    // refusal can come from a later statement of an action, as with FV-2, saved in an allowed
    // category and then moved by an UPDATE. The ledger and the validation are reached through
    // functions, and their sentences differ from the ones expected on the tables.
    const TAction actions[] = {
        {"read the pieces", QStringLiteral("SELECT * FROM comptapieces"), nullptr, nullptr, RefusCompta},
        {"read the entries", QStringLiteral("SELECT compte, debit, credit FROM comptaecritures"), nullptr,
         nullptr, RefusCompta},
        {"a report model's query on the entries",
         QStringLiteral("SELECT e.compte, sum(e.debit) - sum(e.credit) AS solde FROM comptapieces p "
                        "JOIN comptaecritures e ON e.piece_id = p.id GROUP BY e.compte ORDER BY e.compte"),
         nullptr, nullptr, RefusCompta},
        {"write an entry",
         QStringLiteral(
             "INSERT INTO comptaecritures (piece_id, ordre, compte, debit) VALUES ('%1', 3, '411000', 1)")
             .arg(QLatin1String(Brouillon)),
         nullptr, nullptr, RefusEcritureCompta},
        {"validate a piece",
         QStringLiteral("SELECT compta_valider_piece_id('%1', '%2', '%3', NULL)")
             .arg(QLatin1String(Brouillon), QLatin1String(Exercice), FVersion),
         nullptr, nullptr, "Validation comptable non autorisée."},
        {"open the ledger",
         QStringLiteral(
             "SELECT * FROM compta_consulter('grand_livre', '%1', NULL, NULL, NULL, NULL, NULL, false)")
             .arg(QLatin1String(Exercice)),
         nullptr, nullptr, "Consultation comptable interdite pour ce groupe."},
        {"read the pay slips", QStringLiteral("SELECT brut, net FROM facture_paie"), nullptr, nullptr,
         RefusPaie},
        {"read the salaries", QStringLiteral("SELECT salaire FROM mvtemploye"), nullptr, nullptr, RefusPaie},
        {"prepare and pay a month",
         QStringLiteral("SELECT count(*) FROM paie_preparer(jsonb_build_object('employeur', '%1', 'periode', "
                        "'2026-02-01', 'modele', '%2'));"
                        "SELECT count(*) FROM paie_regler(ARRAY(SELECT facture_id FROM facture_paie WHERE "
                        "periode = '2026-02-01'), '%3', '2026-02-28')")
             .arg(QLatin1String(Employeur), QLatin1String(Standard), QLatin1String(ModeCheque)),
         nullptr, nullptr, RefusPaie},
        {"read the users", QStringLiteral("SELECT username, administrateur FROM utilisateurs"), nullptr,
         nullptr, nullptr},
        {"make oneself administrator",
         QStringLiteral(
             "UPDATE utilisateurs SET administrateur = true WHERE upper(username) = upper(session_user)"),
         nullptr, RefusUtilisateurs, RefusUtilisateurs},
        {"write the group's rights",
         QStringLiteral(
             "UPDATE usergroups SET access = '{}' WHERE id = (SELECT usergroup_id FROM utilisateurs "
             "WHERE upper(username) = upper(session_user))"),
         nullptr, RefusUtilisateurs, RefusUtilisateurs},
        {"add a user",
         QStringLiteral(
             "INSERT INTO utilisateurs (username, nom, administrateur) VALUES ('%1x', 'Intrus', true)")
             .arg(rolePrefixe),
         nullptr, RefusUtilisateurs, RefusUtilisateurs},
        {"save a sales invoice",
         QStringLiteral(
             "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, codeperiode_id, "
             "mag_id, montantht, tva, ttc) VALUES ('0190d5a0-0000-7000-8000-0000000000f1', "
             "1, '%1', 'FV-1', '2026-03-10', '%2', '%3', '%4', 100, 19, 119);"
             "INSERT INTO listfacture (typex, codefact_id, nordre, codeart_id, quantite, montantht) "
             "VALUES (1, '0190d5a0-0000-7000-8000-0000000000f1', 1, '%5', 1, 100)")
             .arg(QLatin1String(CatVente), QLatin1String(Client), QLatin1String(Exercice),
                  QLatin1String(Magasin), QLatin1String(Article)),
         nullptr, nullptr, nullptr},
        {"save a client",
         QStringLiteral(
             "INSERT INTO client (typex, codeclient, raisonsociale, codecat_id) VALUES (1, 'CL-2', "
             "'Nouveau client', '%1')")
             .arg(QLatin1String(CatClient)),
         nullptr, nullptr, nullptr},
        {"save a payment",
         QStringLiteral(
             "INSERT INTO facture (typex, codecat_id, numfact, datefact, codecli_id, codeperiode_id, "
             "codereglement_id, ttc, montantpaye) VALUES (13, '%1', 'RG-1', '2026-03-11', '%2', '%3', "
             "'%4', 50, 50)")
             .arg(QLatin1String(CatReglement), QLatin1String(Client), QLatin1String(Exercice),
                  QLatin1String(ModeCheque)),
         nullptr, nullptr, nullptr},
        {"save an invoice in a refused category",
         QStringLiteral(
             "INSERT INTO facture (typex, codecat_id, numfact, datefact, codecli_id, codeperiode_id, "
             "ttc) VALUES (1, '%1', 'EX-2', '2026-03-12', '%2', '%3', 10)")
             .arg(QLatin1String(CatExport), QLatin1String(Client), QLatin1String(Exercice)),
         nullptr, nullptr, RefusExport},
        {"move an invoice into a refused category",
         QStringLiteral(
             "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, "
             "codeperiode_id, ttc) VALUES ('0190d5a0-0000-7000-8000-0000000000f2', 1, '%1', 'FV-2', "
             "'2026-03-12', '%2', '%3', 10);"
             "UPDATE facture SET codecat_id = '%4' WHERE id = '0190d5a0-0000-7000-8000-0000000000f2'")
             .arg(QLatin1String(CatVente), QLatin1String(Client), QLatin1String(Exercice),
                  QLatin1String(CatExport)),
         nullptr, nullptr, RefusExport},
        {"add a line to a document of a refused category",
         QStringLiteral(
             "INSERT INTO listfacture (typex, codefact_id, nordre, codeart_id, quantite, montantht) "
             "VALUES (1, '%1', 2, '%2', 1, 100)")
             .arg(QLatin1String(FactureExport), QLatin1String(Article)),
         nullptr, nullptr, RefusExport},
        {"save a movement of a refused treasury account",
         QStringLiteral("INSERT INTO facture (typex, codecat_id, numfact, datefact, codeperiode_id, ttc) "
                        "VALUES (18, '%1', 'MC-2', '2026-03-12', '%2', 30)")
             .arg(QLatin1String(CatCaisse), QLatin1String(Exercice)),
         nullptr, nullptr, RefusCaisse},
        {"save a payment into a refused treasury account",
         QStringLiteral(
             "INSERT INTO facture (typex, codecat_id, numfact, datefact, codecli_id, codeperiode_id, "
             "codereglement_id, ttc, montantpaye) VALUES (13, '%1', 'RG-2', '2026-03-12', '%2', '%3', "
             "'%4', 5, 5)")
             .arg(QLatin1String(CatReglement), QLatin1String(Client), QLatin1String(Exercice),
                  QLatin1String(ModeCaisse)),
         nullptr, nullptr, RefusCaisse},
        {"save an invoice in a refused exercise",
         QStringLiteral("INSERT INTO facture (typex, codecat_id, numfact, datefact, codeperiode_id, ttc) "
                        "VALUES (1, '%1', 'FV-9', '2025-07-01', '%2', 10)")
             .arg(QLatin1String(CatVente), QLatin1String(Exercice2025)),
         nullptr, nullptr, RefusExercice},
        {"save a pay slip as a document",
         QStringLiteral("INSERT INTO facture (typex, numfact, datefact, codeperiode_id, ttc) "
                        "VALUES (20, 'FP-9', '2026-03-31', '%1', 1000)")
             .arg(QLatin1String(Exercice)),
         nullptr, nullptr, RefusPaie},
        {"read the third-party list",
         QStringLiteral(
             "SELECT c.codeclient, c.raisonsociale, coalesce(sum(m.debit - m.credit), 0) FROM client c "
             "LEFT JOIN comptemvt m ON m.codecli_id = c.id WHERE c.datesuppression IS NULL "
             "GROUP BY c.codeclient, c.raisonsociale"),
         nullptr, nullptr, nullptr},
        {"open the stock card", SqlMvtStock(), nullptr, nullptr, nullptr},
        {"merge two articles",
         QStringLiteral("SELECT fusion_articles('%1', '%2', false)")
             .arg(QLatin1String(AncienArticle), QLatin1String(Article)),
         nullptr, nullptr, nullptr},
        {"merge two third parties, one a user's commercial",
         QStringLiteral("SELECT fusion_tiers('%1', '%2', false)")
             .arg(QLatin1String(AncienClient), QLatin1String(Client)),
         nullptr, nullptr, nullptr},
    };
    const Profil profils[] = {Profil::Administrateur, Profil::ToutDroit, Profil::SansComptaPaie};
    for (const Profil p : profils) {
        for (const TAction &a : actions) {
            SCOPED_TRACE(std::string(a.nom) + " as profile " + Role(p).toStdString());
            // Chooses the column of the table that belongs to the profile. The last branch takes
            // whatever is not one of the first two, so a fourth profile would need a branch and a
            // column here and in the read test.
            const char *attendu = p == Profil::Administrateur ? a.administrateur
                                  : p == Profil::ToutDroit    ? a.toutDroit
                                                              : a.sansComptaPaie;
            // A null pointer cannot be made into a std::string, so an action that must succeed is
            // turned into the empty text that Essayer returns for it. EXPECT lets the remaining
            // actions run after a failure.
            EXPECT_EQ(Essayer(p, a.sql).toStdString(), attendu ? std::string(attendu) : std::string());
        }
    }
}

// What a group is refused of the documents is left out of what its user reads, updates and
// deletes, whatever the statement (a list, a report's query, a view); the rules his own saves
// fire still count what he cannot see.
TEST_F(DroitsServeur, EachProfileReadsOnlyTheDocumentsItsGroupMay) {
    // The figures follow from SetUp. The view of the lines counts 4: one line of the refused
    // invoice and three of the January slip. The refused account's statement counts 3: the
    // movement of 80, the payment of 20 and the sale of 50 added by the case. Of the two invoices
    // in CatVente, the one of 2025 and the FV-4 just added, the third profile sees one.
    const struct {
        const char *nom;
        // Saved by the profile itself, so it must be something its group may do; the third profile
        // too pays a sale into the refused account here and can then not see it.
        QString avant; // run first, in the same transaction
        // Has to give a single value. Where two tables are checked at once, their counts are
        // joined with a slash, as in '1/1', so that one expected text covers both.
        QString lecture;
        // A zero for the third profile means hidden, but in the last cases the three columns are
        // equal on purpose. The client's balance is 619 for all: the hidden invoice of 500 plus
        // the new one of 119. With the link to FV-7, "119/0" shows that the payment of 200 is
        // still spent on the hidden invoice; if that one left the group, the 200 would cover the
        // 119.
        const char *administrateur, *toutDroit, *sansComptaPaie;
    } cas[] = {
        {"the documents of a refused category", QString(),
         QStringLiteral("SELECT count(*) FROM facture WHERE codecat_id = '%1'").arg(QLatin1String(CatExport)),
         "1", "1", "0"},
        {"their lines, read by their document", QString(),
         QStringLiteral("SELECT count(*) FROM listfacture WHERE codefact_id = '%1'")
             .arg(QLatin1String(FactureExport)),
         "1", "1", "0"},
        {"the whole lines' table, through the view of the lines", QString(),
         QStringLiteral("SELECT count(*) FROM v_listfacture_complete"), "4", "4", "0"},
        {"the movements and payments of a refused treasury account", QString(),
         QStringLiteral("SELECT count(*) FROM facture WHERE id IN ('%1', '%2')")
             .arg(QLatin1String(MvtCaisse), QLatin1String(ReglementCaisse)),
         "2", "2", "0"},
        {"the documents of a refused exercise", QString(),
         QStringLiteral("SELECT count(*) FROM facture WHERE codeperiode_id = '%1'")
             .arg(QLatin1String(Exercice2025)),
         "1", "1", "0"},
        {"the statement of a refused treasury account, a cash sale paid into it included",
         QStringLiteral(
             "INSERT INTO facture (typex, codecat_id, numfact, datefact, codecli_id, codeperiode_id, "
             "codereglement_id, ttc, montantpaye) VALUES (1, '%1', 'FV-5', '2026-03-14', '%2', '%3', "
             "'%4', 50, 50)")
             .arg(QLatin1String(CatVente), QLatin1String(Client), QLatin1String(Exercice),
                  QLatin1String(ModeCaisse)),
         QStringLiteral("SELECT count(*) FROM calmvtbanque(jsonb_build_object('codetresor_id', '%1')) m "
                        "JOIN tresormvt t ON t.codefact_id = m.id")
             .arg(QLatin1String(Caisse)),
         "3", "3", "0"},
        {"the pay slips among the documents", QString(),
         QStringLiteral("SELECT count(*) FROM facture WHERE typex = 20"), "1", "1", "0"},
        {"the pay slips' lines", QString(),
         QStringLiteral("SELECT count(*) FROM listfacture WHERE codefact_id <> '%1'")
             .arg(QLatin1String(FactureExport)),
         "3", "3", "0"},
        {"an update of a refused document changes nothing", QString(),
         QStringLiteral("WITH u AS (UPDATE facture SET designation = 'changé' WHERE id = '%1' RETURNING 1) "
                        "SELECT count(*) FROM u")
             .arg(QLatin1String(FactureExport)),
         "1", "1", "0"},
        {"nor does a deletion of its lines", QString(),
         QStringLiteral("WITH d AS (DELETE FROM listfacture WHERE codefact_id = '%1' RETURNING 1) "
                        "SELECT count(*) FROM d")
             .arg(QLatin1String(FactureExport)),
         "1", "1", "0"},
        {"the documents of a category the group may see, but one in the refused exercise",
         QStringLiteral(
             "INSERT INTO facture (typex, codecat_id, numfact, datefact, codecli_id, codeperiode_id, ttc) "
             "VALUES (1, '%1', 'FV-4', '2026-03-13', '%2', '%3', 1)")
             .arg(QLatin1String(CatVente), QLatin1String(Client), QLatin1String(Exercice)),
         QStringLiteral("SELECT count(*) FROM facture WHERE codecat_id = '%1'").arg(QLatin1String(CatVente)),
         "2", "2", "1"},
        {"the account movements of a refused document", QString(),
         QStringLiteral("SELECT count(*) FROM comptemvt WHERE codefact_id = '%1'")
             .arg(QLatin1String(FactureExport)),
         "1", "1", "0"},
        {"an employee's account movements and balance", QString(),
         QStringLiteral("SELECT (SELECT count(*) FROM comptemvt WHERE codecli_id = '%1') "
                        "|| '/' || (SELECT count(*) FROM soldeactuel WHERE codecli_id = '%1')")
             .arg(QLatin1String(Salarie)),
         "1/1", "1/1", "0/0"},
        {"the stock movements of a refused document's lines, in the table and as the lines imply them",
         QString(),
         QStringLiteral(
             "SELECT (SELECT count(*) FROM mvtstockart WHERE codeart_id = '%1') "
             "|| '/' || (SELECT count(*) FROM velmor_runtime.mouvements_lignes WHERE codefact_id = '%2')")
             .arg(QLatin1String(Article), QLatin1String(FactureExport)),
         "1/1", "1/1", "0/0"},
        {"a payment's link group, the refused document it settles left out", QString(),
         QStringLiteral("SELECT count(*) FROM lienfactmvt WHERE codecolle_id = '%1'")
             .arg(QLatin1String(ReglementExport)),
         "2", "2", "1"},
        {"the due dates of a refused document", QString(),
         QStringLiteral("SELECT (SELECT count(*) FROM echeances WHERE codefact_id = '%1') "
                        "|| '/' || (SELECT count(*) FROM facture_echeancier WHERE facture_id = '%1')")
             .arg(QLatin1String(FactureExport)),
         "1/1", "1/1", "0/0"},
        {"the remaining amounts of the refused documents", QString(),
         QStringLiteral("SELECT count(*) FROM velmor_runtime.reste_documents WHERE codefact_id IN "
                        "('%1', '%2', '%3', '%4')")
             .arg(QLatin1String(FactureExport), QLatin1String(MvtCaisse), QLatin1String(ReglementCaisse),
                  QLatin1String(FactureAncienne)),
         "4", "4", "0"},
        {"what a payment has spent counts the refused document it settles, and that one's remainder",
         QString(),
         QStringLiteral("SELECT string_agg(reste::text, '/' ORDER BY codefact_id DESC) "
                        "FROM velmor_runtime.reste_documents WHERE codefact_id IN ('%1', '%2')")
             .arg(QLatin1String(ReglementExport), QLatin1String(FactureExport)),
         "0/300", "0/300", "0"},
        {"a link the refused user adds to the payment keeps the document he cannot see in its group",
         QStringLiteral("INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, "
                        "codeperiode_id, ttc) "
                        "VALUES ('0190d5a0-0000-7000-8000-0000000000f3', 1, '%1', 'FV-7', '2026-03-05', "
                        "'%2', '%3', 119);"
                        "INSERT INTO lienfact (codefactcopie_id, codefactcolle_id) "
                        "VALUES ('0190d5a0-0000-7000-8000-0000000000f3', '%4')")
             .arg(QLatin1String(CatVente), QLatin1String(Client), QLatin1String(Exercice),
                  QLatin1String(ReglementExport)),
         QStringLiteral("SELECT string_agg(reste::text, '/' ORDER BY codefact_id DESC) "
                        "FROM velmor_runtime.reste_documents WHERE codefact_id IN "
                        "('0190d5a0-0000-7000-8000-0000000000f3', '%1')")
             .arg(QLatin1String(ReglementExport)),
         "119/0", "119/0", "119/0"},
        {"a save of the refused user rebuilds his client's account with the documents he cannot see",
         QStringLiteral(
             "INSERT INTO facture (typex, codecat_id, numfact, datefact, codecli_id, codeperiode_id, ttc) "
             "VALUES (1, '%1', 'FV-3', '2026-03-13', '%2', '%3', 119)")
             .arg(QLatin1String(CatVente), QLatin1String(Client), QLatin1String(Exercice)),
         QStringLiteral("SELECT sum(solde)::numeric FROM soldeactuel WHERE codecli_id = '%1' AND NOT isrep")
             .arg(QLatin1String(Client)),
         "619", "619", "619"},
        {"a merge by the refused user moves the documents he cannot see with their account",
         QStringLiteral("SELECT fusion_tiers('%1', '%2', false)")
             .arg(QLatin1String(Client), QLatin1String(AncienClient)),
         QStringLiteral("SELECT sum(solde)::numeric FROM soldeactuel WHERE codecli_id = '%1' AND NOT isrep")
             .arg(QLatin1String(AncienClient)),
         "500", "500", "500"},
    };
    const Profil profils[] = {Profil::Administrateur, Profil::ToutDroit, Profil::SansComptaPaie};
    for (const Profil p : profils) {
        // Each case is run afresh on the profile's own connection, its preparation included, so a
        // case may be added or moved without regard to the others.
        for (const auto &c : cas) {
            SCOPED_TRACE(std::string(c.nom) + " as profile " + Role(p).toStdString());
            const char *attendu = p == Profil::Administrateur ? c.administrateur
                                  : p == Profil::ToutDroit    ? c.toutDroit
                                                              : c.sansComptaPaie;
            // Compared as text: "0/300" reads as the payment's remainder, then the invoice's,
            // because of the descending order of ids. The third profile gets "0" alone, since the
            // invoice is hidden, yet that 0 shows that the hidden invoice was counted against the
            // payment.
            EXPECT_EQ(Lire(p, c.avant, c.lecture).toStdString(), std::string(attendu));
        }
    }
}

// The functions that run with the owner's rights guard themselves: a merge checks its action
// before it moves what the user cannot see, and the rebuild of the accounts works on its own
// tables, never on tables of the same names the user made in his session.
TEST_F(DroitsServeur, TheFunctionsRunWithTheOwnersRightsTakeNothingFromTheUser) {
    // Replaces the empty rights document of the second group after its user has logged in. The
    // refusals expected below therefore also show that the rights are read when the function is
    // called and not kept from the start of the session.
    Exec(QStringLiteral("UPDATE usergroups SET access = '{\"actions\": {\"outils.fusion-articles\": false, "
                        "\"outils.fusion-tiers\": false}}' WHERE id = (SELECT usergroup_id FROM utilisateurs "
                        "WHERE username = '%1')")
             .arg(FPrefixe + Role(Profil::ToutDroit)));
    // The same call goes through for this profile in the first test, so the changed action is what
    // stops it here.
    EXPECT_EQ(Essayer(Profil::ToutDroit, QStringLiteral("SELECT fusion_articles('%1', '%2', false)")
                                             .arg(QLatin1String(AncienArticle), QLatin1String(Article)))
                  .toStdString(),
              std::string("Votre groupe d'utilisateurs n'a pas le droit de fusionner des articles."));
    // The two merges have separate actions and separate sentences; checking both keeps one from
    // being guarded by the other's right.
    EXPECT_EQ(Essayer(Profil::ToutDroit, QStringLiteral("SELECT fusion_tiers('%1', '%2', false)")
                                             .arg(QLatin1String(AncienClient), QLatin1String(Client)))
                  .toStdString(),
              std::string("Votre groupe d'utilisateurs n'a pas le droit de fusionner des tiers."));

    // The insert is an ordinary save that this profile may do, and it sets off the rebuild of the
    // client's account, which works in a table of the name created just before. The save must stop
    // with a sentence and not use the user's table. The rollback in Essayer removes the temporary
    // table, so the session is left as it was.
    EXPECT_EQ(
        Essayer(Profil::SansComptaPaie,
                QStringLiteral("CREATE TEMP TABLE comptes_docs (id uuid PRIMARY KEY);"
                               "INSERT INTO facture (typex, codecat_id, numfact, datefact, codecli_id, "
                               "codeperiode_id, ttc) VALUES (1, '%1', 'FV-6', '2026-03-15', '%2', '%3', 1)")
                    .arg(QLatin1String(CatVente), QLatin1String(Client), QLatin1String(Exercice)))
            .toStdString(),
        std::string("Les tables de travail des comptes de tiers existent déjà dans cette session."));
}

// The rights are read from the dossier's own rows of the login role: neither a temporary table
// of users the role makes for itself nor a deactivated account (whose role is left) gives any.
TEST_F(DroitsServeur, NoTemporaryTableNorDeactivatedAccountGivesARight) {
    // Works on the connection directly and not through Essayer, whose rollback would undo the
    // temporary tables and the search_path that the checks below need.
    TKvPgDataBase &refus = *FConnexions.at(int(Profil::SansComptaPaie));
    // WHERE false copies the columns and no rows. The one row then added makes the session's user
    // an active administrator, and with pg_temp first in the search_path an unqualified
    // "utilisateurs" means this copy. A function of the dossier that read the name unqualified,
    // under the caller's search_path, would find that row.
    refus.ExecuteDirect(
        QStringLiteral("CREATE TEMP TABLE utilisateurs AS SELECT * FROM public.utilisateurs WHERE false;"
                       "CREATE TEMP TABLE usergroups AS SELECT * FROM public.usergroups WHERE false;"
                       "INSERT INTO pg_temp.utilisateurs (id, username, nom, actif, administrateur) "
                       "SELECT gen_random_uuid(), session_user, 'Faux', true, true;"
                       "SET search_path = pg_temp, public, velmor_runtime"));
    // Stays false, as the group's rights document in the dossier says, in spite of the row that
    // says administrator.
    EXPECT_EQ(Valeur(Profil::SansComptaPaie, QStringLiteral("SELECT compta_droit('consulter')::text")),
              QStringLiteral("false"));
    // The schema is written out so that the statement names the dossier's table whatever the
    // search_path. Essayer's transaction is separate from the setup above, which stays in force
    // after its rollback.
    EXPECT_EQ(
        Essayer(Profil::SansComptaPaie, QStringLiteral("SELECT * FROM public.comptapieces")).toStdString(),
        std::string(RefusCompta));
    // Covers the row filter, where the check before covers a refusal by sentence. An administrator
    // would count 2: the export invoice and the January slip.
    EXPECT_EQ(
        Valeur(Profil::SansComptaPaie, QStringLiteral("SELECT count(*) FROM public.facture WHERE codecat_id "
                                                      "= '%1' OR typex = 20")
                                           .arg(QLatin1String(CatExport))),
        QStringLiteral("0"));

    // The second profile is used because its group refuses nothing: what is refused from here on
    // can come from the deactivation alone. Its connection stays open, so the change has to take
    // effect in a session that already runs.
    ExecAdmin(QStringLiteral("UPDATE utilisateurs SET actif = false WHERE username = '%1'")
                  .arg(FPrefixe + Role(Profil::ToutDroit)));
    EXPECT_EQ(Valeur(Profil::ToutDroit, QStringLiteral("SELECT compta_droit('consulter')::text")),
              QStringLiteral("false"));
    // The refusal is the payroll sentence a restricted group gets, although the rights document of
    // this group is empty.
    EXPECT_EQ(Essayer(Profil::ToutDroit, QStringLiteral("SELECT * FROM mvtemploye")).toStdString(),
              std::string(RefusPaie));
    // An active user of this group counts 1, the January slip. The read itself still succeeds,
    // because the role and its grants are left in place; it is the rows that are held back.
    EXPECT_EQ(Valeur(Profil::ToutDroit, QStringLiteral("SELECT count(*) FROM facture WHERE typex = 20")),
              QStringLiteral("0"));
}

} // namespace DroitsServeurTest
