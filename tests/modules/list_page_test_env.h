/*
 * Gives the list page tests a fake backend, platform stores and a QML window to run pages in. Env
 * starts the service, publishes its address through VELMORA_API_HOST and makes its own messenger
 * the process-wide one; ViewEnv builds on it, signing in before the view is created so that the
 * token is stored by the time a page loads. The free functions prepare answers for the service and
 * read cards back out of the shown page. Because the messenger and the address are process-wide,
 * only one Env should be alive at a time.
 */
#pragma once

// What the saved-ads and likes tests share: the fake service with its routes, in-memory stores on one
// messenger (the process-wide one, so the pages' own repositories find them), a session the
// fake service knows, and the page host with a snack bar host for the view tests.

#include "core/navigation/page_registry.h"
#include "core/platform/platform_messenger.h"
#include "core/services/api_service.h"
#include "core/theme/app_fonts.h"
#include "engine/binary_messenger.h"
#include "fake_service.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"
#include "support/item_lookup.h"
#include "support/page_stack_host.h"
#include "support/view_waits.h"
#include "support/tap.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace listpagetest {

// The content type and the hold flag keep the defaults of ScriptedAnswer.
inline fake::ScriptedAnswer answer(int status, const QByteArray &body, int delayMs = 0)
{
    fake::ScriptedAnswer a;
    a.status = status;
    a.body = body;
    a.delayMs = delayMs;
    return a;
}

// `count` list items with ids from `firstId` on.
inline QByteArray items(int count, int firstId = 5000)
{
    QByteArray out = "[";
    // The comma goes before each item but the first, so items(0) gives a bare [] and items(2)
    // gives ids 5000 and 5001.
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(firstId + i)
               + R"(,"name":"آگهی )" + QByteArray::number(i) + R"(","price":["100"]})";
    return out + "]";
}

// A list answer of two items whose pictures `service` answers: the first one's held back
// until the test releases it (then a picture), the second one's refused (404).
inline QByteArray itemsWithSlowAndMissingPictures(fake::FakeService &service)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    fake::ScriptedAnswer slow{200, png, "image/png"};
    slow.held = true;
    service.script(QStringLiteral("GET"), QStringLiteral("/img/slow.png"), slow);
    service.script(QStringLiteral("GET"), QStringLiteral("/img/gone.png"), fake::ScriptedAnswer{404, "Not Found", "text/plain"});
    // The picture addresses carry the service's own origin, so loading them comes back to the two
    // routes scripted above.
    const QByteArray origin = service.origin().toUtf8();
    return R"({"data":[{"id":5001,"name":"آهسته","imageUrl":")" + origin + R"(/img/slow.png","owner_id":3,"owner_name":"x"},)"
           + R"({"id":5002,"name":"گم‌شده","imageUrl":")" + origin + R"(/img/gone.png","owner_id":4,"owner_name":"y"}]})";
}

struct Env
{
    Env()
        : service(std::make_unique<fake::FakeService>()),
          messenger(std::make_unique<velmora::engine::BinaryMessenger>()),
          secure(std::make_unique<velmora::testing::FakeSecureStore>(messenger.get())),
          prefs(std::make_unique<velmora::testing::FakePreferences>(messenger.get()))
    {
        QVERIFY(service->listen());
        qputenv("VELMORA_API_HOST", service->origin().toUtf8());
        velmora::platform::setMessenger(messenger.get());
    }

    // The destructor body runs before the members are destroyed, so the process-wide pointer is
    // cleared while the messenger still exists.
    ~Env() { velmora::platform::setMessenger(nullptr); }

    velmora::ApiService api() const { return velmora::ApiService(service->apiBase()); }

