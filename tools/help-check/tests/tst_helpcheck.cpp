/*
 * Builds small help folders in temporary directories, gives each a known fault and compares what
 * HelpSetChecker reports with the finding expected for it. Most tests call the library directly
 * and start from writeHelp, whose single good topic must itself give no finding, so whatever is
 * reported comes from the fault a test adds. The last test runs the built program instead and
 * checks its output and exit status. The file names, links and pipes are made with POSIX calls.
 */
#include "HelpSetChecker.h"
#include "TestMain.h"
#include "TestTools.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using HelpSetChecker::Kind;

namespace {

// The id Layers is the anchor that the good entry in writeHelp links to; renaming one without the
// other makes every row report a missing anchor.
const QByteArray titledPage = "<html><head><title>A topic</title></head><body><h2 id=\"Layers\">x</h2></body></html>";

QByteArray aliasMap(const QByteArray &maps)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Aliases>\n" + maps + "</Aliases>\n";
}

// A help folder with one good topic (id 1001) to which each row adds its fault.
bool writeHelp(const QString &folder, const QByteArray &extraMaps)
{
    return writeFile(folder + QStringLiteral("/Default.htm"), "<html><head><title>Help</title></head></html>")
        && writeFile(folder + QStringLiteral("/Content/Good.htm"), titledPage)
        && writeFile(folder + QStringLiteral("/Data/Alias.xml"),
                     aliasMap("<Map Link=\"Good.htm#Layers\" ResolvedId=\"1001\"/>\n" + extraMaps));
}

// A file whose name is bytes that no QString holds.
bool writeRawName(const QByteArray &path)
{
    // QFile takes its name as a QString, so the file has to be made with the system call.
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    return fd >= 0 && ::write(fd, titledPage.constData(), size_t(titledPage.size())) == titledPage.size()
        && ::close(fd) == 0;
}

// Keeps the order of the findings and their repeats, so comparing the result also checks that
// nothing was reported twice or out of turn.
QStringList kindsOf(const HelpSetChecker::Report &report)
{
    QStringList kinds;
    for (const HelpSetChecker::Finding &finding : report.findings)
        kinds.append(HelpSetChecker::kindName(finding.kind));
    return kinds;
}

} // namespace

class HelpCheckTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneFault_givesItsFinding_data();
    void oneFault_givesItsFinding();
    void duplicateId_namesTheEntryTheViewerUses();
    void unreadableHelp_givesStatusTwo();
    void sampleHelp_isClean();
    void hostIds_readFromListsAndHeaders_data();
    void hostIds_readFromListsAndHeaders();
    void hostIds_comparedWithTheHelp();
    void commandLine_jsonShapeAndExitStatus();
};

