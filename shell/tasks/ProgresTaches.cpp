/*
 * Runs long tasks on worker threads and shows each one as a bar in the status bar. An entry
 * procedure calls a Lancer, which gives up if a task of that thread type is already running, and
 * otherwise creates a companion object and calls StartProgress. The companion adds the bar, starts
 * a timer that refreshes it, then creates and starts the thread. When the thread reports to
 * ThreadDone, its results are copied, the bar is removed, the caller's callback runs and the
 * companion deletes itself. The clock, the end-of-application flag and the bar manager are shared
 * by all companions.
 */
#include "shell/tasks/ProgresTaches.h"

#include "data/KvResponseTimer.h"
#include "kit/Kv7Progress.h"
#include "kit/KvDataFactModule.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/prompts/Prompts.h"
#include "platform/statusbar/StatusBar.h"
#include "shell/actions/ServicesCommandes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <algorithm>

// While this is null the tasks still run, only without a bar: AddTaskBarProgress answers null, and
// the companions test their bar before using it.
TStatusBar *TachesStatusBar = nullptr;

namespace {

constexpr int IndexPremierPanneau = 11;
constexpr int LargeurPanneau = 200;
// 5 pixels narrower than its panel.
constexpr int LargeurBarre = 195;

// The process's monotonic clock and a 100 ms QTimer.
class THorlogeSysteme : public IHorlogeTaches {
public:
    // The clock counts from its construction, at the first call of Horloge(). Its values mean
    // something only as differences between two readings.
    THorlogeSysteme() { FDepart.start(); }
    uint64_t Maintenant() const override { return uint64_t(FDepart.elapsed()); }
    // The returned object owns the ticking: destroying it stops the calls. The QTimer needs the
    // event loop of the thread that starts it.
    std::unique_ptr<QObject> Demarrer(std::function<void()> ATic) override {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(100);
        QObject::connect(timer.get(), &QTimer::timeout, std::move(ATic));
        timer->start();
        return timer;
    }

private:
    QElapsedTimer FDepart;
};

// Holds a clock it does not own; null selects the system clock. Whoever installs one must keep it
// alive until it is replaced.
IHorlogeTaches *&HorlogeInstallee() {
    static IHorlogeTaches *h = nullptr;
    return h;
}

IHorlogeTaches &Horloge() {
    static THorlogeSysteme systeme;
    IHorlogeTaches *h = HorlogeInstallee();
    return h ? *h : systeme;
}

bool &FinApplication() {
    static bool fin = false;
    return fin;
}

// The application is ending once its event loop is about to quit.
void SurveillerFinApplication() {
    // Set only once the connection is made. A call that comes before the application object exists
    // changes nothing, and the next task start tries again.
    static bool connecte = false;
    if (connecte || !QCoreApplication::instance())
        return;
    connecte = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [] { FinApplication() = true; });
}

std::unique_ptr<TManageProgressBar> &Manager() {
    static std::unique_ptr<TManageProgressBar> m;
    return m;
}

// Publishes the task's duration as the response time "Traitement".
void PublierTraitement(int64_t AMs) {
    if (Datafact) {
        Datafact->SetIntervalms(AMs);
        return;
    }
    // No data module (tests of the tasks alone): the same publication it makes.
    TResponseTimer t = TResponseTimer::Start(QStringLiteral("Traitement"));
    // Passes the task's duration less what this fresh timer has already counted: for a task of
    // 1500 ms and 2 ms elapsed, 1498.
    t.Finish(AMs - t.ElapsedMilliseconds());
}

// At unloading: the tasks still running are asked to stop and awaited (5 s at most) before the
// program's services go.
const TInscription gInscription([] {}, [] { TerminateAll(5000); });

} // namespace

IHorlogeTaches *InstallerHorlogeTaches(IHorlogeTaches *AHorloge) {
    // Answers the previous clock so that the caller can put it back afterwards.
    IHorlogeTaches *avant = HorlogeInstallee();
    HorlogeInstallee() = AHorloge;
    return avant;
}

void SignalerFinApplication(bool AFin) {
    FinApplication() = AFin;
}

// ---------------------------------------------------------------- bars and panels

TBarreTache::TBarreTache(QWidget *AParent) : QProgressBar(AParent) {
    setObjectName(QStringLiteral("BarreTache"));
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
}

// Qt asks for this text when it paints the bar. Its own version is empty for a bar in the 0 to 0
// range, so the stored text is what lets a busy bar show its duration.
QString TBarreTache::text() const {
    return FTexte.isEmpty() ? QProgressBar::text() : FTexte;
}

void TBarreTache::SetTexte(const QString &ATexte) {
    // Ticks come every 100 ms with the system clock; an unchanged text causes no repaint.
    if (FTexte == ATexte)
        return;
    FTexte = ATexte;
    update();
}

