/*
 * Looks up an embedded resource by a loosely written name and serves its bytes through a read-only
 * QBuffer. FindResource turns the name into a full path, ResourceBytes loads it, and the private
 * constructor wraps the result.
 */
#include "data/KvResourceStream.h"

#include "platform/Exception.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QResource>

namespace {

QString FindResource(const QString &resName) {
    if (resName.isEmpty())
        return {};
    QStringList files;
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // Sorting fixes which file wins when several match. The passes below go from full path to file
    // name to name without extension, each taking its first hit.
    files.sort();
    const QString asPath = QStringLiteral(":/") + resName;
    for (const QString &f : files)
        if (f.compare(asPath, Qt::CaseInsensitive) == 0)
            return f;
    for (const QString &f : files)
        if (QFileInfo(f).fileName().compare(resName, Qt::CaseInsensitive) == 0)
            return f;
    for (const QString &f : files)
        if (QFileInfo(f).completeBaseName().compare(resName, Qt::CaseInsensitive) == 0)
            return f;
    return {};
}

} // namespace

QByteArray TRessourceStream::ResourceBytes(const QString &resName) {
    const QString path = FindResource(resName);
    if (path.isEmpty())
        return {};
    // Uncompressed resources are not copied: the bytes stay those of the loaded library.
    return QResource(path).uncompressedData();
}

TRessourceStream::TRessourceStream(const QByteArray &bytes) : FBytes(bytes) {
    // The buffer is the FBytes member itself, and QBuffer refuses a new buffer once open, so this
    // precedes open.
    setBuffer(&FBytes);
    open(QIODevice::ReadOnly);
}

std::unique_ptr<TRessourceStream> TRessourceStream::CreateRessourceStream(const QString &resName) {
    return std::unique_ptr<TRessourceStream>(new TRessourceStream(ResourceBytes(resName)));
}

void TRessourceStream::Write(const void *, qint64) {
    throw Exception(QStringLiteral("Flux de ressource en lecture seul"));
}
