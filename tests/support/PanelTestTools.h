#pragma once

#include "TestTools.h"
#include "output/OutputController.h"
#include "panel/HelpViewerActions.h"
#include "panel/HelpViewerPanel.h"
#include "webview/HelpViewerWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRectF>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWebEnginePage>

#include <deque>
#include <functional>
#include <memory>

// Helpers shared by the panel's print, export and action tests.
namespace PanelTestTools {

constexpr int loadTimeout = 30000;
constexpr int outputTimeout = 60000;

// The find field's tint when a term with text is not found.
inline const QColor findMissTint(255, 0, 0, 127);

inline QPushButton *buttonWithText(QWidget *parent, const QString &text)
{
    const QList<QPushButton *> buttons = parent->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Whether the line edit's Base and Window roles are the colour in every colour group.
inline bool hasBaseAndWindow(const QLineEdit *lineEdit, const QColor &color)
{
    const QPalette palette = lineEdit->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (palette.color(group, QPalette::Base) != color || palette.color(group, QPalette::Window) != color)
            return false;
    }
    return true;
}

// A main window with the panel as its central widget, as the viewer builds it.
class PanelWindow final
{
public:
    explicit PanelWindow(const QUrl &defaultPage)
        : panel(new HelpViewerPanel(&window, defaultPage))
        , loads(std::make_unique<QSignalSpy>(panel->getWebView(), &QWebEngineView::loadFinished))
    {
        window.setCentralWidget(panel);
        panel->getViewerActions()->fillMenuBar(window.menuBar());
        window.resize(1000, 700);
    }

    // Shows the window and waits until it is active and the default page has loaded.
    bool showAndLoad()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window)
            && QTest::qWaitFor([this] { return !loads->isEmpty(); }, loadTimeout);
    }

    QWebEnginePage *page() const { return panel->getWebView() ? panel->getWebView()->page() : nullptr; }

    // Shows a URL the way the host does and waits until the page reports it (a new fragment loads nothing).
    bool show(const QUrl &url)
    {
        panel->showUrl(url);
        return QTest::qWaitFor([this, url] { return page() && page()->url() == url; }, loadTimeout);
    }

    QToolBar *toolBar() const { return panel->findChild<QToolBar *>(); }

    // Actions by object name: their texts are for translators.
    QAction *action(const char *objectName) const { return window.findChild<QAction *>(QLatin1String(objectName)); }

    QAction *printAction() const { return action("printAction"); }
    QAction *exportAction() const { return action("exportPdfAction"); }
    bool outputActionsEnabled() const { return printAction()->isEnabled() && exportAction()->isEnabled(); }
    bool outputActionsDisabled() const { return !printAction()->isEnabled() && !exportAction()->isEnabled(); }

    // A job's hidden view exists.
    bool isOutputRunning() const
    {
        const auto *output = panel->findChild<OutputController *>(QStringLiteral("outputController"));
        return output && output->isRunning();
    }

    // Idle as the user sees it: nothing running, both actions usable, the normal cursor.
    bool isIdle() const { return !isOutputRunning() && outputActionsEnabled() && !QGuiApplication::overrideCursor(); }

    // Busy as the user sees it: both actions disabled and the wait cursor.
    bool isBusy() const
    {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        return isOutputRunning() && outputActionsDisabled() && cursor && cursor->shape() == Qt::WaitCursor;
    }

    QMainWindow window;
    HelpViewerPanel *panel;
    std::unique_ptr<QSignalSpy> loads;
};

// Modal dialogs run nested event loops under the call that opened them, so a test cannot wait for one and then
// act on it. The driver answers them from inside their loop, one step after another.
class ModalDriver final
{
public:
    // A step gets the active modal widget and returns true once it has dealt with it, false for "not mine yet".
    using Step = std::function<bool(QWidget *modal)>;

    ModalDriver()
    {
        timer.setInterval(pollInterval);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] { poll(); });
        timer.start();
        sinceProgress.start();
    }

    ModalDriver &then(Step step)
    {
        steps.push_back(std::move(step));
        return *this;
    }

    bool finished() const { return steps.empty(); }
    // Modal widgets that no step expected, and steps that waited in vain; each was closed.
    QStringList problems;

    static QString describe(QWidget *modal)
    {
        return QString::fromLatin1(modal->metaObject()->className()) + QStringLiteral(" \"") + modal->windowTitle()
            + QLatin1Char('"');
    }

