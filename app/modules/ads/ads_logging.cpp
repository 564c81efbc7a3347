/*
 * Defines the ads logging category with warning as its default threshold.
 */
#include "modules/ads/ads_logging.h"

namespace velmora::ads {

Q_LOGGING_CATEGORY(lcAds, "velmora.ads", QtWarningMsg)

}  // namespace velmora::ads
