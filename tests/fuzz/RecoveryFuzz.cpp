// Recovery copies are read back from the disk at start-up, whatever happened to them. Any text is
// a copy or not one (never an error escaping); a copy read, written, read and written again gives
// the same text.

#include "framework/documents/DocRecovery.h"
#include "platform/Exception.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TDocRecoverySnapshot s;
    try {
        if (!TDocRecoverySnapshot::TryFromJSON(text, QStringLiteral("copie.json"), s))
            return 0;
    } catch (const EConvertError &) {
        return 0; // a member of the wrong form: the service logs it and offers the others
    }
    const QString written = s.ToJSON();
    TDocRecoverySnapshot again;
    bool read = false;
    try {
        read = TDocRecoverySnapshot::TryFromJSON(written, QStringLiteral("copie.json"), again);
    } catch (const Exception &e) {
        FUZZ_CHECK(false, "what was written cannot be read: %s", qPrintable(e.Message()));
    }
    FUZZ_CHECK(read, "what was written is no copy");
    FUZZ_CHECK(again.ToJSON() == written, "a second writing differs");
    return 0;
}
