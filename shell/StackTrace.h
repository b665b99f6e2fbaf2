#pragma once
// Stack traces for the error log: raw return addresses taken with backtrace(), written one frame
// a line with the module, the offset in the module, the demangled function with the offset in it,
// and the address. Every C++ exception thrown while this library is loaded keeps the stack of the
// point where it was thrown, so the error log can show it when the exception is caught.

#include <QtCore/QString>
#include <exception>
#include <typeinfo>
#include <vector>

namespace StackTrace {

// The calling thread's stack, its caller first, without the first `skip` frames.
std::vector<void *> Capture(int skip = 0);
// One line per frame.
QString Format(void *const *frames, int count, const QString &separator = QStringLiteral("\r\n"));
// The stack of the point where the exception was thrown; empty when none was kept.
QString OfException(const std::exception &e);
// The raw frames kept for the last exception thrown at that address with that type.
bool FramesOfThrow(const void *object, const std::type_info &type, std::vector<void *> &frames);

} // namespace StackTrace
