#include "plugins/secure_storage/secure_storage_plugin.h"

#include "engine/plugin_registry.h"

#include <QCborMap>
#include <QLibrary>
#include <QPointer>

#include <functional>

#include <qt6keychain/keychain.h>

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodCall;
using velmora::engine::MethodChannel;
using velmora::engine::MethodResponder;

namespace {

// Names the kind of failure only: the keychain's own text may quote more than we want to
// show, and the value is never part of a message.
QString failureKind(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return QStringLiteral("no error");
    case QKeychain::EntryNotFound:
        return QStringLiteral("entry not found");
    case QKeychain::CouldNotDeleteEntry:
        return QStringLiteral("the entry could not be deleted");
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("access denied by the user");
    case QKeychain::AccessDenied:
        return QStringLiteral("access denied");
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("no keychain service is available");
    case QKeychain::NotImplemented:
        return QStringLiteral("not supported on this platform");
    case QKeychain::OtherError:
        break;
    }
    return QStringLiteral("keychain service error");
}

void answerFailure(const MethodResponder &responder, const QString &operation, QKeychain::Error error)
{
    responder.error(QStringLiteral("keychain"),
                    QStringLiteral("secure storage %1 failed: %2").arg(operation, failureKind(error)));
}

// A failure that a new connection to the keyring service may cure: not an answer about the
// entry or the user's decision.
bool worthReconnecting(QKeychain::Error error)
{
    return error == QKeychain::OtherError || error == QKeychain::NoBackendAvailable;
}

// The keychain library talks to the Secret Service through one connection that the secrets
// library keeps for the whole process. When the keyring service restarts (a crash, a new
// login of the desktop), that connection still names the old service's session and every
// later call fails with "the session does not exist". Dropping it makes the next call open a
// new one. The secrets library is the one the keychain library loaded itself, when it did.
void dropSecretServiceConnection()
{
    QLibrary secrets(QStringLiteral("secret-1"), 0);
    using Disconnect = void (*)();
    if (auto disconnect = reinterpret_cast<Disconnect>(secrets.resolve("secret_service_disconnect")))
        disconnect();
}

}  // namespace

void SecureStoragePlugin::registerWithRegistrar(velmora::engine::PluginRegistrar *registrar)
{
    new SecureStoragePlugin(registrar->messenger(), registrar->messenger());
}

SecureStoragePlugin::SecureStoragePlugin(BinaryMessenger *messenger, QObject *parent) : QObject(parent)
{
    QPointer<SecureStoragePlugin> self(this);
    MethodChannel(messenger, QStringLiteral("velmora/secure_storage"), BinaryMessenger::Side::Platform)
        .setMethodCallHandler([self](const MethodCall &call, const MethodResponder &responder) {
            if (self)
                self->handle(call, responder);
        });
}

QString SecureStoragePlugin::serviceName()
{
    return QStringLiteral("ir.velmora.app");
}

void SecureStoragePlugin::configure(QKeychain::Job *job, const QString &key)
{
    job->setKey(key);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
}

void SecureStoragePlugin::handle(const MethodCall &call, const MethodResponder &responder)
{
    const QCborMap args = call.arguments.toMap();
    const QCborValue key = args.value(QStringLiteral("key"));
    const bool knownMethod = call.method == QLatin1String("read") || call.method == QLatin1String("write")
                             || call.method == QLatin1String("delete");
    if (!knownMethod) {
        responder.notImplemented();
        return;
    }
    if (!key.isString() || key.toString().isEmpty()) {
        responder.error(QStringLiteral("bad_args"), QStringLiteral("a non-empty text \"key\" is required"));
        return;
    }

    // Jobs run one after another in the order they were started, so a read that follows a
    // write sees the written value. Each answers from its finished signal. A job that failed
    // for want of a working connection to the keyring service runs once more on a new one.
    //
    // Jobs have no parent: the keychain backend calls back into a job even after its owner is
    // gone, so a job must live until it finishes (it deletes itself then). The connection's
    // context keeps the answer from reaching a plug-in that no longer exists.
    const QString name = key.toString();
    if (call.method == QLatin1String("read")) {
        runJob([] { return new QKeychain::ReadPasswordJob(serviceName()); }, name,
               [responder](QKeychain::Job *finished) {
                   const auto error = finished->error();
                   if (error == QKeychain::NoError)
                       responder.success(static_cast<QKeychain::ReadPasswordJob *>(finished)->textData());
                   else if (error == QKeychain::EntryNotFound)
                       responder.success(QCborValue(nullptr));
                   else
                       answerFailure(responder, QStringLiteral("read"), error);
               });
    } else if (call.method == QLatin1String("write")) {
        const QCborValue value = args.value(QStringLiteral("value"));
        if (!value.isString()) {
            responder.error(QStringLiteral("bad_args"), QStringLiteral("write needs a text \"value\""));
            return;
        }
        runJob([text = value.toString()] {
                   auto *job = new QKeychain::WritePasswordJob(serviceName());
                   job->setTextData(text);
                   return job;
               },
               name, [responder](QKeychain::Job *finished) {
                   if (finished->error() == QKeychain::NoError)
                       responder.success(QCborValue(nullptr));
                   else
                       answerFailure(responder, QStringLiteral("write"), finished->error());
               });
    } else {
        runJob([] { return new QKeychain::DeletePasswordJob(serviceName()); }, name,
               [responder](QKeychain::Job *finished) {
                   const auto error = finished->error();
                   if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
                       responder.success(QCborValue(nullptr));
                   else
                       answerFailure(responder, QStringLiteral("delete"), error);
               });
    }
}

void SecureStoragePlugin::runJob(const std::function<QKeychain::Job *()> &make, const QString &key,
                                 const std::function<void(QKeychain::Job *)> &answer, bool retried)
{
    QKeychain::Job *job = make();
    configure(job, key);
    connect(job, &QKeychain::Job::finished, this, [this, make, key, answer, retried](QKeychain::Job *finished) {
        if (!retried && worthReconnecting(finished->error())) {
            dropSecretServiceConnection();
            runJob(make, key, answer, /*retried=*/true);
            return;
        }
        answer(finished);
    });
    job->start();
}
