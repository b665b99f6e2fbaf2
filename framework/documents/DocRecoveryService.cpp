// The recovery service: the queue of snapshots, the atomic writes, the retry timer, the error log
// and the clearing of the files of an editing session.

#include "data/KvFileUtils.h"
#include "framework/documents/DocRecovery.h"
#include "framework/documents/DocRecoveryText.h"
#include "platform/ErrorSink.h"
#include "platform/FileErrors.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DocRecovery;

namespace {

// The error code is a parameter so that callers can pass an errno saved earlier, before a clean-up
// call such as close could change it.
QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all bytes to a new private file (replacing an earlier one), flushed to the disk.
void WriteSynced(const QString &path, const QByteArray &bytes) {
    const QByteArray name = QFile::encodeName(path);
    // The mode given to open counts only when the file is created. The fchmod below applies 0600
    // to a file left there with wider rights.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw EFCreateError(
            QStringLiteral("Impossible de créer le fichier %1 : %2").arg(path, SystemText(errno)));
    // Holds the first failure. The steps after it are skipped, except the close, which runs in
    // every case so that the descriptor is not leaked; the exception is raised last.
    int error = 0;
    if (::fchmod(fd, 0600) != 0)
        error = errno;
    qsizetype done = 0;
    while (error == 0 && done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped: if
        // 4096 of 10000 bytes are taken, the next call starts at offset 4096 and asks for 5904. A
        // call interrupted by a signal is simply repeated.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno != EINTR)
                error = errno;
        } else {
            done += n;
        }
    }
    // The content has to reach the disk before the caller renames the file; otherwise a power cut
    // could leave the final name on an incomplete file.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // A late write error may be reported by close, so it counts too, but it does not replace an
    // earlier one.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw EInOutError(
            QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, SystemText(error)));
}

// Makes a rename durable: the folder's entry is flushed too.
void SyncFolder(const QString &folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw EInOutError(
            QStringLiteral("Impossible d'ouvrir le dossier %1 : %2").arg(folder, SystemText(errno)));
    const int rc = ::fsync(fd);
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(fd);
    if (rc != 0)
        throw EInOutError(
            QStringLiteral("Impossible d'écrire le dossier %1 : %2").arg(folder, SystemText(error)));
}

// Creates the folder and its missing parents; the folder itself is private to the user since the
// files hold business data in clear.
void CreatePrivateFolder(const QString &folder) {
    const QByteArray name = QFile::encodeName(folder);
    QString done;
    // The path is built up one part at a time: "/a/b" splits into an empty part, "a" and "b", so
    // the empty prefix is skipped, then "/a" and "/a/b" are made.
    const QStringList parts = folder.split(QLatin1Char('/'));
    for (int i = 0; i < parts.size(); ++i) {
        done += (i == 0 ? QString() : QStringLiteral("/")) + parts.at(i);
        if (done.isEmpty())
            continue;
        const QByteArray step = QFile::encodeName(done);
        // Only the last part gets mode 0700; missing parents get the usual rights, reduced by the
        // process's umask. A folder that already exists is no error, and the checks below look at
        // what is really there.
        if (::mkdir(step.constData(), i == parts.size() - 1 ? 0700 : 0777) != 0 && errno != EEXIST)
            throw EInOutError(QStringLiteral("Impossible de créer le dossier de récupération %1 : %2")
                                  .arg(folder, SystemText(errno)));
    }
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        throw EInOutError(QStringLiteral("Impossible de créer le dossier de récupération %1 : %2")
                              .arg(folder, SystemText(errno)));
    // mkdir also answers EEXIST when a plain file has that name, so the kind is checked here.
    if (!S_ISDIR(st.st_mode))
        throw EInOutError(QStringLiteral("Impossible de créer le dossier de récupération %1 : %2")
                              .arg(folder, SystemText(ENOTDIR)));
    // A folder that was there before is made private too; another user's folder is not used.
    if (st.st_uid != ::geteuid())
        throw EInOutError(
            QStringLiteral("Le dossier de récupération %1 appartient à un autre utilisateur.").arg(folder));
    // The mask 077 picks out the group and other rights: 0755 leaves 055 and is changed to 0700,
    // while 0700 leaves 0 and needs no call.
    if ((st.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        throw EInOutError(QStringLiteral("Impossible de protéger le dossier de récupération %1 : %2")
                              .arg(folder, SystemText(errno)));
}

// Key, user and kind must all match; then a given session decides alone and the document is not
// looked at. The document counts only when no session is given, and with neither identifier
// nothing matches, so an incomplete request removes nothing from the queue.
bool IsClearTarget(const TDocRecoverySnapshot &s, const QString &ADatabaseKey, const TGUID &AUserId,
                   const TGUID &ADocId, const TGUID &ASessionId, int ATypeX) {
    if (s.DatabaseKey.compare(ADatabaseKey, Qt::CaseInsensitive) != 0 || s.UserId != AUserId ||
        s.TypeX != ATypeX)
        return false;
    if (!ASessionId.IsEmpty())
        return s.SessionId == ASessionId;
    if (!ADocId.IsEmpty())
        return s.DocId == ADocId;
    return false;
}

// An empty user accepts the copies of every user of that database, whereas IsClearTarget compares
// the user strictly.
bool OfKeyAndUser(const TDocRecoverySnapshot &s, const QString &ADatabaseKey, const TGUID &AUserId) {
    return s.DatabaseKey.compare(ADatabaseKey, Qt::CaseInsensitive) == 0 &&
           (AUserId.IsEmpty() || s.UserId == AUserId);
}

} // namespace

// An empty folder means the default one of GetRecoveryDir, and an empty clock means the system
// time. The timer is set up but not started; it starts with the first queued snapshot or with
// StartAutoSave.
TDocRecoveryService::TDocRecoveryService(const QString &ARecoveryDir, TClock AClock)
    : FTimer(std::make_unique<QTimer>()), FRecoveryDir(ARecoveryDir), FClock(std::move(AClock)) {
    FTimer->setInterval(int(FSaveIntervalMs));
    QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), [this] { OnAutoSaveTimer(); });
}

