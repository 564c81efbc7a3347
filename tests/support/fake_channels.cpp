/*
 * Plays the platform side of the application's channels from memory, so a test can script answers
 * and look at what was asked. A call that reaches a FakeChannel is logged and then passed to the
 * subclass's handle(), which branches on the method name and answers from public fields the test
 * may change between calls. Names a subclass does not know are answered with notImplemented.
 * Speech and connectivity own a FakeEventStream too, for what the platform sends unasked. The
 * secure store and the image picker can park answers as closures, which run when the test releases
 * them.
 */
#include "support/fake_channels.h"

#include <QCborArray>
#include <QCborMap>

namespace velmora::testing {

using engine::BinaryMessenger;
using engine::MethodCall;
using engine::MethodResponder;

namespace {

// A missing key, a value that is not a text and arguments that are not a map all read as an empty
// string here, because the CBOR conversions fall back to empty defaults instead of failing.
QString text(const MethodCall &call, const char *key)
{
    return call.arguments.toMap().value(QLatin1String(key)).toString();
}

// Keeps the value's CBOR type, unlike text(), so a preference set as a bool is stored as a bool; a
// missing key gives an undefined value.
QCborValue argument(const MethodCall &call, const char *key)
{
    return call.arguments.toMap().value(QLatin1String(key));
}

}  // namespace

FakeChannel::FakeChannel(BinaryMessenger *messenger, QString channel)
    : m_messenger(messenger), m_channel(std::move(channel))
{
    // The handler holds a bare `this`, which is why the class cannot be copied and the destructor
    // has to take the handler off again.
    engine::MethodChannel(messenger, m_channel, BinaryMessenger::Side::Platform)
        .setMethodCallHandler([this](const MethodCall &call, const MethodResponder &responder) {
            // Logged before it is handled, so that calls which are refused, held back or not
            // implemented show up in `calls` too.
            calls.append(call);
            handle(call, responder);
        });
}

FakeChannel::~FakeChannel()
{
    // The QPointer turns null when the messenger is destroyed first, and then there is no handler
    // left to remove.
    if (m_messenger)
        m_messenger->setMessageHandler(BinaryMessenger::Side::Platform, m_channel, {});
}

QStringList FakeChannel::methodsCalled() const
{
    QStringList methods;
    for (const MethodCall &call : calls)
        methods.append(call.method);
    return methods;
}

FakeEventStream::FakeEventStream(BinaryMessenger *messenger, QString channel,
                                 std::function<QCborValue()> onListen)
    : m_messenger(messenger), m_channel(std::move(channel))
{
    // The sink is kept from listen to cancel, and its presence is what listening() reports. It is
    // stored before the first event goes out, so the stream already counts as listening while that
    // event is delivered.
    engine::EventChannel(messenger, m_channel)
        .setStreamHandler(
            [this, onListen](const QCborValue &, const engine::EventSink &sink) {
                m_sink = sink;
                if (onListen)
                    sink.success(onListen());
            },
            [this](const QCborValue &) { m_sink.reset(); });
}

FakeEventStream::~FakeEventStream()
{
    if (m_messenger)
        m_messenger->setMessageHandler(BinaryMessenger::Side::Platform, m_channel, {});
}

// Nothing is queued: an event sent while nobody listens is dropped.
void FakeEventStream::send(const QCborValue &event) const
{
    if (m_sink)
        m_sink->success(event);
}

FakeSecureStore::FakeSecureStore(BinaryMessenger *messenger)
    : FakeChannel(messenger, QStringLiteral("velmora/secure_storage"))
{
}

void FakeSecureStore::handle(const MethodCall &call, const MethodResponder &responder)
{
    const QString key = text(call, "key");
    const bool reading = call.method == QLatin1String("read");
    const bool deleting = call.method == QLatin1String("delete");
    // Counts down on deletes alone: with failNextDeletes at 2, two deletes fail and the third one
    // removes its key.
    const bool failDelete = deleting && failNextDeletes > 0;
    if (failDelete)
        --failNextDeletes;
    // Failures are decided before `values` is touched, so a failed write or delete leaves the
    // stored entry as it was.
    if ((reading && failReads) || (!reading && failWrites) || failDelete) {
        if (unavailable)
            responder.error(QStringLiteral("unavailable"),
                            QStringLiteral("secure storage %1 failed: no keychain service is available").arg(call.method));
        else
            responder.error(QStringLiteral("keychain"),
                            QStringLiteral("secure storage %1 failed: access denied").arg(call.method));
        return;
    }
    if (reading) {
        // Looks the key up when it runs, not when the read arrived: a read held while "a" is
        // stored answers "b" if "b" is written before the release. An absent key answers null,
        // which keeps it apart from a stored empty text.
        auto answer = [this, key, responder] {
            responder.success(values.contains(key) ? QCborValue(values.value(key)) : QCborValue(nullptr));
        };
        if (holdReads)
            m_held.push_back(answer);
        else
            answer();
    } else if (call.method == QLatin1String("write")) {
        // Stored before the answer is held, so a test sees the new value in `values` while the
        // caller still waits.
        values.insert(key, text(call, "value"));
        if (holdWriteAnswers)
            m_held.push_back([responder] { responder.success(QCborValue(nullptr)); });
        else
            responder.success(QCborValue(nullptr));
    } else if (call.method == QLatin1String("delete")) {
        values.remove(key);
        responder.success(QCborValue(nullptr));
    } else {
        responder.notImplemented();
    }
}

void FakeSecureStore::releaseHeld()
{
    std::vector<std::function<void()>> held;
    // Swapped out first because an answer may lead the application to call again at once; a call
    // held during the loop lands in the fresh m_held and waits for the next release, and the
    // vector being walked does not change.
    held.swap(m_held);
    for (const auto &answer : held)
        answer();
}

FakePreferences::FakePreferences(BinaryMessenger *messenger)
    : FakeChannel(messenger, QStringLiteral("velmora/preferences"))
{
}

void FakePreferences::handle(const MethodCall &call, const MethodResponder &responder)
{
    const QString key = text(call, "key");
    const QString &method = call.method;
    // Undefined when the key is absent, which is neither a string nor a bool, so the typed reads
    // below answer null for it. They do the same for a value of the other type: getString on a
    // stored bool gives null, while containsKey still says true.
    const QCborValue stored = values.value(key);
    const bool reading = method == QLatin1String("getString") || method == QLatin1String("getBool")
                         || method == QLatin1String("containsKey");
    if (reading && failReads) {
        responder.error(QStringLiteral("preferences"), QStringLiteral("the preferences file could not be read"));
        return;
    }
    if (method == QLatin1String("getString")) {
        responder.success(stored.isString() ? stored : QCborValue(nullptr));
    } else if (method == QLatin1String("getBool")) {
        responder.success(stored.isBool() ? stored : QCborValue(nullptr));
    } else if (method == QLatin1String("containsKey")) {
        responder.success(values.contains(key));
    } else if (method == QLatin1String("setString") || method == QLatin1String("setBool")
               || method == QLatin1String("remove")) {
        // Checked ahead of the change, so a failed set or remove leaves `values` alone.
        if (failWrites) {
            responder.error(QStringLiteral("preferences"), QStringLiteral("the preferences file could not be written"));
            return;
        }
        if (method == QLatin1String("remove"))
            values.remove(key);
        else
            values.insert(key, argument(call, "value"));
        responder.success(QCborValue(nullptr));
    } else {
        responder.notImplemented();
    }
}

FakeTextToSpeech::FakeTextToSpeech(BinaryMessenger *messenger)
    : FakeChannel(messenger, QStringLiteral("velmora/text_to_speech")),
      m_events(messenger, QStringLiteral("velmora/text_to_speech/events"))
{
}

// Derived from the call log, so texts whose speak failed are included, and clearing `calls`
// empties this list as well.
QStringList FakeTextToSpeech::spokenTexts() const
{
    QStringList texts;
    for (const MethodCall &call : calls) {
        if (call.method == QLatin1String("speak"))
            texts.append(text(call, "text"));
    }
    return texts;
}

void FakeTextToSpeech::sendEvent(const QString &event, const QString &message)
{
    QCborMap map{{QStringLiteral("event"), event}};
    // The key is left out when there is no message, so "start" and "completion" carry just their
    // event name.
    if (!message.isEmpty())
        map.insert(QStringLiteral("message"), message);
    m_events.send(map);
}

void FakeTextToSpeech::handle(const MethodCall &call, const MethodResponder &responder)
{
    const QString &method = call.method;
    if (method == QLatin1String("speak")) {
        // The events go out before the call is answered, and a failed speak still ends with
        // "completion", after its "error".
        if (speakFails) {
            sendEvent(QStringLiteral("error"), QStringLiteral("No audio device available"));
            sendEvent(QStringLiteral("completion"));
            responder.success(0);
        } else {
            sendEvent(QStringLiteral("start"));
            sendEvent(QStringLiteral("completion"));
            responder.success(1);
        }
    } else if (method == QLatin1String("setLanguage")) {
        // Answers 1 or 0 as a number, where isLanguageAvailable answers the same test as a bool.
        responder.success(availableLanguages.contains(text(call, "language")) ? 1 : 0);
    } else if (method == QLatin1String("isLanguageAvailable")) {
        responder.success(availableLanguages.contains(text(call, "language")));
    } else if (method == QLatin1String("stop")) {
        responder.success(1);
    } else if (method == QLatin1String("setSpeechRate") || method == QLatin1String("setVolume")
               || method == QLatin1String("setPitch") || method == QLatin1String("awaitSpeakCompletion")) {
        responder.success(1);
    } else {
        responder.notImplemented();
    }
}

FakeShare::FakeShare(BinaryMessenger *messenger) : FakeChannel(messenger, QStringLiteral("velmora/share")) {}

void FakeShare::handle(const MethodCall &call, const MethodResponder &responder)
{
    if (call.method != QLatin1String("share")) {
        responder.notImplemented();
        return;
    }
    // A share without a subject is recorded with an empty one.
    shared.append({text(call, "text"), text(call, "subject")});
    responder.success(QCborValue(nullptr));
}

FakeAppInfo::FakeAppInfo(BinaryMessenger *messenger) : FakeChannel(messenger, QStringLiteral("velmora/app_info")) {}

void FakeAppInfo::handle(const MethodCall &call, const MethodResponder &responder)
{
    if (call.method != QLatin1String("getInfo")) {
        responder.notImplemented();
        return;
    }
    if (fail) {
        responder.error(QStringLiteral("unavailable"), QStringLiteral("application information is not available"));
        return;
    }
    responder.success(QCborMap{{QStringLiteral("appName"), QStringLiteral("Velmora")},
                               {QStringLiteral("packageName"), QStringLiteral("ir.velmora.app")},
                               {QStringLiteral("version"), version},
                               {QStringLiteral("buildNumber"), buildNumber}});
}

// The stream's callback reads `current` at each listen, so a late listener starts with the list as
// last pushed or set by the test.
FakeConnectivity::FakeConnectivity(BinaryMessenger *messenger)
    : FakeChannel(messenger, QStringLiteral("velmora/connectivity")),
      m_events(messenger, QStringLiteral("velmora/connectivity/events"),
               [this]() { return QCborValue(QCborArray::fromStringList(current)); })
{
}

void FakeConnectivity::push(const QStringList &kinds)
{
    // Updated before sending, so a "check" made in response to the event already gets the new
    // list. With no listener, this is the push's whole effect.
    current = kinds;
    m_events.send(QCborArray::fromStringList(kinds));
}

void FakeConnectivity::handle(const MethodCall &call, const MethodResponder &responder)
{
    if (call.method != QLatin1String("check")) {
        responder.notImplemented();
        return;
    }
    responder.success(QCborArray::fromStringList(current));
}

FakeLinkOpener::FakeLinkOpener(BinaryMessenger *messenger)
    : FakeChannel(messenger, QStringLiteral("velmora/link_opener"))
{
}

void FakeLinkOpener::handle(const MethodCall &call, const MethodResponder &responder)
{
    if (call.method == QLatin1String("canLaunch")) {
        responder.success(!refuse);
    } else if (call.method == QLatin1String("launch")) {
        if (refuse) {
            responder.error(QStringLiteral("refused"),
                            QStringLiteral("only web, mail, phone and text-message links can be opened"));
            return;
        }
        // Refused links have returned by now, so they are found in `calls` but not in `launched`.
        launched.append(text(call, "url"));
        responder.success(true);
    } else {
        responder.notImplemented();
    }
}

FakeImagePicker::FakeImagePicker(BinaryMessenger *messenger)
    : FakeChannel(messenger, QStringLiteral("velmora/file_chooser"))
{
}

int FakeImagePicker::finishPreparation()
{
    std::vector<std::function<void()>> held;
    held.swap(m_held);
    // Cleared before the answers run, so that an application which opens the chooser again on
    // receiving its picture is not told "already_active".
    m_chooserBusy = false;
    for (const auto &send : held)
        send();
    return int(held.size());
}

void FakeImagePicker::handle(const MethodCall &call, const MethodResponder &responder)
{
    const bool pick = call.method == QLatin1String("pickImage") || call.method == QLatin1String("pickMultiImage");
    // Turns away picks alone; "prepare" and "release" still go through while a pick is held.
    if (pick && m_chooserBusy) {
        responder.error(QStringLiteral("already_active"), QStringLiteral("an image chooser is already open"));
        return;
    }
    const QCborMap args = call.arguments.toMap();
    // The presence of either key decides, whatever its value. A pick with neither has nothing to
    // prepare and is answered at once, even with holdPreparation set.
    const bool withOptions = args.contains(QStringLiteral("maxWidth")) || args.contains(QStringLiteral("imageQuality"));
    if (holdPreparation && (call.method == QLatin1String("prepare") || (pick && withOptions))) {
        // The `||` keeps the chooser busy when a "prepare" is held after a pick; assigning `pick`
        // alone would free it.
        m_chooserBusy = m_chooserBusy || pick;
        // Copies the call and the responder, since the references end with this handler. It goes
        // to answer() and not back to handle(), which would hold it again while holdPreparation is
        // set. Scripted picks are therefore taken at release time.
        m_held.push_back([this, call, responder] { answer(call, responder); });
        return;
    }
    answer(call, responder);
}

void FakeImagePicker::answer(const MethodCall &call, const MethodResponder &responder)
{
    if (call.method == QLatin1String("prepare")) {
        const QString path = text(call, "path");
        if (unreadable.contains(path))
            responder.error(QStringLiteral("invalid_image"), QStringLiteral("the file is not a readable picture"));
        else
            responder.success(path);
    } else if (call.method == QLatin1String("pickImage")) {
        if (text(call, "source") == QLatin1String("camera")) {
            responder.error(QStringLiteral("unavailable"),
                            QStringLiteral("taking a picture with a camera is not available on this platform"));
            return;
        }
        // The emptiness test guards takeFirst(), which needs an element. A camera request has
        // returned above and uses up no scripted pick.
        const std::optional<QString> pick = nextPicks.isEmpty() ? std::nullopt : nextPicks.takeFirst();
        responder.success(pick ? QCborValue(*pick) : QCborValue(nullptr));
    } else if (call.method == QLatin1String("pickMultiImage")) {
        // Like the desktop plug-in: the first `limit` scripted paths, and how many there are.
        const QCborValue limit = call.arguments.toMap().value(QStringLiteral("limit"));
        // With five scripted paths and a limit of 2, `paths` holds the first two and `chosen` is
        // 5, which lets the application tell that some were cut. Without an integer limit all of
        // them are sent.
        const QStringList paths = limit.isInteger() ? multiPaths.mid(0, int(limit.toInteger())) : multiPaths;
        QCborMap answer;
        answer.insert(QStringLiteral("paths"), QCborArray::fromStringList(paths));
        answer.insert(QStringLiteral("chosen"), int(multiPaths.size()));
        responder.success(answer);
    } else if (call.method == QLatin1String("release")) {
        for (const QCborValue &path : call.arguments.toMap().value(QStringLiteral("paths")).toArray())
            released.append(path.toString());
        responder.success(QCborValue(nullptr));
    } else {
        responder.notImplemented();
    }
}

}  // namespace velmora::testing
