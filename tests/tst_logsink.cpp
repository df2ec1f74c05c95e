/*
 * Tests the log handler on three levels: called directly in this process, in a child process that
 * is this same binary started with a special option, and in the real viewer. The child is needed
 * where a message comes before the application object or ends the process, since neither can
 * happen inside a running test. Its main() therefore looks for the child option before it sets up
 * anything else. The direct tests share one log file and so look at its last line or at the lines
 * added since they began, while each child or viewer run has an environment of its own. Covered
 * are prefixes, length limits, escaping, threads, the size bounds and a folder that cannot be
 * written.
 */
#include "TestMain.h"
#include "TestTools.h"
#include "ViewerProcess.h"
#include "core/AppInfo.h"
#include "core/LogSink.h"
#include "core/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

// The test binary doubles as the child process that logs before its application object exists or dies.
const char *const childOption = "--log-child";
// The modes are passed as the second argument of the child and compared there as Latin-1 bytes, so
// they have to stay plain ASCII.
const QString earlyChild = QStringLiteral("early");
const QString fatalChild = QStringLiteral("fatal");
const QString floodChild = QStringLiteral("flood");
// Must not exceed maxLogMessageLength: the flood test expects these lines whole and not cut.
constexpr int floodLineLength = 5000;

// Forges the viewer's own lines through the console, floods it, then keeps making the viewer refuse requests.
const char forgingPage[] = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Forger</title></head><body>\n"
                           "<script>\n"
                           "console.error(\"Info: Loading of URL ' QUrl(\\\"file:///forged/by/page.htm\\\") ' finished "
                           " successfully.\\n\" +\n"
                           "              \"Info: a second forged line\\r\\u2028end\\\\\");\n"
                           "console.log(\"chatter stays out\");\n"
                           "const chunk = \"w\".repeat(7000);\n"
                           "for (let i = 0; i < 500; ++i)\n"
                           "    console.warn(chunk);\n"
                           "let n = 0;\n"
                           "setInterval(() => { console.warn(chunk); fetch(\"file:///forged-refusal-\" + n++ + "
                           "\".txt\").catch(() => {}); }, 100);\n"
                           "</script></body></html>\n";

// Where this process's log goes: the test sets the viewer's organisation and application name.
QString ownLogPath()
{
    // The variable is read on each call, so the path follows the environment that main() applies
    // to this process.
    return QDir(qEnvironmentVariable("XDG_DATA_HOME"))
        .filePath(QStringLiteral("Quillmoor, Inc./Veltrane 2024 Help/tst_logsink Log.txt"));
}

// Runs one mode in the child process. The early mode returns 0; the other two end in qFatal(),
// which aborts, so no return follows them.
int runChild(int argc, char *argv[], const QByteArray &mode)
{
    // Installed before any application object exists, which is the situation the early mode is
    // about.
    qInstallMessageHandler(logMessageHandler);
    if (mode == earlyChild.toLatin1()) {
        // At this point there is no application name to build the log's path from, so the handler
        // has to keep the message until the file can be opened.
        qDebug() << "before application";
        {
            // The block ends the application's life before the third message, which must still
            // reach the log.
            QCoreApplication app(argc, argv);
            qInfo() << "with application";
        }
        qInfo() << "after application";
        return 0;
    }
#ifdef Q_OS_UNIX
    // The abort below is expected; leave no core file behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
#endif
    QCoreApplication app(argc, argv);
    if (mode == floodChild.toLatin1()) {
        // Half as much again as the log may hold, then a message that must be dropped and a fatal one that ends the
        // run and still gets in.
        const QString line(floodLineLength, QLatin1Char('x'));
        // Counts the text alone, without prefix and line break, so the bytes offered to the log
        // are somewhat more than one and a half times the bound.
        for (qint64 written = 0; written < maxLogBytes * 3 / 2; written += floodLineLength)
            qDebug().noquote() << line;
        qInfo() << "dropped";
        qFatal("fatal after the bound");
    }
    qInfo() << "before fatal";
    qFatal("fatal text");
}

} // namespace

