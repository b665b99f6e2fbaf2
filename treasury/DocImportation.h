#pragma once
// The import file (kind 5): a purchase abroad whose lines are priced in a currency and converted at
// the header's rate, with the customs declaration D10 in the header and, beside the lines, two
// grids of linked charge documents: the customs charges (link type 11), whose receipt is the
// header's own ("Quit ttc", "Quit tva"), and the forwarding agent's charges (link type 10). The
// customs receipt typed in the header and the customs charge document are kept one: editing one
// opens the other. Both grids are written by the document's own save, inside its transaction.

#include "documents/FrBaseDocArt.h"

class QPushButton;
class TKvCalcEdit;
class TKvDateEdit;
class TKvTextEdit;
class Tkv7DBEditMontant;
class TGridTableView;
class TLayoutGroup;

class TfrKvDocImportation : public TFrBaseDocArt {
    Q_OBJECT
public:
    // The link types of the two grids.
    static constexpr int LienDouane = 11;
    static constexpr int LienTransitaire = 10;

    explicit TfrKvDocImportation(QWidget *AOwner);

    // Article frame operations.
    void ActualiseMontants() override;
    void EcrireSaisie(TJsonValue &ASections) override;
    void LireSaisie(const TJsonValue &ASections) override;
    void AfficherCharges() override;
    void InitialiserLignes() override;
    void AfficherTotaux() override;
    void CalculerTotaux() override;
    void SauverChargesAnnexes() override;
    void ChargeModifiee(int ATypeLien) override;

    // The commands of a grid.
    void AjouterCharge(TGridTableView *AView, int ATypeLien);
    void EditerCharge(TGridTableView *AView, int ATypeLien);
    void SupprimerCharge(TGridTableView *AView, int ATypeLien);
    void ListeCharges(const QString &ATitre, int ATypeLien);

    // The customs header was edited: the customs charge takes the receipt (a new one is started
    // when the grid has none). Ignored while a charge window is open.
    void SynchroniserChargeD3();

    // Header editors.
    void D3CoursPropertiesEditValueChanged();
    void TransportPropertiesEditValueChanged();
    void D3datePropertiesEditValueChanged();
    void D3NumPropertiesEditValueChanged();
    void D3TVAPropertiesEditValueChanged();
    void quitTtcPropertiesEditValueChanged();

    TGridTableView *ViewChargeD3() const { return FViewChargeD3; }
    TGridTableView *viewtransitaire() const { return Fviewtransitaire; }
    TLayoutGroup *grpChargeD3() const { return FgrpChargeD3; }
    TLayoutGroup *grpTransitaire() const { return FgrpTransitaire; }
    Tkv7DBEditMontant *quitTtc() const { return FquitTtc; }
    Tkv7DBEditMontant *D3TVA() const { return FD3TVA; }
    TKvCalcEdit *D3Cours() const { return FD3Cours; }
    TKvCalcEdit *Transport() const { return FTransport; }
    Tkv7DBEditMontant *TaxeCalcule() const { return FTaxeCalcule; }
    Tkv7DBEditMontant *QuittanceFrais() const { return FQuittanceFrais; }
    TKvTextEdit *D3Num() const { return FD3Num; }
    TKvDateEdit *D3date() const { return FD3date; }
    QPushButton *Bouton(const QString &AName) const;

protected:
    // Marks the charge window open around the one that shows it (OuvrirFenetreCharge).
    bool OuvrirEditeurCharge(const TGUID &ACategorie, const TFillDocInfoParamsProc &ARemplir) final;
    // The modal charge window itself (the article frame's); tests answer in its place.
    virtual bool OuvrirFenetreCharge(const TGUID &ACategorie, const TFillDocInfoParamsProc &ARemplir);

private:
    void ConstruireEnteteDouane();
    TGridTableView *ConstruireGrilleCharges(const char *AOnglet, const char *ATitre, const char *AVue,
                                            int ATypeLien, const char *ASuffixeBulle, TLayoutGroup *&AGroupe);
    TGridTableView *Grille(int ATypeLien) const;
    void RecalculerGrille(TGridTableView *AView, int ATypeLien);
    // Shows each grid whose link type the category has, loading it from the links when asked.
    void AfficherGrillesCharges(bool ACharger);
    void AfficherTotauxImportation();
    double Champ(const char *AChamp) const;
    // Runs AProc for a customs editor's validated value, once per value.
    void ValiderEditeurDouane(const QString &AValeur, QString &ADerniere,
                              void (TfrKvDocImportation::*AProc)());

    TGridTableView *FViewChargeD3 = nullptr;
    TGridTableView *Fviewtransitaire = nullptr;
    TLayoutGroup *FgrpChargeD3 = nullptr;
    TLayoutGroup *FgrpTransitaire = nullptr;
    Tkv7DBEditMontant *FquitTtc = nullptr, *FD3TVA = nullptr;
    TKvCalcEdit *FD3Cours = nullptr, *FTransport = nullptr;
    Tkv7DBEditMontant *FTaxeCalcule = nullptr, *FTotaltaxeCalc = nullptr, *FQuittanceFrais = nullptr;
    TKvTextEdit *FD3Num = nullptr;
    TKvDateEdit *FD3date = nullptr;
    QString FD3NumValide, FD3dateValide;
    bool FChargeOuverte = false;
};

// "Dossier d'importation": the window of import files.
class TFoKvDocImportation : public TfoCustomDocument {
public:
    explicit TFoKvDocImportation(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};
