/*
 * Updates, saves, restores, drops and creates the databases of dossiers, and records new dossiers
 * with their users. Schema work goes through RunSqlScript, which runs a script on a worker thread
 * while the calling thread keeps the windows alive; backup and restore go through RunPgTool, which
 * does the same around an external PostgreSQL program. The free functions for a new dossier choose
 * its server, check its names, copy the data, bring in the users and write its row in the
 * parameter database. They share the session, whose current dossier and parameter connection
 * decide which users are carried over. Long operations process events while they wait, so other
 * user actions can run before they return.
 */
#include "kit/KvUserAccessHelpers.h"

#include "data/KvFileUtils.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvResourceStream.h"
#include "data/KvRoles.h"
#include "data/KvScramVerifier.h"
#include "data/KvScriptSplitter.h"
#include "data/KvSession.h"
#include "data/KvSqlScriptThread.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/FileErrors.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryFile>
#include <QtCore/QThread>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates (or empties) a file that only its owner may read and write, before a tool writes into
// it: a backup holds the whole dossier, a tool's log its messages. An existing file loses any
// other access at once.
void CreerFichierPrive(const QString &AFichier) {
    const QByteArray nom = QFile::encodeName(AFichier);
    // O_NOFOLLOW makes the open fail when the name is a symbolic link, so the content cannot end
    // up in the file a link points to.
    const int fd = ::open(nom.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw EInOutError(QStringLiteral("Impossible de créer le fichier ") + AFichier);
    // The mode given to open counts only for a file it creates; one already there with mode 0644
    // would keep it. Working on the descriptor changes the very file that was opened, and the
    // result is kept so that the descriptor is closed before an error is raised.
    const bool prive = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!prive)
        throw EInOutError(QStringLiteral("Impossible de protéger le fichier ") + AFichier);
}

const QString kCheminVide = QStringLiteral("Chemin base de données vide");
const QString kMarqueFinMiseAJour = QStringLiteral("/* END UPDATE */");

// Splits on the line feed and keeps empty lines, so joining the list again in RunSqlScript gives
// back the same text. The UTF-8 byte order mark is dropped first, or it would stand in front of
// the first statement.
QStringList LignesRessource(const QString &AName) {
    QByteArray bytes = TRessourceStream::ResourceBytes(AName);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes).split(QLatin1Char('\n'));
}

// Puts a connection back in the state it was found in, also when the work raised.
class TRestaurerConnexion {
public:
    // A null or closed connection leaves FEtait false, and then neither end of the guard touches
    // it.
    explicit TRestaurerConnexion(TKvPgDataBase *ADb) : FDb(ADb), FEtait(ADb && ADb->Connected()) {
        if (FEtait)
            FDb->SetConnected(false);
    }
    // An exception leaving a destructor would end the program, above all while another one is
    // being raised, so the reconnection runs inside JournaliserEchec.
    ~TRestaurerConnexion() {
        if (!FEtait)
            return;
        JournaliserEchec(QStringLiteral("reconnexion ") + FDb->DatabaseName(),
                         [&] { FDb->SetConnected(true); });
    }
    // A copy would have its own destructor and reconnect a second time.
    TRestaurerConnexion(const TRestaurerConnexion &) = delete;
    TRestaurerConnexion &operator=(const TRestaurerConnexion &) = delete;

private:
    TKvPgDataBase *FDb;
    bool FEtait;
};

// One field of a password file line: backslash and colon escaped.
QString ChampPgPass(QString AText) {
    // Backslashes must be doubled before colons are escaped, or the backslash added for a colon
    // would be doubled too. The text a:b\c becomes a\:b\\c.
    AText.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    AText.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return AText;
}

// The major version of the path's server, 0 when it cannot be read.
int VersionMajeureServeur(TInfoUserDossier &ASession, const TPathDatabase &APath) {
    // The result is set only at the very end, so a failed connection or query leaves 0, which
    // LocaliserOutilPg takes as no known version.
    int result = 0;
    JournaliserEchec(QStringLiteral("version du serveur ") + APath.Fcomputer, [&] {
        TKvPgDataBase db;
        ASession.ConnectRoot(&db,
                             QStringLiteral("postgresql://%1:%2/postgres")
                                 .arg(APath.Fcomputer.contains(QLatin1Char(':'))
                                          ? QLatin1Char('[') + APath.Fcomputer + QLatin1Char(']')
                                          : APath.Fcomputer)
                                 .arg(APath.FPort),
                             true);
        auto q =
            TKvPgSql::CreateRead(&db, QStringLiteral("select current_setting('server_version_num')::int"));
        q->Execute();
        // The server gives its version as one number whose last four digits are the minor part:
        // 160004 / 10000 gives 16.
        if (!q->Eof())
            result = q->AsInt32(0) / 10000;
    });
    return result;
}

QString UrlServeur(const TPathDatabase &APath, const QString &ABase) {
    const QString host = APath.Fcomputer.contains(QLatin1Char(':'))
                             ? QLatin1Char('[') + APath.Fcomputer + QLatin1Char(']')
                             : APath.Fcomputer;
    return QStringLiteral("postgresql://%1:%2/%3").arg(host).arg(APath.FPort).arg(ABase);
}

