/*
 * Keeps one map from class name to description, built on first use so that static initialisers of
 * other units can register early; registering a name again replaces its description.
 */
#include "kit/KvEditorRepository.h"

#include <QtCore/QMap>

namespace {
QMap<QString, QString> &Items() {
    static QMap<QString, QString> items;
    return items;
}
} // namespace

void KvEditorRepository::Register(const QString &className, const QString &description) {
    Items().insert(className, description);
}
void KvEditorRepository::Unregister(const QString &className) {
    Items().remove(className);
}
QString KvEditorRepository::Description(const QString &className) {
    return Items().value(className);
}
QStringList KvEditorRepository::ClassNames() {
    return Items().keys();
}
