/*
 * Builds a row of thirteen buttons with a position text beside them, and keeps both in line with
 * the view's options and focus. A button is known by its index alone: the hint texts, the icons,
 * the visibility flags and the cases of NavigatorAction share one order, so a change to one needs
 * the same change in the others. The view calls Refresh from UpdatePanels and after a focus
 * change.
 */
#include "platform/grid/GridNavigator.h"

#include "platform/grid/GridDataSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/theme/IconesPartagees.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

namespace {
const char *const Conseils[13] = {"Premier", "Page précédente", "Précédent", "Suivant",   "Page suivante",
                                  "Dernier", "Insérer",         "Ajouter",   "Supprimer", "Modifier",
                                  "Valider", "Annuler",         "Actualiser"};
} // namespace

TGridNavigator::TGridNavigator(TGridTableView *view) : QWidget(view), FView(view) {
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(2, 1, 2, 1);
    l->setSpacing(1);
    static const QStyle::StandardPixmap icons[13] = {
        QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
        QStyle::SP_ArrowLeft,         QStyle::SP_ArrowRight,
        QStyle::SP_MediaSeekForward,  QStyle::SP_MediaSkipForward,
        QStyle::SP_FileIcon,          QStyle::SP_FileDialogNewFolder,
        QStyle::SP_TrashIcon,         QStyle::SP_FileDialogDetailedView,
        QStyle::SP_DialogApplyButton, QStyle::SP_DialogCancelButton,
        QStyle::SP_BrowserReload};
    // Every grid has a navigator, and a list window holds several grids (its own, its detail, one
    // in each chooser's drop-down): the icons are shared.
    for (int i = 0; i < 13; ++i) {
        auto *b = new QToolButton(this);
        b->setIcon(IconesPartagees::Standard(style(), icons[i]));
        // The hint is kept as a property whatever the options say; the tooltip itself is set by
        // Refresh, the first time too since FConseils starts at -1.
        b->setProperty("hintText", QString::fromUtf8(Conseils[i]));
        b->setAutoRaise(true);
        QObject::connect(b, &QToolButton::clicked, this, [this, i] { FView->NavigatorAction(i); });
        l->addWidget(b);
        FButtons[i] = b;
    }
    FInfo = new QLabel(this);
    FInfo->setContentsMargins(8, 0, 8, 0);
    l->addWidget(FInfo);
    l->addStretch(1);
}

void TGridNavigator::Refresh() {
    const TGridNavigatorOptions &o = FView->FNavigator;
    TGridDataSource *src = FView->FController->CustomDataSource();
    for (int i = 0; i < 13; ++i)
        FButtons[i]->setVisible(o.ButtonVisible[i]);
    // Refreshed at every move and every batch of rows: the hints are set only when they change.
    if (const int conseils = FView->FOptionsBehavior.NavigatorHints ? 1 : 0; conseils != FConseils) {
        FConseils = conseils;
        for (int i = 0; i < 13; ++i)
            FButtons[i]->setToolTip(conseils ? QString::fromUtf8(Conseils[i]) : QString());
    }
    // Without a source, or with one that refuses appending and deleting, the three buttons below
    // are disabled whatever the options say. Deleting also needs a focused record.
    const bool modify = src && src->CanAppendDelete();
    FButtons[6]->setEnabled(modify && FView->FOptionsData.Inserting);
    FButtons[7]->setEnabled(modify && FView->FOptionsData.Appending);
    FButtons[8]->setEnabled(modify && FView->FOptionsData.Deleting && FView->FocusedRecordIndex() >= 0);
    FInfo->setVisible(o.InfoPanelVisible);
    TGridDataController *dc = FView->FController;
    const int record = dc->FocusedRecordIndex();
    int pos = 0;
    if (record >= 0) {
        // The focused record's place among the displayed records: its row's, unless group rows
        // come between them.
        if (dc->CustomDataSource() && dc->RowCount() == dc->RecordCount() && dc->GroupedColumns().empty()) {
            // Rows and records match one to one here, so row 4 is place 5 without walking the
            // rows.
            pos = dc->FocusedRowIndex() + 1;
        } else {
            // Counts the data rows up to the focused one. With rows group, data, data, group, data
            // and the focus on row 4, the place is 3. Without a focused record the place stays 0.
            for (int r = 0; r <= dc->FocusedRowIndex(); ++r)
                if (dc->RowInfo(r).Kind == TGridRowKind::Data)
                    ++pos;
        }
    }
    QString t = o.InfoPanelDisplayMask;
    t.replace(QStringLiteral("[RecordIndex]"), QString::number(pos));
    // The total counts the records that pass the filter, as the place counts displayed rows.
    t.replace(QStringLiteral("[RecordCount]"), QString::number(dc->FilteredRecordCount()));
    FInfo->setText(t);
}