class LogSinkTest final : public QObject
{
    Q_OBJECT
private slots:
    void handler_writesPrefixedLine_data();
    void handler_writesPrefixedLine();
    void concurrentMessages_keepLinesWhole();
    void messageBeforeApplication_isWrittenOnceFileOpens();
    void fatalMessage_isWrittenBeforeAbort();
    void flood_logEndsAtItsBound();
    void loggedUrl_cutWithFullLength_data();
    void loggedUrl_cutWithFullLength();
    void escapedLogText_oneUnambiguousLine_data();
    void escapedLogText_oneUnambiguousLine();
    void pageConsole_escapedAndWithinItsShare();
    void nextStart_emptiesLog();
    void unwritableFolder_viewerRunsWithoutLog_data();
    void unwritableFolder_viewerRunsWithoutLog();

private:
    // The defaults also describe a child that did not finish in time: a normal exit without lines.
    // The early test then fails on its lines, the fatal and flood tests on the status.
    struct ChildResult
    {
        QProcess::ExitStatus status = QProcess::NormalExit;
        QStringList lines;
    };
    static ChildResult runChildProcess(const QString &mode);
};

void LogSinkTest::handler_writesPrefixedLine_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("line");

    QTest::newRow("debug") << int(QtDebugMsg) << QStringLiteral("a") << QStringLiteral("Debug: a");
    QTest::newRow("info") << int(QtInfoMsg) << QStringLiteral("b") << QStringLiteral("Info: b");
    QTest::newRow("warning") << int(QtWarningMsg) << QStringLiteral("c") << QStringLiteral("Warning: c");
    QTest::newRow("critical") << int(QtCriticalMsg) << QStringLiteral("d") << QStringLiteral("Critical: d");
    QTest::newRow("fatal") << int(QtFatalMsg) << QStringLiteral("e") << QStringLiteral("Fatal: e");
    // 42 is no Qt message type; such a message is expected without a prefix.
    QTest::newRow("unknown type") << 42 << QStringLiteral("f") << QStringLiteral("f");
    const QString nonAscii = QStringLiteral("Wandst\u00E4rke \u2013 \u58C1\u539A");
    QTest::newRow("non-ASCII text") << int(QtDebugMsg) << nonAscii << QStringLiteral("Debug: ") + nonAscii;
    // Exactly at the limit: the message stays whole, and the prefix does not count towards its
    // length.
    const QString longest(maxLogMessageLength, QLatin1Char('y'));
    QTest::newRow("longest message whole") << int(QtDebugMsg) << longest << QStringLiteral("Debug: ") + longest;
    // Of the million characters the first maxLogMessageLength are kept, and the note behind them
    // gives the length before the cut.
    QTest::newRow("longer message cut") << int(QtDebugMsg) << QString(1000000, QLatin1Char('z'))
                                        << QStringLiteral("Debug: ") + QString(maxLogMessageLength, QLatin1Char('z'))
            + QStringLiteral("... [cut: 1000000 characters in all]");
    // A surrogate pair astride the bound is kept out whole rather than cut in half.
    const QString pair = QStringLiteral("\U0001F9F1");
    // The pair takes two UTF-16 units, the last one within the limit and the first beyond it. The
    // cut therefore falls one unit early, and the note counts (limit - 1) + 2 + 4 = limit + 5
    // units.
    const QString astride = QString(maxLogMessageLength - 1, QLatin1Char('w')) + pair + QStringLiteral("tail");
    QTest::newRow("cut before a surrogate pair")
        << int(QtInfoMsg) << astride
        << QStringLiteral("Info: ") + QString(maxLogMessageLength - 1, QLatin1Char('w'))
            + QStringLiteral("... [cut: %1 characters in all]").arg(astride.size());
}

