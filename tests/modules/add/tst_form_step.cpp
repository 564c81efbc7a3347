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
#include "support/key_input.h"
#include "support/view_waits.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QDir>
#include <functional>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Runs FormStepView in a small QML harness over a real AddController, whose definitions come from
// a fake service on the local machine. A test loads a category, creates the view, edits the
// entries through their properties and signals, and then compares what the views show with the
// JSON the controller holds. Values meant to be there from the start are put into the controller
// before the view is created. Some tests place the harness in a window, for focus, real key
// presses and pictures. The QML modules are linked statically, so their plugins must be imported
// here before the engine can find them.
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

// init() puts the same token into the fake service's token table and into the secure store, so
// both sides agree on the session.
const QString kToken = QStringLiteral("form-step-token");

// A stored text value compared with a text.
#define JSON_TEXT_COMPARE(json, text) \
    QCOMPARE(QString::fromStdString((json).is_string() ? (json).get<std::string>() : (json).dump()), (text))

// Stands in for the page around the step. The bindings tolerate a null controller, and the four
// accessor functions pass reads and writes straight to it. Signals are recorded as counters, and
// submissions is replaced by a new array through concat, because changing a var array in place
// would not notify. The height of 3000 gives the form plenty of room; tests about scrolling set a
// smaller one.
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

// Each test gets a fresh service, controller and engine from init(). The members are declared in
// the order they depend on each other, so destruction in reverse order would match what cleanup()
// does by hand.
class TestFormStep : public QObject
{
    Q_OBJECT

    std::unique_ptr<fake::FakeService> m_service;
    // The secure store and the controller are given this object's raw pointer, so it has to be
    // destroyed after both.
    std::unique_ptr<engine::BinaryMessenger> m_messenger;
    // Answers the secure storage calls on the messenger; its values must be filled in before the
    // controller asks for the token.
    std::unique_ptr<velmora::testing::FakeSecureStore> m_secure;
    // Owned here and only lent to QML as a property, so it must outlive m_root, whose bindings and
    // functions call into it.
    std::unique_ptr<AddController> m_controller;
    // Created by createView() and not by init(), so a test can prepare the controller first. It
    // must outlive m_root.
    std::unique_ptr<QQmlEngine> m_engine;
    // The harness item. Tests with a window give it a visual parent, but ownership stays here.
    std::unique_ptr<QObject> m_root;

    // Looked up anew on each call, so no pointer is kept across tests or a rebuilt harness.
    QObject *step() { return findNamed(m_root.get(), QStringLiteral("step")); }
    // Field views sit in loaders named baseField_ or customField_ plus the definition's name, and
    // the view itself is the loader's item. The result is null when the loader is missing or has
    // nothing loaded.
    QObject *field(const QString &loaderName)
    {
        QObject *loader = findNamed(m_root.get(), loaderName);
        return loader ? loader->property("item").value<QObject *>() : nullptr;
    }
    // Searches within one field, because names such as countEntryInput and sliderEntry occur in
    // several: category 111 has two instalment fields and two sliders.
    QObject *inField(const QString &loaderName, const QString &name)
    {
        QObject *f = field(loaderName);
        return f ? findNamed(f, name) : nullptr;
    }
    // What a user's edit does: the new text, then the entry's edit signal.
    static void type(QObject *input, const QString &text)
    {
        // A failed check returns from this helper alone. The failure is recorded, but the calling
        // test runs on with its next line.
        QVERIFY(input);
        input->setProperty("text", text);
        // A multi-line entry reports every text change; a one-line one its edits.
        if (input->metaObject()->indexOfSignal("textEdited()") >= 0)
            QMetaObject::invokeMethod(input, "textEdited");
    }
    // Sets the index first and emits the signal afterwards, so a handler that reads currentIndex
    // finds the new choice. Changing the property alone would not stand for a choice made by the
    // user.
    static void choose(QObject *box, int index)
    {
        QVERIFY(box);
        box->setProperty("currentIndex", index);
        QMetaObject::invokeMethod(box, "activated", Q_ARG(int, index));
    }
    // Calls the step's own function, bypassing the button, and returns whether it let the form
    // pass. If the call yields nothing, the empty variant reads as false.
    bool submit()
    {
        QVariant ok;
        QMetaObject::invokeMethod(step(), "handleSubmit", Q_RETURN_ARG(QVariant, ok));
        return ok.toBool();
    }
    // Reads the harness's list, so it counts what the step really reported, whatever submit()
    // returned.
    int harnessSubmissions() const { return m_root->property("submissions").toList().size(); }
    // Each field carries its own message item, and many are present but hidden. isVisible() takes
    // the parents into account as well, so a message inside a hidden section is left out.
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

