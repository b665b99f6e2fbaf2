// GUID text as rows, resources and documents carry it: whatever text is read, a GUID it yields
// is written back as the lower-case 36-character form and reads again as the same GUID.

#include "platform/Guid.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TGUID g;
    if (!TryTextToGuid(text, g)) {
        FUZZ_CHECK(TextToGuid(text) == TGUID{}, "a rejected text gave a GUID");
        return 0;
    }
    const QString written = GuidToText(g);
    FUZZ_CHECK(written.size() == 36 && written == written.toLower(), "bad text form");
    TGUID again;
    FUZZ_CHECK(TryTextToGuid(written, again) && again == g, "text form does not read back");
    TGUID braced;
    FUZZ_CHECK(TryTextToGuid(GUIDToString(g), braced) && braced == g, "braced form does not read back");
    return 0;
}