void LogSinkTest::handler_writesPrefixedLine()
{
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(QString, line);

    // Calling the handler directly lets the fatal row write its line and go on, because the abort
    // is done by Qt after a handler returns and not by the handler.
    logMessageHandler(QtMsgType(type), QMessageLogContext(), message);
    // Read back at once, so the handler must have written the line through to the file by the time
    // it returns.
    const QStringList lines = readLines(ownLogPath());
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.last(), line);
}

void LogSinkTest::concurrentMessages_keepLinesWhole()
{
    constexpr int threadCount = 8;
    constexpr int messagesPerThread = 200;
    // Earlier tests wrote to the same file, so their lines are counted and skipped below.
    const int linesBefore = int(readLines(ownLogPath()).size());
    // Gives each thread a letter of its own, from a for thread 0 to h for thread 7, so a line
    // mixed from two threads matches none of the expected texts.
    const auto text = [](int thread) { return QString(100, QLatin1Char(char('a' + thread))); };

    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // The thread number is copied because the loop changes it; the text function is shared by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([t, &text] {
            for (int i = 0; i < messagesPerThread; ++i)
                logMessageHandler(QtInfoMsg, QMessageLogContext(), text(t));
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    const QStringList lines = readLines(ownLogPath()).mid(linesBefore);
    // 8 threads with 200 messages make 1600 lines: a lost line or a torn one changes this number
    // or the counts below.
    QCOMPARE(lines.size(), threadCount * messagesPerThread);
    QMap<QString, int> counts;
    for (const QString &line : lines)
        ++counts[line];
    for (int t = 0; t < threadCount; ++t)
        QCOMPARE(counts.value(QStringLiteral("Info: ") + text(t)), messagesPerThread);
}

LogSinkTest::ChildResult LogSinkTest::runChildProcess(const QString &mode)
{
    // Gives the child a data folder of its own, which has to last until its log has been read at
    // the end.
    const TestEnvironment environment;
    QProcess child;
    child.setProcessEnvironment(environment.processEnvironment());
    // What the child prints shows up in this test's own output, which helps when it fails.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(childOption), mode});
    ChildResult result;
    if (!child.waitForFinished(30000))
        return result;
    result.status = child.exitStatus();
    // Not set up as the viewer: the folder carries the application name alone.
    result.lines = readLines(QDir(environment.dataHome()).filePath(QStringLiteral("tst_logsink/tst_logsink Log.txt")));
    return result;
}

void LogSinkTest::messageBeforeApplication_isWrittenOnceFileOpens()
{
    const ChildResult child = runChildProcess(earlyChild);
    // All three messages must be there in the order they were logged, so the held one is written
    // ahead of those that follow the opening of the file.
    QCOMPARE(child.status, QProcess::NormalExit);
    const QStringList expected{QStringLiteral("Debug: before application"), QStringLiteral("Info: with application"),
                               QStringLiteral("Info: after application")};
    QCOMPARE(child.lines, expected);
}

void LogSinkTest::fatalMessage_isWrittenBeforeAbort()
{
    const ChildResult child = runChildProcess(fatalChild);
    // qFatal() ends in an abort, which QProcess reports as a crash.
    QCOMPARE(child.status, QProcess::CrashExit);
    const QStringList expected{QStringLiteral("Info: before fatal"), QStringLiteral("Fatal: fatal text")};
    QCOMPARE(child.lines, expected);
}

