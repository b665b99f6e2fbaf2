/*
 * Edits the advertising playlist: the editors and a preview on the left, the ordered list on the
 * right. There is no separate save step for the user: a change in an editor goes to
 * EnregistrerElement, which updates the playlist held by TMediaplayer and writes it out. An
 * element is known by its upper-cased file name without extension, and that name links a list row,
 * its stored section and FFocusedSection. Whenever code rather than the user fills the editors or
 * the list, it holds a TDataChgGuard, and the change handlers do nothing while flgDataChg()
 * answers true. Drags go from the list widget to the page, which reorders the playlist and refills
 * the list from it.
 */
#include "settings/FicheAffichePub.h"

#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/KvDeferredClick.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/editors/ImageEdit.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "settings/EcranPub.h"
#include "settings/MediaPlayer.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QDragMoveEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTimeEdit>
#include <algorithm>

namespace {

// A private format, so that files or text dragged from elsewhere are refused. The list also
// compares the drag's source with itself, since another instance of the page would offer the same
// format.
const QString TypeGlisserPub = QStringLiteral("application/x-velmor-medias-publicitaires");

} // namespace

// ---------------------------------------------------------------------------------------------
// The list

TListeEcranPub::TListeEcranPub(TFrKvFicheAffichePub *APage, QWidget *AParent)
    : QListWidget(AParent), FPage(APage) {
    setObjectName(QStringLiteral("ListeEcranPub"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
}

// Replaces Qt's own startDrag, which would remove the dragged rows after a move; here the rows
// change only through the page's playlist.
void TListeEcranPub::startDrag(Qt::DropActions) {
    if (!FPage->ListeEcranPubStartDrag())
        return;
    auto *drag = new QDrag(this);
    auto *donnees = new QMimeData;
    donnees->setData(TypeGlisserPub, FPage->DragObject()->Items().join(QLatin1Char('\n')).toUtf8());
    drag->setMimeData(donnees);
    if (const QPixmap image = FPage->DragObject()->DragImage(); !image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(TTextDragObject::DragHotSpot);
    }
    // exec returns once the drag has ended, dropped or cancelled. The call after it clears the
    // page's drag object in the cancelled case too; after a completed drop it is already empty.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    FPage->AbandonnerGlisser();
}

void TListeEcranPub::dragEnterEvent(QDragEnterEvent *e) {
    if (e->source() == this && e->mimeData()->hasFormat(TypeGlisserPub))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TListeEcranPub::dragMoveEvent(QDragMoveEvent *e) {
    // The page accepts only a point over a row, so the blank area below the last row is no target.
    if (e->source() == this && FPage->ListeEcranPubDragOver(e->position().toPoint()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TListeEcranPub::dropEvent(QDropEvent *e) {
    if (e->source() != this) {
        e->ignore();
        return;
    }
    // QListWidget::dropEvent is deliberately not called: it would move rows by itself, and the
    // list would no longer match the playlist. The names also come from the page's drag object,
    // not from the mime data.
    const QPoint pos = e->position().toPoint();
    e->setDropAction(Qt::MoveAction);
    e->accept();
    TraiterAction([this, pos] { FPage->ListeEcranPubDragDrop(pos); });
}

// ---------------------------------------------------------------------------------------------
// The page

int TFrKvFicheAffichePub::TypeParExtension(const QString &AFichier) {
    // The order of these lists is that of the entries of the type box (image, video, audio), so
    // the index found serves directly as the box's item index. Changing one order means changing
    // the other, and the cases of Apercu with it.
    static const QStringList types[] = {
        {QStringLiteral("jpeg"), QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("webp"),
         QStringLiteral("svg"), QStringLiteral("jif")},
        {QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("avi"), QStringLiteral("webm")},
        {QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("m4a"), QStringLiteral("aac"),
         QStringLiteral("flac"), QStringLiteral("ogg")}};
    // Only the part after the last dot counts, in either case: "promo.v2.MKV" gives "MKV", found
    // in the second list, so 1, the video entry.
    const QString ext = QFileInfo(AFichier).suffix();
    for (int i = 0; i < 3; ++i)
        if (types[i].contains(ext, Qt::CaseInsensitive))
            return i;
    return TypeAucun;
}

TFrKvFicheAffichePub::TFrKvFicheAffichePub(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheAffichePubInfoParams>()) {
    // Builds the controls only. The preview image and the video frame are made in CreateFrame, and
    // the list stays empty until Actualiser.
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    root->SetDirection(ldHorizontal);

    TLayoutGroup *gauche = root->AddGroup(QStringLiteral("grpFichier"));
    gauche->SetShowCaption(false);
    gauche->SetShowBorder(false);
    gauche->SetAlignHorz(ahClient);
    gauche->SetAlignVert(avClient);

    FPathFile = new TKvButtonEdit;
    FPathFile->setObjectName(QStringLiteral("PathFile"));
    FPathFile->AddButton(QStringLiteral("..."), FPathFile->style()->standardIcon(QStyle::SP_DirOpenIcon));
    FPathFile->setToolTip(QStringLiteral("Fichier Image, video pour la représentation"));
    FPathFile->SetTextHint(QStringLiteral("Choisir un fichier image ou audio ou video"));
    FPathFile->OnButtonClick = [this](QObject *, int) {
        TraiterAction([this] { PathFilePropertiesButtonClick(); });
    };
    FPathFile->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { PathFilePropertiesChange(); });
    };
    gauche->AddItem(QStringLiteral("itmPathFile"), FPathFile, QStringLiteral("Fichier"));

    FTypefichier = new TKvComboBox;
    FTypefichier->setObjectName(QStringLiteral("Typefichier"));
    FTypefichier->AddItem(QStringLiteral("Image"));
    FTypefichier->AddItem(QStringLiteral("Vidéo"));
    FTypefichier->AddItem(QStringLiteral("Audio"));
    // Set before the handler is attached, so that this first state is not taken for an edit.
    FTypefichier->SetItemIndex(-1);
    FTypefichier->setToolTip(QStringLiteral("Type de media image audio ou viedeo"));
    FTypefichier->SetTextHint(QStringLiteral("Inconnu"));
    FTypefichier->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { TypefichierPropertiesChange(); });
    };
    gauche->AddItem(QStringLiteral("itmTypefichier"), FTypefichier, QStringLiteral("Type fichier"));

    FTimeImage = new QTimeEdit;
    FTimeImage->setObjectName(QStringLiteral("TimeImage"));
    FTimeImage->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    FTimeImage->setToolTip(QStringLiteral("Temps d'affichage de l'image"));
    connect(FTimeImage, &QTimeEdit::timeChanged, this,
            [this] { TraiterAction([this] { TimeImagePropertiesChange(); }); });
    gauche->AddItem(QStringLiteral("itmTimeImage"), FTimeImage, QStringLiteral("Temps image"));

    TLayoutGroup *boutons = gauche->AddLigne(QStringLiteral("grpBoutons"));
    FBtAjouter = new QPushButton(QStringLiteral("Ajouter"));
    FBtAjouter->setObjectName(QStringLiteral("BtAjouter"));
    FBtAjouter->setToolTip(QStringLiteral("Ajouter un nouveau fichier"));
    connect(FBtAjouter, &QPushButton::clicked, this, [this] { TraiterAction([this] { BtAjouterClick(); }); });
    boutons->AddItem(QStringLiteral("itmBtAjouter"), FBtAjouter)->SetShowCaption(false);
    FbtSupprimer = new QPushButton(QStringLiteral("Supprimer"));
    FbtSupprimer->setObjectName(QStringLiteral("btSupprimer"));
    FbtSupprimer->setToolTip(QStringLiteral("Supprimer le fichier sélectionné"));
    connect(FbtSupprimer, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btSupprimerClick(); }); });
    boutons->AddItem(QStringLiteral("itmbtSupprimer"), FbtSupprimer)->SetShowCaption(false);
    FBtEcranClient = new QPushButton(QStringLiteral("Afficher l'écran client"));
    FBtEcranClient->setObjectName(QStringLiteral("BtEcranClient"));
    FBtEcranClient->setToolTip(
        QStringLiteral("Montrer la liste de lecture en plein écran (Échap pour fermer)"));
    connect(FBtEcranClient, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { BtEcranClientClick(); }); });
    boutons->AddItem(QStringLiteral("itmBtEcranClient"), FBtEcranClient)->SetShowCaption(false);

    TLayoutGroup *apercu =
        gauche->AddGroup(QStringLiteral("grpApercu"), QStringLiteral("Apperçu du fichier"));
    apercu->SetAlignHorz(ahClient);
    apercu->SetAlignVert(avClient);
    FitmMedia = apercu->AddItem(QStringLiteral("itmMedia"));
    FitmMedia->SetShowCaption(false);
    FitmMedia->SetAlignHorz(ahClient);
    FitmMedia->SetAlignVert(avClient);

    TLayoutSplitterItem *separateur = root->AddSplitter(QStringLiteral("Splitter"));
    separateur->SetResizesNext(true);
    FListe = new TListeEcranPub(this, nullptr);
    FListe->setMinimumWidth(180);
    // Follows the current row rather than the mouse, so moving with the keyboard loads an element
    // too. Refilling the list also changes the current row, hence the test of flgDataChg().
    connect(FListe, &QListWidget::currentItemChanged, this, [this] {
        if (!flgDataChg())
            TraiterAction([this] { ListeEcranPubClick(); });
    });
    TLayoutItem *itmListe = root->AddItem(QStringLiteral("itmListeEcranPub"), FListe);
    itmListe->SetShowCaption(false);
    itmListe->SetAlignVert(avClient);
    itmListe->SetSize(240);
}

