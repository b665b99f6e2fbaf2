#pragma once
// The small routines screens of every subsystem share: filling filter combo boxes with reference
// data (and remembering whether such data exist), filling bar sub-menus with categories, stores
// or users, switching the unit quantities are shown in, and a handful of services (modifier keys,
// shortcut switching, SQL marker substitution, grid selection walking, skin colours, icons,
// hiding empty layout groups). Every SQL text here is fixed; values go as bound parameters.

#include "platform/Guid.h"
#include "platform/theme/Contrast.h" // LineariserComposante, LuminanceRelative, RapportContraste

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QObject;
class QWidget;
class TBarManager;
class TBarSubItem;
class TGridDataController;
class TGridTableView;
class TKvComboBox;
class TKvPgSql;
class TLayoutGroup;

using TNotifyHandler = std::function<void(QObject *sender)>;
enum TCompoType : uint8_t;
enum TTypeStringList : uint8_t;

// Hides every bar item of the manager that the group's entry for the category denies in windows
// of that component and list kind (AccesAutorise); shows nothing again.
void MasquerBoutonsRefuses(TBarManager *ABarManager, TCompoType ACompoType, const TGUID &ACatId,
                           TTypeStringList ATypeList);

struct TInfoCatStock {
    TGUID catstock;
    bool flgMark = false;
};
using TInfoCatStocks = QList<TInfoCatStock>;

// The rows of a combo's list read beforehand: id and name.
struct TLigneListe {
    TGUID Id;
    QString Nom;
};
using TLignesListe = QList<TLigneListe>;

// Existence flags and the combo fillers of one frame.
struct TInfoStock {
    bool flgLot = false;
    bool flgMarque = false;
    bool flgStock = false;
    bool flgMag = false;
    bool flgcatprix = false;
    bool flgDepot = false;
    bool flgReglement = false;
    bool flgRemise = false;
    bool flgCatCompteCli = false;
    TInfoCatStocks InfoCatstock;
    bool FTestMarqueScanned = false;
    bool FTestLotScanned = false;

    // Each filler answers the id of the item left selected (see the routine's comment in the
    // source). ASaved is an item index kept by the screen; AddNull adds the "all" item first.
    TGUID remplissage_CatArticle(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, int ATypeOperArt,
                                 bool AddNull);
    TGUID remplissage_CatArticle(TKvComboBox *ACombo, int ASaved, int ATypeOperArt, const TGUID &ADefault,
                                 bool AddNull);
    TGUID remplissage_Marques(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull);
    TGUID remplissage_catstock(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                               bool AUnfiltered = false);
    TGUID remplissage_Magasin(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                              bool AddAll = false, int AAttrib = 0, const TGUID &AUserMag = TGUID());
    // The stores as remplissage_Magasin lists them, for a window that reads them before it
    // builds itself, with other reads (TKvPgSql::ExecuteTogether): the statement, then its rows.
    // The second form below fills from them without reading.
    static std::unique_ptr<TKvPgSql> RequeteMagasins();
    static TLignesListe MagasinsDe(TKvPgSql &AExecutee);
    TGUID remplissage_Magasin(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                              const TLignesListe &ALues);
    TGUID remplissage_catprix(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                              int AAttrib = 0, bool AUnfiltered = false);
    TGUID remplissage_Depots(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull);
    TGUID remplissage_CatCli(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, int ATypeOper,
                             bool AddNull);
    TGUID remplissage_CatCli(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, int ATypeOper);
    TGUID remplissage_catcompte(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                                bool AUnfiltered = false);
    TGUID remplissage_modereglement(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull);
    TGUID remplissage_Remise(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                             int AAttrib = 0);

    // The fillers below in two steps, for a window that reads them with others
    // (TKvPgSql::ExecuteTogether): the statement, then the combo filled from its executed rows as
    // the one-step form fills it (a failure while reading them is logged, the combo keeps what
    // was filled).
    static std::unique_ptr<TKvPgSql> RequeteRemises();
    TGUID remplissage_Remise(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                             TKvPgSql &AExecutee);
    static std::unique_ptr<TKvPgSql> RequeteModesReglement();
    TGUID remplissage_modereglement(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                                    TKvPgSql &AExecutee);
    static std::unique_ptr<TKvPgSql> RequeteCatStock();
    TGUID remplissage_catstock(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                               TKvPgSql &AExecutee, bool AUnfiltered = false);
    static std::unique_ptr<TKvPgSql> RequeteCatCli(int ATypeOper);
    TGUID remplissage_CatCli(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                             TKvPgSql &AExecutee);
    // Whether a commercial exists (CheckCommercial), in two steps likewise.
    static std::unique_ptr<TKvPgSql> RequeteCommercial();
    static bool CommercialDe(const TKvPgSql &AExecutee);

    bool TestMarque();
    bool TestLot();
    bool CheckCommercial();
};

// The id a combo item carries (empty GUID without one).
TGUID GetComboGuid(const TKvComboBox *ACombo);
TGUID GetComboItemGuid(const TKvComboBox *ACombo, int AIndex);

