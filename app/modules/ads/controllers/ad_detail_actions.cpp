/*
 * Runs three separate flows for an ad: hand-offs to the system, opening or creating its chat
 * thread, and sending a report as a support ticket. The chat flow searches the existing message
 * threads page by page and asks for a first message when none matches; `sendFirstMessage` or
 * `cancelFirstMessage` must answer before `start` works again. Server answers arrive later and are
 * passed on as signals. The chat and report flows each hold a busy flag that refuses a second
 * start meanwhile.
 */
#include "ad_detail_actions.h"

#include "core/app_config.h"
#include "core/platform/link_opener_channel.h"
#include "core/platform/platform_messenger.h"
#include "core/platform/share_channel.h"
#include "core/services/api_service.h"
#include "modules/ads/controllers/ad_detail_rules.h"
#include "modules/support/data/support_repository.h"

#include <QClipboard>
#include <QGuiApplication>

namespace velmora::ads {

using support::CreateSupportOptions;
using support::PagedItems;
using support::SupportModel;
using support::SupportRepository;

namespace {

// Each request goes through a repository of its own, gone with its answer or its owner.
SupportRepository *newSupportRepository(QObject *owner)
{
    return new SupportRepository(ApiService(AppConfig::apiBase()), platform::messenger(), owner);
}

}  // namespace

// ---- System hand-offs ------------------------------------------------------------------------

void AdDetailActions::share(const QString &name, const QString &description, const QString &webUrl)
{
    const QString text = shareText(name, description, webUrl);
    if (text.isEmpty())
        return;
    platform::ShareChannel().share(text, name.trimmed(), this);
}

void AdDetailActions::openAttributeLink(const QString &text)
{
    // Blank text is ignored silently, while text that yields no address is reported to the user.
    if (text.trimmed().isEmpty())
        return;
    const QString address = attributeLinkAddress(text);
    const QString failure = QStringLiteral("امکان باز کردن لینک وجود ندارد.");
    if (address.isEmpty()) {
        Q_EMIT message(failure);
        return;
    }
    launch(address, failure);
}

void AdDetailActions::callNumber(const QString &number)
{
    const QString uri = telUri(number);
    // An empty address ends the call without a message; the failure text covers a launch that was
    // tried and refused.
    if (!uri.isEmpty())
        launch(uri, QStringLiteral("امکان برقراری تماس وجود ندارد."));
}

void AdDetailActions::smsNumber(const QString &number, const QString &body)
{
    const QString uri = smsUri(number, body);
    if (!uri.isEmpty())
        launch(uri, QStringLiteral("امکان ارسال پیامک وجود ندارد."));
}

void AdDetailActions::copyNumber(const QString &number)
{
    // The confirmation is sent from inside the check, so it does not appear when there is no
    // clipboard.
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(number.trimmed());
        Q_EMIT message(QStringLiteral("شماره کپی شد"));
    }
}

void AdDetailActions::launch(const QString &uri, const QString &failureText)
{
    // The failure text is captured by value because the answer can come after this call has
    // returned. Success sends no message.
    platform::LinkOpenerChannel().launch(uri, this, [this, failureText](const platform::PlatformStatus &status) {
        if (!status.ok)
            Q_EMIT message(failureText);
    });
}

// ---- Chat start ------------------------------------------------------------------------------

const QString AdChatStarter::kFallback = QStringLiteral("ورود به چت با خطا مواجه شد.");

void AdChatStarter::start(qint64 adId)
{
    // The flag stays set while the user is writing the first message too, so a second start cannot
    // replace `m_adId` under a pending question.
    if (m_busy)
        return;
    m_busy = true;
    m_adId = adId;
    Q_EMIT isChatBusyChanged();
    searchPage(1);
}

void AdChatStarter::searchPage(int page)
{
    auto *repository = newSupportRepository(this);
    repository->fetchSupports(
        QStringLiteral("message"), page, kPerPage, this,
        [this, repository, page](const ApiResultOf<PagedItems> &result) {
            // Deferred deletion, because this code runs inside a callback of that same repository.
            repository->deleteLater();
            if (!result.ok())
                return fail(result.error());
            for (const SupportModel &item : result.value().items) {
                // A thread may have no `supportable`, so that is tested before its id. The first
                // match ends the search.
                if (item.supportable && item.supportable->id == m_adId) {
                    Q_EMIT openThread(item.id);
                    return finish();
                }
            }
            const auto &pagination = result.value().pagination;
            // Stops at the last page or at `kMaxPages`, which bounds the number of requests. With
            // three pages, the answer for page 3 has 3 >= 3 and leads to the question for a first
            // message. A thread beyond the limit is not found, and a new one is offered instead.
            if (page >= kMaxPages || pagination.currentPage >= pagination.lastPage) {
                // Set before the signal, so a handler that replies at once gets past the check in
                // `sendFirstMessage`. The flow stays busy.
                m_waitingForMessage = true;
                Q_EMIT firstMessageWanted();
                return;
            }
            searchPage(page + 1);
        });
}

