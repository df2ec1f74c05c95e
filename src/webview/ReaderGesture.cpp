/*
 * Keeps the time of the latest input event until take() or spend() uses it up; key presses are
 * filtered for repeats before they reach note().
 */
#include "webview/ReaderGesture.h"

void ReaderGesture::note(quint64 eventTimestamp, qint64 nowMs)
{
    if (lastEventTimestamp == eventTimestamp)
        return;
    lastEventTimestamp = eventTimestamp;
    freshSinceMs = nowMs;
}

void ReaderGesture::noteKeyPress(int key, bool autoRepeat, quint64 eventTimestamp, qint64 nowMs)
{
    const bool held = keysDown.contains(key);
    const auto released = lastRelease.constFind(key);
    // A release and a press both stamped 500 are a repeat, though the release has already emptied
    // keysDown.
    const bool repeatedPair = released != lastRelease.cend() && *released == eventTimestamp;
    keysDown.insert(key, eventTimestamp);
    if (autoRepeat || held || repeatedPair)
        return;
    note(eventTimestamp, nowMs);
}

void ReaderGesture::noteKeyRelease(int key, bool autoRepeat, quint64 eventTimestamp)
{
    if (autoRepeat)
        return;
    keysDown.remove(key);
    lastRelease.insert(key, eventTimestamp);
}

void ReaderGesture::forgetKeys()
{
    keysDown.clear();
}

bool ReaderGesture::take(qint64 nowMs)
{
    if (!freshSinceMs)
        return false;
    const qint64 age = nowMs - *freshSinceMs;
    freshSinceMs.reset();
    // An age of 1000 ms still counts, 1001 does not; either way the gesture is used up.
    return age >= 0 && age <= lifetimeMs;
}

void ReaderGesture::spend()
{
    freshSinceMs.reset();
}
