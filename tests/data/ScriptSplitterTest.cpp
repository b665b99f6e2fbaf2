/*
 * Cuts SQL scripts into statements and compares the text and end line of each with a table of
 * expected results. A script written with \n is split into lines, handed to SplitSqlScript, and
 * the statements come back with their lines joined by CR LF. A second table holds scripts that end
 * inside a string, identifier, comment or dollar body, which must raise an exception naming a
 * line. The last test covers the two helpers that start from one text instead of a list of lines.
 */
#include "data/KvScriptSplitter.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char *name;
    const char *script;                                 // lines separated by \n
    std::vector<std::pair<const char *, int>> expected; // statement text, 0-based end line
};

// GoogleTest finds this overload through the namespace of its argument, so it must stay beside the
// type. Without it a failing case would be shown as a dump of bytes.
void PrintTo(const SplitCase &c, std::ostream *os) {
    *os << c.name;
}

class SplitScript : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitScript, CutsAtTerminatorsOnly) {
    const SplitCase &c = GetParam();
    // split keeps empty parts: the empty script arrives as one blank line, not as an empty list,
    // and a script ending in \n has a blank last line.
    const QList<TSQLScriptStatement> got =
        SplitSqlScript(QString::fromUtf8(c.script).split(QLatin1Char('\n')));
    // Must stop the test here: the loop below indexes the result by the expected size and would
    // read past a shorter list.
    ASSERT_EQ(got.size(), qsizetype(c.expected.size())) << c.name;
    for (size_t i = 0; i < c.expected.size(); ++i) {
        // Line breaks inside a statement are the CR LF that joins the script's lines.
        const QString want =
            QString::fromUtf8(c.expected[i].first).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        EXPECT_EQ(got[qsizetype(i)].SQL, want) << c.name << " #" << i;
        EXPECT_EQ(got[qsizetype(i)].Line, c.expected[i].second) << c.name << " #" << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitScript,
    ::testing::Values(
        SplitCase{"two_on_one_line", "select 1; select 2", {{"select 1;", 0}, {"select 2", 0}}},
        SplitCase{
            "dollar_body",
            "create function f() returns int as $$\nbegin; return 1; end;\n$$ language plpgsql;\nselect 3;",
            {{"create function f() returns int as $$\nbegin; return 1; end;\n$$ language plpgsql;", 2},
             {"select 3;", 3}}},
        SplitCase{"named_dollar_tag_holding_plain_dollars",
                  "do $body$ select $$;$$; $body$;\nselect $1;",
                  {{"do $body$ select $$;$$; $body$;", 0}, {"select $1;", 1}}},
        SplitCase{"dollar_after_identifier_is_no_quote",
                  "select a$b; select 1;",
                  {{"select a$b;", 0}, {"select 1;", 0}}},
        SplitCase{"string_and_identifier_with_semicolons",
                  "insert into \"t;x\" values ('a;b', 'it''s;');",
                  {{"insert into \"t;x\" values ('a;b', 'it''s;');", 0}}},
        SplitCase{
            "escape_string", "select E'it\\'s;' ; select 2;", {{"select E'it\\'s;' ;", 0}, {"select 2;", 0}}},
        SplitCase{
            "no_escape_without_prefix", "select 'it\\'s;'; x';", {{"select 'it\\'s;", 0}, {"'; x';", 0}}},
        SplitCase{"prefix_after_identifier_is_not_escape",
                  "select fooE'a\\'; select 1;",
                  {{"select fooE'a\\';", 0}, {"select 1;", 0}}},
        SplitCase{"nested_block_comment",
                  "/* a /* b; */ c; */ select 1;\nselect 2",
                  {{"/* a /* b; */ c; */ select 1;", 0}, {"select 2", 1}}},
        SplitCase{"leading_comment_kept",
                  "select 1;\n-- next one\nselect 2;",
                  {{"select 1;", 0}, {"-- next one\nselect 2;", 2}}},
        SplitCase{"line_comment_hides_semicolon", "select 1 -- x; y\n;", {{"select 1 -- x; y\n;", 1}}},
        SplitCase{"bang_bang_separator",
                  "create table a (x int)\n!!  \t\ncreate table b (x int)\n!!",
                  {{"create table a (x int)", 1}, {"create table b (x int)", 3}}},
        SplitCase{"bang_bang_followed_by_text_is_code", "select 1 !! x\n;", {{"select 1 !! x\n;", 1}}},
        SplitCase{"only_comments_and_blanks", "  -- nothing\n/* still */\n\t\n", {}},
        SplitCase{"empty_script", "", {}},
        SplitCase{"open_line_comment_at_end_accepted", "select 1; -- end", {{"select 1;", 0}}},
        SplitCase{"byte_order_mark_is_blank", "\xEF\xBB\xBF\nselect 1;", {{"select 1;", 1}}},
        // control characters alone are trimmed away: no empty statement for the server
        SplitCase{"dos_end_of_file_mark", "select 1;\n\x1A", {{"select 1;", 0}}},
        SplitCase{"control_characters_and_semicolon", "select 1;\n\x01;", {{"select 1;", 0}}},
        SplitCase{"control_characters_between",
                  "select 1;\x0B\x0C;select 2;",
                  {{"select 1;", 0}, {"select 2;", 0}}},
        SplitCase{
            "last_statement_without_semicolon_ends_on_last_line", "select\n1\n\n", {{"select\n1", 3}}}));

// The statement text keeps the script's own line breaks as CR LF.
TEST(SplitScript, StatementTextKeepsCrLf) {
    const QList<TSQLScriptStatement> got = SplitSqlScript({QStringLiteral("select"), QStringLiteral("1;")});
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].SQL, QStringLiteral("select\r\n1;"));
    // The index of the line holding the semicolon, not of the one where the statement starts.
    EXPECT_EQ(got[0].Line, 1);
}

