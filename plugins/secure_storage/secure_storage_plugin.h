#pragma once

// Channel "velmora/secure_storage": secrets in the system keychain (Secret Service).
//   "read"   {key: text}               -> text, or null when there is no such entry
//   "write"  {key: text, value: text}  -> null
//   "delete" {key: text}               -> null (deleting an absent entry succeeds)
// Errors: "bad_args"; "keychain" with a message naming the kind of failure (access denied,
// no keychain service, locked, no answer in time, ...). Values never appear in a message, and
// there is no fallback to an unencrypted file: without a keychain nothing is stored.
// Every job uses the same service name ("ir.velmora.app") and options, so whatever one
// part of the client writes, every other part reads back.
//
// Jobs run one after another in the order they were started, so a read that follows a write
// sees the written value. A keychain held by its own password prompt, or one that does not
// answer at all, holds a job for no longer than jobLimit(): the job then fails, and the jobs
// behind it are answered at once (with the same failure) until the keychain has let go of it,
// instead of queueing behind it. A locked keychain is asked to unlock (the system's prompt) at
// most once per run: once that was refused or left open, later jobs fail as locked without a
// prompt while it stays locked.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

#include "engine/method_channel.h"

namespace velmora::engine {
class BinaryMessenger;
class PluginRegistrar;
}

namespace velmora::secure_storage {

// One keychain operation.
struct KeychainJob
{
    enum class Kind { Read, Write, Delete };
    Kind kind = Kind::Read;
    QString key;
    QString value;  // a write's text
};

// How a keychain operation ended.
struct KeychainOutcome
{
    enum class Status { Done, NotFound, Failed };
    Status status = Status::Done;
    // A read's text (Done), or the kind of failure (Failed), never a value.
    QString text;
};

// What the plug-in asks of the keychain. All answers come on a later turn of the event loop.
class KeychainBackend
{
public:
    virtual ~KeychainBackend() = default;
    // Whether the store that jobs use is locked, asked without any prompt; false when that
    // cannot be told (the jobs then find out themselves).
    virtual void checkLocked(std::function<void(bool locked)> done) = 0;
    // Shows the system's prompt to unlock the store: whether it is unlocked afterwards.
    virtual void unlock(std::function<void(bool unlocked)> done) = 0;
    // Runs one job; `done` is called exactly once, also after abandon().
    virtual void run(const KeychainJob &job, std::function<void(const KeychainOutcome &)> done) = 0;
    // The plug-in gave up on the job running now: it must no longer hold back the next one.
    virtual void abandon() = 0;
};

// The keychain library over the desktop's Secret Service.
std::unique_ptr<KeychainBackend> makeSystemKeychain();

}  // namespace velmora::secure_storage

class SecureStoragePlugin : public QObject {
    Q_OBJECT
public:
    static void registerWithRegistrar(velmora::engine::PluginRegistrar *registrar);

    explicit SecureStoragePlugin(velmora::engine::BinaryMessenger *messenger, QObject *parent = nullptr,
                                 std::unique_ptr<velmora::secure_storage::KeychainBackend> keychain =
                                     velmora::secure_storage::makeSystemKeychain());
    ~SecureStoragePlugin() override;

    static QString serviceName();
    // How long one job may take, unlock prompt included. Process-wide; tests shorten it.
    static std::chrono::milliseconds &jobLimit();

private:
    struct Pending;
    struct Run;

    void handle(const velmora::engine::MethodCall &call,
                const velmora::engine::MethodResponder &responder);
    void next();
    void start(const std::shared_ptr<Run> &run);
    void runJob(const std::shared_ptr<Run> &run);
    // Ends the running `run` with `outcome` and starts the next.
    void finish(const std::shared_ptr<Run> &run, const velmora::secure_storage::KeychainOutcome &outcome);
    static void answer(const Pending &pending, const velmora::secure_storage::KeychainOutcome &outcome);
    // A step of `run` answered: false when the run had been given up (the keychain has now
    // let go of it) and the step must go no further.
    bool stillRunning(const std::shared_ptr<Run> &run);
    void timedOut();

    std::unique_ptr<velmora::secure_storage::KeychainBackend> m_keychain;
    std::deque<Pending> m_queue;
    std::shared_ptr<Run> m_running;
    // A run given up on that the keychain still holds.
    std::shared_ptr<Run> m_outstanding;
    bool m_unlockAsked = false;
    QTimer m_limit;
};
