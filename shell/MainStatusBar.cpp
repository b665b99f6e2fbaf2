/*
 * Lays out the status panels, rewrites them when session data changes, and works out the
 * application zoom. InfoStatusBar pushes the values through SetTextPanel, which leaves a panel
 * alone when its text, visibility and width already match. The caption runs apart from this: the
 * clock calls TickCaption, which counts down a cycle and writes only when the phrase changes.
 * TMainZoom works on ZoomWindows and ZoomApplication, whose sum is the zoom to apply, and
 * PercentText feeds that sum back to the bar.
 */
#include "shell/MainStatusBar.h"

#include "data/KvResponseTimer.h"
#include "framework/FoBase.h"
#include "platform/ErrorSink.h"
#include "platform/Registry.h"
#include "platform/statusbar/StatusBar.h"

#include <QtCore/QTime>
#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtWidgets/QLabel>
#include <algorithm>

namespace {

const QString ZoomKey = QStringLiteral("SOFTWARE\\VL7");
const QString ZoomApplicationValue = QStringLiteral("ZoomApplication");
const QString ZoomWindowsValue = QStringLiteral("ZoomWindows");
// Upper limit in pixels for the response-time panel, so that a long text can't take over the bar.
constexpr int MaxResponseWidth = 500;

// The wall clock, ticked by a 500 ms timer.
class THorlogeSysteme : public IMainStatusHorloge {
public:
    // The connection belongs to FTimer, so the ticks end when the clock is destroyed.
    void Demarrer(std::function<void()> ATic) override {
        FTimer.setInterval(500);
        QObject::connect(&FTimer, &QTimer::timeout, std::move(ATic));
        FTimer.start();
    }
    int Seconde() const override { return QTime::currentTime().second(); }

private:
    QTimer FTimer;
};

} // namespace

// The AddPanel calls must stay in the order of TPanelIndex, because the other methods reach the
// panels by those numbers. The hidden panel without text holds the place of piSpare; without it
// the following panels would shift by one.
TMainStatusBar::TMainStatusBar(TStatusBar *ABar, std::unique_ptr<IMainStatusHorloge> AHorloge)
    : FBar(ABar), FHorloge(AHorloge ? std::move(AHorloge) : std::make_unique<THorlogeSysteme>()) {
    FBar->AddPanel(QStringLiteral("Utilisateur"), 80);
    FBar->AddPanel(QStringLiteral("Nom du dossier"), 80);
    FBar->SetPanelVisible(FBar->AddPanel(QString(), 0), false);
    FBar->AddPanel(QStringLiteral("T= --"), 100);
    FBar->AddPanel(QStringLiteral("Zoom"), 140);
    FBar->AddPanel(QStringLiteral("Sauvegarde interne"), 120);
    FBar->AddPanel(QStringLiteral("Logiciel de facturation, gestion des stocks, comptes tiers, comptes de "
                                  "trésorerie et production"),
                   400, true);
    FBar->AddPanel(QStringLiteral("bismi"), 200, true);
    FBar->PanelLabel(piCaption)->setFont(QFont(QStringLiteral("Times New Roman"), 15));
    FBar->PanelLabel(piCaption)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FBar->AddPanel(QString(), 130);
    // The change-notification indicator: the main window puts its indicator in this panel.
    FBar->AddPanel(QString(), 20);
    // Synchronisation state: hidden while the dossier connection holds.
    FBar->SetPanelVisible(FBar->AddPanel(QString(), 27), false);
    // The clock starts last, once the panels that TickCaption writes to exist. The callback keeps
    // a bare this, which holds because the status bar owns the clock.
    FHorloge->Demarrer([this] { TickCaption(FHorloge->Seconde()); });
}

TMainStatusBar::~TMainStatusBar() = default;

void TMainStatusBar::SetTextPanel(int AIndex, const QString &AText) {
    // The width is checked even when the text stays: a zoom changes the font under the same text.
    const int width = FBar->TextWidth(AText) + 5;
    // Texts that differ only in letter case count as equal here, so the panel keeps the spelling
    // it already shows.
    if (FBar->PanelText(AIndex).compare(AText, Qt::CaseInsensitive) == 0 &&
        FBar->PanelVisible(AIndex) == !AText.isEmpty() && FBar->PanelWidth(AIndex) == width)
        return;
    if (FBar->PanelText(AIndex).compare(AText, Qt::CaseInsensitive) != 0)
        FBar->SetPanelText(AIndex, AText);
    FBar->SetPanelVisible(AIndex, !AText.isEmpty());
    FBar->SetPanelWidth(AIndex, width);
}

void TMainStatusBar::InfoStatusBar(const TMainStatusInfo &AInfo) {
    RefreshResponseTime();
    SetTextPanel(piUser, AInfo.UserName.isEmpty() ? QString() : QStringLiteral("Uti.: ") + AInfo.UserName);
    SetTextPanel(piDossier, AInfo.DossierName.isEmpty()
                                ? QString()
                                : QStringLiteral("Dos.: ") + AInfo.DossierName + QLatin1Char('[') +
                                      AInfo.ExerciceName + QLatin1Char(']'));
    // The percentage is read from the zoom pair at this moment, so a zoom change shows up at the
    // next call.
    SetTextPanel(piZoomPercent, TMainZoom::PercentText());
    SetTextPanel(piHint, AInfo.Hint);
}

