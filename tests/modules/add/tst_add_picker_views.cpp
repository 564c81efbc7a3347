// The category and location sheets and the images section on screen, bound to a controller
// loaded from the fake service: walking the trees, searching, crumbs and back rows, choosing,
// and pictures from pick to the controller's payload (failed uploads and reset included).
#include "add_pickers_env.h"

#include <QTest>

using namespace addpickers;
using velmora::testing::waitUntil;
using Json = nlohmann::ordered_json;

namespace {

void click(QObject *button)
{
    QVERIFY(button);
    QMetaObject::invokeMethod(button, "clicked");
}

QObject *rowNamed(const Env &env, const QString &rowName, const QString &labelName, const QString &text)
{
    const QList<QQuickItem *> rows = env.visible(rowName);
    for (QQuickItem *row : rows) {
        auto *label = velmora::testing::findNamed(row, labelName);
        if (label && label->property("text").toString() == text)
            return row;
    }
    return nullptr;
}

}  // namespace

class TestAddPickerViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<Env> m_env;

    void type(const QString &text)
    {
        QObject *field = m_env->find(QStringLiteral("searchField"));
        QVERIFY(field);
        field->setProperty("text", text);
    }
    // The rows a change made are laid out.
    bool settle() { return velmora::testing::waitForPolish(m_env->window.get()); }