    // The objectNames of the loaders of the loaded definition's field views, in form order.
    QStringList fieldLoaderNames() const
    {
        QStringList names;
        // Base fields come before custom ones, which the layout check in scenes() relies on to
        // find the last field of the form.
        for (const BaseFieldDefinition &definition : m_controller->baseFields())
            names.append(QStringLiteral("baseField_") + definition.name);
        for (const CustomFieldDefinition &definition : m_controller->customFields())
            names.append(QStringLiteral("customField_") + definition.fieldName);
        return names;
    }
    // Something was drawn: the picture holds more than one colour.
    static bool isDrawn(const QImage &image)
    {
        if (image.isNull())
            return false;
        // The corner pixel is the reference and every seventh pixel in both directions is compared
        // with it. That is enough to tell a drawn window from a blank one, though detail thinner
        // than the grid may slip through.
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); y += 7) {
            for (int x = 0; x < image.width(); x += 7) {
                if (image.pixel(x, y) != first)
                    return true;
            }
        }
        return false;
    }

    // Goes through the controller's normal path: the category list is loaded first, since
    // selectLeaf() takes a node from it, and the choice then brings in the field definitions. Call
    // it before reading fields or building names from them.
    void loadCategory(qint64 id)
    {
        bool done = false;
        m_controller->init([&] { done = true; });
        QVERIFY(waitUntil([&] { return done; }));
        for (const auto &node : m_controller->allCategories()) {
            if (node.id == id)
                m_controller->selectLeaf(node);
        }
        // The end of loading says only that no request is running. The check for base fields after
        // it shows that definitions really arrived, so a failed load or an id that matches no
        // category does not pass unnoticed.
        QVERIFY(waitUntil([&] { return !m_controller->isLoadingSchema(); }));
        QVERIFY(!m_controller->baseFields().isEmpty());
    }
    // Builds the harness around the controller as it is now. Call it at most once per test, after
    // storing any values the views should find when they are created.
    void createView()
    {
        m_engine = std::make_unique<QQmlEngine>();
        // The statically linked modules live in the resource system, so the engine has to search
        // there for Velmora.Add.
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(m_engine.get());
        // The source is a string, so the address serves only as its base and as the name shown in
        // error messages. No such resource has to exist.
        component.setData(kHarness, QUrl(QStringLiteral("qrc:/form_step_harness.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // Passing the controller as an initial property makes it available when the bindings are
        // first evaluated; setting it after creation would first run them all with a null
        // controller.
        m_root.reset(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_controller.get())}}));
        QVERIFY2(m_root, qPrintable(component.errorString()));
    }