private:
    static constexpr int pollInterval = 20;
    static constexpr int stepTimeout = 30000;

    static void close(QWidget *modal)
    {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }

    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (steps.empty()) {
            problems << describe(modal) + QStringLiteral(" appeared unexpectedly");
            close(modal);
            return;
        }
        if (steps.front()(modal)) {
            steps.pop_front();
            sinceProgress.restart();
        } else if (sinceProgress.elapsed() > stepTimeout) {
            problems << QStringLiteral("gave up waiting over ") + describe(modal);
            steps.clear();
            close(modal);
        }
    }

    QTimer timer;
    QElapsedTimer sinceProgress;
    std::deque<Step> steps;
};

// A step that takes the next message box, records "title|text" and closes it with its Ok button.
inline ModalDriver::Step closeMessageBox(QStringList *seen)
{
    return [seen](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return false;
        *seen << box->windowTitle() + QLatin1Char('|') + box->text();
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
        return true;
    };
}

// Clicks the button of the dialog's button box that has the given role, as the user would.
inline bool clickButton(QDialog *dialog, QDialogButtonBox::ButtonRole role)
{
    const QList<QDialogButtonBox *> boxes = dialog->findChildren<QDialogButtonBox *>();
    for (QDialogButtonBox *box : boxes) {
        const QList<QAbstractButton *> buttons = box->buttons();
        for (QAbstractButton *button : buttons) {
            if (box->buttonRole(button) == role && button->isVisible() && button->isEnabled()) {
                button->click();
                return true;
            }
        }
    }
    return false;
}

inline QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(outputTimeout) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What pdfinfo reports as "Page size", e.g. "595.28 x 841.89 pts (A4)"; empty when the file is no PDF.
inline QString pdfPageSize(const QString &path)
{
    const QStringList lines = runTool(QStringLiteral("pdfinfo"), {path}).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("Page size:")))
            return line.mid(int(qstrlen("Page size:"))).trimmed();
    }
    return QString();
}

// A4 portrait as pdfinfo tells it, "595.28 x 841.89 pts (A4)" give or take the rounding of the writer.
inline bool isA4(const QString &pageSize)
{
    constexpr double a4Width = 595.28;
    constexpr double a4Height = 841.89;
    constexpr double tolerance = 1.0;
    const QStringList parts = pageSize.split(QLatin1Char(' '));
    return parts.size() == 5 && qAbs(parts.at(0).toDouble() - a4Width) < tolerance && parts.at(1) == QLatin1String("x")
        && qAbs(parts.at(2).toDouble() - a4Height) < tolerance && parts.at(4) == QLatin1String("(A4)");
}

// The PDF's text with all white space folded to single spaces.
inline QString pdfText(const QString &path)
{
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")})
        .simplified();
}

// Where the words of a PDF with text lie, in points from the top left corner of their page, all pages together.
inline QRectF pdfTextBounds(const QString &path)
{
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"));
    const QString boxes = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QRectF bounds;
    for (const QRegularExpressionMatch &match : word.globalMatch(boxes)) {
        const auto at = [&match](int index) { return match.captured(index).toDouble(); };
        bounds |= QRectF(QPointF(at(1), at(2)), QPointF(at(3), at(4)));
    }
    return bounds;
}

// Where anything is drawn on an image of a page: the smallest rectangle around its pixels that are not near white.
inline QRect inkBounds(const QImage &page)
{
    constexpr int paperLightness = 230;
    QRect bounds;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixelColor(x, y).lightness() < paperLightness)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// A page of the PDF, counted from 1, rendered at the given resolution.
inline QImage pdfPage(const QString &path, int page, int dpi)
{
    const QString number = QString::number(page);
    const QString prefix = path + QStringLiteral(".page") + number;
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), number, QStringLiteral("-l"), number,
             QStringLiteral("-png"), QStringLiteral("-singlefile"), path, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

inline QImage pdfFirstPage(const QString &path, int dpi)
{
    return pdfPage(path, 1, dpi);
}

} // namespace PanelTestTools
