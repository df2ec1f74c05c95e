/*
 * Checks, without a window or a web engine, the rules by which help ids, page addresses and topics
 * are turned into one another. Each table feeds its rows to one small test: ids are written into
 * URL fragments and read back, a shown page is resolved to the topic it stands for, and the text
 * given for a default page is made into a URL. initTestCase() first writes a help folder and reads
 * its alias map, and the tables that start from defaultUrl need both. Some answers depend on which
 * files exist, so what is written there is part of the expectations.
 */
#include "TestTools.h"
#include "content/CSHIdMapper.h"
#include "content/HelpIdUrlBuilder.h"
#include "content/TopicUrls.h"

#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <memory>
#include <optional>

namespace {

// Spaces, letters beyond ASCII and the two characters that mean something in a URL.
const QString awkwardFolderName = QStringLiteral("Help #1 100% W\u00e4nde");

// Gives a missing id a text of its own, so that it cannot pass for id 0: 0 becomes "0", an empty
// optional "none".
QString idText(std::optional<int> id)
{
    return id ? QString::number(*id) : QStringLiteral("none");
}

// A page URL as the host or the engine hands it over: URL text, read tolerantly.
QUrl pageWithFragment(const QUrl &page, const QString &fragment)
{
    // The page must not bring a fragment of its own, because the first '#' in the text starts the
    // fragment and the new one would end up inside the old. Full encoding turns a '#' in a folder
    // name into %23 for the same reason. An empty fragment leaves a '#' at the end, which gives a
    // URL with an empty fragment, not one without.
    return QUrl(page.toString(QUrl::FullyEncoded) + QLatin1Char('#') + fragment, QUrl::TolerantMode);
}

// A file URL on localhost names the same file as one without a host, yet QUrl compares the two as
// different. The rows built with this check that such an address is still recognised.
QUrl onLocalhost(QUrl url, const QString &host = QStringLiteral("localhost"))
{
    url.setHost(host);
    return url;
}

} // namespace

class TopicUrlTableTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void getUrlForId_data();
    void getUrlForId();
    void helpIdRoundTrip_data();
    void helpIdRoundTrip();
    void helpIdInUrl_data();
    void helpIdInUrl();
    void currentTopicUrl_data();
    void currentTopicUrl();
    void currentTopicUrl_withoutTitlePage_data();
    void currentTopicUrl_withoutTitlePage();
    void localhostDefaultPage_readsAliasMap();
    void defaultPageFromText_data();
    void defaultPageFromText();

private:
    QTemporaryDir root;
    QString helpFolder;
    QUrl defaultUrl;
    std::unique_ptr<CSHIdMapper> aliasMap;
};

void TopicUrlTableTest::initTestCase()
{
    QVERIFY(root.isValid());
    helpFolder = root.filePath(awkwardFolderName);
    defaultUrl = QUrl::fromLocalFile(helpFolder + QStringLiteral("/Default.htm"));
    // The ids sit at the edges: 0 is also the value of an id out of range, -5 has a sign, and
    // -2147483648 is the smallest int. Its digits alone, 2147483648, do not fit an int, so reading
    // them first and negating afterwards would lose it.
    writeFile(helpFolder + QStringLiteral("/Data/Alias.xml"),
              "<A><Map Link='Walls/Wall_Defaults.htm#Layers' ResolvedId='1234'/>"
              "<Map Link='Zero.htm' ResolvedId='0'/>"
              "<Map Link='Negative.htm' ResolvedId='-5'/>"
              "<Map Link='Smallest.htm' ResolvedId='-2147483648'/></A>");
    // These two have to exist as files. The title page is the answer for the default page only
    // where there is one, and No%231.htm is read as the name No#1.htm because that file is there;
    // otherwise the number sign would begin an anchor.
    QVERIFY(writeFile(helpFolder + QStringLiteral("/Content/_TitlePage.htm"), "<title>Title</title>"));
    QVERIFY(writeFile(helpFolder + QStringLiteral("/Content/No#1.htm"), "<title>No 1</title>"));
    aliasMap = std::make_unique<CSHIdMapper>(defaultUrl);
    // An entry lost in reading would otherwise show up only later, as a wrong topic in some row.
    QCOMPARE(aliasMap->size(), std::size_t(4));
}