TDocRecoveryService::~TDocRecoveryService() {
    StopAutoSave();
}

// The first call creates the service and, with it, a QTimer that belongs to the calling thread.
// That thread must run an event loop for the timed saves to happen.
TDocRecoveryService &TDocRecoveryService::GetInstance() {
    static std::unique_ptr<TDocRecoveryService> instance;
    if (!instance)
        instance = std::make_unique<TDocRecoveryService>();
    return *instance;
}

TDateTime TDocRecoveryService::Now() const {
    return FClock ? FClock() : DateTime::Now();
}

void TDocRecoveryService::StartAutoSave() {
    FTimer->start();
}

void TDocRecoveryService::StopAutoSave() {
    FTimer->stop();
}

bool TDocRecoveryService::AutoSaveActive() const {
    return FTimer->isActive();
}

int TDocRecoveryService::AutoSaveInterval() const {
    return FTimer->interval();
}

// Makes the timer run exactly while snapshots are queued. A timer already running is left alone,
// since starting it again would restart its countdown.
void TDocRecoveryService::UpdateTimer() {
    if (FPendingSnapshots.isEmpty())
        FTimer->stop();
    else if (!FTimer->isActive())
        FTimer->start();
}

// Asking for the folder also creates it and checks its owner and rights, so each path built from
// it may touch the disk and may raise.
QString TDocRecoveryService::GetRecoveryDir() const {
    QString folder = FRecoveryDir;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 QStringLiteral("/VELMOR7/recovery");
    // Cleaning removes a trailing slash, so the last part that CreatePrivateFolder sees is the
    // folder itself, the one that gets mode 0700.
    folder = QDir::cleanPath(folder);
    // Also when it exists: a folder made open by someone else is closed again before use.
    CreatePrivateFolder(folder);
    return folder;
}

// The name depends on key, user, kind, document and session, so a later snapshot of the same
// editing session and document gets the same path and replaces the earlier file.
QString TDocRecoveryService::GetSnapshotFilePath(const TDocRecoverySnapshot &ASnapshot) const {
    return GetRecoveryDir() + QLatin1Char('/') + SnapshotFileName(ASnapshot);
}

QString TDocRecoveryService::GetErrorLogPath() const {
    try {
        return GetRecoveryDir() + QStringLiteral("/recovery-errors.log");
    } catch (const Exception &) {
        // No recovery folder: the log still has to land somewhere the user can find it, under a
        // name of this user's (the temporary folder is shared).
        return QDir::tempPath() + QStringLiteral("/velmor7-recovery-errors-%1.log").arg(::geteuid());
    }
}

// Queues the snapshot under its file path, so several changes between two ticks leave one entry,
// the latest. A running timer is not restarted, and continuous typing therefore cannot put off the
// save. If the recovery folder cannot be made, this raises before anything is queued.
void TDocRecoveryService::NotifyModification(const TDocRecoverySnapshot &ASnapshot) {
    FPendingSnapshots.insert(GetSnapshotFilePath(ASnapshot), ASnapshot);
    if (!FTimer->isActive()) {
        FTimer->setInterval(int(FSaveIntervalMs));
        FTimer->start();
    }
}

