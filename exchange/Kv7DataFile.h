#pragma once
// The data file of the export and reception scripts as both sides see it: UTF-8 lines ended by
// CR LF, comments ("*" first), header lines ("KEY=value", 21 keys) that steer the reception, and
// data rows cut into fields at the separator. Also the protected form in which an export writes a
// value, and the ".err" file of a reception.

#include "exchange/Kv7BigCsvFile.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QLatin1StringView>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <vector>

// The key of a line, in the order by which the reception dispatches them; EG_DATAROW for a data
// row (any other line).
enum SetEgal : quint8 {
    EG_DATE,
    EG_TABLE,
    EG_CATEGORIE,
    EG_CHAMPS,
    EG_TABLEDET,
    EG_REFERENCE,
    EG_ANNULE,
    EG_NOSPACE,
    EG_UNIQUE,
    EG_TABLECAT,
    EG_WHERE,
    EG_AFFECTER,
    EG_CODETABLE,
    EG_UPDSQL,
    EG_SEPARATEUR,
    EG_SQL,
    EG_SQLEXCEPT,
    EG_IFEXIST,
    EG_CODEPAGE,
    EG_MATCHING,
    EG_EXECUTE,
    EG_DATAROW = 255
};

constexpr int DataFileKeyCount = 21;

// The text of a key, "=" included ("DATE=", "TABLE=", ...).
QLatin1StringView DataFileKey(SetEgal AKey);

// A comment: the first character that is not a blank is "*".
bool IsCommentLine(QStringView ALine);

// The key of a header line: its text up to the first "=", without leading blanks and in any case,
// is one of the keys ("TABLE =" is none). AValueStart receives the index where the value begins.
// EG_DATAROW for any other line.
SetEgal HeaderKey(QStringView ALine, qsizetype *AValueStart = nullptr);

// The fields of one line as the reader cut it. A data row's fields stay slices of the row's UTF-8
// bytes and become text only when asked for, so that a reception pays for the fields it uses (a
// quoted field is read as text with its row); a CHAMPS= value and fields given as text are held
// as text. Each text is exactly what SplitFields gives for the decoded line (quotes removed, "|\n"
// as CR LF, "&" unwrapped). The slices view the reader's buffer: they stay valid until its next
// ReadLine.
class TDataRow {
public:
    qsizetype Count() const { return FCount; }
    bool IsEmpty() const { return FCount == 0; }
    // The text of field AIndex (0 <= AIndex < Count()).
    QString Texte(qsizetype AIndex) const;
    // The same into AText, whose storage is reused: a loop over many rows allocates little.
    void Texte(qsizetype AIndex, QString &AText) const;
    QString operator[](qsizetype AIndex) const { return Texte(AIndex); }
    // Every field's text.
    QStringList Textes() const;
    // Fields already as text, used as they are.
    void SetTextes(const QStringList &ATextes);
    void Clear();

private:
    friend class TDataFileReader;
    // Cuts a row holding a double quote: its fields with a quote are read as text at once, the
    // others stay slices.
    void SplitQuoted(QByteArrayView ARow, char ASeparator);

    struct TSlot {
        qsizetype start; // bytes of a slice
        qsizetype end;
        qsizetype text; // index in FTextes of a field read as text, or -1
    };

    const char *FBytes = nullptr;
    qsizetype FSize = 0;
    TByteMarks FMarks;         // the separators of the row, noted by the reader
    QStringList FTextes;       // the fields held as text
    std::vector<TSlot> FSlots; // the fields of a row holding a quote
    qsizetype FCount = 0;
    bool FAsText = false;
    bool FQuoted = false;
};

// Reads a data file line by line as a reception does: comments are passed over, a header line
// gives its key and its value without trailing separators (a "Q'{" block completed from the
// following lines up to the one holding "}'"), a data row its whole text and its fields. A
// CHAMPS= value is cut into fields too. A SEPARATEUR= line changes the separator from the next line
// on (an empty value leaves it). An empty line is a data row without fields: the reception
// decides what it means.
class TDataFileReader {
public:
    // Opens the file (buffer of ACapacityMiB MiB, 128 for the scripts, capped at the file's size).
    explicit TDataFileReader(const QString &AFileName, quint32 ACapacityMiB = 128);
    TDataFileReader(const QString &AFileName, TBufferBytes ACapacity);

    // The next line that is not a comment; false at the end of the file.
    bool ReadLine();

    SetEgal CurEgal() const { return FCurEgal; }
    // The value of a header line, or the whole data row (a row's text is decoded when first asked
    // for).
    const QString &Curligne() const;
    // The fields of a data row or of a CHAMPS= value; empty for other header lines. They view the
    // reader's buffer and stay valid until the next ReadLine: take the text of what must live
    // longer.
    const TDataRow &Cols() const { return FCols; }

    QChar Separateur() const { return FSeparateur; }
    void SetSeparateur(QChar ASeparateur) { FSeparateur = ASeparateur; }

    // Lines read from the file, comments and the lines of "Q'{" blocks included.
    qint64 InpCompteur() const { return FInpCompteur; }
    TCsvReadFile &File() { return FFile; }
    void Close() { FFile.Close(); }

private:
    bool NextLine();
    void SplitRow(QByteArrayView ARaw, bool AMarked);
    void ColsFromText(QStringView ALine);

    TCsvReadFile FFile;
    QString FLine;
    mutable QString FCurligne;
    mutable QByteArrayView FRowBytes; // a data row not yet decoded into FCurligne
    TDataRow FCols;
    SetEgal FCurEgal = EG_DATAROW;
    QChar FSeparateur = u';';
    qint64 FInpCompteur = 0;
};

// A field that a reception takes as the null value: empty, or "NULL" in any case.
bool IsNullField(QStringView AValue);

// The form in which an export writes one value so that a reception with this separator gives it
// back unchanged: a value holding the separator or a double quote is written between double
// quotes (inner ones doubled); each line break becomes "|\n"; a value that begins or ends with "&"
// or a double quote, or holds the text "|\n", is wrapped in "&" (inner "&" doubled). Any other
// value is written as it is. An empty value and "NULL" stay as they are: the reception reads both
// as null. CR LF comes back as CR LF; a lone CR or LF comes back as CR LF.
QString EncodeExportValue(const QString &AValue, QChar ASeparator);

// A data row of the export: the values encoded and joined with the separator. The first value is
// also put between double quotes when the line would otherwise read as a comment, a header line or
// an empty line.
QString JoinExportRow(const QStringList &AValues, QChar ASeparator);

// The error file of a data file: the same path with the extension ".err".
QString ErrorFileName(const QString &ADataFile);
// The first line of a reception's error list: "Fichier: " and the data file.
QString ErrorListHeader(const QString &ADataFile);
// The first line when the caller supplies the lines itself.
QString ErrorListHeaderScript();
// Deletes an old error file, when there is one (EInOutError when it stays).
void DeleteErrorFile(const QString &AErrorFile);
// Writes the error list (UTF-8, each line ended by CR LF) when it holds more than its first line,
// and answers whether it did; the file is replaced whole or not at all (EInOutError).
bool SaveErrorFile(const QStringList &AErrors, const QString &AErrorFile);
