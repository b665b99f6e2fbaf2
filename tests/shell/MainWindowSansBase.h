#pragma once
// Base of the suites that build the main window without a database: the registry in a temporary
// file, no session, the application data module, the start-up login refused, and the skin and
// palette in place before the test put back after it.

#include "data/KvSession.h"
#include "kit/KvDataFactModule.h"
#include "platform/Registry.h"
#include "platform/theme/Theme.h"
#include "shell/MainFactForm.h"
#include "tests/shell/SessionScriptee.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class MainWindowSansBase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registre.ini")));
        LibererInfoUserDossier();
        RechargementDemande = false;
        FDatafact = std::make_unique<TDatafact>();
        FSkin = Theme::SkinName();
        FPalette = Theme::PaletteName();
    }
    void TearDown() override {
        w.reset();
        if (FSkin.isEmpty())
            Theme::RetirerTheme();
        else
            Theme::AppliquerTheme(FSkin, FPalette);
        FDatafact.reset();
        LibererInfoUserDossier();
        TRegistry::SetStorageFile(QString());
    }

    QTemporaryDir FDir;
    TSessionScriptee FSansLogin; // the start-up login is refused (no database here)
    std::unique_ptr<TDatafact> FDatafact;
    std::unique_ptr<TMainFactForm> w;
    QString FSkin, FPalette;
};