// Each row runs oneFault_givesItsFinding once in a fresh folder. maps goes into the alias map
// after the good entry, setup picks a change to the folder, and kinds lists every finding
// expected, in order.
void HelpCheckTest::oneFault_givesItsFinding_data()
{
    QTest::addColumn<QByteArray>("maps");
    QTest::addColumn<QString>("setup"); // a fault in the folder itself
    QTest::addColumn<QStringList>("kinds");

    QTest::newRow("clean") << QByteArray() << QString() << QStringList();
    QTest::newRow("topic missing") << QByteArray("<Map Link=\"Gone.htm\" ResolvedId=\"1002\"/>") << QString()
                                   << QStringList{QStringLiteral("topic-missing")};
    // The path exists but is a directory, which counts as no topic.
    QTest::newRow("topic a folder") << QByteArray("<Map Link=\"Sub\" ResolvedId=\"1002\"/>")
                                    << QStringLiteral("folder") << QStringList{QStringLiteral("topic-missing")};
    // From Content the first step up reaches the help folder and the second leaves it, so the link
    // is outside whether or not the file exists.
    QTest::newRow("link climbs out") << QByteArray("<Map Link=\"../../../etc/hostname\" ResolvedId=\"1002\"/>")
                                     << QString() << QStringList{QStringLiteral("topic-outside")};
    // One fault seen from two sides: the id leads out of the folder, and the symbolic link itself
    // is in the folder. Both are expected, the id's finding first.
    QTest::newRow("topic through a link out") << QByteArray("<Map Link=\"Out/hostname\" ResolvedId=\"1002\"/>")
                                              << QStringLiteral("link to /etc")
                                              << QStringList{QStringLiteral("topic-outside"), QStringLiteral("link-outside")};
    QTest::newRow("untitled") << QByteArray("<Map Link=\"Plain.htm\" ResolvedId=\"1002\"/>")
                              << QStringLiteral("untitled") << QStringList{QStringLiteral("topic-untitled")};
    // The page is there and has the id Layers, so only the fragment is at fault.
    QTest::newRow("anchor missing") << QByteArray("<Map Link=\"Good.htm#Roofs\" ResolvedId=\"1002\"/>") << QString()
                                    << QStringList{QStringLiteral("anchor-missing")};
    QTest::newRow("no ResolvedId") << QByteArray("<Map Link=\"Good.htm\"/>") << QString()
                                   << QStringList{QStringLiteral("entry-skipped")};
    QTest::newRow("no Link") << QByteArray("<Map ResolvedId=\"1002\"/>") << QString()
                             << QStringList{QStringLiteral("entry-skipped")};
    QTest::newRow("id not a number") << QByteArray("<Map Link=\"Good.htm\" ResolvedId=\"12a\"/>") << QString()
                                     << QStringList{QStringLiteral("id-not-a-number")};
    // The tag is never closed, so the closing Aliases tag after it breaks the XML. The help still
    // counts as readable: the result is a finding with status 1, not status 2.
    QTest::newRow("parse error") << QByteArray("<Map Link=\"Good.htm\" ResolvedId=\"1002\"") << QString()
                                 << QStringList{QStringLiteral("alias-map-parse-error")};
    // The target would lie inside the folder, yet a link that leads to no file is reported under
    // the same kind as one that leads out.
    QTest::newRow("dangling link") << QByteArray() << QStringLiteral("dangling") << QStringList{QStringLiteral("link-outside")};
    // The byte E9 before a full stop is not valid UTF-8, although it is a letter in Latin-1.
    QTest::newRow("name not UTF-8") << QByteArray() << QStringLiteral("latin1 name")
                                    << QStringList{QStringLiteral("name-not-utf8")};
    // A plain open for reading would wait for a writer here, and none ever comes, so a checker
    // that opened the pipe would hang.
    QTest::newRow("pipe") << QByteArray() << QStringLiteral("fifo") << QStringList{QStringLiteral("special-file")};
    QTest::newRow("program") << QByteArray() << QStringLiteral("program") << QStringList{QStringLiteral("executable-file")};
}

void HelpCheckTest::oneFault_givesItsFinding()
{
    QFETCH(QByteArray, maps);
    QFETCH(QString, setup);
    QFETCH(QStringList, kinds);
    QTemporaryDir dir;
    const QString help = dir.path();
    QVERIFY(writeHelp(help, maps));
    const QString content = help + QStringLiteral("/Content/");
    // Rows with an empty setup match no branch and leave the folder as writeHelp made it.
    if (setup == QLatin1String("folder"))
        QVERIFY(QDir(content).mkdir(QStringLiteral("Sub")));
    else if (setup == QLatin1String("link to /etc"))
        QVERIFY(QFile::link(QStringLiteral("/etc"), content + QStringLiteral("Out")));
    else if (setup == QLatin1String("untitled"))
        QVERIFY(writeFile(content + QStringLiteral("Plain.htm"), "<html><body>no title</body></html>"));
    else if (setup == QLatin1String("dangling"))
        QVERIFY(QFile::link(content + QStringLiteral("nowhere"), content + QStringLiteral("Dangling.htm")));
    else if (setup == QLatin1String("latin1 name"))
        QVERIFY(writeRawName(QByteArray(QFile::encodeName(content) + "Caf\xE9.htm")));
    else if (setup == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(content + QStringLiteral("Pipe.htm")).constData(), 0600), 0);
    else if (setup == QLatin1String("program"))
        QVERIFY(writeFile(content + QStringLiteral("tool.sh"), "#!/bin/sh\n", QFileDevice::ExeOwner));

    // No host ids are passed, so no finding about ids the host lacks or does not use can mix in.
    const HelpSetChecker::Report report = HelpSetChecker::check(help);
    // Removed by its raw bytes, since the temporary directory cleans up through QString names. It
    // comes before the checks because a failed one returns from the test at once.
    if (setup == QLatin1String("latin1 name"))
        ::unlink(QByteArray(QFile::encodeName(content) + "Caf\xE9.htm").constData());
    QVERIFY2(report.readable, qPrintable(report.unreadableReason));
    QCOMPARE(kindsOf(report), kinds);
    // Status 2 is already ruled out by the readable check above.
    QCOMPARE(HelpSetChecker::exitStatus(report), kinds.isEmpty() ? 0 : 1);
}

