#pragma once

#include <QHash>
#include <QtGlobal>

#include <optional>

// The reader's last click or key press in the view, which a page may spend on one hand-off to the desktop while it
// is fresh, as a browser ties pop-ups and external links to the user's activation. Times in milliseconds of one
// monotonic clock; event timestamps are the window system's.
class ReaderGesture final
{
public:
    static constexpr qint64 lifetimeMs = 1000;

    // A click. eventTimestamp tells one input event apart from the same event seen again on its way to a parent
    // widget.
    void note(quint64 eventTimestamp, qint64 nowMs);
    // A key press counts once per physical press: not when the system repeats a held key, whether it says so
    // (autoRepeat) or not. X11 repeats a held key as a release and a press with one timestamp, and when the
    // viewer is busy it can no longer pair them and reports both as real; a release must come between two presses
    // that count, at another time than the press.
    void noteKeyPress(int key, bool autoRepeat, quint64 eventTimestamp, qint64 nowMs);
    void noteKeyRelease(int key, bool autoRepeat, quint64 eventTimestamp);
    // The keyboard went elsewhere: releases will not be seen, so no key counts as held.
    void forgetKeys();
    // True at most once per gesture, and only within its lifetime.
    bool take(qint64 nowMs);
    // The gesture went to a navigation in the view: what the new page does was not the reader's doing.
    void spend();

private:
    std::optional<quint64> lastEventTimestamp;
    std::optional<qint64> freshSinceMs;
    // Keys down, each with the timestamp of its press, and the timestamp of each key's last release.
    QHash<int, quint64> keysDown;
    QHash<int, quint64> lastRelease;
};
