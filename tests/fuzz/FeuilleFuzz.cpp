// Mapping sheets of the picture import and the workbooks a reception reads: the cells of an .xlsx
// sheet part, the content of an .ods file and the rows of a .csv file. Any bytes give a table of
// texts or the reader's error naming the file; no reference or repeat makes it ask for more than a
// sheet can hold, in rows, columns or memory.

#include "platform/Exception.h"
#include "platform/workbook/Workbook.h"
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
    try {
        TWorkbook wb;
        wb.ReadOdsContentXml(bytes, QStringLiteral("fuzz.ods"));
        qint64 cells = 0;
        for (int i = 0; i < wb.SheetCount(); ++i) {
            const TWbSheet &s = *wb.Sheet(i);
            FUZZ_CHECK(s.RowCount() <= Workbook::MaxRows && s.ColCount() <= Workbook::MaxCols,
                       "a sheet past XFD1048576");
            for (const auto &r : s.Rows())
                cells += qint64(r.size());
        }
        FUZZ_CHECK(cells <= Workbook::MaxCells, "more cells than a workbook may expand to");
    } catch (const Exception &e) {
        FUZZ_CHECK(e.Message().contains(QStringLiteral("fuzz.ods")), "an error not naming the file");
    }
    try {
        const TFeuilleCalcul csv = LireTexteCsv(bytes);
        FUZZ_CHECK(csv.RowCount() <= bytes.size() + 1, "more rows than bytes");
    } catch (const Exception &) {
        // only a file of more cells than a workbook may expand to
        FUZZ_CHECK(bytes.size() > Workbook::MaxCells, "a small text refused");
    }
    return 0;
}
