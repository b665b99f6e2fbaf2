// Database paths: the URL and short forms, bare words, bracketed hosts, and how a parsed path is
// applied to a connection (parameter lines, read-only line).

#include "data/KvPathDatabase.h"
#include "data/KvPgDataBase.h"

#include <gtest/gtest.h>

namespace {

// One path and the parts expected from it. Everything but the port is UTF-8 text, and an empty
// string means the part stays empty after parsing.
struct PathCase {
    const char *path;
    const char *host;
    int port;
    const char *database;
    const char *user;
    const char *password;
    const char *params;
};

// GoogleTest finds this overload through the argument's namespace and names a failing case by its
// path; without it the struct would be printed as raw bytes.
void PrintTo(const PathCase &c, std::ostream *os) {
    *os << '"' << c.path << '"';
}

class PathParse : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathParse, GivesEachPart) {
    const PathCase c = GetParam();
    const TPathDatabase p = GetPathDatabase(QString::fromUtf8(c.path));
    EXPECT_EQ(p.Fcomputer, QString::fromUtf8(c.host));
    EXPECT_EQ(p.FPort, c.port);
    EXPECT_EQ(p.FDatabaseName, QString::fromUtf8(c.database));
    EXPECT_EQ(p.FUserName, QString::fromUtf8(c.user));
    EXPECT_EQ(p.FPassword, QString::fromUtf8(c.password));
    EXPECT_EQ(p.FParams, QString::fromUtf8(c.params));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PathParse,
    ::testing::Values(PathCase{"", "localhost", 5432, "", "", "", ""},
                      PathCase{"  compta  ", "127.0.0.1", 5432, "compta", "", "", ""},
                      PathCase{"localhost", "localhost", 5432, "", "", "", ""},
                      PathCase{"LocalHost", "LocalHost", 5432, "", "", "", ""},
                      PathCase{"10.0.0.5", "10.0.0.5", 5432, "", "", "", ""},
                      PathCase{"10.0.0.5:5433/compta", "10.0.0.5", 5433, "compta", "", "", ""},
                      PathCase{"10.0.0.5:abc/compta", "10.0.0.5", 5432, "compta", "", "", ""},
                      PathCase{"[::1]:5434/compta", "::1", 5434, "compta", "", "", ""},
                      PathCase{"[::1]/compta", "::1", 5432, "compta", "", "", ""},
                      PathCase{"[::1:5434/compta", "localhost", 5432, "compta", "", "", ""},
                      PathCase{"Postgres://10.0.0.5/compta?sslmode=require&connect_timeout=5", "10.0.0.5",
                               5432, "compta", "", "", "sslmode=require&connect_timeout=5"},
                      PathCase{"POSTGRESQL://martin:s3cr:et@serveur:6000/paie", "serveur", 6000, "paie",
                               "martin", "s3cr:et", ""},
                      PathCase{"martin@serveur/paie", "serveur", 5432, "paie", "martin", "", ""},
                      PathCase{"m%40x:p%20w@h/db", "h", 5432, "db", "m%40x", "p%20w", ""},
                      PathCase{":5433/compta", "localhost", 5433, "compta", "", "", ""}));

TEST(PathDatabase, LocalHostIsComparedExactly) {
    TPathDatabase p;
    for (const char *host : {"", "localhost", "127.0.0.1"}) {
        p.Fcomputer = QString::fromLatin1(host);
        EXPECT_TRUE(p.FIsDbPathLocal()) << host;
    }
    for (const char *host : {"LOCALHOST", "10.0.0.5", "127.0.0.2"}) {
        p.Fcomputer = QString::fromLatin1(host);
        EXPECT_FALSE(p.FIsDbPathLocal()) << host;
    }
}

TEST(PathDatabase, AppliedToAConnection) {
    TKvPgDataBase db;
    // An earlier parameter that must be gone afterwards: applying a path replaces the list and
    // does not add to it.
    db.SetParametres({QStringLiteral("application_name=old")});
    // The doubled & leaves an empty piece between the two parameters, which must not become a line
    // of its own. The last argument adds the read-only line after those of the path.
    AppliquerCheminBase(
        &db,
        GetPathDatabase(QStringLiteral("Postgres://10.0.0.5:5433/compta?sslmode=require&&connect_timeout=5")),
        false, true);
    EXPECT_EQ(db.Host(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(db.Port(), 5433);
    EXPECT_EQ(db.DatabaseName(), QStringLiteral("compta"));
    EXPECT_EQ(db.Parametres(),
              QStringList({QStringLiteral("sslmode=require"), QStringLiteral("connect_timeout=5"),
                           QStringLiteral("options=-c default_transaction_read_only=on")}));
    // This path has no parameters and asks for no read-only line, so both kinds left by the first
    // call must disappear.
    AppliquerCheminBase(&db, GetPathDatabase(QStringLiteral("compta")), false, false);
    EXPECT_TRUE(db.Parametres().isEmpty());
    // Applying a path only fills in the settings; opening the connection is left to the caller.
    EXPECT_FALSE(db.Connected());
}

} // namespace