TFrKvFicheAffichePub::~TFrKvFicheAffichePub() {
    // Playback stops before the frame it draws into is deleted.
    JournaliserEchec(QStringLiteral("Fermeture de la page de l'écran publicitaire"),
                     [] { TMediaplayer::PlayerStop(); });
    delete FFrame;
    delete FImage;
}

void TFrKvFicheAffichePub::CreateFrame() {
    // Called before any preview can be asked for; Apercu copes with a libVLC that is not ready
    // yet.
    TMediaplayer::InitVlcMediaPlayer();
    TFrBaseFiche::CreateFrame();
    FImage = TMediaplayer::CreerImage(this, QStringLiteral("Image"));
    FFrame = TMediaplayer::CreerCadreVideo(this, QStringLiteral("Frame"));
    Actualiser();
}

void TFrKvFicheAffichePub::Actualiser(const TGUID &) {
    {
        // RemplirListe takes its own guard inside this one; the guards count, so the handlers stay
        // muted until the outer one ends.
        const TDataChgGuard g(CompteurDataChg());
        ChargerListe();
    }
    SetModifiedByUser(false);
}

QString TFrKvFicheAffichePub::GetTitleNode() {
    return QStringLiteral("Écran d'affichage publicitaire");
}

bool TFrKvFicheAffichePub::SauverFiche() {
    EnregistrerElement();
    return true;
}

