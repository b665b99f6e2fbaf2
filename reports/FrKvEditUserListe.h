#pragma once
// The managers of user lists: "Construction des listes", the text manager with the list's key
// field, the title, format and visibility of its result columns and the windows it opens on a
// row, and "Choix d'une liste", its read-only picker, which opens the chosen list's window.

#include "framework/FoBase.h"
#include "reports/FrKvEditTexte.h"

class QComboBox;
class TGridTableView;
class TUserListeGrille;

class TFrKvEditUserListe : public TFrKvEditTexte {
public:
    explicit TFrKvEditUserListe(QWidget *AOwner, TCustomInfoParamsClass AInfoClass = {});
    ~TFrKvEditUserListe() override;

    std::unique_ptr<TDataScript> GetDataScriptClass() const override;
    // User lists never show the document category.
    bool AvecCatFacture() const override { return false; }
    void AfficherModele(TDataScript &AModele) override;
    void AfficherParametres(TDataScript &AModele) override;
    // The key field, the columns and the actions reach the model here, when it is saved.
    void LireEditeurs(TDataScript &AModele) override;
    void ActualiserMenu() override;

    // "Ouvrir la liste": the focused list, saved first, in its window.
    void OuvrirListe();

    QAction *mnOuvrir() const { return FmnOuvrir; }
    QComboBox *cbCle() const { return FcbCle; }
    TGridTableView *ViewCol() const { return FViewCol; }
    TGridTableView *ViewAction() const { return FViewAction; }
    // The caption of the action rows that open nothing.
    static QString AucuneAction();

    enum { ColChamp, ColTitre, ColFormat, ColVisible };
    enum { ActChamp, ActAction };

private:
    QAction *FmnOuvrir = nullptr;
    QComboBox *FcbCle = nullptr;
    TGridTableView *FViewCol = nullptr;
    TGridTableView *FViewAction = nullptr;
    TUserListeGrille *FColonnes = nullptr;
    TUserListeGrille *FActions = nullptr;
};

class TFrKvChoixUserListe : public TFrKvEditUserListe {
public:
    explicit TFrKvChoixUserListe(QWidget *AOwner, TCustomInfoParamsClass AInfoClass = {});
    void CreateFrame() override;
    // Opens the focused list's window.
    void EditerModele() override;
};

class TFoKvEditUserListeData : public TFoBase {
public:
    explicit TFoKvEditUserListeData(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};

class TFoKvChoixUserListe : public TFoBase {
public:
    explicit TFoKvChoixUserListe(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
