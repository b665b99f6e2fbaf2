/*
 * Runs a whole SQL script on a PostgreSQL connection of its own, in a worker thread, and reports
 * progress, notices and errors to a follower. run() connects, sends the script in one call and
 * then polls for results, so that a cancel or an interruption is noticed between two polls.
 * Notices come back through a libpq callback on the same worker thread. Reports are executed in
 * the thread that owns the runner object while the worker waits, so that thread must keep its
 * event loop running until the end.
 */
#include "data/KvSqlScriptThread.h"

#include "data/KvPgLib.h"

#include <cmath>

namespace {

// Accepts null as empty text and removes the line end that libpq puts after its messages.
QString Nettoyer(const char *AText) {
    return QString::fromUtf8(AText ? AText : "").trimmed();
}

// A plain function because libpq takes a C callback; AArg is the runner that run() registered with
// it.
void ProcesseurNotice(void *AArg, const char *AMessage) {
    static_cast<TSqlScriptThread *>(AArg)->NoticeRecue(AMessage);
}

// The connection, its cancel handle and, at the end, both freed whatever happened.
struct TConnexionScript {
    PGconn *conn = nullptr;
    PGcancel *cancel = nullptr;
    // Covers each early return of run(), where either pointer may still be null. PQfinish is
    // needed even for a connection that failed, to free its memory.
    ~TConnexionScript() {
        if (cancel)
            Pq.PQfreeCancel(cancel);
        if (conn)
            Pq.PQfinish(conn);
    }
};

} // namespace

// The script is converted to UTF-8 once, here. The follower and the cancel flag are used during
// the run, so both must stay valid until it ends.
TSqlScriptThread::TSqlScriptThread(const QByteArray &AConnString, const QString &AScript, int ATotal,
                                   ISuiviScript *ASuivi, const std::atomic<bool> *ACanceled, QObject *AParent)
    : QThread(AParent), FConnString(AConnString), FScriptSql(AScript.toUtf8()), FTotalQueries(ATotal),
      FSuivi(ASuivi), FCanceledPtr(ACanceled) {}

TSqlScriptThread::~TSqlScriptThread() {
    // The owner waits for the end of the run before it frees the runner; a runner freed early
    // still may not outlive its thread.
    requestInterruption();
    // The interruption is only seen in the polling loop, so this can last as long as a connection
    // attempt in progress.
    wait();
}

void TSqlScriptThread::NoticeRecue(const char *AMessage) {
    QString text = QString::fromUtf8(AMessage ? AMessage : "");
    while (!text.isEmpty() && (text.back().isSpace()))
        text.chop(1);
    // The severity leads the text, in the server's language.
    for (const QLatin1String niveau : {QLatin1String("WARNING:"), QLatin1String("ATTENTION :")})
        if (text.startsWith(niveau)) {
            // A warning is kept without its prefix: "WARNING:  index absent" stores "index
            // absent". The full text still goes to the log line below, and a severity in another
            // language is logged only.
            FWarnings << text.mid(niveau.size()).trimmed();
            break;
        }
    SetLogMessage(QStringLiteral("[NOTICE] ") + text);
}

// Stores each message but reports at most about every 100 ms, so a script of many short statements
// does not flood the follower. With messages at 0, 40 and 120 ms, the second is replaced unseen.
void TSqlScriptThread::SetLogMessage(const QString &AText, bool AForce) {
    FCurrentLogMessage = AText;
    if (AForce || !FLastProgressTick.isValid() || FLastProgressTick.elapsed() >= 100) {
        ProgressUpdate();
        FLastProgressTick.start();
    }
}

