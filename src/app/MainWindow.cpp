#include "app/MainWindow.h"

#include "app/WindowPlacement.h"
#include "content/TopicUrls.h"
#include "core/Settings.h"
#include "panel/HelpViewerActions.h"
#include "panel/HelpViewerPanel.h"
#include "platform/ForegroundActivation.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QMenuBar>
#include <QScreen>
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

QList<WindowPlacement::ScreenArea> desktopScreens(QWidget *widget)
{
    QList<WindowPlacement::ScreenArea> screens;
    if (const QScreen *screen = widget->screen()) {
        for (const QScreen *sibling : screen->virtualSiblings())
            screens.append({sibling->geometry(), sibling->availableGeometry()});
    }
    return screens;
}

} // namespace

MainWindow::MainWindow(const QHostAddress &serverAddress, quint16 serverPort, const QString &defaultPage,
                       std::optional<int> initialHelpId)
    : inputListener(this, serverAddress, serverPort)
{
    const std::optional<QRect> savedRect = Settings::windowRect();
    const Qt::WindowStates storedWindowState = WindowPlacement::restoredState(Settings::windowState());

    // Everything below takes its help folder from this URL, so a localhost spelling is made local once, here.
    bool takenAsPath = false;
    const QUrl defaultPageUrl = TopicUrls::defaultPageFromText(defaultPage, &takenAsPath);
    if (takenAsPath)
        qInfo() << "The default page was given as a local path; it is taken as the file" << defaultPageUrl;
    panel = new HelpViewerPanel(this, defaultPageUrl);
    setCentralWidget(panel);
    // The menu bar is the window's: it fills it with the panel's actions.
    if (HelpViewerActions *actions = panel->getViewerActions())
        actions->fillMenuBar(menuBar());

    setGeometry(WindowPlacement::restoredRect(savedRect, desktopScreens(this), defaultWindowRect(this)));
    if (storedWindowState != Qt::WindowNoState)
        setWindowState(storedWindowState);

    connect(&inputListener, &InputListener::inputReceived, &commandParser, &CommandParser::handleInputReceived);
    connect(&commandParser, &CommandParser::showUrl, panel, &HelpViewerPanel::showUrl);
    connect(&commandParser, &CommandParser::showId, panel, &HelpViewerPanel::showId);
    connect(&commandParser, &CommandParser::showWindow, this, &MainWindow::handleShowWindow);
    // A visible window stays for the reader to finish; a hidden one would linger unseen.
    connect(&inputListener, &InputListener::connectionEnded, this, [this] {
        if (isVisible())
            return;
        qInfo() << "The host's connection ended while the window was hidden: closing.";
        emit closeRequested();
    });

    setWindowTitle(QCoreApplication::applicationName());

    // Without an id the first topic is the default page, which the view loads unless asked for another first;
    // asking again would load it twice (and hand a page the view does not show to the desktop twice).
    if (initialHelpId)
        panel->showId(*initialHelpId, true);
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
    if (e->type() == QEvent::ApplicationPaletteChange && panel)
        panel->followApplicationPalette();
    return QMainWindow::event(e);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    Settings::setWindowRect(geometry());
    Settings::setWindowState(windowState().toInt());
    QWidget::closeEvent(event);
}
