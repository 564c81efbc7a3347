#include "support_list_controller.h"

#include "modules/support/utils/support_text.h"

namespace velmora::support {

SupportListController::SupportListController(QObject *parent)
    : SupportListController(new SupportRepository, parent)
{
}

SupportListController::SupportListController(SupportRepository *repository, QObject *parent)
    : QObject(parent), m_repository(repository), m_model(this)
{
    m_repository->setParent(this);
}

void SupportListController::fetch(bool refresh)
{
    if (m_isLoading)
        return;
    m_isLoading = true;
    m_error.clear();
    if (refresh)
        m_page = 1;
    notify();

    const QString askedFormat = m_format;
    const int askedPage = m_page;
    m_repository->fetchSupports(askedFormat, askedPage, kPerPage, this,
                                [this, askedFormat, askedPage, generation = m_accountGeneration](
                                    const ApiResultOf<PagedItems> &result) {
        if (generation != m_accountGeneration)
            return;
        m_isLoading = false;
        if (askedFormat != m_format) {
            // The segment changed while this page was on its way: its rows belong to
            // another segment. Load the selected one instead.
            notify();
            Q_EMIT loadFinished();
            fetch(true);
            return;
        }
        if (result.ok()) {
            const PagedItems &paged = result.value();
            if (askedPage == 1)
                m_model.replaceAll(paged.items);
            else
                m_model.append(paged.items);
            m_pagination = paged.pagination;
            // The next page follows what the service says it sent.
            m_page = int(m_pagination.currentPage) + 1;
            m_error.clear();
        } else {
            m_error = sanitizeException(result.error().toString());
        }
        notify();
        Q_EMIT loadFinished();
    });
}

void SupportListController::setFormat(const QString &format)
{
    if (format == m_format)
        return;
    m_format = format;
    notify();
    // While a load runs, its end notices the change and reloads.
    fetch(true);
}

void SupportListController::clearAccountData()
{
    ++m_accountGeneration;
    m_model.replaceAll({});
    m_pagination = PaginationModel();
    m_page = 1;
    m_error.clear();
    m_isLoading = false;
    notify();
    Q_EMIT loadFinished();
}

}  // namespace velmora::support
