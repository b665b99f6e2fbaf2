/*
 * Links a tree of report models to the installed report engine, in both directions. The frame
 * hands the engine a model's id to design, preview or run it, and the engine calls back through
 * OnRapportEnregistre once a report is saved. That event is a single slot shared by the frames:
 * CreateFrame takes it and the destructor gives it up if it is still held. The picker inherits all
 * this and replaces the main action, and the two windows at the end are registered under their own
 * GUIDs.
 */
#include "reports/FrKvEditRapport.h"
#include "reports/DataScriptRapport.h"
#include "reports/RapportMoteur.h"

#include "framework/Formes.h"
#include "kit/KvRapportMoteur.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace {

// The engine's save handler of one frame: a type of its own, so that a frame can tell whether
// the handler the engine holds is still its own.
struct TGestionnaireEnregistrementRapport {
    // Not owned: the engine may call this for as long as it holds the handler, so the frame must
    // withdraw it before it dies.
    TFrKvEditRapport *Frame;
    void operator()(const TGUID &AId) const { Frame->RapportEnregistre(AId); }
};
} // namespace

TFrKvEditRapport::TFrKvEditRapport(QWidget *AOwner, TCustomInfoParamsClass AInfoClass)
    : TFrKvCollection(AOwner, std::move(AInfoClass)) {
    setObjectName(QStringLiteral("FrKvEditRapport"));
}

TFrKvEditRapport::~TFrKvEditRapport() {
    // Only the frame holding the handler lets it go: a newer manager keeps its own.
    if (TRapportMoteur *m = RapportMoteurInstalle(); m && TientEvenementMoteur())
        m->OnRapportEnregistre = nullptr;
}

std::unique_ptr<TDataScript> TFrKvEditRapport::GetDataScriptClass() const {
    return std::make_unique<TDataScriptRap>();
}

// Looks the engine up at each call instead of keeping a pointer, and throws rather than returning
// null, so callers can chain on the result.
TRapportMoteur &TFrKvEditRapport::Moteur() {
    if (TRapportMoteur *m = RapportMoteurInstalle())
        return *m;
    throw Exception(QStringLiteral("Aucun moteur d'états n'est chargé."));
}

bool TFrKvEditRapport::TientEvenementMoteur() const {
    const TRapportMoteur *m = RapportMoteurInstalle();
    if (!m)
        return false;
    // target() gives null when the event is empty or holds another kind of callable; the pointer
    // test then tells two frames apart. With manager A created first and picker B after it, the
    // slot holds B: A answers false here, and closing A leaves B's handler in place.
    const auto *g = m->OnRapportEnregistre.target<TGestionnaireEnregistrementRapport>();
    return g && g->Frame == this;
}

void TFrKvEditRapport::CreateFrame() {
    TFrKvCollection::CreateFrame();
    btEditer()->setText(QStringLiteral("Concevoir"));
    btEditer()->setToolTip(QStringLiteral("Ouvrir le rapport dans le concepteur d'états"));
    QAction *concevoir = Action(1);
    concevoir->setText(QStringLiteral("Concevoir"));

    FmnNouveau = new QAction(QStringLiteral("Nouveau rapport vierge"), PopupActions());
    FmnNouveau->setObjectName(QStringLiteral("mnNouveau"));
    PopupActions()->insertAction(Action(0), FmnNouveau);
    FmnApercu = new QAction(QStringLiteral("Aperçu (valeurs par défaut)"), PopupActions());
    FmnApercu->setObjectName(QStringLiteral("mnApercu"));
    PopupActions()->insertAction(Action(2), FmnApercu);
    connect(FmnNouveau, &QAction::triggered, this, [this] { TraiterAction([this] { NouveauRapport(); }); });
    connect(FmnApercu, &QAction::triggered, this, [this] { TraiterAction([this] { ApercuDefaut(); }); });

    // Without an engine the frame still opens; the commands that need one raise later, in
    // Moteur().
    if (TRapportMoteur *m = RapportMoteurInstalle())
        m->OnRapportEnregistre = TGestionnaireEnregistrementRapport{this};
}

void TFrKvEditRapport::ActualiserMenu() {
    TFrKvCollection::ActualiserMenu();
    // Both actions stay null until CreateFrame has run, hence the tests. Each copies a state the
    // base call has just set, so that call comes first.
    if (FmnApercu)
        FmnApercu->setEnabled(Action(1)->isEnabled());
    if (FmnNouveau)
        FmnNouveau->setEnabled(Action(0)->isEnabled());
}

