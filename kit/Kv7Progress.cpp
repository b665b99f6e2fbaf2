/*
 * Turns the position of a long loop into a bar, a whole percentage and elapsed and estimated
 * times. The setters of bounds and position store their value and let AppliquerBornes recompute
 * the bar; SetCurvalue then refreshes the times as well. Avancer wraps SetCurvalue for tight
 * loops: it limits the rate and processes events, which is what lets a click on "Annuler" arrive
 * while the loop holds the main thread. The button, the close box and Escape all end in
 * MarquerAnnule, whose flag the loop has to read itself. All times come from the one clock
 * FHorloge, so a test can drive them.
 */
#include "kit/Kv7Progress.h"

#include "platform/FormatFloat.h"
#include "platform/layout/LayoutControl.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <cmath>

namespace {

// The bar works in thousandths of its range, so that floating bounds keep their precision.
constexpr int PasBarre = 1000;

// One timer serves all windows and starts at the first call, which returns about 0. Only
// differences between two readings mean anything.
uint64_t HorlogeSysteme() {
    static QElapsedTimer t;
    if (!t.isValid())
        t.start();
    return uint64_t(t.elapsed());
}

} // namespace

// The bar marks its peak: a position that goes back leaves a line where the bar was highest.
class TFormProgress::TBarrePic : public QProgressBar {
public:
    // Written by initialize and AppliquerBornes, on the same 0 to 1000 scale as value().
    int Pic = 0; // in the bar's steps

protected:
    void paintEvent(QPaintEvent *e) override {
        QProgressBar::paintEvent(e);
        // An empty range is the marquee state: it has no position to mark, and the division below
        // would be by zero. With a range of 0 to 1000, a width of 401 and Pic at 750, the line
        // falls at x = 300.
        if (maximum() <= minimum() || Pic <= value())
            return;
        QPainter p(this);
        const int x = int(std::lround(double(width() - 1) * (Pic - minimum()) / (maximum() - minimum())));
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawLine(x, 1, x, height() - 2);
    }
};

// Milliseconds are dropped from one minute on: 59999 still gives seconds with decimals, 60999
// gives "00:01:00". Hours don't wrap at 24.
QString DureeEnTexte(int64_t AMillisecondes, const TFormatSettings &ASettings) {
    if (AMillisecondes < 60000)
        return FormatFloat(QStringLiteral("#0.000s"), double(AMillisecondes) / 1000.0, ASettings);
    const int64_t secondes = AMillisecondes / 1000;
    return QString::asprintf("%.2lld:%.2lld:%.2lld", static_cast<long long>(secondes / 3600),
                             static_cast<long long>(secondes % 3600 / 60),
                             static_cast<long long>(secondes % 60));
}

