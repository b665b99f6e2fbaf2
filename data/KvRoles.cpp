/*
 * Manages PostgreSQL login roles and runs administration commands on dossier databases. The role
 * operations open their own superuser connection through ConnexionRoot, work in a TKvPgTransaction
 * and commit last, with ProvisionnerRole as the core shared by the single and the bulk path.
 * Commands that take no bound values, such as CREATE ROLE or REINDEX, are first written by the
 * server with format() and then run through ExecuteDirect. PrepareMiseAjour and EndMiseAjour
 * bracket a schema update: the engine name and sym_present filled by the first decide whether the
 * second restarts replication.
 */
#include "data/KvRoles.h"

#include "data/KvFileUtils.h"
#include "data/KvPathDatabase.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvScramVerifier.h"
#include "data/KvSession.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/WaitCursor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <functional>
#include <memory>

namespace {

// A temporary connection as the superuser on a path, opened.
std::unique_ptr<TKvPgDataBase> ConnexionRoot(TInfoUserDossier &ASession, const QString &APath) {
    // The caller owns the connection. Transactions and queries keep using it, so callers declare
    // it before them and it is destroyed last.
    auto db = std::make_unique<TKvPgDataBase>();
    ASession.ConnectRoot(db.get(), APath, true);
    return db;
}

// The text of one server-built command for a role name ('%I' placeholders).
QStringList CommandesPourRole(TKvPgDataBase &db, const QStringList &AFormats, const QString &ARole) {
    // One select returns one column per template, in the order of AFormats. The format arguments
    // are the database name (1) and the role (2): "%I TO %I" takes both in turn, while a template
    // without the database must write "%2$I" to reach the role. Templates are pasted into SQL
    // literals, so they have to be constants without single quotes; the role name itself travels
    // as a parameter.
    QString sql = QStringLiteral("select ");
    for (int i = 0; i < AFormats.size(); ++i) {
        if (i)
            sql += QStringLiteral(", ");
        sql += QStringLiteral("format('") + AFormats[i] + QStringLiteral("', current_database(), p.n)");
    }
    sql += QStringLiteral(" from (select cast(:usr as text) n) p");
    auto q = TKvPgSql::CreateRead(&db, sql);
    q->ParamByName(QStringLiteral("usr"))->SetAsString(ARole);
    q->Execute();
    QStringList out;
    for (int i = 0; i < AFormats.size(); ++i)
        out << q->AsString(i);
    q->Close();
    return out;
}

// A maintenance step whose failure must not stop the others: logged with the step, then on.
void Ignorer(const QString &AEtape, const std::function<void()> &AProc) {
    JournaliserEchec(AEtape, AProc);
}

const QRegularExpression &NomSur() {
    // Anchoring makes the whole name match, not a part of it: "dos-1" passes, "dos 1" and an empty
    // name do not.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_.-]+")));
    return re;
}

} // namespace

// ---------------------------------------------------------------- roles

