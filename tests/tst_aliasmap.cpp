/*
 * Feeds alias files to CSHIdMapper and compares the number of entries, the topic URLs and the
 * exact log lines. Each test builds a temporary help folder with Data/Alias.xml in it and hands
 * the mapper the URL of a Default.htm beside Data, a page that is never created because only its
 * path matters. Where the log counts, a LogCapture is set up before the mapper, so that nothing
 * logged from construction on is missed. Expected lines carry a path marker that expandLines()
 * fills in, since the folder is known only at run time.
 */
#include "LogCapture.h"
#include "TestMain.h"
#include "content/CSHIdMapper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// One id the map must hold, with the parts its topic URL must have. An empty fragment means that
// the URL may have no fragment at all, not even an empty one.
struct Entry
{
    int id = 0;
    QString localPath; // relative to the Content folder, decoded
    QString fragment;
    QString query;
};

// The log lines as written for the alias file; {path} stands for the file's path as the debug stream quotes it.
QStringList expandLines(const QStringList &lines, const QString &aliasFilePath)
{
    QStringList result;
    for (const QString &line : lines) {
        QString expanded = line;
        // Only the double quotes are added here; the single quotes and blanks around the marker
        // belong to the line. So ' {path} ' becomes ' "/tmp/x/Data/Alias.xml" '.
        expanded.replace(QStringLiteral("{path}"), QLatin1Char('"') + aliasFilePath + QLatin1Char('"'));
        result.append(expanded);
    }
    return result;
}

const QString missingLine = QStringLiteral("Debug: Could not populate Id map. The file ' {path} ' does not exist.");
const QString notPopulatedLine = QStringLiteral("Debug: Error: help id map not populated");

QString parseErrorLine(const QString &error)
{
    // The marker stays in the result, so the line still has to go through expandLines() before it
    // is compared.
    return QStringLiteral("Debug: Could not parse file ' {path} ':  \"") + error + QLatin1Char('"');
}

// A help folder whose alias map is big enough to take a while to read; the last entry's id is largeMapLastId.
constexpr int largeMapEntries = 50000;
// The ids run from 1 without gaps, so the last id equals the number of entries.
constexpr int largeMapLastId = largeMapEntries;

// Returns the URL of Default.htm in the folder, or an empty URL if the alias file cannot be
// opened; callers check for that before they build a mapper.
QUrl writeLargeHelpFolder(const QTemporaryDir &root)
{
    QDir(root.path()).mkpath(QStringLiteral("Data"));
    QFile file(root.filePath(QStringLiteral("Data/Alias.xml")));
    if (!file.open(QIODevice::WriteOnly))
        return QUrl();
    QByteArray xml = "<A>";
    for (int id = 1; id <= largeMapEntries; ++id)
        xml += "<Map Link='Topic_" + QByteArray::number(id) + ".htm' ResolvedId='" + QByteArray::number(id) + "'/>\n";
    xml += "</A>";
    file.write(xml);
    // The file is still open here. Its destructor flushes and closes it on return, so the caller
    // gets the URL of a folder whose alias file is complete.
    return QUrl::fromLocalFile(root.filePath(QStringLiteral("Default.htm")));
}

} // namespace

// Lets a test data column carry the list. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace and after the full definition of Entry.
Q_DECLARE_METATYPE(QList<Entry>)

class AliasMapTest final : public QObject
{
    Q_OBJECT
private slots:
    void readsAliasFile_data();
    void readsAliasFile();
    void unreadableFile_logsOpenFailure();
    void specialFile_treatedAsAbsent_data();
    void specialFile_treatedAsAbsent();
    void bounds_keepEntriesBeforeAndLogWhatWasSkipped_data();
    void bounds_keepEntriesBeforeAndLogWhatWasSkipped();
    void lookupRightAfterConstruction_waitsForTheRead();
    void destroyedWhileReading_stopsSilently();
};

