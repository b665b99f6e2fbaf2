// The session's side of the parameter database: its connection, its dossiers and the login
// accounts of each dossier. Every operation runs inside one nested transaction level of its own
// and ends only that level, so a caller's transaction stays the caller's.

#include "data/InterfaceSession.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvResourceStream.h"
#include "data/KvScramVerifier.h"
#include "data/KvSession.h"
#include "platform/ErrorSink.h"

namespace {

// Holds accented UTF-8 text, hence the passage through Tr before it goes into an exception.
const char *const kParamNonConnectee = "Base de données param non connectée\r"
                                       "Entrer avec le mot de passe ADMIN pour résoudre le problème";

QString Tr(const char *s) {
    return QString::fromUtf8(s);
}

} // namespace

// Does nothing when already connected. A failed connection is logged and not thrown, so the caller
// learns the outcome from FIBParam->Connected().
void TInfoUserDossier::ParamConnect() {
    if (FIBParam->Connected())
        return;
    // Forgets the version of the previous connection; -1 stays if this attempt fails, whereas
    // VersionParam stores 0 when it can't read one.
    FVersionParamDb = -1;
    FTraceError = QStringLiteral("param connecting");
    ConnectRoot(FIBParam.get(), FParamDbPath, false);
    try {
        FIBParam->SetConnected(true);
    } catch (Exception &e) {
        JournaliserErreur(&e, FTraceError + QStringLiteral("\r\n") + FIBParam->DatabaseName());
    }
    // Tested again because the catch above falls through to here. The version and the
    // administrator password can only be read over an open connection.
    if (FIBParam->Connected()) {
        VersionParam();
        loadParamRootPassWord();
    }
}

// A new path closes the connection first, since ParamConnect returns at once while the old one is
// open. Setting the same path again is not idle: if the connection is down, it tries once more. An
// empty path just leaves the database disconnected.
void TInfoUserDossier::SetParamDbPath(const QString &Value) {
    if (Value != FParamDbPath) {
        FIBParam->SetConnected(false);
        FParamDbPath = Value;
    }
    if (!FParamDbPath.isEmpty() && !FIBParam->Connected())
        ParamConnect();
}

// Answers 0 for no connection, no row, a null value or a failed query, for example when
// get_version() doesn't exist yet. InstallParamSchema counts on this: 0 is below any positive
// script version, so the script runs.
int32_t TInfoUserDossier::VersionParam() {
    if (!FIBParam->Connected())
        return 0;
    try {
        auto q = TKvPgSql::CreateRead(FIBParam.get(), QStringLiteral("select get_version()"));
        q->Execute();
        FVersionParamDb = q->Eof() || q->AsIsNull(0) ? 0 : q->AsInt32(0);
    } catch (const Exception &) {
        FVersionParamDb = 0;
    }
    return FVersionParamDb;
}

bool TInfoUserDossier::TrParam() const {
    return FIBParam->TransactionLevel() > 0;
}

// Opens a level only when there is none, so setting true twice doesn't nest. Setting false calls
// EndTransaction once, however deep the level is: from level 2, TrParam() can still answer true
// afterwards.
void TInfoUserDossier::SetTrParam(bool Value) {
    if (Value) {
        if (FIBParam->TransactionLevel() == 0)
            FIBParam->BeginTransaction();
    } else if (FIBParam->TransactionLevel() > 0) {
        FIBParam->EndTransaction();
    }
}

// The value read may be a clear password or a verifier; VerifierRootPassWord handles both forms
// and replaces the first by the second.
void TInfoUserDossier::loadParamRootPassWord() {
    if (!FIBParam->Connected())
        return;
    try {
        auto q = TKvPgSql::CreateRead(FIBParam.get(), QStringLiteral("Select pwd FROM SYSDBAPW LIMIT 1"));
        q->Execute();
        if (!q->Eof())
            FRootPassWord = q->AsString(0);
    } catch (const std::exception &e) {
        // Without it the administrator login is refused; ordinary users log in all the same.
        ErrorSink::Journaliser(e, QStringLiteral("SYSDBAPW\r\n") + FIBParam->DatabaseName());
    }
}

