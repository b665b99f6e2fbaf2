/*
 * Runs long database work and data exchange on worker threads and keeps the list of those that
 * exist. The main thread builds a task object, which registers itself and is given a connection;
 * once started, run calls the subclass's Executer and turns its exceptions into a stored message.
 * Termine, back on the main thread, hands the ended thread to its companion and deletes it. One
 * non-recursive lock guards the list and the shared results, so code that holds it must not call a
 * method that takes it. Stopping is cooperative: a request acts only where the task or its engine
 * looks for it.
 */
#include "shell/tasks/Taches.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/FrameRoutines.h"
#include "platform/Exception.h"
#include "shell/tasks/Archiveur.h"
#include "shell/tasks/ProgresTaches.h"
#include "shell/tasks/SaveRestore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QReadWriteLock>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <algorithm>

namespace {

// The threads that exist, in the order they registered; guarded by VerrouTaches.
std::vector<TKvThread *> &ListeTaches() {
    static std::vector<TKvThread *> liste;
    return liste;
}

// The path with the extension of its file name (from its last dot) replaced.
QString AvecExtension(const QString &AFichier, const QString &AExtension) {
    const int barre =
        int(std::max(AFichier.lastIndexOf(QLatin1Char('/')), AFichier.lastIndexOf(QLatin1Char('\\'))));
    // A dot counts only after the last separator: "export.rar" gives "export.err", but
    // "C:\a.b\liste" has its dot at 4 and its last separator at 6, so the extension is appended:
    // "C:\a.b\liste.err". With neither, both are -1 and it is appended too.
    const int point = int(AFichier.lastIndexOf(QLatin1Char('.')));
    return (point > barre ? AFichier.left(point) : AFichier) + AExtension;
}

bool EstArchive(const QString &AFichier) {
    return QFileInfo(AFichier).suffix().compare(QLatin1String("rar"), Qt::CaseInsensitive) == 0;
}

// Appends the errors of one file of an archive to the archive's error file.
void AjouterErreurs(const QString &ADe, const QString &AVers) {
    // A missing, unreadable or empty source adds nothing, so a file received without errors leaves
    // no section and does not create the target.
    QFile de(ADe);
    if (!de.exists() || !de.open(QIODevice::ReadOnly))
        return;
    QByteArray texte = de.readAll();
    if (texte.isEmpty())
        return;
    // Ends the section with a line break so that the next file's section starts on a line of its
    // own.
    if (!texte.endsWith('\n'))
        texte += "\r\n";
    QFile vers(AVers);
    if (!vers.open(QIODevice::WriteOnly | QIODevice::Append) || vers.write(texte) != texte.size())
        throw Exception(QStringLiteral("Écriture du fichier d'erreurs « %1 » impossible : %2")
                            .arg(AVers, vers.errorString()));
}

} // namespace

QReadWriteLock &VerrouTaches() {
    // Never destroyed: a thread still finishing when the program ends may take it.
    static QReadWriteLock *verrou = new QReadWriteLock;
    return *verrou;
}

// A negative AIndexProc accepts every kind. AEstDeClasse runs with the read lock held, so it must
// not call Success() or another method that takes the lock.
bool TacheEnCours(int AIndexProc, const std::function<bool(const TKvThread *)> &AEstDeClasse) {
    QReadLocker garde(&VerrouTaches());
    for (const TKvThread *t : ListeTaches())
        if (AEstDeClasse(t) && (AIndexProc < 0 || t->IndexProc() == AIndexProc))
            return true;
    return false;
}

// Works on a copy of the list, because the waiting has to happen with the lock released: run needs
// the write lock to record its result, and holding it here would block the very threads being
// waited for.
bool TerminateAll(int AAttenteMs) {
    std::vector<TKvThread *> threads;
    {
        QWriteLocker garde(&VerrouTaches());
        threads = ListeTaches();
        for (auto it = threads.rbegin(); it != threads.rend(); ++it)
            (*it)->DemanderArret();
    }
    // Waiting here means that no thread still runs its task when the program's services go.
    const QDeadlineTimer limite(AAttenteMs);
    // The deadline is shared: with 5000 ms, if the first thread takes 3000, the others have 2000
    // left together. wait stands before "&& tous" so that each thread is still waited for after
    // one has missed the deadline.
    bool tous = true;
    for (TKvThread *t : threads)
        tous = t->wait(limite) && tous;
    return tous;
}

