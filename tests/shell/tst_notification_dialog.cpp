// The notification dialog: what it shows for a message, and its speech (read on opening,
// stopped and restarted with the voice toggle, stopped when the dialog goes).
#include "core/services/push_navigation_service.h"
#include "core/tts/tts_service.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "shell_test_support.h"

#include <QCborMap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

using namespace shelltest;
using velmora::engine::BinaryMessenger;
using velmora::engine::MethodCall;
using velmora::engine::MethodResponder;
using velmora::services::PushNavigationService;

// Makes the optional payload usable as a test table column; addColumn and QFETCH both need its
// type registered with the meta-object system.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A speech engine whose utterances play until stopped (or finished by the test).
class PlayingEngine {
public:
    // Answers the text-to-speech method channel and feeds its event channel in place of a real
    // engine. Both handlers capture this, so the object has to be alive whenever a call comes in
    // on the messenger.
    explicit PlayingEngine(BinaryMessenger *messenger)
    {
        velmora::engine::MethodChannel(messenger, QStringLiteral("velmora/text_to_speech"),
                                       BinaryMessenger::Side::Platform)
            .setMethodCallHandler([this](const MethodCall &call, const MethodResponder &responder) {
                methods << call.method;
                if (call.method == QLatin1String("speak")) {
                    spoken << call.arguments.toMap().value(QStringLiteral("text")).toString();
                    event(QStringLiteral("start"));
                    // The reply to speak is kept back instead of sent, so the call stays
                    // unanswered and the utterance counts as playing until stop or finish()
                    // settles it.
                    m_held = responder;
                } else if (call.method == QLatin1String("stop")) {
                    // With an utterance playing, the cancel event goes out first, then the held
                    // speak is answered, then the stop itself. With nothing playing, stop is only
                    // answered.
                    if (m_held) {
                        event(QStringLiteral("cancel"));
                        m_held->success(1);
                        m_held.reset();
                    }
                    responder.success(1);
                } else {
                    // Any other method is recorded and answered at once, so the caller is not left
                    // waiting for a reply.
                    responder.success(1);
                }
            });
        velmora::engine::EventChannel(messenger, QStringLiteral("velmora/text_to_speech/events"))
            .setStreamHandler([this](const QCborValue &, const velmora::engine::EventSink &sink) { m_sink = sink; },
                              [this](const QCborValue &) { m_sink.reset(); });
    }
    // Ends the utterance as if it had been read to its end: the event is completion rather than
    // cancel, and no stop is recorded. Does nothing when no speak is held.
    void finish()
    {
        if (!m_held)
            return;
        event(QStringLiteral("completion"));
        m_held->success(1);
        m_held.reset();
    }
    QStringList methods;
    QStringList spoken;
    // Counts every stop call received, including those that came while nothing was playing.
    int stops() const { return methods.count(QStringLiteral("stop")); }

private:
    void event(const QString &kind)
    {
        // Events sent while nobody listens on the event channel are dropped.
        if (m_sink)
            m_sink->success(QCborMap{{QStringLiteral("event"), kind}});
    }
    std::optional<velmora::engine::EventSink> m_sink;
    std::optional<MethodResponder> m_held;
};

// The dialog is created in the window's overlay with its message already set, and destroyed once
// closed. The dialog property gives the tests the one shown last.
const char *kHarness = R"(
import QtQuick
import QtQuick.Controls
import Velmora.Widgets
Item {
    id: root
    width: 480; height: 860
    property var dialog: null
    function show(message) {
        const shown = component.createObject(root.Overlay.overlay, { message: message })
        shown.closed.connect(function () { shown.destroy() })
        root.dialog = shown
        shown.open()
    }
    Component { id: component; NotificationDialog {} }
}
)";

}  // namespace