// A database name a path carries whole: the path's separators would send the rest elsewhere
// (another database, parameters, a user), and the server cuts a name past 63 bytes.
bool NomBaseValide(const QString &ABase) {
    // The limit counts UTF-8 bytes, not characters: 32 letters é make 64 bytes and are refused.
    if (ABase.isEmpty() || ABase.toUtf8().size() > 63)
        return false;
    for (const QChar c : ABase)
        if (c.isSpace() || c.category() == QChar::Other_Control || QStringLiteral("/?&@:#%[]").contains(c))
            return false;
    return true;
}

// UtilisateursDossierCourant reads the columns by position, 1 for the name and 2 for the password,
// so their order here matters.
const QString kRequeteUtilisateurs =
    QStringLiteral("select d.dbname, u.username, u.motdepasse from users u join dossiers d on d.id = "
                   "u.catdossier where u.catdossier = :catdossier");

struct TUtilisateurParam {
    QString nom;
    // The value as the parameter database holds it: a stored verifier or, in older databases, a
    // clear password. Code that writes it back passes it through TScramVerifier::ForStorage.
    QString motdepasse;
};

// Gives an empty list when no dossier is current or the parameter database is absent, as well as
// when the dossier has no users. The callers answer an empty list by providing for ADMIN alone.
std::vector<TUtilisateurParam> UtilisateursDossierCourant(TInfoUserDossier &ASession) {
    std::vector<TUtilisateurParam> result;
    if (ASession.IdDossier() <= 0 || !ASession.IBParam())
        return result;
    auto q = TKvPgSql::CreateRead(ASession.IBParam(), kRequeteUtilisateurs);
    q->ParamByName(QStringLiteral("catdossier"))->SetAsInteger(ASession.IdDossier());
    q->Execute();
    while (!q->Eof()) {
        result.push_back({q->AsString(1), q->AsString(2)});
        q->Next();
    }
    return result;
}

} // namespace

void CouperFinMiseAJour(QStringList &ALines) {
    for (int i = 0; i < ALines.size(); ++i)
        if (ALines[i].contains(kMarqueFinMiseAJour)) {
            ALines.erase(ALines.begin() + i, ALines.end());
            return;
        }
}

// ---------------------------------------------------------------------------------------------
// Scripts

bool TInfoUserDossierUIHelper::RunSqlScript(const QString &APath, const QStringList &ALines,
                                            bool AAnnoncerSucces) {
    // Returns true only for a run that ended without error and was not cancelled. A script with
    // nothing but blanks returns false at once, with no window and no message.
    const QString text = ALines.join(QLatin1Char('\n'));
    if (ALines.isEmpty() || text.trimmed().isEmpty())
        return false;
    const int total = CountScriptStatements(text);

    QByteArray conn;
    {
        // This connection object serves only to turn the path into a connection string. The worker
        // gets that string and not the object, so the two threads share no connection.
        TKvPgDataBase tmp;
        FSession.ConnectRoot(&tmp, APath, false);
        conn = tmp.BuildConnString();
    }

    // The factory, when set, replaces the real window. It may give null, which is why fenetre is
    // tested at each use below.
    std::unique_ptr<ISuiviScriptFenetre> fenetre =
        FFabriqueSuivi ? FFabriqueSuivi(total) : CreerSuiviScriptFenetre(total);
    // Written by this thread while the worker holds its address, hence the atomic. It is declared
    // outside the block below so that it outlives the worker.
    std::atomic<bool> annule{false};
    QStringList erreurs, avertissements;
    bool erreur = false;
    {
        // The worker keeps a pointer to the window's reporting interface. The block destroys the
        // worker first, before fenetre is reset.
        TSqlScriptThread thread(conn, text, total, fenetre ? &fenetre->Suivi() : nullptr, &annule);
        thread.start();
        // wait gives false after 20 ms if the worker still runs. Each turn then lets the window
        // repaint, show the queued reports and take a click on its cancel button, which is passed
        // on through annule.
        while (!thread.wait(20)) {
            QCoreApplication::processEvents();
            if (fenetre && fenetre->Annule())
                annule = true;
        }
        // The last reports were queued while the loop above waited.
        QCoreApplication::processEvents();
        erreur = thread.IsError();
        erreurs = thread.GetErrorMessages();
        avertissements = thread.GetWarnings();
    }
    // A cancel may arrive during the last processing of events, after the loop has ended; it still
    // makes the result false.
    if (fenetre && fenetre->Annule())
        annule = true;
    fenetre.reset();

    const bool result = !erreur && !annule;
    // At most one message is shown: errors come before warnings, and warnings before the success
    // text. A cancelled run without errors returns false silently, since the user knows of it.
    if (erreur && !erreurs.isEmpty())
        Prompts::ShowError(QStringLiteral("Des erreurs sont survenues lors de l'exécution du script :\n") +
                           erreurs.join(QLatin1Char('\n')));
    else if (result && !avertissements.isEmpty())
        // What the script could not do yet is said, whether or not success is announced.
        Prompts::ShowWarning(QStringLiteral("Le script a été exécuté, avec ces avertissements :\n") +
                             avertissements.join(QLatin1Char('\n')));
    else if (result && AAnnoncerSucces)
        Prompts::ShowInformation(QStringLiteral("Le script a été exécuté avec succès."));
    return result;
}

