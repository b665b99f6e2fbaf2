/*
 * Builds a black frameless window and runs the playlist in it through a TMediaplayer. Both opening
 * routes create the window, call Demarrer, and register and show it only when that answers true,
 * so an empty playlist leaves no window behind. The open display is remembered in a QPointer
 * shared by the static methods. The player itself is made later, in the callback that waits for
 * libVLC.
 */
#include "settings/EcranPub.h"

#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "settings/MediaPlayer.h"
#include "shell/actions/ServicesCommandes.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

namespace {

// Closing the display deletes it (WA_DeleteOnClose); the QPointer then turns null by itself, so
// the next opening makes a new window instead of reaching a dead one.
QPointer<TFoKvEcranPub> &EcranPubOuvert() {
    static QPointer<TFoKvEcranPub> ouvert;
    return ouvert;
}

// The screen the customers look at: the first that is not the primary one, else the primary.
QScreen *EcranClient() {
    QScreen *principal = QGuiApplication::primaryScreen();
    for (QScreen *s : QGuiApplication::screens())
        if (s != principal)
            return s;
    return principal;
}

// The window is placed on the chosen screen first, because full screen fills the screen the window
// already lies on.
void MontrerPleinEcran(TFoKvEcranPub *AEcran) {
    if (QScreen *s = EcranClient())
        AEcran->setGeometry(s->geometry());
    AEcran->showFullScreen();
    AEcran->raise();
}

} // namespace

TFoKvEcranPub::TFoKvEcranPub(QWidget *AParent, std::unique_ptr<IMinuteriePub> ATimer)
    : QWidget(AParent, Qt::Window | Qt::FramelessWindowHint), FTimer(std::move(ATimer)) {
    setObjectName(QStringLiteral("FoKvEcranPub"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Écran client"));
    setAutoFillBackground(true);
    QPalette noir = palette();
    noir.setColor(QPalette::Window, Qt::black);
    setPalette(noir);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    FLayout = new TLayoutControl(this);
    box->addWidget(FLayout);
    FLayout->Root()->SetShowCaption(false);
    FLayout->Root()->SetShowBorder(false);
    FitmMedia = FLayout->Root()->AddItem(QStringLiteral("itmMedia"));
    FitmMedia->SetShowCaption(false);
    FitmMedia->SetAlignHorz(ahClient);
    FitmMedia->SetAlignVert(avClient);
}

TFoKvEcranPub::~TFoKvEcranPub() {
    // Deleted here by hand, while FitmMedia, which the player was given, still exists; the child
    // widgets go only afterwards, in the QWidget destructor.
    delete FPlayer;
}

// True means only that the list holds items: Player() may still be null until the callback has
// run.
bool TFoKvEcranPub::Demarrer() {
    if (!TMediaplayer::CheckMediasPresent())
        return false;
    // The end of a media is followed from the player's creation on, so it waits for libVLC.
    TMediaplayer::QuandVlcPret(this, [this] {
        // A second call to Demarrer must not make a second player: FTimer has already been handed
        // to the first.
        if (FPlayer)
            return;
        FPlayer = new TMediaplayer(this, FitmMedia, std::move(FTimer));
        TraiterAction([this] { FPlayer->WMAffichePub(); });
    });
    return true;
}

TFoKvEcranPub *TFoKvEcranPub::Courant() {
    return EcranPubOuvert();
}

TFoKvEcranPub *TFoKvEcranPub::Afficher(QWidget *AParent) {
    if (TFoKvEcranPub *e = EcranPubOuvert()) {
        MontrerPleinEcran(e);
        return e;
    }
    auto *e = new TFoKvEcranPub(AParent);
    if (!e->Demarrer()) {
        delete e;
        Prompts::ShowInformation(QStringLiteral("La liste de lecture de l'écran client est vide."));
        return nullptr;
    }
    EcranPubOuvert() = e;
    MontrerPleinEcran(e);
    return e;
}

TFoKvEcranPub *TFoKvEcranPub::AfficherAuDossier(QWidget *AParent) {
    if (EcranPubOuvert() || QGuiApplication::screens().size() < 2)
        return nullptr;
    auto *e = new TFoKvEcranPub(AParent);
    if (!e->Demarrer()) {
        delete e;
        return nullptr;
    }
    EcranPubOuvert() = e;
    MontrerPleinEcran(e);
    return e;
}

void TFoKvEcranPub::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

namespace {
const TInscription gInscriptionEcranPub([] {
    ServicesCommandes().OuvrirEcranClientAuDossier = [](QWidget *AOwner) {
        TFoKvEcranPub::AfficherAuDossier(AOwner);
    };
});
} // namespace
