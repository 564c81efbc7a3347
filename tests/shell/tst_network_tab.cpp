// The network tab as a user reaches it: the real root view with every feature module against
// the fake service, signed in beforehand, from the first sign-in screen, or from the tab's own
// sign-in gate. The tab opens on the segment it was opened on, both segments keep their
// places whatever size the window gets and whatever is pushed over the page, and the edit's
// "بازگشت به آگهی‌های من" comes back to this very page on its own-ads segment.
#include "core/auth/auth_controller.h"
#include "core/navigation/app_session.h"
#include "core/navigation/page_registry.h"
#include "fake_service.h"
#include "modules/feature_modules.h"
#include "shell_test_support.h"
#include "support/key_input.h"
#include "support/session_steps.h"
#include "support/tap.h"
#include "support/view_waits.h"
#include "whole_app_steps.h"

#include <QQuickView>
#include <QTest>

using namespace shelltest;
using velmora::testing::tap;
using velmora::testing::waitUntil;

namespace {

const QString kMobile = QStringLiteral("9121234567");

QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// With VELMORA_NETWORK_SHOTS set to a folder (and a real display: xvfb-run), the tab is also
// saved there as a picture for a person to look at.
void saveShot(QQuickWindow *window, const QString &name)
{
    saveShotIfAsked(window, "VELMORA_NETWORK_SHOTS", name);
}

}  // namespace

class TestNetworkTab : public QObject
{
    Q_OBJECT

    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<fake::FakeService> m_service;
    std::unique_ptr<velmora::AuthController> m_auth;
    std::unique_ptr<QQuickView> m_view;

    QQuickItem *stack() const { return findItem(m_view->rootObject(), QStringLiteral("rootStack")); }
    QQuickItem *current() const { return stack()->property("currentItem").value<QQuickItem *>(); }
    int depth() const { return stack()->property("depth").toInt(); }
    bool settled() const { return current() && !stack()->property("busy").toBool(); }
    QQuickItem *named(const QString &name) const { return findItem(m_view->contentItem(), name); }
    bool currentIs(const QString &name) const { return settled() && current()->objectName() == name; }

    bool show(const QString &route, const QSize &size)
    {
        m_view = shelltest::showRootView(route, size);
        return m_view && waitUntil([this] { return settled(); });
    }

    // The number and the demo code typed into the sign-in screens, as a user does.
    void signInThroughTheScreens()
    {
        QVERIFY(waitUntil([this] { return currentIs(QStringLiteral("loginScreen")); }));
        QVERIFY(tap(named(QStringLiteral("mobileField"))));
        velmora::testing::typeText(m_view.get(), kMobile);
        QVERIFY(tap(named(QStringLiteral("sendCodeButton"))));
        QVERIFY(waitUntil([this] { return currentIs(QStringLiteral("verifyCodeScreen")); }));
        QVERIFY(tap(named(QStringLiteral("codeBox0"))));
        velmora::testing::typeText(m_view.get(), QStringLiteral("1234"));
        QVERIFY(tap(named(QStringLiteral("verifyButton"))));
        QVERIFY(waitUntil([this] { return m_auth->isLoggedIn() && currentIs(QStringLiteral("mainNavigation")); }));
    }

    // The network tab's page, once its first loads have ended.
    QQuickItem *openNetworkTab()
    {
        if (!tap(named(QStringLiteral("tabArea3"))))
            return nullptr;
        QQuickItem *page = nullptr;
        waitUntil([&] {
            QQuickItem *slot = named(QStringLiteral("tabSlot3"));
            page = slot ? slot->property("item").value<QQuickItem *>() : nullptr;
            return page && page->isVisible();
        });
        return page && loaded(page) ? page : nullptr;
    }

    static bool loaded(QQuickItem *page)
    {
        QObject *c = page->property("controller").value<QObject *>();
        return waitUntil([&] {
            return !c->property("loadingMyAds").toBool() && !c->property("loadingFollowingFeed").toBool()
                   && !c->property("loadingCounts").toBool() && c->property("followersCount").toInt() > 0;
        });
    }

