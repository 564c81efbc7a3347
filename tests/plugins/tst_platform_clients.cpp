// The application's typed clients against the real plug-ins: both ends of each channel agree
// on methods, arguments and answers. Also how a client reports a call nobody could answer.

#include <QCborMap>
#include <QDialog>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include "core/platform/app_info_channel.h"
#include "core/platform/connectivity_channel.h"
#include "core/platform/image_picker_channel.h"
#include "core/platform/link_opener_channel.h"
#include "core/platform/platform_messenger.h"
#include "core/platform/preferences_store.h"
#include "core/platform/share_channel.h"
#include "core/platform/text_to_speech_channel.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "plugins/plugins.h"
#include "support/channel_test_helpers.h"

using velmora::engine::BinaryMessenger;
using velmora::testing::TestRegistrar;
using velmora::testing::waitUntil;
using namespace velmora::platform;

namespace {

// Starts a client call with a live context and waits for its callback.
template <typename Result, typename Start>
Result await(Start start, int timeoutMs = velmora::testing::kWaitTimeoutMs)
{
    // Lives only as long as this call. After a timeout it is destroyed on return, so a late answer
    // is dropped instead of writing to the local result that has gone.
    QObject context;
    std::optional<Result> result;
    start(&context, [&result](const Result &r) { result = r; });
    // A missing answer becomes an ordinary failed result with the code "timeout", so the caller's
    // own check fails and the test does not hang.
    if (!waitUntil([&] { return result.has_value(); }, timeoutMs))
        return Result::failure(QStringLiteral("timeout"), QStringLiteral("no answer"));
    return *result;
}

}  // namespace

// Every test but the one for the default messenger builds its messenger on the stack and hands it
// to both ends, so the tests share no state. The clients answer through callbacks, and most calls
// go through await(), which turns them into plain return values; calls whose context or callback
// is itself under test are made directly.
class TestPlatformClients : public QObject {
    Q_OBJECT

private slots:
    void preferences();
    void linkOpener();
    void imagePicker();
    void appInfo();
    void connectivity();
    void textToSpeech();
    void share();
    void unansweredCallsBecomeErrors();
    void defaultMessengerIsTheProcessOne();
    void deadContextIsNeverCalledBack();
};

void TestPlatformClients::preferences()
{
    QTemporaryDir dir;
    BinaryMessenger messenger;
    // The settings file lies in the temporary folder, so the user's own preferences are neither
    // read nor changed.
    PreferencesPlugin plugin(&messenger, dir.filePath(QStringLiteral("preferences.ini")));
    const PreferencesStore store(&messenger);

    QVERIFY((await<PlatformStatus>([&](QObject *c, auto done) { store.setString(QStringLiteral("city"), QStringLiteral("تهران"), c, done); }).ok));
    QVERIFY((await<PlatformStatus>([&](QObject *c, auto done) { store.setBool(QStringLiteral("seen"), true, c, done); }).ok));

    const auto city = await<PlatformResult<std::optional<QString>>>([&](QObject *c, auto done) { store.getString(QStringLiteral("city"), c, done); });
    QVERIFY(city.ok);
    QCOMPARE(city.value, std::optional<QString>(QStringLiteral("تهران")));
    const auto seen = await<PlatformResult<std::optional<bool>>>([&](QObject *c, auto done) { store.getBool(QStringLiteral("seen"), c, done); });
    QVERIFY(seen.ok);
    QCOMPARE(seen.value, std::optional<bool>(true));
    const auto cityAsBool = await<PlatformResult<std::optional<bool>>>([&](QObject *c, auto done) { store.getBool(QStringLiteral("city"), c, done); });
    // Reading a text as a bool is a success without a value, the same as for a key that is not
    // there, and not an error. The stored text must not be taken for true.
    QVERIFY(cityAsBool.ok && !cityAsBool.value);

    QVERIFY((await<PlatformStatus>([&](QObject *c, auto done) { store.remove(QStringLiteral("seen"), c, done); }).ok));
    const auto contains = await<PlatformResult<bool>>([&](QObject *c, auto done) { store.containsKey(QStringLiteral("seen"), c, done); });
    QVERIFY(contains.ok && !contains.value);
}

