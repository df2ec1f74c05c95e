/*
 * Checks where the help viewer lets a URL go: into the view, out to the desktop, or nowhere. Table
 * tests call NavigationPolicy and ReaderGesture directly. The remaining tests drive a live
 * HelpViewerPanel through showUrl, page scripts, pointer clicks and key events. One temporary file
 * tree, built once, serves them all, while log capture, desktop recorder and panel are made anew
 * for each view test. Those tests judge the outcome by the recorder's list of opened URLs, the
 * captured log lines, the page's own URL and the address the frame reports about itself.
 */
#include "DesktopRecorder.h"
#include "HostileLinks.h"
#include "LogCapture.h"
#include "TestMain.h"
#include "TestTools.h"
#include "core/LogSink.h"
#include "panel/HelpViewerPanel.h"
#include "webview/HelpViewerWebEnginePage.h"
#include "webview/HelpViewerWidget.h"
#include "webview/NavigationPolicy.h"
#include "webview/ReaderGesture.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

#include <sys/stat.h>

using NavigationPolicy::Decision;
using NavigationPolicy::ProgramRules;

// Table columns keep their values by meta-type, so both policy types are declared to that system
// before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(NavigationPolicy::Decision)
Q_DECLARE_METATYPE(NavigationPolicy::ProgramRules)

namespace {

// Milliseconds. The polling waits return as soon as their condition holds, so a generous limit
// lengthens only a failing run.
constexpr int loadTimeout = 30000;

// Every scheme a link could hand to the desktop: the recorder takes them all, so none reaches a real handler.
const QStringList handedOverSchemes
    = {QStringLiteral("http"), QStringLiteral("https"),      QStringLiteral("mailto"),
       QStringLiteral("file"), QStringLiteral("ftp"),        QStringLiteral("about"),
       QStringLiteral("data"), QStringLiteral("javascript"), QStringLiteral("veltrane"),
       QStringLiteral("qrc"),  QStringLiteral("view-source"), QStringLiteral("blob")};

const QByteArray reportingPage = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Frame</title></head><body>"
                                 "<script>parent.postMessage(location.href, '*');</script></body></html>";

// Must match the viewer's log text to the letter, trailing blank included. The words about the
// click or key press set it apart from the plain "Refused to hand the URL to the desktop: ", so
// counting lines with this prefix counts just the attempts that lacked a gesture.
const QString refusedWithoutReader
    = QStringLiteral("Debug: Refused to hand the URL to the desktop without a click or key press of the reader: ");

// Rebuilds the form in which QDebug prints a URL, so that expected log lines can be composed. An
// empty URL becomes QUrl("").
QString quoted(const QUrl &url)
{
    return QStringLiteral("QUrl(\"") + url.toDisplayString() + QStringLiteral("\")");
}

// Produces a complete PDF, where Other/Guide.pdf holds no more than a header line.
void writePdf(const QString &path)
{
    QPdfWriter writer(path);
    // Declared after the writer and so destroyed before it; the painter's destructor ends the
    // painting, which completes the file.
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("Guide"));
}

void writePng(const QString &path)
{
    // A QImage made from a size has undefined pixels until it is filled.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (!image.save(path, "PNG"))
        qFatal("cannot write %s", qPrintable(path));
}

// A real program, stripped of its execute bit: the desktop may still run it, by what it is.
void writeElf(const QString &path)
{
    QFile program(QStringLiteral("/bin/true"));
    if (!program.open(QIODevice::ReadOnly))
        qFatal("cannot read /bin/true");
    // The copied bytes are those of a working program, so a check that reads the content can
    // recognise it although the mode bits say nothing.
    writeFile(path, program.readAll());
    // Replaces the whole permission set with read and write for the owner. It has to follow the
    // write, since the file must exist first.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// The outcome brings its own leading blank, which gives two blanks in a row: "finished " plus "
// successfully." reads "finished  successfully.". That is the spacing of the logged line, so
// callers must pass the blank.
QString loadLine(const QUrl &url, const char *outcome)
{
    return QStringLiteral("Info: Loading of URL ' QUrl(\"") + url.toDisplayString() + QStringLiteral("\") ' finished ")
        + QLatin1String(outcome);
}

} // namespace

// Qt Test runs the private slots in the order declared and feeds each test from the slot of the
// same name with _data appended. Members set in initTestCase last for the whole run; log, desktop
// and panel exist only between init and cleanup of a view test.
class NavigationTest final : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before any data slot, so the tables may use helpFolder and toPage.
    void initTestCase();
    // Runs before each row of a table, not just once per test function, so every row of a view
    // test starts with a new panel.
    void init();
    void cleanup();

    // The tests of this group run without a panel because init() recognises the start of their
    // names. A new table test needs its prefix added there, and a view test must not begin with
    // one of those prefixes, or it would find null pointers.
    void decide_data();
    void decide();
    void isDocumentFile_data();
    void isDocumentFile();
    void hasWindowsDocumentSuffix_data();
    void hasWindowsDocumentSuffix();
    void urlForDesktop_keepsOnlyMailFields_data();
    void urlForDesktop_keepsOnlyMailFields();
    void readerGesture_oneHandOffWhileFresh_data();
    void readerGesture_oneHandOffWhileFresh();
    void readerGesture_keyCountsOncePerPress_data();
    void readerGesture_keyCountsOncePerPress();

    // From here on the tests need the window on screen and the panel that init() has loaded.
    void initialLoadAndSubframeInsideFolder_accepted();
    void mainFrameLinkClick_refusedAndNothingOpened_data();
    void mainFrameLinkClick_refusedAndNothingOpened();
    void urlsOutsideFolder_handedToDesktop_data();
    void urlsOutsideFolder_handedToDesktop();
    void withoutReader_nothingHandedOn_data();
    void withoutReader_nothingHandedOn();
    void oneGesture_oneHandOff();
    void keyPress_handsOnFocusedLink();
    void heldKey_handsOffOnce_data();
    void heldKey_handsOffOnce();
    void gesture_spentByTheNavigationItCauses();
    void hostMailLink_handedOnCleaned();
    void hugeRefusedUrl_loggedCut();
    void programFiles_neitherShownNorHandedOn_data();
    void programFiles_neitherShownNorHandedOn();
    void unresolvableFiles_neitherShownNorHandedOn_data();
    void unresolvableFiles_neitherShownNorHandedOn();
    void otherSchemesAndBadUrls_neverLoad_data();
    void otherSchemesAndBadUrls_neverLoad();
    void failedLoad_logsUnsuccessfully();
    void eightActions_hidden();

private:
    // Only joins the names and does not ask whether the file exists; some rows name files that are
    // deliberately absent, such as Other/none.pdf.
    QString path(const QString &relative) const { return root.filePath(relative); }
    QUrl fileUrl(const QString &relative) const { return QUrl::fromLocalFile(path(relative)); }
    // Valid only while the panel exists, that is, inside a view test.
    QWebEnginePage *page() const { return panel->getWebView()->page(); }
    // The address of the page last loaded into the frame, as the frame itself reports it.
    QUrl lastFrame() const { return QUrl(runJavaScript(page(), QStringLiteral("window.lastFrame")).toString()); }

    // Returns false if the link was not found or the pointer tool failed. True means the click was
    // sent, not that a navigation followed, so callers wait for the effect they expect. The
    // default link navigates the main frame; "frameProbe" navigates the frame.
    bool clickLink(const QString &href, const char *linkId = "probe");
    // Reads the log afresh on each call, so it can be polled while navigations are still arriving.
    QStringList refusalsWithoutReader() const { return log->linesStartingWith(refusedWithoutReader); }

    // One tree for all tests, removed together with the test object. A test that changed a file
    // here would change the ground under those that run after it.
    QTemporaryDir root;
    // Absolute and without a trailing separator; rows append text such as "/../Other/page.txt" to
    // it.
    QString helpFolder;
    QUrl defaultUrl;
    // To Other/page.htm from Help/Content/tricks.
    std::unique_ptr<HostileLinks> toPage;
    // Log, recorder and panel are declared in the order they are created. Members are destroyed in
    // reverse, so even without cleanup() the panel would go first.
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<DesktopRecorder> desktop;
    std::unique_ptr<HelpViewerPanel> panel;
};

