// Screenshots of the location, range, selection and badge filter fields inside the filter
// sheet of the ads page, for a person to look at. Run under a real display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" filter_fields_screenshots <output folder>
#include "ads_view_env.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>

using namespace adstest;
using velmora::testing::waitUntil;

namespace {

// Set once in main() before the first save().
QString g_folder;

void save(QQuickWindow *window, const QString &name, int settleMs = 900)
{
    // A grab shows the scene as it is at that moment, so the wait lets transitions and loading
    // settle first. Callers that expect a smaller change pass a shorter time.
    QTest::qWait(settleMs);
    const QImage image = window->grabWindow();
    const QString path = QDir(g_folder).filePath(name + QStringLiteral(".png"));
    image.save(path);
    qInfo().noquote() << "saved" << path << image.size();
}

void tap(QQuickView *view, QQuickItem *item)
{
    // A missing item is ignored, so the run continues and the next picture simply shows the sheet
    // without that choice.
    if (!item)
        return;
    // The click goes to a window position rather than to the item, so whatever lies on top at the
    // item's centre receives it. An item 100 by 40 at scene position (20, 300) is clicked at (70,
    // 320).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(view, Qt::LeftButton, {}, centre.toPoint());
}

void typeText(QWindow *window, const QString &text)
{
    for (const QChar ch : text) {
        // Key code 0 with the character as text lets Persian letters through, which have no key of
        // their own in Qt's key list. The window passes the event to its focused item, so the
        // caller must focus the search field first.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QGuiApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QGuiApplication::sendEvent(window, &release);
    }
    QCoreApplication::processEvents();
}

void apply(QObject *controller, const QString &label, const QString &field, qint64 id, const QString &value)
{
    // Called by name, so the argument types must match the controller's signature exactly; the
    // empty QJSValue fills the last parameter.
    QMetaObject::invokeMethod(controller, "applyCategoryFilter", Q_ARG(QString, label),
                              Q_ARG(QString, field), Q_ARG(qint64, id), Q_ARG(QString, value),
                              Q_ARG(QJSValue, QJSValue()));
    // Waits for the reload to end before returning, so consecutive calls do not overlap.
    waitUntil([&] { return !controller->property("isLoading").toBool(); });
}

// Opens the sheet of one filter as its chip does; the drawer, or null.
QObject *openSheet(ViewEnv &env, QQuickItem *bar, qint64 id, const QString &label)
{
    // The map carries the two values by which the bar is told which filter to open.
    QVariantMap entry{{QStringLiteral("id"), id}, {QStringLiteral("label"), label}};
    QMetaObject::invokeMethod(bar, "openFilterSheet", Q_ARG(QVariant, entry));
    QObject *drawer = nullptr;
    waitUntil([&] {
        // Looked up afresh on every poll, so a drawer that appears late is still found. If the
        // time runs out after it was found but before it opened, the pointer is returned all the
        // same.
        drawer = velmora::testing::findNamed(env.root, QStringLiteral("adFilterSheetDrawer"));
        return drawer && drawer->property("opened").toBool();
    }, 8000);
    return drawer;
}

void closeSheet(QObject *drawer)
{
    if (!drawer)
        return;
    // The pause matters for the next openSheet(): it searches by the same object name and could
    // otherwise take this drawer, still open, for the new one.
    QMetaObject::invokeMethod(drawer, "close");
    QTest::qWait(600);
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The folder defaults to the current directory when no argument is given.
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_folder);

    ViewEnv env(QSize(480, 860));
    QQuickItem *page = env.push(QStringLiteral("AdsPage"));
    QObject *controller = controllerOf(page);
    // Both the ads and the categories must have arrived before the filters are used.
    waitUntil([&] { return controller->property("count").toInt() > 0
                           && controller->property("categories").toList().size() > 0; });
    QQuickItem *bar = findItem(page, QStringLiteral("adsFiltersBar"));
    if (!bar) {
        qWarning() << "no filters bar";
        return 1;
    }
    QQuickView *view = env.view.get();

    // Stored values the fields start from.
    apply(controller, QStringLiteral("۱۳۸۵ تا ۱۳۹۸"), QStringLiteral("year"), 2, QStringLiteral("1385|1398"));
    apply(controller, QStringLiteral("پژو، تویوتا"), QStringLiteral("brand"), 4, QStringLiteral("peugeot,toyota"));
    apply(controller, QStringLiteral("فوری"), QStringLiteral("badge"), 6, QStringLiteral("urgent"));

