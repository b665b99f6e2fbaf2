// Many new rows in one statement: which INSERT texts are rewritten to read one array a
// placeholder, what they become, which are left to the row-by-row writing, and the text form of
// the arrays.

#include "data/KvPgInsertRows.h"
#include "data/KvPgBinary.h"

#include <gtest/gtest.h>

namespace {

struct RewriteCase {
    const char *name;
    const char *sql;
    // The number of arrays to unnest, given apart from the text. In the third case $2 stands only
    // inside literals, yet with 2 here the result still holds pg_catalog.unnest($2).
    int params;
    const char *expected; // "" when the text is left alone
};

// The cases that are rewritten come first, then those that must give an empty text. In the third
// one the new FROM clause has to land before the trailing "-- $3", since after it the clause would
// be part of the comment; the line break that ends the comment stays for the same reason, or
// RETURNING would be lost. The final semicolon is dropped.
const RewriteCase RewriteCases[] = {
    {"bare placeholders and RETURNING", "INSERT INTO t (a, b) VALUES ($1, $2) RETURNING id", 2,
     "INSERT INTO t (a, b) SELECT kv_lignes.kv_1, kv_lignes.kv_2 FROM ROWS FROM (pg_catalog.unnest($1), "
     "pg_catalog.unnest($2)) AS kv_lignes (kv_1, kv_2) RETURNING id"},
    {"expressions, a placeholder used twice, line breaks",
     "insert into V_X (\r\nid, a, b) values (\r\nCOALESCE($1, uuidv7()), $2 * 2, $2)\r\n", 2,
     "insert into V_X (\r\nid, a, b) SELECT \r\nCOALESCE(kv_lignes.kv_1, uuidv7()), kv_lignes.kv_2 * 2, "
     "kv_lignes.kv_2 FROM ROWS FROM (pg_catalog.unnest($1), pg_catalog.unnest($2)) AS kv_lignes (kv_1, "
     "kv_2)"},
    {"literals, quoted names, casts and comments keep what they hold",
     "INSERT INTO t (\"VALUES\", b) /* VALUES ($9) */ VALUES ('($2), VALUES' || $1::text, E'\\'$2') -- $3\n"
     "RETURNING id;",
     2,
     "INSERT INTO t (\"VALUES\", b) /* VALUES ($9) */ SELECT '($2), VALUES' || kv_lignes.kv_1::text, "
     "E'\\'$2' FROM ROWS FROM (pg_catalog.unnest($1), pg_catalog.unnest($2)) AS kv_lignes (kv_1, kv_2) "
     "-- $3\nRETURNING id"},
    {"a subquery among the values", "INSERT INTO t (a, b) VALUES ($1, (SELECT max(n) FROM u WHERE k = $2))",
     2,
     "INSERT INTO t (a, b) SELECT kv_lignes.kv_1, (SELECT max(n) FROM u WHERE k = kv_lignes.kv_2) FROM ROWS "
     "FROM (pg_catalog.unnest($1), pg_catalog.unnest($2)) AS kv_lignes (kv_1, kv_2)"},
    {"several rows", "INSERT INTO t (a) VALUES ($1), ($2)", 2, ""},
    {"DEFAULT among the values", "INSERT INTO t (a, b) VALUES ($1, DEFAULT)", 1, ""},
    {"DEFAULT VALUES", "INSERT INTO t DEFAULT VALUES", 0, ""},
    {"INSERT ... SELECT", "INSERT INTO t (a) SELECT $1", 1, ""},
    {"a WITH before", "WITH x AS (SELECT 1) INSERT INTO t (a) VALUES ($1)", 1, ""},
    {"ON CONFLICT", "INSERT INTO t (a) VALUES ($1) ON CONFLICT DO NOTHING", 1, ""},
    {"a placeholder in RETURNING", "INSERT INTO t (a) VALUES ($1) RETURNING id, $2", 2, ""},
    {"a second statement", "INSERT INTO t (a) VALUES ($1); DELETE FROM t", 1, ""},
    {"an unended literal", "INSERT INTO t (a) VALUES ($1 || 'x)", 1, ""},
    {"an UPDATE", "UPDATE t SET a = $1 WHERE id = $2", 2, ""},
    {"no placeholder", "INSERT INTO t (a) VALUES (1)", 0, ""},
};

TEST(KvPgInsertRows, RewritesOnlyOneRowOfValues) {
    for (const RewriteCase &c : RewriteCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PgInsertFromArrays(QString::fromUtf8(c.sql), c.params).toStdString(),
                  std::string(c.expected));
    }
}

