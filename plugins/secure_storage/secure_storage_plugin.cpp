#include "plugins/secure_storage/secure_storage_plugin.h"

#include "engine/plugin_registry.h"

#include <QCborMap>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QLibrary>

#include <functional>
#include <utility>

#include <qt6keychain/keychain.h>

using velmora::engine::BinaryMessenger;
using velmora::engine::EventChannel;
using velmora::engine::EventSink;
using velmora::engine::MethodCall;
using velmora::engine::MethodChannel;
using velmora::engine::MethodResponder;
using velmora::secure_storage::KeychainBackend;
using velmora::secure_storage::KeychainJob;
using velmora::secure_storage::KeychainOutcome;

namespace {

const QString kTimedOut = QStringLiteral("the keychain did not answer in time");
const QString kLocked = QStringLiteral("the keychain is locked");
const QString kLockedCode = QStringLiteral("locked");
const QString kUnavailableCode = QStringLiteral("unavailable");

// Names the kind of failure only: the keychain's own text may quote more than we want to
// show, and the value is never part of a message.
QString failureKind(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return QStringLiteral("no error");
    case QKeychain::EntryNotFound:
        return QStringLiteral("entry not found");
    case QKeychain::CouldNotDeleteEntry:
        return QStringLiteral("the entry could not be deleted");
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("access denied by the user");
    case QKeychain::AccessDenied:
        return QStringLiteral("access denied");
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("no keychain service is available");
    case QKeychain::NotImplemented:
        return QStringLiteral("not supported on this platform");
    case QKeychain::OtherError:
        break;
    }
    return QStringLiteral("keychain service error");
}

// A failure that a new connection to the keyring service may cure: not an answer about the
// entry or the user's decision.
bool worthReconnecting(QKeychain::Error error)
{
    return error == QKeychain::OtherError || error == QKeychain::NoBackendAvailable;
}

// The keychain library talks to the Secret Service through one connection that the secrets
// library keeps for the whole process. When the keyring service restarts (a crash, a new
// login of the desktop), that connection still names the old service's session and every
// later call fails with "the session does not exist". Dropping it makes the next call open a
// new one. The secrets library is the one the keychain library loaded itself, when it did.
void dropSecretServiceConnection()
{
    QLibrary secrets(QStringLiteral("secret-1"), 0);
    using Disconnect = void (*)();
    if (auto disconnect = reinterpret_cast<Disconnect>(secrets.resolve("secret_service_disconnect")))
        disconnect();
}

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kSecretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kPromptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");

// Runs `handle(watcher)` once the asynchronous call `call` has its answer.
void whenAnswered(QObject *context, const QDBusMessage &call,
                  std::function<void(QDBusPendingCallWatcher *watcher)> handle)
{
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [handle = std::move(handle)](QDBusPendingCallWatcher *finished) {
                         finished->deleteLater();
                         handle(finished);
                     });
}

// Waits for the Completed signal of one Secret Service prompt.
class PromptWatch : public QObject
{
    Q_OBJECT
public:
    PromptWatch(const QString &path, std::function<void(bool dismissed)> done, QObject *parent)
        : QObject(parent), m_path(path), m_done(std::move(done))
    {
        QDBusConnection::sessionBus().connect(kSecrets, m_path, kPromptInterface, QStringLiteral("Completed"),
                                              this, SLOT(completed(bool, QDBusVariant)));
    }
    ~PromptWatch() override
    {
        QDBusConnection::sessionBus().disconnect(kSecrets, m_path, kPromptInterface, QStringLiteral("Completed"),
                                                 this, SLOT(completed(bool, QDBusVariant)));
    }

    // The prompt did not start: it will not complete either.
    void fail() { completed(true, QDBusVariant()); }

public Q_SLOTS:
    void completed(bool dismissed, const QDBusVariant &)
    {
        if (!m_done)
            return;
        auto done = std::exchange(m_done, {});
        deleteLater();
        done(dismissed);
    }

private:
    QString m_path;
    std::function<void(bool)> m_done;
};

