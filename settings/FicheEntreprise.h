#pragma once
// The company page of the settings window: the dossier's one ENTREPRISE row (names, addresses,
// contacts, fiscal identifiers, bank references, free labels), its three logos, one row of
// ENTREPRISE_MEDIA per logo that holds a picture, and the stores whose stock is kept in step
// with the current stock (MAGSYNCHRO).

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/dataset/DataSet.h"

#include <QtCore/QList>
#include <array>

class QPushButton;
class TKvCheckListBox;
class TKvImageEdit;
class TKvTextEdit;
class TLayoutGroup;
class Tkv7PopupMenuImage;

class TFicheEntrepriseInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrKvFicheEntreprise : public TFrBaseFiche {
public:
    explicit TFrKvFicheEntreprise(QWidget *aOwner);
    ~TFrKvFicheEntreprise() override;

    TKvPgDataSet *GetDataSet() override { return &FEntreprise; }
    QString GetTitleNode() override;
    void InitComponent() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool SauverFiche() override;

    // The store choice: the user's ticks, "Sélectionner tous" and "Déselectionner tous".
    void ListMagSyncEditValueChanged();
    void allSelClick();
    void alldeselClick();

    // The text MAGSYNCHRO holds for these stores: "(" + each id in braces, upper case, joined by
    // "," + ")"; empty for none.
    static QString TexteMagSynchro(const QList<TGUID> &AIds);
    // The store ids of a MAGSYNCHRO text, read leniently: blanks, missing parentheses, ids with
    // or without braces in either case; parts that are no GUID are left out.
    static QList<TGUID> LireTexteMagSynchro(const QString &ATexte);

    TKvPgDataSet &Entreprise() { return FEntreprise; }
    TKvPgDataSet &Logo(int ANumero) { return FLogos.at(size_t(ANumero - 1)); }
    TKvImageEdit *EditLogo(int ANumero) const { return FEditLogos.at(size_t(ANumero - 1)); }
    Tkv7PopupMenuImage *MenuLogo(int ANumero) const { return FMenus.at(size_t(ANumero - 1)); }
    TKvTextEdit *Editeur(const QString &AChamp) const;
    TKvCheckListBox *ListMagSync() const { return FListMagSync; }
    QPushButton *allSel() const { return FAllSel; }
    QPushButton *alldesel() const { return FAllDesel; }
    TLayoutGroup *Onglets() const { return FOnglets; }
    const QList<TGUID> &itemMagIds() const { return FItemMagIds; }
    const QList<TGUID> &magIds() const { return FMagIds; }

private:
    void Construire();
    void FermerLogos();
    void OuvrirLogos();
    void OuvrirLogo(TKvPgDataSet &ALogo);
    void LireMagSynchro();
    void RemplirMagasins();
    void EcrireMagSynchro();
    bool SauverLogo(TKvPgDataSet &ALogo, TField *AEntrepriseId, TField *AImage);
    bool LigneEntreprise() const;

    TKvPgDataSet FEntreprise;
    TDataSource FSrc;
    std::array<TKvPgDataSet, 3> FLogos;
    std::array<TDataSource, 3> FSrcLogos;
    std::array<TKvImageEdit *, 3> FEditLogos{};
    std::array<Tkv7PopupMenuImage *, 3> FMenus{};
    QList<TKvTextEdit *> FEditeurs;
    TKvCheckListBox *FListMagSync = nullptr;
    QPushButton *FAllSel = nullptr;
    QPushButton *FAllDesel = nullptr;
    TLayoutGroup *FOnglets = nullptr;
    QList<TGUID> FItemMagIds;
    QList<TGUID> FMagIds;
};
