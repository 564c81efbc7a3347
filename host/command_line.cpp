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
    QString unknown;  // %1: the option as given
};

// The toolkit's own options, which it reads once the application object is built (the
// application's, the window system's and the widget style's). Named here so that they are
// not taken for mistakes; hidden from the help, which describes the program's own.
struct ToolkitOption {
    const char *name;
    bool takesValue;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", true},  {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowtitle", true}, {"qwindowicon", true}, {"session", true},
    {"qmljsdebugger", true},   {"display", true},      {"geometry", true},      {"title", true},
    {"icon", true},      {"name", true},          {"visual", true},        {"style", true},
    {"stylesheet", true}, {"reverse", false},     {"nograb", false},       {"dograb", false},
    {"sync", false},     {"widgetcount", false},  {"testability", false},
};

Texts textsFor(bool persian)
{
    if (persian) {
        return {QStringLiteral("ولمورا، برنامهٔ رومیزی بازار آگهی‌ها: آگهی‌ها را ببینید، جست‌وجو کنید "
                               "و آگهی‌های خودتان را ثبت و مدیریت کنید."),
                QStringLiteral("این راهنما را نشان می‌دهد."), QStringLiteral("نسخهٔ برنامه را نشان می‌دهد."),
                QStringLiteral("گزینهٔ ناشناخته: %1\nگزینه‌ها: velmora --help")};
    }
    return {QStringLiteral("Velmora, the desktop client of a classifieds marketplace: browse and search "
                           "ads, and post and manage your own."),
            QStringLiteral("Shows this help."), QStringLiteral("Shows the program's version."),
            QStringLiteral("velmora: unknown option %1\nTry 'velmora --help' for the options.")};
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

void print(const QString &text, FILE *stream = stdout)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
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
    for (const ToolkitOption &known : kToolkitOptions) {
        QCommandLineOption option(QString::fromLatin1(known.name));
        if (known.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // An option neither the program nor the toolkit knows is a mistake: the program says so
    // and ends, instead of opening its window as if nothing had been asked. A missing value
    // ("-platform" at the end) is the toolkit's to report.
    parser.parse(arguments);
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString given = parser.unknownOptionNames().first();
        const QString dashes = arguments.contains(QLatin1Char('-') + given) ? QStringLiteral("-") : QStringLiteral("--");
        print(texts.unknown.arg(dashes + given) + QLatin1Char('\n'), stderr);
        return 2;
    }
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
