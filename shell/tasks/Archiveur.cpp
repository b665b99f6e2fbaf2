/*
 * Packs one file into a zip and unpacks archives into a folder through libarchive, in blocks that
 * pass through a memory buffer. Packing writes to a ".part" file that a local guard deletes unless
 * the final rename succeeds. Unpacking walks the entries in order and writes the regular ones
 * under their bare names. Both poll the caller's stop request before each block and report
 * failures as EArchive, with EArchiveInterrompue for a stop. The functions share no state, so the
 * password is passed in by the caller.
 */
#include "shell/tasks/Archiveur.h"

#include "data/KvSession.h"
#include "platform/Registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <vector>

namespace {

// 262144 bytes. A source of 1 MiB takes four full reads and a fifth that returns 0, so the stop
// request is polled five times.
constexpr qint64 TailleBloc = 256 * 1024;

// These deleters let the libarchive handles be released on every way out, exceptions included.
// Their return codes are dropped, which is why CompresserFichier closes the archive explicitly on
// success.
struct TFermerEcriture {
    void operator()(archive *a) const { archive_write_free(a); }
};
struct TFermerLecture {
    void operator()(archive *a) const { archive_read_free(a); }
};
struct TLibererEntree {
    void operator()(archive_entry *e) const { archive_entry_free(e); }
};

// libarchive gives a null text when it recorded no error, hence the fallback.
QString TexteErreur(archive *a) {
    const char *texte = archive_error_string(a);
    return texte ? QString::fromUtf8(texte) : QStringLiteral("erreur inconnue");
}

// An empty function means that the work cannot be stopped; calling it without this test would
// throw std::bad_function_call.
bool Arret(const TDemandeArret &AArret) {
    return AArret && AArret();
}

} // namespace

QString FichierMotDePasseArchive() {
    return TRegistry::StorageFolder() + QStringLiteral("/archive.pw");
}

QString MotDePasseArchive() {
    return LireSecretPrive(FichierMotDePasseArchive());
}

void CompresserFichier(const QString &AFichier, const QString &AArchive, const QString &AMotDePasse,
                       const TDemandeArret &AArret) {
    QFile source(AFichier);
    if (!source.open(QIODevice::ReadOnly))
        throw EArchive(
            QStringLiteral("Lecture du fichier « %1 » impossible : %2").arg(AFichier, source.errorString()));
    // "export.zip" is built as "export.zip.part" in the same folder, so the final rename stays on
    // one volume. A leftover of an earlier run is removed first.
    const QString partiel = AArchive + QStringLiteral(".part");
    QFile::remove(partiel);
    // Whatever happens before the rename, the partial archive goes.
    struct TNettoyage {
        QString Nom;
        bool Garder = false;
        ~TNettoyage() {
            if (!Garder)
                QFile::remove(Nom);
        }
    } nettoyage{partiel};

    // Declared after the cleanup guard and so destroyed before it: on an exception the handle lets
    // go of the partial file, then the guard deletes it.
    std::unique_ptr<archive, TFermerEcriture> a(archive_write_new());
    const auto verifier = [&](int AResultat, const char *AEtape) {
        // libarchive's codes go down with severity: ARCHIVE_OK is 0, ARCHIVE_WARN is -20,
        // ARCHIVE_FAILED is -25. A warning therefore passes and -25 or lower throws.
        if (AResultat < ARCHIVE_WARN)
            throw EArchive(QStringLiteral("Création de l'archive « %1 » impossible (%2) : %3")
                               .arg(AArchive, QLatin1String(AEtape), TexteErreur(a.get())));
    };
    // The format comes first because the "zip:" option is addressed to that format's module.
    // Encryption and password must be set before the header is written, as the entry's encryption
    // is settled there.
    verifier(archive_write_set_format_zip(a.get()), "format");
    if (!AMotDePasse.isEmpty()) {
        verifier(archive_write_set_options(a.get(), "zip:encryption=aes256"), "chiffrement");
        verifier(archive_write_set_passphrase(a.get(), AMotDePasse.toUtf8().constData()), "chiffrement");
    }
    verifier(archive_write_open_filename(a.get(), QFile::encodeName(partiel).constData()), "ouverture");

    std::unique_ptr<archive_entry, TLibererEntree> entree(archive_entry_new());
    const QFileInfo info(AFichier);
    archive_entry_set_pathname_utf8(entree.get(), info.fileName().toUtf8().constData());
    // The size goes into the header ahead of the data, so it is taken from the file system and not
    // counted while reading.
    archive_entry_set_size(entree.get(), info.size());
    archive_entry_set_filetype(entree.get(), AE_IFREG);
    archive_entry_set_perm(entree.get(), 0644);
    archive_entry_set_mtime(entree.get(), info.lastModified().toSecsSinceEpoch(), 0);
    verifier(archive_write_header(a.get(), entree.get()), "entête");

    std::vector<char> bloc(static_cast<size_t>(TailleBloc));
    for (;;) {
        if (Arret(AArret))
            throw EArchiveInterrompue(
                QStringLiteral("Création de l'archive « %1 » interrompue.").arg(AArchive));
        const qint64 lus = source.read(bloc.data(), TailleBloc);
        if (lus < 0)
            throw EArchive(QStringLiteral("Lecture du fichier « %1 » impossible : %2")
                               .arg(AFichier, source.errorString()));
        if (lus == 0)
            break;
        // A short count is treated as a failure, just like a negative code.
        if (archive_write_data(a.get(), bloc.data(), size_t(lus)) != lus)
            throw EArchive(QStringLiteral("Écriture de l'archive « %1 » impossible : %2")
                               .arg(AArchive, TexteErreur(a.get())));
    }
    // Closing writes the zip's central directory, so a full disk may show only here. The result is
    // checked before the archive may take its final name.
    verifier(archive_write_close(a.get()), "fermeture");
    a.reset();
    // QFile::rename does not overwrite an existing file, so the older archive has to go first. If
    // it cannot be removed, the rename fails and raises the error.
    QFile::remove(AArchive);
    if (!QFile::rename(partiel, AArchive))
        throw EArchive(QStringLiteral("L'archive « %1 » ne peut pas être écrite à sa place.").arg(AArchive));
    nettoyage.Garder = true;
}