private slots:
    void init()
    {
        m_env = std::make_unique<Env>();
        m_env->root->setProperty("debounceMs", 20);
        QVERIFY(m_env->loadTrees());
    }
    void cleanup() { m_env.reset(); }

    // Down two levels and back by the back row, the header's back button and a crumb; a
    // leaf is chosen. The back row names the level above; the crumbs end at the shown level.
    void categoryWalk()
    {
        m_env->show(QStringLiteral("category"));
        QVERIFY(waitUntil([&] { return m_env->texts("categoryName").contains(QStringLiteral("املاک")); }));
        QVERIFY(m_env->visible(QStringLiteral("backRow")).isEmpty());
        QVERIFY(!m_env->find(QStringLiteral("headerBackButton"))->property("visible").toBool());
        const QString rootName = m_env->texts("crumbChip").value(0);

        click(rowNamed(*m_env, "categoryRow", "categoryName", QStringLiteral("املاک")));
        QVERIFY(waitUntil([&] { return m_env->texts("categoryName").contains(QStringLiteral("فروش مسکونی")); }));
        QCOMPARE(m_env->texts("crumbChip").last(), QStringLiteral("املاک"));
        QCOMPARE(m_env->texts("backLabel"), QStringList{QStringLiteral("بازگشت به ") + rootName});
        // Badges: "اجاره مسکونی" is hot.
        bool hotShown = false;
        for (QQuickItem *badge : m_env->visible(QStringLiteral("categoryBadge")))
            hotShown = hotShown || badge->property("label").toString() == QStringLiteral("داغ");
        QVERIFY(hotShown);

        click(rowNamed(*m_env, "categoryRow", "categoryName", QStringLiteral("فروش مسکونی")));
        QVERIFY(waitUntil([&] { return m_env->texts("categoryName").contains(QStringLiteral("آپارتمان")); }));
        QCOMPARE(m_env->texts("backLabel"), QStringList{QStringLiteral("بازگشت به املاک")});

        click(m_env->visible(QStringLiteral("backRow")).value(0));
        QVERIFY(waitUntil([&] { return m_env->texts("categoryName").contains(QStringLiteral("فروش مسکونی")); }));
        click(m_env->find(QStringLiteral("headerBackButton")));
        QVERIFY(waitUntil([&] { return m_env->texts("categoryName").contains(QStringLiteral("املاک")); }));

        // Into the deepest level and straight back to the root through its crumb.
        click(rowNamed(*m_env, "categoryRow", "categoryName", QStringLiteral("املاک")));
        QVERIFY(waitUntil([&] { return m_env->texts("categoryName").contains(QStringLiteral("فروش مسکونی")); }));
        click(rowNamed(*m_env, "categoryRow", "categoryName", QStringLiteral("فروش مسکونی")));
        QVERIFY(waitUntil([&] { return m_env->texts("categoryName").contains(QStringLiteral("آپارتمان")); }));
        QCOMPARE(m_env->texts("crumbChip").size(), 3);
        QMetaObject::invokeMethod(m_env->visible(QStringLiteral("crumbChip")).last(), "activate");  // last: not tappable
        velmora::testing::allowStrayEffects();
        QCOMPARE(m_env->texts("crumbChip").size(), 3);
        QMetaObject::invokeMethod(m_env->visible(QStringLiteral("crumbChip")).first(), "activate");
        QVERIFY(waitUntil([&] { return m_env->texts("categoryName").contains(QStringLiteral("املاک")); }));

        // A leaf is chosen.
        click(rowNamed(*m_env, "categoryRow", "categoryName", QStringLiteral("املاک")));
        QVERIFY(waitUntil([&] { return m_env->texts("categoryName").contains(QStringLiteral("فروش مسکونی")); }));
        click(rowNamed(*m_env, "categoryRow", "categoryName", QStringLiteral("فروش مسکونی")));
        QVERIFY(waitUntil([&] { return m_env->texts("categoryName").contains(QStringLiteral("آپارتمان")); }));
        click(rowNamed(*m_env, "categoryRow", "categoryName", QStringLiteral("آپارتمان")));
        QVERIFY(waitUntil([&] { return m_env->controller->selectedCategory().has_value(); }));
        QCOMPARE(m_env->controller->selectedCategory()->id, 111);

        click(m_env->find(QStringLiteral("closeButton")));
        QCOMPARE(m_env->root->property("closes").toInt(), 1);
    }

    // The search settles after the pause, covers the shown level only, hides the crumbs, and
    // starts empty on a new level.
    void categorySearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");       // empty: the "nothing found" text
        QTest::addColumn<bool>("crumbsVisible");
        QTest::newRow("arabic kaf and yeh") << QStringLiteral("كالاي") << QStringList{QStringLiteral("کالای دیجیتال")} << false;
        QTest::newRow("deeper level not searched") << QStringLiteral("آپارتمان") << QStringList() << false;
        QTest::newRow("spaces only") << QStringLiteral("   ") << QStringList() << true;
    }
    void categorySearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        QFETCH(bool, crumbsVisible);
        m_env->show(QStringLiteral("category"));
        QVERIFY(waitUntil([&] { return m_env->texts("categoryName").size() >= 9; }));
        const QStringList all = m_env->texts("categoryName");
        type(query);
        QVERIFY(waitUntil([&] {
            return m_env->find(QStringLiteral("categoryPicker"))->property("query").toString() == query;
        }));
        QVERIFY(settle());
        QCOMPARE(m_env->visible(QStringLiteral("crumbBar")).size(), crumbsVisible ? 1 : 0);
        if (query.trimmed().isEmpty()) {
            QCOMPARE(m_env->texts("categoryName"), all);
        } else if (rows.isEmpty()) {
            QCOMPARE(m_env->texts("emptyText"), QStringList{QStringLiteral("هیچ دسته‌ای با این جست‌وجو پیدا نشد.")});
        } else {
            QCOMPARE(m_env->texts("categoryName"), rows);
            // A new level starts with an empty search.
            click(rowNamed(*m_env, "categoryRow", "categoryName", rows.first()));
            QVERIFY(waitUntil([&] { return m_env->texts("crumbChip").size() == 2; }));
            QCOMPARE(m_env->find(QStringLiteral("searchField"))->property("text").toString(), QString());
            QCOMPARE(m_env->find(QStringLiteral("categoryPicker"))->property("query").toString(), QString());
        }
    }

    // A failed load with nothing shown: the error text and a retry that loads again.
    void categoryError()
    {
        m_env->controller.reset(new velmora::add::AddController(
            velmora::ApiService(m_env->service->apiBase()), m_env->messenger.get()));
        m_env->root->setProperty("controller", QVariant::fromValue<QObject *>(m_env->controller.get()));
        fake::ScriptedAnswer broken;
        broken.status = 500;
        broken.body = R"({"succeed":false,"status":500,"message":"خطای سرور"})";
        m_env->service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/categories/flat"), broken, 1);
        m_env->controller->loadCategories(true);
        m_env->show(QStringLiteral("category"));
        QVERIFY(waitUntil([&] { return !m_env->visible(QStringLiteral("errorView")).isEmpty(); }));
        QVERIFY(!m_env->texts("errorText").value(0).isEmpty());
        click(m_env->find(QStringLiteral("retryButton")));
        QVERIFY(waitUntil([&] { return m_env->texts("categoryName").contains(QStringLiteral("املاک")); }));
    }

    // Location search reaches every loaded depth; the back row and crumbs hide while
    // searching, the whole-country row stays first; it returns to the root without choosing.
    void locationPicker()
    {
        m_env->show(QStringLiteral("location"));
        QVERIFY(waitUntil([&] { return !m_env->texts("locationName").isEmpty(); }));
        const QStringList provinces = m_env->texts("locationName");
        QVERIFY(!m_env->visible(QStringLiteral("allIranRow")).isEmpty());

        // Into the first province that has children.
        QObject *province = nullptr;
        for (QQuickItem *row : m_env->visible(QStringLiteral("locationRow"))) {
            if (row->property("location").value<velmora::ads::LocationFlatModel>().hasChildren) {
                province = row;
                break;
            }
        }
        QVERIFY(province);
        const auto provinceModel = province->property("location").value<velmora::ads::LocationFlatModel>();
        click(province);
        QVERIFY(waitUntil([&] { return m_env->texts("locationName") != provinces; }));
        QCOMPARE(m_env->texts("backLabel").size(), 1);
        QCOMPARE(m_env->texts("crumbChip").last(), provinceModel.name);

        // A district two levels down, searched from here, across parents.
        QString deepName;
        for (const auto &node : m_env->controller->allLocationsFlat()) {
            if (node.depth >= 2 && node.parentId != provinceModel.id) {
                deepName = node.name;
                break;
            }
        }
        QVERIFY(!deepName.isEmpty());
        type(QStringLiteral("  ") + deepName + QStringLiteral(" "));
        QVERIFY(waitUntil([&] { return m_env->texts("locationName").contains(deepName); }));
        QVERIFY(m_env->visible(QStringLiteral("crumbBar")).isEmpty());
        QVERIFY(m_env->visible(QStringLiteral("backRow")).isEmpty());
        QVERIFY(!m_env->visible(QStringLiteral("allIranRow")).isEmpty());

        type(QStringLiteral("نام ناموجود"));
        QVERIFY(waitUntil([&] { return m_env->texts("emptyText") == QStringList{QStringLiteral("موردی یافت نشد.")}; }));
        type(QString());
        QVERIFY(waitUntil([&] { return !m_env->visible(QStringLiteral("crumbBar")).isEmpty(); }));

        click(m_env->visible(QStringLiteral("allIranRow")).value(0));
        QVERIFY(waitUntil([&] { return m_env->texts("locationName") == provinces; }));
        QVERIFY(!m_env->controller->selectedLocation().has_value());
    }

    // From pick to the controller: both pictures show at once as busy tiles while they are
    // prepared; a good and a failed picture, the failed one marked, counted, removable and
    // never in the payload; captions and the primary choice through the options sheet;
    // clear() empties the grid after a reset.
    void filesSection()
    {
        m_env->show(QStringLiteral("files"));
        QObject *section = nullptr;
        QVERIFY(waitUntil([&] { return (section = m_env->find(QStringLiteral("filesSection"))) != nullptr; }));
        QCOMPARE(m_env->texts("filesCounter"), QStringList{QStringLiteral("0/10")});
        QVERIFY(!m_env->visible(QStringLiteral("emptyFiles")).isEmpty());

        m_env->picker->multiPaths = {m_env->picture("bad", Qt::red, false), m_env->picture("good", Qt::blue)};
        m_env->picker->holdPreparation = true;
        QVariant sheet;
        QMetaObject::invokeMethod(section, "showSourceSheet", Q_RETURN_ARG(QVariant, sheet));
        QVERIFY(waitUntil([&] { return !m_env->visible(QStringLiteral("galleryChoice")).isEmpty(); }));
        click(m_env->visible(QStringLiteral("galleryChoice")).value(0));
        QVERIFY(waitUntil([&] { return m_env->visible(QStringLiteral("fileTile")).size() == 2; }));
        QCOMPARE(m_env->visible(QStringLiteral("uploadingVeil")).size(), 2);
        QCOMPARE(m_env->texts("filesCounter"), QStringList{QStringLiteral("2/10")});
        QVERIFY(waitUntil([&] { return m_env->picker->heldInPreparation() == 2; }));
        QVERIFY(m_env->texts("snackBarText").isEmpty());
        m_env->picker->finishPreparation();
        QVERIFY(waitUntil([&] { return m_env->controller->tmpFilesForPayload().size() == 1; }));
        QVERIFY(waitUntil([&] { return m_env->visible(QStringLiteral("uploadingVeil")).isEmpty(); }));

        const Json payload = m_env->controller->tmpFilesForPayload();
        std::vector<std::string> keys;
        for (auto it = payload[0].begin(); it != payload[0].end(); ++it)
            keys.push_back(it.key());
        QCOMPARE(keys, (std::vector<std::string>{"id", "source", "is_primary", "title", "url"}));
        QCOMPARE(m_env->controller->primaryFileId(), std::optional<qint64>(payload[0]["id"].get<qint64>()));
        QCOMPARE(m_env->visible(QStringLiteral("failedMark")).size(), 1);
        QCOMPARE(m_env->visible(QStringLiteral("primaryBadge")).size(), 1);
        QCOMPARE(m_env->texts("filesCounter"), QStringList{QStringLiteral("2/10")});
        QVERIFY(waitUntil([&] {
            return m_env->texts("snackBarText") == QStringList{QStringLiteral("آپلود تصویر با خطا مواجه شد.")};
        }));

        // Caption and primary through the options sheet of the good picture (row 1).
        QVariant options;
        QMetaObject::invokeMethod(section, "openItemOptions", Q_RETURN_ARG(QVariant, options), Q_ARG(QVariant, 1));
        QObject *optionsSheet = qvariant_cast<QObject *>(options);
        QVERIFY(optionsSheet);
        QObject *titleField = velmora::testing::findNamed(optionsSheet, QStringLiteral("titleField"));
        QVERIFY(titleField);
        titleField->setProperty("text", QStringLiteral(" نمای کلی "));
        QMetaObject::invokeMethod(optionsSheet, "save");
        QVERIFY(waitUntil([&] {
            return m_env->controller->tmpFilesForPayload()[0]["title"] == Json("نمای کلی");
        }));
        QVERIFY(m_env->texts("tileCaption").contains(QStringLiteral("نمای کلی")));
        QVERIFY(m_env->texts("tileCaption").contains(QStringLiteral("ثبت توضیحات")));

        // The failed picture's box cannot be ticked.
        QMetaObject::invokeMethod(section, "openItemOptions", Q_RETURN_ARG(QVariant, options), Q_ARG(QVariant, 0));
        optionsSheet = qvariant_cast<QObject *>(options);
        QObject *box = velmora::testing::findNamed(optionsSheet, QStringLiteral("primaryCheckBox"));
        QCOMPARE(box->property("enabled").toBool(), false);
        QMetaObject::invokeMethod(optionsSheet, "close");

        click(m_env->visible(QStringLiteral("removeButton")).value(0));
        QVERIFY(waitUntil([&] { return m_env->visible(QStringLiteral("fileTile")).size() == 1; }));
        QCOMPARE(m_env->controller->tmpFilesForPayload().size(), size_t(1));
        QCOMPARE(m_env->texts("filesCounter"), QStringList{QStringLiteral("1/10")});

        // A wizard reset: the controller and the section empty together.
        m_env->controller->resetAll();
        QMetaObject::invokeMethod(section, "clear");
        QVERIFY(waitUntil([&] { return m_env->visible(QStringLiteral("fileTile")).isEmpty(); }));
        QCOMPARE(m_env->texts("filesCounter"), QStringList{QStringLiteral("0/10")});
        QVERIFY(m_env->controller->tmpFilesForPayload().empty());
    }
};

QTEST_MAIN(TestAddPickerViews)
#include "tst_add_picker_views.moc"
