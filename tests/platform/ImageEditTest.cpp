// The picture editor: bound to a blob field, it shows the picture of the record and writes what
// the user changes once per action; clipboard, clear, icons and saving under another format.

#include "platform/editors/ImageEdit.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgSql.h"
#include "tests/platform/GridTestSupport.h"
#include "tests/platform/RowsDataSet.h"
#include "tests/support/PgTest.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <gtest/gtest.h>

namespace {

// Encodes an 8 by 8 picture of one colour in memory. The buffer writes straight into b, which
// stays empty if Qt has no writer for the format.
QByteArray Image(const char *AFormat, QColor ACouleur = Qt::red) {
    QImage i(8, 8, QImage::Format_ARGB32);
    i.fill(ACouleur);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    i.save(&buf, AFormat);
    return b;
}

// An in-memory dataset with the two cases the editor must tell apart: record A has a picture,
// record B a null blob. Values follow the order of the field definitions, so Rows[1][1] is the
// photo of B.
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
    // The counter is attached before the binding, so a notification sent while the field loads
    // would be counted too.
    e.OnEditValueChanged = [&](QObject *) { ++changements; };
    e.SetDataBinding(&source, QStringLiteral("photo"));
    EXPECT_FALSE(e.IsEmpty());
    EXPECT_EQ(e.Format(), QStringLiteral("png"));
    ds.Next();
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(changements, 0) << "loading from the field is not a change";

    QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
    // Between these two calls the paste changes the editor alone. EndUserAction writes the field,
    // which puts the dataset in edit state and raises one notification.
    e.BeginUserAction();
    e.PasteFromClipboard();
    EXPECT_EQ(ds.State(), dsBrowse) << "written at the end of the action";
    e.EndUserAction();
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(changements, 1);
    const QByteArray colle = ds.FieldByName(QStringLiteral("photo"))->AsBytes();
    EXPECT_EQ(QImage::fromData(colle).size(), QSize(4, 4));

    // Called outside a user action, Clear writes to the field at once.
    e.Clear();
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("photo"))->IsNull());
    ds.Post();
    // The posted row holds a null value, not an empty byte array.
    EXPECT_FALSE(ds.Rows[1][1].isValid());

    // A read-only dataset makes the editor read-only: nothing changes.
    ds.ReadOnlySet = true;
    // Going back to record A gives Clear a picture it could remove, and RefreshBinding makes the
    // editor take in the dataset's new read-only state.
    ds.First();
    e.RefreshBinding();
    EXPECT_FALSE(e.CanModify());
    e.Clear();
    EXPECT_FALSE(e.IsEmpty());
}

TEST(ImageEdit, CutCopyAndIcons) {
    TKvImageEdit e;
    e.SetEditValue(Image("png"));
    // Emptied first, so the image found afterwards can only come from the copy.
    QGuiApplication::clipboard()->clear();
    e.CopyToClipboard();
    EXPECT_FALSE(e.IsEmpty());
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
    e.CutToClipboard();
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_TRUE(e.EditValue().isNull());
    EXPECT_TRUE(e.CanPasteFromClipboard());

    // The clipboard still holds the picture cut above, so the refusal comes from the icon and not
    // from a lack of content.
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
    // The same format is saved as the original bytes, without encoding the picture again.
    EXPECT_EQ(f.readAll(), png);
    e.SaveToFile(dir.filePath(QStringLiteral("a.jpg")));
    EXPECT_EQ(QImageReader(dir.filePath(QStringLiteral("a.jpg"))).format(), QByteArray("jpeg"));
    // The folder "absent" was not created, so the file cannot be opened, and the failure is raised
    // to the caller.
    EXPECT_THROW(e.SaveToFile(dir.filePath(QStringLiteral("absent/a.png"))), Exception);
}

TEST(ImageEdit, UnreadableBytesRaiseAndKeepThePicture) {
    TKvImageEdit e;
    const QByteArray png = Image("png");
    e.SetEditValue(png);
    // SetPicture refuses bytes it cannot read and leaves the former picture in place.
    // SetEditValue, below, takes them without an error, so there IsEmpty speaks of the picture
    // shown while EditValue still returns the bytes.
    EXPECT_THROW(e.SetPicture("pas une image"), Exception);
    EXPECT_EQ(e.Donnees(), png);
    // A value of the database that is not a picture shows nothing but is kept.
    e.SetEditValue(QByteArray("abc"));
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(e.EditValue().toByteArray(), QByteArray("abc"));
}

// The picture of a record of the dossier: loaded by the user, saved in a bytea column and read
// back byte for byte.
class ImageEditPg : public PgDatabaseTest {};

TEST_F(ImageEditPg, PictureLoadedFromAFileIsSavedInTheByteaColumn) {
    std::unique_ptr<TKvPgDataBase> db = Connect();
    // A temporary table is visible to its own session alone, so the dataset and the checking query
    // must both use this connection.
    db->ExecuteDirect(
        QStringLiteral("CREATE TEMP TABLE photos(id uuid PRIMARY KEY DEFAULT uuidv7(), nom text, "
                       "photo bytea); INSERT INTO photos(nom) VALUES ('A')"));
    TRecordingSink sink;
    TKvPgDataSet ds;
    ds.SetDatabase(db.get());
    ds.SetSQL(QStringLiteral("SELECT id, nom, photo FROM photos"));
    ds.SetSQLUpdate(QStringLiteral("UPDATE photos SET photo = :photo WHERE id = :id"));
    ds.Open();
    TDataSource source(&ds);
    TKvImageEdit e;
    e.SetDataBinding(&source, QStringLiteral("photo"));
    EXPECT_TRUE(e.IsEmpty());
    ASSERT_TRUE(e.CanModify());

    QTemporaryDir dir;
    const QString fichier = dir.filePath(QStringLiteral("logo.jpg"));
    const QByteArray jpeg = Image("jpeg", Qt::green);
    {
        // The inner block closes the file, so its bytes are flushed before the editor loads it.
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg);
    }
    // The path of a picture: loaded into the editor, written to the field at the end of the
    // action, cached by Post, then sent to the server by ApplyUpdates.
    e.BeginUserAction();
    e.LoadFromFile(fichier);
    e.EndUserAction();
    EXPECT_EQ(e.Format(), QStringLiteral("jpeg"));
    ds.Post();
    ds.ApplyUpdates();

    TKvPgSql q;
    q.SetDatabase(db.get());
    q.SetSQL({QStringLiteral("SELECT photo FROM photos WHERE nom = 'A'")});
    q.Execute();
    QByteArray lu;
    QBuffer b(&lu);
    b.open(QIODevice::WriteOnly);
    q.ReadBlobToStream(0, &b);
    // JPEG is lossy, so equal bytes show that the file's content was stored as it was and not
    // decoded and encoded again.
    EXPECT_EQ(lu, jpeg);
    EXPECT_TRUE(sink.Shown.isEmpty());

    // Opened again, the record shows the stored picture.
    ds.Close();
    ds.Open();
    e.RefreshBinding();
    EXPECT_EQ(e.Donnees(), jpeg);
}

} // namespace
