#pragma once
// The financial statements of an exercise, read-only, over its validated entries: the SCF balance
// sheet (assets, liabilities) and income statement with the previous exercise beside them, the
// aged balance of the third parties' open entries, the VAT summary of the G50 declaration, the
// fiscal annex État 104 and the legal accounting export. Every figure comes from one function of
// the dossier per statement; the window chooses it and its parameters, shows its lines on one grid
// of twenty fixed columns captioned per statement, puts the summary levels in bold and writes the
// answer's totals in its status line. From the VAT summary it drafts the settlement entry; from the
// export it writes the export file and opens the piece of an entry.

#include "accounting/FoComptaOuverture.h"
#include "accounting/FrComptaListeBase.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>

class QLabel;
class QPushButton;
class TKvComboBox;
struct TGridCellDrawInfo;

class TFrComptaEtatsFinanciers : public TFrComptaListeBase {
    Q_OBJECT
public:
    enum TVue { VueBilanActif, VueBilanPassif, VueTcr, VueBalanceAgee, VueTvaG50, VueEtat104, VueExportFec };

    explicit TFrComptaEtatsFinanciers(QWidget *AOwner);
    ~TFrComptaEtatsFinanciers() override;

    // The view a caller's code asks for, compared without regard to case; any other code, the
    // empty one included, gives the balance sheet's assets.
    static int VueDuCode(const QString &ACode);
    // Whether a row of this level is drawn in bold: 0 and 2 or more; 1, empty or null not; a text
    // that is no number counts as 1.
    static bool NiveauEnGras(const QVariant &ANiveau);

    void Initialiser(const TGUID &APeriode, const QString &AVue) override;

    // Handlers.
    void Charger();
    void VueModifiee();
    void OptionModifiee();
    void GenererOdTvaClick();
    void ExporterFecClick();
    void ExporterCsvClick();
    void OuvrirPiece();
    // The export file (ACsv: the CSV variant).
    void ExporterEcritures(bool ACsv);

    bool OuvrirEnregistrement(int AButton) override;
    void StockerFiltres(bool ARestore) override;
    void CreateFrame() override;
    void LoadParams() override;
    QString GetTitleNode() override;
    void viewCustomDrawCellEtats(TGridCellDrawInfo &ACell);

    // The statement of a view; its parameters are those the view sends.
    static QString SqlVue(int AVue);

    // How a piece is opened (OuvrirPieceComptable); tests put a recorder in its place.
    std::function<void(QWidget *AOwner, const TGUID &APiece, const TGUID &APeriode)> OuvreurPiece;
    // Today, for the export's name without a closing date; tests fix it.
    std::function<QDate()> Aujourdhui;

    int Vue() const;
    int VueOptionChargee() const { return FVueOptionChargee; }
    // The texts the last refresh sent for `debut` and `fin` (empty: NULL; absent when not sent).
    const QStringList &DernieresDates() const { return FDernieresDates; }

    TKvComboBox *cbVue() const { return FcbVue; }
    TKvComboBox *cbOption() const { return FcbOption; }
    QPushButton *btActualiser() const { return FbtActualiser; }
    QPushButton *btOdTva() const { return FbtOdTva; }
    QPushButton *btExporterFec() const { return FbtExporterFec; }
    QPushButton *btExporterCsv() const { return FbtExporterCsv; }
    QPushButton *btPiece() const { return FbtPiece; }
    QLabel *lbTitre() const { return FlbTitre; }
    QLabel *lbEtat() const { return FlbEtat; }

protected:
    TDroitsDemandes DroitsDemandes() const override { return TDroitsDemandes::GenererValider; }
    void InitialiserListe() override;
    QString RequeteListe() override;
    void AfficherStatut(const QString &ATexte) override;
    QString TexteChargement() const override;
    void PreparerChargement() override;
    void ApresChargement() override;
    void AppliquerDroitsActions() override;

private:
    void Construire();
    void AppliquerVue();
    void LireDates();
    QString TexteResume() const;

    int FVueOptionChargee = -1;
    int FVueChargee = -1;
    QString FDebutTexte;
    QString FFinTexte;
    QStringList FDernieresDates;

    TKvComboBox *FcbVue = nullptr;
    TKvComboBox *FcbOption = nullptr;
    QPushButton *FbtActualiser = nullptr;
    QPushButton *FbtOdTva = nullptr;
    QPushButton *FbtExporterFec = nullptr;
    QPushButton *FbtExporterCsv = nullptr;
    QPushButton *FbtPiece = nullptr;
    QLabel *FlbTitre = nullptr;
    QLabel *FlbEtat = nullptr;
};

// The MDI window of the statements: 1180 × 700.
class TFoComptaEtatsFinanciers : public TFoComptaBase {
public:
    explicit TFoComptaEtatsFinanciers(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *AInfo) override;
    TFrComptaEtatsFinanciers *Etats() const;

    // Opens a new window on APeriode showing the view of code AVue ("bilan_actif", "tva_g50",
    // "export_fec" ...). AOwner is not used.
    static void Executer(QWidget *AOwner, const TGUID &APeriode, const QString &AVue);

protected:
    bool AvecVue() const override { return true; }
};
