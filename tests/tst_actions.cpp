#include "PanelTestTools.h"
#include "webview/SearchWidget.h"
#include "app/SettingsKeys.h"
#include "TestMain.h"

#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QResource>
#include <QSettings>

using namespace PanelTestTools;

namespace {

const QString separator = QStringLiteral("---");

const QStringList toolBarTexts = {QStringLiteral("Prevent &Dynamic Updates"),
                                  QStringLiteral("&Back"),
                                  QStringLiteral("&Forward"),
                                  QStringLiteral("Home &Topic"),
                                  QStringLiteral("&Print"),
                                  QStringLiteral("&Export PDF"),
                                  QStringLiteral("&Reset Zoom"),
                                  QStringLiteral("Zoom &In"),
                                  QStringLiteral("Zoom &Out"),
                                  QStringLiteral("&Find In Page")};

QUrl sampleDefaultPage()
{
    return QUrl::fromLocalFile(QStringLiteral(HELPVIEWER_SAMPLE_HELP_DIR "/Default.htm"));
}

QStringList texts(const QList<QAction *> &actions)
{
    QStringList result;
    for (const QAction *action : actions)
        result << (action->isSeparator() ? separator : action->text());
    return result;
}

QMenu *menu(const QMainWindow &window, const QString &title)
{
    const QList<QAction *> entries = window.menuBar()->actions();
    for (QAction *entry : entries) {
        if (entry->text() == title)
            return entry->menu();
    }
    return nullptr;
}

QAction *menuAction(const QMainWindow &window, const QString &text)
{
    for (const QString &title : {QStringLiteral("&Action"), QStringLiteral("&Help")}) {
        const QList<QAction *> actions = menu(window, title)->actions();
        for (QAction *action : actions) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

// The address bar: the read-only field that shows the page's address.
QWidget *addressBar(const PanelWindow &window)
{
    const QList<QLineEdit *> fields = window.panel->findChildren<QLineEdit *>();
    for (QLineEdit *field : fields) {
        if (field->isReadOnly() && window.page() && field->text() == window.page()->url().toDisplayString())
            return field->parentWidget();
    }
    return nullptr;
}

} // namespace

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
    void aboutBox_showsNameVersionAndCopyright();
    void icons_areUncompressed128PixelRgba_data();
    void icons_areUncompressed128PixelRgba();
};

void ActionsTest::init()
{
    QSettings().clear();
}

void ActionsTest::toolBarAndMenus_listTheActionsInOrder()
{
    PanelWindow window(sampleDefaultPage());

    const QList<QAction *> onToolBar = window.toolBar()->actions();
    QCOMPARE(texts(onToolBar), toolBarTexts);
    for (QAction *action : onToolBar)
        QVERIFY2(window.toolBar()->widgetForAction(action), qPrintable(action->text()));

    const QStringList menuTitles = {QStringLiteral("&Action"), QStringLiteral("&Help")};
    QCOMPARE(texts(window.window.menuBar()->actions()), menuTitles);
    const QList<QAction *> inActionMenu = menu(window.window, QStringLiteral("&Action"))->actions();
    QCOMPARE(texts(inActionMenu), (toolBarTexts + QStringList{separator, QStringLiteral("&Show Address")}));
    QCOMPARE(inActionMenu.mid(0, int(onToolBar.size())), onToolBar);
    QCOMPARE(texts(menu(window.window, QStringLiteral("&Help"))->actions()), QStringList{QStringLiteral("&About...")});
}

void ActionsTest::withoutMainWindow_toolBarCompleteAndNoMenus()
{
    QWidget parent;
    auto *panel = new HelpViewerPanel(&parent, sampleDefaultPage());
    QCOMPARE(texts(panel->findChild<QToolBar *>()->actions()), toolBarTexts);
    QVERIFY(!parent.findChild<QMenuBar *>());
    const QList<QMenu *> menus = parent.findChildren<QMenu *>();
    for (const QMenu *menu : menus)
        QVERIFY2(menu->title().isEmpty(), qPrintable(menu->title()));
}

void ActionsTest::tipsIconsAndShortcuts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("hasIcon");

    // Standard keys as Qt resolves them on this platform.
    QTest::newRow("sticky") << "Prevent &Dynamic Updates"
                            << "Prevent Help From Updating Dynamically"
                            << "Ctrl+1" << true;
    QTest::newRow("back") << "&Back"
                          << "Move Back In History"
                          << "Alt+Left" << true;
    QTest::newRow("forward") << "&Forward"
                             << "Move Forward In History"
                             << "Alt+Right" << true;
    QTest::newRow("home") << "Home &Topic"
                          << "Show Default Help Topic"
                          << "Ctrl+Home" << true;
    QTest::newRow("print") << "&Print"
                           << "Print"
                           << "Ctrl+P" << true;
    QTest::newRow("export") << "&Export PDF"
                            << "Export PDF"
                            << "Ctrl+Shift+P" << true;
    QTest::newRow("reset zoom") << "&Reset Zoom"
                                << "Reset Zoom"
                                << "Ctrl+2" << true;
    QTest::newRow("zoom in") << "Zoom &In"
                             << "Zoom In"
                             << "Ctrl++" << true;
    QTest::newRow("zoom out") << "Zoom &Out"
                              << "Zoom Out"
                              << "Ctrl+-" << true;
    QTest::newRow("find") << "&Find In Page"
                          << "Find In Page"
                          << "Ctrl+F" << true;
    QTest::newRow("show address") << "&Show Address"
                                  << "Show Address"
                                  << "Ctrl+3" << false;
    QTest::newRow("about") << "&About..."
                           << "About..."
                           << "" << false;
}

