#pragma once
// The application object of the program: no exception escapes into Qt's event loop; each one goes
// to the error sink's handler (ErrorSink::Traiter), which logs it and shows its French message. Also where
// the parameter database is found at start-up and the program's start-up sequence.

#include <QtWidgets/QApplication>

class TVelmorApplication : public QApplication {
public:
    TVelmorApplication(int &argc, char **argv);
    bool notify(QObject *AReceiver, QEvent *AEvent) override;
};

// The parameter database of this workstation: the registry value "ParamDBPath" of the session's
// key, else "host:port/name" from VELMOR_PGHOST, VELMOR_PGPORT and VELMOR_PARAM_DB.
QString CheminBaseParamDemarrage();

// The whole run of the program: session, data module, main window, message loop, shutdown.
int ExecuterVelmor(TVelmorApplication &AApp);
