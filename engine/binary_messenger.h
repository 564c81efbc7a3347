#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

#include "engine_export.h"

namespace velmora::engine {

// Carries encoded messages between the application library and the platform plug-ins.
// Each side registers handlers by channel name; a message sent from one side goes to the
// handler of the other side. Messages and their replies are always delivered on a later
// turn of the event loop, never inside the call that sent them, so neither side can
// re-enter the other.
class VELMORA_ENGINE_EXPORT BinaryMessenger : public QObject {
    Q_OBJECT
public:
    enum class Side { App, Platform };
    using Reply = std::function<void(const QByteArray &reply)>;
    using Handler = std::function<void(const QByteArray &message, Reply reply)>;

    explicit BinaryMessenger(QObject *parent = nullptr);

    // Sends `message` from side `from` to the other side's handler of `channel`. `reply`
    // (may be empty) receives the answer; an empty answer means nobody handled it.
    void send(Side from, const QString &channel, const QByteArray &message, Reply reply = {});

    // Installs (or with an empty handler removes) the handler of `channel` on `side`.
    void setMessageHandler(Side side, const QString &channel, Handler handler);
    bool hasHandler(Side side, const QString &channel) const;

private:
    QHash<QString, Handler> m_appHandlers;
    QHash<QString, Handler> m_platformHandlers;
};

}  // namespace velmora::engine
