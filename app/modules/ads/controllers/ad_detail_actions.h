#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace velmora {
class ApiException;
}

namespace velmora::ads {

// What the ad detail page hands to the system: the share sheet, links of attribute values,
// calls and texts to the owner (always to an outside application) and the clipboard.
// Failures come back as `message` texts for a snack bar; a page that is gone hears nothing.
class AdDetailActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // Nothing is shared when title, description and link are all blank.
    Q_INVOKABLE void share(const QString &name, const QString &description, const QString &webUrl);
    Q_INVOKABLE void openAttributeLink(const QString &text);
    Q_INVOKABLE void callNumber(const QString &number);
    Q_INVOKABLE void smsNumber(const QString &number, const QString &body);
    // The number as stored, trimmed; "شماره کپی شد" once the clipboard holds it.
    Q_INVOKABLE void copyNumber(const QString &number);

Q_SIGNALS:
    void message(const QString &text);

private:
    void launch(const QString &uri, const QString &failureText);
};

// The chat start of a detail page: the user's chat about the ad among the first five pages
// of 50 message threads, else a new one with a first message the view asks for. One start
// at a time; an object destroyed with its page drops every late answer.
class AdChatStarter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isChatBusy READ isChatBusy NOTIFY isChatBusyChanged)

public:
    static constexpr int kPerPage = 50;
    static constexpr int kMaxPages = 5;
    static const QString kFallback;  // "ورود به چت با خطا مواجه شد."

    using QObject::QObject;

    bool isChatBusy() const { return m_busy; }

    // Ignored while a start runs. Ends with openThread, firstMessageWanted or failed.
    Q_INVOKABLE void start(qint64 adId);
    // The answer to firstMessageWanted: blank text (or cancel) ends the start quietly.
    Q_INVOKABLE void sendFirstMessage(const QString &text);
    Q_INVOKABLE void cancelFirstMessage();

Q_SIGNALS:
    void isChatBusyChanged();
    void openThread(qint64 supportId);
    void firstMessageWanted();
    // `message` for the snack bar; `signIn` when it asks the user to sign in.
    void failed(const QString &message, bool signIn);

private:
    void searchPage(int page);
    void fail(const ApiException &error);
    void finish();

    bool m_busy = false;
    bool m_waitingForMessage = false;
    qint64 m_adId = 0;
};

// The report sheet's state: one of eight reasons, sent as a support ticket about the ad.
class AdReportController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList reasons READ reasons CONSTANT)
    Q_PROPERTY(QString selectedReason READ selectedReason WRITE setSelectedReason NOTIFY changed)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY changed)

public:
    static const QStringList kReasons;
    static const QString kTicketNamePrefix;  // "گزارش تخلف برای "

    using QObject::QObject;

    QStringList reasons() const { return kReasons; }
    const QString &selectedReason() const { return m_selectedReason; }
    void setSelectedReason(const QString &reason);
    bool isSubmitting() const { return m_isSubmitting; }

    // Without a reason only `hint` is emitted; ignored while a report is in flight.
    Q_INVOKABLE void submitReport(qint64 adId, const QString &adTitle);

Q_SIGNALS:
    void changed();
    void hint(const QString &text);
    void reported(const QString &text);
    void failed(const QString &message, bool signIn);

private:
    QString m_selectedReason;
    bool m_isSubmitting = false;
};

}  // namespace velmora::ads
