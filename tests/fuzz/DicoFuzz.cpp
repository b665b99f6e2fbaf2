// The layout dictionary's encoding as stored in a settings row (column DICO), which any client
// version may have written. Reading never goes past the data and fails only with the layer's
// errors; what was read, written again, reads back to the same entries and the same bytes.

#include "kit/KvDico.h"
#include "platform/Exception.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::unique_ptr<TDictionnaire> dico;
    try {
        KvDico::Load(bytes, dico);
    } catch (const Exception &) {
        // "Buffer Trop petit" or "type de variant non supporte": the entries before it stay.
    }
    if (!dico)
        return 0;
    FUZZ_CHECK(dico->Count() <= dico->Capacity(), "count above room");

    const QByteArray written = KvDico::Save(*dico);
    std::unique_ptr<TDictionnaire> reread;
    try {
        KvDico::Load(written, reread);
    } catch (const Exception &e) {
        FUZZ_CHECK(false, "what was written cannot be read: %s", qPrintable(e.Message()));
    }
    FUZZ_CHECK(reread, "written data without magic");
    FUZZ_CHECK(KvDico::Save(*reread) == written, "a second writing differs");
    for (int i = 0; i < reread->Count(); ++i)
        FUZZ_CHECK(dico->Items(reread->Item(i).Key).isValid(), "a key appeared");
    return 0;
}
