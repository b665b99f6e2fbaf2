#pragma once
// The session of the running program (TInfoUserDossier, reached through InfoUserDossier()): who
// is logged in, which dossier is open with its dates, the current exercise and the server-side
// context of the dossier connection, the connection to the parameter database with its dossiers
// and login accounts, the installation folders, the user's registry settings, the backup
// settings of "backup.ini" and the error-log file of the run.
//
// The session sits in the data layer; what it needs of the shell (the error log, the user's
// answers to a question, the folder dialog) comes through the hooks below, which the shell
// installs when it starts. Without them errors are not logged, questions are answered No and no
// folder is chosen.

#include "data/KvExercice.h"
#include "data/KvPathDatabase.h"
#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class IKvGroupRights;
class QObject;
class TKvPgDataBase;

// Which work sessions the user deals with.
enum TTypeCessionUser : uint8_t { TUC_ALL, TUC_USERCESS, TUC_ENCOURS };

// The logged-in user as read from the dossier's UTILISATEURS and USERGROUPS at login.
struct TinfoUser {
    TGUID FIdGroupe;
    TGUID FArtDepot;
    QString Fgroupe;
    QString FNom;
    QString Fusername;
    bool FNotModifDate = false;
    bool FAutoriStockNeg = false;
    bool FMasquerAchat = false;
    TDateTime FPeriodeDeb = 0;
    TDateTime FPeriodeFin = 0;
    TDateTime FNow = 0;
    int32_t FNBJours = 0;
    bool FMagFix = false;
    bool FArtDepotFix = false;
    TGUID FCatClient;
    QString FPlatform;
    TTypeCessionUser FTypeCessionUser = TUC_ALL;
    bool FSuiviGps = false;
    bool FControleurCession = false;
    bool FAdministrateur = false;
    TDateTime FHeureDebTravail = 0;
    TDateTime FHeureFinTravail = 0;
    TGUID FCommercial;
    double FObjectif = 0;
};

using TKvArrayInteger = std::vector<int32_t>;

// Set by the shell when the dossier must be opened or the ribbon rebuilt.
extern bool RechargementDemande;

class TInfoUserDossier {
public:
    // Works out the folders from the program's folder, reads the user's registry settings and
    // names the error log of this run. Registry and folder errors propagate.
    TInfoUserDossier();
    explicit TInfoUserDossier(const QString &AProgramFolder);
    ~TInfoUserDossier();
    TInfoUserDossier(const TInfoUserDossier &) = delete;
    TInfoUserDossier &operator=(const TInfoUserDossier &) = delete;

    // ---- connections and paths
    TKvPgDataBase *IBParam() const { return FIBParam.get(); }
    // The dossier connection (the connection accessor's); nullptr while none is installed.
    static TKvPgDataBase *IbFacturation();
    static TPathDatabase GetPathDatabase(const QString &aUrlConnection) {
        return ::GetPathDatabase(aUrlConnection);
    }
    // Points a connection at a path as the session's user (the path's own user when it names
    // one), read-only while the session is; opens it with doconnect. Nothing for a null one.
    void Connect(TKvPgDataBase *aDB, const QString &aUrlConnection, bool doconnect);
    // The same as the PostgreSQL superuser "postgres" with the SuperUserPassword setting; never
    // read-only.
    void ConnectRoot(TKvPgDataBase *aDB, const QString &aUrlConnection, bool doconnect);
    static void AppliquerCheminBase(TKvPgDataBase *aDB, const TPathDatabase &path, bool doconnect,
                                    bool readonly) {
        ::AppliquerCheminBase(aDB, path, doconnect, readonly);
    }
    // Tries a connection as the superuser; false with the server's message (never a password).
    bool TestConnect(const QString &dbPath, QString &ErrorStr);
    // Stops the program: AbortVelmor is set and a running event loop is left.
    void ArretVelmor();

