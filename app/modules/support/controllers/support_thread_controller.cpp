/*
 * Runs one conversation: load fetches the whole thread, a timer then calls refreshNew to add
 * messages that are not shown yet, and sendMessage posts the user's own. Answers meet in
 * m_messages, where ids keep a message from appearing twice, and in m_support, from which the
 * title and header texts are derived. The flags for loading, polling and sending decide which step
 * may start. After dispose, answers still on their way are ignored and changed is no longer
 * emitted.
 */
#include "support_thread_controller.h"

#include "modules/support/utils/support_text.h"

#include <algorithm>

namespace velmora::support {

SupportThreadController::SupportThreadController(QObject *parent)
    : SupportThreadController(new SupportRepository, 0, parent)
{
}

SupportThreadController::SupportThreadController(SupportRepository *repository, qint64 supportId,
                                                 QObject *parent)
    : QObject(parent), m_repository(repository), m_supportId(supportId), m_messages(this)
{
    m_repository->setParent(this);
    // Only the interval is set here; the timer first runs once a load has ended.
    m_pollTimer.setInterval(kPollIntervalMs);
    // A tick that finds a step running does nothing; ticks never queue.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (!m_disposed)
            refreshNew();
    });
}

void SupportThreadController::setSupportId(qint64 id)
{
    if (id == m_supportId)
        return;
    // Only the id is stored: the rows and header stay as they are until load is called.
    m_supportId = id;
    notify();
}

void SupportThreadController::setPollPaused(bool paused)
{
    if (paused == m_pollPaused)
        return;
    m_pollPaused = paused;
    updateTimer();
    notify();
}

void SupportThreadController::setPollInterval(int ms)
{
    // Zero is refused because a QTimer with that interval fires on every turn of the event loop.
    if (ms <= 0 || ms == m_pollTimer.interval())
        return;
    m_pollTimer.setInterval(ms);
    notify();
}

void SupportThreadController::notify()
{
    if (!m_disposed)
        Q_EMIT changed();
}

void SupportThreadController::updateTimer()
{
    const bool run = m_pollStarted && !m_pollStopped && !m_pollPaused && !m_disposed;
    // Starting an active QTimer again would restart its interval, so a running timer is left
    // alone.
    if (run && !m_pollTimer.isActive())
        m_pollTimer.start();
    else if (!run)
        m_pollTimer.stop();
}

void SupportThreadController::startPoll()
{
    m_pollStarted = true;
    // Stopping first makes updateTimer start a fresh interval, so the next poll comes a full
    // interval after the load. While paused, the timer stays off and setPollPaused(false) starts
    // it.
    m_pollTimer.stop();
    updateTimer();
}

void SupportThreadController::load()
{
    if (m_isLoading || m_disposed)
        return;
    m_isLoading = true;
    m_error.clear();
    notify();
    m_repository->showSupport(m_supportId, this, [this](const ApiResultOf<SupportThread> &result) {
        if (m_disposed)
            return;
        if (result.ok()) {
            m_support = result.value().support;
            m_messages.replaceAll(result.value().chats);
            m_error.clear();
        } else {
            m_error = sanitizeException(result.error().toString());
        }
        m_isLoading = false;
        // An authentication failure does not start the poll. After another failure it does start,
        // and a later poll can still bring the messages in.
        if (!isAuthError(m_error))
            startPoll();
        notify();
    });
}

