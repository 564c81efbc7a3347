#pragma once

// Channel "velmora/file_chooser"
//   "pickImage"      {source: "gallery"|"camera" (default "gallery"), maxWidth?: int > 0,
//                     imageQuality?: int 0..100}
//                    -> text path, or null when the user cancelled
//                    "camera" -> error "unavailable" (no camera capture on the desktop)
//   "pickMultiImage" {limit?: int > 0, maxWidth?, imageQuality?}
//                    -> array of text paths, every chosen one (empty when cancelled); `limit`
//                       is how many the caller can take, which the file dialog cannot enforce:
//                       the caller keeps the first ones and tells the user
// When maxWidth or imageQuality is given, every chosen picture is scaled down to at most
// maxWidth pixels wide (aspect kept, never enlarged) and re-encoded as a JPEG of quality
// imageQuality (100 when only maxWidth is given) into a new file in the temporary
// directory, whose path is answered instead of the original.
// Errors: "bad_args" (malformed arguments), "already_active" (a chooser is already open),
// "invalid_image" (a chosen file is not a readable picture).

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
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

    void setChooserHook(ChooserHook hook) { m_chooser = std::move(hook); }

    // `image` scaled down to at most `maxWidth` pixels wide, aspect kept; never enlarged.
    static QImage scaledDownToWidth(const QImage &image, int maxWidth);

    // The path to answer for a chosen picture: `path` itself when no option is set, else a
    // new JPEG in the temporary directory. Empty when the picture cannot be read or written.
    static QString prepareImage(const QString &path, const ImageOptions &options);

private:
    struct Request {
        bool multiple = false;
        ImageOptions options;
        velmora::engine::MethodResponder responder;
    };

    void handle(const velmora::engine::MethodCall &call,
                const velmora::engine::MethodResponder &responder);
    void choose(Request request);
    void finish(const Request &request, QStringList files);
    void openDialog(bool multiple, std::function<void(const QStringList &)> done);

    QPointer<QWidget> m_dialogParent;
    ChooserHook m_chooser;
    bool m_active = false;
};
