/*
 * Keeps one action per entry of Tags and ties it to the attached editor in stages: ActualiserMenu
 * reads the editor's state into the items, Clic turns a triggered item back into its tag, and
 * ActionMenu calls the editor. SetImage links the two sides, so FImage decides both what shows and
 * what runs. Loading goes through ChargerImage, which settles the questions to the user, then
 * ChargerFichier, which checks the size. Exceptions thrown on the way from a clicked item end in
 * Clic, which hands them to ErrorSink.
 */
#include "kit/Kv7PopupMenuImages.h"

#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/FileErrors.h"
#include "platform/editors/ImageEdit.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QFile>
#include <QtGui/QImageReader>
#include <QtWidgets/QFileDialog>

namespace {

// The items in menu order: the editor's action number (-1 for a separator).
constexpr int Tags[] = {0, 1, 2, 3, -1, 4, 5, 6, -1, 8};

// The patterns come from the formats Qt can read at run time: with png and jpg alone the filter
// would be "Tous les fichiers image (*.png *.jpg)".
QString FiltreImages() {
    QStringList motifs;
    for (const QByteArray &f : QImageReader::supportedImageFormats())
        motifs << QStringLiteral("*.") + QString::fromLatin1(f);
    return QStringLiteral("Tous les fichiers image (%1)").arg(motifs.join(QLatin1Char(' ')));
}

// Brackets an action of the menu as one user action of the editor.
class TActionUtilisateur {
public:
    explicit TActionUtilisateur(TKvImageEdit *AImage) : FImage(AImage) { FImage->BeginUserAction(); }
    // Ending the action in the destructor keeps Begin and End paired even when the editor's call
    // throws.
    ~TActionUtilisateur() { FImage->EndUserAction(); }
    TActionUtilisateur(const TActionUtilisateur &) = delete;
    TActionUtilisateur &operator=(const TActionUtilisateur &) = delete;

private:
    TKvImageEdit *FImage;
};

} // namespace

Tkv7PopupMenuImage::Tkv7PopupMenuImage(QWidget *AOwner) : QMenu(AOwner) {
    setObjectName(QStringLiteral("kv7PopupMenuImage"));
    FOpenPictureDialog = new QFileDialog(AOwner);
    FOpenPictureDialog->setOption(QFileDialog::DontUseNativeDialog);
    FOpenPictureDialog->setAcceptMode(QFileDialog::AcceptOpen);
    FOpenPictureDialog->setFileMode(QFileDialog::ExistingFile);
    FOpenPictureDialog->setNameFilters({FiltreImages(), QStringLiteral("Tous (*.*)")});
    // Whatever shows the menu, its items are brought up to date first.
    connect(this, &QMenu::aboutToShow, this, [this] { ActualiserMenu(); });
}

Tkv7PopupMenuImage::~Tkv7PopupMenuImage() {
    // The dialog's parent is AOwner, not this menu, so without this delete it would live on until
    // AOwner goes.
    delete FOpenPictureDialog;
}

void Tkv7PopupMenuImage::SetImage(TKvImageEdit *AImage) {
    // The former editor is released only while it still points at this menu; one that was given
    // another menu since then keeps it.
    if (FImage && FImage->PopupMenu() == this)
        FImage->SetPopupMenu(nullptr);
    FImage = AImage;
    if (FImage)
        FImage->SetPopupMenu(this);
}

void Tkv7PopupMenuImage::Popup(const QPoint &APoint) {
    // popup() emits aboutToShow, which runs ActualiserMenu, so no refresh is needed here.
    popup(APoint);
}

