/*
 * Builds grid columns and buttons for the list windows and reads cells and selections back out of
 * a grid view. Columns made by Colonne are later found again by field name, and Champ and
 * ChampGuid take a record index such as LigneFocus or LignesCochees returns. The functions keep no
 * state of their own: what they know comes from the view or layout passed in. OuverturesParDefaut
 * binds the window openers to the real forms.
 */
#include "accounting/ComptaLots.h"

#include "accounting/ComptaGenerationLot.h"
#include "accounting/ComptaPrevisualisation.h"
#include "accounting/ComptaSaisie.h"
#include "framework/documents/Docs.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"

#include <QtCore/QSet>
#include <QtWidgets/QPushButton>

namespace ComptaLots {

// Returns Count() when no child is named "Grid", so an insertion at the result then goes to the
// end. With children Title, Filters, Grid the result is 2.
int IndexGrille(TLayoutGroup *ARoot) {
    int i = 0;
    while (i < ARoot->Count() && ARoot->Child(i)->Name() != QLatin1String("Grid"))
        ++i;
    return i;
}

void MasquerFiltresBase(TLayoutGroup *ARoot) {
    for (int i = 0; i < ARoot->Count(); ++i)
        if (ARoot->Child(i)->Name() == QLatin1String("grpFiltres"))
            ARoot->Child(i)->SetVisible(false);
}

QPushButton *Bouton(QWidget *AParent, const char *ANom, const QString &ACaption, const QString &AHint) {
    auto *b = new QPushButton(ACaption, AParent);
    b->setObjectName(QLatin1String(ANom));
    b->setToolTip(AHint);
    return b;
}

void LargeursFixes(TKv7PgSqlGridView *AView) {
    AView->SetDontChangeWidthCol(true);
}

TGridColumn *Colonne(TKv7PgSqlGridView *AView, const char *AChamp, const QString &ACaption, int ALargeur,
                     bool ACachee) {
    TGridColumn *c = AView->CreateColumn();
    // The view's object name prefixes the field, so the same field in two differently named views
    // gives two distinct column names.
    c->SetName(AView->objectName() + QLatin1String(AChamp));
    c->SetCaption(ACaption);
    // A width of 0 leaves the column at the width it was created with; hidden columns are declared
    // that way.
    if (ALargeur > 0)
        c->SetWidth(ALargeur);
    if (ACachee) {
        c->SetVisible(false);
        c->SetVisibleForCustomization(false);
    }
    return c;
}

TGridColumn *ColonneMontant(TKv7PgSqlGridView *AView, const char *AChamp, const QString &ACaption,
                            bool ATriable) {
    TGridColumn *c = Colonne(AView, AChamp, ACaption, 120);
    c->SetSorting(ATriable);
    AppliquerFormatNombreColonne(c, 1);
    return c;
}

namespace {

// Compares field names without regard to case and returns the first match; nullptr tells Champ
// that the view has no such field.
TGridColumn *LotsColonneChamp(TKv7PgSqlGridView *AView, const QString &AChamp) {
    for (int i = 0; i < AView->ColumnCount(); ++i)
        if (AView->NomChampColonne(AView->Columns(i)).compare(AChamp, Qt::CaseInsensitive) == 0)
            return AView->Columns(i);
    return nullptr;
}

} // namespace

QString Champ(TKv7PgSqlGridView *AView, int ARecord, const QString &AChamp) {
    TGridColumn *c = LotsColonneChamp(AView, AChamp);
    // The -1 of LigneFocus is accepted here and gives an empty text, so a caller may read first
    // and test the row afterwards.
    if (!c || ARecord < 0 || ARecord >= AView->DataController()->RecordCount())
        return {};
    const QVariant v = AView->GetValueAtRecordIndex(c, ARecord);
    // A null, an invalid value and an empty text all come back as an empty string; a caller cannot
    // tell them apart.
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

TGUID ChampGuid(TKv7PgSqlGridView *AView, int ARecord, const QString &AChamp) {
    const QString texte = Champ(AView, ARecord, AChamp).trimmed();
    if (texte.isEmpty())
        return TGUID::Empty();
    TGUID g;
    // The parser receives the braced form whether or not the field's text already had braces.
    const QString entre = texte.startsWith(u'{') ? texte : u'{' + texte + u'}';
    return TryTextToGuid(entre, g) ? g : TGUID::Empty();
}

QList<int> LignesCochees(TKv7PgSqlGridView *AView) {
    TGridDataController *dc = AView->DataController();
    // A ticked group stands for its rows: they are all made visible first.
    if (dc->Options().MultiSelectionSyncGroupWithChildren && !dc->GroupedColumns().empty())
        dc->FullExpand();
    QList<int> lignes;
    QSet<int> vues;
    for (int i = 0; i < dc->SelectedRecordCount(); ++i) {
        const int r = dc->SelectedRecordIndex(i);
        // The set drops an index met twice while the list keeps the order of first appearance: 4,
        // 2, 4 gives 4, 2.
        if (r >= 0 && r < dc->RecordCount() && !vues.contains(r)) {
            vues.insert(r);
            lignes << r;
        }
    }
    return lignes;
}

int LigneFocus(TKv7PgSqlGridView *AView) {
    const int r = AView->DataController()->FocusedRecordIndex();
    return r >= 0 && r < AView->DataController()->RecordCount() ? r : -1;
}

// Returns a fresh set of functions, so replacing a member in one copy does not affect another.
TOuvertures OuverturesParDefaut() {
    TOuvertures o;
    o.Piece = [](QWidget *AOwner, const TGUID &APiece, const TGUID &APeriode) {
        OuvrirPieceComptable(AOwner, APiece, APeriode);
    };
    o.Brouillon = [](QWidget *AOwner, const TGUID &AModele, const TGUID &APeriode, const QString &AVersion) {
        TFoComptaPrevisualisation::ExecuterOperation(AOwner, AModele, APeriode, AVersion, TGUID::Empty());
    };
    o.Lot = [](QWidget *AOwner, const TGUID &AModele, const TGUID &APeriode, const QString &ALibelle) {
        TFoComptaGenerationLot::Executer(AOwner, AModele, APeriode, ALibelle);
    };
    o.Saisie = [](QWidget *AOwner, const TGUID &APeriode) {
        TFoComptaSaisie::Executer(AOwner, APeriode, TGUID::Empty());
    };
    o.Document = [](QWidget *, const TGUID &ADocument) { OpenDocumentModal(ADocument); };
    return o;
}

} // namespace ComptaLots
