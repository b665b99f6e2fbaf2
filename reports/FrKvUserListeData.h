#pragma once
// The window of a user list: the list's SQL query run with the values entered in its parameter
// inputs (kept per user), its rows in the SQL grid with the columns the list describes, and one
// button per window the list opens on the focused row. The query runs on the user's own
// connection, so the user's rights in the dossier apply to it; the window opens only for a list
// the user's group may see.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

#include <QtCore/QStringList>
#include <memory>

class TBarPopupMenu;
class TDataScriptUserList;
class TRapportParametres;

// Opens the window of list AId (an open window of that list is brought forward).
void OuvrirUserListe(const TGUID &AId);

class TUserListeDataInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TUserListeDataInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // The same list.
    bool Compare(const TCustomInfoParams &info) const override;

    // Values imposed on the parameter inputs ("NAME=value" lines), in place of their own.
    QStringList Filters;
};

class TFrKvUserListeData : public TFrBasekvSqlGrid {
public:
    explicit TFrKvUserListeData(QWidget *AOwner);
    ~TFrKvUserListeData() override;

    TUserListeDataInfoParams *InfoParams() const {
        return static_cast<TUserListeDataInfoParams *>(TFrBasekvSqlGrid::InfoParams());
    }

    void CreateFrame() override;
    // Runs the query; nothing after a failure until a parameter changes.
    void Actualiser(const TGUID &AId) override;
    // The first action of the list whose window is registered, on the focused row.
    bool OuvrirEnregistrement(int AButton) override;
    // The parameters' values are saved with the list's filters.
    void StockerFiltres(bool ARestore) override;

    // Runs the list's action at that position on the focused row; false when nothing ran (no
    // focused row, an action no longer registered).
    bool ExecuterAction(int APosition);

    TLayoutGroup *GParams() const { return FGParams; }
    TDataScriptUserList *Liste() const { return FListe.get(); }
    TRapportParametres *Params() const { return FParams.get(); }
    // The action buttons, in the bar's order.
    const QList<TBarButton *> &BoutonsActions() const { return FBoutons; }
    TBarPopupMenu *PopupActions() const { return FPopup; }
    bool FirstActualise = true;

private:
    // The grid's columns from the query's result, with the list's settings; false when the
    // server refused the query (reported).
    bool PreparerColonnes();
    void AppliquerColonnes();
    void RemplirParametres(TKvPgSql &AStatement);
    void SignalerEchec(const std::exception &AErreur);
    TGridColumn *ColonneDuChamp(const QString &AChamp) const;

    TLayoutGroup *FGParams = nullptr;
    std::unique_ptr<TDataScriptUserList> FListe;
    // Freed before the list (its inputs live in GParams).
    std::unique_ptr<TRapportParametres> FParams;
    QList<TBarButton *> FBoutons;
    TBarPopupMenu *FPopup = nullptr;
};

class TFoKvUserListeData : public TFoBase {
public:
    explicit TFoKvUserListeData(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
