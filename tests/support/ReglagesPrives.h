// Each test run keeps the settings, caches and data folders it writes (the program's registry
// file, the session folders it remembers, recovery copies) in a temporary folder of its own, so
// that runs side by side, or a run and the developer's own program, never read each other's.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <cstdlib>

inline void UtiliserReglagesPrives(QTemporaryDir &dossier) {
    if (!dossier.isValid()) {
        std::fprintf(stderr, "tests: no temporary folder for the settings: %s\n",
                     qPrintable(dossier.errorString()));
        std::exit(2);
    }
    for (const char *nom : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString chemin = dossier.filePath(QString::fromLatin1(nom).toLower());
        QDir().mkpath(chemin);
        qputenv(nom, QFile::encodeName(chemin));
    }
}
