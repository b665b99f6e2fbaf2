// The recovery service over a temporary folder, with its clock and retry timer driven by the test.

#include "framework/documents/DocRecovery.h"
#include "platform/ErrorSink.h"
#include "platform/FileErrors.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Collects what goes to the error log.
class TRecordingSink : public IErrorSink {
public:
    // Entries keep their order of arrival, and tests read them by index, so a change in the order
    // of calls shows up as a failure.
    QStringList Reports;
    void Journaliser(const std::exception &E, const QString &AContexte) override {
        Reports << AContexte + QStringLiteral(" : ") + MessageException(E);
    }
    // The exception is not read here; the fixed word still adds an entry, so tests that count
    // reports notice a call made this way.
    void Traiter(const std::exception *E) override { Reports << QStringLiteral("Traiter"); }
};

// Written in lower case; some tests pass the same key in capitals or mixed case and expect it to
// match.
const QString Key = QStringLiteral("localhost:5432/dossier");

// Members are built in the order they are declared: Folder needs the path of Root and Service
// needs Folder, so they must not be reordered. GoogleTest makes a new fixture for each test, hence
// a new temporary folder and new ids each time. Service is destroyed before Root removes the
// folder.
class DocRecoveryService : public ::testing::Test {
protected:
    QTemporaryDir Root;
    // This time stands still except through Advance, which is why log stamps and SavedAt can be
    // compared exactly.
    TDateTime Clock = DateTime::EncodeDateTime(2026, 3, 5, 10, 0, 0);
    // Neither of the two lower levels exists at the start, so a first save has to create them.
    QString Folder = Root.path() + QStringLiteral("/profil/recovery");
    // The lambda reads Clock at each call, so the service sees a later Advance without being told
    // of it.
    TDocRecoveryService Service{Folder, [this] { return Clock; }};
    TGUID User = TGUID::New();
    TGUID Doc = TGUID::New();

    // Builds a snapshot in memory and saves nothing. Key, user, type, document and session make up
    // the file name, so calling it again with the same ids gives the same path; tests use this to
    // ask for the path of a copy already removed.
    TDocRecoverySnapshot Snap(const TGUID &session, const TGUID &doc, const TGUID &user, int type = 1) {
        TDocRecoverySnapshot s;
        s.DatabaseKey = Key;
        s.SessionId = session;
        s.DocId = doc;
        s.UserId = user;
        s.TypeX = type;
        s.NumFact = QStringLiteral("FV-1");
        return s;
    }
    // Only the session varies, as with two windows open on one document: each gets a file of its
    // own.
    TDocRecoverySnapshot Snap(const TGUID &session) { return Snap(session, Doc, User); }

    // A TDateTime counts days, so seconds are divided by 86400: Advance(20) adds about 0.00023.
    void Advance(int seconds) { Clock += seconds / 86400.0; }

