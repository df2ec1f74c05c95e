/*
 * Checks the help panel's actions: their order on the tool bar and in the menus, their texts,
 * tips, icons and shortcuts, and what they do to the bars, the zoom and the stored settings.
 * Nearly all tests build a PanelWindow on the sample page, look an action up by object name, then
 * trigger it or send its keys and read the outcome from widgets and QSettings. The _data functions
 * supply the rows. init() empties the settings before each row, so a test that needs stored values
 * writes them before it builds its window.
 */
#include "PanelTestTools.h"
#include "TestMain.h"
#include "core/SettingsKeys.h"
#include "webview/AddressWidget.h"
#include "webview/SearchWidget.h"

#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QResource>
#include <QSettings>

using namespace PanelTestTools;

namespace {

// Takes a separator's place in the lists from names(), so that its position is compared along with
// the actions.
const QString separator = QStringLiteral("---");

// The order counts: the list is compared as a whole with the tool bar, and again with the start of
// the Action menu.
const QStringList toolBarNames
    = {QStringLiteral("stickyModeAction"), QStringLiteral("backAction"),   QStringLiteral("forwardAction"),
       QStringLiteral("homeTopicAction"),  QStringLiteral("printAction"),  QStringLiteral("exportPdfAction"),
       QStringLiteral("resetZoomAction"),  QStringLiteral("zoomInAction"), QStringLiteral("zoomOutAction"),
       QStringLiteral("findInPageAction")};

QStringList names(const QList<QAction *> &actions)
{
    QStringList result;
    for (const QAction *action : actions)
        result << (action->isSeparator() ? separator : action->objectName());
    return result;
}

// Searches below the menu bar at any depth and gives null when no menu has that object name.
QMenu *menu(const QMainWindow &window, const char *objectName)
{
    return window.menuBar()->findChild<QMenu *>(QLatin1String(objectName));
}

// Gives null for an unknown name. The search starts at the main window, so it also finds actions
// that are not on the tool bar.
QAction *action(const PanelWindow &window, const QString &objectName)
{
    return window.window.findChild<QAction *>(objectName);
}

// The address bar: the read-only field that shows the page's address.
QWidget *addressBar(const PanelWindow &window)
{
    // Recognizes the field by its content, so the result is null until there is a page and the
    // field shows its current address. Callers that cannot be sure of that have to retry.
    const QList<QLineEdit *> fields = window.panel->findChildren<QLineEdit *>();
    for (QLineEdit *field : fields) {
        if (field->isReadOnly() && window.page() && field->text() == window.page()->url().toDisplayString())
            return field->parentWidget();
    }
    return nullptr;
}

// Counts the shortcut events that reach an action and keeps them from it, so that nothing is carried out.
class ShortcutRecorder final : public QObject
{
public:
    explicit ShortcutRecorder(QAction *action)
        : watched(action)
    {
        // An event filter sees the event before QAction handles it.
        action->installEventFilter(this);
    }
    ~ShortcutRecorder() override
    {
        // The action may have been destroyed first; the QPointer is null then.
        if (watched)
            watched->removeEventFilter(this);
    }
    Q_DISABLE_COPY_MOVE(ShortcutRecorder)

    int shortcuts = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Qt hands a matched shortcut to the action as a Shortcut event. Returning true for it
        // ends the delivery, so the action does not emit triggered(); other events pass unchanged.
        if (event->type() != QEvent::Shortcut)
            return QObject::eventFilter(object, event);
        ++shortcuts;
        return true;
    }

private:
    QPointer<QAction> watched;
};
// The bar has no meta-object of its own, so findChildren() cannot pick it by type.
QList<QWidget *> addressBars(const PanelWindow &window)
{
    // Looks at each widget below the panel and lets dynamic_cast decide, which works on the C++
    // type alone.
    QList<QWidget *> bars;
    const QList<QWidget *> widgets = window.panel->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (dynamic_cast<AddressWidget *>(widget))
            bars << widget;
    }
    return bars;
}

// Returns plain widgets like addressBars(), so that a test can use either function in the same
// place.
QList<QWidget *> findBars(const PanelWindow &window)
{
    QList<QWidget *> bars;
    for (SearchWidget *bar : window.panel->findChildren<SearchWidget *>())
        bars << bar;
    return bars;
}

} // namespace

