#pragma once

// Client of channel "velmora/file_chooser" (pictures chosen from the user's files):
//   "pickImage"      {source: "gallery"|"camera", maxWidth?, imageQuality?} -> path | null
//   "pickMultiImage" {limit?, maxWidth?, imageQuality?}      -> {paths: [path], chosen: int}
//   "prepare"        {path, maxWidth?, imageQuality?}                       -> path
//   "release"        {paths: [path]}                                        -> null
// With maxWidth / imageQuality the pictures come back scaled down (never up) and re-encoded
// as JPEG in temporary files of the plug-in, which keeps them until they are released (or
// the application ends). A pick with options answers only once all its pictures are
// prepared, and the chooser takes no other pick meanwhile; a pick without options answers as
// the chooser closes, and "prepare" then prepares one picture while the user may pick again.
// Cancelling answers null / no paths.
// Errors: "unavailable" (camera), "already_active", "invalid_image", "bad_args".

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/platform/platform_messenger.h"
#include "core/platform/platform_result.h"

namespace velmora::platform {

enum class ImageSource { Gallery, Camera };

// The pictures of one multiple pick: the first ones the caller can take, and how many the
// user chose.
struct PickedImages {
    QStringList paths;
    int chosen = 0;
};

struct ImagePickOptions {
    std::optional<int> maxWidth;      // pixels, > 0
    std::optional<int> imageQuality;  // JPEG quality 0..100
};

class ImagePickerChannel {
public:
    explicit ImagePickerChannel(engine::BinaryMessenger *messenger = platform::messenger());

    // Callbacks run on a later turn and never after `context` is destroyed.
    void pickImage(ImageSource source, const ImagePickOptions &options, QObject *context,
                   std::function<void(const PlatformResult<std::optional<QString>> &)> done) const;
    // `limit` (> 0): how many the caller can take. The user may choose more (a desktop file
    // dialog cannot hold them to it): only the first `limit` come back, with the number chosen.
    void pickMultiImage(const ImagePickOptions &options, std::optional<int> limit, QObject *context,
                        std::function<void(const PlatformResult<PickedImages> &)> done) const;
    // One chosen picture scaled down and re-encoded with `options`, off the window's thread;
    // the answer is the prepared picture's path ("invalid_image" when it cannot be read).
    void prepare(const QString &path, const ImagePickOptions &options, QObject *context,
                 std::function<void(const PlatformResult<QString> &)> done) const;
    // The prepared pictures are no longer needed; nothing is answered.
    void release(const QStringList &paths) const;

private:
    QPointer<engine::BinaryMessenger> m_messenger;
};

}  // namespace velmora::platform
