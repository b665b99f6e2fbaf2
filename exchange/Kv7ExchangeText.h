#pragma once
// Plain text routines shared by the export and reception scripts: identifier scanners for script
// and header lines, the splitter that cuts a data row into fields, the cleaners of field values
// and the decoding of a binary value's text form.

#include "platform/Exception.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

// A "~B64" value whose compressed bytes are damaged.
class EZDecompressionError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EZDecompressionError"); }
};

// The identifier at the very start of S (leading blanks are not skipped: callers trim first): a
// letter or "_" then letters, digits and "_" (only ASCII letters count); with ADotted the full stop
// belongs to both classes, so that table.column reads whole. A name opened by a double quote must
// be closed by one, and keeps both quotes; otherwise the result is empty.
QString GetIdentifier(QStringView S, bool ADotted);

// The identifier at the start of S as GetIdentifier reads it, and in APos the position, counted
// from 1, where the next one may start: past the identifier, then past every character that cannot
// begin one (blanks, commas, colons, equals signs, digits, quotes...), or past the end. When S does
// not begin with an identifier the result is empty and APos is moved the same way from 1.
QString NextIdentifier(QStringView S, int &APos, bool ADotted);

// Cuts a line into fields at each separator outside a quoted part: each field has "|\n" turned
// into CR LF and is unwrapped (UnwrapValue). A separator at the end gives one more, empty, field;
// an empty line gives none. A null AQuote takes the first double or single quote of the line.
// The list is emptied first; its strings are reused, so that a loop over rows allocates little.
void SplitFields(QStringView ALine, QChar ASeparator, QChar AQuote, QStringList &AList);

// A field's text as SplitFields gives it once cut out: each "|\n" turned into CR LF, then unwrapped
// (UnwrapValue) when it begins and ends with the same "&" or double quote.
void CleanField(QString &AField);

// One field of ALine from APos (counted from 0), into AField; APos ends past the field and its
// separator. Outside a quoted part AQuote opens one (it is not kept); inside, two AQuote give one,
// a single AQuote closes the part and the separator is ordinary. When the line ends inside a
// quoted part, the field is the text before the opening quote followed by the raw text from that
// quote up to the next separator. A null AQuote becomes the first double or single quote met.
// AEndedOnSeparator tells whether the field stopped on a separator.
void ExtractField(QStringView ALine, qsizetype &APos, QChar ASeparator, QChar &AQuote, QString &AField,
                  bool &AEndedOnSeparator);

// S without any double quote.
QString RemoveQuotes(const QString &S);
// S without any blank (code 32) or no-break space (code 160).
QString RemoveBlanks(const QString &S);
// A value of more than one character that begins and ends with "&" loses both, and inside each "&"
// is dropped while the character after it stays (so "&&" gives "&"); otherwise the same with
// double quotes; any other value is returned unchanged.
QString UnwrapValue(const QString &S);
// CR LF in place of every "|\n" (vertical bar, backslash, small n).
QString ExpandLineBreaks(const QString &S);

// S is longer than four characters and begins with "~B64".
bool IsBase64Value(QStringView S);
// The bytes a binary value's text stands for: for "~B64" plus Base64 text, the Base64 bytes
// inflated as a zlib stream (EConvertError when the Base64 text is damaged, EZDecompressionError
// when the compressed bytes are); otherwise pairs of hexadecimal digits, any case, the first pair
// the first byte. An odd length or a character that is not a hexadecimal digit gives no bytes.
// A compressed value that would inflate past AMaxBytes raises EZDecompressionError once that much
// is reached: a few megabytes of text may stand for gigabytes.
constexpr qsizetype MaxBinaryValue = 256 * 1024 * 1024;
QByteArray DecodeBinaryValue(const QString &S, qsizetype AMaxBytes = MaxBinaryValue);