QStringList ExtraireArchive(const QString &AArchive, const QString &ADossier, const QString &AMotDePasse,
                            const TDemandeArret &AArret) {
    std::unique_ptr<archive, TFermerLecture> a(archive_read_new());
    // Filters and formats must be registered before the open, which picks among them from the
    // content.
    archive_read_support_filter_all(a.get());
    archive_read_support_format_all(a.get());
    // An empty password is not handed over, since libarchive refuses an empty passphrase.
    if (!AMotDePasse.isEmpty())
        archive_read_add_passphrase(a.get(), AMotDePasse.toUtf8().constData());
    if (!QFile::exists(AArchive))
        throw EArchive(QStringLiteral("Ouverture de l'archive « %1 » impossible : le fichier n'existe pas.")
                           .arg(AArchive));
    // The format is read from the content: a file that is no archive is refused here.
    if (archive_read_open_filename(a.get(), QFile::encodeName(AArchive).constData(), size_t(TailleBloc)) !=
        ARCHIVE_OK)
        throw EArchive(QStringLiteral("Le fichier « %1 » n'est pas une archive lisible : %2")
                           .arg(AArchive, TexteErreur(a.get())));

    QStringList ecrits;
    std::vector<char> bloc(static_cast<size_t>(TailleBloc));
    archive_entry *entree = nullptr;
    for (;;) {
        // A stop between two entries leaves the files already unpacked in the folder; a stop
        // inside an entry also deletes the file being written.
        if (Arret(AArret))
            throw EArchiveInterrompue(
                QStringLiteral("Extraction de l'archive « %1 » interrompue.").arg(AArchive));
        const int r = archive_read_next_header(a.get(), &entree);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN)
            throw EArchive(QStringLiteral("Le fichier « %1 » n'est pas une archive lisible : %2")
                               .arg(AArchive, TexteErreur(a.get())));
        // Only regular files, under their bare names: nothing the archive names can land
        // outside the folder or replace a link.
        const char *chemin = archive_entry_pathname_utf8(entree);
        // "lot/2/a.csv" becomes "a.csv". A missing path or one ending in a slash gives an empty
        // name, and the entry is skipped below.
        const QString nom = QFileInfo(QString::fromUtf8(chemin ? chemin : "")).fileName();
        if (archive_entry_filetype(entree) != AE_IFREG || nom.isEmpty() || nom == QLatin1String(".") ||
            nom == QLatin1String("..")) {
            archive_read_data_skip(a.get());
            continue;
        }
        const QString cible = QDir(ADossier).filePath(nom);
        QFile sortie(cible);
        if (!sortie.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EArchive(QStringLiteral("Écriture du fichier « %1 » impossible : %2")
                               .arg(cible, sortie.errorString()));
        // Remembered so that a failed read can be put down to the password and not to damaged
        // content.
        const bool chiffre = archive_entry_is_encrypted(entree);
        for (;;) {
            if (Arret(AArret)) {
                sortie.close();
                QFile::remove(cible);
                throw EArchiveInterrompue(
                    QStringLiteral("Extraction de l'archive « %1 » interrompue.").arg(AArchive));
            }
            const la_ssize_t lus = archive_read_data(a.get(), bloc.data(), bloc.size());
            if (lus == 0)
                break;
            if (lus < 0) {
                sortie.close();
                QFile::remove(cible);
                // Three causes are told apart: encrypted with no password given, encrypted with a
                // password that did not work, and a plain entry that cannot be read.
                if (chiffre && AMotDePasse.isEmpty())
                    throw EArchive(
                        QStringLiteral("L'archive « %1 » est protégée par un mot de passe et aucun mot de "
                                       "passe d'archive n'est réglé sur ce poste.")
                            .arg(AArchive));
                if (chiffre)
                    throw EArchive(QStringLiteral("Le mot de passe de l'archive « %1 » est incorrect : %2")
                                       .arg(AArchive, TexteErreur(a.get())));
                throw EArchive(QStringLiteral("Lecture de l'archive « %1 » impossible : %2")
                                   .arg(AArchive, TexteErreur(a.get())));
            }
            if (sortie.write(bloc.data(), lus) != lus)
                throw EArchive(QStringLiteral("Écriture du fichier « %1 » impossible : %2")
                                   .arg(cible, sortie.errorString()));
        }
        ecrits << cible;
    }
    return ecrits;
}
