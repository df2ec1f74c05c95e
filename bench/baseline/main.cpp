// The floor: the least a help viewer can be. One QWebEngineView loading a file URL, as large as the viewer's
// default window, telling on stdout when the load has finished.
// --pdf: then exports a topic the way the viewer does (a hidden view loads it, printToPdf writes it) and reports
//   how long each export took.
// --host: connects to a loopback port and obeys bare lines "show", "hide" and "id N" (load URL#cshid=N), so the
//   web engine's share of a workload the viewer gets through its channel can be measured alone.
//
// Usage: helpviewer_baseline URL [--host PORT] [--pdf TOPIC_URL OUTPUT_DIR [COUNT]]

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QScreen>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>
#include <memory>

namespace {

constexpr int defaultExportCount = 4;

QPageLayout pdfLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0.5, 0.5, 0.5), QPageLayout::Inch,
                       QMarginsF(0, 0, 0, 0));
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
    { }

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

// The workload's commands, without any of the viewer's protocol.
class BareCommands final : public QObject
{
public:
    BareCommands(QWebEngineView *view, const QUrl &page, quint16 port)
        : view(view)
        , page(page)
    {
        connect(&socket, &QIODevice::readyRead, this, [this] {
            buffer += socket.readAll();
            qsizetype end;
            while ((end = buffer.indexOf('\n')) >= 0) {
                const QByteArray line = buffer.left(end).trimmed();
                buffer.remove(0, end + 1);
                if (line == "show") {
                    this->view->show();
                } else if (line == "hide") {
                    this->view->hide();
                } else if (line.startsWith("id ")) {
                    QUrl url = this->page;
                    url.setFragment(QStringLiteral("cshid=") + QString::fromLatin1(line.mid(3)));
                    this->view->load(url);
                }
            }
        });
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    }

private:
    QWebEngineView *view;
    QUrl page;
    QTcpSocket socket;
    QByteArray buffer;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: %s URL [--host PORT] [--pdf TOPIC_URL OUTPUT_DIR [COUNT]]\n", argv[0]);
        return 2;
    }
    const QUrl url(arguments.at(1), QUrl::TolerantMode);
    const qsizetype hostOption = arguments.indexOf(QStringLiteral("--host"));
    const qsizetype pdfOption = arguments.indexOf(QStringLiteral("--pdf"));

    QWebEngineView view;
    if (const QScreen *screen = view.screen()) {
        const QRect available = screen->availableGeometry();
        view.setGeometry(available.x() + available.width() / 4, available.y() + available.height() / 4,
                         available.width() / 2, available.height() / 2);
    }

    std::unique_ptr<BareCommands> commands;
    if (hostOption > 0 && hostOption + 1 < arguments.size())
        commands = std::make_unique<BareCommands>(&view, url, arguments.at(hostOption + 1).toUShort());
    std::unique_ptr<PdfExporter> exporter;
    if (pdfOption > 0 && pdfOption + 2 < arguments.size()) {
        const bool counted = pdfOption + 3 < arguments.size() && !arguments.at(pdfOption + 3).startsWith(u'-');
        const int count = counted ? arguments.at(pdfOption + 3).toInt() : defaultExportCount;
        exporter = std::make_unique<PdfExporter>(&view, QUrl(arguments.at(pdfOption + 1), QUrl::TolerantMode),
                                                 arguments.at(pdfOption + 2), count);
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
