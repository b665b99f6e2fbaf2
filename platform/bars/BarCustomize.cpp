/*
 * Builds a modal dialog with one checkable row per bar of the manager and, on OK, hands the check
 * marks to TBar::SetVisible. A row and its bar share the same index, which is the only link
 * between them.
 */
#include "platform/bars/BarCustomize.h"

#include "platform/bars/Bars.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

bool PersonnaliserBarres(TBarManager *AManager, QWidget *AParent) {
    if (!AManager || AManager->BarCount() == 0)
        return false;
    QDialog dlg(AParent);
    dlg.setObjectName(QStringLiteral("BarCustomizeDialog"));
    dlg.setWindowTitle(QStringLiteral("Personnalisation des barres"));
    auto *layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QLabel(QStringLiteral("Barres affichées :"), &dlg));
    auto *liste = new QListWidget(&dlg);
    liste->setObjectName(QStringLiteral("Barres"));
    for (int i = 0; i < AManager->BarCount(); ++i) {
        TBar *bar = AManager->Bar(i);
        auto *ligne = new QListWidgetItem(bar->Caption().isEmpty() ? bar->Name() : bar->Caption(), liste);
        ligne->setFlags(ligne->flags() | Qt::ItemIsUserCheckable);
        // Visible() is the recorded choice, so a bar whose window is not on screen yet can still
        // be ticked.
        ligne->setCheckState(bar->Visible() ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(liste);
    auto *boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(boutons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(boutons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(boutons);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    AManager->BeginUpdate();
    // Both counts are checked because exec() ran an event loop in between: with 3 rows and 4 bars,
    // the fourth bar is left as it is.
    for (int i = 0; i < AManager->BarCount() && i < liste->count(); ++i)
        AManager->Bar(i)->SetVisible(liste->item(i)->checkState() == Qt::Checked);
    AManager->EndUpdate();
    return true;
}
