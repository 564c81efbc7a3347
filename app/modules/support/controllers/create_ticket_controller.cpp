/*
 * Checks the form's two texts, sends the ticket request and turns its answer into either an error
 * text or the ticketCreated signal. Submitting state and error are updated before each changed
 * signal, so bindings read the new values.
 */
#include "create_ticket_controller.h"

namespace velmora::support {

CreateTicketController::CreateTicketController(QObject *parent)
    : CreateTicketController(new SupportRepository, parent)
{
}

CreateTicketController::CreateTicketController(SupportRepository *repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
    m_repository->setParent(this);
}

void CreateTicketController::createTicket(const QString &message, const QString &title)
{
    const QString trimmedMessage = message.trimmed();
    const QString trimmedTitle = title.trimmed();
    // The title is checked first, so when both texts are blank the title's error is the one shown.
    if (trimmedTitle.isEmpty()) {
        m_error = QStringLiteral("عنوان نمی‌تواند خالی باشد.");
        Q_EMIT changed();
        return;
    }
    if (trimmedMessage.isEmpty()) {
        m_error = QStringLiteral("چت نمی‌تواند خالی باشد.");
        Q_EMIT changed();
        return;
    }
    m_isSubmitting = true;
    m_error.clear();
    Q_EMIT changed();

    CreateSupportOptions options;
    // The title travels as the option's name, the message as an argument of its own.
    options.name = trimmedTitle;
    m_repository->createSupport(QStringLiteral("ticket"), trimmedMessage, options, this,
                                [this](const ApiResultOf<SupportModel> &result) {
        m_isSubmitting = false;
        if (!result.ok()) {
            m_error = result.error().message();
            Q_EMIT changed();
            return;
        }
        m_error.clear();
        // The idle state is announced before ticketCreated, so a handler of that signal already
        // finds isSubmitting false.
        Q_EMIT changed();
        Q_EMIT ticketCreated(result.value().id);
    });
}

}  // namespace velmora::support
