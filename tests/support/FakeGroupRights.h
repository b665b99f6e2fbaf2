#pragma once
// A user group's rights held in memory: one entry per category id, full access for the others, no
// forbidden action and no hidden button.

#include "data/KvGroupRights.h"
#include "platform/Guid.h"

#include <map>

class FakeGroup : public IKvGroupRights {
public:
    std::map<QString, TAccessCompe> entries;
    TAccessCompe AccessCompe(TCompoType, const TGUID &id) const override {
        auto it = entries.find(GuidToText(id));
        return it == entries.end() ? FullAccessCompe() : it->second;
    }
    bool ActionInterdite(const QString &) const override { return false; }
    QStringList BoutonsMasques(TCompoType, const TGUID &, TTypeStringList) const override { return {}; }
};
