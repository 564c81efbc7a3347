// The posting form step over a real controller loaded from the fake service: which view
// serves which definition, where each view writes, and the validation of a full form.

#include "core/platform/platform_messenger.h"
#include "core/theme/app_fonts.h"
#include "core/services/api_service.h"
#include "fake_service/fake_service.h"
#include "modules/add/controllers/add_controller.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"
#include "support/item_lookup.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QDir>
#include <functional>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmora_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AddPlugin)

using namespace velmora;
using namespace velmora::add;
using velmora::testing::findItem;
using velmora::testing::findNamed;
using velmora::testing::waitUntil;
using Json = nlohmann::ordered_json;

namespace {

const QString kToken = QStringLiteral("form-step-token");

const char *kHarness = R"(
import QtQuick
import Velmora.Add

Item {
    id: harness
    width: 420
    height: 3000
    property var controller
    property bool editing: false
    property int backs: 0
    property int cancels: 0
    property int retries: 0
    property var submissions: []
    FormStepView {
        objectName: "step"
        anchors.fill: parent
        categoryName: "آپارتمان"
        categoryPath: controller ? controller.currentPath : []
        canCancel: !harness.editing
        isLoading: controller ? controller.isLoadingSchema : false
        errorText: controller ? controller.schemaError : undefined
        baseFields: controller ? controller.baseFields : []
        customFields: controller ? controller.customFields : []
        getBaseValue: (key) => controller.getBaseValue(key)
        setBaseValue: (key, value) => controller.setBaseValue(key, value)
        getCustomValue: (name) => controller.getCustomValue(name)
        setCustomValue: (name, value) => controller.setCustomValue(name, value)
        onBackRequested: harness.backs += 1
        onCancelRequested: harness.cancels += 1
        onRetryRequested: harness.retries += 1
        onSubmitted: (name, description) => harness.submissions = harness.submissions.concat([[name, description]])
    }
}
)";

}  // namespace

class TestFormStep : public QObject
{
    Q_OBJECT

    std::unique_ptr<fake::FakeService> m_service;
    std::unique_ptr<engine::BinaryMessenger> m_messenger;
    std::unique_ptr<velmora::testing::FakeSecureStore> m_secure;
    std::unique_ptr<AddController> m_controller;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;

    QObject *step() { return findNamed(m_root.get(), QStringLiteral("step")); }
    QObject *field(const QString &loaderName)
    {
        QObject *loader = findNamed(m_root.get(), loaderName);
        return loader ? loader->property("item").value<QObject *>() : nullptr;
    }
    QObject *inField(const QString &loaderName, const QString &name)
    {
        QObject *f = field(loaderName);
        return f ? findNamed(f, name) : nullptr;
    }
    // What a user's edit does: the new text, then the entry's edit signal.
    static void type(QObject *input, const QString &text)
    {
        QVERIFY(input);
        input->setProperty("text", text);
        // A multi-line entry reports every text change; a one-line one its edits.
        if (input->metaObject()->indexOfSignal("textEdited()") >= 0)
            QMetaObject::invokeMethod(input, "textEdited");
    }
    static void choose(QObject *box, int index)
    {
        QVERIFY(box);
        box->setProperty("currentIndex", index);
        QMetaObject::invokeMethod(box, "activated", Q_ARG(int, index));
    }
    bool submit()
    {
        QVariant ok;
        QMetaObject::invokeMethod(step(), "handleSubmit", Q_RETURN_ARG(QVariant, ok));
        return ok.toBool();
    }
    QStringList visibleErrors(const QString &name)
    {
        QStringList texts;
        for (QObject *o : velmora::testing::findAllNamed(m_root.get(), name)) {
            auto *item = qobject_cast<QQuickItem *>(o);
            if (item && item->isVisible())
                texts.append(item->property("text").toString());
        }
        return texts;
    }