TManageProgressBar::TManageProgressBar(TStatusBar *AStatusBar, int AIndex)
    : FStatusBar(AStatusBar), FIndex(AIndex) {}

TManageProgressBar::~TManageProgressBar() = default;

TBarreTache *TManageProgressBar::AddTaskBarProgress() {
    if (!FStatusBar)
        return nullptr;
    auto *barre = new TBarreTache;
    barre->setFixedWidth(LargeurBarre);
    FStatusBar->InsertPanel(FIndex, LargeurPanneau, barre);
    FProgressList.push_back(barre);
    return barre;
}

void TManageProgressBar::DelTaskBarProgress(TBarreTache *AItem) {
    // The pointer is only compared until it is found in the list, so a null, unknown or already
    // removed bar is ignored.
    const auto it = std::find(FProgressList.begin(), FProgressList.end(), AItem);
    if (!AItem || it == FProgressList.end())
        return;
    FProgressList.erase(it);
    if (!FStatusBar)
        return;
    // The position is looked up at removal time, because panels added or removed since then may
    // have shifted it.
    const int index = FStatusBar->IndexOfPanelWidget(AItem);
    if (index >= 0)
        FStatusBar->RemovePanel(index);
}

TManageProgressBar &ManageProgressBar() {
    std::unique_ptr<TManageProgressBar> &m = Manager();
    // A manager is tied to one status bar for life, so another TachesStatusBar calls for a new
    // manager. Do not keep the returned reference across such a change.
    if (!m || m->StatusBar() != TachesStatusBar)
        m = std::make_unique<TManageProgressBar>(TachesStatusBar, IndexPremierPanneau);
    return *m;
}

// ---------------------------------------------------------------- companions

TShowProgressThread::TShowProgressThread(const QString &ACaption, const QString &ATitre, int AIndexProc)
    : FCaption(ACaption), FTitre(ATitre), FIndexProc(AIndexProc) {}

// The SQL form carries a statement and its parameters, with FIndexProc fixed at 7; the other
// constructor takes the index from its caller and leaves the statement empty.
TShowProgressThread::TShowProgressThread(const QString &ACaption, const QString &ATitre, const QString &ASql,
                                         const TArrayVariant &AParams)
    : FCaption(ACaption), FTitre(ATitre), FIndexProc(7), FsqlText(ASql), Fparams(AParams) {}

TShowProgressThread::~TShowProgressThread() {
    // Always, even when the end sequence failed: a thread still attached is let go and stopped.
    if (FKvThread) {
        // On the normal path ThreadDone has already cleared FKvThread, so this serves only a
        // companion that ends with its thread still attached.
        FKvThread->DetacherSuivi();
        FKvThread->DemanderArret();
    }
}

// The single end of a companion, reached from ThreadDone or from a failed start. The timer goes
// before the bar so that no tick touches a removed one, and the callback runs last. A task that
// never started publishes no duration and calls nobody back. The object is deleted even when the
// callback throws a standard exception, so callers must not touch any member afterwards.
void TShowProgressThread::Liberer() {
    try {
        if (FDemarre)
            PublierTraitement(int64_t(Horloge().Maintenant() - FStarTime));
        FTimer.reset();
        if (FProgressBar)
            ManageProgressBar().DelTaskBarProgress(FProgressBar);
        FProgressBar = nullptr;
        if (FDemarre)
            DoFinish();
    } catch (const std::exception &e) {
        // The caller's callback failed: its error reaches the user like any other.
        ErrorSink::Traiter(&e);
    }
    delete this;
}

void TShowProgressThread::StartProgress() {
    SurveillerFinApplication();
    try {
        FProgressBar = ManageProgressBar().AddTaskBarProgress();
        InitProgressBar();
        FStarTime = Horloge().Maintenant();
        // Capturing this is sound because the timer belongs to the companion and is destroyed
        // before or with it.
        FTimer = Horloge().Demarrer([this] { TimerProgress(); });
        TKvThread *thread = StartThread();
        // Set before the thread runs, since Liberer publishes the duration and calls back only for
        // a started task.
        FDemarre = true;
        thread->start();
    } catch (...) {
        // Nothing started: the companion goes with its bar, and nobody is called back.
        Liberer();
        // The companion no longer exists here; rethrowing uses none of its members.
        throw;
    }
}

void TShowProgressThread::InitProgressBar() {
    SetMarquee(false);
}

// Qt draws a bar with the range 0 to 0 as a busy indicator. Leaving that mode restores 0 to 100
// only if the maximum is 0, so a real range such as 0 to 500 is kept.
void TShowProgressThread::SetMarquee(bool AValue) {
    if (!FProgressBar)
        return;
    if (AValue)
        FProgressBar->setRange(0, 0);
    else if (FProgressBar->maximum() == 0)
        FProgressBar->setRange(0, 100);
}

