/*
 * Exercises the export of the shown topic to PDF from the action through the save dialog to the
 * finished file. A case opens a PanelWindow, queues its answers in a ModalDriver, triggers the
 * action and then waits for an opened PDF, a failure box or the return to idle. The answers must
 * be queued before the trigger, because the save dialog runs modally inside it. DesktopRecorder
 * notes what would be opened on the desktop. The help folders are built once and shared by the
 * cases, while the settings are cleared before each data row.
 */
#include "DesktopRecorder.h"
#include "HostileLinks.h"
#include "LogCapture.h"
#include "PanelTestTools.h"
#include "TestMain.h"
#include "core/SettingsKeys.h"
#include "output/ExportNotice.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace PanelTestTools;

namespace {

// In the form in which closeMessageBox lists a box, caption and text joined by a bar, so that one
// comparison covers both.
const QString failureBox = QStringLiteral("Export to PDF Failed|Could not export the current page.");
const QString busyBox = QStringLiteral("Wait For Print or Export To Finish|Another print or export operation is "
                                       "already active. Please wait until that operation completes before "
                                       "starting another.");

// Filled while the dialog is open and read after it has closed. The step keeps a pointer to it, so
// it has to outlive the driver's run.
struct SaveDialogSeen
{
    QString caption;
    QString suggested;
    QStringList filters;
};

// Notes what the save dialog offers, then types the answer into its file name field and saves, or cancels
// when the answer is empty.
ModalDriver::Step answerSaveDialog(SaveDialogSeen *seen, const QString &answer)
{
    // Returns false for a modal that is not a file dialog and leaves seen untouched; true once the
    // dialog has been dealt with.
    return [seen, answer](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return false;
        seen->caption = dialog->windowTitle();
        // value(0) gives an empty string when nothing is selected, where first() would assert.
        seen->suggested = dialog->selectedFiles().value(0);
        seen->filters = dialog->nameFilters();
        bool answered = false;
        if (answer.isEmpty()) {
            answered = clickButton(dialog, QDialogButtonBox::RejectRole);
        } else if (auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
            fileName->setText(answer);
            answered = clickButton(dialog, QDialogButtonBox::AcceptRole);
        }
        // If the button or the field was not found, the dialog is closed anyway; otherwise its
        // modal loop would keep the trigger from returning and the test would hang.
        if (!answered)
            dialog->reject();
        return true;
    };
}

// Empty when no folder has been stored, which is the state init leaves behind.
QString storedExportFolder()
{
    return QSettings().value(SettingsKeys::exportPdfDirectory()).toString();
}

QString downloadFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

} // namespace

// The cases share the folders below and treat them as fixed once initTestCase has filled them;
// PDFs go into subfolders of output. Qt Test runs the slots in the order of declaration and the
// _data slots once before their cases.
class PdfExportTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void suggestedFile_cancelReturnsSilentlyToIdle_data();
    void suggestedFile_cancelReturnsSilentlyToIdle();
    void export_writesBareTopicOnA4AndOpensIt_data();
    void export_writesBareTopicOnA4AndOpensIt();
    void topicNotLoadable_showsFailureBoxAndKeepsFolder_data();
    void topicNotLoadable_showsFailureBoxAndKeepsFolder();
    void noTopicPage_suggestsExportedHelpAndFails();
    void pagePrintRequestWhileExporting_ignoredAndExportGoesOn();
    void windowGoesWhileExporting_cursorRestored();
    void exportNotice_namesFileAndOpensFolder_data();
    void exportNotice_namesFileAndOpensFolder();