void TopicUrlTableTest::getUrlForId_data()
{
    QTest::addColumn<QUrl>("defaultPage");
    QTest::addColumn<int>("helpId");
    QTest::addColumn<QString>("expected");

    const QUrl windowsPage(QStringLiteral("file:///C:/Help/Default.htm"));
    QTest::newRow("id") << windowsPage << 1234 << QStringLiteral("file:///C:/Help/Default.htm#cshid=1234");
    QTest::newRow("negative id") << windowsPage << -7 << QStringLiteral("file:///C:/Help/Default.htm#cshid=-7");
    QTest::newRow("zero") << windowsPage << 0 << QStringLiteral("file:///C:/Help/Default.htm#cshid=0");
    QTest::newRow("largest") << windowsPage << INT_MAX
                             << QStringLiteral("file:///C:/Help/Default.htm#cshid=2147483647");
    QTest::newRow("smallest") << windowsPage << INT_MIN
                              << QStringLiteral("file:///C:/Help/Default.htm#cshid=-2147483648");
    QTest::newRow("fragment replaced") << QUrl(QStringLiteral("file:///C:/Help/Default.htm#Intro.htm")) << 5
                                       << QStringLiteral("file:///C:/Help/Default.htm#cshid=5");
    // The query stands before the '#' and belongs to the page: of "?lang=de#x" only the x is
    // exchanged, for cshid=5.
    QTest::newRow("query kept") << QUrl(QStringLiteral("file:///C:/Help/Default.htm?lang=de#x")) << 5
                                << QStringLiteral("file:///C:/Help/Default.htm?lang=de#cshid=5");
    QTest::newRow("local path with space and umlaut")
        << QUrl::fromLocalFile(QStringLiteral("/opt/Help Files/\u00dcbersicht.htm")) << 5
        << QStringLiteral("file:///opt/Help%20Files/%C3%9Cbersicht.htm#cshid=5");
    // The number sign and the percent sign of the folder become %23 and %25, which leaves one bare
    // '#', the one before cshid=5.
    QTest::newRow("local path with number and percent signs")
        << QUrl::fromLocalFile(QStringLiteral("/opt/Help #1 100%/Default.htm")) << 5
        << QStringLiteral("file:///opt/Help%20%231%20100%25/Default.htm#cshid=5");
}

void TopicUrlTableTest::getUrlForId()
{
    QFETCH(QUrl, defaultPage);
    QFETCH(int, helpId);
    QFETCH(QString, expected);

    // Compared as encoded text and not as a QUrl, so that the exact escapes are checked too.
    QCOMPARE(HelpIdUrlBuilder(defaultPage).getUrlForId(helpId).toString(QUrl::FullyEncoded), expected);
}

void TopicUrlTableTest::helpIdRoundTrip_data()
{
    QTest::addColumn<QUrl>("defaultPage");
    QTest::addColumn<int>("helpId");

    QUrl pageWithAwkwardFragment = QUrl::fromLocalFile(QStringLiteral("/opt/Help/Default.htm"));
    // In decoded mode the '#' and '%' are plain characters of the fragment and not a delimiter or
    // the start of an escape. None of this old fragment may be left once an id is set.
    pageWithAwkwardFragment.setFragment(QStringLiteral("W\u00e4nde/Wall Joins.htm#Layers 100%"), QUrl::DecodedMode);
    const QList<std::pair<const char *, QUrl>> pages{
        {"plain page", QUrl(QStringLiteral("file:///C:/Help/Default.htm"))},
        {"page in an awkward folder",
         QUrl::fromLocalFile(QStringLiteral("/opt/") + awkwardFolderName + QStringLiteral("/Default.htm"))},
        {"page with an awkward fragment", pageWithAwkwardFragment},
        {"page with a query", QUrl(QStringLiteral("file:///C:/Help/Default.htm?q=a%20b#x"))},
    };
    // Both limits of int are here with their inner neighbours, so a range check that is off by one
    // shows. Four pages with nine ids each give 36 rows.
    const QList<int> ids{0, 1, -1, 1234, -7, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1};
    for (const auto &[name, page] : pages) {
        for (int id : ids)
            QTest::addRow("%s, id %d", name, id) << page << id;
    }
}

