#pragma once
// TFoKvPrintGrid: the application's grid print window, opened modally by the grid print command
// of list screens. It prints, previews or (with a report file loaded) prints a file instead of the
// list report that TKv7ListeGrille generates from the grid, with the page settings of its page
// options. Its size is kept per user; its context menu's "RAZ Fenêtre" forgets it.

#include "framework/FoBase.h"
#include "kit/GridExport.h"

#include <memory>

class QMenu;
class QAction;
class TGridTableView;
class TKv7ListeGrille;
class TKv7PageOptions;
class Tkv7PropertiesStore;

class TFoKvPrintGrid : public TFoBase, public IKvFenetreImpressionGrille {
    Q_OBJECT
    // The window's size as its layout store keeps it.
    Q_PROPERTY(int Width READ width WRITE SetLargeur)
    Q_PROPERTY(int Height READ height WRITE SetHauteur)

public:
    explicit TFoKvPrintGrid(QWidget *AOwner = nullptr);
    ~TFoKvPrintGrid() override;

    // The window for that view, modal, without parameters; raises "User DataSet non initialisé"
    // without a view.
    static std::unique_ptr<TFoKvPrintGrid> createPrintDlg(QWidget *AOwner, TGridTableView *AView,
                                                          const QString &ATitle);
    int ShowModal() override { return TFoBase::ShowModal(); }

    TKv7ListeGrille &Liste() { return *FListe; }
    TKv7PageOptions *Options() const { return FOptions; }
    Tkv7PropertiesStore *Store() const { return FStore; }
    QMenu *MenuContextuel() const { return FPopupMenu; }
    QAction *RazParamFenetre() const { return FRazParamFenetre; }
    QPushButton *BoutonImp() const { return FImp; }
    QPushButton *BoutonVisualiser() const { return FVisualiser; }
    QPushButton *BoutonDesigner() const { return FDesigner; }
    QPushButton *BoutonFichier() const { return FFichier; }
    QPushButton *BoutonCancel() const { return FCancel; }

    // The buttons' work (public so that tests drive them); "Imp", "Visualiser" and "Designer"
    // close the window with OK once done.
    void ImpClick();
    void VisualiserClick();
    void DesignerClick();
    void FichierClick();
    // Asks, then forgets the window's stored settings and closes it.
    void RazParamFenetreClick();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void SetLargeur(int AWidth) { resize(AWidth, height()); }
    void SetHauteur(int AHeight) { resize(width(), AHeight); }
    // The page settings to the report, unless a report file was loaded.
    void PreparerRapport();
    template <typename F> void Action(F &&f);

    std::unique_ptr<TKv7ListeGrille> FListe;
    TKv7PageOptions *FOptions;
    Tkv7PropertiesStore *FStore;
    QMenu *FPopupMenu;
    QAction *FRazParamFenetre;
    QPushButton *FImp, *FVisualiser, *FDesigner, *FFichier, *FCancel;
};
