#pragma once
// The lots list: the lots of one article and brand that still hold stock, soonest expiry first,
// with what remains of each and the days since (positive) or until (negative) its expiry. The
// lines module opens it modally to choose a line's lot; validation hands the focused lot back in
// the parameters' Id (the empty GUID when the list is empty). The article and brand are always
// the caller's: a brandless line never takes the brand of a former opening from the user's window
// settings.

#include "documents/ListeLotsInfoParams.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

class TFrKvListeLots : public TFrBasekvSqlGrid {
public:
    explicit TFrKvListeLots(QWidget *aOwner);
    TListeLotsInfoParams *InfoParams() const { return static_cast<TListeLotsInfoParams *>(FInfo.get()); }

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    void BoutonOk() override;
    void LoadParams() override;

    // The statement of the list.
    static QString SqlLots();

private:
};

class TfoKvListeLots : public TFoBase {
public:
    explicit TfoKvListeLots(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
