#pragma once
// The merge of two articles or two third parties: the user picks the element that disappears and
// the one kept (of the same kind, never itself), sees a line describing each, says whether the
// replaced one is to be deactivated, and the dossier's fusion_articles or fusion_tiers moves
// everything onto the kept one in one call. The window stays open unless the merge completes.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"

#include <QtCore/QStringList>

class QLineEdit;
class Tkv7ComboGrid;
class TLayoutGroup;

class TFusionInfoParams : public TCustomInfoParams {
public:
    explicit TFusionInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    bool Articles = false; // true: articles; false: third parties
};

class TFrKvFusion : public TFrBaseFiche {
    Q_OBJECT
public:
    explicit TFrKvFusion(QWidget *aOwner);

    TFusionInfoParams *GetInfoParams() const { return static_cast<TFusionInfoParams *>(FInfo.get()); }

    // Closing never asks about saving.
    void Cancel(TCloseAction &Action) override;
    void CreateFrame() override;
    void Actualiser(const TGUID &) override {}
    // The merge.
    void BoutonOk() override;

    // A record chosen in a pop-up (the empty GUID: none).
    void choixAncienPropertiesSelectRecord(const TGUID &AId);
    void choixNouveauPropertiesSelectRecord(const TGUID &AId);

    const TGUID &Ancien() const { return FAncien; }
    const TGUID &Nouveau() const { return FNouveau; }
    int TypexAncien() const { return FTypexAncien; }
    Tkv7ComboGrid *choixAncien() const { return FchoixAncien; }
    Tkv7ComboGrid *choixNouveau() const { return FchoixNouveau; }
    QLineEdit *edAncien() const { return FedAncien; }
    QLineEdit *edNouveau() const { return FedNouveau; }
    TLayoutGroup *GrpAncien() const { return FGrpAncien; }
    TLayoutGroup *GrpNouveau() const { return FGrpNouveau; }

protected:
    // The three-answer question (overridden by tests): the number of the answer chosen, from 1;
    // any other number for none.
    virtual int Demander(const QString &ATitre, const QString &AQuestion, const QStringList &AReponses);

private:
    // Shows the one-line description of AId in AEdit; answers its kind (0 without a row).
    int Decrire(const TGUID &AId, QLineEdit *AEdit);
    static TGUID ClefChoisie(Tkv7ComboGrid *AChoix, bool AChoisi);

    TGUID FAncien;
    TGUID FNouveau;
    int FTypexAncien = 0;
    TLayoutGroup *FGrpAncien = nullptr;
    TLayoutGroup *FGrpNouveau = nullptr;
    Tkv7ComboGrid *FchoixAncien = nullptr;
    Tkv7ComboGrid *FchoixNouveau = nullptr;
    QLineEdit *FedAncien = nullptr;
    QLineEdit *FedNouveau = nullptr;
};

class TfoKvFusion : public TFoBase {
public:
    explicit TfoKvFusion(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
