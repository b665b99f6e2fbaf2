#pragma once
// The article sub-category page: one sub-category by itself (its name, its category, a remark,
// an identifier for SQL filters and a code), where the article category page edits them in bulk.
// Unlike that page it writes neither the creator, nor the node, nor the modification date. The
// settings window shows it; the window TFoTaFicheSousCatArticle hosts it until then, with the
// list of the page's rows under it.

#include "data/KvPgDataSet.h"
#include "framework/FenetreCategories.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"

class QPushButton;
class TKvComboBox;
class TKvTextEdit;
class Tkv7MruEdit;

class TFrTaFicheSousCatArticle : public TFrBaseFiche {
public:
    explicit TFrTaFicheSousCatArticle(QWidget *aOwner);
    ~TFrTaFicheSousCatArticle() override;

    TKvPgDataSet *GetDataSet() override { return &FSousCat; }
    QString GetTitleNode() override;
    void InitComponent() override;
    void CreateFrame() override;
    bool SauverFiche() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    // "Ajouter" of the window: a new row, its category to be chosen.
    void Ajouter();
    // "Supprimer" of the window: after confirmation the row goes with the next save.
    bool Supprimer();

    TKvPgDataSet &SousCatArticles() { return FSousCat; }
    TKvPgDataSet &Catarticles() { return FCatarticles; }
    TDataSource *Source() { return &FSrc; }
    Tkv7MruEdit *Nom() const { return FNom; }
    TKvComboBox *Codecat() const { return FCodecat; }
    Tkv7MruEdit *Observation() const { return FObservation; }
    Tkv7MruEdit *SousCatArt() const { return FSousCatArt; }
    TKvTextEdit *Flag() const { return FFlag; }

private:
    void Construire();
    void AfficherCategorie();
    void CategorieChoisie();

    TKvPgDataSet FSousCat;
    TKvPgDataSet FCatarticles;
    TDataSource FSrc;
    Tkv7MruEdit *FNom = nullptr;
    TKvComboBox *FCodecat = nullptr;
    Tkv7MruEdit *FObservation = nullptr;
    TKvTextEdit *FFlag = nullptr;
    Tkv7MruEdit *FSousCatArt = nullptr;
};

class TFoTaFicheSousCatArticle : public TFoBase {
public:
    explicit TFoTaFicheSousCatArticle(QWidget *aOwner = nullptr);
    ~TFoTaFicheSousCatArticle() override;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrTaFicheSousCatArticle *FicheFrame() { return static_cast<TFrTaFicheSousCatArticle *>(GetFrame()); }
    TGridTableView *Grille() const { return FDisposition.Grille; }
    QPushButton *btAjouter() const { return FDisposition.Ajouter; }
    QPushButton *btSupprimer() const { return FDisposition.Supprimer; }

protected:
    void Loaded() override;
    void FormShow() override;

private:
    TDispositionCategories FDisposition;
};
