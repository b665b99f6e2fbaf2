#pragma once
// The customer display: a frameless window that plays the playlist full screen, on the
// workstation's second screen when it has one. It opens by itself when a dossier is opened on a
// workstation with a second screen and a playlist, and from the playlist page; Escape closes it.

#include <QtWidgets/QWidget>
#include <memory>

class IMinuteriePub;
class TLayoutControl;
class TLayoutItem;
class TMediaplayer;

class TFoKvEcranPub : public QWidget {
public:
    // The display, owned by AParent (closed with it), with the slideshow's timer (a QTimer when
    // none is given). It shows nothing until Demarrer.
    explicit TFoKvEcranPub(QWidget *AParent, std::unique_ptr<IMinuteriePub> ATimer = {});
    ~TFoKvEcranPub() override;

    // Brings the open display forward, or opens one when the playlist holds items (else says
    // that it is empty); answers the display, nullptr when none was opened.
    static TFoKvEcranPub *Afficher(QWidget *AParent);
    // At the opening of a dossier: opens the display only on a workstation with a second screen
    // and a playlist that holds items, and only when none is open.
    static TFoKvEcranPub *AfficherAuDossier(QWidget *AParent);
    static TFoKvEcranPub *Courant();

    // Loads the playlist and, once libVLC is ready (or failed), starts the show; false when the
    // playlist is empty.
    bool Demarrer();
    TMediaplayer *Player() const { return FPlayer; }
    TLayoutItem *itmMedia() const { return FitmMedia; }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    TLayoutControl *FLayout;
    TLayoutItem *FitmMedia;
    std::unique_ptr<IMinuteriePub> FTimer;
    TMediaplayer *FPlayer = nullptr;
};
