#pragma once
// TKvImageEdit: a picture editor. It shows its picture scaled to its size (proportions kept),
// holds it as the bytes of the picture file (a bytea field through the editors' data binding),
// and offers the operations of a picture menu: cut, copy and paste through the clipboard, clear,
// load from a file, save as, take from a camera (when one is there) and one custom item.

#include "platform/editors/Editors.h"

#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtWidgets/QFrame>

class QMenu;

// The actions a picture menu offers for an editor (added together).
enum TImageMenuAction {
    imaCut = 1,
    imaCopy = 2,
    imaPaste = 4,
    imaDelete = 8,
    imaLoad = 16,
    imaWebCam = 32,
    imaSave = 64,
    imaCustom = 128
};
constexpr int imaStandard = imaCut | imaCopy | imaPaste | imaDelete | imaLoad | imaWebCam | imaSave;

class TKvImageEdit : public QFrame, public TCustomEdit {
public:
    explicit TKvImageEdit(QWidget *parent = nullptr);
    ~TKvImageEdit() override;

    QWidget *EditWidget() override { return this; }
    // The bytes of the picture file; null when there is no picture.
    QVariant EditValue() const override;
    QString Text() const override { return QString(); }

    QByteArray Donnees() const { return FDonnees; }
    // The picture shown (null when empty or unreadable).
    const QImage &Image() const { return FImage; }
    bool IsEmpty() const { return FImage.isNull(); }
    // The picture's format as its reader names it ("png", "jpeg", "ico"), '' when empty.
    QString Format() const { return FFormat; }
    bool IsIcon() const { return FFormat == QLatin1String("ico"); }

    // The user may change the picture: not read-only and its binding allows changes.
    bool CanModify() const { return !FReadOnlyEffectif; }
    // The clipboard holds a picture this editor can paste (never into an icon).
    bool CanPasteFromClipboard() const;
    // A camera is there to take a picture from.
    virtual bool CameraPresent() const;

    // The actions its picture menu offers (imaStandard by default).
    int MenuLayout() const { return FMenuLayout; }
    void SetMenuLayout(int v) { FMenuLayout = v; }
    // The custom item of the menu: caption, glyph and what it does.
    QString CustomMenuCaption() const { return FCustomCaption; }
    void SetCustomMenuCaption(const QString &v) { FCustomCaption = v; }
    QIcon CustomMenuGlyph() const { return FCustomGlyph; }
    void SetCustomMenuGlyph(const QIcon &v) { FCustomGlyph = v; }
    std::function<void(QObject *sender)> OnCustomClick;
    void CustomClick();

    // The menu shown on a right click (not owned; nullptr: none).
    void SetPopupMenu(QMenu *AMenu) { FMenu = AMenu; }
    QMenu *PopupMenu() const { return FMenu; }

    // A change made by a user action: the field takes the value once, at the end.
    void BeginUserAction();
    void EndUserAction();
    // Enters editing (the bound dataset into edit); false when the picture may not change.
    bool DoEditing();

    // The editor's operations. Loading a file that no reader knows raises; the picture stays.
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    void Clear();
    void LoadFromFile(const QString &AFichier);
    void SaveToFile(const QString &AFichier) const;
    // Asks a file name and saves the picture there.
    void SaveAs();
    // Takes a picture from the camera (a dialog with the camera's image).
    void TakeFromCamera();
    // Puts a picture read from bytes (raises when they are not a picture).
    void SetPicture(const QByteArray &ADonnees);

protected:
    void DoSetEditValue(const QVariant &AValue) override;
    void ApplyReadOnly(bool v) override;
    void paintEvent(QPaintEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    // Shows a modal dialog and answers its result; tests answer in its place.
    virtual int ExecuterDialogue(class QDialog &ADialogue);

private:
    void Charger(const QByteArray &ADonnees, bool ALeverSiIllisible);
    void Modifie();

    QByteArray FDonnees;
    QImage FImage;
    QString FFormat;
    bool FReadOnlyEffectif = false;
    int FMenuLayout = imaStandard;
    QString FCustomCaption;
    QIcon FCustomGlyph;
    QMenu *FMenu = nullptr;
    int FActionUtilisateur = 0;
    bool FModifieDansAction = false;
};
