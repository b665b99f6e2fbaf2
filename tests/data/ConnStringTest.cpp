/*
 * Checks how TKvPgDataBase turns its properties and free-form parameter lines into a libpq
 * connection string, and how it behaves when there is no open connection. Only one test tries to
 * connect, and it expects to fail, so no server is needed.
 */
#include "data/KvPgDataBase.h"

#include <gtest/gtest.h>

namespace {

TEST(ConnString, FieldsInOrderQuotedAndEncodingAlways) {
    TKvPgDataBase db;
    EXPECT_EQ(db.Port(), 5432);
    // Unset fields are left out altogether, while the encoding is present even on an object nobody
    // has configured.
    EXPECT_EQ(db.BuildConnString(), QByteArray("port=5432 client_encoding='UTF8'"));

    db.SetHost(QStringLiteral("srv"));
    db.SetPort(0); // no port at all
    db.SetDatabaseName(QStringLiteral("Société"));
    db.SetUserName(QStringLiteral("ali"));
    // Inside a quoted value libpq needs a backslash before each quote and backslash, so a'b\c is
    // sent as 'a\'b\\c'.
    db.SetPassword(QStringLiteral("a'b\\c"));
    EXPECT_EQ(QString::fromUtf8(db.BuildConnString()),
              QStringLiteral(
                  "host='srv' dbname='Société' user='ali' password='a\\'b\\\\c' client_encoding='UTF8'"));
}

struct LineCase {
    const char *line;
    const char *sent; // "" when the line is dropped
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase. It makes a failing case show its line.
void PrintTo(const LineCase &c, std::ostream *os) {
    *os << '"' << c.line << '"';
}

class ConnStringLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConnStringLines, ParametresLines) {
    TKvPgDataBase db;
    // Port 0 removes the port field, leaving just the encoding and whatever the line contributes
    // after it.
    db.SetPort(0);
    db.SetParametres({QString::fromUtf8(GetParam().line)});
    const QByteArray base = "client_encoding='UTF8'";
    const QByteArray sent = GetParam().sent;
    EXPECT_EQ(db.BuildConnString(), sent.isEmpty() ? base : base + ' ' + sent);
}

// Only the first "=" separates name from value, so those inside options stay in the value. Blanks
// around both parts are trimmed before quoting. In "key='" one character is both first and last,
// so it must not pass for an already quoted value.
INSTANTIATE_TEST_SUITE_P(
    Table, ConnStringLines,
    ::testing::Values(LineCase{"options=-c default_transaction_read_only=on -c statement_timeout=60s",
                               "options='-c default_transaction_read_only=on -c statement_timeout=60s'"},
                      LineCase{"  application_name = VELMOR7 notifications ",
                               "application_name='VELMOR7 notifications'"},
                      LineCase{"options='-c a=b'", "options='-c a=b'"}, // already quoted: unchanged
                      LineCase{"sslmode", "sslmode"},                   // no "=": unchanged
                      LineCase{"=weird", "=weird"},                     // "=" first: unchanged
                      LineCase{"key='", "key='\\''"},                   // a lone quote is a value to quote
                      LineCase{"connect_timeout=3", "connect_timeout='3'"},
                      LineCase{"   ", ""})); // blank: dropped

TEST(ConnString, ErrorTextDecoding) {
    EXPECT_EQ(TKvPgDataBase::PgErrorToString(nullptr), QString());
    EXPECT_EQ(TKvPgDataBase::PgErrorToString(""), QString());
    EXPECT_EQ(TKvPgDataBase::PgErrorToString("relation « élément » absente"),
              QStringLiteral("relation « élément » absente"));
    // not UTF-8: read through the 8-bit code page
    EXPECT_EQ(TKvPgDataBase::PgErrorToString("caf\xe9"), QStringLiteral("café"));
}

TEST(ConnString, FailedConnectKeepsNoHandle) {
    TKvPgDataBase db;
    db.SetHost(QStringLiteral("127.0.0.1"));
    db.SetPort(1); // nothing listens there
    db.SetDatabaseName(QStringLiteral("nothing"));
    try {
        db.SetConnected(true);
        // FAIL returns from the test, so the state checks after the catch run only when the
        // connect has thrown.
        FAIL() << "connect should fail";
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_FALSE(e.Message().isEmpty());
        // No server answered, so there is no SQLSTATE to report.
        EXPECT_TRUE(e.SqlState().isEmpty());
    }
    EXPECT_EQ(db.Handle(), nullptr);
    EXPECT_FALSE(db.Connected());
    EXPECT_TRUE(db.ConnectionShutDown());
    // A connection that never opened counts as shut down, not as lost.
    EXPECT_FALSE(db.ConnectionLost());
}

TEST(ConnString, NoHandleMessages) {
    TKvPgDataBase db;
    const QString noHandle = QStringLiteral("Handle de connexion PostgreSQL non alloué.");
    try {
        db.SavePoint("a");
        FAIL();
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_EQ(e.Message(), noHandle);
    }
    try {
        db.EndTransaction();
        FAIL();
    } catch (const EKvPostgreSQLError &e) {
        // The missing BeginTransaction is reported here, not the missing handle.
        EXPECT_EQ(e.Message(), QStringLiteral("EndTransaction appelé sans BeginTransaction correspondant."));
    }
    // Rolling back with nothing open is silent, unlike EndTransaction, so cleanup code can call it
    // without a transaction.
    EXPECT_NO_THROW(db.RollBackTransaction());
    EXPECT_EQ(db.GetTableName(1259), QString());
}

} // namespace
