// The update dialog: the compulsory and optional forms, what it shows of the offer, which
// addresses it opens, and that nothing closes a compulsory offer.
// (JSON texts in raw strings write "/" as "\/": the moc misreads "//" inside raw strings.)
#include "modules/settings/controllers/settings_controller.h"
#include "modules/settings/widgets/update_link_launcher.h"

#include "fake_service.h"
#include "shell_test_support.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmora_SettingsPlugin)

using namespace shelltest;
using velmora::ApiService;
using velmora::settings::SettingsController;
using velmora::settings::UpdateLinkLauncher;

namespace {

// A popup needs a window to open in, so the dialog sits in a small one. The alias hands the dialog
// to C++, and the controller is passed through the window's own property.
const char *kHarness = R"(
import QtQuick
import QtQuick.Controls
import Velmora.Settings
ApplicationWindow {
    id: win
    width: 480; height: 860
    visible: true
    property alias dialog: dialog
    property SettingsController controller: null
    AppUpdateDialog { id: dialog; controller: win.controller }
}
)";

// A piece of JSON without outer braces, to be put after an "update" object and closed by the
// caller's "}". Each entry stands for one case: a key with its own look, a missing title, an
// address that is not a web address, and a disabled market.
const char *kMarkets = R"J("app":{"marketplaces":{"android":[
    {"key":"play_store","title":"گوگل پلی","url":"https:\/\/play.example.ir/velmora","is_enabled":true},
    {"key":"pars","url":"https:\/\/pars.example.ir/velmora","is_enabled":true},
    {"key":"bad","title":"بد","url":"javascript:alert(1)","is_enabled":true},
    {"key":"myket","title":"مایکت","url":"https://myket.example.ir/velmora","is_enabled":false}]}})J";

}  // namespace

// Runs each test row against a new service and a new window. init makes the platform, the link
// opener and the service; openWith adds the controller, the engine and the window once the test
// knows its offer; cleanup takes all of it down again.
class TestAppUpdateDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<velmora::testing::FakeLinkOpener> m_links;
    std::unique_ptr<fake::FakeService> m_service;
    std::unique_ptr<SettingsController> m_controller;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Not owned: the dialog belongs to the window, so cleanup clears this pointer after the window
    // is gone.
    QObject *m_dialog = nullptr;

    // Takes the value of the answer's "data" field, loads it through a real controller and returns
    // with the dialog fully open. Call it once a test, since the window and the engine are built
    // anew here.
    void openWith(const QByteArray &data)
    {
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/settings/information"),
                          fake::ScriptedAnswer{200, "{\"data\":" + data + "}"});
        m_controller = std::make_unique<SettingsController>(ApiService(m_service->apiBase()),
                                                            m_platform->messenger.get());
        bool done = false;
        m_controller->loadInformation(1, QStringLiteral("web"), QStringLiteral("1.0.0"), false, std::nullopt,
                                      this, [&done](const auto &) { done = true; });
        // The offer is loaded before the dialog is created, so the dialog opens on finished data.
        // The callback writes to a local variable, which is why the wait belongs in this function.
        QVERIFY(velmora::testing::waitUntil([&done] { return done; }));

        m_engine = std::make_unique<QQmlEngine>();
        prepareEngine(m_engine.get());
        QQmlComponent component(m_engine.get());
        component.setData(kHarness, QUrl());
        // Initial properties are set before creation completes, so the dialog does not start out
        // on the null controller.
        QObject *root = component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue(m_controller.get())}});
        QVERIFY2(root, qPrintable(component.errorString()));
        m_window.reset(qobject_cast<QQuickWindow *>(root));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), velmora::testing::kWaitTimeoutMs));
        // Items get active focus only in an active window, and the Escape press in forms() relies
        // on it.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get(), velmora::testing::kWaitTimeoutMs));
        m_dialog = root->property("dialog").value<QObject *>();
        QVERIFY(m_dialog);
        QMetaObject::invokeMethod(m_dialog, "open");
        // "opened" turns true after the opening transition, while "visible" is true from its
        // start; waiting for it keeps taps and keys from falling into the transition.
        QVERIFY(velmora::testing::waitUntil([this] { return m_dialog->property("opened").toBool(); }));
    }

    QQuickItem *item(const QString &name) { return findItem(m_window->contentItem(), name); }
    // Only for items that exist, because the lookup is used unchecked; shown() is the one that
    // accepts a missing item.
    QString text(const QString &name) { return item(name)->property("text").toString(); }
    // A missing item and a hidden one both count as not shown, so tests do not depend on which way
    // the dialog leaves a part out.
    bool shown(const QString &name)
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // Stays true during the closing transition and turns false only when that has ended.
    bool isOpen() const { return m_dialog->property("visible").toBool(); }
    // A dialog that may be dismissed goes (past its closing transition); a forced one stays.
    bool closesUnlessForced(bool forced)
    {
        if (!forced)
            return velmora::testing::waitUntil([this] { return !isOpen(); });
        // A close that must not happen cannot be waited for, so stray effects are let through
        // first. Both properties are checked because a dialog on its way out is still visible but
        // no longer opened.
        velmora::testing::allowStrayEffects();
        return isOpen() && m_dialog->property("opened").toBool();
    }

