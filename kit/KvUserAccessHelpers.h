#pragma once
// The physical administration of dossier databases, on top of the session: running SQL scripts
// with a progress window, updating a schema from the scripts built into the program, backing up,
// restoring, dropping and creating databases with the PostgreSQL client programs, and the steps
// that make a new dossier (server, names, copy of the data, login roles, registration).
//
// Failures raise, with the French message the caller shows, unless an operation says it shows
// its own. Tools are run with an argument list (never through a shell), and a password reaches
// them only through a private password file named in the child's environment.

#include "data/KvPathDatabase.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class TInfoUserDossier;
class ISuiviScript;

// A progress window for a script run: it receives the runner's reports and says whether the user
// asked to stop. The kit's progress window is the one the program uses; tests give their own.
class ISuiviScriptFenetre {
public:
    virtual ~ISuiviScriptFenetre() = default;
    virtual ISuiviScript &Suivi() = 0;
    virtual bool Annule() const = 0;
};
using TFabriqueSuiviScript = std::function<std::unique_ptr<ISuiviScriptFenetre>(int ATotal)>;

class TInfoUserDossierUIHelper {
public:
    explicit TInfoUserDossierUIHelper(TInfoUserDossier &ASession) : FSession(ASession) {}

    // ---- scripts
    // True when the script ran without error and was not cancelled; false at once, silently, for
    // no lines or a blank text. Errors are shown together at the end; a cancel shows nothing; the
    // success is told unless AAnnoncerSucces is false (a step of a longer job that tells its end).
    bool RunSqlScript(const QString &APath, const QStringList &ALines, bool AAnnoncerSucces = true);
    void RunSqlScriptFile(const QString &APath, const QString &AFileName);
    // The update part of the dossier schema built into the program, on a dossier database.
    bool UpdateDossierSchema(const QString &APath, bool AAsk, bool ACompare);
    // The update part of the parameter database's schema.
    void UpdateParamSchema(bool ACompare);
    // Loads the dossier's row, updates its schema (asking first), then the parameter database.
    void UpdateDossier(int32_t AIdDossier);
    // Removes the replication triggers of a database; their errors are ignored.
    void DropSymTriggers(const QString &APath);

    // ---- PostgreSQL tools
    // Runs "pg_dump" or "pg_restore" hidden against the path's server and waits for it while the
    // application's events go on; the tool's output goes to "<tool>.log" of the Logs folder.
    void RunPgTool(const QString &ATool, const QStringList &AArguments, const TPathDatabase &APath);
    QString BackupDatabase(const QString &APath, const QString &AFolder);
    void RestoreDatabase(const QString &AFile, const QString &APath);
    void DropDatabase(const QString &APath);
    // Creates the database when missing and runs the dossier schema on it; false when it could
    // not (the reason has been shown). A success is not told: every caller goes on with steps of
    // its own that may still fail, and tells the end itself.
    bool CreateDossierDatabase(const QString &APath);

    // ---- dossier entries and the administrator's password, through the administration windows
    // (defined with those windows in admin/, their only callers).
    // The connection record on a new entry; true when a dossier was registered or the commercial
    // wizard made one. The session's operations' errors propagate.
    bool AddDossier();
    // The connection record on the dossier of that id (0: the open one); true when confirmed.
    bool EdiTDossier(int32_t code);
    // The dossier the commercial wizard registered during the last AddDossier, 0 when none.
    int32_t DernierDossierAssistant() const { return FIdAssistant; }
    // The dialog of the ADMIN password; true when a new one was saved.
    bool ChangeRootPassword();

    // ---- testing seams
    // The time that names a backup file (now when unset).
    void SetHorloge(std::function<QDateTime()> AHorloge) { FHorloge = std::move(AHorloge); }
    // The progress window of script runs (the kit's progress window when unset).
    void SetFabriqueSuivi(TFabriqueSuiviScript AFabrique) { FFabriqueSuivi = std::move(AFabrique); }

private:
    TInfoUserDossier &FSession;
    std::function<QDateTime()> FHorloge;
    TFabriqueSuiviScript FFabriqueSuivi;
    int32_t FIdAssistant = 0;
};

// The arguments given to a PostgreSQL tool before its own: never asks for a password, then host,
// port and user (the path's user when it names one, else "postgres").
QStringList ArgumentsOutilPg(const TPathDatabase &APath);
// Where a tool is taken from: the program folder, else the client of the server's major version
// (when known, > 0), else the PATH; '' when none has it.
QString LocaliserOutilPg(const QString &ATool, const QString &ABinPath, int AVersionMajeure);

// Leaves out of an update the first line holding "/* END UPDATE */" and every line after it.
void CouperFinMiseAJour(QStringList &ALines);

// The kit's progress window for script runs, owned by the main window.
std::unique_ptr<ISuiviScriptFenetre> CreerSuiviScriptFenetre(int ATotal);

// ---- new dossiers
// The password of a new dossier's ADMIN: the user's, else the administrator's (its verifier, as
// the parameter database keeps it, which a role and a login row take as they stand), else the
// installation's default; raises when none is known (there is no built-in one). Given to roles
// and login rows only, never to a connection.
QString MotDePasseAdmin(TInfoUserDossier &ASession);
// The server where a new dossier's database goes: the current dossier's, else the parameter
// database's, else this computer on port 5432.
TPathDatabase ServeurNouveauDossier(TInfoUserDossier &ASession);
// Raises when the name or the base is blank, when the base's name could not stand as such in a
// database path (a character that separates its parts, a blank or a control character, or more
// than the server's 63 bytes, which it would cut), or when either is already used.
void VerifierNouveauDossier(TInfoUserDossier &ASession, const QString &ANom, const QString &ABase);
// The path of the database ABase (a name VerifierNouveauDossier accepted) on the server of
// AServeur, without user or password.
QString CheminBaseServeur(const TPathDatabase &AServeur, const QString &ABase);
// Copies the business data of the database ASource (same server) into the target database, on a
// worker thread while the application's events go on; raises the server's message.
void CopierDossier(TInfoUserDossier &ASession, const QString &ASource, const QString &ATargetPath);
// A base made from the schema alone knows no user, and a login role gets rights only for a user
// its base knows: such a base takes the open dossier's groups and users (their ties to rows of
// that dossier, store, depot, client category and commercial, left out), then a row for each of
// ALogins still unknown (ADMIN alone an administrator). A base that knows users (a copy, a
// restore) is left as it is.
void ReprendreUtilisateursNouvelleBase(TInfoUserDossier &ASession, const QString &ATargetPath,
                                       const QStringList &ALogins);
// Gives the new database the login roles of the current dossier's users, or the ADMIN role; a
// base without users first takes them (ReprendreUtilisateursNouvelleBase).
void ProvisionnerUtilisateurs(TInfoUserDossier &ASession, const QString &ATargetPath);
// Registers the new dossier with its users in the parameter database, all or nothing.
int32_t EnregistrerNouveauDossier(TInfoUserDossier &ASession, const QString &ANom, const QString &ABase,
                                  const QString &AObservation, const QDate &ADebut);
