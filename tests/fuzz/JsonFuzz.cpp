// Every JSON reader goes through Json::ParseUtf8 (recovery copies, catalogues, settings, the home
// page) and the binary resources through Json::FromBson. Any bytes either give a value or fail
// with the layer's own error; a value read, written and read again is the same value and writes
// the same text.

#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TJsonValue value;
    bool parsed = true;
    try {
        value = Json::ParseUtf8(bytes);
    } catch (const EJsonError &) {
        parsed = false;
    }
    if (parsed) {
        const QByteArray written = Json::DumpUtf8(value);
        TJsonValue again;
        try {
            again = Json::ParseUtf8(written);
        } catch (const EJsonError &e) {
            FUZZ_CHECK(false, "what was written cannot be read: %s", qPrintable(e.Message()));
        }
        FUZZ_CHECK(Json::DumpUtf8(again) == written, "a second writing differs");
        if (value.is_object()) {
            try {
                const QByteArray bson = Json::ToBson(value);
                FUZZ_CHECK(Json::DumpUtf8(Json::FromBson(bson)).size() > 0, "empty BSON reading");
            } catch (const EJsonError &) {
                // a key or value BSON cannot hold
            }
        }
    }
    try {
        (void)Json::DumpUtf8(Json::FromBson(bytes));
    } catch (const EJsonError &) {
    }
    return 0;
}
