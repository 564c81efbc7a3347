#pragma once

#include "modules/support/models/support_models.h"

#include <QString>

namespace velmora::support {

// A failure's text form ("Exception: ...") as the support screens show it: the
// login-required message for any authorisation failure, else the text without its
// "Exception:" prefix, else "خطا در ارتباط با سرور" for an empty or "null" text.
QString sanitizeException(const QString &failureText);
// Whether a shown error is the login-required message.
bool isAuthError(const QString &errorText);

// A message's text without markup: every "<...>" run removed, "&nbsp;" as a blank, trimmed.
QString stripHtml(const QString &html);

// Row labels of the conversation list.
QString formatLabel(const QString &format);
QString stateLabel(const QString &state);

// The thread page's title for the conversation (none yet: "گفتگو").
QString threadTitle(const std::optional<SupportModel> &support);

}  // namespace velmora::support