    // The segment `tab` is selected, its list fills the tab box exactly (no slide under way),
    // and the other tab is nowhere in it; `why` says what is off.
    static bool shows(QQuickItem *page, int tab, QString *why)
    {
        QQuickItem *box = findItem(page, QStringLiteral("followsTabs"));
        QQuickItem *shown = findItem(page, tab == 0 ? QStringLiteral("followingFeedTab") : QStringLiteral("myAdsTab"));
        QQuickItem *other = findItem(page, tab == 0 ? QStringLiteral("myAdsTab") : QStringLiteral("followingFeedTab"));
        const bool followingSelected = findItem(page, QStringLiteral("followsSegmentFollowing"))->property("selected").toBool();
        const bool myAdsSelected = findItem(page, QStringLiteral("followsSegmentMyAds"))->property("selected").toBool();
        const QRectF boxRect = sceneRect(box);
        const QRectF shownRect = sceneRect(shown);
        const QRectF otherRect = sceneRect(other);
        const bool otherAway = !other->isVisible() || !otherRect.intersected(boxRect).isValid()
                               || otherRect.intersected(boxRect).width() < 0.5;
        *why = QStringLiteral("position %16, currentTab %1, segments %2/%3, box %4,%5 %6x%7, shown %8,%9 %10x%11 (%12), other %13,%14 (%15)")
                   .arg(page->property("currentTab").toInt())
                   .arg(followingSelected).arg(myAdsSelected)
                   .arg(boxRect.x()).arg(boxRect.y()).arg(boxRect.width()).arg(boxRect.height())
                   .arg(shownRect.x()).arg(shownRect.y()).arg(shownRect.width()).arg(shownRect.height())
                   .arg(shown->isVisible() ? "visible" : "hidden")
                   .arg(otherRect.x()).arg(otherRect.y()).arg(other->isVisible() ? "visible" : "hidden")
                   .arg(box->property("position").toDouble(), 0, 'g', 12);
        // The slide between the tabs is over.
        return box->property("position").toDouble() == double(tab)
               && page->property("currentTab").toInt() == tab && followingSelected == (tab == 0)
               && myAdsSelected == (tab == 1) && shown->isVisible() && boxRect.width() > 0
               && qAbs(shownRect.x() - boxRect.x()) < 0.5 && qAbs(shownRect.width() - boxRect.width()) < 0.5
               && otherAway;
    }

    // Waits until the page shows `tab` in place (past any slide), and stays so for a frame.
    bool showsInPlace(QQuickItem *page, int tab)
    {
        QString why;
        const bool ok = waitUntil([&] { return shows(page, tab, &why); })
                        && velmora::testing::waitUntilSteady(m_view.get()) && shows(page, tab, &why);
        if (!ok)
            qWarning().noquote() << "the network page is off:" << why;
        return ok;
    }

    QList<QQuickItem *> cards(QQuickItem *page, const QString &tab)
    {
        QList<QQuickItem *> found;
        for (QObject *o : findAllNamed(findItem(page, tab), QStringLiteral("followsAdCard")))
            if (auto *item = qobject_cast<QQuickItem *>(o); item && item->isVisible())
                found.append(item);
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return found;
    }

    int networkPages() const
    {
        int count = 0;
        for (QObject *o : findAllNamed(m_view->contentItem(), QStringLiteral("followsPage"))) {
            auto *item = qobject_cast<QQuickItem *>(o);
            count += item && item->isVisible() ? 1 : 0;
        }
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication();
        velmora::navigation::PageRegistry::instance()->clearForTesting();
        velmora::navigation::PageRegistry::registerShellPages();
        velmora::registerFeatureModules();
    }

    void init()
    {
        m_platform = std::make_unique<Platform>();
        m_service = std::make_unique<fake::FakeService>();
        QVERIFY(m_service->listen());
        qputenv("VELMORA_API_HOST", m_service->origin().toUtf8());
        m_auth = std::make_unique<velmora::AuthController>(velmora::ApiService(m_service->apiBase()),
                                                           m_platform->messenger.get());
        velmora::navigation::AppSession::instance()->setAuthController(m_auth.get());
    }

