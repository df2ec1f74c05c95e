#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Legacy encodings of the help's pages, also where Qt can name no converter for them: Qt for Windows built without
// ICU knows only the Unicode encodings and Latin-1.
namespace TextEncodings {

// The bytes decoded as the encoding that the label (a charset name, any case) names: windows-1252 from a table of
// our own, the Unicode encodings and Latin-1 by Qt, the others by the platform (ICU through Qt on Linux, the system's
// code pages on Windows). Nothing when the encoding is unknown here.
std::optional<QString> decode(QByteArrayView label, QByteArrayView bytes);

// Windows-1252 as browsers read it: the five bytes it leaves undefined become the C1 controls of the same value.
QString fromWindows1252(QByteArrayView bytes);

} // namespace TextEncodings
