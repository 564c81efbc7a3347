#include "secure_call.h"

#include "engine/binary_messenger.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>

namespace velmora::secure_call {

namespace {

// Whether the keyring's unlock prompt is open, as the secure store tells it: one listener per
// messenger, made on first use and kept with the messenger.
class PromptState : public QObject
{
    Q_OBJECT

public:
    static PromptState *of(const platform::SecureStore &store)
    {
        engine::BinaryMessenger *messenger = store.messenger();
        if (!messenger)
            return nullptr;
        auto *state = messenger->findChild<PromptState *>(QString(), Qt::FindDirectChildrenOnly);
        return state ? state : new PromptState(store, messenger);
    }

    bool isOpen() const { return m_open; }

Q_SIGNALS:
    void changed(bool open);

private:
    PromptState(const platform::SecureStore &store, QObject *parent) : QObject(parent)
    {
        m_subscription = store.onPrompting(this, [this](bool open) {
            if (open == m_open)
                return;
            m_open = open;
            Q_EMIT changed(open);
        });
    }

    bool m_open = false;
    std::unique_ptr<engine::EventSubscription> m_subscription;
};

// One call's bound: a timer that stands still while the unlock prompt is open, for a call
// that waits for the prompt. A prompt that closes gives the call its whole bound again: the keyring
// answered (it showed the prompt), and the job it then runs is what is timed. A child of the
// call's context, it goes with it.
class Bound : public QObject
{
public:
    Bound(QObject *context, PromptState *prompt, bool waitForPrompt, std::function<void()> expired)
        : QObject(context), m_expired(std::move(expired))
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            end();
            m_expired();
        });
        if (prompt && waitForPrompt) {
            connect(prompt, &PromptState::changed, this, [this](bool open) {
                if (m_ended)
                    return;
                if (open)
                    m_timer.stop();
                else
                    m_timer.start(limit());
            });
            if (prompt->isOpen())
                return;
        }
        m_timer.start(limit());
    }

    // Answered or expired: nothing more is timed.
    void end()
    {
        if (std::exchange(m_ended, true))
            return;
        m_timer.stop();
        deleteLater();
    }

private:
    bool m_ended = false;
    QTimer m_timer;
    std::function<void()> m_expired;
};

template <typename R>
void bounded(const platform::SecureStore &store, QObject *context, const Options &options,
             std::function<void(std::function<void(const R &)>)> call, std::function<void(const R &)> done,
             std::function<void(const R &)> late)
{
    auto settled = std::make_shared<bool>(false);
    QPointer<Bound> bound = new Bound(context, PromptState::of(store), options.waitForPrompt, [settled, done] {
        if (std::exchange(*settled, true))
            return;
        done(R::failure(kTimeoutCode, QStringLiteral("the secure store did not answer in time")));
    });
    call([settled, done, late, bound](const R &answer) {
        if (bound)
            bound->end();
        if (std::exchange(*settled, true)) {
            if (late)
                late(answer);
            return;
        }
        done(answer);
    });
}

}  // namespace

std::chrono::milliseconds &limit()
{
    static std::chrono::milliseconds bound{5000};
    return bound;
}

void read(const platform::SecureStore &store, const QString &key, QObject *context,
          std::function<void(const Read &)> done, Options options, std::function<void(const Read &)> late)
{
    bounded<Read>(
        store, context, options,
        [store, key, context, unlock = options.unlock](auto answer) {
            store.read(key, context, std::move(answer), unlock);
        },
        std::move(done), std::move(late));
}

void write(const platform::SecureStore &store, const QString &key, const QString &value, QObject *context,
           std::function<void(const Status &)> done, Options options, std::function<void(const Status &)> late)
{
    bounded<Status>(
        store, context, options,
        [store, key, value, context, unlock = options.unlock](auto answer) {
            store.write(key, value, context, std::move(answer), unlock);
        },
        std::move(done), std::move(late));
}

void remove(const platform::SecureStore &store, const QString &key, QObject *context,
            std::function<void(const Status &)> done, Options options, std::function<void(const Status &)> late)
{
    bounded<Status>(
        store, context, options,
        [store, key, context, unlock = options.unlock](auto answer) {
            store.remove(key, context, std::move(answer), unlock);
        },
        std::move(done), std::move(late));
}

}  // namespace velmora::secure_call

#include "secure_call.moc"
