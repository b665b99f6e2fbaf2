#pragma once
// Runs a whole SQL script on a connection of its own, on a worker thread: the script goes to the
// server as one text (one round trip) and every result the server sends back counts as one step.
// The caller keeps its window live and shows the progress that the worker reports through
// ISuiviScript, always on the thread that owns the runner (the main thread), synchronously.

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <atomic>
#include <cstdint>

// What the runner tells the window that shows its progress. Called on the runner's owner thread.
class ISuiviScript {
public:
    virtual ~ISuiviScript() = default;
    // Completed steps out of ATotal (0 = unknown), the rounded percentage and the last message
    // ('' when there is none).
    virtual void MiseAJourProgression(int ACompleted, int ATotal, int APercent, const QString &AMessage) = 0;
    // One more error.
    virtual void ErreurSignalee() = 0;
};

class TSqlScriptThread : public QThread {
    Q_OBJECT
public:
    // AConnString: a libpq connection string; ATotal: the number of statements expected (0 when
    // unknown); ASuivi may be null; ACanceled is the caller's cancel flag, read while the script
    // runs (null: no cancel).
    TSqlScriptThread(const QByteArray &AConnString, const QString &AScript, int ATotal, ISuiviScript *ASuivi,
                     const std::atomic<bool> *ACanceled, QObject *AParent = nullptr);
    ~TSqlScriptThread() override;

    // One line per error, in the order they happened.
    const QStringList &GetErrorMessages() const { return FErrorMessages; }
    // The warnings the server raised while the script ran (what a schema update reports without
    // failing: rows an older dossier holds that a new rule cannot take yet), their texts only.
    const QStringList &GetWarnings() const { return FWarnings; }
    bool IsError() const { return FIsError; }
    int CompletedQueries() const { return FCompletedQueries; }
    int ProgressPercent() const { return FProgressPercent; }
    const QString &CurrentLogMessage() const { return FCurrentLogMessage; }

    // Called by libpq for each notice of the server (on the worker).
    void NoticeRecue(const char *AMessage);

protected:
    void run() override;

private:
    void SetLogMessage(const QString &AText, bool AForce = false);
    void ProgressUpdate();
    void AddError(const QString &ALine, const QString &AMessage);
    bool Annule() const { return FCanceledPtr && FCanceledPtr->load(); }

    QByteArray FConnString;
    QByteArray FScriptSql;
    int FTotalQueries = 0;
    int FCompletedQueries = 0;
    QString FCurrentLogMessage;
    int FProgressPercent = 0;
    QElapsedTimer FLastProgressTick;
    bool FIsError = false;
    QStringList FErrorMessages;
    QStringList FWarnings;
    ISuiviScript *FSuivi = nullptr;
    const std::atomic<bool> *FCanceledPtr = nullptr;
};
