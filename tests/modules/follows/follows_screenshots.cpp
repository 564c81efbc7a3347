// Screenshots of the profile page and the follow list sheet for a person to look at. Run
// under a real display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" follows_screenshots <output folder>
// (Material controls are drawn only with OpenGL).
#include "follows_view_env.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

using namespace followstest;
using velmora::testing::waitUntil;

namespace {

// main sets this from the first argument before the first save() runs; without an argument it is
// the current folder.
QString g_folder;

// Writes the window as it stands to a PNG in g_folder and logs its path and size. The name is
// given without an extension: "follows_sheet" becomes follows_sheet.png.
void save(QQuickWindow *window, const QString &name)
{
    // qWait keeps the event loop running, so animations and late images can finish before the
    // grab; a plain sleep would freeze the scene as it is.
    QTest::qWait(800);
    const QImage image = window->grabWindow();
    const QString path = QDir(g_folder).filePath(name + QStringLiteral(".png"));
    image.save(path);
    qInfo().noquote() << "saved" << path << image.size();
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_folder);

    ViewEnv env;
    QQuickItem *page = env.push(QStringLiteral("UserProfilePage"), {{"userId", 204}});
    QObject *controller = qvariant_cast<QObject *>(page->property("controller"));
    // The cards and the profile arrive separately, so the shot waits for both; with one condition
    // the other half could still be missing.
    waitUntil([&] { return findAll(page, QStringLiteral("followsAdCard")).size() > 0
                           && controller->property("hasTargetProfile").toBool(); });
    save(env.view.get(), QStringLiteral("follows_profile"));
    QMetaObject::invokeMethod(controller, "toggleFollowTarget");
    // The service answers the toggle later, so the shot waits up to three seconds for the profile
    // to turn to "following".
    waitUntil([&] { return controller->property("targetProfile").toMap().value("isFollowing").toBool(); }, 3000);
    save(env.view.get(), QStringLiteral("follows_profile_following"));

    // The signed-in user's followers, as the network page hands them over.
    QObject *mine = nullptr;
    {
        QQmlComponent c(env.view->engine());
        c.setData("import Velmora.Follows\nFollowsController {}", QUrl());
        mine = c.create();
        // create() leaves the object to its caller, and the component goes at the end of this
        // block; the root as parent keeps the controller alive until the view is torn down.
        mine->setParent(env.root);
    }
    QMetaObject::invokeMethod(mine, "refreshCounts");
    // A count above 0 is asked for as well, because "not loading" alone also holds before a load
    // has begun.
    waitUntil([&] { return !mine->property("loadingCounts").toBool() && mine->property("followersCount").toInt() > 0; });
    QVariant sheet;
    // QML functions take and return QVariant, so every argument is wrapped, plain strings and
    // booleans too. The last one, false, shows the list as already loaded.
    QMetaObject::invokeMethod(env.helper(), "openSheet", Q_RETURN_ARG(QVariant, sheet),
                              Q_ARG(QVariant, QVariant::fromValue(page)), Q_ARG(QVariant, QStringLiteral("دنبال‌کنندگان")),
                              Q_ARG(QVariant, mine->property("followers")), Q_ARG(QVariant, false));
    save(env.view.get(), QStringLiteral("follows_sheet"));
    // The sheet must be gone before the next page is shot; deleteLater takes effect while a later
    // wait runs events.
    qvariant_cast<QObject *>(sheet)->setProperty("opened", false);
    qvariant_cast<QObject *>(sheet)->deleteLater();

    QQuickItem *empty = env.push(QStringLiteral("UserProfilePage"), {{"userId", 4242}});
    QObject *emptyController = qvariant_cast<QObject *>(empty->property("controller"));
    // This user may have no cards or profile to wait for, so the end of both loads is the signal
    // instead.
    waitUntil([&] { return !emptyController->property("loadingTargetAds").toBool()
                           && !emptyController->property("loadingTargetProfile").toBool(); });
    save(env.view.get(), QStringLiteral("follows_profile_missing_user"));

    // A visitor without a session: the profile cannot load and says why, beside the ads.
    env.secure->values.clear();
    QQuickItem *visited = env.push(QStringLiteral("UserProfilePage"), {{"userId", 204}});
    QObject *visitedController = qvariant_cast<QObject *>(visited->property("controller"));
    waitUntil([&] { return !visitedController->property("loadingTargetAds").toBool()
                           && !visitedController->property("loadingTargetProfile").toBool(); });
    save(env.view.get(), QStringLiteral("follows_profile_signed_out"));
    // The same page is laid out again at the new size, with no second load.
    env.view->resize(1200, 900);
    save(env.view.get(), QStringLiteral("follows_profile_signed_out_wide"));
    return 0;
}
