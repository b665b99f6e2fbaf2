/*
 * Keeps the list of open home windows and the state of home mode, and moves the ribbon and the
 * front window along with that mode. Windows enter the list in their constructor and leave it in
 * their destructor, and the refresh functions walk it. DefinirModeAccueil is the normal way in and
 * out of the mode; while it is on, FormClose refuses to close the page that holds the screen.
 * Registration at load connects the data-change callbacks to the refreshes.
 */
#include "shell/accueil/Accueil.h"

#include "data/KvSession.h"
#include "framework/Formes.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/prompts/Prompts.h"
#include "platform/tiles/TileControl.h"
#include "shell/ActionsRegistry.h"
#include "shell/accueil/AccueilConfig.h"
#include "shell/accueil/AccueilWidgets.h"
#include "shell/accueil/FrKvAccueil.h"

#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

namespace {

bool ModeAccueilActif = false;
// Taken from the group's configuration by AccueilAuDemarrage. Read it through
// InterfaceCompleteAutorisee, which lets administrators past it.
bool InterfaceCompletePermise = true;
TGUID DernierGroupe;

// A function-local static is built on first use, so the registration object below can set it
// during static initialisation, whatever the order.
std::function<void(bool)> &AfficherRubanProc() {
    static std::function<void(bool)> proc;
    return proc;
}

void AfficherRuban(bool AVisible) {
    if (AfficherRubanProc())
        AfficherRubanProc()(AVisible);
}

QList<TFoKvAccueil *> &Fenetres() {
    static QList<TFoKvAccueil *> fenetres;
    return fenetres;
}

bool EstAdministrateur() {
    const TInfoUserDossier *s = InfoUserDossierExistant();
    return s && s->InfoUser().FAdministrateur;
}

// Every home window whose frame is built, from the last opened to the first.
template <class F> void PourChaqueFenetre(F AProc) {
    // Walks a copy, because AProc may open or close windows. The live list is asked again before
    // each pointer is used, so a window destroyed by an earlier step is skipped and not
    // dereferenced.
    const QList<TFoKvAccueil *> fenetres = Fenetres();
    for (int i = int(fenetres.size()) - 1; i >= 0; --i)
        if (Fenetres().contains(fenetres.at(i)) && fenetres.at(i)->FrKvAccueil())
            AProc(fenetres.at(i));
}

// In home mode the home page fills the main window.
void AuPremierPlan(TFoKvAccueil *AFenetre) {
    AFenetre->show();
    // Only a window that sits in an MDI area is maximised and made the active sub-window; the
    // others are just shown and raised.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(AFenetre->parentWidget()); sub && sub->mdiArea()) {
        sub->showMaximized();
        sub->mdiArea()->setActiveSubWindow(sub);
    }
    AFenetre->raise();
    AFenetre->activateWindow();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The window

TFoKvAccueil::TFoKvAccueil(QWidget *aOwner) : TFoBase(aOwner) {
    setObjectName(QStringLiteral("FoKvAccueil"));
    setWindowTitle(QStringLiteral("Accueil"));
    resize(780, 500);
    Fenetres().append(this);
}

TFoKvAccueil::~TFoKvAccueil() {
    // The home page that held the screen is gone: the ribbon comes back. A general closing leaves
    // the mode to the next opening of a dossier.
    if (RetientLEcran()) {
        ModeAccueilActif = false;
        AfficherRuban(true);
    }
    Fenetres().removeOne(this);
}

TFrBaseFicheClass TFoKvAccueil::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvAccueil>();
}

TFrKvAccueil *TFoKvAccueil::FrKvAccueil() const {
    return dynamic_cast<TFrKvAccueil *>(FFrame);
}

bool TFoKvAccueil::EnModele() const {
    const TFrKvAccueil *f = FrKvAccueil();
    return f && f->ModeleGroupe();
}

// A group's model is excluded, so an administrator can close it while home mode is on.
bool TFoKvAccueil::RetientLEcran() const {
    return ModeAccueilActif && !FermetureEnCours && FormStyle() == fsMDIChild && !EnModele();
}

void TFoKvAccueil::FormCreate() {
    TFoBase::FormCreate();
    if (TFrKvAccueil *f = FrKvAccueil())
        f->Tuiles()->setFocus();
}

void TFoKvAccueil::FormClose(TCloseAction &Action) {
    if (RetientLEcran()) {
        // The close is refused, so the user leaves through DefinirModeAccueil(false), or the main
        // window sets FermetureEnCours first.
        Action = caNone;
        return;
    }
    TFoBase::FormClose(Action);
    // Read after the base class has had its say, since it may change Action. The mark lets
    // FenetreAccueilPrincipale pass over a window that is closed but still in the list.
    FFermee = Action == caFree;
}

// ---------------------------------------------------------------------------------------------
// Home mode and opening

void SetAfficherRuban(std::function<void(bool)> AProc) {
    AfficherRubanProc() = std::move(AProc);
}

QList<TFoKvAccueil *> FenetresAccueil() {
    return Fenetres();
}

bool ModeAccueil() {
    return ModeAccueilActif;
}

bool InterfaceCompleteAutorisee() {
    return InterfaceCompletePermise || EstAdministrateur();
}

// The list is in opening order, so the oldest usable window wins. Windows being destroyed or
// already closed are passed over: they stay listed until their destructor runs.
TFoKvAccueil *FenetreAccueilPrincipale() {
    for (TFoKvAccueil *f : Fenetres())
        if (!f->IsDestroying() && !f->Fermee() && f->FormStyle() == fsMDIChild && f->FrKvAccueil() &&
            !f->EnModele())
            return f;
    return nullptr;
}

