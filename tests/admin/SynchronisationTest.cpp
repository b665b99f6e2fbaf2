// Replication control through the management tool, with a stand-in tool (tests/admin/outils) in
// a tools folder of the test's own: its answers by command and exit code, the status it reports,
// a declined elevation through a stand-in launcher, a run past its time limit, a missing tool;
// the node files, the checks of what the user enters, the registration server's test over a fake
// network layer and against a loopback server with a self-signed certificate; the dossier's
// replication state read from a stand-in of the replication schema on the test server; and the
// replication panel offscreen over all of it.

#include "admin/Synchronisation.h"
#include "admin/FrSynchronisation.h"

#include "data/KvDossierOpening.h"
#include "data/KvPgDataBase.h"
#include "data/KvSession.h"
#include "platform/DateTime.h"
#include "platform/Registry.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslServer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Root under which the tests look up their own tools, such as tests/admin/outils/pgwarden-factice.
QString SynSource() {
    return VelmorTest::SourceDir();
}

// Creates the parent folders first, since callers pass nested names such as reponses/sym_status,
// and truncates, so a second call replaces the earlier content entirely. The assertion needs a
// function returning void, and when it fails it leaves only this helper: the calling test goes on
// with the failure recorded.
void SynEcrire(const QString &AFichier, const QByteArray &AContenu) {
    QDir().mkpath(QFileInfo(AFichier).absolutePath());
    QFile f(AFichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << AFichier.toStdString();
    f.write(AContenu);
}

// QFile::copy refuses to overwrite, so an earlier copy is removed first. The permissions are set
// explicitly so that the copy can be executed whatever mode the source file has. As in SynEcrire,
// a failed assertion returns from here only.
void SynCopierExecutable(const QString &ADe, const QString &AVers) {
    QFile::remove(AVers);
    ASSERT_TRUE(QFile::copy(ADe, AVers)) << ADe.toStdString();
    QFile::setPermissions(AVers, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The launcher setting of the installation, for the time of a test.
class TSynLanceur {
public:
    // The value lasts exactly as long as the object, since the destructor deletes it. Two of these
    // must therefore not overlap: the first one destroyed would take the value away from the
    // other, which is why the elevation test puts each in its own block.
    explicit TSynLanceur(const QString &AProgramme) {
        TRegistry reg;
        reg.OpenKey(TInfoUserDossier::CleRegistre, true);
        reg.WriteString(QStringLiteral("LanceurAdministrateur"), AProgramme);
    }
    ~TSynLanceur() {
        TRegistry reg;
        if (reg.OpenKey(TInfoUserDossier::CleRegistre, true))
            reg.DeleteValue(QStringLiteral("LanceurAdministrateur"));
    }
};

// A status as the tool writes it, one engine per entry of AMoteurs (JSON objects).
QByteArray SynStatut(const QString &AEtat, bool AOwned, bool AHardened, const QStringList &AMoteurs = {},
                     const QString &ALogFile = QString()) {
    // The arguments go in with one multi-argument arg(), a single pass, so a % in an engine's text
    // is never taken for a marker. Nothing is escaped: a quote or backslash in the state or the
    // log path would break the JSON. The engine entries are joined raw, which lets a test pass
    // items that are not objects. The JMX, TLS and virtual account flags stay false even when
    // AHardened is true, so the panel's "Sécurisé" text can only follow the hardened flag.
    return QStringLiteral("{\"delivered\": true, \"service\": \"VELMOR7-SymmetricDS\", \"state\": \"%1\", "
                          "\"owned\": %2, \"hardened\": %3, \"javaOk\": true, \"clientMode\": true, "
                          "\"jmxDisabled\": false, \"disableAttach\": true, \"tlsStrict\": false, "
                          "\"virtualAccountOk\": false, \"logFile\": \"%4\", \"engines\": [%5]}")
        .arg(AEtat, AOwned ? QStringLiteral("true") : QStringLiteral("false"),
             AHardened ? QStringLiteral("true") : QStringLiteral("false"), ALogFile,
             AMoteurs.join(QLatin1Char(',')))
        .toUtf8();
}

// Group, site and port are fixed at store, mag1 and 5432, whatever server the test dossier is on,
// so a text showing 5432 proves it was taken from the status. There is no key for SECURITY DEFINER
// on purpose of coverage: the readers must take its absence as false.
QString SynMoteur(const QString &AEngine, const QString &ABase) {
    return QStringLiteral(
               "{\"engine\": \"%1\", \"dbName\": \"%2\", \"dbHost\": \"127.0.0.1\", \"dbPort\": 5432, "
               "\"groupId\": \"store\", \"externalId\": \"mag1\", \"registrationUrl\": "
               "\"https://sync.exemple.dz/sync/main\", \"encryptedPassword\": true}")
        .arg(AEngine, ABase);
}

// A network layer that answers every HEAD with one prepared answer, and remembers the calls.
class TSynTransport : public ITransportHttps {
public:
    // Gives back whatever Reponse holds at that moment, so a test sets Reponse before each call.
    // The addresses accumulate in Appels, while Delais keeps only the last call's pair: connection
    // limit first, then answer limit, in milliseconds.
    TReponseHead Head(const QUrl &AUrl, int AConnexionMs, int AReponseMs) override {
        Appels << AUrl.toString();
        Delais = {AConnexionMs, AReponseMs};
        return Reponse;
    }
    TReponseHead Reponse;
    QStringList Appels;
    QPair<int, int> Delais;
};
using TSynTransportInstalle = TInstallation<ITransportHttps, InstallerTransportHttps>;

} // namespace

// ---------------------------------------------------------------------------------------------
// Rules without the tool

TEST(SynchronisationRegles, ExitCodesAndQuotedCommandLines) {
    // The first five codes have a text of their own. 77 and -1 stand for codes outside the table,
    // positive and negative: both must fall back to the generic text with the number in it, so
    // that an unknown exit code still reaches the user.
    const struct {
        int code;
        const char *message;
    } codes[] = {{0, "Opération réussie."},
                 {11, "Droits administrateur requis."},
                 {44, "Le service SymmetricDS n'est pas installé."},
                 {45, "Délai dépassé lors du pilotage du service."},
                 {80, "Un outil externe a échoué."},
                 {77, "Erreur pgwarden (code 77)."},
                 {-1, "Erreur pgwarden (code -1)."}};
    for (const auto &c : codes)
        EXPECT_EQ(MessagePgWarden(c.code), QString::fromUtf8(c.message)) << c.code;

    // Quotes are added only where the argument would otherwise be split or lost: an empty one, or
    // one holding a blank, a tab or a quote. Inner quotes take a backslash, so dit "oui" becomes
    // "dit \"oui\"". An address with & and ? stays bare, as those characters do not separate
    // arguments.
    const struct {
        const char *argument;
        const char *ecrit;
    } arguments[] = {{"", "\"\""},
                     {"sym_status", "sym_status"},
                     {"Mag 1", "\"Mag 1\""},
                     {"a\tb", "\"a\tb\""},
                     {"dit \"oui\"", "\"dit \\\"oui\\\"\""},
                     {"https://x/y?a=1&b=2", "https://x/y?a=1&b=2"}};
    for (const auto &a : arguments)
        EXPECT_EQ(QuoterArgumentPgWarden(QString::fromUtf8(a.argument)), QString::fromUtf8(a.ecrit))
            << a.argument;
    // The program path is quoted even though it has no blank; the arguments are quoted only when
    // they need it, so of the three only a b gets quotes.
    EXPECT_EQ(LigneCommandePgWarden(
                  QStringLiteral("/opt/velmor/bin/pgwarden"),
                  {QStringLiteral("sym_remove_node"), QStringLiteral("-engine"), QStringLiteral("a b")}),
              QStringLiteral("\"/opt/velmor/bin/pgwarden\" sym_remove_node -engine \"a b\""));
}

TEST(SynchronisationRegles, EngineNamesAndTheUsersConfiguration) {
    // Blanks and dots each become a hyphen, other refused characters vanish, then hyphens and
    // underscores are stripped at both ends but kept inside: "Mag 1.2" gives Mag-1-2 and "
    // -_base_-  " gives base. Case is kept. The result can be empty, as for é@!, and ActiverNoeud
    // then has to build a name itself.
    const struct {
        const char *nom;
        const char *nettoye;
    } noms[] = {
        {"Mag 1.2", "Mag-1-2"}, {"  -_base_-  ", "base"}, {"é@!", ""}, {"a.b c_d-e", "a-b-c_d-e"}, {"", ""}};
    for (const auto &n : noms)
        EXPECT_EQ(NettoyerNomMoteur(QString::fromUtf8(n.nom)), QString::fromUtf8(n.nettoye)) << n.nom;

    const QString url = QStringLiteral("https://sync.exemple.dz/sync/main");
    const struct {
        QString url, groupe, site;
        const char *debut; // nullptr: accepted
    } cas[] = {
        {url, QStringLiteral("store"), QStringLiteral("mag1"), nullptr},
        {QStringLiteral("  HTTPS://abcdefgh  "), QStringLiteral(" server "), QStringLiteral("main"), nullptr},
        {QStringLiteral("https://abc"), QStringLiteral("store"), QStringLiteral("mag1"),
         "L'URL d'enregistrement doit commencer par https://"},
        {QStringLiteral("http://sync.exemple.dz/sync"), QStringLiteral("store"), QStringLiteral("mag1"),
         "L'URL d'enregistrement doit commencer par https://"},
        {url, QStringLiteral("mag asin"), QStringLiteral("mag1"), "Le rôle du poste (group.id) est invalide"},
        {url, QString(), QStringLiteral("mag1"), "Le rôle du poste (group.id) est invalide"},
        {url, QStringLiteral("store"), QStringLiteral("mag.1"),
         "L'identifiant du site (external.id) doit contenir"},
        {url, QStringLiteral("store"), QString(65, QLatin1Char('a')), "L'identifiant du site (external.id)"},
    };
    for (const auto &c : cas) {
        QString message;
        // Message and result must agree: empty on acceptance, filled on refusal. Only the
        // beginning of a refusal is compared, so the explanation that follows it may be reworded
        // without touching this table.
        EXPECT_EQ(ValiderConfiguration(c.url, c.groupe, c.site, message), c.debut == nullptr)
            << c.url.toStdString();
        if (c.debut)
            EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.debut))) << message.toStdString();
        else
            EXPECT_TRUE(message.isEmpty());
    }
}

