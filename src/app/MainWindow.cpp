#include "app/MainWindow.h"

#include "platform/ForegroundActivation.h"
#include "panel/HelpViewerPanel.h"
#include "app/SettingsKeys.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>
#include <QSettings>
#include <QUrl>

namespace {

QRect defaultWindowRect(QWidget *widget)
{
    const QScreen *screen = widget->screen();
    if (!screen)
        return QRect();
    const QRect available = screen->availableGeometry();
    const int width = available.width();
    const int height = available.height();
    return QRect(available.x() + width / 4, available.y() + height / 4, width / 2, height / 2);
}

QRect savedWindowRect(QWidget *widget)
{
    const QSettings settings;
    const QVariant left = settings.value(SettingsKeys::windowRectLeft(), QVariant());
    const QVariant top = settings.value(SettingsKeys::windowRectTop(), QVariant());
    const QVariant width = settings.value(SettingsKeys::windowRectWidth(), QVariant());
    const QVariant height = settings.value(SettingsKeys::windowRectHeight(), QVariant());
    if (left.isNull() || top.isNull() || width.isNull() || height.isNull())
        return defaultWindowRect(widget);

    // Values that are no numbers, an empty rectangle or one beyond what a widget can have come from
    // corrupt settings; such a window would open out of the user's reach.
    bool leftOk = false;
    bool topOk = false;
    bool widthOk = false;
    bool heightOk = false;
    const int x = left.toInt(&leftOk);
    const int y = top.toInt(&topOk);
    const int w = width.toInt(&widthOk);
    const int h = height.toInt(&heightOk);
    const auto inRange = [](int value) { return value >= -QWIDGETSIZE_MAX && value <= QWIDGETSIZE_MAX; };
    if (!leftOk || !topOk || !widthOk || !heightOk || !inRange(x) || !inRange(y) || w <= 0 || h <= 0
        || w > QWIDGETSIZE_MAX || h > QWIDGETSIZE_MAX)
        return defaultWindowRect(widget);
    return QRect(x, y, w, h);
}

} // namespace

MainWindow::MainWindow(const QHostAddress &serverAddress, quint16 serverPort, const QString &defaultPage,
                       std::optional<int> initialHelpId)
    : inputListener(this, serverAddress, serverPort)
{
    QRect rect = savedWindowRect(this);
    const QVariant storedState = QSettings().value(SettingsKeys::windowState(), QVariant());
    const int windowStateBits = storedState.isNull() ? 0 : storedState.toInt();

    const QUrl defaultPageUrl(defaultPage, QUrl::TolerantMode);
    panel = new HelpViewerPanel(this, defaultPageUrl);
    setCentralWidget(panel);

    if (QScreen *currentScreen = screen()) {
        // A rectangle left behind on a monitor that is gone would open the window out of reach.
        if (!currentScreen->virtualSiblingAt(rect.topLeft()) && !currentScreen->virtualSiblingAt(rect.topRight()))
            rect = defaultWindowRect(this);
    }
    setGeometry(rect);

    const Qt::WindowStates storedWindowState = Qt::WindowStates::fromInt(windowStateBits);
    if (storedWindowState & (Qt::WindowMaximized | Qt::WindowFullScreen))
        setWindowState(storedWindowState);

    connect(&inputListener, &InputListener::inputReceived, &commandParser, &CommandParser::handleInputReceived);
    connect(&commandParser, &CommandParser::showUrl, panel, &HelpViewerPanel::showUrl);
    connect(&commandParser, &CommandParser::showId, panel, &HelpViewerPanel::showId);
    connect(&commandParser, &CommandParser::showWindow, this, &MainWindow::handleShowWindow);

    setWindowTitle(QCoreApplication::applicationName());

    if (initialHelpId)
        panel->showId(*initialHelpId, true);
    else
        panel->showUrl(defaultPageUrl);
}

MainWindow::~MainWindow() = default;

HelpViewerPanel *MainWindow::helpPanel() const
{
    return panel;
}

void MainWindow::handleShowWindow(bool show)
{
    setVisible(show);
    if (show && isMinimized())
        showNormal();
    raise();
    activateWindow();
}

bool MainWindow::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate && internalWinId())
        ForegroundActivation::takeForeground(this);
    return QMainWindow::event(e);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    {
        QSettings settings;
        const QRect rect = geometry();
        settings.setValue(SettingsKeys::windowRectLeft(), rect.x());
        settings.setValue(SettingsKeys::windowRectTop(), rect.y());
        settings.setValue(SettingsKeys::windowRectWidth(), rect.width());
        settings.setValue(SettingsKeys::windowRectHeight(), rect.height());
    }
    const int stateBits = (windowState() & ~Qt::WindowMinimized).toInt();
    QSettings().setValue(SettingsKeys::windowState(), stateBits);
    QWidget::closeEvent(event);
}
