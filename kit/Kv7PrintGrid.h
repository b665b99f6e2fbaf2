#pragma once
// Printing of a grid table view as a plain list, without a report designed for it: the list
// report is generated at run time from the view's visible columns and its rows as displayed (the
// selected rows only when more than one is selected), on the report layer, and printed,
// previewed or exported from there. TKv7ListeGrille builds the report and answers its dataset
// "DataSet" (no widget of its own); TKv7PageOptions is the page dialog in centimetres that both
// print windows hold; TKv7FormPrintGrid is the kit's print window opened by the grid's header
// menu and by the grid print command.

#include "kit/GridExport.h"
#include "platform/report/ReportEngine.h"

#include <QtCore/QHash>
#include <QtWidgets/QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QLineEdit;
class QRadioButton;
class QLabel;
class QPushButton;
class TGridTableView;
class TGridColumn;

// The list report of a grid: the template (title, page header, rows, footer of sums, column
// footer line on every page but the last, page number) filled with one cell per visible column.
class TKv7ListeGrille {
public:
    // Rows to walk are counted now: the selected rows when more than one is selected, else every
    // row of the view as displayed (group rows are skipped while walking).
    TKv7ListeGrille(TGridTableView *AView, const QString &ATitle);
    ~TKv7ListeGrille();

    // The report template, without generated cells.
    static std::unique_ptr<TRptReport> Modele();

    TRptReport &Rapport() { return *FReport; }
    const QString &Titre() const { return fTitle; }
    // Replaces the report by one loaded from a file; the later builds leave it as loaded.
    void ChargerFichier(const QString &AFileName);
    bool FichierCharge() const { return FlgFile; }
    // Generates the cells (nothing for a loaded report): header, rows, sums, title and widths.
    void Construire();
    // Builds, then prepares the pages (two passes).
    TRptPreparedPages Preparer();

    // The dataset "DataSet": fields are the component names of the visible columns.
    TRptUserDataSet &DataSet() { return FDataSet; }
    bool Selection() const { return Fselect; }
    int RecordCount() const { return FrecordCount; }
    double LargeurBande() const { return BandWidth; }
    // The display format of a cell by the column's value type.
    static QString FormatCellule(const TGridColumn *AColumn);

private:
    int LigneDeRang(int ARang) const; // the displayed row at position ARang of the walk
    bool EstLigneDonnees(int ARang) const;
    void Premier();
    void Suivant();
    QVariant Valeur(const QString &AField) const;
    std::vector<TGridColumn *> Colonnes() const;
    void CreerEntete();
    void CreerLignes();
    void CreerPied();
    void AjusterTitreEtPied();

    TGridTableView *fView;
    QString fTitle;
    std::unique_ptr<TRptReport> FReport;
    TRptUserDataSet FDataSet;
    bool FlgFile = false;
    int FrecordCount = 0;
    bool Fselect = false;
    std::vector<int> FSelectionRows;       // rows of the selected records, in display order
    QHash<QString, TGridColumn *> FChamps; // the column of each field, read for every cell
    int fRecNo = 0;
    int fCurrentRecord = -1;
    int fwd = 0;
    double BandWidth = 0;
};

// A paper of the list, with its size in millimetres (portrait).
struct TKv7Papier {
    QString Nom;
    int Numero; // QPageSize id, or Custom for the free size
    double Largeur;
    double Hauteur;
};

// The captions of the page options' pages and groups, and the unit's name.
struct TKv7TextesPage {
    QString Papier = QStringLiteral("Papier");
    QString Taille = QStringLiteral("Taille");
    QString Orientation = QStringLiteral("Orientation");
    QString Marges = QStringLiteral("Marges");
    QString Sources = QStringLiteral("Source du papier");
    QString AutresOptions = QStringLiteral("Autres options");
    QString Unite = QStringLiteral("cm");
};

// Page settings in centimetres, on two pages. "Papier": paper list, width and height,
// orientation, margins, the paper sources of the first and of the other pages. "Autres options":
// number of columns, column width and positions (one per line), duplex mode, and the flags print
// on the previous page, mirror margins, large design height, endless width, endless height.
// Lengths are shown with a point as decimal mark and read back with a point or a comma.
class TKv7PageOptions : public QWidget {
public:
    // The five flags of "Autres options", in their order on the page.
    enum TDrapeau { ImprimerSurPrecedente, MargesMiroir, GrandeHauteur, LargeurSansFin, HauteurSansFin };