int NombreTaches() {
    QReadLocker garde(&VerrouTaches());
    return int(ListeTaches().size());
}

// ---------------------------------------------------------------- TKvThread

TKvThread::TKvThread(TShowProgressThread *AShowProGress, int AIndexProc)
    : FIndexProc(AIndexProc), FShowProGress(AShowProGress) {
    if (FShowProGress)
        FShowProGress->SetThread(this);
    {
        QWriteLocker garde(&VerrouTaches());
        ListeTaches().push_back(this);
    }
    // The end reaches the main thread once the run is over; the thread then goes.
    QObject *principal = QCoreApplication::instance();
    // finished is emitted from the ending thread. The queued connection with the application
    // object as context is what moves Termine to the main thread; a direct call would delete the
    // thread object from inside its own run.
    connect(
        this, &QThread::finished, principal ? principal : this, [this] { Termine(); }, Qt::QueuedConnection);
}

// Runs after the derived destructors, so a task stays listed while its connection is being closed.
// The companion must still exist here unless DetacherSuivi has cleared the pointer.
TKvThread::~TKvThread() {
    QWriteLocker garde(&VerrouTaches());
    auto &liste = ListeTaches();
    liste.erase(std::remove(liste.begin(), liste.end(), this), liste.end());
    if (FShowProGress)
        FShowProGress->SetThread(nullptr);
}

void TKvThread::Termine() {
    // finished comes slightly before the thread has really ended, and destroying a QThread that
    // still runs is fatal.
    wait();
    TShowProgressThread *suivi = nullptr;
    {
        QReadLocker garde(&VerrouTaches());
        suivi = FShowProGress;
    }
    // Called with the lock released, since reading the result and DetacherSuivi both take it.
    if (suivi)
        suivi->ThreadDone(this);
    // Nothing may touch a member after this; task objects must therefore be made with new.
    delete this;
}

bool TKvThread::Success() const {
    QReadLocker garde(&VerrouTaches());
    return FSuccess;
}

QString TKvThread::ErrorMessage() const {
    QReadLocker garde(&VerrouTaches());
    return FErrorMessage;
}

void TKvThread::DetacherSuivi() {
    QWriteLocker garde(&VerrouTaches());
    FShowProGress = nullptr;
}

// The message is built before the lock is taken, which keeps the locked part down to two
// assignments.
void TKvThread::SetError(const std::exception &E) {
    const QString message = MessageException(E);
    QWriteLocker garde(&VerrouTaches());
    FSuccess = false;
    FErrorMessage = message;
}

// No exception may leave a thread's run, as that would end the program. A task stopped before its
// body begins, or whose Executer answers false, ends with FSuccess false and an empty message; a
// failed one goes through SetError.
void TKvThread::run() {
    if (ArretDemande())
        return;
    try {
        if (Executer()) {
            QWriteLocker garde(&VerrouTaches());
            FSuccess = true;
        }
    } catch (const std::exception &e) {
        SetError(e);
    } catch (...) {
        SetError(Exception(QStringLiteral("Erreur interne : exception inconnue dans une tâche de fond")));
    }
}

// ---------------------------------------------------------------- TKvThreadPg

TKvThreadPg::TKvThreadPg(TShowProgressThread *AShowProGress, int AIndexProc, const QString &AUrl)
    : TKvThread(AShowProGress, AIndexProc), FDb(std::make_unique<TKvPgDataBase>()) {
    TInfoUserDossier *session = InfoUserDossier();
    FUrl = AUrl.isEmpty() ? session->DossierDbPath() : AUrl;
    // The session's user and read-only flag are read here, on the main thread; the run opens.
    session->Connect(FDb.get(), FUrl, false);
    // From here the connection object belongs to the worker thread, and the main thread must leave
    // it alone until the run is over.
    FDb->moveToThread(this);
}

