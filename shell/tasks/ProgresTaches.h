#pragma once
// Progress of the background tasks in the main window's status bar. Each task is followed on the
// main thread by a companion that adds a bar to the status bar (after the eleven fixed panels,
// newest first), refreshes it every 100 ms with the elapsed time (and, for an export or a
// reception, the current line and name), starts the task's thread, and when the thread has ended
// removes the bar, publishes the task's duration as the response time "Traitement", opens the
// task's error file, calls the caller's end callback and shows the error of a failed task. The
// five entry procedures start a task; a request while a thread of the same class runs is ignored
// without a word (the export's answers false, for its caller to tell the user). Main thread only.

#include "platform/statusbar/StatusBar.h"
#include "shell/tasks/Taches.h"

#include <QtCore/QPointer>
#include <QtWidgets/QProgressBar>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// What times the companions: a steady clock in milliseconds and a 100 ms ticker. The default is a
// QTimer and the process's monotonic clock; tests install one they drive by hand.
class IHorlogeTaches {
public:
    virtual ~IHorlogeTaches() = default;
    virtual uint64_t Maintenant() const = 0;
    // Starts calling ATic every 100 ms until the returned object is destroyed.
    virtual std::unique_ptr<QObject> Demarrer(std::function<void()> ATic) = 0;
};
// Installs AHorloge (nullptr: the default); answers the one it replaced.
IHorlogeTaches *InstallerHorlogeTaches(IHorlogeTaches *AHorloge);

// Marks the application as ending (its event loop quits): at their next tick the companions ask
// their tasks to stop. Set when the event loop is about to quit; tests set it themselves.
void SignalerFinApplication(bool AFin);

// The main window's status bar, which the main window hands over when it is created (nullptr
// while none: tasks then run without a bar).
extern TStatusBar *TachesStatusBar;

// The bar of one task: shows its text over the bar, marquee included.
class TBarreTache : public QProgressBar {
    Q_OBJECT
public:
    explicit TBarreTache(QWidget *AParent = nullptr);
    QString text() const override;
    void SetTexte(const QString &ATexte);
    const QString &Texte() const { return FTexte; }

private:
    QString FTexte;
};

// The task panels of the status bar.
class TManageProgressBar {
public:
    TManageProgressBar(TStatusBar *AStatusBar, int AIndex);
    ~TManageProgressBar();
    // A new bar in a new panel at the insertion index; nullptr without a status bar.
    TBarreTache *AddTaskBarProgress();
    // Removes a bar added here and its panel; nothing for another.
    void DelTaskBarProgress(TBarreTache *AItem);
    TStatusBar *StatusBar() const { return FStatusBar; }

private:
    std::vector<TBarreTache *> FProgressList;
    // Cleared when the status bar goes (its panels and bars with it).
    QPointer<TStatusBar> FStatusBar;
    int FIndex;
};

// The one manager, on TachesStatusBar at index 11 (made again when the status bar changed).
TManageProgressBar &ManageProgressBar();

class TShowProgressThread {
public:
    virtual ~TShowProgressThread();
    TShowProgressThread(const TShowProgressThread &) = delete;
    TShowProgressThread &operator=(const TShowProgressThread &) = delete;

    // The thread's end, on the main thread: reads the result, lets go of the thread, frees the
    // companion (which calls back), then shows the error of a failed task.
    void ThreadDone(TKvThread *Sender);
    void SetMarquee(bool AValue);
    void SetProgress(int AMax, int APosition);
    void StopThread();
    // One refresh (the 100 ms ticker's).
    virtual void TimerProgress();

    const QString &Caption() const { return FCaption; }
    const QString &Titre() const { return FTitre; }
    TBarreTache *ProgressBar() const { return FProgressBar; }
    TKvThread *Thread() const { return FKvThread; }
    // Called by the thread when it registers and when it goes.
    void SetThread(TKvThread *AThread) { FKvThread = AThread; }

protected:
    TShowProgressThread(const QString &ACaption, const QString &ATitre, int AIndexProc);
    TShowProgressThread(const QString &ACaption, const QString &ATitre, const QString &ASql,
                        const TArrayVariant &AParams);
    // The last step of a companion's making: bar, start time, ticker, thread.
    void StartProgress();
    // The companion's end: publishes the duration, removes the bar, runs DoFinish, then frees it.
    void Liberer();