class SystemKeychain : public QObject, public KeychainBackend
{
public:
    SystemKeychain()
    {
        // A keyring service that goes away (it crashed, the desktop restarted it) never sends
        // the completion of a prompt it had open: the prompt is taken as closed then, and its
        // job asks the keyring that now answers, instead of waiting out the prompt's bound.
        auto *watcher = new QDBusServiceWatcher(kSecrets, QDBusConnection::sessionBus(),
                                                QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] {
            for (PromptWatch *watch : findChildren<PromptWatch *>(QString(), Qt::FindDirectChildrenOnly))
                watch->fail();
        });
    }

    void checkLocked(std::function<void(bool)> done) override
    {
        defaultCollection([this, done](const QString &collection) {
            if (collection.isEmpty())
                return done(false);
            QDBusMessage get = QDBusMessage::createMethodCall(kSecrets, collection,
                                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                                              QStringLiteral("Get"));
            get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
            whenAnswered(this, get, [done](QDBusPendingCallWatcher *answer) {
                const QDBusPendingReply<QDBusVariant> locked = *answer;
                done(!locked.isError() && locked.value().variant().toBool());
            });
        });
    }

    void unlock(std::function<void(bool)> done) override
    {
        defaultCollection([this, done](const QString &collection) {
            if (collection.isEmpty())
                return done(false);
            QDBusMessage call = QDBusMessage::createMethodCall(kSecrets, kSecretsPath, kServiceInterface,
                                                               QStringLiteral("Unlock"));
            call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(collection)});
            whenAnswered(this, call, [this, done, collection](QDBusPendingCallWatcher *answer) {
                const QDBusPendingReply<QList<QDBusObjectPath>, QDBusObjectPath> unlocked = *answer;
                if (unlocked.isError())
                    return done(false);
                const QString prompt = unlocked.argumentAt<1>().path();
                if (prompt.isEmpty() || prompt == QLatin1String("/"))
                    return done(unlocked.argumentAt<0>().contains(QDBusObjectPath(collection)));
                // The system's password prompt; whether it unlocked is asked afterwards.
                auto *watch = new PromptWatch(prompt, [this, done](bool) { checkLocked([done](bool locked) {
                                                  done(!locked);
                                              }); },
                                              this);
                QDBusMessage show = QDBusMessage::createMethodCall(kSecrets, prompt, kPromptInterface,
                                                                   QStringLiteral("Prompt"));
                show << QString();
                whenAnswered(watch, show, [watch](QDBusPendingCallWatcher *shown) {
                    if (shown->isError())
                        watch->fail();
                });
            });
        });
    }

    void run(const KeychainJob &job, std::function<void(const KeychainOutcome &)> done) override
    {
        start(job, std::move(done), /*retried=*/false);
    }

    void abandon() override
    {
        QKeychain::Job *job = m_current;
        if (!job)
            return;
        *m_currentAbandoned = true;
        m_current = nullptr;
        // The keychain library runs its jobs one at a time and starts the next when the running
        // one reports it has finished. Reporting it now lets the next one run; it must not be
        // deleted, as the keychain calls back into it when it answers at last, and it deletes
        // itself then.
        job->setAutoDelete(false);
        m_releasing = job;
        job->emitFinishedWithError(QKeychain::OtherError, kTimedOut);
        m_releasing = nullptr;
        job->setAutoDelete(true);
    }

