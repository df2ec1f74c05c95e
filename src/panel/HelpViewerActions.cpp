#include "panel/HelpViewerActions.h"

#include "core/AppInfo.h"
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

enum class Place
{
    ToolBarAndActionMenu,
    ActionMenu,
    HelpMenu
};

struct ActionRow
{
    HelpViewerActions::Id id;
    const char *objectName;
    const char *iconPath; // null: no icon
    const char *text;
    // Without the shortcut; the tool tip gets it appended.
    const char *tip;
    // Text shortcuts are parsed in the native format; the others are the platform's standard keys.
    const char *shortcutText;
    QKeySequence::StandardKey standardKey;
    bool checkable;
    Place place;
    bool separatorBefore;
};

using A = HelpViewerActions;
constexpr auto noKey = QKeySequence::UnknownKey;
constexpr Place both = Place::ToolBarAndActionMenu;

// clang-format off
constexpr ActionRow actionTable[] = {
    {A::StickyMode, "stickyModeAction", ":/images/sticky_mode.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "Prevent &Dynamic Updates"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Prevent Help From Updating Dynamically"),
     "Ctrl+1", noKey, true, both, false},
    {A::Back, "backAction", ":/images/back.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "&Back"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Move Back In History"),
     nullptr, QKeySequence::Back, false, both, false},
    {A::Forward, "forwardAction", ":/images/forward.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "&Forward"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Move Forward In History"),
     nullptr, QKeySequence::Forward, false, both, false},
    {A::HomeTopic, "homeTopicAction", ":/images/home_topic.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "Home &Topic"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Show Default Help Topic"),
     nullptr, QKeySequence::MoveToStartOfDocument, false, both, false},
    {A::Print, "printAction", ":/images/print.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "&Print"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Print"),
     nullptr, QKeySequence::Print, false, both, false},
    {A::ExportPdf, "exportPdfAction", ":/images/export_pdf.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "&Export PDF"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Export PDF"),
     "Ctrl+Shift+p", noKey, false, both, false},
    {A::ResetZoom, "resetZoomAction", ":/images/reset_zoom.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "&Reset Zoom"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Reset Zoom"),
     "Ctrl+2", noKey, false, both, false},
    {A::ZoomIn, "zoomInAction", ":/images/zoom_in.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "Zoom &In"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Zoom In"),
     nullptr, QKeySequence::ZoomIn, false, both, false},
    {A::ZoomOut, "zoomOutAction", ":/images/zoom_out.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "Zoom &Out"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Zoom Out"),
     nullptr, QKeySequence::ZoomOut, false, both, false},
    {A::FindInPage, "findInPageAction", ":/images/search_text.png",
     QT_TRANSLATE_NOOP("HelpViewerActions", "&Find In Page"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Find In Page"),
     nullptr, QKeySequence::Find, true, both, false},
    {A::ShowAddress, "showAddressAction", nullptr,
     QT_TRANSLATE_NOOP("HelpViewerActions", "&Show Address"),
     QT_TRANSLATE_NOOP("HelpViewerActions", "Show Address"),
     "Ctrl+3", noKey, true, Place::ActionMenu, true},
    {A::About, "aboutAction", nullptr,
     QT_TRANSLATE_NOOP("HelpViewerActions", "&About..."),
     QT_TRANSLATE_NOOP("HelpViewerActions", "About..."),
     nullptr, noKey, false, Place::HelpMenu, false},
};
// clang-format on

// Keys that do the same on keyboards where the first one is awkward (no plus key, a numeric row away from 2).
// The tool tip names only the first.
struct ExtraShortcut
{
    HelpViewerActions::Id id;
    const char *keys;
};

constexpr ExtraShortcut extraShortcuts[] = {
    {A::ResetZoom, "Ctrl+0"},
    {A::ZoomIn, "Ctrl+="},
};

void addExtraShortcuts(QAction *action, HelpViewerActions::Id id)
{
    QList<QKeySequence> keys = action->shortcuts();
    for (const ExtraShortcut &extra : extraShortcuts) {
        if (extra.id == id)
            keys << QKeySequence(QString::fromLatin1(extra.keys), QKeySequence::PortableText);
    }
    if (keys.size() > action->shortcuts().size())
        action->setShortcuts(keys);
}

constexpr bool rowsInIdOrder()
{
    int index = 0;
    for (const ActionRow &row : actionTable) {
        if (row.id != index++)
            return false;
    }
    return index == HelpViewerActions::count;
}
static_assert(rowsInIdOrder(), "one row per action, in the order of HelpViewerActions::Id");

