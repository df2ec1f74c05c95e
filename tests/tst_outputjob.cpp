#include "LogCapture.h"
#include "PanelTestTools.h"
#include "TestMain.h"
#include "TestTools.h"
#include "app/OutputJobsAtExit.h"
#include "output/OutputJob.h"
#include "webview/HelpViewerWebEnginePage.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineView>

namespace {

// Stands in for the desktop's PDF viewer.
class DesktopRecorder final : public QObject
{
    Q_OBJECT
public:
    DesktopRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl"); }
    ~DesktopRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QList<QUrl> openedUrls;

public slots:
    void openUrl(const QUrl &url) { openedUrls << url; }
};

// The printer of a job sent to a PDF file, as "Print to File (PDF)" in the print dialog does.
std::unique_ptr<QPrinter> printerToFile(const QString &path)
{
    std::unique_ptr<QPrinter> printer = OutputJob::createPrinter();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
}

// A job started on its own, as a panel would start it, with every signal it gives counted.
struct WatchedJob
{
    WatchedJob()
        : job(new OutputJob)
        , started(job, &OutputJob::started)
        , finished(job, &OutputJob::finished)
        , failed(job, &OutputJob::exportFailed)
    { }

    // Exports the topic to the file, or prints it on a printer that writes the file.
    void start(bool forPdf, const QUrl &defaultPage, const QUrl &topicUrl, const QString &file) const
    {
        job->setDefaultPage(defaultPage);
        if (forPdf)
            job->exportTopic(topicUrl, file);
        else
            job->printTopic(topicUrl, printerToFile(file));
    }

    // Running as the user sees it: the hidden view exists under the wait cursor.
    bool isRunning() const
    {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        return job && job->isRunning() && cursor && cursor->shape() == Qt::WaitCursor;
    }

    // Waits for the end of the job and for the job itself to go.
    bool waitForEnd() const
    {
        return QTest::qWaitFor([this] { return !finished.isEmpty() && !job; }, PanelTestTools::outputTimeout);
    }

    QPointer<OutputJob> job;
    QSignalSpy started;
    QSignalSpy finished;
    QSignalSpy failed;
};

QByteArray page(const QByteArray &title, const QByteArray &body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" + body
        + "</body></html>";
}

} // namespace

class OutputJobTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void suggestedPdfFile_data();
    void suggestedPdfFile();
    void putOut_writesFileOrEndsCleanly_data();
    void putOut_writesFileOrEndsCleanly();
    void topicNavigatesItself_onlyFirstLoadIsPutOut_data();
    void topicNavigatesItself_onlyFirstLoadIsPutOut();
    void putOut_keepsHalfInchFromEveryEdge_data();
    void putOut_keepsHalfInchFromEveryEdge();
    void endOfProcess_waitsOrCancels_data();
    void endOfProcess_waitsOrCancels();
    void endOfProcess_forgetsJobDeletedWhileRunning();

private:
    QUrl topic(const QString &name) const { return QUrl::fromLocalFile(help.filePath(name)); }
    QUrl defaultPage() const { return topic(QStringLiteral("Default.htm")); }
    QString target(const QString &name) const { return output.filePath(name); }

    QTemporaryDir help;
    QTemporaryDir output;
    QTemporaryDir outside;
};

void OutputJobTest::initTestCase()
{
    QVERIFY(help.isValid() && output.isValid() && outside.isValid());
    writeFile(help.filePath(QStringLiteral("Plain.htm")), page("Wall Tools", "<h1>Drawing walls</h1>"));
    writeFile(outside.filePath(QStringLiteral("Outside.htm")), page("Outside", "<h1>Not help</h1>"));
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("Outside.htm")), help.filePath(QStringLiteral("Linked.htm"))));
    // Leaves as soon as it has loaded; its length keeps the output busy for a while after that.
    const QByteArray filler = QByteArray("<p>Walls are drawn segment by segment along the pointer.</p>").repeated(200);
    writeFile(help.filePath(QStringLiteral("Leaving.htm")),
              page("Leaving",
                   "<h1>First topic</h1>" + filler
                       + "<script>window.addEventListener('load', () => "
                         "setTimeout(() => location.replace('Arrived.htm'), 0));</script>"));
    writeFile(help.filePath(QStringLiteral("Arrived.htm")), page("Arrived", "<h1>Second topic</h1>"));
    // Text from the page's very edge, in lines long enough to reach its other side, over more than one page.
    writeFile(help.filePath(QStringLiteral("Edges.htm")),
              page("Edges",
                   "<style>body { margin: 0 }</style>"
                       + QByteArray("<p>Walls are drawn segment by segment along the pointer, and each segment joins "
                                    "the one before it at a corner the tool cleans up by itself.</p>")
                             .repeated(60)));
}

