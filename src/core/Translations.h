#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class QCoreApplication;

// The interface language: the viewer's own catalogue and Qt's (the print and file dialogs, the page's context
// menu), picked from the user's languages at start. The log is not translated; it is read by support.
namespace Translations {

// English, the language of the source texts, needs no catalogue.
inline QString sourceLanguage()
{
    return QStringLiteral("en");
}

// The languages the viewer carries a catalogue of, as "de" or "pt_BR".
QStringList availableLanguages();

// The first of the user's languages, in the order of QLocale::uiLanguages(), that the viewer speaks: English or
// a language in `available`, "de-AT" matching "de_AT" before "de". English when none is.
QString chooseLanguage(const QStringList &uiLanguages, const QStringList &available);

// Installs the catalogues of the language chosen for `locale` into the application and returns that language.
QString install(QCoreApplication &application, const QLocale &locale = QLocale::system());

} // namespace Translations
