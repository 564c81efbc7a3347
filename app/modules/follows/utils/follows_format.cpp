/*
 * Shortens counts and passes the picture check on to the ads' rule.
 */
#include "follows_format.h"

#include "modules/follows/models/ad_card_model.h"

namespace velmora::follows {

QString formatCount(qint64 n)
{
    // 999 stays "999", 1500 gives "1.5K" and 2500000 gives "2.5M".
    if (n < 1000)
        return QString::number(n);
    if (n < 1000000)
        return QString::number(double(n) / 1000.0, 'f', 1) + u'K';
    return QString::number(double(n) / 1000000.0, 'f', 1) + u'M';
}

bool isLoadableImage(const QString &url)
{
    return isLoadableImageUrl(url);
}

}  // namespace velmora::follows
