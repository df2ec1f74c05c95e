/*
 * Tests printing from the help panel. A test opens a PanelWindow, registers a step with a
 * ModalDriver and triggers the print action, and the step then answers the modal dialog from
 * inside. The step has to be registered first, because the dialog can open and close within
 * trigger(). Afterwards the tests wait until the window is idle and look at the PDF, the suggested
 * file name, the log or the memory used. Help pages and PDFs live in two temporary directories
 * shared by the whole class.
 */
#include "LogCapture.h"
#include "PanelTestTools.h"
#include "TestMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QSettings>
#include <QTemporaryDir>

using namespace PanelTestTools;

namespace {

const QString busyBox = QStringLiteral("Wait For Print or Export To Finish|Another print or export operation is "
                                       "already active. Please wait until that operation completes before "
                                       "starting another.");

QPrintDialog *printDialog(QWidget *modal)
{
    return qobject_cast<QPrintDialog *>(modal);
}

// Sends the job to a PDF file, as "Print to File (PDF)" in the dialog does.
bool choosePdfFile(QPrintDialog *dialog, const QString &path)
{
    // Both widgets are found by the object names Qt's own dialog gives them. Without them nothing
    // is changed and the caller gets false.
    auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
    auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!printers || !fileName)
        return false;
    const int pdfEntry = printers->findText(QStringLiteral("Print to File (PDF)"));
    if (pdfEntry < 0)
        return false;
    // The entry comes before the path: whatever choosing a printer does to the file name field,
    // the path set last is the one that stays.
    printers->setCurrentIndex(pdfEntry);
    fileName->setText(path);
    return true;
}

// Sends the job to the PDF file and accepts the dialog, or rejects it.
std::function<bool(QWidget *)> answerPrintDialog(const QString &target, bool accept)
{
    // Captured by value, because the step runs after this function has returned and its parameters
    // are gone.
    return [target, accept](QWidget *modal) {
        QPrintDialog *dialog = printDialog(modal);
        if (!dialog)
            return false;
        // The click is tried only once the file is chosen, so the job cannot go to a real printer.
        const bool answered = choosePdfFile(dialog, target)
            && clickButton(dialog, accept ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole);
        // A modal dialog left open would hold up the test, so it is closed when the answer failed.
        // The step still reports itself done; whether a file was written is for the test to check.
        if (!answered)
            dialog->reject();
        return true;
    };
}

} // namespace

class PrintTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void acceptedDialog_printsBareTopicAndIgnoresPageRequests();
    void acceptedDialog_printsTheTopicOnScreen_data();
    void acceptedDialog_printsTheTopicOnScreen();
    void pagePrintRequestStorm_oneDialogAndBoundedMemory();
    void endsSilentlyInIdle_data();
    void endsSilentlyInIdle();
    void printToFile_suggestsTopicName_data();
    void printToFile_suggestsTopicName();

private:
    QTemporaryDir output;
    QTemporaryDir help;
};

void PrintTest::initTestCase()
{
    QVERIFY(output.isValid() && help.isValid());
    // The return type is spelled out so that a finished QByteArray comes back even where + on
    // strings builds an expression that refers to its operands. The title goes in unescaped and
    // must be free of markup.
    const auto page = [](const QByteArray &title) -> QByteArray {
        return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title
            + "</title></head><body><h1>Topic</h1></body></html>";
    };
    QVERIFY(writeFile(help.filePath(QStringLiteral("Default.htm")), page("Test Help")));
    QVERIFY(writeFile(help.filePath(QStringLiteral("Plain.htm")), page("Wall Tools")));
    QVERIFY(writeFile(help.filePath(QStringLiteral("Versioned.htm")), page("Walls/Wall Tools 2.0")));
    QVERIFY(writeFile(help.filePath(QStringLiteral("Dotted.htm")), page(".Net Settings")));
    QVERIFY(writeFile(help.filePath(QStringLiteral("Bare/Default.htm")),
                      "<!DOCTYPE html><html><head><title>Bare</title></head><body style='font-size:40px'>"
                      + QByteArray("<p>A help set with no title page, printed as its default page.</p>").repeated(8)
                      + "</body></html>"));
}

