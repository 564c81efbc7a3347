// The settings controller: the six-hour cache of the last answer and its key, forced
// updates never served from it, failures keeping what was there, answers after dispose
// dropped, and the values read from the answer.
#include "modules/settings/controllers/settings_controller.h"

#include "fake_service.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"

#include <QSignalSpy>
#include <QTest>

using velmora::ApiService;
using velmora::settings::SettingsController;
using nlohmann::ordered_json;

namespace {

// Used both to script answers and to count requests, so the two sides cannot drift apart.
const QString kPath = QStringLiteral("frontend/settings/information");

// Pastes the text in as raw JSON, without quoting it, so a test can make the update any JSON
// value: "null" gives {"succeed":true,"data":{"update":null}}.
QByteArray answerWith(const char *update)
{
    return QByteArray(R"({"succeed":true,"data":{"update":)") + update + "}}";
}

}  // namespace

// Every test function gets its own service, messenger, secure store and clock from init().
// Controllers are locals of the tests, so they are gone before cleanup() takes down the messenger
// they were given.
class TestSettingsController : public QObject {
    Q_OBJECT

    std::unique_ptr<fake::FakeService> m_service;
    // Declared before the secure store, which is built on this pointer and so has to be destroyed
    // first.
    std::unique_ptr<velmora::engine::BinaryMessenger> m_messenger;
    std::unique_ptr<velmora::testing::FakeSecureStore> m_secure;
    // The time the controllers see. Tests move it forward instead of waiting for the cache to age.
    QDateTime m_now;

    std::unique_ptr<SettingsController> makeController()
    {
        auto controller = std::make_unique<SettingsController>(ApiService(m_service->apiBase()),
                                                               m_messenger.get());
        // The lambda reads the member on each call, so moving m_now also changes the time for a
        // controller that already exists.
        controller->setClock([this] { return m_now; });
        return controller;
    }

    // Runs one load to its end; the result is what the call handed back.
    SettingsController::Information load(SettingsController &controller, int build,
                                         const QString &platform, const QString &version,
                                         bool force = false, std::optional<QString> locale = std::nullopt)
    {
        bool done = false;
        SettingsController::Information information;
        // Declared after the two locals the callback writes to by reference, so it is destroyed
        // before them.
        QObject context;
        controller.loadInformation(build, platform, version, force, locale, &context,
                                   [&](const SettingsController::Information &result) {
                                       information = result;
                                       done = true;
                                   });
        // Waiting on a flag works both for an answer from memory and for one that has to come over
        // the network.
        velmora::testing::waitUntil([&done] { return done; });
        return information;
    }

    // Counts from the start of the current test, because init() makes a new service. An unchanged
    // count after a load shows that the answer came from the cache.
    int requestCount() const { return m_service->requestsTo(kPath).size(); }

    // Sets no limit on uses, so one script serves repeated loads. A later call takes over for the
    // requests that follow, which is how tests turn a success into a failure.
    void scriptAnswer(const QByteArray &body, int status = 200)
    {
        m_service->script(QStringLiteral("GET"), kPath, fake::ScriptedAnswer{status, body});
    }

private slots:
    void init()
    {
        // The service has to listen before makeController() asks it for its base address, and the
        // messenger has to exist before the store is built on it.
        m_service = std::make_unique<fake::FakeService>();
        QVERIFY(m_service->listen());
        m_messenger = std::make_unique<velmora::engine::BinaryMessenger>();
        m_secure = std::make_unique<velmora::testing::FakeSecureStore>(m_messenger.get());
        m_now = QDateTime(QDate(2024, 3, 1), QTime(10, 0));
        // The default offer is optional on purpose: with force_update true the answer would not be
        // reused, and the cache tests would count extra requests.
        scriptAnswer(answerWith(R"({"has_update":true,"force_update":false})"));
    }

    void cleanup()
    {
        // Reverse order of init(): the store goes before the messenger it was built on.
        m_secure.reset();
        m_messenger.reset();
        m_service.reset();
    }

    void freshController()
    {
        const auto controller = makeController();
        QVERIFY(controller->isActive());
        QVERIFY(!controller->isLoading());
        QVERIFY(!controller->information());
        QCOMPARE(controller->platform(), QStringLiteral("android"));
        // 6 * 60 * 60 seconds.
        QCOMPARE(controller->cacheTtlSeconds(), 21600);
        QVERIFY(!controller->hasUpdate());
        QVERIFY(!controller->isForceUpdate());
    }

