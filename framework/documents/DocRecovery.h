#pragma once
// Recovery copies of documents being edited. The document frame turns what the user typed into a
// TDocRecoverySnapshot and hands it to the one TDocRecoveryService, which writes it as a JSON file
// into a private folder of the user's profile; a crash or a failed save then loses nothing, and
// the files left behind are offered for restoration when the dossier is next opened.

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/Guid.h"
#include "platform/Json.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QTimer;
class TDataSet;

// No snapshot now: a line is being typed; the next tick tries again.
class EDocRecoveryDeferred : public Exception {
public:
    EDocRecoveryDeferred();
    QString ClassName() const override { return QStringLiteral("EDocRecoveryDeferred"); }
};

// What is kept of one document being edited. The file holds the members in this order.
struct TDocRecoverySnapshot {
    QString DatabaseKey; // "host:port/database", host in lower case
    TGUID SessionId;     // one per open document window
    TGUID DocId;
    bool IsNewDoc = false;
    TGUID UserId;
    QString UserName;
    TGUID CodeCat;
    QString LibelleCat;
    int32_t TypeX = 0;
    TGUID CodeCli;
    QString TiersNom;
    TGUID CodePeriode;
    TGUID Mag;
    TGUID MagDest;
    TGUID CodeReglement;
    QString NumFact;
    TDateTime DateFact = 0;
    TDateTime SavedAt = 0;
    double MontantHT = 0;
    double Remise = 0;
    double TVA = 0;
    double Timbre = 0;
    double TTC = 0;
    double MontantPaye = 0;
    QString EnteteJSON;
    QString LignesJSON;
    QString SectionsJSON;
    QString DocsLiesJSON;
    TGUID CatFactDest;
    QString AppVersion;
    QString MachineName;
    QString FilePath; // the file the snapshot was read from; never written

    // The file's JSON text: every character outside printable ASCII as a \u escape.
    QString ToJSON() const;
    // Reads a file's text. A text that is not a JSON object gives an empty snapshot holding only
    // AFilePath; missing or null members take their defaults (dates: now). A GUID that is not a
    // 38-character braced text or a date that is not ISO 8601 raises EConvertError.
    static TDocRecoverySnapshot FromJSON(const QString &AJSONStr, const QString &AFilePath);
    // Like FromJSON, but false (nothing read) when the text is not a JSON object.
    static bool TryFromJSON(const QString &AJSONStr, const QString &AFilePath, TDocRecoverySnapshot &out);

    // The category's label when known, else the label of the kind.
    QString GetDocTypeLibelle() const;
    // Whether the snapshot may be restored into the document open in this context.
    bool MatchesContext(const QString &ADatabaseKey, const TGUID &AUserId, const TGUID &ACodePeriode,
                        const TGUID &ACodeCat, const TGUID &ADocId, int ATypeX) const;
};

// Text forms of the file.
namespace DocRecovery {
// "yyyy-mm-ddThh:nn:ss.zzzZ" holding the local time as it is (no zone conversion).
QString DateToIso(TDateTime value);
// Reads that form (the time, its seconds and milliseconds and the "Z" optional); EConvertError
// otherwise. No zone conversion.
TDateTime IsoToDate(const QString &text);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case; the empty GUID as zeros.
QString GuidToJson(const TGUID &guid);
// Exactly that braced form (either case); EConvertError otherwise.
TGUID JsonToGuid(const QString &text);
// A JSON string literal with quotes, '"' and '\' escaped and every character below 32 or above
// 127 as a \u escape.
QString QuoteAscii(const QString &text);

// The parts of a file name.
QString SanitizeDatabaseKey(const QString &ADatabaseKey);
QString KeyPart(const QString &ADatabaseKey); // sanitised key, "-", 16 hex digits of SHA-256
QString GuidPart(const TGUID &guid);          // upper case, no braces, "" for the empty GUID
QString SnapshotFileName(const TDocRecoverySnapshot &ASnapshot);
QString SearchPattern(const QString &ADatabaseKey, const TGUID &AUserId);
} // namespace DocRecovery

// The one writer of recovery files. Everything runs on the main thread.
class TDocRecoveryService {
public:
    using TClock = std::function<TDateTime()>;

