#pragma once

#include "core/services/api_service.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora::auth {

// The sign-in screens address the user formally in their validation and failure texts; the
// modal flow's code and name steps speak informally in theirs.
enum class Voice { Formal, Informal };

// ---- Mobile number -------------------------------------------------------------------------

// The number field after an edit: only the digits stay (Persian and Arabic-Indic ones as ASCII),
// at most ten of them, and a result that begins with "0" is refused (the field keeps
// `previous`): the prefix "+98 " stands for it. A leading "+98", "0098" or "0" of a pasted
// number is taken off first, as typing it key by key would.
QString filterMobileEdit(const QString &previous, const QString &edited);
// The ASCII digits of a text (Persian and Arabic-Indic digits read as ASCII).
QString mobileDigits(const QString &text);
bool isCompleteMobile(const QString &text);
// Run on submit only: "" when valid, else the text shown under the field.
QString mobileValidationText(const QString &text);

// ---- Code and countdown --------------------------------------------------------------------

// "MM:SS" in Latin digits, each part padded to two.
QString formatCountdown(int seconds);
// The four boxes, each trimmed, in box order, Persian and Arabic-Indic digits as ASCII.
QString codeFromBoxes(const QStringList &boxes);
// Exactly four ASCII digits.
bool isCompleteCode(const QString &code);
// The sign-in form's snack bar after a refused or failed code request.
QString codeRequestFailureText(std::optional<int> lastCode, const std::optional<QString> &lastMessage,
                               std::optional<int> waitSeconds);
// The code screen's text after a failed code check: the service's own refusal text; "the code
// is not valid" when the service refused it or answered with a client error status; what went
// wrong otherwise (no connection, a server error, an answer not understood), since the code
// itself may well be right then.
QString codeCheckFailureText(const std::optional<QString> &refusal,
                             const std::optional<ApiException> &failure, Voice voice);

// ---- Names ---------------------------------------------------------------------------------

// Profile completion: trimmed length (UTF-16 units) 3..191.
QString firstNameValidationText(const QString &text, Voice voice);
QString lastNameValidationText(const QString &text, Voice voice);
// Profile editor: at least 3 after trimming, no upper limit.
QString editorFirstNameValidationText(const QString &text);
QString editorLastNameValidationText(const QString &text);

// ---- User name -----------------------------------------------------------------------------

// "" when the trimmed name is non-empty and made only of a-z, A-Z, 0-9, "-", "_" and ".".
QString usernameRuleText(const QString &trimmed);
// The public page: web host + "/page/" + the trimmed name, or "..." for an empty one.
QString publicPageAddress(const QString &webHost, const QString &username);
QString usernameCooldownNotice(int remainingDays, int cooldownDays);

}  // namespace velmora::auth