// QTest runs the private slots in the order of their declaration, each once for every row of its
// _data function. A single object serves all of them, so the members below outlive a row.
class ActionsTest final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void toolBarAndMenus_listTheActionsInOrder();
    void withoutMainWindow_toolBarCompleteAndNoMenus();
    void tipsIconsAndShortcuts_data();
    void tipsIconsAndShortcuts();
    void checkedStates_followSettings_data();
    void checkedStates_followSettings();
    void shortcuts_reachPanelWhateverHasFocus_data();
    void shortcuts_reachPanelWhateverHasFocus();
    void zoomShortcuts_alternativeKeysWork_data();
    void zoomShortcuts_alternativeKeysWork();
    void shortcuts_winOverLineEdits_data();
    void shortcuts_winOverLineEdits();
    void toolBar_keepsItsHeight();
    void barActions_workBeforeTheBarsAreBuilt_data();
    void barActions_workBeforeTheBarsAreBuilt();
    void aboutBox_showsNameVersionAndCopyright();
    void icons_areUncompressed128PixelRgba_data();
    void icons_areUncompressed128PixelRgba();

private:
    // Shared by the rows of shortcuts_winOverLineEdits that use the same field.
    std::unique_ptr<PanelWindow> shortcutWindow;
    // The field that shortcutWindow was prepared for; a row with another field makes the test
    // build a new window.
    QString shortcutField;
};

// QTest calls this before each row, not just before each test function. The shared window survives
// while the rows of its own test run and is dropped as soon as another test begins.
void ActionsTest::init()
{
    QSettings().clear();
    if (QLatin1String(QTest::currentTestFunction()) != QLatin1String("shortcuts_winOverLineEdits"))
        shortcutWindow.reset();
}

void ActionsTest::toolBarAndMenus_listTheActionsInOrder()
{
    PanelWindow window(sampleDefaultPage());

    const QList<QAction *> onToolBar = window.toolBar()->actions();
    QCOMPARE(names(onToolBar), toolBarNames);
    QCOMPARE(window.toolBar()->windowTitle(), QStringLiteral("Help Viewer Tools"));
    // widgetForAction() is null for an action that the bar does not show, which the list of
    // actions alone would not reveal.
    for (QAction *action : onToolBar)
        QVERIFY2(window.toolBar()->widgetForAction(action), qPrintable(action->objectName()));

    QMenu *actionMenu = menu(window.window, "actionMenu");
    QMenu *helpMenu = menu(window.window, "helpMenu");
    QVERIFY(actionMenu && helpMenu);
    // Comparing the whole list also rules out a third menu and a different order.
    QCOMPARE(window.window.menuBar()->actions(), (QList<QAction *>{actionMenu->menuAction(), helpMenu->menuAction()}));
    QCOMPARE(actionMenu->title(), QStringLiteral("&Action"));
    QCOMPARE(helpMenu->title(), QStringLiteral("&Help"));
    const QList<QAction *> inActionMenu = actionMenu->actions();
    QCOMPARE(names(inActionMenu), (toolBarNames + QStringList{separator, QStringLiteral("showAddressAction")}));
    // Compares pointers, not names: the menu must hold the very objects of the tool bar, so that
    // checked and enabled states cannot differ between the two.
    QCOMPARE(inActionMenu.mid(0, int(onToolBar.size())), onToolBar);
    QCOMPARE(names(helpMenu->actions()), QStringList{QStringLiteral("aboutAction")});
    // Beside an action the menu names every key that triggers it.
    QCOMPARE(HelpViewerActions::menuShortcutText(window.action("resetZoomAction")), QStringLiteral("Ctrl+2, Ctrl+0"));
    // With a single key there is no comma and no second entry.
    QCOMPARE(HelpViewerActions::menuShortcutText(window.action("printAction")), QStringLiteral("Ctrl+P"));
}

