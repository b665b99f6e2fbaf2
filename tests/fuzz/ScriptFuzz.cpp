// The SQL script splitter over any script text. It either refuses an unterminated script with
// the layer's error or cuts it into statements whose line numbers stay inside the script and
// never go back; cutting again the statements it gave, each followed by a line "!!", gives the
// same statements: no text is lost, duplicated or cut differently.

#include "data/KvScriptSplitter.h"
#include "platform/Exception.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString script = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = ScriptTextToLines(script);
    QList<TSQLScriptStatement> statements;
    try {
        statements = SplitSqlScript(lines);
    } catch (const Exception &) {
        return 0; // an unterminated string, identifier, body or comment: refused
    }
    int previous = 0;
    for (const TSQLScriptStatement &s : statements) {
        FUZZ_CHECK(s.Line >= previous && s.Line < qMax(1, int(lines.size())), "line %d after %d of %d",
                   s.Line, previous, int(lines.size()));
        FUZZ_CHECK(!s.SQL.isEmpty(), "an empty statement");
        previous = s.Line;
    }

    // A statement that itself ends in "!!" would meet the mark added after it: not comparable.
    for (const TSQLScriptStatement &s : statements)
        if (s.SQL.endsWith(QLatin1Char('!')))
            return 0;
    QStringList again;
    for (const TSQLScriptStatement &s : statements) {
        again += ScriptTextToLines(s.SQL);
        again += QStringLiteral("!!");
    }
    QList<TSQLScriptStatement> second;
    try {
        second = SplitSqlScript(again);
    } catch (const Exception &e) {
        FUZZ_CHECK(false, "statements refused once cut: %s", qPrintable(e.Message()));
    }
    FUZZ_CHECK(second.size() == statements.size(), "%d statements, then %d", int(statements.size()),
               int(second.size()));
    for (qsizetype i = 0; i < second.size(); ++i)
        FUZZ_CHECK(second[i].SQL == statements[i].SQL, "statement %d changed: [%s] then [%s]", int(i),
                   qPrintable(statements[i].SQL), qPrintable(second[i].SQL));
    return 0;
}