    // ---- properties
    const QString &ParamDbPath() const { return FParamDbPath; }
    void SetParamDbPath(const QString &Value);
    const QString &Configpath() const { return FConfigpath; }
    void SetConfigpath(const QString &v) { FConfigpath = v; }
    const QString &BinPath() const { return FbinPath; }
    void SetBinPath(const QString &v) { FbinPath = v; }
    const QString &SymmetricPath() const { return FSymmetricPath; }
    void SetSymmetricPath(const QString &v) { FSymmetricPath = v; }
    const QString &LogPath() const { return FLogPath; }
    void SetLogPath(const QString &v) { FLogPath = v; }
    const QString &UpdateVersionPath() const { return FUpdateVersionPath; }
    void SetUpdateVersionPath(const QString &v) { FUpdateVersionPath = v; }
    const QString &ScriptPath() const { return FScriptPath; }
    void SetScriptPath(const QString &v) { FScriptPath = v; }
    const QString &ComputerName() const { return FComputerName; }
    const QString &NomDossier() const { return FNomDossier; }
    void SetNomDossier(const QString &v) { FNomDossier = v; }
    const QString &DossierDbPath() const { return FDossierDbPath; }
    void SetDossierDbPath(const QString &v) { FDossierDbPath = v; }
    TDateTime DateDebDos() const { return FdateDebDos; }
    void SetDateDebDos(TDateTime v) { FdateDebDos = v; }
    TDateTime DateFinDos() const { return FdateFinDos; }
    void SetDateFinDos(TDateTime v) { FdateFinDos = v; }
    const QString &Observation() const { return Fobservation; }
    void SetObservation(const QString &v) { Fobservation = v; }
    const QString &Localite() const { return FLocalite; }
    void SetLocalite(const QString &v) { FLocalite = v; }
    const QString &Username() const { return Fusername; }
    void SetUsername(const QString &v) { Fusername = v; }
    const QString &Motpasse() const { return Fmotpasse; }
    void SetMotpasse(const QString &v) { Fmotpasse = v; }
    const TinfoUser &InfoUser() const { return FinfoUser; }
    TinfoUser &InfoUser() { return FinfoUser; }
    void SetInfoUser(const TinfoUser &v) { FinfoUser = v; }
    int32_t IdDossier() const { return FIdDossier; }
    void SetIdDossier(int32_t v) { FIdDossier = v; }
    bool SuperADmin() const { return FSuperADmin; }
    void SetSuperADmin(bool v) { FSuperADmin = v; }
    // The rights of the user's group while they are loaded, else nullptr.
    std::shared_ptr<const IKvGroupRights> AccessManager() const;
    const QString &TraceError() const { return FTraceError; }
    void SetTraceError(const QString &v) { FTraceError = v; }
    const QString &ErrorLogFileName() const { return FErrorLogFileName; }
    TTypeCessionUser TypeCessionUser() const { return FinfoUser.FTypeCessionUser; }
    const QString &noeud() const { return FNoeud; }
    const TGUID &Mag() const { return FMag; }
    void SetMag(const TGUID &v) { FMag = v; }
    const TGUID &ArtDepot() const { return FinfoUser.FArtDepot; }
    const TGUID &IDUser() const { return FIdUser; }
    void SetIDUser(const TGUID &v) { FIdUser = v; }
    const TGUID &CatClient() const { return FinfoUser.FCatClient; }
    bool AbortVelmor() const { return FAbortVelmor; }
    bool IsPosteServeur() const { return FIsPosteServeur; }
    void SetIsPosteServeur(bool v) { FIsPosteServeur = v; }
    bool SymIdentiteAbsente() const { return FSymIdentiteAbsente; }
    void SetSymIdentiteAbsente(bool v) { FSymIdentiteAbsente = v; }
    // Read-only mode; the dossier opening switches it with the connection's settings.
    bool LectureSeule() const { return FLectureSeule; }
    void SetLectureSeule(bool v) { FLectureSeule = v; }
    const TGUID &MainChoixIdCession() const { return FMainChoixIdCession; }
    void SetMainChoixIdCession(const TGUID &v) { FMainChoixIdCession = v; }
    QString Nomperiode() const { return FExerciceDatePeriode.FNomPeriodeExercice; }
    // The administrator password as the parameter database keeps it: its SCRAM verifier.
    const QString &RootPassWord() const { return FRootPassWord; }
    void SetRootPassWord(const QString &v) { FRootPassWord = v; }
    double maxBlobSize() const { return FmaxBlobSize; }