void TFrKvEditRapport::EditerModele() {
    if (const TDataScript *m = ModeleCourant(); m && !m->Id.IsEmpty())
        Moteur().ConcevoirRapport(m->Id);
}

void TFrKvEditRapport::ApercuDefaut() {
    const TDataScript *m = ModeleCourant();
    // Saving comes last in the test, so nothing is written without a usable model. The engine
    // receives an id alone, so values still in the editors have to be stored before the call.
    if (!m || m->Id.IsEmpty() || !EnregistrerCourant())
        return;
    Moteur().Apercu(m->Id);
}

void TFrKvEditRapport::NouveauRapport() {
    TKvTreeNode *classe = NoeudClasse();
    if (!classe || !EnregistrerCourant())
        return;
    const TDataScript *c = ModeleDe(classe);
    auto modele = std::make_unique<TDataScriptRap>();
    modele->CreateNouveau(c->IdAppli, c->IdClass);
    modele->Titre = QStringLiteral("Nouveau rapport");
    modele->Cle = modele->GetLastNumCle();
    // Neither file nor content: the tree draws it as a model still to be designed.
    modele->ActualiserEtatFichier();
    // A failing save frees the model; the error goes on to the user.
    modele->SaveDataItemToDataBase();
    // Copied now because the move below empties modele, and the designer still needs the id.
    const TGUID id = modele->Id;
    TKvTreeNode *n = AjouterNoeudModele(std::move(modele));
    ++FCount;
    ActualiserLegende();
    if (n)
        TreeData()->ShowNode(n);
    // Comes last: if no engine is installed this throws, and the new model is already saved and in
    // the tree.
    Moteur().ConcevoirRapport(id);
}

void TFrKvEditRapport::RapportEnregistre(const TGUID &AId) {
    // The reload rebuilds the tree's models, so pending edits are saved first; if that save is
    // refused, the tree stays as it is.
    if (EnregistrerCourant())
        Actualiser(AId);
}

// ---------------------------------------------------------------------------------------------

TFrKvChoixRapport::TFrKvChoixRapport(QWidget *AOwner, TCustomInfoParamsClass AInfoClass)
    : TFrKvEditRapport(AOwner, std::move(AInfoClass)) {
    setObjectName(QStringLiteral("FrKvChoixRapport"));
}

void TFrKvChoixRapport::CreateFrame() {
    TFrKvEditRapport::CreateFrame();
    ModeChoix();
    // Set after the inherited CreateFrame, which would otherwise put back the designer's tooltip.
    btEditer()->setToolTip(QStringLiteral("Saisir les paramètres puis exécuter le rapport"));
}

void TFrKvChoixRapport::EditerModele() {
    if (const TDataScript *m = ModeleCourant(); m && !m->Id.IsEmpty())
        ExecuterRapport(m->Id);
}

// ---------------------------------------------------------------------------------------------

TFoKvFicheEditRapport::TFoKvFicheEditRapport(QWidget *AOwner) : TFoBase(AOwner) {
    setObjectName(QStringLiteral("FoKvFicheEditRapport"));
    setWindowTitle(QStringLiteral("Construction des rapports"));
    resize(1200, 720);
}

TFrBaseFicheClass TFoKvFicheEditRapport::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvEditRapport>();
}

TFoKvChoixRapport::TFoKvChoixRapport(QWidget *AOwner) : TFoBase(AOwner) {
    setObjectName(QStringLiteral("FoKvChoixRapport"));
    setWindowTitle(QStringLiteral("Choix d'un rapport"));
    resize(1200, 720);
}

TFrBaseFicheClass TFoKvChoixRapport::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvChoixRapport>();
}

namespace {
const TInscription gInscriptionFenetresRapports([] {
    InscrireFenetre("{E34B4AD7-21CA-4F3D-8408-66187E6D1001}", FormeClasseOf<TFoKvFicheEditRapport>(),
                    InfoParamsClassOf<TCustomInfoParams>());
    InscrireFenetre("{03A285AC-6014-4FA1-9774-1411CA62E394}", FormeClasseOf<TFoKvChoixRapport>(),
                    InfoParamsClassOf<TCustomInfoParams>());
});
} // namespace
