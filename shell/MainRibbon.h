#pragma once
// The main window's ribbon: its tabs and groups, every button the action catalogue links to the
// main window, the application menu, and how the whole is rebuilt for the open dossier: the
// sub-menus of new records filled from the dossier's categories, stores and reports, the period
// and control-session combos, the rights pass, and which groups and tabs show. The main window
// owns one; its buttons are children of the main window so that the catalogue binds them.

#include "framework/DataChgGuard.h"
#include "platform/Guid.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>

class QMainWindow;
class QMdiArea;
class TBar;
class TBarCombo;
class TBarItem;
class TBarListItem;
class TBarManager;
class TBarSubItem;
class TKvComboBox;
class TRibbon;
class TRibbonBackstage;

// What a click on an entry of a category, store, report or user sub-menu runs; each receives the
// clicked entry (its Data holds the record's id). The command units of the business areas install
// them; until then an entry says that its feature is not available yet.
struct TMenusCategoriesHandlers {
    std::function<void(QObject *)> NouveauDocument;
    std::function<void(QObject *)> NouvelArticle;
    std::function<void(QObject *)> NouveauTiers;
    std::function<void(QObject *)> StockMagasin;
    std::function<void(QObject *)> NouveauContrat;
    std::function<void(QObject *)> NouvelleProduction;
    std::function<void(QObject *)> OuvrirRapport;
    std::function<void(QObject *)> ControlerSession;
};
TMenusCategoriesHandlers &MenusCategoriesHandlers();

// The report classes whose models the eight report sub-menus list.
struct TMenuRapport {
    const char *SousMenu;
    const char *Classe;
};
extern const TMenuRapport MenusRapports[8];

class TMainRibbon : public QObject {
    Q_OBJECT
public:
    // Creates the bar manager, the ribbon and every component, owned by AOwner.
    explicit TMainRibbon(QMainWindow *AOwner);
    ~TMainRibbon() override;

    TRibbon *Ribbon() const { return FRibbon; }
    TBarManager *BarManager() const { return FBarManager; }
    TRibbonBackstage *AppMenu() const;
    // A component by name (without case); nullptr when none.
    TBarItem *Item(const QString &AName) const;
    TBarSubItem *SousMenu(const QString &AName) const;
    TBar *Barre(const QString &AName) const;
    TBarCombo *btPeriode() const { return FbtPeriode; }
    TBarCombo *btSessionControl() const { return FbtSessionControl; }
    TBarCombo *btStyleRuban() const { return FbtStyleRuban; }
    TBarCombo *btnSkinChooser() const { return FbtnSkinChooser; }
    TBarCombo *btSkinPaletteChooser() const { return FbtSkinPaletteChooser; }
    TKvComboBox *ComboPeriode() const;
    TKvComboBox *ComboSessionControl() const;

    // The whole rebuild for the open dossier, inside one ribbon update. The caller closes the
    // windows first when another dossier is opened.
    void Reconstruire();
    void ViderSousMenus();
    void ToutAfficher();
    void LoadCatMenus();
    void RemplirSessionsControle();
    // Groups, tabs, active tab and the application menu for the user.
    void AppliquerVisibilite(bool AAdministrateur);
    void ActiverMenuApplication(bool AActif);
    bool ActionAccessible(const QString &AId) const;
    // Number of stores of the dossier (-1 when it could not be read).
    int magCount = -1;

    // Programmatic changes of the combos are bracketed by this counter; their change handlers do
    // nothing while it is raised.
    int flgDataChg = 0;
    // Run when the user picks another period (true when windows may be closed) or control session.
    std::function<bool()> FermerFenetres;
    // The new-version toggle follows the session's setting.
    void MettreAJourNouvelleVersion(bool ACoche);

    // Lists of the appearance combos.
    void RemplirApparence(int AStyle);

private:
    void Creer(QMainWindow *AOwner);
    TBarItem *Nouveau(const QString &AName, char AKind);
    void PeriodeChange();
    void SessionControlChange();
    bool LienAccessible(QObject *AContainer, int AProfondeur) const;
    bool ItemAccessible(const TBarItem *AItem, int AProfondeur) const;

    TBarManager *FBarManager = nullptr;
    TRibbon *FRibbon = nullptr;
    QHash<QString, TBarItem *> FItems;
    TBarCombo *FbtPeriode = nullptr;
    TBarCombo *FbtSessionControl = nullptr;
    TBarCombo *FbtStyleRuban = nullptr;
    TBarCombo *FbtnSkinChooser = nullptr;
    TBarCombo *FbtSkinPaletteChooser = nullptr;
    TKvComboBox *FComboPeriode = nullptr;
    TKvComboBox *FComboSession = nullptr;
};
