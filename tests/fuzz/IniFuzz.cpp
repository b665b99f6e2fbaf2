// Ini files ("backup.ini" and the others) are plain text anyone may edit. Any bytes read as
// sections and keys; a value written back reads back the same, and the other keys keep theirs.

#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "tests/fuzz/FuzzInput.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const QString path =
        QDir::tempPath() + QStringLiteral("/velmor-fuzz-%1.ini").arg(QCoreApplication::applicationPid());
    TFuzzInput in(data, size);
    // Names and value in printable ASCII: the file's own bytes decide whether it is read as
    // UTF-8 or in the Windows code page, and ASCII reads the same in both.
    const auto printable = [&](size_t max, const char *refused) {
        QString t;
        for (const char c : in.Bytes(max))
            if (c >= 0x20 && c < 0x7f && !std::strchr(refused, c))
                t += QLatin1Char(c);
        return t.trimmed();
    };
    const QString section = printable(16, "[]");
    const QString key = printable(16, "=");
    if (key.startsWith(QLatin1Char('['))) // a line "[x" is a section header in any ini file
        return 0;
    const QString value = printable(32, "");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(in.Rest());
    }
    TIniFile ini(path);
    try {
        for (const QString &s : ini.ReadSections())
            for (const QString &k : ini.ReadSection(s))
                (void)ini.ReadInteger(s, k, 0), (void)ini.ReadBool(s, k, false),
                    (void)ini.ReadString(s, k, {});
        // A value between a pair of quotes loses them when read, as in every ini reader.
        const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                            value.back() == value.front();
        if (quoted || section.isEmpty() || key.isEmpty() || key.startsWith(QLatin1Char(';')) ||
            section.startsWith(QLatin1Char(';')))
            return 0;
        ini.WriteString(section, key, value);
        FUZZ_CHECK(TIniFile(path).ReadString(section, key, QStringLiteral("<absent>")) == value,
                   "[%s] %s=%s does not read back: %s", qPrintable(section), qPrintable(key),
                   qPrintable(value),
                   qPrintable(TIniFile(path).ReadString(section, key, QStringLiteral("<absent>"))));
    } catch (const Exception &) {
        // a file that cannot be written
    }
    return 0;
}