// Reads the version declared at the head of a script and cuts the head off in the caller's list.
// Answers -1 when no version line comes before the marker; if there are several, the last one
// counts. With "--VERSION=12" at index 0 and the marker at index 3, it answers 12 and removes
// indexes 0 to 3.
int32_t TInfoUserDossier::locateVersionScript(QStringList &Ascript) {
    int32_t result = -1;
    int marker = -1;
    for (int i = 0; i < Ascript.size(); ++i) {
        const QString t = Ascript[i].trimmed().toUpper();
        if (t.startsWith(QLatin1String("--VERSION="))) {
            // 10 is the length of "--VERSION=". The upper-case copy serves only to recognise the
            // line; the number is cut from the original text.
            const QString text = Ascript[i].trimmed().mid(10).trimmed();
            bool ok = false;
            result = text.toInt(&ok);
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text));
        }
        if (t.startsWith(QLatin1String("--DEBUT MODIFICATION"))) {
            marker = i;
            // Stops here so that nothing in the body of the script can be taken for its version.
            break;
        }
    }
    if (marker > 0)
        Ascript.remove(0, marker + 1);
    return result;
}

// Runs the embedded script unless the database already has its version or a later one. Errors are
// logged and not thrown on, so the caller gets no sign of a failure.
void TInfoUserDossier::InstallParamSchema() {
    if (!FIBParam->Connected())
        return;
    FTraceError = QStringLiteral("param schema");
    try {
        QByteArray bytes = TRessourceStream::ResourceBytes(QStringLiteral("VELMOR7PARAM"));
        // The UTF-8 byte order mark goes first, so that the first line starts with its own text
        // and can be recognised by its prefix.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        // Splitting on the line feed alone may leave a carriage return at the end of each line;
        // locateVersionScript trims its copies, so version lines are still recognised.
        QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        const int32_t v = locateVersionScript(lines);
        // For a script of version 12, a database at 12 or 13 is left alone and one at 11 is
        // updated. A script without a version gives -1 and so is run on every call.
        if (v > 0 && VersionParam() >= v)
            return;
        FIBParam->ExecuteDirect(lines.join(QLatin1Char('\n')));
    } catch (Exception &e) {
        JournaliserErreur(&e, FTraceError + QStringLiteral("\r\n") + FIBParam->DatabaseName());
    }
}

