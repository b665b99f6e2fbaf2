#pragma once
// Modules of classes and functions that every script loading them sees: a unit of the program
// registers its module when it starts (TInscription) and takes it back when it ends; a host
// loads every registered module into a script it creates (the report engine's scripts, the
// Pascal script engine).

#include <QtCore/QString>
#include <functional>

class TPascalScript;

using TPsModule = std::function<void(TPascalScript &)>;

namespace PascalModules {
// Raises Exception when the name is taken.
void Inscrire(const QString &AName, TPsModule AModule);
void Retirer(const QString &AName);
// Loads every module, in the order they were registered.
void Charger(TPascalScript &AScript);
} // namespace PascalModules
