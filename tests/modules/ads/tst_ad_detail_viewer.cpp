// The full-screen picture viewer of the ad detail page in a QML engine against the fake
// service: the picture grows out of the gallery into the viewer and shrinks back (or the
// viewer opens and closes plainly when one end is unknown), the zoom buttons, the double tap,
// pinching within 1× to 4×, and swiping that is locked while a picture is zoomed.
#include "ads_view_env.h"

#include <QPointingDevice>
#include <QSignalSpy>

using namespace adstest;
using velmora::testing::tap;
using velmora::testing::findNamed;
using velmora::testing::waitUntil;

namespace {

constexpr qint64 kThreePictures = 1065;

QPointF centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

void doubleTap(ViewEnv &env, QQuickItem *item)
{
    QTest::mouseDClick(env.view.get(), Qt::LeftButton, Qt::NoModifier, centreOf(item).toPoint());
}

// A finger drawn across the window from `from` by `delta`, in small steps.
void drag(ViewEnv &env, QPointF from, QPointF delta)
{
    QWindow *window = env.view.get();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    const int steps = 12;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(window, (from + delta * (double(i) / steps)).toPoint(), 16);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, (from + delta).toPoint(), 16);
}

QRectF rectOf(const QVariant &value)
{
    return value.toRectF();
}

QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool near(const QRectF &a, const QRectF &b, qreal tolerance = 1.0)
{
    return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance
        && qAbs(a.width() - b.width()) <= tolerance && qAbs(a.height() - b.height()) <= tolerance;
}

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Notes the black's opacity when the stack's depth changes.
class BlackAtPush : public QObject
{
    Q_OBJECT
public:
    explicit BlackAtPush(QObject *backdrop) : m_backdrop(backdrop) {}
    qreal opacity = -1;
public slots:
    void seen()
    {
        if (opacity < 0)
            opacity = m_backdrop->property("opacity").toReal();
    }
private:
    QObject *m_backdrop;
};

struct Detail
{
    QQuickItem *page = nullptr;
    QQuickItem *gallery = nullptr;
    QObject *flight = nullptr;
};

// What the gallery hands the flight for its first picture: null until that picture is shown
// and loaded.
QVariant heroPictureOf(QQuickItem *gallery)
{
    QVariant picture;
    QMetaObject::invokeMethod(gallery, "heroPicture", Q_RETURN_ARG(QVariant, picture),
                              Q_ARG(QVariant, QStringLiteral("ad_image_10651_0")), Q_ARG(QVariant, QVariant()));
    return picture;
}

// The detail page of an ad with three pictures, its first picture loaded, the auto-advance
// stopped so the shown picture stays.
Detail openDetail(ViewEnv &env)
{
    Detail d;
    d.page = env.push(QStringLiteral("AdDetailPage"), {{QStringLiteral("adId"), kThreePictures}});
    QObject *controller = controllerOf(d.page);
    waitUntil([&] { return !controller->property("isLoadingDetails").toBool(); });
    waitUntil([&] { return !env.stack->property("busy").toBool(); });
    d.gallery = findItem(d.page, QStringLiteral("adDetailGallery"));
    d.flight = qvariant_cast<QObject *>(d.page->property("heroFlight"));
    if (d.gallery) {
        d.gallery->setProperty("autoAdvanceInterval", 1000000);
        waitUntil([&] { return !heroPictureOf(d.gallery).isNull(); });
    }
    return d;
}

// The keyboard's item and whether it shows: a ring of ours, or a standard button's highlight
// where it can be seen (a button of the style on a light ground).
bool showsFocus(QQuickItem *item)
{
    if (!item || !item->hasActiveFocus())
        return false;
    for (QQuickItem *ring : item->findChildren<QQuickItem *>(QStringLiteral("focusRing"))) {
        if (ring->isVisible() && ring->opacity() > 0)
            return true;
    }
    return false;
}

