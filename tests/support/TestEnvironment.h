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

    // The viewer's identity, so in-process tests read and write the same settings as the executable.
    static void applyApplicationIdentity();
    static bool runningAsRoot();

private:
    QTemporaryDir homeDir;
};
