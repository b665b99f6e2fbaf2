/*
 * Wraps minizip for the workbook formats: one class hands out whole parts of an archive as byte
 * arrays, the other adds parts to a new one. Each owns its zip handle and closes it in its
 * destructor. Failures become exceptions with a French message naming the file, raised through
 * Unreadable and Unwritable. A writer must be ended with Close for a failure at the end to be
 * reported.
 */
#include "platform/workbook/WorkbookZip.h"

#include "platform/Exception.h"

#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <unzip.h>
#include <zip.h>

namespace Workbook {
void Unreadable(const QString &AFileName, const QString &AReason) {
    throw Exception(QStringLiteral("Impossible de lire le fichier \"") + AFileName + QStringLiteral("\" : ") +
                    AReason);
}
// The limit in bytes is shown in whole megabytes, rounded down by the integer division.
void TWbCellBudget::Refuse() const {
    Unreadable(FFileName, QStringLiteral("le classeur compte plus de %1 cellules une fois ses lignes et ses "
                                         "colonnes répétées développées : il ne tient pas en mémoire (%2 Mo)")
                              .arg(QLocale(QLocale::French).toString(MaxCells))
                              .arg(MaxCellBytes / (1024 * 1024)));
}
void Unwritable(const QString &AFileName, const QString &AReason) {
    throw Exception(QStringLiteral("Impossible d'enregistrer le fichier \"") + AFileName +
                    QStringLiteral("\" : ") + AReason);
}
} // namespace Workbook

TWbZipReader::TWbZipReader(const QString &AFileName, const QString &AKind) : FFileName(AFileName) {
    FZip = unzOpen64(QFile::encodeName(AFileName).constData());
    if (!FZip)
        Workbook::Unreadable(AFileName, QStringLiteral("ce n'est pas un classeur ") + AKind);
}

TWbZipReader::~TWbZipReader() {
    unzClose(FZip);
}

// Returns the whole part decompressed. A missing part throws if ARequired is set and otherwise
// gives an empty array, just like a part that is present but empty.
QByteArray TWbZipReader::Part(const QString &AName, bool ARequired) {
    const auto part = [&](const char *AWhat) {
        return QStringLiteral("la partie \"") + AName + QStringLiteral("\" ") + QString::fromUtf8(AWhat);
    };
    // The last argument asks for a case-sensitive match of the name.
    if (unzLocateFile(FZip, AName.toUtf8().constData(), 1) != UNZ_OK) {
        if (ARequired)
            Workbook::Unreadable(FFileName, part("manque"));
        return QByteArray();
    }
    if (unzOpenCurrentFile(FZip) != UNZ_OK)
        Workbook::Unreadable(FFileName, part("ne s'ouvre pas"));
    unz_file_info64 info{};
    unzGetCurrentFileInfo64(FZip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    QByteArray data;
    // The size declared in the archive serves merely to reserve memory; the limit is enforced
    // below on the bytes really read.
    if (info.uncompressed_size > 0 && info.uncompressed_size < quint64(Workbook::MaxPart))
        data.reserve(qsizetype(info.uncompressed_size));
    char buffer[65536];
    int read = 0;
    while ((read = unzReadCurrentFile(FZip, buffer, sizeof buffer)) > 0) {
        if (data.size() + read > Workbook::MaxPart) {
            unzCloseCurrentFile(FZip);
            Workbook::Unreadable(FFileName, part("dépasse 512 Mo une fois décompressée"));
        }
        data.append(buffer, read);
    }
    // Closing also verifies the checksum once the part has been read to its end, so its result
    // matters as much as that of the reads.
    const int end = unzCloseCurrentFile(FZip);
    if (read < 0 || end != UNZ_OK)
        Workbook::Unreadable(FFileName, part("est endommagée"));
    return data;
}

TWbZipWriter::TWbZipWriter(const QString &AFileName) : FFileName(AFileName) {
    FZip = zipOpen64(QFile::encodeName(AFileName).constData(), APPEND_STATUS_CREATE);
    if (!FZip)
        Workbook::Unwritable(AFileName, QStringLiteral("le fichier ne peut pas être créé"));
}

TWbZipWriter::~TWbZipWriter() {
    if (FZip)
        zipClose(FZip, nullptr);
}

void TWbZipWriter::Add(const QString &AName, const QByteArray &AData, bool AStored) {
    zip_fileinfo zi{};
    const QByteArray name = AName.toUtf8();
    // The last argument turns on the 64-bit size fields, needed for a part above 4 GB.
    if (zipOpenNewFileInZip64(FZip, name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr,
                              AStored ? 0 : Z_DEFLATED, AStored ? 0 : Z_DEFAULT_COMPRESSION,
                              AData.size() > 0xffffffffLL ? 1 : 0) != ZIP_OK ||
        zipWriteInFileInZip(FZip, AData.constData(), unsigned(AData.size())) != ZIP_OK ||
        zipCloseFileInZip(FZip) != ZIP_OK)
        Workbook::Unwritable(FFileName, QStringLiteral("écriture de la partie \"") + AName +
                                            QStringLiteral("\" impossible (disque plein ?)"));
}

void TWbZipWriter::Close() {
    // The handle is cleared first, so that the destructor does not close it a second time when the
    // exception below is thrown.
    void *z = FZip;
    FZip = nullptr;
    if (zipClose(z, nullptr) != ZIP_OK)
        Workbook::Unwritable(FFileName, QStringLiteral("fin d'écriture impossible (disque plein ?)"));
}
