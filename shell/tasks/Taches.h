#pragma once
// Background tasks: long database work and data exchange run in threads of their own, each with
// a PostgreSQL connection of its own, so that the main window stays usable. At most one thread of
// each class exists at a time; every task thread is listed under one multi-read/exclusive-write
// lock, which also guards every field that a thread shares with its progress companion on the
// main thread (ProgresTaches.h). The companion creates the thread, starts it and receives its end
// on the main thread; the thread goes after that, leaving the list.

#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QVariant>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Guid.h"

class QReadWriteLock;
class TKvPgDataBase;
class TShowProgressThread;
class ISaveRestore;

using TArrayVariant = QVariantList;

// One export of an export task.
struct TExportTache {
    QString Titre;  // title of the export model: progress text and, for an archive, the data file's name
    QString Script; // the export script, lines separated by line breaks
    QString Sortie; // output file; a name ending in ".rar" (any case) asks for an archive
    QChar Separateur = QLatin1Char(';');
};

// The caller's end callback, on the main thread, with the task's success flag.
using TNotifyThreadDone = std::function<void(bool ASuccess)>;

// The one lock of the tasks (never destroyed, so a thread still finishing at the very end of the
// program may use it).
QReadWriteLock &VerrouTaches();

class TKvThread : public QThread {
    Q_OBJECT
public:
    // Main thread: a thread not yet started, registered in the list; its end reaches the
    // companion's ThreadDone on the main thread, after which the thread deletes itself.
    TKvThread(TShowProgressThread *AShowProGress, int AIndexProc);
    ~TKvThread() override;

    int IndexProc() const { return FIndexProc; }
    // Read under the lock once the task has ended.
    bool Success() const;
    QString ErrorMessage() const;
    // The companion lets go of the thread (main thread, under the lock).
    void DetacherSuivi();
    TShowProgressThread *Suivi() const { return FShowProGress; }
    // Asks the run to stop (any thread).
    void DemanderArret() { requestInterruption(); }
    bool ArretDemande() const { return isInterruptionRequested(); }

protected:
    // The task's body; answers whether it ran whole (FSuccess is then set).
    virtual bool Executer() = 0;
    void SetError(const std::exception &E);

private:
    void run() final;
    // On the main thread once the run is over.
    void Termine();

    int FIndexProc;
    bool FSuccess = false;
    QString FErrorMessage;
    TShowProgressThread *FShowProGress;
};

// A task with a connection of its own, pointed at its database on the main thread (the session's
// user, or the one the path names) and opened by the run.
class TKvThreadPg : public TKvThread {
    Q_OBJECT
public:
    TKvThreadPg(TShowProgressThread *AShowProGress, int AIndexProc, const QString &AUrl);
    ~TKvThreadPg() override;
    const QString &Url() const { return FUrl; }

protected:
    void Connect();
    // One statement with values by position; too few values raise "Nombre de paramètres de la
    // requête incorrect", extra values are ignored. Committed on its own by the server.
    void ExecuteSql(const QString &ASql, const TArrayVariant &AParams);
    TKvPgDataBase *Db() const { return FDb.get(); }

private:
    std::unique_ptr<TKvPgDataBase> FDb;
    QString FUrl;
};

// Recalculations (kinds 1, 2, 3, 6) and SQL tasks (kind 7) on the dossier database.
class TKvThreadMiseAjour : public TKvThreadPg {
    Q_OBJECT
public:
    TKvThreadMiseAjour(TShowProgressThread *AShowProGress, int AIndexProc, const QString &ASql,
                       const TArrayVariant &AParams);
    // The statement of a recalculation kind, '' for any other kind.
    static QString TexteRecalcul(int AIndexProc);

protected:
    bool Executer() override;

private:
    void ExecuteRecalcul(const QString &ASql);
    QString FSql;
    TArrayVariant FParams;
    TGUID FCodePeriode;
};

// One statement with values on a database given by its path.
class TKvThreadDbMiseAjour : public TKvThreadPg {
    Q_OBJECT
public:
    TKvThreadDbMiseAjour(TShowProgressThread *AShowProGress, const QString &ADbPath, const QString &ASql,
                         const TArrayVariant &AParams);

protected:
    bool Executer() override;

private:
    QString FSql;
    TArrayVariant FParams;
};

// What an export or a reception shows while it runs; read by the companion under the lock.
struct TProgresEchange {
    int CurLine = 0;
    int MaxLine = 0;
    QString Message;
};

// Shared by the export and the reception: the progress fields and the engines' callback.
class TKvThreadEchange : public TKvThreadPg {
    Q_OBJECT
public:
    using TKvThreadPg::TKvThreadPg;
    TProgresEchange Progres() const;
    // The error file left for the user, '' when none (read once the task has ended).
    QString ErrFileName() const;
    // What the user should know of a run that did not fail (read once the task has ended).
    QStringList Avertissements() const;

protected:
    void SetMessage(const QString &AMessage);
    void SetErrFileName(const QString &AName);
    void AjouterAvertissement(const QString &ATexte);
    void InitProgres();
    // The engines' progress callback: notes the position and passes the stop request on.
    void NotifyProgress(int ACurLine, int AMaxLine, bool &AStop);
    bool Stop() const;
    bool Arreter() const { return ArretDemande() || Stop(); }
    // The archive password, read on the main thread when the task was made.
    QString FMotDePasse;

private:
    TProgresEchange FProgres;
    bool FStop = false;
    QString FErrFileName;
    QStringList FAvertissements;
};

class TKvThreadExpData : public TKvThreadEchange {
    Q_OBJECT
public:
    TKvThreadExpData(TShowProgressThread *AShowProGress, const std::vector<TExportTache> &ATaches);
    // The data file's name for a title: upper-cased, every character but "$", "-", digits,
    // letters A to Z and "_" replaced by "-".
    static QString ExportFileName(const QString &ATitre);
    // Where an export writes its output file: a relative name is taken in the user's documents
    // folder, never in whatever folder the program was started from.
    static QString CheminSortie(const QString &ASortie);

protected:
    bool Executer() override;

private:
    void ExportTask(const TExportTache &T);
    std::vector<TExportTache> FTaches;
};

class TKvThreadRecptionDonnee : public TKvThreadEchange {
    Q_OBJECT
public:
    // ADataBaseName: the database's path ('' for the dossier's).
    TKvThreadRecptionDonnee(TShowProgressThread *AShowProGress, const QString &ADataBaseName,
                            const QString &AInputFileName);
    // The column separator of a data file: TAB when its upper-cased extension holds "TXT", ";" else.
    static QChar SeparateurDe(const QString &AFichier);

protected:
    bool Executer() override;

private:
    void RestoreArchive(const QString &AArchive);
    // One data file; its errors go to AErrFile.
    void RestoreFile(const QString &AFichier, const QString &AErrFile);
    QString FInputFileName;
};

// Whether a listed thread is of a class (AEstDeClasse answers for one thread: an instance of the
// class or of a class derived from it) and, with AIndexProc 0 or more, of that kind. Under the
// read lock; false while no thread is listed.
bool TacheEnCours(int AIndexProc, const std::function<bool(const TKvThread *)> &AEstDeClasse);
template <class T> bool TacheEnCours(int AIndexProc = -1) {
    return TacheEnCours(AIndexProc, [](const TKvThread *t) { return dynamic_cast<const T *>(t) != nullptr; });
}
// Asks every listed thread to stop, from the last registered to the first, then waits for them,
// at most AAttenteMs in all; the unit's finalisation calls it. Answers whether all have ended.
bool TerminateAll(int AAttenteMs = 5000);
// How many task threads exist (tests).
int NombreTaches();
