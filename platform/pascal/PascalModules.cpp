#include "platform/pascal/PascalModules.h"

#include "platform/Exception.h"

#include <utility>
#include <vector>

namespace {
std::vector<std::pair<QString, TPsModule>> &PsModuleList() {
    static std::vector<std::pair<QString, TPsModule>> l;
    return l;
}
} // namespace

namespace PascalModules {
void Inscrire(const QString &AName, TPsModule AModule) {
    for (const auto &m : PsModuleList())
        if (m.first.compare(AName, Qt::CaseInsensitive) == 0)
            throw Exception(QStringLiteral("Module de script déjà inscrit : %1").arg(AName));
    PsModuleList().emplace_back(AName, std::move(AModule));
}

void Retirer(const QString &AName) {
    auto &l = PsModuleList();
    for (auto it = l.begin(); it != l.end(); ++it)
        if (it->first.compare(AName, Qt::CaseInsensitive) == 0) {
            l.erase(it);
            return;
        }
}

void Charger(TPascalScript &AScript) {
    // a copy: a module may not change the list while it loads, but be safe if one does
    const auto modules = PsModuleList();
    for (const auto &m : modules)
        m.second(AScript);
}
} // namespace PascalModules
