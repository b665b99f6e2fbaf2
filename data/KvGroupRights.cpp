/*
 * Keeps, for the whole process, which rights hold for the session and answers the access questions
 * from them. Setters replace the state, the group and the refusal reason together under one lock;
 * queries copy the state and the group under that lock, then question the group after releasing
 * it. The shared pointer keeps the rights alive for a query in progress while another thread
 * replaces them.
 */
#include "data/KvGroupRights.h"

#include <mutex>

namespace {

// The group is set exactly when the state is Group: SetGroup turns a null pointer into Refused and
// the other setters pass nullptr. The queries rely on it and use the group without testing it.
struct Current {
    std::mutex lock;
    TSessionRightsState state = TSessionRightsState::NoSession;
    std::shared_ptr<const IKvGroupRights> group;
    QString reason;
};

Current &Rights() {
    static Current c;
    return c;
}

void Set(TSessionRightsState state, std::shared_ptr<const IKvGroupRights> group, const QString &reason) {
    Current &c = Rights();
    std::lock_guard<std::mutex> g(c.lock);
    c.state = state;
    // The former group may be destroyed here with the lock held, so the destructor of an
    // implementation must not call back into SessionRights.
    c.group = std::move(group);
    c.reason = reason;
}

// A consistent snapshot of the state and the group's rights.
TSessionRightsState Snapshot(std::shared_ptr<const IKvGroupRights> &group) {
    Current &c = Rights();
    std::lock_guard<std::mutex> g(c.lock);
    group = c.group;
    return c.state;
}

} // namespace

namespace SessionRights {

TSessionRightsState State() {
    std::shared_ptr<const IKvGroupRights> g;
    return Snapshot(g);
}

void SetNoSession() {
    Set(TSessionRightsState::NoSession, nullptr, QString());
}
void SetAdministrator() {
    Set(TSessionRightsState::Administrator, nullptr, QString());
}

void SetGroup(std::shared_ptr<const IKvGroupRights> ARights) {
    // Missing rights must end in refusal, since the states without a group other than Refused
    // grant everything.
    if (!ARights) {
        SetRefused(QStringLiteral(
            "Les droits du groupe d'utilisateurs ne sont pas chargés : aucun droit n'est accordé."));
        return;
    }
    Set(TSessionRightsState::Group, std::move(ARights), QString());
}

void SetRefused(const QString &AReason) {
    Set(TSessionRightsState::Refused, nullptr, AReason);
}

std::shared_ptr<const IKvGroupRights> Group() {
    std::shared_ptr<const IKvGroupRights> g;
    Snapshot(g);
    return g;
}

QString RefusalReason() {
    Current &c = Rights();
    std::lock_guard<std::mutex> g(c.lock);
    return c.reason;
}

} // namespace SessionRights

TAccessCompe FullAccessCompe() {
    TAccessCompe a;
    a.Attrib = 7;
    a.AffMarge = a.Transfert = a.ModifPrix = a.Modiftarif = true;
    a.DepassCredit = a.ModifTotaux = a.AffPrixAchat = true;
    return a;
}

TAccessCompe GetAccessCompe(TCompoType ACompoType, const TGUID &ACatId) {
    std::shared_ptr<const IKvGroupRights> group;
    switch (Snapshot(group)) {
    case TSessionRightsState::Group:
        return group->AccessCompe(ACompoType, ACatId);
    case TSessionRightsState::Refused:
        return TAccessCompe{}; // hidden, no extra right
    // NoSession and Administrator both get full access.
    default:
        return FullAccessCompe();
    }
}

bool DroitActionAccorde(const QString &ARightName) {
    std::shared_ptr<const IKvGroupRights> group;
    switch (Snapshot(group)) {
    case TSessionRightsState::Group:
        // The group lists what is forbidden, so a name it does not know is granted.
        return !group->ActionInterdite(ARightName);
    case TSessionRightsState::Refused:
        return false;
    default:
        return true;
    }
}

bool AccesAutorise(const QString &AName, TCompoType ACompoType, const TGUID &ACatId,
                   TTypeStringList ATypeList) {
    std::shared_ptr<const IKvGroupRights> group;
    switch (Snapshot(group)) {
    case TSessionRightsState::Group:
        return !group->BoutonsMasques(ACompoType, ACatId, ATypeList).contains(AName, Qt::CaseInsensitive);
    case TSessionRightsState::Refused:
        return false;
    default:
        return true;
    }
}
