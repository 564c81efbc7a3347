#pragma once

#include "modules/support/data/support_repository.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora::support {

// The new-ticket form: checks the title and the message and opens a ticket with them.
class CreateTicketController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    explicit CreateTicketController(QObject *parent = nullptr);
    // Takes ownership of `repository`.
    explicit CreateTicketController(SupportRepository *repository, QObject *parent = nullptr);

    bool isSubmitting() const { return m_isSubmitting; }
    QString error() const { return m_error; }

    // Trims both texts; a blank title or message sets `error` and sends nothing. Otherwise
    // opens the ticket and ends with `ticketCreated` or with `error` set.
    Q_INVOKABLE void createTicket(const QString &message, const QString &title);

Q_SIGNALS:
    void changed();
    void ticketCreated(qint64 supportId);

private:
    SupportRepository *m_repository;
    bool m_isSubmitting = false;
    QString m_error;
};

}  // namespace velmora::support
