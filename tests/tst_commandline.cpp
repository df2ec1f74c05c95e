/*
 * Checks the command line at two levels. parse() hands argument lists to parseStartupArguments()
 * and compares the fields of the result, while viewer() starts the real executable through
 * ViewerProcess and judges it by its exit, log and connection. Both tell two kinds of bad input
 * apart: a wrong number of positionals falls back to the defaults and goes on, whereas an unknown
 * option or a missing value is an error that ends the program. Expected log lines are composed
 * with QDebug itself, so that quoting and spacing match.
 */
#include "TestMain.h"
#include "TestTools.h"
#include "ViewerProcess.h"
#include "app/StartupOptions.h"

#include <QDebug>
#include <QFileInfo>

namespace {

// Stands for argument zero in parse(), and in viewer() as the first item of the logged argument
// list.
const QString programName = QStringLiteral(HELPVIEWER_EXECUTABLE);
const QString builtInPage = QStringLiteral("file:///usr/share/Quillmoor Ardent/Help/Default.htm");
constexpr quint16 defaultPort = 65530;
// Shown in place of the host's port and page in the rows that run the executable.
const QString portToken = QStringLiteral("PORT");
// The tokens are needed because rows are made before a ViewerProcess exists, and only that object
// knows its port. viewer() fills them in.
const QString pageToken = QStringLiteral("PAGE");
// The same page as a plain local path.
const QString pathToken = QStringLiteral("PATH");

// The line the log receives for a message composed like the viewer's own: QDebug's spacing and quoting.
template<typename T> QString debugLine(const char *text, const T &value)
{
    QString line;
    // The temporary QDebug ends with this statement, and only then is its text complete in the
    // string. A text that ends in a blank gives two blanks before the value, its own and the one
    // QDebug puts between items: Could not parse arguments:  "x".
    QDebug(&line) << text << value;
    // The message handler receives the text without the space QDebug appends after the last item.
    line.chop(1);
    return QStringLiteral("Debug: ") + line;
}

} // namespace

class CommandLineTest final : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void builtInDefaultPage_isDisplayFormOfFileUrl();
    void viewer_data();
    void viewer();
};