// Lays out the tree. Help is the help folder, Help2 shares its name as a prefix, help differs from
// it only in letter case, and Other is plainly outside. Symbolic links then cross those borders.
// The file system has to tell Help from help, or the rows about letter case lose their meaning.
void NavigationTest::initTestCase()
{
    // Every path below hangs on this folder, so nothing else is worth trying without it.
    QVERIFY(root.isValid());
    helpFolder = path(QStringLiteral("Help"));
    defaultUrl = fileUrl(QStringLiteral("Help/Default.htm"));
    // The start page offers the two ways in that the tests need. A click on "probe" navigates the
    // main frame, and one on "frameProbe" navigates the frame named topic, through its target. The
    // large font gives the pointer something to hit, and the listener records which page the frame
    // last showed.
    QVERIFY(
        writeFile(path(QStringLiteral("Help/Default.htm")),
                  "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Default</title></head><body>"
                  "<p><a id='probe' href='#' style='font-size:24px'>A link the test points anywhere</a></p>"
                  "<p><a id='frameProbe' href='#' target='topic' style='font-size:24px'>A link into the frame</a></p>"
                  "<iframe id='topic' name='topic' src='Content/Start.htm' width='400' height='150'></iframe>"
                  "<script>window.lastFrame = '';"
                  "window.addEventListener('message', function (e) { window.lastFrame = e.data; });</script>"
                  "</body></html>"));
    // What the frame shows at first; init() waits for this address before a test begins.
    QVERIFY(writeFile(path(QStringLiteral("Help/Content/Start.htm")), reportingPage));
    QVERIFY(writeFile(path(QStringLiteral("Help/Content/Topic.htm")), reportingPage));
    // A topic that, once shown, tries to hand a URL out on its own.
    QVERIFY(writeFile(path(QStringLiteral("Help/Content/Next.htm")),
                      "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Next</title></head><body><script>"
                      "parent.postMessage(location.href, '*');"
                      "var f = document.createElement('iframe'); f.src = 'http://example.invalid/from-next';"
                      "document.body.appendChild(f);</script></body></html>"));
    // Its path begins with the text of the help folder's path, so a bare string prefix test would
    // take it for a help page.
    QVERIFY(writeFile(path(QStringLiteral("Help2/page.htm")), reportingPage));
    QVERIFY(writeFile(path(QStringLiteral("help/Content/Topic.htm")), reportingPage));
    QVERIFY(writeFile(path(QStringLiteral("Other/page.htm")), reportingPage));
    // The header line alone is enough for the file to be known as a PDF by its content.
    QVERIFY(writeFile(path(QStringLiteral("Other/Guide.pdf")), "%PDF-1.4\n"));
    QVERIFY(writeFile(path(QStringLiteral("Other/setup.exe")), "MZ"));
    QVERIFY(writeFile(path(QStringLiteral("Other/launch.desktop")), "[Desktop Entry]\nType=Application\nExec=true\n"));
    // A script without a suffix: its first line and the execute bit set below are what show it to
    // be a program.
    QVERIFY(writeFile(path(QStringLiteral("Other/tool")), "#!/bin/sh\ntrue\n"));
    QVERIFY(QFile::setPermissions(path(QStringLiteral("Other/tool")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    writePdf(path(QStringLiteral("Other/Manual.pdf")));
    writePng(path(QStringLiteral("Other/picture.png")));
    writeFile(path(QStringLiteral("Other/notes.txt")), "Wall thickness, in millimetres.\n");
    writeElf(path(QStringLiteral("Other/manual")));
    writeElf(path(QStringLiteral("Other/elf.pdf")));
    // The same content as launch.desktop but without the suffix, so only the content can give it
    // away.
    writeFile(path(QStringLiteral("Other/launcher")), "[Desktop Entry]\nType=Application\nExec=true\n");
    writeFile(path(QStringLiteral("Other/old.kdelnk")), "[KDE Desktop Entry]\nType=Application\nExec=true\n");
    writeFile(path(QStringLiteral("Other/script.py")), "import os\n");
    // 512 equal bytes carry no signature of any format, which leaves the suffix as the only hint
    // that this is audio.
    writeFile(path(QStringLiteral("Other/noise.mp3")), QByteArray(512, char(0x5a)));
    // 64 bytes that begin as a Windows program does, under a document's name, so that suffix and
    // content contradict each other.
    writeFile(path(QStringLiteral("Other/setup.pdf")), QByteArray("MZ") + QByteArray(62, '\0'));
    // No execute bit and an innocent suffix; only the first line tells that this is a script.
    writeFile(path(QStringLiteral("Other/shell.txt")), "#!/bin/sh\ntrue\n");
    // The link's own path lies inside the help folder while the file it leads to lies outside, so
    // the policy has to resolve it before deciding.
    QVERIFY(QFile::link(path(QStringLiteral("Other/page.htm")), path(QStringLiteral("Help/Content/away.htm"))));
    // Inert documents outside, for the rows about where the folder ends.
    for (const char *outside : {"Help2/page.txt", "help/Content/Topic.txt", "Other/page.txt"})
        QVERIFY(writeFile(path(QString::fromUtf8(outside)), "Outside the help.\n"));
    QVERIFY(QFile::link(path(QStringLiteral("Other/page.txt")), path(QStringLiteral("Help/Content/away.txt"))));
    // Documents with active content outside: pages, scripted pictures, markup, and a script named as a document.
    writeFile(path(QStringLiteral("Other/pic.svg")),
              "<svg xmlns='http://www.w3.org/2000/svg'><script>alert(1)</script></svg>");
    writeFile(path(QStringLiteral("Other/data.xml")), "<?xml version='1.0'?><?xml-stylesheet href='x.xsl'?><a/>");
    writeFile(path(QStringLiteral("Other/page.xhtml")), "<html xmlns='http://www.w3.org/1999/xhtml'></html>");
    writeFile(path(QStringLiteral("Other/page.txt.html")), "<p>x</p>");
    // Markup under a text suffix, the counterpart to page.txt.html above: one misleads by its last
    // suffix, the other by its first.
    writeFile(path(QStringLiteral("Other/html.txt")), "<!DOCTYPE html><html><script>alert(1)</script></html>");
    writeFile(path(QStringLiteral("Other/run.pdf")), "#!/bin/sh\ntrue\n", QFile::ExeOwner | QFile::ExeGroup);
    writePdf(path(QStringLiteral("Other/RunnableManual.pdf")));
    // The PDF is genuine and the owner has no execute right; the bit is set for others alone. It
    // shows that any execute bit counts, not just the owner's.
    QFile::setPermissions(path(QStringLiteral("Other/RunnableManual.pdf")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOther);
    // A linked folder: Help/Away/tool is spelled as a path inside the help but is really
    // Other/tool.
    QVERIFY(QFile::link(path(QStringLiteral("Other")), path(QStringLiteral("Help/Away"))));
    // A second name for the help folder itself, for a viewer that is given its folder through a
    // link.
    QVERIFY(QFile::link(path(QStringLiteral("Help")), path(QStringLiteral("HelpLink"))));
    // Makes a set of links under Help/Content/tricks that lead to the outside page in awkward
    // ways. Each way has a name for the row title and a path relative to that folder. Both
    // decide_data() and unresolvableFiles_neitherShownNorHandedOn_data() walk the list, so it must
    // exist before they run.
    toPage = std::make_unique<HostileLinks>(path(QStringLiteral("Help/Content/tricks")),
                                            path(QStringLiteral("Other/page.htm")), path(QStringLiteral("chain")));
    QVERIFY(toPage->isValid());
    // A named pipe with a page's name. Opening one for reading waits until somebody writes, so the
    // policy has to refuse it by its file type rather than by looking inside.
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("Help/Content/pipe.htm"))).constData(), 0600), 0);
}

void NavigationTest::init()
{
    // The tables ask the decisions alone; only the tests below them need a view.
    const QByteArray function = QTest::currentTestFunction();
    // Matches by the start of the name, so "urlForDesktop" covers
    // urlForDesktop_keepsOnlyMailFields. Returning early leaves all three pointers null, which
    // cleanup() copes with.
    for (const char *table : {"decide", "isDocumentFile", "hasWindowsDocumentSuffix", "urlForDesktop", "readerGesture"})
        if (function.startsWith(table))
            return;
    // The capture comes first so that it sees the log line of the first load, which one test looks
    // for. The recorder has to stand before the panel so that no URL the panel gives out can reach
    // a real handler.
    log = std::make_unique<LogCapture>();
    desktop = std::make_unique<DesktopRecorder>(handedOverSchemes);
    panel = std::make_unique<HelpViewerPanel>(nullptr, defaultUrl);
    panel->resize(800, 600);
    // Attached before the event loop gets to run again, so the end of the first load is not
    // missed.
    QSignalSpy loads(panel->getWebView(), &QWebEngineView::loadFinished);
    panel->show();
    // The pointer tool clicks at screen positions, which works only once the window is really
    // shown.
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    QVERIFY(loads.wait(loadTimeout));
    QCOMPARE(loads.first().first().toBool(), true);
    // The frame's message travels separately from the load signal and may arrive after it, hence
    // the polling. Later checks rely on this value to show that the frame has not moved.
    QTRY_COMPARE_WITH_TIMEOUT(lastFrame(), fileUrl(QStringLiteral("Help/Content/Start.htm")), loadTimeout);
}

// The panel goes first because while it lives it can still log and hand out URLs, and the other
// two must be there to take them. After a table test the pointers are null and the resets do
// nothing.
void NavigationTest::cleanup()
{
    panel.reset();
    desktop.reset();
    log.reset();
}

