#include "wizards/AssistantsCommun.h"

#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

bool AssistantAutorise() {
    const TInfoUserDossier *s = InfoUserDossierExistant();
    return s && s->InfoUser().FAdministrateur;
}

QString TexteAssistantsReserves() {
    return QString::fromUtf8("Les assistants de mise en place sont réservés aux administrateurs du dossier.");
}

bool AssistantVerifierDroits() {
    if (AssistantAutorise())
        return true;
    Prompts::ShowWarning(TexteAssistantsReserves());
    return false;
}

bool AssistantInitialiser(const std::function<void()> &AInitialiser) {
    try {
        AInitialiser();
    } catch (const Exception &e) {
        Prompts::ShowError(e.Message());
        return false;
    } catch (const std::exception &e) {
        Prompts::ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

TSqueletteAssistant CreerSqueletteAssistant(const QStringList &AEtapes, const QStringList &AGroupes,
                                            int ALargeurMin, int ALargeurMax, const QString &ATerminer) {
    TSqueletteAssistant v;
    v.Racine = new QWidget;
    v.Racine->setObjectName(QStringLiteral("pnlAssistant"));
    auto *vracine = new QVBoxLayout(v.Racine);
    v.Titre = new QLabel;
    v.Titre->setObjectName(QStringLiteral("lbTitre"));
    QFont ft = v.Titre->font();
    ft.setBold(true);
    ft.setPointSizeF(ft.pointSizeF() * 1.3);
    v.Titre->setFont(ft);
    v.Aide = new QLabel;
    v.Aide->setObjectName(QStringLiteral("lbAide"));
    v.Aide->setWordWrap(true);
    // Help lines may quote codes such as CONST.<CODE>: never read as markup.
    v.Aide->setTextFormat(Qt::PlainText);
    vracine->addWidget(v.Titre);
    vracine->addWidget(v.Aide);

    auto *corps = new QHBoxLayout;
    vracine->addLayout(corps, 1);
    auto *gauche = new QWidget;
    gauche->setObjectName(QStringLiteral("grpEtapes"));
    auto *vg = new QVBoxLayout(gauche);
    vg->setContentsMargins(0, 0, 0, 0);
    auto *legende = new QLabel(QString::fromUtf8("Étapes"));
    QFont fl = legende->font();
    fl.setBold(true);
    legende->setFont(fl);
    vg->addWidget(legende);
    v.Etapes = new QListWidget;
    v.Etapes->setObjectName(QStringLiteral("Etapes"));
    v.Etapes->addItems(AEtapes);
    vg->addWidget(v.Etapes, 1);
    gauche->setMinimumWidth(ALargeurMin);
    gauche->setMaximumWidth(ALargeurMax);
    corps->addWidget(gauche);

    auto *pages = new QWidget;
    pages->setObjectName(QStringLiteral("grpPages"));
    auto *vpages = new QVBoxLayout(pages);
    vpages->setContentsMargins(0, 0, 0, 0);
    corps->addWidget(pages, 1);
    for (int i = 0; i < AGroupes.size(); ++i) {
        auto *g = new QWidget;
        g->setObjectName(AGroupes[i]);
        g->setVisible(i == 0);
        vpages->addWidget(g, 1);
        v.Groupes.push_back(g);
    }

    auto *bas = new QHBoxLayout;
    bas->addStretch(1);
    const auto bouton = [bas](const QString &ATexte, const char *ANom) {
        auto *b = new QPushButton(ATexte);
        b->setObjectName(QLatin1String(ANom));
        b->setAutoDefault(false);
        bas->addWidget(b);
        return b;
    };
    v.Precedent = bouton(QString::fromUtf8("Précédent"), "btPrecedent");
    v.Suivant = bouton(QStringLiteral("Suivant"), "btSuivant");
    v.Terminer = bouton(ATerminer, "btTerminer");
    v.Fermer = bouton(QStringLiteral("Annuler"), "btFermer");
    vracine->addLayout(bas);
    return v;
}

void AssistantAfficherEtape(const TSqueletteAssistant &AVue, int AEtape, bool AApplique,
                            const QString &ATitre, const QString &AAide, bool &AChargement) {
    const int n = int(AVue.Groupes.size());
    AVue.Racine->setUpdatesEnabled(false);
    for (int i = 0; i < n; ++i)
        AVue.Groupes[size_t(i)]->setVisible(i == AEtape);
    AVue.Titre->setText(QString::fromUtf8("Étape %1 sur %2 : %3").arg(AEtape + 1).arg(n).arg(ATitre));
    AVue.Aide->setText(AAide);
    AVue.Precedent->setVisible(AEtape >= 1 && !AApplique);
    AVue.Suivant->setVisible(AEtape < n - 1 && !AApplique);
    AVue.Terminer->setVisible(AEtape == n - 1 && !AApplique);
    AVue.Fermer->setText(AApplique ? QStringLiteral("Fermer") : QStringLiteral("Annuler"));
    AVue.Etapes->setEnabled(!AApplique);
    AVue.Racine->setUpdatesEnabled(true);
    TAssistantDrapeau chargement(AChargement);
    AVue.Etapes->setCurrentRow(AEtape);
}

void AssistantAllerAEtape(int &AEtape, int ACible, int ADerniere, const std::function<void(int)> &AValider,
                          const std::function<void()> &AAfficher) {
    if (ACible < 0 || ACible > ADerniere || ACible == AEtape)
        return;
    for (int i = AEtape; i < ACible; ++i) {
        try {
            AValider(i);
        } catch (...) {
            AEtape = i;
            AAfficher();
            throw;
        }
    }
    AEtape = ACible;
    AAfficher();
}

void AssistantFermer(TFrBaseFiche *AFrame, bool AApplique, int AEtape, const QString &AQuestion) {
    if (!AApplique && AEtape != 0 && Prompts::Confirm(AQuestion) != TPromptResult::Yes)
        return;
    if (TFoBase *w = AFrame->HostWindow()) {
        w->SetModalResult(AApplique ? mrOk : mrCancel);
        w->close();
    }
}

QString AssistantAppliquer(const QString &ASql, const QString &APayload) {
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateWrite(ASql, true);
    TKvPgParam *param = q->Params().FindParam(QStringLiteral("p"));
    if (!param)
        param = q->Params().GetOrAddParam(QStringLiteral("p"));
    param->SetAsString(APayload);
    q->Execute();
    const QString texte = q->RecordCount() > 0 ? q->AsString(0) : QString();
    q->Close();
    return texte;
}

TFoAssistant::TFoAssistant(QWidget *AOwner, const QString &ANom, const QString &ATitre, int ALargeur,
                           int AHauteur)
    : TFoBase(AOwner) {
    setObjectName(ANom);
    setWindowFlag(Qt::Dialog, true);
    setWindowTitle(ATitre);
    SetFormStyle(fsNormal);
    resize(ALargeur, AHauteur);
    ItmValider()->SetVisible(false);
    btValider()->setDefault(false);
    btValider()->setAutoDefault(false);
}

TCustomInfoParams *TFoAssistant::GetInfoParams() {
    return FFrame ? FFrame->InfoParams() : TFoBase::GetInfoParams();
}

void TFoAssistant::MontrerModal(QWidget *AOwner, QWidget *AFocus) {
    if (QScreen *ecran = AOwner ? AOwner->screen() : QGuiApplication::primaryScreen()) {
        const QRect zone = ecran->availableGeometry();
        resize(std::min(width(), zone.width()), std::min(height(), zone.height()));
        move(zone.center() - rect().center());
    }
    if (AFocus)
        AFocus->setFocus();
    ShowModal();
}
