// The one binding of a widget to a field: an editor of the screens bound to a data source.

#include "platform/editors/Editors.h"
#include "platform/editors/LookupComboBox.h"
#include "platform/editors/RadioGroup.h"
#include "tests/platform/GridTestSupport.h"
#include "tests/platform/RowsDataSet.h"

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QRadioButton>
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

// The list of a lookup: keys in lower case, names to show.
class TListeVilles : public TRowsDataSet {
public:
    TListeVilles() : TRowsDataSet(true) {
        FieldDefs().Add(QStringLiteral("id"), ftWideString, 10);
        FieldDefs().Add(QStringLiteral("nom"), ftWideString, 20);
        Rows = {{QStringLiteral("a"), QStringLiteral("Alger")},
                {QStringLiteral("b"), QStringLiteral("Blida")}};
    }
};

TEST(EditorBinding, ALookupShowsTheNameOfTheKeyAndStoresTheKeyChosen) {
    TRecordingSink sink;
    TListeVilles villes;
    TDataSource listeSource(&villes);
    TRowsDataSet ds;
    ds.Open();
    TDataSource source(&ds);
    TKvLookupComboBox ville;
    ville.SetListSource(&listeSource);
    ville.SetListFieldName(QStringLiteral("nom"));
    ville.SetClearKey((Qt::CTRL | Qt::Key_Delete).toCombined());
    ville.SetDataBinding(&source, QStringLiteral("code"));
    EXPECT_EQ(ville.count(), 0) << "a closed list has no items";
    EXPECT_EQ(ville.currentIndex(), -1);

    // Opened after the record: the key held is shown, keys compare without case.
    villes.Open();
    ASSERT_EQ(ville.count(), 2);
    EXPECT_EQ(ville.currentText(), QStringLiteral("Alger"));
    ds.Next();
    EXPECT_EQ(ville.currentText(), QStringLiteral("Blida"));
    ds.Next();
    EXPECT_EQ(ville.currentIndex(), -1) << "C is no key of the list";

    // The user's choice stores the key of the row and survives a reload of the list.
    ville.setCurrentIndex(0);
    emit ville.activated(0);
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("code"))->AsString(), QStringLiteral("a"));
    villes.Close();
    villes.Open();
    EXPECT_EQ(ville.currentText(), QStringLiteral("Alger"));

    // The clearing key stores null, before a shortcut of the window on the same key; a read-only
    // editor keeps its value.
    QWidget fenetre;
    ville.setParent(&fenetre);
    int raccourci = 0;
    auto *supprimer = new QAction(&fenetre);
    supprimer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    fenetre.addAction(supprimer);
    QObject::connect(supprimer, &QAction::triggered, [&] { ++raccourci; });
    fenetre.show();
    fenetre.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&fenetre)); // shortcuts answer in the active window only
    ville.setFocus();
    QTest::keyClick(&ville, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("code"))->IsNull());
    EXPECT_EQ(raccourci, 0);
    EXPECT_EQ(ville.currentIndex(), -1);
    ville.setCurrentIndex(1);
    emit ville.activated(1);
    ville.SetReadOnly(true);
    QTest::keyClick(&ville, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("code"))->AsString(), QStringLiteral("b"));
    EXPECT_TRUE(sink.Shown.isEmpty());
    ville.setParent(nullptr);
}

TEST(EditorBinding, ARadioGroupChecksTheItemOfTheValueAndNoneForAnyOther) {
    TRowsDataSet ds; // qte: 1, 2, null
    ds.Rows.append({QStringLiteral("D"), 3, false});
    ds.Open();
    TDataSource source(&ds);
    TKvRadioGroup qte(QStringLiteral("Quantité"));
    qte.AddItem(QStringLiteral("un"), 1);
    qte.AddItem(QStringLiteral("deux"), 2);
    qte.AddItem(QStringLiteral("cinq"), 5);
    qte.SetDataBinding(&source, QStringLiteral("qte"));
    const std::pair<int, const char *> attendus[] = {{0, "un"}, {1, "deux"}, {-1, ""}, {-1, ""}};
    for (const auto &[index, texte] : attendus) {
        EXPECT_EQ(qte.ItemIndex(), index) << ds.RecNo();
        EXPECT_EQ(qte.Text(), QLatin1String(texte));
        ds.Next();
    }

    // A click writes the item's value; code sets the index without writing.
    ds.First();
    qte.Item(2)->click();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("qte"))->AsInteger(), 5);
    EXPECT_EQ(qte.EditValue(), QVariant(5));
    ds.Post();
    EXPECT_EQ(ds.Rows[0][1].toInt(), 5);
    qte.SetItemIndex(-1);
    EXPECT_FALSE(qte.EditValue().isValid());
    EXPECT_EQ(ds.Rows[0][1].toInt(), 5);
}

} // namespace
