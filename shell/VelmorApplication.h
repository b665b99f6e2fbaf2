#pragma once
// The application object of the program: no exception escapes into Qt's event loop; each one is
// written to the error log and its French message shown. Also where the parameter database is
// found at start-up and the program's start-up sequence.

#include <QtWidgets/QApplication>
#include <exception>

class TVelmorApplication : public QApplication {
public:
    TVelmorApplication(int &argc, char **argv);
    bool notify(QObject *AReceiver, QEvent *AEvent) override;
};

// The application's exception handler: the error log (context "--"), then the message in an
// error box. E may be null for an exception that is not the program's.
void ApplicationException(const std::exception *E);

// The parameter database of this workstation: the registry value "ParamDBPath" of the session's
// key, else "host:port/name" from VELMOR_PGHOST, VELMOR_PGPORT and VELMOR_PARAM_DB.
QString CheminBaseParamDemarrage();

// The whole run of the program: session, data module, main window, message loop, shutdown.
int ExecuterVelmor(TVelmorApplication &AApp);
