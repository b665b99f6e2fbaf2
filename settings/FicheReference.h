#pragma once
// The base of the simple reference pages of the settings window (payment modes, stores,
// treasury flows, brands, taxes, shelving): one row of a small table, read by key through a
// dataset with cached updates, its editors in one layout group. The base loads the row (the key
// given, else the parameters' id, else a new record) with the data-change counter raised and
// leaves the page unmodified, whatever the load did; a page adds its editors, its statements,
// the lists it opens around the row, and what it shows once the row is loaded.

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/editors/Editors.h"

class TKvLookupComboBox;
class TLayoutGroup;

class TFrTaFicheReference : public TFrBaseFiche {
public:
    // How a page is first loaded and what a refresh with an empty key does.
    enum class TChargement {
        // The measured refresh at creation; an empty key falls back on the parameters' id.
        ParDefaut,
        // The parameters' id at creation; a refresh uses the key it is given, an empty one
        // meaning a new record.
        CleDonnee,
    };

    TFrTaFicheReference(QWidget *aOwner, TCustomInfoParamsClass aInfoClass, const QString &ANomTable,
                        const QString &ACaptionGroupe, const QString &AChampTitre,
                        TChargement AChargement = TChargement::ParDefaut);
    ~TFrTaFicheReference() override;

    TKvPgDataSet *GetDataSet() override { return &FTable; }
    QString GetTitleNode() override;
    // A new record the user has not touched: the defaults a page gives it are the program's.
    bool isEmpty() const override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    TKvPgDataSet &Table() { return FTable; }
    TDataSource *Source() { return &FSrc; }
    TLayoutGroup *Groupe() const { return FGroupe; }
    // The record's key; the empty GUID for a record not yet saved.
    TGUID CleEnregistrement() const;

protected:
    // The four statements of the row (set when the form is loaded, with the connection).
    void FixerRequetes(const QString &ASelect, const QString &AInsert, const QString &AUpdate,
                       const QString &ADelete);
    // Places an editor of a field in the group: its name, caption and hint.
    template <class E>
    E *Lier(E *AEditeur, const char *AChamp, const char *ACaption, const char *AHint = nullptr) {
        Placer(AEditeur, AChamp, ACaption, AHint);
        AEditeur->SetDataBinding(&FSrc, QLatin1String(AChamp));
        return AEditeur;
    }
    void Placer(QWidget *AWidget, const char *ANom, const char *ACaption, const char *AHint);
    // The group the next editors go into (the page's group by default; nullptr gives it back).
    void PlacerDans(TLayoutGroup *AGroupe) { FCible = AGroupe ? AGroupe : FGroupe; }
    // A lookup over a list dataset of the page, showing AChampListe.
    TKvLookupComboBox *LierListe(TKvPgDataSet &AListe, TDataSource &ASource, const char *AChamp,
                                 const char *AChampListe, const char *ACaption, const char *AHint);
    static void PreparerListe(TKvPgDataSet &AListe, const QString &ANom, const QString &ASql);

    // The steps of a load a page adds: its lists closed, opened before and after the row, and
    // what it shows once the row is there.
    virtual void FermerListes() {}
    virtual void OuvrirAvant() {}
    virtual void OuvrirApres() {}
    virtual void ApresChargement() {}

private:
    TKvPgDataSet FTable;
    TDataSource FSrc;
    TLayoutGroup *FGroupe = nullptr;
    TLayoutGroup *FCible = nullptr;
    QString FChampTitre;
    TChargement FChargement;
};