void TInfoUserDossierUIHelper::RunSqlScriptFile(const QString &APath, const QString &AFileName) {
    QFile f(AFileName);
    if (!QFileInfo::exists(AFileName) || !f.open(QIODevice::ReadOnly)) {
        Prompts::ShowError(QStringLiteral("Fichier script introuvable : ") + AFileName);
        return;
    }
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    RunSqlScript(APath, QString::fromUtf8(bytes).split(QLatin1Char('\n')));
}

// Returns true only when the script has run to its end without error. False covers three other
// cases: already up to date, declined by the user, failed or cancelled. With ACompare, a database
// at version 120 is left alone by a script of version 120 and updated by one of 121.
bool TInfoUserDossierUIHelper::UpdateDossierSchema(const QString &APath, bool AAsk, bool ACompare) {
    QStringList lines = LignesRessource(QStringLiteral("VELMOR7DATA"));
    const int32_t version = TInfoUserDossier::locateVersionScript(lines);
    if (ACompare && VersionDb() >= version)
        return false;
    if (AAsk &&
        Prompts::Confirm(QStringLiteral("Mise à jour de la base de données pour la nouvelle version "
                                        "du logiciel\rVoulez-vous confirmer ?")) != TPromptResult::Yes)
        return false;
    // Placed after the question, so that a refusal does not cut the open connection. The guard's
    // destructor runs after RunSqlScript has given its result, so the connection comes back once
    // the script is over, whatever its outcome.
    TRestaurerConnexion garde(GetFactDatabase());
    CouperFinMiseAJour(lines);
    return RunSqlScript(APath, lines);
}

// Does for the parameter database what UpdateDossierSchema does for a dossier, but asks nothing
// and gives no result. The guard covers the parameter connection and not the dossier's.
void TInfoUserDossierUIHelper::UpdateParamSchema(bool ACompare) {
    QStringList lines = LignesRessource(QStringLiteral("VELMOR7PARAM"));
    const int32_t version = TInfoUserDossier::locateVersionScript(lines);
    if (ACompare && FSession.VersionParam() >= version)
        return;
    CouperFinMiseAJour(lines);
    TRestaurerConnexion garde(FSession.IBParam());
    RunSqlScript(FSession.ParamDbPath(), lines);
}

void TInfoUserDossierUIHelper::UpdateDossier(int32_t AIdDossier) {
    // The conditions run in order and stop at the first false: a dossier that does not load, a No
    // from the user or a failed script leaves the parameter database as it is. Versions are not
    // compared, so both scripts run again even on databases that are up to date.
    if (FSession.LoadDossierFromDataBase(AIdDossier) &&
        UpdateDossierSchema(FSession.DossierDbPath(), true, false))
        UpdateParamSchema(false);
}

void TInfoUserDossierUIHelper::DropSymTriggers(const QString &APath) {
    TKvPgDataBase db;
    // The catalogue view has one row per event, so a trigger on insert and update comes up twice;
    // IF EXISTS lets the second drop pass. The DO block is one statement, so an error in it undoes
    // the drops already made, and it is only logged.
    FSession.Connect(&db, APath, true);
    // Leftovers of a replication that is gone: what cannot be dropped is left to the next try.
    if (!TKvPgDataBase::ExecCommand(
            db.Handle(),
            "DO $$ DECLARE r record; BEGIN FOR r IN SELECT trigger_name, event_object_schema, "
            "event_object_table FROM information_schema.triggers WHERE trigger_name LIKE 'sym_on_%_for_%' "
            "AND event_object_table NOT LIKE 'sym_%' LOOP EXECUTE 'DROP TRIGGER IF EXISTS ' || "
            "quote_ident(r.trigger_name) || ' ON ' || quote_ident(r.event_object_schema) || '.' || "
            "quote_ident(r.event_object_table) || ' CASCADE'; END LOOP; END $$"))
        qInfo("Triggers de réplication non supprimés sur %s", qPrintable(db.DatabaseName()));
}

// ---------------------------------------------------------------------------------------------
// PostgreSQL tools

QStringList ArgumentsOutilPg(const TPathDatabase &APath) {
    // With -w the tool never asks for a password: nobody could answer, and the run would hang. The
    // default user must stay the same as in RunPgTool, whose password file line is matched by user
    // name.
    const QString user = APath.FUserName.isEmpty() ? QStringLiteral("postgres") : APath.FUserName;
    return {QStringLiteral("-w"),
            QStringLiteral("-h"),
            APath.Fcomputer,
            QStringLiteral("-p"),
            QString::number(APath.FPort),
            QStringLiteral("-U"),
            user};
}

