#pragma once
// The catalogue of user actions and their executors. Every command a user can start (a ribbon or
// bar button, a home-page tile or search result) is an action of one catalogue compiled into the
// program (":/actions/CATALOGUE_ACTIONS.json"): an id, its texts, image, help keyword, category
// and the id of the action whose right governs it, plus the links from named bar items of windows
// and frames ("TFrBaseDoc.btValider") to actions. Command units register one executor per id;
// windows and frames bind their bar items with LierComposants, which hides the items whose action
// the user's group may not run and routes their clicks through the registry, which checks the
// right again. All lookups ignore case. Main thread only.

#include "platform/Exception.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <vector>

class QByteArray;
class QObject;
class TBarItem;
class TScreenTip;
class TScreenTipRepository;

// A catalogue whose "actions" or "liaisons" part (or one of their members) is not an object.
class EInvalidCast : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EInvalidCast"); }
};

// One action of the catalogue. Id keeps the spelling of the catalogue.
class TVelmorDefinitionAction {
public:
    QString Id() const { return FId; }
    QString Libelle() const { return FLibelle; }
    QString Titre() const { return FTitre; }
    QString Description() const { return FDescription; }
    QString Icone() const { return FIcone; }
    int Image() const { return FImage; }
    QString Aide() const { return FAide; }
    QString Categorie() const { return FCategorie; }
    QString Droit() const { return FDroit; }

private:
    friend class TVelmorRegistreActions;
    QString FId, FLibelle, FTitre, FDescription, FIcone;
    int FImage = -1;
    QString FAide, FCategorie, FDroit;
};

// A link from a named component of a class to an action, with its own hint when it has one.
struct TVelmorLiaison {
    QString Action;
    QString Description;
};

// The handler of an action started from anywhere.
using TVelmorExecution = std::function<void(const TVelmorDefinitionAction &)>;
// The handler of an action that needs the bar item it was clicked from.
using TVelmorExecutionBouton = std::function<void(const TVelmorDefinitionAction &, TBarItem *)>;
// Answers whether the user's group may use a right (an action id); installed by the session.
using TVelmorAutorisation = std::function<bool(const QString &droit)>;

// What the main window offers to command handlers and to the registry.
class IVelmorFenetrePrincipale {
public:
    virtual ~IVelmorFenetrePrincipale() = default;
    virtual void OuvrirDossier() = 0;
    virtual void FermerFenetres() = 0;
    virtual void RechargerMenus() = 0;
    // Whether a button of the ribbon runs this action and the user can reach it now.
    virtual bool ActionAccessible(const QString &AId) = 0;
};

// The action registry: definitions, links, handlers and the screen tips made by binding.
class TVelmorRegistreActions {
public:
    // Loads the catalogue compiled into the program; a missing or unreadable one leaves it empty.
    TVelmorRegistreActions();
    // Loads a catalogue given as UTF-8 JSON text.
    explicit TVelmorRegistreActions(const QByteArray &catalogue);
    ~TVelmorRegistreActions();
    TVelmorRegistreActions(const TVelmorRegistreActions &) = delete;
    TVelmorRegistreActions &operator=(const TVelmorRegistreActions &) = delete;

    // Every definition in catalogue order.
    const std::vector<std::unique_ptr<TVelmorDefinitionAction>> &Definitions() const { return FDefinitions; }
    // nullptr when the id is not in the catalogue.
    const TVelmorDefinitionAction *Definition(const QString &AId) const;
    // The links, keyed by lower-cased "class.component".
    const QHash<QString, TVelmorLiaison> &Liaisons() const { return FLiaisons; }

    // Register a handler; an id absent from the catalogue, or one that already has a handler of
    // that kind, raises "Erreur interne : …" naming the id.
    void Ajouter(const QString &AId, TVelmorExecution AExecution);
    void AjouterPourBouton(const QString &AId, TVelmorExecutionBouton AExecution);

    // Runs the plain handler of an id with the right check; a refusal shows a warning.
    bool Executer(const QString &AId);
    bool Executable(const QString &AId) const;
    bool Disponible(const QString &AId) const;
    bool Autorisee(const QString &AId) const;

    QString IdentifiantAction(const TBarItem *ABouton) const;
    QString IdentifiantLiaison(const QString &AClasse, const QString &AComposant) const;
    bool BoutonAutorise(const TBarItem *ABouton) const;
    // The actions whose right the rights editor offers (those linked to components).
    QList<const TVelmorDefinitionAction *> DefinitionsLiees() const;

    // Binds the bar items that AProprietaire directly owns to their actions.
    void LierComposants(QObject *AProprietaire);

    TVelmorAutorisation Autorisation() const { return FAutorisation; }
    void SetAutorisation(TVelmorAutorisation v) { FAutorisation = std::move(v); }
    IVelmorFenetrePrincipale *FenetrePrincipale() const { return FFenetrePrincipale; }
    void SetFenetrePrincipale(IVelmorFenetrePrincipale *v) { FFenetrePrincipale = v; }
    // The image lists whose indexes the catalogue's "image" values are (compared by identity);
    // filled by the image module.
    void SetListesImagesPrincipales(const QList<const QObject *> &v) { FListesImages = v; }

    TScreenTipRepository &ScreenTips() { return *FScreenTips; }

    // The plain and button handlers, looked up by lower-cased id (for bound actions).
    TVelmorExecution ExecutionDe(const QString &AId) const { return FExecutions.value(AId.toLower()); }
    TVelmorExecutionBouton ExecutionBoutonDe(const QString &AId) const {
        return FExecutionsBouton.value(AId.toLower());
    }

private:
    void Charger(const QByteArray &catalogue);
    // The link of an item, searched along its owner's class chain; sets the matched key.
    const TVelmorLiaison *TrouverLiaison(const TBarItem *item, QString *cle) const;

    std::vector<std::unique_ptr<TVelmorDefinitionAction>> FDefinitions;
    QHash<QString, TVelmorDefinitionAction *> FIndex;
    QHash<QString, TVelmorLiaison> FLiaisons;
    QList<QString> FOrdreLiaisons;
    QHash<QString, TVelmorExecution> FExecutions;
    QHash<QString, TVelmorExecutionBouton> FExecutionsBouton;
    std::unique_ptr<TScreenTipRepository> FScreenTips;
    QHash<QString, TScreenTip *> FTips;
    IVelmorFenetrePrincipale *FFenetrePrincipale = nullptr;
    TVelmorAutorisation FAutorisation;
    QList<const QObject *> FListesImages;
};

// The single registry, created (and the catalogue loaded) on first use.
TVelmorRegistreActions &RegistreActions();
// Binds the bar items of a window or frame; called by each record frame and by the main window.
void LierComposants(QObject *AProprietaire);
// The handler of actions whose feature is not available yet: an information message.
void ExecutionNonMigree(const TVelmorDefinitionAction &ADefinition);
// True while the Ctrl key is held down (handlers pass it as the "new window" flag).
bool ToucheCtrlEnfoncee();
