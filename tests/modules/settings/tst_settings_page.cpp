// The settings page against the fake service: the start-up check and its update offer (which
// takes no press meant for the entries beneath it), every entry of the list and every counter
// opening what it should, sign-out, and the statistics of the user who is signed in now.
#include "settings_view_env.h"

#include "core/widgets/dialog_press_guard.h"
#include "support/tap.h"

#include <QAccessible>
#include <QScopeGuard>
#include <QPointer>

using namespace settingstest;


class TestSettingsPage : public QObject {
    Q_OBJECT

    std::unique_ptr<Env> env;

    // Signed in (or not) and shown, its first check done.
    void start(const QString &mobile, const char *updateMode = "none")
    {
        env = std::make_unique<Env>();
        env->setUpdateMode(updateMode);
        if (!mobile.isEmpty())
            QVERIFY(env->signIn(mobile));
        QVERIFY(env->showPage());
        QVERIFY(waitUntil([this] { return env->settingsRequests() == 1; }));
        QVERIFY(waitUntil([this] {
            return !env->page->property("hasInformation").isNull()
                   && env->page->property("hasInformation").toBool();
        }));
        QVERIFY(velmora::testing::waitForPolish(env->view.get()));
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        velmora::theme::registerAppFonts();
        velmora::settings::registerModule();
        registerStubPages();
    }

    void cleanup() { env.reset(); }

    // A load that failed is said with a red band; a later visit of the page asks again, and the
    // band goes once the information comes. It does not stay until the user presses retry.
    void aLaterVisitRetriesAFailedLoad()
    {
        start(QStringLiteral("9121234567"));
        env->service->script(QStringLiteral("GET"), kSettingsPath,
                             fake::ScriptedAnswer{500, QByteArray(R"({"message":"خطای سرور"})")}, 1);
        QVERIFY(env->tap("settingsRefreshButton"));
        QVERIFY(waitUntil([this] { return env->settingsRequests() == 2; }));
        QQuickItem *band = env->item(QStringLiteral("settingsLoadFailure"));
        QVERIFY(band);
        QVERIFY(waitUntil([band] { return band->isVisible(); }));

        // The user goes to another tab and comes back.
        env->page->setVisible(false);
        QCOMPARE(env->settingsRequests(), 2);
        env->page->setVisible(true);
        QVERIFY(waitUntil([this] { return env->settingsRequests() == 3; }));
        QVERIFY(waitUntil([band] { return !band->isVisible(); }));
    }

    // One profile refresh and one settings request on the first display, with what the page
    // knows of the application; the refresh button asks again, past the 6-hour cache.
    void firstDisplayAndRefresh()
    {
        start(QStringLiteral("9121234567"));
        // The profile refresh goes beside the settings request: it may land later.
        QVERIFY(waitUntil([this] { return env->profileRequests() == 1; }));
        const QUrlQuery query = env->service->requestsTo(kSettingsPath).first().query();
        QCOMPARE(query.queryItemValue("platform"), QStringLiteral("macos"));
        QCOMPARE(query.queryItemValue("build"), QStringLiteral("1"));
        QCOMPARE(query.queryItemValue("version"), QStringLiteral("1.0.0"));
        QVERIFY(!query.queryItemValue("api_token").isEmpty());
        QVERIFY(waitUntil([this] {
            return findItem(env->root, "settingsProfileName")->property("text").toString() == QStringLiteral("سارا احمدی");
        }));
        QCOMPARE(env->badge("likes"), QStringLiteral("۲۷"));
        QCOMPARE(env->badge("bookmarks"), QStringLiteral("۱۲"));
        QCOMPARE(env->badge("messages"), QStringLiteral("۵"));

        QVERIFY(env->tap("settingsRefreshButton"));
        QVERIFY(waitUntil([this] { return env->settingsRequests() == 2; }));
        // The two requests go out side by side; either may be seen first.
        QVERIFY(waitUntil([this] { return env->profileRequests() == 2; }));
    }

    // While the settings information is on its way (the service holds its answer), the page
    // shows what the session decides: the header, the counters and the account entries with
    // the sign-in button or the sign-out, which works; the entries the information brings
    // follow once it is in.
    void accountShowsWhileInformationLoads_data()
    {
        QTest::addColumn<QString>("mobile");  // "" signed out
        QTest::newRow("signed in") << QStringLiteral("9121234567");
        QTest::newRow("signed out") << QString();
    }

