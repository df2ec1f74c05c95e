/*
 * Checks that the viewer speaks the reader's language: how a language is chosen, what the
 * catalogues contain and what the running window shows. The catalogue tests read the .ts files as
 * XML and compare translations with their sources and the two languages with each other. The
 * window tests build a real main window and look at the texts it requests or at what it tells
 * assistive technology. Translators belong to the application and so are shared by the tests;
 * where a window test needs one, it is installed before the window is built, and cleanup() removes
 * what install() left behind.
 */
#include "TestMain.h"
#include "TestTools.h"
#include "ViewerProcess.h"
#include "app/MainWindow.h"
#include "core/Translations.h"
#include "panel/HelpViewerPanel.h"
#include "webview/AddressWidget.h"
#include "webview/HelpViewerWidget.h"
#include "webview/SearchWidget.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTranslator>
#include <QXmlStreamReader>

#include <memory>

namespace {

constexpr int loadTimeout = 30000;

// One entry of a catalogue. The type is the attribute of its translation element, for example
// "unfinished", and is empty where there is none.
struct Message
{
    QString context;
    QString source;
    QString translation;
    QString type;
};

// Gives an empty list for a file that cannot be opened and for malformed XML alike, so callers
// have to treat an empty list as a failure.
QList<Message> readCatalogue(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Message> messages;
    QXmlStreamReader xml(&file);
    // A .ts file names a context once, ahead of its messages, so the name is kept and given to
    // each message until the next one comes.
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Adds an entry with the context alone; the source and translation elements that
            // follow fill in the last entry. Their isEmpty() checks keep last() from being called
            // before there is a message.
            messages.append({context, {}, {}, {}});
        } else if (xml.name() == QLatin1String("source") && !messages.isEmpty()) {
            messages.last().source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation") && !messages.isEmpty()) {
            // The attributes have to be taken first: readElementText() moves the reader on to the
            // end tag, where they are no longer available.
            messages.last().type = xml.attributes().value(QLatin1String("type")).toString();
            messages.last().translation = xml.readElementText();
        }
    }
    // Messages read before an error are dropped, so a damaged catalogue cannot pass on the
    // strength of its intact beginning.
    return xml.hasError() ? QList<Message>() : messages;
}

QString cataloguePath(const QString &language)
{
    return QStringLiteral(HELPVIEWER_TRANSLATIONS_DIR "/helpviewer_%1.ts").arg(language);
}

QStringList placeholders(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("%[0-9]+"));
    QStringList found;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(text))
        found << match.captured();
    // A translation may need another order, so "%1 of %2" and "%2: %1" have to count as equal.
    // Duplicates stay in the list, so a placeholder used twice has to appear twice in the
    // translation as well.
    found.sort();
    return found;
}

// The accelerator marks of a text: every '&' that is not the escape "&&".
int acceleratorCount(const QString &text)
{
    // remove() changes the string it is called on, hence the copy. "Save && &close" loses its "&&"
    // and has one mark left.
    return QString(text).remove(QStringLiteral("&&")).count(QLatin1Char('&'));
}

QString trailingSpace(const QString &text)
{
    // Steps back over the spaces at the end: for "Find: " it stops at 5 and the result is one
    // space. A text without any gives an empty string.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.mid(end);
}

// Each class of the viewer has a header named after it under src/.
bool isOwnClass(const QString &name)
{
    QDirIterator headers(QStringLiteral(HELPVIEWER_SOURCE_DIR), {name + QStringLiteral(".h")}, QDir::Files,
                         QDirIterator::Subdirectories);
    return headers.hasNext();
}

// Notes every text that the code asks to have translated, and translates nothing itself.
class RecordingTranslator final : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (context && sourceText)
            requests.insert({QString::fromUtf8(context), QString::fromUtf8(sourceText)});
        // A null string makes Qt ask the next translator and, after the last one, use the source
        // text, so recording does not alter what the window shows.
        return QString();
    }
    // A translator with nothing loaded reports itself as empty, and installing an empty one
    // returns false and sends no LanguageChange event.
    bool isEmpty() const override { return false; }

    // Mutable because translate() is const in QTranslator. A set, since the same text may be
    // requested many times.
    mutable QSet<std::pair<QString, QString>> requests;
};