QString describeFocus(QQuickWindow *window)
{
    QQuickItem *item = window->activeFocusItem();
    if (!item)
        return QStringLiteral("no focus");
    QString where = QString::fromLatin1(item->metaObject()->className()) + QLatin1Char(' ') + item->objectName();
    for (QQuickItem *a = item->parentItem(); a; a = a->parentItem()) {
        if (!a->objectName().isEmpty())
            return where + QStringLiteral(" in ") + a->objectName();
    }
    return where;
}

QQuickItem *viewerOf(ViewEnv &env)
{
    QQuickItem *page = env.currentPage();
    return page && page->objectName() == QLatin1String("fullScreenGalleryPage") ? page : nullptr;
}

// The viewer's shown picture page (ZoomableImagePage).
QQuickItem *shownPicture(QQuickItem *viewer)
{
    QQuickItem *pager = findItem(viewer, QStringLiteral("fullScreenGalleryPager"));
    return pager ? qvariant_cast<QQuickItem *>(pager->property("currentItem")) : nullptr;
}

QQuickItem *openViewer(ViewEnv &env, Detail &d, int index)
{
    QMetaObject::invokeMethod(d.page, "openFullScreen", Q_ARG(QVariant, index));
    waitUntil([&] { return viewerOf(env) && !env.stack->property("busy").toBool()
                           && !d.flight->property("flying").toBool(); });
    QQuickItem *viewer = viewerOf(env);
    if (viewer) {
        QQuickItem *picture = shownPicture(viewer);
        waitUntil([&] { return picture && picture->property("loading").toBool() == false; });
    }
    return viewer;
}

}  // namespace