// The first five columns are the arguments of NavigationPolicy::decide in order. The program rules
// are an argument rather than a property of the platform, so the Windows rows run here as well.
void NavigationTest::decide_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QWebEnginePage::NavigationType>("type");
    QTest::addColumn<bool>("isMainFrame");
    QTest::addColumn<ProgramRules>("rules");
    QTest::addColumn<Decision>("decision");

    const auto typed = QWebEnginePage::NavigationTypeTyped;
    const auto link = QWebEnginePage::NavigationTypeLinkClicked;
    const auto redirect = QWebEnginePage::NavigationTypeRedirect;
    const ProgramRules unixRules = ProgramRules::Unix;
    const ProgramRules windowsRules = ProgramRules::Windows;
    const QString help = helpFolder;
    // Builds the URL from a path below the root; the other helper parses text as a URL, for
    // addresses that are not files of this tree.
    const auto file = [this](const char *relative) { return fileUrl(QString::fromUtf8(relative)); };
    const auto url = [](const char *text) { return QUrl(QString::fromUtf8(text)); };

    // Accept means the page may load in the view. Inside the folder it is given to typed loads,
    // redirects and links in a frame alike.
    QTest::newRow("typed load inside") << help << file("Help/Default.htm") << typed << true << unixRules
                                       << Decision::Accept;
    QTest::newRow("subframe link inside")
        << help << file("Help/Content/Topic.htm") << link << false << unixRules << Decision::Accept;
    QTest::newRow("redirect inside") << help << file("Help/Content/Topic.htm") << redirect << true << unixRules
                                     << Decision::Accept;
    QTest::newRow("the folder itself") << help << file("Help") << typed << true << unixRules << Decision::Accept;
    // Help/Content/x.htm does not exist, yet it is accepted: inside the folder the location
    // decides, not the presence of the file. Outside, a missing file is blocked, as the row for
    // Other/none.pdf shows.
    QTest::newRow("doubled separators inside") << help << QUrl::fromLocalFile(help + QStringLiteral("//Content//x.htm"))
                                               << typed << true << unixRules << Decision::Accept;
    // A link click in the main frame is ignored for files both inside and outside the folder, so
    // the start page cannot be replaced that way. Web and mail links are decided differently, as
    // later rows show.
    QTest::newRow("main-frame link inside")
        << help << file("Help/Content/Topic.htm") << link << true << unixRules << Decision::Ignore;
    QTest::newRow("main-frame link outside")
        << help << file("Other/Guide.pdf") << link << true << unixRules << Decision::Ignore;
    QTest::newRow("document outside") << help << file("Other/Guide.pdf") << typed << true << unixRules
                                      << Decision::OpenOnDesktop;
    // Dot segments have to be resolved before comparing: Help/../Other/page.txt begins with the
    // folder's path but is Other/page.txt.
    QTest::newRow("dot-dot escape") << help << QUrl::fromLocalFile(help + QStringLiteral("/../Other/page.txt")) << typed
                                    << true << unixRules << Decision::OpenOnDesktop;
    // Content/../.. climbs from Help/Content to the root, and Help2 is then a sibling that still
    // shares the prefix.
    QTest::newRow("dot-dot escape back into a sibling")
        << help << QUrl::fromLocalFile(help + QStringLiteral("/Content/../../Help2/page.txt")) << link << false
        << unixRules << Decision::OpenOnDesktop;
    // Help2 begins with Help as text. The comparison has to end at a separator to tell them apart.
    QTest::newRow("sibling with the folder as prefix")
        << help << file("Help2/page.txt") << link << false << unixRules << Decision::OpenOnDesktop;
    QTest::newRow("letter case differs") << help << file("help/Content/Topic.txt") << link << false << unixRules
                                         << Decision::OpenOnDesktop;
    // The host name localhost means this machine, so the URL is treated like one without a host.
    QTest::newRow("localhost inside") << help << QUrl(QStringLiteral("file://localhost") + help + QStringLiteral("/Content/x.htm")) << typed << true
                                      << unixRules << Decision::Accept;
    QTest::newRow("LOCALHOST main-frame link inside")
        << help << QUrl(QStringLiteral("file://LOCALHOST") + help + QStringLiteral("/Content/x.htm")) << link << true << unixRules << Decision::Ignore;
    // Host and path run together as //srv/Help/Content/x.htm. With the doubled separator collapsed
    // that would look like a file in /srv/Help, so the host has to be judged before the path.
    QTest::newRow("file on another machine") << QStringLiteral("/srv/Help") << url("file://srv/Help/Content/x.htm")
                                             << typed << true << unixRules << Decision::Block;
    // Web addresses go to the desktop from either frame and also from a main-frame link, which for
    // files would be ignored.
    QTest::newRow("http typed") << help << url("http://example.invalid/a") << typed << true << unixRules
                                << Decision::OpenOnDesktop;
    QTest::newRow("https in a frame") << help << url("https://example.invalid/") << link << false << unixRules
                                      << Decision::OpenOnDesktop;
    QTest::newRow("http main-frame link")
        << help << url("http://example.invalid/") << link << true << unixRules << Decision::OpenOnDesktop;
    QTest::newRow("mailto") << help << url("mailto:support@example.invalid") << link << true << unixRules
                            << Decision::OpenOnDesktop;
    // The policy blocks ftp and the custom scheme. Rows of urlsOutsideFolder_handedToDesktop()
    // show the same two addresses going out when the host passes them to showUrl, so that
    // permission is not granted here.
    QTest::newRow("ftp") << help << url("ftp://example.invalid/x") << typed << true << unixRules << Decision::Block;
    QTest::newRow("custom protocol") << help << url("veltrane:run?x=1") << link << false << unixRules
                                     << Decision::Block;
    QTest::newRow("javascript") << help << url("javascript:alert(1)") << typed << true << unixRules << Decision::Block;
    QTest::newRow("data") << help << url("data:text/html,x") << typed << true << unixRules << Decision::Block;
    QTest::newRow("about") << help << url("about:blank") << typed << true << unixRules << Decision::Block;
    QTest::newRow("empty") << help << QUrl() << typed << true << unixRules << Decision::Block;
    // With an empty folder nothing counts as inside. Documents then go to the desktop, even from a
    // main-frame link, and pages are blocked although Help/Default.htm exists.
    QTest::newRow("no folder: a document goes to the desktop")
        << QString() << file("Other/Manual.pdf") << typed << true << unixRules << Decision::OpenOnDesktop;
    QTest::newRow("no folder: a main-frame link too")
        << QString() << file("Other/notes.txt") << link << true << unixRules << Decision::OpenOnDesktop;
    QTest::newRow("no folder: a page is refused")
        << QString() << file("Help/Default.htm") << typed << true << unixRules << Decision::Block;
    // A program outside the folder is neither shown nor handed on, whether it is known by its mode
    // bits, its content or its suffix.
    QTest::newRow("program with execute bit")
        << help << file("Other/tool") << typed << true << unixRules << Decision::Block;
    QTest::newRow("desktop entry") << help << file("Other/launch.desktop") << link << false << unixRules
                                   << Decision::Block;
    QTest::newRow("windows program under wine")
        << help << file("Other/setup.exe") << typed << true << unixRules << Decision::Block;
    QTest::newRow("windows: document") << help << file("Other/Guide.pdf") << typed << true << windowsRules
                                       << Decision::OpenOnDesktop;
    QTest::newRow("windows: program") << help << file("Other/setup.exe") << typed << true << windowsRules
                                      << Decision::Block;
    // There is no such file in the tree. The row passes on location alone, since what lies inside
    // is only displayed.
    QTest::newRow("windows: program inside the folder is shown, not run")
        << help << file("Help/Content/setup.exe") << typed << true << windowsRules << Decision::Accept;
    // Help/Content/away.txt resolves to Other/page.txt: outside, but an inert document, so the
    // desktop may have it. Its twin away.htm leads to a page and is blocked further down.
    QTest::newRow("link inside to a document outside")
        << help << file("Help/Content/away.txt") << link << false << unixRules << Decision::OpenOnDesktop;
    QTest::newRow("linked folder inside: a document outside")
        << help << file("Help/Away/Manual.pdf") << typed << true << unixRules << Decision::OpenOnDesktop;
    QTest::newRow("linked folder inside: a program outside")
        << help << file("Help/Away/tool") << link << false << unixRules << Decision::Block;
    // Folder and file are both resolved before they are compared, so HelpLink as the folder
    // matches pages named through HelpLink and, in the next row, through Help.
    QTest::newRow("help folder reached through a link")
        << path(QStringLiteral("HelpLink")) << file("HelpLink/Content/Topic.htm") << link << false << unixRules
        << Decision::Accept;
    QTest::newRow("help folder through a link, page by its real path")
        << path(QStringLiteral("HelpLink")) << file("Help/Content/Topic.htm") << link << false << unixRules
        << Decision::Accept;
    QTest::newRow("missing file outside")
        << help << file("Other/none.pdf") << typed << true << unixRules << Decision::Block;
    // A page outside may carry scripts, so unlike a plain document it is not given to the desktop
    // either.
    QTest::newRow("page outside") << help << file("Other/page.htm") << typed << true << unixRules << Decision::Block;
    QTest::newRow("link inside to a page outside")
        << help << file("Help/Content/away.htm") << link << false << unixRules << Decision::Block;
    QTest::newRow("scripted picture outside")
        << help << file("Other/pic.svg") << link << false << unixRules << Decision::Block;
    QTest::newRow("windows: page outside")
        << help << file("Other/page.htm") << typed << true << windowsRules << Decision::Block;
    QTest::newRow("script named as a pdf, execute bit")
        << help << file("Other/run.pdf") << typed << true << unixRules << Decision::Block;
    // Two rows for each way, one as a typed load in the main frame and one as a link in a frame,
    // since those two take different branches for ordinary files. The way's path is appended to
    // the folder's URL as text and parsed as part of it.
    for (const HostileLinks::Way &way : toPage->ways()) {
        const QUrl tricked(fileUrl(QStringLiteral("Help/Content/tricks/")).toString() + way.path);
        QTest::addRow("main frame, %s", way.name.constData())
            << help << tricked << typed << true << unixRules << Decision::Block;
        QTest::addRow("frame, %s", way.name.constData())
            << help << tricked << link << false << unixRules << Decision::Block;
    }
    // Location is not enough here: the pipe lies inside the folder but is not a regular file.
    QTest::newRow("pipe inside") << help << file("Help/Content/pipe.htm") << typed << true << unixRules
                                 << Decision::Block;

    // A file URL's host: a UNC path on Windows, nothing that can be opened elsewhere.
    const QString share = QStringLiteral("//server/share/Help");
    QTest::newRow("windows: share inside")
        << share << url("file://server/share/Help/Default.htm") << typed << true << windowsRules << Decision::Accept;
    QTest::newRow("windows: share, host in capitals")
        << share << url("file://SERVER/share/Help/Content/a.css") << link << false << windowsRules << Decision::Accept;
    QTest::newRow("windows: share, other host")
        << share << url("file://other/share/Help/Default.htm") << typed << true << windowsRules << Decision::Block;
    QTest::newRow("windows: share, other share")
        << share << url("file://server/other/Help/Default.htm") << typed << true << windowsRules << Decision::Block;
    // Resolves to //server/share/Secret/a.htm, which is outside the share's Help folder.
    QTest::newRow("windows: share, dot-dot out")
        << share << url("file://server/share/Help/../Secret/a.htm") << link << false << windowsRules << Decision::Block;
    QTest::newRow("windows: share, sibling with the folder as prefix")
        << share << url("file://server/share/Help2/a.htm") << link << false << windowsRules << Decision::Block;
    // Without a host this is the local path /share/Help/Default.htm, not a file on the server.
    QTest::newRow("windows: share, local path")
        << share << url("file:///share/Help/Default.htm") << typed << true << windowsRules << Decision::Block;
    // The reverse of the share rows: a local folder must not match //srv/Help/x.htm just because
    // the letters after the separators agree.
    QTest::newRow("windows: local folder, host") << QStringLiteral("/srv/Help") << url("file://srv/Help/x.htm") << typed
                                                 << true << windowsRules << Decision::Block;
    QTest::newRow("windows: local folder, localhost")
        << help << QUrl(QStringLiteral("file://localhost") + help + QStringLiteral("/Content/x.htm")) << typed << true
        << windowsRules << Decision::Accept;
    // The first share row again with the rules changed and nothing else; elsewhere than on Windows
    // a host other than this machine cannot be opened.
    QTest::newRow("unix: share") << share << url("file://server/share/Help/Default.htm") << typed << true << unixRules
                                 << Decision::Block;
}

