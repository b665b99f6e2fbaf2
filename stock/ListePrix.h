#pragma once
// The price history ("Historique des prix"): the document lines at which an article was sold,
// bought, or both, over a period, narrowed to one article, one third party and one document
// category, from the dossier function HISTORIQUEPRIX. The document editor opens it modally on a
// line's article and third party and takes back the chosen discounted price in Prix; "Editer"
// and, outside choice mode, a double click open the document of the focused line on its article.

#include "data/KvPgJsonParams.h"
#include "framework/ChampsLisibles.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

class TBarButton;
class TGridColumn;
class TKvComboBox;
class TLayoutGroup;
class Tkv7ComboGrid;

class TListePrixInfoParams : public TBasekvSqlGridInfoParams, public IChampsLisibles {
public:
    using TBasekvSqlGridInfoParams::TBasekvSqlGridInfoParams;
    void assign(const TCustomInfoParams &info) override;
    // The same history type and article: the open list is brought forward (the third party is not
    // compared); no comparand counts as equal.
    bool Compare(const TCustomInfoParams &info) const override;
    // "atype" (integer, null for none), "codecli", "codeart" (GUID), "Prix" (number).
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;
    // "Prix": the price chosen in the history.
    QVariant Champ(const QString &ANom) const override;

    TOptionalInt atype; // 0 both, 1 sales, 2 purchases
    TGUID codecli;
    TGUID codeart;
    double Prix = 0;
};

// The JSON parameter of HISTORIQUEPRIX, keys in the order the function reads them.
IKvPgJsonParamsPtr ParametreHistoriquePrix(const TListePrixInfoParams &AParams);

class TFrKvListePrix : public TFrBasekvSqlGrid {
public:
    explicit TFrKvListePrix(QWidget *aOwner);
    TListePrixInfoParams *InfoParams() const { return static_cast<TListePrixInfoParams *>(FInfo.get()); }

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    void BoutonOk() override;
    int IndexColonneDate() override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    void InscrireNotifications() override;
    bool OuvrirEnregistrement(int AButton) override;

    // Handlers (public for the tests).
    void TypefactComboClick();
    void ArticlesPropertiesSelectRecord(bool AEffacement);
    void ClientsPropertiesSelectRecord(bool AEffacement);
    void CatfactcomboPropertiesSelectRecord(bool AEffacement);
    void EditDocClick();

    TKvComboBox *TypefactCombo() const { return FTypefactCombo; }
    Tkv7ComboGrid *Catfactcombo() const { return FCatfactcombo; }
    Tkv7ComboGrid *Clients() const { return FClients; }
    Tkv7ComboGrid *Articles() const { return FArticles; }
    TBarButton *EditDoc() const { return FEditDoc; }

private:
    TKvComboBox *FTypefactCombo = nullptr;
    Tkv7ComboGrid *FCatfactcombo = nullptr;
    Tkv7ComboGrid *FClients = nullptr;
    Tkv7ComboGrid *FArticles = nullptr;
    TBarButton *FEditDoc = nullptr;
    TGridColumn *FColPrix = nullptr;
    TLayoutGroup *FPanneau = nullptr;
};

class TFoKvListePrix : public TFoBase {
public:
    explicit TFoKvListePrix(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