// Fills AcodeDossier with the dossiers in which this name and password open an account, and
// answers how many. The same name may exist in several dossiers with different passwords; only
// those that match are kept. Zero means the login is refused, while a missing connection throws.
int32_t TInfoUserDossier::LocateUserFiles(const QString &AuserName, const QString &ApassWord,
                                          TKvArrayInteger &AcodeDossier) {
    AcodeDossier.clear();
    if (!FIBParam->Connected()) {
        // Has to come before the throw, which leaves the method. The list is already cleared, so
        // the caller never sees dossiers of an earlier login.
        ArretVelmor();
        throw Exception(Tr(kParamNonConnectee));
    }
    // Only the name goes to the server; the stored verifiers come back and the typed password
    // is checked here, so no statement text, parameter or server log ever holds it.
    std::vector<int32_t> enClair; // accounts still holding a clear password that matched
    {
        TKvPgTransaction tr(*FIBParam);
        auto q = TKvPgSql::CreateRead(
            FIBParam.get(),
            QStringLiteral("select d.id, u.id, u.motdepasse from dossiers d join users u on u.catdossier = "
                           "d.id and upper(u.username) = upper(:usr) order by d.id"));
        q->ParamByName(QStringLiteral("usr"))->SetAsString(AuserName);
        q->Execute();
        while (!q->Eof()) {
            const QString stored = q->AsString(2);
            if (TScramVerifier::Matches(ApassWord, stored)) {
                // Comparing with the last code is enough to avoid duplicates because the query
                // sorts by dossier: matching rows of dossiers 3, 3 and 5 give 3 and 5. Without the
                // "order by", a dossier could be listed twice.
                if (AcodeDossier.empty() || AcodeDossier.back() != q->AsInt32(0))
                    AcodeDossier.push_back(q->AsInt32(0));
                // Filled even when the dossier is already in the list: the dossier is listed once,
                // but each matching account must have its own password replaced.
                if (!TScramVerifier::IsVerifier(stored))
                    enClair.push_back(q->AsInt32(1));
            }
            q->Next();
        }
        q->Close();
        tr.Commit();
    }
    // An account of an older parameter database keeps its password in clear until its first
    // successful login, which replaces it by its verifier. The login does not depend on it: a
    // failure is logged and the next login tries again. Inside a caller's transaction it waits
    // for the next login, so that a failure here cannot end the caller's work.
    if (!enClair.empty() && FIBParam->TransactionLevel() == 0)
        JournaliserEchec(QStringLiteral("Remplacement des mots de passe en clair"), [&] {
            // One level covers all the accounts, and it is committed only after the last update.
            // The "not like" condition leaves alone an account whose verifier was stored by
            // another workstation since the reading above.
            TKvPgTransaction tr(*FIBParam);
            auto u = TKvPgSql::CreateWrite(FIBParam.get(),
                                           QStringLiteral("update users set motdepasse = :v where id = :id "
                                                          "and motdepasse not like 'SCRAM-SHA-256$%'"));
            for (const int32_t id : enClair) {
                u->ParamByName(QStringLiteral("v"))->SetAsString(TScramVerifier::Make(ApassWord));
                u->ParamByName(QStringLiteral("id"))->SetAsInteger(id);
                u->Execute();
            }
            u.reset();
            tr.Commit();
        });
    return int32_t(AcodeDossier.size());
}

// Checks against the value held in memory by loadParamRootPassWord, without a new query. The
// replacement is only tried with a connection and outside any caller's transaction; otherwise the
// password stays in clear until a later login.
bool TInfoUserDossier::VerifierRootPassWord(const QString &APassword) {
    if (!TScramVerifier::Matches(APassword, FRootPassWord))
        return false;
    if (!TScramVerifier::IsVerifier(FRootPassWord) && FIBParam->Connected() &&
        FIBParam->TransactionLevel() == 0) {
        // The administrator password of an older parameter database, in clear: replaced by its
        // verifier at this first successful login (a failure is logged, the login stands).
        JournaliserEchec(QStringLiteral("Remplacement du mot de passe ADMIN en clair"), [&] {
            const QString verifier = TScramVerifier::Make(APassword);
            TKvPgTransaction tr(*FIBParam);
            auto u = TKvPgSql::CreateWrite(
                FIBParam.get(),
                QStringLiteral("update sysdbapw set pwd = :v where pwd not like 'SCRAM-SHA-256$%'"));
            u->ParamByName(QStringLiteral("v"))->SetAsString(verifier);
            u->Execute();
            u.reset();
            tr.Commit();
            // Set only after the commit, so that memory doesn't hold a verifier the database
            // refused. If the update fails, the clear value stays and the next login tries again.
            FRootPassWord = verifier;
        });
    }
    return true;
}