// The order of the expected entries does not matter: readsAliasFile() compares their number and
// then looks each one up by id. The log lines, however, must match in order and number.
void AliasMapTest::readsAliasFile_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QByteArray>("aliasXml"); // a null array: no alias file at all
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QStringList>("logLines");

    const QString plain = QStringLiteral("Help");
    QTest::newRow("missing file") << plain << QByteArray() << QList<Entry>() << QStringList{missingLine};
    // An empty array is not a null one, so here a file of zero bytes is written, whereas the row
    // above leaves the file out. The parse error is followed by the line about the empty map.
    QTest::newRow("empty file") << plain << QByteArray("") << QList<Entry>()
                                << QStringList{parseErrorLine(QStringLiteral("Premature end of document.")),
                                               notPopulatedLine};
    QTest::newRow("not xml") << plain << QByteArray("1001 = Intro.htm\n") << QList<Entry>()
                             << QStringList{parseErrorLine(QStringLiteral("Start tag expected.")), notPopulatedLine};
    // The XML is well formed but its element is named Alias, so there is no parse error, only the
    // line about the empty map.
    QTest::newRow("no usable entry") << plain << QByteArray("<Aliases><Alias Link='a.htm' ResolvedId='1'/></Aliases>")
                                     << QList<Entry>() << QStringList{notPopulatedLine};
    // The element counts by its local name, in exact case and at any depth, so x:Map gives entry 7
    // while map and Mapping give none. The attributes must be there without a prefix: x:Link does
    // not count as Link, and id 8 stays out.
    QTest::newRow("Map anywhere, other names and incomplete entries ignored")
        << plain
        << QByteArray("<?xml version='1.0' encoding='utf-8'?><Root><Map Link='a.htm' ResolvedId='1'/>"
                      "<Group><Sub><Map Link='b.htm' ResolvedId='2'>text<!-- c --></Map></Sub></Group>"
                      "<map Link='c.htm' ResolvedId='3'/><Mapping Link='d.htm' ResolvedId='4'/>"
                      "<Map Link='e.htm'/><Map ResolvedId='6'/><Map x:Link='g.htm' ResolvedId='8' xmlns:x='urn:x'/>"
                      "<x:Map xmlns:x='urn:x' Link='f.htm' ResolvedId='7' Other='z'/></Root>")
        << QList<Entry>{{1, QStringLiteral("a.htm"), {}, {}},
                        {2, QStringLiteral("b.htm"), {}, {}},
                        {7, QStringLiteral("f.htm"), {}, {}}}
        << QStringList();
    // Both abc and 4294967296, which is 2 to the power of 32, turn into 0. They share that key, so
    // big.htm replaces abc.htm and four elements leave three entries.
    QTest::newRow("ids that are no 32-bit number give 0, the last one wins")
        << plain
        << QByteArray("<A><Map Link='abc.htm' ResolvedId='abc'/><Map Link='big.htm' ResolvedId='4294967296'/>"
                      "<Map Link='neg.htm' ResolvedId='-5'/><Map Link='max.htm' ResolvedId='2147483647'/></A>")
        << QList<Entry>{{0, QStringLiteral("big.htm"), {}, {}},
                        {-5, QStringLiteral("neg.htm"), {}, {}},
                        {2147483647, QStringLiteral("max.htm"), {}, {}}}
        << QStringList();
    QTest::newRow("duplicate ids: the last one wins")
        << plain << QByteArray("<A><Map Link='first.htm' ResolvedId='1'/><Map Link='second.htm' ResolvedId='1'/></A>")
        << QList<Entry>{{1, QStringLiteral("second.htm"), {}, {}}} << QStringList();
    // The unclosed B makes the end tag of A a mismatch. Two entries are in the map by then, so the
    // line about an unpopulated map must not follow.
    QTest::newRow("error after good entries keeps them")
        << plain << QByteArray("<A><Map Link='a.htm' ResolvedId='1'/><Map Link='b.htm' ResolvedId='2'/><B></A>")
        << QList<Entry>{{1, QStringLiteral("a.htm"), {}, {}}, {2, QStringLiteral("b.htm"), {}, {}}}
        << QStringList{parseErrorLine(QStringLiteral("Opening and ending tag mismatch."))};
    // The text ends inside the second Link value, so that element never becomes an entry.
    QTest::newRow("truncated file") << plain << QByteArray("<A><Map Link='a.htm' ResolvedId='1'/><Map Link='b.h")
                                    << QList<Entry>{{1, QStringLiteral("a.htm"), {}, {}}}
                                    << QStringList{parseErrorLine(QStringLiteral("Premature end of document."))};
    // A Link is decoded in two steps, first the XML entities and then the percent signs of a URL.
    // So Q&amp;A becomes Q&A, &#252; becomes U+00FC, Section%201 becomes "Section 1" and
    // Hundred%25.htm names the file Hundred%.htm.
    QTest::newRow("link with fragment, query and entities")
        << plain
        << QByteArray("<A><Map Link='Walls/Wall_Defaults.htm#Layers' ResolvedId='1002'/>"
                      "<Map Link='Q&amp;A/Fish &amp; Chips &#252;.htm?lang=en&amp;v=2#Section%201' ResolvedId='5'/>"
                      "<Map Link='Hundred%25.htm' ResolvedId='6'/></A>")
        << QList<Entry>{{1002, QStringLiteral("Walls/Wall_Defaults.htm"), QStringLiteral("Layers"), {}},
                        {5, QStringLiteral("Q&A/Fish & Chips \u00fc.htm"), QStringLiteral("Section 1"),
                         QStringLiteral("lang=en&v=2")},
                        {6, QStringLiteral("Hundred%.htm"), {}, {}}}
        << QStringList();
    // The folder name holds a bare # and %, which must be taken literally, while the # inside the
    // Link still starts a fragment. A base URL put together as plain text would be cut at the
    // folder's #.
    QTest::newRow("folder with spaces, non-ASCII letters, # and %")
        << QStringLiteral("Help Files #1 100% \u00c4rger \u65e5\u672c")
        << QByteArray("<A><Map Link='Walls/Wall_Defaults.htm#Layers' ResolvedId='1002'/>"
                      "<Map Link='Getting Started/Intro.htm' ResolvedId='1001'/></A>")
        << QList<Entry>{{1002, QStringLiteral("Walls/Wall_Defaults.htm"), QStringLiteral("Layers"), {}},
                        {1001, QStringLiteral("Getting Started/Intro.htm"), {}, {}}}
        << QStringList();
    // size() counts 16-bit units, hence twice as many bytes in the row. The leading \xff\xfe is
    // the byte order mark for little-endian text, the order utf16() yields on a little-endian
    // machine.
    const QString utf16Text = QStringLiteral("<?xml version='1.0' encoding='utf-16'?>"
                                             "<A><Map Link='\u00c4nderungen.htm' ResolvedId='9'/></A>");
    QTest::newRow("UTF-16 with its declaration")
        << plain
        << QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char *>(utf16Text.utf16()), 2 * utf16Text.size())
        << QList<Entry>{{9, QStringLiteral("\u00c4nderungen.htm"), {}, {}}} << QStringList();
    // Text mode would strip every 0x0D byte, which in UTF-16 is half of a line break or of a letter such as U+010D.
    const QString utf16Lines = QStringLiteral("<?xml version='1.0' encoding='utf-16'?>\r\n<A>\r\n"
                                              "<Map Link='Te\u010d.htm' ResolvedId='10'/>\r\n</A>\r\n");
    QTest::newRow("UTF-16 with CRLF line ends and a 0x0D byte in a letter")
        << plain
        << QByteArray("\xff\xfe")
            + QByteArray(reinterpret_cast<const char *>(utf16Lines.utf16()), 2 * utf16Lines.size())
        << QList<Entry>{{10, QStringLiteral("Te\u010d.htm"), {}, {}}} << QStringList();
    // The reader drops all it decoded of a read at a bad byte: the entries before it stay all the same.
    const auto malformedAt = [](qsizetype byte) {
        return parseErrorLine(QStringLiteral("Malformed UTF-8 at byte %1.").arg(byte));
    };
    // The bad byte is appended directly behind this text, so the text's size is the position of
    // that byte, counted from 0. Entry 2 is broken by it, and the well-formed entry 3 after it is
    // not read either.
    const QByteArray beforeBadByte = "<A><Map Link='a.htm' ResolvedId='1'/><Map Link='b";
    QTest::newRow("invalid UTF-8 after good entries keeps them")
        << plain << (beforeBadByte + "\xFF.htm' ResolvedId='2'/><Map Link='c.htm' ResolvedId='3'/></A>")
        << QList<Entry>{{1, QStringLiteral("a.htm"), {}, {}}} << QStringList{malformedAt(beforeBadByte.size())};
    // Five hundred entries put the bad byte far into the file, so that entries from earlier reads
    // have to survive it.
    QByteArray manyThenInvalid = "<?xml version='1.0' encoding='UTF-8'?>\n<A>";
    QList<Entry> manyEntries;
    for (int id = 1; id <= 500; ++id) {
        manyThenInvalid += "<Map Link='t" + QByteArray::number(id) + ".htm' ResolvedId='" + QByteArray::number(id)
            + "'/>\n";
        manyEntries.append({id, QStringLiteral("t%1.htm").arg(id), {}, {}});
    }
    // The text <Map Link=' is 11 bytes long, so \xC3 stands 11 bytes after the good part. It opens
    // a two-byte sequence, but \x28 is no continuation byte, and the position reported is that of
    // \xC3.
    QTest::newRow("invalid UTF-8 after many reads keeps every entry before it")
        << plain << (manyThenInvalid + "<Map Link='\xC3\x28.htm' ResolvedId='9999'/></A>") << manyEntries
        << QStringList{malformedAt(manyThenInvalid.size() + 11)};
    // The lone byte \xC4 would be malformed as UTF-8; the declared encoding makes it U+00C4.
    QTest::newRow("Latin-1 declared: bytes above 0x7F are letters")
        << plain << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><A><Map Link='\xC4.htm' ResolvedId='1'/></A>")
        << QList<Entry>{{1, QStringLiteral("\u00c4.htm"), {}, {}}} << QStringList();
    // A nested entity bomb stops at the reader's expansion limit instead of filling memory.
    QByteArray bomb = "<?xml version='1.0'?><!DOCTYPE A [<!ENTITY e0 'xxxxxxxxxx'>";
    // Each level repeats the one below ten times. With 10 characters in e0, e1 expands to 100 and
    // e9 to 10,000,000,000 characters, from a file of a few hundred bytes.
    for (int level = 1; level < 10; ++level)
        bomb += QStringLiteral("<!ENTITY e%1 '&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;'>")
                    .arg(level)
                    .arg(level - 1)
                    .toUtf8();
    bomb += "]><A><Map Link='a.htm' ResolvedId='1'/><Map Link='&e9;' ResolvedId='2'/></A>";
    QTest::newRow("entity expansion bomb")
        << plain << bomb << QList<Entry>{{1, QStringLiteral("a.htm"), {}, {}}}
        << QStringList{parseErrorLine(QStringLiteral("Entity expands to more characters than the entity expansion "
                                                     "limit."))};
}

