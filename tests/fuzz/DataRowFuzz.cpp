// The reception's fast row reader against the plain text routines: for any bytes and separator,
// each data row's fields are exactly what decoding the line and SplitFields give, as the reader
// promises; any value written by the export reads back unchanged; and a binary value's text
// decodes within its bound.

#include "exchange/Kv7DataFile.h"
#include "exchange/Kv7ExchangeText.h"
#include "platform/Exception.h"
#include "tests/fuzz/FuzzInput.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringDecoder>

namespace {

QString TempFile() {
    static const QString path =
        QDir::tempPath() +
        QStringLiteral("/velmor-fuzz-datarow-%1.csv").arg(QCoreApplication::applicationPid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    TFuzzInput in(data, size);
    static const QChar separators[] = {u';', u',', u'\t', u'|', QChar(0xA7)};
    const QChar sep = separators[in.Byte() % 5];
    const uint8_t buffer = in.Byte();
    const QByteArray bytes = in.Rest();

    // Export then reception of each line taken as a value.
    const QStringList values = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    const QString row = JoinExportRow(values, sep);
    QStringList back;
    SplitFields(row, sep, u'"', back);
    if (!(values.size() == 1 && values.at(0).isEmpty())) { // an empty line has no field
        QStringList expected;
        for (QString v : values)
            expected << v.replace(QLatin1Char('\r'), QStringLiteral("\r\n")); // a lone CR comes back as CR LF
        FUZZ_CHECK(back == expected, "export row [%s] does not read back", qPrintable(row.toUtf8().toHex()));
    }

    // A binary value's text form: bytes, or the layer's error, never more than the bound.
    try {
        FUZZ_CHECK(DecodeBinaryValue(QString::fromUtf8(bytes), 1 << 20).size() <= (1 << 20),
                   "past the bound");
    } catch (const Exception &) {
        // damaged Base64 or compressed bytes, or a value past the bound
    }

    QFile f(TempFile());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(bytes);
    f.close();
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    try {
        TDataFileReader reader(TempFile(), TBufferBytes{16 + buffer});
        reader.SetSeparateur(sep);
        while (reader.ReadLine()) {
            if (reader.CurEgal() != EG_DATAROW)
                continue;
            QStringList expected;
            SplitFields(reader.Curligne(), reader.Separateur(), u'"', expected);
            FUZZ_CHECK(reader.Cols().Textes() == expected, "row [%s] cut differently from SplitFields",
                       qPrintable(reader.Curligne().toUtf8().toHex()));
        }
    } catch (const Exception &) {
        // a line the reader refuses
    }
    return 0;
}
