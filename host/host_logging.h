#pragma once

#include <QLoggingCategory>

// "velmora.host": the program around the application (single instance, activation, quit
// signals). Debug and info lines are off unless QT_LOGGING_RULES turns them on; warnings are
// shown.
Q_DECLARE_LOGGING_CATEGORY(lcHost)
