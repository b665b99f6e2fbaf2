// Report models come from files users exchange. Any bytes either load or are refused with the
// layer's error, leaving the report loaded before untouched; a model loaded, saved, loaded and
// saved again gives the same bytes both times.

#include "platform/Exception.h"
#include "platform/report/ReportModel.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TRptReport r;
    r.Name = QStringLiteral("avant");
    const QByteArray before = r.SaveToBytes();
    try {
        r.LoadFromBytes(bytes);
    } catch (const Exception &) {
        FUZZ_CHECK(r.SaveToBytes() == before, "a refused file changed the report");
        return 0;
    }
    const QByteArray saved = r.SaveToBytes();
    TRptReport again;
    try {
        again.LoadFromBytes(saved);
    } catch (const Exception &e) {
        FUZZ_CHECK(false, "what was saved cannot be loaded: %s", qPrintable(e.Message()));
    }
    FUZZ_CHECK(again.SaveToBytes() == saved, "a second saving differs");
    return 0;
}
