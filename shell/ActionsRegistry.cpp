/*
 * Loads a JSON catalogue of actions and of links from bar items to actions, keeps the handlers
 * registered for each action id, and connects the two to the bar items of a window. Charger fills
 * the definitions, their index and the links; handlers can be registered only after that, because
 * Inscrire refuses an unknown id. LierComposants copies the handlers it finds into the objects it
 * creates, so registration has to come before binding. A click on a bound item passes through
 * TVelmorAction or TVelmorDeclencheur, which ask Autorisee again, while Executer starts a plain
 * handler by id alone.
 */
#include "shell/ActionsRegistry.h"

#include "framework/FrameRoutines.h"
#include "platform/JsonFull.h"
#include "platform/bars/Bars.h"
#include "platform/prompts/Prompts.h"
#include "shell/VelmorAction.h"

#include <QtCore/QFile>
#include <QtCore/QMetaObject>
#include <QtCore/QSet>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

extern "C" int velmor_resources_present(); // keeps the resource library (and its catalogue) linked

namespace {

const char *const CatalogueResource = ":/actions/CATALOGUE_ACTIONS.json";

// The member value as an object; anything else is a malformed catalogue.
const TJsonValue &CommeObjet(const TJsonValue &value, const QString &ou) {
    // Unlike unreadable text, a wrong shape raises an exception that leaves Charger and the
    // registry's constructor.
    if (!value.is_object())
        throw EInvalidCast(
            QStringLiteral("Erreur interne : le catalogue des actions est mal formé (%1 n'est pas un objet)")
                .arg(ou));
    return value;
}

// Qt's own classes end the search of a link along an owner's class chain.
bool EstClasseDuToolkit(const QMetaObject *mo) {
    // A capital must follow the Q: "QWidget" ends the search, "Quota" does not. An empty name
    // fails the first test and "Q" alone the second, on its terminating zero.
    const char *name = mo->className();
    return name[0] == 'Q' && name[1] >= 'A' && name[1] <= 'Z';
}

} // namespace

// ---------------------------------------------------------------- loading

TVelmorRegistreActions::TVelmorRegistreActions() : FScreenTips(std::make_unique<TScreenTipRepository>()) {
    velmor_resources_present();
    QFile file(QString::fromLatin1(CatalogueResource));
    // When the resource cannot be opened the registry stays empty: Definition gives nullptr for
    // every id, and any later registration throws.
    if (file.open(QIODevice::ReadOnly))
        Charger(file.readAll());
}

TVelmorRegistreActions::TVelmorRegistreActions(const QByteArray &catalogue)
    : FScreenTips(std::make_unique<TScreenTipRepository>()) {
    Charger(catalogue);
}

// Defined here because unique_ptr needs the complete TScreenTipRepository to delete it, and the
// header only declares that class.
TVelmorRegistreActions::~TVelmorRegistreActions() = default;

