#pragma once
// Cuts an SQL script into its statements, knowing enough of PostgreSQL's lexical rules not to cut
// inside string literals, quoted identifiers, comments and dollar-quoted bodies. Schema creation
// and update run scripts through it.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// One statement of a script: its text (trimmed, with its terminating semicolon and any comment
// that precedes it) and the 0-based index of the script line on which it ends.
struct TSQLScriptStatement {
    QString SQL;
    int Line = 0;
};

// The statements of a script given as its lines, in order. A statement ends at a semicolon, or
// where a line ends with "!!" (the marks belong to no statement); a last statement without a
// terminator is kept. Raises Exception "Script SQL incomplet à la ligne %d : …" when the script
// ends inside a string, a quoted identifier, a dollar-quoted body or a block comment.
QList<TSQLScriptStatement> SplitSqlScript(const QStringList &lines);

// The number of statements of a script text (lines split at CR LF, LF or CR).
int CountScriptStatements(const QString &script);

// The lines of a text as a list: a final line break makes no empty last line.
QStringList ScriptTextToLines(const QString &script);