void ProvisionnerRole(TKvPgDataBase &aDB, const QString &AUser, const QString &APassword, bool ASuperUser) {
    if (AUser.trimmed().isEmpty() || APassword.isEmpty())
        throw Exception(QStringLiteral("Nom utilisateur ou mot de passe vide"));
    // Compared without case, so "Postgres" is refused too. Without this check the ALTER ROLE below
    // would replace the administrator's password and, for an ordinary user, ask for NOSUPERUSER on
    // it.
    if (AUser.compare(QStringLiteral("postgres"), Qt::CaseInsensitive) == 0)
        throw Exception(QStringLiteral(
            "Le compte administrateur PostgreSQL ne peut pas être modifié comme utilisateur métier"));

    // The role gets a verifier, made here from a password or passed on as read from the
    // parameter database: the secret never reaches the server's statement text or logs.
    const QString verifier = TScramVerifier::ForStorage(APassword);
    QString command;
    {
        auto q = TKvPgSql::CreateRead(
            &aDB,
            QStringLiteral("select format(case when exists (select 1 from pg_roles r where r.rolname = p.n)"
                           " then 'ALTER ROLE %I WITH LOGIN PASSWORD %L'"
                           " else 'CREATE ROLE %I WITH LOGIN PASSWORD %L' end, p.n, p.v)"
                           " from (select cast(:usr as text) n, cast(:pwd as text) v) p"));
        q->ParamByName(QStringLiteral("usr"))->SetAsString(AUser);
        q->ParamByName(QStringLiteral("pwd"))->SetAsString(verifier);
        q->Execute();
        command = q->AsString(0);
        q->Close();
    }
    // ALTER ROLE leaves unnamed attributes as they were, so the refusals are spelled out: a role
    // that was once a superuser loses that right here.
    command += ASuperUser ? QStringLiteral(" SUPERUSER")
                          : QStringLiteral(" NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS");
    aDB.ExecuteDirect(command);
    // A superuser bypasses permission checks, so no grants are needed.
    if (ASuperUser)
        return;

    bool provides = false;
    {
        // to_regprocedure answers null for an unknown function or schema, where a direct call
        // would raise an error and abort the transaction the callers have open. The argument types
        // are part of the lookup: a function with another signature counts as absent.
        auto q = TKvPgSql::CreateRead(
            &aDB,
            QStringLiteral("select to_regprocedure('velmor_runtime.provision_user_role(uuid,name,boolean)') "
                           "is not null"));
        q->Execute();
        provides = !q->Eof() && q->AsBoolean(0);
        q->Close();
    }
    if (provides) {
        // The function runs for the matching active user, found without regard to case, while the
        // role keeps the spelling of AUser. No row means there is no such active user; the
        // exception then leaves the callers of this file before their Commit, so the role made
        // above is not kept.
        auto q = TKvPgSql::CreateRead(
            &aDB, QStringLiteral("select velmor_runtime.provision_user_role(u.id, p.role_name::name, "
                                 "coalesce(u.administrateur,false))\n"
                                 "from public.utilisateurs u cross join (select cast(:usr as text) "
                                 "role_name) p\n"
                                 "where lower(u.username)=lower(p.role_name) and u.actif is true"));
        q->ParamByName(QStringLiteral("usr"))->SetAsString(AUser);
        q->Execute();
        const bool found = !q->Eof();
        q->Close();
        if (!found)
            throw Exception(QStringLiteral("Utilisateur VELMOR actif introuvable pour le rôle ") + AUser);
        return;
    }
    // ALL TABLES, SEQUENCES and FUNCTIONS cover the objects existing at this moment; those created
    // later are reached by provisioning again. For database dos1 and role Paul the first template
    // becomes GRANT CONNECT ON DATABASE dos1 TO "Paul".
    const QStringList grants = CommandesPourRole(
        aDB,
        {QStringLiteral("GRANT CONNECT ON DATABASE %I TO %I"),
         QStringLiteral("GRANT USAGE ON SCHEMA public TO %2$I"),
         QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %2$I"),
         QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %2$I"),
         QStringLiteral("GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA public TO %2$I")},
        AUser);
    for (const QString &g : grants)
        aDB.ExecuteDirect(g);
}

namespace {
// Rebuilding a database's indexes rebuilds the shared catalogues' too: a role made or granted on
// the same server at that moment (another dossier's users) can make the server end one of the two
// as a deadlock, which a new try of the whole work passes.
void ReessayerSurInterblocage(const std::function<void()> &ATravail) {
    // At most five tries, without a pause; the fifth deadlock, or any other error at once, goes to
    // the caller. ATravail must be repeatable as a whole and open its own transaction, since the
    // server has already aborted the one that met the deadlock.
    for (int essai = 1;; ++essai) {
        try {
            ATravail();
            return;
        } catch (const EKvPostgreSQLError &e) {
            if (essai >= 5 || e.Kind() != TKvPgErrorKind::DeadlockDetected)
                throw;
        }
    }
}
} // namespace

void CreateUserInDataBase(TInfoUserDossier &ASession, QString AuserName, QString AMotPasse, QString dbPath) {
    // An empty name takes both name and password from the session, and the AMotPasse passed in is
    // then ignored. A given name with an empty password is refused rather than completed from the
    // session.
    if (AuserName.isEmpty()) {
        AuserName = ASession.Username();
        AMotPasse = ASession.Motpasse();
    }
    if (dbPath.isEmpty())
        dbPath = ASession.DossierDbPath();
    if (AuserName.isEmpty())
        throw Exception(QStringLiteral("Nom utilisateur vide"));
    if (AMotPasse.isEmpty())
        throw Exception(QStringLiteral("mot de passe vide"));
    if (dbPath.isEmpty())
        throw Exception(QStringLiteral("Chemin base de données vide"));
    auto db = ConnexionRoot(ASession, dbPath);
    // The transaction is created inside the work, so each try starts a new one; the connection is
    // opened once and serves them all.
    ReessayerSurInterblocage([&] {
        TKvPgTransaction tr(*db);
        ProvisionnerRole(*db, AuserName, AMotPasse, false);
        tr.Commit();
    });
}

