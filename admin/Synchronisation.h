#pragma once
// Replication control of the open dossier. The replication service and its engines are driven by
// the management tool "pgwarden" of the program's tools folder (OutilGestion); this unit runs it,
// reads its answers, reads the dossier's replication state from public.sym_etat_dossier(),
// imports a node's ".properties" file, checks what the user entered and tests the registration
// server. Nothing is raised to the caller: every failure ends in a result record or in a false
// answer with a French message (the data layer may still raise before a query starts).
//
// The tool's interface, as this program speaks it (each argument travels as its own entry of an
// argument list; the quoted command line is only what the tool's log records):
//
//   sym_status -json -silent                    plain run, output captured (status below)
//   sym_add_node -engine E -db DB -host 127.0.0.1 -port P -group G -external X -regurl URL -silent
//   sym_remove_node -engine E [-droptriggers] -silent
//   start_sym -silent          stop_sym -silent          sym_harden -silent
//   sym_sync_triggers -engine E -silent          sym_rotate_password -silent
//
// Every command but the status runs "elevated": through the launcher named by the installation
// setting "LanceurAdministrateur" (registry key SOFTWARE\VL7) with the tool and its arguments
// after it, or, without one, as the user. The launcher's exit code "CodeRefusLanceur" (126 by
// default) means the user declined the elevation.
//
// Exit codes: 0 success, 10 bad command line, 11 administrator rights required, 20 PostgreSQL
// programs not found, 41 the service cannot start, 42 cannot stop, 44 not installed, 45 time-out
// while driving the service, 50 PostgreSQL unreachable, 51 password not applied, 60 configuration
// error, 80 an outside tool failed; any other is reported with its number.
//
// The status is one JSON object, possibly after a banner: delivered, service, state, owned,
// account, virtualAccountOk, javaCommand, javaOk, clientMode, jmxDisabled, disableAttach,
// tlsStrict, hardened, symDir, logFile, and "engines", an array of objects with engine, file,
// dbHost, dbPort, dbName, dbUser, groupId, externalId, registrationUrl, encryptedPassword,
// securityDefiner. A missing key reads as false, '' or 0.
//
// The tool writes its log to "pgwarden.log" of the program's log folder.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

class QUrl;

// The outcome of one run of the tool.
struct TResultatPgWarden {
    bool Ok = false;        // exit code 0
    int32_t ExitCode = 0;   // -1: tool missing; the system's error code when it could not start
    bool AnnuleUAC = false; // the user declined the administrator elevation
    QString Message;
    QString LogPath; // "pgwarden.log" of the log folder
};

// One replication engine configured on this machine.
struct TSymMoteurLocal {
    QString EngineName;
    QString FileName;
    QString DbHost;
    int32_t DbPort = 0;
    QString DbName;
    QString DbUser;
    QString GroupId;
    QString ExternalId;
    QString RegistrationUrl;
    bool EncryptedPassword = false;
    bool SecurityDefiner = false;
};

// The state of the local replication service as the tool reports it.
struct TSymStatutLocal {
    bool Disponible = false; // the tool answered
    QString Service;
    QString EtatService;        // "non installé", "démarré", "arrêté"…
    bool AppartientVL7 = false; // the installed service belongs to this installation
    QString CompteWindows;
    bool CompteVirtuelOk = false;
    QString JavaCommand;
    bool JavaOk = false;
    bool ModeClient = false;
    bool JmxDesactive = false;
    bool DisableAttach = false;
    bool TlsStrict = false;
    bool Durci = false;
    QString SymDir;
    QString LogFile;
    QList<TSymMoteurLocal> Moteurs;
    QString Erreur; // '' when the query succeeded
};

// The replication state of the open dossier database.
struct TSymEtatBase {
    bool SymPresent = false;
    QString NodeId;
    QString ExternalId;
    QString NodeGroupId;
    QString SyncUrl;
    bool SyncEnabled = false;
    bool HasHeartbeat = false;
    double HeartbeatTime = 0; // TDateTime, local time
    int32_t NbNoeudsActifs = 0;
    int32_t LotsSortantsAttente = 0;
    int32_t LotsSortantsErreur = 0;
    int32_t LotsEntrantsErreur = 0;
    QString DernierMessageErreur;
    QString Erreur;
};