void LogSinkTest::flood_logEndsAtItsBound()
{
    const ChildResult child = runChildProcess(floodChild);
    QCOMPARE(child.status, QProcess::CrashExit);
    // Guards the index size - 2 below and makes sure that some flood lines were kept.
    QVERIFY(child.lines.size() > 3);
    const QString notice = QStringLiteral("Info: The log has reached %1 bytes; the rest of this run's messages are "
                                          "dropped.")
                               .arg(maxLogBytes);
    QCOMPARE(child.lines.last(), QStringLiteral("Fatal: fatal after the bound"));
    QCOMPARE(child.lines.at(child.lines.size() - 2), notice);
    QCOMPARE(child.lines.count(notice), 1);
    QVERIFY(!child.lines.contains(QStringLiteral("Info: dropped")));
    const QString full = QStringLiteral("Debug: ") + QString(floodLineLength, QLatin1Char('x'));
    // Leaves off the last two lines, the notice and the fatal message; what remains has to be
    // flood lines, whole and unchanged.
    const QStringList kept = child.lines.mid(0, child.lines.size() - 2);
    QCOMPARE(kept.count(full), kept.size());
    qint64 bytes = 0;
    for (const QString &line : kept)
        bytes += line.toUtf8().size() + 1;
    // The bound is checked from both sides. A flood line takes 7 characters of prefix, 5000 of
    // text and a line break, 5008 bytes in all; the kept lines must fit, and one more must not
    // have fitted.
    QVERIFY2(bytes <= maxLogBytes && bytes + full.size() + 1 > maxLogBytes, qPrintable(QString::number(bytes)));
}

void LogSinkTest::loggedUrl_cutWithFullLength_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("logged");

    const QUrl web(QStringLiteral("https://example.invalid/a b?q=1"));
    QTest::newRow("short, as a QUrl streams") << web << QStringLiteral("QUrl(\"https://example.invalid/a b?q=1\")");
    const QString prefix = QStringLiteral("data:text/html,");
    // The prefix has 15 characters, so limit - 15 letters give a URL of exactly
    // maxLoggedUrlLength, the longest that stays whole.
    const QUrl longest(prefix + QString(maxLoggedUrlLength - prefix.size(), QLatin1Char('a')));
    QTest::newRow("longest whole") << longest
                                   << QStringLiteral("QUrl(\"") + longest.toDisplayString() + QStringLiteral("\")");
    // 1,000,015 characters in all. The logged text stops at the limit, closes the quote, adds dots
    // and states that full number.
    const QUrl data(prefix + QString(1000000, QLatin1Char('a')));
    QTest::newRow("megabyte data URL") << data
                                       << QStringLiteral("QUrl(\"") + prefix
            + QString(maxLoggedUrlLength - prefix.size(), QLatin1Char('a'))
            + QStringLiteral("\"...) (%1 characters)").arg(prefix.size() + 1000000);
}

void LogSinkTest::loggedUrl_cutWithFullLength()
{
    QFETCH(QUrl, url);
    QFETCH(QString, logged);

    QString text;
    // The temporary stream writes into the string and is finished at the end of the statement, so
    // the text is complete in the comparison below.
    QDebug(&text) << "Refused:" << LoggedUrl{url} << "end";
    // The stream's default spacing ends the text with a space.
    QCOMPARE(text, QStringLiteral("Refused: ") + logged + QStringLiteral(" end "));
}

void LogSinkTest::escapedLogText_oneUnambiguousLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("plain") << QStringLiteral("plain words") << QStringLiteral("plain words");
    QTest::newRow("line feed") << QStringLiteral("a\nInfo: b") << QStringLiteral("a\\nInfo: b");
    QTest::newRow("carriage return and tab") << QStringLiteral("a\r\tb") << QStringLiteral("a\\r\\tb");
    // Backslashes are doubled, so a backslash followed by n in the text stays distinct from an
    // escaped line feed.
    QTest::newRow("backslash") << QStringLiteral("C:\\Help\\n") << QStringLiteral("C:\\\\Help\\\\n");
    // The length of 6 is given because the NUL in second place would otherwise end the text after
    // one character.
    QTest::newRow("NUL, escape, delete") << QString::fromUtf16(u"a\u0000b\u001bc\u007f", 6)
                                         << QStringLiteral("a\\u{0000}b\\u{001b}c\\u{007f}");
    QTest::newRow("next line, line and paragraph separators")
        << QString::fromUtf16(u"\u0085\u2028\u2029") << QStringLiteral("\\u{0085}\\u{2028}\\u{2029}");
    // A direction override could make a line read differently on screen from what it holds, so it
    // is escaped like a control character.
    QTest::newRow("right-to-left override") << QString::fromUtf16(u"a\u202eb") << QStringLiteral("a\\u{202e}b");
    const QString letters = QString::fromUtf16(u"Wandst\u00e4rke \u58c1 \U0001f9f1");
    QTest::newRow("letters of any script kept") << letters << letters;
}