// The range is set before the value because QProgressBar ignores a value outside its range. (200,
// 50) shows a quarter; a maximum of 0 turns the bar into a busy indicator.
void TShowProgressThread::SetProgress(int AMax, int APosition) {
    if (!FProgressBar)
        return;
    FProgressBar->setMaximum(AMax);
    FProgressBar->setMinimum(0);
    FProgressBar->setValue(APosition);
}

// Only a request: the companion stays until the thread ends and reports to ThreadDone.
void TShowProgressThread::StopThread() {
    if (FKvThread)
        FKvThread->DemanderArret();
}

void TShowProgressThread::TimerProgress() {
    // Once the application is ending, each tick repeats the stop request and leaves the bar alone.
    if (FinApplication() || QCoreApplication::closingDown()) {
        StopThread();
        return;
    }
    if (!FProgressBar)
        return;
    QString texte = DureeEnTexte(int64_t(Horloge().Maintenant() - FStarTime));
    if (!FMessage.isEmpty())
        texte += QStringLiteral(" - ") + FMessage;
    FProgressBar->SetTexte(texte);
}

// Everything needed from the thread is read before it is detached. The error text is kept in a
// local variable because Liberer deletes this object before the message is shown.
void TShowProgressThread::ThreadDone(TKvThread *Sender) {
    FTimer.reset();
    QString erreur;
    FSuccess = Sender->Success();
    erreur = Sender->ErrorMessage();
    ReadThreadResult(Sender);
    Sender->DetacherSuivi();
    FKvThread = nullptr;
    Liberer();
    // After the caller's callback, which the companion's end ran.
    if (!erreur.isEmpty())
        Prompts::ShowError(erreur);
}

// -- recalculations and SQL tasks

void TShowProgressThreadMiseAjour::Lancer(const QString &ACaption, const QString &ATitre, int AIndexProc,
                                          TNotifyThreadDone AFin) {
    // A refused start is silent: AFin is not called. Both overloads test the same thread type, so
    // a recalculation and an SQL update exclude each other.
    if (TacheEnCours<TKvThreadMiseAjour>())
        return;
    // No one else holds this pointer: the companion deletes itself in Liberer, also when the start
    // fails. Its fields must be filled before StartProgress, which builds the thread from them.
    auto *c = new TShowProgressThreadMiseAjour(ACaption, ATitre, AIndexProc);
    c->FValidateWhenFinishProc = std::move(AFin);
    c->StartProgress();
}

void TShowProgressThreadMiseAjour::Lancer(const QString &ACaption, const QString &ATitre, const QString &ASql,
                                          const TArrayVariant &AParams, TNotifyThreadDone AFin) {
    if (TacheEnCours<TKvThreadMiseAjour>())
        return;
    auto *c = new TShowProgressThreadMiseAjour(ACaption, ATitre, ASql, AParams);
    c->FValidateWhenFinishProc = std::move(AFin);
    c->StartProgress();
}

TKvThread *TShowProgressThreadMiseAjour::StartThread() {
    return new TKvThreadMiseAjour(this, FIndexProc, FsqlText, Fparams);
}

// This task's companion sets no position, so the bar only shows that work is going on.
void TShowProgressThreadMiseAjour::InitProgressBar() {
    SetMarquee(true);
}

void TShowProgressThreadMiseAjour::DoFinish() {
    if (FValidateWhenFinishProc)
        FValidateWhenFinishProc(FSuccess);
}

void TShowProgressThreadDbMiseAjour::Lancer(const QString &ACaption, const QString &ATitre,
                                            const QString &ADbPath, const QString &ASql,
                                            const TArrayVariant &AParams, TNotifyThreadDone AFin) {
    if (TacheEnCours<TKvThreadDbMiseAjour>())
        return;
    auto *c = new TShowProgressThreadDbMiseAjour(ACaption, ATitre, ASql, AParams);
    c->FValidateWhenFinishProc = std::move(AFin);
    // StartThread reads the path, so it must be stored before StartProgress.
    c->fdbpath = ADbPath;
    c->StartProgress();
}

TKvThread *TShowProgressThreadDbMiseAjour::StartThread() {
    return new TKvThreadDbMiseAjour(this, fdbpath, FsqlText, Fparams);
}

void TShowProgressThreadDbMiseAjour::InitProgressBar() {
    SetMarquee(true);
}

void TShowProgressThreadDbMiseAjour::DoFinish() {
    if (FValidateWhenFinishProc)
        FValidateWhenFinishProc(FSuccess);
}

// -- exports and receptions