void NavigationTest::decide()
{
    QFETCH(QString, folder);
    QFETCH(QUrl, url);
    QFETCH(QWebEnginePage::NavigationType, type);
    QFETCH(bool, isMainFrame);
    QFETCH(ProgramRules, rules);
    QFETCH(Decision, decision);

    // Needs no page or window: the decision follows from these five arguments and the state of the
    // file system.
    QCOMPARE(NavigationPolicy::decide(folder, url, type, isMainFrame, rules), decision);
}

// Unix rows weigh file type, mode bits, content and suffix together, and many of the files are
// built so that two of these disagree. Windows rows go by the name once the file is known to
// exist.
void NavigationTest::isDocumentFile_data()
{
    QTest::addColumn<QString>("localPath");
    QTest::addColumn<ProgramRules>("rules");
    QTest::addColumn<bool>("isDocument");

    const auto row = [this](const char *name, const char *relative, ProgramRules rules, bool isDocument) {
        QTest::newRow(name) << path(QString::fromUtf8(relative)) << rules << isDocument;
    };
    const ProgramRules unixRules = ProgramRules::Unix;
    const ProgramRules windowsRules = ProgramRules::Windows;
    row("pdf", "Other/Manual.pdf", unixRules, true);
    row("png", "Other/picture.png", unixRules, true);
    row("text", "Other/notes.txt", unixRules, true);
    row("html", "Other/page.htm", unixRules, false);
    row("xhtml", "Other/page.xhtml", unixRules, false);
    row("svg with a script", "Other/pic.svg", unixRules, false);
    row("xml with a style sheet", "Other/data.xml", unixRules, false);
    // The content overrules the suffix: markup stays active whatever its name says.
    row("html named as text", "Other/html.txt", unixRules, false);
    row("script named as a pdf, execute bit", "Other/run.pdf", unixRules, false);
    // A genuine PDF is turned down for its execute bit alone; Manual.pdf, made by the same helper
    // without that bit, passes.
    row("pdf with an execute bit", "Other/RunnableManual.pdf", unixRules, false);
    // With no signature to go by, the suffix settles it in the file's favour.
    row("audio without magic", "Other/noise.mp3", unixRules, true);
    row("pe program named as a pdf", "Other/setup.pdf", unixRules, false);
    row("elf without execute bit", "Other/manual", unixRules, false);
    row("elf named as a pdf", "Other/elf.pdf", unixRules, false);
    row("desktop entry without suffix", "Other/launcher", unixRules, false);
    row("desktop entry", "Other/launch.desktop", unixRules, false);
    row("kdelnk", "Other/old.kdelnk", unixRules, false);
    row("python", "Other/script.py", unixRules, false);
    row("shell script named as text", "Other/shell.txt", unixRules, false);
    row("shell script with execute bit", "Other/tool", unixRules, false);
    row("windows program", "Other/setup.exe", unixRules, false);
    row("missing", "Other/none.pdf", unixRules, false);
    row("folder", "Other", unixRules, false);
    // Links are followed, and the verdict is that of the file at the end: the same linked folder
    // gives a document here and a program in the next row.
    row("link to a document", "Help/Away/Manual.pdf", unixRules, true);
    row("link to a program", "Help/Away/manual", unixRules, false);
    // An absolute path, so it does not go through the helper. A device is no regular file, and
    // reading this one would not come to an end.
    QTest::newRow("device") << QStringLiteral("/dev/zero") << unixRules << false;
    // Windows goes by the suffix alone: that is what its shell opens a file by.
    row("windows: pdf", "Other/Manual.pdf", windowsRules, true);
    row("windows: html", "Other/page.htm", windowsRules, false);
    // Only the last suffix counts, so .html wins over the .txt before it.
    row("windows: html after a document suffix", "Other/page.txt.html", windowsRules, false);
    row("windows: svg", "Other/pic.svg", windowsRules, false);
    // The Unix row for the same file expects false. The difference shows that the Windows rules do
    // not look at the content.
    row("windows: elf named as a pdf", "Other/elf.pdf", windowsRules, true);
    row("windows: no suffix", "Other/launcher", windowsRules, false);
    row("windows: program", "Other/setup.exe", windowsRules, false);
    row("windows: python", "Other/script.py", windowsRules, false);
    // The suffix is acceptable, but a file that does not exist is still no document; neither is a
    // folder.
    row("windows: missing", "Other/none.pdf", windowsRules, false);
    row("windows: folder", "Other", windowsRules, false);
}

void NavigationTest::isDocumentFile()
{
    QFETCH(QString, localPath);
    QFETCH(ProgramRules, rules);
    QFETCH(bool, isDocument);

    QCOMPARE(NavigationPolicy::isDocumentFile(localPath, rules), isDocument);
}

// Works on the text of the name alone, so none of these paths has to exist. The list is one of
// permitted suffixes: a name without a suffix fails as surely as one with a program's.
void NavigationTest::hasWindowsDocumentSuffix_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("isDocument");

    // The row's title is the suffix itself, and each is placed behind the same path so that
    // nothing else varies.
    for (const char *suffix : {"pdf", "txt", "png", "jpg", "mp3", "mp4", "docx", "xlsx", "odt"})
        QTest::addRow("%s", suffix) << QStringLiteral("C:/Docs/x.") + QLatin1String(suffix) << true;
    // Besides plain programs these are scripts, shortcuts, installers and settings files, which
    // Windows acts on when they are opened.
    for (const char *suffix :
         {"exe", "bat", "cmd", "com", "ps1", "vbs", "js",  "wsf", "msi",       "scr",
          "pif", "lnk", "url", "hta", "chm", "cpl", "jar", "reg", "appref-ms", "settingcontent-ms"})
        QTest::addRow("%s", suffix) << QStringLiteral("C:/Docs/x.") + QLatin1String(suffix) << false;
    // Pages and markup carry scripts of their own.
    for (const char *suffix : {"htm", "html", "svg", "xml", "xhtml", "mht"})
        QTest::addRow("%s", suffix) << QStringLiteral("C:/Docs/x.") + QLatin1String(suffix) << false;
    QTest::newRow("upper case") << QStringLiteral("C:/Docs/GUIDE.PDF") << true;
    QTest::newRow("no suffix") << QStringLiteral("C:/Docs/README") << false;
    // The dot in the folder's name must not be read as the start of the suffix; only the part
    // after the last separator counts.
    QTest::newRow("folder name with dot") << QStringLiteral("C:/Tools.exe/Guide.pdf") << true;
    QTest::newRow("document suffix before a program's") << QStringLiteral("C:/Docs/Guide.pdf.exe") << false;
    // Windows drops trailing dots and spaces from a file name, so this would open setup.exe.
    QTest::newRow("trailing dot and space") << QStringLiteral("C:/Docs/setup.exe. ") << false;
    QTest::newRow("backslashes") << QStringLiteral("C:\\Docs\\setup.exe") << false;
    // A colon after the file name selects a data stream on NTFS. Such a name is refused even if
    // the file in front of it is a plain text file.
    QTest::newRow("data stream") << QStringLiteral("C:/Docs/readme.txt:payload") << false;
    // The text ends in .txt, but the file addressed is setup.exe; a look at the last suffix alone
    // would let it pass.
    QTest::newRow("data stream named as a document") << QStringLiteral("C:/Docs/setup.exe:x.txt") << false;
}

void NavigationTest::hasWindowsDocumentSuffix()
{
    QFETCH(QString, fileName);
    QFETCH(bool, isDocument);

    QCOMPARE(NavigationPolicy::hasWindowsDocumentSuffix(fileName), isDocument);
}

