#pragma once
// Tkv7PopupMenuImage: the context menu of a picture editor (cut, copy, paste, delete, load, take
// from the camera, save as, and the editor's custom item). Loading asks before replacing a
// picture and refuses files above 1 MiB, since screens keep their pictures in database fields.
// The items are made once; what shows and what is enabled is worked out again at every pop-up.

#include <QtWidgets/QMenu>

#include <cstdint>

class QFileDialog;
class TKvImageEdit;

class Tkv7PopupMenuImage : public QMenu {
public:
    // The largest picture file loaded (1 MiB).
    static constexpr int64_t TailleMaxImage = 1048576;

    explicit Tkv7PopupMenuImage(QWidget *AOwner = nullptr);
    ~Tkv7PopupMenuImage() override;

    // The editor served (not owned); the menu becomes its context menu.
    TKvImageEdit *Image() const { return FImage; }
    void SetImage(TKvImageEdit *AImage);

    // Builds the items when there are none, then sets their captions, visibility and state.
    void ActualiserMenu();
    // Runs the action of an item's tag on the editor.
    void ActionMenu(int ATag);
    // Asks before replacing a picture, lets the user choose a file and loads it (1 MiB at most).
    void ChargerImage();
    // Loads a chosen file into the editor, refusing one above 1 MiB (the picture stays).
    void ChargerFichier(const QString &AFichier);

    // Shows the menu at a screen point after refreshing it.
    void Popup(const QPoint &APoint);

protected:
    // Shows the picture open dialog; tests answer in its place.
    virtual int ExecuterDialogue(QFileDialog &ADialogue);

private:
    void Clic(QAction *AItem);

    TKvImageEdit *FImage = nullptr;
    QFileDialog *FOpenPictureDialog;
};