void TopicUrlTableTest::helpIdRoundTrip()
{
    QFETCH(QUrl, defaultPage);
    QFETCH(int, helpId);

    const QUrl url = TopicUrls::helpIdUrl(defaultPage, helpId);
    // Setting the id may touch nothing but the fragment; the path and the query have to come back
    // as they were.
    QCOMPARE(url.adjusted(QUrl::RemoveFragment), defaultPage.adjusted(QUrl::RemoveFragment));
    QCOMPARE(idText(TopicUrls::helpIdInUrl(url)), QString::number(helpId));
    // As the engine reports it back: through its text.
    const QUrl reported(url.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    // Strict mode rejects malformed text where tolerant mode would repair it, so a valid result
    // shows that the encoded form needed no repair.
    QVERIFY(reported.isValid());
    QCOMPARE(idText(TopicUrls::helpIdInUrl(reported)), QString::number(helpId));
    // The display text has some escapes decoded, such as %20 to a space, and is parsed again here;
    // the id has to survive that as well.
    QCOMPARE(idText(TopicUrls::helpIdInUrl(QUrl(url.toDisplayString()))), QString::number(helpId));
}

void TopicUrlTableTest::helpIdInUrl_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("expected"); // the id, or "none"

    const QUrl page(QStringLiteral("file:///C:/Help/Default.htm"));
    // The fragment is also the row's name, so a failure shows its input, and no fragment should be
    // listed twice.
    const auto row = [&page](const char *fragment, const QString &expected) {
        QTest::newRow(fragment) << pageWithFragment(page, QString::fromUtf8(fragment)) << expected;
    };
    row("cshid=1234", QStringLiteral("1234"));
    // A '?' ends the id and the rest is ignored. The other way round, as in x=1?cshid=5 below,
    // there is no id, since the fragment has to begin with cshid=.
    row("cshid=1234?x=1", QStringLiteral("1234"));
    row("cshid=1234?", QStringLiteral("1234"));
    row("cshid=-7", QStringLiteral("-7"));
    // The digits are read as a number and not kept as text: -0 gives 0 and 007 gives 7.
    row("cshid=-0", QStringLiteral("0"));
    row("cshid=007", QStringLiteral("7"));
    row("cshid=2147483647", QStringLiteral("2147483647"));
    row("cshid=-2147483648", QStringLiteral("-2147483648"));
    // Beyond 32 bits: an id, but 0.
    row("cshid=2147483648", QStringLiteral("0"));
    // This value and 2147483648 above are the first ones outside the range on either side.
    // 4294967296 is 2 to the power of 32 and would be 0 by mere wrapping too; 2147483648 would
    // wrap to the smallest int instead, so it is the row that proves the rule.
    row("cshid=-2147483649", QStringLiteral("0"));
    row("cshid=4294967296", QStringLiteral("0"));
    // The engine may hand an unreserved character over escaped; it reads as itself.
    row("cshid=%35", QStringLiteral("5"));
    // From here on there is no id: after cshid= there may be one minus sign, then at least one
    // digit, and nothing else up to a '?' or the end.
    row("cshid=12a", QStringLiteral("none"));
    row("cshid=", QStringLiteral("none"));
    row("cshid=-", QStringLiteral("none"));
    row("cshid=--5", QStringLiteral("none"));
    row("cshid=+5", QStringLiteral("none"));
    row("cshid= 5", QStringLiteral("none"));
    row("cshid=5%20", QStringLiteral("none"));
    // An anchor behind the number rules out an id, whether its number sign comes bare or, as in
    // the next row, escaped.
    row("cshid=5#Layers", QStringLiteral("none"));
    row("cshid=5%23Layers", QStringLiteral("none"));
    row("cshid=5%25", QStringLiteral("none"));
    row("cshid=5\u00e4", QStringLiteral("none"));
    // U+0665 is the Arabic-Indic digit five, a digit to QChar::isDigit(), but the id has to be
    // written in ASCII digits.
    row("cshid=\u0665", QStringLiteral("none"));
    row("CSHID=5", QStringLiteral("none"));
    row("x=1?cshid=5", QStringLiteral("none"));
    row("Walls/Wall_Defaults.htm", QStringLiteral("none"));
    // Added without the lambda, which would give this row an empty name.
    QTest::newRow("empty fragment") << pageWithFragment(page, QString()) << QStringLiteral("none");
    QTest::newRow("no fragment") << page << QStringLiteral("none");
}

void TopicUrlTableTest::helpIdInUrl()
{
    QFETCH(QUrl, url);
    QFETCH(QString, expected);

    QCOMPARE(idText(TopicUrls::helpIdInUrl(url)), expected);
}