void TSqlScriptThread::ProgressUpdate() {
    if (!FSuivi)
        return;
    // Copies are captured, so the report does not read the runner's members from the other thread.
    const int completed = FCompletedQueries;
    const int total = FTotalQueries;
    const int percent = FProgressPercent;
    const QString message = FCurrentLogMessage;
    ISuiviScript *suivi = FSuivi;
    // A blocking queued call made from the receiver's own thread would deadlock, hence the direct
    // call in that case.
    QMetaObject::invokeMethod(
        this, [=] { suivi->MiseAJourProgression(completed, total, percent, message); },
        QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
}

// ALine joins the list of errors and AMessage becomes the current message. The follower's error
// signal is sent each time, without the 100 ms limit.
void TSqlScriptThread::AddError(const QString &ALine, const QString &AMessage) {
    FErrorMessages << ALine;
    SetLogMessage(AMessage);
    FIsError = true;
    if (!FSuivi)
        return;
    ISuiviScript *suivi = FSuivi;
    QMetaObject::invokeMethod(
        this, [=] { suivi->ErreurSignalee(); },
        QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
}

void TSqlScriptThread::run() {
    bool charge = false;
    try {
        charge = LoadLibpq();
    } catch (const std::exception &) {
        charge = false; // told to the user below, like a library that loads without its entry points
    }
    // A load that raised and a library lacking its entry points end the same way; no Pq function
    // may be called before this test.
    if (!charge || !LibpqLoaded()) {
        const QString text =
            QStringLiteral("Impossible de charger la bibliothèque cliente PostgreSQL (libpq).");
        AddError(text, text);
        return;
    }

    SetLogMessage(QStringLiteral("Connexion à la base de données..."));
    TConnexionScript c;
    c.conn = Pq.PQconnectdb(FConnString.constData());
    // libpq returns null only when it lacks memory; other failures give a connection object that
    // carries the message.
    if (!c.conn || Pq.PQstatus(c.conn) != CONNECTION_OK) {
        const QString text =
            c.conn ? Nettoyer(Pq.PQerrorMessage(c.conn))
                   : QStringLiteral("Mémoire insuffisante pour allouer la connexion PostgreSQL.");
        const QString line = QStringLiteral("Erreur connexion : ") + text;
        AddError(line, line);
        return;
    }
    // Installed before the script is sent, so that its notices reach NoticeRecue.
    Pq.PQsetNoticeProcessor(c.conn, &ProcesseurNotice, this);
    c.cancel = Pq.PQgetCancel(c.conn);

    SetLogMessage(QStringLiteral("Envoi du script au serveur..."));
    // Returns without waiting for the results. The server runs the statements of one such call as
    // a single transaction unless the script has its own BEGIN or COMMIT, and skips the rest after
    // an error.
    if (Pq.PQsendQuery(c.conn, FScriptSql.constData()) == 0) {
        const QString line = QStringLiteral("Erreur envoi requête : ") + Nettoyer(Pq.PQerrorMessage(c.conn));
        AddError(line, line);
        return;
    }

    bool epuise = false;
    while (!isInterruptionRequested() && !epuise) {
        if (Annule()) {
            SetLogMessage(QStringLiteral("Annulation demandée par l'utilisateur..."));
            // Thread-safe, unlike the connection-bound request: the cancel handle is made for it.
            char err[256] = {0};
            // This only asks the server to stop. The loop leaves without reading further results,
            // and the connection is closed when run() returns.
            if (c.cancel)
                Pq.PQcancel(c.cancel, err, sizeof err);
            break;
        }
        // PQisBusy reads nothing from the socket itself, so without this call the results would
        // never appear to arrive.
        if (Pq.PQconsumeInput(c.conn) == 0) {
            const QString line = QStringLiteral("Erreur réseau : ") + Nettoyer(Pq.PQerrorMessage(c.conn));
            AddError(line, line);
            break;
        }
        // Takes all the results already complete; PQgetResult would block if called while busy. A
        // null result means the script is finished.
        while (Pq.PQisBusy(c.conn) == 0) {
            PGresult *res = Pq.PQgetResult(c.conn);
            if (!res) {
                epuise = true;
                break;
            }
            // Failed steps count too, so the number in an error message is the rank of the result.
            ++FCompletedQueries;
            const ExecStatusType st = Pq.PQresultStatus(res);
            if (st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE) {
                QString text = Nettoyer(Pq.PQresultErrorMessage(res));
                // Without a server message the status name, such as PGRES_FATAL_ERROR, is shown
                // instead.
                if (text.isEmpty())
                    text = Nettoyer(Pq.PQresStatus(st));
                AddError(QStringLiteral("Étape %1 : %2").arg(FCompletedQueries).arg(text),
                         QStringLiteral("Erreur étape %1 : %2").arg(FCompletedQueries).arg(text));
            } else {
                // Without a known total the percentage stays as it was, avoiding a division by
                // zero. 3 results of 8 give 37.5, rounded to 38.
                if (FTotalQueries > 0)
                    FProgressPercent = static_cast<int>(
                        std::nearbyint(static_cast<double>(FCompletedQueries) / FTotalQueries * 100.0));
                SetLogMessage(QStringLiteral("Étape %1/%2 (%3)")
                                  .arg(FCompletedQueries)
                                  .arg(FTotalQueries)
                                  .arg(Nettoyer(Pq.PQresStatus(st))));
            }
            Pq.PQclear(res);
        }
        if (!epuise)
            QThread::msleep(25);
    }

    // A cancel takes precedence over errors in the final message.
    if (Annule())
        FCurrentLogMessage = QStringLiteral("Opération annulée.");
    else if (FIsError)
        FCurrentLogMessage = QStringLiteral("Opération terminée avec des erreurs.");
    else
        FCurrentLogMessage = QStringLiteral("Opération terminée avec succès.");
    // Called directly, past the 100 ms limit, so the final message is always reported to a
    // follower.
    ProgressUpdate();
}
