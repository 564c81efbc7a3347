#pragma once

#include <QLoggingCategory>

namespace velmora::ads {

// "velmora.ads". Debug and info lines are off unless QT_LOGGING_RULES turns them on; warnings
// are shown.
Q_DECLARE_LOGGING_CATEGORY(lcAds)

}  // namespace velmora::ads
