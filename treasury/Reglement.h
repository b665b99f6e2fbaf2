#pragma once
// The payment documents: money received from a customer (kind 13), paid to a supplier (14), for a
// charge (15) or to an employee (16), and the opening balance of a third party's account (12).
// A payment is a header without lines; a payment made from documents is tied to each of them by
// one link row, which the document frame writes with the save. The charge frame also edits, in
// memory, a charge that an article document keeps in its charges grid (the linked mode): it reads
// the TinfoCharge it is handed, and Valider copies the header back into it, writing nothing.

#include "framework/documents/DocInfoParams.h"
#include "framework/documents/FoBaseDocument.h"
#include "framework/documents/FrBaseDocument.h"

class TKvButtonEdit;
class TKvCheckBox;
class TLayoutGroup;

// The parameters of a payment: its rights are those of the payment categories.
class TDocReglInfoParams : public TDocInfoParams {
public:
    explicit TDocReglInfoParams(IInfoParamsFrame *aFrame = nullptr);
};

class TFrKvRegl : public TFrBaseDoc {
    Q_OBJECT
public:
    explicit TFrKvRegl(QWidget *AOwner);

    void CreateFrame() override;
    bool AppliquerDroits() override;
    bool UpdateDoc() override;

    // Writes ALibelle into a header that has no label yet; a stored label stays.
    void DesignationParDefaut(const QString &ALibelle);
    // The HT editor of the customer, supplier and employee kinds: an empty TTC becomes 0.
    void MontantHTPropertiesEditValueChanged(QObject *Sender);
    // "N° dossier": the number of a document picked in the document list.
    void NumdossierPropertiesButtonClick(QObject *Sender, int AButtonIndex);

    TLayoutGroup *grpInfoTiers() const { return FgrpInfoTiers; }
    TLayoutGroup *grpOngletsTiers() const { return FgrpOngletsTiers; }
    TLayoutGroup *grpSaisie() const { return FgrpSaisie; }
    TKvButtonEdit *Numdossier() const { return FNumdossier; }

protected:
    // Places an item of the frame in AGroupe, captioned ACaption when given.
    TLayoutItem *Placer(TLayoutGroup *AGroupe, const char *AItem, const QString &ACaption = QString());
    // Shows MONTANTPAYE in the input group as "Versement" with AHint.
    void PlacerVersement(const QString &AHint);
    // The calculated values of the amount editors from the header (they compare both).
    void MontantsCalcules(std::initializer_list<std::pair<const char *, const char *>> AEditeurs);

    TLayoutGroup *FgrpOngletsTiers = nullptr;
    TLayoutGroup *FgrpInfoTiers = nullptr;
    TLayoutGroup *FgrpReferences = nullptr;
    TLayoutGroup *FgrpDateOper = nullptr;
    TLayoutGroup *FgrpSaisie = nullptr;
    TLayoutGroup *FgrpComptabilite = nullptr;
    TKvButtonEdit *FNumdossier = nullptr;
};

class TFrKvReglClient : public TFrKvRegl {
    Q_OBJECT
public:
    explicit TFrKvReglClient(QWidget *AOwner);
    void LierEntete() override;
};

class TFrKvReglFournis : public TFrKvRegl {
    Q_OBJECT
public:
    explicit TFrKvReglFournis(QWidget *AOwner);
    void LierEntete() override;
};

class TFrKvReglEmploye : public TFrKvRegl {
    Q_OBJECT
public:
    explicit TFrKvReglEmploye(QWidget *AOwner);
    void LierEntete() override;
    // The rights pass decides the read-only state the box follows.
    bool AppliquerDroits() override;
    // The advance flag goes with the save, in its transaction; a salary payment keeps its own.
    void UpdateListDoc() override;
    void chkAcompteSalairePropertiesChange(QObject *Sender);

    TKvCheckBox *chkAcompteSalaire() const { return FchkAcompteSalaire; }
    bool EstReglSalaire() const { return FEstReglSalaire; }

private:
    void ChargerNaturePaie();
    TKvCheckBox *FchkAcompteSalaire = nullptr;
    bool FEstReglSalaire = false;
};

class TFrKvReglCharge : public TFrKvRegl {
    Q_OBJECT
public:
    explicit TFrKvReglCharge(QWidget *AOwner);
    void LierEntete() override;
    bool AppliquerDroits() override;
    void AfficherPied() override;
    bool UpdateDoc() override;

    void MontantHTPropertiesEditValueChanged(QObject *Sender);
    void NetAPayerPropertiesEditValueChanged(QObject *Sender);
    void TVAPropertiesEditValueChanged(QObject *Sender);

    TLayoutGroup *LigneMontants(int AIndex) const { return FLignes[AIndex]; }

private:
    // The header from the charge record handed over by the article document.
    void LireChargeLiee();
    // The header into that record.
    void EcrireChargeLiee();
    void MontantModifie(int AChamp);
    TLayoutGroup *FLignes[3] = {};
};

// The opening balance of a third party: a payment reduced to one amount.
class TFrKvSoldeInit : public TFrKvRegl {
    Q_OBJECT
public:
    explicit TFrKvSoldeInit(QWidget *AOwner);
};

// The windows, one per kind.
class TFoKvReglClient : public TfoCustomDocument {
public:
    explicit TFoKvReglClient(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};

class TFoKvReglFournis : public TfoCustomDocument {
public:
    explicit TFoKvReglFournis(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};

class TFoKvReglEmploye : public TfoCustomDocument {
public:
    explicit TFoKvReglEmploye(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};

class TFoKvReglCharge : public TfoCustomDocument {
public:
    explicit TFoKvReglCharge(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};

class TFoKvSoldeInit : public TfoCustomDocument {
public:
    explicit TFoKvSoldeInit(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};
