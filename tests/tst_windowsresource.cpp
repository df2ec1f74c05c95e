/*
 * Compiles the viewer's resource script with windres and takes the resulting file apart byte by
 * byte to check version block, icon and manifest. initTestCase() does this once:
 * parseResourceFile() splits the file into resources, and parseVersionNode() turns the version
 * resource into a tree. The cases only look things up in these two results through findResource()
 * and child(). All offsets count from the start of the byte array they are read from, and numbers
 * are little-endian whatever the host is.
 */
#include "core/AppInfo.h"
#include "TestMain.h"
#include "TestTools.h"

#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <optional>

// Compiles the executable's resource script with the Windows resource compiler and reads the result back the
// way the loader and Explorer do, so the identity a Windows user sees is checked here on Linux.

namespace {

// The numbers of predefined resource types. Resource keeps types as text, so lookups convert them
// with QString::number().
constexpr quint16 iconType = 3;
constexpr quint16 versionType = 16;
constexpr quint16 groupIconType = 14;
constexpr quint16 manifestType = 24;
constexpr quint32 fixedFileInfoSignature = 0xFEEF04BD;
constexpr quint32 applicationFileType = 1;
constexpr quint32 windowsNtFileOs = 0x00040004;
constexpr int timeoutMs = 60000;

// Owns a copy of its bytes, so it stays valid after the file's contents are gone.
struct Resource
{
    QString type; // a number for the predefined types, else the name
    QString name;
    QByteArray data;
};

// One block of the version resource, with its nested blocks held by value: the root contains
// StringFileInfo, which contains a language table, which contains the single strings.
struct VersionNode
{
    QString key;
    quint16 type = 0; // 1: text value, 0: binary
    QByteArray value;
    QList<VersionNode> children;
};

// Rounds up to a multiple of 4 and leaves multiples as they are: 5 becomes 8, 8 stays 8.
int alignedTo4(int offset)
{
    return (offset + 3) & ~3;
}

// Does not check the range: the caller has to make sure that two bytes follow offset, and four for
// dword().
quint16 word(const QByteArray &data, int offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

quint32 dword(const QByteArray &data, int offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

// A null-terminated UTF-16 string at offset; end is set past its terminator.
QString utf16String(const QByteArray &data, int offset, int *end)
{
    QString text;
    int position = offset;
    // Also stops at the end of the data, so a string without a terminator gives what is there. The
    // + 1 keeps a lone last byte from being read as a full unit.
    while (position + 1 < data.size()) {
        const quint16 unit = word(data, position);
        position += 2;
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    *end = position;
    return text;
}

// A resource type or name: 0xFFFF and a number, or a string.
QString resourceId(const QByteArray &data, int offset, int *end)
{
    // 0xFFFF cannot begin a name, so it marks a number. The marker and the number take two bytes
    // each, hence the end at offset + 4.
    if (word(data, offset) == 0xFFFF) {
        *end = offset + 4;
        return QString::number(word(data, offset + 2));
    }
    return utf16String(data, offset, end);
}

// Walks the entries from front to back. Each begins with its data size and header size, then type
// and name. Returns nullopt when an entry claims more than the file holds; an empty file gives an
// empty list.
std::optional<QList<Resource>> parseResourceFile(const QByteArray &file)
{
    QList<Resource> resources;
    int offset = 0;
    while (offset + 8 <= file.size()) {
        const int dataSize = int(dword(file, offset));
        const int headerSize = int(dword(file, offset + 4));
        // The header size includes the two size fields, so less than 8 cannot be right and would
        // let type and name be read from outside the header.
        if (headerSize < 8 || offset + headerSize + dataSize > file.size())
            return std::nullopt;
        int position = 0;
        Resource resource;
        resource.type = resourceId(file, offset + 8, &position);
        // The name begins where the type ended. Position is passed by value as the start and by
        // pointer for the new end, so the old value is read before it is overwritten.
        resource.name = resourceId(file, position, &position);
        resource.data = file.mid(offset + headerSize, dataSize);
        // The first entry is empty and only marks the file as 32-bit.
        if (dataSize > 0)
            resources << resource;
        // Entries begin on 4-byte boundaries: one that ends at 90 is followed by padding, and the
        // next starts at 92.
        offset = alignedTo4(offset + headerSize + dataSize);
    }
    return resources;
}

// Reads the block at offset and, by recursion, the blocks inside it. Each call gets the whole data
// and an absolute offset, because the padding is counted from the start of the resource and not of
// the nested block.
VersionNode parseVersionNode(const QByteArray &data, int offset)
{
    VersionNode node;
    const int length = word(data, offset);
    const int valueLength = word(data, offset + 2);
    node.type = word(data, offset + 4);
    int position = 0;
    node.key = utf16String(data, offset + 6, &position);
    // For the root, three words and the 16 units of "VS_VERSION_INFO" with its null end at 6 + 32
    // = 38, so the value starts at 40. Its 52 bytes end at 92, where the first child begins.
    position = alignedTo4(position);
    // The length of a text value counts UTF-16 units, that of a binary value bytes: "25.1" with
    // its null is 5 units or 10 bytes.
    const int valueBytes = node.type == 1 ? valueLength * 2 : valueLength;
    node.value = data.mid(position, valueBytes);
    position = alignedTo4(position + valueBytes);
    const int end = offset + length;
    // A child needs at least its three words, 6 bytes. A length of 0 ends the loop, as the
    // position would otherwise stop moving forward.
    while (position + 6 <= end) {
        const int childLength = word(data, position);
        if (childLength == 0)
            break;
        node.children << parseVersionNode(data, position);
        position = alignedTo4(position + childLength);
    }
    return node;
}

// Returns the first child with exactly this key, or null. The pointer leads into the node's own
// list, so it is valid only while the node lives unchanged.
const VersionNode *child(const VersionNode &node, const QString &key)
{
    for (const VersionNode &candidate : node.children) {
        if (candidate.key == key)
            return &candidate;
    }
    return nullptr;
}

QString versionText(const QByteArray &fixedInfo, int offset)
{
    // The more significant half comes first: 0x00190001 followed by 0x0000002D gives 25.1.0.45.
    const quint32 high = dword(fixedInfo, offset);
    const quint32 low = dword(fixedInfo, offset + 4);
    return QStringLiteral("%1.%2.%3.%4").arg(high >> 16).arg(high & 0xFFFF).arg(low >> 16).arg(low & 0xFFFF);
}

// Both type and name have to match, as names repeat across types: the version block and the
// manifest are both named "1". The result points into the list, or is null.
const Resource *findResource(const QList<Resource> &resources, const QString &type, const QString &name)
{
    for (const Resource &resource : resources) {
        if (resource.type == type && resource.name == name)
            return &resource;
    }
    return nullptr;
}

} // namespace

class WindowsResourceTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void versionBlock_carriesIdentity_data();
    void versionBlock_carriesIdentity();
    void versionBlock_fixedInfo();
    void icon_hasFourSizesIn32BitColour();
    void manifest_requestsAsInvoker();

private:
    // Filled once by initTestCase() and only read afterwards, since findResource() hands out
    // pointers into it.
    QList<Resource> resources;
    VersionNode versionInfo;
};

void WindowsResourceTest::initTestCase()
{
    const QString windres = QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-windres"));
    QVERIFY2(!windres.isEmpty(), "x86_64-w64-mingw32-windres not found: run scripts/install-deps");
    QTemporaryDir output;
    QVERIFY(output.isValid());
    const QString compiled = output.filePath(QStringLiteral("helpviewer.res"));

    QProcess process;
    // windres reports errors on its error channel. Merging it into the output puts the message
    // into the text shown when the check of the exit code fails.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(windres,
                  {QStringLiteral("--input-format=rc"), QStringLiteral("--output-format=res"),
                   QStringLiteral(HELPVIEWER_WINDOWS_RC), compiled});
    QVERIFY2(process.waitForFinished(timeoutMs), qPrintable(process.errorString()));
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, process.readAll().constData());