void HelpCheckTest::duplicateId_namesTheEntryTheViewerUses()
{
    QTemporaryDir dir;
    QVERIFY(writeHelp(dir.path(), "<Map Link=\"Gone.htm\" ResolvedId=\"1001\"/>\n"));
    const HelpSetChecker::Report report = HelpSetChecker::check(dir.path());
    // The later entry wins, as in the viewer, so its missing topic is reported and the good one is not used.
    QCOMPARE(kindsOf(report), (QStringList{QStringLiteral("duplicate-id"), QStringLiteral("topic-missing")}));
    QCOMPARE(report.findings.front().line, 4);
    QVERIFY(report.findings.front().detail.contains(QLatin1String("line 4 (\"Gone.htm\")")));
    // Two entries with one id give one outcome, that of the entry in use.
    QCOMPARE(report.ids.size(), std::size_t(1));
    QCOMPARE(report.ids.front().result, HelpSetChecker::IdOutcome::Result::Missing);
}

void HelpCheckTest::unreadableHelp_givesStatusTwo()
{
    QTemporaryDir dir;
    // Nothing was created under this name, so the path itself is missing.
    QCOMPARE(HelpSetChecker::exitStatus(HelpSetChecker::check(dir.filePath(QStringLiteral("none")))), 2);
    // A folder without its alias map has no ids to check.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Default.htm")), titledPage));
    // The default page is in place by now, so the failure can only come from the alias map, and
    // the reason has to name it.
    const HelpSetChecker::Report report = HelpSetChecker::check(dir.path());
    QCOMPARE(HelpSetChecker::exitStatus(report), 2);
    QVERIFY(report.unreadableReason.contains(QLatin1String("Alias.xml")));
}

void HelpCheckTest::sampleHelp_isClean()
{
    // Passes the default page where the other direct calls pass the folder; check takes either.
    const HelpSetChecker::Report report = HelpSetChecker::check(sampleDefaultPage().toLocalFile());
    QVERIFY2(report.findings.empty(), qPrintable(HelpSetChecker::toText(report)));
    // A lower bound, so the sample may gain topics, while an empty map, which would have no
    // findings either, does not pass.
    QVERIFY(report.ids.size() >= 10);
    for (const HelpSetChecker::IdOutcome &outcome : report.ids) {
        QCOMPARE(outcome.result, HelpSetChecker::IdOutcome::Result::Topic);
        QVERIFY(!outcome.title.isEmpty());
    }
}

void HelpCheckTest::hostIds_readFromListsAndHeaders_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("ids");
    // Blanks around a number and empty lines do not matter; 0x3EB is 3 * 256 + 14 * 16 + 11 =
    // 1003.
    QTest::newRow("one per line") << QByteArray("1001\n 1002 \n\n0x3EB\n") << QList<int>{1001, 1002, 1003};
    // Covers a space after the #, parentheses round the value and a comment behind it.
    QTest::newRow("defines") << QByteArray("#define HELP_INTRO 1001\n# define HELP_WALLS (1002) // walls\n")
                             << QList<int>{1001, 1002};
    QTest::newRow("enum") << QByteArray("enum HelpId {\n  Intro = 1001,\n  Walls = 1002, /* x */\n  Last = 1003 };\n")
                          << QList<int>{1001, 1002, 1003};
    // The suffix in 1002u is not part of the number.
    QTest::newRow("constants") << QByteArray("constexpr int kIntro = 1001;\nstatic const int kWalls = 1002u;\n")
                               << QList<int>{1001, 1002};
    // None of these lines may give an id: numbers in comments, an include, a parameter, a value
    // that is a name, and two numbers on one line. A file without ids is still read without an
    // error.
    QTest::newRow("commented out and other text")
        << QByteArray("/* 1005\n 1006 */\n// 1007\n#include <x>\nint f(int a);\nx = y;\n1008 1009\n") << QList<int>{};
    // 4294967296 is 2 to the power of 32 and is left out without failing the file; the negative id
    // after it is kept.
    QTest::newRow("beyond 32 bits") << QByteArray("4294967296\n-5\n") << QList<int>{-5};
}