private slots:
    void initTestCase() { prepareApplication(); }

    // Qt Test calls this before every data row, so scripted answers and recorded links do not pass
    // from one row to the next. The platform comes first because the link opener needs its
    // messenger.
    void init()
    {
        m_platform = std::make_unique<Platform>();
        m_links = std::make_unique<velmora::testing::FakeLinkOpener>(m_platform->messenger.get());
        m_service = std::make_unique<fake::FakeService>();
        QVERIFY(m_service->listen());
    }

    void cleanup()
    {
        // Goes backwards through the order of creation: the window before the engine that made its
        // objects and before the controller they are bound to, and the link opener before the
        // platform whose messenger it uses. Qt Test calls cleanup after a failed test too.
        m_window.reset();
        m_engine.reset();
        m_controller.reset();
        m_service.reset();
        m_links.reset();
        m_platform.reset();
        m_dialog = nullptr;
    }

    void forms_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QString>("title");
        QTest::newRow("compulsory") << true << QStringLiteral("به‌روزرسانی ضروری");
        QTest::newRow("optional") << false << QStringLiteral("نسخه جدید رسید!");
    }

    void forms()
    {
        QFETCH(bool, forced);
        QFETCH(QString, title);
        // The row's flag is written into the JSON as true or false. kMarkets follows the comma
        // after the update object, and the last "}" closes the data object.
        openWith(QByteArray(R"({"update":{"has_update":true,"force_update":)") + (forced ? "true" : "false")
                 + R"(,"version_name":"1.3.0","release_notes":"• بهبودها","action_url":"https:\/\/dl.example.ir/v.dmg"},)"
                 + kMarkets + "}");
        QCOMPARE(text(QStringLiteral("updateDialogTitle")), title);
        QCOMPARE(text(QStringLiteral("updateVersionBadgeText")), QStringLiteral("نسخه 1.3.0"));
        {
            // A screen reader that connects now hears the version in Persian digits.
            QAccessible::setActive(true);
            // A failing check returns from the test at once; the guard switches accessibility off
            // on that way out as well, so later rows are not affected.
            const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
            QAccessibleInterface *badge = QAccessible::queryAccessibleInterface(item(QStringLiteral("updateVersionBadgeText")));
            QVERIFY(badge);
            QCOMPARE(badge->text(QAccessible::Name), QStringLiteral("نسخه ۱.۳.۰"));
        }
        QCOMPARE(text(QStringLiteral("updateReleaseNotes")), QStringLiteral("• بهبودها"));
        // A compulsory offer has no button to put it off; the optional one does.
        QCOMPARE(shown(QStringLiteral("updateLaterButton")), !forced);
        QCOMPARE(m_dialog->property("accent").value<QColor>(), QColor(forced ? "#EF4444" : "#2563EB"));

        // Escape (the back action) and a tap beside the card.
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(closesUnlessForced(forced));
        // Escape has closed the optional dialog, so it has to be opened again before the next way
        // out can be tried. The compulsory one is still open and goes straight on.
        if (!forced) {
            QMetaObject::invokeMethod(m_dialog, "open");
            QVERIFY(velmora::testing::waitUntil([this] { return m_dialog->property("opened").toBool(); }));
        }
        QVERIFY(velmora::testing::tapAt(m_window.get(), QPointF(5, 5)));
        QVERIFY(closesUnlessForced(forced));

        if (!forced) {
            QMetaObject::invokeMethod(m_dialog, "open");
            QVERIFY(velmora::testing::waitUntil([this] { return m_dialog->property("opened").toBool(); }));
            QVERIFY(tap(item(QStringLiteral("updateLaterButton"))));
            QVERIFY(velmora::testing::waitUntil([this] { return !isOpen(); }));
        }
    }

    void linksAndChips()
    {
        // The offer leaves out force_update, and the test still expects a dialog with its download
        // button and its markets.
        openWith(QByteArray(R"({"update":{"has_update":true,"action_url":"https:\/\/dl.example.ir/v.dmg"},)")
                 + kMarkets + "}");
        QVERIFY(shown(QStringLiteral("updateMarketDivider")));
        const QList<QObject *> chips = findAllNamed(m_window->contentItem(), QStringLiteral("updateMarketChip"));
        QCOMPARE(chips.size(), 3);  // the disabled entry is not offered
        QCOMPARE(chips.at(0)->property("title").toString(), QStringLiteral("گوگل پلی"));
        // The second entry has no title and gets the general word for a market. Its key "pars"
        // also gets the "download" look, whereas "play_store" above gets "android".
        QCOMPARE(chips.at(1)->property("title").toString(), QStringLiteral("مارکت"));
        QCOMPARE(chips.at(0)->property("look").toMap().value("name").toString(), QStringLiteral("android"));
        QCOMPARE(chips.at(1)->property("look").toMap().value("name").toString(), QStringLiteral("download"));

        QVERIFY(tap(item(QStringLiteral("updateDownloadButton"))));
        QVERIFY(tap(qobject_cast<QQuickItem *>(chips.at(1))));
        QVERIFY(tap(qobject_cast<QQuickItem *>(chips.at(2))));  // javascript: is not opened
        // Two launches are expected from three taps. Waiting for two and then letting stray
        // effects through gives a third, unwanted launch the chance to show up before the exact
        // comparison, which also checks the order.
        QVERIFY(velmora::testing::waitUntil([this] { return m_links->launched.size() >= 2; }));
        velmora::testing::allowStrayEffects();
        QCOMPARE(m_links->launched,
                 (QStringList{QStringLiteral("https://dl.example.ir/v.dmg"), QStringLiteral("https://pars.example.ir/velmora")}));
        QVERIFY(isOpen());  // taps leave the dialog open
    }

    void optionalParts_data()
    {
        QTest::addColumn<QByteArray>("update");
        QTest::addColumn<bool>("badge");
        QTest::addColumn<bool>("download");
        QTest::addColumn<QString>("notes");
        const QString defaultNotes = QStringLiteral("نسخه جدید با بهبود عملکرد در دسترس است.");
        // The two rows differ in missing against empty. Without action_url there is no download
        // button; with an empty one the button is there but opens nothing. The version badge is
        // left out and the default notes appear in both cases.
        QTest::newRow("bare offer") << QByteArray(R"({"has_update":true})") << false << false << defaultNotes;
        QTest::newRow("empty name and address")
            << QByteArray(R"({"has_update":true,"version_name":"","action_url":""})") << false << true << defaultNotes;
    }

    void optionalParts()
    {
        QFETCH(QByteArray, update);
        QFETCH(bool, badge);
        QFETCH(bool, download);
        QFETCH(QString, notes);
        openWith(R"({"update":)" + update + "}");
        QCOMPARE(shown(QStringLiteral("updateVersionBadge")), badge);
        QCOMPARE(shown(QStringLiteral("updateDownloadButton")), download);
        QCOMPARE(text(QStringLiteral("updateReleaseNotes")), notes);
        // Neither row sends an "app" object, so there are no markets to offer and no divider above
        // them.
        QVERIFY(!shown(QStringLiteral("updateMarketDivider")));
        QVERIFY(findAllNamed(m_window->contentItem(), QStringLiteral("updateMarketChip")).isEmpty());
        if (download) {
            QVERIFY(tap(item(QStringLiteral("updateDownloadButton"))));
            velmora::testing::allowStrayEffects();
            QVERIFY(m_links->launched.isEmpty());
            QVERIFY(isOpen());
        }
    }

    void openableAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://velmora.ir/download/v.dmg" << true;
        QTest::newRow("http with port and query") << "http://dl.velmora.ir:8080/a?b=c" << true;
        QTest::newRow("capital scheme") << "HTTPS://velmora.ir" << true;
        QTest::newRow("persian path") << "https://velmora.ir/دانلود" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("relative") << "/download/v.dmg" << false;
        QTest::newRow("no host") << "https:///v.dmg" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("market scheme") << "market://details?id=ir.velmora" << false;
        QTest::newRow("mailto") << "mailto:a@b.ir" << false;
    }

    // Asks the static check directly, so no dialog is opened and no answer is scripted.
    void openableAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, openable);
        QCOMPARE(UpdateLinkLauncher::isOpenable(address), openable);
    }
};

// Supplies main() for the test. The include after it is needed because the class with Q_OBJECT is
// declared in a .cpp file, so its generated code has to be compiled here.
QTEST_MAIN(TestAppUpdateDialog)
#include "tst_app_update_dialog.moc"
