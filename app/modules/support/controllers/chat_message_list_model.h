#pragma once

#include "modules/support/models/chat_models.h"

#include <QAbstractListModel>
#include <QList>

namespace velmora::support {

// The messages of one conversation as bubbles, oldest first.
class ChatMessageListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1,
        TextRole,      // the message without markup
        TimeTextRole,  // relative time with Latin digits
        IsOwnRole,     // the user's own message (never a staff message)
        IsStaffRole,   // written by the service's staff
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ChatMessageModel> &messages() const { return m_messages; }
    bool containsId(qint64 id) const;
    void replaceAll(const QList<ChatMessageModel> &messages);
    // Placed in id order: before the first message with a higher id, else at the end.
    void insertInIdOrder(const ChatMessageModel &message);

private:
    QList<ChatMessageModel> m_messages;
};

}  // namespace velmora::support
