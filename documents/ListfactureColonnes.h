#pragma once
// The columns of a document's line grid as a plan: which columns a document gets, with their
// captions, fields, editors, widths, editing and navigation flags and line rules, worked out from
// the category's kind and switches, the group's rights, the list type and the window's
// parameters alone. The grid (ListfactureView.h) applies a plan; nothing here touches widgets or
// the database, so every combination can be checked on a table of cases. Also the rights that
// switch columns off, and the stock sign of a line.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <vector>

// The line rule a column runs when the user edits it.
enum TChangeHorizontal {
    MCR_NONE,
    MCR_QUANTITE,
    MCR_CARTON,
    MCR_LARGEUR,
    MCR_QUTGRATUIT,
    MCR_REMISE,
    MCR_PRIXUHT,
    MCR_TVA,
    MCR_TAXE,
    MCR_PRIXTTC,
    MCR_PUVCARTON,
    MCR_MONTANTHT,
    MCR_MONTANTTC,
    MCR_QUANTFACT,
    MCR_MARGE,
    MCR_MARGEP,
    MCR_CODECATPRIX,
    MCR_PUADEVISE,
    MCR_THTDEVISE,
    MCR_PUADINAR,
    MCR_QUANTCOM,
    MCR_TAXEUNIP,
    MCR_TAXEUNIQ,
    MCR_POIDS,
    MCR_VOLUME,
    MCR_TAXEPOIDS,
    MCR_TAXEVOLUME,
    MCR_IDX,
    MCR_CAMION,
    MCR_COMMISSION
};

// How a column adds up duplicate lines of an article.
enum TSommeDuplicateArticleInfo { SDA_NONE, SDA_QUT, SDA_QART, SDA_PRIX, SDA_PUADEVISE };

// The cell editors a line column can have.
enum class TEditeurLF { Entier, Calc, Texte, Bouton, Date, MRU, ComboGrid, Combo, Lookup, Boutons };

// Number formats of the line grid: quantities, money, percentages, discounts, integers.
namespace FormatLF {
inline const QString Q = QStringLiteral("#,0.###");
inline const QString M = QStringLiteral("#,0.00");
inline const QString P = QStringLiteral("#,0.00%");
inline const QString R = QStringLiteral("#,0.###%");
inline const QString I = QStringLiteral("#0");
} // namespace FormatLF

// One column of the plan.
struct TColonneLF {
    QString Suffixe; // the column is named after the view followed by this
    QString Caption;
    QString Champ; // the lines dataset's field; empty for the action buttons
    TEditeurLF Editeur = TEditeurLF::Texte;
    QString Format;         // numeric display format; empty for none
    bool Monnaie = false;   // money editor (currency value type)
    bool Gauche = false;    // a combo left-aligned
    int Largeur = 0;        // 0: the grid's default
    bool Visible = false;   // shown at first
    bool Offerte = true;    // offered in the customisation menu
    bool Edition = false;   // the grid lets the cell be edited
    bool Editable = false;  // a data entry column (recomputes the line; rights may switch it off)
    bool Focusable = false; // Enter stops on it
    bool Located = false;   // identifies the article or acts on the line: header never red
    TChangeHorizontal Regle = MCR_NONE;
    TSommeDuplicateArticleInfo Dup = SDA_NONE;
    bool SommePied = false; // summed in the footer and the group footers
    QStringList Images;     // the buttons of an action column (resource names)
};

// What decides the plan. K: the category's kind; L: the lines module's list type; P: the
// window's document kind.
struct TEntreePlanLF {
    int32_t K = 0, L = 0, P = 0;
    bool SupportMark = false, SupportDepot = false, SupportTarif = false, SupportStock = false,
         SupportMagazin = false, SupportMontant = false, SupportTVA = false, SupportRemiseArt = false,
         SupportTAXE = false, SupportLot = false, SupportQutFact = false, SupportQutComm = false;
    bool CanShowMarges = false, CanShowCump = false, CanShowPrixAchat = false;
    bool SupportCharges = false, SupportGlobalCharges = false;
    bool PeriodePrecedente = false; // the category's previous period exists
};

// The ordinary editor's columns, in creation order, and those of the cashier mode.
std::vector<TColonneLF> PlanColonnesLF(const TEntreePlanLF &E);
std::vector<TColonneLF> PlanColonnesCaisseLF(const TEntreePlanLF &E);
// The first column of that suffix, nullptr when the plan has none.
const TColonneLF *TrouverColonneLF(const std::vector<TColonneLF> &APlan, const QString &ASuffixe);

// The group's rights on the category, as the grid applies them.
struct TDroitsLF {
    int32_t K = 0;
    bool SupportTarif = false, SupportMontant = false, SupportRemiseArt = false, CanShowCump = false;
    bool CanModifTarif = false, canModifPrix = false;
    bool RemiseVerrouillee = false; // the category's discount record is locked
    // A discount category is known for the document: without one the computation counts no
    // article discount, and a typed one would be saved without changing any amount.
    bool RemiseAppliquee = false;
};
// The suffixes of the columns the user may not change.
QStringList ColonnesSansDroitLF(const TDroitsLF &D);
// Why the discount columns take no typing ("" when they do, or when the kind has none).
QString RaisonRemiseFermeeLF(const TDroitsLF &D);

// The stock sign drawn in a line's store-stock cell.
enum class TSigneStock { Aucun, Vert, Orange, Rouge };
// ASortie: the list type takes stock out; AStock: the store stock shown (in packing units when
// AFlgcarton is 1, 2 or 3: cartons, sachets, pallets); AQuantite: the line's quantity in units.
TSigneStock SigneStockLF(bool ASortie, double AStock, int AFlgcarton, double AQutcarton, double AQutsachet,
                         double AQutpalette, double AQuantite, bool AStockNegatifPermis);
// The resource name of a sign ("" for none).
QString ImageSigneStock(TSigneStock ASigne);
