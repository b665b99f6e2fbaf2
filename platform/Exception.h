#pragma once
// The root of every error the system raises: a French message shown to the user.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(const QString &message) : FMessage(message) {}
    ~Exception() override = default;

    const QString &Message() const { return FMessage; }
    void SetMessage(const QString &message) {
        FMessage = message;
        FUtf8.clear();
    }

    // The class name shown in the error log ("Error Class: ").
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    // What the error log keeps beside the message when the message shown is not the original
    // text (a server's own words behind a French sentence); empty otherwise.
    virtual QString Details() const { return QString(); }

    const char *what() const noexcept override;

private:
    QString FMessage;
    mutable QByteArray FUtf8;
};

// An operating-system call failed; the message holds the system's text.
class EOSError : public Exception {
public:
    EOSError(int errorCode, const QString &message) : Exception(message), FErrorCode(errorCode) {}
    int ErrorCode() const { return FErrorCode; }
    QString ClassName() const override { return QStringLiteral("EOSError"); }

private:
    int FErrorCode;
};

// A value could not be converted to the type asked for (a malformed GUID, number or date text).
class EConvertError : public Exception {
public:
    explicit EConvertError(const QString &message) : Exception(message) {}
    QString ClassName() const override { return QStringLiteral("EConvertError"); }
};

// The French text of any exception: the message of ours, the UTF-8 what() of any other.
QString MessageException(const std::exception &E);