TEST(SynchronisationRegles, NodeFiles) {
    QTemporaryDir dossier;
    // The first file gathers the reading rules: lines starting with # or ! are skipped, blanks
    // around = and a carriage return are dropped, keys ignore case (Group.Id), a line without a
    // key and unknown keys are passed over, and the last of two external.id lines wins, giving
    // mag2. The database name is what follows the last / of db.url up to the ?, so
    // /gestion_mag?stringtype=unspecified gives gestion_mag; with no / after host and port it
    // stays empty.
    const struct {
        const char *nom;
        const char *contenu; // nullptr: no file
        bool accepte;
        TSymConfigImport attendu;
        const char *message;
    } cas[] = {
        {"complet.properties",
         "# engine of the shop\n! other comment\nengine.name = mag1-eng\nGroup.Id=store\nexternal.id=mag1\r\n"
         "registration.url=https://sync.exemple.dz/sync/main\n"
         "db.url=jdbc:postgresql://127.0.0.1:5432/gestion_mag?stringtype=unspecified\n"
         "=sans.cle\nautre.cle=ignorée\nexternal.id=mag2\n",
         true,
         {QStringLiteral("mag1-eng"), QStringLiteral("store"), QStringLiteral("mag2"),
          QStringLiteral("https://sync.exemple.dz/sync/main"), QStringLiteral("gestion_mag")},
         ""},
        {"base.properties",
         "group.id=client\ndb.url=jdbc:postgresql://h/base_seule\n",
         true,
         {QString(), QStringLiteral("client"), QString(), QString(), QStringLiteral("base_seule")},
         ""},
        {"sans-barre.properties",
         "external.id=x\ndb.url=jdbc:postgresql://h:5432\n",
         true,
         {QString(), QString(), QStringLiteral("x"), QString(), QString()},
         ""},
        {"moteur.properties",
         "engine.name=mag1\ndb.url=jdbc:postgresql://h:5432/b\n#group.id=store\n",
         false,
         {},
         "Ce fichier ne contient pas les clés SymmetricDS attendues (registration.url, group.id, "
         "external.id)."},
        {"absent.properties", nullptr, false, {}, "Fichier introuvable : "},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const QString fichier = dossier.filePath(QString::fromLatin1(c.nom));
        // A row without content writes nothing, which leaves the path absent for the "introuvable"
        // message. The folder is new for this test, so no earlier file can be found there instead.
        if (c.contenu)
            SynEcrire(fichier, QByteArray(c.contenu));
        TSymConfigImport lu;
        QString message;
        // One of registration.url, group.id or external.id is enough to accept a file:
        // base.properties has only the group, sans-barre.properties only the site.
        // moteur.properties has an engine name and a database but its group.id line is a comment,
        // so it is refused.
        EXPECT_EQ(ImporterProperties(fichier, lu, message), c.accepte);
        if (!c.accepte) {
            EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message))) << message.toStdString();
            continue;
        }
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        EXPECT_EQ(lu.EngineName, c.attendu.EngineName);
        EXPECT_EQ(lu.GroupId, c.attendu.GroupId);
        EXPECT_EQ(lu.ExternalId, c.attendu.ExternalId);
        EXPECT_EQ(lu.RegistrationUrl, c.attendu.RegistrationUrl);
        EXPECT_EQ(lu.DbName, c.attendu.DbName);
    }
}

