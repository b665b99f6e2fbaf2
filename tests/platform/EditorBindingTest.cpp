// The one binding of a widget to a field: an editor of the screens bound to a data source.

#include "platform/editors/Editors.h"
#include "tests/platform/GridTestSupport.h"
#include "tests/platform/RowsDataSet.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorBinding, ShowsWritesAndFollowsTheField) {
    TRecordingSink sink;
    TRowsDataSet ds;
    ds.Open();
    TDataSource source(&ds);
    TKvTextEdit code, qte;
    TKvCheckBox actif;
    code.SetDataBinding(&source, QStringLiteral("code"));
    qte.SetDataBinding(&source, QStringLiteral("qte"));
    actif.SetDataBinding(&source, QStringLiteral("actif"));
    EXPECT_EQ(code.text(), QStringLiteral("A"));
    EXPECT_TRUE(actif.isChecked());
    ds.Next();
    EXPECT_EQ(code.text(), QStringLiteral("B"));
    EXPECT_FALSE(actif.isChecked());

    // What the user types puts the dataset in edit and reaches the field at once.
    code.setText(QStringLiteral("B2"));
    emit code.textEdited(code.text());
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("code"))->AsString(), QStringLiteral("B2"));
    actif.setChecked(true);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("actif"))->AsBoolean());

    // A value the field refuses is shown to the user and the editor shows the field again.
    qte.setText(QStringLiteral("deux"));
    emit qte.textEdited(qte.text());
    ASSERT_EQ(sink.Shown.size(), 1);
    EXPECT_EQ(sink.Shown[0], QStringLiteral("'deux' n'est pas une valeur entière valide."));
    EXPECT_EQ(qte.text(), QStringLiteral("2"));

    ds.Post();
    EXPECT_EQ(ds.Rows[1][0].toString(), QStringLiteral("B2"));
    EXPECT_TRUE(ds.Rows[1][2].toBool());

    // Read-only fields and datasets make the editor read-only; closing empties it.
    ds.FieldByName(QStringLiteral("code"))->SetReadOnly(true);
    code.RefreshBinding();
    EXPECT_TRUE(code.isReadOnly());
    EXPECT_FALSE(qte.isReadOnly());
    ds.Close();
    EXPECT_EQ(code.text(), QString());
}

} // namespace
