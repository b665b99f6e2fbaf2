#pragma once
// File errors of the platform: a file that cannot be created or opened, and a failed
// input/output operation (delete, rename, write). The message names the file and the system's
// reason.

#include "platform/Exception.h"

class EFCreateError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EFCreateError"); }
};

class EFOpenError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EFOpenError"); }
};

class EInOutError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EInOutError"); }
};