    // ARecoveryDir empty: the user's data folder joined with "VELMOR7/recovery". The clock gives
    // the time of writes and of the error log (the local time unless another is given).
    explicit TDocRecoveryService(const QString &ARecoveryDir = QString(), TClock AClock = {});
    ~TDocRecoveryService();
    TDocRecoveryService(const TDocRecoveryService &) = delete;
    TDocRecoveryService &operator=(const TDocRecoveryService &) = delete;

    // The process's service, made on the first call with the default folder.
    static TDocRecoveryService &GetInstance();

    uint32_t SaveIntervalMs() const { return FSaveIntervalMs; }
    void SetSaveIntervalMs(uint32_t value) { FSaveIntervalMs = value; }

    void StartAutoSave();
    void StopAutoSave();
    // Whether the retry timer runs, and its interval (for the frame's status and the tests).
    bool AutoSaveActive() const;
    int AutoSaveInterval() const;

    // Queues the snapshot (replacing one of the same file) and starts the retry timer.
    void NotifyModification(const TDocRecoverySnapshot &ASnapshot);
    // Queues and writes at once; false (logged, still queued) when the write failed.
    bool SaveSnapshotNow(const TDocRecoverySnapshot &ASnapshot);
    // The retry timer's tick: writes every queued snapshot, keeping those that fail.
    void OnAutoSaveTimer();

    // Appends "operation : message" to the error log, at most once a minute for the same text.
    void ReportError(const QString &AOperation, const QString &AMessage);
    QString ErrorLogPath() const { return GetErrorLogPath(); }

    // Forgets the queued snapshots and deletes the files of one editing session (of one document
    // when ASessionId is empty).
    void ClearRecovery(const QString &ADatabaseKey, const TGUID &AUserId, const TGUID &ADocId,
                       const TGUID &ASessionId, int ATypeX);
    // Deletes the file when it exists; a failure is only logged.
    void DeleteSnapshotFile(const QString &AFilePath);
    // Forgets and deletes everything of a key and a user (every user when AUserId is empty).
    void ClearAllRecovery(const QString &ADatabaseKey, const TGUID &AUserId);
    bool HasPendingRecovery(const QString &ADatabaseKey, const TGUID &AUserId);
    // The snapshots on disk for a key and a user (every user when AUserId is empty), in listing
    // order; unreadable and invalid files are left out.
    QList<TDocRecoverySnapshot> GetPendingSnapshots(const QString &ADatabaseKey, const TGUID &AUserId);

    // The folder, created (private to the user) when missing; EInOutError when it cannot be.
    QString GetRecoveryDir() const;
    QString GetSnapshotFilePath(const TDocRecoverySnapshot &ASnapshot) const;
    // The snapshots handed over and not yet written, by file path.
    const QMap<QString, TDocRecoverySnapshot> &PendingSnapshots() const { return FPendingSnapshots; }

private:
    QString GetErrorLogPath() const;
    bool WriteSnapshotFile(const TDocRecoverySnapshot &ASnapshot);
    void UpdateTimer();
    TDateTime Now() const;

    std::unique_ptr<QTimer> FTimer;
    QMap<QString, TDocRecoverySnapshot> FPendingSnapshots;
    uint32_t FSaveIntervalMs = 20000;
    QString FRecoveryDir;
    TClock FClock;
    QString FLastError;
    TDateTime FLastErrorTime = 0;
};

// Routines between datasets and JSON for the sections of a snapshot.
// The current record as an object; fields named in AExclude (any case) and binary fields left out.
TJsonValue DataSetRecordToJSON(TDataSet &ADataSet, const QStringList &AExclude = {});
// Every record; EDocRecoveryDeferred while a record is edited. Cursor and controls restored.
TJsonValue DataSetToJSONArray(TDataSet &ADataSet);
// The same array as the text of JSON (members and values alike), written without the tree.
QString DataSetToJSONText(TDataSet &ADataSet);
// Writes the object into the current record (already in edit state); read-only fields and fields
// without a source column are left alone.
void JSONToDataSetRecord(TDataSet &ADataSet, const TJsonValue &AObject, const QStringList &AExclude = {});
// Makes the rows of a lines dataset equal to the array; ADocId goes into "codefact_id".
void JSONArrayToDataSet(TDataSet &ADataSet, const TJsonValue &AArray, const TGUID &ADocId);
// A GUID text with or without its braces; EConvertError otherwise.
TGUID RecoveryStrToGuid(const QString &AText);