void TMainStatusBar::RefreshResponseTime() {
    const TResponseTimeInfo info = GetLastResponseTime();
    // Revision 0 never counts as already shown, and FResponseShown makes the first call fill the
    // panel whatever the revision.
    if (FResponseShown && info.Revision != 0 && info.Revision == FResponseRevision)
        return;
    const QString text = info.DisplayText();
    if (FBar->PanelText(piResponseTime) != text)
        FBar->SetPanelText(piResponseTime, text);
    FBar->SetPanelVisible(piResponseTime, true);
    // A text 300 wide gives a panel of 310; one 620 wide is held at 500.
    FBar->SetPanelWidth(piResponseTime, std::min(FBar->TextWidth(text) + 10, MaxResponseWidth));
    FResponseRevision = info.Revision;
    FResponseShown = true;
}

namespace {

// Cuts the cycle into runs: counts 29 to 26 give phase 0 (4 ticks), 25 to 21 phase 2 (5 ticks), 20
// to 16 phase 3 (5 ticks) and 15 to 0 phase 4 (16 ticks). At 500 ms a tick, the cycle lasts about
// 15 seconds.
int CaptionPhase(int ACount) {
    if (ACount >= 26)
        return 0;
    if (ACount >= 21)
        return 2;
    if (ACount >= 16)
        return 3;
    return 4;
}

} // namespace

QString TMainStatusBar::CaptionPhrase(int ACount) {
    switch (CaptionPhase(ACount)) {
    case 0:
        return QStringLiteral("Bienvenue dans VELMOR");
    case 2:
        return QStringLiteral("Bon travail");
    case 3:
        return QStringLiteral("Gestion commerciale et comptabilité");
    default:
        return QStringLiteral(" ");
    }
}

void TMainStatusBar::TickCaption(int ASecond) {
    if (!FCaptionStarted) {
        // Until a tick falls on second 0 or 30 the caption keeps its initial text. Afterwards only
        // the tick count matters and ASecond is no longer looked at.
        if (ASecond % 30 != 0)
            return;
        FCaptionStarted = true;
        FCaptionCount = 29;
    } else {
        // 0 wraps to 29, so the cycle has 30 counts.
        FCaptionCount = FCaptionCount == 0 ? 29 : FCaptionCount - 1;
    }
    const int phase = CaptionPhase(FCaptionCount);
    // FCaptionPhase starts at -1, which no count yields, so the first started tick writes its
    // phrase.
    if (phase == FCaptionPhase)
        return;
    FCaptionPhase = phase;
    FBar->SetPanelText(piCaption, CaptionPhrase(FCaptionCount));
}

// With a current scale of 125, a stored pair of 125 and 10 answers 135; a pair stored at 100 is
// ignored and the answer is 125.
int TMainZoom::Load(int ACurrentScalePercent) {
    ZoomWindows = ACurrentScalePercent;
    ZoomApplication = 0;
    bool known = false;
    {
        TRegistry reg;
        if (reg.OpenKeyReadOnly(ZoomKey) && reg.ValueExists(ZoomApplicationValue) &&
            reg.ValueExists(ZoomWindowsValue)) {
            try {
                // The stored scale is tested before the offset is taken. If either read throws,
                // known stays false and the offset stays 0, so the pair is written afresh below.
                if (reg.ReadInteger(ZoomWindowsValue) == ZoomWindows) {
                    ZoomApplication = reg.ReadInteger(ZoomApplicationValue);
                    known = true;
                }
            } catch (const ERegistryException &e) {
                // A value of the wrong kind counts as none.
                ErrorSink::Journaliser(e, QStringLiteral("Zoom de l'application"));
            }
        }
    }
    const int total = ClampTotal(ZoomWindows + ZoomApplication);
    // The offset is recomputed from the clamped total to keep the sum true: scale 125 with offset
    // 150 gives 275, clamped to 250, so the offset becomes 125.
    ZoomApplication = total - ZoomWindows;
    if (!known || ZoomApplication == 0)
        Store();
    return total;
}

void TMainZoom::Store() {
    TRegistry reg;
    // When the key can't be opened nothing is saved, and the zoom in memory stays in force.
    if (!reg.OpenKey(ZoomKey, true))
        return;
    reg.WriteInteger(ZoomApplicationValue, ZoomApplication);
    reg.WriteInteger(ZoomWindowsValue, ZoomWindows);
}

// Changes memory only; the registry keeps the former pair until the next Store.
void TMainZoom::ScaleChanged(int AScalePercent) {
    ZoomWindows = AScalePercent;
    ZoomApplication = 0;
}

int TMainZoom::ClampTotal(int ATotal) {
    return std::clamp(ATotal, Min, Max);
}

int TMainZoom::SetTotal(int ATotal) {
    const int total = ClampTotal(ATotal);
    // ATotal is the whole zoom, not the offset: 130 at scale 100 stores an offset of 30.
    ZoomApplication = total - ZoomWindows;
    Store();
    return total;
}

// Compares the total with the limits but answers an offset, and changes nothing itself. Going up
// from 248 gives nothing, since 253 would pass 250; going down from 75 is allowed and lands on 70.
std::optional<int> TMainZoom::WheelOffset(bool AUp) {
    const int total = ZoomApplication + ZoomWindows;
    if (AUp) {
        if (total + Step <= Max)
            return ZoomApplication + Step;
    } else if (total - Step > Min - 1) {
        return ZoomApplication - Step;
    }
    return std::nullopt;
}

QString TMainZoom::PercentText() {
    return QString::number(ZoomWindows + ZoomApplication) + QLatin1Char('%');
}
