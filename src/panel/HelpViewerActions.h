#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class HelpViewerPanel;
class QAction;
class QMenuBar;
class QToolBar;
class QWebEnginePage;
class QWidget;

// Every command of the viewer, made, set up and connected to its slot of the panel in one place. The panel puts
// the toolbar in its layout; the window that owns the menu bar fills it from here.
class HelpViewerActions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpViewerActions)
public:
    struct CheckedStates
    {
        bool stickyMode = false;
        bool showAddress = false;
    };

    // Back and Forward are the page's own actions; without a page they are absent.
    HelpViewerActions(HelpViewerPanel *panel, QWebEnginePage *page, CheckedStates checked);
    ~HelpViewerActions() override;

    // By object name, as tests find them too; null for Back and Forward when there was no page, or once the page
    // is gone.
    QAction *action(const char *objectName) const;
    QAction *printAction() const { return action("printAction"); }
    QAction *exportPdfAction() const { return action("exportPdfAction"); }
    QAction *findInPageAction() const { return action("findInPageAction"); }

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
    struct Row;
    // One row per action, in the order of the toolbar and the "&Action" menu.
    static const Row rows[];

    // The action of each row, in the rows' order.
    std::vector<QPointer<QAction>> created;
};