void AliasMapTest::readsAliasFile()
{
    QFETCH(QString, folderName);
    QFETCH(QByteArray, aliasXml);
    QFETCH(QList<Entry>, entries);
    QFETCH(QStringList, logLines);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString helpFolder = root.filePath(folderName);
    QVERIFY(QDir().mkpath(helpFolder + QStringLiteral("/Data")));
    const QString aliasFilePath = helpFolder + QStringLiteral("/Data/Alias.xml");
    // For a null array the Data folder exists but holds no file.
    if (!aliasXml.isNull()) {
        QFile file(aliasFilePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(aliasXml);
    }
    // Query and fragment belong to the default page alone: the topic URLs must not inherit them,
    // but an unknown id must give them back unchanged.
    QUrl defaultUrl = QUrl::fromLocalFile(helpFolder + QStringLiteral("/Default.htm"));
    defaultUrl.setQuery(QStringLiteral("lang=en"));
    defaultUrl.setFragment(QStringLiteral("start"));

    LogCapture log;
    const CSHIdMapper mapper(defaultUrl);

    // The file is read on a thread of its own; the first question waits for it, so the log is complete after it.
    QCOMPARE(mapper.size(), std::size_t(entries.size()));
    // The whole list is compared, so an extra line fails the row just as a missing one does.
    QCOMPARE(log.lines(), expandLines(logLines, aliasFilePath));
    for (const Entry &entry : entries) {
        const QUrl url = mapper.getTopicUrl(entry.id);
        QVERIFY2(url.isLocalFile(), qPrintable(url.toString()));
        QCOMPARE(url.toLocalFile(), helpFolder + QStringLiteral("/Content/") + entry.localPath);
        QCOMPARE(url.fragment(QUrl::FullyDecoded), entry.fragment);
        // Rows without a query expect an empty one here, which shows that lang=en of the default
        // URL was not carried over.
        QCOMPARE(url.query(QUrl::FullyDecoded), entry.query);
        QCOMPARE(url.hasFragment(), !entry.fragment.isEmpty());
        // The text form names the same file: the folder's '#' and '%' stay in the path.
        QCOMPARE(QUrl(url.toString(QUrl::FullyEncoded)), url);
    }
    // No row uses this id, so the lookup has to fall back to the default URL.
    const QUrl &absent = mapper.getTopicUrl(123456);
    QCOMPARE(absent, defaultUrl);
    QCOMPARE(absent.toString(), defaultUrl.toString());
}

void AliasMapTest::unreadableFile_logsOpenFailure()
{
    // A folder in the file's place exists but cannot be opened as a file, also for root.
    QTemporaryDir root;
    const QString aliasFilePath = root.filePath(QStringLiteral("Data/Alias.xml"));
    // Given the full file path, mkpath() creates a folder named Alias.xml.
    QVERIFY(QDir().mkpath(aliasFilePath));

    LogCapture log;
    const CSHIdMapper mapper(QUrl::fromLocalFile(root.filePath(QStringLiteral("Default.htm"))));

    QCOMPARE(mapper.size(), std::size_t(0));
    QCOMPARE(log.lines(), expandLines({QStringLiteral("Debug: Could not open file ' {path}")}, aliasFilePath));
}

// A FIFO would block the read and with it the first lookup and the exit; a device would never end.
void AliasMapTest::specialFile_treatedAsAbsent_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("link to a FIFO") << QStringLiteral("link to fifo");
    QTest::newRow("link to a device") << QStringLiteral("link to device");
}

