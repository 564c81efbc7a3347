/*
 * Maps a locale to its table by the language part of its name, and loads Qt's own texts for it.
 * The table lookup and isSupported both go through languageCode, so they accept the same
 * languages, and the lookup throws for the rest.
 */
#include "l10n/app_localizations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace velmora::l10n {

namespace {

QString languageCode(const QLocale &locale)
{
    // QLocale names read language_TERRITORY, so "fa_IR" gives "fa", and a bare "en" stays "en".
    return locale.name().section(QLatin1Char('_'), 0, 0);
}

}  // namespace

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale &locale)
{
    const QString language = languageCode(locale);
    if (language == QLatin1String("en"))
        return std::make_unique<AppLocalizationsEn>();
    if (language == QLatin1String("fa"))
        return std::make_unique<AppLocalizationsFa>();
    throw UnsupportedLocale(QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\".")
                                .arg(locale.name())
                                .toStdString());
}

bool AppLocalizationsDelegate::isSupported(const QLocale &locale) const
{
    const QString language = languageCode(locale);
    return language == QLatin1String("en") || language == QLatin1String("fa");
}

QList<QLocale> supportedLocales()
{
    return {QLocale(QLocale::English), QLocale(QLocale::Persian)};
}

QLocale appLocale()
{
    return QLocale(QLocale::Persian, QLocale::Iran);
}

bool installToolkitTranslations(const QLocale &locale)
{
    static QTranslator *installed = nullptr;
    // Once a catalog is in, later calls return at once, whatever locale they ask for. A failed
    // load leaves the pointer null, so the next call tries again.
    if (installed)
        return true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    // "qt_<language>" names the catalogs of every toolkit module (base, declarative, ...).
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

}  // namespace velmora::l10n