void HelpCheckTest::hostIds_readFromListsAndHeaders()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, ids);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ids.h"));
    QVERIFY(writeFile(path, text));
    QString error;
    const std::optional<QList<int>> read = HelpSetChecker::readHostIds(path, &error);
    // Must come before the dereference below, which needs a value.
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(*read, ids);
}

void HelpCheckTest::hostIds_comparedWithTheHelp()
{
    QTemporaryDir dir;
    QVERIFY(writeHelp(dir.path(), "<Map Link=\"Good.htm\" ResolvedId=\"1002\"/>\n"));
    // The help has 1001 and 1002. The host lacks 1002 and asks for 1003, which the help lacks; its
    // second 1001 gives no finding.
    const HelpSetChecker::Report report = HelpSetChecker::check(dir.path(), QList<int>{1001, 1003, 1001});
    QCOMPARE(kindsOf(report), (QStringList{QStringLiteral("id-missing-in-help"), QStringLiteral("id-unused-by-host")}));
    // The comparison above has ended the test unless there are exactly two findings, so both
    // indexes are valid.
    QCOMPARE(*report.findings[0].id, 1003);
    QCOMPARE(*report.findings[1].id, 1002);
}

void HelpCheckTest::commandLine_jsonShapeAndExitStatus()
{
    QTemporaryDir dir;
    QVERIFY(writeHelp(dir.path(), "<Map Link=\"Gone.htm\" ResolvedId=\"1002\"/>\n"));
    QProcess checker;
    // Starts the program with the default page, though the JSON has to name the folder that holds
    // it.
    checker.start(QStringLiteral(HELP_CHECK_EXECUTABLE),
                  {QStringLiteral("--format"), QStringLiteral("json"), dir.filePath(QStringLiteral("Default.htm"))});
    QVERIFY(checker.waitForFinished(30000));
    QCOMPARE(checker.exitCode(), 1);
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(checker.readAllStandardOutput(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(root.value(QLatin1String("exitStatus")).toInt(), 1);
    // The program reports the path with symbolic links resolved, so the temporary path has to be
    // resolved too before the two can match.
    QCOMPARE(root.value(QLatin1String("helpFolder")).toString(), QDir(dir.path()).canonicalPath());
    const QJsonArray ids = root.value(QLatin1String("ids")).toArray();
    // Good and missing topics are both listed, 1001 first, while findings holds only the missing
    // one.
    QCOMPARE(ids.size(), 2);
    QCOMPARE(ids[1].toObject().value(QLatin1String("id")).toInt(), 1002);
    QCOMPARE(ids[1].toObject().value(QLatin1String("viewer")).toString(), QStringLiteral("missing"));
    const QJsonArray findings = root.value(QLatin1String("findings")).toArray();
    QCOMPARE(findings.size(), 1);
    const QJsonObject finding = findings[0].toObject();
    QCOMPARE(finding.value(QLatin1String("kind")).toString(), QStringLiteral("topic-missing"));
    QCOMPARE(finding.value(QLatin1String("id")).toInt(), 1002);
    // The link says Gone.htm; the path in a finding starts from the help folder and so includes
    // Content.
    QCOMPARE(finding.value(QLatin1String("path")).toString(), QStringLiteral("Content/Gone.htm"));

    // Without --format the report is text. The process object can be started again because its
    // earlier run has finished.
    checker.start(QStringLiteral(HELP_CHECK_EXECUTABLE), {sampleDefaultPage().toLocalFile()});
    QVERIFY(checker.waitForFinished(30000));
    QCOMPARE(checker.exitCode(), 0);
    QVERIFY(checker.readAllStandardOutput().contains("no findings"));

    // Follows the unreadable case through main to the exit status of the process.
    checker.start(QStringLiteral(HELP_CHECK_EXECUTABLE), {dir.filePath(QStringLiteral("absent"))});
    QVERIFY(checker.waitForFinished(30000));
    QCOMPARE(checker.exitCode(), 2);
}

HELPVIEWER_TEST_GUILESS_MAIN(HelpCheckTest)
#include "tst_helpcheck.moc"
