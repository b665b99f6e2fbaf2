/*
 * Cuts a fixture script into statements, tells which of them write the users or groups, and runs
 * neighbours of the same kind as one batch on the connection that suits them. A batch is sent
 * before the connection changes, which keeps the script's order.
 */
#include "tests/support/PgFixtureSql.h"

#include "data/KvPgDataBase.h"
#include "tests/support/PgTest.h"

#include <QtCore/QRegularExpression>

namespace VelmorTest {

QStringList FixtureStatements(const QString &sql) {
    QStringList out;
    QString current;
    QChar quote;          // ' or " while inside one
    bool dollars = false; // inside $$ … $$
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (dollars) {
            current += c;
            if (c == u'$' && i + 1 < sql.size() && sql.at(i + 1) == u'$') {
                current += sql.at(++i);
                dollars = false;
            }
            continue;
        }
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar(); // a doubled quote closes and opens again
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'$' && i + 1 < sql.size() && sql.at(i + 1) == u'$') {
            current += c;
            // Takes both signs at once, so that the second is not read as half of the closing
            // pair.
            current += sql.at(++i);
            dollars = true;
            continue;
        } else if (c == u';') {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // The last statement needs no semicolon; blank pieces are dropped here as in the loop.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

bool WritesUsersOrGroups(const QString &statement) {
    // Anchored at the start, so a query that merely mentions the tables does not count. The
    // closing \b matters too: "INSERT INTO public.usergroups" matches, "INSERT INTO usergroups_x"
    // does not.
    static const QRegularExpression write(
        QStringLiteral(R"(^\s*(insert\s+into|update|delete\s+from|truncate(\s+table)?)\s+(public\.)?)"
                       R"((utilisateurs|usergroups)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return write.match(statement).hasMatch();
}

void ExecFixture(TKvPgDataBase &db, const QString &sql) {
    QString role = db.UserName();
    role.replace(QLatin1Char('\''), QStringLiteral("''"));
    static const QRegularExpression currentUser(QStringLiteral(R"(\bcurrent_user\b)"),
                                                QRegularExpression::CaseInsensitiveOption);
    QStringList run;
    bool admin = false;
    const auto flush = [&] {
        if (run.isEmpty())
            return;
        const QString text = run.join(QStringLiteral(";\n"));
        if (admin)
            AdminExec(db.DatabaseName(),
                      QString(text).replace(currentUser, QLatin1Char('\'') + role + QLatin1Char('\'')));
        else
            db.ExecuteDirect(text);
        run.clear();
    };
    for (const QString &statement : FixtureStatements(sql)) {
        const bool a = WritesUsersOrGroups(statement);
        // flush reads admin to choose the connection, so it must run before admin takes the new
        // value. Two plain statements, one on utilisateurs and another plain one give three
        // batches.
        if (a != admin)
            flush();
        admin = a;
        run << statement;
    }
    flush();
}

} // namespace VelmorTest
