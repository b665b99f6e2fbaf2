#include "wizards/AssistantsCommun.h"

#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <algorithm>

bool AssistantAutorise() {
    const TInfoUserDossier *s = InfoUserDossierExistant();
    return s && s->InfoUser().FAdministrateur;
}

QString TexteAssistantsReserves() {
    return QString::fromUtf8("Les assistants de mise en place sont réservés aux administrateurs du dossier.");
}

TGridTableView *GrilleAssistant(const char *ANom, const std::vector<TColonneGrilleAssistant> &AColonnes) {
    auto *v = new TGridTableView;
    v->setObjectName(QLatin1String(ANom));
    v->OptionsView().GroupByBox = false;
    v->OptionsData().Appending = false;
    v->OptionsData().Inserting = false;
    v->OptionsData().Deleting = false;
    v->OptionsCustomize().ColumnGrouping = false;
    v->DataController()->SetCustomDataSource(new TGridMemorySource(v));
    AjouterColonnesAssistant(v, AColonnes);
    return v;
}

void AjouterColonnesAssistant(TGridTableView *AView, const std::vector<TColonneGrilleAssistant> &AColonnes) {
    int n = AView->ColumnCount();
    for (const TColonneGrilleAssistant &c : AColonnes) {
        TGridColumn *col = AView->CreateColumn();
        const bool cache = c.Genre == TGenreColonneAssistant::Cache;
        col->SetName(QStringLiteral("%1Col%2").arg(AView->objectName()).arg(n++));
        col->SetCaption(QString::fromUtf8(c.Titre));
        col->SetFiltering(false);
        col->SetGrouping(false);
        col->SetVisible(!cache);
        col->SetVisibleForCustomization(!cache);
        if (!cache)
            col->SetWidth(c.Largeur);
        switch (c.Genre) {
        case TGenreColonneAssistant::Coche:
            col->SetEditorKind(TGridEditorKind::CheckBox);
            col->SetValueType(TGridValueType::Boolean);
            break;
        case TGenreColonneAssistant::Liste:
        case TGenreColonneAssistant::Libre:
            col->SetEditorKind(c.Genre == TGenreColonneAssistant::Liste ? TGridEditorKind::ComboBox
                                                                        : TGridEditorKind::MRU);
            col->SetValueType(TGridValueType::String);
            break;
        case TGenreColonneAssistant::Saisie:
            col->SetEditorKind(TGridEditorKind::Text);
            col->SetValueType(TGridValueType::String);
            break;
        case TGenreColonneAssistant::Nombre:
            col->SetEditorKind(TGridEditorKind::Spin);
            col->SetValueType(TGridValueType::Integer);
            col->SetAlignment(TGridAlign::Right);
            col->SetHeaderAlignment(TGridAlign::Center);
            col->SetDisplayFormat(QStringLiteral("#,0"));
            col->SetEditing(false);
            col->Properties().ReadOnly = true;
            break;
        case TGenreColonneAssistant::Entier:
        case TGenreColonneAssistant::Decimal:
            col->SetEditorKind(TGridEditorKind::Text);
            col->SetValueType(c.Genre == TGenreColonneAssistant::Entier ? TGridValueType::Integer
                                                                        : TGridValueType::Float);
            col->SetAlignment(TGridAlign::Right);
            if (c.Genre == TGenreColonneAssistant::Decimal)
                col->SetDisplayFormat(QStringLiteral("0.00"));
            break;
        case TGenreColonneAssistant::Texte:
        case TGenreColonneAssistant::Cache:
            col->SetValueType(TGridValueType::String);
            col->SetEditing(false);
            col->Properties().ReadOnly = true;
            break;
        }
    }
}

TGridMemorySource *SourceAssistant(TGridTableView *AView) {
    return dynamic_cast<TGridMemorySource *>(AView->DataController()->CustomDataSource());
}

void RemplirGrilleAssistant(TGridTableView *AView, const std::vector<std::vector<QVariant>> &ALignes) {
    TGridMemorySource *s = SourceAssistant(AView);
    AView->BeginUpdate();
    s->SetRecordCount(0);
    s->SetRecordCount(int(ALignes.size()));
    for (size_t r = 0; r < ALignes.size(); ++r)
        for (size_t c = 0; c < ALignes[r].size(); ++c)
            s->SetValue(int(r), int(c), ALignes[r][c]);
    s->DataChanged();
    AView->EndUpdate();
}

void CentrerAssistant(QWidget *AFenetre, QWidget *AOwner) {
    if (QScreen *ecran = AOwner ? AOwner->screen() : QGuiApplication::primaryScreen()) {
        const QRect zone = ecran->availableGeometry();
        AFenetre->resize(std::min(AFenetre->width(), zone.width()),
                         std::min(AFenetre->height(), zone.height()));
        AFenetre->move(zone.center() - AFenetre->rect().center());
    }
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
    CentrerAssistant(this, AOwner);
    if (AFocus)
        AFocus->setFocus();
    ShowModal();
}