void AdChatStarter::sendFirstMessage(const QString &text)
{
    if (!m_waitingForMessage)
        return;
    // Cleared before the request goes out, so a second send or a late cancel does nothing while
    // the first is pending.
    m_waitingForMessage = false;
    const QString message = text.trimmed();
    // Blank text works like a cancel: the flow ends without a request or an error.
    if (message.isEmpty())
        return finish();
    auto *repository = newSupportRepository(this);
    CreateSupportOptions options;
    options.supportableId = QString::number(m_adId);
    options.supportableType = QStringLiteral("ad");
    repository->createSupport(QStringLiteral("message"), message, options, this,
                              [this, repository](const ApiResultOf<SupportModel> &result) {
                                  repository->deleteLater();
                                  if (!result.ok())
                                      return fail(result.error());
                                  Q_EMIT openThread(result.value().id);
                                  finish();
                              });
}

void AdChatStarter::cancelFirstMessage()
{
    if (!m_waitingForMessage)
        return;
    m_waitingForMessage = false;
    finish();
}

// The sign-in test runs on the cleaned message, the same text the user sees. `failed` goes out
// while the flow is still busy, so a handler that calls `start` directly is refused.
void AdChatStarter::fail(const ApiException &error)
{
    const QString message = sanitizeException(error.toString(), kFallback);
    Q_EMIT failed(message, asksForSignIn(message, true));
    finish();
}

// Each way out of the flow ends here; a path that skipped it would leave the chat start blocked.
// It does not touch `m_waitingForMessage`, which callers must have cleared.
void AdChatStarter::finish()
{
    m_busy = false;
    Q_EMIT isChatBusyChanged();
}

// ---- Report ----------------------------------------------------------------------------------

const QStringList AdReportController::kReasons = {
    QStringLiteral("کلاهبرداری"),
    QStringLiteral("غیرقانونی یا غیراخلاقی"),
    QStringLiteral("دسته\u200cبندی اشتباه"),
    QStringLiteral("قیمت اشتباه"),
    QStringLiteral("اطلاعات اشتباه"),
    QStringLiteral("تکراری یا اسپم"),
    QStringLiteral("ناموجودی یا پاسخگو نبودن"),
    QStringLiteral("سایر"),
};
const QString AdReportController::kTicketNamePrefix = QStringLiteral("گزارش تخلف برای ");

void AdReportController::setSelectedReason(const QString &reason)
{
    // Only listed reasons are accepted, so the setter cannot return to an empty selection.
    if (reason == m_selectedReason || !kReasons.contains(reason))
        return;
    m_selectedReason = reason;
    Q_EMIT changed();
}

void AdReportController::submitReport(qint64 adId, const QString &adTitle)
{
    if (m_isSubmitting)
        return;
    // Checked before the busy flag is set, so the hint leaves the form ready for another try.
    if (m_selectedReason.isEmpty()) {
        Q_EMIT hint(QStringLiteral("لطفاً یک گزینه را برای گزارش انتخاب کنید."));
        return;
    }
    m_isSubmitting = true;
    Q_EMIT changed();

    auto *repository = newSupportRepository(this);
    CreateSupportOptions options;
    // The ad's title goes into the ticket's name, and the chosen reason is passed where the chat
    // flow passes its first message.
    options.name = kTicketNamePrefix + adTitle;
    options.supportableId = QString::number(adId);
    options.supportableType = QStringLiteral("ad");
    repository->createSupport(
        QStringLiteral("ticket"), m_selectedReason, options, this,
        [this, repository](const ApiResultOf<SupportModel> &result) {
            repository->deleteLater();
            // Reset before either outcome is signalled, so a handler may submit again at once. The
            // chosen reason is kept, and a retry needs no new choice.
            m_isSubmitting = false;
            Q_EMIT changed();
            if (result.ok()) {
                Q_EMIT reported(QStringLiteral("گزارش شما با موفقیت ثبت شد و توسط پشتیبانی بررسی می\u200cشود."));
                return;
            }
            const QString message = sanitizeException(result.error().toString(), QString());
            Q_EMIT failed(message, asksForSignIn(message, false));
        });
}

}  // namespace velmora::ads
