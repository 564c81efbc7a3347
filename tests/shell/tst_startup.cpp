// Start-up: its steps in their order with their debug lines, the first page waiting only
// for the session, the initial route "/" whatever the stored session, the guest id, and the
// root view it shows (its pictures bounded and kept on disk), after whose first frame
// text-to-speech is set up.
#include "core/auth/auth_controller.h"
#include "core/navigation/app_session.h"
#include "core/navigation/page_registry.h"
#include "l10n/app_localizations.h"
#include "core/tts/tts_service.h"
#include "core/services/picture_cache.h"
#include "core/services/picture_limits.h"
#include "routes/app_startup.h"
#include "shell_test_support.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQuickView>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

using namespace shelltest;

namespace {

// Only the beginning of the line. The test compares it with startsWith and also demands text after
// it, so the reason that follows may vary but must not be empty.
const QString kPush = QStringLiteral("[Push] set-up skipped (platform not configured): ");
const QString kGuest = QStringLiteral("[Main] guest id kept in the preferences store");
const QString kGuestFailed = QStringLiteral("[Main] guest id could not be kept in the preferences store");
// Another prefix; the logged line goes on with platform details that this file does not compare.
const QString kTts = QStringLiteral("[TTS] initialized");
const QString kRoute = QStringLiteral("[InitialRoute] FORCE_SHOW_ONBOARDING=true → / (onboarding)");

// What the start-up callback handed over. The controller is only borrowed: its parent is the
// test's owner object, so the pointer is good until cleanup() resets that owner.
struct Outcome {
    QString route;
    velmora::AuthController *auth = nullptr;
};

}  // namespace

// Each test gets a fresh Platform and owner from init(), fills the platform's stores, then runs
// start-up through start() and checks the route, the controller, the captured log and the calls
// the platform recorded. Stores must be filled before start(), because the session and the guest
// id are read from them on the way.
class TestStartUp : public QObject {
    Q_OBJECT

    std::unique_ptr<Platform> m_platform;
    // Declared after the platform so that, like cleanup(), default destruction takes the owner and
    // its children first.
    std::unique_ptr<QObject> m_owner;