void TestPlatformClients::linkOpener()
{
    BinaryMessenger messenger;
    LinkOpenerPlugin plugin(&messenger);
    QStringList opened;
    plugin.setOpener([&opened](const QUrl &url) {
        opened.append(url.toString());
        return true;
    });
    const LinkOpenerChannel links(&messenger);

    QVERIFY((await<PlatformStatus>([&](QObject *c, auto done) { links.launch(QStringLiteral("mailto:support@velmora.ir"), c, done); }).ok));
    const auto refused = await<PlatformStatus>([&](QObject *c, auto done) { links.launch(QStringLiteral("file:///etc/passwd"), c, done); });
    QVERIFY(!refused.ok);
    // The plug-in's error code has to come through the client unchanged, since callers tell
    // failures apart by it.
    QCOMPARE(refused.errorCode, QStringLiteral("refused"));
    // Holds only the first link: the refused one never got as far as the opener.
    QCOMPARE(opened, QStringList{QStringLiteral("mailto:support@velmora.ir")});

    const auto can = await<PlatformResult<bool>>([&](QObject *c, auto done) { links.canLaunch(QStringLiteral("https://velmora.ir"), c, done); });
    QVERIFY(can.ok && can.value);
    const auto cannot = await<PlatformResult<bool>>([&](QObject *c, auto done) { links.canLaunch(QStringLiteral("javascript:alert(1)"), c, done); });
    // For a question, "no" is a valid answer: ok stays true and the value is false.
    QVERIFY(cannot.ok && !cannot.value);
}

void TestPlatformClients::imagePicker()
{
    QTemporaryDir dir;
    QStringList chosen;
    for (int i = 0; i < 3; ++i) {
        // Wider than the 100 asked for below, so a prepared picture has to come out scaled, and
        // its width tells it from the original.
        QImage image(300, 150, QImage::Format_RGB32);
        image.fill(Qt::red);
        chosen.append(dir.filePath(QStringLiteral("%1.png").arg(i)));
        QVERIFY(image.save(chosen.last()));
    }
    BinaryMessenger messenger;
    QWidget view;
    FileChooserPlugin plugin(&messenger, &view);
    // Starts empty, which the chooser hook hands back as a cancelled choice; it is filled once the
    // cancelled case is done. The hook reads it by reference, so one hook serves all the picks.
    QStringList offered;
    plugin.setChooserHook([&offered](QWidget *, bool, std::function<void(const QStringList &)> done) { done(offered); });
    const ImagePickerChannel picker(&messenger);

    const auto camera = await<PlatformResult<std::optional<QString>>>([&](QObject *c, auto done) { picker.pickImage(ImageSource::Camera, {}, c, done); });
    QCOMPARE(camera.errorCode, QStringLiteral("unavailable"));

    const auto cancelled = await<PlatformResult<std::optional<QString>>>([&](QObject *c, auto done) { picker.pickImage(ImageSource::Gallery, {}, c, done); });
    // Cancelling is a success without a path, so that callers need not treat it as a failure.
    QVERIFY(cancelled.ok && !cancelled.value);

    offered = chosen;
    const auto shrunk = await<PlatformResult<std::optional<QString>>>([&](QObject *c, auto done) {
        picker.pickImage(ImageSource::Gallery, {100, 80}, c, done);
    });
    // Three files are offered, but a single pick brings back one path.
    QVERIFY(shrunk.ok && shrunk.value);
    QCOMPARE(QImage(*shrunk.value).width(), 100);
    QFile::remove(*shrunk.value);

    // The chooser cannot hold the user to the limit: the first ones come back, with the count.
    const auto several = await<PlatformResult<PickedImages>>([&](QObject *c, auto done) { picker.pickMultiImage({}, 2, c, done); });
    QVERIFY(several.ok);
    // With no options the paths are the user's own files, in the order chosen. The limit of 2 cuts
    // three files to the first two, while the count still says 3.
    QCOMPARE(several.value.paths, chosen.mid(0, 2));
    QCOMPARE(several.value.chosen, 3);

    // Prepared pictures stay until they are released.
    const auto prepared = await<PlatformResult<PickedImages>>([&](QObject *c, auto done) { picker.pickMultiImage({100, 80}, 2, c, done); });
    QVERIFY(prepared.ok);
    QCOMPARE(prepared.value.paths.size(), 2);
    // A path among the chosen ones would mean that the original was answered, and the release
    // below would then have nothing to delete.
    for (const QString &path : prepared.value.paths)
        QVERIFY(QFileInfo::exists(path) && !chosen.contains(path));
    picker.release(prepared.value.paths);
    // release() takes no callback, so the only sign that it is done is that the files disappear;
    // checking at once could be too early.
    QVERIFY(waitUntil([&] {
        return !QFileInfo::exists(prepared.value.paths.at(0)) && !QFileInfo::exists(prepared.value.paths.at(1));
    }));
    for (const QString &path : chosen)
        QVERIFY(QFileInfo::exists(path));  // the user's own files are never released

    // One chosen picture prepared on its own, and a file that is no picture.
    const auto one = await<PlatformResult<QString>>([&](QObject *c, auto done) { picker.prepare(chosen.at(0), {100, 80}, c, done); });
    QVERIFY(one.ok && one.value != chosen.at(0));
    QCOMPARE(QImage(one.value).width(), 100);
    picker.release({one.value});
    QVERIFY(waitUntil([&] { return !QFileInfo::exists(one.value); }));
    // Named like a picture on purpose: the content decides, not the ending.
    const QString text = dir.filePath(QStringLiteral("notes.png"));
    QFile notes(text);
    QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("no picture") > 0);
    // Writes out what QFile still holds in its buffer; the plug-in opens the file by its path and
    // would otherwise find it empty.
    notes.close();
    const auto unreadable = await<PlatformResult<QString>>([&](QObject *c, auto done) { picker.prepare(text, {100, 80}, c, done); });
    QCOMPARE(unreadable.errorCode, QStringLiteral("invalid_image"));
}