void ActionsTest::withoutMainWindow_toolBarCompleteAndNoMenus()
{
    QWidget parent;
    // The parent is a plain QWidget without a menu bar to fill. It owns the panel and deletes it
    // at the end of the test.
    auto *panel = new HelpViewerPanel(&parent, sampleDefaultPage());
    QCOMPARE(names(panel->findChild<QToolBar *>()->actions()), toolBarNames);
    QVERIFY(!parent.findChild<QMenuBar *>());
    // Menus without a title are accepted; a titled one, such as the Action menu, would fail here.
    const QList<QMenu *> menus = parent.findChildren<QMenu *>();
    for (const QMenu *menu : menus)
        QVERIFY2(menu->title().isEmpty(), qPrintable(menu->title()));
}

// The tip column holds the bare text, as the status tip shows it; the test itself appends the
// shortcut for the tool tip. An empty shortcut means that the action has none.
void ActionsTest::tipsIconsAndShortcuts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("hasIcon");

    // Standard keys as Qt resolves them on this platform.
    QTest::newRow("sticky") << "stickyModeAction"
                            << "Prevent &Dynamic Updates"
                            << "Prevent Help From Updating Dynamically"
                            << "Ctrl+1" << true;
    QTest::newRow("back") << "backAction"
                          << "&Back"
                          << "Move Back In History"
                          << "Alt+Left" << true;
    QTest::newRow("forward") << "forwardAction"
                             << "&Forward"
                             << "Move Forward In History"
                             << "Alt+Right" << true;
    QTest::newRow("home") << "homeTopicAction"
                          << "Home &Topic"
                          << "Show Default Help Topic"
                          << "Ctrl+Home" << true;
    QTest::newRow("print") << "printAction"
                           << "&Print"
                           << "Print"
                           << "Ctrl+P" << true;
    QTest::newRow("export") << "exportPdfAction"
                            << "&Export PDF"
                            << "Export PDF"
                            << "Ctrl+Shift+P" << true;
    // Only the first of this action's two shortcuts stands here, since shortcut() returns just
    // that one. zoomShortcuts_alternativeKeysWork covers the others.
    QTest::newRow("reset zoom") << "resetZoomAction"
                                << "&Reset Zoom"
                                << "Reset Zoom"
                                << "Ctrl+2" << true;
    QTest::newRow("zoom in") << "zoomInAction"
                             << "Zoom &In"
                             << "Zoom In"
                             << "Ctrl++" << true;
    QTest::newRow("zoom out") << "zoomOutAction"
                              << "Zoom &Out"
                              << "Zoom Out"
                              << "Ctrl+-" << true;
    QTest::newRow("find") << "findInPageAction"
                          << "&Find In Page"
                          << "Find In Page"
                          << "Ctrl+F" << true;
    QTest::newRow("show address") << "showAddressAction"
                                  << "&Show Address"
                                  << "Show Address"
                                  << "Ctrl+3" << false;
    // The one row without a shortcut, so its tool tip must equal the status tip, with no brackets
    // after it.
    QTest::newRow("about") << "aboutAction"
                           << "&About..."
                           << "About..."
                           << "" << false;
}

void ActionsTest::tipsIconsAndShortcuts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    QFETCH(QString, shortcut);
    QFETCH(bool, hasIcon);

    PanelWindow window(sampleDefaultPage());
    // The global qualifier is needed because the new variable already hides the function of the
    // same name in its own initializer.
    QAction *action = ::action(window, name);
    QVERIFY(action);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->shortcut().toString(QKeySequence::NativeText), shortcut);
    // For the print action this expects "Print  (Ctrl+P)", with two spaces before the bracket.
    QCOMPARE(action->toolTip(), shortcut.isEmpty() ? tip : tip + QStringLiteral("  (") + shortcut + QLatin1Char(')'));
    QCOMPARE(action->statusTip(), tip);
    // An application-wide shortcut works whichever of the application's windows is active.
    if (!shortcut.isEmpty())
        QCOMPARE(action->shortcutContext(), Qt::ApplicationShortcut);
    // A wrong resource path still gives an icon, but one without any size.
    QCOMPARE(action->icon().availableSizes(), hasIcon ? QList<QSize>{QSize(128, 128)} : QList<QSize>());
    QVERIFY(!action->isIconVisibleInMenu());
}