// Accounts without a row in utilisateurs are skipped silently, and one failing account ends the
// whole run before the commit. The enumerator is consumed along the way: running this again with
// the same one continues where it stopped, so a retry needs a fresh enumerator.
void CreateAllUsersInDataBase(TInfoUserDossier &ASession, const QString &dbPath, const TEnumUsers &Aproc) {
    if (!Aproc)
        throw Exception(QStringLiteral("Erreur interne pas de enumerateur"));
    auto db = ConnexionRoot(ASession, dbPath);
    TKvPgTransaction tr(*db);
    auto q = TKvPgSql::CreateRead(
        db.get(), QStringLiteral("select id from utilisateurs where upper(username) = upper(:name) limit 1"));
    QString user, password;
    while (Aproc(user, password)) {
        // One query is executed again for each account. It is closed before ProvisionnerRole runs
        // its own statements on the same connection.
        q->ParamByName(QStringLiteral("name"))->SetAsString(user);
        q->Execute();
        const bool known = !q->Eof();
        q->Close();
        if (known)
            ProvisionnerRole(*db, user, password, false);
    }
    q.reset();
    tr.Commit();
}

void AjusterLesMotdePasseDesUtilisateurs(TInfoUserDossier &ASession, int32_t idDossier) {
    TKvPgDataBase *param = ASession.IBParam();
    auto q = TKvPgSql::CreateRead(
        param, QStringLiteral("select d.dbname, u.username, u.motdepasse, d.dbhost, d.dbport::text "
                              "from users u join dossiers d on d.id = u.catdossier "
                              "where u.catdossier = :id"));
    q->ParamByName(QStringLiteral("id"))->SetAsInteger(idDossier);
    q->Execute();
    if (q->Eof()) {
        q->Close();
        return;
    }
    // The dossier's own server and database, as the dossier opening reaches them.
    QString host = q->AsString(3).trimmed();
    // An empty host and "localhost" both become the loopback address; a null, empty or "0" port
    // below becomes 5432. Host srv1 with no port and database dos1 gives the path
    // "srv1:5432/dos1".
    if (host.isEmpty() || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    QString port = q->AsIsNull(4) ? QString() : q->AsString(4).trimmed();
    if (port.isEmpty() || port == QStringLiteral("0"))
        port = QStringLiteral("5432");
    const QString path = host + QLatin1Char(':') + port + QLatin1Char('/') + q->AsString(0).trimmed();
    struct Ligne {
        QString user, password;
    };
    std::vector<Ligne> lignes;
    // The path came from the first row, which is still current here, so the loop reads before
    // calling Next and the first account is kept. All rows are copied and the query closed before
    // the work on the dossier's server begins.
    while (!q->Eof()) {
        lignes.push_back({q->AsString(1), q->AsString(2)});
        q->Next();
    }
    q->Close();
    size_t i = 0;
    // Hands out the copied accounts one by one; i lives outside the lambda, so its position lasts
    // between calls. The password may be a stored verifier, which ProvisionnerRole passes through
    // TScramVerifier::ForStorage.
    CreateAllUsersInDataBase(ASession, path, [&](QString &u, QString &p) {
        if (i >= lignes.size())
            return false;
        u = lignes[i].user;
        p = lignes[i].password;
        ++i;
        return true;
    });
}

void RetirerConnexionUtilisateur(TInfoUserDossier &ASession, const TGUID &AIdUser, const QString &ARole,
                                 QString dbPath) {
    if (AIdUser.IsEmpty())
        return;
    if (dbPath.isEmpty())
        dbPath = ASession.DossierDbPath();
    auto db = ConnexionRoot(ASession, dbPath);
    TKvPgTransaction tr(*db);
    // The database's own function does the work. nullif turns an empty ARole into null, so the
    // function receives no role instead of a role with an empty name.
    auto q = TKvPgSql::CreateRead(
        db.get(), QStringLiteral("select velmor_runtime.retirer_connexion_utilisateur(cast(:id as uuid), "
                                 "cast(nullif(:role, '') as name))"));
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AIdUser);
    q->ParamByName(QStringLiteral("role"))->SetAsString(ARole);
    q->Execute();
    q->Close();
    q.reset();
    tr.Commit();
}

