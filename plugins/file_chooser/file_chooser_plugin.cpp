#include "plugins/file_chooser/file_chooser_plugin.h"

#include "engine/plugin_registry.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTreeView>

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodCall;
using velmora::engine::MethodChannel;
using velmora::engine::MethodResponder;

namespace {

// The file list's sizes, kinds and dates read left to right inside the right-to-left dialog:
// each is set as a left-to-right isolate, so "12/16/26 5:47 PM" keeps its order. The name
// column is left alone (the dialog reads paths from it).
class LeftToRightColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant value = QIdentityProxyModel::data(index, role);
        if (role != Qt::DisplayRole || index.column() == 0 || value.typeId() != QMetaType::QString)
            return value;
        return QString(QChar(0x2066) + value.toString() + QChar(0x2069));
    }
};

// Reads an optional whole number; false when present but not a whole number in [min, max].
bool optionalInt(const QCborMap &args, const QString &key, int min, int max, std::optional<int> *out)
{
    const QCborValue value = args.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    qint64 number = 0;
    if (value.isInteger()) {
        number = value.toInteger();
    } else if (value.isDouble() && value.toDouble() == static_cast<double>(qint64(value.toDouble()))) {
        number = qint64(value.toDouble());
    } else {
        return false;
    }
    if (number < min || number > max)
        return false;
    *out = static_cast<int>(number);
    return true;
}

}  // namespace

void FileChooserPlugin::registerWithRegistrar(velmora::engine::PluginRegistrar *registrar)
{
    new FileChooserPlugin(registrar->messenger(), registrar->view(), registrar->messenger());
}

