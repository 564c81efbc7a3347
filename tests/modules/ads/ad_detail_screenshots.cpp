// Screenshots of the ad detail page for a person to look at: the page with its gallery,
// attributes and bottom bar, scrolled down, the contact and report sheets and the full-screen
// viewer. Run under a real display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" ad_detail_screenshots <output folder>
#include "ads_view_env.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

using namespace adstest;
using velmora::testing::waitUntil;

namespace {

QString g_folder;

void save(QQuickWindow *window, const QString &name, int settleMs = 800)
{
    QTest::qWait(settleMs);
    const QImage image = window->grabWindow();
    const QString path = QDir(g_folder).filePath(name + QStringLiteral(".png"));
    image.save(path);
    qInfo().noquote() << "saved" << path << image.size();
}

// Tab until the keyboard is on the control named so (or inside it).
bool tabTo(QQuickWindow *window, QQuickItem *page, const QString &name)
{
    QQuickItem *target = findItem(page, name);
    for (int i = 0; i < 100 && target; ++i) {
        for (QQuickItem *at = window->activeFocusItem(); at; at = at->parentItem()) {
            if (at == target)
                return true;
        }
        QTest::keyClick(window, Qt::Key_Tab);
    }
    return false;
}

QQuickItem *openDetail(ViewEnv &env, qint64 id)
{
    QQuickItem *page = env.push(QStringLiteral("AdDetailPage"), {{QStringLiteral("adId"), id}});
    QObject *controller = controllerOf(page);
    waitUntil([&] { return !controller->property("isLoadingDetails").toBool()
                           && !controller->property("isLoading").toBool(); }, 8000);
    waitUntil([&] { return !env.stack->property("busy").toBool(); });
    return page;
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_folder);
    const QSize size(480, 860);

