// The introduction screen: image width rule, the three ways out and where they lead, the
// stored flag, the version line with and without application information, the one update
// check with its dialog, answers that arrive after the screen has gone, and pages built once
// at the size they are shown.
#include "core/auth/auth_controller.h"
#include "core/navigation/app_session.h"
#include "core/navigation/page_registry.h"
#include "modules/onboarding/controllers/onboarding_controller.h"
#include "modules/onboarding/onboarding_module.h"

#include "fake_service.h"
#include "shell_test_support.h"
#include "support/view_waits.h"

#include <QQmlAbstractUrlInterceptor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>

// Static QML plugins have to be imported by name in each program that uses their modules.
Q_IMPORT_QML_PLUGIN(Velmora_OnboardingPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_SettingsPlugin)

using namespace shelltest;
using velmora::onboarding::OnBoardingController;

namespace {

// Used both to script the update check's answer and to count the requests that reached the
// service.
const QString kInfoPath = QStringLiteral("frontend/settings/information");

// The alias lets stack() reach the StackView from C++, and Navigator gets the stack before it is
// asked to open a page.
const char *kHarness = R"(
import QtQuick
import QtQuick.Controls
import Velmora.Navigation
ApplicationWindow {
    width: 480; height: 860
    visible: true
    property alias stack: stack
    StackView {
        id: stack
        anchors.fill: parent
        Component.onCompleted: { Navigator.stack = stack; Navigator.resetToNamed("/") }
    }
}
)";

// The pages' pictures the views ask for, in order, each with whether the first page showed
// its picture at that moment.
class PictureRequests : public QQmlAbstractUrlInterceptor
{
public:
    // The predicate is called at the moment of each picture request, not when the results are
    // checked, so the list keeps what was on screen then.
    explicit PictureRequests(std::function<bool()> firstShown) : m_firstShown(std::move(firstShown)) {}
    QUrl intercept(const QUrl &url, DataType) override
    {
        // Records only the robot pictures, by file name and with repeats; the address itself is
        // passed on unchanged so that loading goes on as usual.
        if (url.path().contains(QLatin1String("/robots/")))
            requests.append({url.fileName(), m_firstShown()});
        return url;
    }
    QList<QPair<QString, bool>> requests;

private:
    std::function<bool()> m_firstShown;
};

}  // namespace

// Each test, and each row of a data-driven one, gets its own platform, service, session and window
// from init(), and cleanup() removes them. A test first sets up what the screen reads on opening
// (signIn(), service state, application information), then calls show(), and looks at the page
// through the accessors, which go by way of the stack's current item.
class TestOnBoardingScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<velmora::testing::FakeAppInfo> m_appInfo;
    std::unique_ptr<fake::FakeService> m_service;
    std::unique_ptr<velmora::AuthController> m_auth;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    // Puts a token straight into the secure store and lets the controller restore it, without the
    // code routes. Call it before show(), so the way out already finds a session.
    void signIn()
    {
        m_platform->secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("tok-1"));
        bool restored = false;
        m_auth->restoreSessionFromStorage(this, [&restored] { restored = true; });
        QVERIFY(velmora::testing::waitUntil([&restored] { return restored; }));
        QVERIFY(m_auth->isLoggedIn());
    }

    void show(QQmlAbstractUrlInterceptor *interceptor = nullptr)
    {
        m_engine = std::make_unique<QQmlEngine>();
        prepareEngine(m_engine.get());
        // Added before the harness is loaded, so that the first picture request is caught too.
        if (interceptor)
            m_engine->addUrlInterceptor(interceptor);
        QQmlComponent component(m_engine.get());
        component.setData(kHarness, QUrl());
        QObject *root = component.create();
        QVERIFY2(root, qPrintable(component.errorString()));
        m_window.reset(qobject_cast<QQuickWindow *>(root));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), velmora::testing::kWaitTimeoutMs));
        // Proves that "/" led to the introduction; tests rely on this when they use screen()
        // without a null check.
        QVERIFY(screen());
    }

    QObject *stack() { return m_window->property("stack").value<QObject *>(); }
    QQuickItem *current() { return stack()->property("currentItem").value<QQuickItem *>(); }
    // Null as soon as another page is current, which is how tests notice that the introduction has
    // been left.
    QQuickItem *screen()
    {
        QQuickItem *item = current();
        return item && item->objectName() == QLatin1String("onBoardingScreen") ? item : nullptr;
    }
    QQuickItem *item(const QString &name) { return findItem(m_window->contentItem(), name); }
    // Looked up as a QObject, because a Controls popup is not an Item.
    QObject *updateDialog() { return findNamed(m_window->contentItem(), QStringLiteral("onBoardingUpdateDialog")); }
    bool dialogOpen()
    {
        QObject *dialog = updateDialog();
        // A popup stays visible while its closing transition runs, so this turns false only after
        // that; "opened" is true only when it is fully open and no transition is running.
        return dialog && dialog->property("visible").toBool();
    }
    // Says that the request has arrived, not that it was answered.
    bool checkDone() { return !m_service->requestsTo(kInfoPath).isEmpty(); }
    // The check's answer has been handled (and the dialog opened when it offers an update).
    bool checkAnswered()
    {
        // Null at any step counts as not answered, so this is false again once the screen has been
        // left.
        QObject *intro = screen() ? screen()->property("controller").value<QObject *>() : nullptr;
        QObject *settings = intro ? intro->property("settingsController").value<QObject *>() : nullptr;
        // isLoading alone would not do: it is also false before the check has begun, so the
        // request must have been seen first.
        return checkDone() && settings && !settings->property("isLoading").toBool();
    }

    void waitForCheck()
    {
        // Without this wait a test expecting no dialog could pass just by looking too early.
        QVERIFY(velmora::testing::waitUntil([this] { return checkAnswered(); }));
    }