private:
    // The path of the collection jobs store into (the "default" alias); empty when there is
    // none or it cannot be told.
    void defaultCollection(std::function<void(const QString &)> done)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kSecrets, kSecretsPath, kServiceInterface,
                                                           QStringLiteral("ReadAlias"));
        call << QStringLiteral("default");
        whenAnswered(this, call, [done = std::move(done)](QDBusPendingCallWatcher *answer) {
            const QDBusPendingReply<QDBusObjectPath> alias = *answer;
            const QString path = alias.isError() ? QString() : alias.value().path();
            done(path == QLatin1String("/") ? QString() : path);
        });
    }

    static QKeychain::Job *make(const KeychainJob &job)
    {
        QKeychain::Job *made = nullptr;
        switch (job.kind) {
        case KeychainJob::Kind::Read:
            made = new QKeychain::ReadPasswordJob(SecureStoragePlugin::serviceName());
            break;
        case KeychainJob::Kind::Write: {
            auto *write = new QKeychain::WritePasswordJob(SecureStoragePlugin::serviceName());
            write->setTextData(job.value);
            made = write;
            break;
        }
        case KeychainJob::Kind::Delete:
            made = new QKeychain::DeletePasswordJob(SecureStoragePlugin::serviceName());
            break;
        }
        made->setKey(job.key);
        made->setAutoDelete(true);
        made->setInsecureFallback(false);
        return made;
    }

    static KeychainOutcome outcomeOf(const KeychainJob &job, QKeychain::Job *finished)
    {
        switch (finished->error()) {
        case QKeychain::NoError:
            return {KeychainOutcome::Status::Done,
                    job.kind == KeychainJob::Kind::Read
                        ? static_cast<QKeychain::ReadPasswordJob *>(finished)->textData()
                        : QString()};
        case QKeychain::EntryNotFound:
            return {KeychainOutcome::Status::NotFound, QString()};
        default:
            return {KeychainOutcome::Status::Failed, failureKind(finished->error())};
        }
    }

    // Jobs have no parent: the keychain backend calls back into a job even after its owner is
    // gone, so a job must live until it finishes (it deletes itself then). The connection's
    // context keeps the answer from reaching a keychain that no longer exists. A job that
    // failed for want of a working connection to the keyring service runs once more on a new
    // one, unless it was given up on.
    void start(const KeychainJob &job, std::function<void(const KeychainOutcome &)> done, bool retried)
    {
        QKeychain::Job *made = make(job);
        auto abandoned = std::make_shared<bool>(false);
        m_current = made;
        m_currentAbandoned = abandoned;
        connect(made, &QKeychain::Job::finished, this,
                [this, job, done = std::move(done), retried, abandoned](QKeychain::Job *finished) {
                    if (finished == m_releasing)
                        return;
                    if (m_current == finished)
                        m_current = nullptr;
                    if (!retried && !*abandoned && worthReconnecting(finished->error())) {
                        dropSecretServiceConnection();
                        start(job, done, /*retried=*/true);
                        return;
                    }
                    const KeychainOutcome outcome = outcomeOf(job, finished);
                    if (!worthReconnecting(finished->error()))
                        return done(outcome);
                    // Whether there is a keyring service at all: a desktop without one is told
                    // apart from a service that failed.
                    QDBusMessage owned = QDBusMessage::createMethodCall(
                        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
                    owned << kSecrets;
                    whenAnswered(this, owned, [done, outcome](QDBusPendingCallWatcher *answer) {
                        const QDBusPendingReply<bool> hasOwner = *answer;
                        if (!hasOwner.isError() && !hasOwner.value())
                            return done({KeychainOutcome::Status::Failed, failureKind(QKeychain::NoBackendAvailable)});
                        done(outcome);
                    });
                });
        made->start();
    }

    QPointer<QKeychain::Job> m_current;
    std::shared_ptr<bool> m_currentAbandoned;
    QKeychain::Job *m_releasing = nullptr;
};

}  // namespace

namespace velmora::secure_storage {

std::unique_ptr<KeychainBackend> makeSystemKeychain()
{
    return std::make_unique<SystemKeychain>();
}

}  // namespace velmora::secure_storage

struct SecureStoragePlugin::Pending
{
    KeychainJob job;
    MethodResponder responder;
    // The call asked that a locked keychain prompt again, even after a refused prompt.
    bool unlock = false;
};

struct SecureStoragePlugin::Run
{
    Pending pending;
    // Answered already; a step that answers later goes no further.
    bool answered = false;
    // Given up on while the keychain still held it.
    bool givenUp = false;
};

void SecureStoragePlugin::registerWithRegistrar(velmora::engine::PluginRegistrar *registrar)
{
    new SecureStoragePlugin(registrar->messenger(), registrar->messenger());
}