    QFile file(compiled);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The parsed resources hold copies, so they outlast the temporary directory, which is deleted
    // at the end of this function.
    const std::optional<QList<Resource>> parsed = parseResourceFile(file.readAll());
    QVERIFY2(parsed, "the compiled resource file is malformed");
    resources = *parsed;

    const Resource *version = findResource(resources, QString::number(versionType), QStringLiteral("1"));
    QVERIFY2(version, "no version resource");
    versionInfo = parseVersionNode(version->data, 0);
    QCOMPARE(versionInfo.key, QStringLiteral("VS_VERSION_INFO"));
}

void WindowsResourceTest::versionBlock_carriesIdentity_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("CompanyName") << "CompanyName" << AppInfo::organizationName();
    QTest::newRow("FileDescription") << "FileDescription" << AppInfo::applicationName();
    QTest::newRow("InternalName") << "InternalName" << AppInfo::applicationName();
    QTest::newRow("ProductName") << "ProductName" << AppInfo::applicationName();
    QTest::newRow("OriginalFilename") << "OriginalFilename" << AppInfo::applicationName() + QStringLiteral(".exe");
    // The About box shows this constant; the file's properties must say the same.
    QTest::newRow("LegalCopyright") << "LegalCopyright" << AppInfo::copyrightNotice();
    QTest::newRow("LegalTrademarks") << "LegalTrademarks"
                                     << "All Rights Reserved";
    QTest::newRow("FileVersion") << "FileVersion" << AppInfo::applicationVersion();
    // The text has the short form, while the binary product version that versionBlock_fixedInfo()
    // checks has all four numbers.
    QTest::newRow("ProductVersion") << "ProductVersion"
                                    << "25.1";
}