void PrintTest::init()
{
    // Empties the settings stored for this application, so that no test starts from what an
    // earlier one saved.
    QSettings().clear();
}

void PrintTest::acceptedDialog_printsBareTopicAndIgnoresPageRequests()
{
    PanelWindow window(sampleDefaultPage());
    QVERIFY(window.showAndLoad());
    QUrl shown = sampleDefaultPage();
    shown.setFragment(QStringLiteral("Walls/Wall_Tools.htm"));
    QVERIFY(window.show(shown));
    const QString target = output.filePath(QStringLiteral("printed.pdf"));

    // The page's requests come without the reader's click: refused by the page, logged once.
    const QString ignored
        = QStringLiteral("Debug: Did not print for the page without a click or key press of the reader");
    const LogCapture log;
    bool requested = false;
    bool idleUnderDialog = false;
    ModalDriver driver;
    // The step is called more than once for the same dialog. The first pass chooses the file and
    // sends the page's request, later passes wait for the log line, and the last one accepts. The
    // locals captured by reference are declared before the driver and so outlive it.
    driver.then([&](QWidget *modal) {
        QPrintDialog *dialog = printDialog(modal);
        if (!dialog)
            return false;
        if (!requested) {
            if (!choosePdfFile(dialog, target))
                dialog->reject();
            // The page asks to print while this dialog is open: no box, no second dialog.
            window.page()->runJavaScript(QStringLiteral("window.print()"));
            requested = true;
            return false;
        }
        // runJavaScript returns before the page has acted. The log line shows that the request was
        // handled, and only then is the state worth reading.
        if (log.linesStartingWith(ignored).isEmpty())
            return false;
        // Kept in a flag and checked after the dialog has closed, since QVERIFY returns without a
        // value and does not compile in a lambda that returns bool.
        idleUnderDialog = !window.isOutputRunning() && window.outputActionsEnabled();
        if (!clickButton(dialog, QDialogButtonBox::AcceptRole))
            dialog->reject();
        return true;
    });
    window.printAction()->trigger();
    QVERIFY2(driver.finished(), qPrintable(driver.problems.join(QLatin1Char('\n'))));
    QVERIFY2(idleUnderDialog, "the ignored request changed the state under the open dialog");
    QVERIFY(window.isBusy());

    // And again while the job runs: loading and writing the topic take far longer than the request.
    QVERIFY(runJavaScript(window.page(), QStringLiteral("window.print(); 1")).isValid());
    // The script above ends in 1 because window.print() gives undefined, which would arrive as an
    // invalid QVariant. The window has to be busy still, or the second request would not have met
    // a running job.
    QVERIFY(window.isBusy());
    QCOMPARE(log.linesStartingWith(ignored).size(), 1);

    QTRY_VERIFY_WITH_TIMEOUT(window.isIdle(), outputTimeout);
    QVERIFY2(driver.problems.isEmpty(), qPrintable(driver.problems.join(QLatin1Char('\n'))));
    const QString pageSize = pdfPageSize(target);
    QVERIFY2(isA4(pageSize), qPrintable(pageSize));
    // A print to a PDF file holds the text, as an export does: the bare topic, not the page around it with its
    // banner and contents.
    const QString text = pdfText(target);
    QVERIFY2(text.contains(QLatin1String("Drawing Walls")), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("User Guide")) && !text.contains(QLatin1String("Contents")),
             qPrintable(text));
}

// However the topic was reached, the print has it; a help set without a title page prints its default page.
void PrintTest::acceptedDialog_printsTheTopicOnScreen_data()
{
    QTest::addColumn<QUrl>("defaultPage");
    QTest::addColumn<QString>("shown"); // URL text relative to the default page; empty for the default page
    QTest::addColumn<QString>("printedText");

    QTest::newRow("topic page with an anchor") << sampleDefaultPage() << "Content/Walls/Wall_Defaults.htm#Layers"
                                               << "Wall Defaults";
    // %23 is an encoded #: the topic's own anchor travels inside the fragment, which decodes to
    // Walls/Wall_Defaults.htm#Layers.
    QTest::newRow("topic in fragment with an anchor") << sampleDefaultPage() << "#Walls/Wall_Defaults.htm%23Layers"
                                                      << "Wall Defaults";
    QTest::newRow("help set without a title page")
        << QUrl::fromLocalFile(help.filePath(QStringLiteral("Bare/Default.htm"))) << QString()
        << "printed as its default page";
}