private slots:
    // Runs once, before any QML is loaded, because Qt Quick Controls fixes its style when it is
    // first imported and ignores a later change.
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        velmora::theme::registerAppFonts();
    }

    // The service must be listening before its address is handed to the controller, and the token
    // must be in the secure store before the first request.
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
    // Tears down against the order of creation: the QML objects before their engine, both before
    // the controller they call, and the messenger after those that hold its pointer.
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
        // The text view has no objectName of its own, so it is recognised by the entry inside it
        // on the next line.
        QCOMPARE(field("baseField_name")->objectName(), QString());  // a text entry
        QVERIFY(findNamed(field("baseField_name"), "textEntry"));
        QVERIFY(findNamed(field("baseField_description"), "textAreaEntry"));
        QCOMPARE(field("baseField_price")->objectName(), QStringLiteral("basePriceField"));
        QCOMPARE(field("baseField_installment")->objectName(), QStringLiteral("installmentField"));
        // A valid definition property is what tells the placeholder from the real views; the
        // service price test below checks for its absence.
        QVERIFY(field("baseField_video_url")->property("definition").isValid());  // placeholder
        QCOMPARE(field("customField_website")->objectName(), QStringLiteral("linkField"));
        QCOMPARE(field("customField_area")->objectName(), QStringLiteral("sliderField"));
        // Single and multiple choice are served by the same property, so these two lines tell them
        // apart where an objectName would not.
        QCOMPARE(field("customField_rooms")->property("isMulti").toBool(), false);
        QCOMPARE(field("customField_amenities")->property("isMulti").toBool(), true);
        QCOMPARE(field("customField_installment_terms")->objectName(), QStringLiteral("installmentField"));
        // The slider bounds the form step derives: "20" as text, max 500, step 5; the year
        // slider from min_slider/max_slider with a step of 0 made 1.
        QCOMPARE(field("customField_area")->property("min").toInt(), 20);
        QCOMPARE(field("customField_area")->property("max").toInt(), 500);
        // A step of 0 would leave the slider unable to move, hence the replacement by 1.
        QCOMPARE(field("customField_build_year")->property("step").toInt(), 1);
        QCOMPARE(field("customField_build_year")->property("max").toInt(), 1403);
    }

    // A service's price comes with the input type "text": it is an amount entry all the same,
    // writing the keys of a sale price (a stored ad's price and discount show in it), not the
    // developer's placeholder box.
    void servicePriceIsAnAmountEntry()
    {
        bool loaded = false;
        m_controller->init([&] { loaded = true; });
        QVERIFY(waitUntil([&] { return loaded; }));
        // The flag is reused for the second callback, so it has to be reset before the edit form
        // is requested.
        loaded = false;
        m_controller->loadEditForm(1053, [&] { loaded = true; });
        // Waits for the callback and for the definitions, because the view needs the ad's values
        // as well as the fields to put them in.
        QVERIFY(waitUntil([&] { return loaded && !m_controller->isLoadingSchema(); }));
        QVERIFY(!m_controller->baseFields().isEmpty());
        createView();
        QObject *price = field("baseField_price");
        QVERIFY(price);
        QCOMPARE(price->objectName(), QStringLiteral("basePriceField"));
        QVERIFY(!price->property("definition").isValid());
        QCOMPARE(inField("baseField_price", "priceEntryInput")->property("text").toString(),
                 QStringLiteral("۷۵۰,۰۰۰"));
        // The stored price of 750,000 less 15% (112,500) gives 637,500.
        QCOMPARE(inField("baseField_price", "discountSummary")->property("text").toString(),
                 QStringLiteral("۱۵٪ تخفیف (قیمت بعد از تخفیف: ۶۳۷,۵۰۰ تومان)"));
        // Typed in Persian digits, stored as text in ASCII digits without separators. The quotes
        // in the expected value are part of the JSON dump and prove it is a string, not a number.
        type(inField("baseField_price", "priceEntryInput"), QStringLiteral("۹۰۰۰۰۰"));
        QCOMPARE(QString::fromStdString(m_controller->baseJson(QStringLiteral("price")).dump()),
                 QStringLiteral("\"900000\""));
    }

    // The full sale form: blanks and missing choices stop the step with their messages; once
    // filled, the step hands over the trimmed name and description, and each view has written
    // its value form into the controller.
    void fullFormValidation()
    {
        loadCategory(111);
        createView();
        QObject *harness = m_root.get();

        // Choosing instalments makes their count required, which adds the count message to the
        // ones expected below.
        choose(inField("baseField_installment", "installmentStatusBox"), 1);
        QVERIFY(!submit());
        // Comparing whole lists also proves that no further entry complains: the untouched price,
        // for one, is not required here.
        QCOMPARE(visibleErrors("entryError"),
                 (QStringList{"این فیلد الزامی است.", "این فیلد الزامی است."}));
        QCOMPARE(visibleErrors("selectionError"), QStringList{"لطفاً یک گزینه را انتخاب کنید."});
        QCOMPARE(visibleErrors("countError"), QStringList{"تعداد اقساط را وارد کنید."});
        QCOMPARE(harness->property("submissions").toList().size(), 0);

        // The outer blanks are there on purpose: the submission below must carry the title without
        // them.
        type(inField("baseField_name", "textEntry"), "  آپارتمان نوساز ");
        type(inField("baseField_description", "textAreaEntry"), "آپارتمان ۹۵ متری با نور عالی و دید باز");
        // The separators are typed along with the digits and must be gone from the stored
        // "1250000".
        type(inField("baseField_price", "priceEntryInput"), "1,250,000");
        type(inField("baseField_installment", "countEntryInput"), "۱۲");
        choose(inField("customField_rooms", "selectionBox"), 2);
        choose(inField("customField_installment_terms", "installmentStatusBox"), 1);
        type(inField("customField_installment_terms", "countEntryInput"), "6");
        // A multi-digit value typed into a slider with step 5 is taken whole at validation.
        type(inField("customField_area", "sliderEntry"), "1");
        // Entering the number in three stages shows that nothing is written on the way: 12 lies
        // below the minimum of 20 and 123 is not on a step, and the controller still holds null
        // after the last one.
        type(inField("customField_area", "sliderEntry"), "12");
        type(inField("customField_area", "sliderEntry"), "123");
        QVERIFY(m_controller->customJson("area").is_null());
        // The year is typed in the Gregorian calendar but stored in the Persian one: 2015 becomes
        // 1394, a difference of 621.
        type(inField("customField_build_year", "gregorianEntry"), "2015");

        const bool submitted = submit();
        // Printed before the check, because a failing QVERIFY ends the test and the messages on
        // screen tell which field refused.
        if (!submitted)
            qWarning() << visibleErrors("entryError") << visibleErrors("selectionError")
                       << visibleErrors("countError") << visibleErrors("linkError");
        QVERIFY(submitted);
        const QVariantList submissions = harness->property("submissions").toList();
        // The refused attempt at the start must have left nothing behind, so exactly one
        // submission is expected.
        QCOMPARE(submissions.size(), 1);
        QCOMPARE(submissions.at(0).toList(), (QVariantList{"آپارتمان نوساز", "آپارتمان ۹۵ متری با نور عالی و دید باز"}));
        QVERIFY(visibleErrors("entryError").isEmpty());

        QCOMPARE(QString::fromStdString(m_controller->baseJson("price").dump()), QStringLiteral("\"1250000\""));
        // The base instalment field writes flat keys and the status "yes", while the custom one
        // below keeps a single map with the status "1", although the same index was chosen in
        // both.
        QCOMPARE(QString::fromStdString(m_controller->baseJson("ads[installment][installment_status]").dump()),
                 QStringLiteral("\"yes\""));
        QCOMPARE(QString::fromStdString(m_controller->baseJson("ads[installment][installment_count]").dump()),
                 QStringLiteral("\"12\""));
        // The map keeps the order its keys were written in.
        QCOMPARE(QString::fromStdString(m_controller->customJson("installment_terms").dump()),
                 QStringLiteral(R"({"installment_status":"1","installment_count":"6"})"));
        QCOMPARE(QString::fromStdString(m_controller->customJson("rooms").dump()), QStringLiteral("2"));
        // Validation moves 123 to the nearest step counted from 20: 20.6 steps of 5 become 21,
        // giving 125. Slider values and the room choice are stored as numbers, without quotes.
        QCOMPARE(QString::fromStdString(m_controller->customJson("area").dump()), QStringLiteral("125"));
        QCOMPARE(QString::fromStdString(m_controller->customJson("build_year").dump()), QStringLiteral("1394"));
        QCOMPARE(inField("customField_build_year", "sliderEntry")->property("text").toString(),
                 QStringLiteral("۱۳۹۴"));
        QCOMPARE(inField("customField_area", "sliderEntry")->property("text").toString(), QStringLiteral("۱۲۵"));
        QCOMPARE(inField("baseField_price", "discountSummary")->property("text").toString(),
                 QStringLiteral("بدون تخفیف (قیمت نهایی: ۱,۲۵۰,۰۰۰ تومان)"));
    }

    // A link field's message stays while the user types: the next check of the step renews it.
    void aLinkFieldsMessageStaysUntilTheNextCheck()
    {
        loadCategory(111);
        createView();
        QObject *link = field("customField_website");
        QVERIFY(link);
        // Set on the view itself, so the test does not depend on whether the service's definition
        // requires the link.
        link->setProperty("required", true);
        const QStringList missing{QStringLiteral("لطفاً لینک را وارد کنید.")};
        QVERIFY(!submit());
        QCOMPARE(visibleErrors("linkError"), missing);
        type(inField("customField_website", "linkEntry"), QStringLiteral("h"));
        QCOMPARE(visibleErrors("linkError"), missing);
        // Even a complete address leaves the old message in place, since typing does not run the
        // check.
        type(inField("customField_website", "linkEntry"), QStringLiteral("https://example.test"));
        QCOMPARE(visibleErrors("linkError"), missing);
        // The result is ignored on purpose: other fields are still blank and the step refuses
        // again. What matters is that the link's own message is gone.
        submit();
        QCOMPARE(visibleErrors("linkError"), QStringList());
    }

    // A step that refuses to go on puts the keyboard in the first field in error (in form
    // order), scrolled into view: far down the form (the rooms' choice) and, that one chosen,
    // back up at the top (the title emptied). The next Tab goes on from there.
    void refusedStepShowsTheFirstFieldInError()
    {
        loadCategory(111);
        createView();
        QQuickWindow window;
        // Window and harness are made 700 high, far less than the harness's usual 3000, so the
        // rooms field cannot be reached without scrolling.
        window.resize(420, 700);
        auto *root = qobject_cast<QQuickItem *>(m_root.get());
        root->setHeight(700);
        // This sets only the visual parent, which puts the item on screen and lets it take focus;
        // m_root still owns it.
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Declared after the window, so it runs before the window is destroyed and the item is no
        // longer attached to it, also when a check ends the test early.
        const auto guard = qScopeGuard([root] { root->setParentItem(nullptr); });
        auto *flick = qobject_cast<QQuickItem *>(findNamed(root, "formFlickable"));
        auto *next = qobject_cast<QQuickItem *>(findNamed(root, "nextStepButton"));
        QVERIFY(flick && next);
        // Maps the item into the flickable's own coordinates and asks for its full height to be
        // inside; a field that is partly cut off does not count.
        const auto inView = [flick](QQuickItem *item) {
            const QRectF rect = item->mapRectToItem(flick, QRectF(0, 0, item->width(), item->height()));
            return rect.top() >= 0 && rect.bottom() <= flick->height();
        };
        // Moves the focus to the button and presses Space, as a keyboard user would. The focus
        // therefore starts away from the fields, and finding it in one afterwards is the step's
        // doing. Waiting for the polish lets layout and scrolling settle first.
        const auto refuse = [&] {
            next->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(&window, Qt::Key_Space);
            QVERIFY(velmora::testing::waitForPolish(&window));
        };

        type(inField("baseField_name", "textEntry"), QStringLiteral("آپارتمان نوساز"));
        type(inField("baseField_description", "textAreaEntry"), QStringLiteral("آپارتمان ۹۵ متری با نور عالی"));
        refuse();
        QCOMPARE(harnessSubmissions(), 0);
        auto *rooms = qobject_cast<QQuickItem *>(inField("customField_rooms", "selectionBox"));
        QVERIFY(rooms);
        // The price is still blank and earlier in the form, but it is optional, so the first field
        // in error is the rooms' choice.
        QCOMPARE(window.activeFocusItem(), rooms);
        QVERIFY(inView(rooms));

        choose(rooms, 2);
        // With the rooms chosen, the only error known to be fixed is replaced by one at the top,
        // which forces the form to scroll back.
        type(inField("baseField_name", "textEntry"), QString());
        refuse();
        QCOMPARE(harnessSubmissions(), 0);
        auto *title = qobject_cast<QQuickItem *>(inField("baseField_name", "textEntry"));
        QCOMPARE(window.activeFocusItem(), title);
        QVERIFY(inView(title));
    }

    // Typed key by key on a Persian (or Arabic) keyboard, the price and the Gregorian year
    // are read as the same numbers and stored in ASCII digits.
    void persianKeyboardTypesNumbers()
    {
        loadCategory(111);
        createView();
        QQuickWindow window;
        window.resize(420, 900);
        auto *root = qobject_cast<QQuickItem *>(m_root.get());
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto *price = qobject_cast<QQuickItem *>(inField("baseField_price", "priceEntryInput"));
        QVERIFY(price);
        // The keys go to the window, so the entry must have the focus to receive them.
        price->forceActiveFocus();
        velmora::testing::typeText(&window, QStringLiteral("۱۲۵۰۰۰۰"));
        // The entry regroups while typing and shows Persian digits, whereas the controller gets
        // the plain ASCII number.
        QCOMPARE(price->property("text").toString(), QStringLiteral("۱,۲۵۰,۰۰۰"));
        QCOMPARE(QString::fromStdString(m_controller->baseJson("price").dump()), QStringLiteral("\"1250000\""));

        auto *year = qobject_cast<QQuickItem *>(inField("customField_build_year", "gregorianEntry"));
        QVERIFY(year);
        year->forceActiveFocus();
        // These are the Arabic digits, which have other code points than the Persian ones used for
        // the price, so both sets have to be understood.
        velmora::testing::typeText(&window, QStringLiteral("٢٠١٥"));
        price->forceActiveFocus();  // the year entry settles when it is left
        QCOMPARE(QString::fromStdString(m_controller->customJson("build_year").dump()), QStringLiteral("1394"));
        // The window is local and goes away first, so the harness is detached before that.
        root->setParentItem(nullptr);
    }

    // Rent: the amounts land under the rent keys, the summary lists both; "بله" hides the
    // amounts and keeps them.
    void rentFieldWritesAndSummary()
    {
        loadCategory(121);
        createView();
        // The rent keys checked below belong to this kind of category.
        QVERIFY(m_controller->isRentCategory());
        type(inField("baseField_rent", "rentEntryInput"), "5000000");
        type(inField("baseField_rent", "mortgageEntryInput"), "۱۰۰۰۰۰۰۰۰");
        QObject *slider = inField("baseField_rent", "discountSlider");
        // Sets the value and then emits the signal of a user's drag, since the view writes the
        // discount on the move and not on a change made from code.
        slider->setProperty("value", 20);
        QMetaObject::invokeMethod(slider, "moved");
        QCOMPARE(QString::fromStdString(m_controller->baseJson("ads[rent][price]").dump()), QStringLiteral("\"5000000\""));
        QCOMPARE(QString::fromStdString(m_controller->baseJson("ads[rent][mortage]").dump()),
                 QStringLiteral("\"100000000\""));
        // The percentage is stored as a number, while the two amounts above are stored as text.
        QCOMPARE(QString::fromStdString(m_controller->baseJson("discount_percent").dump()), QStringLiteral("20"));
        // One discount applies to both amounts: 20% off turns 5,000,000 into 4,000,000 and
        // 100,000,000 into 80,000,000.
        QCOMPARE(inField("baseField_rent", "discountSummary")->property("text").toString(),
                 QStringLiteral("۲۰٪ تخفیف (اجاره: ۴,۰۰۰,۰۰۰ تومان، ودیعه: ۸۰,۰۰۰,۰۰۰ تومان)"));
        choose(inField("baseField_rent", "negotiatedBox"), 1);
        QCOMPARE(QString::fromStdString(m_controller->baseJson("negotiated").dump()), QStringLiteral("\"1\""));
        // The hidden section and the unchanged amount on the next line belong together: hiding
        // must not clear, so that going back to fixed amounts loses nothing.
        QVERIFY(!qobject_cast<QQuickItem *>(inField("baseField_rent", "priceSection"))->isVisible());
        QCOMPARE(QString::fromStdString(m_controller->baseJson("ads[rent][price]").dump()), QStringLiteral("\"5000000\""));
    }

    // A custom instalment map keeps its keys in the stored order, with the keys written later
    // after them, all the way into the request.
    void customInstallmentKeepsKeyOrder()
    {
        loadCategory(111);
        // Stored before the view exists, as a loaded ad would be, so the view has to add to this
        // map and not start a new one.
        m_controller->setCustomJson(QStringLiteral("installment_terms"),
                                    Json::parse(R"({"installment_status": "yes", "installment_count": "12"})"));
        createView();
        type(inField("customField_installment_terms", "initialEntryInput"), "500");
        type(inField("customField_installment_terms", "amountEntryInput"), "90");
        // The order is neither alphabetical nor that of a fresh map: the stored status and count
        // stay in front, followed by the two keys in the order they were typed. Replacing the
        // ordered JSON type with the sorting one would break this comparison.
        const QString expected =
            QStringLiteral(R"({"installment_status":"yes","installment_count":"12","initial_installment":"500","installment_amount":"90"})");
        QCOMPARE(QString::fromStdString(m_controller->customJson("installment_terms").dump()), expected);
        // Checks the request separately, because copying the map into the payload is one more
        // place where the order could be lost.
        QCOMPARE(QString::fromStdString(m_controller->buildRequestPayload().at("custom_fields").at("installment_terms").dump()),
                 expected);
    }

    // A stored text longer than its entry's limit is shown whole and asked to be shortened,
    // never cut behind the user's back; typing cannot lengthen it, deleting can shorten it.
    void storedTextsPastTheirLimit()
    {
        loadCategory(111);
        // Ten characters past the title's limit of 50; the description below is 100 past its limit
        // of 1000.
        const QString title = QString(60, QChar(0x0622));
        const QString description = QString(1100, QChar(0x0628));
        // Both texts bypass the entries and their limits by going straight into the controller
        // before the view is created.
        m_controller->setBaseJson(QStringLiteral("name"), title.toStdString());
        m_controller->setBaseJson(QStringLiteral("description"), description.toStdString());
        createView();
        QObject *titleEntry = inField("baseField_name", "textEntry");
        QObject *descriptionEntry = inField("baseField_description", "textAreaEntry");
        QCOMPARE(titleEntry->property("text").toString(), title);
        QCOMPARE(descriptionEntry->property("text").toString(), description);
        QVERIFY(!submit());
        const QStringList errors = visibleErrors("entryError");
        QVERIFY2(errors.contains(QStringLiteral("این متن بیش از ۵۰ حرف است؛ لطفاً آن را کوتاه کنید.")), qPrintable(errors.join('|')));
        QVERIFY(errors.contains(QStringLiteral("این متن بیش از ۱۰۰۰ حرف است؛ لطفاً آن را کوتاه کنید.")));
        // The refused step must leave the stored text whole; being asked to shorten it is all that
        // happens.
        JSON_TEXT_COMPARE(m_controller->baseJson("name"), title);

        // A 61st character is turned away and the entry goes back to the 60 it had, not to the
        // limit of 50.
        type(titleEntry, title + QChar(0x0627));
        QCOMPARE(titleEntry->property("text").toString(), title);
        type(descriptionEntry, description + QChar(0x0627));
        QCOMPARE(descriptionEntry->property("text").toString(), description);
        JSON_TEXT_COMPARE(m_controller->baseJson("description"), description);
        // Shortening is accepted and written. From then on the limit is firm: the 51st character
        // typed next is dropped.
        type(titleEntry, title.left(50));
        JSON_TEXT_COMPARE(m_controller->baseJson("name"), title.left(50));
        type(titleEntry, title.left(50) + QChar(0x0627));
        QCOMPARE(titleEntry->property("text").toString(), title.left(50));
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
        // Sets the sheet's working copy in reverse order on purpose, so the [2,5] below can come
        // only from sorting by the options. The texts also turn into numbers on the way to the
        // controller.
        sheet->setProperty("working", QStringList{"5", "2"});
        QMetaObject::invokeMethod(findNamed(days, "confirmButton"), "clicked");
        QCOMPARE(QString::fromStdString(m_controller->customJson("work_days").dump()), QStringLiteral("[2,5]"));
        QCOMPARE(findNamed(days, "multiSummary")->property("text").toString(),
                 QStringLiteral("یک‌شنبه، چهارشنبه"));
        // The value is passed as text although the stored list holds numbers, so the view has to
        // match the two forms.
        QMetaObject::invokeMethod(days, "removeChosen", Q_ARG(QVariant, QStringLiteral("2")));
        QCOMPARE(QString::fromStdString(m_controller->customJson("work_days").dump()), QStringLiteral("[5]"));
        QMetaObject::invokeMethod(days, "removeChosen", Q_ARG(QVariant, QStringLiteral("5")));
        // With the last choice gone the value is null and not an empty list, the same as a field
        // that was never answered.
        QVERIFY(m_controller->customJson("work_days").is_null());
    }

    // The step as a person sees it, in a window 480 and 1200 wide: each prepared scene shows
    // what it should, every field view lies inside the window, the end of the form can be
    // scrolled above the footer, and the window is drawn. With FORM_STEP_SHOTS naming a folder
    // the scenes are also saved as pictures for a person to look at (run that under xvfb-run,
    // where the Material controls are drawn).
    void scenes_data()
    {
        QTest::addColumn<qint64>("category");
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QSize>("size");
        // Pairs each scene with the category whose fields it needs. The error and empty scenes
        // also start from a loaded form, so they show that the form gives way to the other screen.
        const std::pair<qint64, const char *> scenes[] = {{111, "sale_filled"}, {111, "sale_errors"}, {121, "rent"},
                                                          {51, "service"},      {111, "error"},       {111, "empty"}};
        for (const QSize size : {QSize(480, 860), QSize(1200, 900)}) {
            for (const auto &[category, scene] : scenes) {
                // The six scene names differ, so scene and size together name each of the twelve
                // rows uniquely.
                const QString tag = QStringLiteral("%1 %2x%3").arg(QLatin1String(scene)).arg(size.width()).arg(size.height());
                QTest::newRow(qPrintable(tag)) << category << QString::fromLatin1(scene) << size;
            }
        }
    }
    void scenes()
    {
        QFETCH(qint64, category);
        QFETCH(QString, scene);
        QFETCH(QSize, size);
        loadCategory(category);
        // Stored before the view is created, so the chosen amenities appear as if they came with
        // the ad.
        if (scene == QLatin1String("sale_filled"))
            m_controller->setCustomJson(QStringLiteral("amenities"), Json::array({1, 2, 4, 5}));
        createView();
        QQuickWindow window;
        window.resize(size);
        auto *item = qobject_cast<QQuickItem *>(m_root.get());
        item->setParentItem(window.contentItem());
        item->setSize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, velmora::testing::kWaitTimeoutMs));
        // Runs before the local window is destroyed, also when a check fails halfway, and keeps
        // the harness with m_root.
        const auto detach = qScopeGuard([item] { item->setParentItem(nullptr); });

        if (scene == QLatin1String("sale_filled")) {
            type(inField("baseField_name", "textEntry"), QStringLiteral("آپارتمان ۹۵ متری نوساز"));
            type(inField("baseField_price", "priceEntryInput"), QStringLiteral("1250000000"));
            QObject *slider = inField("baseField_price", "discountSlider");
            slider->setProperty("value", 10);
            QMetaObject::invokeMethod(slider, "moved");
            choose(inField("baseField_installment", "installmentStatusBox"), 1);
            type(inField("baseField_installment", "initialEntryInput"), QStringLiteral("250000000"));
            type(inField("baseField_installment", "countEntryInput"), QStringLiteral("12"));
            type(inField("customField_area", "sliderEntry"), QStringLiteral("95"));
            // A typed slider value reaches the controller only at validation, so the field is
            // validated by itself here without submitting the form. 95 is exactly 15 steps above
            // 20 and stays as it is.
            QMetaObject::invokeMethod(field("customField_area"), "validate");
            type(inField("customField_build_year", "gregorianEntry"), QStringLiteral("2015"));
            choose(inField("customField_rooms", "selectionBox"), 2);
            // 10% of 1,250,000,000 is 125,000,000, leaving 1,125,000,000; amounts of this size
            // must pass through the view without losing digits.
            QCOMPARE(inField("baseField_price", "discountSummary")->property("text").toString(),
                     QStringLiteral("۱۰٪ تخفیف (قیمت بعد از تخفیف: ۱,۱۲۵,۰۰۰,۰۰۰ تومان)"));
            QCOMPARE(inField("customField_build_year", "sliderEntry")->property("text").toString(), QStringLiteral("۱۳۹۴"));
            QCOMPARE(QString::fromStdString(m_controller->customJson("area").dump()), QStringLiteral("95"));
        } else if (scene == QLatin1String("sale_errors")) {
            choose(inField("baseField_installment", "installmentStatusBox"), 1);
            QVERIFY(!submit());
            QCOMPARE(visibleErrors("countError"), QStringList{"تعداد اقساط را وارد کنید."});
        } else if (scene == QLatin1String("rent")) {
            type(inField("baseField_rent", "rentEntryInput"), QStringLiteral("5000000"));
            type(inField("baseField_rent", "mortgageEntryInput"), QStringLiteral("100000000"));
            QObject *slider = inField("baseField_rent", "discountSlider");
            slider->setProperty("value", 20);
            QMetaObject::invokeMethod(slider, "moved");
            QCOMPARE(inField("baseField_rent", "discountSummary")->property("text").toString(),
                     QStringLiteral("۲۰٪ تخفیف (اجاره: ۴,۰۰۰,۰۰۰ تومان، ودیعه: ۸۰,۰۰۰,۰۰۰ تومان)"));
        } else if (scene == QLatin1String("service")) {
            QMetaObject::invokeMethod(field("customField_work_days"), "openMultiSelectSheet");
            QObject *sheet = findNamed(field("customField_work_days"), QStringLiteral("multiSelectSheet"));
            QVERIFY(sheet);
            // The sheet opens over time, so the picture must wait until it reports being open.
            QVERIFY(waitUntil([sheet] { return sheet->property("opened").toBool(); }));
        } else if (scene == QLatin1String("error")) {
            // Set on the step itself, so no failing request has to be staged.
            step()->setProperty("errorText", QStringLiteral("Exception: API Error: 500 - {message: خطای سرور}"));
            // The form the step left is deleted later.
            QVERIFY(waitUntil([this] {
                return findNamed(m_root.get(), QStringLiteral("formErrorText"))
                       && !findNamed(m_root.get(), QStringLiteral("formFlickable"));
            }));
            QCOMPARE(findNamed(m_root.get(), QStringLiteral("formErrorText"))->property("text").toString(),
                     QStringLiteral("Exception: API Error: 500 - {message: خطای سرور}"));
        } else if (scene == QLatin1String("empty")) {
            // Only the step's lists are emptied; the controller still holds the definitions it
            // loaded.
            step()->setProperty("baseFields", QVariantList());
            step()->setProperty("customFields", QVariantList());
            QVERIFY(waitUntil([this] {
                // Both conditions are needed, because the old form can still be found for a moment
                // after the new screen appears.
                return findNamed(m_root.get(), QStringLiteral("reloadFormButton"))
                       && !findNamed(m_root.get(), QStringLiteral("formFlickable"));
            }));
        }

        QObject *flick = findNamed(m_root.get(), QStringLiteral("formFlickable"));
        const bool isForm = scene != QLatin1String("error") && scene != QLatin1String("empty");
        // The form's flickable must be present in the form scenes and gone in the other two, so
        // this catches either mistake.
        QCOMPARE(flick != nullptr, isForm);
        if (isForm) {
            // Every field view inside the window's width.
            QQuickItem *last = nullptr;
            // The names come from the controller's definitions and not from the views found, so a
            // field whose view was never made fails the check below.
            const QStringList loaders = fieldLoaderNames();
            QVERIFY(!loaders.isEmpty());
            for (const QString &name : loaders) {
                auto *view = qobject_cast<QQuickItem *>(field(name));
                QVERIFY2(view, qPrintable(name));
                // Hidden views have no place on screen, and skipping them makes last end up as the
                // lowest field that is really shown.
                if (!view->isVisible())
                    continue;
                const QRectF box = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
                // Half a pixel of slack on each side absorbs rounding in the layout.
                QVERIFY2(box.left() >= -0.5 && box.right() <= size.width() + 0.5,
                         qPrintable(QStringLiteral("%1 spans %2..%3").arg(name).arg(box.left()).arg(box.right())));
                last = view;
            }
            // Scrolled to the end, the last field ends above the footer's buttons.
            const qreal end = qMax<qreal>(0, flick->property("contentHeight").toReal() - flick->property("height").toReal());
            // The furthest scroll position is the content's height less the visible height, or 0
            // when the form fits. The positions below are mapped only after this, since they
            // depend on it.
            flick->setProperty("contentY", end);
            auto *footerButton = qobject_cast<QQuickItem *>(findNamed(m_root.get(), QStringLiteral("previousStepButton")));
            QVERIFY(footerButton && last);
            const qreal lastBottom = last->mapToScene(QPointF(0, last->height())).y();
            const qreal footerTop = footerButton->mapToScene(QPointF(0, 0)).y();
            QVERIFY2(lastBottom <= footerTop, qPrintable(QStringLiteral("%1 > %2").arg(lastBottom).arg(footerTop)));
            // Back to the top, so the picture below shows the start of the form.
            flick->setProperty("contentY", 0);
        }
        const QImage shot = window.grabWindow();
        // The picture is measured in device pixels, so the logical size has to be multiplied by
        // the screen's scale.
        QCOMPARE(shot.size(), size * window.devicePixelRatio());
        QVERIFY(isDrawn(shot));

        const QString dir = qEnvironmentVariable("FORM_STEP_SHOTS");
        // The checks are complete at this point; the rest only saves pictures and is skipped
        // without a folder.
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        const QString base = QStringLiteral("%1/%2_%3x%4").arg(dir, scene).arg(size.width()).arg(size.height());
        const qreal contentHeight = flick ? flick->property("contentHeight").toReal() : 0;
        // Pages advance by 160 less than the window's height, which leaves an overlap between
        // neighbouring pictures and allows for the parts that do not scroll.
        const qreal page = size.height() - 160;
        int index = 0;
        // Always saves at least one picture, then stops when there is nothing to scroll or fewer
        // than about 200 units remain. With a height of 860 a page is 700, so a form 1500 high
        // gives pictures at 0 and 700, as 1400 is past 1300.
        for (qreal y = 0;; y += page, ++index) {
            // Limits the position to the end of the form, so the last picture does not scroll into
            // empty space.
            if (flick)
                flick->setProperty("contentY", qMin(y, qMax<qreal>(0, contentHeight - flick->property("height").toReal())));
            QVERIFY(window.grabWindow().save(QStringLiteral("%1_%2.png").arg(base).arg(index)));
            if (!flick || y + page >= contentHeight - 200)
                break;
        }
    }

    // Loading, error (with "تغییر دسته‌بندی" only when creating) and empty screens.
    void screens()
    {
        // No category is loaded, so the step has no fields and each screen follows from the
        // properties set here.
        createView();
        QObject *view = step();
        view->setProperty("isLoading", true);
        QCOMPARE(view->property("screen").toString(), QStringLiteral("loading"));
        // Loading is switched off before the error is set, so the error screen is checked without
        // a request seeming to run.
        view->setProperty("isLoading", false);
        view->setProperty("errorText", QStringLiteral("Exception: API Error: 500"));
        QCOMPARE(view->property("screen").toString(), QStringLiteral("error"));
        QVERIFY(qobject_cast<QQuickItem *>(findNamed(m_root.get(), "changeCategoryButton"))->isVisible());
        // The harness turns editing into canCancel: false, which hides the button while the error
        // screen itself stays.
        m_root->setProperty("editing", true);
        QVERIFY(!qobject_cast<QQuickItem *>(findNamed(m_root.get(), "changeCategoryButton"))->isVisible());
        // An empty variant arrives in QML as undefined, which clears the error; with no fields
        // either, the empty screen is what remains.
        view->setProperty("errorText", QVariant());
        QCOMPARE(view->property("screen").toString(), QStringLiteral("empty"));
        // A step without fields has nothing in error, yet it must still refuse to go on.
        QVERIFY(!submit());
    }
};

// Unlike the rules' test, this one needs a GUI application for its items, windows and fonts.
QTEST_MAIN(TestFormStep)
#include "tst_form_step.moc"