void TopicUrlTableTest::currentTopicUrl_data()
{
    QTest::addColumn<QUrl>("page");
    QTest::addColumn<QUrl>("expected");

    const auto content = [this](const QString &relative) {
        return QUrl::fromLocalFile(helpFolder + QStringLiteral("/Content/") + relative);
    };
    const auto atDefault
        = [this](const char *fragment) { return pageWithFragment(defaultUrl, QString::fromUtf8(fragment)); };
    QUrl aliasTopic = content(QStringLiteral("Walls/Wall_Defaults.htm"));
    aliasTopic.setFragment(QStringLiteral("Layers"));

    QTest::newRow("help id in the alias map") << atDefault("cshid=1234") << aliasTopic;
    QTest::newRow("help id with a query") << atDefault("cshid=1234?x=1") << aliasTopic;
    // 99 is a well-formed id, so it is not tried as a topic path when the map lacks it: the answer
    // is the default page without its fragment, not Content/cshid=99.
    QTest::newRow("help id not in the alias map: the default page") << atDefault("cshid=99") << defaultUrl;
    QTest::newRow("help id beyond 32 bits counts as 0")
        << atDefault("cshid=4294967296") << content(QStringLiteral("Zero.htm"));
    QTest::newRow("negative help id") << atDefault("cshid=-5") << content(QStringLiteral("Negative.htm"));
    // Made by helpIdUrl() and not by hand, so this row covers both writing and reading the
    // smallest id.
    QTest::newRow("smallest help id") << TopicUrls::helpIdUrl(defaultUrl, INT_MIN)
                                      << content(QStringLiteral("Smallest.htm"));
    QTest::newRow("not all digits: a topic path") << atDefault("cshid=12a") << content(QStringLiteral("cshid=12a"));
    QTest::newRow("topic with an anchor")
        << atDefault("Walls/Wall_Defaults.htm#Layers") << content(QStringLiteral("Walls/Wall_Defaults.htm"));
    // Escaped, '?' and '%' are part of the name the fragment spells, and so is '#' where that file is there: the
    // engine hands a second number sign over escaped.
    QTest::newRow("topic with an escaped anchor")
        << atDefault("Walls/Wall_Defaults.htm%23Layers") << content(QStringLiteral("Walls/Wall_Defaults.htm"));
    QTest::newRow("topic with an escaped number sign in its name")
        << atDefault("No%231.htm") << content(QStringLiteral("No#1.htm"));
    // Decoded, the fragment reads No#1.htm#Layers. The first number sign belongs to the name
    // because Content/No#1.htm exists; the second begins the anchor, which is dropped.
    QTest::newRow("topic with an escaped number sign in its name, then an anchor")
        << atDefault("No%231.htm%23Layers") << content(QStringLiteral("No#1.htm"));
    QTest::newRow("topic with an escaped question mark in its name")
        << atDefault("Walls/Wall%3FTools.htm") << content(QStringLiteral("Walls/Wall?Tools.htm"));
    // The escaped question mark stays in the name, while the bare one ends the path and takes
    // "q=1#x" with it.
    QTest::newRow("topic with an escaped question mark, then a query")
        << atDefault("Walls/Wall%3FTools.htm?q=1#x") << content(QStringLiteral("Walls/Wall?Tools.htm"));
    QTest::newRow("topic with an escaped percent sign")
        << atDefault("100%25.htm") << content(QStringLiteral("100%.htm"));
    // Escapes are decoded once: %25 becomes '%', which gives the name 100%23.htm. Decoding that
    // again would turn it into 100#.htm.
    QTest::newRow("topic with an escaped percent sign before digits")
        << atDefault("100%2523.htm") << content(QStringLiteral("100%23.htm"));
    QTest::newRow("topic with a query") << atDefault("Walls/Wall_Defaults.htm?q=wall")
                                        << content(QStringLiteral("Walls/Wall_Defaults.htm"));
    QTest::newRow("topic with space and umlaut")
        << atDefault("W%C3%A4nde/Wall%20Joins.htm") << content(QStringLiteral("W\u00e4nde/Wall Joins.htm"));
    QTest::newRow("topic with space and umlaut unescaped")
        << atDefault("W\u00e4nde/Wall Joins.htm") << content(QStringLiteral("W\u00e4nde/Wall Joins.htm"));
    QTest::newRow("topic with a percent sign")
        << atDefault("Hundred%25.htm") << content(QStringLiteral("Hundred%.htm"));
    // Topic paths start at Content, so this is Content/../Other/Page.htm, which lies beside
    // Content. QUrl does not fold such steps when it compares, so the answer itself has to come
    // without them.
    QTest::newRow("dot-dot folded") << atDefault("../Other/Page.htm")
                                    << QUrl::fromLocalFile(helpFolder + QStringLiteral("/Other/Page.htm"));
    QTest::newRow("empty fragment: as none, the title page")
        << atDefault("") << content(QStringLiteral("_TitlePage.htm"));
    // Nothing stands before the '?', so the topic path is empty and the fragment counts as none.
    QTest::newRow("fragment of a query only: as none")
        << atDefault("?x=1") << content(QStringLiteral("_TitlePage.htm"));
    // To QUrl a page with an empty fragment differs from the page without one, so the fragment has
    // to be removed here, not merely ignored.
    QTest::newRow("topic page with an empty fragment: the page")
        << pageWithFragment(content(QStringLiteral("Walls/Wall_Defaults.htm")), QString())
        << content(QStringLiteral("Walls/Wall_Defaults.htm"));
    // The default page has to be recognised although its host differs, and the topic is given
    // without the host.
    QTest::newRow("localhost: the default page's title page")
        << onLocalhost(defaultUrl) << content(QStringLiteral("_TitlePage.htm"));
    QTest::newRow("localhost: a topic under Content")
        << pageWithFragment(onLocalhost(defaultUrl), QStringLiteral("Walls/Wall_Defaults.htm"))
        << content(QStringLiteral("Walls/Wall_Defaults.htm"));
    QTest::newRow("LOCALHOST in capitals: a topic page as this machine's file")
        << onLocalhost(content(QStringLiteral("A.htm")), QStringLiteral("LOCALHOST"))
        << content(QStringLiteral("A.htm"));
    QTest::newRow("default page: the title page") << defaultUrl << content(QStringLiteral("_TitlePage.htm"));
    QTest::newRow("topic page: unchanged")
        << content(QStringLiteral("Walls/Wall_Defaults.htm")) << content(QStringLiteral("Walls/Wall_Defaults.htm"));
    // Reached through an index or a cross-reference: the fragment of any other page is an anchor in it.
    QTest::newRow("topic page with an anchor: the page")
        << pageWithFragment(content(QStringLiteral("Walls/Wall_Defaults.htm")), QStringLiteral("Layers"))
        << content(QStringLiteral("Walls/Wall_Defaults.htm"));
    QTest::newRow("topic page with an anchor that reads like a path: the page")
        << pageWithFragment(content(QStringLiteral("Walls/Wall_Defaults.htm")), QStringLiteral("Other/Page.htm"))
        << content(QStringLiteral("Walls/Wall_Defaults.htm"));
    QTest::newRow("topic page with an anchor that reads like an id: the page")
        << pageWithFragment(content(QStringLiteral("Walls/Wall_Defaults.htm")), QStringLiteral("cshid=1234"))
        << content(QStringLiteral("Walls/Wall_Defaults.htm"));
    QTest::newRow("another page's fragment: that page")
        << pageWithFragment(QUrl::fromLocalFile(helpFolder + QStringLiteral("/Sub/Index.htm")),
                            QStringLiteral("Topic.htm"))
        << QUrl::fromLocalFile(helpFolder + QStringLiteral("/Sub/Index.htm"));
    // Such an address is not the default page, so its fragment is not looked up as a topic,
    // however much it looks like a path; it is dropped.
    QTest::newRow("a page that is no file: that page")
        << QUrl(QStringLiteral("about:blank#Walls/Wall_Defaults.htm")) << QUrl(QStringLiteral("about:blank"));
    QTest::newRow("a page that is no file, without fragment: unchanged")
        << QUrl(QStringLiteral("about:blank")) << QUrl(QStringLiteral("about:blank"));
}