    QObject *drawer = openSheet(env, bar, 2, QStringLiteral("سال ساخت"));
    save(view, QStringLiteral("field_range_year"));
    closeSheet(drawer);

    drawer = openSheet(env, bar, 1, QStringLiteral("قیمت"));
    if (drawer) {
        QQuickItem *slider = findItem(drawer, QStringLiteral("filterRangeSlider"));
        // The slider is looked up just to confirm that the field is there. The move is then
        // reported directly to the field's state, from 150,000,000 to 2,400,000,000, which gives
        // the same picture on every run without dragging the handles.
        QObject *state = slider ? qvariant_cast<QObject *>(findItem(drawer, QStringLiteral("filterRangeField"))->property("fieldState")) : nullptr;
        if (state)
            QMetaObject::invokeMethod(state, "sliderMoved", Q_ARG(double, 150000000.0), Q_ARG(double, 2400000000.0));
    }
    save(view, QStringLiteral("field_range_price"));
    closeSheet(drawer);

    // Filter 3 was given no value above, so this picture shows the empty range.
    drawer = openSheet(env, bar, 3, QStringLiteral("کارکرد"));
    save(view, QStringLiteral("field_range_number_empty"));
    closeSheet(drawer);

    drawer = openSheet(env, bar, 4, QStringLiteral("برند خودرو"));
    save(view, QStringLiteral("field_selection_multi"));
    if (drawer) {
        QQuickItem *search = findItem(drawer, QStringLiteral("filterSelectionSearch"));
        if (search) {
            // Typed keys go to the focused item, so focus has to move before typeText().
            search->forceActiveFocus();
            typeText(view, QStringLiteral("يو"));  // Arabic yeh finds Persian names
        }
        save(view, QStringLiteral("field_selection_search"), 600);
    }
    closeSheet(drawer);

    drawer = openSheet(env, bar, 5, QStringLiteral("تعداد اتاق"));
    // The tap comes before the picture, which therefore shows the row after it was chosen.
    if (drawer)
        tap(view, findItem(drawer, QStringLiteral("filterSelectionRow_2")));
    save(view, QStringLiteral("field_selection_single"));
    closeSheet(drawer);

    drawer = openSheet(env, bar, 6, QStringLiteral("برچسب‌ها"));
    if (drawer)
        tap(view, findItem(drawer, QStringLiteral("filterBadgeChip_special")));
    save(view, QStringLiteral("field_badge_multi"));
    closeSheet(drawer);

    drawer = openSheet(env, bar, 7, QStringLiteral("وضعیت کالا"));
    if (drawer)
        tap(view, findItem(drawer, QStringLiteral("filterBadgeChip_like_new")));
    save(view, QStringLiteral("field_badge_single"));
    closeSheet(drawer);

    drawer = openSheet(env, bar, 8, QStringLiteral("محله یا شهر"));
    save(view, QStringLiteral("field_location_root"));
    if (drawer) {
        // Walks down the place list: row 2, then row 101, with a pause after each so that the next
        // level's rows exist before they are looked up. Rows 1001 and 1002 are tapped one after
        // the other without a pause, as both lie on the same level.
        tap(view, findItem(drawer, QStringLiteral("filterLocationRow_2")));
        QTest::qWait(300);
        tap(view, findItem(drawer, QStringLiteral("filterLocationRow_101")));
        QTest::qWait(300);
        tap(view, findItem(drawer, QStringLiteral("filterLocationRow_1001")));
        tap(view, findItem(drawer, QStringLiteral("filterLocationRow_1002")));
        save(view, QStringLiteral("field_location_city"));
        // The search starts from the level reached above, with the earlier taps still in effect.
        QQuickItem *search = findItem(drawer, QStringLiteral("filterLocationSearch"));
        if (search) {
            search->forceActiveFocus();
            typeText(view, QStringLiteral("تهران"));
        }
        save(view, QStringLiteral("field_location_search"), 800);
    }
    closeSheet(drawer);

    drawer = openSheet(env, bar, 9, QStringLiteral("شهر پلاک"));
    if (drawer) {
        tap(view, findItem(drawer, QStringLiteral("filterLocationRow_2")));
        QTest::qWait(300);
    }
    save(view, QStringLiteral("field_location_single"));
    closeSheet(drawer);
    return 0;
}
