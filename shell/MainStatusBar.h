#pragma once
// The main window's status panels and its zoom. TMainStatusBar fills the numbered panels (user,
// dossier and exercise, response time, zoom percentage, hint, notification indicator) and writes a
// panel only when its text changed; a panel whose text is empty is hidden. TMainZoom keeps the
// application zoom: the system scale of the main window (ZoomWindows) plus the user's offset
// (ZoomApplication), stored under "SOFTWARE\VL7"; an offset stored at another system scale is
// dropped.

#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class TStatusBar;

// What times the rotating caption: a tick every 500 ms and the second of the current minute. The
// status bar's own is a QTimer and the wall clock; tests hand in one they tick by hand.
class IMainStatusHorloge {
public:
    virtual ~IMainStatusHorloge() = default;
    // Calls ATic on every tick from now on, until the clock is destroyed.
    virtual void Demarrer(std::function<void()> ATic) = 0;
    // The second of the current minute, 0 to 59.
    virtual int Seconde() const = 0;
};

// What the status panels show.
struct TMainStatusInfo {
    QString UserName;
    QString DossierName;
    QString ExerciceName;
    QString Hint;
};

class TMainStatusBar {
public:
    enum TPanelIndex {
        piUser = 0,
        piDossier = 1,
        piSpare = 2,
        piResponseTime = 3,
        piZoomSlider = 4,
        piZoomPercent = 5,
        piHint = 6,
        piCaption = 7,
        piKeyboard = 8,
        piNotification = 9,
        piSynchronisation = 10,
        PanelCount = 11
    };

    // Adds the panels to an empty bar and starts the caption's rotation on AHorloge (the wall
    // clock with a 500 ms timer when none is given).
    explicit TMainStatusBar(TStatusBar *ABar, std::unique_ptr<IMainStatusHorloge> AHorloge = {});
    ~TMainStatusBar();

    // Refreshes the response time, then the user, dossier, zoom and hint panels.
    void InfoStatusBar(const TMainStatusInfo &AInfo);
    // Shows the last published response time when it is new.
    void RefreshResponseTime();

    // The caption's phrase for a count of the cycle (29 down to 0).
    static QString CaptionPhrase(int ACount);

    TStatusBar *Bar() const { return FBar; }

private:
    void SetTextPanel(int AIndex, const QString &AText);
    // One 500 ms tick of the clock at second ASecond of the minute: drives the rotating caption,
    // whose 30-tick cycle starts at the first tick on a multiple of 30 seconds.
    void TickCaption(int ASecond);

    TStatusBar *FBar;
    std::unique_ptr<IMainStatusHorloge> FHorloge;
    uint64_t FResponseRevision = 0;
    bool FResponseShown = false;
    bool FCaptionStarted = false;
    int FCaptionCount = 29; // cntbsm
    int FCaptionPhase = -1; // bsm
};

class TMainZoom {
public:
    static constexpr int Min = 70;
    static constexpr int Max = 250;
    static constexpr int Step = 5;

    // On showing the main window: ZoomWindows := the current scale; the stored offset is kept
    // only when it was stored at that same scale, otherwise 0 (and the pair is stored at once).
    // Answers the total zoom to apply (ZoomWindows + ZoomApplication).
    static int Load(int ACurrentScalePercent);
    // Writes ZoomApplication and ZoomWindows under "SOFTWARE\VL7".
    static void Store();
    // A new system scale (monitor change): the offset is dropped.
    static void ScaleChanged(int AScalePercent);
    // The total zoom kept within Min..Max.
    static int ClampTotal(int ATotal);
    // Sets the offset for a slider position (or an offset from SetZoomValue) and stores the pair;
    // answers the total to apply.
    static int SetTotal(int ATotal);
    // Ctrl + wheel or Ctrl + numeric-pad +/-: the new offset, or nothing at the limits.
    static std::optional<int> WheelOffset(bool AUp);
    // The text of the zoom percentage panel.
    static QString PercentText();
};