TEST(SynchronisationRegles, RegistrationServerOverAFakeNetwork) {
    TSynTransport reseau;
    // The installation object puts the fake in place of the real network layer for the rest of the
    // test. It is declared after reseau, hence destroyed before it, so the fake is never installed
    // once it is gone.
    TSynTransportInstalle installe(&reseau);
    // Reachable means that the server answered over HTTPS, not that the page exists: 404 counts as
    // success just like 200. A 502 is a failure and is told with its reason phrase, and when there
    // was no answer at all the network's own error text ends the message.
    const struct {
        TReponseHead reponse;
        bool joignable;
        const char *message;
    } cas[] = {
        {{true, 404, QStringLiteral("Not Found"), QString()},
         true,
         "Serveur distant joignable en HTTPS (code HTTP 404)."},
        {{true, 200, QStringLiteral("OK"), QString()},
         true,
         "Serveur distant joignable en HTTPS (code HTTP 200)."},
        {{true, 502, QStringLiteral("Bad Gateway"), QString()},
         false,
         "Le serveur distant a répondu avec l'erreur HTTP 502 (Bad Gateway)."},
        {{false, 0, QString(), QStringLiteral("Host sync.exemple.dz not found")},
         false,
         "Connexion HTTPS impossible : Host sync.exemple.dz not found"},
    };
    for (const auto &c : cas) {
        reseau.Reponse = c.reponse;
        QString message;
        // The address is passed with blanks on both sides; the check of the recorded call after
        // the loop shows that they are gone before the request leaves.
        EXPECT_EQ(TesterServeurDistant(QStringLiteral("  https://sync.exemple.dz/sync/main "), message),
                  c.joignable);
        EXPECT_EQ(message, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(reseau.Appels.last(), QStringLiteral("https://sync.exemple.dz/sync/main"));
    // 8 seconds are allowed for the connection and 10 for the answer. The user waits behind a
    // button for this, so a change to either limit is felt in the panel.
    EXPECT_EQ(reseau.Delais, qMakePair(8000, 10000));

    // Only an https address is ever sent a request.
    const int avant = int(reseau.Appels.size());
    for (const char *url : {"http://sync.exemple.dz/sync/main", "sync.exemple.dz", ""}) {
        QString message;
        EXPECT_FALSE(TesterServeurDistant(QString::fromLatin1(url), message));
        EXPECT_EQ(message, QStringLiteral("L'URL doit utiliser HTTPS."));
    }
    EXPECT_EQ(reseau.Appels.size(), avant);
}

// A server whose certificate no authority signed is a failure, whatever it would answer.
TEST(SynchronisationRegles, ASelfSignedServerIsNotReachable) {
    QTemporaryDir dossier;
    const QString cle = dossier.filePath(QStringLiteral("cle.pem"));
    const QString certificat = dossier.filePath(QStringLiteral("certificat.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), cle,
                   QStringLiteral("-out"), certificat, QStringLiteral("-days"), QStringLiteral("1"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // waitForFinished is also false when the program could not be started, and && then keeps the
    // exit code from being read for a run that did not take place.
    ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0)
        << openssl.readAllStandardError().toStdString();
    QFile c(certificat), k(cle);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly) && k.open(QIODevice::ReadOnly));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(c.readAll()));
    const QSslKey cleServeur(k.readAll(), QSsl::Rsa);
    // A key that could not be read would make the handshake fail for another reason and the test
    // would pass without proving anything, so it stops here.
    ASSERT_FALSE(cleServeur.isNull());
    config.setPrivateKey(cleServeur);
    QSslServer serveur;
    serveur.setSslConfiguration(config);
    int poignees = 0;
    // The server lives in the test's own thread, so it can only take part in the handshake while
    // TesterServeurDistant lets events run. The counter tells a refused certificate from a server
    // that was never reached, which would give the same beginning of message.
    QObject::connect(&serveur, &QSslServer::startedEncryptionHandshake, [&](QSslSocket *) { ++poignees; });
    // Port 0 lets the system pick a free one, so that runs side by side do not collide;
    // serverPort() gives the number for the address.
    ASSERT_TRUE(serveur.listen(QHostAddress::LocalHost, 0));

    QString message;
    EXPECT_FALSE(TesterServeurDistant(
        QStringLiteral("https://127.0.0.1:%1/sync/main").arg(serveur.serverPort()), message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Connexion HTTPS impossible : "))) << message.toStdString();
    // The text must be longer than its prefix: the user has to be told the reason, not only that
    // the connection failed.
    EXPECT_GT(message.size(), QStringLiteral("Connexion HTTPS impossible : ").size());
    EXPECT_EQ(poignees, 1) << "the server was reached: the refusal is the certificate's";
}

// ---------------------------------------------------------------------------------------------
// With the stand-in tool, over the test dossier

class SynchronisationTest : public PgDossierTest {
protected:
    // The base class opens the test dossier and may skip or fail when there is no server; nothing
    // below makes sense then, so it returns at once. Otherwise the session is turned towards a
    // private bin and log folder, after its own values have been noted.
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TInfoUserDossier *s = InfoUserDossier();
        // The order of these four values counts: TearDown puts them back by position, bin, log,
        // database path, then name.
        FAvant = {s->BinPath(), s->LogPath(), s->DossierDbPath(), s->NomDossier()};
        FBin = FDossier.filePath(QStringLiteral("bin"));
        FLogs = FDossier.filePath(QStringLiteral("Logs"));
        QDir().mkpath(FBin);
        // Each test gets its own copy of the tool in its temporary folder. The prepared answers
        // and the log of calls lie beside it, so one test never sees those of another.
        SynCopierExecutable(SynSource() + QStringLiteral("/tests/admin/outils/pgwarden-factice"), Outil());
        s->SetBinPath(FBin);
        s->SetLogPath(FLogs);
        VelmorTest::ServerParams p;
        QString why;
        VelmorTest::Server(p, why);
        // The path has the form host:port/base. The code under test takes the server, the port and
        // the base from it, and decides from it whether the dossier's server is this machine.
        s->SetDossierDbPath(QStringLiteral("%1:%2/%3").arg(p.host).arg(p.port).arg(DbName()));
        s->SetNomDossier(QStringLiteral("Essai"));
        // DelaisPgWarden() gives access to limits shared by the whole process. They are copied
        // here because a test that shortens them to 300 ms would otherwise shorten them for the
        // tests that follow.
        FDelais = DelaisPgWarden();
    }
    void TearDown() override {
        DelaisPgWarden() = FDelais;
        TInfoUserDossier *s = InfoUserDossier();
        s->SetBinPath(FAvant[0]);
        s->SetLogPath(FAvant[1]);
        s->SetDossierDbPath(FAvant[2]);
        s->SetNomDossier(FAvant[3]);
        // The session outlives the test, and reading the schema or a test itself may have set this
        // flag; left on, it would make the next test start as a dossier without node identity.
        s->SetSymIdentiteAbsente(false);
        // The schema has to go before the base class's TearDown, while the connection is still
        // open. CASCADE takes its tables with it and IF EXISTS covers the tests that never create
        // it. The message level is raised only for the notices of the drop, then reset.
        if (db && db->Connected())
            ExecAdmin(QStringLiteral("SET client_min_messages = warning; DROP SCHEMA IF EXISTS sym CASCADE; "
                                     "RESET client_min_messages"));
        PgDossierTest::TearDown();
    }

    // Without extension, although the messages checked below speak of pgwarden.exe: the name in a
    // message is fixed text, not the file that is run.
    QString Outil() const { return QDir(FBin).filePath(QStringLiteral("pgwarden")); }
    // The tool's answer to a command: exit code, output, seconds to wait first.
    void Repondre(const QString &ACommande, int ACode, const QByteArray &ASortie = {}, int AAttente = 0) {
        // The answer file holds the exit code on its first line and the output after it, so
        // Repondre("sym_status", 44, json) writes 44, then the JSON. It stays in force for every
        // later call of that command until it is replaced.
        SynEcrire(QDir(FBin).filePath(QStringLiteral("reponses/") + ACommande),
                  QByteArray::number(ACode) + '\n' + ASortie + '\n');
        const QString attente =
            QDir(FBin).filePath(QStringLiteral("reponses/") + ACommande + QStringLiteral(".attente"));
        // The delay is kept in a file of its own. Removing it when there is none to apply matters:
        // an earlier call for the same command may have left one, and the new answer would then
        // come late.
        if (AAttente > 0)
            SynEcrire(attente, QByteArray::number(AAttente));
        else
            QFile::remove(attente);
    }
    // The calls the tool received, one line each, every argument between brackets.
    QStringList Appels() const {
        QFile f(QDir(FBin).filePath(QStringLiteral("appels.log")));
        // No log means that the tool has not been run, which is an empty list and not an error;
        // many checks that nothing was launched rest on this.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    int AppelsDe(const QString &ACommande) const {
        // The brackets make the match exact: sym_status does not count a command whose name merely
        // contains it. Other commands in the log are ignored, which suits the panel, since it also
        // queries the status on its own.
        return int(Appels().filter(QLatin1Char('[') + ACommande + QLatin1Char(']')).size());
    }
    void OublierAppels() { QFile::remove(QDir(FBin).filePath(QStringLiteral("appels.log"))); }

    // A stand-in of the replication service's schema: node, identity, heartbeats and batches.
    void SchemaSym() {
        // The tables are created empty. This is a state worth testing by itself: the schema is
        // there but no identity, as between an activation and the node's registration. Rows come
        // from NoeudEnregistre or from the test.
        ExecAdmin(QStringLiteral(
            "CREATE SCHEMA sym;"
            "CREATE TABLE sym.sym_node (node_id varchar(50) PRIMARY KEY, node_group_id varchar(50), "
            "  external_id varchar(255), sync_enabled smallint DEFAULT 0, sync_url varchar(255));"
            "CREATE TABLE sym.sym_node_identity (node_id varchar(50) PRIMARY KEY);"
            "CREATE TABLE sym.sym_node_host (node_id varchar(50), host_name varchar(60), heartbeat_time "
            "timestamp,"
            "  PRIMARY KEY (node_id, host_name));"
            "CREATE TABLE sym.sym_outgoing_batch (batch_id bigint, node_id varchar(50), status char(2),"
            "  sql_message text, last_update_time timestamp, PRIMARY KEY (batch_id, node_id));"
            "CREATE TABLE sym.sym_incoming_batch (batch_id bigint, node_id varchar(50), status char(2),"
            "  sql_message text, last_update_time timestamp, PRIMARY KEY (batch_id, node_id));"));
    }
    void NoeudEnregistre() {
        // The identity row makes 001 the dossier's own node. 001 and 000 are enabled and 002 is
        // not, so the count of active nodes is 2 out of 3. No heartbeat is written: registered and
        // having had a contact are separate steps. Needs SchemaSym first.
        ExecAdmin(QStringLiteral("INSERT INTO sym.sym_node VALUES ('001', 'store', 'mag1', 1, "
                                 "'https://sync.exemple.dz/sync/mag1'),"
                                 "  ('000', 'server', 'main', 1, NULL), ('002', 'store', 'mag2', 0, NULL);"
                                 "INSERT INTO sym.sym_node_identity VALUES ('001');"));
    }

    // googletest builds a new fixture object for each test, so this folder and all that was
    // written in it go with the test.
    QTemporaryDir FDossier;
    QString FBin, FLogs;
    // Bin, log, database path and name as the session had them before SetUp.
    QStringList FAvant;
    TDelaisPgWarden FDelais;
};

TEST_F(SynchronisationTest, TheStatusIsReadFromTheToolsJsonAfterAnyBanner) {
    Repondre(QStringLiteral("sym_status"), 0,
             "pgwarden 3.1 (c) outil de gestion\n" +
                 SynStatut(QStringLiteral("démarré"), true, false,
                           {SynMoteur(QStringLiteral("gestion-mag1"), QStringLiteral("gestion")),
                            QStringLiteral("42"), QStringLiteral("\"texte\"")},
                           QStringLiteral("/var/log/sym.log")));
    // Reading must start at the JSON object, past the line of text before it. The engine list
    // holds an object, a number and a string, and only the object may become an engine.
    TSymStatutLocal s = LireStatutLocal();
    EXPECT_TRUE(s.Erreur.isEmpty()) << s.Erreur.toStdString();
    EXPECT_TRUE(s.Disponible);
    EXPECT_EQ(s.Service, QStringLiteral("VELMOR7-SymmetricDS"));
    EXPECT_EQ(s.EtatService, QStringLiteral("démarré"));
    EXPECT_TRUE(s.AppartientVL7 && s.JavaOk && s.ModeClient && s.DisableAttach);
    EXPECT_FALSE(s.Durci || s.JmxDesactive || s.TlsStrict || s.CompteVirtuelOk);
    EXPECT_EQ(s.LogFile, QStringLiteral("/var/log/sym.log"));
    EXPECT_TRUE(s.CompteWindows.isEmpty()) << "a missing key reads empty";
    ASSERT_EQ(s.Moteurs.size(), 1) << "items that are not objects are skipped";
    EXPECT_EQ(s.Moteurs[0].EngineName, QStringLiteral("gestion-mag1"));
    EXPECT_EQ(s.Moteurs[0].DbPort, 5432);
    EXPECT_TRUE(s.Moteurs[0].EncryptedPassword);
    // SynMoteur writes no such key: an absent flag reads false, as an absent text reads empty.
    EXPECT_FALSE(s.Moteurs[0].SecurityDefiner);
    EXPECT_EQ(Appels(), QStringList{QStringLiteral("[sym_status][-json][-silent]")});

    TSymMoteurLocal m;
    // The engine is found by its database name, trimmed and without regard to case, so " GESTION "
    // finds gestion. An empty name finds nothing; it must not match an engine that gives no
    // database.
    EXPECT_TRUE(TrouverMoteurDossier(s, QStringLiteral(" GESTION "), m));
    EXPECT_EQ(m.EngineName, QStringLiteral("gestion-mag1"));
    EXPECT_FALSE(TrouverMoteurDossier(s, QString(), m));
    EXPECT_FALSE(TrouverMoteurDossier(s, QStringLiteral("autre"), m));

    // Three ways of having no usable object: no brace at all, an object cut short, and valid JSON
    // that is an array. All give the same message and leave Disponible false, so a caller need not
    // tell them apart.
    const struct {
        QByteArray sortie;
        int code;
        const char *erreur;
    } refus[] = {{"pas de JSON ici", 0, "Réponse JSON invalide de pgwarden sym_status."},
                 {"banner {\"delivered\": tru", 0, "Réponse JSON invalide de pgwarden sym_status."},
                 {"[1, 2]", 0, "Réponse JSON invalide de pgwarden sym_status."}};
    for (const auto &r : refus) {
        Repondre(QStringLiteral("sym_status"), r.code, r.sortie);
        s = LireStatutLocal();
        EXPECT_EQ(s.Erreur, QString::fromUtf8(r.erreur)) << r.sortie.toStdString();
        EXPECT_FALSE(s.Disponible);
    }
    Repondre(QStringLiteral("sym_status"), 44, SynStatut(QStringLiteral("non installé"), false, false));
    EXPECT_TRUE(LireStatutLocal().Erreur.isEmpty()) << "the exit code of the status is not examined";

    QFile::remove(Outil());
    // With the tool gone the two paths tell it differently: the status puts it in Erreur, while an
    // action returns -1, a code no run of the tool gave, with the message starting with "Outil".
    // The log path is filled even so, since the panel shows it under a failure.
    s = LireStatutLocal();
    EXPECT_EQ(s.Erreur, QStringLiteral("pgwarden.exe introuvable dans ") + FBin);
    const TResultatPgWarden r = DemarrerService();
    EXPECT_EQ(r.ExitCode, -1);
    EXPECT_EQ(r.Message, QStringLiteral("Outil pgwarden.exe introuvable dans ") + FBin);
    EXPECT_EQ(r.LogPath, QDir(FLogs).filePath(QStringLiteral("pgwarden.log")));
}

// Each command reaches the tool as its own list of arguments, trimmed; its exit code gives the
// result's message and the log records the quoted command line.
TEST_F(SynchronisationTest, CommandsTravelAsArgumentListsAndTheirExitCodesAreTold) {
    const QString base = DbName();
    // In appel, %1 is the dossier's base and %2 its port, known only at run time. The exit codes
    // differ from row to row so that success, codes with their own text and one without (3) all
    // pass through real actions.
    const struct {
        const char *nom;
        std::function<TResultatPgWarden()> action;
        QString appel;
        int code;
        const char *message;
    } cas[] = {
        {"activation, engine given",
         [] {
             return ActiverNoeud(QStringLiteral(" https://s.dz/sync/a b "), QStringLiteral(" store "),
                                 QStringLiteral(" mag1 "), QStringLiteral(" Mag 1.2 "));
         },
         QStringLiteral(
             "[sym_add_node][-engine][Mag-1-2][-db][%1][-host][127.0.0.1][-port][%2][-group][store]"
             "[-external][mag1][-regurl][https://s.dz/sync/a b][-silent]"),
         0, "Opération réussie."},
        {"activation, engine left empty",
         [] {
             // "@@" is cleaned to nothing, so the name is made of the base and the site, as in
             // base-mag1. The site is in lower case in that name only: -external still receives
             // MAG1 as entered.
             return ActiverNoeud(QStringLiteral("https://s.dz/x"), QStringLiteral("store"),
                                 QStringLiteral("MAG1"), QStringLiteral("@@"));
         },
         QStringLiteral(
             "[sym_add_node][-engine][%1-mag1][-db][%1][-host][127.0.0.1][-port][%2][-group][store]"
             "[-external][MAG1][-regurl][https://s.dz/x][-silent]"),
         60, "Erreur lors de la configuration de SymmetricDS."},
        {"removal with triggers", [] { return DesactiverNoeud(QStringLiteral(" eng "), true); },
         QStringLiteral("[sym_remove_node][-engine][eng][-droptriggers][-silent]"), 44,
         "Le service SymmetricDS n'est pas installé."},
        {"removal", [] { return DesactiverNoeud(QStringLiteral("eng"), false); },
         QStringLiteral("[sym_remove_node][-engine][eng][-silent]"), 0, "Opération réussie."},
        {"start", [] { return DemarrerService(); }, QStringLiteral("[start_sym][-silent]"), 41,
         "Impossible de démarrer le service SymmetricDS."},
        {"stop", [] { return ArreterService(); }, QStringLiteral("[stop_sym][-silent]"), 42,
         "Impossible d'arrêter le service SymmetricDS."},
        {"harden", [] { return DurcirService(); }, QStringLiteral("[sym_harden][-silent]"), 11,
         "Droits administrateur requis."},
        {"triggers", [] { return SyncTriggers(QStringLiteral("eng")); },
         QStringLiteral("[sym_sync_triggers][-engine][eng][-silent]"), 50,
         "Connexion au serveur PostgreSQL impossible."},
        {"password", [] { return RenouvelerMotDePasse(); }, QStringLiteral("[sym_rotate_password][-silent]"),
         3, "Erreur pgwarden (code 3)."},
    };
    const TInfoBaseDossier info = InfoBaseDossier();
    ASSERT_TRUE(info.Local);
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        OublierAppels();
        // The command is the text between the first brackets: in "[sym_add_node][-engine]..." the
        // first ] is at index 13, so 12 characters are taken from index 1, sym_add_node.
        const QString commande = c.appel.mid(1, c.appel.indexOf(QLatin1Char(']')) - 1);
        Repondre(commande, c.code);
        const TResultatPgWarden r = c.action();
        // The first arg() replaces every %1, twice in the second row, and the next one %2. Rows
        // without markers are left alone, since arg() on such a text would only log a warning.
        const QString attendu =
            c.appel.contains(QLatin1String("%1")) ? c.appel.arg(base.toLower()).arg(info.Port) : c.appel;
        // The whole log is compared, so this also proves that the action ran the tool once and
        // asked for nothing else.
        EXPECT_EQ(Appels(), QStringList{attendu});
        EXPECT_EQ(r.ExitCode, c.code);
        EXPECT_EQ(r.Ok, c.code == 0);
        EXPECT_FALSE(r.AnnuleUAC);
        EXPECT_EQ(r.Message, QString::fromUtf8(c.message));
    }
    // The log is read after all nine runs and the first command is still in it, so each run adds
    // to the file. The quoting is for reading only: the tool received the bare arguments checked
    // above.
    QFile journal(QDir(FLogs).filePath(QStringLiteral("pgwarden.log")));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(journal.readAll());
    EXPECT_TRUE(texte.contains(QLatin1Char('"') + Outil() +
                               QStringLiteral("\" sym_add_node -engine Mag-1-2 -db ") + base))
        << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("-regurl \"https://s.dz/sync/a b\" -silent")));
}

