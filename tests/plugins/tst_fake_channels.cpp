// The in-memory fakes that controller tests use, driven through the application's clients:
// they must answer like the plug-ins they stand in for, and fail when told to.

#include <QtTest>

#include <optional>

#include "core/platform/app_info_channel.h"
#include "core/platform/connectivity_channel.h"
#include "core/platform/image_picker_channel.h"
#include "core/platform/link_opener_channel.h"
#include "core/platform/preferences_store.h"
#include "core/platform/secure_store.h"
#include "core/platform/share_channel.h"
#include "core/platform/text_to_speech_channel.h"
#include "engine/binary_messenger.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"

using velmora::engine::BinaryMessenger;
using velmora::testing::waitUntil;
using namespace velmora::platform;
using namespace velmora::testing;

namespace {

// Drives the in-memory fakes through the client classes of the application, over a messenger local
// to each test, and checks both what the client is told and what the fake recorded. The await
// helper turns the clients' callbacks into return values: it starts one call, waits until the
// callback has stored a result and hands that back. Tests script a fake through its public fields
// before the call that should feel the change. Streams do not fit this pattern, so those tests
// collect events in a list and wait for its size.
template <typename Result, typename Start>
Result await(Start start)
{
    QObject context;
    // Empty means that no callback has run yet; a result that reports a failure also fills it and
    // ends the wait.
    std::optional<Result> result;
    start(&context, [&result](const Result &r) { result = r; });
    // A call that is never answered becomes a failure with the code timeout, so Result needs a
    // static failure(code, message). Tests that compare error codes can then tell silence from a
    // real refusal.
    if (!waitUntil([&] { return result.has_value(); }))
        return Result::failure(QStringLiteral("timeout"), QStringLiteral("no answer"));
    return *result;
}

}  // namespace

class TestFakeChannels : public QObject {
    Q_OBJECT

private slots:
    void secureStore();
    void preferences();
    void textToSpeech_data();
    void textToSpeech();
    void shareAppInfoAndLinks();
    void connectivityPushesToListeners();
    void imagePickerFollowsItsScript();
    void destroyedFakeLeavesChannelUnanswered();
};

// Takes one key through write, read, remove and read again, then repeats the read and the write
// with failures switched on.
void TestFakeChannels::secureStore()
{
    BinaryMessenger messenger;
    FakeSecureStore fake(&messenger);
    const SecureStore store(&messenger);
    QVERIFY((await<PlatformStatus>([&](QObject *c, auto done) { store.write(QStringLiteral("token"), QStringLiteral("t1"), c, done); }).ok));
    QCOMPARE(fake.values.value(QStringLiteral("token")), QStringLiteral("t1"));
    const auto read = await<PlatformResult<std::optional<QString>>>([&](QObject *c, auto done) { store.read(QStringLiteral("token"), c, done); });
    QCOMPARE(read.value, std::optional<QString>(QStringLiteral("t1")));
    QVERIFY((await<PlatformStatus>([&](QObject *c, auto done) { store.remove(QStringLiteral("token"), c, done); }).ok));
    const auto absent = await<PlatformResult<std::optional<QString>>>([&](QObject *c, auto done) { store.read(QStringLiteral("token"), c, done); });
    // A missing key is a success without a value, not an error.
    QVERIFY(absent.ok && !absent.value);

    // Put straight into the fake's map, so this adds no write to the recorded calls checked at the
    // end.
    fake.values.insert(QStringLiteral("token"), QStringLiteral("secret-value"));
    fake.failReads = true;
    fake.failWrites = true;
    const auto failedRead = await<PlatformResult<std::optional<QString>>>([&](QObject *c, auto done) { store.read(QStringLiteral("token"), c, done); });
    QVERIFY(!failedRead.ok);
    QCOMPARE(failedRead.errorCode, QStringLiteral("keychain"));
    // The error text must not carry the stored value, which could otherwise end up in a log or on
    // screen.
    QVERIFY(!failedRead.errorMessage.contains(QStringLiteral("secret-value")));
    QCOMPARE((await<PlatformStatus>([&](QObject *c, auto done) { store.write(QStringLiteral("token"), QStringLiteral("x"), c, done); }).errorCode),
             QStringLiteral("keychain"));
    // A failed write leaves the old value in place: still secret-value, not x.
    QCOMPARE(fake.values.value(QStringLiteral("token")), QStringLiteral("secret-value"));
    // Refused calls are recorded too: the last read and write are the two that failed. A remove
    // travels under the method name delete. The extra parentheses keep the commas in the braces
    // from splitting the macro's arguments.
    QCOMPARE(fake.methodsCalled(), (QStringList{"write", "read", "delete", "read", "read", "write"}));
}

