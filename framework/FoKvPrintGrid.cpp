#include "framework/FoKvPrintGrid.h"

#include "kit/Kv7PrintGrid.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "platform/report/ReportPrint.h"

#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

TFoKvPrintGrid::TFoKvPrintGrid(QWidget *AOwner) : TFoBase(AOwner) {
    setObjectName(QStringLiteral("FoKvPrintGrid"));
    // A window of its own even with an owner: the store names its row after this class.
    setWindowFlag(Qt::Dialog, true);
    setWindowTitle(QStringLiteral("Impression de la grille"));
    resize(700, 340);

    TLayoutGroup *boutons = Layout()->Root()->AddGroup(QStringLiteral("GrpBoutons"), QString(), 0);
    boutons->SetDirection(ldHorizontal);
    boutons->SetShowBorder(false);
    boutons->SetShowCaption(false);
    auto bouton = [&](const QString &ANom, const QString &ATexte, const QString &AHint) {
        auto *b = new QPushButton(ATexte);
        b->setObjectName(ANom);
        b->setToolTip(AHint);
        b->setAutoDefault(false);
        TLayoutItem *item = boutons->AddItem(QStringLiteral("Itm") + ANom, b);
        item->SetShowCaption(false);
        return b;
    };
    FImp = bouton(QStringLiteral("Imp"), QStringLiteral("Imp"), QStringLiteral("Imprimer la grille"));
    FImp->setDefault(true);
    FVisualiser = bouton(QStringLiteral("Visualiser"), QStringLiteral("Visualiser"),
                         QStringLiteral("Visulaliser la grille"));
    FDesigner = bouton(QStringLiteral("Designer"), QStringLiteral("Designer"),
                       QStringLiteral("Edier le rapport de la grille"));
    FFichier = bouton(QStringLiteral("Fichier"), QStringLiteral("Fichier"),
                      QStringLiteral("Charger un fichier rapport pour impression"));
    FCancel =
        bouton(QStringLiteral("Cancel"), QStringLiteral("Annuler"), QStringLiteral("Annuler l'impression"));

    FOptions = new TKv7PageOptions;
    FOptions->setObjectName(QStringLiteral("PageOptions"));
    TLayoutItem *options = Layout()->Root()->AddItem(QStringLiteral("ItmOptions"), FOptions, QString(), 1);
    options->SetShowCaption(false);
    options->SetAlignHorz(ahClient);
    options->SetAlignVert(avClient);
    TKv7TextesPage textes;
    textes.Papier = QStringLiteral("Paper");
    textes.Orientation = QStringLiteral("Orentation");
    textes.Sources = QStringLiteral("Sources de papiers");
    textes.AutresOptions = QStringLiteral("Other Options");
    textes.Unite = QStringLiteral("Cm");
    FOptions->AppliquerTextes(textes);
    FOptions->MasquerAutresOptions();

    connect(FImp, &QPushButton::clicked, this, [this] { Action([this] { ImpClick(); }); });
    connect(FVisualiser, &QPushButton::clicked, this, [this] { Action([this] { VisualiserClick(); }); });
    connect(FDesigner, &QPushButton::clicked, this, [this] { Action([this] { DesignerClick(); }); });
    connect(FFichier, &QPushButton::clicked, this, [this] { Action([this] { FichierClick(); }); });
    connect(FCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    FPopupMenu = new QMenu(this);
    FPopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    FRazParamFenetre = FPopupMenu->addAction(QStringLiteral("RAZ Fenêtre"));
    FRazParamFenetre->setObjectName(QStringLiteral("RazParamFenetre"));
    FRazParamFenetre->setToolTip(QStringLiteral("Supprimer le réglages de la fenêtre"));
    connect(FRazParamFenetre, &QAction::triggered, this,
            [this] { Action([this] { RazParamFenetreClick(); }); });
    Layout()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Layout(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { FPopupMenu->popup(Layout()->mapToGlobal(p)); });

    FStore = new Tkv7PropertiesStore(this);
    FStore->setObjectName(QStringLiteral("kvSt"));
    FStore->AddComponent(this, {QStringLiteral("Width"), QStringLiteral("Height")});
}

TFoKvPrintGrid::~TFoKvPrintGrid() {
    // Written here, while the window still answers its size: the store's own write, when the
    // widget announces its end, would find a plain widget without these properties.
    if (FStore->Active()) {
        JournaliserEchec(QStringLiteral("Réglages de la fenêtre d'impression"),
                         [this] { FStore->StoreTo(true); });
        FStore->SetActive(false);
    }
}

std::unique_ptr<TFoKvPrintGrid> TFoKvPrintGrid::createPrintDlg(QWidget *AOwner, TGridTableView *AView,
                                                               const QString &ATitle) {
    std::unique_ptr<TFoKvPrintGrid> w(TFoBase::Create<TFoKvPrintGrid>(AOwner, nullptr, true));
    w->FListe = std::make_unique<TKv7ListeGrille>(AView, ATitle);
    return w;
}

template <typename F> void TFoKvPrintGrid::Action(F &&f) {
    try {
        f();
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

void TFoKvPrintGrid::FormCreate() {
    TFoBase::FormCreate();
    // The base window's "Valider" has nothing to confirm here.
    ItmValider()->SetVisible(false);
    FStore->Loaded();
}

void TFoKvPrintGrid::FormShow() {
    TFoBase::FormShow();
    if (FListe)
        Action([this] { FOptions->LirePage(FListe->Rapport()); });
}

void TFoKvPrintGrid::PreparerRapport() {
    if (!FListe->FichierCharge())
        FOptions->AppliquerPage(FListe->Rapport());
}

void TFoKvPrintGrid::ImpClick() {
    PreparerRapport();
    const TRptPreparedPages pages = FListe->Preparer();
    RptPrint(pages, TRptPrintOptions{true, FListe->Titre()}, this);
    SetModalResult(mrOk);
}

void TFoKvPrintGrid::VisualiserClick() {
    PreparerRapport();
    const TRptPreparedPages pages = FListe->Preparer();
    if (ApercuRapport())
        ApercuRapport()(pages, FListe->Titre(), this);
    SetModalResult(mrOk);
}

void TFoKvPrintGrid::DesignerClick() {
    PreparerRapport();
    FListe->Construire();
    OuvrirConcepteurGrille(*FListe, this);
    SetModalResult(mrOk);
}

void TFoKvPrintGrid::FichierClick() {
    const QString nom =
        QFileDialog::getOpenFileName(this, QStringLiteral("Choisir un rapport pour Impression"), QString(),
                                     QStringLiteral("Rapport (*.kvr);;Tous (*.*)"));
    if (!nom.isEmpty())
        FListe->ChargerFichier(nom);
}

void TFoKvPrintGrid::RazParamFenetreClick() {
    if (Prompts::Confirm(QStringLiteral("Voulez-vous effacer les paramètres de la fenêtre?"), pbYesNo) !=
        TPromptResult::Yes)
        return;
    FStore->clear();
    SetReloadForm(true);
}

namespace {
// The grid print command opens this window in place of the kit's dialog.
const TInscription gInscription([] {
    CreerDialogueImpressionGrille() =
        [](QWidget *AOwner, TGridTableView *AView,
           const QString &ATitle) -> std::unique_ptr<IKvFenetreImpressionGrille> {
        return TFoKvPrintGrid::createPrintDlg(AOwner, AView, ATitle);
    };
});
} // namespace
