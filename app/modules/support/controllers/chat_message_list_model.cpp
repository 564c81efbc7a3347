/*
 * Keeps one conversation's messages and works out each bubble's values when the view reads a role.
 * replaceAll sets the whole list and insertInIdOrder grows it, counting on the rows already being
 * in ascending id order. Insertion does not look for duplicates, so callers ask containsId first.
 */
#include "chat_message_list_model.h"

#include "modules/support/utils/support_text.h"
#include "modules/support/utils/support_time.h"

#include <algorithm>

namespace velmora::support {

int ChatMessageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_messages.size());
}

QHash<int, QByteArray> ChatMessageListModel::roleNames() const
{
    return {{MessageIdRole, "messageId"}, {TextRole, "text"}, {TimeTextRole, "timeText"},
            {IsOwnRole, "isOwn"}, {IsStaffRole, "isStaff"}};
}

QVariant ChatMessageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_messages.size())
        return {};
    const ChatMessageModel &m = m_messages.at(index.row());
    switch (role) {
    case MessageIdRole: return m.id;
    case TextRole: return stripHtml(m.message);
    // The text is computed against the current time at each read, so a shown time moves on only
    // when the view reads the role again.
    case TimeTextRole: return toHumanTime(m.createdAt, supportNow());
    case IsOwnRole: return m.isMe && !m.isStaff();
    case IsStaffRole: return m.isStaff();
    default: return {};
    }
}

bool ChatMessageListModel::containsId(qint64 id) const
{
    return std::any_of(m_messages.cbegin(), m_messages.cend(),
                       [id](const ChatMessageModel &m) { return m.id == id; });
}

void ChatMessageListModel::replaceAll(const QList<ChatMessageModel> &messages)
{
    beginResetModel();
    m_messages = messages;
    endResetModel();
}

void ChatMessageListModel::insertInIdOrder(const ChatMessageModel &message)
{
    // With ids 3, 5 and 9, message 7 stops at 9 and takes row 2, while message 12 finds no later
    // one and takes row 3, the end.
    const auto later = std::find_if(m_messages.cbegin(), m_messages.cend(),
                                    [&message](const ChatMessageModel &m) { return m.id > message.id; });
    const int row = int(later - m_messages.cbegin());
    beginInsertRows({}, row, row);
    m_messages.insert(row, message);
    endInsertRows();
}

}  // namespace velmora::support