TEST_F(SynchronisationTest, ElevationThroughTheLauncherAndTimeLimits) {
    // The launcher is copied into the bin folder as well, where the refus file written further
    // down makes it decline.
    const QString lanceur = QDir(FBin).filePath(QStringLiteral("lanceur"));
    SynCopierExecutable(SynSource() + QStringLiteral("/tests/admin/outils/lanceur-factice"), lanceur);
    {
        TSynLanceur reglage(lanceur);
        Repondre(QStringLiteral("start_sym"), 0);
        TResultatPgWarden r = DemarrerService();
        EXPECT_TRUE(r.Ok) << r.Message.toStdString();
        EXPECT_EQ(Appels(), QStringList{QStringLiteral("[start_sym][-silent]")})
            << "the launcher ran the tool";

        // From here on the launcher declines. That must be told apart from a failure: AnnuleUAC is
        // set, the code and the message are its own, and the empty log shows that the tool was not
        // run at all.
        SynEcrire(QDir(FBin).filePath(QStringLiteral("refus")), "1");
        OublierAppels();
        r = DemarrerService();
        EXPECT_TRUE(r.AnnuleUAC);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.ExitCode, CodeElevationAnnulee);
        EXPECT_EQ(r.Message, QStringLiteral("Élévation administrateur annulée par l'utilisateur."));
        EXPECT_TRUE(Appels().isEmpty());
    }
    {
        // A launcher that does not exist is a failure, not a refusal by the user. The code is
        // positive, which also sets it apart from the -1 of an absent tool, and the message ends
        // with the reason.
        TSynLanceur reglage(QDir(FBin).filePath(QStringLiteral("lanceur-absent")));
        const TResultatPgWarden r = DemarrerService();
        EXPECT_FALSE(r.Ok || r.AnnuleUAC);
        EXPECT_GT(r.ExitCode, 0);
        EXPECT_TRUE(r.Message.startsWith(QStringLiteral("Impossible de lancer pgwarden.exe : ")))
            << r.Message.toStdString();
    }

    // Past the limit: an elevated run is reported still active, a status query is stopped.
    DelaisPgWarden().Admin = 300;
    // Both limits are in milliseconds, while the delays given to Repondre are in seconds: 300 ms
    // against 2 s leaves a wide margin even on a slow machine. The launcher settings ended with
    // their blocks, so the runs below go without one.
    DelaisPgWarden().Capture = 300;
    Repondre(QStringLiteral("sym_harden"), 0, {}, 2);
    TResultatPgWarden r = DurcirService();
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.ExitCode, CodePgWardenToujoursActif);
    EXPECT_EQ(r.Message, QStringLiteral("Erreur pgwarden (code 259)."));
    Repondre(QStringLiteral("sym_status"), 0, SynStatut(QStringLiteral("arrêté"), true, true), 2);
    QString sortie;
    int32_t code = 0;
    // The result is true although the query was cut off. A caller has to look at the code as well
    // before it uses the output.
    EXPECT_TRUE(ExecuterPgWardenCapture({QStringLiteral("sym_status")}, sortie, code));
    EXPECT_EQ(code, CodePgWardenToujoursActif);
    // The cut-off query left no JSON behind, and the exit code of a status is not examined, so the
    // time limit shows up as an unreadable answer.
    EXPECT_EQ(LireStatutLocal().Erreur, QStringLiteral("Réponse JSON invalide de pgwarden sym_status."));
}