    {
        ViewEnv env(size);
        QQuickItem *page = openDetail(env, 1065);  // installment row, discount-free price
        save(env.view.get(), QStringLiteral("ad_detail_top"), 2000);
        QQuickItem *list = findItem(page, QStringLiteral("adDetailList"));
        list->setProperty("contentY", list->property("originY").toReal() + 560);
        save(env.view.get(), QStringLiteral("ad_detail_sections"), 1500);
        list->setProperty("contentY", list->property("originY").toReal() + 1300);
        save(env.view.get(), QStringLiteral("ad_detail_other_ads"), 1500);

        QVariant sheet;
        QMetaObject::invokeMethod(page, "openContactSheet", Q_RETURN_ARG(QVariant, sheet));
        save(env.view.get(), QStringLiteral("ad_detail_contact_sheet"), 1500);
        qvariant_cast<QObject *>(sheet)->setProperty("visible", false);
        QTest::qWait(500);

        QMetaObject::invokeMethod(page, "openReportSheet", Q_RETURN_ARG(QVariant, sheet));
        save(env.view.get(), QStringLiteral("ad_detail_report_sheet"), 1500);
        qvariant_cast<QObject *>(sheet)->setProperty("visible", false);
        QTest::qWait(500);

        QMetaObject::invokeMethod(page, "askFirstMessage", Q_RETURN_ARG(QVariant, sheet));
        save(env.view.get(), QStringLiteral("ad_detail_first_message_sheet"), 1500);
        qvariant_cast<QObject *>(sheet)->setProperty("visible", false);
        QTest::qWait(500);

        // The first picture growing out of the gallery into the viewer, caught on its way
        // (the flight slowed down), the viewer once it has landed, and the way back.
        QQuickItem *gallery = findItem(page, QStringLiteral("adDetailGallery"));
        gallery->setProperty("autoAdvanceInterval", 1000000);
        QMetaObject::invokeMethod(gallery, "showPage", Q_ARG(QVariant, 0), Q_ARG(QVariant, 0));
        list->setProperty("contentY", list->property("originY").toReal());
        QTest::qWait(1500);
        QObject *flight = qvariant_cast<QObject *>(page->property("heroFlight"));
        flight->setProperty("duration", 2400);
        QVariant viewer;
        QMetaObject::invokeMethod(page, "openFullScreen", Q_RETURN_ARG(QVariant, viewer), Q_ARG(QVariant, 0));
        save(env.view.get(), QStringLiteral("ad_detail_full_screen_opening"), 700);
        waitUntil([&] { return !flight->property("flying").toBool(); }, 8000);
        save(env.view.get(), QStringLiteral("ad_detail_full_screen"), 1500);
        // Zoomed twice by its button: around the middle, the buttons in view.
        {
            QQuickItem *pager = findItem(env.currentPage(), QStringLiteral("fullScreenGalleryPager"));
            QQuickItem *shown = qvariant_cast<QQuickItem *>(pager->property("currentItem"));
            QMetaObject::invokeMethod(shown, "zoomStep");
            QMetaObject::invokeMethod(shown, "zoomStep");
            save(env.view.get(), QStringLiteral("ad_detail_full_screen_zoomed"), 800);
            QMetaObject::invokeMethod(shown, "resetZoom");
        }
        QMetaObject::invokeMethod(env.currentPage(), "close");
        save(env.view.get(), QStringLiteral("ad_detail_full_screen_closing"), 900);
        waitUntil([&] { return !flight->property("flying").toBool(); }, 8000);
        save(env.view.get(), QStringLiteral("ad_detail_after_viewer"), 500);
    }
    {
        ViewEnv env(size);
        QQuickItem *page = openDetail(env, 1011);  // a link attribute
        QQuickItem *list = findItem(page, QStringLiteral("adDetailList"));
        list->setProperty("contentY", list->property("originY").toReal() + 520);
        save(env.view.get(), QStringLiteral("ad_detail_links"), 1500);
    }
    {
        ViewEnv env(size);
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/show/77"),
                            answer(200, R"({"succeed":false,"message":"آگهی مورد نظر یافت نشد."})"));
        openDetail(env, 77);
        save(env.view.get(), QStringLiteral("ad_detail_error"), 800);
    }
    {
        // The failure with the keyboard on its retry, on a wide window: its ring shows.
        ViewEnv env(QSize(1200, 900));
        env.view->requestActivate();
        QTest::qWaitForWindowActive(env.view.get());
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/show/77"),
                            answer(500, R"({"message":"خطای سرور؛ دوباره تلاش کنید."})"));
        QQuickItem *page = openDetail(env, 77);
        if (tabTo(env.view.get(), page, QStringLiteral("adDetailRetry")))
            save(env.view.get(), QStringLiteral("ad_detail_error_keyboard_wide"), 800);
    }
    {
        // The top of the ad on a wide window.
        ViewEnv env(QSize(1200, 900));
        openDetail(env, 1065);
        save(env.view.get(), QStringLiteral("ad_detail_top_wide"), 2000);
    }
    {
        // The keyboard on "پسندیدم" of a wide window: its ring shows.
        ViewEnv env(QSize(1200, 900));
        env.view->requestActivate();
        QTest::qWaitForWindowActive(env.view.get());
        QQuickItem *page = openDetail(env, 1065);
        if (tabTo(env.view.get(), page, QStringLiteral("adDetailLike")))
            save(env.view.get(), QStringLiteral("ad_detail_keyboard_like_wide"), 1000);
    }
    {
        // The zoomed viewer on a wide window.
        ViewEnv env(QSize(1200, 900));
        QQuickItem *page = openDetail(env, 1065);
        QVariant viewer;
        QMetaObject::invokeMethod(page, "openFullScreen", Q_RETURN_ARG(QVariant, viewer), Q_ARG(QVariant, 0));
        waitUntil([&] { return env.currentPage()->objectName() == QLatin1String("fullScreenGalleryPage")
                               && !env.stack->property("busy").toBool(); }, 8000);
        QQuickItem *pager = findItem(env.currentPage(), QStringLiteral("fullScreenGalleryPager"));
        QQuickItem *shown = qvariant_cast<QQuickItem *>(pager->property("currentItem"));
        waitUntil([&] { return shown && !shown->property("loading").toBool(); }, 8000);
        QMetaObject::invokeMethod(shown, "zoomStep");
        save(env.view.get(), QStringLiteral("ad_detail_full_screen_zoomed_wide"), 1000);
    }
    return 0;
}