TKvThreadPg::~TKvThreadPg() {
    // An exception leaving a destructor would terminate the program, so a failed closing is only
    // logged.
    try {
        FDb->SetConnected(false);
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("Fermeture de la connexion d'une tâche de fond"));
    }
}

// Called from the run, so that a slow or failing connection does not hold up the main thread; an
// exception raised here becomes the task's error through run.
void TKvThreadPg::Connect() {
    FDb->SetConnected(true);
}

void TKvThreadPg::ExecuteSql(const QString &ASql, const TArrayVariant &AParams) {
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateWrite(FDb.get(), ASql);
    TKvPgParams &params = q->Params();
    // Checked before any value is set, so that AParams[i] stays in range below and a statement
    // short of values is never executed.
    if (params.Count() > AParams.size())
        throw Exception(QStringLiteral("Nombre de paramètres de la requête incorrect"));
    for (int i = 0; i < params.Count(); ++i)
        params[i]->SetValue(AParams[i]);
    q->Execute();
    q->Close();
}

// ---------------------------------------------------------------- TKvThreadMiseAjour

TKvThreadMiseAjour::TKvThreadMiseAjour(TShowProgressThread *AShowProGress, int AIndexProc,
                                       const QString &ASql, const TArrayVariant &AParams)
    : TKvThreadPg(AShowProGress, AIndexProc, QString()), FSql(ASql), FParams(AParams),
      FCodePeriode(InfoUserDossier()->CodePeriode()) {}

// The empty answer also steers Executer: it means that the kind is not a recalculation.
QString TKvThreadMiseAjour::TexteRecalcul(int AIndexProc) {
    switch (AIndexProc) {
    case 1:
        return QStringLiteral("CALL recalcul_stock(:codeperiode)");
    case 2:
        return QStringLiteral("CALL recalcul_compte(:codeperiode)");
    case 3:
        return QStringLiteral("CALL recalcul_tresorerie(:codeperiode)");
    case 6:
        return QStringLiteral("SELECT RECALCUL_LIAISONS(:CODEPERIODE)");
    default:
        return {};
    }
}

// Kind 2, for example, runs the text of TexteRecalcul, and kind 7 runs FSql with its values.
// Another kind, such as 4, only opens the connection and counts as a success. Failure is reported
// by exception alone.
bool TKvThreadMiseAjour::Executer() {
    Connect();
    const QString recalcul = TexteRecalcul(IndexProc());
    if (!recalcul.isEmpty())
        ExecuteRecalcul(recalcul);
    else if (IndexProc() == 7)
        ExecuteSql(FSql, FParams);
    return true;
}

void TKvThreadMiseAjour::ExecuteRecalcul(const QString &ASql) {
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateWrite(Db(), ASql);
    TKvPgParam *p = q->Params().FindParam(QStringLiteral("codeperiode"));
    if (!p)
        p = q->Params().AddParam(QStringLiteral("codeperiode"));
    // The period was copied from the session when the task was made, so a change of period during
    // the run has no effect on it. An empty one is sent as NULL.
    if (FCodePeriode.IsEmpty())
        p->SetNull();
    else
        p->SetUUID(FCodePeriode);
    q->Execute();
    q->Close();
}

// ---------------------------------------------------------------- TKvThreadDbMiseAjour

TKvThreadDbMiseAjour::TKvThreadDbMiseAjour(TShowProgressThread *AShowProGress, const QString &ADbPath,
                                           const QString &ASql, const TArrayVariant &AParams)
    : TKvThreadPg(AShowProGress, 7, ADbPath), FSql(ASql), FParams(AParams) {}

// The constructor fixes the kind at 7, which TKvThreadMiseAjour also uses for its SQL tasks; the
// class, not the kind, tells the two apart in TacheEnCours.
bool TKvThreadDbMiseAjour::Executer() {
    Connect();
    ExecuteSql(FSql, FParams);
    return true;
}

