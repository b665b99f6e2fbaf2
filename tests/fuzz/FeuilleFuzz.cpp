// Mapping sheets of the picture import: the cells of an .xlsx sheet part and the rows of a .csv
// file. Any bytes give a table of texts or the reader's error naming the file; no reference makes
// it ask for more than a sheet can hold.

#include "platform/Exception.h"
#include "stock/FeuilleCalcul.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    TFuzzInput in(data, size);
    const QStringList shared{QStringLiteral("Code"), QStringLiteral("Nom")};
    const QByteArray bytes = in.Rest();
    try {
        const TFeuilleCalcul f = LireFeuilleXlsxXml(bytes, shared, QStringLiteral("fuzz.xlsx"));
        FUZZ_CHECK(f.RowCount() <= 1048576 && f.ColCount() <= 16384, "a sheet past XFD1048576");
    } catch (const Exception &e) {
        FUZZ_CHECK(e.Message().contains(QStringLiteral("fuzz.xlsx")), "an error not naming the file");
    }
    const TFeuilleCalcul csv = LireTexteCsv(bytes);
    FUZZ_CHECK(csv.RowCount() <= bytes.size() + 1, "more rows than bytes");
    return 0;
}