TEST_F(SynchronisationTest, TheDossiersStateComesFromItsReplicationSchema) {
    // A dossier that has never been replicated is an ordinary state: no schema, no node and, above
    // all, no error.
    TSymEtatBase e = LireEtatBase();
    EXPECT_TRUE(e.Erreur.isEmpty()) << e.Erreur.toStdString();
    EXPECT_FALSE(e.SymPresent);
    EXPECT_TRUE(e.NodeId.isEmpty());

    SchemaSym();
    e = LireEtatBase();
    EXPECT_TRUE(e.SymPresent);
    EXPECT_TRUE(e.NodeId.isEmpty()) << "no identity yet";
    EXPECT_FALSE(e.HasHeartbeat);

    NoeudEnregistre();
    // The rows are chosen so that a wrong filter shows. Of the five outgoing batches NE and LD are
    // waiting (2) and ER is in error (1), while OK and IG count nowhere. Node 000 has the later
    // heartbeat, 11:00:00, but the own node's 10:15:30 is wanted. The outgoing error is an hour
    // older than the incoming one, so the message must come from the incoming side.
    ExecAdmin(QStringLiteral(
        "INSERT INTO sym.sym_node_host VALUES ('001', 'srv', '2026-12-20 10:15:30'), ('000', 'vps', "
        "'2026-12-20 11:00:00');"
        "INSERT INTO sym.sym_outgoing_batch VALUES (1, '000', 'OK', NULL, now()), (2, '000', 'NE', NULL, "
        "now()),"
        "  (3, '000', 'LD', NULL, now()), (4, '000', 'ER', 'ancienne erreur', now() - interval '1 hour'),"
        "  (5, '000', 'IG', NULL, now());"
        "INSERT INTO sym.sym_incoming_batch VALUES (1, '000', 'ER', 'violation de clé', now()),"
        "  (2, '000', 'OK', NULL, now());"));
    e = LireEtatBase();
    EXPECT_TRUE(e.SymPresent);
    EXPECT_EQ(e.NodeId, QStringLiteral("001"));
    EXPECT_EQ(e.ExternalId, QStringLiteral("mag1"));
    EXPECT_EQ(e.NodeGroupId, QStringLiteral("store"));
    EXPECT_EQ(e.SyncUrl, QStringLiteral("https://sync.exemple.dz/sync/mag1"));
    EXPECT_TRUE(e.SyncEnabled);
    EXPECT_TRUE(e.HasHeartbeat);
    EXPECT_EQ(DateTime::ToQDateTime(e.HeartbeatTime).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
              QStringLiteral("20/12/2026 10:15:30"))
        << "the heartbeat of the dossier's own node";
    // 001 and 000 are enabled and 002 is not; a count of the rows of sym_node would give 3.
    EXPECT_EQ(e.NbNoeudsActifs, 2);
    EXPECT_EQ(e.LotsSortantsAttente, 2);
    EXPECT_EQ(e.LotsSortantsErreur, 1);
    EXPECT_EQ(e.LotsEntrantsErreur, 1);
    EXPECT_EQ(e.DernierMessageErreur, QStringLiteral("violation de clé")) << "the latest batch in error";

    // A dossier without the function: the session's knowledge of the schema (read again here, as
    // at the opening), and the server's text.
    VerifierIdentiteNoeud(*InfoUserDossier());
    // Renaming keeps the function's definition, so it can be put back unchanged. That is done
    // right after the reading and before the checks, so the dossier has its function again
    // whatever they find.
    ExecAdmin(QStringLiteral("ALTER FUNCTION public.sym_etat_dossier() RENAME TO sym_etat_dossier_cache"));
    e = LireEtatBase();
    ExecAdmin(QStringLiteral("ALTER FUNCTION public.sym_etat_dossier_cache() RENAME TO sym_etat_dossier"));
    // The presence of the schema can no longer come from the query, which failed; it is what the
    // session learned just before. The node's details stay empty and the server's text, which
    // names the function, is passed on.
    EXPECT_TRUE(e.SymPresent);
    EXPECT_TRUE(e.NodeId.isEmpty());
    EXPECT_TRUE(e.Erreur.contains(QStringLiteral("sym_etat_dossier"))) << e.Erreur.toStdString();
}

// ---------------------------------------------------------------------------------------------
// The panel

class SynchronisationPanneau : public SynchronisationTest {
protected:
    void TearDown() override {
        // The form goes first, while the session and the connection it uses are still there. Only
        // then are the recorded errors checked, which covers those raised while the form closes,
        // and the base class cleans up last.
        FFenetre.reset();
        EXPECT_TRUE(FErreurs.Rapports.isEmpty()) << FErreurs.Rapports.value(0).Message.toStdString();
        SynchronisationTest::TearDown();
    }
    TFrKvSynchronisation *Ouvrir() {
        // Opening the panel reads the state, so the answer to sym_status has to be prepared before
        // this call. A second call replaces the form: pointers to the earlier panel are no longer
        // valid after it. The form keeps ownership of the panel returned.
        FFenetre.reset(TFoBase::Create<TFoKvSynchronisation>(nullptr, nullptr, false,
                                                             InfoParamsClassOf<TCustomInfoParams>()));
        return FFenetre->Synchronisation();
    }
    static QStringList Actifs(TFrKvSynchronisation *F) {
        QStringList r;
        // The names come out in the order of this list, and the expected lists are compared as a
        // whole, so they must be written in the same order.
        for (QPushButton *b : {F->btImporterProps(), F->btTesterServeur(), F->btActiver(), F->btActualiser(),
                               F->btDemarrer(), F->btArreter(), F->btDurcir(), F->btSyncTriggers(),
                               F->btRotationMdp(), F->btOuvrirJournal(), F->btDesactiver()})
            if (b->isEnabled())
                r << b->objectName();
        return r;
    }
    TErreursEnregistrees FErreurs; // nothing is logged or shown behind the panel's own boxes
    std::unique_ptr<TFoKvSynchronisation> FFenetre;
};

