#pragma once
// The third-party account categories page: one row of catcomptecli (a kind of account third
// parties hold with the company) and its movement rules (doccomptecli): per document category,
// whether its documents move the account by their amount ("Facture") and by their payments
// ("Paiement").

#include "settings/FicheDocumentsRegles.h"

class TKvTextEdit;
class Tkv7MruEdit;

class TFicheCatCompteCliInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrKvFicheCatCompteCli : public TFrFicheDocumentsRegles {
public:
    explicit TFrKvFicheCatCompteCli(QWidget *aOwner);

    void InitComponent() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    TKvPgDataSet *GetDataSet() override { return &FCatCompteCli; }
    QString GetTitleNode() override;
    bool SauverFiche() override;

    // The default "Facture" and "Paiement" flags of a new rule for a document kind; empty (null)
    // for a kind that has none.
    struct TMouvementsDefaut {
        QVariant Facture, Paiement;
    };
    static TMouvementsDefaut MouvementsDefaut(int ATypex);

    TKvPgDataSet &CatCompteCli() { return FCatCompteCli; }
    TKvPgDataSet &DocCompteCli() { return Regles(); }
    TKvTextEdit *nom() const { return Fnom; }
    Tkv7MruEdit *observation() const { return Fobservation; }
    TKvTextEdit *Flag() const { return FFlag; }

protected:
    std::unique_ptr<TKvPgSql> RequeteDocumentsDisponibles() override;
    void AjouterRegle(const QString &ACategorie, const TInfocatfact *AEntree) override;

private:
    TKvPgDataSet FCatCompteCli;
    TDataSource FSrcCat;
    TKvTextEdit *Fnom = nullptr;
    Tkv7MruEdit *Fobservation = nullptr;
    TKvTextEdit *FFlag = nullptr;
};
