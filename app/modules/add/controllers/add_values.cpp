/*
 * Converts values between JSON, QVariant and QJSValue by walking them recursively. The two
 * readers, variantToJson() and jsValueToJson(), call each other, because a variant can hold a
 * script value and a script value can wrap a variant; both send reals through numberJson() so a
 * number comes out the same by either route. In the other direction jsonForQml() chooses between
 * jsonToJsValue() and jsonToVariant(). The functions share no state.
 */
#include "add_values.h"

#include <QJSValueIterator>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace velmora::add {

using nlohmann::ordered_json;

namespace {

// A whole real becomes an integer only below 9.0e15, just under 2^53, where a double still holds
// each whole number exactly. So 3.0 gives 3, while 2.5 and 1e16 stay real. The finite test comes
// first because NaN and infinity have no integer form to cast to.
ordered_json numberJson(double number)
{
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15)
        return ordered_json(qint64(number));
    return ordered_json(number);
}

}  // namespace

QVariant jsonToVariant(const ordered_json &value)
{
    switch (value.type()) {
    case ordered_json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), jsonToVariant(it.value()));
        return map;
    }
    case ordered_json::value_t::array: {
        QVariantList list;
        for (const ordered_json &item : value)
            list.append(jsonToVariant(item));
        return list;
    }
    case ordered_json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case ordered_json::value_t::boolean:
        return value.get<bool>();
    case ordered_json::value_t::number_integer:
        return QVariant::fromValue(value.get<qint64>());
    case ordered_json::value_t::number_unsigned:
        return QVariant::fromValue(value.get<quint64>());
    case ordered_json::value_t::number_float:
        return value.get<double>();
    default:
        // A null gives a valid QVariant holding nullptr, which variantToJson() turns back into
        // null.
        return QVariant::fromValue(nullptr);
    }
}

ordered_json variantToJson(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return ordered_json();
    // QJSValue has no built-in type id for the switch below, so it is tested first; reading it as
    // a script value also keeps the key order.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return jsValueToJson(value.value<QJSValue>());
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::UShort:
        return value.toLongLong();
    // Kept apart from the signed branch because values above the qint64 maximum would not fit
    // there.
    case QMetaType::ULongLong:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return numberJson(value.toDouble());
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::QVariantMap: {
        ordered_json object = ordered_json::object();
        const QVariantMap map = value.toMap();
        // A QVariantMap iterates sorted by key, so an object that arrives as one has already lost
        // its entered order.
        for (auto it = map.begin(); it != map.end(); ++it)
            object[it.key().toStdString()] = variantToJson(it.value());
        return object;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        ordered_json list = ordered_json::array();
        for (const QVariant &item : value.toList())
            list.push_back(variantToJson(item));
        return list;
    }
    default:
        break;
    }
    // Other sequence types that Qt can view as a list become arrays; what remains falls through to
    // its text form.
    if (value.canConvert<QVariantList>() && value.typeId() != QMetaType::QString) {
        ordered_json list = ordered_json::array();
        for (const QVariant &item : value.value<QVariantList>())
            list.push_back(variantToJson(item));
        return list;
    }
    return value.toString().toStdString();
}

ordered_json jsValueToJson(const QJSValue &value)
{
    if (value.isUndefined() || value.isNull())
        return ordered_json();
    if (value.isBool())
        return value.toBool();
    if (value.isNumber())
        return numberJson(value.toNumber());
    if (value.isString())
        return value.toString().toStdString();
    // Arrays are objects too, so this test must precede isObject(). A hole reads as undefined and
    // becomes null, which keeps later items at their index: [1,,3] gives [1,null,3].
    if (value.isArray()) {
        ordered_json list = ordered_json::array();
        const quint32 length = value.property(QStringLiteral("length")).toUInt();
        for (quint32 i = 0; i < length; ++i)
            list.push_back(jsValueToJson(value.property(i)));
        return list;
    }
    // These kinds also answer true to isObject() and would be walked property by property below; a
    // date, for instance, goes through its variant to text instead.
    if (value.isVariant() || value.isQObject() || value.isDate() || value.isRegExp())
        return variantToJson(value.toVariant());
    if (value.isObject()) {
        ordered_json object = ordered_json::object();
        QJSValueIterator it(value);
        while (it.hasNext()) {
            it.next();
            object[it.name().toStdString()] = jsValueToJson(it.value());
        }
        return object;
    }
    return variantToJson(value.toVariant());
}

QJSValue jsonToJsValue(QJSEngine *engine, const ordered_json &value)
{
    // Script objects can be created only by an engine, so without one the answer is script null
    // whatever the value holds.
    if (!engine)
        return QJSValue(QJSValue::NullValue);
    switch (value.type()) {
    case ordered_json::value_t::object: {
        QJSValue object = engine->newObject();
        for (auto it = value.begin(); it != value.end(); ++it)
            object.setProperty(QString::fromStdString(it.key()), jsonToJsValue(engine, it.value()));
        return object;
    }
    case ordered_json::value_t::array: {
        QJSValue list = engine->newArray(quint32(value.size()));
        quint32 i = 0;
        for (const ordered_json &item : value)
            list.setProperty(i++, jsonToJsValue(engine, item));
        return list;
    }
    case ordered_json::value_t::null:
        return QJSValue(QJSValue::NullValue);
    default:
        return engine->toScriptValue(jsonToVariant(value));
    }
}

QVariant jsonForQml(QJSEngine *engine, const ordered_json &value)
{
    // A top-level null is an invalid QVariant, seen as undefined in QML, whereas a null inside an
    // object or list stays null. Scalars have no keys to order and need no engine.
    if (value.is_null())
        return QVariant();
    if (engine && value.is_structured())
        return QVariant::fromValue(jsonToJsValue(engine, value));
    return jsonToVariant(value);
}

}  // namespace velmora::add