void WindowsResourceTest::versionBlock_carriesIdentity()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);

    const VersionNode *stringInfo = child(versionInfo, QStringLiteral("StringFileInfo"));
    QVERIFY(stringInfo);
    // Windows looks the strings up by the language and code page that VarFileInfo announces.
    const VersionNode *table = child(*stringInfo, QStringLiteral("040904B0"));
    QVERIFY2(table, "no string table for U.S. English, Unicode");
    const VersionNode *entry = child(*table, key);
    QVERIFY2(entry, qPrintable(key));
    QCOMPARE(entry->type, quint16(1));
    int end = 0;
    // Reading through utf16String() stops at the null that is stored with the value, so the
    // terminator does not enter the comparison.
    QCOMPARE(utf16String(entry->value, 0, &end), expected);
}

void WindowsResourceTest::versionBlock_fixedInfo()
{
    const QByteArray &fixed = versionInfo.value;
    // The fixed part is 13 numbers of four bytes. Checking the size first also keeps the reads
    // below, up to offset 36, inside the data.
    QCOMPARE(fixed.size(), 52);
    QCOMPARE(dword(fixed, 0), fixedFileInfoSignature);
    QCOMPARE(versionText(fixed, 8), QStringLiteral("25.1.0.45"));
    // Qt reports the product version as the application version.
    QCOMPARE(versionText(fixed, 16), AppInfo::applicationVersion());
    QCOMPARE(dword(fixed, 32), windowsNtFileOs);
    QCOMPARE(dword(fixed, 36), applicationFileType);

    const VersionNode *varInfo = child(versionInfo, QStringLiteral("VarFileInfo"));
    QVERIFY(varInfo);
    const VersionNode *translation = child(*varInfo, QStringLiteral("Translation"));
    QVERIFY(translation);
    QCOMPARE(translation->value.size(), 4);
    QCOMPARE(word(translation->value, 0), quint16(0x0409));
    // 1200 is 0x04B0. Together with 0x0409 it forms "040904B0", the name of the string table that
    // versionBlock_carriesIdentity() opens.
    QCOMPARE(word(translation->value, 2), quint16(1200));
}

void WindowsResourceTest::icon_hasFourSizesIn32BitColour()
{
    // Qt takes the windows' icon from this name.
    const Resource *group = findResource(resources, QString::number(groupIconType), QStringLiteral("IDI_ICON1"));
    QVERIFY2(group, "no icon group IDI_ICON1");
    const QByteArray &directory = group->data;
    QVERIFY(directory.size() >= 6);
    const int count = word(directory, 4);
    // A header of 6 bytes, then 14 for each image: four images make 62. This also proves that the
    // entry reads in the loop stay inside the data.
    QCOMPARE(directory.size(), 6 + count * 14);

    QList<int> sizes;
    for (int index = 0; index < count; ++index) {
        const int entry = 6 + index * 14;
        // The width is a single byte, which ends at 255, so 0 stands for 256.
        const int size = quint8(directory.at(entry)) == 0 ? 256 : quint8(directory.at(entry));
        sizes << size;
        QCOMPARE(word(directory, entry + 6), quint16(32));

        const Resource *image
            = findResource(resources, QString::number(iconType), QString::number(word(directory, entry + 12)));
        QVERIFY(image);
        QCOMPARE(quint32(image->data.size()), dword(directory, entry + 8));
        // An image may be stored as PNG or as a bitmap, told apart by the first bytes. The escape
        // \x89 ends before the P, which is no hex digit.
        if (image->data.startsWith("\x89PNG")) {
            const QImage png = QImage::fromData(image->data, "PNG");
            QCOMPARE(png.size(), QSize(size, size));
            QVERIFY(png.hasAlphaChannel());
        } else {
            // A bitmap: its header, then colour and mask rows, so twice the height.
            QCOMPARE(dword(image->data, 0), quint32(40));
            QCOMPARE(int(dword(image->data, 4)), size);
            // For size 32 the header says 64: 32 rows of colour and 32 of mask.
            QCOMPARE(int(dword(image->data, 8)), 2 * size);
            QCOMPARE(word(image->data, 14), quint16(32));
        }
    }
    std::sort(sizes.begin(), sizes.end());
    // Sorted first, so the order in the script does not matter, but a missing, extra or repeated
    // size still fails.
    QCOMPARE(sizes, (QList<int>{16, 32, 48, 256}));
}

void WindowsResourceTest::manifest_requestsAsInvoker()
{
    const Resource *manifest = findResource(resources, QString::number(manifestType), QStringLiteral("1"));
    QVERIFY2(manifest, "no process manifest (resource 1 of type 24)");

    // Looks only at the execution level that the manifest asks for, so other entries in it can
    // change without touching this test.
    QCOMPARE(manifestExecutionLevel(manifest->data), QStringLiteral("asInvoker"));
}

HELPVIEWER_TEST_GUILESS_MAIN(WindowsResourceTest)
#include "tst_windowsresource.moc"
