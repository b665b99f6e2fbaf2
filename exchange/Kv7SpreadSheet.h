#pragma once
// The sheet of the import window: a workbook shown as tabs of sheets, each a table view of its
// cells with their styles. On a sheet the user maps columns to the fields of the importer
// through entries of the cell menu: the first mapping inserts a header row, each mapped column
// shows its field's title there and its data cells are coloured by role, and a results column
// receives one verdict per row. OutPutData writes the rows through the importer.

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class TWorkbook;
class TWbSheet;
class TFormProgress;
class Tkv7ImporterCsv;
class Tkv7SpreadSheet;
class Tkv7SpreadSheetTableView;
class Tkv7SheetModel;

// One mapped column: its header cell (x column, y row), the rows of its data and the colours
// its top data cell had before the column was marked.
struct TInfoHeader {
    QPoint FCell;
    QRect FColRect;
    QColor FoldColor;
    QColor FoldtextColor;
    int FFieldIndex = -1;
};

// The mapped columns of one sheet.
class TInfoHeaders {
public:
    explicit TInfoHeaders(Tkv7SpreadSheetTableView *AView) : FView(AView) {}

    int Count() const { return int(FItems.size()); }
    TInfoHeader &GetItems(int Index) { return FItems.at(size_t(Index)); }
    const TInfoHeader &GetItems(int Index) const { return FItems.at(size_t(Index)); }
    // Appends the header of that field at the cell: title written, area computed, colours
    // saved, the data cells styled by the field's role.
    void Add(QPoint Apoint, int AFieldIndex);
    void Delete(int Index);
    void Clear() { FItems.clear(); }
    // The header whose cell is in the same column and row, -1 when none.
    int IndexOf(QPoint ACell) const;
    bool IsHeaderContainingFieldIndex(int AFieldIndex) const;
    // By column.
    void SortColum();

private:
    Tkv7SpreadSheetTableView *FView;
    std::vector<TInfoHeader> FItems;
};

class Tkv7SpreadSheetTableView : public QTableView {
public:
    Tkv7SpreadSheetTableView(Tkv7SpreadSheet *ASpreadSheet, TWbSheet *ASheet);
    ~Tkv7SpreadSheetTableView() override;

    TWbSheet &Sheet() const { return *FSheet; }
    Tkv7SpreadSheet &SpreadSheet() const { return *FSpreadSheet; }
    Tkv7ImporterCsv *ImporterCsv() const;
    TInfoHeaders &Headers() { return FHeaders; }
    // The header row and the results column; -1 while there is none.
    int HeaderRow() const { return FRow; }
    int ColResultat() const { return FColResultat; }

    // The focused cell (row, column).
    int FocusedRow() const;
    int FocusedCol() const;
    void SetFocusedCell(int ARow, int ACol);

    // True when there is no header row yet, or when the focused cell is in it.
    bool IsCellInheader() const;
    // The header whose cell is the focused cell, -1 when none or no header row.
    int GetCellMyHeaderIndex() const;

    // The cell menu: the sheet's own entries, then those of the import.
    void RemplirMenu(QMenu &AMenu);
    // The import's entries (when the sheet has an importer and the focus is in the header row).
    void AjouterEntreesImport(QMenu &AMenu);

    // What the import's entries do, on the focused cell.
    void MapperChamp(int AFieldIndex);
    void AnnulerChamp(int AIndex);
    void CreerResultats();
    void AnnulerResultats();

    // Rows and columns inserted or deleted at an index; mappings follow their header cells.
    void InsererLignes(int ARow, int ACount = 1);
    void SupprimerLignes(int ARow, int ACount = 1);
    void InsererColonnes(int ACol, int ACount = 1);
    void SupprimerColonnes(int ACol, int ACount = 1);
    // Sorts the rows below the header row (or all) by the focused column.
    void TrierColonne(bool AAscending);
    // The next cell after the focused one whose text holds ATexte (case ignored); false when none.
    bool Chercher(const QString &ATexte);
    void Couper();
    void Copier();
    void Coller();
    void EffacerSelection();

    // The rows of a mapped column's data as they stand: from under the header row down to the
    // last non-empty cell of the column where its header cell is now.
    QRect ZoneColonne(int ACol) const;
    // The styles given to marked cells, by what they hold.
    enum class TMarque { EnTete, Localisation, Champ, Resultat };
    static int StyleMarque(TWorkbook &ABook, TMarque AMarque);

