#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace velmora::navigation {

// One table from a page's type name to the QML component that builds it. A module that
// opens a page of another module asks for it by type name here, so neither includes the
// other's views and modules can land in any order: until the module that builds a page
// registers it, the name resolves to a plain placeholder page showing the type name.
//
// Register from a module's C++ (any time before the page is first opened):
//     velmora::navigation::PageRegistry::registerPage(
//         QStringLiteral("AdDetailPage"), QUrl(QStringLiteral("qrc:/Velmora/Ads/AdDetailPage.qml")));
// QML opens pages through the `Navigator` singleton of Velmora.Navigation.
class PageRegistry : public QObject {
    Q_OBJECT
public:
    // The process-wide table.
    static PageRegistry *instance();

    // Registers (or replaces) the component of `typeName`. Safe before any QML engine exists.
    static void registerPage(const QString &typeName, const QUrl &component);

    // The type names that modules open in one another.
    static QStringList knownPageTypes();

    // The shell's own pages ("MainNavigation"); start-up registers them before any route opens.
    static void registerShellPages();

    Q_INVOKABLE bool isRegistered(const QString &typeName) const;
    // The registered component, or the placeholder page when none is registered.
    Q_INVOKABLE QUrl pageUrl(const QString &typeName) const;
    Q_INVOKABLE QStringList registeredPageTypes() const;

    // The route table: "/", "/login" and "/main" name a page type; any other name gives "".
    Q_INVOKABLE QString pageTypeForRoute(const QString &route) const;
    // The component of a route: its page type's component, or the "Page not found" page.
    Q_INVOKABLE QUrl routeUrl(const QString &route) const;

    Q_INVOKABLE QUrl placeholderUrl() const;
    Q_INVOKABLE QUrl notFoundUrl() const;

    // Forgets every registration (tests only).
    void clearForTesting();

Q_SIGNALS:
    void pagesChanged();

private:
    explicit PageRegistry(QObject *parent = nullptr);
    QHash<QString, QUrl> m_pages;
};

}  // namespace velmora::navigation