    void loadCategory(qint64 id)
    {
        bool done = false;
        m_controller->init([&] { done = true; });
        QVERIFY(waitUntil([&] { return done; }));
        for (const auto &node : m_controller->allCategories()) {
            if (node.id == id)
                m_controller->selectLeaf(node);
        }
        QVERIFY(waitUntil([&] { return !m_controller->isLoadingSchema(); }));
        QVERIFY(!m_controller->baseFields().isEmpty());
    }
    void createView()
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(m_engine.get());
        component.setData(kHarness, QUrl(QStringLiteral("qrc:/form_step_harness.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        m_root.reset(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_controller.get())}}));
        QVERIFY2(m_root, qPrintable(component.errorString()));
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        velmora::theme::registerAppFonts();
    }

    void init()
    {
        m_service = std::make_unique<fake::FakeService>();
        QVERIFY(m_service->listen());
        m_service->state(QStringLiteral("auth_tokens"))[kToken.toStdString()] = "9121234567";
        m_messenger = std::make_unique<engine::BinaryMessenger>();
        m_secure = std::make_unique<velmora::testing::FakeSecureStore>(m_messenger.get());
        m_secure->values.insert(QStringLiteral("auth_api_token"), kToken);
        m_controller = std::make_unique<AddController>(ApiService(m_service->apiBase()), m_messenger.get());
    }
    void cleanup()
    {
        m_root.reset();
        m_engine.reset();
        m_controller.reset();
        m_secure.reset();
        m_messenger.reset();
        m_service.reset();
    }

    // Every kind of view is chosen by its definition, with the placeholder for the rest.
    void viewsPerDefinition()
    {
        loadCategory(111);
        createView();
        QCOMPARE(field("baseField_name")->objectName(), QString());  // a text entry
        QVERIFY(findNamed(field("baseField_name"), "textEntry"));
        QVERIFY(findNamed(field("baseField_description"), "textAreaEntry"));
        QCOMPARE(field("baseField_price")->objectName(), QStringLiteral("basePriceField"));
        QCOMPARE(field("baseField_installment")->objectName(), QStringLiteral("installmentField"));
        QVERIFY(field("baseField_video_url")->property("definition").isValid());  // placeholder
        QCOMPARE(field("customField_website")->objectName(), QStringLiteral("linkField"));
        QCOMPARE(field("customField_area")->objectName(), QStringLiteral("sliderField"));
        QCOMPARE(field("customField_rooms")->property("isMulti").toBool(), false);
        QCOMPARE(field("customField_amenities")->property("isMulti").toBool(), true);
        QCOMPARE(field("customField_installment_terms")->objectName(), QStringLiteral("installmentField"));
        // The slider bounds the form step derives: "20" as text, max 500, step 5; the year
        // slider from min_slider/max_slider with a step of 0 made 1.
        QCOMPARE(field("customField_area")->property("min").toInt(), 20);
        QCOMPARE(field("customField_area")->property("max").toInt(), 500);
        QCOMPARE(field("customField_build_year")->property("step").toInt(), 1);
        QCOMPARE(field("customField_build_year")->property("max").toInt(), 1403);
    }

    // The full sale form: blanks and missing choices stop the step with their messages; once
    // filled, the step hands over the trimmed name and description, and each view has written
    // its value form into the controller.
    void fullFormValidation()
    {
        loadCategory(111);
        createView();
        QObject *harness = m_root.get();

        choose(inField("baseField_installment", "installmentStatusBox"), 1);
        QVERIFY(!submit());
        QCOMPARE(visibleErrors("entryError"),
                 (QStringList{"این فیلد الزامی است.", "این فیلد الزامی است."}));
        QCOMPARE(visibleErrors("selectionError"), QStringList{"لطفاً یک گزینه را انتخاب کنید."});
        QCOMPARE(visibleErrors("countError"), QStringList{"تعداد اقساط را وارد کنید."});
        QCOMPARE(harness->property("submissions").toList().size(), 0);

        type(inField("baseField_name", "textEntry"), "  آپارتمان نوساز ");
        type(inField("baseField_description", "textAreaEntry"), "آپارتمان ۹۵ متری با نور عالی و دید باز");
        type(inField("baseField_price", "priceEntryInput"), "1,250,000");
        type(inField("baseField_installment", "countEntryInput"), "۱۲");
        choose(inField("customField_rooms", "selectionBox"), 2);
        choose(inField("customField_installment_terms", "installmentStatusBox"), 1);
        type(inField("customField_installment_terms", "countEntryInput"), "6");
        // A multi-digit value typed into a slider with step 5 is taken whole at validation.
        type(inField("customField_area", "sliderEntry"), "1");
        type(inField("customField_area", "sliderEntry"), "12");
        type(inField("customField_area", "sliderEntry"), "123");
        QVERIFY(m_controller->customJson("area").is_null());
        type(inField("customField_build_year", "gregorianEntry"), "2015");

        const bool submitted = submit();
        if (!submitted)
            qWarning() << visibleErrors("entryError") << visibleErrors("selectionError")
                       << visibleErrors("countError") << visibleErrors("linkError");
        QVERIFY(submitted);
        const QVariantList submissions = harness->property("submissions").toList();
        QCOMPARE(submissions.size(), 1);
        QCOMPARE(submissions.at(0).toList(), (QVariantList{"آپارتمان نوساز", "آپارتمان ۹۵ متری با نور عالی و دید باز"}));
        QVERIFY(visibleErrors("entryError").isEmpty());

        QCOMPARE(QString::fromStdString(m_controller->baseJson("price").dump()), QStringLiteral("\"1250000\""));
        QCOMPARE(QString::fromStdString(m_controller->baseJson("ads[installment][installment_status]").dump()),
                 QStringLiteral("\"yes\""));
        QCOMPARE(QString::fromStdString(m_controller->baseJson("ads[installment][installment_count]").dump()),
                 QStringLiteral("\"12\""));
        QCOMPARE(QString::fromStdString(m_controller->customJson("installment_terms").dump()),
                 QStringLiteral(R"({"installment_count":"6","installment_status":"1"})"));
        QCOMPARE(QString::fromStdString(m_controller->customJson("rooms").dump()), QStringLiteral("2"));
        QCOMPARE(QString::fromStdString(m_controller->customJson("area").dump()), QStringLiteral("125"));
        QCOMPARE(QString::fromStdString(m_controller->customJson("build_year").dump()), QStringLiteral("1394"));
        QCOMPARE(inField("customField_build_year", "sliderEntry")->property("text").toString(),
                 QStringLiteral("۱۳۹۴"));
        QCOMPARE(inField("customField_area", "sliderEntry")->property("text").toString(), QStringLiteral("۱۲۵"));
        QCOMPARE(inField("baseField_price", "discountSummary")->property("text").toString(),
                 QStringLiteral("بدون تخفیف (قیمت نهایی: ۱,۲۵۰,۰۰۰ تومان)"));
    }

    // Rent: the amounts land under the rent keys, the summary lists both; "بله" hides the
    // amounts and keeps them.
    void rentFieldWritesAndSummary()
    {
        loadCategory(121);
        createView();
        QVERIFY(m_controller->isRentCategory());
        type(inField("baseField_rent", "rentEntryInput"), "5000000");
        type(inField("baseField_rent", "mortgageEntryInput"), "۱۰۰۰۰۰۰۰۰");
        QObject *slider = inField("baseField_rent", "discountSlider");
        slider->setProperty("value", 20);
        QMetaObject::invokeMethod(slider, "moved");
        QCOMPARE(QString::fromStdString(m_controller->baseJson("ads[rent][price]").dump()), QStringLiteral("\"5000000\""));
        QCOMPARE(QString::fromStdString(m_controller->baseJson("ads[rent][mortage]").dump()),
                 QStringLiteral("\"100000000\""));
        QCOMPARE(QString::fromStdString(m_controller->baseJson("discount_percent").dump()), QStringLiteral("20"));
        QCOMPARE(inField("baseField_rent", "discountSummary")->property("text").toString(),
                 QStringLiteral("۲۰٪ تخفیف (اجاره: ۴,۰۰۰,۰۰۰ تومان، ودیعه: ۸۰,۰۰۰,۰۰۰ تومان)"));
        choose(inField("baseField_rent", "negotiatedBox"), 1);
        QCOMPARE(QString::fromStdString(m_controller->baseJson("negotiated").dump()), QStringLiteral("\"1\""));
        QVERIFY(!qobject_cast<QQuickItem *>(inField("baseField_rent", "priceSection"))->isVisible());
        QCOMPARE(QString::fromStdString(m_controller->baseJson("ads[rent][price]").dump()), QStringLiteral("\"5000000\""));
    }

    // Several choices: the sheet works on a copy; "تأیید" reports the values in option
    // order, closing a chip reports the rest, the last chip none.
    void multiSelection()
    {
        loadCategory(51);
        createView();
        QObject *days = field("customField_work_days");
        QVERIFY(days);
        QVERIFY(!submit());
        QCOMPARE(visibleErrors("selectionError"), QStringList{"لطفاً حداقل یک گزینه را انتخاب کنید."});
        QMetaObject::invokeMethod(days, "openMultiSelectSheet");
        QObject *sheet = findNamed(days, "multiSelectSheet");
        QVERIFY(sheet);
        sheet->setProperty("working", QStringList{"5", "2"});
        QMetaObject::invokeMethod(findNamed(days, "confirmButton"), "clicked");
        QCOMPARE(QString::fromStdString(m_controller->customJson("work_days").dump()), QStringLiteral("[2,5]"));
        QCOMPARE(findNamed(days, "multiSummary")->property("text").toString(),
                 QStringLiteral("یک‌شنبه، چهارشنبه"));
        QMetaObject::invokeMethod(days, "removeChosen", Q_ARG(QVariant, QStringLiteral("2")));
        QCOMPARE(QString::fromStdString(m_controller->customJson("work_days").dump()), QStringLiteral("[5]"));
        QMetaObject::invokeMethod(days, "removeChosen", Q_ARG(QVariant, QStringLiteral("5")));
        QVERIFY(m_controller->customJson("work_days").is_null());
    }

    // Pictures of the step for a person to look at: only when FORM_STEP_SHOTS names a
    // folder (run under xvfb-run with the OpenGL scene graph; Material draws only there).
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("FORM_STEP_SHOTS");
        if (dir.isEmpty())
            QSKIP("FORM_STEP_SHOTS not set");
        QDir().mkpath(dir);
        const auto shoot = [&](qint64 categoryId, const QString &name, const std::function<void()> &prepare) {
            cleanup();
            init();
            loadCategory(categoryId);
            if (name == QLatin1String("sale_filled"))
                m_controller->setCustomJson(QStringLiteral("amenities"), Json::array({1, 2, 4, 5}));
            createView();
            QQuickWindow window;
            window.resize(480, 900);
            auto *item = qobject_cast<QQuickItem *>(m_root.get());
            item->setParentItem(window.contentItem());
            item->setWidth(480);
            item->setHeight(900);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window, velmora::testing::kWaitTimeoutMs));
            if (prepare)
                prepare();
            QTest::qWait(100);  // a screen the step left is deleted later
            QObject *flick = findNamed(m_root.get(), QStringLiteral("formFlickable"));
            const qreal contentHeight = flick ? flick->property("contentHeight").toReal() : 0;
            int page = 0;
            for (qreal y = 0;; y += 700, ++page) {
                if (flick)
                    flick->setProperty("contentY", qMin(y, qMax<qreal>(0, contentHeight - flick->property("height").toReal())));
                QTest::qWait(150);
                window.grabWindow().save(QStringLiteral("%1/%2_%3.png").arg(dir, name).arg(page));
                if (!flick || y + 700 >= contentHeight - 200)
                    break;
            }
            item->setParentItem(nullptr);
        };
        shoot(111, QStringLiteral("sale_filled"), [this] {
            type(inField("baseField_name", "textEntry"), QStringLiteral("آپارتمان ۹۵ متری نوساز"));
            type(inField("baseField_price", "priceEntryInput"), QStringLiteral("1250000000"));
            QObject *slider = inField("baseField_price", "discountSlider");
            slider->setProperty("value", 10);
            QMetaObject::invokeMethod(slider, "moved");
            choose(inField("baseField_installment", "installmentStatusBox"), 1);
            type(inField("baseField_installment", "initialEntryInput"), QStringLiteral("250000000"));
            type(inField("baseField_installment", "countEntryInput"), QStringLiteral("12"));
            type(inField("customField_area", "sliderEntry"), QStringLiteral("95"));
            QMetaObject::invokeMethod(inField("customField_area", "sliderEntry"), "editingFinished");
            QObject *area = field("customField_area");
            QMetaObject::invokeMethod(area, "validate");
            type(inField("customField_build_year", "gregorianEntry"), QStringLiteral("2015"));
            QMetaObject::invokeMethod(field("customField_build_year"), "validate");
            choose(inField("customField_rooms", "selectionBox"), 2);
        });
        shoot(111, QStringLiteral("sale_errors"), [this] {
            choose(inField("baseField_installment", "installmentStatusBox"), 1);
            submit();
        });
        shoot(121, QStringLiteral("rent"), [this] {
            type(inField("baseField_rent", "rentEntryInput"), QStringLiteral("5000000"));
            type(inField("baseField_rent", "mortgageEntryInput"), QStringLiteral("100000000"));
            QObject *slider = inField("baseField_rent", "discountSlider");
            slider->setProperty("value", 20);
            QMetaObject::invokeMethod(slider, "moved");
        });
        shoot(51, QStringLiteral("service"), [this] {
            QMetaObject::invokeMethod(field("customField_work_days"), "openMultiSelectSheet");
        });
        shoot(111, QStringLiteral("error"), [this] { step()->setProperty("errorText", QStringLiteral("Exception: API Error: 500 - {message: خطای سرور}")); });
        shoot(111, QStringLiteral("empty"), [this] {
            step()->setProperty("baseFields", QVariantList());
            step()->setProperty("customFields", QVariantList());
        });
    }

    // Loading, error (with "تغییر دسته‌بندی" only when creating) and empty screens.
    void screens()
    {
        createView();
        QObject *view = step();
        view->setProperty("isLoading", true);
        QCOMPARE(view->property("screen").toString(), QStringLiteral("loading"));
        view->setProperty("isLoading", false);
        view->setProperty("errorText", QStringLiteral("Exception: API Error: 500"));
        QCOMPARE(view->property("screen").toString(), QStringLiteral("error"));
        QVERIFY(qobject_cast<QQuickItem *>(findNamed(m_root.get(), "changeCategoryButton"))->isVisible());
        m_root->setProperty("editing", true);
        QVERIFY(!qobject_cast<QQuickItem *>(findNamed(m_root.get(), "changeCategoryButton"))->isVisible());
        view->setProperty("errorText", QVariant());
        QCOMPARE(view->property("screen").toString(), QStringLiteral("empty"));
        QVERIFY(!submit());
    }
};

QTEST_MAIN(TestFormStep)
#include "tst_form_step.moc"
