// Screenshots of the category and location sheets and the images section for a person to
// look at. Run under a real display:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" add_pickers_screenshots <output folder>
#include "add_pickers_env.h"

#include <QGuiApplication>
#include <QTest>

using namespace addpickers;
using velmora::testing::waitUntil;

namespace {

// Set once at the start of main, before the first save.
QString g_folder;

// Waits a fixed time with the event loop running, so replies, transitions and the search delay can
// finish before the grab. The default of 700 ms leaves room for the harness's 220 ms debounce;
// first views of a tree ask for 1200.
void save(Env &env, const QString &name, int settleMs = 700)
{
    QTest::qWait(settleMs);
    const QImage image = env.window->grabWindow();
    const QString path = QDir(g_folder).filePath(name + QStringLiteral(".png"));
    image.save(path);
    qInfo().noquote() << "saved" << path << image.size();
}

// Emits the row's clicked signal instead of sending a pointer event, so the row need not be clear
// of other items. The label has to match the text exactly.
void tapRow(Env &env, const QString &rowName, const QString &labelName, const QString &text)
{
    for (QQuickItem *row : env.visible(rowName)) {
        QObject *label = velmora::testing::findNamed(row, labelName);
        if (label && label->property("text").toString() == text) {
            QMetaObject::invokeMethod(row, "clicked");
            // Stops at once, because the click can rebuild the list and leave the remaining row
            // pointers dangling.
            return;
        }
    }
    // The run goes on after a miss, so the next picture would show the level that was already
    // open.
    qWarning() << "no row" << text;
}

// Replaces the whole search text in one step, as a paste would. A sheet with a search field must
// be on show.
void type(Env &env, const QString &text)
{
    env.find(QStringLiteral("searchField"))->setProperty("text", text);
}

}  // namespace

