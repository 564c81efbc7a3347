// Sign-in and profile endpoints of the fake service.
//
// Every number gets the one-time code of fixtures/auth_users.json ("demo_code", 1234). Numbers
// listed there are known users (code check answers 2005); any other valid number is a new
// user (2004) until a profile update gives it a first name. The fixture's "avatar_seed" gives a
// user a picture drawn by this service; "reserved_usernames" are refused by the user-name
// check and by profile updates. Refusals are 2xx answers with
// "succeed" false and a "message"; an unknown session token is answered 401.
#include "fake_service.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

namespace fake {

namespace {

using nlohmann::ordered_json;

constexpr const char *kInvalidToken = "توکن نامعتبر";

// The status here is a field of the body, apart from the HTTP status of the Answer. With
// std::nullopt the "code" key is left out altogether instead of being written as null.
ordered_json envelope(bool succeed, int status, std::optional<int> code, const std::string &message)
{
    ordered_json json = ordered_json::object();
    json["succeed"] = succeed;
    json["status"] = status;
    if (code)
        json["code"] = *code;
    json["message"] = message;
    return json;
}

// Leaves Answer::status at its default, so a 422 or 429 passed to envelope() shows up in the body
// alone.
Answer ok(ordered_json json)
{
    Answer answer;
    answer.json = std::move(json);
    return answer;
}

Answer refused(int code, const std::string &message)
{
    return ok(envelope(false, 422, code, message));
}

// The one answer that also changes the HTTP status. Handlers return it when userForToken() gives
// nullptr.
Answer unauthorized()
{
    Answer answer;
    answer.status = 401;
    answer.json = envelope(false, 401, std::nullopt, kInvalidToken);
    return answer;
}

// Null, numbers and other non-string values become an empty string, so callers can treat a null
// "first_name" or "username" like an empty one without a type check.
QString text(const ordered_json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Ten digits starting with 9 ("9121234567"); "0912..." and "98912..." are accepted too.
QString normalizedMobile(const QString &given)
{
    QString digits;
    // isDigit() also accepts non-Latin decimal digits, and digitValue() maps them to 0-9, so a
    // number typed with Persian digits works. Signs and spaces drop out: "+98 912 123 4567"
    // becomes "989121234567", and the prefix step below cuts it to "9121234567".
    for (const QChar ch : given) {
        if (ch.isDigit())
            digits.append(QChar(u'0' + ch.digitValue()));
    }
    if (digits.size() == 11 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    else if (digits.size() == 12 && digits.startsWith(QLatin1String("98")))
        digits.remove(0, 2);
    // A prefix was removed only at the exact length, so "00989121234567" still has 14 digits and
    // fails here. Failure is reported as an empty string, which callers test with isEmpty().
    static const QRegularExpression rule(QStringLiteral("^9\\d{9}$"));
    return rule.match(digits).hasMatch() ? digits : QString();
}

// Fields of a JSON body or of a multipart body's text parts.
std::map<QString, QString> formFields(const RecordedRequest &req)
{
    std::map<QString, QString> fields;
    // When there are parts, the JSON body is not looked at. File parts are skipped here, which is
    // why updateProfile() goes through req.parts itself. If a text part's name repeats, the last
    // one wins.
    if (!req.parts.isEmpty()) {
        for (const MultipartPart &part : req.parts) {
            if (part.fileName.isEmpty())
                fields[QString::fromUtf8(part.name)] = QString::fromUtf8(part.data);
        }
        return fields;
    }
    const ordered_json body = req.jsonBody();
    if (body.is_object()) {
        // A value that isn't a string keeps its key but reads as empty: {"mobile": 9121234567} is
        // refused, while {"mobile": "9121234567"} is accepted.
        for (auto it = body.begin(); it != body.end(); ++it)
            fields[QString::fromStdString(it.key())] = text(it.value());
    }
    return fields;
}

// A view built anew for each request. The data lives in the service's named state, so users,
// tokens and send times carry over from one request to the next.
class AuthState
{
public:
    explicit AuthState(FakeService &service) : m_service(service)
    {
        ordered_json &users = m_service.state(QStringLiteral("auth_users"));
        // Null marks the first use. Later constructions find an object here and skip the seeding,
        // which would otherwise wipe profile changes and open sessions.
        if (users.is_null()) {
            users = ordered_json::object();
            const ordered_json fixture = m_service.fixture(QStringLiteral("auth_users"));
            for (const auto &entry : fixture.at("users")) {
                ordered_json user = entry.at("user");
                // A picture drawn by this service, so its address carries this run's origin.
                if (entry.contains("avatar_seed")) {
                    const QString seed = text(entry.at("avatar_seed"));
                    user["avatar"] = m_service.pictureUrl(seed, 256, 256).toStdString();
                    user["thumbnail"] = m_service.pictureUrl(seed, 96, 96).toStdString();
                }
                // Lookups use the result of normalizedMobile(), so the fixture must list "mobile"
                // as ten digits starting with 9. In another form the entry would not be found and
                // the number would count as new.
                users[entry.at("mobile").get<std::string>()] = user;
            }
            m_service.state(QStringLiteral("auth_tokens")) = ordered_json::object();
            m_service.state(QStringLiteral("auth_sent")) = ordered_json::object();
            // Ids for users created at run time start here: the first new number gets 1000, the
            // next 1001.
            m_service.state(QStringLiteral("auth_next_id")) = 1000;
        }
    }

    QString demoCode() const
    {
        // "demo_code" has to be a JSON string in the fixture, since text() would turn a number
        // into an empty code.
        return text(m_service.fixture(QStringLiteral("auth_users")).at("demo_code"));
    }
    int resendWait() const
    {
        return m_service.fixture(QStringLiteral("auth_users")).at("resend_wait_seconds").get<int>();
    }

    // Ten-digit mobile number to user record.
    ordered_json &users() { return m_service.state(QStringLiteral("auth_users")); }
    // Session token to mobile number; the record itself is looked up in users(), so a profile
    // change shows in all sessions of that number.
    ordered_json &tokens() { return m_service.state(QStringLiteral("auth_tokens")); }
    // Mobile number to the time of the last accepted send, in milliseconds since the epoch.
    ordered_json &sent() { return m_service.state(QStringLiteral("auth_sent")); }

    // The user's record for a session token, or nullptr.
    ordered_json *userForToken(const QString &token)
    {
        const auto it = tokens().find(token.toStdString());
        if (token.isEmpty() || it == tokens().end())
            return nullptr;
        // The result points into users(). An ordered_json object keeps its members in a vector, so
        // adding a user can move the records; don't hold the pointer across userForMobile().
        const auto user = users().find(it->get<std::string>());
        return user == users().end() ? nullptr : &*user;
    }

    // Finds the record or creates one with empty profile fields. The mobile must already be
    // normalized, and isNew must not be null because it is written on both paths. The returned
    // reference is good until another user is added.
    ordered_json &userForMobile(const QString &mobile, bool *isNew)
    {
        const std::string key = mobile.toStdString();
        *isNew = !users().contains(key);
        if (*isNew) {
            ordered_json &nextId = m_service.state(QStringLiteral("auth_next_id"));
            const int id = nextId.get<int>();
            nextId = id + 1;
            users()[key] = ordered_json{{"id", id},
                                        {"name", nullptr},
                                        {"first_name", nullptr},
                                        {"last_name", nullptr},
                                        {"username", nullptr},
                                        {"can_change_username", true},
                                        {"cooldown_days", 14},
                                        {"remaining_days", 0},
                                        {"email", nullptr},
                                        {"mobile", "+98" + key},
                                        {"email_verified", false},
                                        {"mobile_verified", true},
                                        {"avatar", nullptr},
                                        {"thumbnail", nullptr}};
        }
        return users()[key];
    }

    // Adds a session without dropping earlier ones, so one number can be signed in several times
    // at once. The token is "fk-" followed by 32 hex digits.
    QString newToken(const QString &mobile)
    {
        const QString token = QStringLiteral("fk-")
                              + QUuid::createUuid().toString(QUuid::WithoutBraces).remove(u'-');
        tokens()[token.toStdString()] = mobile.toStdString();
        return token;
    }

    // Names the service keeps for itself; nobody may take them.
    bool usernameReserved(const QString &username) const
    {
        const ordered_json fixture = m_service.fixture(QStringLiteral("auth_users"));
        for (const auto &name : fixture.value("reserved_usernames", ordered_json::array())) {
            if (text(name).compare(username, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    // The record to skip is recognized by its address, so except must be the element inside
    // users(), not a copy; with a copy, users would collide with their own name. Records with a
    // null username compare as empty, which can't match a name that passed validUsername().
    bool usernameTaken(const QString &username, const ordered_json &except)
    {
        for (const auto &user : users()) {
            if (&user != &except
                && text(user.value("username", ordered_json())).compare(username, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

private:
    FakeService &m_service;
};

// Length 3 to 30, ASCII letters, digits, dot, underscore and hyphen. Callers trim first, as a
// space fails the pattern.
bool validUsername(const QString &username)
{
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9._-]{3,30}$"));
    return rule.match(username).hasMatch();
}

Answer sendOtp(FakeService &service, const RecordedRequest &req)
{
    AuthState state(service);
    const QString mobile = normalizedMobile(formFields(req)[QStringLiteral("mobile")]);
    if (mobile.isEmpty())
        return refused(1001, "شماره موبایل معتبر نیست.");

    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const std::string key = mobile.toStdString();
    const int wait = state.resendWait();
    if (state.sent().contains(key)) {
        const qint64 elapsed = now - state.sent()[key].get<qint64>();
        // Rounds up to whole seconds so that a wait is never shown as 0 while it still runs. With
        // a wait of 60: after 59001 ms, (60000 - 59001 + 999) / 1000 gives 1; after 60000 ms it
        // gives 0 and sending is allowed.
        const qint64 left = (qint64(wait) * 1000 - elapsed + 999) / 1000;
        // A refused attempt leaves the stored time alone, so repeated tries don't lengthen the
        // wait.
        if (left > 0) {
            ordered_json json = envelope(false, 429, 1007, "کد تایید به‌تازگی ارسال شده است. کمی بعد دوباره تلاش کنید.");
            json["data"] = {{"type", "mobile"}, {"value", key}, {"wait", left}};
            return ok(json);
        }
    }
    // This entry starts the resend wait and is also what verifyOtp() looks for before it accepts a
    // code.
    state.sent()[key] = now;
    ordered_json json = envelope(true, 200, 1000, "کد تایید ارسال شد.");
    json["data"] = {{"type", "mobile"}, {"value", key}, {"wait", wait}};
    return ok(json);
}

// The number, the earlier send and the code are checked in that order before userForMobile() runs,
// so a failed sign-in creates no user.
Answer verifyOtp(FakeService &service, const RecordedRequest &req)
{
    AuthState state(service);
    auto fields = formFields(req);
    const QString mobile = normalizedMobile(fields[QStringLiteral("mobile")]);
    if (mobile.isEmpty())
        return refused(2001, "شماره موبایل معتبر نیست.");
    if (!state.sent().contains(mobile.toStdString()))
        return refused(2001, "ابتدا کد تایید را درخواست کنید.");
    if (fields[QStringLiteral("token")].trimmed() != state.demoCode())
        return refused(2002, "کد تایید نادرست است.");

    bool isNew = false;
    ordered_json &user = state.userForMobile(mobile, &isNew);
    // Decided by the record rather than by isNew: someone who signed in once but never filled in
    // the profile gets 2004 again.
    const bool needsProfile = text(user.value("first_name", ordered_json())).isEmpty();
    ordered_json json = needsProfile
        ? envelope(true, 200, 2004, "کد تایید شد. لطفاً پروفایل خود را تکمیل کنید.")
        : envelope(true, 200, 2005, "ورود با موفقیت انجام شد.");
    // newToken() writes to the token map and not to users(), so the user reference is still valid
    // when it is copied into the answer.
    json["data"] = {{"api_token", state.newToken(mobile).toStdString()}, {"user", user}};
    return ok(json);
}

// All refusals come before the first write to the record, so a refused update leaves names and
// username as they were.
Answer updateProfile(FakeService &service, const RecordedRequest &req)
{
    AuthState state(service);
    auto fields = formFields(req);
    ordered_json *user = state.userForToken(fields[QStringLiteral("api_token")]);
    if (!user)
        return unauthorized();

    const QString firstName = fields[QStringLiteral("first_name")].trimmed();
    const QString lastName = fields[QStringLiteral("last_name")].trimmed();
    if (firstName.isEmpty() || lastName.isEmpty())
        return refused(3001, "نام و نام خانوادگی الزامی است.");

    // Uses find() because operator[] would insert an empty entry, and an absent username would
    // then be refused as invalid. Absent means keep the current name; present but empty is refused
    // with 3002.
    if (const auto it = fields.find(QStringLiteral("username")); it != fields.end()) {
        const QString username = it->second.trimmed();
        // Case-sensitive, unlike the reserved and taken checks: "Sara" to "sara" counts as a
        // change, and usernameTaken() lets it through because it skips the user's own record.
        // Resending the exact current name passes even during the cooldown.
        const bool changes = username != text(user->value("username", ordered_json()));
        if (!validUsername(username))
            return refused(3002, "نام کاربری معتبر نیست.");
        if (changes && state.usernameReserved(username))
            return refused(3002, "این نام کاربری قابل انتخاب نیست.");
        if (changes && state.usernameTaken(username, *user))
            return refused(3002, "این نام کاربری قبلاً انتخاب شده است.");
        if (changes && user->value("can_change_username", ordered_json(true)) != true) {
            return refused(3002, "تا " + std::to_string(user->value("remaining_days", 0))
                                     + " روز دیگر امکان تغییر نام کاربری وجود ندارد.");
        }
        // Choosing a first username also uses up the change. A new user who sets "sara_1" gets
        // remaining_days 14, and a different name sent next is refused with that number.
        if (changes) {
            (*user)["username"] = username.toStdString();
            (*user)["can_change_username"] = false;
            (*user)["remaining_days"] = user->value("cooldown_days", 14);
        }
    }
    (*user)["first_name"] = firstName.toStdString();
    (*user)["last_name"] = lastName.toStdString();
    (*user)["name"] = (firstName + u' ' + lastName).toStdString();

    // The uploaded image is not kept; its bytes only pick which generated picture the user gets. A
    // body without parts leaves the current avatar in place.
    for (const MultipartPart &part : req.parts) {
        if (part.name == "avatar" && !part.fileName.isEmpty()) {
            // Built from id and content, so the same user sending the same file again keeps the
            // same picture address, while a different file almost surely gets a new one.
            const QString seed = QStringLiteral("avatar-%1-%2")
                                     .arg(user->value("id", 0))
                                     .arg(qHash(part.data));
            (*user)["avatar"] = service.pictureUrl(seed, 256, 256).toStdString();
            (*user)["thumbnail"] = service.pictureUrl(seed, 96, 96).toStdString();
        }
    }

    ordered_json json = envelope(true, 200, 3003, "پروفایل با موفقیت به‌روزرسانی شد.");
    json["data"] = {{"api_token", fields[QStringLiteral("api_token")].toStdString()},
                    {"user", *user}};
    return ok(json);
}

// Only reads the record. Its checks match those of updateProfile() except for the cooldown, so a
// name reported as available can still be refused there.
Answer checkUsername(FakeService &service, const RecordedRequest &req)
{
    AuthState state(service);
    auto fields = formFields(req);
    ordered_json *user = state.userForToken(fields[QStringLiteral("api_token")]);
    if (!user)
        return unauthorized();
    const QString username = fields[QStringLiteral("username")].trimmed();

    // The result fills both "succeed" and "available", so an unavailable name reads as a refusal
    // although the body's status stays 200.
    auto answer = [&](bool available, const std::string &message) {
        ordered_json json = envelope(available, 200, std::nullopt, message);
        json["data"] = {{"username", username.toStdString()}, {"available", available}};
        return ok(json);
    };
    if (!validUsername(username))
        return answer(false, "نام کاربری معتبر نیست.");
    // Comes before the reserved and taken checks so that users always get their own name
    // confirmed, in any letter case. A null username reads as empty and can't match, since
    // validUsername() has already ruled out an empty name.
    if (username.compare(text(user->value("username", ordered_json())), Qt::CaseInsensitive) == 0)
        return answer(true, "این نام کاربری متعلق به شماست.");
    if (state.usernameReserved(username))
        return answer(false, "این نام کاربری قابل انتخاب نیست.");
    if (state.usernameTaken(username, *user))
        return answer(false, "این نام کاربری قبلاً انتخاب شده است.");
    return answer(true, "این نام کاربری در دسترس است.");
}

// The profile query answers the user only; the client keeps its own token.
Answer me(FakeService &service, const RecordedRequest &req)
{
    AuthState state(service);
    ordered_json *user = state.userForToken(formFields(req)[QStringLiteral("api_token")]);
    if (!user)
        return unauthorized();
    ordered_json json = envelope(true, 200, std::nullopt, "");
    json["data"] = {{"user", *user}};
    return ok(json);
}

}  // namespace

void registerAuthRoutes(FakeService &service)
{
    const QString post = QStringLiteral("POST");
    // Adapts a plain handler to the route signature, dropping the QStringList argument. The
    // handler pointer is captured by value because the parameter is gone once bind() returns; the
    // service is captured by reference and must outlive its routes.
    auto bind = [&service](Answer (*handler)(FakeService &, const RecordedRequest &)) {
        return [&service, handler](const RecordedRequest &req, const QStringList &) -> Answer {
            return handler(service, req);
        };
    };
    service.route(post, QStringLiteral("frontend/auth/otp/send"), bind(&sendOtp));
    service.route(post, QStringLiteral("frontend/auth/otp/verify"), bind(&verifyOtp));
    service.route(post, QStringLiteral("frontend/auth/profile/update"), bind(&updateProfile));
    service.route(post, QStringLiteral("frontend/auth/profile/check-username"), bind(&checkUsername));
    service.route(post, QStringLiteral("frontend/auth/profile/me"), bind(&me));
}

}  // namespace fake