bool SupprimerUtilisateur(TInfoUserDossier &ASession, const TGUID &AIdUser, QString dbPath) {
    if (AIdUser.IsEmpty())
        return false;
    // Checked by identifier before any connection is opened, so a refusal changes nothing.
    if (AIdUser == ASession.IDUser())
        throw Exception(
            QStringLiteral("Vous ne pouvez pas supprimer le compte avec lequel vous êtes connecté."));
    if (dbPath.isEmpty())
        dbPath = ASession.DossierDbPath();
    auto db = ConnexionRoot(ASession, dbPath);
    TKvPgTransaction tr(*db);
    auto q = TKvPgSql::CreateRead(
        db.get(), QStringLiteral("select velmor_runtime.supprimer_utilisateur(cast(:id as uuid))"));
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AIdUser);
    q->Execute();
    // No row and a null answer both count as "not deleted". The commit below takes place whatever
    // the answer.
    const bool result = !q->Eof() && !q->AsIsNull(0) && q->AsBoolean(0);
    q->Close();
    q.reset();
    tr.Commit();
    return result;
}

// ---------------------------------------------------------------- maintenance

bool CreateDatabaseIfMissing(const QString &aUrlConnection) {
    TPathDatabase path = GetPathDatabase(aUrlConnection);
    if (path.FDatabaseName.isEmpty())
        return false;
    // The wanted name is kept aside because path is redirected to the "postgres" database below: a
    // database that may not exist yet cannot be connected to, and CREATE DATABASE has to be issued
    // from another one.
    const QString name = path.FDatabaseName;
    auto db = std::make_unique<TKvPgDataBase>();
    // Name and password are chosen by the same test: without a user name in the path, the
    // superuser and its password are used and any password in the path is ignored.
    db->SetUserName(path.FUserName.isEmpty() ? QStringLiteral("postgres") : path.FUserName);
    db->SetPassword(path.FUserName.isEmpty() ? SuperUserPassword() : path.FPassword);
    path.FDatabaseName = QStringLiteral("postgres");
    AppliquerCheminBase(db.get(), path, true, false);
    auto q =
        TKvPgSql::CreateRead(db.get(), QStringLiteral("select 1 from pg_database where datname = :DATNAME"));
    q->ParamByName(QStringLiteral("DATNAME"))->SetAsString(name);
    q->Execute();
    const bool exists = !q->Eof();
    q->Close();
    if (exists)
        return false;
    // template0 accepts an encoding other than that of the server's default template, which could
    // otherwise refuse UTF8. The command runs without a TKvPgTransaction because PostgreSQL
    // rejects CREATE DATABASE inside a transaction block.
    q = TKvPgSql::CreateRead(
        db.get(), QStringLiteral("select format('CREATE DATABASE %I WITH TEMPLATE template0 ENCODING %L', "
                                 "cast(:n as text), 'UTF8')"));
    q->ParamByName(QStringLiteral("n"))->SetAsString(name);
    q->Execute();
    const QString command = q->AsString(0);
    q->Close();
    q.reset();
    db->ExecuteDirect(command);
    return true;
}

// Refreshes the planner's statistics; no index is rebuilt here, unlike in ReconstruirelesIndexes.
void RecalculTouslesIndexes(TKvPgSql *Pg) {
    if (!Pg || !Pg->Database())
        return;
    Ignorer(QStringLiteral("ANALYZE"), [&] { Pg->Database()->ExecuteDirect(QStringLiteral("ANALYZE\r\n")); });
}

void ReconstruirelesIndexes(TInfoUserDossier &ASession, const QString &aDbPath) {
    auto db = ConnexionRoot(ASession, aDbPath);
    // REINDEX DATABASE works on the connected database alone, hence current_database() for the
    // name. It is refused inside a transaction block, so the command stands by itself and a
    // deadlock repeats it from the start.
    auto q = TKvPgSql::CreateRead(db.get(),
                                  QStringLiteral("select format('REINDEX DATABASE %I', current_database())"));
    q->Execute();
    const QString command = q->AsString(0);
    q->Close();
    q.reset();
    ReessayerSurInterblocage([&] { db->ExecuteDirect(command); });
}