void Tkv7PopupMenuImage::ActualiserMenu() {
    // The code below finds items by position, not by tag. Separators take a place too, so tag 4 is
    // items[5] and tag 8 is items[9]; a change in Tags must be carried into the arrays and indexes
    // that follow.
    if (actions().isEmpty()) {
        for (const int tag : Tags) {
            if (tag < 0) {
                addSeparator();
                continue;
            }
            QAction *a = addAction(QString());
            a->setData(tag);
            connect(a, &QAction::triggered, this, [this, a] { Clic(a); });
        }
    }
    const QList<QAction *> items = actions();
    static const char *const Libelles[] = {"&Couper",
                                           "&Copier",
                                           "Co&ller",
                                           "&Supprimer",
                                           nullptr,
                                           "&Charger...",
                                           "Image de la caméra...",
                                           "&Enregistrer sous..."};
    for (int i = 0; i < 8; ++i)
        if (Libelles[i])
            items[i]->setText(QString::fromUtf8(Libelles[i]));
    // Without an editor the method must stop here, since the rest reads FImage. Every item hidden
    // now has its visibility set again below once an editor is attached.
    if (!FImage) {
        for (QAction *a : items)
            a->setVisible(false);
        return;
    }
    const int layout = FImage->MenuLayout();
    const int visibles[] = {imaCut, imaCopy, imaPaste, imaDelete, 0, imaLoad, imaWebCam, imaSave};
    for (int i = 0; i < 8; ++i)
        if (visibles[i])
            items[i]->setVisible(layout & visibles[i]);
    // This separator shows when load or camera does; the one at position 8 follows the custom item
    // alone.
    items[4]->setVisible(items[5]->isVisible() || items[6]->isVisible());
    items[9]->setVisible(layout & imaCustom);
    items[8]->setVisible(items[9]->isVisible());
    items[9]->setText(FImage->CustomMenuCaption());
    items[9]->setIcon(FImage->CustomMenuGlyph());

    const bool m = FImage->CanModify();
    const bool p = !FImage->IsEmpty();
    const bool ic = FImage->IsIcon();
    const bool c = FImage->CanPasteFromClipboard();
    const bool k = m && FImage->CameraPresent();
    // Cutting both copies and changes the picture, so it needs a modifiable editor and a picture.
    // An icon can be deleted or saved, but neither cut nor copied.
    items[0]->setEnabled(m && p && !ic);
    items[1]->setEnabled(p && !ic);
    items[2]->setEnabled(m && c);
    items[3]->setEnabled(m && p);
    items[5]->setEnabled(m);
    items[6]->setEnabled(k);
    items[7]->setEnabled(p);
    items[9]->setEnabled(true);
}

void Tkv7PopupMenuImage::Clic(QAction *AItem) {
    // This runs inside Qt's signal delivery, which exceptions must not cross.
    try {
        ActionMenu(AItem->data().toInt());
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

void Tkv7PopupMenuImage::ActionMenu(int ATag) {
    if (!FImage)
        return;
    TActionUtilisateur action(FImage);
    switch (ATag) {
    case 0:
        FImage->CutToClipboard();
        break;
    case 1:
        FImage->CopyToClipboard();
        break;
    case 2:
        FImage->PasteFromClipboard();
        break;
    case 3:
        // The picture is cleared only if the editor agrees to enter editing.
        if (FImage->DoEditing())
            FImage->Clear();
        break;
    case 4:
        ChargerImage();
        break;
    case 5:
        FImage->TakeFromCamera();
        break;
    case 6:
        FImage->SaveAs();
        break;
    case 8:
        FImage->CustomClick();
        break;
    default:
        break;
    }
}

int Tkv7PopupMenuImage::ExecuterDialogue(QFileDialog &ADialogue) {
    return ADialogue.exec();
}

void Tkv7PopupMenuImage::ChargerImage() {
    // Confirmation, choice of file and editing come in this order, so a user who gives up at
    // either question leaves before DoEditing is called.
    if (!FImage->IsEmpty() &&
        Prompts::Confirm(QStringLiteral("Voulez-vous Changer l'image?"), pbYesNo) != TPromptResult::Yes)
        return;
    if (ExecuterDialogue(*FOpenPictureDialog) != QDialog::Accepted ||
        FOpenPictureDialog->selectedFiles().isEmpty())
        return;
    if (!FImage->DoEditing())
        return;
    ChargerFichier(FOpenPictureDialog->selectedFiles().constFirst());
}

void Tkv7PopupMenuImage::ChargerFichier(const QString &AFichier) {
    qint64 taille;
    {
        // The inner block closes the file before LoadFromFile is given the same name.
        QFile f(AFichier);
        if (!f.open(QIODevice::ReadOnly))
            throw EFOpenError(
                QStringLiteral("Impossible d'ouvrir le fichier « %1 » : %2").arg(AFichier, f.errorString()));
        taille = f.size();
    }
    // A file of exactly 1048576 bytes passes; one byte more is refused.
    if (taille > TailleMaxImage)
        throw Exception(QStringLiteral("La taille de l'image est supérieure à 1 mega octet"));
    FImage->LoadFromFile(AFichier);
}
