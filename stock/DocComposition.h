#pragma once
// TFrBaseDocComposition: the editor of a composition ("Fiche de composition", kind 11), the bill
// of materials of a recipe: its products on the article-document editor's grid and its materials
// on a second grid below, both lines of the one document (the materials under the negated kind,
// with their own store). Compositions are imported into one another, both sets are checked
// before saving and both are kept in the recovery copy. The production document and the
// manufacturing order derive from it.

#include "documents/CheckValidationDocArt.h"
#include "documents/FrBaseDocArt.h"

class TKvPgDataSet;
class TLayoutItem;

class TFrBaseDocComposition : public TFrBaseDocArt {
    Q_OBJECT
public:
    explicit TFrBaseDocComposition(QWidget *AOwner);
    ~TFrBaseDocComposition() override;

    TKvModuleListFacture *modListfactMat() const { return FModListFactMat.get(); }
    Tkv7ListfactureView *viewmat() const { return Fviewmat; }
    // The grid holding the focus: 1 the products, 2 the materials, 0 neither.
    int GrilleActive() const;

    void InitComponent() override;
    void FermerDonnees() override;
    void AnnulerLignes() override;
    void SetMagMat(const TGUID &ACodeMag) override;
    std::unique_ptr<TCheckValidationDoc> CreerValidation() override;
    void EcrireSaisie(TJsonValue &ASections) override;
    void LireSaisie(const TJsonValue &ASections) override;
    void OuvrirLignes() override;
    void InitialiserLignes() override;
    void UpdateListDocMat() override;
    void PosterLignesAnnexes() override;
    void ImporterLignesDocs() override;

    // Line commands: each acts on the grid that holds the focus.
    void btAddArticleClick() override;
    void btDelartClick() override;
    void btEditArticleClick() override;
    void btmvtStockClick() override;
    void btMvtStkcessionClick() override;
    void btaffartduplicClick() override;
    void btImporterClick() override;

    // A product line filled from an article names an unnamed document.
    void CompleterDesignation(TKvPgDataSet *ALignes);
    void ChoisirArticleMatiere(const TSearchArticleInfo &ASearch);
    // The compositions the user picks in the document list become the sources to import.
    void GetCompositionsForImport();

    // Drops from the chosen sources the compositions whose lines are already in the document,
    // and tells the user.
    void EcarterCompositionsPresentes();

protected:
    // Opens the material lines of the parameters' document (none for a new one).
    void OuvrirDataSetMatieres();
    // The material store of a new document: the session's, else the document's.
    void InitialiserMagasinMatieres();
    TKvModuleListFacture *ModuleActif() const;
    // A GUID field of the current line of AModule (empty without a line).
    static TGUID ChampLigne(TKvModuleListFacture *AModule, const char *AChamp);

    std::unique_ptr<TKvModuleListFacture> FModListFactMat;
    Tkv7ListfactureView *Fviewmat = nullptr;
    TLayoutItem *FitmGridMatiere = nullptr;
};

// The checks of a composition: the products, then the materials, each under its own noun.
class TCheckValidationDocComposition : public TCheckValidationDocArt {
public:
    TCheckValidationDocComposition(TFrBaseDocArt *ADoc, TKvModuleListFacture *AmodListfact,
                                   TKvModuleListFacture *AmodListfactMat);
    bool VerifierLignes() override;

protected:
    // The materials grid while the materials are checked.
    Tkv7ListfactureView *VueLignes() const override;

private:
    TKvModuleListFacture *FmodListfactMat; // not owned
};

// "Fiche de composition".
class TFoKvDocComposition : public TfoCustomDocument {
public:
    explicit TFoKvDocComposition(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
    TFrBaseDocComposition *Frame() { return dynamic_cast<TFrBaseDocComposition *>(DocFrame()); }
};
