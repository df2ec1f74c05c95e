/*
 * Checks the display policy alone, without window, pointer or web view: events go in, and the
 * tests compare the id to be shown now and the state left behind. One table crosses all eight
 * states with all six events for single transitions; scripts of steps cover what depends on
 * history, such as repeated reports or a held id that has grown older than the one shown. Small
 * helpers turn states, events and ids into text for row names and failure messages.
 */
#include "panel/DisplayPolicy.h"

#include <QTest>

#include <optional>

namespace {

// Has to differ from heldBefore: with equal ids a row could not tell a replaced id from a kept
// one, and forcing the id that is held follows a rule of its own.
constexpr int newId = 5;
constexpr int heldBefore = 7;

// A snapshot of what the policy reports about itself. The table fills it by position, so {true,
// false, held} means pointer over the window, sticky mode off and an id held; reordering the
// fields would silently change the meaning of the rows.
struct State
{
    bool over = false;
    bool sticky = false;
    std::optional<int> held;

    // QCOMPARE needs it. Two empty optionals are equal, and an empty one differs from any id, 0
    // included.
    bool operator==(const State &other) const
    {
        return over == other.over && sticky == other.sticky && held == other.held;
    }
};

QString describe(const State &state)
{
    // Gives, for instance, "over, sticky off, held 7". It serves both in the row names and in
    // failure messages, so each of the eight states must read differently.
    return QStringLiteral("%1, sticky %2, %3")
        .arg(state.over ? QStringLiteral("over") : QStringLiteral("away"),
             state.sticky ? QStringLiteral("on") : QStringLiteral("off"),
             state.held ? QStringLiteral("held %1").arg(*state.held) : QStringLiteral("none held"));
}

// QCOMPARE finds this by argument-dependent lookup, so it has to stay in the namespace of State.
// The returned text is newly allocated and Qt Test frees it.
char *toString(const State &state)
{
    return QTest::toString(describe(state));
}

// As text, so that a failure says which id it saw.
QString idText(std::optional<int> id)
{
    // "nothing" also stands for the missing expectation of a step in sequences(), so both sides of
    // that comparison use this one text.
    return id ? QString::number(*id) : QStringLiteral("nothing");
}

State current(const DisplayPolicy &policy)
{
    // Takes copies, so a snapshot does not change with later events and may outlive the policy.
    return State{policy.pointerIsOverWindow(), policy.stickyMode(), policy.getPendingHelpId()};
}

enum class Event
{
    ShowId,
    ForceId,
    PointerInside,
    PointerOutside,
    StickyOn,
    StickyOff,
};

QString describe(Event event)
{
    // Without a default label the compiler can warn when a new event is not handled here. The
    // return after the switch is for values outside the enumeration.
    switch (event) {
    case Event::ShowId:
        return QStringLiteral("showId %1").arg(newId);
    case Event::ForceId:
        return QStringLiteral("forced %1").arg(newId);
    case Event::PointerInside:
        return QStringLiteral("pointer inside");
    case Event::PointerOutside:
        return QStringLiteral("pointer outside");
    case Event::StickyOn:
        return QStringLiteral("sticky on");
    case Event::StickyOff:
        return QStringLiteral("sticky off");
    }
    return QString();
}

// The id shown by the event, if any.
std::optional<int> apply(DisplayPolicy &policy, Event event)
{
    switch (event) {
    case Event::ShowId:
        return policy.showId(newId, false);
    case Event::ForceId:
        return policy.showId(newId, true);
    case Event::PointerInside:
        return policy.pointerMoved(true);
    case Event::PointerOutside:
        return policy.pointerMoved(false);
    case Event::StickyOn:
        policy.setStickyMode(true);
        return std::nullopt;
    case Event::StickyOff:
        policy.setStickyMode(false);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// The columns keep their values as QVariant-like data that QFETCH reads back by type, which needs
// each of these types known to Qt's meta-type system. The macros belong in the global namespace,
// after the complete types.
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(Event)
Q_DECLARE_METATYPE(std::optional<int>)

class DisplayPolicyTableTest final : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a test with the function of the same name plus _data and runs it once per row.
    void freshPolicy_awayWithNothingHeld_data();
    void freshPolicy_awayWithNothingHeld();
    void everyStateAndEvent_data();
    void everyStateAndEvent();
    void sequences_data();
    void sequences();
};

void DisplayPolicyTableTest::freshPolicy_awayWithNothingHeld_data()
{
    QTest::addColumn<bool>("storedSticky");
    QTest::newRow("sticky off") << false;
    QTest::newRow("sticky on") << true;
}

void DisplayPolicyTableTest::freshPolicy_awayWithNothingHeld()
{
    QFETCH(bool, storedSticky);
    // The extra parentheses around State{...} keep the macro from taking the commas between the
    // braces as separators of its own arguments.
    QCOMPARE(current(DisplayPolicy(storedSticky)), (State{false, storedSticky, std::nullopt}));
}

// Eight states times six events make 48 rows, grouped by event. Within a group the state counts up
// in the same order, pointer first, then sticky mode, then held id, so a missing row is easy to
// spot.
void DisplayPolicyTableTest::everyStateAndEvent_data()
{
    QTest::addColumn<State>("before");
    QTest::addColumn<Event>("event");
    QTest::addColumn<std::optional<int>>("shown");
    QTest::addColumn<State>("after");

    const std::optional<int> none;
    const std::optional<int> held = heldBefore;
    const std::optional<int> fresh = newId;
    // Builds the row's name from its contents, such as "over, sticky off, held 7: pointer
    // outside", so names cannot drift from the data. Values go in the order of the addColumn()
    // calls above, and Qt Test copies the name before the temporary text is gone.
    const auto row = [](const State &before, Event event, std::optional<int> shown, const State &after) {
        const QString name = describe(before) + QStringLiteral(": ") + describe(event);
        QTest::newRow(qPrintable(name)) << before << event << shown << after;
    };

    // Shown at once only when the pointer is away and sticky mode is off; otherwise it replaces the held id.
    row({false, false, none}, Event::ShowId, fresh, {false, false, none});
    // 5 is shown and 7 remains held, although it came first: showing a newer id at once does not
    // discard the older one.
    row({false, false, held}, Event::ShowId, fresh, {false, false, held});
    row({false, true, none}, Event::ShowId, none, {false, true, fresh});
    row({false, true, held}, Event::ShowId, none, {false, true, fresh});
    row({true, false, none}, Event::ShowId, none, {true, false, fresh});
    row({true, false, held}, Event::ShowId, none, {true, false, fresh});
    row({true, true, none}, Event::ShowId, none, {true, true, fresh});
    // Sticky mode and the pointer each suffice to hold an id; together they do nothing more.
    row({true, true, held}, Event::ShowId, none, {true, true, fresh});

    // Forced: always shown, and the held id stays for later.
    row({false, false, none}, Event::ForceId, fresh, {false, false, none});
    row({false, false, held}, Event::ForceId, fresh, {false, false, held});
    row({false, true, none}, Event::ForceId, fresh, {false, true, none});
    row({false, true, held}, Event::ForceId, fresh, {false, true, held});
    row({true, false, none}, Event::ForceId, fresh, {true, false, none});
    row({true, false, held}, Event::ForceId, fresh, {true, false, held});
    row({true, true, none}, Event::ForceId, fresh, {true, true, none});
    // Forcing leaves all three parts of the state alone here, since 5 is not the held 7.
    row({true, true, held}, Event::ForceId, fresh, {true, true, held});

    // Entering shows nothing, whatever is held.
    row({false, false, none}, Event::PointerInside, none, {true, false, none});
    row({false, false, held}, Event::PointerInside, none, {true, false, held});
    row({false, true, none}, Event::PointerInside, none, {true, true, none});
    row({false, true, held}, Event::PointerInside, none, {true, true, held});
    row({true, false, none}, Event::PointerInside, none, {true, false, none});
    // A further report from inside while already inside: such moves arrive in numbers and must not
    // release 7.
    row({true, false, held}, Event::PointerInside, none, {true, false, held});
    row({true, true, none}, Event::PointerInside, none, {true, true, none});
    row({true, true, held}, Event::PointerInside, none, {true, true, held});

    // Only leaving, with an id held and sticky mode off, shows the held id; a move outside that was already
    // outside is no leaving.
    row({false, false, none}, Event::PointerOutside, none, {false, false, none});
    // Same input as in the row that releases 7 below, but the pointer was away before, so 7 waits
    // on.
    row({false, false, held}, Event::PointerOutside, none, {false, false, held});
    row({false, true, none}, Event::PointerOutside, none, {false, true, none});
    row({false, true, held}, Event::PointerOutside, none, {false, true, held});
    row({true, false, none}, Event::PointerOutside, none, {false, false, none});
    // The only row of this group that shows something: over the window, sticky mode off, 7 held.
    // It empties the hold as well, so the next leaving finds nothing.
    row({true, false, held}, Event::PointerOutside, held, {false, false, none});
    row({true, true, none}, Event::PointerOutside, none, {false, true, none});
    // Sticky mode keeps 7 through the leaving, yet the pointer still counts as away afterwards.
    row({true, true, held}, Event::PointerOutside, none, {false, true, held});

    // Sticky mode changes only itself: switching it off does not release the held id.
    row({false, false, none}, Event::StickyOn, none, {false, true, none});
    row({false, false, held}, Event::StickyOn, none, {false, true, held});
    row({false, true, none}, Event::StickyOn, none, {false, true, none});
    row({false, true, held}, Event::StickyOn, none, {false, true, held});
    row({true, false, none}, Event::StickyOn, none, {true, true, none});
    row({true, false, held}, Event::StickyOn, none, {true, true, held});
    row({true, true, none}, Event::StickyOn, none, {true, true, none});
    row({true, true, held}, Event::StickyOn, none, {true, true, held});
    row({false, false, none}, Event::StickyOff, none, {false, false, none});
    row({false, false, held}, Event::StickyOff, none, {false, false, held});
    row({false, true, none}, Event::StickyOff, none, {false, false, none});
    // The result is the state "away, sticky off, held 7", from which only entering and leaving
    // again releases 7.
    row({false, true, held}, Event::StickyOff, none, {false, false, held});
    row({true, false, none}, Event::StickyOff, none, {true, false, none});
    row({true, false, held}, Event::StickyOff, none, {true, false, held});
    row({true, true, none}, Event::StickyOff, none, {true, false, none});
    row({true, true, held}, Event::StickyOff, none, {true, false, held});
}

void DisplayPolicyTableTest::everyStateAndEvent()
{
    QFETCH(State, before);
    QFETCH(Event, event);
    QFETCH(std::optional<int>, shown);
    QFETCH(State, after);

    // Reached through the policy's own operations, as the panel would reach it.
    DisplayPolicy policy(true);
    if (before.held)
        QCOMPARE(idText(policy.showId(*before.held, false)), idText(std::nullopt));
    // Done while sticky mode is still on; entering shows nothing and keeps the held id.
    if (before.over)
        QCOMPARE(idText(policy.pointerMoved(true)), idText(std::nullopt));
    // Set last: switching sticky mode off releases nothing, so the held id survives into the
    // wanted state.
    policy.setStickyMode(before.sticky);
    // Makes sure the preparation reached the intended state, so a failure further down belongs to
    // the event under test.
    QCOMPARE(current(policy), before);

    // The event changes the policy here, so this line has to come before the look at the resulting
    // state.
    QCOMPARE(idText(apply(policy, event)), idText(shown));
    QCOMPARE(current(policy), after);
}

void DisplayPolicyTableTest::sequences_data()
{
    // Steps: "in", "out" (pointer reports), "id N", "force N", "sticky on", "sticky off", "show" (the reader asks
    // for the held id); "> N" after a step: topic N is shown by it, otherwise nothing is. "held N" / "held -" check
    // the held id, "older yes" / "older no" whether another id has been shown since it came.
    QTest::addColumn<bool>("storedSticky");
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("away: shown at once") << false << QStringList{QStringLiteral("id 5 > 5"), QStringLiteral("held -")};
    // After 7 has been shown, a repeated "out" and a second visit show nothing: a held id is given
    // out once.
    QTest::newRow("inside: the newest held, shown once on leaving")
        << false << QStringList{QStringLiteral("in"),     QStringLiteral("id 5"),    QStringLiteral("id 7"),
                                QStringLiteral("held 7"), QStringLiteral("out > 7"), QStringLiteral("held -"),
                                QStringLiteral("out"),    QStringLiteral("in"),      QStringLiteral("out")};
    QTest::newRow("inside: forced shown, the held id kept and shown on leaving")
        << false
        << QStringList{QStringLiteral("in"), QStringLiteral("id 7"), QStringLiteral("force 9 > 9"),
                       QStringLiteral("held 7"), QStringLiteral("out > 7")};
    // 7 is the newest id until 9 is forced; from then on it is older than what is shown. Holding 8
    // resets that, and after 8 has been shown nothing is held, which also answers "no".
    QTest::newRow("inside: forced another, the held id older than it until a newer one is held")
        << false
        << QStringList{QStringLiteral("in"), QStringLiteral("id 7"), QStringLiteral("older no"),
                       QStringLiteral("force 9 > 9"), QStringLiteral("held 7"), QStringLiteral("older yes"),
                       QStringLiteral("id 8"), QStringLiteral("older no"), QStringLiteral("out > 8"),
                       QStringLiteral("older no")};
    // Forcing the very id that is held fulfils it, so leaving must not show 7 a second time. The
    // big table cannot cover this, as its two ids differ.
    QTest::newRow("inside: forced the held id, which is held no more")
        << false
        << QStringList{QStringLiteral("in"), QStringLiteral("id 7"), QStringLiteral("force 7 > 7"),
                       QStringLiteral("held -"), QStringLiteral("out")};
    // Turning sticky mode on and off again leaves 7 held with the pointer away. 5 then passes it
    // by, which makes 7 the older one.
    QTest::newRow("away with an id held: another shown at once, the held id older")
        << false
        << QStringList{QStringLiteral("sticky on"), QStringLiteral("id 7"), QStringLiteral("sticky off"),
                       QStringLiteral("id 5 > 5"), QStringLiteral("held 7"), QStringLiteral("older yes")};
    // Asking again once the hold is empty shows nothing, and neither does leaving.
    QTest::newRow("show: the held id now, and held no more")
        << false
        << QStringList{QStringLiteral("in"), QStringLiteral("id 7"), QStringLiteral("show > 7"), QStringLiteral("held -"),
                       QStringLiteral("out"), QStringLiteral("show")};
    // Asking for the held id works in spite of sticky mode and leaves that mode on: 8 is held
    // straight afterwards.
    QTest::newRow("show in sticky mode, an older id held")
        << false
        << QStringList{QStringLiteral("sticky on"), QStringLiteral("id 7"), QStringLiteral("force 9 > 9"),
                       QStringLiteral("show > 7"), QStringLiteral("held -"), QStringLiteral("older no"),
                       QStringLiteral("id 8"), QStringLiteral("held 8")};
    QTest::newRow("sticky: held away, released only by entering and leaving")
        << false << QStringList{QStringLiteral("sticky on"),  QStringLiteral("id 5"),   QStringLiteral("held 5"),
                                QStringLiteral("sticky off"), QStringLiteral("out"),    QStringLiteral("held 5"),
                                QStringLiteral("in"),         QStringLiteral("out > 5")};
    // Leaving in sticky mode has used up that leaving. After sticky mode is off, a new visit is
    // needed before 6 appears.
    QTest::newRow("sticky: leaving shows nothing and keeps the id")
        << false << QStringList{QStringLiteral("sticky on"), QStringLiteral("in"),     QStringLiteral("id 6"),
                                QStringLiteral("out"),       QStringLiteral("held 6"), QStringLiteral("sticky off"),
                                QStringLiteral("in"),        QStringLiteral("out > 6")};
    QTest::newRow("sticky: forced still shown, nothing held")
        << false << QStringList{QStringLiteral("sticky on"), QStringLiteral("force 7 > 7"), QStringLiteral("held -")};
    // Here sticky mode ends while the pointer is still over the window, so the next leaving is a
    // real one and shows 8 without a second visit.
    QTest::newRow("sticky switched off while over: leaving shows the held id")
        << false
        << QStringList{QStringLiteral("sticky on"), QStringLiteral("in"), QStringLiteral("id 8"),
                       QStringLiteral("sticky off"), QStringLiteral("out > 8")};
    QTest::newRow("stored sticky mode: held from the first id")
        << true
        << QStringList{QStringLiteral("id 5"), QStringLiteral("held 5"), QStringLiteral("out"),
                       QStringLiteral("held 5")};
    // Repeated reports do not add up: three times "in" needs one "out", and the second "out" finds
    // nothing.
    QTest::newRow("reports inside in a row: still one leaving")
        << false
        << QStringList{QStringLiteral("in"),     QStringLiteral("id 5"),    QStringLiteral("in"), QStringLiteral("in"),
                       QStringLiteral("held 5"), QStringLiteral("out > 5"), QStringLiteral("out")};
    // The lowest and highest values of a 32-bit int go through unchanged. No id may serve as a
    // mark for "none held"; only an empty optional says that.
    QTest::newRow("negative and extreme ids held and shown as they are")
        << false
        << QStringList{QStringLiteral("in"),
                       QStringLiteral("id -2147483648"),
                       QStringLiteral("held -2147483648"),
                       QStringLiteral("out > -2147483648"),
                       QStringLiteral("in"),
                       QStringLiteral("id 2147483647"),
                       QStringLiteral("out > 2147483647")};
}

void DisplayPolicyTableTest::sequences()
{
    QFETCH(bool, storedSticky);
    QFETCH(QStringList, steps);

    DisplayPolicy policy(storedSticky);
    for (const QString &step : std::as_const(steps)) {
        // "id 7 > 7" becomes the step "id 7" and the expected "7". The spaces around the sign
        // belong to the separator, so that the expectation compares without trimming.
        const QStringList parts = step.split(QStringLiteral(" > "));
        const QStringList words = parts.first().split(QLatin1Char(' '));
        const QString &verb = words.first();
        const QString argument = words.value(1);
        const QByteArray where = step.toUtf8();

        // Stays empty for "sticky", which therefore may carry no expectation.
        std::optional<int> shown;
        if (verb == QLatin1String("in")) {
            shown = policy.pointerMoved(true);
        } else if (verb == QLatin1String("out")) {
            shown = policy.pointerMoved(false);
        } else if (verb == QLatin1String("id") || verb == QLatin1String("force")) {
            bool ok = false;
            // Without the flag a mistyped number would quietly become id 0.
            const int id = argument.toInt(&ok);
            QVERIFY2(ok, where.constData());
            shown = policy.showId(id, verb == QLatin1String("force"));
        } else if (verb == QLatin1String("sticky")) {
            policy.setStickyMode(argument == QLatin1String("on"));
        } else if (verb == QLatin1String("show")) {
            shown = policy.showHeld();
        } else if (verb == QLatin1String("older")) {
            // Checks only read the policy. They skip the comparison at the end of the loop, since
            // there is no shown id to judge.
            QVERIFY2(policy.heldIdIsOlderThanShown() == (argument == QLatin1String("yes")), where.constData());
            continue;
        } else if (verb == QLatin1String("held")) {
            const QString held
                = policy.getPendingHelpId() ? QString::number(*policy.getPendingHelpId()) : QStringLiteral("-");
            QVERIFY2(held == argument, where.constData());
            continue;
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        // A step without "> N" is compared with "nothing", so an id shown unexpectedly fails just
        // like a missing one. The step's own text names the place in the script.
        QVERIFY2(idText(shown) == parts.value(1, idText(std::nullopt)), where.constData());
    }
}

// Runs with a plain core application, so this test needs no display.
QTEST_GUILESS_MAIN(DisplayPolicyTableTest)
#include "tst_displaypolicytable.moc"
