#pragma once

#include <QtGlobal>

// Ends a process of the viewer's own at once, without asking it: for a web engine helper that no longer answers.
// False when there was none to end.
bool endProcessAtOnce(qint64 processId);
