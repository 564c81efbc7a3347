#pragma once

#include "modules/support/controllers/chat_message_list_model.h"
#include "modules/support/data/support_repository.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora::support {

// The state of one conversation's page: the conversation, its messages, sending, and the
// poll that asks for new messages every `pollInterval` ms (6 s) once the first load ended.
// The poll stops for good on an authorisation failure and with the controller; it pauses
// while `pollPaused` (the page is covered by another one). One load, one send and one poll
// step at a time; a poll step waits while a load or a send runs.
class SupportThreadController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qint64 supportId READ supportId WRITE setSupportId NOTIFY changed)
    Q_PROPERTY(velmora::support::ChatMessageListModel *messages READ messages CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isSending READ isSending NOTIFY changed)
    Q_PROPERTY(bool isPolling READ isPolling NOTIFY changed)
    Q_PROPERTY(bool isPollRunning READ isPollRunning NOTIFY changed)
    Q_PROPERTY(bool pollPaused READ pollPaused WRITE setPollPaused NOTIFY changed)
    Q_PROPERTY(int pollInterval READ pollInterval WRITE setPollInterval NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasSupport READ hasSupport NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The header card over the messages.
    Q_PROPERTY(bool headerVisible READ headerVisible NOTIFY changed)
    Q_PROPERTY(bool isTicket READ isTicket NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QString headerAdName READ headerAdName NOTIFY changed)
    Q_PROPERTY(QString headerMessage READ headerMessage NOTIFY changed)
    Q_PROPERTY(bool isAboutAd READ isAboutAd NOTIFY changed)
    Q_PROPERTY(qint64 adId READ adId NOTIFY changed)

public:
    static constexpr int kPollIntervalMs = 6000;

    explicit SupportThreadController(QObject *parent = nullptr);
    // Takes ownership of `repository`.
    SupportThreadController(SupportRepository *repository, qint64 supportId, QObject *parent = nullptr);

    qint64 supportId() const { return m_supportId; }
    void setSupportId(qint64 id);
    ChatMessageListModel *messages() { return &m_messages; }
    bool isLoading() const { return m_isLoading; }
    bool isSending() const { return m_isSending; }
    bool isPolling() const { return m_isPolling; }
    bool isPollRunning() const { return m_pollTimer.isActive(); }
    bool pollPaused() const { return m_pollPaused; }
    void setPollPaused(bool paused);
    int pollInterval() const { return m_pollTimer.interval(); }
    void setPollInterval(int ms);
    QString error() const { return m_error; }
    const std::optional<SupportModel> &support() const { return m_support; }
    bool hasSupport() const { return m_support.has_value(); }
    QString title() const;
    bool headerVisible() const;
    bool isTicket() const;
    QString headerTitle() const;
    QString headerAdName() const;
    QString headerMessage() const;
    bool isAboutAd() const;
    qint64 adId() const;

    // Loads the conversation, then starts the poll (unless the failure was an
    // authorisation failure).
    Q_INVOKABLE void load();
    // One poll step; the timer runs it.
    Q_INVOKABLE void refreshNew();
    // Sends the trimmed text; nothing for a blank text or while a send runs.
    Q_INVOKABLE void sendMessage(const QString &text);
    // Stops the poll and every later notification (also done by the destructor).
    Q_INVOKABLE void dispose();

Q_SIGNALS:
    void changed();
    // A send failed; `text` is what was sent, for the composer to offer again.
    void sendFailed(const QString &text);

private:
    void notify();
    void startPoll();
    void updateTimer();

    SupportRepository *m_repository;
    qint64 m_supportId = 0;
    std::optional<SupportModel> m_support;
    ChatMessageListModel m_messages;
    bool m_isLoading = false;
    bool m_isSending = false;
    bool m_isPolling = false;
    bool m_pollStarted = false;
    bool m_pollStopped = false;
    bool m_pollPaused = false;
    bool m_disposed = false;
    QString m_error;
    QTimer m_pollTimer;
};

}  // namespace velmora::support