// The snapshot is queued before the write and leaves the queue only on success, so that a failed
// write is tried again by the timer.
bool TDocRecoveryService::SaveSnapshotNow(const TDocRecoverySnapshot &ASnapshot) {
    NotifyModification(ASnapshot);
    const bool ok = WriteSnapshotFile(ASnapshot);
    if (ok)
        FPendingSnapshots.remove(GetSnapshotFilePath(ASnapshot));
    UpdateTimer();
    return ok;
}

// Writes the text to a temporary file beside the target, then renames it over the target: a reader
// finds the previous copy or the new one, not a half-written file. Failures are reported to the
// log and answered with false, which keeps the snapshot queued in the callers.
bool TDocRecoveryService::WriteSnapshotFile(const TDocRecoverySnapshot &ASnapshot) {
    if (ASnapshot.UserId.IsEmpty() && ASnapshot.DocId.IsEmpty() && ASnapshot.SessionId.IsEmpty())
        return false;
    try {
        const QString path = GetSnapshotFilePath(ASnapshot);
        // The added ending keeps a leftover temporary file out of the *.json patterns, so it is
        // not offered as a copy.
        const QString temp = path + QStringLiteral(".tmp");
        // The time of writing goes into a copy; the caller's snapshot keeps its own SavedAt.
        TDocRecoverySnapshot copy = ASnapshot;
        copy.SavedAt = Now();
        // The byte-order mark, then the text: ASCII only, hence already its own UTF-8.
        QByteArray bytes("\xEF\xBB\xBF");
        AppendSnapshotJson(bytes, copy);
        WriteSynced(temp, bytes);
        if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
            ReportError(QStringLiteral("écriture"), SystemText(errno));
            return false;
        }
        // Until the folder is flushed too, a power cut could undo the rename. A failure here
        // answers false although the file is in place, and the next try writes it again.
        SyncFolder(QFileInfo(path).absolutePath());
        return true;
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("écriture"), MessageException(e));
        return false;
    }
}

// The timer is stopped during the pass, and UpdateTimer starts it again only if a write failed and
// left its snapshot queued. That restart is the retry cycle.
void TDocRecoveryService::OnAutoSaveTimer() {
    FTimer->stop();
    // The loop goes over a separate list of keys because entries are removed from the queue on the
    // way; each one is looked up again before use.
    const QStringList paths = FPendingSnapshots.keys();
    for (const QString &path : paths) {
        const auto it = FPendingSnapshots.constFind(path);
        if (it == FPendingSnapshots.cend())
            continue;
        if (WriteSnapshotFile(it.value()))
            FPendingSnapshots.remove(path);
    }
    UpdateTimer();
}

void TDocRecoveryService::ReportError(const QString &AOperation, const QString &AMessage) {
    try {
        const QString body = AOperation + QStringLiteral(" : ") + AMessage;
        const TDateTime now = Now();
        // A TDateTime counts days, so the difference times 86400 gives seconds: 0.0005 day is 43.2
        // s and the line is skipped, 0.001 day is 86.4 s and it is logged again. Only the last
        // message is remembered, so a different failure is logged at once.
        if (body == FLastError && (now - FLastErrorTime) * 86400.0 < 60.0)
            return; // the same failure of the retry cycle, logged less than a minute ago
        const QString line = DateTime::ToQDateTime(now).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                             QLatin1Char(' ') + body + QStringLiteral("\r\n");
        const QString logPath = GetErrorLogPath();
        // Owner-only, never through a link, never another user's file.
        const int fd = OpenLogFileForAppend(logPath);
        if (fd < 0)
            throw EFCreateError(
                QStringLiteral("Impossible d'ouvrir le journal %1 : %2").arg(logPath, SystemText(errno)));
        const QByteArray bytes = line.toUtf8();
        // The line goes out in one call, and a short write counts as a failure.
        const ssize_t n = ::write(fd, bytes.constData(), size_t(bytes.size()));
        const int error = errno;
        ::close(fd);
        if (n != bytes.size())
            throw EInOutError(
                QStringLiteral("Impossible d'écrire le journal %1 : %2").arg(logPath, SystemText(error)));
        // Remembered only once the line is written, so that a failed attempt does not silence the
        // next one.
        FLastError = body;
        FLastErrorTime = now;
    } catch (const std::exception &e) {
        // The recovery log itself failed: the application's error log still hears of it.
        ErrorSink::Journaliser(e, QStringLiteral("journal des copies de récupération"));
    }
}

