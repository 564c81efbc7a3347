/*
 * Filters, sorts and labels picker rows that reach C++ from QML in several shapes, through free
 * functions and a QML singleton that forwards to them. Row fields are read through rowField, so
 * maps, value types and wrapped QJSValues are handled alike. A search normalises the query,
 * returns the level as it came when nothing is left of it, and otherwise passes the rows to
 * matching with the same normaliser, so name and query are compared in one form. Nothing here
 * keeps state between calls, so the order of calls does not matter.
 */
#include "picker_rules.h"

#include "modules/ads/controllers/category_flat_menu_state.h"
#include "modules/ads/models/ads_search_text.h"
#include "modules/ads/models/category_flat_model.h"

#include <QJSValue>
#include <QMetaProperty>

#include <algorithm>

namespace velmora::add::pickers {

namespace {

constexpr char16_t kArabicYeh = 0x064A;
constexpr char16_t kPersianYeh = 0x06CC;
constexpr char16_t kArabicKaf = 0x0643;
constexpr char16_t kPersianKaf = 0x06A9;
constexpr char16_t kZwnj = 0x200C;

QString lettersNormalized(const QString &text)
{
    // After the trim each replacement swaps one character for one, so two blanks inside a name
    // stay two blanks.
    QString result = text.trimmed();
    result.replace(QChar(kArabicYeh), QChar(kPersianYeh));
    result.replace(QChar(kArabicKaf), QChar(kPersianKaf));
    result.replace(QChar(kZwnj), QLatin1Char(' '));
    return result;
}

qint64 orderOf(const QVariant &row)
{
    // A missing or non-numeric "order" converts to 0, so such a row sorts ahead of the positive
    // ones.
    return rowField(row, "order").toLongLong();
}

QString nameOf(const QVariant &row)
{
    return rowField(row, "name").toString();
}

// The needle must already have gone through the same `normalize`; only the names are normalised
// here, once per row.
QVariantList matching(const QVariantList &rows, const QString &needle,
                      QString (*normalize)(const QString &))
{
    QVariantList result;
    for (const QVariant &row : rows) {
        if (normalize(nameOf(row)).contains(needle))
            result.append(row);
    }
    // Stability keeps rows of equal order as they came: orders 2, 1, 2 become 1 and then the two
    // 2s in their first sequence. The sort runs on the copied hits, never on the caller's list.
    std::stable_sort(result.begin(), result.end(), [](const QVariant &a, const QVariant &b) {
        return orderOf(a) < orderOf(b);
    });
    return result;
}


}  // namespace

QString normalizeCategoryQuery(const QString &text)
{
    // The same normaliser as the ads page's category and city search.
    return ads::normalize(text);
}

QString normalizeLocationQuery(const QString &text)
{
    return lettersNormalized(text).toLower();
}

QVariant rowField(const QVariant &row, const char *name)
{
    // A row built in JavaScript arrives wrapped; it is converted to a plain variant and read
    // again, so a JS object ends up in the map branch below.
    if (row.metaType().id() == qMetaTypeId<QJSValue>())
        return rowField(row.value<QJSValue>().toVariant(), name);
    if (row.typeId() == QMetaType::QVariantMap)
        return row.toMap().value(QString::fromLatin1(name));
    // readOnGadget needs the address of the value itself. For a QObject pointer constData() would
    // be the address of the pointer, so those rows are turned away along with types that have no
    // meta-object.
    const QMetaObject *meta = row.metaType().metaObject();
    if (!meta || (row.metaType().flags() & QMetaType::PointerToQObject))
        return {};
    const int index = meta->indexOfProperty(name);
    return index < 0 ? QVariant() : meta->property(index).readOnGadget(row.constData());
}

QVariantList filterCategories(const QVariantList &items, const QString &query)
{
    const QString needle = normalizeCategoryQuery(query);
    // Without a query the level keeps its incoming order; sorting by "order" happens only for
    // search results.
    if (query.trimmed().isEmpty() || needle.isEmpty())
        return items;
    return matching(items, needle, &normalizeCategoryQuery);
}

QVariantList filterLocations(const QVariantList &items, const QVariantList &allItems,
                             const QString &query)
{
    const QString needle = normalizeLocationQuery(query);
    // Blanks need no test of their own, because the normaliser trims: "   " already gives an empty
    // needle.
    if (query.isEmpty() || needle.isEmpty())
        return items;
    return matching(allItems.isEmpty() ? items : allItems, needle, &normalizeLocationQuery);
}

QVariantList crumbs(const QVariantList &path, const QString &title, const QString &fallbackTitle)
{
    // The path's own crumbs go back to the controller as they came.
    if (!path.isEmpty())
        return path;
    ads::FlatBreadcrumb fallback;
    fallback.id = 0;
    fallback.name = title.isEmpty() ? fallbackTitle : title;
    // This list holds a single crumb, so backLabel gives an empty text for it.
    return {QVariant::fromValue(fallback)};
}

QString backLabel(const QVariantList &crumbs)
{
    // Guards the index below: with three crumbs the label takes the name at index 1, the parent of
    // the current level.
    if (crumbs.size() < 2)
        return {};
    return QStringLiteral("بازگشت به ") + nameOf(crumbs.at(crumbs.size() - 2));
}

BadgeStyle badgeStyle(const QString &key)
{
    // The same badge names and colours as the ads page's category sheet.
    const QVariantMap style = ads::CategoryFlatMenuState::badgeStyle(key);
    const QString text = style.value(QStringLiteral("text")).toString();
    // The label text alone decides visibility; without it the default BadgeStyle, with `visible`
    // false, is returned and the colours are ignored.
    if (text.isEmpty())
        return {};
    return {true, text, style.value(QStringLiteral("background")).toString(),
            style.value(QStringLiteral("color")).toString()};
}

QVariantMap iconChoice(const QVariant &icon)
{
    QStringList parts;
    const QVariant plain = icon.metaType().id() == qMetaTypeId<QJSValue>()
                               ? icon.value<QJSValue>().toVariant()
                               : icon;
    for (const QVariant &part : plain.toList())
        parts.append(part.toString());
    // Assigning instead of appending matters, since toList() can convert a QStringList too and the
    // parts would otherwise appear twice.
    if (plain.typeId() == QMetaType::QStringList)
        parts = plain.toStringList();
    // value(0) gives an empty text for an empty list, which then falls to "generic" instead of
    // reading out of range.
    const QString family = parts.value(0);
    const QString kind = family == QLatin1String("icong") || family == QLatin1String("iconix")
                             ? family
                             : QStringLiteral("generic");
    // For example, ["icong", "home"] gives kind "icong" and name "home", while ["other"] gives
    // "generic" and an empty name.
    return {{QStringLiteral("kind"), kind},
            {QStringLiteral("name"), parts.size() >= 2 ? parts.at(1) : QString()}};
}

// ---- QML face ----

QString AddPickerRules::normalizeCategoryQuery(const QString &text) const
{
    // The `pickers::` prefix is required in these forwarders: the member hides the free function
    // of the same name, so an unqualified call would call itself.
    return pickers::normalizeCategoryQuery(text);
}
QString AddPickerRules::normalizeLocationQuery(const QString &text) const
{
    return pickers::normalizeLocationQuery(text);
}
bool AddPickerRules::categoryNameMatches(const QString &name, const QString &query) const
{
    const QString needle = pickers::normalizeCategoryQuery(query);
    // Every text contains the empty one, so without the first test a blank query would match each
    // name. Here blank means no match, whereas filterCategories then returns all rows.
    return !query.trimmed().isEmpty() && pickers::normalizeCategoryQuery(name).contains(needle);
}
QVariantList AddPickerRules::filterCategories(const QVariantList &items, const QString &query) const
{
    return pickers::filterCategories(items, query);
}
QVariantList AddPickerRules::filterLocations(const QVariantList &items, const QVariantList &allItems,
                                             const QString &query) const
{
    return pickers::filterLocations(items, allItems, query);
}
QVariantList AddPickerRules::crumbs(const QVariantList &path, const QString &title,
                                    const QString &fallbackTitle) const
{
    return pickers::crumbs(path, title, fallbackTitle);
}
QString AddPickerRules::backLabel(const QVariantList &crumbs) const
{
    return pickers::backLabel(crumbs);
}
QVariantMap AddPickerRules::badgeStyle(const QString &key) const
{
    // BadgeStyle has no meta-object, so its fields are copied into a map whose keys QML can read.
    const BadgeStyle style = pickers::badgeStyle(key);
    return {{QStringLiteral("visible"), style.visible},
            {QStringLiteral("label"), style.label},
            {QStringLiteral("background"), style.background},
            {QStringLiteral("color"), style.color}};
}
QVariantMap AddPickerRules::iconChoice(const QVariant &icon) const
{
    return pickers::iconChoice(icon);
}

}  // namespace velmora::add::pickers
