/*
 * Turns a flat list of category nodes into the rows, title and breadcrumbs of a menu that is
 * walked level by level or searched. The stack of ids is the central state: its first entry is the
 * root and its last is the level on show. Setters and taps change the items, the stack or the
 * search text and then emit changed(), while the readers keep no cache and work everything out
 * again from those three. The stack keeps at least one entry throughout, which the unguarded calls
 * to last() rely on.
 */
#include "category_flat_menu_state.h"

#include "core/utils/digit_helpers.h"

#include <algorithm>

namespace velmora::ads {

namespace {

// The white space of ECMAScript's \s.
bool isScriptSpace(char16_t c)
{
    // Each code here fits in one UTF-16 unit, so testing a string unit by unit misses none. The
    // range in the default branch ends at 0x200A, which leaves the zero-width non-joiner, 0x200C,
    // outside it.
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

struct Badge
{
    const char16_t *key;
    const char16_t *text;
    const char *background;
    const char *color;
};

constexpr Badge kBadges[] = {
    {u"new", u"جدید", "#198754", "#FFFFFF"},
    {u"only_new", u"فقط نو", "#0D6EFD", "#FFFFFF"},
    {u"popular", u"محبوب", "#6F42C1", "#FFFFFF"},
    {u"special", u"ویژه", "#FFC107", "#212529"},
    {u"hot", u"داغ", "#DC3545", "#FFFFFF"},
    {u"on_sale", u"حراج", "#0DCAF0", "#000000"},
    {u"wholesale", u"فروش عمده", "#20C997", "#000000"},
    {u"adult", u"+۱۸", "#212529", "#FFFFFF"},
};

}  // namespace

CategoryFlatMenuState::CategoryFlatMenuState(QObject *parent) : QObject(parent) {}

// Name and query must both pass through here before they are compared, or equal words in different
// spellings would not meet. For example, "  AB\t\tC " becomes "ab c".
QString CategoryFlatMenuState::normalize(const QString &text)
{
    QString lowered = toAsciiDigits(text).toLower();
    lowered.replace(QChar(0x064A), QChar(0x06CC));
    lowered.replace(QChar(0x0643), QChar(0x06A9));
    QString collapsed;
    collapsed.reserve(lowered.size());
    bool inSpace = false;
    for (const QChar ch : std::as_const(lowered)) {
        if (isScriptSpace(ch.unicode())) {
            if (!inSpace)
                collapsed.append(QLatin1Char(' '));
            inSpace = true;
        } else {
            collapsed.append(ch);
            inSpace = false;
        }
    }
    return collapsed.trimmed();
}

// With the name "Used Cars" and the query "CAR", the needle is "car", found at 5 and ending at 8,
// which gives "Used ", "Car" and "s".
QStringList CategoryFlatMenuState::highlightParts(const QString &name, const QString &query)
{
    if (query.trimmed().isEmpty())
        return {name, QString(), QString()};
    const QString needle = normalize(query);
    const qsizetype p = normalize(name).indexOf(needle);
    // A query of U+FEFF alone passes the blank test above, since trimmed() does not count it as
    // space, yet normalises to nothing. An empty needle would be found at position 0, so it is
    // turned away here.
    if (needle.isEmpty() || p < 0)
        return {name, QString(), QString()};
    // Positions of the normalised name applied to the name as it stands, clamped to its end.
    const qsizetype start = std::min(p, name.size());
    const qsizetype end = std::min(p + needle.size(), name.size());
    return {name.left(start), name.mid(start, end - start), name.mid(end)};
}

QVariantMap CategoryFlatMenuState::badgeStyle(const QString &key)
{
    // The map for no badge carries only the text key, so a reader must test the text before using
    // the colours.
    if (key.isEmpty() || key == QLatin1String("noraml"))
        return {{QStringLiteral("text"), QString()}};
    for (const Badge &badge : kBadges) {
        if (key == QStringView(badge.key))
            return {{QStringLiteral("text"), QString::fromUtf16(badge.text)},
                    {QStringLiteral("background"), QString::fromLatin1(badge.background)},
                    {QStringLiteral("color"), QString::fromLatin1(badge.color)}};
    }
    // An unknown key is shown as its own label on grey, so a new badge still appears before it has
    // an entry in the table.
    return {{QStringLiteral("text"), key},
            {QStringLiteral("background"), QStringLiteral("#9E9E9E")},
            {QStringLiteral("color"), QStringLiteral("#FFFFFF")}};
}

// The stack is left alone, so a reload keeps the level on show. If that level's node is gone from
// the new list, the lookups return null and the readers fall back to their defaults.
void CategoryFlatMenuState::setItems(const QVariantList &items)
{
    m_itemValues = items;
    m_items.clear();
    m_items.reserve(items.size());
    for (const QVariant &item : items)
        m_items.append(item.value<CategoryFlatModel>());
    Q_EMIT changed();
}

void CategoryFlatMenuState::setItemList(const QList<CategoryFlatModel> &items)
{
    m_items = items;
    m_itemValues.clear();
    for (const CategoryFlatModel &item : items)
        m_itemValues.append(QVariant::fromValue(item));
    Q_EMIT changed();
}

// Restarts the walk even when the id is the same, because ids stacked above the old root may not
// belong under the new one.
void CategoryFlatMenuState::setRootId(qint64 id)
{
    m_rootId = id;
    m_navStack = {id};
    Q_EMIT changed();
}

void CategoryFlatMenuState::setRootTitle(const QString &title)
{
    m_rootTitle = title;
    Q_EMIT changed();
}

void CategoryFlatMenuState::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    // Only a truly empty text resets the level. Blanks alone leave the stack as it is and do not
    // count as searching, so the current level stays on show.
    if (text.isEmpty())
        m_navStack = {m_rootId};
    Q_EMIT changed();
}

// The pointer leads into m_items and dies when the items are replaced, so callers use it at once
// and do not store it. With duplicate ids the first entry wins.
const CategoryFlatModel *CategoryFlatMenuState::find(qint64 id) const
{
    for (const CategoryFlatModel &item : m_items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

const CategoryFlatModel *CategoryFlatMenuState::currentParentNode() const
{
    return find(m_navStack.last());
}

QList<CategoryFlatModel> CategoryFlatMenuState::currentLevel() const
{
    QList<CategoryFlatModel> level;
    const qint64 parent = m_navStack.last();
    for (const CategoryFlatModel &item : m_items) {
        if (item.parentId == parent)
            level.append(item);
    }
    // The stable sort keeps siblings with an equal order value in the sequence of the source list.
    std::stable_sort(level.begin(), level.end(),
                     [](const CategoryFlatModel &a, const CategoryFlatModel &b) { return a.order < b.order; });
    return level;
}

QList<CategoryFlatModel> CategoryFlatMenuState::searchResults() const
{
    const QString needle = normalize(m_searchText);
    // Every name contains the empty string, so without this test such a query would list the whole
    // tree.
    if (needle.isEmpty())
        return {};
    QList<CategoryFlatModel> results;
    for (const CategoryFlatModel &item : m_items) {
        if (normalize(item.name).contains(needle))
            results.append(item);
    }
    return results;
}

QString CategoryFlatMenuState::title() const
{
    if (m_navStack.size() > 1) {
        const CategoryFlatModel *node = currentParentNode();
        return node ? node->name : QStringLiteral("انتخاب دسته‌بندی");
    }
    return m_rootTitle.isEmpty() ? QStringLiteral("انتخاب دسته‌بندی") : m_rootTitle;
}

// The trail comes from the current node's own path, not from the stack. At a root that has no node
// in the list, only the home crumb remains.
QVariantList CategoryFlatMenuState::crumbs() const
{
    QVariantList list;
    list.append(QVariantMap{{QStringLiteral("id"), QVariant::fromValue(nullptr)},
                            {QStringLiteral("title"), QStringLiteral("خانه")}});
    if (const CategoryFlatModel *node = currentParentNode()) {
        for (const FlatBreadcrumb &step : node->path)
            list.append(QVariantMap{{QStringLiteral("id"), step.id}, {QStringLiteral("title"), step.name}});
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        QVariantMap crumb = list[i].toMap();
        crumb.insert(QStringLiteral("isLast"), i == list.size() - 1);
        list[i] = crumb;
    }
    return list;
}

// The back row comes first when there is a level to return to, and the show-all row closes even an
// empty level. A search drops both, since its hits come from the whole tree.
QVariantList CategoryFlatMenuState::rows() const
{
    QVariantList list;
    const bool searching = isSearching();
    if (!searching && canGoBack())
        list.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("back")}});
    const QList<CategoryFlatModel> nodes = searching ? searchResults() : currentLevel();
    for (const CategoryFlatModel &node : nodes) {
        const QStringList parts = highlightParts(node.name, m_searchText);
        list.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("item")},
                                {QStringLiteral("id"), node.id},
                                {QStringLiteral("name"), node.name},
                                {QStringLiteral("before"), parts[0]},
                                {QStringLiteral("match"), parts[1]},
                                {QStringLiteral("after"), parts[2]},
                                {QStringLiteral("icon"), node.icon},
                                {QStringLiteral("hasChildren"), node.hasChildren},
                                {QStringLiteral("badge"), badgeStyle(node.badge.value_or(QString()))}});
    }
    if (!searching) {
        const CategoryFlatModel *parent = currentParentNode();
        list.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("showAll")},
                                {QStringLiteral("name"), parent ? QStringLiteral("نمایش همهٔ ") + parent->name
                                                                : QStringLiteral("نمایش همهٔ آگهی‌ها")}});
    }
    return list;
}

