#include "pay_link_opener.h"

#include "add_wizard_rules.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace velmora::add {

PayLinkOpener::PayLinkOpener(QObject *parent) : QObject(parent) {}

void PayLinkOpener::open(const QString &link)
{
    if (!wizard::isOpenablePayLink(link)) {
        // Answered on a later turn like the opener's own answers, so callers see one order.
        QTimer::singleShot(0, this, [this] { emit finished(QStringLiteral("invalid")); });
        return;
    }
    const QString address = QUrl(link.trimmed()).toString(QUrl::FullyEncoded);
    m_opener.launch(address, this, [this](const platform::PlatformStatus &status) {
        emit finished(status.ok ? QStringLiteral("opened") : QStringLiteral("failed"));
    });
}

}  // namespace velmora::add
