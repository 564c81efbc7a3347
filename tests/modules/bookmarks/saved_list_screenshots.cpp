// Screenshots of the saved-ads page (loaded, after a removal, and its error view) for a person
// to look at. Run under a real display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" saved_list_screenshots <output folder>
#include "modules/bookmarks/bookmarks_module.h"
#include "saved_list_test_env.h"

#include <QDir>
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

// Two scenes are staged in separate ViewEnv blocks, and save() grabs the window into a PNG named
// after each state. The first scene takes one page from its loaded list through a removal to the
// snack bar. The second opens the page with no session, which leads to the error view. main() has
// to set g_folder before the first save().
Q_IMPORT_QML_PLUGIN(Velmora_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_BookmarksPlugin)

using namespace savedtest;

namespace {

QString g_folder;

void save(QQuickWindow *window, const QString &name)
{
    // A fixed pause lets the page settle before the grab. The error scene has no other wait, so it
    // relies on these 900 ms for its view to appear.
    QTest::qWait(900);
    const QImage image = window->grabWindow();
    const QString path = QDir(g_folder).filePath(name + QStringLiteral(".png"));
    image.save(path);
    qInfo().noquote() << "saved" << path << image.size();
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_folder);
    velmora::bookmarks::registerModule();
    {
        ViewEnv env;
        QQuickItem *page = env.push(QStringLiteral("BookmarksPage"));
        velmora::testing::waitUntil([&] { return cardsIn(page, QStringLiteral("savedAdCard")).size() > 3; });
        save(env.view.get(), QStringLiteral("saved_list"));
        QMetaObject::invokeMethod(velmora::testing::findItem(cardsIn(page, QStringLiteral("savedAdCard")).at(0),
                                                             QStringLiteral("savedAdCardRemove")), "clicked");
        // Waiting for the snack text puts the message into the second picture.
        velmora::testing::waitUntil([&] { return !env.snackText().isEmpty(); });
        save(env.view.get(), QStringLiteral("saved_list_removed"));
    }
    {
        ViewEnv env(false);
        env.push(QStringLiteral("BookmarksPage"));
        save(env.view.get(), QStringLiteral("saved_list_error"));
    }
    return 0;
}
