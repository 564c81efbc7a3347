#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

#include <memory>

namespace velmora::engine {
class BinaryMessenger;
class EventSubscription;
}  // namespace velmora::engine

namespace velmora::widgets {

// Follows the platform's connectivity changes for one view. Each instance holds exactly one
// subscription, made when it is built and dropped with it, so views that rebuild do not pile
// up listeners. Until the first event the device counts as connected over Wi-Fi.
class ConnectivityWatcher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool offline READ offline NOTIFY changed)
    Q_PROPERTY(QStringList kinds READ kinds NOTIFY changed)
public:
    explicit ConnectivityWatcher(QObject *parent = nullptr);
    // Tests give the messenger of their fake channels.
    ConnectivityWatcher(engine::BinaryMessenger *messenger, QObject *parent = nullptr);
    ~ConnectivityWatcher() override;

    // Offline when every entry is "none"; an event with no entries counts as offline too.
    static bool isOfflineEvent(const QStringList &kinds);

    bool offline() const { return m_offline; }
    QStringList kinds() const { return m_kinds; }

Q_SIGNALS:
    void changed();

private:
    void subscribe(engine::BinaryMessenger *messenger);

    QStringList m_kinds{QStringLiteral("wifi")};
    bool m_offline = false;
    std::unique_ptr<engine::EventSubscription> m_subscription;
};

}  // namespace velmora::widgets