    // ---- exercise and server-side context
    const TExerciceDatePeriode &ExerciceDatePeriode() const { return FExerciceDatePeriode; }
    TExerciceDatePeriode &ExerciceDatePeriode() { return FExerciceDatePeriode; }
    // The current exercise; read from the server context while the record is not loaded.
    TGUID CodePeriode();
    // Loads the exercise and opens the user's work session in it; when that fails the previous
    // exercise comes back (record and server context) and the error propagates.
    void SetCodePeriode(const TGUID &Value);
    const TGUID &IDCession() const { return FIDCession; }
    void SetIDCession(const TGUID &Value);
    // One server setting "velmor.<name in lower case>" of the dossier connection, for the
    // PostgreSQL session; numbers and dates are written the same whatever the regional formats.
    void SetContext(const QString &Name, const QVariant &Value);
    // The setting as a string, or a null variant when unset or empty.
    QVariant getContext(const QString &Name);
    TGUID GetIDCessionFromServer();
    // Opens (or finds) the user's work session of the current exercise.
    void OuvrirSessionControle();
    // The text a value takes in the server context.
    static QString TexteContexte(const QVariant &Value);
    // Makes the dossier connection again after its link was lost, with the same login, and
    // writes the server context again (exercise, work session, counters), which went with the
    // lost server session. Raises when the server still cannot be reached.
    void ReconnecterDossier();
    // Forgets the server context written so far (the dossier is closed).
    void OublierContexte() { FContexte.clear(); }

    // ---- parameter database
    void ParamConnect();
    int32_t VersionParam();
    bool TrParam() const;
    void SetTrParam(bool Value);
    void loadParamRootPassWord();
    // Whether the password is the parameter database's administrator password (RootPassWord,
    // a verifier; an older clear one is compared exactly and then replaced by its verifier).
    bool VerifierRootPassWord(const QString &APassword);
    void InstallParamSchema();
    // Reads the "--VERSION=" line of a schema script and removes its header up to the
    // "--DEBUT MODIFICATION" line; -1 without version line.
    static int32_t locateVersionScript(QStringList &Ascript);
    // The dossiers where the name (any case) is registered with that password: the accounts'
    // verifiers are read by the name alone and the password is checked on this side (an older
    // clear password exactly, then replaced by its verifier).
    int32_t LocateUserFiles(const QString &AuserName, const QString &ApassWord,
                            TKvArrayInteger &AcodeDossier);
    bool LoadDossierFromDataBase(int32_t Acode);
    int32_t SaveDossierToDataBase(int32_t Acode);
    bool CheckNomDossier(const QString &Anom, int32_t &IdDossier);
    int32_t SaveParamUserToDataBase(QString AuserName, QString ApassWord);
    void DeleteParamUserFromDataBase(const QString &AuserName);
    bool isZeroDossier();

