#pragma once

// The rules of the posting wizard's views: the step header, the new-form test, the paid
// services of the review step with their prices and totals, and which payment addresses may
// be opened. Kept out of the QML so each rule can be checked case by case.

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json.hpp>

namespace velmora::add {

class AddController;

// One paid service as the review step shows it.
struct PricingRuleVM
{
    qint64 id = 0;
    QString name;
    QString description;
    bool isRequired = false;
    qint64 price = 0;
    qint64 discountPercent = 0;

    bool operator==(const PricingRuleVM &) const = default;
};

namespace wizard {

// The tolerant readers of the review step.
qint64 safeInt(const nlohmann::ordered_json &value);
QString safeString(const nlohmann::ordered_json &value);
bool safeBool(const nlohmann::ordered_json &value);
// A rule as a JSON object: a QML object or map as it is, a PricingRule record in its JSON
// form; null for anything else.
nlohmann::ordered_json ruleToJson(const QVariant &item);

// The services offered in this mode, in the given order: "form" lower-cased ("" = "both")
// must be "both" or name the mode; the id must be above 0.
QList<PricingRuleVM> buildVisibleRules(const QVariantList &rules, bool isEditMode);
// The count of visible rules, ":", their ids ascending joined by ",".
QString rulesFingerprint(const QList<PricingRuleVM> &rules);
// The price after the discount, on whole numbers; 0 for no price and for a discount of 100 %
// or more.
qint64 netPrice(qint64 price, qint64 discountPercent);
bool isDiscounted(qint64 price, qint64 discountPercent);
// Persian digits grouped by three with "," and " تومان"; "۰ تومان" below 1.
QString formatMoney(qint64 amount);

// A payment address that may be handed to the browser: absolute http or https with a host.
bool isOpenablePayLink(const QString &link);

// Nothing chosen, no picture and no base value that counts as filled.
bool isNewForm(const AddController &controller);

}  // namespace wizard

// `AddWizardRules` in QML (Velmora.Add).
class AddWizardRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // [{ number, title, subtitle }] of the three steps, in order.
    Q_INVOKABLE QVariantList stepHeaderItems() const;
    Q_INVOKABLE int clampStep(int step) const { return qBound(0, step, 2); }
    Q_INVOKABLE bool isNewForm(QObject *controller) const;

    // The visible services of `controller`'s mode, each a map with id, name, description,
    // isRequired, price, discountPercent, netPrice, discounted, locked, alreadyPaid,
    // chargeable and fixed.
    Q_INVOKABLE QVariantList visibleRules(const QVariantList &rules, QObject *controller) const;
    Q_INVOKABLE QString fingerprint(const QVariantList &rules, QObject *controller) const;
    // The sum of the selected, chargeable services' net prices (visible rules as above).
    Q_INVOKABLE double totalPrice(const QVariantList &visible, const QVariantList &selectedIds) const;
    Q_INVOKABLE QString formatMoney(double amount) const;
    Q_INVOKABLE bool isOpenablePayLink(const QString &link) const { return wizard::isOpenablePayLink(link); }
};

}  // namespace velmora::add
