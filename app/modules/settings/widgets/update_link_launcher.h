#pragma once

#include "core/platform/link_opener_channel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora::settings {

// Opens the update offer's addresses (the direct download and the store entries) in an
// outside application. Only absolute http and https addresses with a host are handed on;
// anything else (none, empty, unparsable, another scheme, no host) is ignored like an address
// that cannot be opened. The opener's answer is not checked and nothing is shown.
class UpdateLinkLauncher : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit UpdateLinkLauncher(QObject *parent = nullptr);

    static bool isOpenable(const QString &address);

    // True when the address was handed to the link opener.
    Q_INVOKABLE bool launch(const QString &address);

private:
    platform::LinkOpenerChannel m_opener;
};

}  // namespace velmora::settings
