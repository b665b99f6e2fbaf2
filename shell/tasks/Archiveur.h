#pragma once
// The archives of data exports and receptions, made in-process: one file packed into a zip
// archive, its entry encrypted with AES-256 when the installation has an archive password, and
// every file of an archive unpacked into a folder, the archive's format read from its content
// (whatever its name says). Both read a stop request between blocks of at most 256 KiB, so a
// request is seen within a few milliseconds; a stopped run raises EArchiveInterrompue and leaves
// no partial archive.

#include "platform/Exception.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

// An archive that cannot be written or read: its French message names the file and the cause.
class EArchive : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EArchive"); }
};

// Packing or unpacking stopped on request.
class EArchiveInterrompue : public EArchive {
public:
    using EArchive::EArchive;
    QString ClassName() const override { return QStringLiteral("EArchiveInterrompue"); }
};

// Answers true once the work must stop.
using TDemandeArret = std::function<bool()>;

// The installation's archive password: the first line of "archive.pw" beside the registry file,
// which must be readable by its owner only. No built-in value: '' when there is none, and the
// archives are then written without encryption. Never logged or shown.
QString MotDePasseArchive();
QString FichierMotDePasseArchive();

// Packs AFichier into the archive AArchive under its bare file name. The archive is written under
// a temporary name beside it and takes its name only when complete, replacing an older one.
void CompresserFichier(const QString &AFichier, const QString &AArchive, const QString &AMotDePasse,
                       const TDemandeArret &AArret = {});

// Unpacks every regular file of AArchive into the existing folder ADossier, each under its bare
// file name (folders of the archive are not kept, as the export writes none, and no entry can
// reach outside ADossier); answers the paths written, in archive order.
QStringList ExtraireArchive(const QString &AArchive, const QString &ADossier, const QString &AMotDePasse,
                            const TDemandeArret &AArret = {});
