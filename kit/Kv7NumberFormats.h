#pragma once
// The number display rules of the program: formats of grid columns and editors chosen from the
// column's or editor's name and caption (amounts "#,0.00", quantities "#,0.###", rates
// "#,0.####", years "0", percentages "#,0.00%"), currency masks of the locale kept out of grid
// formats, and the number texts shown by columns whose display text is reformatted.

#include "platform/FormatSettings.h"

#include <QtCore/QString>
#include <vector>

class QObject;
class TGridColumn;
class TGridTableView;
class TCalcEdit;
struct TGridSummaryItem;

namespace Kv7Formats {
constexpr const char *Annee = "0";
constexpr const char *Entier = "#,0";
constexpr const char *Montant = "#,0.00";
constexpr const char *Quantite = "#,0.###";
constexpr const char *Taux = "#,0.####";
constexpr const char *Pourcentage = "#,0.00%";
} // namespace Kv7Formats

// Name predicates (name and caption are trimmed and upper-cased, ASCII letters only).
bool EstChampTaux(const QString &name, const QString &caption);
bool EstChampAnnee(const QString &name, const QString &caption);
bool EstChampPourcentage(const QString &name, const QString &caption, const QString &format);
bool EstChampQuantite(const QString &name, const QString &caption);
bool EstCalculMontant(const TCalcEdit *edit);

// The formats of the SQL grid's typing.
QString FormatEntierColonne(const QString &name, const QString &caption);
QString FormatFlottantColonne(const QString &name, const QString &caption);

// Column and view routines.
void AppliquerFormatColonne(TGridColumn *column, const QString &name = QString());
void AppliquerFormatsResumes(std::vector<TGridSummaryItem> &items);
void AppliquerFormatsVue(TGridTableView *view);
void AppliquerFormatNombreColonne(TGridColumn *column, int mode);
void AppliquerFormatTexteColonne(TGridColumn *column);

// The amount formats for the editors of a window or frame (and, with relayout, its grids).
void AppliquerFormatsMontants(QObject *root, bool relayout);

// Texts and masks.
QString RetirerSymboleMonetaire(const QString &format, const TFormatSettings &fs = FormatSettings());
QString FormatMonetaire(int decimals, const TFormatSettings &fs = FormatSettings());
QString FormaterMontant(double value, int decimals, const TFormatSettings &fs = FormatSettings());
QString FormaterTexteNombre(const QString &text, int decimals, const TFormatSettings &fs = FormatSettings());
QString FormaterTexteMontant(const QString &text, int decimals, const TFormatSettings &fs = FormatSettings());

// The shared display-text handlers of number columns (one instance for the whole program).
class TKvFormatNombreTexteHelper {
public:
    void GetDisplayTextMontant(TGridColumn *sender, int record, QString &text);
    void GetDisplayTextNombre(TGridColumn *sender, int record, QString &text);
};
TKvFormatNombreTexteHelper *KvFormatNombreTexteHelper();