    void accountShowsWhileInformationLoads()
    {
        QFETCH(QString, mobile);
        env = std::make_unique<Env>();
        fake::ScriptedAnswer held{200, QByteArray(R"({"succeed":true,"status":200,"message":"","data":{}})")};
        held.held = true;
        env->service->script(QStringLiteral("GET"), kSettingsPath, held, 1);
        if (!mobile.isEmpty())
            QVERIFY(env->signIn(mobile));
        QVERIFY(env->showPage());
        QVERIFY(waitUntil([this] { return env->settingsRequests() == 1; }));
        QObject *controller = findAllNamed(env->root, QStringLiteral("settingsController")).first();
        QVERIFY(controller->property("isLoading").toBool());
        const auto shown = [this](const char *name) {
            QQuickItem *item = env->item(QString::fromLatin1(name));
            return item && item->isVisible();
        };
        QVERIFY(waitUntil([&] { return shown("settingsProfileHeader") && shown("settingsUserStats")
                                       && shown("settingsLoadingIndicator"); }));
        // The list drops rows whose entries went at its next layout: what shows is read after it.
        QVERIFY(velmora::testing::waitForPolish(env->view.get()));
        QVERIFY(shown("settingsTile_myAds"));
        QVERIFY(!shown("settingsSection_helpSection"));
        if (mobile.isEmpty()) {
            QVERIFY(shown("settingsLoginButton"));
            QVERIFY(!shown("settingsTile_logout"));
        } else {
            QVERIFY(shown("settingsTile_logout"));
            QVERIFY(env->tap("settingsTile_logout"));
            QObject *dialog = findAllNamed(env->root, QStringLiteral("logoutConfirmDialog")).first();
            QVERIFY(waitUntil([dialog] { return dialog->property("opened").toBool(); }));
            QMetaObject::invokeMethod(findItem(env->root, "logoutConfirmButton"), "clicked");
            QVERIFY(waitUntil([this] { return !env->auth->isLoggedIn(); }));
            QVERIFY(waitUntil([&] { return shown("settingsLoginButton"); }));
        }

        env->service->releaseHeld();
        QVERIFY(waitUntil([&] { return !controller->property("isLoading").toBool()
                                       && shown("settingsSection_helpSection"); }));
        QVERIFY(!shown("settingsLoadingIndicator"));
    }

    // The list keeps its rows across a load: the row that has the keyboard keeps it, with its
    // ring, when a refresh reads the entries again and when the information arrives with the
    // entries it brings.
    void rowWithTheKeyboardKeepsIt_data()
    {
        QTest::addColumn<bool>("informationHeld");
        QTest::newRow("a refresh") << false;
        QTest::newRow("the information arriving") << true;
    }

    void rowWithTheKeyboardKeepsIt()
    {
        QFETCH(bool, informationHeld);
        env = std::make_unique<Env>();
        // (No update offer: its dialog would rightly take the keyboard after a refresh.)
        env->setUpdateMode("none");
        if (informationHeld) {
            fake::ScriptedAnswer held{200, QByteArray(R"({"succeed":true,"status":200,"message":"","data":{}})")};
            held.held = true;
            env->service->script(QStringLiteral("GET"), kSettingsPath, held, 1);
        }
        QVERIFY(env->signIn(QStringLiteral("9121234567")));
        QVERIFY(env->showPage());
        QVERIFY(waitUntil([this] { return env->settingsRequests() == 1; }));
        QObject *controller = findAllNamed(env->root, QStringLiteral("settingsController")).first();
        if (!informationHeld)
            QVERIFY(waitUntil([&] { return !controller->property("isLoading").toBool(); }));
        QPointer<QQuickItem> row = env->item(QStringLiteral("settingsTile_myAds"));
        QVERIFY(row && row->isVisible());
        row->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(row->hasActiveFocus());

        if (informationHeld)
            env->service->releaseHeld();
        else
            QVERIFY(env->tap(QStringLiteral("settingsRefreshButton")));
        QVERIFY(waitUntil([&] {
            QQuickItem *help = env->item(QStringLiteral("settingsSection_helpSection"));
            return env->settingsRequests() == (informationHeld ? 1 : 2) && !controller->property("isLoading").toBool()
                   && help && help->isVisible();
        }));
        QVERIFY2(row, "the row was made again");
        QCOMPARE(env->view->activeFocusItem(), row.data());
        QVERIFY(row->property("visualFocus").toBool());
    }

