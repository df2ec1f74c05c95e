/*
 * Builds the viewer's commands from one static table and serves them to the toolbar, the menus and
 * the key handling. The constructor walks the table once, takes or creates an action per row, sets
 * it up and connects it to the panel. The list of actions it fills runs parallel to the table, so
 * a shared index links an action to its row in the lookup by name, the toolbar and the menus. The
 * event filter goes through the same list to keep text fields from claiming a key that belongs to
 * an enabled action.
 */
#include "panel/HelpViewerActions.h"

#include "core/AppInfo.h"
#include "panel/HelpViewerPanel.h"
#include "ui/ToolbarIcons.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyleOptionMenuItem>
#include <QToolBar>
#include <QWebEnginePage>
#include <QWidget>

#include <algorithm>

namespace {

// Read by setUpToolBar() and fillMenuBar(): the first value puts an action in both the toolbar and
// the action menu, the others in a single menu.
enum class Place
{
    ToolBarAndActionMenu,
    ActionMenu,
    HelpMenu
};

using Panel = HelpViewerPanel;
using States = HelpViewerActions::CheckedStates;

// What triggering an action runs: a slot of the panel, with or without the checked state; or nothing of the
// panel's for the page's own history actions.
struct Handler
{
    // The helpers below set one of the three members and leave the others at their neutral value,
    // which the constructor tests for.
    void (Panel::*slot)() = nullptr;
    void (Panel::*toggleSlot)(bool) = nullptr;
    QWebEnginePage::WebAction pageAction = QWebEnginePage::NoWebAction;
};

constexpr Handler runs(void (Panel::*slot)())
{
    return {slot, nullptr, QWebEnginePage::NoWebAction};
}

constexpr Handler toggles(void (Panel::*slot)(bool))
{
    return {nullptr, slot, QWebEnginePage::NoWebAction};
}

constexpr Handler pageAction(QWebEnginePage::WebAction action)
{
    return {nullptr, nullptr, action};
}

// Marks a row without a standard key; shortcutOf() compares against it.
constexpr auto noKey = QKeySequence::UnknownKey;
constexpr Place both = Place::ToolBarAndActionMenu;

} // namespace

// The table fills this by position, so a member added, removed or moved here needs the same change
// in every row.
struct HelpViewerActions::Row
{
    const char *objectName;
    const char *iconPath; // null: no icon
    const char *text;
    // Without the shortcut; the tool tip gets it appended.
    const char *tip;
    // Text shortcuts are parsed in the native format; the others are the platform's standard keys.
    const char *shortcutText;
    QKeySequence::StandardKey standardKey;
    bool checkable;
    // The start state of a checkable action; null: unchecked.
    bool States::*checkedFrom;
    Place place;
    // Applies to the menus only; the toolbar ignores it.
    bool separatorBefore;
    Handler handler;
};

// clang-format off
const HelpViewerActions::Row HelpViewerActions::rows[] = {
    {"stickyModeAction", ":/images/sticky_mode.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "Prevent &Dynamic Updates"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Prevent Help From Updating Dynamically"),
     "Ctrl+1", noKey, true, &States::stickyMode, both, false, toggles(&Panel::setDynamicUpdatesArePrevented)},
    {"backAction", ":/images/back.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "&Back"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Move Back In History"),
     nullptr, QKeySequence::Back, false, nullptr, both, false, pageAction(QWebEnginePage::Back)},
    {"forwardAction", ":/images/forward.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "&Forward"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Move Forward In History"),
     nullptr, QKeySequence::Forward, false, nullptr, both, false, pageAction(QWebEnginePage::Forward)},
    {"homeTopicAction", ":/images/home_topic.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "Home &Topic"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Show Default Help Topic"),
     nullptr, QKeySequence::MoveToStartOfDocument, false, nullptr, both, false, runs(&Panel::showDefaultTopic)},
    {"printAction", ":/images/print.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "&Print"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Print"),
     nullptr, QKeySequence::Print, false, nullptr, both, false, runs(&Panel::print)},
    {"exportPdfAction", ":/images/export_pdf.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "&Export PDF"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Export PDF"),
     "Ctrl+Shift+p", noKey, false, nullptr, both, false, runs(&Panel::exportPdf)},
    {"resetZoomAction", ":/images/reset_zoom.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "&Reset Zoom"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Reset Zoom"),
     "Ctrl+2", noKey, false, nullptr, both, false, runs(&Panel::resetZoom)},
    {"zoomInAction", ":/images/zoom_in.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "Zoom &In"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Zoom In"),
     nullptr, QKeySequence::ZoomIn, false, nullptr, both, false, runs(&Panel::zoomIn)},
    {"zoomOutAction", ":/images/zoom_out.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "Zoom &Out"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Zoom Out"),
     nullptr, QKeySequence::ZoomOut, false, nullptr, both, false, runs(&Panel::zoomOut)},
    {"findInPageAction", ":/images/search_text.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "&Find In Page"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Find In Page"),
     nullptr, QKeySequence::Find, true, nullptr, both, false, toggles(&Panel::toggleFindInFiles)},
    {"showAddressAction", nullptr,
     QT_TRANSLATE_NOOP("HelpViewerActions", "&Show Address"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Show Address"),
     "Ctrl+3", noKey, true, &States::showAddress, Place::ActionMenu, true, toggles(&Panel::toggleShowAddressWidget)},
    {"aboutAction", nullptr,
     QT_TRANSLATE_NOOP("HelpViewerActions", "&About..."),
     QT_TRANSLATE_NOOP("HelpViewerActions", "About..."),
     nullptr, noKey, false, nullptr, Place::HelpMenu, false, runs(&Panel::showAbout)},
};
// clang-format on

