// The tests' main: one Qt application object for the whole run, then GoogleTest.
#include "ReglagesPrives.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

int main(int argc, char **argv) {
    QTemporaryDir reglages;
    UtiliserReglagesPrives(reglages);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