// ---------------------------------------------------------------- exchanges

TProgresEchange TKvThreadEchange::Progres() const {
    // Copies the whole structure under one lock, so that CurLine and MaxLine come from the same
    // notification.
    QReadLocker garde(&VerrouTaches());
    return FProgres;
}

QString TKvThreadEchange::ErrFileName() const {
    QReadLocker garde(&VerrouTaches());
    return FErrFileName;
}

void TKvThreadEchange::SetMessage(const QString &AMessage) {
    QWriteLocker garde(&VerrouTaches());
    FProgres.Message = AMessage;
}

void TKvThreadEchange::SetErrFileName(const QString &AName) {
    QWriteLocker garde(&VerrouTaches());
    FErrFileName = AName;
}

QStringList TKvThreadEchange::Avertissements() const {
    QReadLocker garde(&VerrouTaches());
    return FAvertissements;
}

void TKvThreadEchange::AjouterAvertissement(const QString &ATexte) {
    QWriteLocker garde(&VerrouTaches());
    FAvertissements << ATexte;
}

// Called before each received file so that its count starts from zero. The message stays until
// SetMessage replaces it, and a stop asked through DemanderArret is kept, since it is not held in
// FStop.
void TKvThreadEchange::InitProgres() {
    QWriteLocker garde(&VerrouTaches());
    FStop = false;
    FProgres.CurLine = 0;
    FProgres.MaxLine = 0;
}

// Called by the engine on the task's thread. AStop is overwritten at each call, whatever value it
// came in with.
void TKvThreadEchange::NotifyProgress(int ACurLine, int AMaxLine, bool &AStop) {
    QWriteLocker garde(&VerrouTaches());
    FProgres.CurLine = ACurLine;
    FProgres.MaxLine = AMaxLine;
    AStop = FStop || ArretDemande();
}

bool TKvThreadEchange::Stop() const {
    QReadLocker garde(&VerrouTaches());
    return FStop;
}

TKvThreadExpData::TKvThreadExpData(TShowProgressThread *AShowProGress,
                                   const std::vector<TExportTache> &ATaches)
    : TKvThreadEchange(AShowProGress, 0, QString()), FTaches(ATaches) {
    // An empty password is not refused here but in ExportTask, and only for an archive, so plain
    // exports work without one.
    FMotDePasse = MotDePasseArchive();
}

// "Été 2024" becomes "-T--2024". Separators and dots are replaced as well, so a title cannot lead
// to another folder; two titles such as "A B" and "A/B" share the name "A-B".
QString TKvThreadExpData::ExportFileName(const QString &ATitre) {
    QString nom = ATitre.toUpper();
    for (QChar &c : nom) {
        const char16_t u = c.unicode();
        const bool garde =
            u == u'$' || u == u'-' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z');
        if (!garde)
            c = QLatin1Char('-');
    }
    return nom;
}

// The exports run in order on one connection. An exception in one of them abandons those that
// follow, while the files already written stay.
bool TKvThreadExpData::Executer() {
    Connect();
    for (const TExportTache &t : FTaches) {
        if (Arreter())
            return false;
        ExportTask(t);
    }
    return true;
}

QString TKvThreadExpData::CheminSortie(const QString &ASortie) {
    if (ASortie.isEmpty() || !QDir::isRelativePath(ASortie))
        return ASortie;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // With "/home/x/Documents" as the documents folder, "ventes/juin.csv" becomes
    // "/home/x/Documents/ventes/juin.csv". The home folder serves when the system names no
    // documents folder.
    return QDir::cleanPath(QDir(documents.isEmpty() ? QDir::homePath() : documents).filePath(ASortie));
}