void DefinirModeAccueil(bool AActif) {
    // A member of a restricted group cannot leave home mode; the request is dropped without a
    // message.
    if (ModeAccueilActif && !AActif && !InterfaceCompleteAutorisee())
        return;
    TFoKvAccueil *principale = FenetreAccueilPrincipale();
    // Without a home window to show, a request to enter the mode becomes a request to leave it;
    // otherwise the ribbon would be hidden with nothing in its place. This also guarantees a
    // non-null window for AuPremierPlan.
    if (AActif && !principale)
        AActif = false;
    ModeAccueilActif = AActif;
    AfficherRuban(!AActif);
    if (AActif)
        AuPremierPlan(principale);
    MettreAJourCommandesAccueils();
}

void AccueilAuDemarrage() {
    // Put back before the rights check, so that the restriction of the dossier opened before does
    // not survive when the action is not allowed and the function returns early.
    ModeAccueilActif = false;
    InterfaceCompletePermise = true;
    AfficherRuban(true);
    const QString action = QStringLiteral("fenetres.accueil");
    if (!RegistreActions().Autorisee(action))
        return;
    const TAccueilConfig config = LireAccueilUtilisateur();
    InterfaceCompletePermise = config.InterfaceComplete;
    // A restricted user gets the home page even when the configuration does not ask for it at
    // start-up: with both settings false, a non-administrator still goes into home mode.
    if (config.OuvrirAuDemarrage || !InterfaceCompleteAutorisee())
        RegistreActions().Executer(action);
}

void OuvrirAccueil() {
    // The window must exist before the mode is set, because DefinirModeAccueil looks for it in the
    // list.
    Formes().execute(FormeClasseOf<TFoKvAccueil>());
    DefinirModeAccueil(true);
}

void ConfigurerAccueilsGroupes() {
    if (!EstAdministrateur()) {
        Prompts::ShowInformation(
            QString::fromUtf8("La préparation des écrans d'accueil est réservée aux administrateurs."));
        return;
    }
    const QList<TAccueilGroupe> groupes = ListerGroupesAccueil();
    if (groupes.isEmpty()) {
        Prompts::ShowInformation(QString::fromUtf8(
            "Aucun groupe d'utilisateurs : créez d'abord un groupe (Groupes utilisateurs)."));
        return;
    }
    // The first group by name is the fallback; the group prepared last replaces it if it is still
    // in the list.
    TGUID groupe = groupes.first().Id;
    for (const TAccueilGroupe &g : groupes)
        if (!DernierGroupe.IsEmpty() && g.Id == DernierGroupe)
            groupe = g.Id;
    ModifierAccueilGroupe(groupe);
}

bool ModifierAccueilGroupe(const TGUID &AGroupe) {
    // Remembered before the form opens, so a cancelled preparation also counts as the last choice.
    DernierGroupe = AGroupe;
    bool confirme = false;
    try {
        Formes().execute(
            FormeClasseOf<TFoKvAccueil>(), [&](TCustomInfoParams &p) { p.SetId(AGroupe); },
            [&](TCustomInfoParams &) { confirme = true; });
    } catch (...) {
        // The home pages are reloaded however the form ends; the exception then goes on to the
        // caller.
        ActualiserAccueils();
        throw;
    }
    ActualiserAccueils();
    return confirme;
}

// ---------------------------------------------------------------------------------------------
// Refreshes

void ActualiserAccueils() {
    PourChaqueFenetre([](TFoKvAccueil *f) {
        // Windows showing a group's model are left out, so a reload does not touch a model being
        // edited.
        if (!f->EnModele())
            f->FrKvAccueil()->Actualiser(TGUID::Empty());
    });
}

void MettreAJourCommandesAccueils() {
    PourChaqueFenetre([](TFoKvAccueil *f) { f->FrKvAccueil()->MettreAJourCommandes(); });
}

void RafraichirElementsAccueils() {
    PourChaqueFenetre([](TFoKvAccueil *f) {
        // Caught window by window: a failure is logged and the remaining windows are still
        // refreshed.
        try {
            f->FrKvAccueil()->RafraichirWidgets(true);
        } catch (const std::exception &e) {
            ErrorSink::Journaliser(e, QStringLiteral("Rafraichissement des widgets de l'accueil"));
        }
    });
}

void RafraichirListesAccueils() {
    PourChaqueFenetre([](TFoKvAccueil *f) {
        try {
            f->FrKvAccueil()->RafraichirWidgets(false);
        } catch (const std::exception &e) {
            ErrorSink::Journaliser(e, QStringLiteral("Rafraichissement des listes de l'accueil"));
        }
    });
}

namespace {
const TInscription gInscription(
    [] {
        // made before the registration ends, so that it is still there when the library unloads
        SetAfficherRuban({});
        InscrireFenetre("{6C1E2B7A-3F4D-4E8B-9A51-2D7C0F8B4A63}", FormeClasseOf<TFoKvAccueil>(),
                        InfoParamsClassOf<TAccueilInfoParams>());
        SetSurElementsModifies(RafraichirElementsAccueils);
        SetSurAlertesCalculees(RafraichirListesAccueils);
    },
    [] {
        // The callbacks are emptied so that nothing outside keeps a pointer to these functions
        // after the registration is undone.
        SetSurElementsModifies({});
        SetSurAlertesCalculees({});
        SetAfficherRuban({});
    });
} // namespace