void TopicUrlTableTest::currentTopicUrl()
{
    QFETCH(QUrl, page);
    QFETCH(QUrl, expected);

    // The default page passed here decides how a fragment is read: on that page it names an id or
    // a topic, on any other it is an anchor and is removed.
    const QUrl topic = TopicUrls::currentTopicUrl(page, defaultUrl, *aliasMap);
    QVERIFY2(topic == expected,
             qPrintable(QStringLiteral("page %1 gave %2, expected %3")
                            .arg(page.toString(QUrl::FullyEncoded), topic.toString(QUrl::FullyEncoded),
                                 expected.toString(QUrl::FullyEncoded))));
}

// A help set without a title page: the default page stands for it.
void TopicUrlTableTest::currentTopicUrl_withoutTitlePage_data()
{
    QTest::addColumn<QString>("fragment"); // appended to the default page; "none" for no fragment
    QTest::addColumn<QString>("expected"); // relative to the help folder

    QTest::newRow("no fragment") << QStringLiteral("none") << QStringLiteral("Default.htm");
    QTest::newRow("empty fragment") << QString() << QStringLiteral("Default.htm");
    QTest::newRow("a query only") << QStringLiteral("?x=1") << QStringLiteral("Default.htm");
    QTest::newRow("a topic") << QStringLiteral("Intro.htm#Start") << QStringLiteral("Content/Intro.htm");
}