    explicit TKv7PageOptions(QWidget *AParent = nullptr);

    static const std::vector<TKv7Papier> &Papiers();
    // Page "Page" of the report to the controls, and back; raise "Page inexistante dans le
    // rapport" without it.
    void LirePage(const TRptReport &AReport);
    void AppliquerPage(TRptReport &AReport) const;
    // A new paper: its dimensions fill the boxes (oriented); the free size keeps what is typed.
    void SizeCBClick();
    void PortraitRBClick();
    void AppliquerTextes(const TKv7TextesPage &ATextes);
    // The page "Autres options" out of sight; its values still pass between page and dialog.
    void MasquerAutresOptions();

    QTabWidget *Onglets() const { return FOnglets; }
    QComboBox *Papier() const { return FPapier; }
    QLineEdit *Largeur() const { return FLargeur; }
    QLineEdit *Hauteur() const { return FHauteur; }
    QRadioButton *Portrait() const { return FPortrait; }
    QRadioButton *Paysage() const { return FPaysage; }
    QLineEdit *Marge(int AIndex) const { return FMarges[AIndex]; } // left, right, top, bottom
    QComboBox *Bac(int AIndex) const { return FBacs[AIndex]; }     // first page, other pages
    QSpinBox *Colonnes() const { return FColonnes; }
    QLineEdit *LargeurColonne() const { return FLargeurColonne; }
    QPlainTextEdit *Positions() const { return FPositions; }
    QComboBox *RectoVerso() const { return FRectoVerso; }
    QCheckBox *Drapeau(TDrapeau AFlag) const { return FDrapeaux[AFlag]; }

    // millimetres to the box text, and back (raises on a text that is no number)
    static QString TexteCm(double AMm);
    static double MmDeTexte(const QString &AText, const QString &ALibelle);

private:
    bool FUpdating = false;
    QTabWidget *FOnglets;
    QGroupBox *FGroupes[4]; // size, orientation, margins, paper sources
    QList<QLabel *> FUnites;
    QComboBox *FPapier;
    QLineEdit *FLargeur, *FHauteur;
    QRadioButton *FPortrait, *FPaysage;
    QLabel *FImagePortrait, *FImagePaysage;
    QLineEdit *FMarges[4];
    QComboBox *FBacs[2];
    QSpinBox *FColonnes;
    QLineEdit *FLargeurColonne;
    QPlainTextEdit *FPositions;
    QComboBox *FRectoVerso;
    QCheckBox *FDrapeaux[5];
};

// The kit's grid print window: page options and the buttons "Imp", "Visualiser" (and "Designer"
// and "Fichier", hidden while no report designer is offered) and "Cancel".
class TKv7FormPrintGrid : public QDialog, public IKvFenetreImpressionGrille {
public:
    TKv7FormPrintGrid(QWidget *AOwner, TGridTableView *AView, const QString &ATitle);
    ~TKv7FormPrintGrid() override;
    static std::unique_ptr<TKv7FormPrintGrid> createPrintDlg(QWidget *AOwner, TGridTableView *AView,
                                                             const QString &ATitle);

    int ShowModal() override { return exec(); }
    TKv7ListeGrille &Liste() { return *FListe; }
    TKv7PageOptions *Options() const { return FOptions; }
    // The buttons' work (public so that tests drive them); each closes the window with OK.
    void ImpClick();
    void VisualiserClick();
    // Opens the designer on the built report, modal.
    void DesignerClick();
    void FichierClick();
    QPushButton *BoutonImp() const { return FImp; }
    QPushButton *BoutonVisualiser() const { return FVisualiser; }
    QPushButton *BoutonDesigner() const { return FDesigner; }
    QPushButton *BoutonFichier() const { return FFichier; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    // The page settings to the report, then the cells.
    void PreparerRapport();
    template <typename F> void Action(F &&f);

    std::unique_ptr<TKv7ListeGrille> FListe;
    TKv7PageOptions *FOptions;
    QPushButton *FImp, *FVisualiser, *FDesigner, *FFichier, *FCancel;
};

// Opens the report designer on the list's report, modal; its preview walks the grid's rows.
void OuvrirConcepteurGrille(TKv7ListeGrille &AListe, QWidget *AOwner);

// Shows the preview of prepared pages, modal (replaceable: tests look at the pages instead).
using TApercuRapport =
    std::function<void(const TRptPreparedPages &APages, const QString &ATitle, QWidget *AOwner)>;
TApercuRapport &ApercuRapport();
