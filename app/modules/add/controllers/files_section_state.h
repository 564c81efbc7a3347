#pragma once

// The pictures of an ad being posted: picked through the image-picker channel, each
// uploaded at once as a temporary file of the service with the section's own repository,
// captioned and one of them made primary. The list is a model for the grid; the view only
// lays it out, opens the sheets and shows the error texts this state raises.
//
// A chosen picture shows at once as a busy tile: it is first prepared (scaled down and
// re-encoded by the picker, off the window's thread), then uploaded. The picker is free again
// as soon as its chooser closes, so a second pick while pictures are prepared adds its own
// tiles after theirs. A picture that cannot be prepared leaves the grid with the pick's
// failure text.
//
// Every row counts toward the limit and the counter: stored, uploaded, busy and failed ones.
// A failed upload stays in the grid marked as failed so the user sees what went wrong, but
// it holds no file on the service: it is never reported, cannot be made primary, and can be
// removed, which frees its place. Pictures that uploaded (or came stored with the ad) cannot
// be removed or reordered.
//
// Reports (`filesReported`) follow every successful upload and every saved caption or
// primary choice: the reported files are the items with an id, in grid order, as
// {"id", "source", "is_primary", "title"[, "url"]}.

#include "core/platform/image_picker_channel.h"
#include "core/platform/platform_messenger.h"
#include "core/services/api_service.h"

#include <QAbstractListModel>
#include <QJSValue>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::add {

class AddRepository;

class FilesSectionState : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int maxFiles READ maxFiles WRITE setMaxFiles NOTIFY maxFilesChanged)
    // Every row, failed ones included.
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // The rows that count toward the limit: all of them.
    Q_PROPERTY(int countedFiles READ countedFiles NOTIFY countChanged)
    Q_PROPERTY(int freeSlots READ freeSlots NOTIFY countChanged)
    Q_PROPERTY(bool isFull READ isFull NOTIFY countChanged)
    // "3/10", Latin digits.
    Q_PROPERTY(QString counterText READ counterText NOTIFY countChanged)
    // The rows still being prepared or uploaded.
    Q_PROPERTY(int busyCount READ busyCount NOTIFY progressChanged)
    // The rows whose upload failed, each named for the user by its place in the grid and
    // the chosen file's name ("تصویر ۳: IMG_2041.jpg").
    Q_PROPERTY(QStringList failedNames READ failedNames NOTIFY progressChanged)

public:
    using Json = nlohmann::ordered_json;

    static constexpr int kDefaultMaxFiles = 10;
    static constexpr int kImageQuality = 85;
    static constexpr int kMaxWidth = 2048;

    enum Role {
        ItemIdRole = Qt::UserRole + 1,  // int, or undefined without one
        SourceRole,
        LocalPathRole,
        UrlRole,        // the web address ("" when none)
        ImageUrlRole,   // what the tile draws: the local file, else an http(s) address, else empty
        IsUploadingRole,  // busy: being prepared or uploaded
        IsPrimaryRole,
        TitleRole,      // "" when none
        HasTitleRole,
        IsFailedRole,
    };
    Q_ENUM(Role)

    struct Item
    {
        quint64 key = 0;  // identifies the row for an upload that finishes later
        std::optional<qint64> id;
        QString source;
        QString localPath;
        std::optional<QString> url;
        bool isUploading = false;  // busy: also while being prepared
        bool isPrimary = false;
        std::optional<QString> title;
        bool failed = false;
        QString name;  // the chosen file's name, "" for stored pictures
    };

    // The plain form: its own repository on the application's API base and messenger.
    explicit FilesSectionState(QObject *parent = nullptr);
    // For tests: the REST client and messenger of the caller's choice.
    FilesSectionState(ApiService api, engine::BinaryMessenger *messenger, QObject *parent = nullptr);
    ~FilesSectionState() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int maxFiles() const { return m_maxFiles; }
    void setMaxFiles(int value);
    int countedFiles() const;
    int freeSlots() const { return qMax(0, m_maxFiles - countedFiles()); }
    bool isFull() const { return countedFiles() >= m_maxFiles; }
    QString counterText() const;
    int busyCount() const;
    QStringList failedNames() const;
    const QList<Item> &items() const { return m_items; }

    // The starting pictures (stored maps); read once, later calls do nothing until clear().
    // Not reported.
    void start(const Json &initialFiles, std::optional<qint64> initialPrimaryId);
    Q_INVOKABLE void start(const QVariant &initialFiles, const QVariant &initialPrimaryId);

    Q_INVOKABLE void pickFromCamera();
    Q_INVOKABLE void pickFromGallery();
    // One picture ready to send: added at once, uploaded, reported on success.
    Q_INVOKABLE void uploadFile(const QString &localPath);

    // A row's values for the options sheet: {title, isPrimary, canBePrimary, imageUrl,
    // isFailed}; empty for a row that is uploading (its tile ignores taps) or out of range.
    Q_INVOKABLE QVariantMap optionsFor(int row) const;
    // The options sheet's "ذخیره": the caption (trimmed, none when blank); a ticked box makes
    // this the only primary row unless its upload failed. Reported.
    Q_INVOKABLE void setItemTitleAndPrimary(int row, bool isPrimary, const QString &title);
    // Removes a failed row; false for any other.
    Q_INVOKABLE bool removeItem(int row);
    // Empties the section (a reset of the wizard): uploads still running are forgotten, and
    // the next start() reads its starting pictures again. Not reported: the owner empties
    // its own list.
    Q_INVOKABLE void clear();

    // What the last report said (built from the current rows).
    Json reportedJson() const;
    std::optional<qint64> reportedPrimaryId() const;
    // The same for QML: a list of objects with their keys in request order, and the
    // primary id or undefined.
    Q_INVOKABLE QJSValue reportedFiles() const;
    Q_INVOKABLE QVariant reportedPrimaryIdValue() const;

signals:
    void maxFilesChanged();
    void countChanged();
    void progressChanged();
    void filesReported();
    void errorOccurred(const QString &text);

private:
    void notifyChanged();
    void emitRowChanged(int row);
    int rowOfKey(quint64 key) const;
    // Appends a busy row for the chosen file `name`; answers its key.
    quint64 appendBusyRow(const QString &localPath, const QString &name);
    // The chosen pictures: a busy row each at once, prepared by the picker in order, then
    // uploaded; a picture the picker cannot prepare leaves with `failureText`.
    void addChosen(const QStringList &paths, const QString &failureText);
    void startUpload(quint64 key);
    // Hands the pictures the picker prepared for these rows back to it.
    void releaseFiles(const QList<Item> &items) const;

    AddRepository *m_repository;
    platform::ImagePickerChannel m_picker;
    QList<Item> m_items;
    int m_maxFiles = kDefaultMaxFiles;
    bool m_started = false;
    quint64 m_nextKey = 1;
};

}  // namespace velmora::add
