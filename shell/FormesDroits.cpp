// Administration windows opened from user lists also need the group's right on the catalogue
// action that governs them; the refusal reads as the catalogue's own, with the action's title.

#include "data/KvGroupRights.h"
#include "framework/Formes.h"
#include "shell/ActionsRegistry.h"

namespace {

QString RefusSelonCatalogue(const QString &AIdAction) {
    TVelmorRegistreActions &registre = RegistreActions();
    const TVelmorDefinitionAction *def = registre.Definition(AIdAction);
    const QString droit = def && !def->Droit().isEmpty() ? def->Droit() : AIdAction;
    if (registre.Autorisee(AIdAction) && DroitActionAccorde(droit))
        return {};
    return QStringLiteral("Votre groupe d'utilisateurs n'a pas le droit d'utiliser « ") +
           (def ? def->Titre() : AIdAction) + QStringLiteral(" ».");
}

const bool refusInstalle = [] {
    SetRefusActionFenetre(&RefusSelonCatalogue);
    return true;
}();

} // namespace