private:
    QUrl helpPage(const QString &relativePath) const { return QUrl::fromLocalFile(help.filePath(relativePath)); }
    // From the Content folder to a page beside the help folder.
    QString climbingOut() const
    {
        // For help in /tmp/a and output in /tmp/b this gives ../../b/outside/Outside.htm: one step
        // out of Content, one out of the help folder.
        return QDir(help.filePath(QStringLiteral("Content")))
            .relativeFilePath(output.filePath(QStringLiteral("outside/Outside.htm")));
    }
    // A fresh folder for the files of one test case.
    QString outputFolder(const QString &name) const;

    // The main help set: Default.htm, topics under Content, and the alias map in Data.
    QTemporaryDir help;
    // A help set without a title page.
    QTemporaryDir bareHelp;
    // A help set whose alias map is a FIFO that no one writes.
    QTemporaryDir fifoHelp;
    // Holds what lies outside the help set: the page that no topic may reach, the links that lead
    // to it, and the folders the PDFs are saved in.
    QTemporaryDir output;
    // From Content/tricks to the page beside the help folder; alias ids from firstTrickId on, one per way.
    std::unique_ptr<HostileLinks> toOutside;
    // Keeps clear of id 77, the plain climbing link. The ids are handed out again in the _data
    // slot, so both places must start here and walk ways() in the same order.
    static constexpr int firstTrickId = 100;
};

// Builds the help sets. When a check fails here, Qt Test runs none of the cases.
void PdfExportTest::initTestCase()
{
    // The widget dialog is the same everywhere, and one a test can fill in.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(help.isValid() && bareHelp.isValid() && fifoHelp.isValid() && output.isValid());
    QVERIFY(QDir(help.path()).mkpath(QStringLiteral("Content")));
    // The return type is spelled out so that the joined text becomes a QByteArray here, even where
    // QStringBuilder makes + yield an expression that refers to its operands.
    const auto page = [](const QByteArray &title, const QByteArray &body) -> QByteArray {
        return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" + body
            + "</body></html>";
    };
    QVERIFY(writeFile(help.filePath(QStringLiteral("Default.htm")), page("Test Help", "<h1>Test Help</h1>")));
    QVERIFY(writeFile(output.filePath(QStringLiteral("outside/Outside.htm")), page("Outside", "<h1>Not help</h1>")));
    toOutside = std::make_unique<HostileLinks>(help.filePath(QStringLiteral("Content/tricks")),
                                               output.filePath(QStringLiteral("outside/Outside.htm")),
                                               output.filePath(QStringLiteral("chain")));
    QVERIFY(toOutside->isValid());
    QByteArray tricks;
    // The first way gets id 100, the second 101, and so on. The links are written relative to
    // Content, hence the tricks/ in front.
    int id = firstTrickId;
    for (const HostileLinks::Way &way : toOutside->ways())
        tricks += "<Map Link='tricks/" + way.path.toUtf8() + "' ResolvedId='" + QByteArray::number(id++) + "'/>";
    QVERIFY(writeFile(help.filePath(QStringLiteral("Data/Alias.xml")),
                      "<A><Map Link='" + climbingOut().toUtf8() + "' ResolvedId='77'/>" + tricks + "</A>"));
    QVERIFY(writeFile(help.filePath(QStringLiteral("Content/_TitlePage.htm")), page("Test Help", "<h1>Welcome</h1>")));
    QVERIFY(writeFile(help.filePath(QStringLiteral("Content/Plain.htm")), page("Wall Tools", "<h1>Wall Tools</h1>")));
    // Names that a fragment must spell escaped.
    QVERIFY(writeFile(help.filePath(QStringLiteral("Content/Why?.htm")), page("Why", "<h1>Questions answered</h1>")));
    QVERIFY(writeFile(help.filePath(QStringLiteral("Content/No#1.htm")), page("No 1", "<h1>Number one</h1>")));
    QVERIFY(writeFile(help.filePath(QStringLiteral("Content/100%.htm")), page("Full", "<h1>Fully done</h1>")));
    QVERIFY(writeFile(bareHelp.filePath(QStringLiteral("Default.htm")), page("Bare Help", "<h1>Bare start</h1>")));
    QVERIFY(writeFile(fifoHelp.filePath(QStringLiteral("Default.htm")), page("Fifo Help", "<h1>Piped start</h1>")));
    // mkfifo creates no folders, so Data has to be there first.
    QVERIFY(QDir(fifoHelp.path()).mkpath(QStringLiteral("Data")));
    // Opening a FIFO for reading blocks until someone opens it for writing. Nobody does here, so a
    // viewer that opened the map like a plain file would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(fifoHelp.filePath(QStringLiteral("Data/Alias.xml"))).constData(), 0600), 0);
    QVERIFY(writeFile(help.filePath(QStringLiteral("Content/Versioned.htm")),
                      page("Walls/Wall Tools 2.0", "<h1>Wall Tools 2.0</h1>")));
    QVERIFY(writeFile(help.filePath(QStringLiteral("Content/Dotted.htm")), page(".Net Settings", "<h1>Net</h1>")));
    QVERIFY(writeFile(help.filePath(QStringLiteral("Content/Untitled.htm")), page("", "<h1>No title</h1>")));
    // Holds its load for two seconds, so that a request made meanwhile surely meets a running export.
    QVERIFY(writeFile(help.filePath(QStringLiteral("Content/Slow.htm")),
                      page("Slow Topic",
                           "<h1>Slow topic</h1><script>const end = Date.now() + 2000;"
                           " while (Date.now() < end) {}</script>")));
}

