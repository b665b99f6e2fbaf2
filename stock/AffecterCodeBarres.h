#pragma once
// The barcode assignment ("Affectation d'un code à barre à l'article désigné"): offered when a
// scanned code belongs to no article. The user picks an article, sees its four barcodes and pack
// quantities, chooses which of the four slots (unit, carton, bag, pallet) receives the new code,
// may correct the pack quantities, and confirms: the four codes and the quantities are written
// in one statement. Confirming without an article writes nothing.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"

class QButtonGroup;
class QGroupBox;
class TKvSpinEdit;
class TKvTextEdit;
class Tkv7ComboGrid;

class TAffecterCodeBarresInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
    void assign(const TCustomInfoParams &info) override;
    // "codeart" (a TGUID or its text) and "codebarres", what the openers give.
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    TGUID codeart;
    QString codebarres;
    int Attribue = 0; // 1 unit, 2 carton, 3 bag, 4 pallet; 0 after a confirmation without article
    QString acodearticle, areference, adesignation, aunite;
    QString acodebarres1, acodebarres2, acodebarres3, acodebarres4;
    double aqutcarton = 0, aqutsachet = 0, aqutpalette = 0;
};

// The slot proposed for a new code: the first empty one of unit, carton, bag and pallet; the unit
// slot when all four hold a code.
int EmplacementPropose(const QString &ACode1, const QString &ACode2, const QString &ACode3,
                       const QString &ACode4);

class TFrKvAffecterCodeBarres : public TFrBaseFiche {
public:
    explicit TFrKvAffecterCodeBarres(QWidget *aOwner);
    TAffecterCodeBarresInfoParams *InfoParams() const {
        return static_cast<TAffecterCodeBarresInfoParams *>(FInfo.get());
    }

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    // Valider: writes the new code into the chosen slot of the loaded article (nothing without
    // one); an error of the statement goes to the caller.
    void BoutonOk() override;
    // Nothing to keep: closing never asks.
    void Cancel(TCloseAction &Action) override;
    bool Getreadonly() override { return false; }

    // The article chosen in the picker (the empty GUID when the choice was cleared).
    void ChoixArticle(const TGUID &AArticle);
    // The slot the radio group designates (1 to 4), 0 when none is checked.
    int SlotChoisi() const;
    void ChoisirSlot(int ASlot);

    Tkv7ComboGrid *choixarticle() const { return Fchoixarticle; }
    TKvTextEdit *edcodearticle() const { return Fedcodearticle; }
    TKvTextEdit *edUnite() const { return FedUnite; }
    TKvTextEdit *edreference() const { return Fedreference; }
    TKvTextEdit *eddesignation() const { return Feddesignation; }
    TKvTextEdit *edcodebarre(int ASlot) const { return Fedcodebarre[ASlot - 1]; }
    TKvSpinEdit *edQutUnite() const { return FedQutUnite; }
    TKvSpinEdit *edQutCarton() const { return FedQutCarton; }
    TKvSpinEdit *edQutSachet() const { return FedQutSachet; }
    TKvSpinEdit *edQutPalette() const { return FedQutPalette; }
    TKvTextEdit *edCodebarreatribue() const { return FedCodebarreatribue; }
    QButtonGroup *ChoixCodebarre() const { return FChoixCodebarre; }

private:
    Tkv7ComboGrid *Fchoixarticle = nullptr;
    TKvTextEdit *Fedcodearticle = nullptr;
    TKvTextEdit *FedUnite = nullptr;
    TKvTextEdit *Fedreference = nullptr;
    TKvTextEdit *Feddesignation = nullptr;
    TKvTextEdit *Fedcodebarre[4] = {};
    TKvSpinEdit *FedQutUnite = nullptr;
    TKvSpinEdit *FedQutCarton = nullptr;
    TKvSpinEdit *FedQutSachet = nullptr;
    TKvSpinEdit *FedQutPalette = nullptr;
    TKvTextEdit *FedCodebarreatribue = nullptr;
    QButtonGroup *FChoixCodebarre = nullptr;
};

class TfoKvAffecterCodeBarres : public TFoBase {
public:
    explicit TfoKvAffecterCodeBarres(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