    void cleanup()
    {
        if (m_view && !velmora::testing::waitForPictures(m_view.get()))
            qWarning("a picture was still loading when the view went");
        m_view.reset();
        velmora::navigation::AppSession::instance()->setAuthController(nullptr);
        m_auth.reset();
        m_service.reset();
        m_platform.reset();
    }

    // The first visit shows the followings' segment, in place, however the user got there;
    // a new size and a page pushed over the tab leave it there. Signing in leaves no sign-in
    // page beneath the main navigation.
    void firstVisitShowsTheFollowings_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QSize>("size");
        for (const QSize size : {QSize(480, 860), QSize(1200, 900)}) {
            const QByteArray at = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
            QTest::newRow("signed in, " + at) << "signedIn" << size;
            QTest::newRow("first sign-in screen, " + at) << "firstLogin" << size;
            QTest::newRow("the tab's sign-in gate, " + at) << "gate" << size;
        }
    }

    void firstVisitShowsTheFollowings()
    {
        QFETCH(QString, road);
        QFETCH(QSize, size);
        QQuickItem *page = nullptr;
        if (road == QLatin1String("signedIn")) {
            QVERIFY(velmora::testing::signInThrough(*m_auth, kMobile));
            QVERIFY(show(QStringLiteral("/main"), size));
            page = openNetworkTab();
        } else if (road == QLatin1String("firstLogin")) {
            QVERIFY(show(QStringLiteral("/login"), size));
            signInThroughTheScreens();
            page = openNetworkTab();
        } else {
            QVERIFY(show(QStringLiteral("/main"), size));
            QVERIFY(tap(named(QStringLiteral("tabArea3"))));
            QVERIFY(waitUntil([this] { return named(QStringLiteral("followsGateLogin")) != nullptr; }));
            QVERIFY(tap(named(QStringLiteral("followsGateLogin"))));
            signInThroughTheScreens();
            QQuickItem *slot = named(QStringLiteral("tabSlot3"));
            page = slot->property("item").value<QQuickItem *>();
            QVERIFY(page && loaded(page));
        }
        QVERIFY(page);
        // Signed in, the main navigation is the only page: nothing leads back to a sign-in form.
        QCOMPARE(depth(), 1);
        QCOMPARE(current()->objectName(), QStringLiteral("mainNavigation"));
        QCOMPARE(current()->property("currentIndex").toInt(), 3);
        QVERIFY(showsInPlace(page, 0));
        QVERIFY(!cards(page, QStringLiteral("followingFeedTab")).isEmpty());
        QVERIFY(velmora::testing::waitForPictures(m_view.get()));
        saveShot(m_view.get(), QStringLiteral("network_first_visit_") + road);

        // Another size, then the other one back: the segment stays.
        m_view->resize(size.width() > 600 ? QSize(480, 860) : QSize(1200, 900));
        QVERIFY(showsInPlace(page, 0));
        m_view->resize(size);
        QVERIFY(showsInPlace(page, 0));

        // A page pushed over the tab and closed again.
        QVERIFY(tap(cards(page, QStringLiteral("followingFeedTab")).value(0)));
        QVERIFY(waitUntil([this] { return depth() == 2 && settled(); }));
        m_view->resize(size.width() > 600 ? QSize(480, 860) : QSize(1200, 900));
        QVERIFY(velmora::testing::waitUntilSteady(m_view.get()));
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QVERIFY(waitUntil([this] { return depth() == 1 && settled(); }));
        QVERIFY(showsInPlace(page, 0));

        // The own ads' segment, with the same checks.
        QVERIFY(tap(named(QStringLiteral("followsSegmentMyAdsTap"))));
        QVERIFY(showsInPlace(page, 1));
        m_view->resize(size);
        QVERIFY(showsInPlace(page, 1));
    }

    // Opening an own ad's edit and coming back keeps the own ads in view; after a saved edit,
    // "بازگشت به آگهی‌های من" shows the tab's own page on that segment, with nothing above the
    // main navigation and no second network page.
    void returningFromAnEditShowsTheOwnAds_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("480x860") << QSize(480, 860);
        QTest::newRow("1200x900") << QSize(1200, 900);
    }

    void returningFromAnEditShowsTheOwnAds()
    {
        QFETCH(QSize, size);
        QVERIFY(velmora::testing::signInThrough(*m_auth, kMobile));
        QVERIFY(show(QStringLiteral("/main"), size));
        QQuickItem *page = openNetworkTab();
        QVERIFY(page);
        QVERIFY(tap(named(QStringLiteral("followsSegmentMyAdsTap"))));
        QVERIFY(showsInPlace(page, 1));
        const int ownAds = cards(page, QStringLiteral("myAdsTab")).size();
        QVERIFY(ownAds > 0);

        const auto openEdit = [&] {
            QVERIFY(tap(cards(page, QStringLiteral("myAdsTab")).value(0)));
            QVERIFY(waitUntil([this] {
                QObject *sheet = findNamed(m_view->contentItem(), QStringLiteral("manageAdSheet"));
                return sheet && sheet->property("opened").toBool();
            }));
            QVERIFY(tap(named(QStringLiteral("manageAdEdit"))));
            QVERIFY(waitUntil([this] { return currentIs(QStringLiteral("addPage")); }));
        };

        // Open the edit and go back without saving.
        openEdit();
        QVERIFY(velmora::testing::waitUntilSteady(m_view.get()));  // the sheet has gone
        QTest::keyClick(m_view.get(), Qt::Key_Left, Qt::AltModifier);
        QVERIFY(waitUntil([this] { return depth() == 1 && settled(); }));
        QVERIFY(showsInPlace(page, 1));
        QCOMPARE(cards(page, QStringLiteral("myAdsTab")).size(), ownAds);

        // Open it again and save.
        openEdit();
        QVERIFY(waitUntil([this] { return named(QStringLiteral("basicNextButton")) != nullptr; }));
        QVERIFY(waitUntil([this] { return named(QStringLiteral("titleField"))
                                          && !named(QStringLiteral("titleField"))->property("text").toString().isEmpty(); }));
        QVERIFY(tap(named(QStringLiteral("basicNextButton"))));
        QVERIFY(waitUntil([this] { QQuickItem *next = named(QStringLiteral("nextStepButton"));
                                   return next && next->isVisible(); }));
        QVERIFY(tap(named(QStringLiteral("nextStepButton"))));
        QVERIFY(waitUntil([this] { QQuickItem *submit = named(QStringLiteral("submitButton"));
                                   return submit && submit->isVisible() && submit->isEnabled(); }));
        QVERIFY(tap(named(QStringLiteral("submitButton"))));
        QVERIFY(waitUntil([this] {
            QObject *dialog = findNamed(m_view->contentItem(), QStringLiteral("successDialog"));
            return dialog && dialog->property("opened").toBool();
        }));
        QCOMPARE(named(QStringLiteral("successCloseButton"))->property("text").toString(),
                 QStringLiteral("بازگشت به آگهی‌های من"));
        const int loadsBefore = m_service->requestsTo(QStringLiteral("frontend/ads/index")).size();
        QVERIFY(tap(named(QStringLiteral("successCloseButton"))));

        QVERIFY(waitUntil([this] { return depth() == 1 && currentIs(QStringLiteral("mainNavigation")); }));
        QCOMPARE(current()->property("currentIndex").toInt(), 3);
        QCOMPARE(networkPages(), 1);
        QVERIFY(page->isVisible());
        QVERIFY(showsInPlace(page, 1));
        // The own ads load again, so the edit shows.
        QVERIFY(waitUntil([&] { return m_service->requestsTo(QStringLiteral("frontend/ads/index")).size() > loadsBefore; }));
        QVERIFY(loaded(page));
        QVERIFY(waitUntil([&] { return cards(page, QStringLiteral("myAdsTab")).size() == ownAds; }));
        QVERIFY(showsInPlace(page, 1));
        QVERIFY(velmora::testing::waitForPictures(m_view.get()));
        saveShot(m_view.get(), QStringLiteral("network_after_edit"));
    }
};

QTEST_MAIN(TestNetworkTab)
#include "tst_network_tab.moc"