// Both parts are optional. Links are not checked against the definitions: one that names an
// unknown action is stored, and the methods that use it skip it.
void TVelmorRegistreActions::Charger(const QByteArray &catalogue) {
    TJsonValue root;
    try {
        root = Json::ParseUtf8(catalogue);
    } catch (const EJsonError &) {
        return; // unreadable text: an empty catalogue
    }
    // Valid JSON with another root, such as an array, also counts as an empty catalogue; only a
    // wrong shape further down throws.
    if (!root.is_object())
        return;

    if (Json::Has(root, QStringLiteral("actions"))) {
        // This is a reference into root, which therefore has to live until the loops are done.
        const TJsonValue &actions = CommeObjet(root["actions"], QStringLiteral("\"actions\""));
        for (auto it = actions.begin(); it != actions.end(); ++it) {
            const QString id = Json::FromStd(it.key());
            const TJsonValue &v = CommeObjet(it.value(), QStringLiteral("\"%1\"").arg(id));
            auto def = std::make_unique<TVelmorDefinitionAction>();
            def->FId = id;
            def->FLibelle = Json::GetString(v, QStringLiteral("libelle"));
            def->FTitre = Json::GetString(v, QStringLiteral("titre"));
            def->FDescription = Json::GetString(v, QStringLiteral("description"));
            def->FIcone = Json::GetString(v, QStringLiteral("icone"));
            // -1 stands for no image: binding takes the catalogue's index only from 0 upwards.
            def->FImage = Json::GetInt(v, QStringLiteral("image"), -1);
            def->FAide = Json::GetString(v, QStringLiteral("aide"), id);
            def->FCategorie = Json::GetString(v, QStringLiteral("categorie"));
            // Without a "droit" member an action is governed by its own id. With "droit" set to
            // "B", action "A" is allowed exactly when right "B" is.
            def->FDroit = Json::GetString(v, QStringLiteral("droit"), id);
            const QString cle = id.toLower();
            if (TVelmorDefinitionAction *ancienne = FIndex.value(cle)) {
                // A later member with the same id (in any case) replaces the earlier one, in its place.
                for (auto &d : FDefinitions)
                    if (d.get() == ancienne) {
                        // This assignment destroys the definition that ancienne points to, so the
                        // index entry has to be renewed straight away.
                        d = std::move(def);
                        FIndex[cle] = d.get();
                        break;
                    }
            } else {
                // The raw pointer is taken before the move empties def. It stays valid when the
                // vector grows, since only the unique_ptr moves and not the definition.
                FIndex.insert(cle, def.get());
                FDefinitions.push_back(std::move(def));
            }
        }
    }

    if (Json::Has(root, QStringLiteral("liaisons"))) {
        const TJsonValue &liaisons = CommeObjet(root["liaisons"], QStringLiteral("\"liaisons\""));
        for (auto it = liaisons.begin(); it != liaisons.end(); ++it) {
            const QString cle = Json::FromStd(it.key()).toLower();
            const TJsonValue &v =
                CommeObjet(it.value(), QStringLiteral("\"%1\"").arg(Json::FromStd(it.key())));
            // The hash has no order of its own, so this list keeps the order for DefinitionsLiees.
            // A key repeated in another case replaces the link but keeps its first place.
            if (!FLiaisons.contains(cle))
                FOrdreLiaisons.append(cle);
            FLiaisons.insert(cle, TVelmorLiaison{Json::GetString(v, QStringLiteral("action")),
                                                 Json::GetString(v, QStringLiteral("description"))});
        }
    }
}

// ---------------------------------------------------------------- lookups and handlers

const TVelmorDefinitionAction *TVelmorRegistreActions::Definition(const QString &AId) const {
    return FIndex.value(AId.toLower());
}

namespace {

// An id may take one handler of each kind: a second one is a registration fault, never a silent
// replacement that depends on the order in which libraries load.
template <typename H>
void Inscrire(QHash<QString, H> &AHandlers, const TVelmorDefinitionAction *ADefinition, const QString &AId,
              H AExecution) {
    // Both checks come before the insertion, so a refused registration leaves the table as it was.
    if (!ADefinition)
        throw Exception(QStringLiteral("Erreur interne : l'action ") + AId +
                        QStringLiteral(" est absente du catalogue des actions"));
    const QString cle = AId.toLower();
    if (AHandlers.contains(cle))
        throw Exception(QStringLiteral("Erreur interne : l'action ") + AId +
                        QStringLiteral(" a déjà un exécutant enregistré"));
    AHandlers.insert(cle, std::move(AExecution));
}

} // namespace

void TVelmorRegistreActions::Ajouter(const QString &AId, TVelmorExecution AExecution) {
    Inscrire(FExecutions, Definition(AId), AId, std::move(AExecution));
}

// Button handlers have a table of their own, so one id may have both kinds; a bound TVelmorAction
// then runs the plain one.
void TVelmorRegistreActions::AjouterPourBouton(const QString &AId, TVelmorExecutionBouton AExecution) {
    Inscrire(FExecutionsBouton, Definition(AId), AId, std::move(AExecution));
}