void PrintTest::acceptedDialog_printsTheTopicOnScreen()
{
    QFETCH(QUrl, defaultPage);
    QFETCH(QString, shown);
    QFETCH(QString, printedText);

    PanelWindow window(defaultPage);
    QVERIFY(window.showAndLoad());
    if (!shown.isEmpty())
        QVERIFY(window.show(defaultPage.resolved(QUrl(shown))));
    // Named after the row, as in "help set without a title page.pdf", so that the existence check
    // cannot be met by the PDF of an earlier row.
    const QString target = output.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf"));

    ModalDriver driver;
    driver.then(answerPrintDialog(target, true));
    window.printAction()->trigger();

    QVERIFY(driver.finished());
    QTRY_VERIFY_WITH_TIMEOUT(window.isIdle(), outputTimeout);
    QVERIFY2(driver.problems.isEmpty(), qPrintable(driver.problems.join(QLatin1Char('\n'))));
    QVERIFY2(QFileInfo::exists(target), "nothing was printed");
    // Written with its text, as an export is: the topic, not the page around it with its banner and contents.
    const QString text = pdfText(target);
    QVERIFY2(text.contains(printedText), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("User Guide")) && !text.contains(QLatin1String("Contents")),
             qPrintable(text));
}

namespace {

// Resident memory of this process alone, in KiB, or -1 when the file or the line cannot be read. A
// line such as "VmRSS:   20480 kB" loses its first 6 characters, is trimmed to "20480 kB", and the
// part before the space gives 20480.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

// A page that asks to print every 5 ms, before and while the reader's print dialog is open, gets no dialog of its
// own.
void PrintTest::pagePrintRequestStorm_oneDialogAndBoundedMemory()
{
    constexpr int stormRequests = 300;
    // Room for the print dialog and a little more: with 2 windows before the storm, 5 pass and 6
    // fail.
    constexpr int extraWindowBound = 3;
    constexpr qint64 memoryBoundKiB = 150 * 1024;

    PanelWindow window(sampleDefaultPage());
    QVERIFY(window.showAndLoad());
    const LogCapture log;
    const qsizetype windowsBefore = QApplication::topLevelWidgets().size();
    qint64 memoryAtDialog = -1;
    qint64 memoryAfterStorm = -1;
    qsizetype windowsDuringStorm = 0;
    int requests = 0;
    bool stopped = false;
    bool stopAsked = false;
    ModalDriver driver;
    // Works in phases over many passes: take the first memory reading, poll until the page has
    // counted 300 requests, measure, stop the storm, wait for the page to confirm, then reject.
    // Returning false in between lets the event loop deliver the page's answers.
    driver.then([&](QWidget *modal) {
        QPrintDialog *dialog = printDialog(modal);
        if (!dialog)
            return false;
        if (memoryAtDialog < 0)
            memoryAtDialog = residentKiB();
        if (requests < stormRequests) {
            window.page()->runJavaScript(QStringLiteral("window.stormCount"),
                                         [&requests](const QVariant &count) { requests = count.toInt(); });
            return false;
        }
        if (!stopAsked) {
            // Both readings are taken before the interval is cleared, while requests are still
            // coming in.
            windowsDuringStorm = QApplication::topLevelWidgets().size();
            memoryAfterStorm = residentKiB();
            window.page()->runJavaScript(QStringLiteral("clearInterval(window.storm); 1"),
                                         [&stopped](const QVariant &) { stopped = true; });
            stopAsked = true;
        }
        // The dialog stays open until the page has confirmed the stop, so that no further request
        // comes once it has closed.
        if (!stopped)
            return false;
        dialog->reject();
        return true;
    });
    window.page()->runJavaScript(QStringLiteral(
        "window.stormCount = 0; window.storm = setInterval(() => { ++window.stormCount; window.print(); }, 5);"));
    // The page's requests open nothing on their own; the reader's print opens the one dialog they meet.
    window.printAction()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(driver.finished(), outputTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(window.isIdle(), outputTimeout);
    QVERIFY2(driver.problems.isEmpty(), qPrintable(driver.problems.join(QLatin1Char('\n'))));
    QVERIFY2(windowsDuringStorm <= windowsBefore + extraWindowBound,
             qPrintable(QStringLiteral("%1 windows, %2 before").arg(windowsDuringStorm).arg(windowsBefore)));
    QVERIFY2(memoryAfterStorm - memoryAtDialog < memoryBoundKiB,
             qPrintable(QStringLiteral("%1 KiB more").arg(memoryAfterStorm - memoryAtDialog)));
    QCOMPARE(log.linesStartingWith(
                    QStringLiteral("Debug: Did not print for the page without a click or key press of the reader"))
                 .size(),
             1);
}

void PrintTest::endsSilentlyInIdle_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("withoutTopicPage");

    QTest::newRow("dialog rejected") << false << false;
    QTest::newRow("no topic page") << true << true;
}

void PrintTest::endsSilentlyInIdle()
{
    QFETCH(bool, accept);
    QFETCH(bool, withoutTopicPage);

    PanelWindow window(sampleDefaultPage());
    QVERIFY(window.showAndLoad());
    if (withoutTopicPage) {
        // Deleting the view behind the panel's back must leave getWebView() null and not dangling,
        // which is made sure of before the print starts.
        delete window.panel->getWebView();
        QVERIFY(!window.panel->getWebView());
    }
    const QString target = output.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf"));

    ModalDriver driver;
    driver.then(answerPrintDialog(target, accept));
    window.printAction()->trigger();

    // Even without a topic page the dialog has to come up, since the step finishes only on a print
    // dialog.
    QVERIFY(driver.finished());
    QTRY_VERIFY_WITH_TIMEOUT(window.isIdle(), outputTimeout);
    QVERIFY2(driver.problems.isEmpty(), qPrintable(driver.problems.join(QLatin1Char('\n'))));
    QVERIFY(!QFileInfo::exists(target));
}

void PrintTest::printToFile_suggestsTopicName_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fileName");

