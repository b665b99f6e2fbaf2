/*
 * Keeps the member tables that describe host classes to scripts, and unwraps the object arguments
 * of a call. The Add methods each fill a TPsMember and hand it to one shared helper, which stores
 * it in a vector and records its place under the upper-cased name. Lookups start at the class
 * itself and climb the FAncestor links, so what they see depends on the chain set through
 * SetAncestor.
 */
#include "platform/pascal/PascalHost.h"

namespace {

TPsClass &Add(TPsClass &c, std::vector<TPsMember> &members, QHash<QString, int> &index, TPsMember m) {
    const QString up = m.Name.toUpper();
    // Checks this class's own table only, so a descendant may redeclare an ancestor's member and
    // hide it from Find.
    if (index.contains(up))
        throw Exception(QStringLiteral("Membre déjà déclaré : %1.%2").arg(c.Name(), m.Name));
    // The size before push_back is the slot the member is about to take: 0 for the first.
    index.insert(up, int(members.size()));
    members.push_back(std::move(m));
    return c;
}

} // namespace

void *TPsCall::ObjectArg(size_t i, const TPsClass *AClass) const {
    if (i >= Args.size())
        return nullptr;
    const TPsValue &v = Args[i];
    if (v.IsNil() || v.IsUnassigned())
        return nullptr;
    // A null AClass accepts any object that has an instance; TObject then serves only in the
    // message.
    if (!v.IsObject() || !v.Obj()->Instance || (AClass && !v.Obj()->Class->InheritsFrom(AClass)))
        throw EPascalError(QStringLiteral("Objet de classe %1 attendu")
                               .arg(AClass ? AClass->Name() : QStringLiteral("TObject")),
                           QStringLiteral("EInvalidCast"));
    return v.Obj()->Instance;
}

TPsClass &TPsClass::AddConstructor(const QString &ASyntax) {
    TPsMember m;
    m.K = TPsMember::Constructor;
    m.Sig = PsParseSignature(ASyntax);
    m.Name = m.Sig.Name;
    return Add(*this, FMembers, FIndex, std::move(m));
}

TPsClass &TPsClass::AddMethod(const QString &ASyntax) {
    TPsMember m;
    m.K = TPsMember::Method;
    m.Sig = PsParseSignature(ASyntax);
    m.Name = m.Sig.Name;
    return Add(*this, FMembers, FIndex, std::move(m));
}

TPsClass &TPsClass::AddProperty(const QString &AName, const QString &AType, bool AReadOnly) {
    TPsMember m;
    m.K = TPsMember::Property;
    m.Name = AName;
    m.TypeName = AType;
    m.ReadOnly = AReadOnly;
    return Add(*this, FMembers, FIndex, std::move(m));
}

TPsClass &TPsClass::AddIndexProperty(const QString &AName, const QString &AIndexType, const QString &AType,
                                     bool AReadOnly, bool ADefault) {
    TPsMember m;
    m.K = TPsMember::Property;
    m.Name = AName;
    m.TypeName = AType;
    m.IndexTypes = {AIndexType};
    m.ReadOnly = AReadOnly;
    m.IsDefault = ADefault;
    return Add(*this, FMembers, FIndex, std::move(m));
}

bool TPsClass::InheritsFrom(const TPsClass *c) const {
    for (const TPsClass *k = this; k; k = k->FAncestor)
        if (k == c)
            return true;
    return false;
}

const TPsMember *TPsClass::Find(const QString &AUpperName, const TPsClass **AOwner) const {
    for (const TPsClass *k = this; k; k = k->FAncestor) {
        auto it = k->FIndex.constFind(AUpperName);
        if (it != k->FIndex.cend()) {
            if (AOwner)
                *AOwner = k;
            // Points into the FMembers vector, so it must not be kept across a later Add on that
            // class, which may reallocate.
            return &k->FMembers[size_t(*it)];
        }
    }
    return nullptr;
}

const TPsMember *TPsClass::DefaultProperty(const TPsClass **AOwner) const {
    // The nearest class wins; within one class, the member declared first.
    for (const TPsClass *k = this; k; k = k->FAncestor)
        for (const TPsMember &m : k->FMembers)
            if (m.IsDefault) {
                if (AOwner)
                    *AOwner = k;
                return &m;
            }
    return nullptr;
}
