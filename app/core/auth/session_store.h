#pragma once

#include "auth_records.h"
#include "core/platform/preferences_store.h"
#include "core/platform/secure_store.h"
#include "secure_call.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace velmora {

// The session as kept between runs: the token in the secure store ("auth_api_token"), the
// user's fields in the preferences (the "auth_user_*" keys), and the sign-out mark
// ("auth_signed_out"), which keeps a token the keyring may still hold (it did not let go of it
// at a sign-out, or a sign-in's write of it was not confirmed) from signing in at the next
// start. What it holds in memory (fields()) is what the stores hold, each part taken only once
// it is written: the session holder shows these fields.
//
// The token is read from the keyring at start only; afterwards the holder has it in memory.
// UI thread only; every callback runs on a later turn, and none once the store is gone.
class SessionStore : public QObject
{
public:
    struct Fields
    {
        std::optional<QString> apiToken;
        std::optional<QString> displayName;
        std::optional<QString> firstName;
        std::optional<QString> lastName;
        std::optional<QString> mobile;
        std::optional<QString> displayMobile;
        std::optional<QString> avatarUrl;
        std::optional<QString> username;
        std::optional<bool> canChangeUsername;
        std::optional<int> cooldownDays;
        std::optional<int> remainingDays;
    };

    // How a token write ended.
    enum class TokenWrite { Stored, Failed, TimedOut, Locked, Unavailable };

    // Whether the session a write belongs to is still the current one: a sign-out meanwhile
    // stops what is left of the write.
    using Current = std::function<bool()>;

    SessionStore(engine::BinaryMessenger *messenger, QObject *parent);

    const Fields &fields() const { return m_fields; }
    // The session ended, or another one was taken: nothing of the previous one is shown.
    void setFields(const Fields &fields) { m_fields = fields; }

    // Reads the session stored by an earlier run. `done(signedOut)`: signedOut when the user
    // left the stored session (the mark is set), which is then not taken. The start does not
    // wait on the keyring's unlock prompt: past the bound it goes on without a session, and a
    // token the keyring hands over later goes to `late`.
    void restore(std::function<void(bool signedOut)> done, std::function<void(const QString &token)> late);
    // The user's fields as stored, for a session with `token` (empty: only the mobile ones).
    void readUser(const QString &token, std::function<void(bool ok, const Fields &fields)> done);

    // Stores a new session token: the mark first (a write the keyring confirms late, or never,
    // must not sign in at the next start), then the token, then an older installation's copy
    // in the preferences and the mark go. Stored only when all of it was done.
    void writeToken(const QString &token, platform::SecureStore::Unlock unlock, Current current,
                    std::function<void(TokenWrite write)> done);
    // Stores the user's fields in the preferences (never the keyring). `removeMissing`: keys
    // the answer does not carry are removed. `done(touched)`: whether any field changed.
    void writeUser(const std::optional<UserModel> &user, bool removeMissing, Current current,
                   std::function<void(bool touched)> done);
    // Removes the stored session (a sign-out): the mark, the token (a second try after a
    // refusal), the preference keys, and the mark once the token is gone. `done(removed)`:
    // the keyring let go of the token; `lateRemoved`: it did so after the bound.
    void remove(secure_call::Options options, std::function<void(bool removed)> done,
                std::function<void()> lateRemoved);
    // The keyring no longer holds a session the user left.
    void clearMark();

private:
    void setMark(std::function<void(bool ok)> done);

    platform::SecureStore m_secure;
    platform::PreferencesStore m_preferences;
    Fields m_fields;
    // Whether the sign-out mark stands in the preferences, as far as this run knows.
    bool m_marked = false;
    // Counts token writes: a write answered after its bound removes what it wrote only while
    // no later write has been started.
    quint64 m_tokenWrites = 0;
};

}  // namespace velmora
