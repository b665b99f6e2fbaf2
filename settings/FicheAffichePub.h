#pragma once
// The customer display's playlist page of the settings window: the list of the playlist's items
// at the right (reordered by dragging), the item's file, kind and display time at the left with
// a preview of the file. It works on the workstation's file "MEDIAPUB.INI" only: every change is
// written to it at once.

#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/DateTime.h"

#include <QtWidgets/QListWidget>
#include <memory>

class QPushButton;
class QTimeEdit;
class TKvButtonEdit;
class TKvComboBox;
class TKvImageEdit;
class TLayoutItem;
class TTextDragObject;
class TFrKvFicheAffichePub;

class TFicheAffichePubInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

// The list of the items: several selectable, dragged within itself to reorder.
class TListeEcranPub : public QListWidget {
public:
    TListeEcranPub(TFrKvFicheAffichePub *APage, QWidget *AParent);

protected:
    void startDrag(Qt::DropActions AActions) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    TFrKvFicheAffichePub *FPage;
};

class TFrKvFicheAffichePub : public TFrBaseFiche {
    Q_OBJECT
public:
    // The file kinds offered, by type index; 3 is none of them.
    enum { TypeImage = 0, TypeVideo = 1, TypeAudio = 2, TypeAucun = 3 };
    // The type index of a file by its extension.
    static int TypeParExtension(const QString &AFichier);

    explicit TFrKvFicheAffichePub(QWidget *aOwner);
    ~TFrKvFicheAffichePub() override;

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool SauverFiche() override;
    QString GetTitleNode() override;

    // Handlers, public for the list and the tests.
    void ListeEcranPubClick();
    // The drag of the selected items; false when none is selected.
    bool ListeEcranPubStartDrag();
    bool ListeEcranPubDragOver(const QPoint &APos) const;
    void ListeEcranPubDragDrop(const QPoint &APos);
    void PathFilePropertiesButtonClick();
    void BtAjouterClick() { PathFilePropertiesButtonClick(); }
    void btSupprimerClick();
    void BtEcranClientClick();
    void AjouterFichier(const QString &AFichier);
    void DeplacerElement(int AFrom, int ATo);
    // Ends a drag that was not dropped.
    void AbandonnerGlisser();

    TKvButtonEdit *PathFile() const { return FPathFile; }
    TKvComboBox *Typefichier() const { return FTypefichier; }
    QTimeEdit *TimeImage() const { return FTimeImage; }
    QPushButton *BtAjouter() const { return FBtAjouter; }
    QPushButton *btSupprimer() const { return FbtSupprimer; }
    QPushButton *BtEcranClient() const { return FBtEcranClient; }
    TListeEcranPub *ListeEcranPub() const { return FListe; }
    TLayoutItem *itmMedia() const { return FitmMedia; }
    TKvImageEdit *Image() const { return FImage; }
    QWidget *Frame() const { return FFrame; }
    const QString &FocusedSection() const { return FFocusedSection; }
    const TTextDragObject *DragObject() const { return FDrag.get(); }

private:
    void ChargerListe();
    void RemplirListe();
    void LireElement(const QString &ASection);
    void Apercu();
    void EnregistrerElement();
    void EcrireMediaPub();
    void PathFilePropertiesChange();
    void TypefichierPropertiesChange();
    void TimeImagePropertiesChange();
    void SetTempsImage(TDateTime ATemps);
    TDateTime TempsImage() const;

    TKvButtonEdit *FPathFile = nullptr;
    TKvComboBox *FTypefichier = nullptr;
    QTimeEdit *FTimeImage = nullptr;
    QPushButton *FBtAjouter = nullptr;
    QPushButton *FbtSupprimer = nullptr;
    QPushButton *FBtEcranClient = nullptr;
    TListeEcranPub *FListe = nullptr;
    TLayoutItem *FitmMedia = nullptr;
    TKvImageEdit *FImage = nullptr;
    QWidget *FFrame = nullptr;
    QString FFocusedSection;
    std::unique_ptr<TTextDragObject> FDrag;
};
