#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora::follows {

// A count as the profile card shows it: below 1000 as it is; then thousands with one
// decimal and "K"; from a million millions with one decimal and "M". Latin digits.
QString formatCount(qint64 n);

// Whether a picture address may be loaded (http or https only).
bool isLoadableImage(const QString &url);

// The follows display rules for QML: `FollowsFormat.formatCount(1500)`.
class FollowsFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString formatCount(double n) const { return follows::formatCount(qint64(n)); }
    Q_INVOKABLE bool isLoadableImage(const QString &url) const { return follows::isLoadableImage(url); }
};

}  // namespace velmora::follows
