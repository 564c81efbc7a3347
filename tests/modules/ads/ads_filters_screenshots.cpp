// Screenshots of the filters bar (applied and offered chips) and of the filter sheet with a
// typed value, for a person to look at. Run under a real display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" ads_filters_screenshots <output folder>
#include "ads_view_env.h"

#include <QDir>
#include <QGuiApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>

using namespace adstest;
using velmora::testing::waitUntil;

namespace {

// Types the text into the focused item as key presses carrying their characters.
void typeText(QWindow *window, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QGuiApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QGuiApplication::sendEvent(window, &release);
    }
    QCoreApplication::processEvents();
}

QString g_folder;

void save(QQuickWindow *window, const QString &name, int settleMs = 900)
{
    QTest::qWait(settleMs);
    const QImage image = window->grabWindow();
    const QString path = QDir(g_folder).filePath(name + QStringLiteral(".png"));
    image.save(path);
    qInfo().noquote() << "saved" << path << image.size();
}

void tap(QQuickView *view, QQuickItem *item)
{
    if (!item)
        return;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(view, Qt::LeftButton, {}, centre.toPoint());
}

QQuickItem *chipLabelled(QQuickItem *page, const QString &kind, const QString &label)
{
    for (QQuickItem *chip : visibleItems(page, kind)) {
        if (chip->property("label").toString() == label)
            return chip;
    }
    return nullptr;
}

void apply(QObject *controller, const QString &label, const QString &field, qint64 id, const QString &value)
{
    QMetaObject::invokeMethod(controller, "applyCategoryFilter", Q_ARG(QString, label),
                              Q_ARG(QString, field), Q_ARG(qint64, id), Q_ARG(QString, value),
                              Q_ARG(QJSValue, QJSValue()));
    waitUntil([&] { return !controller->property("isLoading").toBool(); });
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_folder);

    ViewEnv env(QSize(480, 860));
    QQuickItem *page = env.push(QStringLiteral("AdsPage"));
    QObject *controller = controllerOf(page);
    waitUntil([&] { return controller->property("count").toInt() > 0
                           && controller->property("categories").toList().size() > 0; });
    save(env.view.get(), QStringLiteral("filters_bar_root"), 1500);

    // A car level: eight filters, two of them applied.
    QMetaObject::invokeMethod(controller, "goToBreadcrumb", Q_ARG(QVariant, QVariant(211)));
    waitUntil([&] { return !controller->property("isNavigating").toBool(); });
    apply(controller, QStringLiteral("۱۰۰ تا ۹۰۰ میلیون"), QStringLiteral("price"), 1, QStringLiteral("100|900"));
    apply(controller, QStringLiteral("قرمز"), QStringLiteral("color"), 14, QStringLiteral("قرمز"));
    save(env.view.get(), QStringLiteral("filters_bar_applied"), 1500);

    // The sheet of an offered filter, a value typed.
    QMetaObject::invokeMethod(controller, "clearCategoryFilter", Q_ARG(qint64, 14), Q_ARG(QJSValue, QJSValue()));
    waitUntil([&] { return !controller->property("isLoading").toBool(); });
    // The colour chip is the last one: the row is scrolled to it.
    QMetaObject::invokeMethod(findItem(page, QStringLiteral("adsFiltersRow")), "positionViewAtEnd");
    QTest::qWait(500);
    tap(env.view.get(), chipLabelled(page, QStringLiteral("inactiveFilterChip"), QStringLiteral("رنگ")));
    QObject *drawer = nullptr;
    waitUntil([&] {
        drawer = velmora::testing::findNamed(env.root, QStringLiteral("adFilterSheetDrawer"));
        return drawer && drawer->property("opened").toBool();
    });
    save(env.view.get(), QStringLiteral("filter_sheet_text_empty"));
    if (drawer) {
        QQuickItem *input = findItem(drawer, QStringLiteral("filterTextInput"));
        if (input) {
            input->forceActiveFocus();
            typeText(env.view.get(), QStringLiteral("سفید صدفی"));
        }
        save(env.view.get(), QStringLiteral("filter_sheet_text_typed"));
        QMetaObject::invokeMethod(drawer, "close");
        QTest::qWait(600);
    }

    // The field views of the other kinds, hosted by the sheet: a range and a place list.
    for (const QString &label : {QStringLiteral("سال ساخت"), QStringLiteral("محله یا شهر")}) {
        // The row is scrolled to the chip (ListView.Contain).
        const QVariantList entries = findItem(page, QStringLiteral("adsFiltersBar"))->property("entries").toList();
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).toMap().value(QStringLiteral("label")).toString() == label)
                QMetaObject::invokeMethod(findItem(page, QStringLiteral("adsFiltersRow")),
                                          "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 4));
        }
        QTest::qWait(400);
        tap(env.view.get(), chipLabelled(page, QStringLiteral("inactiveFilterChip"), label));
        drawer = nullptr;
        waitUntil([&] {
            drawer = velmora::testing::findNamed(env.root, QStringLiteral("adFilterSheetDrawer"));
            return drawer && drawer->property("opened").toBool();
        }, 8000);
        save(env.view.get(), label == QStringLiteral("سال ساخت") ? QStringLiteral("filter_sheet_range")
                                                              : QStringLiteral("filter_sheet_location"));
        if (drawer) {
            QMetaObject::invokeMethod(drawer, "close");
            QTest::qWait(600);
        }
    }

    // A free-text filter of a digital goods level: the multi-line field.
    QMetaObject::invokeMethod(controller, "goToBreadcrumb", Q_ARG(QVariant, QVariant(3)));
    waitUntil([&] { return !controller->property("isNavigating").toBool(); });
    QMetaObject::invokeMethod(findItem(page, QStringLiteral("adsFiltersRow")), "positionViewAtEnd");
    QTest::qWait(500);
    tap(env.view.get(), chipLabelled(page, QStringLiteral("inactiveFilterChip"), QStringLiteral("جستجو در توضیحات")));
    waitUntil([&] {
        drawer = velmora::testing::findNamed(env.root, QStringLiteral("adFilterSheetDrawer"));
        return drawer && drawer->property("opened").toBool();
    });
    save(env.view.get(), QStringLiteral("filter_sheet_textarea"));
    return 0;
}
