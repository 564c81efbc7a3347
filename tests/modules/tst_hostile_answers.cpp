// Hostile answers against every screen that loads from the service, through the controllers
// and repositories whose texts those screens show: each variant ends the load (no crash, no
// hang) in a failure the user can read, never in the raw answer or technical English; no
// request follows a redirect to another origin; and the next normal answer is shown normally.
#include "core/auth/auth_controller.h"
#include "list_page_test_env.h"
#include "modules/add/data/add_repository.h"
#include "modules/ads/controllers/ads_controller.h"
#include "modules/ads/data/ads_repository.h"
#include "modules/auth/controllers/auth_form_controller.h"
#include "modules/auth/controllers/verify_code_controller.h"
#include "modules/follows/controllers/follows_controller.h"
#include "modules/settings/controllers/settings_controller.h"
#include "modules/support/controllers/support_list_controller.h"
#include "modules/support/data/support_repository.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <chrono>
#include <memory>

using namespace velmora;
using nlohmann::ordered_json;
using testing::waitUntil;

namespace {

const QString kMobile = QStringLiteral("9121234567");
// The code request asks for a number that was not just sent a code (the sign-in did that).
const QString kOtherMobile = QStringLiteral("9397654321");

// What a screen shows after one load: the failure text, or none when it shows data.
struct Outcome
{
    bool ended = false;
    std::optional<QString> failure;
    bool showsData = false;
};

// One screen: the request its load makes and the load itself, reporting into `out`.
struct Screen
{
    QString method;
    QString path;
    std::function<void(listpagetest::Env &env, QObject *owner, Outcome &out)> load;
};

ApiService api(const listpagetest::Env &env)
{
    return ApiService(env.service->apiBase());
}

QMap<QString, Screen> screens()
{
    QMap<QString, Screen> all;
    all.insert(QStringLiteral("ads list"), {QStringLiteral("GET"), QStringLiteral("frontend/ads/index"),
        [](listpagetest::Env &env, QObject *owner, Outcome &out) {
            auto *c = new ads::AdsController(new ads::AdsRepository(api(env), env.messenger.get()),
                                             env.messenger.get(), owner);
            QObject::connect(c, &ads::AdsController::loadFinished, owner, [c, &out] {
                out.failure = c->hasError() ? std::optional<QString>(c->errorText()) : std::nullopt;
                out.showsData = c->count() > 0;
                out.ended = true;
            });
            c->fetchAds(true);
        }});
    all.insert(QStringLiteral("ad detail"), {QStringLiteral("GET"), QStringLiteral("frontend/ads/show/1001"),
        [](listpagetest::Env &env, QObject *owner, Outcome &out) {
            auto *c = new ads::AdsController(new ads::AdsRepository(api(env), env.messenger.get()),
                                             env.messenger.get(), owner);
            QObject::connect(c, &ads::AdsController::detailChanged, owner, [c, &out] {
                if (c->isLoadingDetails())
                    return;
                out.failure = c->hasDetailsError() ? std::optional<QString>(c->detailsErrorText()) : std::nullopt;
                out.showsData = c->selectedAd().has_value();
                out.ended = true;
            });
            c->loadAdDetails(1001);
        }});
    // The category grid shows no failure of its own; its repository's failure read by the
    // ads module's message rule is what any view of it would show.
    all.insert(QStringLiteral("categories"), {QStringLiteral("GET"), QStringLiteral("frontend/ads/categories"),
        [](listpagetest::Env &env, QObject *owner, Outcome &out) {
            auto *repo = new ads::AdsRepository(api(env), env.messenger.get(), {}, owner);
            repo->fetchCategories(true, std::nullopt, owner,
                                  [&out](const ApiResultOf<QList<ads::CategoryModel>> &r) {
                if (!r.ok())
                    out.failure = ads::AdsController::extractMessageFromError(r.error());
                out.showsData = r.ok() && !r.value().isEmpty();
                out.ended = true;
            });
        }});
    all.insert(QStringLiteral("settings information"), {QStringLiteral("GET"), QStringLiteral("frontend/settings/information"),
        [](listpagetest::Env &env, QObject *owner, Outcome &out) {
            auto *c = new settings::SettingsController(api(env), env.messenger.get(), owner);
            c->loadInformation(1, QStringLiteral("android"), QStringLiteral("1.0.0"), true, std::nullopt, owner,
                               [c, &out](const settings::SettingsController::Information &information) {
                // The page's line: its own sentence, then what more the failure tells.
                if (c->loadFailed())
                    out.failure = QStringLiteral("دریافت اطلاعات تنظیمات انجام نشد.\n") + c->loadFailure();
                out.showsData = information && information->contains("user_stats");
                out.ended = true;
            });
        }});
    all.insert(QStringLiteral("code request"), {QStringLiteral("POST"), QStringLiteral("frontend/auth/otp/send"),
        [](listpagetest::Env &env, QObject *owner, Outcome &out) {
            auto *auth = new AuthController(api(env), env.messenger.get(), owner);
            auto *form = new auth::AuthFormController(owner);
            form->setAuthController(auth);
            form->applyEdit(kOtherMobile);
            QObject::connect(form, &auth::AuthFormController::message, owner, [&out](const QString &text) {
                out.failure = text;
                out.ended = true;
            });
            QObject::connect(form, &auth::AuthFormController::codeSent, owner, [&out] {
                out.showsData = true;
                out.ended = true;
            });
            form->submit();
        }});
    all.insert(QStringLiteral("code check"), {QStringLiteral("POST"), QStringLiteral("frontend/auth/otp/verify"),
        [](listpagetest::Env &env, QObject *owner, Outcome &out) {
            auto *auth = new AuthController(api(env), env.messenger.get(), owner);
            auto *screen = new auth::VerifyCodeController(owner);
            screen->setAuthController(auth);
            screen->setMobile(kMobile);
            const auto signedIn = [auth, &out] {
                out.showsData = auth->isLoggedIn();
                out.ended = true;
            };
            QObject::connect(screen, &auth::VerifyCodeController::message, owner, [auth, &out](const QString &text) {
                // A success shows its text too: only a message without a session is a failure.
                if (!auth->isLoggedIn())
                    out.failure = text;
            });
            QObject::connect(screen, &auth::VerifyCodeController::signedIn, owner, signedIn);
            QObject::connect(screen, &auth::VerifyCodeController::needsProfile, owner, signedIn);
            QObject::connect(screen, &auth::VerifyCodeController::isLoadingChanged, owner, [screen, &out] {
                if (!screen->isLoading() && out.failure)
                    out.ended = true;
            });
            screen->verify({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
        }});
    all.insert(QStringLiteral("network page"), {QStringLiteral("GET"), QStringLiteral("frontend/ads/index"),
        [](listpagetest::Env &env, QObject *owner, Outcome &out) {
            auto *c = new follows::FollowsController(new follows::FollowsRepository(api(env), env.messenger.get()),
                                                     env.messenger.get(), owner);
            QObject::connect(c, &follows::FollowsController::changed, owner, [c, &out] {
                if (c->loadingMyAds() || out.ended)
                    return;
                // The own-ads tab's line: its own sentence, then what more the failure tells.
                if (c->myAdsFailed())
                    out.failure = QStringLiteral("بارگذاری آگهی‌ها انجام نشد.\n") + c->myAdsFailure();
                out.showsData = c->myAds()->count() > 0;
                out.ended = true;
            });
            c->refreshMyAds();
        }});
    all.insert(QStringLiteral("support list"), {QStringLiteral("GET"), QStringLiteral("frontend/supports/index"),
        [](listpagetest::Env &env, QObject *owner, Outcome &out) {
            auto *c = new support::SupportListController(
                new support::SupportRepository(api(env), env.messenger.get()), owner);
            QObject::connect(c, &support::SupportListController::loadFinished, owner, [c, &out] {
                out.failure = c->error().isEmpty() ? std::nullopt : std::optional<QString>(c->error());
                out.showsData = c->count() > 0;
                out.ended = true;
            });
            c->fetch(true);
        }});
    // The form step shows the definition's failure in its text form.
    all.insert(QStringLiteral("posting form definition"), {QStringLiteral("GET"), QStringLiteral("frontend/ads/create"),
        [](listpagetest::Env &env, QObject *owner, Outcome &out) {
            auto *repo = new add::AddRepository(api(env), env.messenger.get(), {}, owner);
            repo->fetchAddFormSchema(11, owner, [&out](const ApiResultOf<add::AddFormResponse> &r) {
                if (!r.ok())
                    out.failure = r.error().toString();
                out.showsData = r.ok() && !r.value().data.baseFields.isEmpty();
                out.ended = true;
            });
        }});
    return all;
}

enum class Expect {
    Unreadable,   // the unreadable-answer text
    WrongKind,    // the wrong-kind text, or a tolerant reader's defaults where the screen's Part reads so
    ServerError,  // the server-error text
    Refusal,      // the service's own refusal, or the screen's Persian text for it
    Transport,    // the failure of the connection in Persian, named without address or token
    Anything,     // nulls: the readers' defaults or a failure, as long as it is readable
};

struct Variant
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    enum Special { None, Redirect, NoAnswer, Reset, Trickle } special = None;
    Expect expect = Expect::Unreadable;
};

QMap<QString, Variant> variants()
{
    QMap<QString, Variant> all;
    const QByteArray deep = QByteArray(10000, '[') + QByteArray(10000, ']');
    const QByteArray refusal = QStringLiteral("{\"succeed\":false,\"message\":\"درخواست پذیرفته نشد\"}").toUtf8();
    all.insert(QStringLiteral("wrong kinds"), {200,
        "{\"succeed\":\"true\",\"status\":[1],\"code\":{\"a\":1},\"message\":{\"m\":[]},\"data\":\"x\",\"pagination\":7}",
        "application/json", Variant::None, Expect::WrongKind});
    all.insert(QStringLiteral("nulls"), {200,
        "{\"succeed\":null,\"status\":null,\"code\":null,\"message\":null,\"data\":null,\"pagination\":null}",
        "application/json", Variant::None, Expect::Anything});
    all.insert(QStringLiteral("10,000 levels"), {200, "{\"succeed\":true,\"data\":" + deep + "}"});
    all.insert(QStringLiteral("error 10,000 levels"), {500, "{\"message\":" + deep + "}"});
    all.insert(QStringLiteral("5 MB text"), {200, "{\"succeed\":true,\"message\":\"" + QByteArray(5 << 20, 'x') + "\"}"});
    all.insert(QStringLiteral("invalid UTF-8"), {200, "{\"succeed\":true,\"data\":\"\xc3\x28\"}"});
    all.insert(QStringLiteral("truncated"), {200, "{\"succeed\":true,\"data\":[{\"id\":1,"});
    all.insert(QStringLiteral("empty 204"), {204, QByteArray()});
    all.insert(QStringLiteral("HTML 500"), {500,
        "<!DOCTYPE html><html><head><script>var message = {a: 1};</script></head><body><h1>Server Error</h1></body></html>",
        "text/html; charset=utf-8", Variant::None, Expect::ServerError});
    for (const int status : {401, 403, 404, 422})
        all.insert(QStringLiteral("%1 refusal").arg(status), {status, refusal, "application/json", Variant::None, Expect::Refusal});
    all.insert(QStringLiteral("redirect elsewhere"), {302, QByteArray(), "", Variant::Redirect, Expect::Transport});
    all.insert(QStringLiteral("no answer"), {200, QByteArray(), "application/json", Variant::NoAnswer, Expect::Transport});
    all.insert(QStringLiteral("reset"), {200, QByteArray(), "application/json", Variant::Reset, Expect::Transport});
    all.insert(QStringLiteral("trickle"), {200, "{\"succeed\":true,\"data\":[]}" + QByteArray(200, ' '),
                                           "application/json", Variant::Trickle, Expect::Transport});
    return all;
}

const QRegularExpression kPersian(QStringLiteral("[\\x{0600}-\\x{06FF}]"));

// Texts a user must never read: markup, the REST client's technical English, what a request
// carried.
bool readsTechnical(const QString &text)
{
    static const QStringList words = {QStringLiteral("<"), QStringLiteral("Exception"), QStringLiteral("API "),
                                      QStringLiteral("JSON"), QStringLiteral("Unexpected"),
                                      QStringLiteral("Invalid answer"), QStringLiteral("expected"),
                                      QStringLiteral("[[["), QStringLiteral("xxxx")};
    for (const QString &word : words) {
        if (text.contains(word))
            return true;
    }
    return false;
}

}  // namespace

class TestHostileAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        using namespace std::chrono_literals;
        // A silent service or a dripping answer ends within seconds, not minutes; a normal
        // answer of the in-process service still comes well within them on a busy machine.
        ApiTimeouts &limits = ApiTimeouts::current();
        limits.transfer = 4s;
        limits.deadline = 5s;
    }

    void hostileAnswer_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("variant");
        for (const QString &screen : screens().keys()) {
            for (const QString &variant : variants().keys())
                QTest::newRow(qPrintable(screen + QStringLiteral(" / ") + variant)) << screen << variant;
        }
    }

    void hostileAnswer()
    {
        QFETCH(QString, screen);
        QFETCH(QString, variant);
        const Screen target = screens().value(screen);
        const Variant hostile = variants().value(variant);

        listpagetest::Env env;
        env.signIn(kMobile);
        fake::FakeService elsewhere;
        QVERIFY(elsewhere.listen());

        fake::ScriptedAnswer scripted{hostile.status, hostile.body, hostile.contentType};
        scripted.noAnswer = hostile.special == Variant::NoAnswer;
        scripted.reset = hostile.special == Variant::Reset;
        scripted.trickleMs = hostile.special == Variant::Trickle ? 1000 : 0;
        if (hostile.special == Variant::Redirect)
            scripted.headers = {{"Location", elsewhere.apiBase().toUtf8() + target.path.toUtf8()}};
        env.service->script(target.method, target.path, scripted);

        QObject owner;
        Outcome out;
        target.load(env, &owner, out);
        QVERIFY2(waitUntil([&] { return out.ended; }, 30000), "the load never ended");
        QVERIFY(elsewhere.requests().isEmpty());

        // Some modules show a failure in its text form ("Exception: " first), by their own rule.
        QString shown = out.failure.value_or(QString());
        if (shown.startsWith(QStringLiteral("Exception: ")))
            shown = shown.mid(11);
        const auto technical = [&](ApiException::Kind kind) { return ApiException::technicalText(kind); };
        switch (hostile.expect) {
        case Expect::Unreadable:
            QVERIFY2(out.failure, "an unreadable answer is a failure");
            QVERIFY2(shown.contains(technical(ApiException::Kind::NonJson))
                         || (screen == QStringLiteral("code request") && kPersian.match(shown).hasMatch()),
                     qPrintable(shown));
            break;
        case Expect::WrongKind:
            // The settings information reads anything but an object as none (its defaults).
            if (screen != QStringLiteral("settings information")) {
                QVERIFY2(out.failure, "an answer of the wrong kinds is a failure");
                QVERIFY2(kPersian.match(shown).hasMatch() && !readsTechnical(shown), qPrintable(shown));
            }
            QVERIFY(!out.showsData || !out.failure);
            break;
        case Expect::ServerError:
            QVERIFY2(out.failure, "a server error is a failure");
            QVERIFY2(kPersian.match(shown).hasMatch() && !readsTechnical(shown), qPrintable(shown));
            break;
        case Expect::Refusal:
            QVERIFY2(out.failure, "a refusal is a failure");
            QVERIFY2(kPersian.match(shown).hasMatch() && !shown.contains(u'<'), qPrintable(shown));
            break;
        case Expect::Transport:
            QVERIFY2(out.failure, "a failed connection is a failure");
            QVERIFY2(kPersian.match(shown).hasMatch() && !readsTechnical(shown), qPrintable(shown));
            QVERIFY2(!shown.contains(QStringLiteral("127.0.0.1")) && !shown.contains(QStringLiteral("api_token"))
                         && !shown.contains(QStringLiteral("frontend")),
                     qPrintable(shown));
            break;
        case Expect::Anything:
            if (out.failure)
                QVERIFY2(kPersian.match(shown).hasMatch() && !readsTechnical(shown), qPrintable(shown));
            break;
        }
        QVERIFY2(shown.size() <= ApiLimits::maxMessageLength + 100, "a shown text is bounded");

        // The service answering normally again is shown normally.
        env.service->clearScripts();
        QObject again;
        Outcome recovered;
        target.load(env, &again, recovered);
        QVERIFY2(waitUntil([&] { return recovered.ended; }, 30000), "the load never ended");
        QVERIFY2(!recovered.failure, qPrintable(recovered.failure.value_or(QString())));
        QVERIFY(recovered.showsData);
    }
};

QTEST_MAIN(TestHostileAnswers)
#include "tst_hostile_answers.moc"
