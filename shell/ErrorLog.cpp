#include "shell/ErrorLog.h"

#include "data/KvFileUtils.h"
#include "platform/Exception.h"
#include "shell/StackTrace.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <cstdlib>
#include <cxxabi.h>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>

namespace {

std::mutex gSourcesLock;

// Function-local, so that a unit installing a source while the library loads finds it built.
ErrorLog::TTexteFourni &SourceFichier() {
    static ErrorLog::TTexteFourni s;
    return s;
}
ErrorLog::TTexteFourni &SourceUtilisateur() {
    static ErrorLog::TTexteFourni s;
    return s;
}

const QString Fin = QStringLiteral("\r\n");

QString NomDeType(const std::type_info &type) {
    int status = 0;
    char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status != 0 || !demangled)
        return QString::fromLatin1(type.name());
    QString text = QString::fromLatin1(demangled);
    std::free(demangled);
    return text;
}

QString Classe(const std::exception &e) {
    if (auto *ex = dynamic_cast<const Exception *>(&e))
        return ex->ClassName();
    return NomDeType(typeid(e));
}

// The innermost exception of the chain of wrapped exceptions (std::throw_with_nested); the
// exception itself when it wraps none. Calls `f` with it while it is alive.
template <class F> void AvecExceptionDeBase(const std::exception &e, F &&f) {
    auto *nested = dynamic_cast<const std::nested_exception *>(&e);
    if (!nested || !nested->nested_ptr()) {
        f(e);
        return;
    }
    try {
        nested->rethrow_nested();
    } catch (const std::exception &inner) {
        AvecExceptionDeBase(inner, f);
    } catch (...) {
        f(e); // the wrapped value is not an exception object: this one is the last
    }
}

QString Source(const ErrorLog::TTexteFourni &source) {
    ErrorLog::TTexteFourni copie;
    {
        std::lock_guard<std::mutex> lock(gSourcesLock);
        copie = source;
    }
    return copie ? copie() : QString();
}

} // namespace

namespace ErrorLog {

void DefinirFichier(TTexteFourni ASource) {
    std::lock_guard<std::mutex> lock(gSourcesLock);
    SourceFichier() = std::move(ASource);
}

void DefinirUtilisateur(TTexteFourni ASource) {
    std::lock_guard<std::mutex> lock(gSourcesLock);
    SourceUtilisateur() = std::move(ASource);
}

QString Fichier() {
    return Source(SourceFichier());
}

QString Utilisateur() {
    return Source(SourceUtilisateur());
}

QString Tirets() {
    return QString(60, QLatin1Char('-'));
}

QString Rapport(const std::exception &E, const QString &AContexte, const QString &AUtilisateur) {
    QString r;
    r += Fin;
    r += Tirets() + Fin;
    r += QStringLiteral("Error occurred at: ") +
         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + Fin;
    r += QStringLiteral("Logged By: ") + AUtilisateur + Fin;
    r += QStringLiteral("Error Message: ") + MessageException(E) + Fin;
    if (const auto *ex = dynamic_cast<const Exception *>(&E); ex && !ex->Details().isEmpty())
        r += QStringLiteral("Server Message: ") + ex->Details() + Fin;
    if (!AContexte.isEmpty())
        r += QStringLiteral("SQL Info: ") + AContexte + Fin;
    r += QStringLiteral("Error Class: ") + Classe(E) + Fin;
    AvecExceptionDeBase(E, [&r](const std::exception &base) {
        r += QStringLiteral("Base Exception Error: ") + MessageException(base) + Fin;
        r += QStringLiteral("Base Exception Class: ") + Classe(base) + Fin;
    });
    const QString pile = StackTrace::OfException(E);
    if (!pile.isEmpty())
        r += QStringLiteral("Stack Trace: ") + pile + Fin;
    r += Tirets() + Fin;
    return r;
}

QString FichierPersonnel(const QString &AFichier) {
    QString compte;
    struct passwd pw {};
    struct passwd *trouve = nullptr;
    char tampon[1024];
    if (::getpwuid_r(::geteuid(), &pw, tampon, sizeof tampon, &trouve) == 0 && trouve)
        compte = QFile::decodeName(trouve->pw_name);
    if (compte.isEmpty())
        compte = QString::number(::geteuid());
    const QFileInfo info(AFichier);
    const QString suffixe = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('-') + compte + suffixe);
}

bool Ajouter(const QString &AFichier, const QString &ATexte) {
    if (AFichier.isEmpty())
        return false;
    // Owner-only and never through a link; the name is already another user's (several users
    // share the installation's Logs folder) or not a plain file: this user's own file beside it.
    int fd = OpenLogFileForAppend(AFichier);
    if (fd < 0 && errno != ENOENT)
        fd = OpenLogFileForAppend(FichierPersonnel(AFichier));
    if (fd < 0)
        return false;
    bool ok = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat st {};
        QByteArray data;
        if (::fstat(fd, &st) == 0 && st.st_size == 0)
            data = QByteArray("\xEF\xBB\xBF");
        data += ATexte.toUtf8();
        ok = ::write(fd, data.constData(), size_t(data.size())) == data.size();
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return ok;
}

} // namespace ErrorLog

void EcrireRapportErreur(const std::exception *E, const QString &AContexte) {
    if (!E)
        return;
    try {
        const QString fichier = ErrorLog::Fichier();
        if (fichier.isEmpty())
            return;
        ErrorLog::Ajouter(fichier, ErrorLog::Rapport(*E, AContexte, ErrorLog::Utilisateur()));
    } catch (...) {
        // The error log itself failed: the debugger output is all that is left.
        qWarning("VELMOR7 un rapport d'erreur n'a pas pu être écrit dans le journal");
    }
}