// For mail links only to, cc, bcc, subject and body survive. Web links pass unchanged, and file
// URLs come back with their links resolved.
void NavigationTest::urlForDesktop_keepsOnlyMailFields_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QUrl>("handedOver");

    // Strict parsing rejects malformed text instead of repairing it, so the rows test the encoding
    // exactly as it is written here.
    const auto url = [](const char *text) { return QUrl(QString::fromUtf8(text), QUrl::StrictMode); };
    QTest::newRow("address only") << url("mailto:a@example.invalid") << url("mailto:a@example.invalid");
    // Percent-encoded blanks and the line break in the body stay encoded as they came; a line
    // break is legitimate in a body, unlike in the header fields further down.
    QTest::newRow("the five fields kept as written")
        << url("mailto:a@example.invalid?to=b@example.invalid&cc=c@example.invalid&bcc=d@example.invalid"
               "&subject=Wall%20tools&body=Line%201%0ALine%202")
        << url("mailto:a@example.invalid?to=b@example.invalid&cc=c@example.invalid&bcc=d@example.invalid"
               "&subject=Wall%20tools&body=Line%201%0ALine%202");
    // The fields naming files go and the subject between them stays, joined to the address by a
    // single question mark.
    QTest::newRow("attachments dropped") << url(
        "mailto:a@example.invalid?attach=/etc/passwd&subject=Hi&attachment=file:///home/u/.ssh/id_rsa")
                                         << url("mailto:a@example.invalid?subject=Hi");
    // Field names are compared without regard to case and written in lower case; the values keep
    // theirs.
    QTest::newRow("names in any case") << url("mailto:?SUBJECT=Hi&Body=x&X-Attach=y")
                                       << url("mailto:?subject=Hi&body=x");
    // %61ttach decodes to attach and %73ubject to subject. Names have to be decoded before they
    // are compared, or the first would slip through and the second be lost.
    QTest::newRow("encoded name") << url("mailto:a@example.invalid?%61ttach=/etc/passwd&%73ubject=Hi")
                                  << url("mailto:a@example.invalid?subject=Hi");
    // A mail program decodes the link before it reads the fields.
    QTest::newRow("encoded ampersand ends the field")
        << url("mailto:a@example.invalid?body=a%26attach%3D/etc/passwd") << url("mailto:a@example.invalid?body=a");
    // Once decoded, the %3F is a question mark, so the address ends there and what follows is an
    // unknown field, which is dropped.
    QTest::newRow("encoded question mark in the address")
        << url("mailto:a@example.invalid%3Fattach=/etc/passwd") << url("mailto:a@example.invalid");
    // Decoded, the address part holds subject=Hi and attach=/etc/passwd, and the real query adds
    // cc. Without attach, subject and cc remain in that order.
    QTest::newRow("encoded question mark, then fields")
        << url("mailto:a@example.invalid%3Fsubject=Hi%26attach=/etc/passwd?cc=b@example.invalid")
        << url("mailto:a@example.invalid?subject=Hi&cc=b@example.invalid");
    QTest::newRow("semicolon separates fields")
        << url("mailto:a@example.invalid?subject=Hi;attach=/etc/passwd") << url("mailto:a@example.invalid?subject=Hi");
    // Carriage return and line feed are removed, which leaves one long subject. Left in, they
    // would end the header line, and Bcc would become a header of its own.
    QTest::newRow("line break in a header field")
        << url("mailto:a@example.invalid?subject=Hi%0D%0ABcc:%20c@example.invalid")
        << url("mailto:a@example.invalid?subject=HiBcc:%20c@example.invalid");
    QTest::newRow("line break in the address") << url("mailto:a@example.invalid%0D%0ABcc:c@example.invalid")
                                               << url("mailto:a@example.invalidBcc:c@example.invalid");
    // When the last field is dropped the question mark goes too.
    QTest::newRow("nothing left") << url("mailto:a@example.invalid?attach=x") << url("mailto:a@example.invalid");
    QTest::newRow("fragment dropped") << url("mailto:a@example.invalid?subject=Hi#attach=x")
                                      << url("mailto:a@example.invalid?subject=Hi");
    // The name attach means nothing in a web address, so query and fragment remain.
    QTest::newRow("web link as it is") << url("https://example.invalid/a?attach=x#y")
                                       << url("https://example.invalid/a?attach=x#y");
    // Help/Away is a link to Other. Handing over the resolved path means the desktop opens the
    // very file that was judged.
    QTest::newRow("file by its resolved path")
        << fileUrl(QStringLiteral("Help/Away/Manual.pdf")) << fileUrl(QStringLiteral("Other/Manual.pdf"));
}

void NavigationTest::urlForDesktop_keepsOnlyMailFields()
{
    QFETCH(QUrl, url);
    QFETCH(QUrl, handedOver);

    QCOMPARE(NavigationPolicy::urlForDesktop(url), handedOver);
}

// Each row lists when input events happen, when a hand-off is asked for, and the answer expected
// for each request. Times are in milliseconds on one made-up clock.
void NavigationTest::readerGesture_oneHandOffWhileFresh_data()
{
    QTest::addColumn<QList<qint64>>("gestures"); // times of input events, each a new event
    QTest::addColumn<QList<qint64>>("takes");
    QTest::addColumn<QList<bool>>("granted");

    // Taken from the class, so the boundary rows stay on the boundary if the lifetime is changed.
    const qint64 life = ReaderGesture::lifetimeMs;
    QTest::newRow("no gesture") << QList<qint64>{} << QList<qint64>{0} << QList<bool>{false};
    QTest::newRow("at once") << QList<qint64>{100} << QList<qint64>{100} << QList<bool>{true};
    // The last permitted moment is included: a gesture at 100 still counts at 100 + life and, in
    // the next row, no longer at 101 + life.
    QTest::newRow("at the end of its life") << QList<qint64>{100} << QList<qint64>{100 + life} << QList<bool>{true};
    QTest::newRow("too late") << QList<qint64>{100} << QList<qint64>{101 + life} << QList<bool>{false};
    QTest::newRow("one hand-off per gesture")
        << QList<qint64>{100} << QList<qint64>{110, 120, 130} << QList<bool>{true, false, false};
    // Gestures do not add up. Both are noted before the first request at 210, which is granted,
    // and the request at 220 is refused.
    QTest::newRow("a new gesture, a new hand-off")
        << QList<qint64>{100, 200} << QList<qint64>{210, 220} << QList<bool>{true, false};
    QTest::newRow("a spent stale gesture stays spent")
        << QList<qint64>{100} << QList<qint64>{200 + life, 210 + life} << QList<bool>{false, false};
}

void NavigationTest::readerGesture_oneHandOffWhileFresh()
{
    QFETCH(QList<qint64>, gestures);
    QFETCH(QList<qint64>, takes);
    QFETCH(QList<bool>, granted);

    ReaderGesture gesture;
    QList<bool> answers;
    qsizetype next = 0;
    quint64 eventTimestamp = 0;
    // Replays both lists on one clock: before each request, all gestures up to that moment are
    // noted. Both lists must therefore be in ascending order.
    for (const qint64 now : takes) {
        // Each gesture gets a new event timestamp, because a repeated one would be taken for the
        // same event and ignored.
        while (next < gestures.size() && gestures.at(next) <= now)
            gesture.note(++eventTimestamp, gestures.at(next++));
        answers.append(gesture.take(now));
    }
    QCOMPARE(answers, granted);

    // The same event seen again on its way up the widgets is no new gesture.
    ReaderGesture seenTwice;
    // Timestamp 7 is noted at time 0, used at 1 and noted again at 2. The second note must not
    // renew the gesture, so the request at 3 is refused.
    seenTwice.note(7, 0);
    QVERIFY(seenTwice.take(1));
    seenTwice.note(7, 2);
    QVERIFY(!seenTwice.take(3));
}

void NavigationTest::readerGesture_keyCountsOncePerPress_data()
{
    // Each event "kind:key:timestamp": p a press, a a press marked as repeated, r a release, u a release marked as
    // repeated; "f" the keyboard went to another application.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("gestures");

    const auto row = [](const char *name, const char *events, int gestures) {
        QTest::newRow(name) << QString::fromLatin1(events).split(QLatin1Char(' ')) << gestures;
    };
    // The release asks for nothing itself; only the press counts.
    row("press and release", "p:1:10 r:1:80", 1);
    row("held, repeats marked", "p:1:10 u:1:500 a:1:500 u:1:530 a:1:530 r:1:900", 1);
    // Here nothing marks the repeats. A press with the same timestamp as the release before it,
    // such as 500 and 500, is recognised as the key still being held.
    row("held, repeats as release and press at one time", "p:1:10 r:1:500 p:1:500 r:1:530 p:1:530 r:1:900", 1);
    // A press without a release in between is a repeat too, however much later it comes.
    row("held, repeats as presses alone", "p:1:10 p:1:500 p:1:530 p:1:560", 1);
    // The release at 80 and the press at 200 lie apart, so this really is a second press.
    row("two presses", "p:1:10 r:1:80 p:1:200 r:1:260", 2);
    // Which keys are down is kept per key: the second key counts although the first has not been
    // released.
    row("two keys", "p:1:10 p:2:20 r:1:30 r:2:40", 2);
    // An event marked as a repeat is no gesture even if the press it repeats was not seen.
    row("a repeat marked first counts nothing", "a:1:10", 0);
    // When the keyboard goes to another application, the release may never arrive here. Forgetting
    // the held keys lets the press at 5000 count, which would otherwise pass for a repeat.
    row("held while the keyboard went elsewhere", "p:1:10 f p:1:5000", 2);
}