// The right asked for is the definition's, or the id itself when the id is unknown or its right is
// empty. An empty id is allowed, and so is everything while no authorisation function is
// installed.
bool TVelmorRegistreActions::Autorisee(const QString &AId) const {
    QString droit = AId;
    if (const TVelmorDefinitionAction *def = Definition(AId); def && !def->Droit().isEmpty())
        droit = def->Droit();
    if (droit.isEmpty())
        return true;
    return FAutorisation ? FAutorisation(droit) : true;
}

// False has two meanings: no plain handler, which is silent, or a refused right, which shows a
// warning. True says that the handler ran, not that its work succeeded.
bool TVelmorRegistreActions::Executer(const QString &AId) {
    const TVelmorExecution execution = FExecutions.value(AId.toLower());
    if (!execution)
        return false;
    // Not null here: a handler can only be registered for an existing definition, and definitions
    // are not removed after loading.
    const TVelmorDefinitionAction *def = Definition(AId);
    if (!Autorisee(AId)) {
        Prompts::ShowWarning(QStringLiteral("Votre groupe d'utilisateurs n'a pas le droit d'utiliser « ") +
                             def->Titre() + QStringLiteral(" »."));
        return false;
    }
    execution(*def);
    return true;
}

// Only plain handlers count, because a button handler cannot be started without its bar item.
bool TVelmorRegistreActions::Executable(const QString &AId) const {
    return bool(FExecutions.value(AId.toLower()));
}

bool TVelmorRegistreActions::Disponible(const QString &AId) const {
    if (!Definition(AId) || !Executable(AId) || !Autorisee(AId))
        return false;
    // Until a main window is set there is no ribbon to ask, and the first three conditions decide
    // alone.
    return !FFenetrePrincipale || FFenetrePrincipale->ActionAccessible(AId);
}

// Starts at the real class of the item's parent and climbs, so a link of a derived class wins over
// one of its base. For "btValider" in a class TFrX derived from TFrBaseDoc, it tries
// "tfrx.btvalider" and then "tfrbasedoc.btvalider". The result points into FLiaisons, which
// changes only during loading; cle is left alone when nothing matches.
const TVelmorLiaison *TVelmorRegistreActions::TrouverLiaison(const TBarItem *item, QString *cle) const {
    if (!item || !item->parent())
        return nullptr;
    const QString composant = item->Name().toLower();
    for (const QMetaObject *mo = item->parent()->metaObject(); mo && !EstClasseDuToolkit(mo);
         mo = mo->superClass()) {
        const QString k = QString::fromLatin1(mo->className()).toLower() + QLatin1Char('.') + composant;
        auto it = FLiaisons.constFind(k);
        if (it != FLiaisons.constEnd()) {
            if (cle)
                *cle = k;
            return &it.value();
        }
    }
    return nullptr;
}

QString TVelmorRegistreActions::IdentifiantAction(const TBarItem *ABouton) const {
    const TVelmorLiaison *liaison = TrouverLiaison(ABouton, nullptr);
    return liaison ? liaison->Action : QString();
}

// Looks up this exact class only and does not climb to base classes as TrouverLiaison does.
QString TVelmorRegistreActions::IdentifiantLiaison(const QString &AClasse, const QString &AComposant) const {
    return FLiaisons.value((AClasse + QLatin1Char('.') + AComposant).toLower()).Action;
}

// An item without a link gives an empty id, which Autorisee allows, so unlinked items are never
// refused.
bool TVelmorRegistreActions::BoutonAutorise(const TBarItem *ABouton) const {
    return Autorisee(IdentifiantAction(ABouton));
}

