/*
 * Turns the pricing rules handed over by QML into display maps, and those maps into a total. Each
 * rule becomes JSON, passes the mode filter and is read into a PricingRuleVM; `visibleRules` then
 * adds net price and lock state. `totalPrice` works on those finished maps, so `visibleRules` has
 * to run first. The logic sits in the free functions, and the QML class wraps them, treating an
 * object that is not an AddController as a create form without locks. Nothing is stored between
 * calls.
 */
#include "add_wizard_rules.h"

#include "core/utils/digit_helpers.h"
#include "modules/add/controllers/add_controller.h"
#include "modules/add/controllers/add_values.h"
#include "modules/add/models/add_form_model.h"

#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace velmora::add {

using Json = nlohmann::ordered_json;

namespace wizard {

// Unreadable input gives 0, which `buildVisibleRules` relies on: an id of 0 drops the rule and a
// price of 0 costs nothing. A text must be a whole number throughout, so "12.0" gives 0.
qint64 safeInt(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? static_cast<qint64>(std::trunc(number)) : 0;
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 parsed = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

QString safeString(const Json &value)
{
    if (value.is_null())
        return {};
    // A text is taken out directly because `dump` would put it in quotes.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

bool safeBool(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number_integer())
        return value.get<qint64>() != 0;
    // Not truncated, so 0.5 counts as true here, while `readFlag` gives false for it.
    if (value.is_number_float())
        return value.get<double>() != 0.0;
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed().toLower();
        return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
    }
    return false;
}

Json ruleToJson(const QVariant &item)
{
    // The stored type must match exactly. Anything else ends as null, which `buildVisibleRules`
    // skips.
    if (item.metaType() == QMetaType::fromType<PricingRule>())
        return item.value<PricingRule>().toJson();
    if (item.metaType() == QMetaType::fromType<QJSValue>())
        return jsValueToJson(item.value<QJSValue>());
    if (item.metaType() == QMetaType::fromType<QVariantMap>())
        return variantToJson(item);
    return Json();
}

QList<PricingRuleVM> buildVisibleRules(const QVariantList &rules, bool isEditMode)
{
    QList<PricingRuleVM> visible;
    for (const QVariant &item : rules) {
        const Json json = ruleToJson(item);
        if (!json.is_object())
            continue;
        const Json form = json.contains("form") ? json.at("form") : Json();
        QString kind = form.is_string() ? QString::fromStdString(form.get<std::string>()).toLower()
                                        : safeString(form).toLower();
        // A missing, null or empty "form" arrives here as an empty text and is offered in both
        // modes. An unknown kind matches none of the tests below and stays hidden.
        if (kind.isEmpty())
            kind = QStringLiteral("both");
        const bool shown = kind == QLatin1String("both")
                           || (!isEditMode && kind == QLatin1String("create"))
                           || (isEditMode && kind == QLatin1String("edit"));
        if (!shown)
            continue;
        const qint64 id = safeInt(json.value("id", Json()));
        // Selection and locking go by id, so a rule whose id is missing or unreadable could not be
        // matched later.
        if (id <= 0)
            continue;
        PricingRuleVM rule;
        rule.id = id;
        rule.name = safeString(json.value("name", Json()));
        rule.description = safeString(json.value("description", Json()));
        rule.isRequired = safeBool(json.value("required", Json()));
        rule.price = safeInt(json.value("price", Json()));
        rule.discountPercent = safeInt(json.value("discount_percent", Json()));
        visible.append(rule);
    }
    return visible;
}

// The ids are sorted so that a mere change of order gives the same result: ids 7 and 3 give
// "2:3,7", and no rules give "0:". Prices and names are not part of it, so a change in them goes
// unnoticed.
QString rulesFingerprint(const QList<PricingRuleVM> &rules)
{
    QList<qint64> ids;
    for (const PricingRuleVM &rule : rules)
        ids.append(rule.id);
    std::sort(ids.begin(), ids.end());
    QStringList parts;
    for (qint64 id : ids)
        parts.append(QString::number(id));
    return QString::number(rules.size()) + u':' + parts.join(u',');
}

qint64 netPrice(qint64 price, qint64 discountPercent)
{
    if (price <= 0)
        return 0;
    if (discountPercent <= 0)
        return price;
    // A discount of 100 % or more leaves nothing to pay, never a negative price.
    if (discountPercent >= 100)
        return 0;
    // The division cuts the discount down to a whole number, which rounds in favour of the price:
    // 999 at 10 % gives 9990 / 100 = 99 off, so 900 remains.
    return price - (price * discountPercent) / 100;
}

bool isDiscounted(qint64 price, qint64 discountPercent)
{
    // A discount of 100 % or more counts too, so such a rule is marked discounted with a net price
    // of 0.
    return discountPercent >= 1 && price > 0;
}

QString formatMoney(qint64 amount)
{
    if (amount < 1)
        return QStringLiteral("۰ تومان");
    return toPersianDigits(addThousandsSeparator(QString::number(amount))) + QStringLiteral(" تومان");
}

bool isOpenablePayLink(const QString &link)
{
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Strict mode refuses malformed text, which the default tolerant mode would try to correct. A
    // link without a scheme parses as relative and is refused as well.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool isNewForm(const AddController &controller)
{
    if (controller.selectedCategory() || controller.selectedLocation() || controller.hasTmpFiles())
        return false;
    // Null and blank text count as unfilled. Any other value, even false, 0 or an empty list,
    // makes the form no longer new.
    for (const auto &[key, value] : controller.baseFieldValues().items()) {
        if (value.is_null())
            continue;
        if (value.is_string()
            && QString::fromStdString(value.get<std::string>()).trimmed().isEmpty())
            continue;
        return false;
    }
    return true;
}

}  // namespace wizard

QVariantList AddWizardRules::stepHeaderItems() const
{
    const QString titles[] = {QStringLiteral("مرحله ۱"), QStringLiteral("مرحله ۲"), QStringLiteral("مرحله ۳")};
    const QString subtitles[] = {QStringLiteral("اطلاعات پایه"), QStringLiteral("جزئیات آگهی"),
                                 QStringLiteral("بازبینی و ثبت")};
    QVariantList items;
    for (int i = 0; i < 3; ++i) {
        // The shown number starts at 1, whereas `clampStep` keeps step indexes from 0 to 2.
        items.append(QVariantMap{{QStringLiteral("number"), i + 1},
                                 {QStringLiteral("title"), titles[i]},
                                 {QStringLiteral("subtitle"), subtitles[i]}});
    }
    return items;
}

bool AddWizardRules::isNewForm(QObject *controller) const
{
    // The cast gives null for a null pointer or another type, and the form then counts as new.
    const auto *add = qobject_cast<const AddController *>(controller);
    return add ? wizard::isNewForm(*add) : true;
}

QVariantList AddWizardRules::visibleRules(const QVariantList &rules, QObject *controller) const
{
    const auto *add = qobject_cast<const AddController *>(controller);
    const bool editMode = add && add->isEditMode();
    QVariantList list;
    for (const PricingRuleVM &rule : wizard::buildVisibleRules(rules, editMode)) {
        const bool locked = add && add->isPricingRuleLocked(rule.id);
        // In edit mode a locked optional service counts as paid and is not charged again. A
        // required one stays chargeable even when locked: it gets alreadyPaid false, chargeable
        // true and fixed true.
        const bool alreadyPaid = editMode && !rule.isRequired && locked;
        list.append(QVariantMap{
            {QStringLiteral("id"), rule.id},
            {QStringLiteral("name"), rule.name},
            {QStringLiteral("description"), rule.description},
            {QStringLiteral("isRequired"), rule.isRequired},
            {QStringLiteral("price"), rule.price},
            {QStringLiteral("discountPercent"), rule.discountPercent},
            {QStringLiteral("netPrice"), wizard::netPrice(rule.price, rule.discountPercent)},
            {QStringLiteral("discounted"), wizard::isDiscounted(rule.price, rule.discountPercent)},
            {QStringLiteral("locked"), locked},
            {QStringLiteral("alreadyPaid"), alreadyPaid},
            {QStringLiteral("chargeable"), !alreadyPaid},
            {QStringLiteral("fixed"), locked || rule.isRequired},
        });
    }
    return list;
}

QString AddWizardRules::fingerprint(const QVariantList &rules, QObject *controller) const
{
    const auto *add = qobject_cast<const AddController *>(controller);
    // Uses the same mode filter as `visibleRules`, so a rule hidden in this mode does not affect
    // the result.
    return wizard::rulesFingerprint(wizard::buildVisibleRules(rules, add && add->isEditMode()));
}

double AddWizardRules::totalPrice(const QVariantList &visible, const QVariantList &selectedIds) const
{
    QList<qint64> selected;
    // Both sides are compared as qint64, so an id that QML passes as a real still matches.
    for (const QVariant &id : selectedIds)
        selected.append(id.toLongLong());
    qint64 total = 0;
    // Walking the visible rules rather than the ids means an id selected twice counts once and an
    // id that is not visible adds nothing. With net prices 900 and 500 both selected, but the
    // second not chargeable, the total is 900.
    for (const QVariant &item : visible) {
        const QVariantMap rule = item.toMap();
        if (!selected.contains(rule.value(QStringLiteral("id")).toLongLong())
            || !rule.value(QStringLiteral("chargeable")).toBool())
            continue;
        const qint64 net = rule.value(QStringLiteral("netPrice")).toLongLong();
        if (net > 0)
            total += net;
    }
    return double(total);
}

QString AddWizardRules::formatMoney(double amount) const
{
    // NaN and infinity show as the zero amount. A fraction is cut, so 1250.9 shows as 1250.
    return wizard::formatMoney(std::isfinite(amount) ? static_cast<qint64>(std::trunc(amount)) : 0);
}

}  // namespace velmora::add