struct OpenCase {
    const char *name;
    const char *script;
    // "select 'abc" is one line, so its text has one line feed and the number is 2. "do $f$
    // begin;\nend; $g$;\n" splits into three lines, the last one blank, and gives 4.
    int line; // one more than the line feeds of the text, which ends every line with one
};
void PrintTo(const OpenCase &c, std::ostream *os) {
    *os << c.name;
}

class SplitScriptUnterminated : public ::testing::TestWithParam<OpenCase> {};

TEST_P(SplitScriptUnterminated, RaisesWithTheLastLine) {
    const OpenCase &c = GetParam();
    try {
        // The result is dropped because the call is expected to raise. If it returns, FAIL reports
        // it and leaves the test.
        SplitSqlScript(QString::fromUtf8(c.script).split(QLatin1Char('\n')));
        FAIL() << "no error";
    } catch (const Exception &e) {
        // The whole message is compared, so a change of its wording must be made here too.
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("Script SQL incomplet à la ligne %1 : chaîne, commentaire ou bloc non fermé.")
                .arg(c.line));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitScriptUnterminated,
    ::testing::Values(OpenCase{"string_on_single_line", "select 'abc", 2},
                      OpenCase{"string_on_last_line", "select 1;\nselect 2;\nselect 'x", 4},
                      OpenCase{"identifier", "select \"abc;\nfrom t;", 3},
                      OpenCase{"dollar_body", "do $f$ begin;\nend; $g$;\n", 4},
                      OpenCase{"block_comment_one_level_closed", "/* a /* b */ c;\n", 3},
                      OpenCase{"escape_string_ending_in_backslash", "select E'a\\'", 2},
                      // a line that ends inside an escape string, on a backslash, still counts
                      OpenCase{"escaped_line_feed", "select E'a\\\nb", 3}));

TEST(SplitScript, CountTakesTextWithAnyLineBreak) {
    // CR LF, LF and a lone CR may be mixed in one text. The final line break adds no fifth
    // statement.
    EXPECT_EQ(CountScriptStatements(QStringLiteral("select 1;\r\nselect 2;\nselect 3;\rselect 4;\n")), 4);
    EXPECT_EQ(CountScriptStatements(QString()), 0);
    // An open dollar body raises here as well, so a caller gets an exception and not a partial
    // count.
    EXPECT_THROW(CountScriptStatements(QStringLiteral("select $$ x")), Exception);
    // A final line break ends the last line and does not open another: two lines here, where a
    // plain split at \n would give three.
    EXPECT_EQ(ScriptTextToLines(QStringLiteral("a\r\nb\n")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Blank lines in the middle are kept, otherwise the line numbers of later statements would
    // shift.
    EXPECT_EQ(ScriptTextToLines(QStringLiteral("a\n\nb")),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
}

} // namespace
