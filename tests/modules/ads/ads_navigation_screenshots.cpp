// Screenshots of the category grid, the breadcrumbs strip and the category and city sheets,
// for a person to look at. Run under a real display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" ads_navigation_screenshots <output folder>
#include "ads_view_env.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

using namespace adstest;
using velmora::testing::waitUntil;

namespace {

// Set once at the start of main, before the first save reads it; "." when no folder is given.
QString g_folder;

void save(QQuickWindow *window, const QString &name, int settleMs = 900)
{
    // qWait keeps the event loop running, so animations, bindings and replies move on while it
    // waits; a plain sleep would freeze the picture in its old state.
    QTest::qWait(settleMs);
    const QImage image = window->grabWindow();
    const QString path = QDir(g_folder).filePath(name + QStringLiteral(".png"));
    image.save(path);
    qInfo().noquote() << "saved" << path << image.size();
}

// Calls a QML function of two untyped arguments. Such functions take and return QVariant, so both
// arguments and the result are wrapped in it. The result is null when the call fails or returns
// something other than an object, which is why callers check it.
QObject *call(QObject *target, const char *method, const QVariant &a = {}, const QVariant &b = {})
{
    QVariant result;
    QMetaObject::invokeMethod(target, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a),
                              Q_ARG(QVariant, b));
    return qvariant_cast<QObject *>(result);
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_folder);

    ViewEnv env(QSize(480, 860));
    QString outcome;
    QQuickItem *page = env.push(QStringLiteral("AdsPage"));
    QObject *controller = controllerOf(page);
    // Rows and categories are waited for together, as the first picture shows the grid along with
    // the list.
    waitUntil([&] { return controller->property("count").toInt() > 0
                           && controller->property("categories").toList().size() > 0; });
    save(env.view.get(), QStringLiteral("nav_grid_root"), 1500);

    // A level two steps down: crumbs, back tile and "همه".
    QMetaObject::invokeMethod(controller, "goToBreadcrumb", Q_ARG(QVariant, QVariant(31)));
    // The picture has to wait for the level change to end, or it would show the old level.
    waitUntil([&] { return !controller->property("isNavigating").toBool(); });
    save(env.view.get(), QStringLiteral("nav_breadcrumbs_level"), 1200);

    QQuickItem *grid = findItem(page, QStringLiteral("adsCategoryGridSlot"));
    QMetaObject::invokeMethod(grid, "showAllOfLevel");
    waitUntil([&] { return grid->property("busyId").isNull(); });
    save(env.view.get(), QStringLiteral("nav_grid_all_of_level"), 1200);

    // A QVariant holding nullptr reaches QML as null, whereas the default empty QVariant of call()
    // would arrive as undefined.
    QObject *sheet = call(page, "openCategorySheet", QVariant::fromValue(nullptr), QVariant::fromValue(nullptr));
    save(env.view.get(), QStringLiteral("nav_category_sheet"));
    if (sheet) {
        QQuickItem *menu = findItem(sheet, QStringLiteral("categoryFlatMenu"));
        // Without the menu the state stays null: the taps and the search are skipped, but the
        // sheet is still closed below.
        QObject *state = menu ? qvariant_cast<QObject *>(menu->property("navigation")) : nullptr;
        if (state) {
            // The outcome is there to receive the QString the method returns; nothing reads it.
            QMetaObject::invokeMethod(state, "tapItem", Q_RETURN_ARG(QString, outcome), Q_ARG(qint64, 3));
            QMetaObject::invokeMethod(state, "tapItem", Q_RETURN_ARG(QString, outcome), Q_ARG(qint64, 31));
            save(env.view.get(), QStringLiteral("nav_category_sheet_level"));
            findItem(menu, QStringLiteral("categoryFlatMenuSearch"))->setProperty("text", QStringLiteral("لوازم"));
            save(env.view.get(), QStringLiteral("nav_category_sheet_search"));
        }
        QMetaObject::invokeMethod(sheet, "close");
        // Gives the sheet time to leave, so that it doesn't cover the city sheet's pictures.
        QTest::qWait(700);
    }

    QMetaObject::invokeMethod(page, "openCityFlow");
    waitUntil([&] { return !page->property("openingLocation").toBool(); });
    QObject *citySheet = nullptr;
    // openCityFlow is called without taking a result, so the sheet is looked up by name among the
    // page's direct QObject children.
    for (QObject *child : page->children()) {
        if (child->objectName() == QLatin1String("locationSheet"))
            citySheet = child;
    }
    save(env.view.get(), QStringLiteral("nav_location_sheet"));
    if (citySheet) {
        QQuickItem *menu = findItem(citySheet, QStringLiteral("locationFlatMenu"));
        QObject *state = menu ? qvariant_cast<QObject *>(menu->property("navigation")) : nullptr;
        if (state) {
            QMetaObject::invokeMethod(state, "tapPlace", Q_RETURN_ARG(QString, outcome), Q_ARG(qint64, 3));
            save(env.view.get(), QStringLiteral("nav_location_sheet_level"));
            // Setting the text directly needs no focus or key events; the wait inside save gives
            // the results time to show.
            findItem(menu, QStringLiteral("locationFlatMenuSearch"))->setProperty("text", QStringLiteral("شهر"));
            save(env.view.get(), QStringLiteral("nav_location_sheet_search"));
        }
    }
    return 0;
}
