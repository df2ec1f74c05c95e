#include "channel/HostCommand.h"
#include "panel/DisplayPolicy.h"

#include <QTest>

#include <array>
#include <optional>

// Thinning a read's bursts of help ids changes nothing the reader can tell: over every short read, from every
// state of the display policy, the page shown at the end and the id held back are the same whether the read is
// carried out whole or thinned.

namespace {

constexpr int longestRead = 6;
constexpr int idHeldBefore = 9;
// What a read leaves on screen when it loads nothing, and when the last thing it loads is the URL.
constexpr int pageBefore = 0;
constexpr int urlPage = -1;

struct Letter
{
    const char *name;
    HostCommand command;
};

// Three unforced ids, two forced ones and the two commands that end a burst.
const std::array<Letter, 7> &alphabet()
{
    static const std::array<Letter, 7> letters{{
        {"1", ShowIdCommand{1, false}},
        {"2", ShowIdCommand{2, false}},
        {"3", ShowIdCommand{3, false}},
        {"4!", ShowIdCommand{4, true}},
        {"5!", ShowIdCommand{5, true}},
        {"url", ShowUrlCommand{QUrl(QStringLiteral("file:///help/other.htm"))}},
        {"show", ShowWindowCommand{true}},
    }};
    return letters;
}

struct Start
{
    bool over = false;
    bool sticky = false;
    std::optional<int> held;
};

struct Outcome
{
    int page = pageBefore;
    std::optional<int> held;

    bool operator==(const Outcome &other) const { return page == other.page && held == other.held; }
    bool operator!=(const Outcome &other) const { return !(*this == other); }
};

QString describe(const Outcome &outcome)
{
    const QString page = outcome.page == pageBefore ? QStringLiteral("the page before")
                         : outcome.page == urlPage  ? QStringLiteral("the URL")
                                                    : QStringLiteral("topic %1").arg(outcome.page);
    return page + QStringLiteral(", ")
           + (outcome.held ? QStringLiteral("%1 held").arg(*outcome.held) : QStringLiteral("none held"));
}

// The policy in the start state, reached by the reader's own steps: an id held while sticky, the pointer moved
// in, sticky mode set as wanted.
DisplayPolicy policyIn(const Start &start)
{
    DisplayPolicy policy(true);
    if (start.held)
        policy.showId(*start.held, false);
    if (start.over)
        policy.pointerMoved(true);
    policy.setStickyMode(start.sticky);
    return policy;
}

// As the panel carries the read out: an id the policy lets through is loaded, a URL is loaded, showWindow
// changes neither the page nor the policy.
Outcome carryOut(DisplayPolicy policy, const std::vector<HostCommand> &commands)
{
    Outcome outcome;
    for (const HostCommand &command : commands) {
        if (const auto *showId = std::get_if<ShowIdCommand>(&command)) {
            if (const std::optional<int> shown = policy.showId(showId->id, showId->force))
                outcome.page = *shown;
        } else if (std::holds_alternative<ShowUrlCommand>(command)) {
            outcome.page = urlPage;
        }
    }
    outcome.held = policy.getPendingHelpId();
    return outcome;
}

} // namespace

Q_DECLARE_METATYPE(Start)

class HelpIdBurstsTest final : public QObject
{
    Q_OBJECT
private slots:
    void startState_data();
    void startState();
    void everyReadUpToSix_sameOutcomeThinned_data();
    void everyReadUpToSix_sameOutcomeThinned();
};

namespace {

void addStartStates()
{
    QTest::addColumn<Start>("start");
    for (const bool over : {false, true}) {
        for (const bool sticky : {false, true}) {
            for (const std::optional<int> held : {std::optional<int>(), std::optional<int>(idHeldBefore)}) {
                const QString name = QStringLiteral("pointer %1, sticky %2, %3")
                                         .arg(over ? QStringLiteral("inside") : QStringLiteral("outside"),
                                              sticky ? QStringLiteral("on") : QStringLiteral("off"),
                                              held ? QStringLiteral("an id held") : QStringLiteral("none held"));
                QTest::newRow(qPrintable(name)) << Start{over, sticky, held};
            }
        }
    }
}

} // namespace

void HelpIdBurstsTest::startState_data()
{
    addStartStates();
}

// The property below is only as wide as the states it starts from.
void HelpIdBurstsTest::startState()
{
    QFETCH(Start, start);
    const DisplayPolicy policy = policyIn(start);
    QCOMPARE(policy.pointerIsOverWindow(), start.over);
    QCOMPARE(policy.stickyMode(), start.sticky);
    QCOMPARE(policy.getPendingHelpId(), start.held);
}

void HelpIdBurstsTest::everyReadUpToSix_sameOutcomeThinned_data()
{
    addStartStates();
}

void HelpIdBurstsTest::everyReadUpToSix_sameOutcomeThinned()
{
    QFETCH(Start, start);
    const DisplayPolicy before = policyIn(start);
    const auto &letters = alphabet();
    const int base = int(letters.size());

    int reads = 0;
    int thinnedReads = 0;
    std::vector<HostCommand> read;
    std::array<int, longestRead> digits{};
    for (int length = 0; length <= longestRead; ++length) {
        digits.fill(0);
        // Every read of this length, counting through the letters as digits.
        for (bool more = true; more; ++reads) {
            read.clear();
            for (int i = 0; i < length; ++i)
                read.push_back(letters[std::size_t(digits[std::size_t(i)])].command);
            const std::vector<HostCommand> thinned = keepNewestHelpIds(read);
            if (thinned.size() < read.size())
                ++thinnedReads;
            const Outcome whole = carryOut(before, read);
            const Outcome kept = carryOut(before, thinned);
            if (whole != kept) {
                QStringList names;
                for (int i = 0; i < length; ++i)
                    names << QLatin1String(letters[std::size_t(digits[std::size_t(i)])].name);
                QFAIL(qPrintable(QStringLiteral("read \"%1\": whole gives %2, thinned gives %3")
                                     .arg(names.join(QLatin1Char(' ')), describe(whole), describe(kept))));
            }
            more = false;
            for (int i = 0; i < length && !more; ++i) {
                more = ++digits[std::size_t(i)] < base;
                if (!more)
                    digits[std::size_t(i)] = 0;
            }
        }
    }
    // 1 + 7 + 7^2 + ... + 7^6 reads, and thinning does drop ids in many of them.
    QCOMPARE(reads, 137257);
    QVERIFY(thinnedReads > reads / 2);
}

QTEST_GUILESS_MAIN(HelpIdBurstsTest)
#include "tst_helpidbursts.moc"
