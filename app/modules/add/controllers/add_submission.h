#pragma once

// The request body of a new or edited ad and the texts a failed submission shows. Pure
// functions of the wizard's values, kept apart from the controller so their rules can be
// checked case by case.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::add {

// The two base-value keys of a rent ad: the monthly rent and the deposit.
inline constexpr const char *kRentPriceKey = "ads[rent][price]";
inline constexpr const char *kRentDepositKey = "ads[rent][mortage]";

// The "base_fields" object of the request: every base value (the two rent keys excepted) as
// entered, then "name", "description", "shop_name", "area_name" (when given), "type",
// "discount_percent", "negotiated" and "price" in their sent form, and for a rent ad "rent"
// with "price" and "mortage".
nlohmann::ordered_json buildBaseFields(const nlohmann::ordered_json &baseValues, bool isRent);

// The whole number of an entered value: whole numbers as they are, reals truncated, texts
// read up to their first decimal point with everything but ASCII digits and "-" dropped
// ("950 تومان" → 950, "1,250,000.00" → 1250000); none for anything else.
std::optional<qint64> parsePayloadInt(const nlohmann::ordered_json &value);

// The text shown for a failed store or update, pulled out of the failure's text form.
QString submitFailureMessage(const QString &failureText, bool isEditMode);

}  // namespace velmora::add