// An invalid QVariant stands for a key that is absent from the settings, which is different from a
// stored false.
void ActionsTest::checkedStates_followSettings_data()
{
    QTest::addColumn<QVariant>("storedShowAddress");
    QTest::addColumn<QVariant>("storedPrevent");

    QTest::newRow("nothing stored") << QVariant() << QVariant();
    QTest::newRow("both stored true") << QVariant(true) << QVariant(true);
    QTest::newRow("both stored false") << QVariant(false) << QVariant(false);
    QTest::newRow("address only") << QVariant(true) << QVariant();
}

void ActionsTest::checkedStates_followSettings()
{
    QFETCH(QVariant, storedShowAddress);
    QFETCH(QVariant, storedPrevent);
    // The values have to be stored before the window is built, because the checks below concern
    // the states that the actions get at start.
    if (storedShowAddress.isValid())
        QSettings().setValue(SettingsKeys::showAddressWidget(), storedShowAddress);
    if (storedPrevent.isValid())
        QSettings().setValue(SettingsKeys::preventDynamicUpdates(), storedPrevent);

    PanelWindow window(sampleDefaultPage());
    QAction *sticky = action(window, QStringLiteral("stickyModeAction"));
    QAction *showAddress = action(window, QStringLiteral("showAddressAction"));
    QAction *find = action(window, QStringLiteral("findInPageAction"));
    QVERIFY(sticky->isCheckable() && showAddress->isCheckable() && find->isCheckable());
    // toBool() of an invalid QVariant is false, so a missing key is expected to mean unchecked.
    QCOMPARE(sticky->isChecked(), storedPrevent.toBool());
    QCOMPARE(showAddress->isChecked(), storedShowAddress.toBool());
    QVERIFY(!find->isChecked());
    // The bar can be recognized only once its field shows the page's address, hence the retry.
    QTRY_VERIFY(addressBar(window));
    // isHidden() tells the bar's own state. isVisible() would also depend on its parents being
    // shown, and this test does not show the window.
    QCOMPARE(!addressBar(window)->isHidden(), storedShowAddress.toBool());
    QVERIFY(waitForChild<SearchWidget>(window.panel, "searchWidget")->isHidden());
    // Setting the states at start must not have run the slots that store them.
    QCOMPARE(QSettings().contains(SettingsKeys::showAddressWidget()), storedShowAddress.isValid());
    QCOMPARE(QSettings().contains(SettingsKeys::preventDynamicUpdates()), storedPrevent.isValid());
}

// Two kinds of focus: inside the web view, and in a line edit, which handles many keys itself.
void ActionsTest::shortcuts_reachPanelWhateverHasFocus_data()
{
    QTest::addColumn<QString>("focus");

    QTest::newRow("topic view") << "topic view";
    QTest::newRow("find bar field") << "find bar field";
}

