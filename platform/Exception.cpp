/*
 * Builds the UTF-8 text of what() once and keeps it, so the returned pointer outlives the call.
 */
#include "platform/Exception.h"

const char *Exception::what() const noexcept {
    if (FUtf8.isEmpty())
        FUtf8 = FMessage.toUtf8();
    return FUtf8.constData();
}

QString MessageException(const std::exception &E) {
    if (const auto *ex = dynamic_cast<const Exception *>(&E))
        return ex->Message();
    return QString::fromUtf8(E.what());
}
