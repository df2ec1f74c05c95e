/*
 * Two macros each define main() for a test class and differ in the application object they create.
 * The order inside matters: the environment is set before the application object exists, as Qt
 * reads it while starting, and the identity before the test object is built, so that QSettings()
 * in its constructor already finds the right file. Destruction runs backwards, so testEnvironment
 * goes last and takes the temporary home away once the test object and the application are gone.
 * The result of qExec() becomes the exit code, zero when no test failed.
 */
#pragma once

#include "TestEnvironment.h"

#include <QApplication>
#include <QTest>

// Every test process lives in a temporary HOME and carries the viewer's identity, so QSettings() in the test
// and in the code under test are the same real file.
#define HELPVIEWER_TEST_MAIN(TestObject)                                                                               \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        TestEnvironment testEnvironment;                                                                               \
        testEnvironment.applyToCurrentProcess();                                                                       \
        QApplication app(argc, argv);                                                                                  \
        TestEnvironment::applyApplicationIdentity();                                                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

// For tests without widgets: QCoreApplication needs no display, so these also run on a machine
// that has none. Creating a QWidget under this macro aborts the process, and the 96 dpi attribute
// is left out because nothing is drawn.
#define HELPVIEWER_TEST_GUILESS_MAIN(TestObject)                                                                       \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        TestEnvironment testEnvironment;                                                                               \
        testEnvironment.applyToCurrentProcess();                                                                       \
        QCoreApplication app(argc, argv);                                                                              \
        TestEnvironment::applyApplicationIdentity();                                                                   \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
