/*
 * Carries the program from the opening of the session to its exit code, with event delivery
 * wrapped in a guard that hands exceptions to the error sink. The session comes first and gets its
 * parameter database path; then the data module and the main window are built, and the loop runs
 * unless the session asks to abort. Shutdown starts the watchdog, then destroys the window, the
 * data module and the session in that order.
 */
#include "shell/VelmorApplication.h"

#include "data/KvSession.h"
#include "kit/KvDataFactModule.h"
#include "platform/ErrorSink.h"
#include "platform/Registry.h"
#include "shell/Aide.h"
#include "shell/MainFactForm.h"
#include "shell/Watchdog.h"

#include <QtGui/QScreen>

#include <memory>

TVelmorApplication::TVelmorApplication(int &argc, char **argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("velmor"));
    // No display name: the platform would add it to every window's title; the main window names
    // the program itself and dialogs keep their own short titles.
    setQuitOnLastWindowClosed(true);
}

bool TVelmorApplication::notify(QObject *AReceiver, QEvent *AEvent) {
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    } catch (...) {
        ErrorSink::Traiter(nullptr);
    }
    return false;
}

QString CheminBaseParamDemarrage() {
    TRegistry reg;
    if (reg.OpenKey(TInfoUserDossier::CleRegistre, true) && reg.ValueExists(QStringLiteral("ParamDBPath"))) {
        const QString v = reg.ReadString(QStringLiteral("ParamDBPath")).trimmed();
        if (!v.isEmpty())
            return v;
    }
    const QString host = qEnvironmentVariable("VELMOR_PGHOST", QStringLiteral("127.0.0.1"));
    const QString port = qEnvironmentVariable("VELMOR_PGPORT", QStringLiteral("5432"));
    const QString base = qEnvironmentVariable("VELMOR_PARAM_DB", QStringLiteral("velmor_param"));
    return host + QLatin1Char(':') + port + QLatin1Char('/') + base;
}

int ExecuterVelmor(TVelmorApplication &AApp) {
    Q_UNUSED(AApp);
    TInfoUserDossier *session = nullptr;
    try {
        session = InfoUserDossier();
        session->SetParamDbPath(CheminBaseParamDemarrage());
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
        // A failure once the session exists is only reported and start-up goes on; without a
        // session the code below cannot run.
        if (!session)
            return 1;
    }
    int rc = 0;
    TVelmorAide::Instance().Installer();
    {
        auto datafact = std::make_unique<TDatafact>();
        auto fenetre = std::make_unique<TMainFactForm>();
        // The whole screen also without a window manager to maximise it.
        if (QScreen *ecran = QGuiApplication::primaryScreen())
            fenetre->setGeometry(ecran->availableGeometry());
        fenetre->showMaximized();
        if (!session->AbortVelmor())
            rc = QApplication::exec();
        // Started before the teardown, so that a destructor that hangs is covered too.
        SurveillerArret();
        fenetre.reset();
        datafact.reset();
    }
    LibererInfoUserDossier();
    return session && rc == 0 ? 0 : rc;
}
