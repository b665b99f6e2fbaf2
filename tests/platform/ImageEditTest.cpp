// The picture editor: bound to a blob field, it shows the picture of the record and writes what
// the user changes once per action; clipboard, clear, icons and saving under another format.

#include "platform/editors/ImageEdit.h"
#include "tests/platform/RowsDataSet.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <gtest/gtest.h>

namespace {

QByteArray Image(const char *AFormat, QColor ACouleur = Qt::red) {
    QImage i(8, 8, QImage::Format_ARGB32);
    i.fill(ACouleur);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    i.save(&buf, AFormat);
    return b;
}

class TPhotos : public TRowsDataSet {
public:
    TPhotos() : TRowsDataSet(true) {
        FieldDefs().Add(QStringLiteral("code"), ftWideString, 20);
        FieldDefs().Add(QStringLiteral("photo"), ftBlob, 0);
        Rows = {{QStringLiteral("A"), Image("png")}, {QStringLiteral("B"), QVariant()}};
    }
};

TEST(ImageEdit, BoundToABlobFieldShowsAndWritesOncePerAction) {
    TPhotos ds;
    ds.Open();
    TDataSource source(&ds);
    TKvImageEdit e;
    int changements = 0;
    e.OnEditValueChanged = [&](QObject *) { ++changements; };
    e.SetDataBinding(&source, QStringLiteral("photo"));
    EXPECT_FALSE(e.IsEmpty());
    EXPECT_EQ(e.Format(), QStringLiteral("png"));
    ds.Next();
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(changements, 0) << "loading from the field is not a change";

    QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
    e.BeginUserAction();
    e.PasteFromClipboard();
    EXPECT_EQ(ds.State(), dsBrowse) << "written at the end of the action";
    e.EndUserAction();
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(changements, 1);
    const QByteArray colle = ds.FieldByName(QStringLiteral("photo"))->AsBytes();
    EXPECT_EQ(QImage::fromData(colle).size(), QSize(4, 4));

    e.Clear();
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("photo"))->IsNull());
    ds.Post();
    EXPECT_FALSE(ds.Rows[1][1].isValid());

    // A read-only dataset makes the editor read-only: nothing changes.
    ds.ReadOnlySet = true;
    ds.First();
    e.RefreshBinding();
    EXPECT_FALSE(e.CanModify());
    e.Clear();
    EXPECT_FALSE(e.IsEmpty());
}

TEST(ImageEdit, CutCopyAndIcons) {
    TKvImageEdit e;
    e.SetEditValue(Image("png"));
    QGuiApplication::clipboard()->clear();
    e.CopyToClipboard();
    EXPECT_FALSE(e.IsEmpty());
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
    e.CutToClipboard();
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_TRUE(e.EditValue().isNull());
    EXPECT_TRUE(e.CanPasteFromClipboard());

    e.SetEditValue(Image("ico"));
    EXPECT_TRUE(e.IsIcon());
    EXPECT_FALSE(e.CanPasteFromClipboard()) << "an icon takes no pasted picture";
}

TEST(ImageEdit, SavesItsOwnBytesOrConvertsForAnotherFormat) {
    QTemporaryDir dir;
    TKvImageEdit e;
    const QByteArray png = Image("png");
    e.SetEditValue(png);
    e.SaveToFile(dir.filePath(QStringLiteral("a.png")));
    QFile f(dir.filePath(QStringLiteral("a.png")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), png);
    e.SaveToFile(dir.filePath(QStringLiteral("a.jpg")));
    EXPECT_EQ(QImageReader(dir.filePath(QStringLiteral("a.jpg"))).format(), QByteArray("jpeg"));
    EXPECT_THROW(e.SaveToFile(dir.filePath(QStringLiteral("absent/a.png"))), Exception);
}

TEST(ImageEdit, UnreadableBytesRaiseAndKeepThePicture) {
    TKvImageEdit e;
    const QByteArray png = Image("png");
    e.SetEditValue(png);
    EXPECT_THROW(e.SetPicture("pas une image"), Exception);
    EXPECT_EQ(e.Donnees(), png);
    // A value of the database that is not a picture shows nothing but is kept.
    e.SetEditValue(QByteArray("abc"));
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(e.EditValue().toByteArray(), QByteArray("abc"));
}

} // namespace
