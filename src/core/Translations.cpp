/*
 * Picks the interface language and installs the translators for it. install() matches the locale's
 * languages against the catalogues found in the resources, then loads the viewer's catalogue and
 * after it Qt's own. When the source language is chosen, no translator is created.
 */
#include "core/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

const char *const resourceFolder = ":/i18n";
const char *const cataloguePrefix = "helpviewer_";

bool installCatalogue(QCoreApplication &application, const QString &name, const QString &folder)
{
    // The application owns the translator as its parent, which keeps it alive while it is
    // installed; one that fails to load is deleted at once.
    auto *translator = new QTranslator(&application);
    if (!translator->load(name, folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace

namespace Translations {

QStringList availableLanguages()
{
    const QString prefix = QString::fromLatin1(cataloguePrefix);
    QStringList languages;
    const QStringList files
        = QDir(QString::fromLatin1(resourceFolder)).entryList({prefix + QStringLiteral("*.qm")}, QDir::Files);
    // Cuts the prefix and the three characters of ".qm": "helpviewer_pt_BR.qm" becomes "pt_BR".
    for (const QString &file : files)
        languages << file.mid(prefix.size()).chopped(3);
    return languages;
}

QString chooseLanguage(const QStringList &uiLanguages, const QStringList &available)
{
    for (QString language : uiLanguages) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        const QString base = language.section(QLatin1Char('_'), 0, 0);
        // Tested before the catalogues, so English in any regional form ends the search: {"en-GB",
        // "de"} gives "en" even when "de" is available.
        if (base == sourceLanguage())
            return sourceLanguage();
        if (available.contains(language))
            return language;
        if (available.contains(base))
            return base;
    }
    return sourceLanguage();
}

QString install(QCoreApplication &application, const QLocale &locale)
{
    const QString language = chooseLanguage(locale.uiLanguages(), availableLanguages());
    if (language == sourceLanguage())
        return language;
    installCatalogue(application, QString::fromLatin1(cataloguePrefix) + language, QString::fromLatin1(resourceFolder));
    // Qt's dialogs follow the viewer's language, so that one window never speaks two.
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The results are ignored: if a Qt catalogue is not found, the chosen language still stands.
    for (const char *module : {"qtbase_", "qtwebengine_"})
        installCatalogue(application, QString::fromLatin1(module) + language, qtFolder);
    return language;
}

} // namespace Translations
