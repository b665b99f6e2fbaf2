// The registry stand-in on a settings file of a temporary folder: key paths and value names
// ignore case and slashes, keys opened with creation exist without values, values keep their
// kind rules, and everything is on disk as soon as it is written.

#include "platform/Registry.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives each test its own settings file, so no key survives from one test to the next. The folder
// is a member and therefore outlives TearDown.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registry.ini"))); }
    // The storage path is static and shared by every TRegistry, so it is replaced before FDir
    // removes the folder it points into.
    void TearDown() override { TRegistry::SetStorageFile(QString()); }
    QTemporaryDir FDir;
};

TEST_F(Registry, KeyPathsAndNamesIgnoreCase) {
    {
        // The inner block destroys this object, so the reads below cannot be answered from its
        // memory.
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("SOFTWARE\\VL7"), true));
        r.WriteString(QStringLiteral("CurrentPath"), QStringLiteral("C:\\App"));
        r.WriteString(QStringLiteral("a/b\\c%d"), QStringLiteral("x"));
    }
    TRegistry r; // a new object reads what the first wrote
    // Opened without creation, so success proves that the other case and the outer slashes lead to
    // the same key.
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\vl7\\"), false));
    EXPECT_TRUE(r.ValueExists(QStringLiteral("CURRENTPATH")));
    EXPECT_EQ(r.ReadString(QStringLiteral("currentpath")), QStringLiteral("C:\\App"));
    EXPECT_EQ(r.ReadString(QStringLiteral("A/B\\C%D")), QStringLiteral("x")) << "slashes stay in the name";
    QStringList names = r.GetValueNames();
    // Sorted because the order of the names is not part of the contract; the sort is case
    // sensitive, which puts "C" before "a".
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("CurrentPath"), QStringLiteral("a/b\\c%d")}))
        << "names keep the case they were written in";
    r.WriteString(QStringLiteral("CURRENTPATH"), QStringLiteral("D:\\App"));
    EXPECT_EQ(r.GetValueNames().size(), 2) << "another case writes the same value";
    EXPECT_EQ(r.ReadString(QStringLiteral("CurrentPath")), QStringLiteral("D:\\App"));
    // A missing string reads as empty, whereas ReadBool on a missing value throws.
    EXPECT_EQ(r.ReadString(QStringLiteral("absent")), QString());
}

TEST_F(Registry, KeysExistOnceCreatedAndRelativePathsFollowTheOpenKey) {
    TRegistry r;
    EXPECT_FALSE(r.OpenKey(QStringLiteral("\\Software\\VELMOR7\\Locals"), false));
    // The failed open above must not have created the parent key on its way.
    EXPECT_FALSE(r.KeyExists(QStringLiteral("\\Software\\VELMOR7")));
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\VELMOR7"), true));
    ASSERT_TRUE(r.OpenKey(QStringLiteral("Locals"), true)) << "relative to the open key";
    EXPECT_EQ(r.CurrentPath(), QStringLiteral("software/velmor7/locals"));
    // Closing the key makes the next path, which has no leading slash, resolve from the root
    // instead of from Locals.
    r.CloseKey();
    EXPECT_TRUE(r.KeyExists(QStringLiteral("software\\velmor7\\LOCALS"))) << "an empty key still exists";
    // A new object has no key open and so lists the top level, where the name appears in lower
    // case although it was created as "Software".
    EXPECT_EQ(TRegistry().GetKeyNames(), QStringList({QStringLiteral("software")}));

    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\VELMOR7"), false));
    r.WriteInteger(QStringLiteral("n"), 3);
    EXPECT_TRUE(r.DeleteValue(QStringLiteral("N")));
    EXPECT_TRUE(r.KeyExists(QStringLiteral("\\Software\\VELMOR7")))
        << "deleting its last value keeps the key";
    // Deleting a key takes its sub-keys along: Locals is gone as well.
    EXPECT_TRUE(r.DeleteKey(QStringLiteral("\\Software\\VELMOR7")));
    EXPECT_FALSE(r.KeyExists(QStringLiteral("\\Software\\VELMOR7\\Locals")));
}

TEST_F(Registry, IntegersAndBooleans) {
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(QStringLiteral("SOFTWARE\\VL7"), true));
    r.WriteBool(QStringLiteral("CheckVersionUpdate"), true);
    r.WriteInteger(QStringLiteral("Zoom"), -12);
    r.WriteString(QStringLiteral("texte"), QStringLiteral("abc"));
    EXPECT_TRUE(r.ReadBool(QStringLiteral("checkversionupdate")));
    EXPECT_EQ(r.ReadString(QStringLiteral("CheckVersionUpdate")), QStringLiteral("1"))
        << "kept as the integer 1";
    EXPECT_EQ(r.ReadInteger(QStringLiteral("zoom")), -12);
    // Text that is no number throws instead of reading as 0, so a caller can tell a wrong kind
    // from a real zero.
    EXPECT_THROW(r.ReadInteger(QStringLiteral("texte")), ERegistryException);
    EXPECT_THROW(r.ReadBool(QStringLiteral("absent")), ERegistryException);

    // The key already exists, so the open succeeds and the exception can only come from the write.
    TRegistry ro;
    ASSERT_TRUE(ro.OpenKeyReadOnly(QStringLiteral("SOFTWARE\\VL7")));
    EXPECT_THROW(ro.WriteString(QStringLiteral("x"), QStringLiteral("y")), ERegistryException);
}

} // namespace