// Tries the configured folder, then the client of the server's own major version, then the search
// path. The version matters because pg_dump refuses a server newer than itself; 16 leads to
// /usr/lib/postgresql/16/bin/pg_dump. An empty result means the tool was not found, and RunPgTool
// raises on it.
QString LocaliserOutilPg(const QString &ATool, const QString &ABinPath, int AVersionMajeure) {
    if (!ABinPath.isEmpty()) {
        const QString local = QDir(ABinPath).filePath(ATool);
        if (QFileInfo(local).isExecutable() && QFileInfo(local).isFile())
            return local;
    }
    if (AVersionMajeure > 0) {
        const QString client =
            QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(AVersionMajeure).arg(ATool);
        if (QFileInfo(client).isExecutable())
            return client;
    }
    return QStandardPaths::findExecutable(ATool);
}

void TInfoUserDossierUIHelper::RunPgTool(const QString &ATool, const QStringList &AArguments,
                                         const TPathDatabase &APath) {
    const QString program =
        LocaliserOutilPg(ATool, FSession.BinPath(), VersionMajeureServeur(FSession, APath));
    if (program.isEmpty())
        throw Exception(QStringLiteral("Programme introuvable : ") +
                        QDir(FSession.BinPath()).filePath(ATool));

    // User and password change together: a path that names a user brings its own password, even an
    // empty one, and never gets the superuser's.
    QString user = QStringLiteral("postgres");
    QString password = SuperUserPassword();
    if (!APath.FUserName.isEmpty()) {
        user = APath.FUserName;
        password = APath.FPassword;
    }

    // The tool's messages go to the session's log folder; without one, to a file of a random name
    // in the temporary folder, never to a fixed name others could have placed there first.
    QTemporaryFile logTemporaire(QDir::temp().filePath(ATool + QStringLiteral("-XXXXXX.log")));
    QString log;
    if (FSession.LogPath().isEmpty()) {
        if (!logTemporaire.open())
            throw EInOutError(QStringLiteral("Impossible de créer le journal de ") + ATool +
                              QStringLiteral(" : ") + logTemporaire.errorString());
        log = logTemporaire.fileName();
    } else {
        QDir().mkpath(FSession.LogPath());
        log = QDir(FSession.LogPath()).filePath(ATool + QStringLiteral(".log"));
        // Removing the old log also removes a symbolic link of that name, on which
        // CreerFichierPrive would fail. Its result is not tested, because a name that cannot be
        // written makes the next call raise. The folder thus keeps one log per tool, that of the
        // last run.
        QFile::remove(log);
        CreerFichierPrive(log);
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The client library prefers PGPASSWORD to a password file, so an inherited value would
    // override the file made below.
    env.remove(QStringLiteral("PGPASSWORD"));
    // The password reaches the tool only through a password file of its own, readable by its
    // owner alone and removed after the run; without a password the tool keeps the environment's.
    QTemporaryFile pgpass(QDir::temp().filePath(QStringLiteral("velmor-pgpass-XXXXXX")));
    if (!password.isEmpty()) {
        if (!pgpass.open())
            throw EInOutError(QStringLiteral("Impossible de créer le fichier de mot de passe temporaire : ") +
                              pgpass.errorString());
        // The client library ignores a password file that the group or others can read.
        pgpass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The fields are host, port, database, user and password, as in srv:5432:*:postgres:
        // followed by the password. The star matches any database, and the host and port must be
        // those ArgumentsOutilPg passes, or the line is not found.
        pgpass.write((ChampPgPass(APath.Fcomputer) + QLatin1Char(':') + QString::number(APath.FPort) +
                      QStringLiteral(":*:") + ChampPgPass(user) + QLatin1Char(':') + ChampPgPass(password) +
                      QLatin1Char('\n'))
                         .toUtf8());
        // The tool opens the file by its name, so the buffered line must be written out before the
        // process starts.
        pgpass.flush();
        env.insert(QStringLiteral("PGPASSFILE"), pgpass.fileName());
    }

    QProcess process;
    process.setProgram(program);
    // The arguments go as a list with no shell between, so a file name with spaces stays a single
    // argument.
    process.setArguments(ArgumentsOutilPg(APath) + AArguments);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(log, QIODevice::Truncate);
    process.start();
    if (!process.waitForStarted())
        throw EOSError(static_cast<int>(process.error()), QStringLiteral("Impossible de lancer ") + program +
                                                              QStringLiteral(" : ") + process.errorString());
    // The state is tested first because waitForFinished also returns false for a process that has
    // already ended, for instance while events were processed; without that test the loop would
    // not stop.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(10))
        QCoreApplication::processEvents();
    // The exit code means nothing after a crash; -1 sends that case down the same error path as a
    // failure the tool reports.
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    pgpass.close();

    // A log that cannot be converted must not hide how the tool itself ended, so that failure is
    // kept apart from the exit code.
    JournaliserEchec(log, [&] { ConvertFileToUtf8(log); });
    // The log's text goes into the exception, since a temporary log disappears with its object
    // when this method is left.
    if (code != 0) {
        QFile f(log);
        QString text;
        if (f.open(QIODevice::ReadOnly)) {
            QByteArray bytes = f.readAll();
            if (bytes.startsWith("\xEF\xBB\xBF"))
                bytes.remove(0, 3);
            text = QString::fromUtf8(bytes).trimmed();
        }
        throw Exception(ATool + QStringLiteral(" : ") + text);
    }
}

QString TInfoUserDossierUIHelper::BackupDatabase(const QString &APath, const QString &AFolder) {
    if (APath.trimmed().isEmpty())
        throw Exception(kCheminVide);
    const TPathDatabase path = TInfoUserDossier::GetPathDatabase(APath);
    QString folder = AFolder.isEmpty() ? FSession.PathBackup() : AFolder;
    if (!QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("Impossible de créer le dossier ") + folder);
    const QString base = QDir(folder).filePath(path.FDatabaseName + QStringLiteral(".bak"));
    // FHorloge, when set, gives the time used in the name, which makes the name predictable.
    const QString file = FHorloge ? TimestampedFileName(base, FHorloge()) : TimestampedFileName(base);
    // The tool writes into the file made here, which keeps its owner-only access.
    CreerFichierPrive(file);
    // The custom format (-F c) is the one pg_restore reads, and -b includes the large objects. The
    // file name is returned only when the tool succeeded; otherwise RunPgTool raises.
    RunPgTool(QStringLiteral("pg_dump"),
              {QStringLiteral("-F"), QStringLiteral("c"), QStringLiteral("-b"), QStringLiteral("-f"), file,
               path.FDatabaseName},
              path);
    return file;
}

void TInfoUserDossierUIHelper::RestoreDatabase(const QString &AFile, const QString &APath) {
    if (APath.trimmed().isEmpty())
        throw Exception(kCheminVide);
    const TPathDatabase path = TInfoUserDossier::GetPathDatabase(APath);
    // The target database must exist already, as -d only connects to it. The two sections bring
    // the definitions and the rows; indexes, triggers and most constraints belong to the post-data
    // section, which is not asked for. By default pg_restore carries on after an error, hence
    // --exit-on-error. Without owners and privileges, the roles of the source server are not
    // needed.
    RunPgTool(QStringLiteral("pg_restore"),
              {QStringLiteral("--section=pre-data"), QStringLiteral("--section=data"),
               QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
               QStringLiteral("--exit-on-error"), QStringLiteral("-d"), path.FDatabaseName, AFile},
              path);
}

void TInfoUserDossierUIHelper::DropDatabase(const QString &APath) {
    const TPathDatabase path = TInfoUserDossier::GetPathDatabase(APath);
    if (path.FDatabaseName.isEmpty())
        return;
    if (!FSession.DossierDbPath().trimmed().isEmpty()) {
        const TPathDatabase ouvert = TInfoUserDossier::GetPathDatabase(FSession.DossierDbPath());
        TKvPgDataBase *fact = GetFactDatabase();
        // The refusal holds only while the dossier's connection is open. Name and port must match,
        // and the hosts too, except that two paths which both count as local are taken for the
        // same server however they spell it.
        if (fact && fact->Connected() && ouvert.FDatabaseName == path.FDatabaseName &&
            ouvert.FPort == path.FPort &&
            (ouvert.Fcomputer == path.Fcomputer || (ouvert.FIsDbPathLocal() && path.FIsDbPathLocal())))
            throw Exception(QStringLiteral("La base du dossier ouvert ne peut pas être supprimée."));
    }
    TKvPgDataBase db;
    // The server's own database, as the superuser whatever user the path names.
    FSession.ConnectRoot(&db, UrlServeur(path, QStringLiteral("postgres")), true);
    QString name = path.FDatabaseName;
    // The name stands between double quotes in the statement, so a quote inside it is doubled.
    // FORCE ends the sessions still open on the database, and IF EXISTS makes an absent one no
    // error.
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    db.ExecuteDirect(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
}

// A blank path stands for the current dossier's. A failed creation is logged, shown and returned
// as false instead of raised. The schema script then runs with its success message switched off,
// though its errors and warnings are still shown.
bool TInfoUserDossierUIHelper::CreateDossierDatabase(const QString &APath) {
    const QString path = APath.trimmed().isEmpty() ? FSession.DossierDbPath() : APath;
    try {
        CreateDatabaseIfMissing(path);
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("creating database\r\n") + path);
        Prompts::ShowError(QStringLiteral("La base de données « ") + path +
                           QStringLiteral(" » n'a pas pu être créée :\n") + MessageException(e));
        return false;
    }
    return RunSqlScript(path, LignesRessource(QStringLiteral("VELMOR7DATA")), false);
}

// ---------------------------------------------------------------------------------------------
// New dossiers

QString MotDePasseAdmin(TInfoUserDossier &ASession) {
    // The session's password comes first, then the root one, then the installation's default. One
    // made only of blanks counts as absent, but a password found is returned untrimmed.
    if (!ASession.Motpasse().trimmed().isEmpty())
        return ASession.Motpasse();
    if (!ASession.RootPassWord().trimmed().isEmpty())
        return ASession.RootPassWord();
    const QString defaut = AdminPasswordParDefaut();
    if (defaut.isEmpty())
        throw Exception(QStringLiteral("Mot de passe ADMIN inconnu : définissez le mot de passe ADMIN par "
                                       "défaut de l'installation."));
    return defaut;
}

TPathDatabase ServeurNouveauDossier(TInfoUserDossier &ASession) {
    TPathDatabase result;
    // Host and port are emptied so that an empty host means nothing found yet. Each source below
    // is asked only in that case: the dossier's path, the parameter path, then the live parameter
    // connection. Defaults fill what is left, so a host without a port gets 5432.
    result.Fcomputer.clear();
    result.FPort = 0;
    if (!ASession.DossierDbPath().trimmed().isEmpty())
        result = TInfoUserDossier::GetPathDatabase(ASession.DossierDbPath().trimmed());
    if (result.Fcomputer.isEmpty() && !ASession.ParamDbPath().trimmed().isEmpty())
        result = TInfoUserDossier::GetPathDatabase(ASession.ParamDbPath().trimmed());
    if (result.Fcomputer.isEmpty() && ASession.IBParam()) {
        result.Fcomputer = ASession.IBParam()->Host().trimmed();
        result.FPort = ASession.IBParam()->Port();
    }
    if (result.Fcomputer.isEmpty())
        result.Fcomputer = QStringLiteral("127.0.0.1");
    if (result.FPort < 1)
        result.FPort = 5432;
    return result;
}

// Returns silently when the names can be used and raises at the first obstacle, writing nothing.
// Dossier names are compared without regard to case, so Demo clashes with DEMO, whereas database
// names are compared exactly.
void VerifierNouveauDossier(TInfoUserDossier &ASession, const QString &ANom, const QString &ABase) {
    const QString nom = ANom.trimmed();
    const QString base = ABase.trimmed();
    if (nom.isEmpty() || base.isEmpty())
        throw Exception(QStringLiteral("Indiquez le nom du nouveau dossier et de sa base de données."));
    if (!NomBaseValide(base))
        throw Exception(QStringLiteral("Le nom de base de données « ") + base +
                        QStringLiteral(" » n'est pas valide : 63 octets au plus, sans espace ni aucun des "
                                       "caractères / ? & @ : # % [ ]."));
    TKvPgDataBase *param = ASession.IBParam();
    if (!param)
        throw Exception(QStringLiteral("La base des paramètres n'est pas connectée."));
    {
        auto q = TKvPgSql::CreateRead(
            param, QStringLiteral("select id from dossiers where upper(dossier) = upper(:doss)"));
        q->ParamByName(QStringLiteral("doss"))->SetAsString(nom);
        q->Execute();
        if (!q->Eof())
            throw Exception(QStringLiteral("Le dossier ") + ANom + QStringLiteral(" existe déjà."));
    }
    auto q =
        TKvPgSql::CreateRead(param, QStringLiteral("select 1 from pg_database where datname = :DATNAME"));
    q->ParamByName(QStringLiteral("DATNAME"))->SetAsString(base);
    q->Execute();
    if (!q->Eof())
        throw Exception(QStringLiteral("La base de données ") + ABase + QStringLiteral(" existe déjà."));
}

QString CheminBaseServeur(const TPathDatabase &AServeur, const QString &ABase) {
    // The name is checked as given, without the trimming VerifierNouveauDossier does, so one with
    // a space at either end is refused here.
    if (!NomBaseValide(ABase))
        throw Exception(QStringLiteral("Le nom de base de données « ") + ABase +
                        QStringLiteral(" » n'est pas valide."));
    return UrlServeur(AServeur, ABase);
}

void CopierDossier(TInfoUserDossier &ASession, const QString &ASource, const QString &ATargetPath) {
    QString erreur;
    // The lambda works on this function's variables by reference, which holds because the function
    // does not return before the worker has ended. The connection is made and used inside the
    // worker. Exceptions cannot cross to the waiting thread, so their text goes into erreur, which
    // is read only after wait has succeeded.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            TKvPgDataBase db;
            ASession.ConnectRoot(&db, ATargetPath, true);
            // The superuser password travels as a parameter: a server that logs statements
            // with their parameters (slow statements, errors) must not write it to its log.
            db.ExecuteDirect(QStringLiteral("SET log_parameter_max_length = 0"));
            db.ExecuteDirect(QStringLiteral("SET log_parameter_max_length_on_error = 0"));
            auto q = TKvPgSql::CreateRead(
                &db, QStringLiteral("SELECT cloture_copier_dossier(:source, :motdepasse)"));
            q->ParamByName(QStringLiteral("source"))->SetAsString(ASource);
            // The server reaches the source with the password this connection authenticated
            // with, also when the client library took it from its password file.
            q->ParamByName(QStringLiteral("motdepasse"))->SetAsString(db.UsedPassword());
            try {
                q->Execute();
            } catch (const EKvPostgreSQLError &e) {
                // The server's link to the source failing is a connection error of the server's
                // own (08xxx), not the loss of this one, which still answers: its text says why.
                if (e.Kind() == TKvPgErrorKind::ConnectionLost && db.Connected() && !e.Details().isEmpty())
                    throw Exception(QStringLiteral("La copie du dossier a échoué : ") +
                                    e.Details().trimmed());
                // Rethrown to the outer catch, which puts its message into erreur.
                throw;
            }
            q->Close();
        } catch (const std::exception &e) {
            erreur = MessageException(e);
            // An empty erreur means success to the waiting thread, so an error without a message
            // needs a text of its own.
            if (erreur.isEmpty())
                erreur = QStringLiteral("La copie du dossier a échoué.");
        }
    }));
    worker->start();
    while (!worker->wait(50))
        QCoreApplication::processEvents();
    if (!erreur.isEmpty())
        throw Exception(erreur);
}

