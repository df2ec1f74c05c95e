#pragma once

#include <QtGlobal>

#include <optional>

// The reader's last click or key press in the view, which a page may spend on one hand-off to the desktop while it
// is fresh, as a browser ties pop-ups and external links to the user's activation. Times in milliseconds of one
// monotonic clock.
class ReaderGesture final
{
public:
    static constexpr qint64 lifetimeMs = 1000;

    // eventTimestamp tells one input event apart from the same event seen again on its way to a parent widget.
    void note(quint64 eventTimestamp, qint64 nowMs);
    // True at most once per gesture, and only within its lifetime.
    bool take(qint64 nowMs);

private:
    std::optional<quint64> lastEventTimestamp;
    std::optional<qint64> freshSinceMs;
};