    // ---- folders, registry values and backup settings
    void InitialiserRepertoires();
    void InitialiserRepertoires(const QString &AProgramFolder);
    QString DefaultUserName() const;
    void SetDefaultUserName(const QString &Value);
    bool CheckVelmorUpdateVersion() const { return FCheckVelmorUpdateVersion; }
    void SetCheckVelmorUpdateVersion(bool Value);
    bool LoadCheckVelmorUpdateVersion();
    bool ToggleCheckVelmorUpdateVersion();
    void UpdateRegisters();
    void SetCurPath(const QString &pth, const QString &dbPPath);
    void SetParamBackupToRegistry(const QString &AdbFileName, const QString &ABackupPath,
                                  TDateTime AIntervalle, int32_t AKeepDays);
    void GetParamBackupFromRegistry(const QString &AdbFileName, QString &ABackupPath, TDateTime &AIntervalle,
                                    int32_t &AKeepDays);
    QString PathBackup();
    void JournaliserErreur(const std::exception *E, const QString &context);
    void AddLogError(QObject *Sender, const std::exception &e);
    bool FileExistRename(const QString &AfileName, bool Aprompt);
    bool ChoisirRepertoire(QObject *AOwner, QString &APath);

    // The registry key of the session's values and the name of the backup settings file.
    static const QString CleRegistre;
    static const QString FichierBackup;

private:
    void InitialiserValeursDefaut();
    void LireNomOrdinateur();
    QString SectionBackup(const QString &AdbFileName) const;

    int32_t FIdDossier = 0;
    QString FParamDbPath;
    QHash<QString, QVariant> FContexte; // the settings written on the dossier connection
    QString FConfigpath;
    QString FComputerName;
    QString FbinPath;
    QString FUpdateVersionPath;
    QString FLogPath;
    QString FSymmetricPath;
    QString FScriptPath;
    QString FNomDossier;
    QString FDossierDbPath;
    QString FErrorLogFileName;
    QString Fobservation;
    QString FLocalite;
    TDateTime FdateDebDos = 0;
    TDateTime FdateFinDos = 0;
    QString Fusername;
    QString Fmotpasse;
    TinfoUser FinfoUser;
    TExerciceDatePeriode FExerciceDatePeriode;
    bool FCheckVelmorUpdateVersion = false;
    bool FSuperADmin = false;
    QString FRootPassWord;
    QString FTraceError;
    int32_t FVersionFactDb = 0;
    int32_t FVersionParamDb = 0;
    bool FAbortVelmor = false;
    bool FIsPosteServeur = false;
    int32_t FIsSymPresent = -1;
    bool FSymIdentiteAbsente = false;
    bool FLectureSeule = false;
    TGUID FMainChoixIdCession;
    TGUID FIDCession;
    TGUID FMag;
    QString FNoeud;
    TGUID FIdUser;
    std::unique_ptr<TKvPgDataBase> FIBParam;
    double FmaxBlobSize = 0;
};

// The session, created on the first call.
TInfoUserDossier *InfoUserDossier();
// The session when it has been created, else nullptr (never creates it).
TInfoUserDossier *InfoUserDossierExistant();
// Frees the session (at shutdown; the next InfoUserDossier() makes a new one).
void LibererInfoUserDossier();

// The password of the PostgreSQL superuser for administration connections. It has no built-in
// value: it is read once per run from the file "superuser.pw" of the user's private settings
// folder, which must be readable by its owner only (a file that others may read is ignored). '' when
// there is none: the client library then takes the password from its own password file. The value
// is never logged, shown, put on a command line or in a child process's environment; tools run
// as child processes receive it through a password file of their own.
QString SuperUserPassword();
// The file that holds it, and, for tests, forgetting the value read.
QString SuperUserPasswordFile();
void OublierSuperUserPassword();

// The installation's default password of the ADMIN user of a new dossier, used when neither the
// user's nor the administrator's password is known. No built-in value: the file "admin.pw" beside
// the superuser's, under the same rule (readable by its owner only); '' when there is none.
QString AdminPasswordParDefaut();
QString AdminPasswordFile();

// The first line of a settings file that only its owner may read, like the client library's own
// password file; '' when the file is missing or others may read it. The one reader of the
// installation's secrets.
QString LireSecretPrive(const QString &AName);