    // Platform and version are trimmed and the platform is also lower-cased, so " WEB " and "web"
    // share a key. A missing locale leaves its part empty but keeps the "l=" label.
    void cacheKey()
    {
        QCOMPARE(SettingsController::makeCacheKey(12, QStringLiteral("macos"), QStringLiteral("1.2.0"),
                                                  QStringLiteral("fa")),
                 QStringLiteral("p=macos|b=12|v=1.2.0|l=fa"));
        QCOMPARE(SettingsController::makeCacheKey(0, QStringLiteral(" WEB "), QStringLiteral(" 1.0.0 "),
                                                  std::nullopt),
                 QStringLiteral("p=web|b=0|v=1.0.0|l="));
    }

    // Each row describes the second load; the first is always build 12, macos, 1.2.0, fa. The last
    // column is the total for both loads, so 1 means a cache hit and 2 means a new request.
    void cacheReuse_data()
    {
        QTest::addColumn<qint64>("laterSeconds");
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("version");
        // A QVariant so that an invalid one can stand for a call without a locale.
        QTest::addColumn<QVariant>("locale");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("requests");

        const QVariant fa(QStringLiteral("fa"));
        QTest::newRow("same key 10 minutes later") << qint64(600) << 12 << "macos" << "1.2.0" << fa << false << 1;
        QTest::newRow("same key, forced refresh") << qint64(600) << 12 << "macos" << "1.2.0" << fa << true << 2;
        // The limit is inclusive: an age of 21600 seconds is still served from memory, and 21601
        // in the next row is not.
        QTest::newRow("exactly the cache life") << qint64(21600) << 12 << "macos" << "1.2.0" << fa << false << 1;
        QTest::newRow("one second past the life") << qint64(21601) << 12 << "macos" << "1.2.0" << fa << false << 2;
        // All three texts are cleaned before the comparison, so this call also ends up at
        // p=macos|b=12|v=1.2.0|l=fa.
        QTest::newRow("capitals and blanks of the platform") << qint64(5) << 12 << "  MacOS " << " 1.2.0" << QVariant(" fa ") << false << 1;
        QTest::newRow("other build") << qint64(5) << 13 << "macos" << "1.2.0" << fa << false << 2;
        QTest::newRow("other platform") << qint64(5) << 12 << "web" << "1.2.0" << fa << false << 2;
        QTest::newRow("other version") << qint64(5) << 12 << "macos" << "1.2.1" << fa << false << 2;
        QTest::newRow("other locale") << qint64(5) << 12 << "macos" << "1.2.0" << QVariant(QStringLiteral("en")) << false << 2;
        QTest::newRow("no locale") << qint64(5) << 12 << "macos" << "1.2.0" << QVariant() << false << 2;
    }

    void cacheReuse()
    {
        QFETCH(qint64, laterSeconds);
        QFETCH(int, build);
        QFETCH(QString, platform);
        QFETCH(QString, version);
        QFETCH(QVariant, locale);
        QFETCH(bool, force);
        QFETCH(int, requests);

        const auto controller = makeController();
        QVERIFY(load(*controller, 12, QStringLiteral("macos"), QStringLiteral("1.2.0"), false, QStringLiteral("fa")));
        QCOMPARE(requestCount(), 1);

        m_now = m_now.addSecs(laterSeconds);
        // Created after the first load, so only the signals of the second one are counted.
        QSignalSpy changed(controller.get(), &SettingsController::changed);
        const auto second = load(*controller, build, platform, version, force,
                                 locale.isValid() ? std::optional<QString>(locale.toString()) : std::nullopt);
        QVERIFY(second);
        QCOMPARE(requestCount(), requests);
        if (requests == 1)
            QCOMPARE(changed.count(), 0);  // served from memory without a notification
        // Holds for hits as well as misses: "  MacOS " is served from memory and still reads back
        // as "macos".
        QCOMPARE(controller->platform(), platform.trimmed().toLower());
    }

    void forcedUpdateNeverReused()
    {
        scriptAnswer(answerWith(R"({"has_update":true,"force_update":true})"));
        const auto controller = makeController();
        load(*controller, 1, QStringLiteral("web"), QStringLiteral("1.0.0"));
        QVERIFY(controller->isForceUpdate());
        // Two seconds is far inside the cache life, so age cannot be the reason for the new
        // request. The third load follows with the clock unmoved and goes out too.
        m_now = m_now.addSecs(2);
        load(*controller, 1, QStringLiteral("web"), QStringLiteral("1.0.0"));
        load(*controller, 1, QStringLiteral("web"), QStringLiteral("1.0.0"));
        QCOMPARE(requestCount(), 3);
    }

    // A successful answer without data counts as an empty object, not as none. It is therefore
    // cached like any other, and the getters fall back to their defaults.
    void answerWithoutDataIsCachedEmpty()
    {
        scriptAnswer(R"({"succeed":true})");
        const auto controller = makeController();
        const auto information = load(*controller, 1, QStringLiteral("web"), QStringLiteral("1.0.0"));
        QVERIFY(information && information->is_object() && information->empty());
        load(*controller, 1, QStringLiteral("web"), QStringLiteral("1.0.0"));
        QCOMPARE(requestCount(), 1);
        QVERIFY(!controller->hasUpdate());
        QCOMPARE(controller->updateReleaseNotes(), SettingsController::kDefaultReleaseNotes);
    }