// Loads one dossier's record into the session's fields. An unknown code isn't an error: it answers
// false and empties the fields, so nothing of the previous dossier remains.
bool TInfoUserDossier::LoadDossierFromDataBase(int32_t Acode) {
    TKvPgTransaction tr(*FIBParam);
    auto q = TKvPgSql::CreateRead(
        FIBParam.get(), QStringLiteral("select dossier, dbname, dbhost, dbport, observation, debexercice, "
                                       "finexercice, localite, backuppath from dossiers where id = :id"));
    q->ParamByName(QStringLiteral("id"))->SetAsInteger(Acode);
    q->Execute();
    if (q->Eof()) {
        q->Close();
        tr.Commit();
        // 0 is the mark of no dossier: SaveParamUserToDataBase and DeleteParamUserFromDataBase
        // refuse to work with it.
        FIdDossier = 0;
        FNomDossier.clear();
        FDossierDbPath.clear();
        Fobservation.clear();
        FLocalite.clear();
        FdateDebDos = 0;
        FdateFinDos = 0;
        FIsPosteServeur = false;
        return false;
    }
    FIdDossier = Acode;
    FNomDossier = q->AsString(0);
    // The columns are read by position, so the order of the select matters: 2 is the host, 3 the
    // port, 1 the database name. A null port is passed as 0.
    FDossierDbPath = CheminDossierParam(q->AsString(2), q->AsIsNull(3) ? 0 : q->AsInt32(3), q->AsString(1));
    FIsPosteServeur = false;
    Fobservation = q->AsString(4);
    FdateDebDos = q->AsDateTime(5);
    FdateFinDos = q->AsDateTime(6);
    FLocalite = q->AsString(7);
    // backuppath is read but the backup folder comes from "backup.ini"
    q->Close();
    tr.Commit();
    return true;
}

// Writes the session's fields as a dossier and answers its id: a positive Acode updates that row,
// any other value inserts a new one. Only the insert looks for the name beforehand; an update that
// takes another dossier's name is stopped by the unique index, with the same message.
int32_t TInfoUserDossier::SaveDossierToDataBase(int32_t Acode) {
    if (FNomDossier.isEmpty())
        throw Exception(QStringLiteral("Nom du dossier manquant"));
    if (FDossierDbPath.isEmpty())
        throw Exception(QStringLiteral("Chemin de la base donnée manquante"));
    // The path is taken apart and the backup folder fetched before the transaction opens, so an
    // error in either leaves no level to undo.
    const TPathDatabase path = ::GetPathDatabase(FDossierDbPath);
    const QString dejaPris =
        QStringLiteral("Le nom du dossier ") + FNomDossier + QStringLiteral(" existe déja");
    const QString backup = PathBackup();
    TKvPgTransaction tr(*FIBParam);
    std::unique_ptr<TKvPgSql> q;
    if (Acode > 0) {
        q = TKvPgSql::CreateWrite(
            FIBParam.get(),
            QStringLiteral(
                "update dossiers set dossier = :dossier, dbname = :dbname, dbhost = :dbhost, dbport = "
                ":dbport, backuppath = :backuppath,\nobservation = :observation, DEBEXERCICE = :datedeb, "
                "FINEXERCICE = :datefin, localite = :localite where id = :id"));
    } else {
        auto check = TKvPgSql::CreateRead(
            FIBParam.get(), QStringLiteral("select id from dossiers where upper(dossier) = upper(:dos)"));
        check->ParamByName(QStringLiteral("dos"))->SetAsString(FNomDossier);
        check->Execute();
        if (!check->Eof())
            throw Exception(dejaPris);
        check->Close();
        q = TKvPgSql::CreateWrite(
            FIBParam.get(),
            QStringLiteral(
                "insert into DOSSIERS (DOSSIER, DBNAME, DBHOST, DBPORT, BACKUPPATH, OBSERVATION, "
                "DEBEXERCICE, FINEXERCICE, LOCALITE)\nvalues (:DOSSIER, :DBNAME, :DBHOST, :DBPORT, "
                ":BACKUPPATH, :OBSERVATION, :DATEDEB, :DATEFIN, :LOCALITE) RETURNING ID"));
    }
    // The bindings down to "localite" serve both statements, whose parameter names differ only in
    // case, so they rely on ParamByName ignoring it. A column added to one statement must be added
    // to the other; only :id belongs to the update alone.
    q->ParamByName(QStringLiteral("dossier"))->SetAsString(FNomDossier);
    q->ParamByName(QStringLiteral("dbname"))->SetAsString(path.FDatabaseName);
    q->ParamByName(QStringLiteral("dbhost"))->SetAsString(path.Fcomputer);
    q->ParamByName(QStringLiteral("dbport"))->SetAsInteger(path.FPort);
    q->ParamByName(QStringLiteral("backuppath"))->SetAsString(backup);
    q->ParamByName(QStringLiteral("observation"))->SetAsString(Fobservation);
    // A date of 0 means none was entered and is stored as null, not as the day that 0 stands for.
    if (FdateDebDos > 0)
        q->ParamByName(QStringLiteral("datedeb"))->SetAsDate(FdateDebDos);
    else
        q->ParamByName(QStringLiteral("datedeb"))->SetNull();
    if (FdateFinDos > 0)
        q->ParamByName(QStringLiteral("datefin"))->SetAsDate(FdateFinDos);
    else
        q->ParamByName(QStringLiteral("datefin"))->SetNull();
    q->ParamByName(QStringLiteral("localite"))->SetAsString(FLocalite);
    int32_t id = Acode;
    try {
        if (Acode > 0) {
            q->ParamByName(QStringLiteral("id"))->SetAsInteger(Acode);
            q->ExecOneRow(); // a dossier removed meanwhile is not reported as saved
        } else {
            q->Execute();
            // The new id comes from the RETURNING clause, so no second query is needed to find the
            // row.
            id = q->AsInt32(0);
        }
    } catch (const EKvPostgreSQLError &e) {
        // Another workstation created the same name meanwhile: the unique index refuses it.
        if (e.Kind() == TKvPgErrorKind::UniqueViolation)
            throw Exception(dejaPris);
        throw;
    }
    q->Close();
    tr.Commit();
    // Changed only once the commit has passed: after a failed save the session still points at its
    // former dossier.
    FIdDossier = id;
    return id;
}