void TestPlatformClients::appInfo()
{
    BinaryMessenger messenger;
    TestRegistrar registrar(&messenger);
    AppInfoPlugin::registerWithRegistrar(&registrar);
    // The client is a temporary that is gone when the lambda returns, so its answer must not
    // depend on the client object still being there.
    const auto info = await<PlatformResult<AppInfo>>([&](QObject *c, auto done) { AppInfoChannel(&messenger).getInfo(c, done); });
    QVERIFY(info.ok);
    // Both expected values are macros set outside the source and must expand to string literals,
    // as QStringLiteral accepts nothing else.
    QCOMPARE(info.value.version, QStringLiteral(EXPECTED_VERSION));
    QCOMPARE(info.value.buildNumber, QStringLiteral(EXPECTED_BUILD_NUMBER));
    QCOMPARE(info.value.packageName, QStringLiteral("ir.velmora.app"));
}

void TestPlatformClients::connectivity()
{
    BinaryMessenger messenger;
    ConnectivityPlugin plugin(&messenger);
    const ConnectivityChannel channel(&messenger);
    const auto checked = await<PlatformResult<QStringList>>([&](QObject *c, auto done) { channel.check(c, done); });
    QVERIFY(checked.ok);
    // Compared with the plug-in's own view, because the real kinds differ from one machine to the
    // next.
    QCOMPARE(checked.value, plugin.currentKinds());

    QObject context;
    QList<QStringList> changes;
    auto subscription = channel.onChanged(&context, [&changes](const QStringList &kinds) { changes.append(kinds); });
    // The test does nothing to the network, so it counts on the current state being sent to a new
    // listener as the first event.
    QVERIFY(waitUntil([&] { return !changes.isEmpty(); }));
    QCOMPARE(changes.first(), plugin.currentKinds());

    QVERIFY(ConnectivityChannel::isOffline({QStringLiteral("none")}));
    QVERIFY(ConnectivityChannel::isOffline({}));
    // One kind other than "none" is enough to count as online; an empty list, just above, counts
    // as offline.
    QVERIFY(!ConnectivityChannel::isOffline({QStringLiteral("none"), QStringLiteral("vpn")}));
}

void TestPlatformClients::textToSpeech()
{
    BinaryMessenger messenger;
    TextToSpeechPlugin plugin(&messenger);
    const TextToSpeechChannel tts(&messenger);
    QObject context;
    QList<SpeechEvent> events;
    // Subscribed before anything is spoken, so that the first event, which decides the outcome
    // below, cannot be missed.
    auto subscription = tts.listen(&context, [&events](const SpeechEvent &e) { events.append(e); });

    QVERIFY((await<PlatformStatus>([&](QObject *c, auto done) { tts.setSpeechRate(0.5, c, done); }).ok));
    QVERIFY((await<PlatformStatus>([&](QObject *c, auto done) { tts.setPitch(1.0, c, done); }).ok));
    QVERIFY((await<PlatformStatus>([&](QObject *c, auto done) { tts.setVolume(1.0, c, done); }).ok));
    // Only the call itself has to succeed; whether the language is available depends on the voices
    // installed, so the value is not checked.
    QVERIFY((await<PlatformResult<bool>>([&](QObject *c, auto done) { tts.setLanguage(QStringLiteral("fa-IR"), c, done); }).ok));
    QVERIFY((await<PlatformStatus>([&](QObject *c, auto done) { tts.awaitSpeakCompletion(true, c, done); }).ok));
    const auto spoken = await<PlatformResult<bool>>([&](QObject *c, auto done) { tts.speak(QStringLiteral("سلام"), c, done); });
    QVERIFY(spoken.ok);
    // Waits for Completion as the last event even where speaking failed: an error is expected to
    // be followed by a completion, so this ends on machines with and without a working voice.
    QVERIFY(waitUntil([&] { return !events.isEmpty() && events.last().kind == SpeechEvent::Kind::Completion; }));
    const bool failed = events.first().kind == SpeechEvent::Kind::Error;
    // Ties the two reports together: speak() answers true exactly when the first event is not an
    // error, whichever case this machine gives.
    QCOMPARE(spoken.value, !failed);
    if (failed)
        QVERIFY(!events.first().message.isEmpty());
    QVERIFY((await<PlatformStatus>([&](QObject *c, auto done) { tts.stop(c, done); }).ok));
}

