#pragma once
// Document locking and the bin of documents: one list over DOCLIGHT in two modes fixed by its
// caller. Locking lists the live documents and sets or clears their lock for the chosen rows (all
// of them when none is chosen, after a question giving the count); the bin lists the deleted ones
// and restores the chosen rows, each in a transaction of its own. The two modes keep their own
// saved layouts and filters.

#include "data/KvPgJsonParams.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

#include <QtCore/QList>

class TBarButton;
class TBarPopupMenu;
class TKvComboBox;
class TKvPgDataBase;
class TKvPgSql;
class TLayoutGroup;
class Tkv7ComboGrid;

class TListeDocVerrCalcInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeDocVerrCalcInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // An open window in the same mode is the one reused.
    bool Compare(const TCustomInfoParams &info) const override;
    // "Corbeille" (Boolean) and the three GUID filters by name, case ignored.
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    TGUID codecli;          // third party
    TGUID coderep;          // representative: his own documents and those of his third parties
    TGUID catcli;           // third-party category
    bool Corbeille = false; // the bin instead of the locking list
};

// The JSON parameter of DOCLIGHT for these parameters (keys in the order the function reads).
IKvPgJsonParamsPtr ParametreDocVerrCalc(const TListeDocVerrCalcInfoParams &AParams);

class TFrKvListeDocVerrCalc : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeDocVerrCalc(QWidget *aOwner);

    TListeDocVerrCalcInfoParams *GetInfoParams() const {
        return static_cast<TListeDocVerrCalcInfoParams *>(FInfo.get());
    }

    void CreateFrame() override;
    void InscrireNotifications() override;
    void Initialisation() override;
    void Actualiser(const TGUID &AId) override;
    void LoadParams() override;
    void StockerFiltres(bool ARestore) override;
    int IndexColonneDate() override;
    bool OuvrirEnregistrement(int AButton) override;

    // Opens the chosen documents (asked above two); only with the left button, only while
    // "Editer" is offered. True when documents were collected.
    bool OnDoubleClick(int AButton = Qt::LeftButton);
    void VerrouillerDoc(bool AFlgVerrou);
    void RestaurerDoc();

    // Handlers.
    void TypefactComboClick();
    void CatClientPropertiesEditValueChanged();
    void CatfactcomboPropertiesSelectRecord(bool AEffacement);
    void ClientsPropertiesSelectRecord(bool AEffacement);
    void RepresentantPropertiesSelectRecord(bool AEffacement);
    void btVerrouillerClick() { VerrouillerDoc(true); }
    void btDeverrouillerClick() { VerrouillerDoc(false); }
    void btRestaurerClick() { RestaurerDoc(); }
    void EditDocClick() { OnDoubleClick(Qt::LeftButton); }

    TKvComboBox *TypefactCombo() const { return FTypefactCombo; }
    TKvComboBox *CatClient() const { return FCatClient; }
    Tkv7ComboGrid *Catfactcombo() const { return FCatfactcombo; }
    Tkv7ComboGrid *Clients() const { return FClients; }
    Tkv7ComboGrid *Representant() const { return FRepresentant; }
    TBarButton *btRestaurer() const { return FbtRestaurer; }
    TBarButton *btVerrouiller() const { return FbtVerrouiller; }
    TBarButton *btDeverrouiller() const { return FbtDeverrouiller; }
    TBarButton *EditDoc() const { return FEditDoc; }

    // The operation code of the list (the kind chosen, else the caller's family).
    int TypeOperEffectif() const;
    // The documents of the ticked rows, the focused row's when none is ticked (none without a
    // focused row); rows without a valid id are passed over.
    QList<TGUID> DocumentsChoisis() const;
    // Sets or clears the lock of ADocs in one statement; deleted documents are left alone.
    static void EcrireVerrou(TKvPgDataBase *ADb, const QList<TGUID> &ADocs, bool AFlgVerrou);

protected:
    // What "Editer" opens, overridden by tests.
    virtual void OuvrirDocument(const TGUID &ACode);

private:
    void ConstruireColonnes();
    void ConstruireFiltres();
    void ConstruireBarre();
    void AppliquerMode();
    // Whether the write or open behind ABouton may run now (shown and enabled).
    static bool BoutonOffert(const TBarButton *ABouton);

    TLayoutGroup *FPanneau = nullptr;
    TKvComboBox *FTypefactCombo = nullptr;
    Tkv7ComboGrid *FCatfactcombo = nullptr;
    TKvComboBox *FCatClient = nullptr;
    Tkv7ComboGrid *FClients = nullptr;
    Tkv7ComboGrid *FRepresentant = nullptr;
    TBarButton *FbtRestaurer = nullptr;
    TBarButton *FbtVerrouiller = nullptr;
    TBarButton *FbtDeverrouiller = nullptr;
    TBarButton *FEditDoc = nullptr;
    TBarPopupMenu *FPopupGrille = nullptr;
};

class TFoKvListeDocVerrCalc : public TFoBase {
public:
    explicit TFoKvListeDocVerrCalc(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
