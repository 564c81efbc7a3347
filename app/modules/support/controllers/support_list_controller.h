#pragma once

#include "modules/support/controllers/support_list_model.h"
#include "modules/support/data/support_repository.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace velmora::support {

// The state of the conversation list: the rows, the segment ("all", "ticket", "message"),
// paging (20 a page) and the last failure. One load runs at a time. Made by its page; its
// repository and every answer still on the way die with it.
class SupportListController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(velmora::support::SupportListModel *model READ model CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(QString format READ format WRITE setFormat NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    static constexpr int kPerPage = 20;

    explicit SupportListController(QObject *parent = nullptr);
    // Takes ownership of `repository`.
    explicit SupportListController(SupportRepository *repository, QObject *parent = nullptr);

    SupportListModel *model() { return &m_model; }
    bool isLoading() const { return m_isLoading; }
    QString error() const { return m_error; }
    bool hasMore() const { return m_pagination.hasMore(); }
    QString format() const { return m_format; }
    int page() const { return m_page; }
    int count() const { return m_model.rowCount(); }
    const PaginationModel &pagination() const { return m_pagination; }

    // Loads the next page, or the first one when `refresh`; nothing while a load runs.
    Q_INVOKABLE void fetch(bool refresh = false);
    // Selects a segment at once and reloads from the first page. A load still running for
    // the old segment is dropped when it ends and the new segment is loaded then.
    Q_INVOKABLE void setFormat(const QString &format);
    // The session changed hands: the rows, paging and failure of the previous account go at
    // once (a row of theirs must not open their conversation), and a load still on its way
    // is dropped when it ends. The segment stays. Ends with loadFinished().
    Q_INVOKABLE void clearAccountData();

Q_SIGNALS:
    void changed();
    // Each load's end, successful or not (ends the pull-to-refresh indicator).
    void loadFinished();

private:
    void notify() { Q_EMIT changed(); }

    SupportRepository *m_repository;
    SupportListModel m_model;
    PaginationModel m_pagination;
    bool m_isLoading = false;
    QString m_error;
    int m_page = 1;
    QString m_format = QStringLiteral("all");
    // Bumped by clearAccountData: tells a load asked for by the previous account.
    quint64 m_accountGeneration = 0;
};

}  // namespace velmora::support