private slots:
    void initTestCase()
    {
        // Process-wide setup, done once before the first test loads any page.
        prepareApplication();
        velmora::onboarding::registerModule();
    }

    void init()
    {
        // The platform comes first because the application information and the auth controller use
        // its messenger.
        m_platform = std::make_unique<Platform>();
        m_appInfo = std::make_unique<velmora::testing::FakeAppInfo>(m_platform->messenger.get());
        m_service = std::make_unique<fake::FakeService>();
        QVERIFY(m_service->listen());
        // By default no update is offered, so no dialog covers the buttons that most tests tap;
        // updateOffer() and the late offer test override this before show().
        m_service->state(QStringLiteral("settings_update_mode")) = "none";
        qputenv("VELMORA_API_HOST", m_service->origin().toUtf8());
        m_auth = std::make_unique<velmora::AuthController>(velmora::ApiService(m_service->apiBase()),
                                                           m_platform->messenger.get());
        velmora::navigation::AppSession::instance()->setAuthController(m_auth.get());
    }

    void cleanup()
    {
        // Taken down in reverse of their dependence: the window before the engine that made it,
        // then the session's plain pointer is cleared before the controller goes, and the platform
        // with its messenger goes last.
        m_window.reset();
        m_engine.reset();
        velmora::navigation::AppSession::instance()->setAuthController(nullptr);
        m_auth.reset();
        m_service.reset();
        m_appInfo.reset();
        m_platform.reset();
    }

    void imageWidth_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<int>("expected");
        // The width is a share of the screen's, 0.78 from a height of 700 on and 0.70 below, then
        // kept within 260 to 340. Here 1000 x 0.78 = 780 is cut to 340; in the third row 300 x
        // 0.70 = 210 is raised to 260.
        QTest::newRow("wide, clamped to 340") << 1000.0 << 800.0 << 340;
        QTest::newRow("short screen, 0.70") << 400.0 << 650.0 << 280;
        QTest::newRow("narrow, clamped to 260") << 300.0 << 650.0 << 260;
        // This row and the next lie on either side of the height limit: 400 x 0.78 = 312 at 700,
        // but 400 x 0.70 = 280 one pixel lower.
        QTest::newRow("exactly 700 high, 0.78") << 400.0 << 700.0 << 312;
        QTest::newRow("699 high, 0.70") << 400.0 << 699.0 << 280;
    }

    void imageWidth()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(int, expected);
        QCOMPARE(OnBoardingController::imageWidthFor(width, height), expected);
    }

    void fivePagesWithTheirArt()
    {
        show();
        QCOMPARE(screen()->property("pageCount").toInt(), 5);
        // The list counts from 0 while the picture files count from 1, so pages.first() has 1.webp
        // and at(2) is the third page.
        const QVariantList pages = screen()->property("controller").value<QObject *>()->property("pages").toList();
        QCOMPARE(pages.first().toMap().value("image").toString(), QStringLiteral("qrc:/assets/images/robots/1.webp"));
        QCOMPARE(pages.at(2).toMap().value("title").toString(), QStringLiteral("آگهی‌ها رو راحت پیدا کن"));
        QCOMPARE(pages.last().toMap().value("image").toString(), QStringLiteral("qrc:/assets/images/robots/5.webp"));
    }

    // The first screen builds its pages at the size it shows them: right to left a new width
    // builds every page anew, so none is built (nor its picture loaded) at the sizes the
    // layout passes through first, and the pages past the next one come once the first page
    // shows its picture.
    void pagesBuiltAtTheirSize()
    {
        const auto firstShown = [this] {
            // The interceptor already calls this while show() is creating the harness, before
            // m_window is set; that counts as not shown.
            QQuickItem *page = m_window ? item(QStringLiteral("introPage0")) : nullptr;
            QQuickItem *picture = page ? findItem(page, QStringLiteral("introImage")) : nullptr;
            return picture && picture->property("status").toInt() == 1;  // Image.Ready
        };
        PictureRequests pictures(firstShown);
        show(&pictures);
        QVERIFY(velmora::testing::waitUntil(firstShown));
        const auto asked = [&pictures](const QString &file) {
            return std::any_of(pictures.requests.cbegin(), pictures.requests.cend(),
                               [&file](const auto &request) { return request.first == file; });
        };
        // Waiting for the third picture proves that the later pages do get built; without it the
        // loop below could pass having seen only the first two.
        QVERIFY(velmora::testing::waitUntil([&asked] { return asked(QStringLiteral("3.webp")); }));
        QCOMPARE(pictures.requests.first().first, QStringLiteral("1.webp"));
        // Only the first page and its neighbour may load early. Any other picture must have been
        // asked for with the first one already on screen, so a page built too soon, even once,
        // fails here.
        for (const auto &[file, shown] : pictures.requests) {
            if (file != QLatin1String("1.webp") && file != QLatin1String("2.webp"))
                QVERIFY2(shown, qPrintable(file + QStringLiteral(" asked for before the first page showed")));
        }
        // The pages still turn as before.
        QVERIFY(tap(item(QStringLiteral("nextButton"))));
        QTRY_COMPARE_WITH_TIMEOUT(screen()->property("pageIndex").toInt(), 1, velmora::testing::kWaitTimeoutMs);
    }

    void endRoute_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("session");
        QTest::addColumn<QString>("page");
        // Three controls, each with and without a session, make six rows: a session leads to
        // MainNavigation, a guest goes to LoginScreen.
        for (const char *control : {"enterButton", "skipButton", "startButton"}) {
            QTest::addRow("%s, signed in", control) << control << true << "MainNavigation";
            QTest::addRow("%s, guest", control) << control << false << "LoginScreen";
        }
    }

    void endRoute()
    {
        QFETCH(QString, control);
        QFETCH(bool, session);
        QFETCH(QString, page);
        // The session has to exist before the screen is left, since it decides the page that
        // follows.
        if (session)
            signIn();
        show();
        waitForCheck();

        if (control == QLatin1String("startButton")) {
            // The start button belongs to the last page, so it must stay hidden on the first.
            QVERIFY(!item(control)->isVisible());
            // Four turns lead from index 0 to index 4, the last of the five pages.
            for (int i = 1; i <= 4; ++i) {
                QVERIFY(tap(item(QStringLiteral("nextButton"))));
                QVERIFY(screen());
                QTRY_COMPARE_WITH_TIMEOUT(screen()->property("pageIndex").toInt(), i, velmora::testing::kWaitTimeoutMs);
                // The index can change before the slide is over, so both are waited for; otherwise
                // the next tap could fall into a page still moving.
                QTRY_VERIFY_WITH_TIMEOUT(!screen()->property("sliding").toBool(),  // the 350 ms slide
                                         velmora::testing::kWaitTimeoutMs);
            }
            QVERIFY(!item(QStringLiteral("skipButton"))->isVisible());
            QVERIFY(!item(QStringLiteral("nextButton"))->isVisible());
        } else {
            // The enter and skip buttons are tried from the first page, without turning any.
            QCOMPARE(screen()->property("pageIndex").toInt(), 0);
        }
        QVERIFY(tap(item(control)));

        QVERIFY(velmora::testing::waitUntil([this] { return !screen(); }));
        QCOMPARE(current()->property("typeName").toString(), page);
        QCOMPARE(stack()->property("depth").toInt(), 1);  // nothing to go back to
        // Whichever control was used, the flag must have been stored as a CBOR true, not as a
        // number or text.
        QCOMPARE(m_platform->prefs->values.value(QStringLiteral("onboarding_seen")), QCborValue(true));
    }

    void failedFlagWriteStillLeaves()
    {
        // Makes the store refuse writes: the flag is then lost, but the guest must still reach the
        // login page and the failure must be logged exactly once.
        m_platform->prefs->failWrites = true;
        LogCapture log;
        show();
        QVERIFY(tap(item(QStringLiteral("enterButton"))));
        QVERIFY(velmora::testing::waitUntil([this] { return !screen(); }));
        QCOMPARE(current()->property("typeName").toString(), QStringLiteral("LoginScreen"));
        QCOMPARE(log.linesStartingWith({QStringLiteral("[OnBoarding] storing onboarding_seen failed")}).size(), 1);
    }

    void versionLineAndRequest_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("versionText");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("platform answers") << false << "17" << "نسخه 2.3.1"
                                          << QByteArray("platform=web&build=17&version=2.3.1");
        // A build that is not wholly a number is sent as 0, while the version from the same answer
        // is still shown and sent.
        QTest::newRow("build not a number") << false << "17b" << "نسخه 2.3.1"
                                            << QByteArray("platform=web&build=0&version=2.3.1");
        // With no answer from the platform the screen falls back to 1.0.0, shown in Persian digits
        // but sent in Latin ones, and the build goes out as 0.
        QTest::newRow("platform fails") << true << "17" << "نسخه ۱.۰.۰"
                                        << QByteArray("platform=web&build=0&version=1.0.0");
    }

    void versionLineAndRequest()
    {
        QFETCH(bool, fails);
        QFETCH(QString, build);
        QFETCH(QString, versionText);
        QFETCH(QByteArray, query);
        // Set before show(), because the screen asks for the application information as it opens.
        m_appInfo->fail = fails;
        m_appInfo->version = QStringLiteral("2.3.1");
        m_appInfo->buildNumber = build;
        show();
        waitForCheck();
        QCOMPARE(item(QStringLiteral("versionText"))->property("text").toString(), versionText);
        QCOMPARE(m_service->requestsTo(kInfoPath).size(), 1);
        // The raw query is compared as a whole, so the order of the parameters counts as well as
        // their values.
        QCOMPARE(m_service->requestsTo(kInfoPath).first().rawQuery, query);
    }

    void updateOffer_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("closesOutside");
        QTest::newRow("forced") << "forced" << true << false;
        QTest::newRow("optional") << "optional" << true << true;
        // The last column is not used in this row, as the test ends once no dialog was found.
        QTest::newRow("none") << "none" << false << false;
    }

    void updateOffer()
    {
        QFETCH(QString, mode);
        QFETCH(bool, shown);
        QFETCH(bool, closesOutside);
        m_service->state(QStringLiteral("settings_update_mode")) = mode.toStdString();
        show();
        waitForCheck();
        if (shown)
            QVERIFY(velmora::testing::waitUntil([this] { return dialogOpen(); }));
        QCOMPARE(dialogOpen(), shown);
        if (!shown)
            return;
        QCOMPARE(updateDialog()->property("forceUpdate").toBool(), mode == QLatin1String("forced"));
        // The tap has to wait for the opening transition to end, so that it meets a dialog that is
        // fully open.
        QVERIFY(velmora::testing::waitUntil([this] { return updateDialog()->property("opened").toBool(); }));
        // The point lies in the window's corner, outside the dialog, where a press closes an
        // optional offer but not a forced one.
        QVERIFY(velmora::testing::tapAt(m_window.get(), QPointF(5, 5)));
        if (closesOutside) {
            QVERIFY(velmora::testing::waitUntil([this] { return !dialogOpen(); }));  // past the closing transition
        } else {
            velmora::testing::allowStrayEffects();
            // Visible alone would also hold for a dialog that has begun to close, so it must still
            // be fully open after the pause.
            QVERIFY(dialogOpen() && updateDialog()->property("opened").toBool());
        }
    }

    void resizeDoesNotCheckAgain()
    {
        show();
        waitForCheck();
        // From 860 high the window goes to 600 and back up to 800, crossing the 700 limit of the
        // image rule both ways, so the layout really changes while the check must not run again.
        m_window->resize(700, 600);
        velmora::testing::allowStrayEffects();
        m_window->resize(360, 800);
        velmora::testing::allowStrayEffects();
        QCOMPARE(m_service->requestsTo(kInfoPath).size(), 1);
        // The platform too must have been asked just once over both resizes.
        QCOMPARE(m_appInfo->methodsCalled(), QStringList{QStringLiteral("getInfo")});
    }

    // The screen draws only while something changes: once laid out, its pager's own highlight
    // already has the page's size (grown at the default pace it kept the window drawing for
    // a second after the screen appeared), its first dot does not grow into place, and once
    // the check is answered nothing runs.
    void restsOnceShown()
    {
        show();
        QVERIFY(velmora::testing::waitForPolish(m_window.get()));
        QQuickItem *pager = item(QStringLiteral("introPager"));
        QVERIFY(pager);
        const auto highlightSize = [pager] {
            const auto *highlight = pager->property("highlightItem").value<QQuickItem *>();
            // Without a highlight this is an invalid size of -1 x -1, which cannot equal the
            // pager's, so a missing highlight fails the comparison.
            return highlight ? highlight->size() : QSizeF();
        };
        QCOMPARE(highlightSize(), pager->size());
        // The first page's dot is the current one from the start, not grown into it.
        QQuickItem *firstDot = item(QStringLiteral("pageDot0"));
        QVERIFY(firstDot);
        // Checked at once rather than waited for: a wait would let a growing dot finish and hide
        // the very animation this looks for.
        QVERIFY2(velmora::testing::runningAnimations(firstDot).isEmpty(),
                 qPrintable(velmora::testing::runningAnimations(firstDot).join(u'\n')));
        waitForCheck();
        // Here a wait is right, since what runs during the check may take a moment to stop; on
        // failure the message lists the animations still running.
        QVERIFY2(velmora::testing::waitUntil([this] { return velmora::testing::runningAnimations(screen()).isEmpty(); }),
                 qPrintable(velmora::testing::runningAnimations(screen()).join(u'\n')));
    }

    void lateOfferAfterLeavingIsDropped()
    {
        m_service->state(QStringLiteral("settings_update_mode")) = "forced";
        // The offer is held back for 600 ms, which leaves time to go to the next page while the
        // check is still under way.
        m_service->script(QStringLiteral("GET"), kInfoPath,
                          fake::ScriptedAnswer{200, R"({"data":{"update":{"has_update":true,"force_update":true}}})",
                                               "application/json", 600});
        show();
        // Waits only for the request to arrive. waitForCheck() would wait for the answer as well,
        // and the offer would then open its dialog before the screen is left.
        QVERIFY(velmora::testing::waitUntil([this] { return checkDone(); }));
        QVERIFY(tap(item(QStringLiteral("enterButton"))));
        QVERIFY(velmora::testing::waitUntil([this] { return !screen(); }));
        velmora::testing::allowStrayEffects(900);  // past the answer's delay
        // The dialog is searched for in the whole window, so one opened over the login page would
        // be found too.
        QVERIFY(!dialogOpen());
        QCOMPARE(current()->property("typeName").toString(), QStringLiteral("LoginScreen"));
    }
};

QTEST_MAIN(TestOnBoardingScreen)
#include "tst_onboarding_screen.moc"
