#pragma once
// The rights of the logged-in user's group, as windows, the exercise record and the action
// catalogue ask them. The session says which rights hold: no dossier open, the built-in
// administrator profile (everything allowed), a group whose rights document was read, or a group
// whose rights could not be read (nothing allowed).

#include "data/KvAccessTypes.h"
#include "data/KvDomainEntities.h"
#include "platform/Guid.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

// One group's rights (the shell's access manager answers through it).
class IKvGroupRights {
public:
    virtual ~IKvGroupRights() = default;
    // The rights on one category: attrib 7 with every extra right when the group has no entry.
    virtual TAccessCompe AccessCompe(TCompoType AKind, const TGUID &ACatId) const = 0;
    // The action id (or right name) is forbidden to the group; compared without case.
    virtual bool ActionInterdite(const QString &AId) const = 0;
    // Names of the bar buttons that the category's windows of one list kind hide.
    virtual QStringList BoutonsMasques(TCompoType AKind, const TGUID &ACatId,
                                       TTypeStringList AList) const = 0;
};

enum class TSessionRightsState {
    NoSession,     // no dossier open: nothing in a dossier can be reached
    Administrator, // the built-in administrator profile: every right
    Group,         // the group's rights document was read
    Refused        // the group's rights could not be read: no right at all
};

namespace SessionRights {
TSessionRightsState State();
void SetNoSession();
void SetAdministrator();
void SetGroup(std::shared_ptr<const IKvGroupRights> ARights);
// The reason is the French text shown when the session reports the failure.
void SetRefused(const QString &AReason);
// The group's rights while the state is Group, else nullptr.
std::shared_ptr<const IKvGroupRights> Group();
QString RefusalReason();
} // namespace SessionRights

// Attrib 7 with every extra right: what a category without entry gets.
TAccessCompe FullAccessCompe();

// The group's rights on a category. Assigned is left false (the caller marks its cached copy).
TAccessCompe GetAccessCompe(TCompoType ACompoType, const TGUID &ACatId);

// Whether the group may use a right name (an action id or the id of the action that governs it).
bool DroitActionAccorde(const QString &ARightName);

// False when the category's entry hides the button AName in windows of that list kind, and for
// every button while the group's rights could not be read.
bool AccesAutorise(const QString &AName, TCompoType ACompoType, const TGUID &ACatId,
                   TTypeStringList ATypeList);