void ActionsTest::tipsIconsAndShortcuts()
{
    QFETCH(QString, text);
    QFETCH(QString, tip);
    QFETCH(QString, shortcut);
    QFETCH(bool, hasIcon);

    PanelWindow window(sampleDefaultPage());
    QAction *action = menuAction(window.window, text);
    QVERIFY(action);
    QCOMPARE(action->shortcut().toString(QKeySequence::NativeText), shortcut);
    QCOMPARE(action->toolTip(), shortcut.isEmpty() ? tip : tip + QStringLiteral("  (") + shortcut + QLatin1Char(')'));
    QCOMPARE(action->statusTip(), tip);
    if (!shortcut.isEmpty())
        QCOMPARE(action->shortcutContext(), Qt::ApplicationShortcut);
    // A wrong resource path still gives an icon, but one without any size.
    QCOMPARE(action->icon().availableSizes(), hasIcon ? QList<QSize>{QSize(128, 128)} : QList<QSize>());
    QVERIFY(!action->isIconVisibleInMenu());
}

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
    if (storedShowAddress.isValid())
        QSettings().setValue(SettingsKeys::showAddressWidget(), storedShowAddress);
    if (storedPrevent.isValid())
        QSettings().setValue(SettingsKeys::preventDynamicUpdates(), storedPrevent);

    PanelWindow window(sampleDefaultPage());
    QAction *sticky = menuAction(window.window, QStringLiteral("Prevent &Dynamic Updates"));
    QAction *showAddress = menuAction(window.window, QStringLiteral("&Show Address"));
    QAction *find = menuAction(window.window, QStringLiteral("&Find In Page"));
    QVERIFY(sticky->isCheckable() && showAddress->isCheckable() && find->isCheckable());
    QCOMPARE(sticky->isChecked(), storedPrevent.toBool());
    QCOMPARE(showAddress->isChecked(), storedShowAddress.toBool());
    QVERIFY(!find->isChecked());
    QTRY_VERIFY(addressBar(window));
    QCOMPARE(!addressBar(window)->isHidden(), storedShowAddress.toBool());
    QVERIFY(window.panel->findChild<SearchWidget *>()->isHidden());
    // Setting the states at start must not have run the slots that store them.
    QCOMPARE(QSettings().contains(SettingsKeys::showAddressWidget()), storedShowAddress.isValid());
    QCOMPARE(QSettings().contains(SettingsKeys::preventDynamicUpdates()), storedPrevent.isValid());
}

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
        window.panel->topicView()->setFocus();
        QTRY_VERIFY(QApplication::focusWidget()
                    && window.panel->topicView()->isAncestorOf(QApplication::focusWidget()));
        target = QApplication::focusWidget();
    } else {
        QTest::keyClick(&window.window, Qt::Key_F, Qt::ControlModifier);
        auto *searchWidget = window.panel->findChild<SearchWidget *>();
        QTRY_VERIFY(searchWidget->isVisible());
        target = searchWidget->findChild<QLineEdit *>();
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
    }

    QWidget *addressWidget = addressBar(window);
    QVERIFY(addressWidget);
    QAction *showAddress = menuAction(window.window, QStringLiteral("&Show Address"));
    QTest::keyClick(target, Qt::Key_3, Qt::ControlModifier);
    QVERIFY(showAddress->isChecked());
    QCOMPARE(QSettings().value(SettingsKeys::showAddressWidget()), QVariant(true));
    QTRY_VERIFY(addressWidget->isVisible());
    QTest::keyClick(target, Qt::Key_3, Qt::ControlModifier);
    QVERIFY(!showAddress->isChecked());
    QCOMPARE(QSettings().value(SettingsKeys::showAddressWidget()), QVariant(false));
    QTRY_VERIFY(!addressWidget->isVisible());
    QCOMPARE(QApplication::focusWidget(), target);

    QTest::keyClick(target, Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(QSettings().value(SettingsKeys::preventDynamicUpdates()), QVariant(true));
    QVERIFY(menuAction(window.window, QStringLiteral("Prevent &Dynamic Updates"))->isChecked());
}

void ActionsTest::aboutBox_showsNameVersionAndCopyright()
{
    PanelWindow window(sampleDefaultPage());
    QVERIFY(window.showAndLoad());

    QStringList boxes;
    bool ownedByPanel = false;
    ModalDriver driver;
    driver.then([&](QWidget *modal) {
        ownedByPanel = modal->parentWidget() == window.panel;
        return closeMessageBox(&boxes)(modal);
    });
    menuAction(window.window, QStringLiteral("&About..."))->trigger();

    QVERIFY2(driver.finished() && driver.problems.isEmpty(), qPrintable(driver.problems.join(QLatin1Char('\n'))));
    QCOMPARE(boxes,
             QStringList{QStringLiteral("About Veltrane 2024 Help|Veltrane 2024 Help 25.1.0.45\n"
                                        "Copyright \u00A9 2024 Quillmoor, Inc. All rights reserved.")});
    QVERIFY(ownedByPanel);
}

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
    QVERIFY2(resource.isValid(), qPrintable(path));
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
    const QImage image(path);
    QCOMPARE(image.size(), QSize(128, 128));
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    if (!sameAs.isEmpty())
        QCOMPARE(resource.uncompressedData(),
                 QResource(QStringLiteral(":/images/") + sameAs + QStringLiteral(".png")).uncompressedData());
}

HELPVIEWER_TEST_MAIN(ActionsTest)
#include "tst_actions.moc"