// Runs before each data row, so a folder stored by one export cannot become the suggestion of the
// next.
void PdfExportTest::init()
{
    QSettings().clear();
}

// Qt Test calls this after failed rows too, so the following row finds the download folder again.
void PdfExportTest::cleanup()
{
    // A case may have taken it away.
    QDir().mkpath(downloadFolder());
}

// A name asked for again gives the same folder with its contents. Rows that share a name must
// therefore not depend on it being empty, or not write there, as with "missing".
QString PdfExportTest::outputFolder(const QString &name) const
{
    const QString folder = output.filePath(name);
    QDir().mkpath(folder);
    return folder;
}

void PdfExportTest::suggestedFile_cancelReturnsSilentlyToIdle_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("folderStored");
    // Speaks of the stored folder when folderStored is set, and of the download folder otherwise.
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("suggestedName");

    QTest::newRow("plain title") << "Content/Plain.htm"
                                 << "Wall Tools" << true << true << "Wall Tools.pdf";
    // What follows the last slash is "Wall Tools 2.0"; the part after its last full stop is
    // dropped like a file suffix, which leaves "Wall Tools 2" for the name.
    QTest::newRow("title with folder and full stop") << "Content/Versioned.htm"
                                                     << "Walls/Wall Tools 2.0" << true << true << "Wall Tools 2.pdf";
    // Nothing stands before the only full stop, so no name is left and the general one is
    // suggested.
    QTest::newRow("title without base name") << "Content/Dotted.htm"
                                             << ".Net Settings" << true << true << "Exported Help.pdf";
    // The web engine reports the file name as the title of a page whose title is empty.
    QTest::newRow("empty title element") << "Content/Untitled.htm"
                                         << "Untitled.htm" << true << true << "Untitled.pdf";
    QTest::newRow("no folder stored yet") << "Content/Plain.htm"
                                          << "Wall Tools" << false << true << "Wall Tools.pdf";
    // Both start in the home folder.
    QTest::newRow("stored folder gone") << "Content/Plain.htm"
                                        << "Wall Tools" << true << false << "Wall Tools.pdf";
    QTest::newRow("no download folder") << "Content/Plain.htm"
                                        << "Wall Tools" << false << false << "Wall Tools.pdf";
}