// Finds only translators that are children of the application. One that a test keeps on the stack
// without a parent, such as the recorder, is not among them, and the test has to remove it itself.
void removeTranslators()
{
    const QList<QTranslator *> translators = qApp->findChildren<QTranslator *>();
    for (QTranslator *translator : translators) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// The real main window, on a loopback host of the test's own, with its default page loaded.
class Viewer final
{
public:
    Viewer()
    {
        // Without a port given, the system picks a free one, so address and port can be read only
        // after this call.
        host.listen(QHostAddress::LocalHost);
        window = std::make_unique<MainWindow>(host.serverAddress(), host.serverPort(), sampleDefaultPage().toString(),
                                              std::nullopt);
    }

    bool showAndLoad()
    {
        QSignalSpy loads(panel()->getWebView(), &QWebEngineView::loadFinished);
        window->show();
        // Waits for a load to end and does not ask whether it succeeded.
        return QTest::qWaitForWindowExposed(window.get()) && loads.wait(loadTimeout);
    }

    HelpViewerPanel *panel() const { return window->helpPanel(); }
    SearchWidget *findBar() const { return waitForChild<SearchWidget>(panel(), "searchWidget"); }
    AddressWidget *addressBar() const { return waitForChild<AddressWidget>(panel(), "addressWidget"); }

    // Declared ahead of the window and so destroyed after it: the server is there for as long as
    // the window lives.
    QTcpServer host;
    std::unique_ptr<MainWindow> window;
};

} // namespace

class TranslationsTest final : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void chooseLanguage_firstLanguageSpokenWins_data();
    void chooseLanguage_firstLanguageSpokenWins();
    void availableLanguages_areTheShippedCatalogues();
    void catalogue_translatesEveryTextFaithfully_data();
    void catalogue_translatesEveryTextFaithfully();
    void catalogues_coverTheSameTexts();
    void install_qtDialogsFollowTheViewersLanguage_data();
    void install_qtDialogsFollowTheViewersLanguage();
    void everyTextTheWindowAsksFor_isTranslated_data();
    void everyTextTheWindowAsksFor_isTranslated();
    void controls_haveAccessibleNamesInTheReadersLanguage_data();
    void controls_haveAccessibleNamesInTheReadersLanguage();
    void fieldLabels_areLinkedToTheirFields();
};

void TranslationsTest::cleanup()
{
    // Runs after each row as well, even a failed one, so no language carries over into the next.
    removeTranslators();
}

void TranslationsTest::chooseLanguage_firstLanguageSpokenWins_data()
{
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QStringList>("available");
    QTest::addColumn<QString>("chosen");

    const QStringList shipped{QStringLiteral("de"), QStringLiteral("fr")};
    QTest::newRow("German") << QStringList{"de-DE", "de"} << shipped << "de";
    // There is no catalogue for de_CH, so the language without its region is tried next.
    QTest::newRow("Swiss German falls back to German") << QStringList{"de-CH"} << shipped << "de";
    QTest::newRow("Canadian French") << QStringList{"fr-CA", "fr"} << shipped << "fr";
    QTest::newRow("underscore form") << QStringList{"fr_BE"} << shipped << "fr";
    // The source texts are English, so English counts as spoken although it has no catalogue, and
    // the search ends before it gets to German.
    QTest::newRow("English first stays English") << QStringList{"en-GB", "de-DE"} << shipped << "en";
    QTest::newRow("unspoken first, then French") << QStringList{"it-IT", "fr-FR"} << shipped << "fr";
    QTest::newRow("unknown") << QStringList{"xx-YY"} << shipped << "en";
    QTest::newRow("none") << QStringList() << shipped << "en";
    QTest::newRow("no catalogue") << QStringList{"de-DE"} << QStringList() << "en";
    const QStringList portuguese{QStringLiteral("pt"), QStringLiteral("pt_BR")};
    // The hyphen form has to match a catalogue named with an underscore, and the full name is
    // preferred to the bare language. In the next row pt_PT is not available, so pt is chosen.
    QTest::newRow("regional catalogue first") << QStringList{"pt-BR"} << portuguese << "pt_BR";
    QTest::newRow("other region, general catalogue") << QStringList{"pt-PT"} << portuguese << "pt";
}

void TranslationsTest::chooseLanguage_firstLanguageSpokenWins()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(QStringList, available);
    QFETCH(QString, chosen);

    QCOMPARE(Translations::chooseLanguage(uiLanguages, available), chosen);
}

void TranslationsTest::availableLanguages_areTheShippedCatalogues()
{
    QStringList languages = Translations::availableLanguages();
    languages.sort();
    QCOMPARE(languages, (QStringList{QStringLiteral("de"), QStringLiteral("fr")}));
}

