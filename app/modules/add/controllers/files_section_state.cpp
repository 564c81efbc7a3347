/*
 * Keeps the rows of a picture grid and drives each chosen picture from picker to service. A pick
 * appends busy rows, the picker prepares each file, startUpload() sends it, and the answer either
 * gives the row an id or marks it failed. These steps finish asynchronously while rows may move or
 * vanish, so callbacks carry a row's key and look its index up again through rowOfKey(). Changes
 * to m_items are bracketed by the model's begin and end calls and followed by countChanged for the
 * number of rows and progressChanged for busy or failed ones.
 */
#include "files_section_state.h"

#include "modules/add/models/add_reading.h"

#include "add_values.h"
#include "core/app_config.h"
#include "core/utils/digit_helpers.h"
#include "modules/add/data/add_repository.h"

#include <QFileInfo>
#include <QJSEngine>
#include <QtQml/qqml.h>

#include <algorithm>
#include <cmath>

namespace velmora::add {

namespace {

using Json = nlohmann::ordered_json;

const QString kCameraFailed = QStringLiteral("خطا در گرفتن تصویر با دوربین");
const QString kGalleryFailed = QStringLiteral("خطا در انتخاب تصویر از گالری");
const QString kFull = QStringLiteral("ظرفیت تصاویر شما تکمیل شده است.");
const QString kUploadFailed = QStringLiteral("آپلود تصویر با خطا مواجه شد.");

// A value that is not a string gives an empty text; numbers are not converted.
QString jsonText(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}


// Folds empty and whitespace-only texts into "none", so callers test one condition; other texts
// come back trimmed.
std::optional<QString> nonBlank(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The host is required as well as the scheme, so a bare file name or an address such as "http:" is
// refused.
bool isWebAddress(const QString &text)
{
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

}  // namespace

FilesSectionState::FilesSectionState(QObject *parent)
    : FilesSectionState(ApiService(AppConfig::apiBase()), platform::messenger(), parent)
{
}

// The repository is a child of this object and is deleted with it; the picker is a plain member on
// the same messenger.
FilesSectionState::FilesSectionState(ApiService api, engine::BinaryMessenger *messenger,
                                     QObject *parent)
    : QAbstractListModel(parent),
      m_repository(new AddRepository(std::move(api), messenger, {}, this)),
      m_picker(messenger)
{
}

// The body runs before members are destroyed, so m_picker can still take the files back.
FilesSectionState::~FilesSectionState()
{
    // The pictures prepared for this section are no longer shown or sent.
    releaseFiles(m_items);
}

// Stored pictures and rows still being prepared have no local path and are skipped.
void FilesSectionState::releaseFiles(const QList<Item> &items) const
{
    QStringList paths;
    for (const Item &item : items) {
        if (!item.localPath.isEmpty())
            paths.append(item.localPath);
    }
    m_picker.release(paths);
}

// A flat list has no children, so a valid parent gives 0. The default argument lets this serve as
// the getter of "count" too.
int FilesSectionState::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant FilesSectionState::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return {};
    const Item &item = m_items.at(index.row());
    switch (role) {
    case ItemIdRole:
        return item.id ? QVariant(*item.id) : QVariant();
    case SourceRole:
        return item.source;
    case LocalPathRole:
        return item.localPath;
    case UrlRole:
        return item.url.value_or(QString());
    // The local file comes first, so a tile goes on showing it after the upload instead of loading
    // the web address. While a picture is being prepared it has neither, and the result is an
    // empty URL.
    case ImageUrlRole:
        if (!item.localPath.isEmpty())
            return QUrl::fromLocalFile(item.localPath);
        // Pictures from the service load only from web addresses.
        if (item.url && isWebAddress(*item.url))
            return QUrl(*item.url);
        return QUrl();
    case IsUploadingRole:
        return item.isUploading;
    case IsPrimaryRole:
        return item.isPrimary;
    case TitleRole:
        return item.title.value_or(QString());
    case HasTitleRole:
        return item.title.has_value();
    case IsFailedRole:
        return item.failed;
    default:
        return {};
    }
}

QHash<int, QByteArray> FilesSectionState::roleNames() const
{
    return {{ItemIdRole, "itemId"},         {SourceRole, "source"},
            {LocalPathRole, "localPath"},   {UrlRole, "url"},
            {ImageUrlRole, "imageUrl"},     {IsUploadingRole, "isUploading"},
            {IsPrimaryRole, "isPrimary"},   {TitleRole, "title"},
            {HasTitleRole, "hasTitle"},     {IsFailedRole, "isFailed"}};
}

// countChanged is emitted too, because freeSlots, isFull and counterText depend on the limit and
// notify through that signal. Lowering the limit removes no rows: with 5 rows and a limit of 3 the
// counter reads "5/3", the section is full and freeSlots is 0.
void FilesSectionState::setMaxFiles(int value)
{
    if (value == m_maxFiles)
        return;
    m_maxFiles = value;
    emit maxFilesChanged();
    emit countChanged();
}

int FilesSectionState::countedFiles() const
{
    // A failed picture keeps its place until it is removed.
    return int(m_items.size());
}

QString FilesSectionState::counterText() const
{
    return QStringLiteral("%1/%2").arg(countedFiles()).arg(m_maxFiles);
}

// Counted afresh on each call, so code that changes isUploading or removes a busy row must emit
// progressChanged for bindings to follow.
int FilesSectionState::busyCount() const
{
    return int(std::count_if(m_items.begin(), m_items.end(), [](const Item &item) { return item.isUploading; }));
}

QStringList FilesSectionState::failedNames() const
{
    QStringList names;
    for (int row = 0; row < m_items.size(); ++row) {
        const Item &item = m_items.at(row);
        if (!item.failed)
            continue;
        // The number is the row's current place counted from 1, so it shifts when an earlier row
        // leaves the grid. Without a file name only the number is shown.
        QString name = QStringLiteral("تصویر ") + toPersianDigits(QString::number(row + 1));
        if (!item.name.isEmpty())
            name += QStringLiteral(": ") + item.name;
        names.append(name);
    }
    return names;
}

// ---- Start ----

void FilesSectionState::start(const Json &initialFiles, std::optional<qint64> initialPrimaryId)
{
    if (m_started)
        return;
    // Set before the list is read, so a start with no pictures also counts and a later call is
    // ignored.
    m_started = true;
    QList<Item> items;
    if (initialFiles.is_array()) {
        for (const Json &map : initialFiles) {
            if (!map.is_object())
                continue;
            // An entry that is not an object or has no readable whole-number id is skipped, since
            // the id is what a report refers to.
            const std::optional<qint64> id = readWholeNumber(map.contains("id") ? map["id"] : Json());
            if (!id)
                continue;
            Item item;
            item.key = m_nextKey++;
            item.id = id;
            // Only an absent or null source falls back to "file"; a source of another kind than
            // text becomes empty.
            item.source = map.contains("source") && !map["source"].is_null()
                              ? jsonText(map["source"])
                              : QStringLiteral("file");
            // One of three marks is enough: the entry's "is_primary", its "main", or an id equal
            // to initialPrimaryId.
            item.isPrimary = (map.contains("is_primary") && readFlag(map["is_primary"]))
                             || (initialPrimaryId && *initialPrimaryId == *id)
                             || (map.contains("main") && readFlag(map["main"]));
            item.url = nonBlank(map.contains("url") ? jsonText(map["url"]) : QString());
            item.title = nonBlank(map.contains("title") ? jsonText(map["title"]) : QString());
            items.append(item);
        }
    }
    // If no entry carries a mark, the first accepted one becomes primary.
    const bool anyPrimary = std::any_of(items.begin(), items.end(),
                                        [](const Item &item) { return item.isPrimary; });
    if (!anyPrimary && !items.isEmpty())
        items.first().isPrimary = true;
    // beginInsertRows() needs a last row no smaller than the first, which an empty list cannot
    // give.
    if (items.isEmpty())
        return;
    // New rows go after those already present: with 2 rows and 3 new ones, the inserted range is 2
    // to 4.
    beginInsertRows({}, int(m_items.size()), int(m_items.size() + items.size() - 1));
    m_items.append(items);
    endInsertRows();
    emit countChanged();
}

// Entry point for QML: both values are turned into JSON and passed to the overload above. An
// undefined or null primary id means none was given.
void FilesSectionState::start(const QVariant &initialFiles, const QVariant &initialPrimaryId)
{
    std::optional<qint64> primary;
    const Json primaryJson = variantToJson(initialPrimaryId);
    if (!primaryJson.is_null())
        primary = readWholeNumber(primaryJson);
    start(variantToJson(initialFiles), primary);
}

// ---- Picking ----

void FilesSectionState::pickFromCamera()
{
    // A full section ends the camera pick silently here, while pickFromGallery() reports it.
    if (isFull())
        return;
    // Without options the picker answers as soon as its chooser closes; the picture is
    // prepared afterwards, with its busy tile already shown.
    m_picker.pickImage(platform::ImageSource::Camera, {}, this,
                       [this](const platform::PlatformResult<std::optional<QString>> &result) {
                           if (!result.ok) {
                               emit errorOccurred(kCameraFailed);
                               return;
                           }
                           // A successful answer without a path means nothing was taken, so it
                           // raises no error.
                           if (!result.value || result.value->isEmpty())
                               return;
                           // Tested again because the section may have filled while the camera was
                           // open.
                           if (isFull()) {
                               emit errorOccurred(kFull);
                               return;
                           }
                           addChosen({*result.value}, kCameraFailed);
                       });
}

void FilesSectionState::pickFromGallery()
{
    if (isFull()) {
        emit errorOccurred(kFull);
        return;
    }
    // The free places at this moment are the picker's limit; the callback counts them again before
    // using the answer.
    m_picker.pickMultiImage({}, freeSlots(), this,
                            [this](const platform::PlatformResult<platform::PickedImages> &result) {
                                if (!result.ok) {
                                    emit errorOccurred(kGalleryFailed);
                                    return;
                                }
                                QStringList paths = result.value.paths;
                                paths.removeAll(QString());
                                if (paths.isEmpty())
                                    return;
                                // The places left now: another pick may have taken some
                                // since the picker opened.
                                const int free = freeSlots();
                                if (free == 0) {
                                    emit errorOccurred(kFull);
                                    return;
                                }
                                // The picker answers only the first ones the section can
                                // take, and how many the user chose.
                                if (std::max<qsizetype>(result.value.chosen, paths.size()) > free) {
                                    emit errorOccurred(
                                        QStringLiteral("شما بیش از ظرفیت انتخاب کردید. فقط ")
                                        + QString::number(std::min<qsizetype>(free, paths.size()))
                                        + QStringLiteral(" تصویر اول اضافه شد."));
                                    paths = paths.mid(0, free);
                                }
                                addChosen(paths, kGalleryFailed);
                            });
}

// Skips the picker's preparation: the row has its local path from the start and the upload begins
// immediately. An empty path or a full section is ignored without an error.
void FilesSectionState::uploadFile(const QString &localPath)
{
    if (localPath.isEmpty() || isFull())
        return;
    startUpload(appendBusyRow(localPath, QFileInfo(localPath).fileName()));
}

// Returns the key rather than the row index, because the index can change before the picture is
// ready. Both signals are needed: the row adds to the count and to the busy rows.
quint64 FilesSectionState::appendBusyRow(const QString &localPath, const QString &name)
{
    Item item;
    item.key = m_nextKey++;
    item.source = QStringLiteral("tmp");
    item.localPath = localPath;
    item.isUploading = true;
    item.name = name;
    beginInsertRows({}, int(m_items.size()), int(m_items.size()));
    m_items.append(item);
    endInsertRows();
    emit countChanged();
    emit progressChanged();
    return item.key;
}

void FilesSectionState::addChosen(const QStringList &paths, const QString &failureText)
{
    const platform::ImagePickOptions options{kMaxWidth, kImageQuality};
    for (const QString &path : paths) {
        // No local file until the picker has prepared it.
        const quint64 key = appendBusyRow(QString(), QFileInfo(path).fileName());
        // The callback captures the key because earlier rows may leave first. If pictures sit at
        // rows 3 and 4 and the one at 3 cannot be prepared, the other moves to row 3 and its key
        // still finds it.
        m_picker.prepare(path, options, this, [this, key, failureText](const platform::PlatformResult<QString> &result) {
            const int row = rowOfKey(key);
            if (row < 0) {
                // Removed by a reset meanwhile: the picture is no longer needed.
                if (result.ok)
                    m_picker.release({result.value});
                return;
            }
            // A picture that fails here is taken out of the grid, unlike one whose upload fails,
            // which startUpload() keeps and marks. It has no prepared file yet, so there is
            // nothing to release.
            if (!result.ok) {
                beginRemoveRows({}, row, row);
                m_items.removeAt(row);
                endRemoveRows();
                emit countChanged();
                emit progressChanged();
                emit errorOccurred(failureText);
                return;
            }
            Item &item = m_items[row];
            // Must be set before startUpload(), which reads the path from the row.
            item.localPath = result.value;
            emitRowChanged(row);
            startUpload(key);
        });
    }
}

// Expects a row that already has its local path; an unknown key is ignored. The row is looked up
// again when the answer comes, since it may have moved or been cleared by then.
void FilesSectionState::startUpload(quint64 key)
{
    const int at = rowOfKey(key);
    if (at < 0)
        return;
    m_repository->uploadTmpFile(m_items.at(at).localPath, this, [this, key](const ApiResultOf<TmpFileModel> &result) {
        const int row = rowOfKey(key);
        if (row < 0)
            return;  // cleared while uploading
        Item &item = m_items[row];
        // Cleared on both outcomes, otherwise a failed row would count as busy and optionsFor()
        // would go on returning nothing for it.
        item.isUploading = false;
        if (!result.ok()) {
            item.failed = true;
            emitRowChanged(row);
            emit progressChanged();
            emit errorOccurred(kUploadFailed);
            return;
        }
        // From here on the row has an id, which is what makes reportedJson() include it.
        item.id = result.value().id;
        item.url = nonBlank(result.value().url.value_or(QString()));
        // The primary place goes to the first upload to finish, not to the first in the grid. If
        // rows 0 and 1 are uploading and none is primary, row 1 finishing first takes it, and row
        // 0 then finds one and stays as it is.
        const bool anyPrimary = std::any_of(m_items.begin(), m_items.end(),
                                            [](const Item &i) { return i.isPrimary; });
        if (!anyPrimary)
            item.isPrimary = true;
        emitRowChanged(row);
        // The uploaded picture is reported before the section says it is no longer busy: a
        // submission waiting for it then sends it.
        notifyChanged();
        emit progressChanged();
    });
}

// ---- Options, removal, reset ----

QVariantMap FilesSectionState::optionsFor(int row) const
{
    if (row < 0 || row >= m_items.size() || m_items.at(row).isUploading)
        return {};
    const Item &item = m_items.at(row);
    return {{QStringLiteral("title"), item.title.value_or(QString())},
            {QStringLiteral("isPrimary"), item.isPrimary},
            {QStringLiteral("canBePrimary"), !item.failed},
            {QStringLiteral("isFailed"), item.failed},
            {QStringLiteral("imageUrl"), data(index(row), ImageUrlRole)}};
}

// The caption is stored in either case, but primary changes only when isPrimary is true: an
// unticked box does not take the mark away, so the section is not left without a primary picture
// by this call.
void FilesSectionState::setItemTitleAndPrimary(int row, bool isPrimary, const QString &title)
{
    if (row < 0 || row >= m_items.size())
        return;
    m_items[row].title = nonBlank(title);
    // A failed upload has no file on the service to point the ad's primary picture at.
    if (isPrimary && !m_items.at(row).failed) {
        // Moves the mark in one pass and signals only rows whose flag differs. Going from row 0 to
        // row 2 touches those two and leaves row 1 alone.
        for (int i = 0; i < m_items.size(); ++i) {
            const bool primary = i == row;
            if (m_items.at(i).isPrimary != primary) {
                m_items[i].isPrimary = primary;
                emitRowChanged(i);
            }
        }
    }
    // Needed even when the loop changed nothing, because the caption may be new.
    emitRowChanged(row);
    notifyChanged();
}

// A failed row has no id and was never in a report, so its removal sends none. progressChanged is
// emitted because failedNames loses an entry and later failed rows are renumbered.
bool FilesSectionState::removeItem(int row)
{
    if (row < 0 || row >= m_items.size() || !m_items.at(row).failed)
        return false;
    beginRemoveRows({}, row, row);
    // takeAt() removes the row and hands the item over in one step, so its local path is still
    // known for the release.
    releaseFiles({m_items.takeAt(row)});
    endRemoveRows();
    emit countChanged();
    emit progressChanged();
    return true;
}

void FilesSectionState::clear()
{
    // Reset before the empty check, so that clearing an empty section also lets start() read
    // again.
    m_started = false;
    if (m_items.isEmpty())
        return;
    beginResetModel();
    releaseFiles(m_items);
    // m_nextKey is not reset, so a late answer cannot match a newer row: after keys 1 and 2 are
    // cleared, the next row gets 3, and an upload for key 2 finds nothing.
    m_items.clear();
    endResetModel();
    emit countChanged();
    emit progressChanged();
}

// ---- Reports ----

FilesSectionState::Json FilesSectionState::reportedJson() const
{
    Json files = Json::array();
    for (const Item &item : m_items) {
        if (!item.id)
            continue;
        Json map = Json::object();
        map["id"] = *item.id;
        map["source"] = item.source.toStdString();
        map["is_primary"] = item.isPrimary;
        map["title"] = item.title.value_or(QString()).toStdString();
        if (item.url && !item.url->isEmpty())
            map["url"] = item.url->toStdString();
        files.push_back(std::move(map));
    }
    return files;
}

// Rows without an id are ignored even if marked primary. The loop does not stop at a match, so if
// several stored pictures are marked, the last one is reported.
std::optional<qint64> FilesSectionState::reportedPrimaryId() const
{
    std::optional<qint64> primary;
    for (const Item &item : m_items) {
        if (item.id && item.isPrimary)
            primary = item.id;
    }
    return primary;
}

QJSValue FilesSectionState::reportedFiles() const
{
    // qjsEngine() finds an engine only for an object that QML knows; otherwise the answer is
    // undefined.
    QJSEngine *engine = qjsEngine(this);
    if (!engine)
        return QJSValue();
    const Json files = reportedJson();
    QJSValue list = engine->newArray(quint32(files.size()));
    quint32 i = 0;
    for (const Json &map : files) {
        QJSValue object = engine->newObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            const Json &value = it.value();
            QJSValue js;
            // reportedJson() produces just flags, whole numbers and texts, so the last branch can
            // read a string. A new kind of value there needs its own branch here, because
            // get<std::string>() throws on other types.
            if (value.is_boolean())
                js = QJSValue(value.get<bool>());
            else if (value.is_number_integer())
                js = QJSValue(double(value.get<qint64>()));
            else
                js = QJSValue(QString::fromStdString(value.get<std::string>()));
            object.setProperty(QString::fromStdString(it.key()), js);
        }
        list.setProperty(i++, object);
    }
    return list;
}

QVariant FilesSectionState::reportedPrimaryIdValue() const
{
    const std::optional<qint64> primary = reportedPrimaryId();
    return primary ? QVariant(*primary) : QVariant();
}

void FilesSectionState::notifyChanged()
{
    emit filesReported();
}

// No role list is passed, which tells views that the row's roles may all have changed.
void FilesSectionState::emitRowChanged(int row)
{
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}

// Gives -1 when the row has gone, and callers must test for it before indexing m_items.
int FilesSectionState::rowOfKey(quint64 key) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).key == key)
            return i;
    }
    return -1;
}

}  // namespace velmora::add