// In a row with an error text the remaining columns are not compared, because parse() returns
// after checking the error.
void CommandLineTest::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<bool>("wrongCount");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QVariant>("helpId"); // invalid: absent

    const QString page = QStringLiteral("file:///help/Default.htm");
    // The order is host address, port and page. The options may stand before, between or behind
    // them without changing which is which.
    const QStringList three{QStringLiteral("192.168.1.7"), QStringLiteral("4711"), page};
    const QString id = QStringLiteral("-id");
    const QString longId = QStringLiteral("--id");
    const QString number = QStringLiteral("1234");
    const QString address = QStringLiteral("192.168.1.7");
    const QString localhost = QStringLiteral("127.0.0.1");

    QTest::newRow("three positionals") << three << QString() << false << address << 4711 << page << QVariant();
    QTest::newRow("-id after") << three + QStringList{id, number} << QString() << false << address << 4711 << page
                               << QVariant(1234);
    QTest::newRow("--id after") << three + QStringList{longId, number} << QString() << false << address << 4711 << page
                                << QVariant(1234);
    QTest::newRow("-id before") << QStringList{id, number} + three << QString() << false << address << 4711 << page
                                << QVariant(1234);
    QTest::newRow("--id=N before") << QStringList{QStringLiteral("--id=1234")} + three << QString() << false << address
                                   << 4711 << page << QVariant(1234);
    QTest::newRow("-id between") << QStringList{address, id, number, QStringLiteral("4711"), page} << QString() << false
                                 << address << 4711 << page << QVariant(1234);
    // The value after -id is taken as it is, even with a leading dash, unlike the negative port
    // further down.
    QTest::newRow("negative id") << three + QStringList{id, QStringLiteral("-5")} << QString() << false << address
                                 << 4711 << page << QVariant(-5);
    // An id that is no number counts as given with the value 0, not as absent.
    QTest::newRow("-id abc") << three + QStringList{id, QStringLiteral("abc")} << QString() << false << address << 4711
                             << page << QVariant(0);
    // 2147483648 is one more than the largest int, so it gives 0 like any other text that is no
    // id.
    QTest::newRow("id beyond int") << three + QStringList{id, QStringLiteral("2147483648")} << QString() << false
                                   << address << 4711 << page << QVariant(0);
    QTest::newRow("no arguments") << QStringList() << QString() << true << localhost << int(defaultPort) << builtInPage
                                  << QVariant();
    // The wrong count resets address, port and page, but the id is kept.
    QTest::newRow("no positionals, -id") << QStringList{id, number} << QString() << true << localhost
                                         << int(defaultPort) << builtInPage << QVariant(1234);
    // It is all or nothing: the address and the port given here are valid, and still both are
    // replaced by the defaults.
    QTest::newRow("two positionals") << three.mid(0, 2) << QString() << true << localhost << int(defaultPort)
                                     << builtInPage << QVariant();
    QTest::newRow("four positionals") << three + QStringList{QStringLiteral("extra")} << QString() << true << localhost
                                      << int(defaultPort) << builtInPage << QVariant();
    // With the right count a bad port is neither an error nor replaced by the default port; it
    // becomes 0, and the address and page are kept.
    QTest::newRow("port not a number") << QStringList{address, QStringLiteral("abc"), page} << QString() << false
                                       << address << 0 << page << QVariant();
    QTest::newRow("port beyond 16 bits") << QStringList{address, QStringLiteral("65536"), page} << QString() << false
                                         << address << 0 << page << QVariant();
    // A host name is not looked up. It leaves a null address, whose text is empty, while the port
    // and page are still taken.
    QTest::newRow("address not an address") << QStringList{QStringLiteral("localhost"), QStringLiteral("4711"), page}
                                            << QString() << false << QString() << 4711 << page << QVariant();
    // The parse does not turn a path into a file URL. The viewer does that later, which the plain
    // path row of viewer() shows.
    QTest::newRow("page taken verbatim") << QStringList{address, QStringLiteral("4711"),
                                                        QStringLiteral("/a folder/Default.htm")}
                                         << QString() << false << address << 4711
                                         << QStringLiteral("/a folder/Default.htm") << QVariant();
    // These options are accepted but neither stops the parse nor changes its result.
    QTest::newRow("-h -v") << three + QStringList{QStringLiteral("-h"), QStringLiteral("-v")} << QString() << false
                           << address << 4711 << page << QVariant();
    QTest::newRow("--help --version") << QStringList{QStringLiteral("--help"), QStringLiteral("--version")} + three
                                      << QString() << false << address << 4711 << page << QVariant();
    // Behind a single dash the whole word is one option. Read as a cluster of letters, it would
    // end in an unknown option.
    QTest::newRow("-help -version") << three + QStringList{QStringLiteral("-help"), QStringLiteral("-version")}
                                    << QString() << false << address << 4711 << page << QVariant();

    QTest::newRow("unknown option") << three + QStringList{QStringLiteral("-bogus")}
                                    << QStringLiteral("Unknown option 'bogus'.") << false << localhost
                                    << int(defaultPort) << QString() << QVariant();
    QTest::newRow("unknown option, two dashes, before")
        << QStringList{QStringLiteral("--bogus")} + three << QStringLiteral("Unknown option 'bogus'.") << false
        << localhost << int(defaultPort) << QString() << QVariant();
    // A dash starts an option: a negative port is no number but an unknown option.
    QTest::newRow("negative port") << QStringList{address, QStringLiteral("-1"), page}
                                   << QStringLiteral("Unknown option '1'.") << false << localhost << int(defaultPort)
                                   << QString() << QVariant();
    // The option is the last argument, so nothing is left to serve as its value.
    QTest::newRow("-id without value") << three + QStringList{id} << QStringLiteral("Missing value after '-id'.")
                                       << false << localhost << int(defaultPort) << QString() << QVariant();
}

