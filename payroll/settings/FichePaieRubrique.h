/*
 * Declares a form in which a single dataset feeds the editors through one data source, with
 * accessors that expose both to callers. The list and delete statements are static, so they can be
 * obtained without creating a page.
 */
#pragma once
// The pay items settings page: one pay item (a row of article_paie tied to its article of kind
// 13, which carries the label). It writes through the dossier's functions
// paie_rubrique_enregistrer and paie_rubrique_supprimer, never through table statements.

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

class TKvCheckBox;
class TKvMemo;
class TKvPaieComboValeurs;
class TKvSpinEdit;
class TKvTextEdit;

// Adds nothing to its base but a distinct type, which the page's constructor hands to the base
// frame as its parameters class.
class TFichePaieRubriqueInfoParams : public TCustomInfoParams {
public:
    explicit TFichePaieRubriqueInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
};

class TFrKvFichePaieRubrique : public TFrBaseFiche {
public:
    explicit TFrKvFichePaieRubrique(QWidget *aOwner);
    ~TFrKvFichePaieRubrique() override;

    static QString SqlListeReglage();
    static QString SqlSuppressionReglage();

    TKvPgDataSet *GetDataSet() override { return &FRubrique; }
    QString GetTitleNode() override;
    bool isEmpty() const override;
    bool SauverFiche() override;
    void InitComponent() override;
    void CreateFrame() override;
    // An empty AId means the id held by the page parameters; if that is empty too, a new record is
    // begun.
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    // The editors behind these accessors are created by Construire, which the constructor calls,
    // so the pointers are set as soon as the page exists.
    TKvPgDataSet &Rubrique() { return FRubrique; }
    TKvTextEdit *Code() const { return FCode; }
    TKvTextEdit *Designation() const { return FDesignation; }
    TKvPaieComboValeurs *Nature() const { return FNature; }
    TKvPaieComboValeurs *TypeDeclar() const { return FTypeDeclar; }
    TKvSpinEdit *Ordre() const { return FOrdre; }
    TKvCheckBox *Cotisable() const { return FCotisable; }
    TKvCheckBox *Imposable() const { return FImposable; }

private:
    void Construire();
    void RubriqueAfterInsert();

    // Must stay declared before FSrc, which receives its address during construction. Members are
    // destroyed in reverse order, so the source also goes before the dataset it points to.
    TKvPgDataSet FRubrique;
    TDataSource FSrc;
    TKvTextEdit *FCode = nullptr;
    TKvTextEdit *FDesignation = nullptr;
    TKvPaieComboValeurs *FNature = nullptr;
    TKvSpinEdit *FOrdre = nullptr;
    TKvCheckBox *FCotisable = nullptr;
    TKvCheckBox *FImposable = nullptr;
    TKvTextEdit *FCpNumero = nullptr;
    TKvPaieComboValeurs *FTypeDeclar = nullptr;
    TKvMemo *FObservation = nullptr;
};
