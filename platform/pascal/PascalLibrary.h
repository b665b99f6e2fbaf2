#pragma once
// The language's own library, installed in every script: string, conversion, Format and
// FormatFloat, date, math and Variant functions, the dialogs (ShowMessage, MessageDlg,
// InputQuery, through IPascalPrompts), and the classes TObject, TPersistent, TStrings,
// TStringList, TIniFile and Exception with its usual descendants. Nothing here starts a process
// or opens a network connection: scripts reach only files and what their host registers.

#include "platform/pascal/PascalValue.h"

#include <QtCore/QStringList>

class TPascalScript;

void PsInstallLibrary(TPascalScript &AScript);

// The object behind TStrings / TStringList, for hosts that read or fill the lists scripts
// hand them.
struct TPsStrings {
    QStringList Lines;
    bool Sorted = false;
    bool CaseSensitive = false;
    int Duplicates = 0; // 0 dupIgnore, 1 dupAccept, 2 dupError
    QChar Delimiter = QLatin1Char(',');
    QChar QuoteChar = QLatin1Char('"');
    bool StrictDelimiter = false;
};

// The list an argument refers to (null for nil); raises when it is not a TStrings.
TPsStrings *PsStringsArg(const TPsValue &AValue);
// A new TStringList for a script: owned by the script when AOwned (freed by Free or when the
// last reference goes), otherwise the caller keeps it alive.
TPsValue PsStringsValue(TPascalScript &AScript, TPsStrings *AList, bool AOwned);

// Format of the Pascal library: %d %u %s %f %n %m %e %g %x with index, width and precision.
QString PsFormat(const QString &AFormat, const std::vector<TPsValue> &AArgs);
// FormatDateTime with French month and day names.
QString PsFormatDateTime(const QString &AFormat, double AValue);
// Members of an "array of const" argument written [a, b, c].
std::vector<TPsValue> PsOpenArray(const TPsValue &AValue);

// Internal parts of the library, one per file.
void PsInstallClasses(TPascalScript &AScript);
void PsInstallDialogs(TPascalScript &AScript);
