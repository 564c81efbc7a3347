#pragma once

// Channel "velmora/secure_storage": secrets in the system keychain (Secret Service).
//   "read"   {key: text}               -> text, or null when there is no such entry
//   "write"  {key: text, value: text}  -> null
//   "delete" {key: text}               -> null (deleting an absent entry succeeds)
// Errors: "bad_args"; "keychain" with a message naming the kind of failure (access denied,
// no keychain service, ...). Values never appear in a message, and there is no fallback to
// an unencrypted file: without a keychain nothing is stored.
// Every job uses the same service name ("ir.velmora.app") and options, so whatever one
// part of the client writes, every other part reads back.

#include <QObject>

#include <functional>

#include "engine/method_channel.h"

namespace QKeychain {
class Job;
}

namespace velmora::engine {
class BinaryMessenger;
class PluginRegistrar;
}

class SecureStoragePlugin : public QObject {
    Q_OBJECT
public:
    static void registerWithRegistrar(velmora::engine::PluginRegistrar *registrar);

    explicit SecureStoragePlugin(velmora::engine::BinaryMessenger *messenger, QObject *parent = nullptr);

    static QString serviceName();

private:
    void handle(const velmora::engine::MethodCall &call,
                const velmora::engine::MethodResponder &responder);
    void configure(QKeychain::Job *job, const QString &key);
    // Starts the job `make` builds for `key`; `answer` gets it once it has finished. A job that
    // failed for want of a working keyring connection is made and run once more (`retried`).
    void runJob(const std::function<QKeychain::Job *()> &make, const QString &key,
                const std::function<void(QKeychain::Job *)> &answer, bool retried = false);
};