void ValidationDatabase(TInfoUserDossier &ASession, const QString &aDbPath) {
    if (aDbPath.isEmpty())
        return;
    auto db = ConnexionRoot(ASession, aDbPath);
    TWaitCursor busy;
    // VACUUM cannot run inside a transaction block either, so none is opened here.
    db->ExecuteDirect(QStringLiteral("VACUUM ANALYZE;"));
}

int32_t VersionDb() {
    TKvPgDataBase *db = GetFactDatabase();
    if (!db || !db->Connected())
        return 0;
    try {
        auto q = TKvPgSql::CreateRead(db, QStringLiteral("select get_version()"));
        q->Execute();
        // A missing row, a null and an exception all end as 0, so callers cannot tell an
        // unreadable version from a version 0.
        const int32_t v = q->Eof() || q->AsIsNull(0) ? 0 : q->AsInt32(0);
        q->Close();
        return v;
    } catch (const std::exception &) {
        return 0;
    }
}

void SetversionDb(TKvPgSql *Pg, int32_t Value, bool flgfact) {
    if (Value <= 0 || !Pg || !Pg->Database())
        return;
    TKvPgDataBase *db = Pg->Database();
    // With true as last argument, setval marks Value as already used, so the next nextval goes
    // past it. The two steps are separate: a failure on the sequence does not keep ENTREPRISE from
    // being updated, where the statement has no condition and sets every row.
    Ignorer(QStringLiteral("version_no"), [&] {
        db->ExecuteDirect(QStringLiteral("SELECT setval('version_no',\r\n") + QString::number(Value) +
                          QStringLiteral(", true)"));
    });
    if (flgfact)
        Ignorer(QStringLiteral("ENTREPRISE.VERSIONNO"), [&] {
            db->ExecuteDirect(QStringLiteral("UPDATE ENTREPRISE SET VERSIONNO =\r\n") +
                              QString::number(Value) + QStringLiteral(";"));
        });
}

QString OutilGestion(const TInfoUserDossier &ASession) {
    return QDir(ASession.BinPath()).filePath(QStringLiteral("pgwarden"));
}

bool NomMoteurValide(const QString &AName) {
    return NomSur().match(AName).hasMatch();
}

namespace {
bool OutilPresent(const QString &ATool) {
    const QFileInfo fi(ATool);
    return fi.isFile() && fi.isExecutable();
}
} // namespace

void PrepareMiseAjour(TInfoUserDossier &ASession, const QString &ADatabaseName, QString &engine,
                      QString &noeud, int32_t &sym_present) {
    // Cleared first, so a failed connection leaves the outputs saying "no replication", and
    // EndMiseAjour then does nothing.
    engine.clear();
    noeud.clear();
    sym_present = 0;
    auto db = ConnexionRoot(ASession, ADatabaseName);
    // pg_backend_pid() spares this connection, which the following steps still need.
    Ignorer(QStringLiteral("pg_terminate_backend ") + ADatabaseName, [&] {
        db->ExecuteDirect(
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> "
                           "pg_backend_pid() AND datname = current_database();"));
    });
    {
        auto q = TKvPgSql::CreateRead(db.get(), QStringLiteral("select public.get_current_sym_present()"));
        q->Execute();
        sym_present = q->Eof() || q->AsIsNull(0) ? 0 : q->AsInt32(0);
        q->Close();
    }
    const QString tool = OutilGestion(ASession);
    // Without the tool, sym_present keeps its value but engine stays empty, which is enough for
    // EndMiseAjour to return at once.
    if (sym_present != 0 && OutilPresent(tool)) {
        try {
            auto q = TKvPgSql::CreateRead(
                db.get(), QStringLiteral("select SYNC_URL, public.get_current_noeud() from sym.sym_node "
                                         "where NODE_ID = public.get_current_noeud()"));
            q->Execute();
            if (!q->Eof()) {
                const QString url = q->AsString(0);
                // The engine name is the last segment of the address: "host/sync/dos1" gives
                // "dos1". No slash, or a final one, gives an empty name and leads to the reset
                // below.
                const int slash = url.lastIndexOf(QLatin1Char('/'));
                engine = slash >= 0 ? url.mid(slash + 1) : QString();
                noeud = q->AsString(1);
            }
            q->Close();
            // The name is checked before it becomes a tool argument. Replication is stopped before
            // its triggers are dropped. If a command raises, engine and sym_present stay filled,
            // so EndMiseAjour can still rebuild the triggers and start replication again; an
            // unusable name resets all three outputs.
            if (!engine.isEmpty() && NomMoteurValide(engine)) {
                ExecuterCommandeCachee(tool, {QStringLiteral("stop_sym"), QStringLiteral("-silent")},
                                       QString());
                ExecuterCommandeCachee(tool,
                                       {QStringLiteral("sym_drop_triggers"), QStringLiteral("-engine"),
                                        engine, QStringLiteral("-silent")},
                                       QString());
            } else {
                engine.clear();
                noeud.clear();
                sym_present = 0;
            }
        } catch (const std::exception &e) {
            // The update goes on without stopping the replication engine.
            ErrorSink::Journaliser(e, QStringLiteral("Arrêt de la réplication de ") + ADatabaseName);
        }
    }
    // pg_terminate_backend returns once the signal is sent, so the ended sessions may still be
    // closing at this point.
    QThread::msleep(500);
    // No transaction is open here, so a failed setval does not prevent the CREATE SEQUENCE that
    // follows it.
    try {
        db->ExecuteDirect(QStringLiteral("SELECT setval('disable_connect', 1, true)"));
    } catch (const std::exception &) {
        // The sequence is missing on a dossier that never had an update: it is created.
        Ignorer(QStringLiteral("disable_connect"), [&] {
            db->ExecuteDirect(
                QStringLiteral("CREATE SEQUENCE IF NOT EXISTS disable_connect START WITH 1 INCREMENT BY 1"));
        });
    }
}