TEST(KvPgInsertRows, ArraysOfTextAndBinaryValues) {
    // Each column gets the type of its elements here. Add then takes the column, the null mark,
    // the form (0 for text, 1 for binary), the bytes and their length.
    TKvPgArrayColumns a({PgOid::Numeric, PgOid::Int4, PgOid::Text});
    // The length is given because the bytes begin with zeros, which would end a plain C string at
    // once. They are the int4 value 2, most significant byte first.
    const QByteArray deux("\x00\x00\x00\x02", 4);
    // row 1
    EXPECT_TRUE(a.Add(0, true, 0, nullptr, 0));
    EXPECT_TRUE(a.Add(1, false, 1, deux.constData(), 4));
    EXPECT_TRUE(a.Add(2, true, 1, nullptr, 0));
    // row 2
    EXPECT_TRUE(a.Add(0, false, 0, "12.5", 4));
    // A null between two binary values brings no bytes, but it must keep its place, or row 3 would
    // move up into row 2.
    EXPECT_TRUE(a.Add(1, true, 1, nullptr, 0));
    EXPECT_TRUE(a.Add(2, true, 1, nullptr, 0));
    // row 3
    EXPECT_TRUE(a.Add(0, false, 0, "a\"b\\c,{}", 8));
    EXPECT_TRUE(a.Add(1, false, 1, deux.constData(), 4));
    EXPECT_TRUE(a.Add(2, true, 1, nullptr, 0));
    a.Finish();
    ASSERT_EQ(a.Count(), 3);
    // The type is that of the array, not of its elements: numeric[] here, int4[] for the next
    // column.
    EXPECT_EQ(a.Types()[0], Oid(1231));
    EXPECT_EQ(a.Formats()[0], 0);
    // Each value is quoted, so the comma and braces of row 3 do not split the array; its quote and
    // backslash each gain a backslash. NULL stays bare, because in quotes it would be an ordinary
    // text.
    EXPECT_EQ(std::string(a.Values()[0], size_t(a.Lengths()[0])), "{NULL,\"12.5\",\"a\\\"b\\\\c,{}\"}");
    EXPECT_EQ(a.Types()[1], Oid(1007));
    EXPECT_EQ(a.Formats()[1], 1);
    // one dimension, nulls, int4, 3 elements from 1; then 2, null, 2
    const QByteArray entiers = QByteArray::fromHex("00000001 00000001 00000017 00000003 00000001"
                                                   "00000004 00000002 ffffffff 00000004 00000002");
    // The header takes 20 bytes and the elements 8 + 4 + 8, so 40 in all. The null is a length of
    // -1 (ffffffff) with nothing after it. Both sides are compared in hexadecimal to make a
    // failure readable.
    EXPECT_EQ(QByteArray(a.Values()[1], a.Lengths()[1]).toHex(), entiers.toHex());
    // a column of nulls only goes in the binary form
    EXPECT_EQ(a.Formats()[2], 1);
    EXPECT_EQ(QByteArray(a.Values()[2], a.Lengths()[2]).toHex(),
              QByteArray::fromHex("00000001 00000001 00000019 00000003 00000001 ffffffff ffffffff ffffffff")
                  .toHex());

    // A column cannot hold both forms: the caller writes such rows one by one.
    TKvPgArrayColumns m({PgOid::Numeric});
    EXPECT_TRUE(m.Add(0, false, 0, "1", 1));
    // The numeric column already holds the text "1", so a binary value is refused through the
    // return value, without an exception.
    EXPECT_FALSE(m.Add(0, false, 1, deux.constData(), 4));
    TKvPgArrayColumns b({PgOid::Int4});
    EXPECT_TRUE(b.Add(0, false, 1, deux.constData(), 4));
    // The same refusal the other way round, text after binary.
    EXPECT_FALSE(b.Add(0, false, 0, "1", 1));
    // A type without a known array type gives 0, which is no valid type in PostgreSQL.
    EXPECT_EQ(PgArrayTypeOf(PgOid::Unknown), Oid(0));
}

} // namespace