void SupportThreadController::refreshNew()
{
    // load and sendMessage do not test m_isPolling, so a poll on its way never holds up the user;
    // the id checks settle the overlap.
    if (m_isPolling || m_isLoading || m_isSending || m_disposed)
        return;
    m_isPolling = true;
    m_repository->showSupport(m_supportId, this, [this](const ApiResultOf<SupportThread> &result) {
        // Cleared ahead of every return, since a flag left set would block all later polls.
        m_isPolling = false;
        if (m_disposed)
            return;
        // Failures other than authentication ones are not shown; the next tick simply tries again.
        if (!result.ok()) {
            const QString text = sanitizeException(result.error().toString());
            if (isAuthError(text)) {
                m_error = text;
                // load and startPoll leave this flag set, so a later load shows messages again
                // without reviving the poll.
                m_pollStopped = true;
                updateTimer();
                notify();
            }
            return;
        }
        // Every message not shown yet takes its place in id order: a message the service
        // stored while the user's own later one was on its way is not lost, nor shown after
        // newer ones.
        QList<ChatMessageModel> fresh;
        // With ids 4 and 8 shown and 4, 6, 8, 9 answered, fresh holds 6 and 9, and the list ends
        // as 4, 6, 8, 9. Looking in fresh as well keeps an id repeated within one answer from
        // being added twice.
        for (const ChatMessageModel &chat : result.value().chats) {
            const bool known = m_messages.containsId(chat.id)
                               || std::any_of(fresh.cbegin(), fresh.cend(),
                                              [&chat](const ChatMessageModel &m) { return m.id == chat.id; });
            if (!known)
                fresh.append(chat);
        }
        // Without a new message nothing is announced, and m_support keeps its earlier value.
        if (fresh.isEmpty())
            return;
        std::stable_sort(fresh.begin(), fresh.end(),
                         [](const ChatMessageModel &a, const ChatMessageModel &b) { return a.id < b.id; });
        m_support = result.value().support;
        for (const ChatMessageModel &chat : fresh)
            m_messages.insertInIdOrder(chat);
        notify();
    });
}

void SupportThreadController::sendMessage(const QString &text)
{
    const QString trimmed = text.trimmed();
    // One message is sent at a time; a call during a running send is ignored and does not emit
    // sendFailed.
    if (trimmed.isEmpty() || m_isSending || m_disposed)
        return;
    m_isSending = true;
    m_error.clear();
    notify();
    m_repository->sendMessage(trimmed, m_supportId, this,
                              [this, trimmed](const ApiResultOf<ChatMessageModel> &result) {
        if (m_disposed)
            return;
        bool failed = false;
        if (result.ok()) {
            // The message just sent is marked as the user's own, whatever the answer says.
            ChatMessageModel::Changes own;
            own.isMe = true;
            const ChatMessageModel message = result.value().copyWith(own);
            // A poll started before the send may have delivered this message already.
            if (!m_messages.containsId(message.id))
                m_messages.insertInIdOrder(message);
            m_error.clear();
        } else {
            // The poll goes on whatever the failure.
            m_error = sanitizeException(result.error().toString());
            failed = true;
        }
        m_isSending = false;
        notify();
        // Emitted after m_isSending is lowered, so a handler can send the returned text again at
        // once.
        if (failed)
            Q_EMIT sendFailed(trimmed);
    });
}

void SupportThreadController::dispose()
{
    // Nothing in this code lowers the flag again, so a disposed controller neither loads, polls
    // nor sends.
    m_disposed = true;
    m_pollTimer.stop();
}

QString SupportThreadController::title() const
{
    return threadTitle(m_support);
}

bool SupportThreadController::isAboutAd() const
{
    return m_support && m_support->supportable
           && m_support->supportable->type.toLower() == QLatin1String("ad");
}

qint64 SupportThreadController::adId() const
{
    // isAboutAd has already established that both the conversation and its subject exist, which
    // makes the access valid; 0 stands for no ad.
    return isAboutAd() ? m_support->supportable->id : 0;
}

bool SupportThreadController::isTicket() const
{
    return m_support && m_support->format.toLower() == QLatin1String("ticket");
}

QString SupportThreadController::headerTitle() const
{
    return m_support ? m_support->name.trimmed() : QString();
}

QString SupportThreadController::headerAdName() const
{
    // The format must be exactly "message" here, while isTicket and isAboutAd ignore letter case.
    if (!m_support || !m_support->supportable || m_support->format != QLatin1String("message"))
        return {};
    const QString name = m_support->supportable->name.trimmed();
    return name.isEmpty() ? QString() : QStringLiteral("آگهی: ") + name;
}

QString SupportThreadController::headerMessage() const
{
    return m_support ? m_support->message.value_or(QString()).trimmed() : QString();
}

bool SupportThreadController::headerVisible() const
{
    if (!m_support)
        return false;
    // Read directly rather than through headerAdName, which is empty for formats other than
    // "message".
    const QString adName = m_support->supportable ? m_support->supportable->name.trimmed() : QString();
    return !headerTitle().isEmpty() || !headerMessage().isEmpty() || !adName.isEmpty() || isAboutAd();
}

}  // namespace velmora::support
