#pragma once
// The window that loads article pictures in bulk from a folder tree into media_article, by file
// name or through a sheet mapping picture names to article codes. Errors do not stop a run; they
// are gathered in OUT.TXT of the configuration folder and shown at the end.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "stock/FeuilleCalcul.h"

#include <QtCore/QStringList>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TKvButtonEdit;
class TKvCheckBox;
class TKvSpinEdit;
class TLayoutItem;

class TImporterPhotosInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TfrKvImporterPhotos : public TFrBaseFiche {
public:
    explicit TfrKvImporterPhotos(QWidget *aOwner);
    ~TfrKvImporterPhotos() override;

    void Actualiser(const TGUID &) override {}
    bool Getreadonly() override { return false; }
    // During a run: asks it to stop and keeps the window open.
    void Cancel(TCloseAction &Action) override;

    // Controls.
    TKvButtonEdit *FichierExcel() const { return FFichierExcel; }
    QTableWidget *SheetBook() const { return FSheetBook; }
    TLayoutItem *itmSpSh() const { return FitmSpSh; }
    TKvButtonEdit *RepImages() const { return FRepImages; }
    TKvCheckBox *cbRemplacer() const { return FcbRemplacer; }
    QLabel *cxlb() const { return Fcxlb; }
    TKvSpinEdit *TailleImage() const { return FTailleImage; }
    QPushButton *butCharger() const { return FbutCharger; }
    QProgressBar *Progression() const { return FProgression; }

    // Handlers.
    void FichierExcelPropertiesButtonClick();
    void FichierExcelPropertiesEditValueChanged();
    void RepImagesPropertiesButtonClick();
    void RepImagesPropertiesEditValueChanged();
    void butChargerClick();

    bool FEnCours = false;
    bool FCanceled = false;
    int nbImage = 0;
    int nbFichier = 0;
    // The sheet shown, read by the mapping of a run.
    const TFeuilleCalcul &Ftable() const { return FFeuille; }

    // The error file of the runs.
    static QString FichierErreurs();
    // The file dialog of the mapping sheet: AFichier holds the current text and receives the
    // chosen file; false when cancelled. Tests answer in its place.
    static std::function<bool(QWidget *AParent, QString &AFichier)> OpenDialog;
    // Milliseconds of a steady clock, for the duration of a run; tests pass their own.
    std::function<qint64()> Horloge;

private:
    void Charger();
    void Terminer(qint64 ADebut, const QStringList &AErreurs);
    void AfficherFeuille();

    TKvButtonEdit *FFichierExcel = nullptr;
    QTableWidget *FSheetBook = nullptr;
    TLayoutItem *FitmSpSh = nullptr;
    TKvButtonEdit *FRepImages = nullptr;
    TKvCheckBox *FcbRemplacer = nullptr;
    QLabel *Fcxlb = nullptr;
    TKvSpinEdit *FTailleImage = nullptr;
    QPushButton *FbutCharger = nullptr;
    QProgressBar *FProgression = nullptr;
    TFeuilleCalcul FFeuille;
};

class TFoKvImporterPhotos : public TFoBase {
public:
    explicit TFoKvImporterPhotos(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    void FormShow() override;
};