void TKvThreadExpData::ExportTask(const TExportTache &ATache) {
    TExportTache T = ATache;
    T.Sortie = CheminSortie(ATache.Sortie);
    const bool archive = EstArchive(T.Sortie);
    // For the title "Ventes 2024" and the output "/d/ventes.rar", the engine writes
    // "/d/VENTES-2024.csv", which is packed afterwards, and the errors go to "/d/ventes.err".
    // Without an archive the engine writes the output file directly.
    const QString donnees =
        archive ? QDir(QFileInfo(T.Sortie).path()).filePath(ExportFileName(T.Titre) + QStringLiteral(".csv"))
                : T.Sortie;
    // Removing the error file of an earlier run first keeps it from being taken for this run's.
    const QString erreurs = AvecExtension(T.Sortie, QStringLiteral(".err"));
    if (QFile::exists(erreurs) && !QFile::remove(erreurs))
        throw Exception(
            QStringLiteral("Le fichier d'erreurs « %1 » ne peut pas être supprimé.").arg(erreurs));
    // An archive leaves the site: it is never written in the clear for want of its password.
    if (archive && FMotDePasse.isEmpty())
        throw Exception(QStringLiteral("L'exportation « %1 » est arrêtée : le mot de passe des archives est "
                                       "introuvable. Le fichier « %2 » doit exister et n'être lisible que "
                                       "par vous.")
                            .arg(T.Titre, FichierMotDePasseArchive()));
    const QString dossier = QFileInfo(donnees).path();
    if (!dossier.isEmpty() && !QDir().mkpath(dossier))
        throw Exception(QStringLiteral("Le dossier « %1 » ne peut pas être créé.").arg(dossier));
    SetMessage(T.Titre);

    const auto &creer = FabriqueSaveRestore().CreateSave;
    if (!creer)
        throw Exception(TexteFonctionnaliteEnMigration(QStringLiteral("Exportation des données")));
    // The engine fills this list by reference, so it is declared outside the block: it outlives
    // the engine and is read once the engine is gone.
    QStringList listeErreurs;
    {
        // "\r\n" must come first in the expression: "a\r\nb" then gives two lines, where matching
        // "\r" first would put an empty one between them.
        std::unique_ptr<ISaveRestore> moteur = creer(
            Db(), donnees, T.Script.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))), listeErreurs);
        moteur->SetNotifyproc([this](int ACur, int AMax, const QString &, const QString &, bool &AStop) {
            NotifyProgress(ACur, AMax, AStop);
        });
        moteur->SetSeparateurColonnes(T.Separateur);
        moteur->Execute();
        // An export that found nothing to write says so: its file holds only its header lines.
        if (moteur->LignesExportees() == 0 && !ArretDemande())
            AjouterAvertissement(QStringLiteral("L'exportation « %1 » n'a écrit aucune ligne de données dans "
                                                "« %2 » : ses requêtes n'ont rendu aucune ligne.")
                                     .arg(T.Titre, QDir::toNativeSeparators(T.Sortie)));
    }
    // The data's errors are kept before the packing, which may fail on its own.
    if (listeErreurs.size() > 1) {
        // The first line of the list is a header, so errors exist only from two lines up.
        // QSaveFile puts the file in place at commit, so a failed write leaves no truncated error
        // file.
        QSaveFile f(erreurs);
        const QByteArray texte = listeErreurs.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
        if (!f.open(QIODevice::WriteOnly) || f.write(texte) != texte.size() || !f.commit())
            throw Exception(QStringLiteral("Écriture du fichier d'erreurs « %1 » impossible : %2")
                                .arg(erreurs, f.errorString()));
        SetErrFileName(erreurs);
    }
    // An engine asked to stop may still return normally; the request is checked again so that a
    // partial file is not packed as a complete one.
    if (archive && !ArretDemande()) {
        // A failed packing fails the task and keeps the data file.
        CompresserFichier(donnees, T.Sortie, FMotDePasse, [this] { return ArretDemande(); });
        QFile::remove(donnees);
    }
}

TKvThreadRecptionDonnee::TKvThreadRecptionDonnee(TShowProgressThread *AShowProGress,
                                                 const QString &ADataBaseName, const QString &AInputFileName)
    : TKvThreadEchange(AShowProGress, 0, ADataBaseName), FInputFileName(AInputFileName) {
    FMotDePasse = MotDePasseArchive();
}