void ActionsTest::shortcuts_reachPanelWhateverHasFocus()
{
    QFETCH(QString, focus);

    PanelWindow window(sampleDefaultPage());
    QVERIFY(window.showAndLoad());
    QWidget *target = nullptr;
    if (focus == QLatin1String("topic view")) {
        window.panel->getWebView()->setFocus();
        // The focus can end up on a widget inside the view instead of the view itself, so the test
        // accepts a descendant and sends the keys to that one.
        QTRY_VERIFY(QApplication::focusWidget()
                    && window.panel->getWebView()->isAncestorOf(QApplication::focusWidget()));
        target = QApplication::focusWidget();
    } else {
        // Ctrl+F goes to the window, as nothing in the find bar can have the focus before the bar
        // is shown.
        QTest::keyClick(&window.window, Qt::Key_F, Qt::ControlModifier);
        auto *searchWidget = waitForChild<SearchWidget>(window.panel, "searchWidget");
        QTRY_VERIFY(searchWidget->isVisible());
        target = searchWidget->findChild<QLineEdit *>();
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
    }

    QWidget *addressWidget = waitForChild<AddressWidget>(window.panel, "addressWidget");
    QVERIFY(addressWidget);
    QAction *showAddress = action(window, QStringLiteral("showAddressAction"));
    // The same key is sent twice: the first press must check the action, store true and show the
    // bar, the second must undo all three.
    QTest::keyClick(target, Qt::Key_3, Qt::ControlModifier);
    QVERIFY(showAddress->isChecked());
    // Read back through a new QSettings object, so it is the stored value that counts and not the
    // action's state.
    QCOMPARE(QSettings().value(SettingsKeys::showAddressWidget()), QVariant(true));
    QTRY_VERIFY(addressWidget->isVisible());
    QTest::keyClick(target, Qt::Key_3, Qt::ControlModifier);
    QVERIFY(!showAddress->isChecked());
    QCOMPARE(QSettings().value(SettingsKeys::showAddressWidget()), QVariant(false));
    QTRY_VERIFY(!addressWidget->isVisible());
    // Showing and hiding the address bar must leave the focus where it was; the next key goes to
    // the same widget.
    QCOMPARE(QApplication::focusWidget(), target);

    // A second action confirms that the result does not hold for Ctrl+3 alone.
    QTest::keyClick(target, Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(QSettings().value(SettingsKeys::preventDynamicUpdates()), QVariant(true));
    QVERIFY(action(window, QStringLiteral("stickyModeAction"))->isChecked());
}

// The shortcuts column lists all keys of the action in their order, while the key column names
// only the alternative one that is pressed.
void ActionsTest::zoomShortcuts_alternativeKeysWork_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shortcuts");
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("zoomBefore");
    QTest::addColumn<double>("zoomAfter");

    // For keyboards without a plus key, and beside Ctrl+- as browsers have it.
    QTest::newRow("Ctrl+0 resets") << "resetZoomAction"
                                   << "Ctrl+2, Ctrl+0" << int(Qt::Key_0) << 1.5 << 1.0;
    QTest::newRow("Ctrl+= zooms in") << "zoomInAction"
                                     << "Ctrl++, Ctrl+=" << int(Qt::Key_Equal) << 1.0 << 1.1;
}

void ActionsTest::zoomShortcuts_alternativeKeysWork()
{
    QFETCH(QString, name);
    QFETCH(QString, shortcuts);
    QFETCH(int, key);
    QFETCH(double, zoomBefore);
    QFETCH(double, zoomAfter);

    PanelWindow window(sampleDefaultPage());
    QVERIFY(window.showAndLoad());
    QAction *zoomAction = action(window, name);
    QStringList keys;
    const QList<QKeySequence> sequences = zoomAction->shortcuts();
    for (const QKeySequence &sequence : sequences)
        keys << sequence.toString(QKeySequence::NativeText);
    // The order matters, since the first sequence is the one that shortcut() returns and the tool
    // tip shows.
    QCOMPARE(keys.join(QStringLiteral(", ")), shortcuts);

    HelpViewerWidget *view = window.panel->getWebView();
    // Sets the factor directly, so that the key press under test is the only zoom action involved.
    view->setZoom(zoomBefore);
    view->setFocus();
    QTRY_VERIFY(QApplication::focusWidget() && view->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::ControlModifier);
    // Compares with a tolerance, as a factor such as 1.1 has no exact binary form. On failure the
    // message gives the factor reached.
    QVERIFY2(qFuzzyCompare(view->zoomFactor(), zoomAfter), qPrintable(QString::number(view->zoomFactor())));
}

// A line edit takes keys such as Ctrl+Home for itself unless the actions' shortcuts are given precedence.
void ActionsTest::shortcuts_winOverLineEdits_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("actionName");

    // Back, Forward and Find are not in this list; Find gets a row of its own below, for the
    // address field only.
    const QStringList withShortcuts
        = {QStringLiteral("stickyModeAction"), QStringLiteral("homeTopicAction"),  QStringLiteral("printAction"),
           QStringLiteral("exportPdfAction"),  QStringLiteral("resetZoomAction"),  QStringLiteral("zoomInAction"),
           QStringLiteral("zoomOutAction"),    QStringLiteral("showAddressAction")};
    // The field is the outer loop, so rows of one field follow each other and the window is built
    // once per field. Eight names for each of two fields and the extra row make 17 rows with two
    // windows. A row is named after both parts, such as "find printAction".
    for (const char *field : {"find", "address"}) {
        for (const QString &name : withShortcuts)
            QTest::newRow(qPrintable(QLatin1String(field) + QLatin1Char(' ') + name)) << field << name;
    }
    // In the find field its own shortcut goes back to the field, as in browsers.
    QTest::newRow("address findInPageAction") << "address"
                                              << "findInPageAction";
}

