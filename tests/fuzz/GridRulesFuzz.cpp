// The conditional-format rules of a grid are a JSON document stored per user, and their
// expressions are read against every painted cell. Any bytes either replace the rules or are
// refused with the one French message, leaving the rules in place; every expression read is
// evaluated on a few records without a fault (a wrong one is false); what was read, written and
// read again writes the same document.

#include "framework/GridConditionalRules.h"
#include "platform/Exception.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"
#include "tests/fuzz/FuzzInput.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QApplication>

namespace {

TGridTableView *View() {
    static TGridTableView *view = [] {
        auto *v = new TGridTableView();
        for (const char *c : {"Qte", "Client", "St Final", "Date", "Actif"})
            v->CreateColumn()->SetName(QLatin1String(c));
        auto *rows = new TGridMemorySource(v);
        v->DataController()->SetCustomDataSource(rows);
        rows->SetRecordCount(3);
        const QVariantList values[] = {
            {qlonglong(12), QStringLiteral("X"), -3.5, QDateTime(QDate(2026, 1, 2), QTime(3, 4)), true},
            {qlonglong(0), QString(), 0.0, QVariant(), false},
            {QVariant(), QStringLiteral("l'été"), 1e300, QDateTime(), QVariant()}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c)
                rows->SetValue(r, c, values[r][c]);
        return v;
    }();
    return view;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    View();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TGridConditionalRules rules(View());
    rules.Add({QStringLiteral("[Qte] > 1"), QColor(Qt::red), QColor()});
    const QByteArray before = rules.SaveRulesToStream();
    try {
        rules.LoadRulesFromStream(bytes);
    } catch (const Exception &e) {
        FUZZ_CHECK(e.Message() == QStringLiteral("Règles de mise en forme illisibles"), "another message: %s",
                   qPrintable(e.Message()));
        FUZZ_CHECK(rules.SaveRulesToStream() == before, "a refused document changed the rules");
        return 0;
    }
    for (const TGridExpressionRule &r : rules.Rules())
        for (int record = -1; record <= 3; ++record)
            (void)rules.Evaluer(r.Expression, record);
    // The bytes as an expression too: the painting reads whatever a rule holds.
    (void)rules.Evaluer(QString::fromUtf8(bytes), 0);
    const QByteArray written = rules.SaveRulesToStream();
    TGridConditionalRules again(View());
    try {
        again.LoadRulesFromStream(written);
    } catch (const Exception &e) {
        FUZZ_CHECK(written.isEmpty(), "what was written cannot be read: %s", qPrintable(e.Message()));
        return 0;
    }
    FUZZ_CHECK(again.SaveRulesToStream() == written, "a second writing differs");
    return 0;
}