    // A log that does not exist gives an empty list, so "nothing logged" and "n lines logged" are
    // checked the same way. Lines are cut at CR LF; one ended differently would stay joined to the
    // next and change the count.
    QStringList LogLines() {
        QFile f(Folder + QStringLiteral("/recovery-errors.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // Leaves out the .tmp files, the error log and any folder named like a copy.
    QStringList Files() {
        return QDir(Folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    }
    // Goes around the service to plant any content under any name. The folder must already exist,
    // so a test calls this after a successful save. A failed ASSERT leaves only this helper: the
    // calling test goes on, marked as failed.
    void WriteRaw(const QString &name, const QByteArray &bytes) {
        QFile f(Folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

} // namespace

TEST_F(DocRecoveryService, WritesPrivateFileWithMarkAndClearsTheQueue) {
    const TDocRecoverySnapshot s = Snap(TGUID::New());
    ASSERT_TRUE(Service.SaveSnapshotNow(s));
    const QString path = Service.GetSnapshotFilePath(s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The service stamps the time on what it writes, while s keeps its unset SavedAt; without this
    // line the two texts would differ.
    TDocRecoverySnapshot expected = s;
    expected.SavedAt = Clock;
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF") + expected.ToJSON().toUtf8());
    // The text is written to the .tmp name first and then moved to the final one, so a completed
    // save leaves no .tmp behind.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
    EXPECT_TRUE(Service.PendingSnapshots().isEmpty());
    EXPECT_FALSE(Service.AutoSaveActive());

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Folder).constData(), &st), 0);
    // The mask removes the file type bits that stat also returns in st_mode. The folder needs the
    // execute bit to be entered, the file does not: 0700 against 0600.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A later write of the same session replaces the file.
    TDocRecoverySnapshot again = s;
    // The document number is not part of the file name, so this second save lands on the same path
    // and one copy is found, not two.
    again.NumFact = QStringLiteral("FV-2");
    ASSERT_TRUE(Service.SaveSnapshotNow(again));
    const auto found = Service.GetPendingSnapshots(Key, User);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.at(0).NumFact, QStringLiteral("FV-2"));
    // The path is not stored in the JSON; it is filled in when the file is read.
    EXPECT_EQ(found.at(0).FilePath, path);
}

TEST_F(DocRecoveryService, NothingWrittenWithoutAnyId) {
    // With session, document and user all empty the save returns false. This is a refusal and not
    // a failure, so the log stays empty too.
    EXPECT_FALSE(Service.SaveSnapshotNow(Snap(TGUID(), TGUID(), TGUID())));
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_TRUE(LogLines().isEmpty());
}

// On the test clock: the first failure at 0 s is logged, those at 20 and 40 s are muted, the one
// at 61 s is logged again, and the retry at 81 s succeeds.
TEST_F(DocRecoveryService, FailedMoveIsLoggedOncePerMinuteAndRetriedUntilItSucceeds) {
    const TDocRecoverySnapshot s = Snap(TGUID::New());
    const QString path = Service.GetSnapshotFilePath(s);
    // A folder standing where the file goes: the move fails, even for root.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/occupe")));

    // The failed move is returned as false, not raised. The .tmp file stays, and the snapshot is
    // queued under its final path with the timer running.
    EXPECT_FALSE(Service.SaveSnapshotNow(s));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".tmp")));
    EXPECT_TRUE(Service.PendingSnapshots().contains(path));
    EXPECT_TRUE(Service.AutoSaveActive());
    // In milliseconds: the default of 20 s, which the steps of Advance(20) below imitate.
    EXPECT_EQ(Service.AutoSaveInterval(), 20000);
    QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 1);
    // Only the start is compared, since the stamp and the context are fixed by the test while the
    // cause after the colon is not.
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("2026-03-05 10:00:00.000 écriture : ")))
        << lines.at(0).toStdString();

    Advance(20);
    // The handler is called by hand because no event loop runs here; it tries the queued snapshot
    // again.
    Service.OnAutoSaveTimer();
    Advance(20);
    Service.OnAutoSaveTimer();
    EXPECT_EQ(LogLines().size(), 1); // the same failure within a minute
    EXPECT_TRUE(Service.AutoSaveActive());
    // 20 + 20 + 21 = 61 s since the first line, so the minute has passed and the same text is
    // accepted again.
    Advance(21);
    Service.OnAutoSaveTimer();
    lines = LogLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("2026-03-05 10:01:01.000 écriture : ")));

    ASSERT_TRUE(QDir(path).removeRecursively());
    Advance(20);
    // No new save is asked for: the queued snapshot alone is enough for the timer to finish the
    // work.
    Service.OnAutoSaveTimer();
    // Tests isFile and not mere existence, because the blocking folder stood under this very path.
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
    EXPECT_TRUE(Service.PendingSnapshots().isEmpty());
    EXPECT_FALSE(Service.AutoSaveActive());
    EXPECT_EQ(Service.GetPendingSnapshots(Key, User).size(), 1);
}