// The unit quantities are shown in.
struct TInfoUniteCarton {
    int flgCarton = 0; // 0 pieces, 1 cartons, 2 sachets, 3 pallets
    double QutCarton = 0, QutSachet = 0, QutPalette = 0;
    QObject *button = nullptr;
    QString Caption, hint;
    static TInfoUniteCarton Create(int AflgCarton, QObject *Abutton, double AQutCarton, double AQutSachet,
                                   double AQutPalette);
};
int BasculerUniteQuantite(bool AAdvance, TInfoUniteCarton &AInfo);

// One parametrised sub-menu: a read statement giving "id" and a caption column, what binds its
// parameters and which rows to keep.
struct TRemplissageMenu {
    QString Sql;
    std::function<void(TKvPgSql &)> Parametres = {}; // binds the statement's parameters (none when empty)
    std::function<bool(TKvPgSql &)> Accepter = {};   // keeps a row (every row when empty)
    QString ColonneTitre = QStringLiteral("nom");
    // Executed beforehand (with others): its rows are taken, nothing is read.
    TKvPgSql *Executee = nullptr;
};

// Refills ASubItem with one button per row (caption the caption column, Data a TGUIDItem with
// "id", AOnClick as click handler). Answers the number of entries added; -1 without a sub-menu or
// bar manager (left as it was) and when the read fails: the failure is written to the error log
// with the sub-menu's name and the statement, and the menu keeps what was filled.
int RemplirMenu(TBarSubItem *ASubItem, const TRemplissageMenu &ARemplissage, const TNotifyHandler &AOnClick);

// Bar sub-menu fillers (see the source for the rows each one lists).
bool RemplirMenuCategoriesArticles(int ATypeOper, TBarSubItem *ASubItem, TNotifyHandler AOnClick);
bool RemplirMenuCategoriesTiers(int ATypeOper, TBarSubItem *ASubItem, TNotifyHandler AOnClick);
void RemplirMenuCategoriesDocuments(int ATypeOper, TBarSubItem *ASubItem, TNotifyHandler AOnClick);
// The same in two steps: the statement, then the menu filled from its executed rows.
std::unique_ptr<TKvPgSql> RequeteCategoriesDocuments(int ATypeOper);
void RemplirMenuCategoriesDocuments(TBarSubItem *ASubItem, TNotifyHandler AOnClick, TKvPgSql &AExecutee);
bool RemplirMenuSql(const QString &ASql, TBarSubItem *ASubItem, TNotifyHandler AOnClick);
bool RemplirMenuCategoriesBail(TBarSubItem *ASubItem, TNotifyHandler AOnClick);
bool RemplirMenuCategoriesProduction(TBarSubItem *ASubItem, TNotifyHandler AOnClick);
bool RemplirMenuMagasins(TBarSubItem *ASubItem, TNotifyHandler AOnClick);
void RemplirMenuCategoriesVehicules(TBarSubItem *ASubItem, TNotifyHandler AOnClick);
void RemplirMenuUtilisateurs(TBarSubItem *ASubItem, TNotifyHandler AOnClick);
void RemplirMenuRaccourcisDocuments(TBarSubItem *ASubItem, TNotifyHandler AOnClick);

// Private message of the host window: shortcuts off (1) or on (0).
constexpr int WM_DESACTIVER_RACCOURCIS = 0xA70F;
// Switch the active window's own shortcuts off while a control needs its keys, and on again.
void DesactiverRaccourcis();
void ActiverRaccourcis();
// The modifier keys held: 1 Shift, 2 Alt, 4 Ctrl, added.
int GetEtatClavier();
int GetEtatClavier(Qt::KeyboardModifiers AModifiers);

// Puts a condition in place of the marker "/*AMarker*/" (case ignored): " WHERE " for the first
// condition (AFirst then becomes false), " AND " after.
void InsererConditionSql(QString &ASql, const QString &AMarker, const QString &ACondition, bool &AFirst);
// Puts " " + AText in place of every "/*AMarker*/" (case ignored).
void RemplacerMarqueurSql(QString &ASql, const QString &AMarker, const QString &AText);

// The notice of a feature not available yet, named after the sender's caption.
void AfficherFonctionnaliteEnMigration(QObject *Sender);
QString TexteFonctionnaliteEnMigration(QObject *Sender);
// The notice that a feature named AFonction is not part of this version yet.
QString TexteFonctionnaliteEnMigration(const QString &AFonction);
bool EstBoutonVisible(QObject *AItem);
// The third party's business name, empty when none.
QString RaisonSocialeTiers(const TGUID &AId);
// A label showing the program's icon (at 512 × 512 for the large one; nullptr when none).
QLabel *CreerImageIcone(QWidget *AOwner);
QLabel *CreerGrandeImageIcone(QWidget *AOwner);

// Walks the ticked rows of a grid view (or the focused record when none is ticked and
// AFocusedWhenNone); AProc gets the data controller, the position, the record index and a stop flag.
using TParcoursProc =
    std::function<void(TGridDataController *, int APosition, int ARecordIndex, bool &AStop)>;
void ParcourirSelection(TGridTableView *AView, const TParcoursProc &AProc, bool AFocusedWhenNone);

// The colour of that name in the active skin; invalid (the control's default) when none.
QColor CouleurSkin(const QString &AName);

// Whether the read statement returns a row.
bool RequeteRenvoieLigne(const QString &ASql);

// Hides, recursively, the groups whose items are all hidden; answers whether anything stays shown.
bool MasquerGroupesVides(TLayoutGroup *AGroup);
