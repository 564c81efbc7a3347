// Screenshots of the support pages for a person to look at. Run under a real display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" support_screenshots <output folder>
// (Material controls are drawn only with OpenGL).
#include "support_view_env.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

using namespace supporttest;
using velmora::testing::waitUntil;

namespace {

// Opens the support pages one after another in a ViewEnv, brings each into a wanted state and
// saves the window as a PNG in this folder. main sets the folder before the first save, which
// reads it. Each block has its own ViewEnv, so sign-in state, window size and a stopped service do
// not reach the next block. Nothing is compared: the result is the set of pictures.
QString g_folder;

void save(QQuickWindow *window, const QString &name)
{
    // Half a second of event processing lets loading and animations settle, so the grab does not
    // catch a page halfway through a transition.
    QTest::qWait(500);
    const QImage image = window->grabWindow();
    const QString path = QDir(g_folder).filePath(name + QStringLiteral(".png"));
    image.save(path);
    qInfo().noquote() << "saved" << path << image.size();
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Without an argument the pictures go to the current directory. mkpath also creates missing
    // parent folders and accepts a folder that already exists.
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_folder);

    {
        ViewEnv env;
        QQuickItem *list = env.push(QStringLiteral("SupportListPage"));
        waitUntil([&] { return findAll(list, QStringLiteral("supportListItem")).size() > 0; });
        save(env.view.get(), QStringLiteral("support_list_all"));
        // Invokes tapped by name on the segment item, so no mouse position is involved. The wait
        // for isLoading then holds the picture back until the new segment's rows are in.
        QMetaObject::invokeMethod(findItem(list, QStringLiteral("segment_ticket")), "tapped");
        QObject *controller = qvariant_cast<QObject *>(list->property("controller"));
        waitUntil([&] { return !controller->property("isLoading").toBool(); });
        save(env.view.get(), QStringLiteral("support_list_tickets"));
        QMetaObject::invokeMethod(findItem(list, QStringLiteral("segment_message")), "tapped");
        waitUntil([&] { return !controller->property("isLoading").toBool(); });
        save(env.view.get(), QStringLiteral("support_list_chats"));

        QQuickItem *ticket = env.push(QStringLiteral("SupportThreadPage"), {{"supportId", 501}});
        waitUntil([&] { return findAll(ticket, QStringLiteral("chatBubble")).size() > 0; });
        save(env.view.get(), QStringLiteral("support_thread_ticket"));
        env.helper()->metaObject()->invokeMethod(env.helper(), "pop", Q_ARG(QVariant, true));
        // Gives the pop time to finish before the next page is pushed.
        QTest::qWait(400);

        QQuickItem *chat = env.push(QStringLiteral("SupportThreadPage"), {{"supportId", 508}});
        waitUntil([&] { return findAll(chat, QStringLiteral("chatBubble")).size() > 0; });
        save(env.view.get(), QStringLiteral("support_thread_chat"));
        env.helper()->metaObject()->invokeMethod(env.helper(), "pop", Q_ARG(QVariant, true));
        QTest::qWait(400);

        QQuickItem *form = env.push(QStringLiteral("CreateTicketPage"));
        save(env.view.get(), QStringLiteral("support_create_ticket"));
        // Submits the form untouched, so the second picture shows the same page with its error for
        // empty fields.
        QMetaObject::invokeMethod(form, "submit");
        save(env.view.get(), QStringLiteral("support_create_ticket_error"));
    }
    {
        ViewEnv env(false);
        env.push(QStringLiteral("SupportListPage"));
        save(env.view.get(), QStringLiteral("support_list_signed_out"));
    }
    // A reload that found the service gone: the rows stay under the Persian message.
    for (const QSize size : {QSize(480, 860), QSize(1200, 900)}) {
        ViewEnv env;
        env.view->resize(size);
        QQuickItem *list = env.push(QStringLiteral("SupportListPage"));
        QObject *controller = qvariant_cast<QObject *>(list->property("controller"));
        waitUntil([&] { return controller->property("count").toInt() > 0; });
        // The service goes away only after rows have loaded; dropped earlier, the list would be
        // empty and there would be no kept rows to show.
        env.service.reset();
        QMetaObject::invokeMethod(list, "refreshList");
        // isLoading alone could be false before the reload has begun; a non-empty error shows that
        // the failure has arrived.
        waitUntil([&] { return !controller->property("isLoading").toBool()
                               && !controller->property("error").toString().isEmpty(); });
        // The width keeps the two sizes apart, for example support_list_failed_reload_480.png and
        // support_list_failed_reload_1200.png.
        save(env.view.get(), QStringLiteral("support_list_failed_reload_%1").arg(size.width()));
    }
    return 0;
}