void ActionsTest::shortcuts_winOverLineEdits()
{
    QFETCH(QString, field);
    QFETCH(QString, actionName);

    // One window for all rows of a field: the shortcut events are recorded and kept from the actions, so no row
    // changes what the next one meets.
    if (!shortcutWindow || shortcutField != field) {
        // Destroys the old window before the new one is made. A plain assignment would let both
        // exist for a moment, with the same application-wide shortcuts registered twice.
        shortcutWindow.reset();
        shortcutWindow = std::make_unique<PanelWindow>(sampleDefaultPage());
        shortcutField = field;
        QVERIFY(shortcutWindow->showAndLoad());
        if (field == QLatin1String("find")) {
            // Right after Find, as a reader does.
            QTest::keyClick(&shortcutWindow->window, Qt::Key_F, Qt::ControlModifier);
            auto *searchWidget = waitForChild<SearchWidget>(shortcutWindow->panel, "searchWidget");
            QTRY_VERIFY(searchWidget->isVisible());
            // Puts text into the field, so that the line edit has something that its own editing
            // keys could act on.
            QTest::keyClicks(searchWidget->findChild<QLineEdit *>(), QStringLiteral("wall"));
        } else {
            // init() has emptied the settings, so the address bar starts hidden and one trigger
            // shows it.
            action(*shortcutWindow, QStringLiteral("showAddressAction"))->trigger();
            QVERIFY(addressBar(*shortcutWindow));
            QTRY_VERIFY(addressBar(*shortcutWindow)->isVisible());
        }
    }
    // Looked up anew for each row, because only the window is kept between rows and not the field.
    QLineEdit *target = field == QLatin1String("find")
        ? waitForChild<SearchWidget>(shortcutWindow->panel, "searchWidget")->findChild<QLineEdit *>()
        : addressBar(*shortcutWindow)->findChild<QLineEdit *>();
    QVERIFY(target);
    target->setFocus();
    // Qt matches shortcuts against the widget that has the focus, so the keys wait until the field
    // really has it.
    QTRY_COMPARE(QApplication::focusWidget(), target);

    QAction *tested = action(*shortcutWindow, actionName);
    QVERIFY(tested);
    // Watches only while this row runs; its destructor takes the filter off again before the next
    // row.
    ShortcutRecorder recorder(tested);
    // Sends the action's own first sequence to the field, so the rows need no key column.
    QTest::keySequence(target, tested->shortcut());
    // A count of 0 would mean that the line edit kept the key for itself.
    QCOMPARE(recorder.shortcuts, 1);
}

void ActionsTest::toolBar_keepsItsHeight()
{
    PanelWindow window(sampleDefaultPage());
    // Shown first, so that height() is the result of a real layout and not a default size.
    QVERIFY(window.showAndLoad());
    QToolBar *toolBar = window.toolBar();
    QVERIFY(toolBar);
    QCOMPARE(toolBar->minimumHeight(), 40);
    QCOMPARE(toolBar->height(), 40);
}

// The findBar column tells which kind of bar the action shows; the test expects the other kind to
// stay hidden.
void ActionsTest::barActions_workBeforeTheBarsAreBuilt_data()
{
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<bool>("findBar");

    QTest::newRow("find in page") << QStringLiteral("findInPageAction") << true;
    QTest::newRow("show address") << QStringLiteral("showAddressAction") << false;
}