namespace {

// Keys that do the same on keyboards where the first one is awkward (no plus key, a numeric row away from 2).
// The tool tip names only the first.
struct ExtraShortcut
{
    const char *objectName;
    const char *keys;
};

constexpr ExtraShortcut extraShortcuts[] = {
    {"resetZoomAction", "Ctrl+0"},
    {"zoomInAction", "Ctrl+="},
};

// Appends to the keys already set, so it has to run after configureAction(), whose setShortcut()
// replaces the whole list. The main key stays first, which is the one a plain menu shows.
void addExtraShortcuts(QAction *action)
{
    QList<QKeySequence> keys = action->shortcuts();
    for (const ExtraShortcut &extra : extraShortcuts) {
        if (action->objectName() == QLatin1String(extra.objectName))
            keys << QKeySequence(QString::fromLatin1(extra.keys), QKeySequence::PortableText);
    }
    // An action without an entry in the table above is left untouched.
    if (keys.size() > action->shortcuts().size())
        action->setShortcuts(keys);
}

// The text wins over the standard key; a row with neither, such as aboutAction, gets an empty
// sequence, and configureAction() then sets no shortcut.
QKeySequence shortcutOf(const char *shortcutText, QKeySequence::StandardKey standardKey)
{
    if (shortcutText)
        return QKeySequence(QString::fromLatin1(shortcutText), QKeySequence::NativeText);
    if (standardKey != noKey)
        return QKeySequence(standardKey);
    return QKeySequence();
}

// An empty icon path or shortcut leaves what the action already has, which matters for the page's
// own actions: they arrive set up by the web engine.
void configureAction(QAction *action, const QString &iconPath, const QString &text, const QString &toolTip,
                     const QKeySequence &shortcut, bool checkable)
{
    if (!action) {
        qDebug() << "Attempting to configure a null action!";
        return;
    }
    if (!iconPath.isEmpty())
        action->setIcon(ToolbarIcons::icon(iconPath));
    QString fullToolTip = toolTip;
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // Shortcuts work whichever widget has the focus, the find bar's field and the web view included.
        action->setShortcutContext(Qt::ApplicationShortcut);
        // For stickyModeAction the tip ends in "Dynamically  (Ctrl+1)" where the platform writes
        // the key that way.
        fullToolTip += QStringLiteral("  (") + shortcut.toString(QKeySequence::NativeText) + QStringLiteral(")");
    }
    action->setToolTip(fullToolTip);
    action->setIconVisibleInMenu(false);
    action->setText(text);
    // The status tip takes the bare text, without the shortcut.
    action->setStatusTip(toolTip);
    // Has to come before the constructor's setChecked(), which has no effect on an action that is
    // not checkable.
    action->setCheckable(checkable);
}

// A menu lists only an action's first key; the others work as well, and a reader looking for the key they know
// should find it.
class ShortcutListingMenu final : public QMenu
{
public:
    ShortcutListingMenu(const QString &title, QWidget *parent)
        : QMenu(title, parent)
    { }

protected:
    // Called by QMenu for each entry it measures or paints, so the text follows later changes to
    // the shortcuts.
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override
    {
        QMenu::initStyleOption(option, action);
        // With fewer than two keys the base class's text is already complete.
        if (!action || action->shortcuts().size() < 2)
            return;
        // QMenu separates the label from the key by a tab. Only the part after it is replaced:
        // "&Reset Zoom", tab, "Ctrl+2" becomes "&Reset Zoom", tab, "Ctrl+2, Ctrl+0". Without a tab
        // no key is being shown, and the text stays as it is.
        const qsizetype tab = option->text.indexOf(QLatin1Char('\t'));
        if (tab >= 0)
            option->text = option->text.left(tab + 1) + HelpViewerActions::menuShortcutText(action);
    }
};

} // namespace

