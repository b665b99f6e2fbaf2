#pragma once
// The pages of the dated legal values of payroll: a record (code, label, note) and its dated
// rows, entered in a grid, cached, and written after the record. A constant has dated values, a
// scale dated brackets (lower bound and rate); a month's pay takes what is in force on its last
// day. Both pages are made by this class from the description of their tables and texts.

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "payroll/settings/PaieMaitreDetail.h"

#include <QtCore/QStringList>
#include <memory>
#include <vector>

class TGridDataSetSource;
class TGridTableView;
class TKvMemo;
class TKvTextEdit;

struct TPaieColonneDatee {
    const char *Champ;
    const char *Titre;
    const char *Format;
};

struct TPaieDescriptionDatee {
    const char *Entete;                     // header table
    const char *Detail;                     // rows table
    const char *Lien;                       // rows' column holding the header id
    const char *NomEntete;                  // header dataset name
    const char *NomDetail;                  // rows dataset name
    const char *NomVue;                     // rows grid view name
    const char *TitreEntete;                // header group caption
    const char *TitreDetail;                // rows group caption
    const char *TexteVide;                  // empty grid text
    const char *Aide;                       // help text
    const char *SansDate;                   // refusal of a row without date of effect
    const char *SansValeur;                 // refusal of a row without its numbers
    std::vector<TPaieColonneDatee> Valeurs; // number columns after the date, in order
    bool ZeroInitial = false;               // a new row's number columns start at 0
};

class TFrKvFichePaieDatee : public TFrBaseFiche {
public:
    TFrKvFichePaieDatee(QWidget *aOwner, TCustomInfoParamsClass AInfoClass,
                        const TPaieDescriptionDatee &ADescription);
    ~TFrKvFichePaieDatee() override;

    TKvPgDataSet *GetDataSet() override { return &FEntete; }
    QString GetTitleNode() override;
    bool isEmpty() const override;
    bool SauverFiche() override;
    void Cancel(TCloseAction &Action) override;
    void InitComponent() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    bool DetailEnAttente() const { return FMaitreDetail.DetailEnAttente(); }
    TKvPgDataSet &Entete() { return FEntete; }
    TKvPgDataSet &Detail() { return FDetail; }
    TKvTextEdit *Code() const { return FCode; }
    TKvTextEdit *Libelle() const { return FLibelle; }
    TGridTableView *ViewDetail() const { return FMaitreDetail.Grille(); }

private:
    void Construire();
    void DetailAfterInsert();
    void DetailBeforePost();

    const TPaieDescriptionDatee &FDesc;
    TKvPgDataSet FEntete, FDetail;
    TDataSource FSrcEntete, FSrcDetail;
    TPaieMaitreDetail FMaitreDetail;
    std::unique_ptr<TGridDataSetSource> FSourceDetail;
    TKvTextEdit *FCode = nullptr;
    TKvTextEdit *FLibelle = nullptr;
    TKvMemo *FObservation = nullptr;
};
