#pragma once

#include <QLoggingCategory>

// "velmora.auth": the session and the sign-in. Debug and info lines are off unless
// QT_LOGGING_RULES turns them on; warnings are shown.
Q_DECLARE_LOGGING_CATEGORY(lcAuth)
