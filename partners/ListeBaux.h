#pragma once
// The rental contracts list: the contracts of a period, a lease category, a tenant, a notary and a
// rent article, terminated ones included unless the user says otherwise, read from the dossier
// function docbaillocation; under a splitter, the documents linked to the focused contract. It
// opens contracts, creates one of a chosen category and, as a modal choice, hands the chosen
// contracts back.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

#include <optional>

class TBarButton;
class TBarSubItem;
class TKv7PgSqlGridView;
class TKvCheckBox;
class TLayoutGroup;
class TLayoutItem;
class TLayoutSplitterItem;
class Tkv7ComboGrid;

class TListeContratLocationInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeContratLocationInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // The same list: the same tenant and rent article filters.
    bool Compare(const TCustomInfoParams &info) const override;
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    TGUID codecli;
    TGUID codenotaire;
    std::optional<int> InclureResilies;
    TGUID codeart;
    QString Numfact;
};

class TFrKvListeContratLocation : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeContratLocation(QWidget *aOwner);

    TListeContratLocationInfoParams *GetInfoParams() const {
        return static_cast<TListeContratLocationInfoParams *>(FInfo.get());
    }

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    void InscrireNotifications() override;
    void Initialisation() override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    int IndexColonneDate() override;
    void BoutonOk() override;
    bool OuvrirEnregistrement(int AButton) override { return OnDoubleClick(AButton); }

    // Opens the checked contracts (every contract shown when none is checked), asking first above
    // two; nothing for another button than the left one or while "Editer" is hidden or disabled.
    bool OnDoubleClick(int AButton = Qt::LeftButton);
    void ActualiserDetail();
    void btDetailClick();
    // A filter combo chose a row or was cleared (AEfface).
    void ChoisirFiltre(Tkv7ComboGrid *ACombo, bool AEfface);
    void cbResiliationChange();
    void OnAjoutBail(QObject *ASender);

    Tkv7ComboGrid *CatBail() const { return FCatBail; }
    Tkv7ComboGrid *Codearticle() const { return FCodearticle; }
    Tkv7ComboGrid *Locataires() const { return FLocataires; }
    Tkv7ComboGrid *Notaires() const { return FNoraires; }
    TKvCheckBox *cbResiliation() const { return FcbResiliation; }
    TKv7PgSqlGridView *ViewDoc() const { return FViewDoc; }
    TLayoutItem *ItemDetail() const { return FItmDetail; }
    TBarSubItem *btAjouter() const { return FbtAjouter; }
    TBarButton *EditDoc() const { return FEditDoc; }
    const TGUID &CodeBail() const { return FCodeBail; }
    // How many times the list was filled, for the tests.
    int NombreRafraichissements() const { return FRafraichissements; }

protected:
    // Opens one contract; replaced by the tests.
    virtual void OuvrirContrat(const TGUID &AId);

private:
    void ConstruireColonnes();
    void ConstruireFiltres();
    void ConstruireBarre();

    Tkv7ComboGrid *FCatBail = nullptr;
    Tkv7ComboGrid *FCodearticle = nullptr;
    Tkv7ComboGrid *FLocataires = nullptr;
    Tkv7ComboGrid *FNoraires = nullptr;
    TKvCheckBox *FcbResiliation = nullptr;
    TLayoutGroup *FPanneau = nullptr;
    TKv7PgSqlGridView *FViewDoc = nullptr;
    TLayoutItem *FItmDetail = nullptr;
    TLayoutSplitterItem *FSplitter = nullptr;
    TBarSubItem *FbtAjouter = nullptr;
    TBarButton *FEditDoc = nullptr;
    TBarButton *FbtDetail = nullptr;
    TGUID FCodeBail;
    int FRafraichissements = 0;
};

class TFoKvListeContratLocation : public TFoBase {
public:
    explicit TFoKvListeContratLocation(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
