#include "core/platform/image_picker_channel.h"

#include "core/platform/platform_call.h"

#include <QCborMap>

namespace velmora::platform {

namespace {

const QString kChannel = QStringLiteral("velmora/file_chooser");

QCborMap optionArgs(const ImagePickOptions &options)
{
    QCborMap args;
    if (options.maxWidth)
        args.insert(QStringLiteral("maxWidth"), *options.maxWidth);
    if (options.imageQuality)
        args.insert(QStringLiteral("imageQuality"), *options.imageQuality);
    return args;
}

}  // namespace

ImagePickerChannel::ImagePickerChannel(engine::BinaryMessenger *messenger) : m_messenger(messenger) {}

void ImagePickerChannel::pickImage(ImageSource source, const ImagePickOptions &options, QObject *context,
                                   std::function<void(const PlatformResult<std::optional<QString>> &)> done) const
{
    QCborMap args = optionArgs(options);
    args.insert(QStringLiteral("source"),
                source == ImageSource::Camera ? QStringLiteral("camera") : QStringLiteral("gallery"));
    detail::call<std::optional<QString>>(m_messenger, kChannel, QStringLiteral("pickImage"), args, context,
                                         std::move(done), detail::optionalText);
}

void ImagePickerChannel::pickMultiImage(const ImagePickOptions &options, std::optional<int> limit,
                                        QObject *context,
                                        std::function<void(const PlatformResult<QStringList> &)> done) const
{
    QCborMap args = optionArgs(options);
    if (limit)
        args.insert(QStringLiteral("limit"), *limit);
    detail::call<QStringList>(m_messenger, kChannel, QStringLiteral("pickMultiImage"), args, context,
                              std::move(done), detail::textList);
}

}  // namespace velmora::platform
