/*
 * Collects a report's parameter values and passes them to the installed report engine on the
 * channel of the button pressed. OuvrirParametresRapport fills the window's parameters,
 * CreateFrame loads the model into FRap and builds the inputs in FParams, and Executer or
 * Concevoir calls the engine and then closes the window. A CanalSortie above 0 turns the same
 * frame into an export dialog: CreateFrame hides three of the four buttons and CanalApercu changes
 * what the remaining one does. The engine is looked up at each call, and its absence raises an
 * exception.
 */
#include "reports/FrKvListeParamRap.h"
#include "reports/DataScriptRapport.h"
#include "reports/RapportMoteur.h"
#include "reports/RapportParametres.h"

#include "data/KvSession.h"
#include "framework/Formes.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/layout/LayoutControl.h"

#include <QtCore/QDir>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

void TListeParamRapInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    // From parameters of another class only the base values are taken; the four fields keep what
    // they had.
    if (const auto *p = dynamic_cast<const TListeParamRapInfoParams *>(&info)) {
        FListParam = p->FListParam;
        CanalSortie = p->CanalSortie;
        ExportFileName = p->ExportFileName;
        ShowPrinterDialog = p->ShowPrinterDialog;
    }
}

namespace {

// Turns a missing engine into an exception, so callers can use the reference without a test.
TRapportMoteur &MoteurParamRap() {
    if (TRapportMoteur *m = RapportMoteurInstalle())
        return *m;
    throw Exception(QStringLiteral("Aucun moteur d'états n'est chargé."));
}

} // namespace

TFrKvListeParamRap::TFrKvListeParamRap(QWidget *AOwner)
    : TFrBaseFiche(AOwner, InfoParamsClassOf<TListeParamRapInfoParams>()) {
    setObjectName(QStringLiteral("FrKvListeParamRap"));
    GrpRoot()->SetShowCaption(false);

    FDescription = new QPlainTextEdit;
    FDescription->setObjectName(QStringLiteral("Description"));
    FDescription->setReadOnly(true);
    FDescription->setToolTip(QStringLiteral("Description du rapport"));
    FItmDescription = GrpRoot()->AddItem(QStringLiteral("ItmDescription"), FDescription);
    FItmDescription->SetShowCaption(false);
    FItmDescription->SetAlignHorz(ahClient);
    FItmDescription->SetAlignVert(avTop);
    // A few lines of text: the inputs stay in sight under it.
    FDescription->setMaximumHeight(fontMetrics().lineSpacing() * 5 + 12);

    FGParams = GrpRoot()->AddGroup(QStringLiteral("GParams"), QStringLiteral("Paramètres"));
    FGParams->SetAlignHorz(ahClient);
    FGParams->SetAlignVert(avTop);

    TLayoutGroup *ligne = GrpRoot()->AddLigne(QStringLiteral("grpBoutons"));
    ligne->SetAlignHorz(ahClient);
    ligne->SetAlignVert(avBottom);
    // Builds one button with its layout item and returns both, because the caller of "Concevoir"
    // still has to align the item. The object name also gives the item's name: "btApercu" yields
    // "itmbtApercu".
    auto bouton = [&](const char *ANom, const QString &ATexte, const QString &AHint) {
        auto *b = new QPushButton(ATexte);
        b->setObjectName(QLatin1String(ANom));
        b->setToolTip(AHint);
        // Off for each button, so that focus on another one does not take the default role from
        // "Aperçu".
        b->setAutoDefault(false);
        TLayoutItem *itm = ligne->AddItem(QStringLiteral("itm") + QLatin1String(ANom), b);
        itm->SetShowCaption(false);
        return std::pair{b, itm};
    };
    FbtApercu =
        bouton("btApercu", QStringLiteral("Aperçu"), QStringLiteral("Visualiser le rapport à l'écran")).first;
    FbtApercu->setDefault(true);
    FbtImprimer =
        bouton("btImprimer", QStringLiteral("Imprimer"), QStringLiteral("Imprimer le rapport directement"))
            .first;
    FbtExporter = bouton("btExporter", QStringLiteral("Exporter"),
                         QStringLiteral("Aperçu sans sauts de page, pour exporter vers un tableur"))
                      .first;
    auto [concevoir, itmConcevoir] = bouton("btConcevoir", QStringLiteral("Concevoir"),
                                            QStringLiteral("Ouvrir le rapport dans le concepteur d'états"));
    FbtConcevoir = concevoir;
    itmConcevoir->SetAlignHorz(ahRight);

    // The channel is worked out at the click, not here: CanalSortie may not have its final value
    // while the frame is being constructed.
    connect(FbtApercu, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { Executer(CanalApercu()); }); });
    connect(FbtImprimer, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { Executer(rcImpression); }); });
    connect(FbtExporter, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { Executer(rcExportApercu); }); });
    connect(FbtConcevoir, &QPushButton::clicked, this, [this] { TraiterAction([this] { Concevoir(); }); });
}

TFrKvListeParamRap::~TFrKvListeParamRap() {
    // The inputs go before the model they were built from.
    FParams.reset();
    FRap.reset();
}

