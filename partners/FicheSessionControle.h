#pragma once
// The record of one field-sales work session (sessioncontrol): its label, field user, store,
// workstation node, prospection tour, dates, mark and remark. The controller opens a session
// for a field user, closes it on the user's behalf ("Clôturer"), validates it ("Fermer la
// session"), deletes it while nothing refers to it, or starts the user's next one once the last
// is validated. The situation always follows the dates written. The window is modal.

#include "data/KvPgDataSet.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "partners/SessionControleRegles.h"

class QLabel;
class QPushButton;
class TKvComboBox;
class TKvSpinEdit;

class TFicheSessionControleInfoParams : public TCustomInfoParams {
public:
    explicit TFicheSessionControleInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;

    // The field user of the session shown or created; empty at creation.
    TGUID Utilisateur;
};

class TFrKvFicheSessionControle : public TFrBaseFiche {
public:
    explicit TFrKvFicheSessionControle(QWidget *aOwner);

    TFicheSessionControleInfoParams *InfoParams() const {
        return static_cast<TFicheSessionControleInfoParams *>(TFrBaseFiche::InfoParams());
    }

    TKvPgDataSet *GetDataSet() override { return &FSession; }
    void InitComponent() override;
    void CreateFrame() override;
    QString GetTitleForm() override;
    QString GetTitleNode() override { return QStringLiteral("Session de contrôle"); }
    bool SupprimerFiche() override;
    bool SauverFiche() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool isEmpty() const override;

    // "Nouvelle session": the user's next session, once the one shown is saved.
    void AjoutSession();
    void btCloturerClick();
    void btFermerClick();

    TKvPgDataSet &Session() { return FSession; }
    TKvComboBox *Utilisateurs() const { return FUtilisateurs; }
    TKvComboBox *Magasins() const { return FMagasins; }
    TKvComboBox *Prospections() const { return FProspections; }
    QWidget *Noeud() const { return FNoeud; }
    QLabel *lbControleur() const { return FlbControleur; }
    QLabel *lbSituation() const { return FlbSituation; }
    QLabel *lbOperations() const { return FlbOperations; }
    QPushButton *btCloturer() const { return FbtCloturer; }
    QPushButton *btFermer() const { return FbtFermer; }
    int NbOperations() const { return FNbOperations; }
    bool Supprimable() const { return FSupprimable; }

private:
    void Construire();
    void ComboChange(TKvComboBox *ACombo, const char *AChamp);
    void SelectionnerCombo(TKvComboBox *ACombo, const char *AChamp);
    void EtatControles();
    // Fills the missing dates (DATEUSERCLOTURE, and DATEFIN when validating) and saves.
    void Clore(bool AValider);
    TGUID Champ(const char *AChamp) const;

    TKvPgDataSet FSession;
    TDataSource FSrcSession;
    TKvComboBox *FUtilisateurs = nullptr;
    TKvComboBox *FMagasins = nullptr;
    TKvComboBox *FProspections = nullptr;
    QWidget *FNoeud = nullptr;
    TKvSpinEdit *FNote = nullptr;
    QLabel *FlbControleur = nullptr;
    QLabel *FlbSituation = nullptr;
    QLabel *FlbOperations = nullptr;
    QPushButton *FbtCloturer = nullptr;
    QPushButton *FbtFermer = nullptr;
    int FNbOperations = 0;
    bool FSupprimable = true;
};

class TFoKvFicheSessionControle : public TFoBase {
public:
    explicit TFoKvFicheSessionControle(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvFicheSessionControle *FicheFrame() { return static_cast<TFrKvFicheSessionControle *>(GetFrame()); }
    QPushButton *bKvdd() const { return FbKvdd; }
    QPushButton *bdDel() const { return FbdDel; }
    void bKvddClick();
    void bdDelClick();

private:
    QPushButton *FbKvdd;
    QPushButton *FbdDel;
};