SecureStoragePlugin::SecureStoragePlugin(BinaryMessenger *messenger, QObject *parent,
                                         std::unique_ptr<KeychainBackend> keychain)
    : QObject(parent), m_keychain(std::move(keychain))
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, &SecureStoragePlugin::timedOut);
    m_promptLimit.setSingleShot(true);
    connect(&m_promptLimit, &QTimer::timeout, this, &SecureStoragePlugin::promptTimedOut);
    QPointer<SecureStoragePlugin> self(this);
    MethodChannel(messenger, QStringLiteral("velmora/secure_storage"), BinaryMessenger::Side::Platform)
        .setMethodCallHandler([self](const MethodCall &call, const MethodResponder &responder) {
            if (self)
                self->handle(call, responder);
        });
    EventChannel(messenger, QStringLiteral("velmora/secure_storage/events"))
        .setStreamHandler(
            [self](const QCborValue &, const EventSink &sink) {
                if (!self)
                    return;
                self->m_events = sink;
                self->publishPrompting();
            },
            [self](const QCborValue &) {
                if (self)
                    self->m_events.reset();
            });
}

SecureStoragePlugin::~SecureStoragePlugin() = default;

QString SecureStoragePlugin::serviceName()
{
    return QStringLiteral("ir.velmora.app");
}

std::chrono::milliseconds &SecureStoragePlugin::jobLimit()
{
    static std::chrono::milliseconds limit{10000};
    return limit;
}

std::chrono::milliseconds &SecureStoragePlugin::promptLimit()
{
    static std::chrono::milliseconds limit{120000};
    return limit;
}

void SecureStoragePlugin::handle(const MethodCall &call, const MethodResponder &responder)
{
    const QCborMap args = call.arguments.toMap();
    const QCborValue key = args.value(QStringLiteral("key"));
    KeychainJob job;
    if (call.method == QLatin1String("read")) {
        job.kind = KeychainJob::Kind::Read;
    } else if (call.method == QLatin1String("write")) {
        job.kind = KeychainJob::Kind::Write;
    } else if (call.method == QLatin1String("delete")) {
        job.kind = KeychainJob::Kind::Delete;
    } else {
        responder.notImplemented();
        return;
    }
    if (!key.isString() || key.toString().isEmpty()) {
        responder.error(QStringLiteral("bad_args"), QStringLiteral("a non-empty text \"key\" is required"));
        return;
    }
    job.key = key.toString();
    if (job.kind == KeychainJob::Kind::Write) {
        const QCborValue value = args.value(QStringLiteral("value"));
        if (!value.isString()) {
            responder.error(QStringLiteral("bad_args"), QStringLiteral("write needs a text \"value\""));
            return;
        }
        job.value = value.toString();
    }
    m_queue.push_back(Pending{job, responder, args.value(QStringLiteral("unlock")).toBool(false)});
    next();
}

void SecureStoragePlugin::next()
{
    while (!m_running && !m_queue.empty()) {
        auto run = std::make_shared<Run>(Run{std::move(m_queue.front())});
        m_queue.pop_front();
        if (m_outstanding) {
            // The keychain still holds a job given up on: this one would only wait behind it
            // (or open another prompt).
            answer(run->pending, {KeychainOutcome::Status::Failed, kTimedOut});
            continue;
        }
        m_running = run;
        m_limit.start(jobLimit());
        start(run);
    }
}

void SecureStoragePlugin::start(const std::shared_ptr<Run> &run)
{
    QPointer<SecureStoragePlugin> self(this);
    m_keychain->checkLocked([self, run](bool locked) {
        if (!self || !self->stillRunning(run))
            return;
        if (!locked)
            return self->runJob(run);
        if (self->m_promptRefused && !run->pending.unlock)
            return self->finish(run, {KeychainOutcome::Status::Failed, kLocked});
        self->prompt(run);
    });
}

void SecureStoragePlugin::prompt(const std::shared_ptr<Run> &run)
{
    // The user's time with the prompt is not the keychain's.
    m_limit.stop();
    m_promptLimit.start(promptLimit());
    m_promptFor = run;
    setPrompting(true);
    // A prompt left open past its bound is still on screen: it answers for this job too.
    if (std::exchange(m_promptOpen, true))
        return;
    QPointer<SecureStoragePlugin> self(this);
    m_keychain->unlock([self](bool unlocked) {
        if (self)
            self->promptAnswered(unlocked);
    });
}