// Reads the playlist again through TMediaplayer before showing it. After a change made in memory,
// RemplirListe alone is enough.
void TFrKvFicheAffichePub::ChargerListe() {
    TMediaplayer::LoadMdediaPub();
    RemplirListe();
}

// Rows are added in playlist order, so a row number is also an index in Medias(). Clearing loses
// the selection and destroys the items: callers must choose a row again and keep no item pointer
// across this call.
void TFrKvFicheAffichePub::RemplirListe() {
    const TDataChgGuard g(CompteurDataChg());
    FListe->clear();
    for (const TMediaRec &m : std::as_const(TMediaplayer::Medias()))
        FListe->addItem(m.name);
}

void TFrKvFicheAffichePub::SetTempsImage(TDateTime ATemps) {
    // Only hours, minutes and seconds go into the editor; TempsImage builds its value from the
    // same three, so any fraction of a second is lost.
    const DateTime::Parts p = DateTime::Decode(ATemps);
    FTimeImage->setTime(QTime(p.hour, p.minute, p.second));
}

TDateTime TFrKvFicheAffichePub::TempsImage() const {
    const QTime t = FTimeImage->time();
    return DateTime::EncodeTime(t.hour(), t.minute(), t.second());
}

void TFrKvFicheAffichePub::LireElement(const QString &ASection) {
    const TMediaRec lecture = TMediaplayer::LireSection(ASection);
    const TDataChgGuard g(CompteurDataChg());
    FPathFile->setText(lecture.path);
    SetTempsImage(lecture.imtime);
    // A stored type that matches no entry, or an empty one, leaves the box without a selection.
    int index = -1;
    for (int i = 0; i < FTypefichier->ItemCount(); ++i)
        if (FTypefichier->ItemText(i).compare(lecture.typeMedia, Qt::CaseInsensitive) == 0)
            index = i;
    FTypefichier->SetItemIndex(index);
}

void TFrKvFicheAffichePub::ListeEcranPubClick() {
    QListWidgetItem *item = FListe->currentItem();
    if (!item || flgDataChg())
        return;
    const QString nom = item->text();
    // The editors still hold the previous element at this point, so its pending edits are saved
    // before LireElement overwrites them.
    if (!FFocusedSection.isEmpty() && FFocusedSection != nom && ModifiedByUser())
        EnregistrerElement();
    LireElement(nom);
    FFocusedSection = nom;
    Apercu();
}

