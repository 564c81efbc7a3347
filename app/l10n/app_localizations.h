#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include <memory>
#include <stdexcept>

namespace velmora::l10n {

// The application's locale tables. They hold nothing but their locale's name: every
// user-facing text is a literal in the view that shows it.
class AppLocalizations {
public:
    explicit AppLocalizations(QString localeName) : m_localeName(std::move(localeName)) {}
    virtual ~AppLocalizations() = default;
    const QString &localeName() const { return m_localeName; }

private:
    QString m_localeName;
};

class AppLocalizationsEn : public AppLocalizations {
public:
    AppLocalizationsEn() : AppLocalizations(QStringLiteral("en")) {}
};

class AppLocalizationsFa : public AppLocalizations {
public:
    AppLocalizationsFa() : AppLocalizations(QStringLiteral("fa")) {}
};

// Raised for a locale whose language has no table.
class UnsupportedLocale : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The table of a locale's language; UnsupportedLocale for any language but "en" and "fa".
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale &locale);

// Hands the tables to the views.
class AppLocalizationsDelegate {
public:
    bool isSupported(const QLocale &locale) const;
    std::unique_ptr<AppLocalizations> load(const QLocale &locale) const { return lookupAppLocalizations(locale); }
    bool shouldReload(const AppLocalizationsDelegate &) const { return false; }
};

// In order: English, Persian. The locale in force is always Persian.
QList<QLocale> supportedLocales();
QLocale appLocale();

// Qt's own texts (file dialogs, standard buttons, text menus) in the locale's language, from
// the toolkit's translations folder (Debian's Qt 6 translations package), installed once for
// the whole process. Cheap: the catalogs are mapped, not read. False when none is found.
bool installToolkitTranslations(const QLocale &locale);

}  // namespace velmora::l10n
