#include "command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

#include <cstdio>

namespace {

struct Texts {
    QString description;
    QString help;
    QString version;
};

Texts textsFor(bool persian)
{
    if (persian) {
        return {QStringLiteral("ولمورا، برنامهٔ رومیزی بازار آگهی‌ها: آگهی‌ها را ببینید، جست‌وجو کنید "
                               "و آگهی‌های خودتان را ثبت و مدیریت کنید."),
                QStringLiteral("این راهنما را نشان می‌دهد."), QStringLiteral("نسخهٔ برنامه را نشان می‌دهد.")};
    }
    return {QStringLiteral("Velmora, the desktop client of a classifieds marketplace: browse and search "
                           "ads, and post and manage your own."),
            QStringLiteral("Shows this help."), QStringLiteral("Shows the program's version.")};
}

// The version with Persian digits, as the application writes numbers in Persian text.
QString persianDigits(QString text)
{
    for (QChar &c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(0x06F0 + (c.unicode() - '0'));
    }
    return text;
}

void print(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

}  // namespace

std::optional<int> handleCommandLine(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    const bool persian = QLocale::system().language() == QLocale::Persian;
    const Texts texts = textsFor(persian);
    QCommandLineParser parser;
    // The toolkit's options are single-dash words (-platform, -reverse): read as words, none of
    // them is mistaken for -h or -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(texts.description);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, texts.help);
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, texts.version);
    parser.addOption(help);
    parser.addOption(version);
    // Options this parser does not know belong to the toolkit: not an error here.
    parser.parse(arguments);
    if (!parser.isSet(help) && !parser.isSet(version))
        return std::nullopt;

    if (parser.isSet(version)) {
        const QString number = QStringLiteral(VELMORA_APP_VERSION);
        print(persian ? QStringLiteral("ولمورا نسخه ") + persianDigits(number) + QLatin1Char('\n')
                      : QStringLiteral("velmora ") + number + QLatin1Char('\n'));
        return 0;
    }
    // The help's own headings ("Usage:", "Options:") are the toolkit's words: its translations
    // give them in Persian. A core application object (no display) names the program in them.
    QCoreApplication application(argc, argv);
    QTranslator toolkit;
    if (persian
        && toolkit.load(QLocale(QLocale::Persian), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&toolkit);
    }
    print(parser.helpText());
    return 0;
}
