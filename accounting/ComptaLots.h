#pragma once
// What the pieces list and the two batch windows share: their controls laid out above and below
// the grid, their columns bound to the statement's fields by name, the rows the user ticked
// (each data record once, groups expanded first when the selection follows them), a cell read
// as text, and the windows they open, which tests replace so that no modal window waits.

#include "platform/Guid.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>

class QPushButton;
class QWidget;
class TGridColumn;
class TKv7PgSqlGridView;
class TLayoutGroup;

namespace ComptaLots {

// The position of the grid in the frame's root group (what goes above it is inserted there).
int IndexGrille(TLayoutGroup *ARoot);
// Hides the base list's period and date filters: these windows work on the period they resolved.
void MasquerFiltresBase(TLayoutGroup *ARoot);
QPushButton *Bouton(QWidget *AParent, const char *ANom, const QString &ACaption, const QString &AHint);
// The columns keep the widths given here (the typing of a fill changes none): measuring every
// cell of thousands of rows would cost the user more than the list itself.
void LargeursFixes(TKv7PgSqlGridView *AView);
// A column of the view bound to the field AChamp, ALargeur pixels wide; hidden ones are not
// offered to the user.
TGridColumn *Colonne(TKv7PgSqlGridView *AView, const char *AChamp, const QString &ACaption, int ALargeur,
                     bool ACachee = false);
// An amount column: right-aligned with two decimals, optionally not sortable.
TGridColumn *ColonneMontant(TKv7PgSqlGridView *AView, const char *AChamp, const QString &ACaption,
                            bool ATriable = true);
// The text of field AChamp in record ARecord (empty for a null or an unknown field).
QString Champ(TKv7PgSqlGridView *AView, int ARecord, const QString &AChamp);
// The GUID of field AChamp in record ARecord (empty when it is not one).
TGUID ChampGuid(TKv7PgSqlGridView *AView, int ARecord, const QString &AChamp);
// The ticked data records in the order they were ticked.
QList<int> LignesCochees(TKv7PgSqlGridView *AView);
// The focused data record, -1 when none.
int LigneFocus(TKv7PgSqlGridView *AView);

// The windows these lists open; each returns when the window is closed.
struct TOuvertures {
    std::function<void(QWidget *AOwner, const TGUID &APiece, const TGUID &APeriode)> Piece;
    std::function<void(QWidget *AOwner, const TGUID &AModele, const TGUID &APeriode, const QString &AVersion)>
        Brouillon;
    std::function<void(QWidget *AOwner, const TGUID &AModele, const TGUID &APeriode, const QString &ALibelle)>
        Lot;
    std::function<void(QWidget *AOwner, const TGUID &APeriode)> Saisie;
    std::function<void(QWidget *AOwner, const TGUID &ADocument)> Document;
};
// The real ones: the piece opener, the preview on a model, the batch generation with a fixed
// model, the manual entry, the document's own editor.
TOuvertures OuverturesParDefaut();

} // namespace ComptaLots
