// Screenshots of the likes page and a like's actions sheet for a person to look at. Run under
// a real display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" likes_screenshots <output folder>
#include "modules/likes/likes_module.h"
#include "likes_test_env.h"

#include <QDir>
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmora_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_LikesPlugin)

using namespace likestest;

namespace {

QString g_folder;

void save(QQuickWindow *window, const QString &name)
{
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
    velmora::likes::registerModule();
    ViewEnv env;
    QQuickItem *page = env.push(QStringLiteral("LikesPage"));
    velmora::testing::waitUntil([&] { return cardsIn(page, QStringLiteral("likeListCard")).size() > 3; });
    save(env.view.get(), QStringLiteral("likes_list"));
    QQuickItem *card = cardsIn(page, QStringLiteral("likeListCard")).first();
    QVariant sheet;
    QMetaObject::invokeMethod(card, "openBottomSheet", Q_RETURN_ARG(QVariant, sheet),
                              Q_ARG(QVariant, card->property("like")));
    save(env.view.get(), QStringLiteral("likes_sheet"));
    return 0;
}
