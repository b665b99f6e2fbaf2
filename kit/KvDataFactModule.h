#pragma once
// The application data module: created at start-up before the main window and kept for the whole
// run. It owns the dossier connection IbFacturation, installs the process-wide connection
// accessor, puts Qt's own dialogs and controls into French, and applies the user's settings of
// the registry: regional formats, touch mode and, when the main window asks, the skin, palette
// and ribbon style of each dossier database and the ribbon's visibility.

#include "platform/FormatSettings.h"

#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <cstdint>
#include <memory>

class QTranslator;
class TKvPgDataBase;

class TDatafact : public QObject {
public:
    // Loads the French texts, the formats and the touch mode, then installs the connection
    // accessor and makes itself the global Datafact. Registry problems never stop it.
    explicit TDatafact(QObject *AOwner = nullptr);
    // Clears the global and closes the dossier connection.
    ~TDatafact() override;
    TDatafact(const TDatafact &) = delete;
    TDatafact &operator=(const TDatafact &) = delete;

    // The dossier connection of the whole program (disconnected until a dossier is opened).
    TKvPgDataBase *IbFacturation() const { return FIbFacturation.get(); }

    bool flgAllError() const { return FflgAllError; }
    void SetflgAllError(bool v) { FflgAllError = v; }
    // The last published response time; writing publishes one for "Traitement" (a negative
    // value publishes nothing).
    int64_t Intervalms() const;
    void SetIntervalms(int64_t AValue);

    // The theme of the database named by "LASTDATABASE" when there is one; the style is 0 else.
    void loadDefaultTheme(int &AribbonStyle);
    // Applies the stored skin and palette of a database and gives its ribbon style (0 when
    // none or not a whole number).
    void loadTheme(const QString &aDataBaseName, int &AribbonStyle);
    void SaveTheme(const QString &aDataBaseName, const QString &ASkinName, const QString &APaletteName,
                   int AribbonStyle);
    void SaveRubanVisible(int AribbonVisible);
    // Visible unless "VISIBLERUBBAN" holds exactly "0".
    bool LoadRubanVisible();
    // Reloads the regional formats from the "Locals" settings and applies the amount formats
    // to every open window.
    void loadFormatSetting();
    // Applies the stored touch mode (left unchanged when none is stored).
    void loadEcranTactil();

    // Whether Qt's own texts are French (the translations were found).
    bool TextesFrancaisActifs() const { return FTraductionActive; }

    static QString VelmorVersionInfo() { return QStringLiteral("7.0.0"); }
    static int GetCountTransaction() { return 0; }
    static bool StrInterbaseError() { return false; }

private:
    void ChargerTraductions();

    std::unique_ptr<TKvPgDataBase> FIbFacturation;
    std::unique_ptr<QTranslator> FTraduction;
    bool FflgAllError = false;
    bool FTraductionActive = false;
};

// The single module while it exists, else nullptr.
extern TDatafact *Datafact;

// The locale of a name such as "fr-FR" when the platform knows it, else French of France; and
// that locale's own formats (before the user's choices replace some of them).
QLocale LocaleConnue(const QString &AName);
TFormatSettings FormatsDeLocale(const QLocale &ALocale);

// The touch mode of the whole program (larger controls for touch screens); false until set.
bool ModeTactile();
void SetModeTactile(bool AValue);
