#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A throw-away HOME with its own XDG folders, so settings and logs of a test never touch the user's.
class TestEnvironment final
{
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    QString home() const { return homeDir.path(); }
    QString configHome() const;
    QString dataHome() const;

    // The environment for a child process that lives in this HOME.
    QProcessEnvironment processEnvironment() const;
    // Makes the current process live in this HOME (call before the application object exists).
    void applyToCurrentProcess() const;

    // The viewer's identity, so in-process tests read and write the same settings as the executable. On Windows,
    // where settings live in the user's registry and no HOME keeps them apart, the organisation is one of this
    // test process's own (testOrganizationName), removed again with the environment.
    static void applyApplicationIdentity();
    static QString testOrganizationName();
    // Removes the test process's settings from the registry on Windows; nothing to do elsewhere.
    static void removeTestSettings();
    static bool runningAsRoot();

private:
    QTemporaryDir homeDir;
};