// Cancels the save dialog and checks both what it offered and that nothing was changed or opened
// by it.
void PdfExportTest::suggestedFile_cancelReturnsSilentlyToIdle()
{
    QFETCH(QString, page);
    QFETCH(QString, title);
    QFETCH(bool, folderStored);
    QFETCH(bool, folderExists);
    QFETCH(QString, suggestedName);

    // The path ending in "removed" is never created, so storing it gives a setting that points
    // nowhere.
    const QString storedFolder
        = folderExists ? outputFolder(QStringLiteral("stored")) : output.filePath(QStringLiteral("removed"));
    if (folderStored)
        QSettings().setValue(SettingsKeys::exportPdfDirectory(), storedFolder);
    // Just the "no download folder" row gets here; cleanup makes the folder again.
    if (!folderStored && !folderExists)
        QVERIFY(QDir(downloadFolder()).removeRecursively());
    // The expected folder: the stored one, else the download folder, and home in place of either
    // when it does not exist. For "stored folder gone" the first line picks the removed path and
    // the next one replaces it by home.
    QString folder = folderStored ? storedFolder : downloadFolder();
    if (!folderExists)
        folder = QDir::homePath();

    PanelWindow window(helpPage(QStringLiteral("Default.htm")));
    QVERIFY(window.showAndLoad());
    QVERIFY(window.show(helpPage(page)));
    // Until the page's own title arrives the web engine shows its file name.
    QTRY_COMPARE(window.page()->title(), title);
    DesktopRecorder desktop;

    SaveDialogSeen seen;
    ModalDriver driver;
    // The empty answer makes the step press the cancel button.
    driver.then(answerSaveDialog(&seen, QString()));
    window.exportAction()->trigger();

    // Holds directly after the trigger, without a wait, because the dialog has been opened and
    // closed inside it.
    QVERIFY2(driver.finished(), "no save dialog");
    QVERIFY2(driver.problems.isEmpty(), qPrintable(driver.problems.join(QLatin1Char('\n'))));
    QCOMPARE(seen.caption, QStringLiteral("Export PDF"));
    QCOMPARE(seen.filters, QStringList{QStringLiteral("PDF Files (*.pdf)")});
    QCOMPARE(seen.suggested, QDir(folder).filePath(suggestedName));
    QVERIFY(window.isIdle());
    // Cancelling leaves the setting as it was, even when it names a folder that is gone and the
    // dialog started in home instead.
    QCOMPARE(storedExportFolder(), folderStored ? storedFolder : QString());
    QCOMPARE(desktop.openedUrls, QList<QUrl>());
}

void PdfExportTest::export_writesBareTopicOnA4AndOpensIt_data()
{
    QTest::addColumn<QUrl>("defaultPage");
    QTest::addColumn<QString>("shown"); // URL text relative to the default page; empty for the default page
    QTest::addColumn<QString>("topicText");

    const QUrl sample = sampleDefaultPage();
    const QString wallDefaults = QStringLiteral("Wall Defaults The wall defaults are the settings");
    // A topic named in the fragment is relative to the Content folder, while a page address, as in
    // the last sample row, is relative to the default page and names Content itself.
    QTest::newRow("topic in fragment") << sample << "#Walls/Wall_Tools.htm"
                                       << "Drawing Walls The wall tool draws straight";
    // Expects the text of the row above, since the alias map leads this id to the same topic.
    QTest::newRow("help id") << sample << "#cshid=1006"
                             << "Drawing Walls The wall tool draws straight";
    QTest::newRow("default page") << sample << QString() << "Veltrane 2024 Help Welcome to the user guide";
    QTest::newRow("topic in fragment with an anchor") << sample << "#Walls/Wall_Defaults.htm%23Layers" << wallDefaults;
    // As an index or a cross-reference reaches a topic.
    QTest::newRow("topic page with an anchor") << sample << "Content/Walls/Wall_Defaults.htm#Layers" << wallDefaults;
    const QUrl fixture = helpPage(QStringLiteral("Default.htm"));
    QTest::newRow("escaped question mark in the topic's name") << fixture << "#Why%3F.htm" << "Questions answered";
    // %23 belongs to the file name here, but in the Wall_Defaults row it starts an anchor. Both
    // readings have to keep working.
    QTest::newRow("escaped number sign in the topic's name") << fixture << "#No%231.htm" << "Number one";
    // %25 is the percent sign of 100%.htm, and the bare question mark after it starts a query that
    // is not part of the file name.
    QTest::newRow("escaped percent sign in the topic's name") << fixture << "#100%25.htm?x=1" << "Fully done";
    QTest::newRow("help set without a title page: the default page")
        << QUrl::fromLocalFile(bareHelp.filePath(QStringLiteral("Default.htm"))) << QString() << "Bare start";
    // Read as no alias map, so the id's topic is the default page, and nothing waits for a writer.
    QTest::newRow("help id, the alias map a FIFO: the default page")
        << QUrl::fromLocalFile(fifoHelp.filePath(QStringLiteral("Default.htm"))) << "#cshid=5" << "Piped start";
}

