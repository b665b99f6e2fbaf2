#pragma once
// The registry of the kit's editor properties classes, by class name with a description
// ("EditMontant|Editeur des montants des calculés"): each editor unit adds itself when it is
// loaded; screens and the layout store look editors up by name.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace KvEditorRepository {
void Register(const QString &className, const QString &description);
void Unregister(const QString &className);
// The description of a registered class; empty when it is not registered.
QString Description(const QString &className);
QStringList ClassNames();
} // namespace KvEditorRepository
