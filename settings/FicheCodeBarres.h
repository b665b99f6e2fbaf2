#pragma once
// The barcode readers page of the settings window: the workstation's registered readers (kept by
// the scanner driver in the user's registry), a new one recorded and named from a test scan, the
// enabled flag, time-out and keyboard layout of each, and their removal. Changes stay in the
// driver's list until the page is saved or cancelled; removals are written at once.

#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TKvRadioGroup;
class TKvSpinEdit;
class TKvTextEdit;
class TLayoutItem;
class Tkv7ScanCodeBarres;

class TFicheCodeBarresInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrKvFicheCodeBarres : public TFrBaseFiche {
public:
    explicit TFrKvFicheCodeBarres(QWidget *aOwner);
    ~TFrKvFicheCodeBarres() override;

    QString GetTitleNode() override;
    void CreateFrame() override;
    bool SauverFiche() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    void BoutonCancel(TCloseAction &Action) override;

    // The handlers, public for the tests.
    void BareCodesClick();
    void BareCodesClickCheck(QListWidgetItem *AItem);
    void DelAllClick();
    void delbarecodeClick();
    void TimeOutPropertiesEditValueChanged();
    void IdlanguesPropertiesEditValueChanged();
    void StartScanClick();
    void ScanCodeBarresGetCodeBarresEvent(int AIndex, const QString &ACode);

    QListWidget *BareCodes() const { return FBareCodes; }
    QPushButton *DelAll() const { return FDelAll; }
    QPushButton *delbarecode() const { return Fdelbarecode; }
    TKvSpinEdit *TimeOut() const { return FTimeOut; }
    TKvRadioGroup *Idlangues() const { return FIdlangues; }
    TKvTextEdit *lecture() const { return Flecture; }
    QPushButton *StartScan() const { return FStartScan; }
    TLayoutItem *ItmStartScan() const { return FItmStartScan; }
    TLayoutItem *ItmInfo() const { return FItmInfo; }
    TLayoutItem *ItmWarning() const { return FItmWarning; }
    Tkv7ScanCodeBarres *ScanCodeBarres() const { return FScanCodeBarres; }

private:
    void RemplirListe();
    void MontrerLecteur(int ARow);
    int IndexAppareil(const QListWidgetItem *AItem) const;
    void AttendreScan(bool AAttendre);

    QListWidget *FBareCodes = nullptr;
    QPushButton *FDelAll = nullptr;
    QPushButton *Fdelbarecode = nullptr;
    TKvSpinEdit *FTimeOut = nullptr;
    TKvRadioGroup *FIdlangues = nullptr;
    TKvTextEdit *Flecture = nullptr;
    QPushButton *FStartScan = nullptr;
    QLabel *FInfo = nullptr;
    QLabel *FcxLabel1 = nullptr;
    TLayoutItem *FItmStartScan = nullptr;
    TLayoutItem *FItmInfo = nullptr;
    TLayoutItem *FItmWarning = nullptr;
    Tkv7ScanCodeBarres *FScanCodeBarres = nullptr;
};