// True means the name is free. False means either that there is no connection, with IdDossier left
// as it was, or that the user agreed to replace the dossier whose id is now in IdDossier. A
// refusal throws. Names are compared without regard to case.
bool TInfoUserDossier::CheckNomDossier(const QString &Anom, int32_t &IdDossier) {
    if (!FIBParam->Connected())
        return false;
    {
        // The block ends the transaction before the question is asked, so none of its own stays
        // open while the user makes up his mind.
        TKvPgTransaction tr(*FIBParam);
        auto q = TKvPgSql::CreateRead(
            FIBParam.get(), QStringLiteral("select id from dossiers where upper(dossier) = upper(:doss)"));
        q->ParamByName(QStringLiteral("doss"))->SetAsString(Anom);
        q->Execute();
        IdDossier = q->Eof() ? 0 : q->AsInt32(0);
        q->Close();
        tr.Commit();
    }
    if (IdDossier == 0)
        return true;
    const bool remplacer =
        InterfaceSession().Confirmer(QStringLiteral("Ce dossier existe déjà. Voulez-vous le remplacer ?"));
    if (!remplacer)
        throw Exception(QStringLiteral("Erreur : le nom du dossier ") + Anom +
                        QStringLiteral(" doit être unique"));
    return false;
}

// Creates the account in the current dossier or gives an existing one a new password, and answers
// its id. The arguments are taken by value because they may be overwritten: an empty name takes
// both name and password from the session, and a password passed with it is ignored.
int32_t TInfoUserDossier::SaveParamUserToDataBase(QString AuserName, QString ApassWord) {
    if (FIdDossier == 0)
        throw Exception(QStringLiteral("Nom du dossier manquant"));
    if (AuserName.isEmpty()) {
        AuserName = Fusername;
        ApassWord = Fmotpasse;
    }
    if (AuserName.isEmpty() || ApassWord.isEmpty())
        throw Exception(QStringLiteral("Nom utilisateur ou mot de passe incorrect"));
    // The account keeps the password's verifier, which is also what its role is given.
    const QString verifier = TScramVerifier::ForStorage(ApassWord);
    TKvPgTransaction tr(*FIBParam);
    int32_t existing = 0;
    {
        // The search is limited to the current dossier and ignores case: saving "Paul" where
        // "PAUL" exists updates that row, which then takes the new spelling, instead of adding a
        // second account.
        auto q = TKvPgSql::CreateRead(
            FIBParam.get(),
            QStringLiteral("select id from users where catDossier = :id and upper(username) = upper(:usr)"));
        q->ParamByName(QStringLiteral("id"))->SetAsInteger(FIdDossier);
        q->ParamByName(QStringLiteral("usr"))->SetAsString(AuserName);
        q->Execute();
        existing = q->Eof() ? 0 : q->AsInt32(0);
    }
    int32_t result = existing;
    if (existing != 0) {
        auto q = TKvPgSql::CreateWrite(
            FIBParam.get(), QStringLiteral("update USERS set CATDOSSIER = :CATDOSSIER, USERNAME = :USERNAME, "
                                           "MOTDEPASSE = :MOTDEPASSE where id = :id"));
        q->ParamByName(QStringLiteral("CATDOSSIER"))->SetAsInteger(FIdDossier);
        q->ParamByName(QStringLiteral("USERNAME"))->SetAsString(AuserName);
        q->ParamByName(QStringLiteral("MOTDEPASSE"))->SetAsString(verifier);
        q->ParamByName(QStringLiteral("id"))->SetAsInteger(existing);
        // The row was found a moment ago, but another workstation may have deleted it since; a
        // plain Execute would then change nothing and still report the old id.
        q->ExecOneRow();
    } else {
        auto q = TKvPgSql::CreateWrite(
            FIBParam.get(),
            QStringLiteral("insert into USERS (CATDOSSIER, USERNAME, MOTDEPASSE) values (:ID, "
                           ":USERNAME, :PASSWORD) RETURNING ID"));
        q->ParamByName(QStringLiteral("ID"))->SetAsInteger(FIdDossier);
        q->ParamByName(QStringLiteral("USERNAME"))->SetAsString(AuserName);
        q->ParamByName(QStringLiteral("PASSWORD"))->SetAsString(verifier);
        q->Execute();
        result = q->AsInt32(0);
    }
    tr.Commit();
    return result;
}