void AliasMapTest::specialFile_treatedAsAbsent()
{
#ifndef Q_OS_UNIX
    QSKIP("pipes and devices have no path in a folder on this system");
#else
    QFETCH(QString, kind);

    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Data")));
    const QString aliasFilePath = root.filePath(QStringLiteral("Data/Alias.xml"));
    // For the plain FIFO the pipe itself takes the alias file's place. In the other rows it lies
    // beside Data, and Alias.xml becomes a link to it or to the device.
    const QString fifo = root.filePath(kind == QLatin1String("fifo") ? QStringLiteral("Data/Alias.xml")
                                                                      : QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    if (kind == QLatin1String("link to fifo"))
        QVERIFY(QFile::link(fifo, aliasFilePath));
    else if (kind == QLatin1String("link to device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), aliasFilePath));

    LogCapture log;
    {
        // The inner block destroys the mapper before the log is compared, so a destructor that
        // hangs or logs something would show up too.
        const CSHIdMapper mapper(QUrl::fromLocalFile(root.filePath(QStringLiteral("Default.htm"))));
        QCOMPARE(mapper.size(), std::size_t(0));
        QCOMPARE(mapper.getTopicUrl(1), QUrl::fromLocalFile(root.filePath(QStringLiteral("Default.htm"))));
    }
    QCOMPARE(log.lines(),
             expandLines({QStringLiteral("Debug: Could not populate Id map. The file ' {path} ' is not a regular "
                                         "file.")},
                         aliasFilePath));
#endif
}

// What one file can make the reader hold is bounded; the entries before a bound stay.
void AliasMapTest::bounds_keepEntriesBeforeAndLogWhatWasSkipped_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<qint64>("sparseSize"); // the file grown to this size by a hole after head and tail, or 0
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("logged"); // {path} for the file's path

    // Every row starts with this entry, which lies before each bound; the test looks it up as id 1
    // each time.
    const QByteArray good = "<A><Map Link='a.htm' ResolvedId='1'/>";
    // The bound is 1 MiB, counted from just behind the last '<'; a closing /> does not restart the
    // count. In the first row that '<' is at position 3, which gives byte 4. In the second the
    // long element opens at 37, the size of the good part, which gives byte 38.
    const QString noMarkup = QStringLiteral("Debug: Stopped reading the alias file ' {path} ': \"more than 1048576 "
                                            "bytes without markup after byte %1, the rest was skipped\"");
    QTest::newRow("a run of blanks past the bound")
        << good << QByteArray(3 * 1024 * 1024, ' ') << qint64(0) << 1
        << noMarkup.arg(good.lastIndexOf('<') + 1);
    QTest::newRow("a Link past the bound")
        << good << ("<Map Link='" + QByteArray(2 * 1024 * 1024, 'x') + "' ResolvedId='2'/></A>") << qint64(0) << 1
        << noMarkup.arg(good.size() + 1);
    // 40000 characters are more than 32767 but well below 1 MiB, so only this entry is dropped.
    // Reading goes on to c.htm, which makes two entries.
    QTest::newRow("a Link longer than a path can be")
        << good << ("<Map Link='" + QByteArray(40000, 'x') + "' ResolvedId='2'/><Map Link='c.htm' ResolvedId='3'/></A>")
        << qint64(0) << 2
        << QStringLiteral("Debug: Skipped 1 entries of the alias file ' {path} ' whose Link is longer than 32767 "
                          "characters.");
    // The hole reads as zero bytes, and XML allows no NUL character, so parsing ends right behind
    // the first entry instead of running through 4 GiB.
    QTest::newRow("a sparse file of 4 GiB") << good << QByteArray() << qint64(4) * 1024 * 1024 * 1024 << 1
                                            << parseErrorLine(QStringLiteral("Unexpected ''."));
    // Comments just short of the run's bound: the fewest tokens that fill the size bound.
    const QByteArray comment = "<!--" + QByteArray(1024 * 1024 - 16, ' ') + "-->\n";
    const QByteArray large = good + "<Map Link='x.htm' ResolvedId='7'/>" + comment.repeated(130);
    // Both entries stand before the comments. The closing tag lies past the bound and is never
    // reached, yet no parse error is expected.
    QTest::newRow("a file past the size bound")
        << large << QByteArray("</A>") << qint64(0) << 2
        << QStringLiteral("Debug: Stopped reading the alias file ' {path} ': \"only the first 134217728 bytes were "
                          "read, the rest was skipped\"");
}

void AliasMapTest::bounds_keepEntriesBeforeAndLogWhatWasSkipped()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, tail);
    QFETCH(qint64, sparseSize);
    QFETCH(int, entries);
    QFETCH(QString, logged);

    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Data")));
    const QString aliasFilePath = root.filePath(QStringLiteral("Data/Alias.xml"));
    {
        QFile file(aliasFilePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(head + tail) == head.size() + tail.size());
        // Growing the file by resize() avoids writing the bytes out; the inner block closes the
        // file before the mapper opens it.
        if (sparseSize > 0)
            QVERIFY(file.resize(sparseSize));
    }

    LogCapture log;
    const CSHIdMapper mapper(QUrl::fromLocalFile(root.filePath(QStringLiteral("Default.htm"))));
    QCOMPARE(mapper.size(), std::size_t(entries));
    QCOMPARE(mapper.getTopicUrl(1).toLocalFile(), root.filePath(QStringLiteral("Content/a.htm")));
    QCOMPARE(log.lines(), expandLines({logged}, aliasFilePath));
}