    // Signs in through the fake service's code routes and stores the token as the session
    // holder does; answers it.
    QString signIn(const QString &mobile = QStringLiteral("9121234567"))
    {
        const velmora::ApiService client = api();
        QObject context;
        bool sent = false;
        client.post(QStringLiteral("frontend/auth/otp/send"), {{"mobile", mobile.toStdString()}}, &context,
                    [&](const velmora::ApiResult &) { sent = true; });
        velmora::testing::waitUntil([&] { return sent; });
        QString token;
        bool verified = false;
        client.post(QStringLiteral("frontend/auth/otp/verify"), {{"mobile", mobile.toStdString()}, {"token", "1234"}},
                    &context, [&](const velmora::ApiResult &result) {
                        // Set on failure too, so that a refused code ends the wait at once and
                        // leaves the token empty.
                        verified = true;
                        if (result.ok())
                            token = QString::fromStdString(result.value().at("data").at("api_token").get<std::string>());
                    });
        velmora::testing::waitUntil([&] { return verified; });
        // The stored value has blanks around the token while the returned one is bare, so whoever
        // reads the store has to trim it to get the same token.
        secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("  ") + token + QStringLiteral(" "));
        return token;
    }

    // Members are destroyed in reverse order: both fakes hold the raw messenger pointer they were
    // given and so must stay declared after the messenger.
    std::unique_ptr<fake::FakeService> service;
    std::unique_ptr<velmora::engine::BinaryMessenger> messenger;
    std::unique_ptr<velmora::testing::FakeSecureStore> secure;
    std::unique_ptr<velmora::testing::FakePreferences> prefs;
};

// Pages the lists open, as stand-ins that keep what they were pushed with.
struct ProbePages
{
    ProbePages()
    {
        write(QStringLiteral("AdDetailPage"),
              "import QtQuick\nItem { objectName: \"adDetailProbe\"; property var adId: 0 }\n");
        write(QStringLiteral("UserProfilePage"),
              "import QtQuick\nItem { objectName: \"userProfileProbe\"; property int userId: 0 }\n");
    }
    void write(const QString &type, const QByteArray &qml)
    {
        QFile file(dir.filePath(type + QStringLiteral(".qml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(qml);
        // Closed before the type is registered, so the whole text is on disk when the page is
        // first loaded.
        file.close();
        velmora::navigation::PageRegistry::registerPage(type, QUrl::fromLocalFile(file.fileName()));
    }
    // Deletes the QML files with this object, so the registered pages can be loaded only while it
    // lives.
    QTemporaryDir dir;
};

struct ViewEnv : Env, velmora::testing::PageStackHost
{
    explicit ViewEnv(bool signedIn = true)
    {
        // Style and fonts belong to the whole process, and Qt Quick Controls takes a style only
        // before its first QML is loaded, hence once and ahead of createView().
        static bool prepared = false;
        if (!prepared) {
            prepared = true;
            QQuickStyle::setStyle(QStringLiteral("Material"));
            velmora::theme::registerAppFonts();
        }
        if (signedIn)
            signIn();
        createView();
        QQmlComponent c(view->engine());
        c.setData("import QtQuick\nimport Velmora.Widgets\nSnackBarHost {}", QUrl());
        snackHost = qobject_cast<QQuickItem *>(c.create());
        // create() leaves ownership with the caller; the QObject parent hands it to root, while
        // the parent item below is what makes it appear in the scene.
        snackHost->setParent(root);
        snackHost->setParentItem(root);
        snackHost->setZ(100);
    }
    // Takes the view down before the Env base goes, so the pages are destroyed while the service,
    // stores and messenger are still there.
    ~ViewEnv() { destroyView(); }

    QString snackText() const
    {
        // Text left over from a bar that has closed is not reported; empty means that none is
        // showing.
        return snackHost->property("showing").toBool() ? snackHost->property("text").toString() : QString();
    }

    QQuickItem *snackHost = nullptr;
    ProbePages probes;
};

// Cards come top to bottom by y, which is relative to each card's parent, so the order means
// something only for cards under the same parent.
inline QList<QQuickItem *> cardsIn(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    for (QObject *o : velmora::testing::findAllNamed(root, name))
        if (auto *item = qobject_cast<QQuickItem *>(o))
            found.append(item);
    std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    return found;
}

using velmora::testing::tap;

}  // namespace listpagetest
