#pragma once

#include <QLoggingCategory>
#include <QString>

namespace velmora::testing {

// The application's debug and info lines are off unless switched on; a test that reads them
// switches them on for as long as this lives.
class TracesOn {
public:
    explicit TracesOn(const QString &categories = QStringLiteral("velmora.*"))
    {
        QLoggingCategory::setFilterRules(categories + QStringLiteral(".debug=true\n") + categories
                                         + QStringLiteral(".info=true"));
    }
    ~TracesOn() { QLoggingCategory::setFilterRules(QString()); }
    TracesOn(const TracesOn &) = delete;
    TracesOn &operator=(const TracesOn &) = delete;
};

// The same for a program a test starts: QT_LOGGING_RULES as the environment gives it.
inline QString tracesOnRules()
{
    return QStringLiteral("velmora.*.debug=true;velmora.*.info=true");
}

}  // namespace velmora::testing