TEST_F(SynchronisationPanneau, ARemoteDossierServerLeavesOnlyTheRefresh) {
    Repondre(QStringLiteral("sym_status"), 0,
             SynStatut(QStringLiteral("arrêté"), true, false,
                       {SynMoteur(QStringLiteral("e1"), QStringLiteral("autre"))},
                       QStringLiteral("/tmp/sym.log")));
    // Only the path text changes: the test's connection stays on its own server. The tool still
    // reports a service that is ours, with an engine and a log, which would enable several buttons
    // on the server itself.
    InfoUserDossier()->SetDossierDbPath(QStringLiteral("10.20.30.40:5433/gestion"));
    TScriptedPrompts prompts;
    TFrKvSynchronisation *f = Ouvrir();
    EXPECT_EQ(FFenetre->windowTitle(), QStringLiteral("Synchronisation (SymmetricDS)"));
    // With an address entered the server test would normally be available, so its absence from the
    // next list is due to the remote server and not to an empty field.
    f->edUrlReg()->setText(QStringLiteral("https://sync.exemple.dz/sync/main"));
    EXPECT_EQ(Actifs(f), QStringList{QStringLiteral("btActualiser")});
    EXPECT_EQ(f->lbAlerte()->text(),
              QStringLiteral(
                  "Ce poste est connecté à un serveur PostgreSQL distant (10.20.30.40). L'activation et le "
                  "pilotage du service SymmetricDS doivent être effectués sur le poste serveur."));
    EXPECT_FALSE(f->lbAlerte()->isHidden());
    EXPECT_EQ(f->edDossier()->text(), QStringLiteral("Essai (gestion — 10.20.30.40:5433)"));

    OublierAppels();
    // The handler is called directly although its button is disabled, which shows that it checks
    // the server by itself before it asks for a confirmation or runs anything.
    f->btActiverClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    EXPECT_EQ(
        prompts.Asked()[0].Text,
        QStringLiteral("L'activation doit être effectuée depuis le poste serveur hébergeant PostgreSQL."));
    EXPECT_EQ(AppelsDe(QStringLiteral("sym_add_node")), 0);
}

TEST_F(SynchronisationPanneau, FieldsAndButtonsFollowTheServiceAndTheEngine) {
    const QString base = DbName();
    // Each row moves one thing. A service that is not ours can only be hardened. An engine on the
    // dossier's base hides the configuration and brings the trigger and deactivation buttons;
    // engines of other bases leave activation open. "Démarré" with a capital must still give the
    // stop button and not the start one. The log button follows the log file in the status.
    // Undelivered or unreadable, only the refresh remains. The server test is off in all rows, as
    // no address is entered.
    const struct {
        const char *nom;
        QByteArray statut;
        const char *service;
        const char *securite;
        QStringList actifs;
        bool configuration;
    } cas[] = {
        {"another installation's service",
         SynStatut(QStringLiteral("arrêté"), false, false),
         "VELMOR7-SymmetricDS : arrêté (autre installation — cliquez sur Durcir)",
         "À durcir (\"JMX actif\",\"TLS strict\",\"compte virtuel\")",
         {QStringLiteral("btImporterProps"), QStringLiteral("btActiver"), QStringLiteral("btActualiser"),
          QStringLiteral("btDurcir")},
         true},
        {"ours, stopped, hardened, engine of the dossier",
         SynStatut(QStringLiteral("arrêté"), true, true,
                   {SynMoteur(QStringLiteral("eng-dossier"), base),
                    SynMoteur(QStringLiteral("e2"), QStringLiteral("b2"))},
                   QStringLiteral("/tmp/sym.log")),
         "VELMOR7-SymmetricDS : arrêté (2 moteur(s))",
         "Sécurisé (JRE 21, mode --client, sans JMX, TLS strict, compte isolé)",
         {QStringLiteral("btActualiser"), QStringLiteral("btDemarrer"), QStringLiteral("btSyncTriggers"),
          QStringLiteral("btRotationMdp"), QStringLiteral("btOuvrirJournal"), QStringLiteral("btDesactiver")},
         false},
        {"ours, started, other engines only",
         SynStatut(QStringLiteral("Démarré"), true, true,
                   {SynMoteur(QStringLiteral("e2"), QStringLiteral("b2"))}),
         "VELMOR7-SymmetricDS : Démarré (1 moteur(s))",
         "Sécurisé (JRE 21, mode --client, sans JMX, TLS strict, compte isolé)",
         {QStringLiteral("btImporterProps"), QStringLiteral("btActiver"), QStringLiteral("btActualiser"),
          QStringLiteral("btArreter"), QStringLiteral("btRotationMdp")},
         true},
        {"not delivered",
         "{\"delivered\": false}",
         "Non livré sur ce poste",
         "—",
         {QStringLiteral("btActualiser")},
         true},
        {"no answer",
         "rien",
         "Indisponible (Réponse JSON invalide de pgwarden sym_status.)",
         "—",
         {QStringLiteral("btActualiser")},
         true},
    };
    TScriptedPrompts prompts;
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Repondre(QStringLiteral("sym_status"), 0, c.statut);
        // A new panel for each row, so nothing shown for the row before can carry over into the
        // checks.
        TFrKvSynchronisation *f = Ouvrir();
        EXPECT_EQ(f->edService()->text(), QString::fromUtf8(c.service));
        EXPECT_EQ(f->edSecuriteJre()->text(), QString::fromUtf8(c.securite));
        EXPECT_EQ(Actifs(f), c.actifs);
        EXPECT_EQ(f->grpConfiguration()->Visible(), c.configuration);
        EXPECT_TRUE(f->lbAlerte()->text().isEmpty());
    }
    // The last one again with the engine of the dossier: its node field and the diagnostic.
    Repondre(
        QStringLiteral("sym_status"), 0,
        SynStatut(QStringLiteral("démarré"), true, true, {SynMoteur(QStringLiteral("eng-dossier"), base)}));
    TFrKvSynchronisation *f = Ouvrir();
    // The engine is known from the tool, but the dossier has no replication schema yet, hence
    // waiting for the start and no contact. The diagnostic's host and port come from the status
    // too, and SECURITY DEFINER reads Non because its key is absent.
    EXPECT_EQ(f->edNoeud()->text(),
              QStringLiteral("Moteur eng-dossier configuré (store / mag1) — en attente de démarrage"));
    EXPECT_EQ(f->edDernierContact()->text(), QStringLiteral("—"));
    EXPECT_EQ(f->mmDiagnostic()->toPlainText(),
              QStringLiteral("Moteur configuré pour ce dossier : eng-dossier\n"
                             "  URL VPS            : https://sync.exemple.dz/sync/main\n"
                             "  Groupe / External  : store / mag1\n"
                             "  Mot de passe enc:  : Oui (chiffré)\n"
                             "  SECURITY DEFINER   : Non\n"
                             "\n"
                             "Tous les moteurs présents sur ce serveur (1) :\n"
                             "  • eng-dossier → base %1 (127.0.0.1:5432) [store/mag1]")
                  .arg(base));

    // Deactivation: confirmed, the engine removed with its triggers, a failure shown with the log.
    Repondre(QStringLiteral("sym_remove_node"), 45);
    // The answers are used in the order they are added: Yes for the confirmation, OK for the box
    // that tells the failure.
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::OK);
    // Boxes asked earlier stay in the list, so the new ones are looked up from this position.
    const int avant = int(prompts.Asked().size());
    f->btDesactiverClick();
    ASSERT_EQ(prompts.Asked().size(), avant + 2);
    EXPECT_EQ(prompts.Asked()[avant].Text,
              QStringLiteral(
                  "Désactiver la synchronisation sur le dossier « Essai » (moteur eng-dossier) ?\n\nLe "
                  "fichier du moteur sera archivé (.disabled) et le service arrêté s'il n'y a plus d'autre "
                  "moteur actif.\nLes données métier de la base sont conservées."));
    EXPECT_EQ(prompts.Asked()[avant + 1].Kind, TPromptKind::Error);
    // On a failure the box gives the action's label, the text of code 45 and the path of the log,
    // so that the user knows where to look.
    EXPECT_EQ(
        prompts.Asked()[avant + 1].Text,
        QStringLiteral("Désactivation de la synchronisation : échec.\nDélai dépassé lors du pilotage du "
                       "service.\n\nJournal : ") +
            QDir(FLogs).filePath(QStringLiteral("pgwarden.log")));
    EXPECT_EQ(AppelsDe(QStringLiteral("sym_remove_node")), 1);
    EXPECT_TRUE(
        Appels().contains(QStringLiteral("[sym_remove_node][-engine][eng-dossier][-droptriggers][-silent]")));

    // A stop the user does not confirm runs nothing.
    prompts.Add(TPromptResult::No);
    f->btArreterClick();
    // Only this command is counted, not the whole log, since the panel's own status queries are in
    // it as well.
    EXPECT_EQ(AppelsDe(QStringLiteral("stop_sym")), 0);
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