// The panel becomes the parent and so owns this object, which in turn owns the actions it creates.
HelpViewerActions::HelpViewerActions(HelpViewerPanel *panel, QWebEnginePage *page, CheckedStates checked)
    : QObject(panel)
{
    setObjectName(QStringLiteral("HelpViewerActions"));
    for (const Row &row : rows) {
        const Handler &handler = row.handler;
        const bool ofPage = handler.pageAction != QWebEnginePage::NoWebAction;
        if (ofPage && !page) {
            // The empty entry keeps the list in step with the table; skipping it would shift every
            // later action onto the wrong row.
            created.emplace_back();
            continue;
        }
        // An action of the page belongs to the page and may go before this object does; the
        // QPointer in the list then turns null.
        QAction *action = ofPage ? page->action(handler.pageAction) : new QAction(this);
        created.emplace_back(action);
        if (action)
            action->setObjectName(QLatin1String(row.objectName));
        // The table's texts are marked under the context "HelpViewerActions", the one tr() looks
        // in here, so a new row needs the same marking to be translated.
        configureAction(action, row.iconPath ? QString::fromLatin1(row.iconPath) : QString(), tr(row.text), tr(row.tip),
                        shortcutOf(row.shortcutText, row.standardKey), row.checkable);
        if (!action)
            continue;
        addExtraShortcuts(action);
        // The slot takes no argument, so the checked state that triggered() carries is dropped.
        if (handler.slot)
            connect(action, &QAction::triggered, panel, handler.slot);
        // Connected to triggered() and not toggled(), so the panel hears of the reader's clicks
        // and keys but not of setChecked() calls.
        if (handler.toggleSlot)
            connect(action, &QAction::triggered, panel, handler.toggleSlot);
        // Setting a state emits no triggered(): nothing is stored at start.
        if (row.checkable)
            action->setChecked(row.checkedFrom ? checked.*row.checkedFrom : false);
    }
}

HelpViewerActions::~HelpViewerActions() = default;

// Compares names with the table and not with the actions, so an absent action and an unknown name
// both give null.
QAction *HelpViewerActions::action(const char *objectName) const
{
    for (std::size_t index = 0; index < created.size(); ++index) {
        if (qstrcmp(rows[index].objectName, objectName) == 0)
            return created[index];
    }
    return nullptr;
}

void HelpViewerActions::setUpToolBar(QToolBar *toolBar) const
{
    toolBar->setWindowTitle(tr("Help Viewer Tools"));
    for (std::size_t index = 0; index < created.size(); ++index) {
        // The null test passes over Back and Forward when there is no page.
        if (rows[index].place == Place::ToolBarAndActionMenu && created[index])
            toolBar->addAction(created[index]);
    }
}

void HelpViewerActions::fillMenuBar(QMenuBar *menuBar) const
{
    // QMenuBar::addMenu(QMenu *) takes no ownership, so the menu bar is given as the parent to
    // delete the menu. The other overload, used for the help menu, creates an owned menu itself.
    QMenu *actionMenu = new ShortcutListingMenu(tr("&Action"), menuBar);
    menuBar->addMenu(actionMenu);
    actionMenu->setObjectName(QStringLiteral("actionMenu"));
    QMenu *helpMenu = menuBar->addMenu(tr("&Help"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    for (std::size_t index = 0; index < created.size(); ++index) {
        const Row &row = rows[index];
        // Both remaining places lead to the action menu.
        QMenu *menu = row.place == Place::HelpMenu ? helpMenu : actionMenu;
        if (row.separatorBefore)
            menu->addSeparator();
        if (created[index])
            menu->addAction(created[index]);
    }
}

// The filter reaches only the widgets passed in here, and a null widget is ignored.
void HelpViewerActions::giveShortcutsPrecedenceIn(QWidget *widget)
{
    if (widget)
        widget->installEventFilter(this);
}

bool HelpViewerActions::eventFilter(QObject *watched, QEvent *event)
{
    // A line edit claims the keys it edits with (Ctrl+Home, Ctrl+Left, ...) by accepting the override event;
    // left unaccepted, the key goes to the application's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        // Key and modifiers together form a sequence of one key, comparable with an action's
        // shortcuts.
        const QKeySequence pressed(keyEvent->keyCombination());
        for (const QPointer<QAction> &action : created) {
            // A disabled action could not use the key, so the field may keep it: while Back is
            // disabled, its key still edits text.
            if (!action || !action->isEnabled())
                continue;
            const QList<QKeySequence> shortcuts = action->shortcuts();
            if (std::any_of(shortcuts.cbegin(), shortcuts.cend(), [&pressed](const QKeySequence &shortcut) {
                    // A partial match, the first key of a longer sequence, does not count.
                    return shortcut.matches(pressed) == QKeySequence::ExactMatch;
                })) {
                // Both steps are needed: returning true keeps the event from the widget, which
                // would accept it, and the ignored event tells Qt that nobody claims the key.
                event->ignore();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// Static, so it needs no actions to exist; the parent is what the modal box belongs to.
void HelpViewerActions::showAboutBox(QWidget *parent)
{
    const QString name = QGuiApplication::applicationDisplayName();
    // The notice is the legal text of the version resource, the same in every language.
    QMessageBox::about(parent, tr("About %1").arg(name),
                       name + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QLatin1Char('\n')
                           + AppInfo::copyrightNotice());
}

// Keeps the order of the action's list, main key first, and gives an empty string for an action
// without shortcuts.
QString HelpViewerActions::menuShortcutText(const QAction *action)
{
    QStringList keys;
    for (const QKeySequence &shortcut : action->shortcuts())
        keys << shortcut.toString(QKeySequence::NativeText);
    return keys.join(QStringLiteral(", "));
}
