#pragma once

// Client of channel "velmora/file_chooser" (pictures chosen from the user's files):
//   "pickImage"      {source: "gallery"|"camera", maxWidth?, imageQuality?} -> path | null
//   "pickMultiImage" {limit?, maxWidth?, imageQuality?}                     -> [path]
// With maxWidth / imageQuality the pictures come back scaled down (never up) and re-encoded
// as JPEG in a temporary file. Cancelling answers null / an empty list.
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
    // `limit` (> 0): how many the caller can take. The platform may answer more (a desktop
    // file dialog cannot hold the user to it); the caller keeps the first ones and says so.
    void pickMultiImage(const ImagePickOptions &options, std::optional<int> limit, QObject *context,
                        std::function<void(const PlatformResult<QStringList> &)> done) const;

private:
    QPointer<engine::BinaryMessenger> m_messenger;
};

}  // namespace velmora::platform