// The clock does not move, so the four calls fall in the same minute. The second repeats the first
// and is dropped; the third has another context and passes; the fourth equals the first but
// follows a different text, so it passes as well: three lines.
TEST_F(DocRecoveryService, ReportErrorThrottlesOnlyTheSameText) {
    Service.ReportError(QStringLiteral("écriture"), QStringLiteral("disque plein"));
    Service.ReportError(QStringLiteral("écriture"), QStringLiteral("disque plein"));
    Service.ReportError(QStringLiteral("capture du document {X}"), QStringLiteral("disque plein"));
    Service.ReportError(QStringLiteral("écriture"), QStringLiteral("disque plein"));
    EXPECT_EQ(LogLines(),
              QStringList({QStringLiteral("2026-03-05 10:00:00.000 écriture : disque plein"),
                           QStringLiteral("2026-03-05 10:00:00.000 capture du document {X} : disque plein"),
                           QStringLiteral("2026-03-05 10:00:00.000 écriture : disque plein")}));
    QFile f(Service.ErrorLogPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The copies begin with a byte order mark, the log does not.
    EXPECT_FALSE(f.readAll().startsWith("\xEF\xBB\xBF"));
}

TEST_F(DocRecoveryService, NotifyQueuesWithoutWritingAndClearingStopsTheRetry) {
    Service.SetSaveIntervalMs(5000);
    const TGUID session = TGUID::New();
    // Queues the snapshot and starts the timer at the interval set above; the disk is left alone
    // until the timer fires.
    Service.NotifyModification(Snap(session));
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_TRUE(Service.AutoSaveActive());
    EXPECT_EQ(Service.AutoSaveInterval(), 5000);
    // Removing the last queued entry must also stop the timer, or it would go on firing with
    // nothing to write.
    Service.ClearRecovery(Key, User, Doc, session, 1);
    EXPECT_TRUE(Service.PendingSnapshots().isEmpty());
    EXPECT_FALSE(Service.AutoSaveActive());

    Service.NotifyModification(Snap(session));
    // Differs by session and by user, so it is a second entry in the queue and not a replacement
    // of the first.
    Service.NotifyModification(Snap(TGUID::New(), Doc, TGUID::New()));
    Service.ClearAllRecovery(QStringLiteral("LOCALHOST:5432/DOSSIER"), User);
    EXPECT_EQ(Service.PendingSnapshots().size(), 1); // the other user's
    EXPECT_TRUE(Service.AutoSaveActive());
    // An empty user id means all users of this key, so the remaining entry goes too.
    Service.ClearAllRecovery(Key, TGUID());
    EXPECT_TRUE(Service.PendingSnapshots().isEmpty());
    EXPECT_FALSE(Service.AutoSaveActive());
}

TEST_F(DocRecoveryService, ClearRecoveryBySessionThenByDocument) {
    // Sessions s1 and s2 share Doc, s3 is on another document, and the fourth copy below is on Doc
    // with type 2. The file count then goes 4, 4, 3, 2.
    const TGUID s1 = TGUID::New(), s2 = TGUID::New(), s3 = TGUID::New(), otherDoc = TGUID::New();
    ASSERT_TRUE(Service.SaveSnapshotNow(Snap(s1)));
    ASSERT_TRUE(Service.SaveSnapshotNow(Snap(s2)));
    ASSERT_TRUE(Service.SaveSnapshotNow(Snap(s3, otherDoc, User)));
    ASSERT_TRUE(Service.SaveSnapshotNow(Snap(TGUID::New(), Doc, User, 2)));
    ASSERT_EQ(Files().size(), 4);

    Service.ClearRecovery(Key, User, TGUID(), TGUID(), 1); // neither session nor document: nothing
    EXPECT_EQ(Files().size(), 4);
    Service.ClearRecovery(Key, User, Doc, s1, 1); // the other window on the same document keeps its copy
    EXPECT_EQ(Files().size(), 3);
    EXPECT_FALSE(QFile::exists(Service.GetSnapshotFilePath(Snap(s1))));
    // With no session given, the document and the type decide: s2 goes, while the copy on the
    // other document and the one of type 2 stay.
    Service.ClearRecovery(Key, User, Doc, TGUID(), 1); // every session of the document, of that kind
    EXPECT_EQ(Files().size(), 2);
    EXPECT_FALSE(QFile::exists(Service.GetSnapshotFilePath(Snap(s2))));
    EXPECT_TRUE(QFile::exists(Service.GetSnapshotFilePath(Snap(s3, otherDoc, User))));
}

TEST_F(DocRecoveryService, ClearAllRecoveryForOneUserOrAll) {
    const TGUID other = TGUID::New();
    ASSERT_TRUE(Service.SaveSnapshotNow(Snap(TGUID::New())));
    // A copy with no document id must be cleared by its user like the others.
    ASSERT_TRUE(Service.SaveSnapshotNow(Snap(TGUID::New(), TGUID(), User)));
    ASSERT_TRUE(Service.SaveSnapshotNow(Snap(TGUID::New(), Doc, other)));
    TDocRecoverySnapshot elsewhere = Snap(TGUID::New());
    elsewhere.DatabaseKey = QStringLiteral("localhost:5432/autre");
    ASSERT_TRUE(Service.SaveSnapshotNow(elsewhere));

    Service.ClearAllRecovery(Key, User);
    // An empty user id lists the copies of all users; of the three saved under this key, only the
    // one of the other user is left.
    EXPECT_EQ(Service.GetPendingSnapshots(Key, TGUID()).size(), 1);
    Service.ClearAllRecovery(Key, TGUID());
    EXPECT_FALSE(Service.HasPendingRecovery(Key, TGUID()));
    EXPECT_EQ(Files().size(), 1); // the other dossier's copy
}

// Two valid copies, one for each user, are joined by four entries, A to D, whose names fit this
// key and user but which must not be offered.
TEST_F(DocRecoveryService, PendingSnapshotsSkipInvalidFilesAndFilterKeyAndUser) {
    const TGUID other = TGUID::New();
    ASSERT_TRUE(Service.SaveSnapshotNow(Snap(TGUID::New())));
    ASSERT_TRUE(Service.SaveSnapshotNow(Snap(TGUID::New(), Doc, other)));
    const QString kp = DocRecovery::KeyPart(Key);
    const QString user = DocRecovery::GuidPart(User);
    WriteRaw(kp + QStringLiteral("_") + user + QStringLiteral("_1_new_A.json"), "{ pas du json");
    TDocRecoverySnapshot braceless = Snap(TGUID::New());
    // Well-formed JSON, but its user id has lost the braces the format requires, so reading it
    // raises; the listing turns that into a report and carries on.
    WriteRaw(kp + QStringLiteral("_") + user + QStringLiteral("_1_new_B.json"),
             braceless.ToJSON().replace(DocRecovery::GuidToJson(User), GuidToText(User)).toUtf8());
    // A name of this key whose content belongs to another dossier sharing the sanitised key.
    TDocRecoverySnapshot alike = Snap(TGUID::New());
    // A colon and a dash both end up as a dash in the sanitised key, so the name alone cannot tell
    // the two dossiers apart. The key inside the file decides, and this copy is passed over
    // without a report since it is not damaged.
    alike.DatabaseKey = QStringLiteral("localhost-5432/dossier");
    WriteRaw(kp + QStringLiteral("_") + user + QStringLiteral("_1_new_C.json"), alike.ToJSON().toUtf8());
    ASSERT_TRUE(QDir(Folder).mkdir(kp + QStringLiteral("_") + user + QStringLiteral("_1_new_D.json")));

    TRecordingSink sink;
    IErrorSink *previous = ErrorSink::Installer(&sink);
    const auto mine = Service.GetPendingSnapshots(QStringLiteral("LocalHost:5432/Dossier"), User);
    // Restored before the first check: sink lives on this stack frame, and a failed ASSERT returns
    // at once, which would leave the log pointing at a destroyed object.
    ErrorSink::Installer(previous);
    // The two damaged copies are left out but not silently.
    ASSERT_EQ(sink.Reports.size(), 2);
    EXPECT_TRUE(sink.Reports.at(0).startsWith(QStringLiteral("copies de récupération : Le fichier ")));
    EXPECT_TRUE(sink.Reports.at(1).contains(QStringLiteral("n'est pas un GUID valide")));
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine.at(0).UserId, User);
    EXPECT_EQ(Service.GetPendingSnapshots(Key, other).size(), 1);
    EXPECT_EQ(Service.GetPendingSnapshots(Key, TGUID()).size(), 2);
    EXPECT_FALSE(Service.HasPendingRecovery(QStringLiteral("localhost:5432/autre"), TGUID()));
}

