// The home-page configuration is a JSON document stored per user and per group, which an
// administrator may edit as text. Any text either overlays the configuration or is refused with
// the home page's one French message; what was read, written and read again over the defaults
// writes the same document.

#include "platform/Exception.h"
#include "shell/accueil/AccueilConfig.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TAccueilConfig c = TAccueilConfig::ParDefaut();
    try {
        c.Appliquer(text, aoGroupe);
    } catch (const EAccueilConfig &) {
        return 0;
    }
    const QString written = c.VersJson();
    TAccueilConfig again = TAccueilConfig::ParDefaut();
    try {
        again.Appliquer(written, aoGroupe);
    } catch (const Exception &e) {
        FUZZ_CHECK(false, "what was written cannot be read: %s", qPrintable(e.Message()));
    }
    FUZZ_CHECK(again.VersJson() == written, "a second writing differs");
    (void)again.DifferencesJson(TAccueilConfig::ParDefaut(), true);
    return 0;
}
