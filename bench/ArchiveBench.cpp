// Speed of the tasks' archives against bsdtar on the same work: a 100 MB CSV file packed into a
// zip whose entry is encrypted with AES-256, then unpacked, by the archiver of the background
// tasks (in-process, libarchive) and by "bsdtar" (libarchive-tools), round after round in the same
// run, the side that starts alternating. Prints the best wall time of each for packing and
// unpacking and the ratios archiver / bsdtar (target <= 1.2 for both); fails when a target is
// missed or when a file unpacked by either side differs from the one packed.
// Usage: bench_archive [rounds] [MB]

#include "bench/BenchSupport.h"
#include "shell/tasks/Archiveur.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char *const MotDePasse = "bench-archive";

// The SHA-256 of a file, empty when it cannot be read.
QByteArray Empreinte(const QString &AChemin) {
    QFile f(AChemin);
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !h.addData(&f))
        return {};
    return h.result();
}

// The unpacked file is the packed one.
bool Identique(const QString &ADeballe, const QByteArray &ASource, const char *ACote) {
    if (Empreinte(ADeballe) == ASource)
        return true;
    std::fprintf(stderr, "%s: the unpacked file %s differs from the packed one\n", ACote,
                 qPrintable(ADeballe));
    return false;
}

// A CSV file of about AMo MB, of rows like an export's.
void EcrireCsv(const QString &AChemin, int AMo) {
    QFile f(AChemin);
    if (!f.open(QIODevice::WriteOnly))
        return;
    QByteArray bloc;
    for (int i = 0; bloc.size() < (1 << 20); ++i)
        bloc += "A" + QByteArray::number(i * 7919 % 100003) + ";Article " + QByteArray::number(i) +
                ";Écrou 8 mm;" + QByteArray::number(i % 977) + ".25;2024-03-" +
                QByteArray::number(10 + i % 19) + ";DA\r\n";
    for (int m = 0; m < AMo; ++m) {
        bloc[0] = char('A' + m % 26); // blocks that are not all alike
        f.write(bloc);
    }
}

// bsdtar with its arguments in AFolder; its wall time in ms, or -1.
double Bsdtar(const QString &AExe, const QString &AFolder, const QStringList &AArgs) {
    QProcess p;
    p.setWorkingDirectory(AFolder);
    QElapsedTimer t;
    t.start();
    p.start(AExe, AArgs);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "bsdtar: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int tours = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int mo = argc > 2 ? std::max(1, atoi(argv[2])) : 100;
    const QString bsdtar = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
    if (bsdtar.isEmpty()) {
        std::fprintf(stderr, "bsdtar not found (Debian package libarchive-tools)\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("EXPORT.csv"));
    EcrireCsv(csv, mo);
    const QByteArray source = Empreinte(csv);
    std::printf("Archive of a %d MB CSV file, AES-256, %d rounds (best wall time)\n", mo, tours);

    std::vector<double> paquet, paquetTar, deballe, deballeTar;
    auto archiveur = [&] {
        const QString archive = dir.filePath(QStringLiteral("a.rar"));
        QFile::remove(archive);
        QElapsedTimer t;
        t.start();
        CompresserFichier(csv, archive, QString::fromLatin1(MotDePasse));
        paquet.push_back(double(t.nsecsElapsed()) / 1e6);

        const QString sortie = dir.filePath(QStringLiteral("sortie"));
        QDir(sortie).removeRecursively();
        QDir().mkpath(sortie);
        t.restart();
        ExtraireArchive(archive, sortie, QString::fromLatin1(MotDePasse));
        deballe.push_back(double(t.nsecsElapsed()) / 1e6);
        return Identique(sortie + QStringLiteral("/EXPORT.csv"), source, "archiver");
    };
    auto tar = [&] {
        const QString archiveTar = dir.filePath(QStringLiteral("b.zip"));
        QFile::remove(archiveTar);
        const double p = Bsdtar(bsdtar, dir.path(),
                                {QStringLiteral("--format"), QStringLiteral("zip"),
                                 QStringLiteral("--options"), QStringLiteral("zip:encryption=aes256"),
                                 QStringLiteral("--passphrase"), QString::fromLatin1(MotDePasse),
                                 QStringLiteral("-cf"), archiveTar, QStringLiteral("EXPORT.csv")});
        const QString sortieTar = dir.filePath(QStringLiteral("sortie-tar"));
        QDir(sortieTar).removeRecursively();
        QDir().mkpath(sortieTar);
        const double d = Bsdtar(bsdtar, dir.path(),
                                {QStringLiteral("--passphrase"), QString::fromLatin1(MotDePasse),
                                 QStringLiteral("-xf"), archiveTar, QStringLiteral("-C"), sortieTar});
        if (p < 0 || d < 0)
            return false;
        paquetTar.push_back(p);
        deballeTar.push_back(d);
        return Identique(sortieTar + QStringLiteral("/EXPORT.csv"), source, "bsdtar");
    };
    if (source.isEmpty() || !EnAlternance(tours, archiveur, tar))
        return 1;
    const double a = Meilleur(paquet), b = Meilleur(paquetTar), c = Meilleur(deballe),
                 d = Meilleur(deballeTar);
    std::printf("  pack    archiver %8.1f ms   bsdtar %8.1f ms   ratio %5.2f (target <= 1.20) %s\n", a, b,
                a / b, a / b <= 1.2 ? "met" : "MISSED");
    std::printf("  unpack  archiver %8.1f ms   bsdtar %8.1f ms   ratio %5.2f (target <= 1.20) %s\n", c, d,
                c / d, c / d <= 1.2 ? "met" : "MISSED");
    return a / b <= 1.2 && c / d <= 1.2 ? 0 : 1;
}