void TFrKvListeParamRap::keyPressEvent(QKeyEvent *AEvent) {
    const bool entree = AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, which is masked out so that both Enter keys work;
    // Ctrl+Enter or Shift+Enter goes to the base class. A hidden or disabled button is not pressed
    // either.
    if (entree && (AEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && FbtApercu &&
        FbtApercu->isVisibleTo(this) && FbtApercu->isEnabled()) {
        AEvent->accept();
        FbtApercu->click();
        return;
    }
    TFrBaseFiche::keyPressEvent(AEvent);
}

TListeParamRapInfoParams *TFrKvListeParamRap::Params() const {
    // The cast is unchecked and relies on the constructor having given the base class
    // TListeParamRapInfoParams.
    return static_cast<TListeParamRapInfoParams *>(InfoParams());
}

void TFrKvListeParamRap::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    FRap = std::make_unique<TDataScriptRap>();
    FRap->CreateFromId(Params()->Id());
    if (HostWindow())
        SetTitleForm(QStringLiteral("Paramètres du rapport : ") + FRap->Titre);

    FDescription->setPlainText(FRap->LireDescription());
    // A description made only of spaces or line breaks counts as empty and its box is hidden.
    FItmDescription->SetVisible(!FDescription->toPlainText().trimmed().isEmpty());

    // Built after the model is read, since the inputs come from FRap->Param; with none, the group
    // is hidden.
    FParams = std::make_unique<TRapportParametres>(FGParams, this, kvSt(), QString(), nullptr);
    FParams->AjouterTout(FRap->Param);
    FGParams->SetVisible(FParams->Count() > 0);

    if (Params()->CanalSortie > 0) {
        FbtImprimer->setVisible(false);
        FbtExporter->setVisible(false);
        FbtConcevoir->setVisible(false);
        // The button keeps its name and its click handler; only the caption changes, and
        // CanalApercu sends the click to the CSV export.
        FbtApercu->setText(QStringLiteral("Exporter"));
    }
}

void TFrKvListeParamRap::BoutonCancel(TCloseAction &Action) {
    // Closes and frees the window, with the modified mark cleared so that typed values raise no
    // question.
    Action = caFree;
    SetModifiedByUser(false);
}

TRapportCanal TFrKvListeParamRap::CanalApercu() const {
    return Params()->CanalSortie > 0 ? rcExportCsv : rcApercu;
}

QString TFrKvListeParamRap::FichierExportParDefaut() {
    // Without an open session the folder is empty, and QDir then resolves "export.csv" against the
    // working directory.
    const TInfoUserDossier *s = InfoUserDossierExistant();
    return QDir(s ? s->Configpath() : QString()).filePath(QStringLiteral("export.csv"));
}

void TFrKvListeParamRap::Executer(TRapportCanal ACanal) {
    TListeParamRapInfoParams *p = Params();
    QString fichier;
    // Only the CSV channel needs a file; for the others the engine receives an empty name.
    if (ACanal == rcExportCsv) {
        fichier = p->ExportFileName.isEmpty() ? FichierExportParDefaut() : p->ExportFileName;
        // Written before the engine is called, so the parameters hold the name even if the run
        // then raises.
        p->ExportFileName = fichier;
    }
    MoteurParamRap().Executer(FRap->Id, FParams.get(), &p->FListParam, ACanal, p->ShowPrinterDialog, fichier,
                              false);
    // Skipped when the engine throws, which is what leaves the window open with its values for
    // another try.
    CloseForm();
}

void TFrKvListeParamRap::Concevoir() {
    // Works on the stored model by its id; the values typed in the window are not passed on.
    MoteurParamRap().ConcevoirRapport(FRap->Id);
    CloseForm();
}

// ---------------------------------------------------------------------------------------------

TFoKvListeParamRap::TFoKvListeParamRap(QWidget *AOwner) : TFoBase(AOwner) {
    setObjectName(QStringLiteral("FoKvListeParamRap"));
    setWindowTitle(QStringLiteral("Paramètres du rapport"));
    resize(580, 440);
}

void TFoKvListeParamRap::FormCreate() {
    TFoBase::FormCreate();
    // The frame's buttons run the report; there is nothing to confirm.
    ItmValider()->SetVisible(false);
}

TFrBaseFicheClass TFoKvListeParamRap::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeParamRap>();
}

namespace {

void OuvrirParametresRapport(const TGUID &AId, const QStringList *AParamList) {
    Formes().execute(FormeClasseOf<TFoKvListeParamRap>(), [&](TCustomInfoParams &p) {
        p.SetId(AId);
        // AParamList may be null, meaning no extra variables; the list is copied, so the caller's
        // need not outlive the call.
        if (auto *lp = dynamic_cast<TListeParamRapInfoParams *>(&p); lp && AParamList)
            lp->FListParam = *AParamList;
    });
}

// The first function registers the window and installs the report opener; the second puts an empty
// opener in its place.
const TInscription gInscriptionListeParamRap(
    [] {
        InscrireFenetre("{5D3C4FCE-EC98-408A-ACB8-579770C611CC}", FormeClasseOf<TFoKvListeParamRap>(),
                        InfoParamsClassOf<TListeParamRapInfoParams>());
        InstallerOuvertureRapport(OuvrirParametresRapport);
    },
    [] { InstallerOuvertureRapport({}); });

} // namespace