// Each test gets its own platform, speech engine, QML engine and window. The dialog is driven
// through the harness item, and what it says is read from PlayingEngine's records.
class TestNotificationDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<PlayingEngine> m_speech;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Owned by the fixture: setParentItem only places the item in the window's scene, so cleanup()
    // deletes it by hand.
    QQuickItem *m_root = nullptr;

    QObject *dialog() const { return m_root->property("dialog").value<QObject *>(); }
    QQuickItem *named(const char *name) const { return findItem(m_window->contentItem(), QString::fromLatin1(name)); }
    QString textOf(const char *name) const { return named(name)->property("text").toString(); }

    // Takes the payload through PushNavigationService, as a tapped local notification, and passes
    // the resulting message to the harness. Returns once the dialog is fully open, past any enter
    // transition, so that taps land on items in their final place.
    void open(const std::optional<QString> &payload)
    {
        PushNavigationService::I().setFromLocalTapPayload(payload);
        const QVariant message = PushNavigationService::I().takePendingMessage();
        // Parameters of a QML function without type annotations are QVariant, so the argument has
        // to be passed as one for the call to match.
        QMetaObject::invokeMethod(m_root, "show", Q_ARG(QVariant, message));
        QVERIFY(QTest::qWaitFor([&] { return dialog() && dialog()->property("opened").toBool(); }, velmora::testing::kWaitTimeoutMs));
    }

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }

    void init()
    {
        m_platform = std::make_unique<Platform>();
        // The platform's own tts goes before PlayingEngine takes the text-to-speech channels on
        // the same messenger, so that speech calls reach the engine the tests control.
        m_platform->tts.reset();
        m_speech = std::make_unique<PlayingEngine>(m_platform->messenger.get());
        // The service is one instance for the whole process, so state from the previous test has
        // to be cleared here.
        velmora::tts::TtsService::instance().resetForTesting();
        m_engine = std::make_unique<QQmlEngine>();
        prepareEngine(m_engine.get());
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(480, 860);
        QQmlComponent component(m_engine.get());
        component.setData(kHarness, QUrl());
        m_root = qobject_cast<QQuickItem *>(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        // The item must be in a window before show() runs, because Overlay.overlay is null for an
        // item without one.
        m_root->setParentItem(m_window->contentItem());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), velmora::testing::kWaitTimeoutMs));
    }

    // Tears down in dependency order: the QML item before its window and engine, and the speech
    // engine before the platform whose messenger it is registered on.
    void cleanup()
    {
        delete m_root;
        m_root = nullptr;
        m_window.reset();
        m_engine.reset();
        m_speech.reset();
        m_platform.reset();
    }

    void showsTheMessage_data()
    {
        QTest::addColumn<std::optional<QString>>("payload");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");  // "" when "No message body." shows
        // Each row is the key label and the value joined, in the order shown.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("spoken");

        // Without a payload the title falls back to "Notification", there is no payload section,
        // and the speech is the title alone, with no ". " after it.
        QTest::newRow("nothing") << std::optional<QString>() << "Notification" << "" << QStringList() << "Notification";
        QTest::newRow("title, body, id")
            << std::optional<QString>(R"({"title":"T","body":"B","id":"7"})") << "T" << "B"
            << QStringList{"title: T", "body: B", "id: 7"} << "T. B";
        // An empty title falls back for display and speech but keeps its empty row, and the number
        // 5 is shown as text, giving "Notification. 5" as the speech.
        QTest::newRow("body from the payload")
            << std::optional<QString>(R"({"title":"","body":5})") << "Notification" << "5"
            << QStringList{"title: ", "body: 5"} << "Notification. 5";
        // A payload of key=value pairs is percent-decoded, and the decoded text appears in the
        // title, body, rows and speech.
        QTest::newRow("persian pairs")
            << std::optional<QString>("title=%D8%B3%D9%84%D8%A7%D9%85&body=%D9%BE%DB%8C%D8%A7%D9%85") << "سلام"
            << "پیام" << QStringList{"title: سلام", "body: پیام"} << "سلام. پیام";
    }

    void showsTheMessage()
    {
        QFETCH(std::optional<QString>, payload);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QStringList, rows);
        QFETCH(QString, spoken);
        open(payload);

        QCOMPARE(textOf("notificationTitle"), title);
        // Exactly one of the body and its placeholder is visible.
        QCOMPARE(named("notificationBody")->isVisible(), !body.isEmpty());
        QCOMPARE(named("notificationNoBody")->isVisible(), body.isEmpty());
        if (!body.isEmpty())
            QCOMPARE(textOf("notificationBody"), body);
        else
            QCOMPARE(textOf("notificationNoBody"), QStringLiteral("No message body."));
        // The source is localTap because open() hands the payload over with
        // setFromLocalTapPayload.
        QCOMPARE(textOf("metaSource"), QStringLiteral("localTap"));
        QVERIFY(!textOf("metaTime").isEmpty());

        QCOMPARE(named("payloadSection")->isVisible(), !rows.isEmpty());
        if (!rows.isEmpty()) {
            QVERIFY(named("payloadSubtitle")->isVisible());
            // The section starts collapsed, with its subtitle showing and no rows in existence;
            // the toggle hides the subtitle and creates them.
            QCOMPARE(findAllNamed(m_window->contentItem(), QStringLiteral("dataRow")).size(), 0);
            QVERIFY(tap(named("payloadToggle")));
            QVERIFY(!named("payloadSubtitle")->isVisible());
            QStringList shown;
            for (QObject *row : findAllNamed(m_window->contentItem(), QStringLiteral("dataRow")))
                shown << findItem(row, QStringLiteral("dataRowKey"))->property("text").toString()
                             + findItem(row, QStringLiteral("dataRowValue"))->property("text").toString();
            QCOMPARE(shown, rows);
        }

        QVERIFY(QTest::qWaitFor([&] { return !m_speech->spoken.isEmpty(); }, velmora::testing::kWaitTimeoutMs));
        // Comparing the whole list also catches a text spoken twice by this point.
        QCOMPARE(m_speech->spoken, QStringList{spoken});
    }

    void voiceToggleStopsAndSpeaksAgain()
    {
        open(QStringLiteral(R"({"title":"عنوان","body":"متن"})"));
        QVERIFY(QTest::qWaitFor([&] { return dialog()->property("speaking").toBool(); }, velmora::testing::kWaitTimeoutMs));
        QCOMPARE(named("voiceToggle")->property("tip").toString(), QStringLiteral("Stop voice"));

        QVERIFY(tap(named("voiceToggle")));
        QVERIFY(QTest::qWaitFor([&] { return !dialog()->property("speaking").toBool(); }, velmora::testing::kWaitTimeoutMs));
        QCOMPARE(named("voiceToggle")->property("tip").toString(), QStringLiteral("Play voice"));
        // An exact count: opening the dialog and starting to speak must not send a stop of their
        // own.
        QCOMPARE(m_speech->stops(), 1);

        QVERIFY(tap(named("voiceToggle")));
        QVERIFY(QTest::qWaitFor([&] { return m_speech->spoken.size() == 2; }, velmora::testing::kWaitTimeoutMs));
        QCOMPARE(m_speech->spoken, (QStringList{"عنوان. متن", "عنوان. متن"}));
        QVERIFY(dialog()->property("speaking").toBool());

        // An utterance that ends by itself turns the toggle back.
        m_speech->finish();
        QVERIFY(QTest::qWaitFor([&] { return !dialog()->property("speaking").toBool(); }, velmora::testing::kWaitTimeoutMs));
    }

    void closingStopsTheSpeech_data()
    {
        QTest::addColumn<QString>("how");
        // Each value is the object name of the button to tap, except "escape", which stands for
        // the key press.
        QTest::newRow("close") << "closeButton";
        QTest::newRow("dismiss") << "dismissButton";
        QTest::newRow("escape") << "escape";
    }

    void closingStopsTheSpeech()
    {
        QFETCH(QString, how);
        open(QStringLiteral("خبر"));
        QVERIFY(QTest::qWaitFor([&] { return dialog()->property("speaking").toBool(); }, velmora::testing::kWaitTimeoutMs));
        // Taken before closing, since the harness destroys the dialog once it has closed; the
        // pointer turning null shows that it is gone.
        QPointer<QObject> shown = dialog();
        if (how == "escape")
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        else
            QVERIFY(tap(named(qPrintable(how))));
        QVERIFY(QTest::qWaitFor([&] { return shown.isNull(); }, velmora::testing::kWaitTimeoutMs));
        // At least one stop is required, not exactly one, as closing may send more.
        QVERIFY(QTest::qWaitFor([&] { return m_speech->stops() >= 1; }, velmora::testing::kWaitTimeoutMs));
        // The service is asked here because the dialog, with its speaking property, no longer
        // exists.
        QVERIFY(QTest::qWaitFor([&] { return !velmora::tts::TtsService::instance().isSpeaking(); }, velmora::testing::kWaitTimeoutMs));
    }
};

QTEST_MAIN(TestNotificationDialog)
#include "tst_notification_dialog.moc"
