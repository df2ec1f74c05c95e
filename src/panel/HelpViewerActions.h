#pragma once

#include <QObject>
#include <QPointer>

#include <array>

class QAction;
class QMenuBar;
class QToolBar;
class QWebEnginePage;
class QWidget;

// Every command of the viewer, made and set up in one place. The panel connects them and puts the toolbar in its
// layout; the window that owns the menu bar fills it from here.
class HelpViewerActions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpViewerActions)
public:
    // In creation order, which is also the order of the toolbar and the "&Action" menu.
    enum Id
    {
        StickyMode,
        Back,
        Forward,
        HomeTopic,
        Print,
        ExportPdf,
        ResetZoom,
        ZoomIn,
        ZoomOut,
        FindInPage,
        ShowAddress,
        About,
    };
    static constexpr int count = About + 1;

    struct CheckedStates
    {
        bool stickyMode = false;
        bool showAddress = false;
    };

    // Back and Forward are the page's own actions; without a page they are absent.
    HelpViewerActions(QObject *parent, QWebEnginePage *page, CheckedStates checked);
    ~HelpViewerActions() override;

    // Null for Back and Forward when there was no page, or once the page is gone.
    QAction *action(Id id) const;

    void setUpToolBar(QToolBar *toolBar) const;
    void fillMenuBar(QMenuBar *menuBar) const;
    // The widget (a line edit) no longer keeps the actions' shortcuts for itself, such as Ctrl+Home.
    void giveShortcutsPrecedenceIn(QWidget *widget);

    static void showAboutBox(QWidget *parent);
    // What the menus show beside an action: every key that triggers it, in the native format.
    static QString menuShortcutText(const QAction *action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::array<QPointer<QAction>, count> created;
};