    // What a run did, for the summary the window shows: the rows written, those refused by a
    // request (verdict "Echec"), and the sheet rows (numbered from 1) passed over because their
    // first mapped cell is missing.
    struct TBilan {
        int Importees = 0;
        int Echecs = 0;
        QList<int> Ignorees;
        bool Annulee = false; // "Annuler": nothing was kept
    };
    // The sentence that sums a run up for the user.
    static QString TexteBilan(const TBilan &ABilan);
    // The import run. A row the server refuses stops it with that row's error, naming the row.
    TBilan OutPutData();
    bool EnExecution() const { return FEnExecution; }
    // After each row of a run, with its progress window (tests press "Annuler" there).
    std::function<void(TFormProgress &)> OnLigneTraitee;

    // Tells the view that cells changed under it.
    void Rafraichir();

    // Freeze panes: the first ARows rows and the first ACols columns stay in place while the rest
    // scrolls (0 and 0: none). They are views of the same cells laid over the sheet's edges.
    void FigerVolets(int ARows, int ACols);
    int LignesFigees() const { return FLignesFigees; }
    int ColonnesFigees() const { return FColonnesFigees; }
    // The frozen rows, the frozen columns and their corner (nullptr when not frozen).
    QTableView *VoletHaut() const { return FVoletHaut; }
    QTableView *VoletGauche() const { return FVoletGauche; }
    QTableView *VoletCoin() const { return FVoletCoin; }
    // Puts the frozen panes back over the edges (after a resize, a zoom, a section resized).
    void PlacerVolets();

    void scrollTo(const QModelIndex &AIndex, ScrollHint AHint = EnsureVisible) override;

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    friend class TInfoHeaders;
    void StylerColonne(int ACol, int ATop, int ABottom, int AStyle);
    void SupprimerLigneEnTete();
    void StylerResultats();
    QString TitreChamp(int AFieldIndex) const;
    QTableView *NouveauVolet(bool AEnTeteColonnes, bool AEnTeteLignes);
    void SupprimerVolets();

    Tkv7SpreadSheet *FSpreadSheet;
    TWbSheet *FSheet;
    Tkv7SheetModel *FModel;
    TInfoHeaders FHeaders;
    int FRow = -1;
    int FColResultat = -1;
    bool FEnExecution = false;
    int FLignesFigees = 0;
    int FColonnesFigees = 0;
    QTableView *FVoletHaut = nullptr;
    QTableView *FVoletGauche = nullptr;
    QTableView *FVoletCoin = nullptr;
};

// The workbook of the import window, one tab per sheet.
class Tkv7SpreadSheet : public QTabWidget {
public:
    explicit Tkv7SpreadSheet(QWidget *AParent = nullptr);
    ~Tkv7SpreadSheet() override;

    Tkv7ImporterCsv *ImporterCsv() const { return FImporterCsv; }
    void SetImporterCsv(Tkv7ImporterCsv *v) { FImporterCsv = v; }
    TWorkbook &Workbook() const { return *FBook; }

    // A new document: one empty sheet, no mapping.
    void NouveauDocument();
    // Replaces the document by the file (its format by the extension); raises with the reader's
    // message, the document unchanged.
    void LoadFromFile(const QString &AFileName);
    void SaveToFile(const QString &AFileName) const;
    // The sheet of that caption (case ignored), made when there is none.
    Tkv7SpreadSheetTableView *AddSheet(const QString &ACaption);
    void InsererFeuille();
    void SupprimerFeuille();
    int SheetCount() const { return count(); }
    Tkv7SpreadSheetTableView *View(int AIndex) const;
    Tkv7SpreadSheetTableView *ActiveSheet() const;
    // The whole document's zoom, in percent.
    int Zoom() const { return FZoom; }
    void SetZoom(int APercent);

    // Runs the import of the active sheet.
    Tkv7SpreadSheetTableView::TBilan OutPutData();
    // Told when a run starts (true) and ends (false), so that the window disables its commands.
    std::function<void(bool AEnCours)> OnExecution;

    // The file kinds the sheet opens and saves, for the file choosers.
    static QString FiltreOuvrir();
    static QString FiltreEnregistrer();

private:
    void Reconstruire();
    Tkv7SpreadSheetTableView *CreerVue(TWbSheet *ASheet);

    Tkv7ImporterCsv *FImporterCsv = nullptr;
    std::unique_ptr<TWorkbook> FBook;
    int FZoom = 100;
};