void LogSinkTest::escapedLogText_oneUnambiguousLine()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);

    QCOMPARE(escapedLogText(text), escaped);
}

// A page that forges the viewer's lines and floods the log through its console, in the real viewer.
void LogSinkTest::pageConsole_escapedAndWithinItsShare()
{
    const QTemporaryDir help;
    QVERIFY(help.isValid());
    const QString page = QDir(help.path()).filePath(QStringLiteral("Default.htm"));
    QVERIFY(writeFile(page, forgingPage));

    ViewerProcess viewer;
    viewer.start(viewer.hostArguments(QUrl::fromLocalFile(page).toString()));
    QVERIFY(viewer.waitForConnection());
    const QString notice = QStringLiteral("their further console messages are dropped.");
    QVERIFY(viewer.waitForLogLine(notice));
    // The viewer's own lines go on after the pages' share is spent.
    const auto refusalAfterNotice = [&] {
        const QStringList lines = viewer.logLines();
        // indexOf() with an expression needs the whole line to match, hence the leading ".*"
        // before the end of the notice.
        const qsizetype noticeAt = lines.indexOf(QRegularExpression(QStringLiteral(".*") + notice));
        // Without a notice the index is -1 and the condition stops the loop at once, so refusals
        // logged before the notice do not count.
        for (qsizetype i = noticeAt + 1; noticeAt >= 0 && i < lines.size(); ++i) {
            if (lines.at(i).startsWith(QStringLiteral("Debug: Refused a request of the page"))
                && lines.at(i).contains(QStringLiteral("forged-refusal-")))
                return true;
        }
        return false;
    };
    // The page asks for another missing file every 100 ms, so a refusal is bound to come after the
    // notice as long as the viewer still writes its own lines.
    QTRY_VERIFY_WITH_TIMEOUT(refusalAfterNotice(), 60000);
    // The page would go on for ever; once the viewer is gone the log no longer changes and can be
    // read as a whole.
    viewer.kill();

    const QStringList lines = viewer.logLines();
    const QString pagePrefix = QStringLiteral("Page console (");
    QCOMPARE(lines.filter(notice).size(), 1);
    qint64 pageBytes = 0;
    for (const QString &line : lines) {
        QVERIFY2(!line.startsWith(QStringLiteral("Info: Loading of URL ' QUrl(\"file:///forged")), qPrintable(line));
        QVERIFY2(!line.startsWith(QStringLiteral("Info: a second forged line")), qPrintable(line));
        QVERIFY(!line.contains(QStringLiteral("chatter stays out")));
        // Adds up the bytes of the pages' lines, line breaks included, to hold them against the
        // pages' share of the log.
        if (line.contains(pagePrefix))
            pageBytes += line.toUtf8().size() + 1;
    }
    // The lower limit shows that the flood did reach the log; without it a run that logged nothing
    // from the page would pass.
    QVERIFY2(pageBytes <= maxPageLogBytes && pageBytes > maxPageLogBytes / 2, qPrintable(QString::number(pageBytes)));
    // The page's line feed, carriage return, U+2028 and final backslash appear escaped, so the two
    // forged lines stay inside one console line.
    const QString forged = QStringLiteral("): Info: Loading of URL ' QUrl(\"file:///forged/by/page.htm\") ' finished  "
                                          "successfully.\\nInfo: a second forged line\\r\\u{2028}end\\\\");
    const QStringList errors = lines.filter(QStringLiteral("Critical: Page console (error, "));
    QCOMPARE(errors.size(), 1);
    // The console.error call stands on the third line of the page, which gives the ":3" after its
    // address.
    QVERIFY2(errors.first().startsWith(QStringLiteral("Critical: Page console (error, ")
                                       + QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded) + QStringLiteral(":3"))
                 && errors.first().endsWith(forged),
             qPrintable(errors.first()));
}