// Checks that stored values keep their type and that a failed remove changes nothing.
void TestFakeChannels::preferences()
{
    BinaryMessenger messenger;
    FakePreferences fake(&messenger);
    const PreferencesStore store(&messenger);
    await<PlatformStatus>([&](QObject *c, auto done) { store.setBool(QStringLiteral("seen"), true, c, done); });
    QCOMPARE(fake.values.value(QStringLiteral("seen")), QCborValue(true));
    const auto asText = await<PlatformResult<std::optional<QString>>>([&](QObject *c, auto done) { store.getString(QStringLiteral("seen"), c, done); });
    // Reading a bool as a string succeeds without a value, just as an absent key would;
    // containsKey below tells the two apart.
    QVERIFY(asText.ok && !asText.value);
    const auto contains = await<PlatformResult<bool>>([&](QObject *c, auto done) { store.containsKey(QStringLiteral("seen"), c, done); });
    QVERIFY(contains.ok && contains.value);

    fake.failWrites = true;
    QCOMPARE((await<PlatformStatus>([&](QObject *c, auto done) { store.remove(QStringLiteral("seen"), c, done); }).errorCode),
             QStringLiteral("preferences"));
    QVERIFY(fake.values.contains(QStringLiteral("seen")));
}

void TestFakeChannels::textToSpeech_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QList<SpeechEvent::Kind>>("expected");
    QTest::newRow("speaks") << false << QList<SpeechEvent::Kind>{SpeechEvent::Kind::Start, SpeechEvent::Kind::Completion};
    // A failed speak still ends with Completion, so a listener that waits for the end gets it in
    // both rows.
    QTest::newRow("fails") << true << QList<SpeechEvent::Kind>{SpeechEvent::Kind::Error, SpeechEvent::Kind::Completion};
}

// Runs the same steps for both rows; only speakFails differs, and it is set before the speak.
void TestFakeChannels::textToSpeech()
{
    QFETCH(bool, fails);
    QFETCH(QList<SpeechEvent::Kind>, expected);
    BinaryMessenger messenger;
    FakeTextToSpeech fake(&messenger);
    fake.speakFails = fails;
    const TextToSpeechChannel tts(&messenger);
    QObject context;
    QList<SpeechEvent::Kind> kinds;
    auto subscription = tts.listen(&context, [&kinds](const SpeechEvent &e) { kinds.append(e.kind); });
    // Messages keep their order: the fake hears "listen" before the speak.

    const auto language = await<PlatformResult<bool>>([&](QObject *c, auto done) { tts.setLanguage(QStringLiteral("fa-IR"), c, done); });
    QVERIFY(language.ok && language.value);
    const auto spoken = await<PlatformResult<bool>>([&](QObject *c, auto done) { tts.speak(QStringLiteral("سلام"), c, done); });
    QVERIFY(spoken.ok);
    // A failure to speak is an answered call with the value false, not a channel error, so ok
    // holds in both rows.
    QCOMPARE(spoken.value, !fails);
    // The answer to speak and the events are separate messages, so the events are waited for on
    // their own. Both rows expect exactly two.
    QVERIFY(waitUntil([&] { return kinds.size() == 2; }));
    QCOMPARE(kinds, expected);
    QCOMPARE(fake.spokenTexts(), QStringList{QStringLiteral("سلام")});
}

void TestFakeChannels::shareAppInfoAndLinks()
{
    BinaryMessenger messenger;
    FakeShare share(&messenger);
    FakeAppInfo appInfo(&messenger);
    FakeLinkOpener links(&messenger);

    // The channel object is a temporary that ends with the lambda, while await goes on waiting, so
    // the answer must not depend on that object staying alive.
    await<PlatformStatus>([&](QObject *c, auto done) { ShareChannel(&messenger).share(QStringLiteral("متن"), QStringLiteral("موضوع"), c, done); });
    // A failed QCOMPARE leaves the test function, so first() below is not reached on an empty
    // list.
    QCOMPARE(share.shared.size(), 1);
    QCOMPARE(share.shared.first().text, QStringLiteral("متن"));
    QCOMPARE(share.shared.first().subject, QStringLiteral("موضوع"));

    // Set after the fake was built: it answers with the values its fields hold when the call
    // arrives.
    appInfo.version = QStringLiteral("2.3.4");
    appInfo.buildNumber = QStringLiteral("57");
    const auto info = await<PlatformResult<AppInfo>>([&](QObject *c, auto done) { AppInfoChannel(&messenger).getInfo(c, done); });
    QVERIFY(info.ok);
    QCOMPARE(info.value.version, QStringLiteral("2.3.4"));
    QCOMPARE(info.value.buildNumber, QStringLiteral("57"));
    appInfo.fail = true;
    QVERIFY(!(await<PlatformResult<AppInfo>>([&](QObject *c, auto done) { AppInfoChannel(&messenger).getInfo(c, done); }).ok));

    const LinkOpenerChannel opener(&messenger);
    QVERIFY((await<PlatformStatus>([&](QObject *c, auto done) { opener.launch(QStringLiteral("tel:+98211234"), c, done); }).ok));
    links.refuse = true;
    QCOMPARE((await<PlatformStatus>([&](QObject *c, auto done) { opener.launch(QStringLiteral("https://x.ir"), c, done); }).errorCode),
             QStringLiteral("refused"));
    // Only the accepted link is on record; the refused one was not added.
    QCOMPARE(links.launched, QStringList{QStringLiteral("tel:+98211234")});
}