// After an activation the panel refreshes every 3 seconds until the node has a recorded contact,
// at most 20 times.
TEST_F(SynchronisationPanneau, TheFollowUpRefreshesUntilContactAtMostTwentyTimes) {
    Repondre(QStringLiteral("sym_status"), 0, SynStatut(QStringLiteral("non installé"), false, false));
    Repondre(QStringLiteral("sym_add_node"), 0);
    // Yes and OK serve the first activation only; each later one adds its own pair. A box without
    // an answer would show in Unexpected() at the end.
    TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::OK});
    TFrKvSynchronisation *f = Ouvrir();
    EXPECT_EQ(f->edNoeud()->text(), QStringLiteral("Synchronisation non activée sur ce dossier"));
    EXPECT_EQ(f->edService()->text(), QStringLiteral("VELMOR7-SymmetricDS : non installé (0 moteur(s))"));
    // The defaults of a new configuration are the role server and the site main; the confirmation
    // text below repeats them unchanged.
    EXPECT_EQ(f->edExternalId()->text(), QStringLiteral("main"));
    EXPECT_EQ(f->GroupeChoisi(), QStringLiteral("server"));
    f->edUrlReg()->setText(QStringLiteral("https://sync.exemple.dz/sync/main"));
    f->btActiverClick();
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(
        prompts.Asked()[0].Text,
        QStringLiteral("Activer la synchronisation SymmetricDS sur le dossier « Essai » (base %1) ?\n\n"
                       "• Serveur distant : https://sync.exemple.dz/sync/main\n"
                       "• Rôle / Site     : server / main\n"
                       "• Sécurité        : JRE 21 durci, mode --client, mot de passe aléatoire chiffré "
                       "(symds)\n\nUne autorisation administrateur Windows (UAC) sera demandée.")
            .arg(DbName()));
    EXPECT_EQ(prompts.Asked()[1].Text,
              QStringLiteral("Activation de la synchronisation : Opération réussie."));
    EXPECT_TRUE(f->tmSuivi()->isActive());
    EXPECT_EQ(f->tmSuivi()->interval(), 3000);
    EXPECT_EQ(f->SuiviRestant(), 20);

    // No contact: twenty refreshes, then the follow-up stops by itself.
    OublierAppels();
    int ticks = 0;
    // The timer's handler is called by hand, so twenty refreshes do not take their real minute (20
    // × 3 s). The bound of 30 ends the loop if the follow-up should never stop, and the next check
    // then fails instead of hanging.
    while (f->tmSuivi()->isActive() && ticks < 30) {
        f->tmSuiviTimer();
        ++ticks;
    }
    EXPECT_EQ(ticks, 20);
    // One status query per refresh, so the last tick still reads the state before it stops the
    // timer.
    EXPECT_EQ(AppelsDe(QStringLiteral("sym_status")), 20);

    // The schema comes, the node registers, then its first heartbeat ends the follow-up. The
    // session that opened the dossier without a node identity leaves read-only mode once the node
    // is registered.
    SchemaSym();
    TInfoUserDossier *session = InfoUserDossier();
    // Puts the session in the state left by opening a dossier that has the schema but no identity.
    // The panel has to lift both flags by itself.
    session->SetSymIdentiteAbsente(true);
    session->SetLectureSeule(true);
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::OK);
    f->btActiverClick();
    // A new activation starts again from 20, whatever the earlier follow-up used up.
    ASSERT_TRUE(f->tmSuivi()->isActive());
    // First tick, 19 left: the schema exists but the node does not, so the dossier stays
    // read-only.
    f->tmSuiviTimer();
    EXPECT_TRUE(session->SymIdentiteAbsente());
    EXPECT_TRUE(session->LectureSeule());
    EXPECT_EQ(f->edNoeud()->text(),
              QStringLiteral("Schéma sym présent — enregistrement auprès du VPS en cours…"));
    EXPECT_EQ(f->lbAlerte()->text(),
              QStringLiteral(
                  "Schéma SymmetricDS présent mais identité de nœud absente (enregistrement non abouti). Le "
                  "dossier reste en lecture seule tant que le nœud n'est pas enregistré ou désactivé."));
    NoeudEnregistre();
    // Second tick, 18 left: the identity is found and writing is allowed again at once, without
    // reopening the dossier. The follow-up goes on, as it waits for a contact and not for the
    // registration.
    f->tmSuiviTimer();
    EXPECT_FALSE(session->SymIdentiteAbsente());
    EXPECT_FALSE(session->LectureSeule());
    EXPECT_TRUE(f->tmSuivi()->isActive());
    EXPECT_EQ(f->edNoeud()->text(),
              QStringLiteral("Nœud 001 (external_id=mag1, groupe=store, 2 nœud(s) actif(s))"));
    EXPECT_EQ(f->edDernierContact()->text(), QStringLiteral("Aucun contact enregistré"));
    ExecAdmin(
        QStringLiteral("INSERT INTO sym.sym_node_host VALUES ('001', 'srv', '2026-12-20 10:15:30');"
                       "INSERT INTO sym.sym_incoming_batch VALUES (1, '000', 'ER', 'clé en double', now())"));
    f->tmSuiviTimer();
    // The third tick finds the heartbeat and stops the timer: 20 - 3 = 17 refreshes left unused.
    EXPECT_FALSE(f->tmSuivi()->isActive());
    EXPECT_EQ(f->SuiviRestant(), 17);
    EXPECT_EQ(f->edDernierContact()->text(), QStringLiteral("20/12/2026 10:15:30"));
    EXPECT_EQ(f->edLots()->text(),
              QStringLiteral("Sortants en attente : 0 | Erreurs sortantes : 0 | Erreurs entrantes : 1"));
    // A batch in error takes the alert line even though the contact has just succeeded: a node
    // that communicates can still have rows that do not go through.
    EXPECT_EQ(f->lbAlerte()->text(), QStringLiteral("Dernière erreur de synchronisation : clé en double"));
    EXPECT_TRUE(f->mmDiagnostic()->toPlainText().endsWith(
        QStringLiteral("\n\nDernière erreur SQL/SymmetricDS :\n  clé en double")));

    // Closing stops a follow-up still running.
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::OK);
    f->btActiverClick();
    ASSERT_TRUE(f->tmSuivi()->isActive());
    TCloseAction action = caFree;
    // The panel is closed through its cancel handler, as the user would do it. The timer must stop
    // there, or it would go on launching the tool for a panel that is being closed.
    f->BoutonCancel(action);
    EXPECT_FALSE(f->tmSuivi()->isActive());
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