// Each linked action is replaced by the action that governs its right, and each of those is listed
// once. If "A" and "B" both have the right "C", the result holds "C" alone, at the place of the
// first link.
QList<const TVelmorDefinitionAction *> TVelmorRegistreActions::DefinitionsLiees() const {
    QList<const TVelmorDefinitionAction *> result;
    QSet<QString> vus;
    for (const QString &cle : FOrdreLiaisons) {
        const TVelmorDefinitionAction *def = Definition(FLiaisons.value(cle).Action);
        // The comparison is case-sensitive, but a difference in case only costs a lookup that
        // finds the same definition.
        if (def && def->Droit() != def->Id())
            def = Definition(def->Droit());
        if (!def)
            continue;
        const QString id = def->Id().toLower();
        if (vus.contains(id))
            continue;
        vus.insert(id);
        result.append(def);
    }
    return result;
}

// ---------------------------------------------------------------- binding

void TVelmorRegistreActions::LierComposants(QObject *AProprietaire) {
    if (!AProprietaire || FLiaisons.isEmpty())
        return;
    TBarActionList *liste = nullptr;
    // A copy of the list, because the action list and the triggers created in the loop become
    // children of this same owner.
    const QObjectList enfants = AProprietaire->children();
    for (QObject *enfant : enfants) {
        auto *item = qobject_cast<TBarItem *>(enfant);
        if (!item || !(qobject_cast<TBarButton *>(item) || qobject_cast<TBarSubItem *>(item)))
            continue;
        if (item->Action())
            continue; // bound earlier
        QString cle;
        const TVelmorLiaison *liaison = TrouverLiaison(item, &cle);
        if (!liaison)
            continue;
        const TVelmorDefinitionAction *def = Definition(liaison->Action);
        if (!def)
            continue;
        const QString hint = liaison->Description.isEmpty() ? def->Description() : liaison->Description;
        // Hiding comes before the action is created, so that the action copies the hidden state
        // below. Rights that change later do not update this, but the click checks them again.
        if (!Autorisee(def->Id()))
            item->SetVisible(ivNever);

        // The shortcut is part of the key because the footer shows it. Windows that match the same
        // link share one tip, as under "tfrbasedoc.btvalider|0", until an item has another
        // shortcut.
        const QString cleTip = cle + QLatin1Char('|') + QString::number(item->ShortCut());
        TScreenTip *tip = FTips.value(cleTip);
        if (!tip) {
            tip = FScreenTips->Add();
            tip->Header = def->Titre();
            tip->Description = hint;
            tip->Footer = item->ShortCut() ? QStringLiteral("Raccourci : ") + item->ShortCutText() +
                                                 QStringLiteral("      F1 : aide")
                                           : QStringLiteral("F1 : aide");
            FTips.insert(cleTip, tip);
        }
        item->SetScreenTip(tip);

        auto *bouton = qobject_cast<TBarButton *>(item);
        if ((bouton && bouton->ButtonStyle() == bsChecked) || item->Visible() == ivInCustomizing) {
            // The item keeps its own click code; only a button handler takes its click over.
            if (!def->Libelle().isEmpty())
                item->SetCaption(def->Libelle());
            item->SetHint(hint);
            if (TVelmorExecutionBouton execution = ExecutionBoutonDe(def->Id())) {
                // The trigger belongs to the owner, as the item does, so the raw pointer in the
                // lambda needs no separate release.
                auto *declencheur = new TVelmorDeclencheur(this, def, execution, AProprietaire);
                item->OnClick = [declencheur](QObject *sender) { declencheur->Clic(sender); };
            }
            continue;
        }

        // A catalogue index has a meaning only in the registered image lists. With another list,
        // or none, the item keeps its own index.
        int image = item->ImageIndex();
        if (def->Image() >= 0 && item->BarManager() && item->BarManager()->LargeImages() &&
            FListesImages.contains(item->BarManager()->LargeImages()))
            image = def->Image();
        // Created at the first item that needs it, so an owner without such items gets no list.
        if (!liste) {
            liste = new TBarActionList(AProprietaire);
            liste->SetSuspended(true);
        }
        auto *action = new TVelmorAction(this, def, item, liste);
        // These are copies: a handler registered after this point does not reach the action.
        action->FExecution = ExecutionDe(def->Id());
        action->FExecutionBouton = ExecutionBoutonDe(def->Id());
        action->SetCaption(def->Libelle().isEmpty() ? item->Caption() : def->Libelle());
        action->SetHint(hint);
        action->SetImageIndex(image);
        action->SetEnabled(item->Enabled());
        action->SetVisible(item->Visible() != ivNever);
        action->SetChecked(bouton && bouton->Down());
        action->SetHelpKeyword(def->Aide());
        action->SetCategory(def->Categorie());

        // Click code and shortcut are saved before the action is attached and set again
        // afterwards, so the result does not depend on what SetAction does to them.
        const TNotifyEvent clic = item->OnClick;
        const int raccourci = item->ShortCut();
        item->SetAction(action);
        // With a handler the item's own click is cleared and the action does the work. Without one
        // the old click stays, and TVelmorAction::Execute starts it through the item.
        item->OnClick = (action->FExecution || action->FExecutionBouton) ? TNotifyEvent() : clic;
        item->SetShortCut(raccourci);

        if (item->ImageIndex() != image)
            item->SetImageIndex(image);
        item->SetLargeImageIndex(image);
    }
}