// Removes the name from the current dossier only, whatever its case; accounts of the same name in
// other dossiers stay. Deleting an unknown name passes silently, since Execute doesn't ask for a
// row to be affected.
void TInfoUserDossier::DeleteParamUserFromDataBase(const QString &AuserName) {
    if (FIdDossier == 0)
        throw Exception(QStringLiteral("Nom du dossier manquant"));
    if (AuserName.isEmpty())
        throw Exception(QStringLiteral("Nom utilisateur ou mot de passe incorrect"));
    TKvPgTransaction tr(*FIBParam);
    auto q = TKvPgSql::CreateWrite(
        FIBParam.get(),
        QStringLiteral("delete from users where catDossier = :id and upper(username) = upper(:usr)"));
    q->ParamByName(QStringLiteral("id"))->SetAsInteger(FIdDossier);
    q->ParamByName(QStringLiteral("usr"))->SetAsString(AuserName);
    q->Execute();
    q->Close();
    tr.Commit();
}

// Tells whether the parameter database has no login account at all; it counts the users of all
// dossiers, not the dossiers. Without a connection it answers false, so an unreachable database
// isn't taken for an empty one.
bool TInfoUserDossier::isZeroDossier() {
    if (!FIBParam->Connected())
        return false;
    TKvPgTransaction tr(*FIBParam);
    auto q = TKvPgSql::CreateRead(FIBParam.get(), QStringLiteral("select count(*) from users"));
    q->Execute();
    const bool zero = q->Eof() || q->AsInt64(0) == 0;
    q->Close();
    tr.Commit();
    return zero;
}