void NavigationTest::readerGesture_keyCountsOncePerPress()
{
    QFETCH(QStringList, events);
    QFETCH(int, gestures);

    ReaderGesture gesture;
    int counted = 0;
    for (const QString &event : events) {
        const QStringList parts = event.split(QLatin1Char(':'));
        if (parts.first() == QLatin1String("f")) {
            gesture.forgetKeys();
            continue;
        }
        const QChar kind = parts.at(0).at(0);
        const int key = parts.at(1).toInt();
        const quint64 timestamp = parts.at(2).toULongLong();
        // The event's own time serves as the clock, so a gesture is fresh when it is asked for and
        // the lifetime plays no part in these rows.
        const auto now = qint64(timestamp);
        if (kind == QLatin1Char('p') || kind == QLatin1Char('a'))
            gesture.noteKeyPress(key, kind == QLatin1Char('a'), timestamp, now);
        else
            gesture.noteKeyRelease(key, kind == QLatin1Char('u'), timestamp);
        // Asking after each event, releases included, spends a gesture at once, so the counter
        // ends up as the number of gestures noted. In the row with release and press at one time,
        // only the press at 10 yields one.
        if (gesture.take(now))
            ++counted;
    }
    QCOMPARE(counted, gestures);

    // A navigation in the view spends the gesture that led to it.
    ReaderGesture spent;
    // The gesture is fresh at time 1 and has not been taken; only spend() stands between it and a
    // grant.
    spent.note(1, 0);
    spent.spend();
    QVERIFY(!spent.take(1));
}

// The ordinary case that the refusals below are measured against: the start page loads, its frame
// may move within the folder, and the desktop gets nothing.
void NavigationTest::initialLoadAndSubframeInsideFolder_accepted()
{
    // The folder is known only to the viewer's own page class, so the cast also proves that the
    // view uses that class.
    auto *viewPage = qobject_cast<HelpViewerWebEnginePage *>(page());
    QVERIFY(viewPage);
    QCOMPARE(viewPage->helpFolder(), helpFolder);
    QCOMPARE(page()->url(), defaultUrl);
    QVERIFY2(log->lines().contains(loadLine(defaultUrl, " successfully.")),
             qPrintable(log->lines().join(QLatin1Char('\n'))));

    // A script moves the frame without any click. Inside the folder no gesture of the reader is
    // needed.
    runJavaScript(page(), QStringLiteral("document.getElementById('topic').src = 'Content/Topic.htm'"));
    QTRY_COMPARE_WITH_TIMEOUT(lastFrame(), fileUrl(QStringLiteral("Help/Content/Topic.htm")), loadTimeout);
    QCOMPARE(page()->url(), defaultUrl);
    QVERIFY(desktop->openedUrls.isEmpty());
}