void ReprendreUtilisateursNouvelleBase(TInfoUserDossier &ASession, const QString &ATargetPath,
                                       const QStringList &ALogins) {
    TKvPgDataBase cible;
    ASession.ConnectRoot(&cible, ATargetPath, true);
    {
        // A target that already has users, for instance through a copy, is left untouched.
        auto q = TKvPgSql::CreateRead(&cible, QStringLiteral("select exists (select 1 from utilisateurs)"));
        q->Execute();
        if (q->AsBoolean(0))
            return;
    }
    // With no dossier open these empty arrays stay, and the first two inserts below add no rows;
    // only ALogins then brings users.
    QString groupes = QStringLiteral("[]"), utilisateurs = QStringLiteral("[]");
    TKvPgDataBase *ouvert = GetFactDatabase();
    if (ouvert && ouvert->Connected()) {
        auto q = TKvPgSql::CreateRead(
            ouvert, QStringLiteral("select coalesce((select jsonb_agg(to_jsonb(g)) from usergroups g), "
                                   "'[]')::text, coalesce((select jsonb_agg(to_jsonb(u)) from "
                                   "utilisateurs u), '[]')::text"));
        q->Execute();
        groupes = q->AsString(0);
        utilisateurs = q->AsString(1);
    }
    QJsonArray logins;
    // Only ADMIN, in any case of letters, becomes an administrator; the other logins get false.
    for (const QString &l : ALogins)
        logins.append(QJsonObject{{QStringLiteral("username"), l},
                                  {QStringLiteral("administrateur"),
                                   l.compare(QStringLiteral("ADMIN"), Qt::CaseInsensitive) == 0}});
    // The three inserts share one transaction, committed at the end, so groups and users are kept
    // together.
    TKvPgTransaction tr(cible);
    {
        // Values go to columns by name, so a key the target table lacks is ignored and a column
        // without a key gets null. The depot reference is overwritten with null, as no depots are
        // carried over here. jsonb_agg gives null for an empty array, hence the coalesce.
        auto q = TKvPgSql::CreateWrite(
            &cible,
            QStringLiteral("insert into usergroups select * from jsonb_populate_recordset(null::usergroups, "
                           "(select coalesce(jsonb_agg(e || '{\"artdepot_id\": null}'), '[]') "
                           "from jsonb_array_elements(cast(:g as jsonb)) e))"));
        q->ParamByName(QStringLiteral("g"))->SetAsString(groupes);
        q->Execute();
    }
    {
        // The open dossier's rows as they stand.
        auto q = TKvPgSql::CreateWrite(
            &cible, QStringLiteral("insert into utilisateurs select * from jsonb_populate_recordset("
                                   "null::utilisateurs, (select coalesce(jsonb_agg(e || '{\"mag_id\": null, "
                                   "\"artdepot_id\": null, \"catclient_id\": null, \"commercial_id\": null, "
                                   "\"connecte\": false, \"dateconnect\": null}'), '[]') "
                                   "from jsonb_array_elements(cast(:u as jsonb)) e))"));
        // References to stores, depots, clients and salespeople are emptied in the same way, and
        // the connection state is reset because nobody is connected to the new database yet.
        q->ParamByName(QStringLiteral("u"))->SetAsString(utilisateurs);
        q->Execute();
    }
    {
        // A login still unknown gets a row of its own with the table's defaults.
        auto q = TKvPgSql::CreateWrite(
            &cible,
            QStringLiteral("insert into utilisateurs (username, administrateur) select e->>'username', "
                           "(e->>'administrateur')::boolean from jsonb_array_elements(cast(:u as jsonb)) e "
                           "where not exists (select 1 from utilisateurs x where upper(x.username) = "
                           "upper(e->>'username'))"));
        q->ParamByName(QStringLiteral("u"))
            ->SetAsString(QString::fromUtf8(QJsonDocument(logins).toJson(QJsonDocument::Compact)));
        q->Execute();
    }
    tr.Commit();
}