void LogSinkTest::nextStart_emptiesLog()
{
    ViewerProcess viewer;
    // The viewer has not run yet, so the folder for its log has to be made first.
    QVERIFY(QDir().mkpath(QFileInfo(viewer.logFilePath()).path()));
    {
        // The block closes the file, so the old lines are on disk before the viewer starts.
        QFile stale(viewer.logFilePath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        for (int i = 0; i < 100; ++i)
            stale.write("Debug: a line of the previous run\n");
    }

    // A parse error ends the run early; its log is all there is to see.
    viewer.start({QStringLiteral("-bogus")});
    QVERIFY(viewer.waitForExit());
    QCOMPARE(viewer.exitCode(), 1);
    const QStringList lines = viewer.logLines();
    // Three lines after a hundred old ones show that the file was emptied and not added to.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.first().startsWith(QStringLiteral("Info: HelpViewer log: ")), qPrintable(lines.first()));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("Debug: Application args: ")));
}

void LogSinkTest::unwritableFolder_viewerRunsWithoutLog_data()
{
    QTest::addColumn<bool>("readOnlyDataFolder"); // else a file stands where the log folder would be

    QTest::newRow("read-only data folder") << true;
    QTest::newRow("file in place of the log folder") << false;
}

void LogSinkTest::unwritableFolder_viewerRunsWithoutLog()
{
    QFETCH(bool, readOnlyDataFolder);
    // Root is not held back by the permission bits, so the row would not create the condition it
    // is about.
    if (readOnlyDataFolder && TestEnvironment::runningAsRoot())
        QSKIP("root writes into read-only folders");

    ViewerProcess viewer;
    const QString dataHome = viewer.environment().dataHome();
    const QFileDevice::Permissions permissions = QFile::permissions(dataHome);
    // Declared after the viewer and so run before it is destroyed: the folder is writable again
    // when its environment goes, even if a check fails midway.
    const auto restorePermissions = qScopeGuard([&] { QFile::setPermissions(dataHome, permissions); });
    if (readOnlyDataFolder) {
        QVERIFY(QFile::setPermissions(dataHome, QFile::ReadOwner | QFile::ExeOwner));
    } else {
        // Opening it for writing creates an empty file, and no directory of the same name can then
        // be made beside it.
        QFile blocker(QDir(dataHome).filePath(AppInfo::applicationName()));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    viewer.start(viewer.hostArguments());
    // The viewer ran its course when a close from outside ends it normally and leaves its settings written.
    QVERIFY(viewer.waitForConnection());
    QVERIFY(viewer.waitForVisibleWindow());
    QVERIFY(viewer.requestClose());
    QVERIFY(viewer.waitForExit());
    QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(viewer.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(viewer.logFilePath()));
    const QSettings settings(viewer.settingsFilePath(), QSettings::IniFormat);
    // The settings are found in a file apart from the log, so the missing log did not keep the
    // viewer from saving them at exit.
    QVERIFY(settings.contains(SettingsKeys::windowRectLeft()));
}

int main(int argc, char *argv[])
{
    // Has to come first: the child must log before any application object exists, and the
    // environment set up below is meant for the test process.
    if (argc == 3 && qstrcmp(argv[1], childOption) == 0)
        return runChild(argc, argv, QByteArray(argv[2]));

    TestEnvironment testEnvironment;
    // Applied before the application object is made, so that what Qt reads from the environment at
    // its start already points into the test's folders.
    testEnvironment.applyToCurrentProcess();
    QApplication app(argc, argv);
    // Sets the names from which the handler builds the log's path; ownLogPath() expects them, so
    // this has to precede the first logged message of a test.
    TestEnvironment::applyApplicationIdentity();
    LogSinkTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_logsink.moc"