// Points one of the page's links at the address and clicks it with the real pointer, as a reader would.
bool NavigationTest::clickLink(const QString &href, const char *linkId)
{
    // The script sets the address and returns the link's centre relative to the visible page. Both
    // values are filled in by a single arg() call, so percent signs in an encoded address are not
    // mistaken for placeholders. The address stands in a quoted script string and must not contain
    // a single quote.
    const QVariantList centre
        = runJavaScript(page(),
                        QStringLiteral("(function () { var link = document.getElementById('%2');"
                                       "link.setAttribute('href', '%1'); var r = link.getBoundingClientRect();"
                                       "return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                            .arg(href, QLatin1String(linkId)))
              .toList();
    // An unknown link id makes the script fail, and the result is then an empty list.
    if (centre.size() != 2)
        return false;
    // The page's coordinates are used as those of the view, which holds while the page is shown at
    // its normal zoom.
    const QPoint target
        = panel->getWebView()->mapToGlobal(QPoint(qRound(centre.at(0).toDouble()), qRound(centre.at(1).toDouble())));
    // Waiting for the pointer to arrive would wait for ever when it is there already.
    if (QCursor::pos() != target
        && !xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(target.x()),
                     QString::number(target.y())}))
        return false;
    return xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

void NavigationTest::mainFrameLinkClick_refusedAndNothingOpened_data()
{
    QTest::addColumn<QString>("href");
    QTest::newRow("topic inside the folder") << QStringLiteral("Content/Topic.htm");
    QTest::newRow("document outside the folder") << QStringLiteral("../Other/Guide.pdf");
}

void NavigationTest::mainFrameLinkClick_refusedAndNothingOpened()
{
    QFETCH(QString, href);

    // Set up before the click, so that a quick answer of the engine is not missed.
    QSignalSpy loads(panel->getWebView(), &QWebEngineView::loadFinished);
    QVERIFY(clickLink(href));
    // A refused main-frame navigation still reports a load, an unsuccessful one, of the page that stays fine.
    QVERIFY(loads.wait(loadTimeout));
    QCOMPARE(loads.first().first().toBool(), false);
    QCOMPARE(page()->url(), defaultUrl);
    QVERIFY(desktop->openedUrls.isEmpty());
    // The frame must not have followed the click either.
    QCOMPARE(lastFrame(), fileUrl(QStringLiteral("Help/Content/Start.htm")));
    // One click gives one refusal in the log; the missing "unsuccessfully" line below shows that
    // the viewer does not report it as a failed load as well.
    QCOMPARE(log->linesStartingWith(QStringLiteral("Debug: Refused")).size(), 1);
    QCOMPARE(log->linesStartingWith(loadLine(defaultUrl, " unsuccessfully")), QStringList());
}

// For each route the table gives the URL as asked for and the one the desktop should receive; they
// differ where dots or links are resolved on the way.
void NavigationTest::urlsOutsideFolder_handedToDesktop_data()
{
    QTest::addColumn<QString>("via"); // "host": the panel's showUrl; "frame": a click on a link into the frame;
                                      // "click": a click on a link of the main frame
    QTest::addColumn<QUrl>("url");
    // Compared exactly with the one URL the recorder holds at the end.
    QTest::addColumn<QUrl>("handedOver");

    const QUrl http(QStringLiteral("http://example.invalid/page.html"));
    const QUrl mail(QStringLiteral("mailto:support@example.invalid?subject=Help"));
    const QString host = QStringLiteral("host");
    const QString frame = QStringLiteral("frame");
    const QString click = QStringLiteral("click");
    QTest::newRow("http from the host") << host << http << http;
    QTest::newRow("http in a frame") << frame << http << http;
    QTest::newRow("http link clicked") << click << http << http;
    QTest::newRow("https from the host") << host << QUrl(QStringLiteral("https://example.invalid/"))
                                         << QUrl(QStringLiteral("https://example.invalid/"));
    QTest::newRow("mailto link clicked") << click << mail << mail;
    QTest::newRow("mailto from the host") << host << mail << mail;
    // The host is trusted with schemes of its own, deep links back into it; a page's link to one stays refused.
    QTest::newRow("a scheme of the host's own from the host")
        << host << QUrl(QStringLiteral("veltrane:run?x=1")) << QUrl(QStringLiteral("veltrane:run?x=1"));
    QTest::newRow("ftp from the host") << host << QUrl(QStringLiteral("ftp://example.invalid/x"))
                                       << QUrl(QStringLiteral("ftp://example.invalid/x"));
    QTest::newRow("document outside") << host << fileUrl(QStringLiteral("Other/Guide.pdf"))
                                      << fileUrl(QStringLiteral("Other/Guide.pdf"));
    // A relative address in a link is resolved against the page: from Help/Default.htm,
    // ../Other/Guide.pdf leads to Other/Guide.pdf.
    QTest::newRow("document outside in a frame")
        << frame << QUrl(QStringLiteral("../Other/Guide.pdf")) << fileUrl(QStringLiteral("Other/Guide.pdf"));
    // The engine resolves a dot-dot itself before it asks the page.
    QTest::newRow("dot-dot escape") << host << QUrl::fromLocalFile(helpFolder + QStringLiteral("/../Other/page.txt"))
                                    << fileUrl(QStringLiteral("Other/page.txt"));
    // From Help, Content/../.. leads to the root, and the file is then found in Help2.
    QTest::newRow("dot-dot escape in a frame")
        << frame << QUrl(QStringLiteral("Content/../../Help2/page.txt")) << fileUrl(QStringLiteral("Help2/page.txt"));
    QTest::newRow("sibling with the folder as prefix")
        << host << fileUrl(QStringLiteral("Help2/page.txt")) << fileUrl(QStringLiteral("Help2/page.txt"));
    QTest::newRow("letter case differs") << frame << fileUrl(QStringLiteral("help/Content/Topic.txt"))
                                         << fileUrl(QStringLiteral("help/Content/Topic.txt"));
    // What the desktop gets is the file that was checked, not the link to it.
    QTest::newRow("link inside to a document outside, in a frame")
        << frame << QUrl(QStringLiteral("Content/away.txt")) << fileUrl(QStringLiteral("Other/page.txt"));
}

void NavigationTest::urlsOutsideFolder_handedToDesktop()
{
    QFETCH(QString, via);
    QFETCH(QUrl, url);
    QFETCH(QUrl, handedOver);

    // Fully encoded text can stand in the link's attribute without change, and a relative URL
    // stays relative for the page to resolve.
    const QString address = url.toString(QUrl::FullyEncoded);
    if (via == QLatin1String("host"))
        panel->showUrl(url);
    else if (via == QLatin1String("frame"))
        QVERIFY(clickLink(address, "frameProbe"));
    else
        QVERIFY(clickLink(address));
    QTRY_COMPARE_WITH_TIMEOUT(desktop->openedUrls.size(), 1, loadTimeout);
    QCOMPARE(desktop->openedUrls.first(), handedOver);
    QCOMPARE(page()->url(), defaultUrl);
    QCOMPARE(lastFrame(), fileUrl(QStringLiteral("Help/Content/Start.htm")));
    // Checked a second time because reading the frame's address goes through the page, which gives
    // a second hand-off time to show up.
    QCOMPARE(desktop->openedUrls.size(), 1);
}

// Each script attempts by itself what a click would achieve. The addresses are ones the desktop
// gets when a reader asks, so what refuses them here is the missing gesture and not the kind of
// URL.
void NavigationTest::withoutReader_nothingHandedOn_data()
{
    QTest::addColumn<QString>("script"); // %1: the address
    QTest::addColumn<QUrl>("url");
    // The number of refusals to wait for, one for each navigation the script starts.
    QTest::addColumn<int>("attempts");

    const QUrl http(QStringLiteral("http://example.invalid/page.html"));
    const QUrl pdf = fileUrl(QStringLiteral("Other/Guide.pdf"));
    const auto row = [](const char *name, const char *script, const QUrl &url, int attempts = 1) {
        QTest::newRow(name) << QString::fromUtf8(script) << url << attempts;
    };
    row("frame", "document.getElementById('topic').src = '%1'", http);
    row("document outside in a frame", "document.getElementById('topic').src = '%1'", pdf);
    row("main frame", "location.href = '%1'", http);
    // Each frame gets its own address, ending in ?0 to ?19, and each has to be refused and logged
    // by itself.
    row("twenty frames",
        "for (var i = 0; i < 20; ++i) { var f = document.createElement('iframe'); f.src = '%1?' + i;"
        " document.body.appendChild(f); }",
        http, 20);
    row("meta refresh",
        "var m = document.createElement('meta'); m.httpEquiv = 'refresh'; m.content = '0;url=%1';"
        " document.head.appendChild(m)",
        http);
    row("form submit",
        "var f = document.createElement('form'); f.action = '%1'; f.method = 'get'; document.body.appendChild(f);"
        " f.submit()",
        http);
    // A click() called by a script follows the link like a real one, but no input event reaches
    // the view.
    row("element click", "var a = document.getElementById('frameProbe'); a.href = '%1'; a.click()", http);
    row("object data",
        "var o = document.createElement('object'); o.data = '%1'; o.type = 'text/html'; document.body.appendChild(o)",
        http);
}

void NavigationTest::withoutReader_nothingHandedOn()
{
    QFETCH(QString, script);
    QFETCH(QUrl, url);
    QFETCH(int, attempts);

    runJavaScript(page(), script.arg(url.toString(QUrl::FullyEncoded)));
    QTRY_COMPARE_WITH_TIMEOUT(refusalsWithoutReader().size(), attempts, loadTimeout);
    // The comparison stops before the closing quote because the logged address may go on: the
    // twenty frames add their number, and submitting a form with get appends a question mark.
    QVERIFY2(refusalsWithoutReader().first().startsWith(refusedWithoutReader + QStringLiteral("QUrl(\"")
                                                        + url.toDisplayString()),
             qPrintable(refusalsWithoutReader().first()));
    QVERIFY(desktop->openedUrls.isEmpty());
    QCOMPARE(page()->url(), defaultUrl);
}

void NavigationTest::oneGesture_oneHandOff()
{
    // One click on a link that also opens frames: the link's own navigation is the one handed on.
    const QUrl http(QStringLiteral("http://example.invalid/clicked.html"));
    runJavaScript(page(),
                  QStringLiteral("document.getElementById('probe').onclick = function () {"
                                 " for (var i = 0; i < 5; ++i) { var f = document.createElement('iframe');"
                                 " f.src = 'http://example.invalid/frame' + i; document.body.appendChild(f); }"
                                 "}"));
    QVERIFY(clickLink(http.toString()));
    // Five frames and the link itself make six navigations, each ending in one list or the other.
    // Waiting for the sum ensures that all are decided before the hand-offs are counted.
    QTRY_COMPARE_WITH_TIMEOUT(desktop->openedUrls.size() + refusalsWithoutReader().size(), 6, loadTimeout);
    QCOMPARE(desktop->openedUrls.size(), 1);

    // The next click is a gesture of its own.
    QVERIFY(clickLink(http.toString()));
    // The click handler is still attached, so the second click adds another six.
    QTRY_COMPARE_WITH_TIMEOUT(desktop->openedUrls.size() + refusalsWithoutReader().size(), 12, loadTimeout);
    // One for each click; gestures neither add up nor carry over.
    QCOMPARE(desktop->openedUrls.size(), 2);
}

void NavigationTest::keyPress_handsOnFocusedLink()
{
    const QUrl http(QStringLiteral("http://example.invalid/by-key.html"));
    // The key goes to whichever window is active, so this one has to be active before anything is
    // sent.
    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    panel->getWebView()->setFocus();
    runJavaScript(
        page(),
        QStringLiteral("var a = document.getElementById('probe'); a.href = '%1'; a.focus()").arg(http.toString()));
    // Without the focus on the link, the key press would not follow it.
    QTRY_VERIFY(runJavaScript(page(), QStringLiteral("document.activeElement.id")).toString()
                == QLatin1String("probe"));
    // The key arrives through the window system like a reader's, not as an event made inside the
    // test.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(desktop->openedUrls.size(), 1, loadTimeout);
    QCOMPARE(desktop->openedUrls.first(), http);
    QVERIFY(refusalsWithoutReader().isEmpty());
}

void NavigationTest::heldKey_handsOffOnce_data()
{
    // What the window system delivers while a key is held, after the first press at time 1000: each repeat one
    // step of 30 ms later.
    QTest::addColumn<QString>("repeats"); // "marked": presses marked as repeated; "pairs": a release and a press at
                                          // one time, as X11 sends them when the viewer is too busy to pair them
    QTest::newRow("repeats marked") << QStringLiteral("marked");
    QTest::newRow("release and press at one time") << QStringLiteral("pairs");
}

// The page opens a frame to a web address on every key press it sees; only the reader's one press may go out.
void NavigationTest::heldKey_handsOffOnce()
{
    QFETCH(QString, repeats);
    // The repeats run from 1030 to 1000 + 40 * 30 = 2200, and the final release follows at 2230.
    constexpr int repeatCount = 40;
    constexpr quint64 firstPress = 1000;
    constexpr quint64 repeatStep = 30;

    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    // The view passes its focus on to an inner widget, and that is where key events have to be
    // delivered.
    QWidget *input = panel->getWebView()->focusProxy();
    QVERIFY(input);
    input->setFocus();
    // Counts the key presses the page sees and puts the number into each frame's address, so that
    // no two requests are alike.
    runJavaScript(page(),
                  QStringLiteral("window.keyDowns = 0; document.addEventListener('keydown', function () {"
                                 " var f = document.createElement('iframe');"
                                 " f.src = 'http://example.invalid/held?' + (++window.keyDowns);"
                                 " document.body.appendChild(f); })"));
    // The event is marked spontaneous to look like one from the window system. It goes through
    // notify() because sendEvent() would clear that mark. The timestamp is set by hand, since it
    // is what tells repeats apart.
    const auto send = [input](QEvent::Type type, bool autoRepeat, quint64 timestamp) {
        QKeyEvent event(type, Qt::Key_Down, Qt::NoModifier, QString(), autoRepeat);
        event.setTimestamp(timestamp);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(input, &event);
    };
    send(QEvent::KeyPress, false, firstPress);
    // The reader's press goes out on its own, before the page has a queue of frames to make.
    QTRY_COMPARE_WITH_TIMEOUT(desktop->openedUrls.size(), 1, loadTimeout);
    for (int i = 1; i <= repeatCount; ++i) {
        const quint64 at = firstPress + i * repeatStep;
        if (repeats == QLatin1String("marked")) {
            // The order is that of a real repeat, a release and then a press with the same
            // timestamp; in this branch both carry the repeat mark.
            send(QEvent::KeyRelease, true, at);
            send(QEvent::KeyPress, true, at);
        } else {
            // The same pair without the mark, so that the equal timestamps are the only sign that
            // the key is still down.
            send(QEvent::KeyRelease, false, at);
            send(QEvent::KeyPress, false, at);
        }
    }
    send(QEvent::KeyRelease, false, firstPress + (repeatCount + 1) * repeatStep);

    // The page has to have seen all 41 presses, the first and 40 repeats; otherwise a low number
    // of hand-offs would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(runJavaScript(page(), QStringLiteral("window.keyDowns")).toInt(), repeatCount + 1,
                              loadTimeout);
    // Every press leads to one navigation, so 41 outcomes are due: one hand-off and 40 refusals.
    QTRY_COMPARE_WITH_TIMEOUT(desktop->openedUrls.size() + refusalsWithoutReader().size(), repeatCount + 1,
                              loadTimeout);
    QCOMPARE(desktop->openedUrls.size(), 1);
}