// ---------------------------------------------------------------- bound objects

TVelmorAction::TVelmorAction(TVelmorRegistreActions *registre, const TVelmorDefinitionAction *definition,
                             TBarItem *bouton, QObject *owner)
    : TBarAction(owner), FRegistre(registre), FDefinition(definition), FBouton(bouton) {}

// Tries the plain handler, then the button handler, then the item's own click code. A refused
// right returns false without a message, unlike Executer.
bool TVelmorAction::Execute() {
    if (!FRegistre->Autorisee(FDefinition->Id()))
        return false;
    if (FExecution) {
        FExecution(*FDefinition);
        return true;
    }
    if (FExecutionBouton) {
        FExecutionBouton(*FDefinition, FBouton);
        return true;
    }
    // Click on an item tied to this action can lead back here. The flag makes that inner call
    // return false instead of recursing.
    if (FBouton && FBouton->OnClick && !FEnCours) {
        FEnCours = true;
        // The destructor clears the flag even when the click code throws; otherwise the action
        // would stay blocked.
        struct Garde {
            bool &f;
            ~Garde() { f = false; }
        } garde{FEnCours};
        FBouton->Click();
        return true;
    }
    return false;
}

TVelmorDeclencheur::TVelmorDeclencheur(TVelmorRegistreActions *registre,
                                       const TVelmorDefinitionAction *definition,
                                       TVelmorExecutionBouton execution, QObject *owner)
    : QObject(owner), FRegistre(registre), FDefinition(definition), FExecution(std::move(execution)) {}

// A refusal is silent here. A sender that is not a bar item reaches the handler as nullptr.
void TVelmorDeclencheur::Clic(QObject *Sender) {
    if (FRegistre->Autorisee(FDefinition->Id()))
        FExecution(*FDefinition, qobject_cast<TBarItem *>(Sender));
}

// ---------------------------------------------------------------- routines

TVelmorRegistreActions &RegistreActions() {
    // If the constructor throws on a malformed catalogue, the pointer stays empty and the next
    // call tries to load again.
    static std::unique_ptr<TVelmorRegistreActions> registre;
    if (!registre)
        registre = std::make_unique<TVelmorRegistreActions>();
    return *registre;
}

void LierComposants(QObject *AProprietaire) {
    RegistreActions().LierComposants(AProprietaire);
}

// The signature is that of a plain handler, so this function can be passed to Ajouter as it is.
void ExecutionNonMigree(const TVelmorDefinitionAction &ADefinition) {
    Prompts::ShowInformation(TexteFonctionnaliteEnMigration(ADefinition.Titre()));
}

bool ToucheCtrlEnfoncee() {
    // queryKeyboardModifiers asks the system for the present state; keyboardModifiers would give
    // the state at the last event received.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}
