/*
 * Resolves page type names and routes to QML component URLs through one table shared by the
 * process. Registration writes the table and signals the change; lookups read it and fall back to
 * fixed pages. A route is first turned into a type name and then looked up like any other page, so
 * replacing a page's component also changes what its route opens.
 */
#include "core/navigation/page_registry.h"

namespace velmora::navigation {

namespace {

const QUrl kPlaceholder(QStringLiteral("qrc:/Velmora/Navigation/PlaceholderPage.qml"));
const QUrl kNotFound(QStringLiteral("qrc:/Velmora/Navigation/NotFoundPage.qml"));

}  // namespace

PageRegistry::PageRegistry(QObject *parent) : QObject(parent) {}

PageRegistry *PageRegistry::instance()
{
    // Never destroyed: QML engines hold it as a singleton until the process ends.
    static PageRegistry *registry = new PageRegistry;
    return registry;
}

void PageRegistry::registerPage(const QString &typeName, const QUrl &component)
{
    PageRegistry *registry = instance();
    // An empty name or invalid URL is dropped silently, and an earlier registration stays.
    if (typeName.isEmpty() || !component.isValid())
        return;
    // Repeating a registration signals nothing. An unregistered name reads as an empty URL, which
    // never equals the valid one here, so a first registration passes.
    if (registry->m_pages.value(typeName) == component)
        return;
    registry->m_pages.insert(typeName, component);
    Q_EMIT registry->pagesChanged();
}

QStringList PageRegistry::knownPageTypes()
{
    return {
        QStringLiteral("AdDetailPage"),    QStringLiteral("UserProfilePage"),
        QStringLiteral("SupportThreadPage"), QStringLiteral("FollowsPage"),
        QStringLiteral("AddPage"),         QStringLiteral("EditProfileScreen"),
        QStringLiteral("BookmarksPage"),   QStringLiteral("LikesPage"),
        QStringLiteral("SupportListPage"), QStringLiteral("SettingsPage"),
        QStringLiteral("AdsPage"),         QStringLiteral("OnBoardingScreen"),
        QStringLiteral("LoginScreen"),
    };
}

void PageRegistry::registerShellPages()
{
    registerPage(QStringLiteral("MainNavigation"), QUrl(QStringLiteral("qrc:/Velmora/Widgets/MainNavigation.qml")));
}

bool PageRegistry::isRegistered(const QString &typeName) const
{
    return m_pages.contains(typeName);
}

QUrl PageRegistry::pageUrl(const QString &typeName) const
{
    return m_pages.value(typeName, kPlaceholder);
}

QStringList PageRegistry::registeredPageTypes() const
{
    QStringList names = m_pages.keys();
    // QHash gives its keys in no fixed order; sorting makes the list repeatable.
    names.sort();
    return names;
}

QString PageRegistry::pageTypeForRoute(const QString &route) const
{
    if (route == QLatin1String("/"))
        return QStringLiteral("OnBoardingScreen");
    if (route == QLatin1String("/login"))
        return QStringLiteral("LoginScreen");
    if (route == QLatin1String("/main"))
        return QStringLiteral("MainNavigation");
    return {};
}

QUrl PageRegistry::routeUrl(const QString &route) const
{
    const QString type = pageTypeForRoute(route);
    // "/login" gives LoginScreen, or the placeholder while that type is unregistered; "/other" has
    // no type and gives the not-found page.
    return type.isEmpty() ? kNotFound : pageUrl(type);
}

QUrl PageRegistry::placeholderUrl() const
{
    return kPlaceholder;
}

QUrl PageRegistry::notFoundUrl() const
{
    return kNotFound;
}

void PageRegistry::clearForTesting()
{
    m_pages.clear();
    Q_EMIT pagesChanged();
}

}  // namespace velmora::navigation