    // Named as the export names its file.
    QTest::newRow("plain title") << "Plain.htm"
                                 << "Wall Tools"
                                 << "Wall Tools.pdf";
    // The folder part goes, leaving Wall Tools 2.0, and then the full stop with what follows it,
    // as if it were a suffix, leaving Wall Tools 2.
    QTest::newRow("title with folder and full stop") << "Versioned.htm"
                                                     << "Walls/Wall Tools 2.0"
                                                     << "Wall Tools 2.pdf";
    // Nothing stands before the full stop, so the base name is empty and a fixed name steps in.
    QTest::newRow("title without base name") << "Dotted.htm"
                                             << ".Net Settings"
                                             << "Exported Help.pdf";
}

void PrintTest::printToFile_suggestsTopicName()
{
    QFETCH(QString, page);
    QFETCH(QString, title);
    QFETCH(QString, fileName);

    PanelWindow window(QUrl::fromLocalFile(help.filePath(QStringLiteral("Default.htm"))));
    QVERIFY(window.showAndLoad());
    QVERIFY(window.show(QUrl::fromLocalFile(help.filePath(page))));
    // The title can arrive later than the load finishes. Without this wait the suggestion could
    // still be built from Test Help, the title of the first page.
    QTRY_COMPARE(window.page()->title(), title);

    // Filled inside the step, while the dialog exists. It stays empty when the field is missing,
    // and the comparison then fails.
    QString suggested;
    ModalDriver driver;
    driver.then([&](QWidget *modal) {
        QPrintDialog *dialog = printDialog(modal);
        if (!dialog)
            return false;
        if (auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("filename")))
            suggested = field->text();
        dialog->reject();
        return true;
    });
    window.printAction()->trigger();

    QVERIFY(driver.finished());
    QVERIFY2(driver.problems.isEmpty(), qPrintable(driver.problems.join(QLatin1Char('\n'))));
    QCOMPARE(QFileInfo(suggested).fileName(), fileName);
    QTRY_VERIFY_WITH_TIMEOUT(window.isIdle(), outputTimeout);
}

HELPVIEWER_TEST_MAIN(PrintTest)
#include "tst_print.moc"
