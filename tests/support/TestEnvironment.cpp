/*
 * Builds a temporary home folder and points processes at it through environment variables.
 * processEnvironment() works out the values, for a child process as they are, while
 * applyToCurrentProcess() copies them into this one. Where settings live in the Windows registry
 * instead, an organisation name with the process id keeps them apart, and the destructor removes
 * them.
 */
#include "TestEnvironment.h"

#include "core/AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const char *const sandboxVariable = "QTWEBENGINE_DISABLE_SANDBOX";

} // namespace

TestEnvironment::TestEnvironment()
{
    QDir home(homeDir.path());
    for (const char *sub : {".config", ".local/share", ".cache", "runtime", "Downloads"})
        home.mkpath(QString::fromLatin1(sub));
    // The XDG rules want the runtime folder open to its owner alone.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TestEnvironment::~TestEnvironment()
{
    removeTestSettings();
}

QString TestEnvironment::configHome() const
{
    return homeDir.filePath(QStringLiteral(".config"));
}

QString TestEnvironment::dataHome() const
{
    return homeDir.filePath(QStringLiteral(".local/share"));
}

bool TestEnvironment::runningAsRoot()
{
#ifdef Q_OS_UNIX
    return geteuid() == 0;
#else
    return false;
#endif
}

QProcessEnvironment TestEnvironment::processEnvironment() const
{
    // Starts from the real environment, so that PATH or DISPLAY carry over and only the entries
    // below are replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), homeDir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), homeDir.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), homeDir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_DOWNLOAD_DIR"), homeDir.filePath(QStringLiteral("Downloads")));
    // Qt WebEngine refuses to start as root with its sandbox on; tests never run the product as root otherwise.
    if (runningAsRoot())
        env.insert(QString::fromLatin1(sandboxVariable), QStringLiteral("1"));
    return env;
}

void TestEnvironment::applyToCurrentProcess() const
{
    const QProcessEnvironment env = processEnvironment();
    // Each name here has to be inserted by processEnvironment() too, or it would be set to an
    // empty value. The sandbox variable stands apart because it is there for root only.
    for (const char *name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_DOWNLOAD_DIR"})
        qputenv(name, env.value(QString::fromLatin1(name)).toLocal8Bit());
    if (runningAsRoot())
        qputenv(sandboxVariable, "1");
}

QString TestEnvironment::testOrganizationName()
{
#ifdef Q_OS_WIN
    // The process id, as in "<organisation> test 4242", separates test processes that run at the
    // same time.
    return AppInfo::organizationName() + QStringLiteral(" test ") + QString::number(QCoreApplication::applicationPid());
#else
    return AppInfo::organizationName();
#endif
}

void TestEnvironment::removeTestSettings()
{
#ifdef Q_OS_WIN
    QSettings software(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat);
    // Removes the group with everything below it. The name is worked out afresh from the process
    // id, so no state has to be kept.
    software.remove(testOrganizationName());
#endif
}

void TestEnvironment::applyApplicationIdentity()
{
    QCoreApplication::setOrganizationName(testOrganizationName());
    QCoreApplication::setOrganizationDomain(AppInfo::organizationDomain());
    QCoreApplication::setApplicationName(AppInfo::applicationName());
    QCoreApplication::setApplicationVersion(AppInfo::applicationVersion());
}