void ProvisionnerUtilisateurs(TInfoUserDossier &ASession, const QString &ATargetPath) {
    const std::vector<TUtilisateurParam> users = UtilisateursDossierCourant(ASession);
    // The logins to come are known users: ADMIN when it is the only one, the current dossier's
    // when no open dossier gives its users.
    QStringList logins;
    TKvPgDataBase *ouvert = GetFactDatabase();
    if (users.empty())
        logins << QStringLiteral("ADMIN");
    else if (!(ouvert && ouvert->Connected()))
        for (const TUtilisateurParam &u : users)
            logins << u.nom;
    // The user rows go into the target first; the accounts are created afterwards from the
    // parameter database's list.
    ReprendreUtilisateursNouvelleBase(ASession, ATargetPath, logins);
    if (!users.empty()) {
        size_t i = 0;
        // The callback hands out one user per call and gives false after the last. It holds i by
        // reference, so it may be used only during this call.
        CreateAllUsersInDataBase(ASession, ATargetPath, [&](QString &AUser, QString &APassword) {
            if (i >= users.size())
                return false;
            AUser = users[i].nom;
            APassword = users[i].motdepasse;
            ++i;
            return true;
        });
        return;
    }
    CreateUserInDataBase(ASession, QStringLiteral("ADMIN"), MotDePasseAdmin(ASession), ATargetPath);
}

