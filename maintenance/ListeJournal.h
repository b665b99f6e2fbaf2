#pragma once
// The operations log: the rows of the dossier's journal for one exercise, newest first, filtered
// by dates, table, kind of operation and user; the content of the focused row beside the grid,
// and the document, article or third party a row is about opened from it.

#include "data/KvPgJsonParams.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

class TBarButton;
class TBarPopupMenu;
class TKvComboBox;
class TKvMemo;
class QSplitter;

class TListJournalInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListJournalInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // The same log: same user, same work session and the same table and operation filters.
    bool Compare(const TCustomInfoParams &info) const override;

    TGUID Fuser;             // empty: every user
    TOptionalInt Ftypetable; // index of the table combo, 0 = all
    TOptionalInt Ftypeoper;  // index of the operation combo, 0 = all
};

// The JSON parameter of the log's statement for these parameters.
IKvPgJsonParamsPtr ParametreJournal(const TListJournalInfoParams &AParams);

class TFrKvListJournal : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListJournal(QWidget *aOwner);

    TListJournalInfoParams *GetInfoParams() const {
        return static_cast<TListJournalInfoParams *>(FInfo.get());
    }

    void InscrireNotifications() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    int IndexColonneDate() override;
    bool OuvrirEnregistrement(int AButton) override;
    void Initialisation() override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;

    // Handlers.
    void btEditClick();
    void viewFocusedRecordChanged();
    void TypeTablePropertiesEditValueChanged();
    void TypeoperPropertiesChange();
    void UtilisateursPropertiesEditValueChanged();

    TKvComboBox *TypeTable() const { return FTypeTable; }
    TKvComboBox *Typeoper() const { return FTypeoper; }
    TKvComboBox *Utilisateurs() const { return FUtilisateurs; }
    TKvMemo *Contenu() const { return FContenu; }
    TBarButton *btEdit() const { return FbtEdit; }

protected:
    // What "Editer" opens, overridden by tests.
    virtual void OuvrirDocument(const TGUID &AId);
    virtual void OuvrirArticle(const TGUID &AId);
    virtual void OuvrirTiers(const TGUID &AId);

private:
    void ConstruireColonnes();
    void ConstruireFiltres();
    void ConstruireBarre();
    TGUID IdFocus() const;

    TKvComboBox *FTypeTable = nullptr;
    TKvComboBox *FTypeoper = nullptr;
    TKvComboBox *FUtilisateurs = nullptr;
    TKvMemo *FContenu = nullptr;
    QSplitter *FSplitter = nullptr;
    TBarButton *FbtEdit = nullptr;
    TBarPopupMenu *FPopupGrille = nullptr;
};

class TFoKvListJournal : public TFoBase {
public:
    explicit TFoKvListJournal(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
