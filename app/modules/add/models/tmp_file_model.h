#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::add {

// The service's record of one uploaded temporary file ("frontend/tmp_files/upload"). Read
// strictly: "id" must be a number, the texts must be texts and "size" a number when present;
// anything else fails with a Type ApiException.
struct TmpFileModel
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QVariant name READ nameValue CONSTANT)
    Q_PROPERTY(QString disk MEMBER disk CONSTANT)
    Q_PROPERTY(QString path MEMBER path CONSTANT)
    Q_PROPERTY(QString mimeType MEMBER mimeType CONSTANT)
    Q_PROPERTY(qint64 size MEMBER size CONSTANT)
    Q_PROPERTY(QVariant url READ urlValue CONSTANT)

public:
    qint64 id = 0;
    std::optional<QString> name;
    QString disk;
    QString path;
    QString mimeType;
    qint64 size = 0;
    std::optional<QString> url;

    static TmpFileModel fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    QVariant nameValue() const { return name ? QVariant(*name) : QVariant(); }
    QVariant urlValue() const { return url ? QVariant(*url) : QVariant(); }
    bool operator==(const TmpFileModel &) const = default;
};

}  // namespace velmora::add