// The queue is emptied of the matching snapshots before the files are deleted; in the other order,
// a queued one could be written again by the timer.
void TDocRecoveryService::ClearRecovery(const QString &ADatabaseKey, const TGUID &AUserId,
                                        const TGUID &ADocId, const TGUID &ASessionId, int ATypeX) {
    const QStringList paths = FPendingSnapshots.keys();
    for (const QString &path : paths)
        if (IsClearTarget(FPendingSnapshots.value(path), ADatabaseKey, AUserId, ADocId, ASessionId, ATypeX))
            FPendingSnapshots.remove(path);
    UpdateTimer();
    // With neither identifier the pattern below would match other documents' copies, so no file is
    // touched.
    if (ASessionId.IsEmpty() && ADocId.IsEmpty())
        return;
    // A file's name carries its key, user, kind, document and session: the files of one session
    // (or of one document) are found by name, without reading every copy of the dossier, which
    // would cost each save a pass over all of them.
    const QString pattern = QStringLiteral("%1_%2_%3_%4_%5.json")
                                .arg(KeyPart(ADatabaseKey), GuidPart(AUserId), QString::number(ATypeX),
                                     ASessionId.IsEmpty() ? GuidPart(ADocId) : QStringLiteral("*"),
                                     ASessionId.IsEmpty() ? QStringLiteral("*") : GuidPart(ASessionId));
    // When a session is given, the document part of the pattern is a star, so both a copy named
    // "new" and one named after a document identifier are found for that session.
    const QDir dir(GetRecoveryDir());
    for (const QString &name : dir.entryList({pattern}, QDir::Files))
        DeleteSnapshotFile(dir.filePath(name));
}

// A file that is already gone counts as deleted. A failure is logged and not raised, so callers
// looping over several files go on with the next.
void TDocRecoveryService::DeleteSnapshotFile(const QString &AFilePath) {
    QFile file(AFilePath);
    if (file.exists() && !file.remove())
        ErrorSink::Journaliser(EInOutError(QStringLiteral("Impossible de supprimer le fichier %1 : %2")
                                               .arg(AFilePath, file.errorString())),
                               QStringLiteral("copies de récupération"));
}

void TDocRecoveryService::ClearAllRecovery(const QString &ADatabaseKey, const TGUID &AUserId) {
    const QStringList paths = FPendingSnapshots.keys();
    for (const QString &path : paths)
        if (OfKeyAndUser(FPendingSnapshots.value(path), ADatabaseKey, AUserId))
            FPendingSnapshots.remove(path);
    UpdateTimer();
    // The files are found through their content, so one that cannot be read as a copy is not in
    // this list and stays on disk.
    for (const TDocRecoverySnapshot &s : GetPendingSnapshots(ADatabaseKey, AUserId))
        DeleteSnapshotFile(s.FilePath);
}

// Pending here means files on disk, not the queue of unsaved snapshots. The answer costs a full
// read of the matching files.
bool TDocRecoveryService::HasPendingRecovery(const QString &ADatabaseKey, const TGUID &AUserId) {
    return !GetPendingSnapshots(ADatabaseKey, AUserId).isEmpty();
}

QList<TDocRecoverySnapshot> TDocRecoveryService::GetPendingSnapshots(const QString &ADatabaseKey,
                                                                     const TGUID &AUserId) {
    QList<TDocRecoverySnapshot> result;
    const QDir dir(GetRecoveryDir());
    if (!dir.exists())
        return result;
    // The name pattern is only a first sieve, wider than the request; the key and user stored
    // inside each file decide at the end of the loop.
    const QStringList names = dir.entryList({SearchPattern(ADatabaseKey, AUserId)}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // Not offered, but the log keeps a trace of the copy that could not be read.
            ErrorSink::Journaliser(
                EFOpenError(
                    QStringLiteral("Impossible de lire le fichier %1 : %2").arg(path, file.errorString())),
                QStringLiteral("copies de récupération"));
            continue;
        }
        QByteArray bytes = file.readAll();
        // The text is parsed without its byte-order mark; a file that has none is accepted too.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        TDocRecoverySnapshot s;
        try {
            // False means the text is not JSON or not an object. Raising here sends that case to
            // the same handler as a malformed GUID or date, which TryFromJSON raises itself.
            if (!TDocRecoverySnapshot::TryFromJSON(QString::fromUtf8(bytes), path, s))
                throw EConvertError(
                    QStringLiteral("Le fichier %1 n'est pas une copie de récupération.").arg(path));
        } catch (const Exception &e) {
            // One damaged copy is logged and left out; the others are still offered.
            ErrorSink::Journaliser(e, QStringLiteral("copies de récupération"));
            continue;
        }
        if (OfKeyAndUser(s, ADatabaseKey, AUserId))
            result.append(s);
    }
    return result;
}