void TestFakeChannels::connectivityPushesToListeners()
{
    BinaryMessenger messenger;
    FakeConnectivity fake(&messenger);
    const ConnectivityChannel channel(&messenger);
    QObject context;
    QList<QStringList> seen;
    auto subscription = channel.onChanged(&context, [&seen](const QStringList &kinds) { seen.append(kinds); });
    QVERIFY(waitUntil([&] { return seen.size() == 1; }));  // the current list, on listen
    // A push reaches the open stream and also becomes the current list, which the check below
    // reads back as none.
    fake.push({QStringLiteral("none")});
    QVERIFY(waitUntil([&] { return seen.size() == 2; }));
    QCOMPARE(seen, (QList<QStringList>{{QStringLiteral("wifi")}, {QStringLiteral("none")}}));
    const auto checked = await<PlatformResult<QStringList>>([&](QObject *c, auto done) { channel.check(c, done); });
    QCOMPARE(checked.value, QStringList{QStringLiteral("none")});

    // Dropping the subscription is what cancels the stream, so it has to be held for as long as
    // events are wanted. The fake hears of the cancel through the messenger, hence the wait.
    subscription.reset();
    QVERIFY(waitUntil([&] { return !fake.listening(); }));
}

void TestFakeChannels::imagePickerFollowsItsScript()
{
    BinaryMessenger messenger;
    FakeImagePicker fake(&messenger);
    // Each pick takes the next entry: first a path, then nullopt, which stands for a user who
    // cancels.
    fake.nextPicks = {QStringLiteral("/tmp/a.jpg"), std::nullopt};
    fake.multiPaths = {QStringLiteral("/tmp/1.jpg"), QStringLiteral("/tmp/2.jpg"), QStringLiteral("/tmp/3.jpg")};
    const ImagePickerChannel picker(&messenger);

    const auto first = await<PlatformResult<std::optional<QString>>>([&](QObject *c, auto done) { picker.pickImage(ImageSource::Gallery, {800, 70}, c, done); });
    QCOMPARE(first.value, std::optional<QString>(QStringLiteral("/tmp/a.jpg")));
    const auto cancelled = await<PlatformResult<std::optional<QString>>>([&](QObject *c, auto done) { picker.pickImage(ImageSource::Gallery, {}, c, done); });
    QVERIFY(cancelled.ok && !cancelled.value);
    // Both scripted entries are used up and this pick asks for the camera. It fails with a code,
    // unlike the cancelled pick, which succeeded without a path.
    QCOMPARE((await<PlatformResult<std::optional<QString>>>([&](QObject *c, auto done) { picker.pickImage(ImageSource::Camera, {}, c, done); }).errorCode),
             QStringLiteral("unavailable"));
    // Like the desktop plug-in: the paths the caller can take, and how many were chosen.
    const auto several = await<PlatformResult<PickedImages>>([&](QObject *c, auto done) { picker.pickMultiImage({}, 2, c, done); });
    // With a limit of 2 and three scripted files, the caller gets the first two paths while chosen
    // still says 3, so it can tell that one was left out.
    QCOMPARE(several.value.paths, fake.multiPaths.mid(0, 2));
    QCOMPARE(several.value.chosen, 3);

    // The options the application sent are on record.
    const QCborMap firstArgs = fake.calls.first().arguments.toMap();
    QCOMPARE(firstArgs.value(QStringLiteral("maxWidth")), QCborValue(800));
    QCOMPARE(firstArgs.value(QStringLiteral("imageQuality")), QCborValue(70));
}

void TestFakeChannels::destroyedFakeLeavesChannelUnanswered()
{
    BinaryMessenger messenger;
    {
        // The inner scope destroys the fake while the messenger lives on, so the read below finds
        // no handler on the channel.
        FakeSecureStore fake(&messenger);
    }
    const auto r = await<PlatformResult<std::optional<QString>>>([&](QObject *c, auto done) { SecureStore(&messenger).read(QStringLiteral("k"), c, done); });
    // The call is answered with not_implemented at once rather than running into await's timeout.
    QCOMPARE(r.errorCode, QStringLiteral("not_implemented"));
}

QTEST_GUILESS_MAIN(TestFakeChannels)
#include "tst_fake_channels.moc"
