// The floor: the least a help viewer can be. One QWebEngineView loading a file URL, as large as the viewer's
// default window, telling on stdout when the load has finished. With --pdf it then exports a topic the way the
// viewer does (a hidden view loads it, printToPdf writes it) and reports how long each export took.
//
// Usage: helpviewer_baseline URL [--pdf TOPIC_URL OUTPUT_DIR [COUNT]]

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>
#include <memory>

namespace {

constexpr int defaultExportCount = 4;

QPageLayout pdfLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0.5, 0.5, 0.5),
                       QPageLayout::Inch, QMarginsF(0, 0, 0, 0));
}

// Exports one topic after another through a hidden view of its own, like the viewer's panel.
class PdfExporter final : public QObject
{
public:
    PdfExporter(QWidget *parentWidget, const QUrl &topic, const QString &outputDir, int count)
        : parentWidget(parentWidget)
        , topic(topic)
        , outputDir(outputDir)
        , remaining(count)
    {
    }

    void exportNext()
    {
        if (remaining-- <= 0) {
            QCoreApplication::exit(0);
            return;
        }
        const QString path = QDir(outputDir).filePath(QStringLiteral("floor-%1.pdf").arg(index++));
        timer.start();
        view = std::make_unique<QWebEngineView>(parentWidget);
        connect(view.get(), &QWebEngineView::pdfPrintingFinished, this, [this](const QString &, bool success) {
            std::printf("pdf %s %.3f ms\n", success ? "ok" : "failed", double(timer.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            // Not from inside the view's own signal.
            QTimer::singleShot(0, this, [this] {
                view.reset();
                exportNext();
            });
        });
        connect(view.get(), &QWebEngineView::loadFinished, this, [this, path](bool ok) {
            if (!ok) {
                std::printf("pdf failed to load\n");
                QCoreApplication::exit(1);
                return;
            }
            view->printToPdf(path, pdfLayout(), QPageRanges());
        });
        view->load(topic);
    }

private:
    QWidget *parentWidget;
    QUrl topic;
    QString outputDir;
    int remaining;
    int index = 0;
    QElapsedTimer timer;
    std::unique_ptr<QWebEngineView> view;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: %s URL [--pdf TOPIC_URL OUTPUT_DIR [COUNT]]\n", argv[0]);
        return 2;
    }
    const QUrl url(arguments.at(1), QUrl::TolerantMode);

    QWebEngineView view;
    if (const QScreen *screen = view.screen()) {
        const QRect available = screen->availableGeometry();
        view.setGeometry(available.x() + available.width() / 4, available.y() + available.height() / 4,
                         available.width() / 2, available.height() / 2);
    }

    std::unique_ptr<PdfExporter> exporter;
    if (arguments.size() >= 5 && arguments.at(2) == QLatin1String("--pdf")) {
        const int count = arguments.size() >= 6 ? arguments.at(5).toInt() : defaultExportCount;
        exporter = std::make_unique<PdfExporter>(&view, QUrl(arguments.at(3), QUrl::TolerantMode), arguments.at(4),
                                                 count);
    }

    bool reported = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, &view, [&](bool ok) {
        if (reported)
            return;
        reported = true;
        // The same words as the viewer's log line, so one pattern finds both.
        std::printf("Loading of URL %s finished %s\n", qPrintable(view.url().toString()),
                    ok ? " successfully." : " unsuccessfully.");
        std::fflush(stdout);
        if (exporter)
            QTimer::singleShot(0, exporter.get(), [&exporter] { exporter->exportNext(); });
    });
    view.load(url);
    view.show();
    return application.exec();
}