    virtual void ReadThreadResult(TKvThread *AThread) {}
    virtual void DoFinish() {}
    virtual TKvThread *StartThread() = 0;
    virtual void InitProgressBar();

    TKvThread *FKvThread = nullptr;
    uint64_t FStarTime = 0;
    std::unique_ptr<QObject> FTimer;
    QString FCaption, FTitre;
    int FIndexProc = 0;
    TBarreTache *FProgressBar = nullptr;
    QString FMessage;
    QString FsqlText;
    TArrayVariant Fparams;
    bool FSuccess = false;
    bool FDemarre = false;
};

class TShowProgressThreadMiseAjour : public TShowProgressThread {
public:
    static void Lancer(const QString &ACaption, const QString &ATitre, int AIndexProc,
                       TNotifyThreadDone AFin);
    static void Lancer(const QString &ACaption, const QString &ATitre, const QString &ASql,
                       const TArrayVariant &AParams, TNotifyThreadDone AFin);

protected:
    using TShowProgressThread::TShowProgressThread;
    TKvThread *StartThread() override;
    void InitProgressBar() override;
    void DoFinish() override;
    TNotifyThreadDone FValidateWhenFinishProc;
};

class TShowProgressThreadDbMiseAjour : public TShowProgressThread {
public:
    static void Lancer(const QString &ACaption, const QString &ATitre, const QString &ADbPath,
                       const QString &ASql, const TArrayVariant &AParams, TNotifyThreadDone AFin);

protected:
    using TShowProgressThread::TShowProgressThread;
    TKvThread *StartThread() override;
    void InitProgressBar() override;
    void DoFinish() override;
    TNotifyThreadDone FValidateWhenFinishProc;
    QString fdbpath;
};

// Export and reception: the bar follows the current file's lines; the error file opens at the end.
class TShowProgressThreadEchange : public TShowProgressThread {
public:
    void TimerProgress() override;

protected:
    using TShowProgressThread::TShowProgressThread;
    void ReadThreadResult(TKvThread *AThread) override;
    void DoFinish() override;
    TNotifyThreadDone FValidateWhenFinishProc;
    QString FErrFileName;
    QStringList FAvertissements;
};

class TShowProgressThreadExpData : public TShowProgressThreadEchange {
public:
    // False (and nothing started) without a task or while an export runs.
    static bool Lancer(const std::vector<TExportTache> &ATaches, TNotifyThreadDone AFin);

protected:
    using TShowProgressThreadEchange::TShowProgressThreadEchange;
    TKvThread *StartThread() override;
    std::vector<TExportTache> FTaches;
};

class TShowProgressThreadReceptionDonnee : public TShowProgressThreadEchange {
public:
    static void Lancer(const QString &ADataBaseName, const QString &AInputFileName, TNotifyThreadDone AFin);

protected:
    using TShowProgressThreadEchange::TShowProgressThreadEchange;
    TKvThread *StartThread() override;
    QString FDataBaseName, FInputFileName;
};

// ---------------------------------------------------------------- entry procedures
// Each does nothing (and shows nothing) while a thread of its class runs; the export says so.

// Kind 1 (stock), 2 (third parties' accounts), 3 (treasury) or 6 (document links).
void LancerRecalcul(const QString &ACaption, const QString &ATitre, int AIndexProc,
                    TNotifyThreadDone AValidateWhenFinishProc = {});
// One statement with values on the dossier database (kind 7, excluded by a recalculation).
void LancerMiseAjourSql(const QString &ACaption, const QString &ATitre, const QString &Asql,
                        const TArrayVariant &Aparams, TNotifyThreadDone AValidateWhenFinishProc = {});
// One statement with values on the database of AdbPath.
void LancerDbMiseAjour(const QString &ACaption, const QString &ATitre, const QString &AdbPath,
                       const QString &Asql, const TArrayVariant &Aparams,
                       TNotifyThreadDone AValidateWhenFinishProc = {});
// Exports in order (at least one); answers whether the task started (false while an export runs:
// the caller tells the user).
bool LancerExportDonnees(const std::vector<TExportTache> &ATaches,
                         TNotifyThreadDone AValidateWhenFinishProc = {});
// A data file, or an archive of data files, received into ADataBaseName ('' for the dossier).
void LancerReceptionDonnees(const QString &ADataBaseName, const QString &AInputFileName,
                            TNotifyThreadDone AValidateWhenFinishProc = {});