TEST_F(DocRecoveryService, FolderThatCannotBeMadeRaisesAndTheLogFallsBack) {
    // A plain file stands where a parent folder is needed, so the folder cannot be created.
    QFile blocker(Root.path() + QStringLiteral("/fichier"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TDocRecoveryService broken(Root.path() + QStringLiteral("/fichier/recovery"));
    // A folder that cannot be made is raised to the caller, unlike a failed move, which only
    // returns false.
    EXPECT_THROW(broken.SaveSnapshotNow(Snap(TGUID::New())), EInOutError);
    EXPECT_THROW(broken.GetPendingSnapshots(Key, User), EInOutError);
    // The fallback name holds the effective user id, so two accounts sharing the temporary folder
    // get separate logs.
    EXPECT_EQ(broken.ErrorLogPath(),
              QDir::tempPath() + QStringLiteral("/velmor7-recovery-errors-%1.log").arg(::geteuid()));
}

// The copies hold business data in clear: a folder that was there before, open to others, is
// made private at the first write; the log is never written through a link put in its place.
TEST_F(DocRecoveryService, AnOpenFolderIsMadePrivateAndTheLogFollowsNoLink) {
    ASSERT_TRUE(QDir().mkpath(Folder));
    // The mode given by mkpath depends on the umask; chmod sets exactly 0755, so the folder is
    // known to be open to others before the save.
    ASSERT_EQ(::chmod(QFile::encodeName(Folder).constData(), 0755), 0);
    ASSERT_TRUE(Service.SaveSnapshotNow(Snap(TGUID::New())));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const QString cible = Root.path() + QStringLiteral("/ailleurs.txt");
    // The target does not exist. Writing through the link would create it, so its absence
    // afterwards shows that nothing was written there.
    ASSERT_EQ(::symlink(QFile::encodeName(cible).constData(),
                        QFile::encodeName(Folder + QStringLiteral("/recovery-errors.log")).constData()),
              0);
    Service.ReportError(QStringLiteral("écriture"), QStringLiteral("essai"));
    EXPECT_FALSE(QFile::exists(cible));
}

TEST(DocRecoveryServiceDefault, FolderInTheUsersDataFolder) {
    // Test mode moves the standard paths to a separate place, so the user's own data is not
    // touched. The setting holds for the whole process and is switched back before the checks.
    QStandardPaths::setTestModeEnabled(true);
    TDocRecoveryService service;
    const QString folder = service.GetRecoveryDir();
    const QString log = service.ErrorLogPath();
    // The absolute path of a folder without its last part is its parent, so everything above
    // recovery that belongs to the test is removed with it.
    QDir(QFileInfo(folder).absolutePath()).removeRecursively(); // the test-mode VELMOR7 folder
    QStandardPaths::setTestModeEnabled(false);
    EXPECT_TRUE(folder.contains(QStringLiteral("qttest"))) << folder.toStdString();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/VELMOR7/recovery"))) << folder.toStdString();
    EXPECT_EQ(log, folder + QStringLiteral("/recovery-errors.log"));
}

// A number no double holds in one copy (a damaged disk, a hand edit) hides none of the others.
TEST_F(DocRecoveryService, CopyWithANumberOutOfRangeIsLoggedAndTheOthersOffered) {
    ASSERT_TRUE(Service.SaveSnapshotNow(Snap(TGUID::New())));
    ASSERT_TRUE(Service.SaveSnapshotNow(Snap(TGUID::New(), TGUID::New(), User)));
    QString damaged = Snap(TGUID::New()).ToJSON();
    const qsizetype at = damaged.indexOf(QStringLiteral("\"montantHT\":"));
    ASSERT_GE(at, 0);
    // The searched text is 12 characters long, so the insertion falls right before the old value.
    // The result reads "montantHT":1E400,"x": followed by that value: still valid in form, with a
    // number beyond the largest double, about 1.8E308.
    damaged.insert(at + 12, QStringLiteral("1E400,\"x\":"));
    WriteRaw(DocRecovery::KeyPart(Key) + QStringLiteral("_") + DocRecovery::GuidPart(User) +
                 QStringLiteral("_1_new_0.json"),
             damaged.toUtf8());

    TRecordingSink sink;
    IErrorSink *previous = ErrorSink::Installer(&sink);
    const auto found = Service.GetPendingSnapshots(Key, User);
    ErrorSink::Installer(previous);
    // The two sound copies are still offered; the damaged one costs a single report and does not
    // stop the listing.
    EXPECT_EQ(found.size(), 2);
    ASSERT_EQ(sink.Reports.size(), 1);
    EXPECT_TRUE(sink.Reports.at(0).contains(QStringLiteral("n'est pas une copie de récupération")))
        << qPrintable(sink.Reports.at(0));
}