    void failureBeforeAnySuccessGivesNone()
    {
        scriptAnswer(R"({"message":"down"})", 500);
        const auto controller = makeController();
        QSignalSpy changed(controller.get(), &SettingsController::changed);
        // Information tests false when there is nothing to hand back, unlike the empty object of
        // the test above.
        QVERIFY(!load(*controller, 1, QStringLiteral("web"), QStringLiteral("1.0.0")));
        QVERIFY(!controller->isLoading());
        QVERIFY(!controller->information());
        QCOMPARE(changed.count(), 2);  // loading on, loading off
    }

    void failureAfterSuccessKeepsEarlierInformation()
    {
        const auto controller = makeController();
        load(*controller, 1, QStringLiteral("web"), QStringLiteral("1.0.0"));
        // A copy taken before the clock moves. If the failed load stamped the time, lastLoadedAt()
        // would read 10:01 instead of 10:00.
        const QDateTime loadedAt = *controller->lastLoadedAt();
        scriptAnswer(R"({"message":"down"})", 503);
        m_now = m_now.addSecs(60);
        // Forced, because the answer is only 60 seconds old: a plain load would be served from
        // memory and would not meet the 503.
        const auto information = load(*controller, 1, QStringLiteral("web"), QStringLiteral("1.0.0"), true);
        QVERIFY(information);
        QVERIFY(controller->hasUpdate());
        QVERIFY(!controller->isLoading());
        QCOMPARE(*controller->lastLoadedAt(), loadedAt);
    }

    void lateAnswerAfterDisposeIsDropped()
    {
        // The delay keeps the answer on its way until dispose() has been called.
        m_service->script(QStringLiteral("GET"), kPath,
                          fake::ScriptedAnswer{200, answerWith(R"({"has_update":true})"), "application/json", 300});
        const auto controller = makeController();
        QSignalSpy changed(controller.get(), &SettingsController::changed);
        QSignalSpy finished(controller.get(), &SettingsController::loadFinished);
        bool done = false;
        // Starts as an object so that the check for none below proves the callback replaced it,
        // rather than passing on an untouched default.
        SettingsController::Information handed = ordered_json::object();
        QObject context;
        controller->loadInformation(1, QStringLiteral("web"), QStringLiteral("1.0.0"), false, std::nullopt,
                                    &context, [&](const SettingsController::Information &information) {
                                        handed = information;
                                        done = true;
                                    });
        // No event loop has run since the call, so this signal is sent before loadInformation()
        // returns.
        QCOMPARE(changed.count(), 1);  // loading began
        controller->dispose();
        QVERIFY(!controller->isActive());
        // The callback still runs after dispose(), with none, so a caller is not left waiting. The
        // signals stay silent: changed remains at 1 and loadFinished at 0.
        QVERIFY(velmora::testing::waitUntil([&done] { return done; }));
        QVERIFY(!handed);
        QVERIFY(!controller->information());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(finished.count(), 0);
    }

    // Two loads may be under way at once, and the result goes by arrival, not by the order of the
    // calls: "fast" lands first, then "slow" replaces it.
    void overlappingLoadsKeepTheLastToArrive()
    {
        // Each script is good for one request, so the first request gets the slow answer and the
        // second the fast one.
        m_service->script(QStringLiteral("GET"), kPath,
                          fake::ScriptedAnswer{200, R"({"data":{"n":"slow"}})", "application/json", 400}, 1);
        m_service->script(QStringLiteral("GET"), kPath,
                          fake::ScriptedAnswer{200, R"({"data":{"n":"fast"}})", "application/json", 0}, 1);
        const auto controller = makeController();
        int done = 0;
        QObject context;
        auto count = [&done](const SettingsController::Information &) { ++done; };
        controller->loadInformation(1, QStringLiteral("web"), QStringLiteral("1.0.0"), true, std::nullopt, &context, count);
        // The first request is with the service before the second.
        QVERIFY(velmora::testing::waitUntil([this] { return requestCount() == 1; }));
        controller->loadInformation(1, QStringLiteral("web"), QStringLiteral("1.0.0"), true, std::nullopt, &context, count);
        QVERIFY(velmora::testing::waitUntil([&done] { return done == 2; }));
        QCOMPARE(requestCount(), 2);
        QCOMPARE(controller->information()->at("n").get<std::string>(), std::string("slow"));
        QVERIFY(!controller->isLoading());
    }

