#pragma once
// What the customer display's tests share: the playlist kept in a temporary configuration folder
// and the scripted media player, both put back as they were at the end.

#include "data/KvSession.h"
#include "settings/MediaPlayer.h"
#include "tests/support/LecteurMediaFactice.h"

#include <QtCore/QTemporaryDir>

class TEcranPubEssai {
public:
    TEcranPubEssai() : FConfigAvant(InfoUserDossier()->Configpath()) {
        InfoUserDossier()->SetConfigpath(Dossier.path());
        TMediaplayer::SetFabriqueLecteur([this] {
            auto l = std::make_unique<TLecteurMediaFactice>();
            Lecteur = l.get();
            return l;
        });
    }
    ~TEcranPubEssai() {
        TMediaplayer::FreeVlcMediaPlayer();
        TMediaplayer::SetFabriqueLecteur({});
        TMediaplayer::Medias().clear();
        TMediaplayer::AudioIdx().clear();
        TMediaplayer::AudioEnLecture = false;
        InfoUserDossier()->SetConfigpath(FConfigAvant);
    }
    TEcranPubEssai(const TEcranPubEssai &) = delete;
    TEcranPubEssai &operator=(const TEcranPubEssai &) = delete;

    QString Fichier(const QString &ANom) const { return FichierMediaEssai(Dossier.path(), ANom); }
    static QString Ini() { return TexteFichierEssai(TMediaplayer::MediaPath()); }

    QTemporaryDir Dossier;
    TLecteurMediaFactice *Lecteur = nullptr; // the player made at the last load

private:
    QString FConfigAvant;
};
