#include "shell/Apropos.h"

#include "data/KvSession.h"
#include "kit/Kv7ImageKvor.h"
#include "kit/KvDataFactModule.h"
#include "platform/layout/LayoutControl.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <memory>

TFoApropos::TFoApropos(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("A propos"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    SetFormStyle(fsNormal);
    SetSizeable(false);
    resize(900, 620);
    FImageKvor = new Tkv7ImageKvor;
    FImageKvor->setObjectName(QStringLiteral("ImageKvor"));
    FImageKvor->setMinimumSize(200, 200);
    FImageKvor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    FlBUser = new QLabel;
    FlBUser->setObjectName(QStringLiteral("lBUser"));
    FlBUser->setToolTip(QStringLiteral("Utilisateur connecté"));
    FLbDossier = new QLabel;
    FLbDossier->setObjectName(QStringLiteral("LbDossier"));
    FLbDossier->setToolTip(QStringLiteral("Dossier utilisé"));
    TLayoutItem *image = GrpRoot()->AddItem(QStringLiteral("itmImage"), FImageKvor);
    image->SetShowCaption(false);
    image->SetAlignHorz(ahClient);
    image->SetAlignVert(avClient);
    GrpRoot()->AddItem(QStringLiteral("itmUser"), FlBUser, QStringLiteral("Utilisateur:"));
    GrpRoot()->AddItem(QStringLiteral("itmDossier"), FLbDossier, QStringLiteral("Dossier:"));
    ItmValider()->SetVisible(false);
}

void TFoApropos::FormCreate() {
    TFoBase::FormCreate();
    const TInfoUserDossier *s = InfoUserDossierExistant();
    FLbDossier->setText((s ? s->NomDossier() : QString()) + QStringLiteral(" [") +
                        (s ? s->Nomperiode() : QString()) + QStringLiteral("]"));
    FlBUser->setText(s ? s->Username() : QString());
    FImageKvor->Setindex11(0), FImageKvor->Setindex12(1), FImageKvor->Setindex13(2);
    FImageKvor->Setindex21(0), FImageKvor->Setindex22(1), FImageKvor->Setindex23(2);
    FImageKvor->Setindex31(0), FImageKvor->Setindex32(1), FImageKvor->Setindex33(2);
    FImageKvor->Settitre(QStringLiteral("VELMOR 7") + QStringLiteral(" version ") +
                         TDatafact::VelmorVersionInfo());
    FImageKvor->Setdescription1(QStringLiteral("LOGICIEL DE FACTURATION"));
    FImageKvor->Setdescription2(QStringLiteral("GESTION DES COMPTES DE TIERS ET COMPTES DE TRESORERIE"));
    FImageKvor->Setdescription3(QStringLiteral("GESTION DES STOCKS ET PRODUCTION"));
    FImageKvor->Setdescription4(QString());
    // The title carries the version; the banner's own version and copyright lines would show
    // their placeholder words.
    FImageKvor->Setversion(QString());
    FImageKvor->Setcopyright(QString());
    QFont f = FImageKvor->font();
    f.setFamily(QStringLiteral("Century Gothic"));
    FImageKvor->setFont(f);
}

void AfficherApropos(QWidget *AOwner) {
    std::unique_ptr<TFoApropos> w(TFoBase::Create<TFoApropos>(AOwner, nullptr, true));
    // Centred on the screen, also where no window manager places it.
    if (QScreen *ecran = AOwner ? AOwner->screen() : QGuiApplication::primaryScreen())
        w->move(ecran->availableGeometry().center() - w->rect().center());
    w->ShowModal();
}