void EndMiseAjour(TInfoUserDossier &ASession, const QString &ADatabaseName, const QString &engine,
                  const QString &noeud, int32_t sym_present) {
    Q_UNUSED(ADatabaseName);
    Q_UNUSED(noeud);
    const QString tool = OutilGestion(ASession);
    // The engine name is checked again because it comes back through the caller.
    if (sym_present != 1 || engine.isEmpty() || !NomMoteurValide(engine) || !OutilPresent(tool))
        return;
    TWaitCursor busy;
    // Triggers are rebuilt before the engine starts, the reverse of the order in PrepareMiseAjour.
    ExecuterCommandeCachee(
        tool,
        {QStringLiteral("sym_sync_triggers"), QStringLiteral("-engine"), engine, QStringLiteral("-silent")},
        QDir(ASession.LogPath()).filePath(QStringLiteral("sync-triggers.log")));
    ExecuterCommandeCachee(tool, {QStringLiteral("start_sym"), QStringLiteral("-silent")}, QString());
}

void AutoriseUSerAfterInstall() {
    TKvPgDataBase *db = GetFactDatabase();
    if (!db)
        return;
    Ignorer(QStringLiteral("disable_connect"),
            [&] { db->ExecuteDirect(QStringLiteral("SELECT setval('disable_connect', 0, false)")); });
}

void UpdateUrlVErsion(TInfoUserDossier &ASession) {
    if (!ASession.IsPosteServeur())
        return;
    // The folder is created when missing, so the file has somewhere to go. The version written is
    // the literal below, not a value read from the program.
    QDir().mkpath(ASession.BinPath());
    TIniFile ini(QDir(ASession.BinPath()).filePath(QStringLiteral("version.ini")));
    ini.WriteString(QStringLiteral("VELMORVERSION"), QStringLiteral("version"), QStringLiteral("7.0.0"));
}

// Only a failure to start raises; the exit code is not read and there is no time limit. Events are
// processed between waits of 10 ms, so user actions can run code while the caller is still inside
// this function.
void ExecuterCommandeCachee(const QString &AProgramme, const QStringList &AArguments,
                            const QString &AFichierSortie) {
    QProcess process;
    process.setProgram(AProgramme.trimmed());
    process.setArguments(AArguments);
    // With an output file, standard output goes there and replaces earlier content, while errors
    // still reach the application's own channel. These settings take effect at start, so they come
    // before it.
    if (!AFichierSortie.isEmpty()) {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(AFichierSortie, QIODevice::Truncate);
    } else {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    process.start();
    if (!process.waitForStarted())
        throw Exception(QStringLiteral("Impossible de lancer ") + AProgramme + QStringLiteral(" : ") +
                        process.errorString());
    // waitForFinished answers false also once the process is over, so the loop watches the state.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(10))
        QCoreApplication::processEvents();
    // Done once the process has ended, when the file is complete; a failed conversion is logged
    // and the call still succeeds.
    if (!AFichierSortie.isEmpty())
        Ignorer(AFichierSortie, [&] { ConvertFileToUtf8(AFichierSortie); });
}
