#pragma once
// The charge grids of a document (the "Charges" tab, and the customs-receipt and forwarding-agent
// grids of the import editor): their columns, reading and writing one row as a TinfoCharge, and
// the dossier statements that load them, offer the charge categories, propose a third party and
// write the charge documents inside the receiving document's save.
// Every grid names its columns after its own object name followed by a fixed suffix
// (viewchargesCODE, ...), so that one set of routines serves every grid.

#include "framework/documents/InfoCharge.h"
#include "framework/documents/engine/DistribCharge.h"
#include "platform/Guid.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <vector>

class TGridTableView;
class TKvPgDataBase;

namespace ChargesDocument {

// Link type of the "Charges" tab's other charges, of production charges.
constexpr int LienAutresCharges = 12;

// Makes the columns of a charge grid (named after AView's object name), its footer sums and its
// options; the rows are kept in memory.
void ConstruireGrille(TGridTableView *AView);
// The index of the column of that suffix; raises an internal error when the grid has none.
int Colonne(const TGridTableView *AView, const char *ASuffixe);

// One row into ACharge (the cash given and returned are left as they are); nothing when the grid
// has no rows or ARow is out of range.
void LireLigne(const TGridTableView *AView, int ARow, TinfoCharge &ACharge);
// ACharge into one row.
void EcrireLigne(TGridTableView *AView, int ARow, const TinfoCharge &ACharge);
// Appends an empty row and answers its index.
int AjouterLigne(TGridTableView *AView);
void SupprimerLigne(TGridTableView *AView, int ARow);
int NombreLignes(const TGridTableView *AView);
// The row an edit or a removal works on: the focused one, else the first; -1 without rows.
int LigneCourante(const TGridTableView *AView);
// The amounts and split rule of every row, as the charge totals read them.
std::vector<TChargeGrille> LignesCalcul(const TGridTableView *AView);

// Replaces the rows by the charge documents linked to ADocument under ATypeLien; answers the ids
// listed.
QSet<TGUID> Charger(TGridTableView *AView, int ATypeLien, const TGUID &ADocument);

struct TCategorieCharge {
    TGUID Id;
    QString Nom;
};
// The charge document categories allowed for a document of ACatFact under ATypeLien that the
// user's group may add to.
QList<TCategorieCharge> CategoriesPermises(int ATypeLien, const TGUID &ACatFact);
// Whether charges of ACatCopie linked under ATypeLien to a document of ACatColle are split by
// quantity.
bool ParQuantite(int ATypeLien, const TGUID &ACatColle, const TGUID &ACatCopie);
// The third-party category (kind 6) of the suppliers of charges of a link type: its fixed one
// when the dossier holds it, else the first of kind 6; empty when none.
TGUID CategorieTiers(int ATypeLien);
// The only live third party of ACategorie (of any kind-6 category when ACategorie is empty);
// empty when there are none or several.
TGUID TiersPropose(const TGUID &ACategorie);

// What the save of the charge grids needs of the receiving document.
struct TDocumentReceveur {
    TKvPgDataBase *Base = nullptr; // the save's connection: its transaction
    TGUID Document;
    TGUID Periode;
    TGUID Mag;
};
// Writes the changed rows: a saved charge is updated, a new one numbered, inserted and linked.
// Answers the ids of the charges inserted.
QList<TGUID> Sauver(TGridTableView *AView, const TDocumentReceveur &ADoc);
// Soft-deletes the charge documents AIds that are linked to the document.
void SupprimerRetirees(const QList<TGUID> &AIds, const TDocumentReceveur &ADoc);

} // namespace ChargesDocument