QKeySequence shortcutOf(const ActionRow &row)
{
    if (row.shortcutText)
        return QKeySequence(QString::fromLatin1(row.shortcutText), QKeySequence::NativeText);
    if (row.standardKey != noKey)
        return QKeySequence(row.standardKey);
    return QKeySequence();
}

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
        fullToolTip += QStringLiteral("  (") + shortcut.toString(QKeySequence::NativeText) + QStringLiteral(")");
    }
    action->setToolTip(fullToolTip);
    action->setIconVisibleInMenu(false);
    action->setText(text);
    action->setStatusTip(toolTip);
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
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override
    {
        QMenu::initStyleOption(option, action);
        if (!action || action->shortcuts().size() < 2)
            return;
        const qsizetype tab = option->text.indexOf(QLatin1Char('\t'));
        if (tab >= 0)
            option->text = option->text.left(tab + 1) + HelpViewerActions::menuShortcutText(action);
    }
};

} // namespace

HelpViewerActions::HelpViewerActions(QObject *parent, QWebEnginePage *page, CheckedStates checked)
    : QObject(parent)
{
    setObjectName(QStringLiteral("HelpViewerActions"));
    for (const ActionRow &row : actionTable) {
        QAction *action = nullptr;
        if (row.id == Back || row.id == Forward) {
            if (!page)
                continue;
            action = page->action(row.id == Back ? QWebEnginePage::Back : QWebEnginePage::Forward);
        } else {
            action = new QAction(this);
        }
        if (action)
            action->setObjectName(QLatin1String(row.objectName));
        configureAction(action, row.iconPath ? QString::fromLatin1(row.iconPath) : QString(), tr(row.text), tr(row.tip),
                        shortcutOf(row), row.checkable);
        if (action)
            addExtraShortcuts(action, row.id);
        created[row.id] = action;
    }

    // Setting a state emits no triggered(): nothing is stored at start.
    const auto setChecked = [this](Id id, bool state) {
        if (created[id] && created[id]->isCheckable())
            created[id]->setChecked(state);
    };
    setChecked(StickyMode, checked.stickyMode);
    setChecked(FindInPage, false);
    setChecked(ShowAddress, checked.showAddress);
}

HelpViewerActions::~HelpViewerActions() = default;

QAction *HelpViewerActions::action(Id id) const
{
    return created[id];
}

void HelpViewerActions::setUpToolBar(QToolBar *toolBar) const
{
    toolBar->setWindowTitle(tr("Help Viewer Tools"));
    for (const ActionRow &row : actionTable) {
        if (row.place == Place::ToolBarAndActionMenu && created[row.id])
            toolBar->addAction(created[row.id]);
    }
}

void HelpViewerActions::fillMenuBar(QMenuBar *menuBar) const
{
    QMenu *actionMenu = new ShortcutListingMenu(tr("&Action"), menuBar);
    menuBar->addMenu(actionMenu);
    actionMenu->setObjectName(QStringLiteral("actionMenu"));
    QMenu *helpMenu = menuBar->addMenu(tr("&Help"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    for (const ActionRow &row : actionTable) {
        QMenu *menu = row.place == Place::HelpMenu ? helpMenu : actionMenu;
        if (row.separatorBefore)
            menu->addSeparator();
        if (created[row.id])
            menu->addAction(created[row.id]);
    }
}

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
        const QKeySequence pressed(keyEvent->keyCombination());
        for (const QPointer<QAction> &action : created) {
            if (!action || !action->isEnabled())
                continue;
            const QList<QKeySequence> shortcuts = action->shortcuts();
            if (std::any_of(shortcuts.cbegin(), shortcuts.cend(), [&pressed](const QKeySequence &shortcut) {
                    return shortcut.matches(pressed) == QKeySequence::ExactMatch;
                })) {
                event->ignore();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void HelpViewerActions::showAboutBox(QWidget *parent)
{
    const QString name = QGuiApplication::applicationDisplayName();
    // The notice is the legal text of the version resource, the same in every language.
    QMessageBox::about(parent, tr("About %1").arg(name),
                       name + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QLatin1Char('\n')
                           + AppInfo::copyrightNotice());
}

QString HelpViewerActions::menuShortcutText(const QAction *action)
{
    QStringList keys;
    for (const QKeySequence &shortcut : action->shortcuts())
        keys << shortcut.toString(QKeySequence::NativeText);
    return keys.join(QStringLiteral(", "));
}
