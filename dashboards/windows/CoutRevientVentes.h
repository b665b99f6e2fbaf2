#pragma once
// The cost of goods sold analysis: for a period, every article sold with its quantity, turnover,
// weighted average purchase cost, the indirect charges imputed to it, its full cost and its
// margins, under a method chosen above the list (purchase cost only, a flat rate, or the real
// charges of the period spread by purchase cost, turnover or quantity). The dossier function
// calc_cout_revient_ventes computes it; the window builds its parameter, shows its rows with a
// summary line, and reads and saves the dossier's default method (administrators only).

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "shell/Aide.h"

#include <QtCore/QString>
#include <cstdint>

class QLabel;
class QPushButton;
class TKvCalcEdit;
class TKvCheckBox;
class TKvComboBox;
class TLayoutGroup;
class TLayoutItem;

// The method of imputation as the controls hold it.
struct TCoutRevientMethode {
    int Mode = 2; // 0 purchase cost only, 1 flat rate, 2 real charges of the period
    int Base = 0; // 0 purchase cost, 1 turnover excluding tax, 2 quantities sold
    double Taux = 0;
    bool InclureEmployes = false;
    bool InclurePaie = false;
};

// The default method read back from the dossier's JSON object: each key applies when present and
// of its type (mode and base: integers from 0 to 2); anything else leaves AMethode as it is.
void AppliquerConfigCoutRevient(const QString &AJson, TCoutRevientMethode &AMethode);
// The object cout_revient_config_enregistrer receives, its five keys in order.
QString JsonConfigCoutRevient(const TCoutRevientMethode &AMethode);

// An amount summed in ten-thousandths, as the summary line keeps its totals.
class TCumulCoutRevient {
public:
    void Ajouter(double AValeur);
    double Valeur() const { return double(FUnites) / 10000.0; }

private:
    int64_t FUnites = 0;
};

// What the summary line shows of a result.
struct TSyntheseCoutRevient {
    int Articles = 0;
    TCumulCoutRevient CaHt, CoutAchat, Charges, MargeNette;
    double PoolCharges = 0, PoolEmployes = 0, Taux = 0;
    bool ParUnite = false; // the base is the quantities: the rate is an amount per unit
};
// "Aucune vente sur la période sélectionnée." without an article, else the figures.
QString TexteSyntheseCoutRevient(const TSyntheseCoutRevient &ASynthese);

class TFrKvCoutRevientVentes : public TFrBasekvSqlGrid, public IAideContextuelle {
    Q_OBJECT
public:
    explicit TFrKvCoutRevientVentes(QWidget *aOwner);

    void CreateFrame() override;
    void LoadParams() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    void AppliquerLectureSeule(bool Value) override;
    void BoutonCancel(TCloseAction &Action) override;
    QString PageAide(const QPoint &AEcran) const override;

    // Handlers.
    void ParametreModifie();
    void btEnregistrerCfgClick();

    // The method the controls show, and the list function's parameter built from it.
    TCoutRevientMethode Methode() const;
    QString ParametreCalcul() const;
    // Whether the session's user is an administrator of the dossier.
    static bool Administrateur();

    TKvComboBox *cbMode() const { return FcbMode; }
    TKvComboBox *cbBase() const { return FcbBase; }
    TKvCalcEdit *edTaux() const { return FedTaux; }
    TLayoutItem *itmTaux() const { return FitmTaux; }
    TKvCheckBox *chkInclureEmployes() const { return FchkInclureEmployes; }
    TKvCheckBox *chkInclurePaie() const { return FchkInclurePaie; }
    QPushButton *btEnregistrerCfg() const { return FbtEnregistrerCfg; }
    TLayoutItem *itmEnregistrerCfg() const { return FitmEnregistrerCfg; }
    QLabel *lbSynthese() const { return FlbSynthese; }

private:
    void ChargerConfig();
    void AjusterControles();
    void AfficherSynthese();

    TKvComboBox *FcbMode = nullptr;
    TKvComboBox *FcbBase = nullptr;
    TKvCalcEdit *FedTaux = nullptr;
    TLayoutItem *FitmTaux = nullptr;
    TKvCheckBox *FchkInclureEmployes = nullptr;
    TKvCheckBox *FchkInclurePaie = nullptr;
    QPushButton *FbtEnregistrerCfg = nullptr;
    TLayoutItem *FitmEnregistrerCfg = nullptr;
    QLabel *FlbSynthese = nullptr;
};

class TFoKvCoutRevientVentes : public TFoBase {
public:
    explicit TFoKvCoutRevientVentes(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvCoutRevientVentes *Frame() { return dynamic_cast<TFrKvCoutRevientVentes *>(GetFrame()); }

protected:
    void FormCreate() override;
};
