#pragma once

#include <QString>

namespace AppInfo {

// clang-format off

inline QString organizationName() { return QStringLiteral("Quillmoor, Inc."); }
inline QString organizationDomain() { return QStringLiteral("quillmoor.com"); }
// The executable's name gives the application name; tests that run in-process set it explicitly.
inline QString applicationName() { return QStringLiteral("Veltrane 2024 Help"); }
// Windows reads the version from the executable's version resource; other platforms get it from here.
inline QString applicationVersion() { return QStringLiteral("25.1.0.45"); }
// Matches the installed desktop entry, so a desktop can tie the window to it.
inline QString desktopFileName() { return QStringLiteral("com.quillmoor.Veltrane2024Help"); }
inline QString copyrightNotice() { return QStringLiteral("Copyright \u00A9 2024 Quillmoor, Inc. All rights reserved."); }
// clang-format on

} // namespace AppInfo

namespace AppInfo {

// Where the host installs its help when it names no page on the command line.
inline QString builtInDefaultPagePath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:/ProgramData/Quillmoor Ardent/Help/Default.htm");
#else
    return QStringLiteral("/usr/share/Quillmoor Ardent/Help/Default.htm");
#endif
}

} // namespace AppInfo