void TShowProgressThreadEchange::TimerProgress() {
    // One copy of the progress supplies both message and position, so the two belong together.
    // While MaxLine is 0 the bar looks busy.
    if (auto *t = dynamic_cast<TKvThreadEchange *>(FKvThread)) {
        const TProgresEchange p = t->Progres();
        FMessage = p.Message;
        SetProgress(p.MaxLine, p.CurLine);
    }
    // Called last, so that the text it builds contains the message just read.
    TShowProgressThread::TimerProgress();
}

// Copied while the thread is still attached, for DoFinish to use after it has been let go.
void TShowProgressThreadEchange::ReadThreadResult(TKvThread *AThread) {
    if (auto *t = dynamic_cast<TKvThreadEchange *>(AThread)) {
        FErrFileName = t->ErrFileName();
        FAvertissements = t->Avertissements();
    }
}

// The order is what the user sees: the error file opens first, then the caller's callback runs,
// then the warnings appear in one message, one per line.
void TShowProgressThreadEchange::DoFinish() {
    // Whatever the task's result: the errors met in the data are for the user to read.
    if (!FErrFileName.isEmpty() && QFile::exists(FErrFileName))
        if (const auto &ouvrir = ServicesCommandes().OuvrirEditeurTexte)
            ouvrir(FErrFileName);
    if (FValidateWhenFinishProc)
        FValidateWhenFinishProc(FSuccess);
    if (!FAvertissements.isEmpty())
        Prompts::ShowWarning(FAvertissements.join(QStringLiteral("\n")));
}

// False means that nothing started and AFin will not be called, either because the list is empty
// or because an export is running. The empty test also protects the front() below.
bool TShowProgressThreadExpData::Lancer(const std::vector<TExportTache> &ATaches, TNotifyThreadDone AFin) {
    if (ATaches.empty() || TacheEnCours<TKvThreadExpData>())
        return false;
    auto *c =
        new TShowProgressThreadExpData(QStringLiteral("Exportation des données"), ATaches.front().Titre, 0);
    c->FValidateWhenFinishProc = std::move(AFin);
    c->FTaches = ATaches;
    c->StartProgress();
    return true;
}

TKvThread *TShowProgressThreadExpData::StartThread() {
    return new TKvThreadExpData(this, FTaches);
}

void TShowProgressThreadReceptionDonnee::Lancer(const QString &ADataBaseName, const QString &AInputFileName,
                                                TNotifyThreadDone AFin) {
    if (TacheEnCours<TKvThreadRecptionDonnee>())
        return;
    // The input file's name doubles as the task's title.
    auto *c =
        new TShowProgressThreadReceptionDonnee(QStringLiteral("Importation des données"), AInputFileName, 0);
    c->FValidateWhenFinishProc = std::move(AFin);
    c->FDataBaseName = ADataBaseName;
    c->FInputFileName = AInputFileName;
    c->StartProgress();
}

TKvThread *TShowProgressThreadReceptionDonnee::StartThread() {
    return new TKvThreadRecptionDonnee(this, FDataBaseName, FInputFileName);
}

// ---------------------------------------------------------------- entry procedures

void LancerRecalcul(const QString &ACaption, const QString &ATitre, int AIndexProc,
                    TNotifyThreadDone AValidateWhenFinishProc) {
    TShowProgressThreadMiseAjour::Lancer(ACaption, ATitre, AIndexProc, std::move(AValidateWhenFinishProc));
}

void LancerMiseAjourSql(const QString &ACaption, const QString &ATitre, const QString &Asql,
                        const TArrayVariant &Aparams, TNotifyThreadDone AValidateWhenFinishProc) {
    TShowProgressThreadMiseAjour::Lancer(ACaption, ATitre, Asql, Aparams, std::move(AValidateWhenFinishProc));
}

void LancerDbMiseAjour(const QString &ACaption, const QString &ATitre, const QString &AdbPath,
                       const QString &Asql, const TArrayVariant &Aparams,
                       TNotifyThreadDone AValidateWhenFinishProc) {
    TShowProgressThreadDbMiseAjour::Lancer(ACaption, ATitre, AdbPath, Asql, Aparams,
                                           std::move(AValidateWhenFinishProc));
}

bool LancerExportDonnees(const std::vector<TExportTache> &ATaches,
                         TNotifyThreadDone AValidateWhenFinishProc) {
    // True says only that the export has started; its outcome comes later through the callback.
    return TShowProgressThreadExpData::Lancer(ATaches, std::move(AValidateWhenFinishProc));
}

void LancerReceptionDonnees(const QString &ADataBaseName, const QString &AInputFileName,
                            TNotifyThreadDone AValidateWhenFinishProc) {
    // Nothing is answered here, so a reception refused because another is running cannot be
    // noticed by the caller.
    TShowProgressThreadReceptionDonnee::Lancer(ADataBaseName, AInputFileName,
                                               std::move(AValidateWhenFinishProc));
}
