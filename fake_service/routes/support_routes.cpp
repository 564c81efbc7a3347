// Support endpoints of the fake service: the user's tickets and ad chats, one conversation
// with its messages, opening a conversation and sending a message.
//
// The conversations start from fixtures/support_threads.json, with times given as minutes
// before the service started. A message the user sends gets an answer (the staff's for a
// ticket, the ad owner's for a chat) "reply_delay_ms" later, which the next poll picks up.
// Times are written as the service writes them: wall-clock times of UTC+03:30.
//
// Any non-empty "api_token" is a session. To answer 401 instead (an expired session):
//   in-process:  service.state("support_unauthorized") = true;
//   as a program: POST /api/v1/frontend/fake/support/unauthorized {"on": true}
#include "fake_service.h"

#include <QDateTime>
#include <QTimeZone>

namespace fake {

namespace {

using nlohmann::ordered_json;

// 12600 seconds east of UTC. The offset is fixed, so no date gets a daylight saving shift.
constexpr qint64 kServerOffsetSeconds = 3 * 3600 + 30 * 60;

// Epoch 0 gives "1970-01-01 03:30:00". The text names no offset, so whoever parses it has to apply
// the same one.
QString serverTime(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, QTimeZone(int(kServerOffsetSeconds)))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Sets the answer's own status only. A "status" inside the body is the caller's to write, and the
// two can differ, as for the closed conversation in sendChat().
Answer json(ordered_json body, int status = 200)
{
    Answer answer;
    answer.status = status;
    answer.json = std::move(body);
    return answer;
}

// Writes the status twice, in the body and on the answer, so that both agree.
Answer failure(int status, const std::string &message)
{
    return json({{"succeed", false}, {"status", status}, {"message", message}}, status);
}

// A short-lived view, built anew by each handler. What lasts between requests is in the service's
// state: the conversations under "support_threads" and the two id counters. The object itself
// holds only a reference to the service and a copy of the fixture.
class SupportState
{
public:
    explicit SupportState(FakeService &service)
        : m_service(service), m_fixture(service.fixture(QStringLiteral("support_threads")))
    {
        // Null means never seeded. A list that is merely empty is not null and is left as it is.
        if (threads().is_null())
            seed();
    }

    // Gives the stored list itself, so changes made through the reference last beyond this
    // request.
    ordered_json &threads() { return m_service.state(QStringLiteral("support_threads")); }
    const ordered_json &fixture() const { return m_fixture; }

    // Hands out the stored number and leaves the next one behind: 70001 is returned, 70002 is
    // stored. The counter must already hold a number, because get() throws on null; seed() sees to
    // that.
    qint64 nextId(const char *key)
    {
        ordered_json &counter = m_service.state(QString::fromLatin1(key));
        const qint64 id = counter.get<qint64>();
        counter = id + 1;
        return id;
    }

    // "me" gives the fixture's user and "contact" the conversation's own contact. Everything else
    // gives the staff, including "contact" in a conversation that has none.
    ordered_json user(const char *who, const ordered_json &thread) const
    {
        if (std::string(who) == "contact" && thread.contains("contact"))
            return thread["contact"];
        return fixture()[std::string(who) == "me" ? "me" : "staff"];
    }

    // Messages whose time has come join their conversation.
    void deliverDue()
    {
        // One clock reading serves the whole pass, so messages delivered together carry the same
        // time: that of the poll, not the one they were due at.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (auto &thread : threads()) {
            ordered_json &pending = thread["pending"];
            // Messages still waiting are gathered in a new array, since erasing from the one being
            // walked would invalidate the loop's iterators.
            ordered_json kept = ordered_json::array();
            for (auto &chat : pending) {
                if (chat["due"].get<qint64>() > now) {
                    kept.push_back(chat);
                    continue;
                }
                // "due" is for the waiting list only. show() sends the stored messages as they
                // are, so it has to go before the message joins them.
                chat.erase("due");
                chat["created_at"] = serverTime(now).toStdString();
                thread["chats"].push_back(chat);
                // index() sorts by this time, so a delivered reply moves its conversation to the
                // top.
                thread["updated"] = now;
                thread["unread"] = thread["unread"].get<int>() + 1;
            }
            // Replaced only after the loop over it has ended. Without this the next poll would
            // deliver the same messages again.
            pending = kept;
        }
    }