FileChooserPlugin::FileChooserPlugin(BinaryMessenger *messenger, QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_dialogParent(dialogParent)
{
    // One picture at a time is enough to keep the window free; more would only compete with
    // it for the processor.
    m_workers.setMaxThreadCount(1);
    QPointer<FileChooserPlugin> self(this);
    MethodChannel(messenger, QStringLiteral("velmora/file_chooser"), BinaryMessenger::Side::Platform)
        .setMethodCallHandler([self](const MethodCall &call, const MethodResponder &responder) {
            if (self)
                self->handle(call, responder);
        });
}

FileChooserPlugin::~FileChooserPlugin()
{
    // A worker still writes into the folder: it ends first (its answer then goes nowhere).
    m_workers.clear();
    m_workers.waitForDone();
    // The folder goes with its pictures; one made elsewhere (no folder could be made) is
    // deleted by name.
    for (const QString &path : std::as_const(m_made))
        QFile::remove(path);
}

void FileChooserPlugin::handle(const MethodCall &call, const MethodResponder &responder)
{
    if (call.method == QLatin1String("release")) {
        const QCborValue paths = call.arguments.toMap().value(QStringLiteral("paths"));
        if (!paths.isArray()) {
            responder.error(QStringLiteral("bad_args"), QStringLiteral("paths must be a list of texts"));
            return;
        }
        QStringList list;
        for (const QCborValue &path : paths.toArray()) {
            if (path.isString())
                list.append(path.toString());
        }
        release(list);
        responder.success(QCborValue(nullptr));
        return;
    }
    const bool single = call.method == QLatin1String("pickImage");
    const bool preparing = call.method == QLatin1String("prepare");
    if (!single && !preparing && call.method != QLatin1String("pickMultiImage")) {
        responder.notImplemented();
        return;
    }
    const QCborMap args = call.arguments.toMap();
    Request request{!single, {}, {}, responder};
    if (!optionalInt(args, QStringLiteral("maxWidth"), 1, 1 << 16, &request.options.maxWidth)
        || !optionalInt(args, QStringLiteral("imageQuality"), 0, 100, &request.options.imageQuality)
        || !optionalInt(args, QStringLiteral("limit"), 1, 1 << 16, &request.limit)) {
        responder.error(QStringLiteral("bad_args"),
                        QStringLiteral("maxWidth and limit must be positive whole numbers and "
                                       "imageQuality a whole number from 0 to 100"));
        return;
    }
    if (preparing) {
        const QCborValue path = args.value(QStringLiteral("path"));
        if (!path.isString() || path.toString().isEmpty()) {
            responder.error(QStringLiteral("bad_args"), QStringLiteral("prepare needs a non-empty text \"path\""));
            return;
        }
        prepare(path.toString(), request.options, responder);
        return;
    }

    if (single) {
        const QCborValue source = args.value(QStringLiteral("source"));
        const QString sourceName = source.isString() ? source.toString() : QStringLiteral("gallery");
        if (sourceName == QLatin1String("camera")) {
            responder.error(QStringLiteral("unavailable"),
                            QStringLiteral("taking a picture with a camera is not available on this platform"));
            return;
        }
        if (sourceName != QLatin1String("gallery")) {
            responder.error(QStringLiteral("bad_args"), QStringLiteral("source must be \"gallery\" or \"camera\""));
            return;
        }
    }
    if (m_active) {
        responder.error(QStringLiteral("already_active"), QStringLiteral("an image chooser is already open"));
        return;
    }
    choose(std::move(request));
}

void FileChooserPlugin::choose(Request request)
{
    m_active = true;
    QPointer<FileChooserPlugin> self(this);
    auto done = [self, request](const QStringList &files) {
        if (!self)
            return;  // the dropped responder answers "not implemented"
        self->finish(request, files);
    };
    if (m_chooser)
        m_chooser(m_dialogParent, request.multiple, done);
    else
        openDialog(request.multiple, done);
}

void FileChooserPlugin::openDialog(bool multiple, std::function<void(const QStringList &)> done)
{
    auto *dialog = new QFileDialog(m_dialogParent, multiple ? QStringLiteral("انتخاب تصویرها")
                                                            : QStringLiteral("انتخاب تصویر"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(QStringLiteral("تصویرها (*.jpg *.jpeg *.png *.webp *.gif *.bmp)"));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setProxyModel(new LeftToRightColumns(dialog));
    // Sizes and dates shown whole, not cut in their middle.
    if (auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView")))
        list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Non-blocking: the answer goes out when the dialog closes, accepted or not.
    connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
        done(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
    });
    dialog->open();
}

void FileChooserPlugin::finish(const Request &request, QStringList files)
{
    // Every chosen file is counted, also past the limit: the desktop chooser cannot hold the
    // user to it, and only the caller can tell the user which of the chosen files it kept.
    // Only those it can take are prepared.
    const int chosen = int(files.size());
    if (!request.multiple && files.size() > 1)
        files = files.mid(0, 1);
    if (request.limit && files.size() > *request.limit)
        files = files.mid(0, *request.limit);
    if (files.isEmpty() || (!request.options.maxWidth && !request.options.imageQuality)) {
        m_active = false;
        answer(request, files, chosen);
        return;
    }
    // The chooser stays busy until the pictures are ready.
    const QString folder = pictureFolder();
    m_workers.start([this, request, files, chosen, folder] {
        QStringList paths;
        bool failed = false;
        for (const QString &file : files) {
            const QString path = prepareImage(file, request.options, folder);
            if (path.isEmpty()) {
                failed = true;
                break;
            }
            paths.append(path);
        }
        // Back on the plug-in's thread; the destructor waits for this worker, so `this` lives.
        QMetaObject::invokeMethod(
            this, [this, request, paths, failed, chosen] { prepared(request, paths, failed, chosen); },
            Qt::QueuedConnection);
    });
}

QString FileChooserPlugin::pictureFolder()
{
    // Made on the first pick that prepares pictures, not before: a session that never picks
    // one leaves nothing behind, not even when it is killed. The user's own folders, not the
    // shared temporary one: the pictures may show the user's home or face. The runtime folder
    // goes with the session, so what a crash leaves is gone at the next log-in.
    if (m_folder && m_folder->isValid())
        return m_folder->path();
    for (const auto location : {QStandardPaths::RuntimeLocation, QStandardPaths::CacheLocation}) {
        const QString base = QStandardPaths::writableLocation(location);
        if (base.isEmpty() || !QDir().mkpath(base))
            continue;
        m_folder = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("velmora-images-XXXXXX")));
        if (m_folder->isValid())
            return m_folder->path();
    }
    // No folder of its own: the pictures go to the cache folder and are deleted by name.
    m_folder.reset();
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

void FileChooserPlugin::prepared(const Request &request, const QStringList &paths, bool failed, int chosen)
{
    m_active = false;
    if (failed) {
        // Nothing of a failed pick is kept.
        for (const QString &path : paths)
            QFile::remove(path);
        request.responder.error(QStringLiteral("invalid_image"),
                                QStringLiteral("a chosen file is not a readable picture"));
        return;
    }
    for (const QString &path : paths)
        m_made.insert(path);
    answer(request, paths, chosen);
}

void FileChooserPlugin::answer(const Request &request, const QStringList &paths, int chosen)
{
    if (request.multiple) {
        QCborMap result;
        result.insert(QStringLiteral("paths"), QCborArray::fromStringList(paths));
        result.insert(QStringLiteral("chosen"), chosen);
        request.responder.success(result);
    } else {
        request.responder.success(paths.isEmpty() ? QCborValue(nullptr) : QCborValue(paths.first()));
    }
}

void FileChooserPlugin::prepare(const QString &path, const ImageOptions &options, const MethodResponder &responder)
{
    // The same worker as the picks' pictures: one at a time, in the order asked.
    const QString folder = pictureFolder();
    m_workers.start([this, path, options, folder, responder] {
        const QString prepared = prepareImage(path, options, folder);
        // Back on the plug-in's thread; the destructor waits for this worker, so `this` lives.
        QMetaObject::invokeMethod(
            this,
            [this, path, prepared, responder] {
                if (prepared.isEmpty()) {
                    responder.error(QStringLiteral("invalid_image"), QStringLiteral("the file is not a readable picture"));
                    return;
                }
                if (prepared != path)
                    m_made.insert(prepared);
                responder.success(prepared);
            },
            Qt::QueuedConnection);
    });
}

void FileChooserPlugin::release(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (m_made.remove(path))
            QFile::remove(path);
    }
}

QImage FileChooserPlugin::scaledDownToWidth(const QImage &image, int maxWidth)
{
    if (maxWidth <= 0 || image.width() <= maxWidth)
        return image;
    return image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
}

QString FileChooserPlugin::prepareImage(const QString &path, const ImageOptions &options,
                                        const QString &folder)
{
    if (!options.maxWidth && !options.imageQuality)
        return path;

    QImageReader reader(path);
    reader.setAutoTransform(true);  // camera pictures carry their rotation in EXIF
    const QImage source = reader.read();
    if (source.isNull())
        return {};
    QImage scaled = scaledDownToWidth(source, options.maxWidth.value_or(0));

    // JPEG has no transparency: lay the picture on white rather than on black.
    QImage opaque(scaled.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, scaled);
    }

    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("velmora-image-XXXXXX.jpg")));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    if (!opaque.save(&file, "JPG", options.imageQuality.value_or(100))) {
        file.remove();
        return {};
    }
    return file.fileName();
}
