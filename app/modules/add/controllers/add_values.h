#pragma once

// How the wizard's entered values cross between QML and the controller's JSON. Values keep
// their kind (text, whole number, real, flag, list, map, none); objects coming from QML keep
// the order of their keys, since request bodies are sent in that order.

#include <QJSEngine>
#include <QJSValue>
#include <QVariant>

#include <nlohmann/json.hpp>

namespace velmora::add {

// Objects as maps, lists as lists, null as a null QVariant (so a map keeps the key).
QVariant jsonToVariant(const nlohmann::ordered_json &value);
// An invalid or null QVariant is null; a real with no fraction is a whole number, because
// QML numbers do not tell 3 from 3.0.
nlohmann::ordered_json variantToJson(const QVariant &value);
// A QML value: undefined and null are null; objects keep their key order.
nlohmann::ordered_json jsValueToJson(const QJSValue &value);
// The other way, for values handed to QML: objects become script objects with their keys in
// the stored order (a QVariantMap would sort them). Without an engine, jsonToVariant wrapped.
QJSValue jsonToJsValue(QJSEngine *engine, const nlohmann::ordered_json &value);
// What a getter hands to QML: none as an invalid QVariant; objects and lists as ordered
// script values when `engine` is given, else as jsonToVariant gives them.
QVariant jsonForQml(QJSEngine *engine, const nlohmann::ordered_json &value);

}  // namespace velmora::add