    // The pointer leads into the stored list, so edits through it last. Adding a conversation to
    // the list may move the elements and leave the pointer dangling.
    ordered_json *find(qint64 id)
    {
        for (auto &thread : threads()) {
            if (thread["id"].get<qint64>() == id)
                return &thread;
        }
        return nullptr;
    }

    // Each call uses up an id, whether or not the message is then stored. The thread needs its
    // "id" by now, and its "contact" too if that party is the sender.
    ordered_json chat(const ordered_json &thread, const char *who, const std::string &message, qint64 at)
    {
        const bool mine = std::string(who) == "me";
        // "admin" and "system" keep their names as the type; "me" and "contact" both become
        // "user".
        const std::string type = std::string(who) == "admin" || std::string(who) == "system" ? who : "user";
        return ordered_json{{"id", nextId("support_next_chat")},
                            {"support_id", thread["id"]},
                            {"user", user(who, thread)},
                            {"type", type},
                            {"message", message},
                            {"seen", !mine},
                            {"created_at", serverTime(at).toStdString()},
                            {"is_me", mine}};
    }

    // A reply to the user's message, a few seconds from now.
    void scheduleReply(ordered_json &thread)
    {
        // The format picks both the sender and the text: staff with "ticket_reply" for a ticket,
        // the contact with "chat_reply" otherwise.
        const bool ticket = thread["format"] == "ticket";
        ordered_json reply = chat(thread, ticket ? "admin" : "contact",
                                  fixture()[ticket ? "ticket_reply" : "chat_reply"].get<std::string>(),
                                  QDateTime::currentMSecsSinceEpoch());
        // With a delay of 3000, a message sent at 10000 is due at 13000: a poll at 12999 leaves it
        // waiting, one at 13000 delivers it.
        reply["due"] = QDateTime::currentMSecsSinceEpoch() + fixture()["reply_delay_ms"].get<qint64>();
        thread["pending"].push_back(reply);
    }

    // The conversation as the service writes it, without its messages.
    ordered_json summary(const ordered_json &thread) const
    {
        ordered_json out = ordered_json::object();
        out["id"] = thread["id"];
        // Conversation 900 gets the slug "support-900".
        out["slug"] = "support-" + std::to_string(thread["id"].get<qint64>());
        out["name"] = thread["name"];
        out["format"] = thread["format"];
        out["state"] = thread["state"];
        out["type"] = thread["format"] == "ticket" ? "support" : "chat";
        out["message"] = thread["message"];
        // Derived from the unread count rather than stored, so the two fields cannot disagree.
        out["seen"] = thread["unread"].get<int>() == 0;
        out["unread"] = thread["unread"];
        // back() is undefined on an empty array, hence the test; a conversation without messages
        // reports 0.
        out["last_id"] = thread["chats"].empty() ? ordered_json(0) : thread["chats"].back()["id"];
        out["created_at"] = serverTime(thread["created"].get<qint64>()).toStdString();
        out["updated_at"] = serverTime(thread["updated"].get<qint64>()).toStdString();
        // The key is tested first because reading a missing key of a const object is undefined in
        // nlohmann::json. Without a subject the field is still written, as null, whereas "contact"
        // below is left out.
        out["supportable"] = thread.contains("supportable") ? thread["supportable"] : ordered_json();
        out["user"] = fixture()["me"];
        if (thread.contains("contact"))
            out["contact"] = thread["contact"];
        return out;
    }

    // Works on its own copy and swaps "thumbnail_seed" for "thumbnail", which is null unless the
    // seed is a string. A party without a seed comes back unchanged, so a second pass does no
    // harm.
    ordered_json withPictures(ordered_json party) const
    {
        if (party.is_object() && party.contains("thumbnail_seed")) {
            // Copied, not referenced: the next line destroys the original.
            const ordered_json seed = party["thumbnail_seed"];
            party.erase("thumbnail_seed");
            party["thumbnail"] = seed.is_string()
                                     ? ordered_json(m_service.pictureUrl(QString::fromStdString(seed.get<std::string>()), 160, 160)
                                                        .toStdString())
                                     : ordered_json();
        }
        return party;
    }