void TestPlatformClients::share()
{
    BinaryMessenger messenger;
    QWidget view;
    TestRegistrar registrar(&messenger, &view);
    SharePlugin::registerWithRegistrar(&registrar);
    const auto shared = await<PlatformStatus>([&](QObject *c, auto done) {
        ShareChannel(&messenger).share(QStringLiteral("https://velmora.ir/ads/1"), QString(), c, done);
    });
    // The answer comes while the dialog is still there, as the next check shows; ok therefore
    // means that it was put up, not that the user shared anything.
    QVERIFY(shared.ok);
    QVERIFY(view.findChild<QDialog *>(QStringLiteral("shareDialog")));
}

void TestPlatformClients::unansweredCallsBecomeErrors()
{
    BinaryMessenger messenger;
    // Nobody on the channel.
    const auto nobody = await<PlatformResult<std::optional<QString>>>([&](QObject *c, auto done) {
        PreferencesStore(&messenger).getString(QStringLiteral("k"), c, done);
    });
    QVERIFY(!nobody.ok);
    // The client turns a call without a handler into an error with a code, so its callback still
    // runs and a caller does not wait for ever.
    QCOMPARE(nobody.errorCode, QStringLiteral("not_implemented"));

    // An answer of the wrong shape.
    velmora::engine::MethodChannel(&messenger, QStringLiteral("velmora/preferences"), BinaryMessenger::Side::Platform)
        .setMethodCallHandler([](const velmora::engine::MethodCall &, const velmora::engine::MethodResponder &r) {
            // The test plays the plug-in's side here and sends a text where containsKey() needs a
            // bool; it must be reported and not read as true.
            r.success(QStringLiteral("yes"));
        });
    const auto wrongShape = await<PlatformResult<bool>>([&](QObject *c, auto done) {
        PreferencesStore(&messenger).containsKey(QStringLiteral("k"), c, done);
    });
    QVERIFY(!wrongShape.ok);
    QCOMPARE(wrongShape.errorCode, QStringLiteral("bad_reply"));

    // No messenger at all.
    const auto none = await<PlatformResult<AppInfo>>([&](QObject *c, auto done) { AppInfoChannel(nullptr).getInfo(c, done); });
    // Even without a messenger the failure arrives through the callback, so callers have one way
    // to handle errors.
    QVERIFY(!none.ok);
    QCOMPARE(none.errorCode, QStringLiteral("no_messenger"));
}

void TestPlatformClients::defaultMessengerIsTheProcessOne()
{
    // On the heap because the test deletes it halfway through, while it is still set as the
    // process one.
    auto *messenger = new BinaryMessenger;
    TestRegistrar registrar(messenger);
    AppInfoPlugin::registerWithRegistrar(&registrar);
    setMessenger(messenger);
    // The full name is needed: the local variable hides the function, and a plain messenger()
    // would try to call the pointer.
    QCOMPARE(velmora::platform::messenger(), messenger);
    // Made without an argument, the client falls back on the messenger set above.
    QVERIFY((await<PlatformResult<AppInfo>>([&](QObject *c, auto done) { AppInfoChannel().getInfo(c, done); }).ok));

    delete messenger;  // a messenger that is gone is not handed out
    QVERIFY(velmora::platform::messenger() == nullptr);
    // Same code as for a null messenger: a client made after the deletion fails cleanly instead of
    // using the old pointer.
    QCOMPARE((await<PlatformResult<AppInfo>>([&](QObject *c, auto done) { AppInfoChannel().getInfo(c, done); }).errorCode),
             QStringLiteral("no_messenger"));
}

void TestPlatformClients::deadContextIsNeverCalledBack()
{
    BinaryMessenger messenger;
    QTemporaryDir dir;
    PreferencesPlugin plugin(&messenger, dir.filePath(QStringLiteral("p.ini")));
    int calls = 0;
    auto *context = new QObject;
    // The answer is not delivered inside this call but later, from the event loop; that leaves the
    // time to delete the context before it comes.
    PreferencesStore(&messenger).setBool(QStringLiteral("k"), true, context, [&calls](const PlatformStatus &) { ++calls; });
    delete context;
    // Answers arrive in order: once this one is in, the earlier one was dropped.
    QVERIFY((await<PlatformResult<bool>>([&](QObject *c, auto done) { PreferencesStore(&messenger).containsKey(QStringLiteral("k"), c, done); }).value));
    // The containsKey() above answered true, so the value was stored all the same: a context that
    // is gone stops the callback, not the work already asked for.
    QCOMPARE(calls, 0);
}

// A full application is needed, unlike for the link tests, since some tests here create widgets
// and a dialog.
QTEST_MAIN(TestPlatformClients)
#include "tst_platform_clients.moc"
