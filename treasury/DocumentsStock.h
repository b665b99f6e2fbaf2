#pragma once
// Two article documents that need little beyond the article document frame: the opening stock of
// a store (kind 8) and the cession of articles from a sending store to a receiving one (kinds 6
// and 7). The third party of a cession is the receiving store's own third-party record.

#include "documents/FrBaseDocArt.h"

class TKvComboBox;

class TFrKvDocStockInitial : public TFrBaseDocArt {
    Q_OBJECT
public:
    explicit TFrKvDocStockInitial(QWidget *AOwner);
};

class TFrKvDocCession : public TFrBaseDocArt {
    Q_OBJECT
public:
    explicit TFrKvDocCession(QWidget *AOwner);

    void SetMag(const TGUID &ACodeMag) override;
    void SetMagDest(const TGUID &ACodeMag) override;
    void OuvrirLignes() override;
    void InitialiserLignes() override;

    // The receiving stores: every store but the sending one and those the group may not see.
    void RemplirMagasinsDestinataires();
    // The oldest live third-party record of the receiving store into the parameters; true when it
    // changed.
    bool TrouverTiersMagasin();
    void AppliquerMagasinDestinataire();
    void magasindestPropertiesEditValueChanged(QObject *Sender);

    TKvComboBox *magasindest() const { return Fmagasindest; }

private:
    TKvComboBox *Fmagasindest = nullptr;
};

class TFoKvDocStockInitial : public TfoCustomDocument {
public:
    explicit TFoKvDocStockInitial(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};

class TFoKvDocCession : public TfoCustomDocument {
public:
    explicit TFoKvDocCession(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};
