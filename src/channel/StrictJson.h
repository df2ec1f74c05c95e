#pragma once

#include <QByteArrayView>

// True when the text is one JSON document as the JSON standard writes it, blanks around it allowed. The host's
// command lines are read by a more lenient parser (it takes "1.", ".5", unknown escapes such as "\x41" and raw
// control characters in strings); this tells which of them leant on that.
bool isStrictJson(QByteArrayView text);