TFormProgress::TFormProgress(QWidget *AOwner, THorloge AHorloge)
    : QDialog(AOwner), FHorloge(AHorloge ? std::move(AHorloge) : THorloge(HorlogeSysteme)) {
    setObjectName(QStringLiteral("FormProgress"));
    setWindowTitle(QStringLiteral("Progression"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    FLayout = new TLayoutControl(this);
    TLayoutGroup *root = FLayout->Root();
    root->SetShowBorder(false);

    Titre = new QLabel(QStringLiteral("Titre de la barre progression"));
    Titre->setObjectName(QStringLiteral("Titre"));
    Titre->setWordWrap(true);
    TLayoutItem *itmTitre = root->AddItem(QStringLiteral("itmTitre"), Titre);
    itmTitre->SetShowCaption(false);
    itmTitre->SetAlignHorz(ahClient);

    auto *espace = new QWidget;
    espace->setFixedHeight(50);
    root->AddItem(QStringLiteral("itmEspace"), espace)->SetShowCaption(false);

    Infovaleur = new QLabel;
    Infovaleur->setObjectName(QStringLiteral("Infovaleur"));
    root->AddItem(QStringLiteral("itmInfovaleur"), Infovaleur)->SetShowCaption(false);

    progressBar = new TBarrePic;
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setToolTip(QStringLiteral("barre de progression"));
    progressBar->setRange(0, PasBarre);
    progressBar->setTextVisible(true);
    root->AddItem(QStringLiteral("itmProgressBar"), progressBar)->SetShowCaption(false);

    ElapsedTime = new QLabel(QStringLiteral("0.0s"));
    ElapsedTime->setObjectName(QStringLiteral("ElapsedTime"));
    root->AddItem(QStringLiteral("itmElapsedTime"), ElapsedTime, QStringLiteral("Temps écoulé :"));

    EstimateTime = new QLabel(QStringLiteral("En cours d'évaluation ..."));
    EstimateTime->setObjectName(QStringLiteral("EstimateTime"));
    root->AddItem(QStringLiteral("itmEstimateTime"), EstimateTime, QStringLiteral("Temps éstimé :"));

    cxErreur = new QLabel(QStringLiteral("0000"));
    cxErreur->setObjectName(QStringLiteral("cxErreur"));
    cxErreur->setToolTip(QStringLiteral("Le nombre d'erreurs recencées"));
    itmErreur = root->AddItem(QStringLiteral("itmErreur"), cxErreur, QStringLiteral("Erreurs :"));
    itmErreur->SetVisible(false);

    btValider = new QPushButton(QStringLiteral("Annuler"));
    btValider->setObjectName(QStringLiteral("btValider"));
    btValider->setToolTip(QStringLiteral("Annuler l'opération en cours"));
    // Push buttons in a dialog are auto-default, so without this Enter could cancel the operation.
    btValider->setAutoDefault(false);
    TLayoutItem *itmValider = root->AddItem(QStringLiteral("itmValider"), btValider);
    itmValider->SetShowCaption(false);
    itmValider->SetAlignHorz(ahRight);
    // The cancel button: a click asks the operation to stop and closes the window.
    connect(btValider, &QPushButton::clicked, this, [this] {
        MarquerAnnule();
        close();
    });

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(FLayout);
    setMinimumWidth(420);

    // Comes last because it writes to the bar, the labels and the error line created above.
    initialize();
}

// Freeing the window empties the opener's variable but doesn't mark a cancel, unlike closing it.
// The variable given to SetAdresse must therefore outlive the window.
TFormProgress::~TFormProgress() {
    if (Adresse)
        *Adresse = nullptr;
}

void TFormProgress::initialize() {
    origineTime = FHorloge();
    FDernierPas.reset();
    // Position and peak restart at the lower bound, before AppliquerBornes, so that no old peak
    // survives. The bounds and the marquee mode are kept.
    FCur = FMin;
    FPic = FMin;
    progressBar->Pic = 0;
    AppliquerBornes();
    // No percentage equals -1, so the next refresh writes the estimate even at 0 %.
    laps = -1;
    FErreurCount = 0;
    itmErreur->SetVisible(false);
    FCanceled = false;
    FInfoValue.clear();
    FDotProgress.clear();
    Infovaleur->clear();
}

void TFormProgress::MarquerAnnule() {
    FCanceled = true;
    if (FCanceledPtr)
        *FCanceledPtr = true;
}

// QDialog::closeEvent calls reject() on a visible dialog, so both handlers can run for one close;
// repeating these assignments changes nothing.
void TFormProgress::closeEvent(QCloseEvent *e) {
    MarquerAnnule();
    if (Adresse)
        *Adresse = nullptr;
    QDialog::closeEvent(e);
}

void TFormProgress::reject() {
    // Escape closes the window like "Annuler".
    MarquerAnnule();
    if (Adresse)
        *Adresse = nullptr;
    QDialog::reject();
}

void TFormProgress::SetMarquee(bool v) {
    FMarquee = v;
    AppliquerBornes();
}

QString TFormProgress::Title() const {
    return Titre->text();
}

void TFormProgress::SetTitle(const QString &v) {
    Titre->setText(v);
}

void TFormProgress::SetInfoValue(const QString &v) {
    FInfoValue = v;
    ShowInfo();
}

void TFormProgress::SetDotProgress(const QString &v) {
    FDotProgress = v;
    ShowInfo();
}

void TFormProgress::ShowInfo() {
    if (FInfoValue.isEmpty())
        Infovaleur->setText(FDotProgress);
    else if (FDotProgress.isEmpty())
        Infovaleur->setText(FInfoValue);
    else
        Infovaleur->setText(FInfoValue + QLatin1Char(' ') + FDotProgress);
}

void TFormProgress::SetErreurCount(int v) {
    FErreurCount = v;
    ShowErreurs();
    itmErreur->SetVisible(FErreurCount > 0);
}

void TFormProgress::IncErreurCount() {
    ++FErreurCount;
    ShowErreurs();
    itmErreur->SetVisible(true);
}

void TFormProgress::ShowErreurs() {
    cxErreur->setText(FormatFloat(QStringLiteral("00000"), FErreurCount));
}

void TFormProgress::SetMinvalue(double v) {
    FMin = v;
    AppliquerBornes();
}

void TFormProgress::SetMaxvalue(double v) {
    FMax = v;
    AppliquerBornes();
}

void TFormProgress::SetCurvalue(double v) {
    FCur = v;
    AppliquerBornes();
    ProGressRefresh();
}

// A skipped call drops its position, so a loop that ends within 40 ms of the last step needs
// SetCurvalue to show its final one. The window must not be destroyed by the events processed
// here, since its members are used afterwards.
bool TFormProgress::Avancer(double APosition, const std::function<void()> &AAvant,
                            QEventLoop::ProcessEventsFlags AFlags) {
    const uint64_t maintenant = FHorloge();
    if (FDernierPas && maintenant - *FDernierPas < 40)
        return false;
    // Runs before the move so that texts it sets are painted together with the new position.
    if (AAvant)
        AAvant();
    SetCurvalue(APosition);
    QCoreApplication::processEvents(AFlags);
    // Read again after the events: the 40 ms count from the end of the painting, so slow painting
    // can't take up all of the loop's time.
    FDernierPas = FHorloge();
    return true;
}

void TFormProgress::AppliquerBornes() {
    if (FMarquee) {
        // A range of 0 to 0 makes QProgressBar show a busy indicator. Returning here also leaves
        // the peak as it was.
        progressBar->setRange(0, 0);
        return;
    }
    progressBar->setRange(0, PasBarre);
    const double etendue = FMax - FMin;
    // With bounds 0 and 200, position 50 gives 0.25, so step 250. Positions outside the bounds are
    // clamped, and an empty range gives 0.
    const double part = etendue > 0 ? std::clamp((FCur - FMin) / etendue, 0.0, 1.0) : 0.0;
    progressBar->setValue(int(std::lround(part * PasBarre)));
    // Must follow setValue, because the peak is taken from the bar's new value. Going from 50 back
    // to 30 leaves Pic at 250 while the bar shows 150.
    if (FCur > FPic) {
        FPic = FCur;
        progressBar->Pic = progressBar->value();
    }
}

int TFormProgress::Pourcentage() const {
    const double etendue = FMax - FMin;
    // An empty range has no fraction to compute: it counts as done once the position reaches the
    // upper bound.
    if (!(etendue > 0))
        return FCur >= FMax ? 100 : 0;
    // A whole number: 99.9 % is not yet done.
    return int(std::floor(std::clamp((FCur - FMin) * 100.0 / etendue, 0.0, 100.0)));
}

void TFormProgress::ProGressRefresh() {
    const uint64_t maintenant = FHorloge();
    // The subtraction is unsigned, so a clock reading before the origin would wrap to a huge
    // duration; it counts as 0 instead.
    const int64_t ecoule = maintenant >= origineTime ? int64_t(maintenant - origineTime) : 0;
    ElapsedTime->setText(DureeEnTexte(ecoule));
    const int p = Pourcentage();
    // The estimate changes only with the whole percentage, while the elapsed time is rewritten at
    // each call.
    if (p == laps)
        return;
    laps = p;
    if (p < 1)
        EstimateTime->setText(QStringLiteral("00:00:00"));
    else
        EstimateTime->setText(DureeEnTexte((100 - p) * ecoule / p));
}

// Defined here because the header only declares TBarrePic, and the conversion to QProgressBar
// needs the full class.
QProgressBar *TFormProgress::Barre() const {
    return progressBar;
}

QString TFormProgress::TexteInfo() const {
    return Infovaleur->text();
}
QString TFormProgress::TexteEcoule() const {
    return ElapsedTime->text();
}
QString TFormProgress::TexteEstime() const {
    return EstimateTime->text();
}
QString TFormProgress::TexteErreurs() const {
    return cxErreur->text();
}
bool TFormProgress::LigneErreurVisible() const {
    return itmErreur->Visible();
}