// Shows a topic, exports it and reads the PDF back: its page size, the topic's own words, and the
// absence of the contents pane.
void PdfExportTest::export_writesBareTopicOnA4AndOpensIt()
{
    QFETCH(QUrl, defaultPage);
    QFETCH(QString, shown);
    QFETCH(QString, topicText);

    PanelWindow window(defaultPage);
    QVERIFY(window.showAndLoad());
    // A text that starts with # resolves to the default page with that fragment; any other
    // replaces the page. An empty one needs no navigation, as the default page is already shown.
    if (!shown.isEmpty())
        QVERIFY(window.show(defaultPage.resolved(QUrl(shown))));
    DesktopRecorder desktop;
    bool idleWhenOpened = false;
    // Notes the state at the very moment of opening. A check after the wait could not tell whether
    // the viewer became idle before or after it.
    desktop.onOpened = [&](const QUrl &) { idleWhenOpened = window.isIdle(); };
    // Each row saves to a folder named after its tag, so it cannot pass on the PDF of another row.
    const QString folder = outputFolder(QString::fromLatin1(QTest::currentDataTag()));
    const QString target = QDir(folder).filePath(QStringLiteral("Topic.pdf"));

    SaveDialogSeen seen;
    ModalDriver driver;
    driver.then(answerSaveDialog(&seen, target));
    window.exportAction()->trigger();

    QVERIFY2(driver.finished(), "no save dialog");
    // The dialog is closed, but the topic is still being loaded and printed, so the trigger
    // returns with the export under way.
    QVERIFY(window.isBusy());
    // The folder is stored once the file is chosen, not when the PDF is finished.
    QCOMPARE(storedExportFolder(), folder);
    // Opening comes last, so once the address is noted the file can be read.
    QTRY_COMPARE_WITH_TIMEOUT(desktop.openedUrls.size(), 1, outputTimeout);
    QCOMPARE(desktop.openedUrls.first(), QUrl::fromLocalFile(target));
    QVERIFY2(idleWhenOpened, "the PDF was opened before the cursor and the actions were restored");
    QVERIFY(window.isIdle());
    QVERIFY2(driver.problems.isEmpty(), qPrintable(driver.problems.join(QLatin1Char('\n'))));

    const QString pageSize = pdfPageSize(target);
    QVERIFY2(isA4(pageSize), qPrintable(pageSize));
    const QString text = pdfText(target);
    QVERIFY2(text.contains(topicText), qPrintable(text));
    // Words of the contents pane around the topic on screen.
    QVERIFY2(!text.contains(QLatin1String("Contents")), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("Adding Skylights")), qPrintable(text));
}

// A missing topic, and topics outside the help folder, which are never loaded.
void PdfExportTest::topicNotLoadable_showsFailureBoxAndKeepsFolder_data()
{
    QTest::addColumn<QString>("fragment");
    // Whether the export turns the topic down with a log line. A missing file inside the help
    // folder is not turned down; its load merely fails.
    QTest::addColumn<bool>("refused");

    QTest::newRow("missing topic file") << "Removed/Topic.htm" << false;
    QTest::newRow("fragment climbing out") << climbingOut() << true;
    // Turns ../../b into %2e%2e/%2e%2e/b, which means the same place once decoded, so the check
    // must not depend on how the dots are spelled.
    QTest::newRow("fragment climbing out, dots escaped")
        << QString(climbingOut()).replace(QLatin1String(".."), QLatin1String("%2e%2e")) << true;
    QTest::newRow("alias link climbing out") << "cshid=77" << true;
    // Counts in step with initTestCase, so each row's id leads to the way it is named after.
    int id = firstTrickId;
    for (const HostileLinks::Way &way : toOutside->ways())
        QTest::addRow("alias link, %s", way.name.constData()) << QStringLiteral("cshid=%1").arg(id++) << true;
}

