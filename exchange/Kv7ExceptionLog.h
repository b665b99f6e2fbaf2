#pragma once
// The error of one received row: the reception writes it to its error list and goes on with the
// next row, unless it was asked to stop at the first error.

#include "platform/Exception.h"

class ExceptionLog : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ExceptionLog"); }
};