QString CategoryFlatMenuState::tapItem(qint64 id)
{
    const CategoryFlatModel *node = find(id);
    if (!node)
        return QString();
    // A search hit can lie anywhere in the tree, so its stack is rebuilt from its path. Appending
    // it to the current stack, as the branch below does for a child, would give it the wrong
    // ancestors.
    if (node->hasChildren && isSearching()) {
        navigateToNode(*node);
        return QStringLiteral("jump");
    }
    if (node->hasChildren) {
        m_navStack.append(node->id);
        Q_EMIT changed();
        return QStringLiteral("open");
    }
    return QStringLiteral("select");
}

void CategoryFlatMenuState::navigateToNode(const CategoryFlatModel &node)
{
    // Ends the search without the return to the first level an emptied field causes.
    QList<qint64> stack{m_rootId};
    for (const FlatBreadcrumb &step : node.path)
        stack.append(step.id);
    // The path may or may not end with the node itself. With root 0 and node 12, the paths 5, 12
    // and 5 alone both give the stack 0, 5, 12.
    if (!stack.contains(node.id))
        stack.append(node.id);
    m_searchText.clear();
    m_navStack = stack;
    Q_EMIT changed();
}

void CategoryFlatMenuState::goBack()
{
    if (m_navStack.size() <= 1)
        return;
    m_navStack.removeLast();
    Q_EMIT changed();
}