    // An offer opens the dialog on the first display and again after a refresh; a compulsory
    // one cannot be closed.
    void updateOffer_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("closable");
        QTest::newRow("optional") << QByteArray("optional") << true;
        QTest::newRow("compulsory") << QByteArray("forced") << false;
    }

    void updateOffer()
    {
        QFETCH(QByteArray, mode);
        QFETCH(bool, closable);
        start(QStringLiteral("9121234567"), mode.constData());
        QVERIFY(waitUntil([this] { return env->openDialogs() == 1; }));
        QObject *dialog = findAllNamed(env->view->contentItem(), QStringLiteral("appUpdateDialog")).first();
        QCOMPARE(dialog->property("closePolicy").toInt() != 0, closable);
        QCOMPARE(env->item("settingsTile_update") != nullptr, true);

        QMetaObject::invokeMethod(env->page, "bootstrapSettingsInfo", Q_ARG(QVariant, true));
        QVERIFY(waitUntil([this] { return env->openDialogs() == 2; }));
    }

    // The offer opens on its own when the information arrives, over the entries the user may
    // be reaching for: a press on "آگهی‌های من" held while it appears acts neither on the entry
    // nor on the dialog, and neither does a tap in the dialog's first moments; once it has
    // settled, its buttons work.
    void anOfferThatJustAppearedTakesNoPress_data()
    {
        QTest::addColumn<bool>("heldOver");
        QTest::newRow("press held over its appearance") << true;
        QTest::newRow("tap in its first moments") << false;
    }

    void anOfferThatJustAppearedTakesNoPress()
    {
        QFETCH(bool, heldOver);
        using velmora::widgets::DialogPressGuard;
        const int settle = DialogPressGuard::defaultSettleMs();
        const auto restore = qScopeGuard([settle] { DialogPressGuard::setDefaultSettleMs(settle); });
        DialogPressGuard::setDefaultSettleMs(heldOver ? 1 : 60 * 60 * 1000);
        env = std::make_unique<Env>();
        fake::ScriptedAnswer offer{200, QByteArray(R"({"succeed":true,"status":200,"message":"","data":{"update":)"
                                                   R"({"has_update":true,"action_url":"https:\/\/dl.example.ir/v.dmg"}}})")};
        offer.held = true;
        env->service->script(QStringLiteral("GET"), kSettingsPath, offer, 1);
        QVERIFY(env->signIn(QStringLiteral("9121234567")));
        QVERIFY(env->showPage());
        QVERIFY(waitUntil([this] { return env->service->heldCount() == 1; }));
        QQuickItem *entry = env->item(QStringLiteral("settingsTile_myAds"));
        QVERIFY(entry);
        QVERIFY(velmora::testing::waitUntilSteady(env->view.get()));
        const QPoint at = entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint();
        const int depth = env->depth();

        if (heldOver)
            QTest::mousePress(env->view.get(), Qt::LeftButton, {}, at);
        env->service->releaseHeld();
        QVERIFY(waitUntil([this] { return env->openDialogs() == 1; }));
        QObject *dialog = findAllNamed(env->view->contentItem(), QStringLiteral("appUpdateDialog")).first();
        QVERIFY(waitUntil([dialog] { return dialog->property("opened").toBool(); }));
        QQuickItem *download = findItem(env->view->contentItem(), QStringLiteral("updateDownloadButton"));
        QVERIFY(download && download->isVisible());
        if (heldOver) {
            QObject *guard = dialog->findChild<QObject *>(QStringLiteral("updateDialogPressGuard"));
            QVERIFY(guard);
            QVERIFY(waitUntil([guard] { return !guard->property("settling").toBool(); }));
            QTest::mouseRelease(env->view.get(), Qt::LeftButton, {}, at);
        } else {
            // As soon as the dialog stands (a tap helper would wait for its first moments to end).
            QTest::mouseClick(env->view.get(), Qt::LeftButton, {},
                              download->mapToScene(QPointF(download->width() / 2, download->height() / 2)).toPoint());
        }
        velmora::testing::allowStrayEffects();
        QCOMPARE(env->depth(), depth);
        QVERIFY(env->links->launched.isEmpty());
        QVERIFY(dialog->property("visible").toBool());

        if (heldOver) {
            QVERIFY(velmora::testing::tap(download));
            QVERIFY(waitUntil([this] { return env->links->launched.size() == 1; }));
        }
    }

    // Each member entry and counter, signed in and out.
    void memberEntries_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QVariant>("initialTab");
        const QVariant none;
        QTest::newRow("edit profile") << true << "settingsTile_editProfile" << "stub_EditProfileScreen" << none;
        QTest::newRow("my ads") << true << "settingsTile_myAds" << "stub_FollowsPage" << QVariant(1);
        QTest::newRow("followed ads") << true << "settingsTile_followedAds" << "stub_FollowsPage" << QVariant(0);
        QTest::newRow("saved") << true << "settingsTile_bookmarks" << "stub_BookmarksPage" << none;
        QTest::newRow("liked") << true << "settingsTile_likes" << "stub_LikesPage" << none;
        QTest::newRow("likes counter") << true << "settingsStat_likes" << "stub_LikesPage" << none;
        QTest::newRow("saved counter") << true << "settingsStat_bookmarks" << "stub_BookmarksPage" << none;
        QTest::newRow("messages counter") << true << "settingsStat_messages" << "stub_SupportListPage" << none;
        QTest::newRow("signed out: sign-in button") << false << "settingsLoginButton" << "stub_LoginScreen" << none;
        QTest::newRow("signed out: edit profile") << false << "settingsTile_editProfile" << "stub_LoginScreen" << none;
        QTest::newRow("signed out: my ads") << false << "settingsTile_myAds" << "stub_LoginScreen" << none;
        QTest::newRow("signed out: followed ads") << false << "settingsTile_followedAds" << "stub_LoginScreen" << none;
        QTest::newRow("signed out: saved") << false << "settingsTile_bookmarks" << "stub_LoginScreen" << none;
        QTest::newRow("signed out: liked") << false << "settingsTile_likes" << "stub_LoginScreen" << none;
        QTest::newRow("signed out: likes counter") << false << "settingsStat_likes" << "stub_LoginScreen" << none;
        QTest::newRow("signed out: messages counter") << false << "settingsStat_messages" << "stub_LoginScreen" << none;
    }

    void memberEntries()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, control);
        QFETCH(QString, opens);
        QFETCH(QVariant, initialTab);
        start(signedIn ? QStringLiteral("9121234567") : QString());
        QVERIFY2(env->tap(control), qPrintable(control));
        QVERIFY(waitUntil([this] { return env->depth() == 3; }));
        QCOMPARE(env->currentType(), opens);
        if (initialTab.isValid())
            QCOMPARE(env->currentPage()->property("initialTab").toInt(), initialTab.toInt());
        QVERIFY(env->links->launched.isEmpty());
    }

    // Every entry that opens an address hands the opener exactly what it should.
    void linkEntries_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("launched");
        QTest::newRow("about") << "settingsTile_about" << "https://velmora.ir/about";
        QTest::newRow("rules") << "settingsTile_rules" << "https://velmora.ir/rules";
        QTest::newRow("help") << "settingsTile_help" << "https://velmora.ir/help";
        QTest::newRow("faq") << "settingsTile_faq" << "https://velmora.ir/faq";
        QTest::newRow("instagram") << "settingsTile_social0" << "https://instagram.com/velmora.ir";
        QTest::newRow("telegram") << "settingsTile_social1" << "https://t.me/velmora_ir";
        QTest::newRow("website") << "settingsTile_website" << "https://velmora.ir";
        QTest::newRow("email") << "settingsTile_email"
                               << "mailto:support@velmora.ir?subject=%D9%BE%D8%B4%D8%AA%DB%8C%D8%A8%D8%A7%D9%86%DB%8C";
        QTest::newRow("phone") << "settingsTile_phone" << "tel:+982191000000";
    }

    void linkEntries()
    {
        QFETCH(QString, control);
        QFETCH(QString, launched);
        start(QStringLiteral("9121234567"));
        QVERIFY(env->tap(control));
        QVERIFY(waitUntil([this] { return !env->links->launched.isEmpty(); }));
        QCOMPARE(env->links->launched, QStringList{launched});
        QCOMPARE(env->depth(), 2);
    }

    // Addresses with blanks (a telephone number written in groups, a mail subject of two
    // words) open, encoded.
    void linksWithBlanksOpen_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("launched");
        QTest::newRow("phone") << "settingsTile_phone" << "tel:+98%2021%209100%200000";
        QTest::newRow("email") << "settingsTile_email"
                               << "mailto:support@velmora.ir?subject=%D9%BE%D8%B4%D8%AA%DB%8C%D8%A8%D8%A7%D9%86%DB%8C%20%D8%B3%D8%A7%DB%8C%D8%AA";
    }

    void linksWithBlanksOpen()
    {
        QFETCH(QString, control);
        QFETCH(QString, launched);
        env = std::make_unique<Env>();
        env->setUpdateMode("none");
        QVERIFY(env->signIn(QStringLiteral("9121234567")));
        nlohmann::ordered_json answer = env->service->fixture(QStringLiteral("settings_information"));
        answer["data"]["contact"]["phone"]["tel"] = "tel:+98 21 9100 0000";
        answer["data"]["contact"]["email"]["mailto"] = "mailto:support@velmora.ir?subject=پشتیبانی سایت";
        fake::ScriptedAnswer scripted;
        scripted.body = QByteArray::fromStdString(answer.dump());
        env->service->script(QStringLiteral("GET"), kSettingsPath, scripted);
        QVERIFY(env->showPage());
        QVERIFY(waitUntil([&] { return env->item(control) && env->item(control)->property("isExternal").toBool(); }));
        QVERIFY(env->tap(control));
        QVERIFY(waitUntil([this] { return !env->links->launched.isEmpty(); }));
        QCOMPARE(env->links->launched, QStringList{launched});
    }

    void publicPage()
    {
        start(QStringLiteral("9121234567"));
        QVERIFY(env->tap("settingsTile_publicPage"));
        QVERIFY(waitUntil([this] { return !env->links->launched.isEmpty(); }));
        QVERIFY(env->links->launched.first().endsWith(QStringLiteral("/page/sara.ahmadi")));
        QVERIFY(env->links->launched.first().startsWith(QStringLiteral("http")));

        QVERIFY(env->tap("settingsPublicPageCopy"));
        QCOMPARE(QGuiApplication::clipboard()->text(), env->links->launched.first());
        QCOMPARE(env->snackText(), QStringLiteral("لینک صفحه عمومی شما کپی شد!"));
    }

    // A user without a user name: both the entry and the copy button only explain.
    void publicPageWithoutUsername()
    {
        start(QStringLiteral("9127770000"));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        const QString explain = QStringLiteral("لطفاً ابتدا نام کاربری خود را در بخش ویرایش حساب کاربری تنظیم کنید.");
        QVERIFY(env->tap("settingsTile_publicPage"));
        QCOMPARE(env->snackText(), explain);
        env->helper();
        QMetaObject::invokeMethod(findItem(env->root, "snackBarHost"), "hide");
        QVERIFY(env->tap("settingsPublicPageCopy"));
        QCOMPARE(env->snackText(), explain);
        velmora::testing::allowStrayEffects();
        QVERIFY(env->links->launched.isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }

    void shareApp()
    {
        start(QStringLiteral("9121234567"));
        QVERIFY(env->tap("settingsTile_share"));
        QVERIFY(waitUntil([this] { return !env->share->shared.isEmpty(); }));
        QCOMPARE(env->share->shared.first().text,
                 QStringLiteral("با ولمورا آگهی‌ها رو راحت پیدا کن و رایگان آگهی بذار! دانلود از: https://velmora.ir/download"));
        QCOMPARE(env->share->shared.first().subject, QStringLiteral("معرفی به دوستان"));
    }

    void editProfileResult_data()
    {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<QString>("snack");
        QTest::newRow("saved") << QVariant(true) << QStringLiteral("اطلاعات پروفایل به‌روزرسانی شد.");
        QTest::newRow("back") << QVariant() << QString();
    }

    void editProfileResult()
    {
        QFETCH(QVariant, result);
        QFETCH(QString, snack);
        start(QStringLiteral("9121234567"));
        QVERIFY(env->tap("settingsTile_editProfile"));
        QVERIFY(waitUntil([this] { return env->depth() == 3; }));
        QMetaObject::invokeMethod(env->helper(), "pop", Q_ARG(QVariant, result));
        QVERIFY(waitUntil([this] { return env->depth() == 2; }));
        QCOMPARE(env->snackText(), snack);
    }

    // Cancel keeps the session; confirming clears it and the view, and fetches nothing.
    void logout()
    {
        start(QStringLiteral("9121234567"));
        QVERIFY(!env->item("settingsLoginButton"));
        QVERIFY(env->tap("settingsTile_logout"));
        QObject *dialog = findAllNamed(env->root, QStringLiteral("logoutConfirmDialog")).first();
        QVERIFY(waitUntil([dialog] { return dialog->property("opened").toBool(); }));
        QMetaObject::invokeMethod(findItem(env->root, "logoutCancelButton"), "clicked");
        QVERIFY(waitUntil([dialog] { return !dialog->property("visible").toBool(); }));
        QVERIFY(env->auth->isLoggedIn());

        QVERIFY(env->tap("settingsTile_logout"));
        QVERIFY(waitUntil([dialog] { return dialog->property("opened").toBool(); }));
        QMetaObject::invokeMethod(findItem(env->root, "logoutConfirmButton"), "clicked");
        QVERIFY(waitUntil([this] { return !env->auth->isLoggedIn(); }));
        QVERIFY(waitUntil([this] { return env->item("settingsLoginButton") != nullptr; }));
        // Told once the stored session is gone.
        QVERIFY(waitUntil([this] { return env->snackText() == QStringLiteral("با موفقیت از حساب خارج شدید."); }));
        QVERIFY(!env->secure->values.contains(QStringLiteral("auth_api_token")));
        QVERIFY(!env->item("settingsTile_logout"));
        QVERIFY(!env->item("settingsTile_publicPage"));
        QCOMPARE(env->badge("likes"), QString());
        QCOMPARE(env->badge("messages"), QString());
        QCOMPARE(findItem(env->root, "settingsProfileName")->property("text").toString(), QStringLiteral("کاربر ولمورا"));
        velmora::testing::allowStrayEffects();
        QCOMPARE(env->settingsRequests(), 1);
        QVERIFY(waitUntil([this] { return !env->secure->values.contains(QStringLiteral("auth_api_token")); }));
    }

    // Another user's sign-in reloads the counters at once, without offering the update again.
    void statisticsOfTheNewUser_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("signed out, then in") << QString();
        QTest::newRow("one user, then another") << QStringLiteral("9121234567");
    }

    void statisticsOfTheNewUser()
    {
        QFETCH(QString, first);
        start(first, "optional");
        QVERIFY(waitUntil([this] { return env->openDialogs() == 1; }));
        QMetaObject::invokeMethod(findAllNamed(env->view->contentItem(), QStringLiteral("appUpdateDialog")).first(), "close");
        QVERIFY(waitUntil([this] { return env->openDialogs() == 0; }));

        QVERIFY(env->signIn(QStringLiteral("9351112233")));
        QVERIFY(waitUntil([this] { return env->settingsRequests() == 2; }));
        const QString token = env->service->requestsTo(kSettingsPath).last().query().queryItemValue("api_token");
        QCOMPARE(token, env->secure->values.value(QStringLiteral("auth_api_token")));
        QVERIFY(waitUntil([this] { return env->badge("messages") == QStringLiteral("۱۴"); }));
        QCOMPARE(env->badge("likes"), QStringLiteral("۳"));
        QCOMPARE(env->badge("bookmarks"), QString());
        {
            // A screen reader hears the likes row's count in Persian digits, as the badge shows
            // it (the row writes it as the service gives it).
            QAccessible::setActive(true);
            const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
            QObject *tile = velmora::testing::findNamed(env->view->contentItem(), QStringLiteral("settingsTile_likes"));
            QVERIFY(tile);
            QObject *subtitle = velmora::testing::findNamed(tile, QStringLiteral("settingsTileSubtitle"));
            QVERIFY(subtitle);
            QCOMPARE(subtitle->property("text").toString(), QStringLiteral("\u20673 آگهی لایک شده\u2069"));
            QCOMPARE(QAccessible::queryAccessibleInterface(subtitle)->text(QAccessible::Name),
                     QStringLiteral("۳ آگهی لایک شده"));
        }
        velmora::testing::allowStrayEffects();
        QCOMPARE(env->openDialogs(), 0);
        QCOMPARE(env->settingsRequests(), 2);
    }

    // The previous account's counts go with its session at once and never show for the next
    // account, also when the next account's reload fails.
    void previousCountsNeverShowForTheNextAccount_data()
    {
        QTest::addColumn<bool>("signOutFirst");
        QTest::newRow("signed out, then another signs in") << true;
        QTest::newRow("another signs in directly") << false;
    }

    void previousCountsNeverShowForTheNextAccount()
    {
        QFETCH(bool, signOutFirst);
        start(QStringLiteral("9121234567"));
        QVERIFY(waitUntil([this] { return env->badge("likes") == QStringLiteral("۲۷"); }));
        QObject *controller = findAllNamed(env->root, QStringLiteral("settingsController")).first();
        env->service->script(QStringLiteral("GET"), kSettingsPath, {500, QByteArray(R"({"message":"خرابی"})")});
        if (signOutFirst) {
            env->auth->clearSession();
            QVERIFY(!controller->property("userStats").isValid());
        }
        QVERIFY(env->signIn(QStringLiteral("9351112233")));
        QVERIFY(!controller->property("userStats").isValid());
        QVERIFY(waitUntil([this] { return env->settingsRequests() == 2; }));
        QVERIFY(waitUntil([controller] { return !controller->property("isLoading").toBool(); }));
        QVERIFY(!controller->property("userStats").isValid());
        QCOMPARE(env->badge("likes"), QString());
        QCOMPARE(env->badge("bookmarks"), QString());
        QCOMPARE(env->badge("messages"), QString());
    }

    // A secure store that will not forget the token does not undo the sign-out: the page
    // turns signed out as usual, says what is left, and offers to ask the store again, which
    // then forgets it.
    void aLogoutTheSecureStoreRefusesIsReported()
    {
        start(QStringLiteral("9121234567"));
        env->secure->failNextDeletes = 2;
        QVERIFY(env->tap("settingsTile_logout"));
        QObject *dialog = findAllNamed(env->root, QStringLiteral("logoutConfirmDialog")).first();
        QVERIFY(waitUntil([dialog] { return dialog->property("opened").toBool(); }));
        QMetaObject::invokeMethod(findItem(env->root, "logoutConfirmButton"), "clicked");
        QVERIFY(waitUntil([this] {
            return env->snackText()
                   == QStringLiteral("از حساب خارج شدید، اما اطلاعات ورود از حافظه امن دستگاه (کی‌رینگ) پاک نشد. "
                                     "این ورود در اجرای بعدی برنامه بازنمی‌گردد.");
        }));
        QVERIFY(!env->auth->isLoggedIn());
        QVERIFY(env->item("settingsLoginButton") != nullptr);
        QVERIFY(!env->item("settingsTile_logout"));
        const auto noticeShown = [this] {
            QQuickItem *notice = env->item(QStringLiteral("settingsStoredSessionLeft"));
            return notice && notice->isVisible();
        };
        QVERIFY(waitUntil(noticeShown));
        QVERIFY(env->secure->values.contains(QStringLiteral("auth_api_token")));

        QVERIFY(env->tap("settingsForgetStoredSession"));
        QVERIFY(waitUntil([this] { return env->snackText() == QStringLiteral("با موفقیت از حساب خارج شدید."); }));
        QVERIFY(waitUntil([&] { return !noticeShown(); }));
        QVERIFY(!env->secure->values.contains(QStringLiteral("auth_api_token")));
        QVERIFY(!env->auth->isLoggedIn());
    }
};

QTEST_MAIN(TestSettingsPage)
#include "tst_settings_page.moc"