void ActionsTest::barActions_workBeforeTheBarsAreBuilt()
{
    QFETCH(QString, actionName);
    QFETCH(bool, findBar);
    // Two mirrored lookups let one test body serve both rows: shownBars finds the kind that the
    // action opens, otherBars the remaining kind.
    const auto shownBars
        = [findBar](const PanelWindow &window) { return findBar ? findBars(window) : addressBars(window); };
    const auto otherBars
        = [findBar](const PanelWindow &window) { return findBar ? addressBars(window) : findBars(window); };

    PanelWindow window(sampleDefaultPage());
    // Only show() and not showAndLoad(), which would let the page load before the action is
    // triggered.
    window.window.show();
    // Before the event loop has run, so before the first page has loaded: the hidden bars are not built yet.
    QVERIFY(shownBars(window).isEmpty());
    action(window, actionName)->trigger();
    // Checked without a retry: the action has to build its bar at once, inside trigger().
    QCOMPARE(shownBars(window).size(), 1);
    QWidget *bar = shownBars(window).first();
    QVERIFY(!bar->isHidden());
    // Even a child widget can be a window of its own if it has a window flag; the bar has to be
    // embedded in the panel.
    QVERIFY(!bar->isWindow());
    // From here on the event loop runs, so the page can load and the deferred building of the bars
    // can take place.
    QVERIFY(QTest::qWaitForWindowExposed(&window.window));
    QTRY_VERIFY(bar->isVisible());
    // The bars built once the page has loaded: the other one, hidden, and no second one of this kind.
    QTRY_COMPARE(otherBars(window).size(), 1);
    QVERIFY(otherBars(window).first()->isHidden());
    // The same pointer must still be the only entry, so the bar was neither doubled nor replaced
    // by a new one.
    QCOMPARE(shownBars(window), QList<QWidget *>{bar});
    QVERIFY(bar->isVisible());
}

void ActionsTest::aboutBox_showsNameVersionAndCopyright()
{
    PanelWindow window(sampleDefaultPage());
    QVERIFY(window.showAndLoad());

    QStringList boxes;
    bool ownedByPanel = false;
    // The driver is set up before the trigger because the box has to be handled while trigger() is
    // still running; the checks right after it do not wait.
    ModalDriver driver;
    driver.then([&](QWidget *modal) {
        // The parent is noted before the box is closed, as the pointer may not be used after that.
        ownedByPanel = modal->parentWidget() == window.panel;
        return closeMessageBox(&boxes)(modal);
    });
    action(window, QStringLiteral("aboutAction"))->trigger();

    QVERIFY2(driver.finished() && driver.problems.isEmpty(), qPrintable(driver.problems.join(QLatin1Char('\n'))));
    // The entry holds the title and the text with a bar between them. A list of exactly one entry
    // also shows that no second box appeared.
    QCOMPARE(boxes,
             QStringList{QStringLiteral("About Veltrane 2024 Help|Veltrane 2024 Help 25.1.0.45\n"
                                        "Copyright \u00A9 2024 Quillmoor, Inc. All rights reserved.")});
    QVERIFY(ownedByPanel);
}

// An empty sameAs means that the icon is not compared with another one. The two search arrows must
// be the same pictures as Back and Forward.
void ActionsTest::icons_areUncompressed128PixelRgba_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sameAs");

    for (const char *name : {"sticky_mode", "back", "forward", "home_topic", "print", "export_pdf", "reset_zoom",
                             "zoom_in", "zoom_out", "search_text"})
        QTest::newRow(name) << QString::fromLatin1(name) << QString();
    QTest::newRow("search_previous") << "search_previous"
                                     << "back";
    QTest::newRow("search_next") << "search_next"
                                 << "forward";
}

void ActionsTest::icons_areUncompressed128PixelRgba()
{
    QFETCH(QString, name);
    QFETCH(QString, sameAs);

    const QString path = QStringLiteral(":/images/") + name + QStringLiteral(".png");
    const QResource resource(path);
    // Checked first, so that a missing resource is reported by its path and not as a wrong size
    // further down.
    QVERIFY2(resource.isValid(), qPrintable(path));
    // This concerns how the resource file stores the PNG, not the compression inside the PNG
    // itself.
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
    const QImage image(path);
    QCOMPARE(image.size(), QSize(128, 128));
    QVERIFY(image.hasAlphaChannel());
    // The format that the loaded picture has: 32 bits per pixel with an alpha channel that is not
    // premultiplied.
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    // Compares the bytes of the two files, which is stricter than equal pixels: the same picture
    // saved differently would fail.
    if (!sameAs.isEmpty())
        QCOMPARE(resource.uncompressedData(),
                 QResource(QStringLiteral(":/images/") + sameAs + QStringLiteral(".png")).uncompressedData());
}

// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header; its code needs the full class definition above it.
HELPVIEWER_TEST_MAIN(ActionsTest)
#include "tst_actions.moc"
