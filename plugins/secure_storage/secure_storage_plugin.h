#pragma once

// Channel "velmora/secure_storage": secrets in the system keychain (Secret Service).
//   "read"   {key: text}               -> text, or null when there is no such entry
//   "write"  {key: text, value: text}  -> null
//   "delete" {key: text}               -> null (deleting an absent entry succeeds)
// Each call may carry "unlock": true (see below).
// Errors: "bad_args"; "locked" when the keychain is locked and stays so (its prompt was
// refused, left open past its bound, or not shown again); "unavailable" when the desktop has
// no keychain service; "keychain" with a message naming the kind of any other failure (access
// denied, no answer in time, ...).
// Values never appear in a message, and there is no fallback to an unencrypted file: without
// a keychain nothing is stored. Every job uses the same service name ("ir.velmora.app") and
// options, so whatever one part of the client writes, every other part reads back.
// Events "velmora/secure_storage/events": {prompting: bool}, whether the system's unlock
// prompt is open; the current state right after listening, then one per change.
//
// Jobs run one after another in the order they were started, so a read that follows a write
// sees the written value. A keychain that does not answer holds a job for no longer than
// jobLimit(): the job then fails, and the jobs behind it are answered at once (with the same
// failure) until the keychain has let go of it, instead of queueing behind it.
// A locked keychain is asked to unlock through the system's prompt. The user's time with the
// prompt is not the keychain's: it is bounded by promptLimit() instead of jobLimit(), and the
// job that asked runs once the prompt is answered, with the keychain's real answer; the jobs
// behind it wait for it. A prompt left open past its bound fails its job as locked and stays
// on screen; its answer, when it comes, still unlocks the keychain for the jobs after it, and
// a job that would prompt meanwhile waits on it rather than open another. Once a prompt was
// refused or left open, later jobs fail as locked without one while the keychain stays
// locked, except a call with "unlock": true (something the user just did), which asks again:
// one prompt per such call, never a loop.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "engine/event_channel.h"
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
    // Shows the system's prompt to unlock the store: whether it is unlocked afterwards. The
    // prompt stays until the user answers it (the keyring service offers no safe way to take
    // it away: the desktop's aborts when asked to while its password dialog is up).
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
    // How long one job may hold the keychain, its unlock prompt not counted. Process-wide;
    // tests shorten it.
    static std::chrono::milliseconds &jobLimit();
    // How long a job waits on the unlock prompt before it fails as locked (the prompt itself
    // stays until the user answers it). Process-wide; tests shorten it.
    static std::chrono::milliseconds &promptLimit();

private:
    struct Pending;
    struct Run;

    void handle(const velmora::engine::MethodCall &call,
                const velmora::engine::MethodResponder &responder);
    void next();
    void start(const std::shared_ptr<Run> &run);
    // Shows the unlock prompt for `run` (or waits on the one still open); its job runs when
    // the keychain is unlocked after it.
    void prompt(const std::shared_ptr<Run> &run);
    void promptAnswered(bool unlocked);
    void promptTimedOut();
    void setPrompting(bool prompting);
    void publishPrompting();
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
    // A prompt of this run ended with the keychain still locked: jobs do not prompt again
    // unless they ask to.
    bool m_promptRefused = false;
    // The run waiting on the unlock prompt, and whether a prompt is on screen (also one whose
    // run has had its answer).
    std::shared_ptr<Run> m_promptFor;
    bool m_promptOpen = false;
    bool m_prompting = false;
    QTimer m_limit;
    QTimer m_promptLimit;
    std::optional<velmora::engine::EventSink> m_events;
};