void CategoryFlatMenuState::tapCrumb(int index)
{
    const QVariantList list = crumbs();
    if (index < 0 || index >= list.size())
        return;
    const QVariant tapped = list[index].toMap().value(QStringLiteral("id"));
    const QVariant last = list.last().toMap().value(QStringLiteral("id"));
    const bool tappedHome = tapped.isNull();
    // Nullness is compared before the numbers because a null id converts to 0 and home would
    // otherwise equal a category with id 0. Tapping the crumb already on show changes nothing.
    if (tappedHome == last.isNull() && (tappedHome || tapped.toLongLong() == last.toLongLong()))
        return;
    if (tappedHome) {
        m_navStack = {m_rootId};
    } else {
        const qint64 id = tapped.toLongLong();
        QList<qint64> stack{m_rootId};
        if (const CategoryFlatModel *node = currentParentNode()) {
            // Copies the path down to the tapped crumb and drops the deeper levels: with root 0
            // and path 5, 12, 30, a tap on 12 leaves 0, 5, 12.
            for (const FlatBreadcrumb &step : node->path) {
                stack.append(step.id);
                if (step.id == id)
                    break;
            }
        }
        if (!stack.contains(id))
            stack.append(id);
        m_navStack = stack;
    }
    Q_EMIT changed();
}

QVariant CategoryFlatMenuState::showAllTarget() const
{
    const CategoryFlatModel *parent = currentParentNode();
    // A wrapped nullptr reaches QML as null, whereas an empty QVariant would arrive as undefined.
    return parent ? QVariant::fromValue(*parent) : QVariant::fromValue(nullptr);
}

QVariant CategoryFlatMenuState::node(qint64 id) const
{
    const CategoryFlatModel *found = find(id);
    return found ? QVariant::fromValue(*found) : QVariant::fromValue(nullptr);
}

}  // namespace velmora::ads
