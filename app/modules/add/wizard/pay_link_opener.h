#pragma once

#include "core/platform/link_opener_channel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora::add {

// Hands the payment address of a submitted ad to the system browser. Only an absolute http or
// https address with a host is handed on: the address comes from the service and the browser
// must not be asked to run any other scheme. The outcome arrives once per `open` call:
// "invalid" (not such an address), "opened", or "failed" (the opener refused or failed, which
// counts as not opened).
class PayLinkOpener : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PayLinkOpener(QObject *parent = nullptr);

    Q_INVOKABLE void open(const QString &link);

signals:
    void finished(const QString &outcome);

private:
    platform::LinkOpenerChannel m_opener;
};

}  // namespace velmora::add
