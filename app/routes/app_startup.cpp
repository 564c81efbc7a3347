#include "routes/app_startup.h"

#include "core/app_config.h"
#include "core/auth/auth_controller.h"
#include "core/navigation/app_session.h"
#include "core/navigation/page_registry.h"
#include "core/platform/platform_messenger.h"
#include "core/platform/preferences_store.h"
#include "core/services/api_service.h"
#include "core/services/idle_heap_trim.h"
#include "core/services/picture_cache.h"
#include "core/services/picture_reports.h"
#include "core/tts/tts_service.h"
#include "core/utils/guest_user_manager.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QUrl>

#include <memory>
#include <stdexcept>

// Debug and info lines are off unless QT_LOGGING_RULES turns them on; warnings are shown.
namespace {
Q_LOGGING_CATEGORY(lcStartUp, "velmora.startup", QtWarningMsg)
}  // namespace

namespace velmora::routes {

namespace {

// The kind of error the push-messaging options raise on a platform they were not
// configured for.
class UnsupportedOperation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Options of the push-messaging service per platform; none was configured for the desktop.
struct DefaultMessagingOptions {
    static QString currentPlatform()
    {
        throw UnsupportedOperation(
            "Unsupported operation: DefaultMessagingOptions have not been configured for this desktop "
            "platform - configure push messaging to use it here.");
    }
};

void initMessagingAndPush()
{
    try {
        DefaultMessagingOptions::currentPlatform();
    } catch (const UnsupportedOperation &error) {
        qCDebug(lcStartUp).noquote() << QStringLiteral("[Push] set-up skipped (platform not configured): ")
                                  + QString::fromUtf8(error.what());
    }
}

// What the push service would call for a message received in the background. Nothing
// registers it on this platform.
[[maybe_unused]] void messagingBackgroundHandler()
{
    try {
        DefaultMessagingOptions::currentPlatform();
    } catch (const UnsupportedOperation &error) {
        qCDebug(lcStartUp).noquote() << QStringLiteral("[Push] background handling skipped (platform not configured): ")
                                  + QString::fromUtf8(error.what());
    }
}

const QUrl kRootUrl(QStringLiteral("qrc:/Velmora/Routes/Main.qml"));
const QString kPreloadName = QStringLiteral("velmoraRootPreload");
const QString kHeapTrimName = QStringLiteral("velmoraIdleHeapTrim");

// Start-up always opens onboarding.
const QString kInitialRoute = QStringLiteral("/");

QString getInitialRoute()
{
    qCDebug(lcStartUp).noquote() << QStringLiteral("[InitialRoute] FORCE_SHOW_ONBOARDING=true → / (onboarding)");
    return kInitialRoute;
}

// Step 3. A line says whether the id is kept; the id itself, which tells one installation
// from another, is never logged. When the preferences store failed, start-up goes on.
void guestIdStep(QObject *owner, std::function<void()> next)
{
    GuestUserManager::getOrCreateUserId(owner, [owner, next](const QString &id) {
        platform::PreferencesStore().getString(
            QStringLiteral("guest_user_id"), owner,
            [id, next](const platform::PlatformResult<std::optional<QString>> &stored) {
                if (stored.ok && stored.value && *stored.value == id)
                    qCDebug(lcStartUp).noquote() << "[Main] guest id kept in the preferences store";
                else
                    qCDebug(lcStartUp).noquote() << "[Main] guest id could not be kept in the preferences store";
                next();
            });
    });
}

}  // namespace

QString startUpSummary(const QString &initialRoute, bool isLoggedIn)
{
    return QStringLiteral("[Main] initialRoute=") + initialRoute + QStringLiteral(" | isLoggedIn=")
           + (isLoggedIn ? QStringLiteral("true") : QStringLiteral("false"))
           + QStringLiteral(" | FORCE_SHOW_LOGIN=true");
}

void runStartUp(QObject *owner, std::function<void(const QString &, AuthController *)> done)
{
    initMessagingAndPush();
    // No page reads the guest id: it is settled alongside the session restore.
    guestIdStep(owner, [] {});
    auto *auth = new AuthController(ApiService(AppConfig::apiBase()), platform::messenger(), owner);
    auth->restoreSessionFromStorage(auth, [auth, done] {
        const QString route = getInitialRoute();
        qCDebug(lcStartUp).noquote() << startUpSummary(route, auth->isLoggedIn());
        if (done)
            done(route, auth);
    });
}

void prepareRootView(QQuickView *view)
{
    // Once per engine: start-up prepares early, showing the view prepares when it was not.
    QQmlEngine *engine = view->engine();
    if (engine->property("velmoraRootPrepared").toBool())
        return;
    engine->setProperty("velmoraRootPrepared", true);
    navigation::PageRegistry::registerShellPages();
    // The application's QML modules sit in the resources under qrc:/<URI as path>/.
    engine->addImportPath(QStringLiteral("qrc:/"));
    // Pictures are bounded, and kept on disk between sessions.
    installPictureLimits(engine, PictureCacheFactory::forUserCache());
    // A picture from the service that fails shows its view's placeholder, without a warning.
    quietRemotePictureFailures(engine);
    auto *registry = navigation::PageRegistry::instance();
    const QUrl firstPage = registry->pageUrl(registry->pageTypeForRoute(kInitialRoute));
    for (const QUrl &url : {kRootUrl, firstPage}) {
        // The view's own load of the same file finds it loaded, or waits for the load under
        // way. The component holds what was loaded until the view has been built.
        auto *component = new QQmlComponent(engine, url, QQmlComponent::Asynchronous, view);
        component->setObjectName(kPreloadName);
    }
}

void showRootView(QQuickView *view, const QString &initialRoute, AuthController *auth)
{
    prepareRootView(view);
    navigation::AppSession::instance()->setAuthController(auth);
    navigation::AppSession::instance()->setInitialRoute(initialRoute);
    view->setTitle(QStringLiteral("velmora.ir"));
    view->setSource(kRootUrl);
    // Memory freed while the user browsed goes back to the system once the window rests.
    if (!view->findChild<QObject *>(kHeapTrimName, Qt::FindDirectChildrenOnly)) {
        auto *trim = new IdleHeapTrim(view);
        trim->setObjectName(kHeapTrimName);
        trim->watch(view);
    }
    for (QQmlComponent *preload : view->findChildren<QQmlComponent *>(kPreloadName, Qt::FindDirectChildrenOnly))
        preload->deleteLater();

    // The first frame is drawn on the render thread; the set-up runs on this one, once.
    auto firstFrame = std::make_shared<QMetaObject::Connection>();
    *firstFrame = QObject::connect(view, &QQuickWindow::frameSwapped, view, [view, firstFrame] {
        if (!*firstFrame)
            return;
        QObject::disconnect(*firstFrame);
        *firstFrame = QMetaObject::Connection();
        // Says which page the user sees first: a started program is known to be up.
        const QObject *stack = view->rootObject()
                                   ? view->rootObject()->findChild<QObject *>(QStringLiteral("rootStack"))
                                   : nullptr;
        const auto *page = stack ? stack->property("currentItem").value<QObject *>() : nullptr;
        qCDebug(lcStartUp).noquote() << QStringLiteral("[Main] first page shown: ")
                                  + (page ? page->objectName() : QStringLiteral("none"));
        tts::TtsService::instance().init({});
    }, Qt::QueuedConnection);
}

}  // namespace velmora::routes
