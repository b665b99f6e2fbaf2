#pragma once
// The regional formats page of the settings window: the region whose formats the program uses,
// the currency symbol and its position, the decimal, list, date and time separators. They are the
// workstation user's own (the registry key "\Software\VELMOR7\Locals"), shared by every dossier,
// and apply at once when saved.

#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

#include <QtCore/QStringList>

class TKvComboBox;
class TKvTextEdit;

class TFicheFormatSettingInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrKvFicheFormatSetting : public TFrBaseFiche {
public:
    explicit TFrKvFicheFormatSetting(QWidget *aOwner);
    ~TFrKvFicheFormatSetting() override;

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    // Checks the values (an exception carries the first refusal, nothing is written), writes
    // them and applies them to the program.
    bool SauverFiche() override;
    QString GetTitleNode() override;

    TKvComboBox *LocalNames() const { return FLocalNames; }
    TKvTextEdit *SymbolMonetaire() const { return FSymbolMonetaire; }
    TKvComboBox *CurrencyFormat() const { return FCurrencyFormat; }
    TKvTextEdit *SymbolDecimal() const { return FSymbolDecimal; }
    TKvTextEdit *DateSeparator() const { return FDateSeparator; }
    TKvTextEdit *TimeSeparator() const { return FTimeSeparator; }
    TKvTextEdit *SeparateurListe() const { return FSeparateurListe; }
    // The locale name of each item of LocalNames ("fr-FR").
    const QStringList &locnames() const { return Flocnames; }

    // The four positions of the currency symbol shown with the symbol S.
    static QStringList FormatsMonetaires(const QString &S);

private:
    void LireFormats();
    void RemplirFormats(const QString &ASymbole, int APosition);
    void SymbolMonetairePropertiesEditValueChanged();

    TKvComboBox *FLocalNames = nullptr;
    TKvTextEdit *FSymbolMonetaire = nullptr;
    TKvComboBox *FCurrencyFormat = nullptr;
    TKvTextEdit *FSymbolDecimal = nullptr;
    TKvTextEdit *FDateSeparator = nullptr;
    TKvTextEdit *FTimeSeparator = nullptr;
    TKvTextEdit *FSeparateurListe = nullptr;
    QStringList Flocnames;
};