void OutputJobTest::suggestedPdfFile_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("plain title") << "Wall Tools"
                                 << "Wall Tools.pdf";
    QTest::newRow("last path component up to its first full stop") << "Walls/Wall Tools 2.0"
                                                                   << "Wall Tools 2.pdf";
    QTest::newRow("nothing before the first full stop") << ".Net Settings"
                                                        << "Exported Help.pdf";
    QTest::newRow("ends in a slash") << "Walls/"
                                     << "Exported Help.pdf";
    QTest::newRow("empty") << QString() << "Exported Help.pdf";
}

void OutputJobTest::suggestedPdfFile()
{
    QFETCH(QString, title);
    QFETCH(QString, fileName);

    const QString folder = QStringLiteral("/home/reader/Exports");
    QCOMPARE(OutputJob::suggestedPdfFile(folder, title), folder + QLatin1Char('/') + fileName);
}

void OutputJobTest::putOut_writesFileOrEndsCleanly_data()
{
    QTest::addColumn<bool>("forPdf");
    QTest::addColumn<QString>("topicFile");
    QTest::addColumn<bool>("produced");
    QTest::addColumn<bool>("refused");

    const QString climbingOut = QDir(help.path()).relativeFilePath(outside.filePath(QStringLiteral("Outside.htm")));
    for (const bool forPdf : {true, false}) {
        const char *kind = forPdf ? "export" : "print";
        QTest::addRow("%s topic file", kind) << forPdf << "Plain.htm" << true << false;
        QTest::addRow("%s missing topic file", kind) << forPdf << "Removed.htm" << false << false;
        // What the panel hands over when it has no page to resolve.
        QTest::addRow("%s empty topic URL", kind) << forPdf << QString() << false << false;
        // What a fragment or an alias link with ".." in it resolves to.
        QTest::addRow("%s topic climbing out of the help folder", kind) << forPdf << climbingOut << false << true;
        QTest::addRow("%s symbolic link pointing out", kind) << forPdf << "Linked.htm" << false << true;
    }
}

