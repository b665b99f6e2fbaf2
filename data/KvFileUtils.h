#pragma once
// File helpers of the session, the error log and the dossier tools: UTF-8 log files with a
// byte-order mark, and time-stamped file names.

#include <QtCore/QString>

class QDateTime;

// Appends the UTF-8 bytes of text at the end of the file, creating it when missing; an empty file
// first receives the UTF-8 byte-order mark. Nothing else is added (the caller supplies its line
// breaks). Writers of this program to the same file wait for each other, so records never mix.
// Raises EFCreateError or EFOpenError when the file cannot be created or opened.
void AppendTextToFile(const QString &fileName, const QString &text);

// Opens a log file to append to it, as AppendTextToFile and the error log do: a new file is made
// readable and writable by its owner only; a symbolic link is never followed; a file that is not
// a regular file of the current user with one name only (a device, a pipe, another user's file,
// a hard link to some other file) is refused. -1 with errno set when it cannot be opened (ELOOP
// for a link, EPERM for a refused file); the descriptor is closed on exec.
int OpenLogFileForAppend(const QString &fileName);

// Rewrites a file without byte-order mark as UTF-8 with the mark: its bytes are read as UTF-8 when
// they are valid UTF-8, otherwise as Windows-1252 (the code page of the program's users). Nothing
// happens when the file is missing or already starts with the mark. The file is replaced
// atomically; EInOutError when it cannot be replaced, the old file being then left as it was.
void ConvertFileToUtf8(const QString &fileName);

// The name without its extension, "-", the time "yyyy-MM-dd HHhmmmnsss", then the extension:
// x.log becomes x-2024-03-05 14h07mn09s.log. The first form takes the current local time.
QString TimestampedFileName(const QString &fileName);
QString TimestampedFileName(const QString &fileName, const QDateTime &at);

// Decodes Windows-1252 bytes (the five undefined bytes map to the same code points).
QString DecodeWindows1252(const QByteArray &bytes);
