/*
 * Keeps the single user session of the process: its login, its accounting period and the context
 * values it shares with the database server. InfoUserDossier creates the session on first use and
 * LibererInfoUserDossier ends it. Context values are written as server settings and remembered in
 * FContexte, so that ReconnecterDossier can replay them on a new connection. Changing the period
 * opens a control session on the server, whose identifier becomes the IDCESSION value.
 * Independently of the session object, the superuser password is read from a private file and
 * cached under a mutex.
 */
#include "data/KvSession.h"

#include "data/KvGroupRights.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvPgText.h"
#include "platform/ErrorSink.h"
#include "platform/FormatFloat.h"
#include "platform/Registry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSysInfo>
#include <QtCore/QThread>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

bool RechargementDemande = false;

namespace {

// A function-local static is built on first call, so it does not depend on the initialisation
// order of other globals. It holds null until InfoUserDossier fills it.
std::unique_ptr<TInfoUserDossier> &Instance() {
    static std::unique_ptr<TInfoUserDossier> session;
    return session;
}

QString ProgramFolder() {
    // applicationDirPath needs an application object; before one exists, the link to the running
    // executable is resolved instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace

// The caller borrows the pointer: it is dangling after LibererInfoUserDossier, and a later call
// makes a new session.
TInfoUserDossier *InfoUserDossier() {
    std::unique_ptr<TInfoUserDossier> &s = Instance();
    if (!s)
        s = std::make_unique<TInfoUserDossier>();
    return s.get();
}

// Never creates a session, so the result is null before the first InfoUserDossier and after the
// release.
TInfoUserDossier *InfoUserDossierExistant() {
    return Instance().get();
}

void LibererInfoUserDossier() {
    // The rights are detached while the session still exists. With no session, the whole call does
    // nothing.
    if (Instance())
        SessionRights::SetNoSession();
    Instance().reset();
}

// ---------------------------------------------------------------- creation

TInfoUserDossier::TInfoUserDossier() : TInfoUserDossier(ProgramFolder()) {}

void TInfoUserDossier::InitialiserRepertoires() {
    InitialiserRepertoires(ProgramFolder());
}

// The default constructor delegates here with the program's folder, so all the set-up is in one
// place.
TInfoUserDossier::TInfoUserDossier(const QString &AProgramFolder) {
    InitialiserRepertoires(AProgramFolder);
    FExerciceDatePeriode.Clear();
    FTraceError = QStringLiteral("Create Info user dossier");
    FIBParam = std::make_unique<TKvPgDataBase>();
    InitialiserValeursDefaut();
    LireNomOrdinateur();
    LoadCheckVelmorUpdateVersion();
    FIsSymPresent = -1;
}

TInfoUserDossier::~TInfoUserDossier() = default;

// The session starts in the ADMIN group without a login, with dates running from 1 January to 31
// December of the current year.
void TInfoUserDossier::InitialiserValeursDefaut() {
    FinfoUser.Fgroupe = QStringLiteral("ADMIN");
    Fusername.clear();
    Fmotpasse.clear();
    const int year = QDate::currentDate().year();
    FdateDebDos = DateTime::EncodeDate(year, 1, 1);
    FdateFinDos = DateTime::EncodeDate(year, 12, 31);
}

void TInfoUserDossier::LireNomOrdinateur() {
    // The workstation's short name, as the 15-character computer name of the network.
    const QString host = QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).toUpper().left(15);
    FComputerName = host.isEmpty() ? QStringLiteral("COMPUTER") : host;
}

// The shared pointer keeps the rights object alive for a caller that still holds it when the
// session's rights change.
std::shared_ptr<const IKvGroupRights> TInfoUserDossier::AccessManager() const {
    return SessionRights::Group();
}

// ---------------------------------------------------------------- connections

TKvPgDataBase *TInfoUserDossier::IbFacturation() {
    return GetFactDatabase();
}

void TInfoUserDossier::Connect(TKvPgDataBase *aDB, const QString &aUrlConnection, bool doconnect) {
    if (!aDB)
        return;
    // The session's login is only the default: a user name in the path replaces name and password
    // together, so the two never come from different sources.
    aDB->SetUserName(Fusername);
    aDB->SetPassword(Fmotpasse);
    const TPathDatabase path = ::GetPathDatabase(aUrlConnection);
    if (!path.FUserName.isEmpty()) {
        aDB->SetUserName(path.FUserName);
        aDB->SetPassword(path.FPassword);
    }
    ::AppliquerCheminBase(aDB, path, doconnect, FLectureSeule);
}

void TInfoUserDossier::ConnectRoot(TKvPgDataBase *aDB, const QString &aUrlConnection, bool doconnect) {
    if (!aDB)
        return;
    aDB->SetUserName(QStringLiteral("postgres"));
    // May be empty, when the file is missing, unreadable or open to other users.
    aDB->SetPassword(SuperUserPassword());
    const TPathDatabase path = ::GetPathDatabase(aUrlConnection);
    if (!path.FUserName.isEmpty()) {
        aDB->SetUserName(path.FUserName);
        aDB->SetPassword(path.FPassword);
    }
    ::AppliquerCheminBase(aDB, path, doconnect, false);
}

namespace {
// A connection error may not carry a password into a message or the log.
QString SansSecret(QString text, const QString &secret) {
    // A very short secret would match inside ordinary words and make the message unreadable; the
    // limit also excludes an empty one, which would match at every position.
    if (secret.size() >= 3)
        text.replace(secret, QStringLiteral("********"));
    return text;
}
} // namespace

bool TInfoUserDossier::TestConnect(const QString &dbPath, QString &ErrorStr) {
    if (dbPath.isEmpty()) {
        ErrorStr = QStringLiteral("nom de la base de données vide");
        return false;
    }
    // A local connection, so the test leaves the session's own databases alone.
    TKvPgDataBase db;
    try {
        ConnectRoot(&db, dbPath, true);
        ErrorStr.clear();
        return true;
    } catch (const Exception &e) {
        // The password is read back from the connection because ConnectRoot may have taken it from
        // the path instead of the file.
        ErrorStr = SansSecret(e.Message(), db.Password());
        return false;
    }
}

void TInfoUserDossier::ArretVelmor() {
    // Set before the loop is left, so code running after the loop returns already sees it.
    FAbortVelmor = true;
    // Leaves the running event loop; before the loop starts the caller tests AbortVelmor.
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

// ---------------------------------------------------------------- exercise and context

TGUID TInfoUserDossier::CodePeriode() {
    // The period held locally wins; the server is asked only while there is none.
    if (!FExerciceDatePeriode.FCodePeriode.IsEmpty())
        return FExerciceDatePeriode.FCodePeriode;
    const QVariant v = getContext(QStringLiteral("CODEPERIODE"));
    TGUID code;
    // A missing or malformed value gives an empty identifier and is not remembered, so the next
    // call asks again.
    if (v.isNull() || !TryTextToGuid(v.toString(), code))
        return TGUID();
    FExerciceDatePeriode.Init(code, true);
    return code;
}

void TInfoUserDossier::SetCodePeriode(const TGUID &Value) {
    // CodePeriode also loads the server's period when none is held yet, so the previous value
    // saved below can be that one.
    if (Value.IsEmpty() || Value == CodePeriode())
        return;
    const TGUID previous = FExerciceDatePeriode.FCodePeriode;
    // OuvrirSessionControle reads the period through CodePeriode, so the new one must be in place
    // before it is called.
    FExerciceDatePeriode.Init(Value, true);
    try {
        OuvrirSessionControle();
    } catch (...) {
        if (!previous.IsEmpty()) {
            // The first error is the one to report; a failed return to the previous period is
            // only logged.
            JournaliserEchec(QStringLiteral("Retour à l'exercice précédent"),
                             [&] { FExerciceDatePeriode.Init(previous, true); });
        }
        // Passes on the original exception, after the return to the previous period has been
        // tried.
        throw;
    }
}

void TInfoUserDossier::SetIDCession(const TGUID &Value) {
    // The field is set even without a connection, in which case SetContext does nothing.
    FIDCession = Value;
    SetContext(QStringLiteral("IDCESSION"), GUIDToString(Value));
}

QString TInfoUserDossier::TexteContexte(const QVariant &Value) {
    if (!Value.isValid() || Value.isNull())
        return QString();
    switch (Value.typeId()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QString::number(Value.toLongLong());
    // Unsigned types have their own branch: a 64-bit value above the signed maximum would turn
    // negative in the one above.
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(Value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double: {
        // The server reads numbers with a point, whatever the regional decimal separator.
        TFormatSettings fs = FormatSettings();
        fs.DecimalSeparator = QLatin1Char('.');
        fs.ThousandSeparator = QChar();
        return FormatFloat(QStringLiteral("#0.#######"), Value.toDouble(), fs);
    }
    // A plain date converts to midnight, so its text ends in 00:00:00.
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        // Likewise dates: always year/month/day hours:minutes:seconds.
        return Value.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    case QMetaType::Bool:
        return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return Value.toString();
    }
}

void TInfoUserDossier::SetContext(const QString &Name, const QVariant &Value) {
    TKvPgDataBase *db = IbFacturation();
    // Without a connection the value is dropped, not queued: it does not enter FContexte either.
    if (!db || !db->Connected())
        return;
    // Name and value are bound, never spliced into the text.
    TKvPgSql q(nullptr);
    q.SetDatabase(db);
    // The last argument, false, makes the setting last for the server session instead of the
    // current transaction.
    q.SQL().SetText(QStringLiteral("SELECT set_config(:nom, :valeur, false)"));
    // The prefix and lower case give the setting its name: IDCESSION becomes velmor.idcession.
    q.Params().ParamByName(QStringLiteral("nom"))->SetAsString(QStringLiteral("velmor.") + Name.toLower());
    q.Params().ParamByName(QStringLiteral("valeur"))->SetAsString(TexteContexte(Value));
    q.Execute();
    // Recorded only after the server accepted it, so a refused value is not replayed. The
    // lower-case key gives two spellings of a name one entry.
    FContexte.insert(Name.toLower(), Value);
}

void TInfoUserDossier::ReconnecterDossier() {
    TKvPgDataBase *db = IbFacturation();
    if (!db)
        return;
    // Connecting releases the broken link first: the new server session starts from nothing.
    db->SetConnected(true);
    // Iterates over a copy because SetContext inserts into FContexte during the loop.
    const QHash<QString, QVariant> contexte = FContexte;
    for (auto it = contexte.cbegin(); it != contexte.cend(); ++it)
        SetContext(it.key(), it.value());
}

QVariant TInfoUserDossier::getContext(const QString &Name) {
    TKvPgDataBase *db = IbFacturation();
    if (!db || !db->Connected())
        return QVariant();
    TKvPgSql q(nullptr);
    q.SetDatabase(db);
    q.SQL().SetText(QStringLiteral("SELECT public.get_context(:name)"));
    q.Params().ParamByName(QStringLiteral("name"))->SetAsString(Name);
    q.Execute();
    // No row, a null and an empty text all end as a null variant, so callers need only one test.
    if (q.Eof() || q.AsIsNull(0))
        return QVariant();
    const QString v = q.AsString(0);
    return v.isEmpty() ? QVariant() : QVariant(v);
}

// Asks the server and leaves FIDCession as it is; an absent or malformed value gives an empty
// identifier.
TGUID TInfoUserDossier::GetIDCessionFromServer() {
    const QVariant v = getContext(QStringLiteral("IDCESSION"));
    TGUID id;
    if (v.isNull() || !TryTextToGuid(v.toString(), id))
        return TGUID();
    return id;
}

void TInfoUserDossier::OuvrirSessionControle() {
    // Without a user, a period or a database there is no session to open, and the call returns
    // without an error.
    if (FIdUser.IsEmpty())
        return;
    const TGUID periode = CodePeriode();
    TKvPgDataBase *db = IbFacturation();
    if (periode.IsEmpty() || !db)
        return;
    try {
        TKvPgSql q(nullptr);
        q.SetDatabase(db);
        q.SQL().SetText(QStringLiteral(
            "select velmor_runtime.ouvrir_session_controle(:codeperiode_id, :mag_id, :nocession)"));
        q.Params().ParamByName(QStringLiteral("codeperiode_id"))->SetAsGuid(periode);
        // An empty identifier is sent as a null, not as an identifier made of zeros.
        if (FMag.IsEmpty())
            q.Params().ParamByName(QStringLiteral("mag_id"))->SetNull();
        else
            q.Params().ParamByName(QStringLiteral("mag_id"))->SetAsGuid(FMag);
        q.Params()
            .ParamByName(QStringLiteral("nocession"))
            ->SetAsString(FinfoUser.FNom + QStringLiteral(" (") +
                          PgText::FormatDateTimePattern(QStringLiteral("dd/mm/yyyy"), DateTime::Today()) +
                          QStringLiteral(")"));
        q.Execute();
        const TGUID id = q.Eof() || q.AsIsNull(0) ? TGUID() : q.AsUuid(0);
        // The query is finished before SetIDCession runs another one on the same database.
        q.Close();
        if (!id.IsEmpty())
            SetIDCession(id);
        else if (!FSymIdentiteAbsente)
            throw Exception(QStringLiteral("Aucune session de contrôle pour l'utilisateur ") +
                            FinfoUser.Fusername);
    } catch (const Exception &) {
        // Covers the query, SetIDCession and the exception raised just above. With the flag set
        // the failure is dropped; otherwise it reaches SetCodePeriode, which goes back to the
        // previous period.
        if (!FSymIdentiteAbsente)
            throw;
    }
}

// ---------------------------------------------------------------- superuser password

namespace {
std::mutex gSuperUserLock;
// Separate from the text because an empty password is also a valid outcome of reading: it means
// that nothing usable was found.
bool gSuperUserLu = false;
QString gSuperUser;
} // namespace

QString SuperUserPasswordFile() {
    return TRegistry::StorageFolder() + QStringLiteral("/superuser.pw");
}

QString LireSecretPrive(const QString &AName) {
    struct stat st {};
    // Every failure returns the same empty string, so a caller cannot tell a missing file from a
    // refused one.
    if (::stat(QFile::encodeName(AName).constData(), &st) != 0)
        return {};
    // The mask covers all group and other permissions: mode 0600 passes, 0640 is refused. The file
    // must also belong to the user running the process.
    if ((st.st_mode & 077) != 0 || st.st_uid != ::getuid())
        return {};
    QFile f(AName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Only the first line counts; its line ending is removed, but blanks around the password are
    // kept.
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QString SuperUserPassword() {
    // Held while the file is read, so threads arriving together wait for one read and get the same
    // text.
    std::lock_guard<std::mutex> g(gSuperUserLock);
    if (gSuperUserLu)
        return gSuperUser;
    // Marks the attempt, not its success: after a failed read the empty result stays until
    // OublierSuperUserPassword is called.
    gSuperUserLu = true;
    gSuperUser = LireSecretPrive(SuperUserPasswordFile());
    return gSuperUser;
}

QString AdminPasswordFile() {
    return TRegistry::StorageFolder() + QStringLiteral("/admin.pw");
}

QString AdminPasswordParDefaut() {
    // Not cached, unlike the superuser password: each call reads the file again.
    return LireSecretPrive(AdminPasswordFile());
}

void OublierSuperUserPassword() {
    std::lock_guard<std::mutex> g(gSuperUserLock);
    // Makes the next SuperUserPassword read the file again, for instance after its content has
    // changed.
    gSuperUserLu = false;
    gSuperUser.clear();
}