class TestAdDetailViewer : public QObject
{
    Q_OBJECT

private slots:
    // A tap on the shown, loaded picture grows it into the viewer: the detail page stays in
    // place under a black that fades in, the viewer is pushed only once that black covers
    // everything, and the picture lands where the viewer shows it. A picture that is not the
    // shown one, or not loaded, opens the viewer plainly.
    void openingFlight_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("breakPictures");
        QTest::addColumn<bool>("flies");
        QTest::newRow("shown, loaded picture flies") << 0 << false << true;
        QTest::newRow("picture not shown opens plainly") << 1 << false << false;
        QTest::newRow("picture not loaded opens plainly") << 0 << true << false;
    }

    void openingFlight()
    {
        QFETCH(int, index);
        QFETCH(bool, breakPictures);
        QFETCH(bool, flies);
        ViewEnv env;
        Detail d = openDetail(env);
        QVERIFY(d.gallery && d.flight);
        // Long enough that no stall of a busy machine carries the flight from before its
        // middle to its end between two looks.
        d.flight->setProperty("duration", 3000);
        if (breakPictures) {
            QVariantMap ad = d.gallery->property("ad").toMap();
            QVariantList pictures = ad.value(QStringLiteral("gallery")).toList();
            for (QVariant &picture : pictures) {
                QVariantMap map = picture.toMap();
                map.insert(QStringLiteral("url"), env.service->origin() + QStringLiteral("/missing.png"));
                picture = map;
            }
            ad.insert(QStringLiteral("gallery"), pictures);
            d.gallery->setProperty("ad", ad);
            // Until the gallery no longer has a loaded picture to fly.
            QVERIFY(waitUntil([&] { return heroPictureOf(d.gallery).isNull(); }));
        }
        QQuickItem *square = findItem(d.gallery, QStringLiteral("adDetailGalleryPager"));
        const QRectF from = sceneRect(square);
        QObject *backdrop = findNamed(d.flight, QStringLiteral("heroFlightBackdrop"));
        QQuickItem *frame = findItem(d.flight, QStringLiteral("heroFlightFrame"));
        QVERIFY(backdrop && frame);

        // The opacity of the black at the moment the viewer is pushed.
        BlackAtPush probe(backdrop);
        QObject::connect(env.stack, SIGNAL(depthChanged()), &probe, SLOT(seen()));
        const int depth = env.depth();

        if (index == 0) {
            QVERIFY(tap(square));
        } else {
            QMetaObject::invokeMethod(d.page, "openFullScreen", Q_ARG(QVariant, index));
        }

        if (flies) {
            QVERIFY(d.flight->property("flying").toBool());
            QCOMPARE(env.depth(), depth);  // not yet: the detail page stays where it is
            // Mid-way the picture is between its two places and the gallery's copy is hidden.
            QVERIFY(waitUntil([&] { return backdrop->property("opacity").toReal() > 0.3; }));
            const QRectF mid = sceneRect(frame);
            QVERIFY2(!near(mid, from), qPrintable(describe(mid)));
            QCOMPARE(d.gallery->property("flyingTag").toString(), QStringLiteral("ad_image_10651_0"));
            QVERIFY(waitUntil([&] { return env.depth() > depth; }));
            QVERIFY2(probe.opacity > 0.99, qPrintable(QString::number(probe.opacity)));
            QVERIFY(waitUntil([&] { return !d.flight->property("flying").toBool(); }));
            // The picture landed exactly where the viewer shows it.
            QQuickItem *viewer = viewerOf(env);
            QVERIFY(viewer);
            QQuickItem *picture = shownPicture(viewer);
            QVariant landed;
            QVERIFY(waitUntil([&] {
                QMetaObject::invokeMethod(picture, "pictureRect", Q_RETURN_ARG(QVariant, landed));
                return !landed.isNull();
            }));
            QVERIFY2(near(sceneRect(frame), rectOf(landed)),
                     qPrintable(describe(sceneRect(frame)) + QStringLiteral(" vs ") + describe(rectOf(landed))));
            QCOMPARE(d.gallery->property("flyingTag").toString(), QString());
        } else {
            QVERIFY(!d.flight->property("flying").toBool());
            QVERIFY(waitUntil([&] { return viewerOf(env) != nullptr; }));
            QCOMPARE(env.depth(), depth + 1);
        }
        QQuickItem *viewer = viewerOf(env);
        QVERIFY(viewer);
        QCOMPARE(viewer->property("index").toInt(), index);
        QCOMPARE(findItem(viewer, QStringLiteral("fullScreenGalleryTitle"))->property("text").toString(),
                 QStringLiteral("%1 / 3").arg(index + 1));
    }

    // On a busy machine the picture can arrive in the same step as the black turns opaque;
    // the viewer still opens.
    void aFlightEndingInOneStepStillOpensTheViewer()
    {
        ViewEnv env;
        Detail d = openDetail(env);
        QVERIFY(d.gallery && d.flight);
        d.flight->setProperty("duration", 1);
        QQuickItem *viewer = openViewer(env, d, 0);
        QVERIFY(viewer);
        QCOMPARE(viewer->property("index").toInt(), 0);
    }

    // The back button shrinks the unchanged, unzoomed picture back into the gallery, popping
    // the viewer while the black still covers it; after a swipe to another picture, or while
    // zoomed, the viewer closes plainly.
    void closingFlight_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("flies");
        QTest::newRow("same picture flies back") << QString() << true;
        QTest::newRow("another picture closes plainly") << QStringLiteral("swipe") << false;
        QTest::newRow("zoomed picture closes plainly") << QStringLiteral("zoom") << false;
    }

    void closingFlight()
    {
        QFETCH(QString, before);
        QFETCH(bool, flies);
        ViewEnv env;
        Detail d = openDetail(env);
        QVERIFY(d.gallery && d.flight);
        const int depth = env.depth();
        QQuickItem *viewer = openViewer(env, d, 0);
        QVERIFY(viewer);
        d.flight->setProperty("duration", 600);
        if (before == QLatin1String("swipe")) {
            QQuickItem *pager = findItem(viewer, QStringLiteral("fullScreenGalleryPager"));
            pager->setProperty("currentIndex", 1);
            viewer->setProperty("index", 1);
            QVERIFY(waitUntil([&] { return !pager->property("moving").toBool() && shownPicture(viewer)
                                           && shownPicture(viewer)->property("heroTag").toString() == QStringLiteral("ad_image_10652_1"); }));
        } else if (before == QLatin1String("zoom")) {
            QVERIFY(tap(findItem(shownPicture(viewer), QStringLiteral("zoomInButton"))));
            QVERIFY(viewer->property("zoomed").toBool());
        }
        QQuickItem *square = findItem(d.gallery, QStringLiteral("adDetailGalleryPager"));
        QObject *backdrop = findNamed(d.flight, QStringLiteral("heroFlightBackdrop"));
        QQuickItem *frame = findItem(d.flight, QStringLiteral("heroFlightFrame"));

        QVERIFY(tap(findItem(viewer, QStringLiteral("fullScreenGalleryBack"))));
        if (flies) {
            QVERIFY(d.flight->property("flying").toBool());
            // The viewer is gone at once, under the full black.
            QCOMPARE(env.depth(), depth);
            QCOMPARE(backdrop->property("opacity").toReal(), 1.0);
            QVERIFY(waitUntil([&] { return !d.flight->property("flying").toBool(); }));
            const QRectF home = sceneRect(square);
            QVERIFY2(near(sceneRect(frame), home), qPrintable(describe(sceneRect(frame)) + QStringLiteral(" vs ") + describe(home)));
            QCOMPARE(d.gallery->property("flyingTag").toString(), QString());
        } else {
            QVERIFY(!d.flight->property("flying").toBool());
            QVERIFY(waitUntil([&] { return env.depth() == depth && !env.stack->property("busy").toBool(); }));
        }
        QCOMPARE(env.currentPage(), d.page);
        // The page takes taps again: a second opening works.
        QVERIFY(openViewer(env, d, 0));
    }

    // The zoom-in button steps by 0.5 up to 4×, where it is disabled; the reset button (only
    // enabled above 1×) and a double tap both return to 1×. Swiping is locked while zoomed.
    void zoomButtonsAndDoubleTap()
    {
        ViewEnv env;
        Detail d = openDetail(env);
        QQuickItem *viewer = openViewer(env, d, 0);
        QVERIFY(viewer);
        QQuickItem *picture = shownPicture(viewer);
        QQuickItem *zoomIn = findItem(picture, QStringLiteral("zoomInButton"));
        QQuickItem *reset = findItem(picture, QStringLiteral("zoomResetButton"));
        QQuickItem *pager = findItem(viewer, QStringLiteral("fullScreenGalleryPager"));
        QVERIFY(zoomIn && reset && pager);
        QVERIFY(!reset->isEnabled());

        const QList<qreal> steps = {1.5, 2.0, 2.5, 3.0, 3.5, 4.0};
        for (qreal expected : steps) {
            QVERIFY(zoomIn->isEnabled());
            QVERIFY(tap(zoomIn));
            QCOMPARE(picture->property("zoomScale").toReal(), expected);
            QVERIFY(reset->isEnabled());
            QVERIFY(viewer->property("zoomed").toBool());
            QVERIFY(!pager->property("interactive").toBool());
        }
        QVERIFY(!zoomIn->isEnabled());
        QVERIFY(tap(zoomIn));  // drawn faint and does nothing
        QCOMPARE(picture->property("zoomScale").toReal(), 4.0);

        QVERIFY(tap(reset));
        QCOMPARE(picture->property("zoomScale").toReal(), 1.0);
        QVERIFY(!viewer->property("zoomed").toBool());
        QVERIFY(pager->property("interactive").toBool());
        QVERIFY(!reset->isEnabled());

        QVERIFY(tap(zoomIn));
        QVERIFY(tap(zoomIn));
        QCOMPARE(picture->property("zoomScale").toReal(), 2.0);
        doubleTap(env, picture);
        QVERIFY(waitUntil([&] { return picture->property("zoomScale").toReal() == 1.0; }));
        QVERIFY(!viewer->property("zoomed").toBool());
        QVERIFY(pager->property("interactive").toBool());
    }

    // The caption over the pictures stays whole at every zoom step: the edge of its pill stands
    // out on all four sides from whatever lies under it, the black around a picture or the
    // zoomed picture, so a picture's edge passing under it never seems to cut it.
    void captionStaysWholeAtEveryZoomStep()
    {
        ViewEnv env;
        Detail d = openDetail(env);
        QQuickItem *viewer = openViewer(env, d, 0);
        QVERIFY(viewer);
        QQuickItem *picture = shownPicture(viewer);
        QQuickItem *zoomIn = findItem(picture, QStringLiteral("zoomInButton"));
        QQuickItem *caption = findItem(viewer, QStringLiteral("fullScreenGalleryCaption"));
        QVERIFY(zoomIn && caption && caption->isVisible());
        const auto distance = [](QRgb a, QRgb b) {
            return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
        };
        for (int step = 0; step <= 6; ++step) {
            if (step > 0)
                QVERIFY(tap(zoomIn));
            QVERIFY(velmora::testing::waitForFrame(env.view.get()));
            const QImage shot = env.view->grabWindow();
            const QRect r = sceneRect(caption).toAlignedRect();
            const int cx = r.center().x(), cy = r.center().y();
            // Each side's middle: the edge (its outermost two pixels, as the edge may fall
            // between pixels) against the pixel just outside it.
            const QList<std::tuple<QPoint, QPoint, QPoint>> sides = {
                {{cx, r.top()}, {0, 1}, {cx, r.top() - 2}},
                {{cx, r.bottom()}, {0, -1}, {cx, r.bottom() + 2}},
                {{r.left(), cy}, {1, 0}, {r.left() - 2, cy}},
                {{r.right(), cy}, {-1, 0}, {r.right() + 2, cy}},
            };
            for (const auto &[inside, inwards, outside] : sides) {
                const int contrast = qMax(distance(shot.pixel(inside), shot.pixel(outside)),
                                          distance(shot.pixel(inside + inwards), shot.pixel(outside)));
                QVERIFY2(contrast > 40,
                         qPrintable(QStringLiteral("at %1x the caption's edge at (%2,%3) does not stand out")
                                        .arg(picture->property("zoomScale").toReal())
                                        .arg(inside.x()).arg(inside.y())));
            }
        }
    }

    // The zoom-in button grows the picture around the middle of the screen: what stood there
    // stays there. Panning stops where an edge of the zoomed picture meets the screen's edge,
    // so no band opens beside it, and a picture still smaller than the screen along an axis
    // stays centred along it; the buttons stay in view.
    void zoomKeepsTheCentreAndPanningStaysInside()
    {
        ViewEnv env;
        Detail d = openDetail(env);
        QQuickItem *viewer = openViewer(env, d, 0);
        QVERIFY(viewer);
        QQuickItem *picture = shownPicture(viewer);
        QQuickItem *image = findItem(picture, QStringLiteral("zoomableImage"));
        QQuickItem *zoomIn = findItem(picture, QStringLiteral("zoomInButton"));
        const QSizeF view = picture->size();
        const QPointF middle(view.width() / 2, view.height() / 2);
        const auto near = [](QPointF a, QPointF b) { return qAbs(a.x() - b.x()) < 1 && qAbs(a.y() - b.y()) < 1; };
        // The painted picture (fitted and centred in its item) as the screen shows it.
        const QSizeF painted(image->property("paintedWidth").toReal(), image->property("paintedHeight").toReal());
        QVERIFY(painted.width() > 0 && painted.height() > 0);
        const auto shown = [&] {
            const QRectF inItem(QPointF((view.width() - painted.width()) / 2, (view.height() - painted.height()) / 2), painted);
            return image->mapRectToItem(picture, inItem);
        };

        for (qreal expected : {1.5, 2.0}) {
            const QPointF before = picture->mapToItem(image, middle);
            QVERIFY(tap(zoomIn));
            QCOMPARE(picture->property("zoomScale").toReal(), expected);
            QVERIFY2(near(picture->mapToItem(image, middle), before), "the middle stays where it was");
        }
        const QRectF window(QPointF(0, 0), env.view->size());
        QVERIFY(window.contains(zoomIn->mapRectToScene(QRectF(0, 0, zoomIn->width(), zoomIn->height()))));

        // An axis along which the picture is larger than the screen: its edge meets the
        // screen's edge at the end of a pan; a smaller one: centred whatever the pan.
        const auto checkAxis = [&](qreal start, qreal end, qreal extent, bool towardsEnd) {
            if (end - start >= extent)
                return towardsEnd ? qAbs(start) < 0.5 : qAbs(end - extent) < 0.5;
            return qAbs(start - (extent - end)) < 0.5;
        };
        const QRectF area = picture->mapRectToScene(QRectF(QPointF(0, 0), view));
        const QPointF topLeft = area.topLeft() + QPointF(30, 80);
        const QPointF bottomRight = area.bottomRight() - QPointF(30, 120);
        for (int i = 0; i < 2; ++i)
            drag(env, topLeft, bottomRight - topLeft);
        QVERIFY(waitUntil([&] { return checkAxis(shown().left(), shown().right(), view.width(), true); }));
        QVERIFY2(checkAxis(shown().top(), shown().bottom(), view.height(), true), "no band above the picture");
        for (int i = 0; i < 3; ++i)
            drag(env, bottomRight, topLeft - bottomRight);
        QVERIFY(waitUntil([&] { return checkAxis(shown().left(), shown().right(), view.width(), false); }));
        QVERIFY2(checkAxis(shown().top(), shown().bottom(), view.height(), false), "no band below the picture");
        QCOMPARE(picture->property("zoomScale").toReal(), 2.0);
    }

    // Pinching zooms within 1× to 4× and locks swiping while above 1×.
    void pinchStaysWithinOneToFour_data()
    {
        QTest::addColumn<qreal>("half");    // each finger's start distance from the centre
        QTest::addColumn<qreal>("spread");  // how far each finger moves out (negative: in)
        QTest::addColumn<qreal>("startScale");
        QTest::addColumn<qreal>("expected");  // 0: anything between the start and the bound
        QTest::newRow("spread fingers zoom in") << 40.0 << 30.0 << 1.0 << 0.0;
        QTest::newRow("a wide spread stops at 4") << 20.0 << 200.0 << 1.0 << 4.0;
        QTest::newRow("pinching in stops at 1") << 200.0 << -180.0 << 2.0 << 1.0;
    }

    void pinchStaysWithinOneToFour()
    {
        QFETCH(qreal, half);
        QFETCH(qreal, spread);
        QFETCH(qreal, startScale);
        QFETCH(qreal, expected);
        ViewEnv env;
        Detail d = openDetail(env);
        QQuickItem *viewer = openViewer(env, d, 0);
        QVERIFY(viewer);
        QQuickItem *picture = shownPicture(viewer);
        QQuickItem *zoomIn = findItem(picture, QStringLiteral("zoomInButton"));
        while (picture->property("zoomScale").toReal() < startScale)
            QVERIFY(tap(zoomIn));

        static QPointingDevice *touchscreen = QTest::createTouchDevice();
        const QPointF centre = centreOf(picture) - QPointF(0, 60);
        const QPointF a = centre - QPointF(half, 0);
        const QPointF b = centre + QPointF(half, 0);
        QTest::touchEvent(env.view.get(), touchscreen).press(0, a.toPoint()).press(1, b.toPoint());
        const int steps = 20;
        for (int i = 1; i <= steps; ++i) {
            const QPointF shift(spread * i / steps, 0);
            QTest::touchEvent(env.view.get(), touchscreen).move(0, (a - shift).toPoint()).move(1, (b + shift).toPoint());
            // Moves are handed on with the next frame; each step is seen on its own.
            QVERIFY(velmora::testing::waitForFrame(env.view.get()));
        }
        QTest::touchEvent(env.view.get(), touchscreen).release(0, (a - QPointF(spread, 0)).toPoint())
            .release(1, (b + QPointF(spread, 0)).toPoint());

        const qreal scale = picture->property("zoomScale").toReal();
        QVERIFY2(scale >= 1.0 && scale <= 4.0, qPrintable(QString::number(scale)));
        if (expected > 0)
            QCOMPARE(scale, expected);
        else
            QVERIFY2(scale > startScale + 0.1 && scale < 4.0, qPrintable(QString::number(scale)));
        const bool zoomed = scale > 1.01;
        QCOMPARE(viewer->property("zoomed").toBool(), zoomed);
        QCOMPARE(findItem(viewer, QStringLiteral("fullScreenGalleryPager"))->property("interactive").toBool(), !zoomed);
    }

    // While zoomed a horizontal swipe pans the picture and keeps the page; after a double
    // tap the same swipe moves to the next picture.
    void swipingIsLockedWhileZoomed()
    {
        ViewEnv env;
        Detail d = openDetail(env);
        QQuickItem *viewer = openViewer(env, d, 0);
        QVERIFY(viewer);
        QQuickItem *pager = findItem(viewer, QStringLiteral("fullScreenGalleryPager"));
        QQuickItem *picture = shownPicture(viewer);
        QQuickItem *image = findItem(picture, QStringLiteral("zoomableImage"));
        QVERIFY(tap(findItem(picture, QStringLiteral("zoomInButton"))));
        QVERIFY(viewer->property("zoomed").toBool());

        // Right to left: the next picture lies to the left, so the finger moves right.
        const QPointF start = centreOf(pager) - QPointF(120, 0);
        const qreal imageX = image->x();
        drag(env, start, QPointF(260, 0));
        velmora::testing::allowStrayEffects(400);  // a page change would have begun
        QCOMPARE(viewer->property("index").toInt(), 0);
        QVERIFY2(image->x() != imageX, "the zoomed picture pans");

        doubleTap(env, picture);
        QVERIFY(waitUntil([&] { return !viewer->property("zoomed").toBool(); }));
        drag(env, start, QPointF(260, 0));
        QVERIFY(waitUntil([&] { return viewer->property("index").toInt() == 1; }));
        QCOMPARE(findItem(viewer, QStringLiteral("fullScreenGalleryTitle"))->property("text").toString(),
                 QStringLiteral("2 / 3"));
    }

    // The viewer opens with the keyboard on the picture it shows (not on its back button), so
    // the arrows turn the pictures at once; with its ring when it was opened from the keyboard,
    // without one after a tap. Escape closes it and gives the keyboard back to the gallery's
    // picture that opened it, with the ring.
    void viewerTakesTheKeyboardOnThePicture_data()
    {
        QTest::addColumn<bool>("fromKeyboard");
        QTest::newRow("opened with Enter") << true;
        QTest::newRow("opened with a tap") << false;
    }
    void viewerTakesTheKeyboardOnThePicture()
    {
        QFETCH(bool, fromKeyboard);
        ViewEnv env;
        Detail d = openDetail(env);
        QQuickWindow *window = env.view.get();
        QQuickItem *square = findItem(d.gallery, QStringLiteral("adDetailGalleryPager"));
        QVERIFY(square);
        const int depth = env.depth();
        if (fromKeyboard) {
            // Tabbed to, as a user comes there.
            for (int i = 0; i < 30 && !square->isAncestorOf(window->activeFocusItem()); ++i)
                QTest::keyClick(window, Qt::Key_Tab);
            QVERIFY2(waitUntil([&] { return showsFocus(window->activeFocusItem())
                                            && square->isAncestorOf(window->activeFocusItem()); }),
                     qPrintable(describeFocus(window)));
            QTest::keyClick(window, Qt::Key_Return);
        } else {
            QVERIFY(tap(square));
        }
        QVERIFY(waitUntil([&] { return viewerOf(env) && env.depth() == depth + 1 && !env.stack->property("busy").toBool()
                                       && !d.flight->property("flying").toBool(); }));
        QQuickItem *viewer = viewerOf(env);
        QQuickItem *pager = findItem(viewer, QStringLiteral("fullScreenGalleryPager"));
        QVERIFY2(waitUntil([&] { return shownPicture(viewer) && shownPicture(viewer)->isAncestorOf(window->activeFocusItem()); }),
                 qPrintable(describeFocus(window)));
        QCOMPARE(showsFocus(window->activeFocusItem()), fromKeyboard);
        QVERIFY(pager->hasActiveFocus());
        // The arrows turn the pictures at once.
        QTest::keyClick(window, Qt::Key_Left);
        QVERIFY(waitUntil([&] { return viewer->property("index").toInt() == 1 && !pager->property("moving").toBool(); }));
        QTest::keyClick(window, Qt::Key_Right);
        QVERIFY(waitUntil([&] { return viewer->property("index").toInt() == 0 && !pager->property("moving").toBool(); }));
        if (!fromKeyboard)
            return;

        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return env.currentPage() == d.page && env.depth() == depth
                                       && !env.stack->property("busy").toBool() && !d.flight->property("flying").toBool(); }));
        QVERIFY2(waitUntil([&] { return square->isAncestorOf(window->activeFocusItem())
                                        && showsFocus(window->activeFocusItem()); }),
                 qPrintable(describeFocus(window)));
    }

    // From the keyboard: Enter on the gallery's picture opens the viewer, whose first stop
    // shows where the keyboard is; on the pictures Left and Right turn them the way the page
    // reads (right to left: Left is the next picture), and the gallery behind holds still.
    void keysTurnThePicturesTheReadingWay()
    {
        ViewEnv env;
        Detail d = openDetail(env);
        QQuickWindow *window = env.view.get();
        QQuickItem *square = findItem(d.gallery, QStringLiteral("adDetailGalleryPager"));
        // The gallery turns by itself again, as it does for a user (each turn takes 300 ms);
        // the keyboard holds it.
        d.gallery->setProperty("autoAdvanceInterval", 400);
        QVERIFY(waitUntil([&] { return d.gallery->property("index").toInt() != 0; }));
        square->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return !d.gallery->property("sliding").toBool(); }));
        const int shown = d.gallery->property("index").toInt();
        // Looked at more often than it would turn: not one turn in three periods.
        for (int look = 0; look < 6; ++look) {
            velmora::testing::allowStrayEffects(200);
            QCOMPARE(d.gallery->property("index").toInt(), shown);
        }

        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return viewerOf(env) && !env.stack->property("busy").toBool()
                                       && !d.flight->property("flying").toBool(); }));
        QQuickItem *viewer = viewerOf(env);
        QCOMPARE(viewer->property("index").toInt(), shown);
        QQuickItem *pager = findItem(viewer, QStringLiteral("fullScreenGalleryPager"));
        // Wherever the keyboard is in the viewer, it shows: the first stop it reaches too.
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY2(waitUntil([&] { return showsFocus(window->activeFocusItem()); }),
                 qPrintable(describeFocus(window)));
        for (int i = 0; i < 6 && !pager->hasActiveFocus(); ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY2(pager->hasActiveFocus(), qPrintable(describeFocus(window)));

        const auto turnsTo = [&](Qt::Key key, int index) {
            QTest::keyClick(window, key);
            return waitUntil([&] { return viewer->property("index").toInt() == index
                                          && pager->property("currentIndex").toInt() == index
                                          && !pager->property("moving").toBool(); });
        };
        const int count = viewer->property("count").toInt();
        QCOMPARE(count, 3);
        QVERIFY2(turnsTo(Qt::Key_Left, (shown + 1) % count) || shown == count - 1,
                 qPrintable(QString::number(viewer->property("index").toInt())));
        QVERIFY(turnsTo(Qt::Key_Right, shown));
        // The gallery stayed on its picture while the viewer was open.
        QCOMPARE(d.gallery->property("index").toInt(), shown);
    }
};

QTEST_MAIN(TestAdDetailViewer)
#include "tst_ad_detail_viewer.moc"
