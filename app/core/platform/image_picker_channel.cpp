/*
 * Sends picture picking, preparing and releasing over one method channel. The three calls that
 * answer start from the same optional size and quality arguments, add their own, and leave the
 * conversion of the answer to a decoder. Paths obtained with such options, or from prepare(), are
 * later handed back through release(), which expects no answer.
 */
#include "core/platform/image_picker_channel.h"

#include "core/platform/platform_call.h"

#include <QCborArray>
#include <QCborMap>

#include <algorithm>

namespace velmora::platform {

namespace {

const QString kChannel = QStringLiteral("velmora/file_chooser");

QCborMap optionArgs(const ImagePickOptions &options)
{
    // An unset option leaves its key out altogether, so the receiver can tell "not given" from any
    // number.
    QCborMap args;
    if (options.maxWidth)
        args.insert(QStringLiteral("maxWidth"), *options.maxWidth);
    if (options.imageQuality)
        args.insert(QStringLiteral("imageQuality"), *options.imageQuality);
    return args;
}

// {paths: [text], chosen: int}; a count below the paths answered counts the paths.
bool pickedImages(const QCborValue &value, PickedImages *out)
{
    if (!value.isMap())
        return false;
    const QCborMap map = value.toMap();
    if (!detail::textList(map.value(QStringLiteral("paths")), &out->paths))
        return false;
    const QCborValue chosen = map.value(QStringLiteral("chosen"));
    // A missing or non-integer count is taken as 0 and then raised to the number of paths. With 3
    // paths, a count of 5 stays 5, while 1 or none becomes 3. The upper bound of 65536 keeps the
    // value within int.
    const qint64 count = chosen.isInteger() ? chosen.toInteger() : 0;
    out->chosen = int(std::clamp<qint64>(count, out->paths.size(), 1 << 16));
    return true;
}

bool preparedPath(const QCborValue &value, QString *out)
{
    // An empty path is refused like a wrong type, so a successful prepare() always carries a
    // non-empty one.
    if (!value.isString() || value.toString().isEmpty())
        return false;
    *out = value.toString();
    return true;
}

}  // namespace

ImagePickerChannel::ImagePickerChannel(engine::BinaryMessenger *messenger) : m_messenger(messenger) {}

void ImagePickerChannel::pickImage(ImageSource source, const ImagePickOptions &options, QObject *context,
                                   std::function<void(const PlatformResult<std::optional<QString>> &)> done) const
{
    QCborMap args = optionArgs(options);
    args.insert(QStringLiteral("source"),
                source == ImageSource::Camera ? QStringLiteral("camera") : QStringLiteral("gallery"));
    // The optional decoder accepts null, so a cancelled pick arrives as a success without a path,
    // not as a failure.
    detail::call<std::optional<QString>>(m_messenger, kChannel, QStringLiteral("pickImage"), args, context,
                                         std::move(done), detail::optionalText);
}

void ImagePickerChannel::pickMultiImage(const ImagePickOptions &options, std::optional<int> limit,
                                        QObject *context,
                                        std::function<void(const PlatformResult<PickedImages> &)> done) const
{
    QCborMap args = optionArgs(options);
    if (limit)
        args.insert(QStringLiteral("limit"), *limit);
    detail::call<PickedImages>(m_messenger, kChannel, QStringLiteral("pickMultiImage"), args, context,
                               std::move(done), pickedImages);
}

void ImagePickerChannel::prepare(const QString &path, const ImagePickOptions &options, QObject *context,
                                 std::function<void(const PlatformResult<QString> &)> done) const
{
    QCborMap args = optionArgs(options);
    args.insert(QStringLiteral("path"), path);
    detail::call<QString>(m_messenger, kChannel, QStringLiteral("prepare"), args, context, std::move(done),
                          preparedPath);
}

void ImagePickerChannel::release(const QStringList &paths) const
{
    // Nothing to release means no message is sent.
    if (paths.isEmpty())
        return;
    QCborMap args;
    args.insert(QStringLiteral("paths"), QCborArray::fromStringList(paths));
    // Neither a context nor a callback is passed, so the request is not tied to the life of the
    // calling object and its outcome goes unreported.
    engine::MethodChannel(m_messenger, kChannel).invokeMethod(QStringLiteral("release"), args, nullptr);
}

}  // namespace velmora::platform