// Expects the same outcome for a missing and a refused topic: one failure box, no file and nothing
// opened. The log alone tells them apart.
void PdfExportTest::topicNotLoadable_showsFailureBoxAndKeepsFolder()
{
    QFETCH(QString, fragment);
    QFETCH(bool, refused);

    PanelWindow window(helpPage(QStringLiteral("Default.htm")));
    QVERIFY(window.showAndLoad());
    QUrl shown = helpPage(QStringLiteral("Default.htm"));
    shown.setFragment(fragment);
    QVERIFY(window.show(shown));
    // Starts after the page has been shown, so that just the export's own messages are counted.
    const LogCapture log;
    DesktopRecorder desktop;
    const QString folder = outputFolder(QStringLiteral("missing"));
    const QString target = QDir(folder).filePath(QStringLiteral("Topic.pdf"));

    SaveDialogSeen seen;
    QStringList boxes;
    bool idleUnderBox = false;
    ModalDriver driver;
    // The second step looks at the viewer while the failure box is still open; after it has
    // closed, the order of the two could no longer be seen.
    driver.then(answerSaveDialog(&seen, target)).then([&](QWidget *modal) {
        idleUnderBox = window.isIdle();
        return closeMessageBox(&boxes)(modal);
    });
    window.exportAction()->trigger();

    // The box comes after the load has been tried, well after the trigger has returned, so this
    // wait needs the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(driver.finished(), outputTimeout);
    QVERIFY2(driver.problems.isEmpty(), qPrintable(driver.problems.join(QLatin1Char('\n'))));
    QCOMPARE(boxes, QStringList{failureBox});
    QVERIFY2(idleUnderBox, "the failure box came before the viewer was idle again");
    QVERIFY(window.isIdle());
    // A failed export still keeps the folder the reader chose.
    QCOMPARE(storedExportFolder(), folder);
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(desktop.openedUrls, QList<QUrl>());
    QCOMPARE(log.linesStartingWith(QStringLiteral("Debug: Refused to put out a topic outside the help folder")).size(),
             refused ? 1 : 0);
}

void PdfExportTest::noTopicPage_suggestsExportedHelpAndFails()
{
    PanelWindow window(helpPage(QStringLiteral("Default.htm")));
    QVERIFY(window.showAndLoad());
    // The panel has to notice that its view is gone, which the next line confirms. The export then
    // has neither a title nor a topic to work with.
    delete window.panel->getWebView();
    QVERIFY(!window.panel->getWebView());
    DesktopRecorder desktop;
    const QString target = QDir(outputFolder(QStringLiteral("nopage"))).filePath(QStringLiteral("Topic.pdf"));

    SaveDialogSeen seen;
    QStringList boxes;
    ModalDriver driver;
    driver.then(answerSaveDialog(&seen, target)).then(closeMessageBox(&boxes));
    window.exportAction()->trigger();

    QTRY_VERIFY_WITH_TIMEOUT(driver.finished(), outputTimeout);
    QVERIFY2(driver.problems.isEmpty(), qPrintable(driver.problems.join(QLatin1Char('\n'))));
    // Without a title the general name is offered, in the download folder because init has cleared
    // the setting. The dialog still comes first, and the failure after it.
    QCOMPARE(seen.suggested, QDir(downloadFolder()).filePath(QStringLiteral("Exported Help.pdf")));
    QCOMPARE(boxes, QStringList{failureBox});
    QVERIFY(window.isIdle());
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(desktop.openedUrls, QList<QUrl>());
}

