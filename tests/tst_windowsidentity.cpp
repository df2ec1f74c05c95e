/*
 * Reads the version block, icon and manifest out of the running test executable through the
 * Windows API and compares them with AppInfo and fixed expectations. initTestCase() loads the
 * version block once into versionInfo, and the version cases then query that copy. The icon and
 * manifest cases go to the executable's own module instead and need nothing from it.
 */
#include "TestMain.h"
#include "TestTools.h"
#include "core/AppInfo.h"

#include <QByteArray>
#include <QTest>

#include <windows.h>

#include <vector>

// The executable's identity read back on Windows the way Explorer, the installer and the loader read it: this test
// carries the same resource script as the viewer, linked by the same CMake function.

namespace {

// Counted in wide characters, not bytes, as GetModuleFileNameW expects.
constexpr DWORD maxPath = 32768;
constexpr WORD manifestResourceId = 1;

QString ownPath()
{
    std::vector<wchar_t> buffer(maxPath);
    // A null module stands for the running executable. The returned length leaves out the
    // terminating null, so it can serve directly as the length of the string.
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), maxPath);
    return QString::fromWCharArray(buffer.data(), int(length));
}

} // namespace

class WindowsIdentityTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void versionStrings_data();
    void versionStrings();
    void fixedVersion();
    void icon_loadsInEachSize_data();
    void icon_loadsInEachSize();
    void manifest_requestsAsInvoker();

private:
    // VerQueryValueW returns pointers into this block and copies nothing, so it must stay
    // unchanged while such a pointer is in use.
    QByteArray versionInfo;
};

void WindowsIdentityTest::initTestCase()
{
    const std::wstring path = ownPath().toStdWString();
    DWORD handle = 0;
    // The size has to be asked for first, because the caller provides the buffer. A size of 0
    // means that there is no version block to read.
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    QVERIFY2(size > 0, "the executable has no version resource");
    versionInfo.resize(qsizetype(size));
    QVERIFY(GetFileVersionInfoW(path.c_str(), 0, size, versionInfo.data()));
}

void WindowsIdentityTest::versionStrings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("CompanyName") << "CompanyName" << AppInfo::organizationName();
    QTest::newRow("FileDescription") << "FileDescription" << AppInfo::applicationName();
    QTest::newRow("ProductName") << "ProductName" << AppInfo::applicationName();
    QTest::newRow("OriginalFilename") << "OriginalFilename" << AppInfo::applicationName() + QStringLiteral(".exe");
    QTest::newRow("LegalCopyright") << "LegalCopyright" << AppInfo::copyrightNotice();
    QTest::newRow("FileVersion") << "FileVersion" << AppInfo::applicationVersion();
    QTest::newRow("ProductVersion") << "ProductVersion"
                                    << "25.1";
}

void WindowsIdentityTest::versionStrings()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // The table that VarFileInfo announces: U.S. English, Unicode.
    const std::wstring query = QString(QStringLiteral("\\StringFileInfo\\040904B0\\") + key).toStdWString();
    void *value = nullptr;
    UINT length = 0;
    QVERIFY2(VerQueryValueW(versionInfo.constData(), query.c_str(), &value, &length) && length > 0, qPrintable(key));
    // The length counts the terminating null.
    QCOMPARE(QString::fromWCharArray(static_cast<const wchar_t *>(value), int(length) - 1), expected);
}

void WindowsIdentityTest::fixedVersion()
{
    void *value = nullptr;
    UINT length = 0;
    // The path of a single backslash asks for the root of the block, the fixed binary part. Its
    // length is in bytes, whereas that of a string value is in characters.
    QVERIFY(VerQueryValueW(versionInfo.constData(), L"\\", &value, &length));
    QCOMPARE(length, UINT(sizeof(VS_FIXEDFILEINFO)));
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    QCOMPARE(fixed->dwSignature, DWORD(VS_FFI_SIGNATURE));
    // Each 32-bit half packs two numbers, the high word first: 0x00190001 and 0x0000002D read as
    // 25.1.0.45.
    const QString fileVersion = QStringLiteral("%1.%2.%3.%4")
                                    .arg(HIWORD(fixed->dwFileVersionMS))
                                    .arg(LOWORD(fixed->dwFileVersionMS))
                                    .arg(HIWORD(fixed->dwFileVersionLS))
                                    .arg(LOWORD(fixed->dwFileVersionLS));
    QCOMPARE(fileVersion, AppInfo::applicationVersion());
    QCOMPARE(fixed->dwFileType, DWORD(VFT_APP));
}

void WindowsIdentityTest::icon_loadsInEachSize_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 32, 48, 256})
        QTest::addRow("%d", size) << size;
}

void WindowsIdentityTest::icon_loadsInEachSize()
{
    QFETCH(int, size);
    // Qt takes its windows' icon from this name; each size comes from an image of its own, not a scaled one.
    const auto icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), L"IDI_ICON1", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    QVERIFY2(icon, "no icon IDI_ICON1 in the executable");
    ICONINFO info = {};
    // GetIconInfo creates new bitmaps for colour and mask, and the caller has to delete both.
    const bool gotInfo = GetIconInfo(icon, &info);
    BITMAP bitmap = {};
    // An icon without colour has no colour bitmap, so the handle is tested before it is used.
    const bool gotBitmap = gotInfo && info.hbmColor && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap) != 0;
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    // The checks wait until every handle is released, because a failing one leaves the function at
    // once.
    QVERIFY(gotBitmap);
    QCOMPARE(int(bitmap.bmWidth), size);
    QCOMPARE(int(bitmap.bmHeight), size);
    QCOMPARE(int(bitmap.bmBitsPixel), 32);
}

void WindowsIdentityTest::manifest_requestsAsInvoker()
{
    // Type 24 is the predefined manifest type. Numbers go through MAKEINTRESOURCEW because the
    // parameters are declared as strings.
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(manifestResourceId), MAKEINTRESOURCEW(24));
    QVERIFY2(resource, "no process manifest");
    HGLOBAL loaded = LoadResource(nullptr, resource);
    QVERIFY(loaded);
    // The resource data has no terminator to rely on, so its size is passed along. The byte array
    // takes a copy; the memory itself belongs to the module and is not freed.
    const QByteArray manifest(static_cast<const char *>(LockResource(loaded)),
                              qsizetype(SizeofResource(nullptr, resource)));
    QCOMPARE(manifestExecutionLevel(manifest), QStringLiteral("asInvoker"));
}

HELPVIEWER_TEST_GUILESS_MAIN(WindowsIdentityTest)
#include "tst_windowsidentity.moc"