void TranslationsTest::catalogue_translatesEveryTextFaithfully_data()
{
    QTest::addColumn<QString>("language");

    QTest::newRow("German") << "de";
    QTest::newRow("French") << "fr";
}

void TranslationsTest::catalogue_translatesEveryTextFaithfully()
{
    QFETCH(QString, language);

    const QList<Message> messages = readCatalogue(cataloguePath(language));
    QVERIFY2(!messages.isEmpty(), qPrintable(cataloguePath(language)));
    QStringList faults;
    // Faults are collected so that one run lists them for the whole catalogue. Each message adds
    // its first fault only, since without a translation the other comparisons would mean nothing.
    for (const Message &message : messages) {
        const QString where = message.context + QStringLiteral(" \"") + message.source + QStringLiteral("\": ");
        // Vanished texts are kept for the actions, which another change brings back into the sources.
        if (message.type == QLatin1String("unfinished") || message.translation.isEmpty())
            faults << where + QStringLiteral("not translated");
        else if (placeholders(message.source) != placeholders(message.translation))
            faults << where + QStringLiteral("placeholders differ");
        else if (acceleratorCount(message.source) != acceleratorCount(message.translation))
            faults << where + QStringLiteral("accelerator lost or doubled");
        else if (trailingSpace(message.source) != trailingSpace(message.translation))
            faults << where + QStringLiteral("trailing space differs");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TranslationsTest::catalogues_coverTheSameTexts()
{
    // The context is part of the key, because the same words in two classes are separate entries
    // with translations of their own.
    const auto texts = [](const QString &language) {
        QSet<QString> result;
        for (const Message &message : readCatalogue(cataloguePath(language)))
            result.insert(message.context + QStringLiteral(" \"") + message.source + QLatin1Char('"'));
        return result;
    };
    const QSet<QString> german = texts(QStringLiteral("de"));
    const QSet<QString> french = texts(QStringLiteral("fr"));
    // Two unreadable catalogues would give two empty sets, which compare as equal.
    QVERIFY(!german.isEmpty());
    // subtract() changes the set it is called on, so the message works on copies.
    QVERIFY2(german == french,
             qPrintable(QStringLiteral("German only: ") + QSet(german).subtract(french).values().join(u", ")
                        + QStringLiteral("\nFrench only: ") + QSet(french).subtract(german).values().join(u", ")));
}

void TranslationsTest::install_qtDialogsFollowTheViewersLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("cancel"); // Qt's own text, from its catalogue

    QTest::newRow("German") << "de_DE"
                            << "de"
                            << "Abbrechen";
    QTest::newRow("French") << "fr_FR"
                            << "fr"
                            << "Annuler";
    // Qt has a Spanish catalogue of its own. Expecting "Cancel" means it must not be used where
    // the viewer itself stays English, or its dialogs would be in another language than the
    // window.
    QTest::newRow("Spanish, which the viewer does not speak") << "es_ES"
                                                              << "en"
                                                              << "Cancel";
    QTest::newRow("unknown") << "xx_YY"
                             << "en"
                             << "Cancel";
}

void TranslationsTest::install_qtDialogsFollowTheViewersLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QFETCH(QString, cancel);

    QCOMPARE(Translations::install(*qApp, QLocale(locale)), language);
    // Without a matching translation translate() returns the source text, which is what the two
    // English rows expect.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
}

void TranslationsTest::everyTextTheWindowAsksFor_isTranslated_data()
{
    // Shares the rows of the catalogue test, so a language added there is checked here too.
    catalogue_translatesEveryTextFaithfully_data();
}

void TranslationsTest::everyTextTheWindowAsksFor_isTranslated()
{
    QFETCH(QString, language);

    // Loaded from the compiled resources but not installed: asked directly, it returns an empty
    // string for a missing text, where the application would hide the gap by falling back to the
    // source.
    QTranslator catalogue;
    QVERIFY(catalogue.load(QStringLiteral("helpviewer_") + language, QStringLiteral(":/i18n")));
    RecordingTranslator recorder;
    // Has to come before the viewer is created, since texts requested during construction would
    // otherwise go unrecorded.
    QCoreApplication::installTranslator(&recorder);
    Viewer viewer;
    QVERIFY(viewer.showAndLoad());
    // Ends the recording before the set is walked through, so nothing can be added to it
    // meanwhile.
    QCoreApplication::removeTranslator(&recorder);

    QStringList untranslated;
    int ours = 0;
    for (const auto &[context, source] : std::as_const(recorder.requests)) {
        // Qt's classes ask for their own texts, which its catalogues translate.
        if (!isOwnClass(context))
            continue;
        ++ours;
        if (catalogue.translate(context.toUtf8().constData(), source.toUtf8().constData()).isEmpty())
            untranslated << context + QStringLiteral(" \"") + source + QLatin1Char('"');
    }
    // Had isOwnClass() recognised no context at all, the list of untranslated texts would be empty
    // and the test would pass without checking anything.
    QVERIFY(ours > 0);
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
}

