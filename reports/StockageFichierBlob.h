#pragma once
// A stored model's two copies, its file on disk and its content in the dossier: their dates in
// local time and seconds since 1970, which of the two exists and which is newer, and the reading
// of a file's or content's bytes as text.

#include "platform/DateTime.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

// Neither copy; only the file; only the content; both with dates equal within one second; both,
// the file newer; both, the content newer. Stored as 0 to 5.
enum TFileStreamCoexist { FSC_ALLNOT, FSC_FILE, FSC_BLOB, FSC_BOTH, FSC_FILENEWER, FSC_BLOBNEWER };

// False and ADate 0 for an empty name or a missing file; else the last-write time, local.
bool LireDateFichier(const QString &AFileName, TDateTime &ADate);
// Local date-time to seconds since 1970-01-01 UTC (fractions kept), with the local zone's offset
// at that date; and back.
double DateTimeLocalToEpoch(TDateTime ADate);
TDateTime EpochToDateTimeLocal(double ASeconds);
// A difference of exactly one second still counts as the same date.
TFileStreamCoexist FileStreamCoexist(bool AFileExists, bool ABlobExists, TDateTime AFileDate,
                                     TDateTime ABlobDate);

// A file's or content's bytes as text: a byte-order mark (UTF-8, UTF-16 of either order) names
// the encoding and is left out; else strict UTF-8 when the bytes are valid UTF-8, else
// Windows-1252 (the code page the program's users write in).
QString DecoderTexte(const QByteArray &ABytes);