    // Runs start-up and waits for its callback. A helper that returns a value cannot use QVERIFY,
    // so a timeout comes back as nullopt and the caller verifies the result.
    std::optional<Outcome> start()
    {
        std::optional<Outcome> outcome;
        velmora::routes::runStartUp(m_owner.get(), [&outcome](const QString &route, velmora::AuthController *auth) {
            outcome = Outcome{route, auth};
        });
        // Waiting runs the event loop, which lets replies from the stores arrive; a callback that
        // has already run ends the wait at once.
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }, velmora::testing::kWaitTimeoutMs))
            return std::nullopt;
        return outcome;
    }

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }

    void init()
    {
        m_platform = std::make_unique<Platform>();
        m_owner = std::make_unique<QObject>();
        // The service is a single instance for the whole process while the platform is new for
        // each test, so set-up state from one test must not carry into the next.
        velmora::tts::TtsService::instance().resetForTesting();
    }

    void cleanup()
    {
        // The auth controller is a child of the owner, so it goes before the platform whose stores
        // it reads.
        m_owner.reset();
        m_platform.reset();
    }

    void runsTheStepsInOrderAndLandsOnOnboarding_data()
    {
        // An empty token stands for no session. Both rows expect the same route, so only
        // isLoggedIn differs between the two summaries.
        QTest::addColumn<QString>("storedToken");
        QTest::addColumn<QString>("summary");
        QTest::newRow("stored session")
            << "stored-token-1234" << "[Main] initialRoute=/ | isLoggedIn=true | FORCE_SHOW_LOGIN=true";
        QTest::newRow("no session") << "" << "[Main] initialRoute=/ | isLoggedIn=false | FORCE_SHOW_LOGIN=true";
    }

    void runsTheStepsInOrderAndLandsOnOnboarding()
    {
        QFETCH(QString, storedToken);
        QFETCH(QString, summary);
        // Without a session the key is left out entirely, rather than stored with an empty value.
        if (!storedToken.isEmpty())
            m_platform->secure->values.insert(QStringLiteral("auth_api_token"), storedToken);

        // Capturing starts before start-up so that its very first line, the push one, is included.
        LogCapture log;
        const auto outcome = start();
        QVERIFY(outcome);
        QCOMPARE(outcome->route, QStringLiteral("/"));
        QVERIFY(outcome->auth);
        QCOMPARE(outcome->auth->isLoggedIn(), !storedToken.isEmpty());
        QCOMPARE(outcome->auth->parent(), m_owner.get());

        // The session was read before the first page was given its route; text-to-speech
        // is left for after the first frame.
        QVERIFY(m_platform->secure->methodsCalled().contains(QStringLiteral("read")));
        QVERIFY(m_platform->tts->calls.isEmpty());

        // The guest id is settled alongside the session, so its line may come last.
        QVERIFY(QTest::qWaitFor([&] { return !log.linesStartingWith({"[Main] guest"}).isEmpty(); }, velmora::testing::kWaitTimeoutMs));
        // The guest line is left out because its place is not fixed. "[TTS]" is included although
        // none is expected: an early text-to-speech line would raise the count to four.
        const QStringList steps = log.linesStartingWith({"[Push]", "[TTS]", "[InitialRoute]", "[Main] initialRoute"});
        // A wrong count ends the test here, which keeps the at(0) to at(2) below within range.
        QCOMPARE(steps.size(), 3);
        QVERIFY2(steps.at(0).startsWith(kPush) && steps.at(0).size() > kPush.size(), qPrintable(steps.at(0)));
        QCOMPARE(steps.at(1), kRoute);
        QCOMPARE(steps.at(2), summary);
        // The failure line shares this prefix, so the comparison rules it out as well as a second
        // success line.
        QCOMPARE(log.linesStartingWith({"[Main] guest"}), QStringList{kGuest});
        const QString id = m_platform->prefs->values.value(QStringLiteral("guest_user_id")).toString();
        // fromString() gives a null id for text that is not a UUID, so this checks the format of
        // the new id and that one was stored at all.
        QVERIFY(!QUuid::fromString(id).isNull());
        for (const QString &line : log.lines()) {
            // Every string contains the empty string, so the row without a session has to skip
            // this check or it would fail on the first line.
            QVERIFY2(storedToken.isEmpty() || !line.contains(storedToken), "the token is never logged");
            QVERIFY2(!line.contains(id), "the guest id is never logged");
        }
    }

    // Start-up hands over the first page once the session is read; text-to-speech is not
    // touched on the way.
    void theFirstPageWaitsOnlyForTheSession()
    {
        bool done = false;
        velmora::routes::runStartUp(m_owner.get(), [&](const QString &, velmora::AuthController *) {
            // Set before the check because a failing QVERIFY returns from the lambda only; the
            // wait below still ends and the failure stays recorded.
            done = true;
            QVERIFY(m_platform->secure->methodsCalled().contains(QStringLiteral("read")));
        });
        QVERIFY(QTest::qWaitFor([&] { return done; }, velmora::testing::kWaitTimeoutMs));
        QVERIFY(m_platform->prefs->methodsCalled().contains(QStringLiteral("getString")));
        QVERIFY(m_platform->tts->calls.isEmpty());
    }

    void reusesTheStoredGuestId()
    {
        // Deliberately not a UUID: a stored id is kept as it stands, whatever its form.
        m_platform->prefs->values.insert(QStringLiteral("guest_user_id"), QStringLiteral("guest-from-before"));
        LogCapture log;
        QVERIFY(start());
        QVERIFY(QTest::qWaitFor([&] { return log.lines().contains(kGuest); }, velmora::testing::kWaitTimeoutMs));
        // No write at all, not even of the same value.
        QVERIFY(!m_platform->prefs->methodsCalled().contains(QStringLiteral("setString")));
        QCOMPARE(m_platform->prefs->values.value(QStringLiteral("guest_user_id")).toString(),
                 QStringLiteral("guest-from-before"));
        QVERIFY(log.lines().filter(QStringLiteral("guest-from-before")).isEmpty());
    }

    void aFailingPreferencesStoreIsLoggedWithoutTheIdAndStartUpGoesOn()
    {
        // The store is empty, so a new id has to be written, and that write is what fails.
        m_platform->prefs->failWrites = true;
        LogCapture log;
        const auto outcome = start();
        QVERIFY(outcome);
        QVERIFY(QTest::qWaitFor([&] { return log.lines().contains(kGuestFailed); }, velmora::testing::kWaitTimeoutMs));
        // The two guest lines part after "guest id", so the failure line does not match this
        // prefix.
        QVERIFY(log.linesStartingWith({kGuest}).isEmpty());
        QCOMPARE(log.linesStartingWith({"[Main] initialRoute="}).size(), 1);
    }

    void theFirstPageIsOnboardingAlsoWithASession_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::newRow("onboarding not yet built") << false;
        QTest::newRow("onboarding registered") << true;
    }

    void theFirstPageIsOnboardingAlsoWithASession()
    {
        QFETCH(bool, registered);
        // The registry is shared by the process. Clearing it first makes each row independent of
        // what ran before it.
        auto *registry = velmora::navigation::PageRegistry::instance();
        registry->clearForTesting();
        if (registered)
            registry->registerPage(QStringLiteral("OnBoardingScreen"),
                                   QUrl(QStringLiteral("qrc:/shelltest/pages/TestDetailPage.qml")));
        m_platform->secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("stored"));
        const auto outcome = start();
        QVERIFY(outcome && outcome->auth->isLoggedIn());

        // Local to the test, so the view is gone before cleanup() deletes the controller it was
        // given.
        QQuickView view;

        prepareEngine(view.engine());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(480, 800);
        velmora::routes::showRootView(&view, outcome->route, outcome->auth);
        // Checked without waiting: the root view must be loaded by the time showRootView()
        // returns.
        QCOMPARE(view.status(), QQuickView::Ready);
        // Loading the page is not enough to set up speech; the view has not been shown yet.
        QVERIFY(m_platform->tts->calls.isEmpty());
        // The view's pictures load through bounded clients that keep them in the user's
        // cache folder.
        QNetworkAccessManager *pictures = view.engine()->networkAccessManager();
        QVERIFY(dynamic_cast<velmora::BoundedDownloadManager *>(pictures));
        // The cast yields null both for no cache and for another kind of cache, so one check
        // covers both.
        const auto *cache = qobject_cast<QNetworkDiskCache *>(pictures->cache());
        QVERIFY(cache);
        // Compared as directories rather than strings, so a trailing slash makes no difference.
        QCOMPARE(QDir(cache->cacheDirectory()),
                 QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/pictures")));
        QCOMPARE(velmora::navigation::AppSession::instance()->authController(), outcome->auth);

        QObject *stack = findNamed(view.rootObject(), QStringLiteral("rootStack"));
        QVERIFY(stack);
        // Onboarding is alone on the stack, with no page under it to go back to.
        QCOMPARE(stack->property("depth").toInt(), 1);
        auto *page = stack->property("currentItem").value<QQuickItem *>();
        QVERIFY(page);
        if (registered) {
            QCOMPARE(page->objectName(), QStringLiteral("testDetailPage"));
        } else {
            // With nothing registered under the name, the stack shows a placeholder that carries
            // the name of the page it stands in for.
            QCOMPARE(page->objectName(), QStringLiteral("placeholderPage"));
            QCOMPARE(page->property("typeName").toString(), QStringLiteral("OnBoardingScreen"));
        }

        // Once the first page is on screen, text-to-speech is set up, once.
        LogCapture log;
        view.show();
        QVERIFY(QTest::qWaitFor([&] { return !log.linesStartingWith({"[TTS]"}).isEmpty(); }, velmora::testing::kWaitTimeoutMs));
        QVERIFY(log.linesStartingWith({kTts}).size() == 1);
        // Only the first five calls are compared, and their order matters.
        QCOMPARE(m_platform->tts->methodsCalled().mid(0, 5),
                 (QStringList{"setLanguage", "setSpeechRate", "setPitch", "setVolume", "awaitSpeakCompletion"}));
        registry->clearForTesting();
    }

    void localesAreEnglishAndPersian_data()
    {
        // The language decides, not the region: en_GB loads "en", while ar_EG is refused even
        // though Arabic is written right to left like Persian.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("loaded");  // "" when unsupported
        QTest::newRow("en") << "en" << "en";
        QTest::newRow("en_GB") << "en_GB" << "en";
        QTest::newRow("fa") << "fa_IR" << "fa";
        QTest::newRow("ar") << "ar_EG" << "";
        QTest::newRow("de") << "de_DE" << "";
    }

    void localesAreEnglishAndPersian()
    {
        QFETCH(QString, locale);
        QFETCH(QString, loaded);
        const velmora::l10n::AppLocalizationsDelegate delegate;
        QCOMPARE(delegate.isSupported(QLocale(locale)), !loaded.isEmpty());
        QVERIFY(!delegate.shouldReload(delegate));
        if (loaded.isEmpty()) {
            try {
                delegate.load(QLocale(locale));
                // Reached only if load() returned normally; it ends the test as failed.
                QFAIL("an unsupported locale must fail");
            } catch (const velmora::l10n::UnsupportedLocale &error) {
                // The message has to name the refused locale, for example "ar_EG".
                QVERIFY(QString::fromUtf8(error.what()).contains(QLocale(locale).name()));
            }
        } else {
            QCOMPARE(delegate.load(QLocale(locale))->localeName(), loaded);
        }
        const QList<QLocale> supported = velmora::l10n::supportedLocales();
        QCOMPARE(supported.size(), 2);
        QCOMPARE(supported.at(0).language(), QLocale::English);
        QCOMPARE(supported.at(1).language(), QLocale::Persian);
        QCOMPARE(velmora::l10n::appLocale().textDirection(), Qt::RightToLeft);
    }

    void toolkitDialogsSpeakPersian()
    {
        // Qt's own file dialog texts come from the toolkit's Persian catalogs.
        QVERIFY(velmora::l10n::installToolkitTranslations(velmora::l10n::appLocale()));
        // translate() returns the English source text when no catalog has an entry, so a missing
        // catalog shows up as Latin letters.
        const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
        // One character from the Arabic block, which Persian uses, is enough; the exact wording is
        // left to the catalog.
        QVERIFY2(lookIn.contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]"))), qPrintable(lookIn));
        QVERIFY(velmora::l10n::installToolkitTranslations(velmora::l10n::appLocale()));  // once is enough
    }
};

// This main creates a GUI application, which QQuickView needs.
QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