void CommandLineTest::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, errorText);
    QFETCH(bool, wrongCount);
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(QString, page);
    QFETCH(QVariant, helpId);

    // The parser expects the program name first, as in QCoreApplication::arguments(); without it
    // the first real argument would take that place.
    const StartupParseResult result = parseStartupArguments(QStringList{programName} + arguments);
    QCOMPARE(result.ok, errorText.isEmpty());
    QCOMPARE(result.errorText, errorText);
    if (!result.ok)
        return;
    // A wrong count still leaves ok true, so it is reported in a field of its own.
    QCOMPARE(result.wrongArgumentCount, wrongCount);
    QCOMPARE(result.options.serverAddress.toString(), address);
    QCOMPARE(int(result.options.serverPort), port);
    QCOMPARE(result.options.defaultPage, page);
    // This has to come before the value is read: QCOMPARE returns on a mismatch, so the optional
    // is dereferenced only when it is set.
    QCOMPARE(result.options.initialHelpId.has_value(), helpId.isValid());
    if (helpId.isValid())
        QCOMPARE(*result.options.initialHelpId, helpId.toInt());
}

// In display form the blank in the folder name stays a blank; the encoded form would have %20
// there.
void CommandLineTest::builtInDefaultPage_isDisplayFormOfFileUrl()
{
    QCOMPARE(builtInDefaultPage(), builtInPage);
}

// A few rows through the real executable: what main makes of the parse, seen in its exit, log and connection.
void CommandLineTest::viewer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("errorText"); // empty: the viewer starts
    QTest::addColumn<bool>("wrongCount");
    QTest::addColumn<QString>("loadedUrl"); // the page the load line names; PAGE is the host's
    QTest::addColumn<bool>("connectsToHost");

    const QStringList host{QStringLiteral("127.0.0.1"), portToken, pageToken};
    // The initial id reaches the help page as a fragment of the default page, for example
    // #cshid=1002.
    const QString cshid = pageToken + QStringLiteral("#cshid=");

    QTest::newRow("--id after positionals") << host + QStringList{QStringLiteral("--id"), QStringLiteral("1002")}
                                            << QString() << false << cshid + QStringLiteral("1002") << true;
    QTest::newRow("-id before positionals") << QStringList{QStringLiteral("-id"), QStringLiteral("1001")} + host
                                            << QString() << false << cshid + QStringLiteral("1001") << true;
    QTest::newRow("-id abc") << host + QStringList{QStringLiteral("-id"), QStringLiteral("abc")} << QString() << false
                             << cshid + QStringLiteral("0") << true;
    QTest::newRow("-h -v") << host + QStringList{QStringLiteral("-h"), QStringLiteral("-v")} << QString() << false
                           << pageToken << true;
    // The load line must name the same file URL as if the page had been given as a URL.
    QTest::newRow("default page as a plain path")
        << QStringList{QStringLiteral("127.0.0.1"), portToken, pathToken} << QString() << false << pageToken << true;
    // The built-in page is loaded, and the host sees no connection because it does not listen on
    // the default port.
    QTest::newRow("no arguments") << QStringList() << QString() << true << builtInPage << false;
    QTest::newRow("four positionals") << host + QStringList{QStringLiteral("extra")} << QString() << true << builtInPage
                                      << false;
    // The viewer exits before it loads anything, so the row has no URL to expect.
    QTest::newRow("unknown option") << host + QStringList{QStringLiteral("-bogus")}
                                    << QStringLiteral("Unknown option 'bogus'.") << false << QString() << false;
    QTest::newRow("-id without value") << host + QStringList{QStringLiteral("-id")}
                                       << QStringLiteral("Missing value after '-id'.") << false << QString() << false;
}

