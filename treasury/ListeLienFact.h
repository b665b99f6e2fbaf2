#pragma once
// The links of one document: every document that shares a link group with it, group by group,
// the document itself first in each of its groups and written in red. Opened from a document
// editor and from the account statement; the user refreshes it.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

class TBarButton;

// The parameters: Id is the document whose links are shown.
class TLienfactInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TLienfactInfoParams(IInfoParamsFrame *aFrame = nullptr);
    // The same list: the same document.
    bool Compare(const TCustomInfoParams &info) const override;
};

class TfrKvListeLienfact : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TfrKvListeLienfact(QWidget *aOwner);
    ~TfrKvListeLienfact() override;

    TLienfactInfoParams *GetInfoParams() const { return static_cast<TLienfactInfoParams *>(FInfo.get()); }

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    void LoadParams() override;
    bool OuvrirEnregistrement(int AButton) override { return OnDoubleClick(AButton); }

    // Opens the focused row's document, whatever the mouse button; answers whether "Editer" is
    // offered.
    virtual bool OnDoubleClick(int AButton);
    void btEditClick();
    void viewCustomDrawCellLiens(TGridCellDrawInfo &ACell);

    TBarButton *btEdit() const { return FbtEdit; }
    static QString SqlLiens();

protected:
    virtual void OuvrirDocument(const TGUID &ACode);

private:
    TBarButton *FbtEdit = nullptr;
};

class TFoKvListeLienFact : public TFoBase {
public:
    explicit TFoKvListeLienFact(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
