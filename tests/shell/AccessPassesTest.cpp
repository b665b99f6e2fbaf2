#include "shell/AccessManager.h"
#include "shell/AccessRibbon.h"

#include "data/KvGroupRights.h"
#include "platform/bars/Bars.h"
#include "shell/ActionsRegistry.h"

#include <gtest/gtest.h>

namespace {

// Owners named like the main window and the list frame, so that the catalogue's links
// ("TMainFactForm.BtnDocsVente", "TFrBasekvSqlGrid.ExportCsv") bind their items. Inside an
// unnamed namespace they never meet the real classes at link time.
class TMainFactForm : public QObject {
    Q_OBJECT
};
class TFrBasekvSqlGrid : public QObject {
    Q_OBJECT
};

TEST(AccessPassesSetup, OwnerClassNamesMatchTheCatalogueLinks)
{
    TMainFactForm form;
    EXPECT_STREQ(form.metaObject()->className(), "TMainFactForm");
}

} // namespace

#include "AccessPassesTest.moc"