void AliasMapTest::lookupRightAfterConstruction_waitsForTheRead()
{
    QTemporaryDir root;
    const QUrl defaultUrl = writeLargeHelpFolder(root);
    QVERIFY(!defaultUrl.isEmpty());

    const CSHIdMapper mapper(defaultUrl);
    // The last entry is in the map only when the whole file has been read. A lookup that did not
    // wait would return the default URL and fail the next check.
    const QUrl url = mapper.getTopicUrl(largeMapLastId);
    QCOMPARE(url.toLocalFile(), root.filePath(QStringLiteral("Content/Topic_%1.htm").arg(largeMapLastId)));
    QCOMPARE(mapper.size(), std::size_t(largeMapEntries));
    // A reference stays what it was, whatever is looked up after it.
    const QUrl &first = mapper.getTopicUrl(1);
    const QUrl &second = mapper.getTopicUrl(2);
    // Steps of 997 spread 51 lookups over the whole map, from id 3 to id 49853. If results shared
    // one buffer or were moved by later lookups, the two references would change.
    for (int id = 3; id <= largeMapLastId; id += 997)
        mapper.getTopicUrl(id);
    QCOMPARE(mapper.getTopicUrl(1), first);
    QCOMPARE(first.toLocalFile(), root.filePath(QStringLiteral("Content/Topic_1.htm")));
    QCOMPARE(second.toLocalFile(), root.filePath(QStringLiteral("Content/Topic_2.htm")));
}

void AliasMapTest::destroyedWhileReading_stopsSilently()
{
    QTemporaryDir root;
    const QUrl defaultUrl = writeLargeHelpFolder(root);
    QVERIFY(!defaultUrl.isEmpty());

    LogCapture log;
    // Gone before the read can have finished: the read stops, and a map cut short is no map to complain about.
    for (int i = 0; i < 10; ++i)
        CSHIdMapper mapper(defaultUrl);
    // The capture outlives all ten mappers, so a parse error or an unpopulated-map line from any
    // of them fails the test.
    QCOMPARE(log.lines(), QStringList());
}

HELPVIEWER_TEST_GUILESS_MAIN(AliasMapTest)
#include "tst_aliasmap.moc"