int32_t EnregistrerNouveauDossier(TInfoUserDossier &ASession, const QString &ANom, const QString &ABase,
                                  const QString &AObservation, const QDate &ADebut) {
    const TPathDatabase serveur = ServeurNouveauDossier(ASession);
    TKvPgDataBase *param = ASession.IBParam();
    if (!param)
        throw Exception(QStringLiteral("La base des paramètres n'est pas connectée."));
    int32_t id = 0;
    {
        // The dossier row and its users are committed together. If MotDePasseAdmin raises for want
        // of a password, the commit is not reached.
        TKvPgTransaction tr(*param);
        {
            // An insert with RETURNING gives back a row, so it is run as a reading query; the new
            // id read from it links the user rows below.
            auto q = TKvPgSql::CreateRead(
                param, QStringLiteral(
                           "insert into dossiers (dossier, dbname, dbhost, dbport, backuppath, observation, "
                           "debexercice, finexercice) values (:dossier, :dbname, :dbhost, :dbport, "
                           ":backuppath, :observation, :debexercice, NULL) returning id"));
            q->ParamByName(QStringLiteral("dossier"))->SetAsString(ANom);
            q->ParamByName(QStringLiteral("dbname"))->SetAsString(ABase);
            q->ParamByName(QStringLiteral("dbhost"))->SetAsString(serveur.Fcomputer);
            q->ParamByName(QStringLiteral("dbport"))->SetAsInteger(serveur.FPort);
            q->ParamByName(QStringLiteral("backuppath"))->SetAsString(ASession.PathBackup());
            q->ParamByName(QStringLiteral("observation"))->SetAsString(AObservation);
            // An invalid date stands for no start of the financial year and is stored as null.
            if (ADebut.isValid())
                q->ParamByName(QStringLiteral("debexercice"))->SetAsDate(DateTime::FromQDate(ADebut));
            else
                q->ParamByName(QStringLiteral("debexercice"))->SetNull();
            q->Execute();
            id = q->AsInt32(0);
        }
        const QString insertUser = QStringLiteral("insert into USERS (CATDOSSIER, USERNAME, MOTDEPASSE) "
                                                  "values (:ID, :USERNAME, :PASSWORD) RETURNING ID");
        int inseres = 0;
        for (const TUtilisateurParam &u : UtilisateursDossierCourant(ASession)) {
            auto q = TKvPgSql::CreateRead(param, insertUser);
            q->ParamByName(QStringLiteral("ID"))->SetAsInteger(id);
            q->ParamByName(QStringLiteral("USERNAME"))->SetAsString(u.nom);
            // An account copied from an older parameter database may still hold a clear password.
            q->ParamByName(QStringLiteral("PASSWORD"))->SetAsString(TScramVerifier::ForStorage(u.motdepasse));
            q->Execute();
            ++inseres;
        }
        // A dossier always gets at least one user: with none to copy, ADMIN is written with the
        // password MotDePasseAdmin finds.
        if (inseres == 0) {
            auto q = TKvPgSql::CreateRead(param, insertUser);
            q->ParamByName(QStringLiteral("ID"))->SetAsInteger(id);
            q->ParamByName(QStringLiteral("USERNAME"))->SetAsString(QStringLiteral("ADMIN"));
            q->ParamByName(QStringLiteral("PASSWORD"))
                ->SetAsString(TScramVerifier::ForStorage(MotDePasseAdmin(ASession)));
            q->Execute();
        }
        tr.Commit();
    }
    // Done only after the commit and after the users were copied, since UtilisateursDossierCourant
    // reads the session's current dossier. A session that already has one keeps it.
    if (ASession.IdDossier() < 1)
        ASession.SetIdDossier(id);
    return id;
}
