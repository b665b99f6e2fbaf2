#pragma once
// Writing the values of an export script's parameters into its text before it runs: the first
// "PARAMSQL=NAME=" assignment line of each parameter carries the value entered (the interpreter
// keeps the first value it reads for a name), and the "@@NAME" placeholders of its SELECT
// statements become SQL literals. No widget here.

#include <QtCore/QString>
#include <QtCore/QStringList>

class TRapportParametres;

// Every parameter of AParams, in their order, written into AScript; the lines are joined again,
// each followed by a line break. Raises as RemplacerParametreScript does.
QString AppliquerParametresScript(const QString &AScript, const TRapportParametres &AParams);

// One parameter written into the lines. The key is "PARAMSQL=" and the name upper-cased; each
// line is compared without its leading blanks and control characters, upper-cased: the first
// line that begins with the key, followed by neither a letter, a digit nor "_", becomes the key, "=" and
// AValeurTexte (when none does, that line is inserted first); a line beginning with "SELECT " opens a query,
// which ends with the first line holding ";", and in those lines every "@@" followed by the name (any case)
// and then by neither a letter, a digit nor "_" becomes AValeurSql. A value holding a line break or another
// control character is refused: written into an assignment line it would add commands.
void RemplacerParametreScript(QStringList &ALines, const QString &AName, const QString &AValeurSql,
                              const QString &AValeurTexte);