void TFrKvFicheAffichePub::Apercu() {
    switch (FTypefichier->ItemIndex()) {
    case TypeImage:
        // The player is stopped before the image takes the place of the video frame.
        TMediaplayer::PlayerStop();
        FImage->LoadFromFile(FPathFile->text());
        TMediaplayer::MontrerDans(FitmMedia, FImage, this);
        break;
    case TypeVideo:
    case TypeAudio: {
        TMediaplayer::PlayerStop();
        const bool dejaMontre = FitmMedia->Control() == FFrame;
        TMediaplayer::MontrerDans(FitmMedia, FFrame, this);
        if (!dejaMontre)
            QCoreApplication::processEvents(); // the frame's window exists before it is drawn into
        // Chosen while libVLC still loads: played once it is ready, if still the one shown.
        TMediaplayer::QuandVlcPret(this, [this, fichier = FPathFile->text()] {
            if (FPathFile->text() == fichier && FitmMedia->Control() == FFrame)
                TMediaplayer::PlayerPlay(FFrame, fichier);
        });
        break;
    }
    default:
        break;
    }
}

void TFrKvFicheAffichePub::PathFilePropertiesButtonClick() {
    QStringList fichiers;
    if (!Prompts::ChoisirFichiersOuvrir(QStringLiteral("Choisir les fichiers medias"),
                                        QStringLiteral("Tous fichiers (*)"), fichiers))
        return;
    // Saves what the editors hold before the chosen files replace it. Each file then passes
    // through the same editors, and the last one stays shown.
    EnregistrerElement();
    for (const QString &f : std::as_const(fichiers))
        AjouterFichier(f);
}

void TFrKvFicheAffichePub::AjouterFichier(const QString &AFichier) {
    {
        // Without the guard, setting the path would already save the new file with the previous
        // element's type and duration. The single save comes after the block, once all three
        // values are in place.
        const TDataChgGuard g(CompteurDataChg());
        FPathFile->setText(AFichier);
        const int type = TypeParExtension(AFichier);
        // A file whose type has no entry in the box is still added, with an empty type.
        FTypefichier->SetItemIndex(type < FTypefichier->ItemCount() ? type : -1);
        FTimeImage->setTime(QTime(0, 0, 10));
    }
    EnregistrerElement();
}

void TFrKvFicheAffichePub::EnregistrerElement() {
    const QString chemin = FPathFile->text();
    // A path that is empty or names no existing file saves nothing, so a half-typed path never
    // enters the playlist.
    if (chemin.isEmpty() || !QFileInfo(chemin).isFile())
        return;
    TMediaRec m;
    m.path = chemin;
    // completeBaseName removes only the last extension: "ete.promo.png" becomes "ETE.PROMO".
    m.name = QFileInfo(chemin).completeBaseName().toUpper();
    m.typeMedia = FTypefichier->ItemIndex() < 0 ? QString() : FTypefichier->currentText();
    m.imtime = TempsImage();
    TMediaplayer::AddMediarec(m);
    bool present = false;
    for (int i = 0; i < FListe->count() && !present; ++i)
        present = FListe->item(i)->text().compare(m.name, Qt::CaseInsensitive) == 0;
    if (!present) {
        // The guard keeps the new selection from reloading the element just saved; FFocusedSection
        // is therefore set by hand.
        const TDataChgGuard g(CompteurDataChg());
        FListe->addItem(m.name);
        FListe->setCurrentRow(FListe->count() - 1, QItemSelectionModel::ClearAndSelect);
        FFocusedSection = m.name;
    }
    EcrireMediaPub();
}

void TFrKvFicheAffichePub::EcrireMediaPub() {
    // The modified mark is cleared only after the save, so it survives if the save throws.
    TMediaplayer::SaveMdediaPub();
    SetModifiedByUser(false);
}

void TFrKvFicheAffichePub::PathFilePropertiesChange() {
    if (!flgDataChg())
        EnregistrerElement();
}

void TFrKvFicheAffichePub::TypefichierPropertiesChange() {
    if (!flgDataChg())
        EnregistrerElement();
}

void TFrKvFicheAffichePub::TimeImagePropertiesChange() {
    if (flgDataChg())
        return;
    // Marked before saving: when EnregistrerElement returns early because the path is no file, the
    // edit stays marked as pending.
    SetModifiedByUser(true);
    EnregistrerElement();
}

