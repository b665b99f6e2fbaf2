#pragma once
// The payments list: the payments and the paid documents of the client side (TypeOper 1), the
// supplier side (2) or both (any other value), read from the dossier function DOCREGLEMENT with
// one JSON parameter made of the list's filters. It opens, prints and exports the documents,
// hands the checked ones back in choice mode and starts new payments per category. The list of
// the payments of charges and employees derives from it.

#include "data/KvPgJsonParams.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

#include <QtCore/QList>
#include <functional>

class TBarButton;
class TBarPopupMenu;
class TBarSubItem;
class TKvComboBox;
class TKvPgSql;
class TLayoutGroup;
class Tkv7ComboGrid;

class TListeReglInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeReglInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // The same list: the same operation side.
    bool Compare(const TCustomInfoParams &info) const override;
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    TGUID codecli;
    TGUID coderep; // carried only
    TGUID catcli;
    TGUID codereglement;
    QString Numfact; // number of the focused document when the window is confirmed
    QString title = QStringLiteral("Règlements");
};

// The JSON parameter of DOCREGLEMENT for these parameters.
IKvPgJsonParamsPtr ParametreDocReglement(const TListeReglInfoParams &AParams);

// One entry of the operation-type filter: its caption and the document kind it stands for.
struct TTypeReglement {
    QString Caption;
    int TypeX = 0;
};
// The entries of a side (1 sales, 2 purchases, any other value both), the one for all first.
QList<TTypeReglement> TypesReglement(int ATypeOper);

class TFrKvListeRegl : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeRegl(QWidget *aOwner);
    // For a derived list with parameters of its own, derived from TListeReglInfoParams.
    TFrKvListeRegl(QWidget *aOwner, TCustomInfoParamsClass aInfoClass);

    TListeReglInfoParams *GetInfoParams() const { return static_cast<TListeReglInfoParams *>(FInfo.get()); }

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    void InscrireNotifications() override;
    void Initialisation() override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    int IndexColonneDate() override;
    void BoutonOk() override;
    bool OuvrirEnregistrement(int AButton) override { return AButton == Qt::LeftButton && OnDoubleClick(); }

    // Opens the focused document while "Editer" is shown and enabled; answers whether it could.
    virtual bool OnDoubleClick();

    // Filter handlers; the two first are replaced by the list of charges and employees.
    virtual void TypesReglementPropertiesEditValueChanged();
    virtual void CatComptePropertiesEditValueChanged();
    void CatfactcomboPropertiesSelectRecord(bool AEffacement);
    void CodeReglementPropertiesEditValueChanged();
    void ClientsPropertiesSelectRecord(bool AEffacement);
    void CatClientPropertiesEditValueChanged();
    void MagExpPropertiesEditValueChanged();

    // Action handlers.
    void EditDocClick();
    void btExporterClick();
    void btImprimerClick();
    void AddReglementClick(QObject *ASender);

    // The statement parameters of the document-category chooser.
    void ParametresCategories(TKvPgSql &AStatement);

    // Components.
    TKvComboBox *TypesReglement() const { return FTypesReglement; }
    Tkv7ComboGrid *Catfactcombo() const { return FCatfactcombo; }
    TKvComboBox *CodeReglement() const { return FCodeReglement; }
    TKvComboBox *CatClient() const { return FCatClient; }
    Tkv7ComboGrid *Clients() const { return FClients; }
    TKvComboBox *MagExp() const { return FMagExp; }
    TKvComboBox *CatCompte() const { return FCatCompte; }
    TBarSubItem *btAddReglTiers() const { return FbtAddReglTiers; }
    TBarButton *Bouton(const QString &AName) const;

protected:
    // The document editors' side, overridden by tests.
    virtual void OuvrirDocument(const TGUID &ACode);
    virtual void NouveauDocument(const TGUID &ACodeCat, const TGUID &ACatCompte);
    // The third-party operation code of the list's side.
    int TypeOperTiers() const;

private:
    void ConstruireColonnes();
    void ConstruireFiltres();
    void ConstruireBarre();
    void ChoixCombo(TKvComboBox *ACombo, const std::function<TGUID()> &ALire,
                    const std::function<void(const TGUID &)> &AEcrire, int ASlot);
    void ChoixGrille(Tkv7ComboGrid *AChoix, bool AEffacement, const std::function<TGUID()> &ALire,
                     const std::function<void(const TGUID &)> &AEcrire);

    TKvComboBox *FTypesReglement = nullptr;
    Tkv7ComboGrid *FCatfactcombo = nullptr;
    TKvComboBox *FCodeReglement = nullptr;
    TKvComboBox *FCatClient = nullptr;
    Tkv7ComboGrid *FClients = nullptr;
    TKvComboBox *FMagExp = nullptr;
    TKvComboBox *FCatCompte = nullptr;
    TLayoutGroup *FPanneau = nullptr;
    TBarSubItem *FbtAddReglTiers = nullptr;
    TBarPopupMenu *FPopupGrille = nullptr;
    bool FNouveauRefuse = false;
};

class TFoKvListeRegl : public TFoBase {
public:
    explicit TFoKvListeRegl(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
