#pragma once
// TFormProgress: the small window a long operation shows while it runs (title, information line,
// bar, elapsed and estimated times, an error counter and "Annuler"). The operation creates it,
// sets its bounds and texts, shows it (not modally), moves the position as it goes, reads the
// cancel flag between steps and frees it at the end. Closing it in any way asks the operation to
// stop.

#include "platform/FormatSettings.h"

#include <QtCore/QEventLoop>
#include <QtWidgets/QDialog>
#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class TLayoutControl;
class TLayoutItem;

// A duration in milliseconds as the progress window writes it: "59,999s" (seconds with three
// decimals, the settings' decimal mark) below one minute, "01:02:03" from one minute on.
QString DureeEnTexte(int64_t AMillisecondes, const TFormatSettings &ASettings = FormatSettings());

class TFormProgress : public QDialog {
public:
    // Milliseconds of a steady clock; tests pass their own.
    using THorloge = std::function<uint64_t()>;

    explicit TFormProgress(QWidget *AOwner = nullptr, THorloge AHorloge = {});
    ~TFormProgress() override;

    // Starts the measure again: time origin now, position 0, no estimate yet, no error, not
    // cancelled, information texts emptied.
    void initialize();

    bool Canceled() const { return FCanceled; }
    // The opener's flag, set together with Canceled (nullptr: none).
    bool *CanceledPtr() const { return FCanceledPtr; }
    void SetCanceledPtr(bool *v) { FCanceledPtr = v; }
    // The opener's variable that holds this window, emptied when the window closes or goes.
    void SetAdresse(TFormProgress **v) { Adresse = v; }

    // For operations of unknown length.
    bool Marquee() const { return FMarquee; }
    void SetMarquee(bool v);

    QString Title() const;
    void SetTitle(const QString &v);
    QString InfoValue() const { return FInfoValue; }
    void SetInfoValue(const QString &v);
    QString DotProgress() const { return FDotProgress; }
    void SetDotProgress(const QString &v);

    int ErreurCount() const { return FErreurCount; }
    void SetErreurCount(int v);
    void IncErreurCount();

    double Minvalue() const { return FMin; }
    void SetMinvalue(double v);
    double Maxvalue() const { return FMax; }
    void SetMaxvalue(double v);
    double Curvalue() const { return FCur; }
    // Moves the bar and refreshes the times.
    void SetCurvalue(double v);
    // One step of a long loop run on the main thread: a few dozen times a second (and at the
    // first step) AAvant runs, the bar moves to APosition and the pending events are processed
    // (AFlags), so the windows paint and the loop stays cheap (painting after every row would cost
    // more than the row). True when it did.
    bool Avancer(double APosition, const std::function<void()> &AAvant = {},
                 QEventLoop::ProcessEventsFlags AFlags = QEventLoop::AllEvents);

    // What the window shows (tests and screenshots).
    QString TexteInfo() const;
    QString TexteEcoule() const;
    QString TexteEstime() const;
    QString TexteErreurs() const;
    bool LigneErreurVisible() const;
    QProgressBar *Barre() const;
    // The highest position the bar reached since initialize (in the bar's bounds).
    double Pic() const { return FPic; }
    QPushButton *BoutonAnnuler() const { return btValider; }
    // The bar's whole percentage done (0 to 100).
    int Pourcentage() const;

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void ProGressRefresh();
    void ShowInfo();
    void ShowErreurs();
    void MarquerAnnule();
    void AppliquerBornes();

    THorloge FHorloge;
    uint64_t origineTime = 0;
    int laps = -1;
    int FErreurCount = 0;
    bool FCanceled = false;
    bool *FCanceledPtr = nullptr;
    QString FInfoValue;
    QString FDotProgress;
    TFormProgress **Adresse = nullptr;
    double FMin = 0, FMax = 100, FCur = 0;
    double FPic = 0;
    bool FMarquee = false;
    // When Avancer last let the events through (the window's clock; none yet).
    std::optional<uint64_t> FDernierPas;

    TLayoutControl *FLayout;
    QLabel *Titre;
    QLabel *Infovaleur;
    class TBarrePic;
    TBarrePic *progressBar;
    QLabel *ElapsedTime;
    QLabel *EstimateTime;
    QLabel *cxErreur;
    TLayoutItem *itmErreur;
    QPushButton *btValider;
};