// The keys read from a node's ".properties" file.
struct TSymConfigImport {
    QString EngineName;
    QString GroupId;
    QString ExternalId;
    QString RegistrationUrl;
    QString DbName;
};

// How long the runs may take, in milliseconds; tests shorten them.
struct TDelaisPgWarden {
    int Capture = 30000; // a plain run, reading its output included
    int Admin = 300000;  // an elevated run
    int ConnexionHttps = 8000;
    int ReponseHttps = 10000;
};
TDelaisPgWarden &DelaisPgWarden();

// The exit code reported for an elevated run still going when its time is up (the system's
// "still active" code), and for a declined elevation.
constexpr int32_t CodePgWardenToujoursActif = 259;
constexpr int32_t CodeElevationAnnulee = 1223;

// The message of an exit code.
QString MessagePgWarden(int32_t ACode);
// An argument as the log writes it: '' becomes "", one with a blank, a tab or a double quote is
// put between double quotes with inner double quotes written \", any other stays as it is.
QString QuoterArgumentPgWarden(const QString &AArgument);
// The command line the log records: the quoted tool, a blank and the quoted arguments.
QString LigneCommandePgWarden(const QString &ATool, const QStringList &AArguments);

// Runs the tool as the user with its output captured (decoded as UTF-8 and trimmed); false when
// the tool is missing or cannot start (AExitCode -1).
bool ExecuterPgWardenCapture(const QStringList &AArguments, QString &ASortie, int32_t &AExitCode);
// Runs the tool elevated and waits for it.
TResultatPgWarden ExecuterPgWardenAdmin(const QStringList &AArguments);

TSymStatutLocal LireStatutLocal();
TSymEtatBase LireEtatBase();

bool ImporterProperties(const QString &AFichier, TSymConfigImport &AConfig, QString &AMessage);
bool ValiderConfiguration(const QString &AUrl, const QString &AGroupe, const QString &AExternalId,
                          QString &AMessage);
bool TesterServeurDistant(const QString &AUrl, QString &AMessage);

// The engine of the database (name trimmed, case ignored); false for an empty name or none.
bool TrouverMoteurDossier(const TSymStatutLocal &AStatut, const QString &ANomBase, TSymMoteurLocal &AMoteur);

// Where the open dossier's database lives.
struct TInfoBaseDossier {
    QString Host; // "127.0.0.1" when the path names none
    int32_t Port = 5432;
    QString Base;
    bool Local = false; // the server is this machine
};
TInfoBaseDossier InfoBaseDossier();

// Keeps letters A-Z a-z, digits, '_' and '-', turns blanks and points into '-', drops the rest,
// then trims '-' and '_' from both ends.
QString NettoyerNomMoteur(const QString &ANom);

TResultatPgWarden ActiverNoeud(const QString &AUrl, const QString &AGroupe, const QString &AExternalId,
                               const QString &AEngine);
TResultatPgWarden DesactiverNoeud(const QString &AEngine, bool ADropTriggers);
TResultatPgWarden DemarrerService();
TResultatPgWarden ArreterService();
TResultatPgWarden DurcirService();
TResultatPgWarden SyncTriggers(const QString &AEngine);
TResultatPgWarden RenouvelerMotDePasse();

// The answer of one HEAD request: Recue with the status, or the failure's message.
struct TReponseHead {
    bool Recue = false;
    int Statut = 0;
    QString Raison;
    QString Erreur;
};
// How the registration server is reached; the program's own sends a HEAD request over HTTPS
// with the given time-outs (connection, then answer), certificates checked. Tests install a
// fake.
class ITransportHttps {
public:
    virtual ~ITransportHttps() = default;
    virtual TReponseHead Head(const QUrl &AUrl, int AConnexionMs, int AReponseMs) = 0;
};
// Installs a transport (null: the program's own); answers the one it replaces.
ITransportHttps *InstallerTransportHttps(ITransportHttps *ATransport);