void OutputJobTest::putOut_writesFileOrEndsCleanly()
{
    QFETCH(bool, forPdf);
    QFETCH(QString, topicFile);
    QFETCH(bool, produced);
    QFETCH(bool, refused);

    DesktopRecorder desktop;
    const LogCapture log;
    const QString file = target(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf"));
    WatchedJob watched;
    watched.start(forPdf, defaultPage(), topicFile.isEmpty() ? QUrl() : topic(topicFile), file);
    QCOMPARE(watched.started.size(), 1);
    QVERIFY(watched.isRunning());
    // The page class of the view on screen, with its boundary and request rules.
    QVERIFY(qobject_cast<HelpViewerWebEnginePage *>(watched.job->hiddenView()->page()));

    QVERIFY(watched.waitForEnd());
    QCOMPARE(watched.finished.size(), 1);
    // A print that fails ends silently.
    QCOMPARE(watched.failed.size(), forPdf && !produced ? 1 : 0);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(QFileInfo::exists(file), produced);
    QCOMPARE(desktop.openedUrls, forPdf && produced ? QList<QUrl>{QUrl::fromLocalFile(file)} : QList<QUrl>());
    if (produced)
        QVERIFY(PanelTestTools::isA4(PanelTestTools::pdfPageSize(file)));
    // A print to a PDF file is written as the export is, with the topic's text, not as page images.
    if (produced)
        QVERIFY(PanelTestTools::pdfText(file).contains(QLatin1String("Drawing walls")));
    const QStringList refusals = log.linesStartingWith(QStringLiteral("Debug: Refused to put out a topic outside"));
    QCOMPARE(refusals.size(), refused ? 1 : 0);
}

void OutputJobTest::topicNavigatesItself_onlyFirstLoadIsPutOut_data()
{
    QTest::addColumn<bool>("forPdf");

    QTest::newRow("export") << true;
    QTest::newRow("print") << false;
}

void OutputJobTest::topicNavigatesItself_onlyFirstLoadIsPutOut()
{
    QFETCH(bool, forPdf);

    // Whether the page's next load lands before the output is done is the engine's race; what is checked holds
    // either way, and the case counts once the next load has been seen while a job ran.
    constexpr int attempts = 5;
    bool navigatedWhileRunning = false;
    for (int attempt = 0; attempt < attempts && !navigatedWhileRunning; ++attempt) {
        DesktopRecorder desktop;
        LogCapture log;
        const QString file = target(QStringLiteral("leaving %1 %2.pdf")
                                        .arg(QString::fromLatin1(QTest::currentDataTag()))
                                        .arg(attempt));
        WatchedJob watched;
        watched.start(forPdf, defaultPage(), topic(QStringLiteral("Leaving.htm")), file);
        QSignalSpy loads(watched.job->hiddenView(), &QWebEngineView::loadFinished);
        qsizetype loadsWhileRunning = 0;
        connect(watched.job, &OutputJob::finished, this, [&] { loadsWhileRunning = loads.size(); });

        QVERIFY(watched.waitForEnd());
        navigatedWhileRunning = loadsWhileRunning == 2;
        QCOMPARE(watched.finished.size(), 1);
        QCOMPARE(watched.failed.size(), 0);
        QCOMPARE(desktop.openedUrls, forPdf ? QList<QUrl>{QUrl::fromLocalFile(file)} : QList<QUrl>());
        QVERIFY(PanelTestTools::isA4(PanelTestTools::pdfPageSize(file)));
        // A second output on the same view is refused with a warning, or worse.
        const QStringList warnings = log.linesStartingWith(QStringLiteral("Warning: "));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        {
            const QString text = PanelTestTools::pdfText(file);
            QVERIFY2(text.contains(QLatin1String("First topic")) && !text.contains(QLatin1String("Second topic")),
                     qPrintable(text));
        }
    }
    QVERIFY2(navigatedWhileRunning, "the page never navigated while a job ran");
}

void OutputJobTest::putOut_keepsHalfInchFromEveryEdge_data()
{
    QTest::addColumn<bool>("forPdf");

    QTest::newRow("export") << true;
    QTest::newRow("print to a PDF file") << false;
}

void OutputJobTest::putOut_keepsHalfInchFromEveryEdge()
{
    QFETCH(bool, forPdf);

    // In points, as the PDF measures its pages; a printer would cut what lies closer to the edge.
    constexpr double margin = 36.0;
    constexpr double tolerance = 3.0;
    const QSizeF a4(595.28, 841.89);

    DesktopRecorder desktop;
    const QString file
        = target(QStringLiteral("edges ") + QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf"));
    WatchedJob watched;
    watched.start(forPdf, defaultPage(), topic(QStringLiteral("Edges.htm")), file);
    QVERIFY(watched.waitForEnd());
    QVERIFY(PanelTestTools::isA4(PanelTestTools::pdfPageSize(file)));

    // The printed pages are images: their ink, rendered at one pixel a point, stands in for the words. A page
    // after the first shows whether the margins hold on every page.
    constexpr int pointsPerInch = 72;
    const QRectF content = forPdf
        ? PanelTestTools::pdfTextBounds(file)
        : QRectF(PanelTestTools::inkBounds(PanelTestTools::pdfPage(file, 1, pointsPerInch))
                 | PanelTestTools::inkBounds(PanelTestTools::pdfPage(file, 2, pointsPerInch)));
    const QRectF allowed
        = QRectF(QPointF(0, 0), a4)
              .adjusted(margin - tolerance, margin - tolerance, tolerance - margin, tolerance - margin);
    const QString where = QStringLiteral("content at %1, %2 to %3, %4")
                              .arg(content.left())
                              .arg(content.top())
                              .arg(content.right())
                              .arg(content.bottom());
    QVERIFY2(!content.isEmpty() && allowed.contains(content), qPrintable(where));
    // The text starts at the margin, not somewhere further in where any margin would pass.
    QVERIFY2(content.left() < margin + tolerance, qPrintable(where));
}

// After the window has gone: a job that ends within the bound writes its file, one still running after it is
// cancelled and leaves none.
void OutputJobTest::endOfProcess_waitsOrCancels_data()
{
    QTest::addColumn<bool>("forPdf");
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<bool>("produced");

    for (const bool forPdf : {true, false}) {
        const char *kind = forPdf ? "export" : "print";
        QTest::addRow("%s within the bound", kind) << forPdf << 120000 << true;
        QTest::addRow("%s beyond the bound", kind) << forPdf << 0 << false;
    }
}

void OutputJobTest::endOfProcess_waitsOrCancels()
{
    QFETCH(bool, forPdf);
    QFETCH(int, boundMs);
    QFETCH(bool, produced);

    DesktopRecorder desktop;
    const QString file = target(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf"));
    OutputJobsAtExit atExit;
    WatchedJob watched;
    watched.start(forPdf, defaultPage(), topic(QStringLiteral("Plain.htm")), file);
    QCOMPARE(atExit.runningCount(), 1);
    QVERIFY(atExit.finishRunningJobs(std::chrono::milliseconds(boundMs)));
    QCOMPARE(atExit.runningCount(), 0);
    QCOMPARE(watched.finished.size(), 1);
    QCOMPARE(watched.failed.size(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(QFileInfo::exists(file), produced);
    QVERIFY(QTest::qWaitFor([&] { return !watched.job; }, PanelTestTools::outputTimeout));
}

// Whoever deletes a running job has ended it: the end of the process does not wait for it.
void OutputJobTest::endOfProcess_forgetsJobDeletedWhileRunning()
{
    OutputJobsAtExit atExit;
    WatchedJob watched;
    watched.start(true, defaultPage(), topic(QStringLiteral("Plain.htm")), target(QStringLiteral("deleted.pdf")));
    QCOMPARE(atExit.runningCount(), 1);
    delete watched.job.data();
    QCOMPARE(atExit.runningCount(), 0);
    QVERIFY(atExit.finishRunningJobs(std::chrono::milliseconds(0)));
    QVERIFY(!QGuiApplication::overrideCursor());
}

HELPVIEWER_TEST_MAIN(OutputJobTest)
#include "tst_outputjob.moc"