void SecureStoragePlugin::promptAnswered(bool unlocked)
{
    m_promptOpen = false;
    m_promptRefused = !unlocked;
    const std::shared_ptr<Run> run = std::exchange(m_promptFor, {});
    // Answered after its bound, its job has had its answer: the keychain's state is kept for
    // the jobs that follow.
    if (!run || run->answered)
        return;
    m_promptLimit.stop();
    setPrompting(false);
    if (!unlocked)
        return finish(run, {KeychainOutcome::Status::Failed, kLocked});
    m_limit.start(jobLimit());
    runJob(run);
}

void SecureStoragePlugin::promptTimedOut()
{
    const std::shared_ptr<Run> run = std::exchange(m_promptFor, {});
    if (!run || run->answered)
        return;
    // Left open: taken as refused; it stays on screen until the user answers it.
    m_promptRefused = true;
    setPrompting(false);
    finish(run, {KeychainOutcome::Status::Failed, kLocked});
}

void SecureStoragePlugin::setPrompting(bool prompting)
{
    if (m_prompting == prompting)
        return;
    m_prompting = prompting;
    publishPrompting();
}

void SecureStoragePlugin::publishPrompting()
{
    if (m_events)
        m_events->success(QCborMap{{QStringLiteral("prompting"), m_prompting}});
}

void SecureStoragePlugin::runJob(const std::shared_ptr<Run> &run)
{
    QPointer<SecureStoragePlugin> self(this);
    m_keychain->run(run->pending.job, [self, run](const KeychainOutcome &outcome) {
        if (self && self->stillRunning(run))
            self->finish(run, outcome);
    });
}

bool SecureStoragePlugin::stillRunning(const std::shared_ptr<Run> &run)
{
    if (!run->givenUp)
        return !run->answered;
    if (m_outstanding == run) {
        m_outstanding.reset();
        next();
    }
    return false;
}

void SecureStoragePlugin::timedOut()
{
    if (!m_running)
        return;
    std::shared_ptr<Run> run = std::exchange(m_running, {});
    run->givenUp = true;
    run->answered = true;
    m_outstanding = run;
    m_keychain->abandon();
    answer(run->pending, {KeychainOutcome::Status::Failed, kTimedOut});
    next();
}

void SecureStoragePlugin::finish(const std::shared_ptr<Run> &run, const KeychainOutcome &outcome)
{
    if (run->answered)
        return;
    run->answered = true;
    if (m_running == run) {
        m_limit.stop();
        m_promptLimit.stop();
        m_running.reset();
    }
    answer(run->pending, outcome);
    next();
}

void SecureStoragePlugin::answer(const Pending &pending, const KeychainOutcome &outcome)
{
    const KeychainJob &job = pending.job;
    const MethodResponder &responder = pending.responder;
    const QString operation = job.kind == KeychainJob::Kind::Read    ? QStringLiteral("read")
                              : job.kind == KeychainJob::Kind::Write ? QStringLiteral("write")
                                                                     : QStringLiteral("delete");
    switch (outcome.status) {
    case KeychainOutcome::Status::Done:
        responder.success(job.kind == KeychainJob::Kind::Read ? QCborValue(outcome.text) : QCborValue(nullptr));
        break;
    case KeychainOutcome::Status::NotFound:
        if (job.kind == KeychainJob::Kind::Write)
            responder.error(QStringLiteral("keychain"),
                            QStringLiteral("secure storage write failed: %1").arg(failureKind(QKeychain::EntryNotFound)));
        else
            responder.success(QCborValue(nullptr));
        break;
    case KeychainOutcome::Status::Failed:
        responder.error(outcome.text == kLocked                                     ? kLockedCode
                        : outcome.text == failureKind(QKeychain::NoBackendAvailable) ? kUnavailableCode
                                                                                      : QStringLiteral("keychain"),
                        QStringLiteral("secure storage %1 failed: %2").arg(operation, outcome.text));
        break;
    }
}

#include "secure_storage_plugin.moc"
