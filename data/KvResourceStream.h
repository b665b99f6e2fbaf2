#pragma once
// A read-only stream over one of the program's embedded resources (schema scripts, BSON
// catalogues), found by name without regard to case.

#include <QtCore/QBuffer>
#include <memory>

class TRessourceStream : public QBuffer {
public:
    // The resource's bytes, opened for reading. The name is a resource path below ":/"
    // ("access/ACCESS_MAIN.bson"), a file name, or a file name without its extension
    // ("ACCESS_MAIN"; where several files share it, the first in path order). An unknown name
    // gives an empty stream, without error.
    static std::unique_ptr<TRessourceStream> CreateRessourceStream(const QString &resName);

    // The bytes of a resource found as above; empty for an unknown name.
    static QByteArray ResourceBytes(const QString &resName);

    // Always raises: a resource stream is read-only.
    [[noreturn]] void Write(const void *buffer, qint64 count);

private:
    explicit TRessourceStream(const QByteArray &bytes);
    QByteArray FBytes;
};