void TranslationsTest::controls_haveAccessibleNamesInTheReadersLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    const auto add = [](const char *locale, const char *control, const QString &name, const QString &description) {
        QTest::addRow("%s %s", locale, control) << locale << control << name << description;
    };
    // No catalogue exists for xx_YY, so these rows expect the English source texts.
    add("xx_YY", "find field", QStringLiteral("Search term"),
        QStringLiteral("The text to find in the page; matches are marked as you type"));
    add("xx_YY", "case box", QStringLiteral("Case sensitive search"),
        QStringLiteral("When checked, only text in the same upper and lower case matches"));
    add("xx_YY", "address field", QStringLiteral("Page address"),
        QStringLiteral("The address of the help page shown; it can be copied but not edited"));
    add("xx_YY", "web view", QStringLiteral("Help topic"), QStringLiteral("The help page shown"));
    add("de_DE", "find field", QStringLiteral("Suchbegriff"),
        QStringLiteral("Der Text, der in der Seite gesucht wird; Treffer werden schon beim Tippen markiert"));
    add("de_DE", "case box", QStringLiteral("Groß-/Kleinschreibung beachten"),
        QStringLiteral("Wenn angekreuzt, trifft nur Text mit gleicher Groß- und Kleinschreibung"));
    add("de_DE", "address field", QStringLiteral("Seitenadresse"),
        QStringLiteral("Die Adresse der angezeigten Hilfeseite; sie lässt sich kopieren, aber nicht bearbeiten"));
    add("de_DE", "web view", QStringLiteral("Hilfethema"), QStringLiteral("Die angezeigte Hilfeseite"));
    add("fr_FR", "find field", QStringLiteral("Texte recherché"),
        QStringLiteral("Le texte à rechercher dans la page ; les occurrences sont marquées pendant la saisie"));
    add("fr_FR", "web view", QStringLiteral("Sujet d’aide"), QStringLiteral("La page d’aide affichée"));
}

void TranslationsTest::controls_haveAccessibleNamesInTheReadersLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);

    // Comes before the window is built, so that its texts are in this language from the start.
    Translations::install(*qApp, QLocale(locale));
    Viewer viewer;
    QVERIFY(viewer.showAndLoad());
    QWidget *widget = nullptr;
    if (control == QLatin1String("find field"))
        widget = viewer.findBar()->findChild<QLineEdit *>();
    else if (control == QLatin1String("case box"))
        widget = viewer.findBar()->findChild<QCheckBox *>();
    else if (control == QLatin1String("address field"))
        widget = viewer.addressBar()->findChild<QLineEdit *>();
    else
        widget = viewer.panel()->getWebView();
    QVERIFY(widget);

    // Asks Qt's accessibility interface and not the widget's properties, so the comparison covers
    // what a screen reader is given in the end.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
}

void TranslationsTest::fieldLabels_areLinkedToTheirFields()
{
    Viewer viewer;
    QVERIFY(viewer.showAndLoad());
    for (QWidget *bar : {static_cast<QWidget *>(viewer.findBar()), static_cast<QWidget *>(viewer.addressBar())}) {
        auto *label = bar->findChild<QLabel *>();
        auto *field = bar->findChild<QLineEdit *>();
        QVERIFY(label && field);
        // The buddy is also the field that gets the focus when the label's accelerator is pressed.
        QCOMPARE(label->buddy(), field);
        // As a screen reader asks: which label names this field?
        QAccessibleInterface *fieldAccessible = QAccessible::queryAccessibleInterface(field);
        const auto relations = fieldAccessible->relations(QAccessible::Label);
        QCOMPARE(relations.size(), 1);
        // A relation is a pair of an interface and its kind, so the inner first is the interface
        // and object() the widget behind it.
        QCOMPARE(relations.first().first->object(), label);
    }
}

HELPVIEWER_TEST_MAIN(TranslationsTest)
#include "tst_translations.moc"