// Each block builds its own Env and ends it before the next begins. The braces matter: an Env
// clears the process-wide messenger when it goes, which would cut off another one still in use.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_folder);

    {
        Env env;
        env.loadTrees();
        env.show(QStringLiteral("category"));
        save(env, QStringLiteral("category_root"), 1200);
        tapRow(env, "categoryRow", "categoryName", QStringLiteral("املاک"));
        save(env, QStringLiteral("category_level"));
        tapRow(env, "categoryRow", "categoryName", QStringLiteral("فروش مسکونی"));
        save(env, QStringLiteral("category_deep"));
        // The first chip in reading order is the topmost and rightmost one. The short wait lets
        // the list change level before the search text is typed.
        QMetaObject::invokeMethod(env.visible(QStringLiteral("crumbChip")).first(), "activate");
        QTest::qWait(300);
        // Spelled with the Arabic kaf (U+0643), unlike the Persian one in the first category
        // tapped above, so this picture shows how the search handles that form.
        type(env, QStringLiteral("كالا"));
        save(env, QStringLiteral("category_search"));
        type(env, QStringLiteral("آپارتمان"));
        save(env, QStringLiteral("category_search_empty"));
    }
    {
        Env env;
        fake::ScriptedAnswer broken;
        broken.status = 500;
        broken.body = R"({"succeed":false,"status":500,"message":"خطای سرور"})";
        // Scripted before anything is loaded, so the very first category request gets the error.
        // The sheet is shown only after loading has ended and opens straight on its error state.
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/categories/flat"), broken);
        env.controller->loadCategories(true);
        waitUntil([&] { return !env.controller->isLoadingCategories(); });
        env.show(QStringLiteral("category"));
        save(env, QStringLiteral("category_error"));
    }
    {
        Env env;
        env.loadTrees();
        env.show(QStringLiteral("location"));
        save(env, QStringLiteral("location_root"), 1200);
        for (QQuickItem *row : env.visible(QStringLiteral("locationRow"))) {
            // Only a location with children opens another level, so leaves are passed over. The
            // loop ends after the click because the rows may be replaced.
            if (row->property("location").value<velmora::ads::LocationFlatModel>().hasChildren) {
                QMetaObject::invokeMethod(row, "clicked");
                break;
            }
        }
        save(env, QStringLiteral("location_level"));
        QString deepName;
        for (const auto &node : env.controller->allLocationsFlat()) {
            // Picks a node at least two levels below depth 0. The picker is given the flat list of
            // all locations besides the visible ones, so such a node can be searched for without
            // opening its parents.
            if (node.depth >= 2) {
                deepName = node.name;
                break;
            }
        }
        // Three letters give a partial match; a shorter name is used whole.
        type(env, deepName.left(3));
        save(env, QStringLiteral("location_search"));
    }
    {
        Env env;
        env.show(QStringLiteral("files"));
        waitUntil([&] { return env.find(QStringLiteral("filesSection")) != nullptr; });
        QObject *section = env.find(QStringLiteral("filesSection"));
        save(env, QStringLiteral("files_empty"));
        // Four files are chosen, but the third has the .txt extension that the service refuses, so
        // the wait below expects 4 - 1 = 3 in the payload. The paths must be set before "gallery"
        // is chosen, since that is when the picker is asked.
        env.picker->multiPaths = {env.picture("one", QColor("#1E88E5")), env.picture("two", QColor("#43A047")),
                                  env.picture("broken", QColor("#78909C"), false),
                                  env.picture("three", QColor("#FB8C00"))};
        QVariant sheet;
        QMetaObject::invokeMethod(section, "showSourceSheet", Q_RETURN_ARG(QVariant, sheet));
        save(env, QStringLiteral("files_source_sheet"));
        QMetaObject::invokeMethod(qvariant_cast<QObject *>(sheet), "choose", Q_ARG(QVariant, QStringLiteral("gallery")));
        waitUntil([&] { return env.controller->tmpFilesForPayload().size() == 3; });
        QObject *state = qvariant_cast<QObject *>(section->property("sectionState"));
        // Index 1 is the same tile whose options sheet is opened further down, so that sheet shows
        // a titled, primary picture.
        QMetaObject::invokeMethod(state, "setItemTitleAndPrimary", Q_ARG(int, 1), Q_ARG(bool, true),
                                  Q_ARG(QString, QStringLiteral("نمای داخلی")));
        save(env, QStringLiteral("files_grid"), 1200);
        QVariant options;
        QMetaObject::invokeMethod(section, "openItemOptions", Q_RETURN_ARG(QVariant, options), Q_ARG(QVariant, 1));
        save(env, QStringLiteral("files_options_sheet"));
    }
    // Chosen pictures still being prepared: busy tiles, counted, narrow and wide.
    for (const QSize size : {QSize(480, 860), QSize(1200, 900)}) {
        Env env(size);
        env.show(QStringLiteral("files"));
        waitUntil([&] { return env.find(QStringLiteral("filesSection")) != nullptr; });
        QObject *section = env.find(QStringLiteral("filesSection"));
        // Set before the choice is made; otherwise the pictures could pass through preparation
        // before the grab.
        env.picker->holdPreparation = true;
        env.picker->multiPaths = {env.picture("one", QColor("#1E88E5")), env.picture("two", QColor("#43A047")),
                                  env.picture("three", QColor("#FB8C00"))};
        QVariant sheet;
        QMetaObject::invokeMethod(section, "showSourceSheet", Q_RETURN_ARG(QVariant, sheet));
        QMetaObject::invokeMethod(qvariant_cast<QObject *>(sheet), "choose", Q_ARG(QVariant, QStringLiteral("gallery")));
        // All three must be held before the picture is taken, so the count on show is complete.
        waitUntil([&] { return env.picker->heldInPreparation() == 3; });
        // The width keeps the two runs apart: files_preparing_480 and files_preparing_1200.
        save(env, QStringLiteral("files_preparing_%1").arg(size.width()));
        // The held pictures are let go and their uploads awaited, so that the Env is not torn down
        // in the middle of them.
        env.picker->finishPreparation();
        waitUntil([&] { return env.controller->tmpFilesForPayload().size() == 3; });
    }
    return 0;
}