void PdfExportTest::pagePrintRequestWhileExporting_ignoredAndExportGoesOn()
{
    PanelWindow window(helpPage(QStringLiteral("Default.htm")));
    QVERIFY(window.showAndLoad());
    QVERIFY(window.show(helpPage(QStringLiteral("Content/Slow.htm"))));
    // The default page and the slow topic make two loads. The slow page must be through with its
    // own two seconds before it can answer the script below.
    QTRY_COMPARE_WITH_TIMEOUT(window.loads->size(), 2, loadTimeout);
    DesktopRecorder desktop;
    const QString target = QDir(outputFolder(QStringLiteral("busy"))).filePath(QStringLiteral("Slow Topic.pdf"));

    SaveDialogSeen seen;
    ModalDriver driver;
    driver.then(answerSaveDialog(&seen, target));
    window.exportAction()->trigger();
    QVERIFY(driver.finished());
    QVERIFY(window.isBusy());

    // The page's request gets no box and no dialog, only a line in the log.
    const LogCapture log;
    // window.print() gives undefined, which would arrive as an invalid value; the closing 1 makes
    // a valid result prove that the script ran.
    QVERIFY(runJavaScript(window.page(), QStringLiteral("window.print(); window.print(); 1")).isValid());
    // Had the export ended by now, the checks around this line would show nothing about a request
    // made during it.
    QVERIFY2(window.isBusy(), "the print request did not meet the running export");
    QCOMPARE(log.linesStartingWith(
                    QStringLiteral("Debug: Did not print for the page without a click or key press of the reader"))
                 .size(),
             1);

    // Another output asked for by the program meets the busy box, one at a time however often it is asked.
    QStringList boxes;
    // Asks for another print while the busy box is open. A second box for it would show up in the
    // driver's problems or as another entry in boxes.
    driver.then([&](QWidget *modal) {
        QMetaObject::invokeMethod(window.panel, "print");
        return closeMessageBox(&boxes)(modal);
    });
    // Called by name as a slot. It runs at once in this thread and stays inside the box until the
    // step closes it, so finished() holds on the next line.
    QMetaObject::invokeMethod(window.panel, "print");
    QVERIFY(driver.finished());
    QCOMPARE(boxes, QStringList{busyBox});

    // The export that was running must still end normally after both kinds of request.
    QTRY_COMPARE_WITH_TIMEOUT(desktop.openedUrls.size(), 1, outputTimeout);
    QCOMPARE(desktop.openedUrls.first(), QUrl::fromLocalFile(target));
    QVERIFY(window.isIdle());
    QVERIFY2(driver.problems.isEmpty(), qPrintable(driver.problems.join(QLatin1Char('\n'))));
    QVERIFY(pdfText(target).contains(QLatin1String("Slow topic")));
}

void PdfExportTest::windowGoesWhileExporting_cursorRestored()
{
    // Held by pointer so that it can be destroyed in the middle of the export.
    auto window = std::make_unique<PanelWindow>(helpPage(QStringLiteral("Default.htm")));
    QVERIFY(window->showAndLoad());
    QVERIFY(window->show(helpPage(QStringLiteral("Content/Slow.htm"))));
    const QString target = QDir(outputFolder(QStringLiteral("gone"))).filePath(QStringLiteral("Slow Topic.pdf"));

    SaveDialogSeen seen;
    ModalDriver driver;
    driver.then(answerSaveDialog(&seen, target));
    window->window.findChild<QAction *>(QStringLiteral("exportPdfAction"))->trigger();
    QVERIFY(driver.finished());
    QVERIFY(window->isBusy());

    window.reset();
    // The override cursor belongs to the application, not to the window, so a busy cursor would
    // stay on after the window unless the export takes it back.
    QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::overrideCursor(), outputTimeout);
    QVERIFY2(driver.problems.isEmpty(), qPrintable(driver.problems.join(QLatin1Char('\n'))));
}