void NavigationTest::gesture_spentByTheNavigationItCauses()
{
    // The reader's click opens a topic in the frame; what that topic's script then asks is not the reader's.
    QVERIFY(clickLink(QStringLiteral("Content/Next.htm"), "frameProbe"));
    // Shows that the click's own navigation went through, so what follows comes from the topic it
    // opened.
    QTRY_COMPARE_WITH_TIMEOUT(lastFrame(), fileUrl(QStringLiteral("Help/Content/Next.htm")), loadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(refusalsWithoutReader().size(), 1, loadTimeout);
    // The one refusal must be for the address in the topic's script, not for the click.
    QVERIFY2(refusalsWithoutReader().first().contains(QStringLiteral("from-next")),
             qPrintable(refusalsWithoutReader().first()));
    QVERIFY(desktop->openedUrls.isEmpty());
}

// A mail link from the host goes through the same cleaning as the table for urlForDesktop: attach
// is dropped and the subject kept.
void NavigationTest::hostMailLink_handedOnCleaned()
{
    panel->showUrl(QUrl(QStringLiteral("mailto:support@example.invalid?subject=Walls&attach=/etc/passwd")));
    QTRY_COMPARE_WITH_TIMEOUT(desktop->openedUrls.size(), 1, loadTimeout);
    QCOMPARE(desktop->openedUrls.first(), QUrl(QStringLiteral("mailto:support@example.invalid?subject=Walls")));
    QCOMPARE(page()->url(), defaultUrl);
}

void NavigationTest::hugeRefusedUrl_loggedCut()
{
    constexpr int payload = 1000000;
    // The page builds the long address itself, so only a short script has to be passed in.
    runJavaScript(
        page(),
        QStringLiteral("document.getElementById('topic').src = 'data:text/html,' + 'a'.repeat(%1)").arg(payload));
    const QString refused = QStringLiteral("Debug: Refused to hand the URL to the desktop: ");
    QTRY_COMPARE_WITH_TIMEOUT(log->linesStartingWith(refused).size(), 1, loadTimeout);
    const QString line = log->linesStartingWith(refused).first();
    // The limit applies to the URL; the extra 100 characters leave room for the quoting around it
    // and for the note on its length.
    QVERIFY2(line.size() < refused.size() + maxLoggedUrlLength + 100, qPrintable(QString::number(line.size())));
    // The log gives the full length although the text is cut: 15 characters of "data:text/html,"
    // and 1000000 of payload make 1000015.
    QVERIFY2(line.endsWith(QStringLiteral("...) (%1 characters)").arg(payload + int(qstrlen("data:text/html,")))),
             qPrintable(line.right(80)));
}

void NavigationTest::programFiles_neitherShownNorHandedOn_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::newRow("execute bit") << QStringLiteral("Other/tool");
    QTest::newRow("desktop entry") << QStringLiteral("Other/launch.desktop");
    QTest::newRow("windows program") << QStringLiteral("Other/setup.exe");
    QTest::newRow("elf without execute bit") << QStringLiteral("Other/manual");
    // Refused as Other/tool, which the link leads to, but logged under the path that was asked
    // for.
    QTest::newRow("through a link in the folder") << QStringLiteral("Help/Away/tool");
}

void NavigationTest::programFiles_neitherShownNorHandedOn()
{
    QFETCH(QString, relativePath);
    const QUrl url = fileUrl(relativePath);

    QSignalSpy starts(panel->getWebView(), &QWebEngineView::loadStarted);
    panel->showUrl(url);
    // Read straight after the call without waiting, so showUrl has to decide and log before it
    // returns. Comparing the whole list also rules out a second refusal.
    QCOMPARE(log->linesStartingWith(QStringLiteral("Debug: Refused")),
             QStringList{QStringLiteral("Debug: Refused to hand the URL to the desktop: ") + quoted(url)});
    // A round trip through the page: a load the call had started would be under way by now.
    QCOMPARE(runJavaScript(page(), QStringLiteral("document.title")).toString(), QStringLiteral("Default"));
    // No load was even begun, so the page on show was not disturbed.
    QCOMPARE(starts.size(), 0);
    QVERIFY(desktop->openedUrls.isEmpty());
    QCOMPARE(page()->url(), defaultUrl);
}

// What the folder's rule cannot vouch for is refused as such, for the host too.
void NavigationTest::unresolvableFiles_neitherShownNorHandedOn_data()
{
    // The URL is given complete, because the tricky paths are appended to the folder's address as
    // text.
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("reason");

    for (const HostileLinks::Way &way : toPage->ways())
        QTest::addRow("%s", way.name.constData())
            << QUrl(fileUrl(QStringLiteral("Help/Content/tricks/")).toString() + way.path)
            << "a path that cannot be resolved";
    QTest::newRow("pipe") << fileUrl(QStringLiteral("Help/Content/pipe.htm")) << "not a regular file";
}

void NavigationTest::unresolvableFiles_neitherShownNorHandedOn()
{
    QFETCH(QUrl, url);
    QFETCH(QString, reason);

    QSignalSpy starts(panel->getWebView(), &QWebEngineView::loadStarted);
    panel->showUrl(url);
    // The wording differs from that for programs: these are refused for showing and the reason is
    // named, since it cannot be said where or what the file is.
    QCOMPARE(log->linesStartingWith(QStringLiteral("Debug: Refused")),
             QStringList{QStringLiteral("Debug: Refused to show the URL, %1: ").arg(reason) + quoted(url)});
    QCOMPARE(runJavaScript(page(), QStringLiteral("document.title")).toString(), QStringLiteral("Default"));
    QCOMPARE(starts.size(), 0);
    QVERIFY(desktop->openedUrls.isEmpty());
    QCOMPARE(page()->url(), defaultUrl);
}

void NavigationTest::otherSchemesAndBadUrls_neverLoad_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("logged");

    const auto row = [](const char *name, const QUrl &url, const char *logged) {
        QTest::newRow(name) << url << QString::fromUtf8(logged);
    };
    // An empty URL has nothing to show, and the log says so with empty quotes.
    row("empty", QUrl(), "QUrl(\"\")");
    // The bracket of the host is not closed, so QUrl holds the address to be invalid and prints it
    // as empty.
    row("invalid", QUrl(QStringLiteral("http://[::1")), "QUrl(\"\")");
    // Without a scheme there is nothing to resolve the address against when it comes from the
    // host, even though the file exists in the help.
    row("relative", QUrl(QStringLiteral("Content/Topic.htm")), "QUrl(\"Content/Topic.htm\")");
    row("about", QUrl(QStringLiteral("about:blank")), "QUrl(\"about:blank\")");
    // If it ran, the script would change the title to "taken"; the test reads the title
    // afterwards. The data page below carries the same title for the same purpose.
    row("javascript", QUrl(QStringLiteral("javascript:document.title='taken'")),
        "QUrl(\"javascript:document.title='taken'\")");
    row("data", QUrl(QStringLiteral("data:text/html,<title>taken</title>")),
        "QUrl(\"data:text/html,%3Ctitle%3Etaken%3C/title%3E\")");
    // The engine's own schemes, which a host has no use for either.
    row("qrc", QUrl(QStringLiteral("qrc:/images/back.png")), "QUrl(\"qrc:/images/back.png\")");
    row("view-source", QUrl(QStringLiteral("view-source:file:///etc/passwd")),
        "QUrl(\"view-source:file:///etc/passwd\")");
    row("blob", QUrl(QStringLiteral("blob:file:///x")), "QUrl(\"blob:file:///x\")");
}

void NavigationTest::otherSchemesAndBadUrls_neverLoad()
{
    QFETCH(QUrl, url);
    QFETCH(QString, logged);

    QSignalSpy starts(panel->getWebView(), &QWebEngineView::loadStarted);
    // Watched as well as the load signal, so that a change of address without a load would also be
    // noticed.
    QSignalSpy changes(panel->getWebView(), &QWebEngineView::urlChanged);
    panel->showUrl(url);
    // The address of the refused URL appears in the form QDebug gives it, which for the data page
    // means with percent-encoded angle brackets.
    QCOMPARE(log->linesStartingWith(QStringLiteral("Debug: Refused")),
             QStringList{QStringLiteral("Debug: Refused to load the URL into the view: ") + logged});

    // A round trip through the page: anything the call had started would be under way by now.
    QCOMPARE(runJavaScript(page(), QStringLiteral("document.title")).toString(), QStringLiteral("Default"));
    QCOMPARE(starts.size(), 0);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(page()->url(), defaultUrl);
    QVERIFY(desktop->openedUrls.isEmpty());
}

void NavigationTest::failedLoad_logsUnsuccessfully()
{
    // A help file that is not there is no longer loaded (the viewer says so on a page of its own), and a refused
    // navigation is no failed load: what is left is an engine that fails a load it began, which the page reports
    // as the engine does.
    QSignalSpy loads(panel->getWebView(), &QWebEngineView::loadFinished);
    // Emits the page's signal directly; that the spy on the view sees it once shows that the view
    // passes it on.
    emit page()->loadFinished(false);
    QCOMPARE(loads.size(), 1);
    // The log already holds the successful line from init(), so only the last one is of interest.
    QCOMPARE(log->linesStartingWith(QStringLiteral("Info: Loading of URL")).last(),
             loadLine(page()->url(), " unsuccessfully"));
}

void NavigationTest::eightActions_hidden()
{
    // Actions that would show a page's source, save something, or open a link past the viewer's
    // own handling.
    const QWebEnginePage::WebAction hidden[] = {
        QWebEnginePage::ViewSource,          QWebEnginePage::SavePage,           QWebEnginePage::OpenLinkInThisWindow,
        QWebEnginePage::OpenLinkInNewWindow, QWebEnginePage::OpenLinkInNewTab,   QWebEnginePage::DownloadLinkToDisk,
        QWebEnginePage::DownloadImageToDisk, QWebEnginePage::DownloadMediaToDisk};
    for (const QWebEnginePage::WebAction action : hidden)
        QVERIFY2(!page()->action(action)->isVisible(), qPrintable(page()->action(action)->text()));
    // The counter-check: hiding all actions would satisfy the loop above, so these four have to
    // remain visible.
    for (const QWebEnginePage::WebAction action :
         {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Copy, QWebEnginePage::CopyLinkToClipboard})
        QVERIFY2(page()->action(action)->isVisible(), qPrintable(page()->action(action)->text()));
}

// The class with Q_OBJECT is defined in this source file rather than in a header, so the code moc
// generates for it has to be included at the end, after the class.
HELPVIEWER_TEST_MAIN(NavigationTest)
#include "tst_navigation.moc"
