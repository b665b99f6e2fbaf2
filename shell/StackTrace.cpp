/*
 * Captures return addresses of the current thread and turns them into readable lines. Capture only
 * collects raw addresses; the costly lookup of modules and symbols waits until Format. OfException
 * joins the two by fetching the frames kept for a thrown exception.
 */
#include "shell/StackTrace.h"
#include "platform/Inscription.h"

#include <QtCore/QStringList>
#include <array>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <typeinfo>

namespace {

constexpr int MaxFrames = 48;

// backtrace() loads its unwinder on first use; doing it at load time keeps that out of throws
// and of signal handlers.
const TInscription gInscription([] {
    void *frames[2];
    backtrace(frames, 2);
});

QString Demangle(const char *name) {
    int status = 0;
    char *demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // Names that aren't mangled C++, such as main, fail here and are returned as they are.
    if (status != 0 || !demangled)
        return QString::fromLatin1(name);
    QString text = QString::fromLatin1(demangled);
    // __cxa_demangle allocates the text with malloc, so it must be released with free.
    std::free(demangled);
    return text;
}

} // namespace

namespace StackTrace {

std::vector<void *> Capture(int skip) {
    void *frames[MaxFrames + 8];
    const int n = backtrace(frames, MaxFrames + 8);
    std::vector<void *> result;
    // Frame 0 is Capture itself, so skip 0 starts at its caller and skip 1 at the caller's caller.
    for (int i = skip + 1; i < n; ++i) // not this function
        result.push_back(frames[i]);
    return result;
}

QString Format(void *const *frames, int count, const QString &separator) {
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        void *address = frames[i];
        Dl_info info{};
        QString module = QStringLiteral("?");
        QString moduleOffset;
        QString function;
        if (dladdr(address, &info) && info.dli_fname) {
            module = QString::fromLocal8Bit(info.dli_fname).section(QLatin1Char('/'), -1);
            // The offset from the load base stays the same from run to run, unlike the address.
            moduleOffset = QStringLiteral("+0x%1").arg(quintptr(address) - quintptr(info.dli_fbase), 0, 16);
            // A module can be known without a symbol; the function then prints as "?".
            if (info.dli_sname)
                function = QStringLiteral("%1 + 0x%2")
                               .arg(Demangle(info.dli_sname))
                               .arg(quintptr(address) - quintptr(info.dli_saddr), 0, 16);
        }
        lines << QStringLiteral("(%1) %2 %3  %4")
                     .arg(quintptr(address), 16, 16, QLatin1Char('0'))
                     .arg(module, moduleOffset, function.isEmpty() ? QStringLiteral("?") : function)
                     .trimmed();
    }
    return lines.join(separator);
}

QString OfException(const std::exception &e) {
    std::vector<void *> frames;
    // The cast to void gives the address of the complete object, whatever base the reference
    // names, and typeid gives its real type. When no frames are found the text is empty.
    if (!FramesOfThrow(dynamic_cast<const void *>(&e), typeid(e), frames))
        return QString();
    return Format(frames.data(), int(frames.size()));
}

} // namespace StackTrace
