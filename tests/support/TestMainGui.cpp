// The main of widget tests: one QApplication for the whole run (offscreen), then GoogleTest.
#include "ReglagesPrives.h"

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

int main(int argc, char **argv) {
    QTemporaryDir reglages;
    UtiliserReglagesPrives(reglages);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
