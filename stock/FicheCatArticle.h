#pragma once
// The article category page: one row of CATARTICLE (an article kind, its name and code, the
// format and counter of its articles' codes, the sales and purchase VAT categories with their
// rates, an account number, the detailed accounts of production and permanent inventory) with
// its sub-categories edited in place. The category, its counter, its detailed accounts and its
// sub-categories are saved together or not at all. The settings window shows it for each article
// kind; the window TFoKvFicheCatArticle hosts it until then, with a grid of the page's rows.

#include "data/KvPgDataSet.h"
#include "framework/FenetreCategories.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"

#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QPushButton;
class TGridDataSetSource;
class TGridTableView;
class TKvCalcEdit;
class TKvCheckBox;
class TKvSpinEdit;
class TKvTextEdit;
class TLayoutGroup;
class Tkv7ComboGrid;
class Tkv7DBPopupEditComptable;
class Tkv7MruEdit;
class Tkv7PopupEditComptable;

class TFrKvFicheCatArticle : public TFrBaseFiche {
public:
    static constexpr const char *CleDefaut = "CATARTICLE_DEFAULT";
    // The detailed accounts, in the order of their editors and columns.
    static constexpr int NbComptesDetail = 5;

    explicit TFrKvFicheCatArticle(QWidget *aOwner);
    ~TFrKvFicheCatArticle() override;

    TKvPgDataSet *GetDataSet() override { return &FCatArticles; }
    QString GetTitleNode() override;
    bool isEmpty() const override;
    void TypeXChange() override;
    void InitComponent() override;
    void CreateFrame() override;
    bool SauverFiche() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    // The session's default category of articles.
    TGUID IdDefaut() const;
    void SetIdDefaut(const TGUID &AId);

    QString NoeudEffectif() const;
    // The text, else the row's format, else the kind's mask, else "PR#####".
    QString FormatEffectif(const QString &AProposition = QString()) const;
    int NombreCategories() const;

    // "Renuméroter le code" and "Uniformiser le code".
    bool Renumeroter();
    bool Uniformiser();
    // A VAT category chosen in the sales (AVente) or purchase lookup; empty: cleared.
    void TvaChoisie(bool AVente, const TGUID &ACategorieTva);

    // Components the window and the tests reach.
    TKvPgDataSet &CatArticles() { return FCatArticles; }
    TKvPgDataSet &SousCatArticles() { return FSousCat; }
    TDataSource *Source() { return &FSrcCat; }
    TLayoutGroup *Groupe() const { return FGroupe; }
    Tkv7MruEdit *Categorie() const { return FCategorie; }
    Tkv7MruEdit *CatArt() const { return FCatArt; }
    Tkv7MruEdit *Observation() const { return FObservation; }
    TKvCheckBox *UseCompteur() const { return FUseCompteur; }
    TKvSpinEdit *Valeur() const { return FValeur; }
    TKvTextEdit *Format() const { return FFormat; }
    QCheckBox *Defaut() const { return FDefaut; }
    Tkv7ComboGrid *TvaVente() const { return FCodeTvaVente; }
    Tkv7ComboGrid *TvaAchat() const { return FCodeTvaAchat; }
    Tkv7PopupEditComptable *CompteDetail(int i) const { return FComptes[size_t(i)]; }
    TLayoutGroup *GroupeComptesDetail() const { return FGrpComptesDetail; }
    TGridTableView *VueSousCat() const { return FVue; }
    bool ComptesDetailModifies() const { return FComptesDetailModifies; }

private:
    void Construire();
    void CreerComptesDetailles();
    void ChargerComptesDetailles(const TGUID &AId);
    void EnregistrerComptesDetailles(const TGUID &AId);
    void SynchroniserCompteur(int AValeur);
    void NouvelleCategorie();
    void SousCatAvantPost();
    void AfficherModeCompteur();
    void AfficherDefaut();
    void AfficherVisibilite();
    void AfficherFormat();
    void AfficherTva();
    void FormatChange();
    void UseCompteurChange();
    void DefautClick();
    bool Recoder(const QString &ASql);
    bool ModificationsEnCours() const;
    void PasserEnEdition();
    void Completer();
    bool NouvellesLignes() const;

    TKvPgDataSet FCatArticles;
    TKvPgDataSet FSousCat;
    TDataSource FSrcCat;
    TDataSource FSrcSousCat;
    std::unique_ptr<TGridDataSetSource> FSourceVue;
    bool FValeurModifiee = false; // the user changed "Valeur" since the last load or save
    bool FComptesDetailModifies = false;

    TLayoutGroup *FGroupe = nullptr;
    Tkv7MruEdit *FCategorie = nullptr;
    TKvCheckBox *FUseCompteur = nullptr;
    TKvSpinEdit *FValeur = nullptr;
    TKvTextEdit *FFormat = nullptr;
    QPushButton *FUniformiser = nullptr;
    QPushButton *FRenumeroter = nullptr;
    Tkv7ComboGrid *FCodeTvaVente = nullptr;
    TKvCalcEdit *FTvaVente = nullptr;
    Tkv7ComboGrid *FCodeTvaAchat = nullptr;
    TKvCalcEdit *FTvaAchat = nullptr;
    TKvTextEdit *FFlag = nullptr;
    QCheckBox *FDefaut = nullptr;
    Tkv7MruEdit *FObservation = nullptr;
    Tkv7MruEdit *FCatArt = nullptr;
    Tkv7DBPopupEditComptable *FCpNoComptable = nullptr;
    TLayoutGroup *FGrpComptes = nullptr;
    TLayoutGroup *FGrpComptesDetail = nullptr;
    std::array<Tkv7PopupEditComptable *, NbComptesDetail> FComptes{};
    TGridTableView *FVue = nullptr;
};

class TFoKvFicheCatArticle : public TFoBase {
public:
    explicit TFoKvFicheCatArticle(QWidget *aOwner = nullptr);
    ~TFoKvFicheCatArticle() override;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvFicheCatArticle *FicheFrame() { return static_cast<TFrKvFicheCatArticle *>(GetFrame()); }
    TGridTableView *Grille() const { return FDisposition.Grille; }
    QPushButton *btAjouter() const { return FDisposition.Ajouter; }
    QPushButton *btSupprimer() const { return FDisposition.Supprimer; }

protected:
    void Loaded() override;

private:
    TDispositionCategories FDisposition;
};
