/*
 * Keeps the loaded conversations and derives each row's texts, icons, tones and picture address
 * when the view reads a role. Its contents change through replaceAll, which reuses existing rows,
 * and append, which adds a further page at the end. The static helpers work on one conversation
 * alone and hold the fallbacks for a missing name, subject or picture; data calls them, and
 * avatarInitial builds on title.
 */
#include "support_list_model.h"

#include <algorithm>

#include "core/utils/digit_helpers.h"
#include "modules/support/utils/support_text.h"
#include "modules/support/utils/support_time.h"

#include <QTextBoundaryFinder>
#include <QUrl>

namespace velmora::support {

int SupportListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QHash<int, QByteArray> SupportListModel::roleNames() const
{
    return {
        {SupportIdRole, "supportId"},       {TitleRole, "title"},
        {SubtitleRole, "subtitle"},         {TimeTextRole, "timeText"},
        {FormatRole, "format"},             {FormatLabelRole, "formatLabel"},
        {FormatIconRole, "formatIcon"},     {StateLabelRole, "stateLabel"},
        {StateIconRole, "stateIcon"},       {StateToneRole, "stateTone"},
        {SeenLabelRole, "seenLabel"},       {SeenIconRole, "seenIcon"},
        {SeenToneRole, "seenTone"},         {UnreadRole, "unread"},
        {UnreadTextRole, "unreadText"},     {AvatarUrlRole, "avatarUrl"},
        {AvatarInitialRole, "avatarInitial"},
    };
}

QVariant SupportListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const SupportModel &s = m_items.at(index.row());
    // Only the exact text "open" counts as open; any other state gets the closed lock and the
    // neutral tone.
    const bool open = s.state == QLatin1String("open");
    switch (role) {
    case SupportIdRole: return s.id;
    case TitleRole: return title(s);
    case SubtitleRole: return subtitle(s);
    // Worked out against the current time at each read, not stored with the row.
    case TimeTextRole: return humanTimeAgo(s.updatedAt, supportNow());
    case FormatRole: return s.format;
    case FormatLabelRole: return formatLabel(s.format);
    case FormatIconRole:
        return s.format == QLatin1String("message") ? QStringLiteral("chat_bubble_outline")
                                                    : QStringLiteral("support_agent");
    case StateLabelRole: return stateLabel(s.state);
    case StateIconRole: return open ? QStringLiteral("lock_open") : QStringLiteral("lock");
    case StateToneRole: return open ? QStringLiteral("success") : QStringLiteral("neutral");
    case SeenLabelRole: return s.unread > 0 ? QStringLiteral("دیده نشده") : QStringLiteral("دیده شد");
    case SeenIconRole: return s.unread > 0 ? QStringLiteral("mark_chat_unread") : QStringLiteral("done_all");
    case SeenToneRole: return s.unread > 0 ? QStringLiteral("warning") : QStringLiteral("neutral");
    case UnreadRole: return s.unread;
    case UnreadTextRole: return toPersianDigits(QString::number(s.unread));
    case AvatarUrlRole: return avatarUrl(s);
    case AvatarInitialRole: return avatarInitial(s);
    default: return {};
    }
}

void SupportListModel::replaceAll(const QList<SupportModel> &items)
{
    // Rows changed in place rather than a reset, which would put the list back at its top: a
    // refreshed first page shows where the user had scrolled.
    const int kept = int(std::min(m_items.size(), items.size()));
    // With 40 rows shown and 20 arriving, kept is 20: rows 20 to 39 go, rows 0 to 19 are
    // overwritten and nothing is inserted. With 5 shown and 8 arriving, all 5 are overwritten and
    // rows 5 to 7 are inserted.
    if (m_items.size() > kept) {
        beginRemoveRows({}, kept, int(m_items.size()) - 1);
        m_items.resize(kept);
        endRemoveRows();
    }
    for (int i = 0; i < kept; ++i)
        m_items[i] = items.at(i);
    // The signal names no roles, which tells views that every role of these rows may have changed.
    // With nothing kept, index(kept - 1) would be an invalid index, hence the test.
    if (kept > 0)
        Q_EMIT dataChanged(index(0), index(kept - 1));
    if (items.size() > kept) {
        // Row ranges include their last row, so the end is the new size minus one.
        beginInsertRows({}, kept, int(items.size()) - 1);
        m_items.append(items.mid(kept));
        endInsertRows();
    }
}

void SupportListModel::append(const QList<SupportModel> &items)
{
    // An empty page would announce a range whose last row lies before its first, which the model
    // protocol does not allow.
    if (items.isEmpty())
        return;
    beginInsertRows({}, int(m_items.size()), int(m_items.size() + items.size() - 1));
    m_items.append(items);
    endInsertRows();
}

QString SupportListModel::title(const SupportModel &support)
{
    return support.name.isEmpty() ? QStringLiteral("بدون عنوان") : support.name;
}

QString SupportListModel::subtitle(const SupportModel &support)
{
    // When a subject is attached its name is used as it stands; the format decides only for
    // conversations without one.
    if (support.supportable)
        return support.supportable->name;
    return support.format == QLatin1String("ticket") ? QStringLiteral("گفتگو با پشتیبانی")
                                                     : QStringLiteral("مکالمه");
}

QString SupportListModel::avatarUrl(const SupportModel &support)
{
    // The contact's picture comes first; the user's is taken only when there is no contact or the
    // contact has no thumbnail value.
    const std::optional<QString> &thumbnail = support.contact && support.contact->thumbnail
                                                  ? support.contact->thumbnail
                                                  : support.user.thumbnail;
    const QString address = thumbnail.value_or(QString()).trimmed();
    // Pictures load only from the web.
    const QString scheme = QUrl(address).scheme().toLower();
    // An empty address has no scheme, so a missing picture and one with another scheme both end as
    // an empty string. The trimmed address is returned with its original letter case.
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ? address : QString();
}

QString SupportListModel::avatarInitial(const SupportModel &support)
{
    const QString text = title(support);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The boundary is that of a grapheme, so a letter with combining marks or an emoji made of
    // several code units stays whole. An unnamed conversation gives the first letter of the
    // placeholder title.
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? text.left(end) : QString();
}

}  // namespace velmora::support
