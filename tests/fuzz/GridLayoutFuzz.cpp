// The saved layout of a grid view is a JSON document in the window settings a user may carry
// from one machine to another. Any bytes either apply to the view's columns or are refused with a
// JSON error, without a fault; the view's columns stay the same ones; the layout written after
// is read back to the same layout.

#include "kit/KvGridViewLayout.h"
#include "platform/Json.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "tests/fuzz/FuzzInput.h"

#include <QtWidgets/QApplication>
#include <memory>

namespace {

std::unique_ptr<TGridTableView> NewView() {
    auto v = std::make_unique<TGridTableView>();
    v->setObjectName(QStringLiteral("vue"));
    for (const char *c : {"code", "libelle", "qte", "prix", "date"})
        v->CreateColumn()->SetName(QLatin1String(c));
    return v;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::unique_ptr<TGridTableView> view = NewView();
    try {
        KvGridViewLayout::RestoreFromStream(view.get(), bytes, QStringLiteral("vue"), QString());
    } catch (const EJsonError &) {
        return 0;
    }
    FUZZ_CHECK(view->DataController()->ColumnCount() == 5, "columns were created or deleted");
    const QByteArray written = KvGridViewLayout::StoreToStream(view.get(), QStringLiteral("vue"), QString());
    const std::unique_ptr<TGridTableView> again = NewView();
    try {
        KvGridViewLayout::RestoreFromStream(again.get(), written, QStringLiteral("vue"), QString());
    } catch (const EJsonError &e) {
        FUZZ_CHECK(false, "what was written cannot be read: %s", qPrintable(e.Message()));
    }
    FUZZ_CHECK(KvGridViewLayout::StoreToStream(again.get(), QStringLiteral("vue"), QString()) == written,
               "a second writing differs");
    return 0;
}