// Only the last extension counts: "clients.txt" is read with tabs, "clients.txt.csv" with
// semicolons.
QChar TKvThreadRecptionDonnee::SeparateurDe(const QString &AFichier) {
    return QFileInfo(AFichier).suffix().toUpper().contains(QLatin1String("TXT")) ? QLatin1Char('\t')
                                                                                 : QLatin1Char(';');
}

bool TKvThreadRecptionDonnee::Executer() {
    const QString erreurs = AvecExtension(FInputFileName, QStringLiteral(".err"));
    // The name is published before any such file exists, so by itself it does not prove that
    // errors were found.
    SetErrFileName(erreurs);
    // The old file has to go before an archive is received, because AjouterErreurs appends and
    // would add the new sections to the old ones.
    if (QFile::exists(erreurs) && !QFile::remove(erreurs))
        throw Exception(
            QStringLiteral("Le fichier d'erreurs « %1 » ne peut pas être supprimé.").arg(erreurs));
    Connect();
    if (EstArchive(FInputFileName))
        RestoreArchive(FInputFileName);
    else
        RestoreFile(FInputFileName, erreurs);
    return true;
}

void TKvThreadRecptionDonnee::RestoreArchive(const QString &AArchive) {
    // A fresh folder of its own, whatever lies beside the archive; it goes with everything in it.
    QTemporaryDir dossier;
    if (!dossier.isValid())
        throw Exception(
            QStringLiteral("Dossier temporaire de réception impossible : %1").arg(dossier.errorString()));
    // Two separate folders keep the numbered error files ("1.err", "2.err") from clashing with
    // extracted files of the same name.
    const QString extraits = QDir(dossier.path()).filePath(QStringLiteral("donnees"));
    const QString erreursFichiers = QDir(dossier.path()).filePath(QStringLiteral("erreurs"));
    QDir().mkpath(extraits);
    QDir().mkpath(erreursFichiers);
    const QStringList fichiers =
        ExtraireArchive(AArchive, extraits, FMotDePasse, [this] { return ArretDemande(); });
    const QString erreurs = ErrFileName();
    int n = 0;
    for (const QString &f : fichiers) {
        if (ArretDemande())
            break;
        // Each file's errors are kept, one section per file, in the archive's error file.
        const QString erreursFichier =
            QDir(erreursFichiers).filePath(QString::number(++n) + QStringLiteral(".err"));
        // On failure the errors are copied before the exception goes on, because unwinding
        // destroys the temporary folder and the file's error list with it. Each file is received
        // in a transaction of its own, so those already received stay.
        try {
            RestoreFile(f, erreursFichier);
        } catch (...) {
            AjouterErreurs(erreursFichier, erreurs);
            throw;
        }
        AjouterErreurs(erreursFichier, erreurs);
    }
}

void TKvThreadRecptionDonnee::RestoreFile(const QString &AFichier, const QString &AErrFile) {
    InitProgres();
    const auto &creer = FabriqueSaveRestore().CreateRestore;
    if (!creer)
        throw Exception(TexteFonctionnaliteEnMigration(QStringLiteral("Importation des données")));
    std::unique_ptr<ISaveRestore> moteur = creer(Db(), AFichier, AErrFile);
    // Only the last extension is dropped: "clients.2024.csv" shows as "clients.2024".
    SetMessage(QFileInfo(AFichier).completeBaseName());
    moteur->SetNotifyproc([this](int ACur, int AMax, const QString &, const QString &, bool &AStop) {
        NotifyProgress(ACur, AMax, AStop);
    });
    // The separator and the callback must be set before Execute, which does the whole reception
    // before it returns.
    moteur->SetSeparateurColonnes(SeparateurDe(AFichier));
    moteur->Execute();
}

TFabriqueSaveRestore &FabriqueSaveRestore() {
    // Made at the first call, so makers can be installed during start-up whatever the order of
    // static initialisation. Tasks read it from their own threads without a lock: the makers must
    // be in place before a task starts and not be replaced while one runs.
    static TFabriqueSaveRestore f;
    return f;
}