void TFrKvFicheAffichePub::btSupprimerClick() {
    const int ligne = FListe->currentRow();
    if (ligne < 0)
        return;
    const QString nom = FListe->item(ligne)->text();
    if (Prompts::Ask(TPromptKind::Warning,
                     QStringLiteral("Voulez-vous retirer l'élément ") + nom + QStringLiteral(" de la liste?"),
                     pbYesNo) != TPromptResult::Yes)
        return;
    TMediaplayer::DeleteMediarec(nom);
    EcrireMediaPub();
    RemplirListe();
    const TDataChgGuard g(CompteurDataChg());
    if (FListe->count() > 0) {
        // The row that moved up into the gap is chosen, or the new last one: with three rows,
        // removing row 0 selects row 0, and removing row 2 selects min(2, 1) = 1.
        const int choisi = std::min(ligne, FListe->count() - 1);
        FListe->setCurrentRow(choisi, QItemSelectionModel::ClearAndSelect);
        // The editors follow the selection, so that an edit never brings back the removed item.
        LireElement(FListe->item(choisi)->text());
        FFocusedSection = FListe->item(choisi)->text();
    } else {
        FPathFile->setText(QString());
        FTypefichier->SetItemIndex(-1);
        FTimeImage->setTime(QTime(0, 0, 0));
        FFocusedSection.clear();
    }
}

void TFrKvFicheAffichePub::BtEcranClientClick() {
    // The display is owned by the top-level window rather than by this page, so leaving the page
    // does not close it.
    TFoKvEcranPub::Afficher(window());
}

bool TFrKvFicheAffichePub::ListeEcranPubStartDrag() {
    QList<int> lignes;
    for (const QListWidgetItem *item : FListe->selectedItems())
        lignes << FListe->row(item);
    if (lignes.isEmpty())
        return false;
    // selectedItems() promises no row order; sorting gives the drag object the names as they stand
    // in the list.
    std::sort(lignes.begin(), lignes.end());
    FDrag = std::make_unique<TTextDragObject>();
    for (int l : std::as_const(lignes))
        FDrag->AddItem(FListe->item(l)->text(), l);
    return true;
}

bool TFrKvFicheAffichePub::ListeEcranPubDragOver(const QPoint &APos) const {
    // FDrag is set only between the start and the end of a drag begun on this page.
    return FDrag && FListe->itemAt(APos) != nullptr;
}

void TFrKvFicheAffichePub::ListeEcranPubDragDrop(const QPoint &APos) {
    QListWidgetItem *cible = FListe->itemAt(APos);
    if (!FDrag || !cible)
        return;
    // The row is taken now because cible dies at the first move: DeplacerElement refills the list.
    const int vers = FListe->row(cible);
    {
        const TDataChgGuard g(CompteurDataChg());
        const QStringList noms = FDrag->Items();
        for (qsizetype i = noms.size() - 1; i >= 0; --i) {
            // Each move shifts positions, so every name is looked up again instead of using the
            // rows recorded at the start of the drag.
            const QList<TMediaRec> &medias = TMediaplayer::Medias();
            for (int de = 0; de < medias.size(); ++de)
                if (medias[de].name.compare(noms[i], Qt::CaseInsensitive) == 0) {
                    DeplacerElement(de, vers);
                    break;
                }
        }
    }
    // One write for the whole drop, after the last move.
    FDrag.reset();
    EcrireMediaPub();
}

void TFrKvFicheAffichePub::AbandonnerGlisser() {
    FDrag.reset();
}

void TFrKvFicheAffichePub::DeplacerElement(int AFrom, int ATo) {
    QList<TMediaRec> &medias = TMediaplayer::Medias();
    if (AFrom == ATo || AFrom < 0 || AFrom >= medias.size())
        return;
    const TMediaRec m = medias.takeAt(AFrom);
    // ATo is the position after the removal: in A B C D, moving 0 to 3 takes out A, leaves three
    // elements and inserts at 3, giving B C D A. The upper bound is the shortened size, which
    // means appending.
    const int vers = std::clamp(ATo, 0, int(medias.size()));
    medias.insert(vers, m);
    // Positions in the playlist have changed, so the audio index is worked out again before
    // anything else uses it.
    TMediaplayer::RecalculerAudioIdx();
    RemplirListe();
    const TDataChgGuard g(CompteurDataChg());
    FListe->setCurrentRow(vers, QItemSelectionModel::ClearAndSelect);
}

namespace {
// Makes the page available under TSD_AFFICHEPUB.
const TInscription gInscriptionAffichePub([] {
    InscrirePage(PageClasseOf<TFrKvFicheAffichePub>(), TSD_AFFICHEPUB);
});
} // namespace