// Each operation button asks what it must, runs its own command, tells its result under its own
// label and reads the state again.
TEST_F(SynchronisationPanneau, EachActionRunsItsCommandUnderItsLabel) {
    // Only the status gets an answer here. The five commands have none prepared, and the tool then
    // reports success, as the expected results show. The engine of the dossier is needed for the
    // trigger command, which takes its name.
    Repondre(QStringLiteral("sym_status"), 0,
             SynStatut(QStringLiteral("arrêté"), true, false,
                       {SynMoteur(QStringLiteral("eng-dossier"), DbName())}));
    TScriptedPrompts prompts;
    TFrKvSynchronisation *f = Ouvrir();
    // The handlers are called through member pointers, whatever the buttons' state; the stop is
    // thus tested although the service is reported stopped. A null question means that the action
    // runs without a confirmation.
    const struct {
        void (TFrKvSynchronisation::*clic)();
        const char *question; // nullptr: none
        QString appel;
        const char *libelle;
    } cas[] = {
        {&TFrKvSynchronisation::btDemarrerClick, nullptr, QStringLiteral("[start_sym][-silent]"),
         "Démarrage de SymmetricDS"},
        {&TFrKvSynchronisation::btArreterClick, "Arrêter le service VELMOR7-SymmetricDS sur ce serveur ?",
         QStringLiteral("[stop_sym][-silent]"), "Arrêt de SymmetricDS"},
        {&TFrKvSynchronisation::btDurcirClick,
         "Appliquer le durcissement JRE 21 / SymmetricDS (service VELMOR7-SymmetricDS, mode --client sans "
         "port "
         "entrant, suppression JMX, TLS strict et ACL NTFS) ?",
         QStringLiteral("[sym_harden][-silent]"), "Durcissement de SymmetricDS"},
        {&TFrKvSynchronisation::btSyncTriggersClick, nullptr,
         QStringLiteral("[sym_sync_triggers][-engine][eng-dossier][-silent]"),
         "Resynchronisation des triggers"},
        {&TFrKvSynchronisation::btRotationMdpClick,
         "Générer un nouveau mot de passe aléatoire pour le rôle symds et mettre à jour tous les moteurs "
         "SymmetricDS ?\nLe service sera brièvement redémarré.",
         QStringLiteral("[sym_rotate_password][-silent]"), "Renouvellement du mot de passe symds"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.libelle);
        OublierAppels();
        const int avant = int(prompts.Asked().size());
        // The confirmation must be answered before the result box, so Yes goes in first, and only
        // for the actions that ask.
        if (c.question)
            prompts.Add(TPromptResult::Yes);
        prompts.Add(TPromptResult::OK);
        (f->*c.clic)();
        QStringList attendues;
        if (c.question)
            attendues << QString::fromUtf8(c.question);
        attendues << QString::fromUtf8(c.libelle) + QStringLiteral(" : Opération réussie.");
        QStringList posees;
        for (int i = avant; i < prompts.Asked().size(); ++i)
            posees << prompts.Asked()[i].Text;
        // Comparing the whole list checks the order of the boxes and that there are no others.
        EXPECT_EQ(posees, attendues);
        EXPECT_EQ(Appels(), (QStringList{c.appel, QStringLiteral("[sym_status][-json][-silent]")}))
            << "the command, then the refresh";
    }
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

// A declined elevation is told as it is; a failed activation starts no follow-up.
TEST_F(SynchronisationPanneau, ActivationChecksAndDeclinedElevation) {
    Repondre(QStringLiteral("sym_status"), 0, SynStatut(QStringLiteral("non installé"), false, false));
    const QString lanceur = QDir(FBin).filePath(QStringLiteral("lanceur"));
    SynCopierExecutable(SynSource() + QStringLiteral("/tests/admin/outils/lanceur-factice"), lanceur);
    SynEcrire(QDir(FBin).filePath(QStringLiteral("refus")), "1");
    TSynLanceur reglage(lanceur);
    // One answer for the one box expected: the address is refused before any confirmation.
    TScriptedPrompts prompts({TPromptResult::OK});
    TFrKvSynchronisation *f = Ouvrir();
    f->edUrlReg()->setText(QStringLiteral("https://abc"));
    f->btActiverClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    EXPECT_TRUE(prompts.Asked()[0].Text.startsWith(
        QStringLiteral("L'URL d'enregistrement doit commencer par https://")));

    f->edUrlReg()->setText(QStringLiteral("https://sync.exemple.dz/sync/main"));
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::OK);
    f->btActiverClick();
    ASSERT_EQ(prompts.Asked().size(), 3);
    // The user's own refusal is told as information, not as an error, and without the log path.
    // The three boxes are the earlier warning, the confirmation and this one.
    EXPECT_EQ(prompts.Asked()[2].Kind, TPromptKind::Information);
    EXPECT_EQ(prompts.Asked()[2].Text, QStringLiteral("Élévation administrateur annulée par l'utilisateur."));
    EXPECT_FALSE(f->tmSuivi()->isActive());

    // The command line went to the tool's log; without it nor a log of the service, nothing opens.
    ASSERT_TRUE(QFile::remove(QDir(FLogs).filePath(QStringLiteral("pgwarden.log"))));
    prompts.Add(TPromptResult::OK);
    // The button's handler is called whatever its state: with nothing to open it has to say so
    // rather than fail.
    f->btOuvrirJournalClick();
    EXPECT_EQ(prompts.Asked().last().Text,
              QStringLiteral("Aucun journal SymmetricDS trouvé pour le moment."));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(SynchronisationPanneau, ANodeFileFillsTheConfiguration) {
    Repondre(QStringLiteral("sym_status"), 0, SynStatut(QStringLiteral("non installé"), false, false));
    const QString fichier = FDossier.filePath(QStringLiteral("mag1.properties"));
    TScriptedPrompts prompts;
    TFrKvSynchronisation *f = Ouvrir();
    // No address has been entered yet; the import below fills the field, and the button follows.
    EXPECT_FALSE(f->btTesterServeur()->isEnabled());
    // store and CLIENT are found in the list without regard to case, at 1 and 2, and shown with
    // their descriptions. depot is not in the list: it is kept as free text and -1 only means that
    // the index is not checked.
    const struct {
        const char *groupe;
        int index;
        const char *texte;
    } cas[] = {{"store", 1, "store — Magasin / Point de vente"},
               {"CLIENT", 2, "client — Poste distant"},
               {"depot", -1, "depot"}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.groupe);
        SynEcrire(fichier, QByteArray("registration.url=https://sync.exemple.dz/sync/main\ngroup.id=") +
                               c.groupe + "\nexternal.id=mag1\nengine.name=gestion-mag1\n");
        // The first OK and the text answer the choice of the file, the second OK the box with the
        // result. The order of the three has to stay.
        prompts.Add(TPromptResult::OK);
        prompts.AddText(fichier);
        prompts.Add(TPromptResult::OK);
        f->btImporterPropsClick();
        EXPECT_EQ(prompts.Asked().last().Text,
                  QStringLiteral(
                      "Paramètres importés depuis mag1.properties.\nLa base locale, le port PostgreSQL et "
                      "le mot de passe aléatoire chiffré de symds seront configurés automatiquement."));
        EXPECT_EQ(f->edUrlReg()->text(), QStringLiteral("https://sync.exemple.dz/sync/main"));
        EXPECT_EQ(f->edExternalId()->text(), QStringLiteral("mag1"));
        EXPECT_EQ(f->edEngineName()->text(), QStringLiteral("gestion-mag1"));
        if (c.index >= 0) {
            EXPECT_EQ(f->cbGroupe()->currentIndex(), c.index);
        }
        EXPECT_EQ(f->cbGroupe()->currentText(), QString::fromUtf8(c.texte));
        // The role sent to the tool is the part before the first blank: "store — Magasin / Point
        // de vente" gives store, and depot, without a description, is taken whole.
        EXPECT_EQ(f->GroupeChoisi(), QString::fromUtf8(c.texte).section(QLatin1Char(' '), 0, 0));
        EXPECT_TRUE(f->btTesterServeur()->isEnabled());
    }
    // An engine name alone is not a node file. The name is another one than before, so a form
    // filled in before the check would show seul.
    SynEcrire(fichier, "engine.name=seul\n");
    prompts.Add(TPromptResult::OK);
    prompts.AddText(fichier);
    prompts.Add(TPromptResult::OK);
    f->btImporterPropsClick();
    EXPECT_EQ(prompts.Asked().last().Kind, TPromptKind::Error);
    EXPECT_EQ(f->edEngineName()->text(), QStringLiteral("gestion-mag1")) << "a refused file changes nothing";

    // The server test over a fake network: the answer in an information or a warning box.
    TSynTransport reseau;
    TSynTransportInstalle installe(&reseau);
    reseau.Reponse = {true, 404, QStringLiteral("Not Found"), QString()};
    prompts.Add(TPromptResult::OK);
    // The address tested is the one the last accepted import left in the field. A 404 is an
    // answer, hence an information box.
    f->btTesterServeurClick();
    EXPECT_EQ(prompts.Asked().last().Kind, TPromptKind::Information);
    reseau.Reponse = {false, 0, QString(), QStringLiteral("Connection refused")};
    prompts.Add(TPromptResult::OK);
    f->btTesterServeurClick();
    // A server that cannot be reached is a warning and not an error: the configuration entered
    // stays as it is and can be tested again.
    EXPECT_EQ(prompts.Asked().last().Kind, TPromptKind::Warning);
    EXPECT_EQ(prompts.Asked().last().Text, QStringLiteral("Connexion HTTPS impossible : Connection refused"));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}