    // An ad of the ads sample data as a conversation's subject, with its owner.
    std::optional<std::pair<ordered_json, ordered_json>> adSubject(qint64 adId) const
    {
        ordered_json catalog;
        try {
            catalog = m_service.fixture(QStringLiteral("ads_catalog"));
        } catch (const std::exception &) {
            // A catalog that cannot be loaded counts as an ad that was not found, so the request
            // gets an ordinary answer.
            return std::nullopt;
        }
        for (const auto &ad : catalog.value("ads", ordered_json::array())) {
            // The type is checked before get(), which would throw on a string; ads without an
            // integer id are passed over.
            if (ad.value("id", ordered_json()).is_number_integer() && ad["id"].get<qint64>() == adId) {
                // Stands when no owner in the catalog matches: the ad's owner id, or 0, with an
                // empty name.
                ordered_json owner = ordered_json{{"id", ad.value("owner_id", ordered_json(0))}, {"name", ""}};
                for (const auto &o : catalog.value("owners", ordered_json::array())) {
                    if (o.value("id", ordered_json()) == ad.value("owner_id", ordered_json()))
                        owner = ordered_json{{"id", o["id"]}, {"name", o["name"]},
                                             {"thumbnail_seed", o.value("avatar_seed", ordered_json())}};
                }
                return std::make_pair(
                    withPictures(ordered_json{{"type", "ad"}, {"id", adId}, {"name", ad["name"]},
                                              {"thumbnail_seed", ad.value("image_seed", ordered_json())},
                                              {"path", "/v/" + std::to_string(adId)}}),
                    withPictures(owner));
            }
        }
        return std::nullopt;
    }

private:
    void seed()
    {
        // All fixture times are counted back from this one moment, which keeps their distances
        // exact.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // The counters come before the conversations, because chat() below draws its ids from the
        // first of them.
        m_service.state(QStringLiteral("support_next_chat")) = 70001;
        m_service.state(QStringLiteral("support_next_thread")) = 900;
        ordered_json list = ordered_json::array();
        for (const auto &source : fixture()["threads"]) {
            ordered_json thread = source;
            // The fixture's messages have another shape ("from", "minutes_ago"), so they are
            // dropped here and rebuilt through chat().
            thread.erase("chats");
            if (thread.contains("supportable"))
                thread["supportable"] = withPictures(thread["supportable"]);
            // Has to happen before the messages are built: chat() copies the contact into each
            // message it sends.
            if (thread.contains("contact"))
                thread["contact"] = withPictures(thread["contact"]);
            // Minutes to milliseconds: 5 minutes ago is now minus 300000.
            const qint64 updated = now - source["updated_minutes_ago"].get<qint64>() * 60000;
            thread["updated"] = updated;
            qint64 created = updated;
            thread["chats"] = ordered_json::array();
            thread["pending"] = ordered_json::array();
            for (const auto &line : source["chats"]) {
                const qint64 at = now - line["minutes_ago"].get<qint64>() * 60000;
                // The creation time is the earliest one known. Updated 5 minutes ago with messages
                // 30 and 10 minutes old, the conversation was created 30 minutes ago.
                created = std::min(created, at);
                thread["chats"].push_back(chat(thread, line["from"].get<std::string>().c_str(),
                                               line["message"].get<std::string>(), at));
            }
            thread["created"] = created;
            list.push_back(thread);
        }
        // Stored only when complete. If a fixture value of the wrong type throws midway, the state
        // stays null and the next request seeds again.
        threads() = list;
    }