void CommandLineTest::viewer()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, errorText);
    QFETCH(bool, wrongCount);
    QFETCH(QString, loadedUrl);
    QFETCH(bool, connectsToHost);

    ViewerProcess viewer;
    const QString page = sampleDefaultPage().toString();
    arguments.replaceInStrings(portToken, QString::number(viewer.hostPort()));
    arguments.replaceInStrings(pageToken, page);
    // Has to be read before the next line replaces the token, after which the path can no longer
    // be told from other arguments.
    const bool givenAsPath = arguments.contains(pathToken);
    arguments.replaceInStrings(pathToken, sampleDefaultPage().toLocalFile());
    loadedUrl.replace(pageToken, page);
    viewer.start(arguments);

    // Composed after the tokens are replaced, since the viewer logs the arguments it really
    // received.
    const QString argsLine = debugLine("Application args: ", QStringList{programName} + arguments);
    const QString wrongCountLine = QStringLiteral("Debug: Wrong number of arguments.");
    const auto logText = [&viewer] { return viewer.logLines().join(QLatin1Char('\n')).toLocal8Bit(); };

    if (!errorText.isEmpty()) {
        QVERIFY(viewer.waitForExit());
        // Exit code 1 says something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(viewer.exitCode(), 1);
        const QStringList lines = viewer.logLines();
        // Nothing after the error line: no window, no page, no connection.
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines.at(0).startsWith(QStringLiteral("Info: HelpViewer log: ")), logText().constData());
        QCOMPARE(lines.at(1), argsLine);
        QCOMPARE(lines.at(2), debugLine("Could not parse arguments: ", errorText));
        QVERIFY(!viewer.connection());
        return;
    }

    if (connectsToHost)
        QVERIFY2(viewer.waitForConnection(), logText().constData());
    // A default page that is not there (the installed help, on a machine without it) is not loaded: the viewer
    // says so on a page of its own and logs the file it looked for.
    const QString loadedFile = QUrl(loadedUrl).adjusted(QUrl::RemoveFragment).toLocalFile();
    // The fragment was removed above, as #cshid=1002 is no part of a file name and would make
    // every such page look missing.
    const bool missing = !QFileInfo::exists(loadedFile);
    const QString loadPrefix
        = missing ? QStringLiteral("Info: The help file does not exist: ") : QStringLiteral("Info: Loading of URL ");
    // Waiting for this line also ensures that the argument and count lines, which come earlier in
    // the start, are in the log when it is read below.
    QVERIFY2(viewer.waitForLogLine(loadPrefix), logText().constData());
    QVERIFY(viewer.isRunning());

    const QStringList lines = viewer.logLines();
    QVERIFY2(lines.size() >= 2 && lines.at(1) == argsLine, logText().constData());
    QCOMPARE(lines.contains(wrongCountLine), wrongCount);
    const QStringList loadLines = lines.filter(loadPrefix);
    // Exactly one line: an initial id must not load the plain default page first and then load it
    // again with the fragment.
    QCOMPARE(loadLines.size(), 1);
    QString loadLine;
    if (missing) {
        QDebug(&loadLine) << "The help file does not exist:" << loadedFile;
        // The blank QDebug leaves at the end is cut off, because the logged line ends with the
        // file name. The load line below keeps its trailing blanks, since there the outcome of the
        // load follows.
        loadLine = loadLine.trimmed();
    } else
        QDebug(&loadLine) << "Loading of URL '" << QUrl(loadedUrl) << "' finished ";
    // Only the beginning is compared, so the row does not depend on whether the load succeeded.
    QVERIFY2(loadLines.first().startsWith(QStringLiteral("Info: ") + loadLine), qPrintable(loadLines.first()));
    QString takenAsFile;
    QDebug(&takenAsFile) << "The default page was given as a local path; it is taken as the file" << QUrl(loadedUrl);
    // Compares both ways: the notice must be there for a plain path and must be absent for a URL.
    QCOMPARE(lines.contains(QStringLiteral("Info: ") + takenAsFile.trimmed()), givenAsPath);
    // The viewer connects to its host while the window is built; a wrong count sends it to the default port.
    QCOMPARE(bool(viewer.connection()), connectsToHost);
}

HELPVIEWER_TEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