    // Texts and numbers that look true do not count, and an update that is a list or null reads as
    // no offer instead of failing.
    void updateFlagsOnlyForBooleanTrue_data()
    {
        QTest::addColumn<QByteArray>("update");
        QTest::addColumn<bool>("hasUpdate");
        QTest::addColumn<bool>("forced");
        QTest::newRow("both true") << QByteArray(R"({"has_update":true,"force_update":true})") << true << true;
        QTest::newRow("optional") << QByteArray(R"({"has_update":true,"force_update":false})") << true << false;
        QTest::newRow("texts") << QByteArray(R"({"has_update":"true","force_update":"true"})") << false << false;
        QTest::newRow("numbers") << QByteArray(R"({"has_update":1,"force_update":1})") << false << false;
        QTest::newRow("missing") << QByteArray(R"({})") << false << false;
        QTest::newRow("update is a list") << QByteArray(R"([{"has_update":true}])") << false << false;
        QTest::newRow("update is null") << QByteArray("null") << false << false;
    }

    void updateFlagsOnlyForBooleanTrue()
    {
        QFETCH(QByteArray, update);
        QFETCH(bool, hasUpdate);
        QFETCH(bool, forced);
        scriptAnswer(answerWith(update.constData()));
        const auto controller = makeController();
        load(*controller, 1, QStringLiteral("web"), QStringLiteral("1.0.0"));
        QCOMPARE(controller->hasUpdate(), hasUpdate);
        QCOMPARE(controller->isForceUpdate(), forced);
    }

    void updateTexts()
    {
        scriptAnswer(answerWith(R"({"has_update":true,"version_name":"1.3.0","release_notes":"بهبودها","action_url":""})"));
        const auto controller = makeController();
        load(*controller, 1, QStringLiteral("web"), QStringLiteral("1.0.0"));
        QCOMPARE(controller->latestVersionName(), QStringLiteral("1.3.0"));
        QCOMPARE(controller->updateReleaseNotes(), QStringLiteral("بهبودها"));
        // An empty address that is present differs from a missing one, which gives no value at all
        // further down.
        QCOMPARE(controller->directDownloadUrl(), std::optional<QString>(QString()));  // present, empty

        scriptAnswer(answerWith(R"({"has_update":true})"));
        // Forced, since the first answer is still fresh under the same key and would hide the new
        // script.
        load(*controller, 1, QStringLiteral("web"), QStringLiteral("1.0.0"), true);
        QCOMPARE(controller->latestVersionName(), QString());
        QCOMPARE(controller->updateReleaseNotes(), QStringLiteral("نسخه جدید با بهبود عملکرد در دسترس است."));
        QVERIFY(!controller->directDownloadUrl());
        QVERIFY(!controller->userStats());
    }

    void marketLinks_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("macos takes android") << "macos" << QStringList{"play_store", "myket"};
        QTest::newRow("web takes android") << "web" << QStringList{"play_store", "myket"};
        // "ios" is looked for anywhere in the platform, whatever the capitals. Here the ending
        // matches; "ipados" alone does not contain it. Platforms without it use the android list.
        QTest::newRow("ios anywhere") << "iPadOS-ios" << QStringList{"sibche"};
        QTest::newRow("plain ios") << "IOS" << QStringList{"sibche"};
    }

    void marketLinks()
    {
        QFETCH(QString, platform);
        QFETCH(QStringList, keys);
        // Only entries whose is_enabled is the boolean true survive, in their original order. The
        // disabled one, the one without a flag, the one with a text flag and the bare 3 are
        // skipped, leaving play_store and myket.
        scriptAnswer(R"({"data":{"app":{"marketplaces":{
            "android":[{"key":"play_store","is_enabled":true},{"key":"cafebazaar","is_enabled":false},
                       {"key":"no_flag"},{"key":"text_flag","is_enabled":"true"},3,
                       {"key":"myket","is_enabled":true}],
            "ios":[{"key":"sibche","is_enabled":true}]}}}})");
        const auto controller = makeController();
        load(*controller, 1, platform, QStringLiteral("1.0.0"));
        QStringList got;
        for (const ordered_json &entry : controller->marketLinks())
            got.append(QString::fromStdString(entry.value("key", "")));
        QCOMPARE(got, keys);
    }

    // The entry would qualify inside a list. As a bare object under "android" it yields no links.
    void marketLinksEmptyWhenNotAList()
    {
        scriptAnswer(R"({"data":{"app":{"marketplaces":{"android":{"key":"play_store","is_enabled":true}}}}})");
        const auto controller = makeController();
        load(*controller, 1, QStringLiteral("web"), QStringLiteral("1.0.0"));
        QVERIFY(controller->marketLinks().isEmpty());
    }
};

// An event loop without a GUI is enough here. The moc include below is needed because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestSettingsController)
#include "tst_settings_controller.moc"
