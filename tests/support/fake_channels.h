#pragma once

// In-memory stand-ins for the platform side of the channels the application uses. Each
// installs itself on a messenger (Side::Platform) when built and removes itself when
// destroyed; each records the calls it received. They answer with the same shapes as the
// real plug-ins (see the plug-in headers), so application code cannot tell them apart.

#include <QCborValue>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "engine/binary_messenger.h"
#include "engine/codec.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"

namespace velmora::testing {

class FakeChannel {
public:
    FakeChannel(engine::BinaryMessenger *messenger, QString channel);
    virtual ~FakeChannel();
    FakeChannel(const FakeChannel &) = delete;
    FakeChannel &operator=(const FakeChannel &) = delete;

    QList<engine::MethodCall> calls;  // every call, in arrival order
    QStringList methodsCalled() const;

protected:
    virtual void handle(const engine::MethodCall &call, const engine::MethodResponder &responder) = 0;
    engine::BinaryMessenger *messenger() const { return m_messenger; }

private:
    QPointer<engine::BinaryMessenger> m_messenger;
    QString m_channel;
};

// The platform end of an event channel: knows whether someone listens and sends to them.
// `onListen`, when given, supplies an event sent to each new listening.
class FakeEventStream {
public:
    FakeEventStream(engine::BinaryMessenger *messenger, QString channel,
                    std::function<QCborValue()> onListen = {});
    ~FakeEventStream();
    FakeEventStream(const FakeEventStream &) = delete;
    FakeEventStream &operator=(const FakeEventStream &) = delete;

    bool listening() const { return m_sink.has_value(); }
    void send(const QCborValue &event) const;

private:
    QPointer<engine::BinaryMessenger> m_messenger;
    QString m_channel;
    std::optional<engine::EventSink> m_sink;
};

// "velmora/secure_storage"
class FakeSecureStore : public FakeChannel {
public:
    explicit FakeSecureStore(engine::BinaryMessenger *messenger);
    QHash<QString, QString> values;
    bool failReads = false;   // "read" answers the "keychain" error
    bool failWrites = false;  // "write" and "delete" answer the "keychain" error
    int failNextDeletes = 0;  // so many "delete" calls from now on answer the "keychain" error
    bool unavailable = false; // the failures above answer "unavailable": a desktop without a keyring
    // "write" stores at once but its answer waits for releaseHeld(): a slow store.
    bool holdWriteAnswers = false;
    // "read" waits for releaseHeld() and then answers what is stored at that time.
    bool holdReads = false;
    int heldCount() const { return int(m_held.size()); }
    void releaseHeld();

protected:
    void handle(const engine::MethodCall &call, const engine::MethodResponder &responder) override;

private:
    std::vector<std::function<void()>> m_held;
};

// "velmora/preferences"; values are texts or bools.
class FakePreferences : public FakeChannel {
public:
    explicit FakePreferences(engine::BinaryMessenger *messenger);
    QHash<QString, QCborValue> values;
    bool failWrites = false;  // changes answer the "preferences" error
    bool failReads = false;   // reads answer the "preferences" error

protected:
    void handle(const engine::MethodCall &call, const engine::MethodResponder &responder) override;
};

// "velmora/text_to_speech" with its events. A speak sends start + completion and answers 1,
// or with `speakFails` error + completion and answers 0.
class FakeTextToSpeech : public FakeChannel {
public:
    explicit FakeTextToSpeech(engine::BinaryMessenger *messenger);
    bool speakFails = false;
    QStringList availableLanguages = {QStringLiteral("fa-IR")};
    QStringList spokenTexts() const;

protected:
    void handle(const engine::MethodCall &call, const engine::MethodResponder &responder) override;

private:
    void sendEvent(const QString &event, const QString &message = {});
    FakeEventStream m_events;
};

// "velmora/share"
class FakeShare : public FakeChannel {
public:
    explicit FakeShare(engine::BinaryMessenger *messenger);
    struct Shared {
        QString text;
        QString subject;
    };
    QList<Shared> shared;

protected:
    void handle(const engine::MethodCall &call, const engine::MethodResponder &responder) override;
};

// "velmora/app_info"
class FakeAppInfo : public FakeChannel {
public:
    explicit FakeAppInfo(engine::BinaryMessenger *messenger);
    QString version = QStringLiteral("1.0.0");
    QString buildNumber = QStringLiteral("1");
    bool fail = false;

protected:
    void handle(const engine::MethodCall &call, const engine::MethodResponder &responder) override;
};

// "velmora/connectivity" with its events; like the plug-in, the current list goes out on listen.
class FakeConnectivity : public FakeChannel {
public:
    explicit FakeConnectivity(engine::BinaryMessenger *messenger);
    QStringList current = {QStringLiteral("wifi")};
    // Makes `kinds` current and sends it to listeners.
    void push(const QStringList &kinds);
    bool listening() const { return m_events.listening(); }

protected:
    void handle(const engine::MethodCall &call, const engine::MethodResponder &responder) override;

private:
    FakeEventStream m_events;
};

// "velmora/link_opener"; records launched links.
class FakeLinkOpener : public FakeChannel {
public:
    explicit FakeLinkOpener(engine::BinaryMessenger *messenger);
    QStringList launched;
    bool refuse = false;  // every link is refused ("refused" / canLaunch false)

protected:
    void handle(const engine::MethodCall &call, const engine::MethodResponder &responder) override;
};

// "velmora/file_chooser". Each pickImage takes the next scripted answer (null = cancelled;
// none left = cancelled); pickMultiImage answers `multiPaths` cut to the limit, with their
// number as the number chosen; "prepare" answers the path itself, or "invalid_image" for a
// path in `unreadable`; "release" notes its paths in `released`.
// With `holdPreparation` set, pictures wait in preparation as on a slow machine, until
// finishPreparation(): "prepare" answers then, and so does a pick with options, which (as the
// desktop plug-in) keeps the chooser busy meanwhile: another pick gets "already_active".
class FakeImagePicker : public FakeChannel {
public:
    explicit FakeImagePicker(engine::BinaryMessenger *messenger);
    QList<std::optional<QString>> nextPicks;
    QStringList multiPaths;
    QStringList released;
    QStringList unreadable;
    bool holdPreparation = false;
    // Sends every answer held in preparation, in the order asked; answers how many.
    int finishPreparation();
    int heldInPreparation() const { return int(m_held.size()); }

protected:
    void handle(const engine::MethodCall &call, const engine::MethodResponder &responder) override;

private:
    void answer(const engine::MethodCall &call, const engine::MethodResponder &responder);
    std::vector<std::function<void()>> m_held;
    bool m_chooserBusy = false;
};

}  // namespace velmora::testing
