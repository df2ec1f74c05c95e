#include "webview/ReaderGesture.h"

void ReaderGesture::note(quint64 eventTimestamp, qint64 nowMs)
{
    if (lastEventTimestamp == eventTimestamp)
        return;
    lastEventTimestamp = eventTimestamp;
    freshSinceMs = nowMs;
}

bool ReaderGesture::take(qint64 nowMs)
{
    if (!freshSinceMs)
        return false;
    const qint64 age = nowMs - *freshSinceMs;
    freshSinceMs.reset();
    return age >= 0 && age <= lifetimeMs;
}
