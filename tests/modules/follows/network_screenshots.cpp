// Screenshots of the network page (both tabs), the manage sheet and the delete confirmation,
// and the sign-in gate, for a person to look at. Run under a real display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" network_screenshots <output folder>
// (Material controls are drawn only with OpenGL).
#include "follows_view_env.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

using namespace followstest;
using velmora::testing::waitUntil;

namespace {

// Filled in main before the first save() call, which builds its paths from it.
QString g_folder;

// Grabs the window after a fixed pause and stores it under the given name, so callers first wait
// for their data and leave only the settling of the scene to this pause.
void save(QQuickWindow *window, const QString &name)
{
    // Events go on being handled during these 900 ms, so sheets, dialogs and tab changes can
    // finish moving before the grab.
    QTest::qWait(900);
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

    {
        // Without signIn() no token is stored, so the restored session is signed out and the page
        // shows its gate. The block ends this environment before the next one sets its own
        // messenger and session for the process.
        ViewEnv env(false);
        env.push(QStringLiteral("FollowsPage"), {{"initialTab", 0}});
        save(env.view.get(), QStringLiteral("network_gate"));
    }

    {
        // Every load of the page fails: the service answers with unreadable bytes.
        ViewEnv env;
        // The status is 200, so it is the body that makes these loads fail, not the HTTP code. The
        // answers are set before the page is pushed, because its loads start with it.
        for (const char *path : {"frontend/follows/followers", "frontend/follows/explorer", "frontend/ads/index"})
            env.service->script(QStringLiteral("GET"), QString::fromLatin1(path), {200, QByteArray("<<<"), "text/plain"});
        QQuickItem *page = env.push(QStringLiteral("FollowsPage"), {{"initialTab", 0}});
        QObject *controller = qvariant_cast<QObject *>(page->property("controller"));
        // Feed and counts fail through separate loads; waiting for one could catch the other still
        // loading.
        waitUntil([&] { return controller->property("followingFeedFailed").toBool()
                               && controller->property("countsFailed").toBool(); });
        save(env.view.get(), QStringLiteral("network_failed"));
        env.view->resize(1200, 900);
        save(env.view.get(), QStringLiteral("network_failed_wide"));
    }

    {
        // Only the counts fail: the box stands at the foot, the cards end above it.
        ViewEnv env;
        // The followers request failing is enough to fail the counts as a whole; the other routes
        // keep the service's usual answers, so the cards still load.
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/follows/followers"),
                            {500, QByteArray(R"({"message":"x"})")});
        QQuickItem *page = env.push(QStringLiteral("FollowsPage"), {{"initialTab", 1}});
        QObject *controller = qvariant_cast<QObject *>(page->property("controller"));
        // The failure box and the finished ads list must both be there before the list is
        // scrolled, or its end would not yet be known.
        waitUntil([&] { return controller->property("countsFailed").toBool()
                               && !controller->property("loadingMyAds").toBool(); });
        QQuickItem *list = findItem(page, QStringLiteral("myAdsTabList"));
        // Scrolled to its end, the list shows whether the last card clears the box at the foot.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        save(env.view.get(), QStringLiteral("network_counts_failed_end_of_list"));
        env.view->resize(1200, 900);
        save(env.view.get(), QStringLiteral("network_counts_failed_end_of_list_wide"));
    }

    {
        // The manage sheet on a wide window with the keyboard on its edit entry: its ring shows.
        ViewEnv wide;
        wide.view->resize(1200, 900);
        // Key presses move the focus ring only in an active window, so activation is requested and
        // awaited before the page opens.
        wide.view->requestActivate();
        QTest::qWaitForWindowActive(wide.view.get());
        QQuickItem *page = wide.push(QStringLiteral("FollowsPage"), {{"initialTab", 1}});
        QObject *controller = qvariant_cast<QObject *>(page->property("controller"));
        waitUntil([&] { return !controller->property("loadingMyAds").toBool(); });
        QVariant sheet;
        QQuickItem *tab = nullptr;
        // The tab is looked up again on every pass because it may not exist at first. The sheet is
        // opened for entry 0 below, so the model needs at least one row.
        waitUntil([&] {
            tab = findItem(page, QStringLiteral("myAdsTab"));
            auto *ads = tab ? qobject_cast<QAbstractItemModel *>(tab->property("model").value<QObject *>()) : nullptr;
            return ads && ads->rowCount() > 0;
        });
        QMetaObject::invokeMethod(tab, "openManageSheet",
                                  Q_RETURN_ARG(QVariant, sheet), Q_ARG(QVariant, 0));
        QObject *sheetObject = qvariant_cast<QObject *>(sheet);
        waitUntil([&] { return sheetObject && sheetObject->property("opened").toBool(); });
        QQuickItem *edit = findItem(wide.view->contentItem(), QStringLiteral("manageAdEdit"));
        // Focus may sit on an inner item of the edit entry, so the search climbs from the focused
        // item through its parents.
        const auto onEdit = [&] {
            for (QQuickItem *at = wide.view->activeFocusItem(); at; at = at->parentItem()) {
                if (at == edit)
                    return true;
            }
            return false;
        };
        // Tab is pressed until focus reaches the edit entry, at most 20 times, so a focus chain
        // that never gets there cannot hang the run. If the entry was not found, no key is sent.
        for (int i = 0; i < 20 && edit && !onEdit(); ++i)
            QTest::keyClick(wide.view.get(), Qt::Key_Tab);
        save(wide.view.get(), QStringLiteral("network_manage_sheet_keyboard_wide"));
    }

    ViewEnv env;
    QQuickItem *page = env.push(QStringLiteral("FollowsPage"), {{"initialTab", 0}});
    QObject *controller = qvariant_cast<QObject *>(page->property("controller"));
    // Both tabs' data and the counts are awaited here, so the shot of the second tab needs no wait
    // of its own. A follower count above 0 shows that the counts have really arrived.
    waitUntil([&] { return !controller->property("loadingMyAds").toBool()
                           && !controller->property("loadingFollowingFeed").toBool()
                           && controller->property("followersCount").toInt() > 0; });
    save(env.view.get(), QStringLiteral("network_following"));
    QMetaObject::invokeMethod(page, "selectTab", Q_ARG(QVariant, 1));
    save(env.view.get(), QStringLiteral("network_my_ads"));

    QQuickItem *tab = findItem(page, QStringLiteral("myAdsTab"));
    QVariant sheet;
    // The returned sheet is kept because the delete step below takes it and reads the ad's id and
    // summary from it.
    QMetaObject::invokeMethod(tab, "openManageSheet", Q_RETURN_ARG(QVariant, sheet), Q_ARG(QVariant, 0));
    save(env.view.get(), QStringLiteral("network_manage_sheet"));
    QObject *sheetObject = qvariant_cast<QObject *>(sheet);
    QVariant dialog;
    // Called directly instead of through a click, with the values the sheet itself holds. The shot
    // shows the open question; nothing answers it, so no deletion is confirmed.
    QMetaObject::invokeMethod(tab, "handleDelete", Q_RETURN_ARG(QVariant, dialog), Q_ARG(QVariant, sheet),
                              Q_ARG(QVariant, sheetObject->property("adId")),
                              Q_ARG(QVariant, sheetObject->property("summary")));
    save(env.view.get(), QStringLiteral("network_delete_confirm"));
    return 0;
}
