#pragma once
// The offer, once a dossier is open, of the documents a previous session of this user left unsaved
// on this computer: the recovery copies of this dossier database and this user are listed in a
// modal dialog; the user recovers one (its editor opens and the copy's input is put back), deletes
// one or all, or closes the dialog and keeps the files for a later start.

#include "framework/documents/DocRecovery.h"

#include <QtCore/QList>
#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;
class TGridTableView;
class TGridMemorySource;

class TFoDocRecoveryDialog : public QDialog {
public:
    explicit TFoDocRecoveryDialog(QWidget *AOwner = nullptr);

    // The whole offer: nothing when this dossier and user have no copy; otherwise the dialog,
    // and the chosen copy recovered. A recovery folder that cannot be made raises. ASessions,
    // when not empty, limits the offer to the copies of those editing sessions.
    static void CheckAndOfferRecovery(QWidget *AOwner, const QList<TGUID> &ASessions = {});
    // Opens the copy's document (a new one of its category, or the existing one) and puts the
    // copy back into it; true when the document frame took it. A failure is shown as
    // "Impossible de restaurer le document : …" and answers false; the file stays on disk.
    static bool RestoreDocument(const TDocRecoverySnapshot &ASnapshot);

    void LoadSnapshots(const QList<TDocRecoverySnapshot> &ASnapshots);
    const QList<TDocRecoverySnapshot> &Snapshots() const { return FSnapshots; }
    TDocRecoverySnapshot GetSelectedSnapshot() const { return FSelectedSnapshot; }
    void FillGrid();

    void btRecupererClick();
    void btSupprimerClick();
    void btToutSupprimerClick();
    void btCancelClick() { reject(); }

    TGridTableView *viewSnapshots() const { return FviewSnapshots; }
    QPushButton *btRecuperer() const { return FbtRecuperer; }
    QPushButton *btSupprimer() const { return FbtSupprimer; }
    QPushButton *btToutSupprimer() const { return FbtToutSupprimer; }
    QPushButton *btCancel() const { return FbtCancel; }

private:
    QList<TDocRecoverySnapshot> FSnapshots;
    TDocRecoverySnapshot FSelectedSnapshot;

    QLabel *FlblInfo = nullptr;
    TGridTableView *FviewSnapshots = nullptr;
    TGridMemorySource *FSource = nullptr;
    QPushButton *FbtRecuperer = nullptr, *FbtSupprimer = nullptr, *FbtToutSupprimer = nullptr,
                *FbtCancel = nullptr;
};
