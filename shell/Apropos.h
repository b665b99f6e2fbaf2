#pragma once
// The about window: the program's banner with the connected user and the open dossier.

#include "framework/FoBase.h"

class QLabel;
class Tkv7ImageKvor;

class TFoApropos : public TFoBase {
public:
    explicit TFoApropos(QWidget *aOwner = nullptr);
    Tkv7ImageKvor *ImageKvor() const { return FImageKvor; }
    QLabel *lBUser() const { return FlBUser; }
    QLabel *LbDossier() const { return FLbDossier; }

protected:
    void FormCreate() override;

private:
    Tkv7ImageKvor *FImageKvor;
    QLabel *FlBUser;
    QLabel *FLbDossier;
};

// Opens the about window modally over AOwner and frees it when it closes.
void AfficherApropos(QWidget *AOwner);
