// Database paths and the connection strings made from them. A path typed by a user or read from
// the parameter database always gives a host; the connection string built from it is read by
// libpq itself (PQconninfoParse, which connects to nothing) and must give back exactly the host,
// database, user and password of the path, whatever quotes, backslashes or blanks they hold.

#include "data/KvPathDatabase.h"
#include "data/KvPgDataBase.h"
#include "tests/fuzz/FuzzInput.h"

#include <libpq-fe.h>

#include <map>
#include <string>

namespace {

std::map<std::string, std::string> ParseConnString(const QByteArray &conn, bool &ok) {
    std::map<std::string, std::string> out;
    char *err = nullptr;
    PQconninfoOption *opts = PQconninfoParse(conn.constData(), &err);
    ok = opts != nullptr;
    if (err)
        PQfreemem(err);
    if (!opts)
        return out;
    for (PQconninfoOption *o = opts; o->keyword; ++o)
        if (o->val)
            out[o->keyword] = o->val;
    PQconninfoFree(opts);
    return out;
}

void CheckField(const std::map<std::string, std::string> &parsed, const char *key, const QString &value) {
    if (value.isEmpty())
        return;
    const auto it = parsed.find(key);
    const std::string want = value.toStdString();
    FUZZ_CHECK(it != parsed.end() && it->second == want, "%s: sent [%s], libpq read [%s]", key, want.c_str(),
               it == parsed.end() ? "(absent)" : it->second.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const TPathDatabase path = GetPathDatabase(text);
    FUZZ_CHECK(!path.Fcomputer.isEmpty(), "a path without host");

    // A NUL character cannot travel in a C connection string at all (libpq stops reading there):
    // nothing to compare.
    for (const QString *f :
         {&path.Fcomputer, &path.FDatabaseName, &path.FUserName, &path.FPassword, &path.FParams})
        if (f->contains(QChar(0)))
            return 0;

    TKvPgDataBase db;
    AppliquerCheminBase(&db, path, false, false);
    db.SetUserName(path.FUserName);
    db.SetPassword(path.FPassword);
    db.SetParametres({});
    bool ok = false;
    const auto parsed = ParseConnString(db.BuildConnString(), ok);
    FUZZ_CHECK(ok, "libpq refuses [%s]", db.BuildConnString().constData());
    CheckField(parsed, "host", path.Fcomputer);
    CheckField(parsed, "dbname", path.FDatabaseName);
    CheckField(parsed, "user", path.FUserName);
    CheckField(parsed, "password", path.FPassword);
    if (path.FPort > 0)
        CheckField(parsed, "port", QString::number(path.FPort));

    // With the path's own parameters and the read-only line: built without failing, and the
    // read-only line keeps its value.
    AppliquerCheminBase(&db, path, false, true);
    const auto withParams = ParseConnString(db.BuildConnString(), ok);
    if (ok && !path.FParams.contains(QLatin1String("options")))
        CheckField(withParams, "options", QStringLiteral("-c default_transaction_read_only=on"));
    return 0;
}
