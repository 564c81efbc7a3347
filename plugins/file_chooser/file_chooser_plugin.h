#pragma once

// Channel "velmora/file_chooser"
//   "pickImage"      {source: "gallery"|"camera" (default "gallery"), maxWidth?: int > 0,
//                     imageQuality?: int 0..100}
//                    -> text path, or null when the user cancelled
//                    "camera" -> error "unavailable" (no camera capture on the desktop)
//   "pickMultiImage" {limit?: int > 0, maxWidth?, imageQuality?}
//                    -> {paths: [text path], chosen: int}: `chosen` is how many files the user
//                       chose (a file dialog cannot hold the user to `limit`), `paths` the first
//                       `limit` of them (all without a limit); the caller tells the user when
//                       more were chosen than it can take
//   "prepare"        {path: text, maxWidth?, imageQuality?} -> text path of the prepared
//                    picture (the path itself without options): one chosen picture prepared
//                    as below. Preparing never holds the chooser: a pick answered without
//                    options comes back as soon as the chooser closes, and its pictures are
//                    prepared one call each, in the order asked, while the user may already
//                    pick again
//   "release"        {paths: [text path]} -> null: the pictures this plug-in prepared among
//                    them are deleted (a path it did not make is left alone)
// When maxWidth or imageQuality is given, every answered picture is scaled down to at most
// maxWidth pixels wide (aspect kept, never enlarged) and re-encoded as a JPEG of quality
// imageQuality (100 when only maxWidth is given) into a new file in the plug-in's own
// folder, whose path is answered instead of the original. That folder is private to the user
// (velmora-images-XXXXXX in the runtime folder, else in the cache folder) and made on the first
// pick that prepares pictures. Preparing decodes and
// encodes whole pictures, which takes long enough to freeze the window: it runs on a worker
// thread, and only for the files answered. The folder and everything still in it are deleted
// when the plug-in ends.
// Errors: "bad_args" (malformed arguments), "already_active" (a chooser is open or the
// pictures of a pick with options are still being prepared), "invalid_image" (an answered or
// named file is not a readable picture; nothing prepared for that pick is kept).

#include <QDir>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "engine/method_channel.h"

namespace velmora::engine {
class BinaryMessenger;
class PluginRegistrar;
}

class FileChooserPlugin : public QObject {
    Q_OBJECT
public:
    struct ImageOptions {
        std::optional<int> maxWidth;
        std::optional<int> imageQuality;
    };

    // Shows the chooser and hands back the chosen files (empty when cancelled). Replaceable so
    // tests can answer without a dialog; by default a QFileDialog opens over the view.
    using ChooserHook = std::function<void(QWidget *parent, bool multiple,
                                           std::function<void(const QStringList &files)> done)>;

    static void registerWithRegistrar(velmora::engine::PluginRegistrar *registrar);

    FileChooserPlugin(velmora::engine::BinaryMessenger *messenger, QWidget *dialogParent,
                      QObject *parent = nullptr);
    // Waits for pictures still being prepared, then deletes every prepared one.
    ~FileChooserPlugin() override;

    void setChooserHook(ChooserHook hook) { m_chooser = std::move(hook); }

    // `image` scaled down to at most `maxWidth` pixels wide, aspect kept; never enlarged.
    static QImage scaledDownToWidth(const QImage &image, int maxWidth);

    // The path to answer for a chosen picture: `path` itself when no option is set, else a
    // new JPEG in `folder`. Empty when the picture cannot be read or written. Safe on any
    // thread.
    static QString prepareImage(const QString &path, const ImageOptions &options,
                                const QString &folder);

private:
    struct Request {
        bool multiple = false;
        std::optional<int> limit;
        ImageOptions options;
        velmora::engine::MethodResponder responder;
    };

    void handle(const velmora::engine::MethodCall &call,
                const velmora::engine::MethodResponder &responder);
    void choose(Request request);
    void finish(const Request &request, QStringList files);
    void answer(const Request &request, const QStringList &paths, int chosen);
    void prepared(const Request &request, const QStringList &paths, bool failed, int chosen);
    void prepare(const QString &path, const ImageOptions &options, const velmora::engine::MethodResponder &responder);
    void release(const QStringList &paths);
    void openDialog(bool multiple, std::function<void(const QStringList &)> done);

    QPointer<QWidget> m_dialogParent;
    ChooserHook m_chooser;
    bool m_active = false;
    // The folder of prepared pictures, made when the first is prepared.
    QString pictureFolder();
    std::unique_ptr<QTemporaryDir> m_folder;
    QSet<QString> m_made;  // prepared pictures not yet released
    QThreadPool m_workers;
};