    FakeService &m_service;
    const ordered_json m_fixture;
};

// Null when the request may go on; the refusal otherwise.
std::optional<Answer> refuseWithoutSession(FakeService &service, const RecordedRequest &req)
{
    // Only a boolean true counts as expired; a switch that was never set is null and does not
    // equal true.
    const bool expired = service.state(QStringLiteral("support_unauthorized")) == true;
    if (expired || req.query().queryItemValue(QStringLiteral("api_token")).trimmed().isEmpty())
        return failure(401, "Unauthenticated.");
    return std::nullopt;
}

// Accepts 42 and "42" alike. Text that is not wholly a number, such as "12a", and other types,
// such as null or a boolean, give the fallback.
qint64 intOf(const ordered_json &value, qint64 fallback)
{
    if (value.is_number())
        return value.get<qint64>();
    if (value.is_string()) {
        bool ok = false;
        const qint64 parsed = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
        return ok ? parsed : fallback;
    }
    return fallback;
}

Answer index(FakeService &service, const RecordedRequest &req)
{
    SupportState state(service);
    state.deliverDue();
    const QUrlQuery query = req.query();
    // toLongLong() gives 0 for a missing or unreadable number, which becomes page 1 here and 20
    // per page below.
    const qint64 page = std::max<qint64>(1, query.queryItemValue(QStringLiteral("page")).toLongLong());
    qint64 perPage = query.queryItemValue(QStringLiteral("per_page")).toLongLong();
    if (perPage <= 0)
        perPage = 20;
    // An empty format lists every conversation; an unknown one matches none and gives an empty
    // page.
    const std::string format = query.queryItemValue(QStringLiteral("format"), QUrl::FullyDecoded).toStdString();

    // Pointers into the stored list spare copying whole conversations. Nothing may be added to the
    // list while they are in use.
    std::vector<const ordered_json *> picked;
    for (const auto &thread : state.threads()) {
        if (format.empty() || thread["format"] == format)
            picked.push_back(&thread);
    }
    // Latest update first; conversations with equal times keep their stored order from one poll to
    // the next.
    std::stable_sort(picked.begin(), picked.end(), [](const ordered_json *a, const ordered_json *b) {
        return (*a)["updated"].get<qint64>() > (*b)["updated"].get<qint64>();
    });
    const qint64 total = qint64(picked.size());
    // Rounds up: 41 conversations at 20 per page make (41 + 19) / 20 = 3 pages. An empty list
    // still has one page.
    const qint64 lastPage = std::max<qint64>(1, (total + perPage - 1) / perPage);
    ordered_json items = ordered_json::array();
    // Page 3 of those 41 runs from 40 to 41 and holds one item. Page 4 would start at 60, so the
    // loop does not run and the page is empty.
    for (qint64 i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
        items.push_back(state.summary(*picked[size_t(i)]));
    return json({{"succeed", true},
                 {"status", 200},
                 {"data",
                  {{"items", items},
                   {"pagination",
                    {{"total", total}, {"per_page", perPage}, {"current_page", page}, {"last_page", lastPage}}}}}});
}

Answer show(FakeService &service, const QString &id)
{
    SupportState state(service);
    // Runs before the unread count is cleared, so a reply arriving with this very request counts
    // as read.
    state.deliverDue();
    ordered_json *thread = state.find(id.toLongLong());
    if (!thread)
        return failure(404, "گفتگو پیدا نشد.");
    // Opening a conversation reads it.
    (*thread)["unread"] = 0;
    // The summary is built after the reset and therefore reports the conversation as seen.
    return json({{"succeed", true},
                 {"status", 200},
                 {"data", {{"support", state.summary(*thread)}, {"chats", (*thread)["chats"]}}}});
}

Answer store(FakeService &service, const RecordedRequest &req)
{
    SupportState state(service);
    // A body that is not an object becomes an empty one, because value() throws on other types;
    // the checks below then refuse it with 422.
    const ordered_json body = req.jsonBody().is_object() ? req.jsonBody() : ordered_json::object();
    // The default is a JSON value, so a field of the wrong type comes back as it is and can be
    // tested. A string default would make value() throw.
    const ordered_json formatValue = body.value("format", ordered_json(""));
    const ordered_json messageValue = body.value("message", ordered_json(""));
    const std::string format = formatValue.is_string() ? formatValue.get<std::string>() : std::string();
    const std::string message = messageValue.is_string() ? messageValue.get<std::string>() : std::string();
    if (format != "ticket" && format != "message")
        return failure(422, "نوع گفتگو معتبر نیست.");
    if (QString::fromStdString(message).trimmed().isEmpty())
        return failure(422, "متن پیام الزامی است.");

    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    ordered_json thread = ordered_json::object();
    // Taken before the ad is looked up, so a request refused below uses up a number and ids can
    // have gaps.
    thread["id"] = state.nextId("support_next_thread");
    thread["format"] = format;
    thread["state"] = "new";
    const ordered_json name = body.value("name", ordered_json(""));
    thread["name"] = name.is_string() ? name : ordered_json("");
    thread["message"] = message;
    thread["unread"] = 0;
    if (body.value("supportable_type", ordered_json()) == "ad") {
        const qint64 adId = intOf(body.value("supportable_id", ordered_json()), 0);
        const auto subject = state.adSubject(adId);
        // A chat needs the ad's owner to talk to, so an unknown ad refuses it. A ticket goes on
        // without a subject.
        if (!subject && format == "message")
            return failure(404, "آگهی پیدا نشد.");
        if (subject) {
            thread["supportable"] = subject->first;
            if (format == "message") {
                // Set before the messages are made: the scheduled reply takes its sender from
                // here.
                thread["contact"] = subject->second;
                if (thread["name"] == "")
                    thread["name"] = subject->first["name"];
            }
        }
    }
    thread["created"] = now;
    thread["updated"] = now;
    thread["chats"] = ordered_json::array({state.chat(thread, "me", message, now)});
    thread["pending"] = ordered_json::array();
    state.scheduleReply(thread);
    // Stores a copy, so the conversation has to be complete by now, its pending reply included.
    state.threads().push_back(thread);
    return json({{"succeed", true}, {"status", 200}, {"message", "گفتگو ایجاد شد."},
                 {"data", {{"support", state.summary(thread)}}}});
}

Answer sendChat(FakeService &service, const RecordedRequest &req)
{
    SupportState state(service);
    // Replies already due join first and so stand before the new message.
    state.deliverDue();
    const ordered_json body = req.jsonBody().is_object() ? req.jsonBody() : ordered_json::object();
    ordered_json *thread = state.find(intOf(body.value("support_id", ordered_json()), -1));
    if (!thread)
        return failure(404, "گفتگو پیدا نشد.");
    const ordered_json &text = body.value("message", ordered_json());
    if (!text.is_string() || QString::fromStdString(text.get<std::string>()).trimmed().isEmpty())
        return failure(422, "متن پیام الزامی است.");
    // Unlike the refusals above, this one leaves the answer's status at 200; only the body says
    // 422.
    if ((*thread)["state"] == "close" || (*thread)["state"] == "closed")
        return json({{"succeed", false}, {"status", 422}, {"message", "این گفتگو بسته شده است."}});
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    ordered_json chat = state.chat(*thread, "me", text.get<std::string>(), now);
    (*thread)["chats"].push_back(chat);
    (*thread)["updated"] = now;
    state.scheduleReply(*thread);
    // Returns the user's message alone; the reply just scheduled arrives with a later poll.
    return json({{"succeed", true}, {"status", 200}, {"data", {{"chat", chat}}}});
}

}  // namespace

void registerSupportRoutes(FakeService &service)
{
    using Handler = FakeService::Handler;
    // Wraps a handler with the session check. The service is captured by reference and must
    // outlive its routes; the handler is copied into the wrapper.
    auto guarded = [&service](std::function<Answer(const RecordedRequest &, const QStringList &)> handler) -> Handler {
        return [&service, handler](const RecordedRequest &req, const QStringList &captures) -> Answer {
            // Checked before the handler runs, so a refused request neither seeds the
            // conversations nor delivers replies.
            if (auto refusal = refuseWithoutSession(service, req))
                return *refusal;
            return handler(req, captures);
        };
    };
    service.route(QStringLiteral("GET"), QStringLiteral("frontend/supports/index"),
                  guarded([&service](const RecordedRequest &req, const QStringList &) { return index(service, req); }));
    service.route(QStringLiteral("GET"), QStringLiteral("frontend/supports/show/{}"),
                  guarded([&service](const RecordedRequest &, const QStringList &captures) {
                      // An id that is not a number is read as 0 and looked up like any other.
                      return show(service, captures.value(0));
                  }));
    service.route(QStringLiteral("POST"), QStringLiteral("frontend/supports/store"),
                  guarded([&service](const RecordedRequest &req, const QStringList &) { return store(service, req); }));
    service.route(QStringLiteral("POST"), QStringLiteral("frontend/chats/store"),
                  guarded([&service](const RecordedRequest &req, const QStringList &) { return sendChat(service, req); }));
    // The demo's switch for an expired session.
    service.route(QStringLiteral("POST"), QStringLiteral("frontend/fake/support/unauthorized"),
                  [&service](const RecordedRequest &req, const QStringList &) -> Answer {
                      // Registered without the guard, so the switch can still be turned off while
                      // the other routes answer 401.
                      const ordered_json body = req.jsonBody().is_object() ? req.jsonBody() : ordered_json::object();
                      // A missing "on" means true. Values other than a boolean true, even 1, turn
                      // the switch off.
                      service.state(QStringLiteral("support_unauthorized")) = body.value("on", ordered_json(true)) == true;
                      return json({{"succeed", true}});
                  });
}

}  // namespace fake
