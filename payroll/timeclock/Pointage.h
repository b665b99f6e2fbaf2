#pragma once
// The time-clocking window ("Pointage du personnel"): one month as a grid, one row per employee
// under contract (optionally of one employer and one staff category), one column per day and the
// five totals of each row. The user types hours, hours and overtime or a reason's code in the day
// cells, fills a selection with each employee's contract hours, applies a reason, clears, and
// saves; changing month, refreshing or closing saves first. The month itself is TPointageModele.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "payroll/timeclock/PointageModele.h"

#include <QtCore/QList>

class QCheckBox;
class QLabel;
class QPushButton;
class TGridMemorySource;
class TKvComboBox;
class TKvSpinEdit;

class TPointageInfoParams : public TCustomInfoParams {
public:
    explicit TPointageInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // "mois" (a date of the month) and "employeur", "categorie" (GUIDs or their text).
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    // First day of the month shown.
    TDateTime Mois = 0;
    // Empty: every employer, every staff category.
    TGUID Employeur;
    TGUID Categorie;
};

class TFrKvPointage : public TFrBaseFiche {
    Q_OBJECT
public:
    explicit TFrKvPointage(QWidget *aOwner);

    TPointageInfoParams *GetInfoParams() const { return static_cast<TPointageInfoParams *>(FInfo.get()); }

    QString GetTitleNode() override { return QStringLiteral("Pointage"); }
    TGridTableView *VueGrille() override { return FViewPointage; }
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool SaisieEnCours() override { return FModele.NbModifs() > 0; }
    bool SauverFiche() override;
    void BoutonCancel(TCloseAction &Action) override;

    // Handlers.
    void FiltreModifie();
    void ActualiserClick();
    void RemplirClick();
    void MotifClick();
    void EffacerClick();
    void EnregistrerClick();

    const TPointageModele &Modele() const { return FModele; }
    TGridTableView *ViewPointage() const { return FViewPointage; }
    TKvComboBox *cbMois() const { return FcbMois; }
    TKvSpinEdit *seAnnee() const { return FseAnnee; }
    TKvComboBox *cbEmployeur() const { return FcbEmployeur; }
    TKvComboBox *cbCategorie() const { return FcbCategorie; }
    TKvComboBox *cbMotif() const { return FcbMotif; }
    QCheckBox *chkIgnorerRepos() const { return FchkIgnorerRepos; }
    QLabel *lbEtat() const { return FlbEtat; }
    QPushButton *btEnregistrer() const { return FbtEnregistrer; }
    int ColJour1() const { return FColJour1; }
    int ColTotaux() const { return FColTotaux; }

private:
    void RemplirFiltres();
    void RemettreFiltres();
    void LireFiltres();
    void ChargerLeMois();
    void ConstruireColonnes();
    void AfficherTotaux(int ARow);
    void MajEtat();
    // Sets a day of the model and, when it is editable, shows the text in its cell.
    void PoserCellule(int ARow, int AJour, const QString &ATexte);
    void CelluleSaisie(TGridColumn *AColumn, int ARecord, const QVariant &AValue);
    enum class TCommande { Remplir, Motif, Effacer };
    void AppliquerSelection(TCommande ACommande);

    TPointageModele FModele;
    QList<TGUID> FEmployeurs;
    QList<TGUID> FCategories;
    int FColJour1 = TPointageModele::ColJour1;
    int FColTotaux = TPointageModele::ColJour1;
    bool FMaj = false;

    TKvComboBox *FcbMois = nullptr;
    TKvSpinEdit *FseAnnee = nullptr;
    TKvComboBox *FcbEmployeur = nullptr;
    TKvComboBox *FcbCategorie = nullptr;
    QPushButton *FbtActualiser = nullptr;
    QLabel *FlbAide = nullptr;
    TGridTableView *FViewPointage = nullptr;
    TGridMemorySource *FSource = nullptr;
    QPushButton *FbtRemplir = nullptr;
    QCheckBox *FchkIgnorerRepos = nullptr;
    TKvComboBox *FcbMotif = nullptr;
    QPushButton *FbtMotif = nullptr;
    QPushButton *FbtEffacer = nullptr;
    QPushButton *FbtEnregistrer = nullptr;
    QLabel *FlbEtat = nullptr;
};

class TFoKvPointage : public TFoBase {
public:
    explicit TFoKvPointage(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