void PdfExportTest::exportNotice_namesFileAndOpensFolder_data()
{
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<QString>("message");
    // When the folder opens, the notice keeps its text; when it does not, the failure replaces it.
    QTest::addColumn<QString>("messageAfterOpenFolder");

    // {file} and {folder} as the reader sees them.
    QTest::newRow("desktop opens the PDF") << true << "Exported to {file}"
                                           << "Exported to {file}";
    QTest::newRow("desktop cannot open it") << false << "Exported to {file}, but no program could be found to open it."
                                            << "Could not open the folder {folder}.";
}

// Exports a topic, then uses the notice's two buttons, once with a desktop that opens files and
// once with one that cannot.
void PdfExportTest::exportNotice_namesFileAndOpensFolder()
{
    QFETCH(bool, desktopOpens);
    QFETCH(QString, message);
    QFETCH(QString, messageAfterOpenFolder);

    PanelWindow window(helpPage(QStringLiteral("Default.htm")));
    QVERIFY(window.showAndLoad());
    QVERIFY(window.show(helpPage(QStringLiteral("Content/Plain.htm"))));
    // Built when an export first reports.
    QVERIFY(!window.panel->findChild<ExportNotice *>());
    DesktopRecorder desktop({QStringLiteral("file")},
                            desktopOpens ? DesktopRecorder::Answer::Opens : DesktopRecorder::Answer::CannotOpen);
    const QString folder = outputFolder(QString::fromLatin1(QTest::currentDataTag()));
    const QString target = QDir(folder).filePath(QStringLiteral("Wall Tools.pdf"));

    SaveDialogSeen seen;
    ModalDriver driver;
    driver.then(answerSaveDialog(&seen, target));
    window.exportAction()->trigger();
    QVERIFY2(driver.finished(), "no save dialog");
    ExportNotice *notice = nullptr;
    // The notice does not exist until the export reports, so each round of the wait looks it up
    // again and keeps what it finds.
    QTRY_VERIFY_WITH_TIMEOUT((notice = window.panel->findChild<ExportNotice *>()) && notice->isVisible(),
                             outputTimeout);

    // Takes the text by value because replace() changes it in place. The reader sees native
    // separators, so the expected paths get them too.
    const auto shown = [&](QString text) {
        return text.replace(QStringLiteral("{file}"), QDir::toNativeSeparators(target))
            .replace(QStringLiteral("{folder}"), QDir::toNativeSeparators(folder));
    };
    QCOMPARE(notice->message(), shown(message));
    // A notice, not a question: nothing waits for an answer, and the reader's focus stays where it was.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!notice->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(window.isIdle());
    // A desktop that cannot open files leaves the list empty, although the PDF has been written.
    QCOMPARE(desktop.openedUrls, desktopOpens ? QList<QUrl>{QUrl::fromLocalFile(target)} : QList<QUrl>());

    auto *openFolder = notice->findChild<QAbstractButton *>(QStringLiteral("openFolderButton"));
    QVERIFY(openFolder && openFolder->isVisible());
    openFolder->click();
    QCOMPARE(notice->message(), shown(messageAfterOpenFolder));
    // The braces need the parentheses around them: the preprocessor would take the comma between
    // the two addresses for the end of a macro argument.
    QCOMPARE(desktop.openedUrls,
             desktopOpens ? (QList<QUrl>{QUrl::fromLocalFile(target), QUrl::fromLocalFile(folder)}) : QList<QUrl>());

    // The reader closes it; the next output would too.
    auto *close = notice->findChild<QAbstractButton *>(QStringLiteral("closeExportNoticeButton"));
    QVERIFY(close);
    close->click();
    QVERIFY(!notice->isVisible());
    QVERIFY2(driver.problems.isEmpty(), qPrintable(driver.problems.join(QLatin1Char('\n'))));
}

HELPVIEWER_TEST_MAIN(PdfExportTest)
#include "tst_pdfexport.moc"
