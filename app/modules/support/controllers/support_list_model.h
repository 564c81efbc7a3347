#pragma once

#include "modules/support/models/support_models.h"

#include <QAbstractListModel>
#include <QList>

namespace velmora::support {

// The loaded conversations as list rows. Each row carries what its view shows, worked out
// here: title, subtitle, relative time, chip labels and tones, unread count, avatar.
class SupportListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        SupportIdRole = Qt::UserRole + 1,
        TitleRole,         // the name, or "بدون عنوان"
        SubtitleRole,
        TimeTextRole,      // relative time with Persian digits, "" when unreadable
        FormatRole,
        FormatLabelRole,
        FormatIconRole,
        StateLabelRole,
        StateIconRole,
        StateToneRole,     // "neutral" or "success"
        SeenLabelRole,
        SeenIconRole,
        SeenToneRole,      // "neutral" or "warning"
        UnreadRole,
        UnreadTextRole,    // the count in Persian digits
        AvatarUrlRole,     // an http(s) address, or ""
        AvatarInitialRole, // the title's first character, for rows without a picture
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<SupportModel> &items() const { return m_items; }
    void replaceAll(const QList<SupportModel> &items);
    void append(const QList<SupportModel> &items);

    // Rules of one row, for the delegate and for tests.
    static QString title(const SupportModel &support);
    static QString subtitle(const SupportModel &support);
    static QString avatarUrl(const SupportModel &support);
    static QString avatarInitial(const SupportModel &support);

private:
    QList<SupportModel> m_items;
};

}  // namespace velmora::support