void TopicUrlTableTest::currentTopicUrl_withoutTitlePage()
{
    QFETCH(QString, fragment);
    QFETCH(QString, expected);

    // The folder stays empty: there is no title page, no alias map and not even Default.htm. The
    // last row still expects Content/Intro.htm, so a topic is reported whether or not its file
    // exists.
    QTemporaryDir bare;
    QVERIFY(bare.isValid());
    const QUrl page = QUrl::fromLocalFile(bare.filePath(QStringLiteral("Default.htm")));
    const CSHIdMapper noAliases(page);
    // "none" serves as a marker because an empty string already means something else here, a '#'
    // with nothing after it.
    const QUrl shown = fragment == QLatin1String("none") ? page : pageWithFragment(page, fragment);
    QCOMPARE(TopicUrls::currentTopicUrl(shown, page, noAliases), QUrl::fromLocalFile(bare.filePath(expected)));
}

void TopicUrlTableTest::localhostDefaultPage_readsAliasMap()
{
    const CSHIdMapper onLocalhostMap(onLocalhost(defaultUrl));
    QCOMPARE(onLocalhostMap.size(), aliasMap->size());
    // Equal sizes would not show where the topics point. For id 0 both maps have to give the same
    // address, host included, although only one default page names localhost.
    QCOMPARE(onLocalhostMap.getTopicUrl(0), aliasMap->getTopicUrl(0));
}

void TopicUrlTableTest::defaultPageFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The value expected in the out parameter: true if the text was read as a local path, false if
    // as a URL.
    QTest::addColumn<bool>("takenAsPath");

    QTest::newRow("file URL") << "file:///opt/app/help/Default.htm"
                              << "file:///opt/app/help/Default.htm" << false;
    QTest::newRow("file URL on localhost") << "file://localhost/opt/app/help/Default.htm"
                                           << "file:///opt/app/help/Default.htm" << false;
    QTest::newRow("file URL with a fragment") << "file:///opt/help/Default.htm#cshid=3"
                                              << "file:///opt/help/Default.htm#cshid=3" << false;
    QTest::newRow("absolute path") << "/opt/app/help/Default.htm"
                                   << "file:///opt/app/help/Default.htm" << true;
    // Taken as the file's name, characters a URL would give a meaning to included.
    QTest::newRow("absolute path with spaces and a hash") << "/opt/My Help #2/Default.htm"
                                                          << "file:///opt/My%20Help%20%232/Default.htm" << true;
    QTest::newRow("web URL") << "https://example.org/help/Default.htm"
                             << "https://example.org/help/Default.htm" << false;
    // A relative path is not resolved against the working directory; it comes back as the relative
    // URL it spells.
    QTest::newRow("relative path: not a file") << "help/Default.htm"
                                               << "help/Default.htm" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
}

void TopicUrlTableTest::defaultPageFromText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, takenAsPath);

    // Starts as the opposite of the expected value, so a call that leaves the flag untouched
    // fails.
    bool asPath = !takenAsPath;
    QCOMPARE(TopicUrls::defaultPageFromText(text, &asPath).toString(QUrl::FullyEncoded), expected);
    QCOMPARE(asPath, takenAsPath);
}

// Runs on a plain QCoreApplication, so the tables need no display.
QTEST_GUILESS_MAIN(TopicUrlTableTest)
#include "tst_topicurltable.moc"
