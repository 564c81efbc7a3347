// The posting wizard page over the fake service: the three modes, a new ad posted through
// the three steps with a picture and a paid service, an edit and an upgrade of a stored ad,
// sign-in on demand, the outcome dialog and the payment address, and the resets that must
// take the images section along.

#include "add_page_env.h"

#include <QAccessible>

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace addtest;
using velmora::add::AddController;
using Json = nlohmann::ordered_json;

namespace {

// A short definition for the new-ad road: title and description, one paid service, one
// required free one and one offered only when editing.
const QByteArray kCreateForm = R"({"succeed": true, "status": 200, "message": "", "data": {
  "category": {"id": 111, "name": "آپارتمان", "slug": "cat-111"},
  "meta": {"language": "fa", "need_payment": false, "form": "create"},
  "base_fields": [
    {"name": "name", "label": "عنوان آگهی", "type": "text", "input_type": "text", "required": true, "max_length": 50},
    {"name": "description", "label": "توضیحات آگهی", "type": "textarea", "input_type": "textarea", "required": true}],
  "custom_fields": [],
  "pricing_rules": [
    {"id": 1, "name": "نردبان", "description": "آگهی به بالای فهرست می‌رود", "price": 50000, "discount_percent": 0, "final_price": 50000, "form": "both", "required": false},
    {"id": 2, "name": "فوری", "price": "80000", "discount_percent": 25, "final_price": 60000, "form": "both"},
    {"id": 5, "name": "انتشار پایه", "price": 0, "discount_percent": 0, "final_price": 0, "form": "", "required": true},
    {"id": 4, "name": "تمدید انتشار", "price": 30000, "discount_percent": 0, "final_price": 30000, "form": "edit"}]}})";

// The edit answer of a stored ad with a title and a description: category 111 (or one the
// tree lacks when `category` is another id), place 1002 (or `location`), names as given.
QByteArray editAnswer(const QString &title, const QString &description, qint64 category = 111,
                      qint64 location = 1002)
{
    Json answer = Json::parse(R"({"succeed": true, "status": 200, "message": "", "data": {
      "category": {"id": 111, "name": ""},
      "meta": {"language": "fa", "need_payment": false, "form": "edit"},
      "base_fields": [
        {"name": "name", "label": "عنوان آگهی", "type": "text", "input_type": "text", "required": true, "max_length": 50},
        {"name": "description", "label": "توضیحات آگهی", "type": "textarea", "input_type": "textarea", "required": true, "max_length": 1000}],
      "custom_fields": [], "pricing_rules": [], "values": {}}})");
    answer["data"]["category"]["id"] = category;
    answer["data"]["values"] = {{"category_id", category},
                                {"location_id", location},
                                {"base_fields", {{"name", title.toStdString()}, {"description", description.toStdString()}}}};
    return QByteArray::fromStdString(answer.dump());
}

const QString kTitle = QStringLiteral("آپارتمان ۹۵ متری نوساز");
const QString kDescription = QStringLiteral("آپارتمان نوساز با نور عالی، آسانسور و پارکینگ اختصاصی");

}  // namespace

class TestAddPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<Env> m_env;

    Env &env() { return *m_env; }
    AddController *controller() { return env().controller(); }

    QVariant call(const QString &object, const char *method, const QVariantList &args = {})
    {
        QObject *target = env().named(object);
        if (!target) {
            qWarning() << "no object" << object;
            return {};
        }
        QVariant result;
        QGenericArgument a[3];
        for (int i = 0; i < args.size() && i < 3; ++i)
            a[i] = Q_ARG(QVariant, args[i]);
        QMetaObject::invokeMethod(target, method, Q_RETURN_ARG(QVariant, result), a[0], a[1], a[2]);
        return result;
    }
    QVariant read(const QString &object, const char *property)
    {
        QObject *target = env().named(object);
        return target ? target->property(property) : QVariant();
    }
    QString labelOf(const QString &button)
    {
        QObject *label = env().named(button + QStringLiteral("Label"));
        return label ? label->property("text").toString() : QString();
    }

    bool waitForTrees()
    {
        return waitUntil([this] {
            return controller() && !controller()->allCategories().isEmpty()
                   && !controller()->allLocationsFlat().isEmpty() && !controller()->isLoadingCategories()
                   && !controller()->isLoadingLocations();
        });
    }

    void chooseCategory(qint64 id)
    {
        for (const auto &node : controller()->allCategories()) {
            if (node.id == id)
                call(QStringLiteral("addPage"), "categoryTapped", {QVariant::fromValue(node)});
        }
        QVERIFY(controller()->selectedCategory());
    }
    void chooseAnyLeafLocation()
    {
        for (const auto &node : controller()->allLocationsFlat()) {
            if (!node.hasChildren) {
                call(QStringLiteral("addPage"), "locationTapped", {QVariant::fromValue(node)});
                break;
            }
        }
        QVERIFY(controller()->selectedLocation());
    }
    void typeBasics(const QString &title, const QString &description)
    {
        env().item(QStringLiteral("titleField"))->setProperty("text", title);
        env().item(QStringLiteral("descriptionField"))->setProperty("text", description);
    }
    void uploadPicture()
    {
        QObject *section = env().named(QStringLiteral("filesSection"));
        QVERIFY(section);
        QObject *state = section->property("sectionState").value<QObject *>();
        QVERIFY(state);
        QMetaObject::invokeMethod(state, "uploadFile", Q_ARG(QString, env().pictureFile()));
        QVERIFY(waitUntil([this] { return controller()->hasTmpFiles(); }));
    }
    int filesInSection()
    {
        QObject *section = env().named(QStringLiteral("filesSection"));
        QObject *state = section ? section->property("sectionState").value<QObject *>() : nullptr;
        return state ? state->property("count").toInt() : -1;
    }

    // A new ad standing on the review step: category 111 (the short definition), a place,
    // title and description.
    void createUpToFinalStep()
    {
        env().service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/create"),
                              fake::ScriptedAnswer{200, kCreateForm});
        QVERIFY(env().openPage());
        QVERIFY(waitForTrees());
        chooseCategory(111);
        chooseAnyLeafLocation();
        typeBasics(kTitle, kDescription);
        QVERIFY(call(QStringLiteral("basicFormStepView"), "handleNext").toBool());
        QCOMPARE(controller()->currentStep(), 1);
        continueFromFormStep();
        QCOMPARE(controller()->currentStep(), 2);
    }

    // Step 1's text entries take the stored title and description only when they are built;
    // a form built before step 0 stored them starts empty, and the user types them again.
    QString formStepText(const char *loaderName, const char *entryName)
    {
        QObject *loader = env().named(QString::fromLatin1(loaderName));
        QObject *field = loader ? loader->property("item").value<QObject *>() : nullptr;
        QObject *input = field ? findNamed(field, QString::fromLatin1(entryName)) : nullptr;
        return input ? input->property("text").toString() : QStringLiteral("<no entry>");
    }

    void fillFormStepTexts(const QString &title, const QString &description)
    {
        const std::pair<const char *, const char *> entries[] = {{"baseField_name", "textEntry"},
                                                                 {"baseField_description", "textAreaEntry"}};
        for (const auto &[loaderName, entryName] : entries) {
            QObject *loader = env().named(QString::fromLatin1(loaderName));
            QObject *field = loader ? loader->property("item").value<QObject *>() : nullptr;
            QObject *input = field ? findNamed(field, QString::fromLatin1(entryName)) : nullptr;
            QVERIFY(input);
            if (!input->property("text").toString().isEmpty())
                continue;
            input->setProperty("text", QString::fromLatin1(loaderName).endsWith(QLatin1String("name")) ? title : description);
            if (input->metaObject()->indexOfSignal("textEdited()") >= 0)
                QMetaObject::invokeMethod(input, "textEdited");
        }
    }
    void continueFromFormStep()
    {
        QVERIFY(waitUntil([this] { return !controller()->isLoadingSchema() && !controller()->baseFields().isEmpty(); }));
        QVERIFY(waitUntil([this] { return env().named(QStringLiteral("baseField_name")); }));
        fillFormStepTexts(kTitle, kDescription);
        QVERIFY(call(QStringLiteral("formStep"), "handleSubmit").toBool());
    }

    // An entry inside a field view of the form step.
    QObject *formInput(const char *loaderName, const char *inputName)
    {
        QObject *loader = env().named(QString::fromLatin1(loaderName));
        QObject *field = loader ? loader->property("item").value<QObject *>() : nullptr;
        return field ? findNamed(field, QString::fromLatin1(inputName)) : nullptr;
    }
    QString formText(const char *loaderName, const char *inputName)
    {
        QObject *input = formInput(loaderName, inputName);
        return input ? input->property("text").toString() : QStringLiteral("<none>");
    }
    // A user's edit of a one-line entry: its new text, then its edit signal.
    static void typeInto(QObject *input, const QString &text)
    {
        QVERIFY(input);
        input->setProperty("text", text);
        QMetaObject::invokeMethod(input, "textEdited");
    }
    // Opens a stored ad for editing and waits for its basic step.
    void openForEdit(qint64 adId, int step = 0)
    {
        QVERIFY(env().openPage({{"adId", adId}, {"initialStep", step}}));
        QVERIFY(waitUntil([&] { return read(QStringLiteral("addPage"), "screen").toString() == "steps"; }));
        QVERIFY(waitUntil([&] { return env().named(QStringLiteral("basicFormStepView")) && controller()->currentStep() == step; }));
    }

    void submitAndWaitForDialog(const QString &dialog)
    {
        QVERIFY(env().click(QStringLiteral("submitButton")));
        const bool shown = waitUntil([&] { return env().popupOpen(dialog); });
        if (!shown)
            qWarning() << "screen" << read(QStringLiteral("addPage"), "screen") << "final" << (env().named("finalStepView") != nullptr)
                       << "submitting" << read(QStringLiteral("finalStepView"), "isSubmitting")
                       << "awaiting" << read(QStringLiteral("finalStepView"), "awaitingSignIn") << read(QStringLiteral("finalStepView"), "awaitingResult")
                       << "dialog" << read(dialog, "visible") << read(dialog, "opened");
        QVERIFY2(shown, qPrintable(dialog));
    }

private slots:
    void init() {}
    void cleanup() { m_env.reset(); }

    // What each mode shows: title, leading element, look, step header, the first footer
    // button of step 0, the category card's trailing icon and the step shown after loading.
    void modes_data()
    {
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("backButton");
        QTest::addColumn<bool>("frosted");
        QTest::addColumn<bool>("stepHeader");
        QTest::addColumn<QString>("firstButton");
        QTest::addColumn<QString>("categoryIcon");
        QTest::addColumn<int>("step");

        QTest::newRow("create") << QVariantMap{} << "ثبت آگهی جدید" << false << true << true << "فرم جدید"
                                << "chevron_left" << 0;
        QTest::newRow("edit") << QVariantMap{{"adId", 1001}, {"initialStep", 0}, {"isUpgrade", false}}
                              << "ویرایش آگهی" << true << false << true << "انصراف" << "lock" << 0;
        QTest::newRow("upgrade") << QVariantMap{{"adId", 1001}, {"initialStep", 2}, {"isUpgrade", true}}
                                 << "ارتقا آگهی" << true << false << false << "انصراف" << "lock" << 2;
        QTest::newRow("edit, step 5 clamped to the review")
            << QVariantMap{{"adId", 1001}, {"initialStep", 5}} << "ویرایش آگهی" << true << false << true
            << "انصراف" << "lock" << 2;
        QTest::newRow("edit, step -1 clamped to the basics")
            << QVariantMap{{"adId", 1001}, {"initialStep", -1}} << "ویرایش آگهی" << true << false << true
            << "انصراف" << "lock" << 0;
    }
    void modes()
    {
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, title);
        QFETCH(bool, backButton);
        QFETCH(bool, frosted);
        QFETCH(bool, stepHeader);
        QFETCH(QString, firstButton);
        QFETCH(QString, categoryIcon);
        QFETCH(int, step);

        m_env = std::make_unique<Env>();
        QVERIFY(env().openPage(arguments));
        if (arguments.contains(QStringLiteral("adId"))) {
            // The spinner stands until the stored ad is loaded.
            QCOMPARE(env().screenAtPush, QStringLiteral("spinner"));
        }
        QVERIFY(waitUntil([&] { return read(QStringLiteral("addPage"), "screen").toString() == "steps"; }));
        QVERIFY(waitUntil([&] { return env().named(QStringLiteral("basicFormStepView")); }));
        QCOMPARE(read(QStringLiteral("appBarTitle"), "text").toString(), title);
        QCOMPARE(env().item(QStringLiteral("appBarBackButton"))->isVisible(), backButton);
        QCOMPARE(read(QStringLiteral("addAppBar"), "blurBackground").toBool(), frosted);
        QCOMPARE(env().item(QStringLiteral("addStepHeader"))->isVisible(), stepHeader);
        QCOMPARE(labelOf(QStringLiteral("basicSecondaryButton")), firstButton);
        QObject *categoryCard = env().named(QStringLiteral("categoryCard"));
        QCOMPARE(findNamed(categoryCard, QStringLiteral("cardTrailingIcon"))->property("name").toString(), categoryIcon);
        QVERIFY(waitUntil([&] { return controller()->currentStep() == step; }));
        QCOMPARE(read(QStringLiteral("addStepHeader"), "currentStep").toInt(), step);

        if (arguments.value(QStringLiteral("isUpgrade")).toBool()) {
            // No step header on any step of an upgrade.
            controller()->goToBasicStep();
            QVERIFY(!env().item(QStringLiteral("addStepHeader"))->isVisible());
            controller()->goToStep(2);
        }
        if (backButton) {
            // The category is locked: its card shows the message and never opens the sheet.
            controller()->goToBasicStep();
            QVERIFY(env().click(QStringLiteral("categoryCard")));
            QVERIFY(env().waitForSnack(QStringLiteral("در حالت ویرایش، دسته‌بندی قابل تغییر نیست.")));
            call(QStringLiteral("addPage"), "openCategoryBottomSheet");
            QVERIFY(!env().popupOpen(QStringLiteral("categorySheet")));
        }
    }

    // The step header: three items with ASCII numbers, only the current one marked.
    void stepHeader()
    {
        m_env = std::make_unique<Env>();
        QVERIFY(env().openPage());
        QObject *header = env().named(QStringLiteral("addStepHeader"));
        const QStringList titles{"مرحله ۱", "مرحله ۲", "مرحله ۳"};
        const QStringList subtitles{"اطلاعات پایه", "جزئیات آگهی", "بازبینی و ثبت"};
        for (int current = 0; current < 3; ++current) {
            controller()->goToStep(current);
            for (int i = 0; i < 3; ++i) {
                QObject *item = findNamed(header, QStringLiteral("stepItem%1").arg(i));
                QVERIFY(item);
                QCOMPARE(item->property("isActive").toBool(), i == current);
                QCOMPARE(findNamed(item, QStringLiteral("stepTitle"))->property("text").toString(), titles[i]);
                QCOMPARE(findNamed(item, QStringLiteral("stepSubtitle"))->property("text").toString(), subtitles[i]);
            }
        }
    }

    // What a screen reader hears of the step header and the counters: every name on the
    // accessibility bus is in Persian digits (the drawn step numbers, ASCII, are left out: the
    // step's title says the number), and the counters are read as words.
    void readWithPersianDigits()
    {
        QAccessible::setActive(true);
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        m_env = std::make_unique<Env>();
        QVERIFY(env().openPage());
        QVERIFY(waitUntil([&] { return env().named(QStringLiteral("basicFormStepView")); }));
        env().item(QStringLiteral("descriptionField"))->setProperty("text", QStringLiteral("توضیح کوتاه"));

        QQuickItem *header = env().item(QStringLiteral("addStepHeader"));
        QQuickItem *step = env().item(QStringLiteral("basicFormStepView"));
        QStringList names;
        const std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *node, int depth) {
            if (!node || depth > 60)
                return;
            for (QQuickItem *a = qobject_cast<QQuickItem *>(node->object()); a; a = a->parentItem()) {
                if (a == header || a == step) {
                    names << node->text(QAccessible::Name);
                    break;
                }
            }
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i), depth + 1);
        };
        walk(QAccessible::queryAccessibleInterface(env().view.get()), 0);
        QVERIFY(names.contains(QStringLiteral("مرحله ۱")));
        QVERIFY2(names.contains(QStringLiteral("۱۱ از ۱۰۰۰ نویسه")), qPrintable(names.join(QStringLiteral(" | "))));
        QVERIFY2(names.contains(QStringLiteral("۰ از ۱۰ تصویر")), qPrintable(names.join(QStringLiteral(" | "))));
        static const QRegularExpression latinDigit(QStringLiteral("[0-9]"));
        for (const QString &name : std::as_const(names))
            QVERIFY2(!name.contains(latinDigit), qPrintable(name));
    }

    // A new ad through the three steps with a picture and a paid service: the request carries
    // them, the dialog offers the payment, the browser gets the address and the wizard empties
    // (its images section too).
    void newAdEndToEnd()
    {
        m_env = std::make_unique<Env>();
        env().service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/create"),
                              fake::ScriptedAnswer{200, kCreateForm});
        QVERIFY(env().openPage());
        QVERIFY(waitForTrees());
        QVERIFY(!env().item(QStringLiteral("basicSecondaryButton"))->isEnabled());  // nothing yet
        // Typing alone stores nothing: still a new form.
        typeBasics(kTitle, QString());
        QVERIFY(!env().item(QStringLiteral("basicSecondaryButton"))->isEnabled());

        // The step's own checks, then the page's.
        QVERIFY(!call(QStringLiteral("basicFormStepView"), "handleNext").toBool());
        QVERIFY(env().waitForSnack(QStringLiteral("لطفاً ابتدا دسته‌بندی آگهی را انتخاب کنید.")));
        chooseCategory(111);
        QVERIFY(env().item(QStringLiteral("basicSecondaryButton"))->isEnabled());
        typeBasics(QStringLiteral("  ") + kTitle + QStringLiteral("  "), QStringLiteral("   کوتاه و ناقص است   "));
        QVERIFY(!call(QStringLiteral("basicFormStepView"), "handleNext").toBool());
        QVERIFY(env().waitForSnack(QStringLiteral("توضیحات آگهی بسیار کوتاه است (حداقل ۲۰ حرف بنویسید).")));
        typeBasics(QStringLiteral("  ") + kTitle + QStringLiteral("  "), kDescription);
        QVERIFY(call(QStringLiteral("basicFormStepView"), "handleNext").toBool());
        QVERIFY(env().waitForSnack(QStringLiteral("لطفاً ابتدا موقعیت آگهی را انتخاب کنید.")));
        QCOMPARE(controller()->currentStep(), 0);
        chooseAnyLeafLocation();
        uploadPicture();
        QCOMPARE(filesInSection(), 1);
        QVERIFY(call(QStringLiteral("basicFormStepView"), "handleNext").toBool());
        QCOMPARE(controller()->currentStep(), 1);
        // The trimmed title is stored and shown.
        QCOMPARE(read(QStringLiteral("titleField"), "text").toString(), kTitle);
        // The form was built when the category was chosen, before the title and description
        // were stored; the form step still shows them.
        QVERIFY(waitUntil([this] { return env().named(QStringLiteral("baseField_name")); }));
        QCOMPARE(formStepText("baseField_name", "textEntry"), kTitle);
        QCOMPARE(formStepText("baseField_description", "textAreaEntry"), kDescription);
        continueFromFormStep();
        QCOMPARE(controller()->currentStep(), 2);

        // The review: summary, services (the edit-only one hidden), totals.
        QCOMPARE(read(QStringLiteral("summaryTitle"), "text").toString(), kTitle);
        QVERIFY(env().named(QStringLiteral("ruleTile_1")));
        QVERIFY(env().named(QStringLiteral("ruleTile_2")));
        QVERIFY(env().named(QStringLiteral("ruleTile_5")));
        QVERIFY(!env().named(QStringLiteral("ruleTile_4")));
        QCOMPARE(labelOf(QStringLiteral("submitButton")), QStringLiteral("ثبت نهایی آگهی"));
        QVERIFY(!env().item(QStringLiteral("amountBox"))->isVisible());
        QVERIFY(env().click(env().item(QStringLiteral("ruleCheck_2"))));
        QCOMPARE(read(QStringLiteral("amountText"), "text").toString(), QStringLiteral("۶۰,۰۰۰ تومان"));
        QVERIFY(env().click(env().item(QStringLiteral("ruleTile_1"))));
        QCOMPARE(read(QStringLiteral("amountText"), "text").toString(), QStringLiteral("۱۱۰,۰۰۰ تومان"));
        QVERIFY(env().click(env().item(QStringLiteral("ruleTile_2"))));
        QCOMPARE(read(QStringLiteral("amountText"), "text").toString(), QStringLiteral("۵۰,۰۰۰ تومان"));
        QVERIFY(!read(QStringLiteral("ruleCheck_2"), "checked").toBool());
        QCOMPARE(labelOf(QStringLiteral("submitButton")), QStringLiteral("ثبت و پرداخت آنلاین"));
        // The required free service cannot be unticked.
        QVERIFY(env().click(env().item(QStringLiteral("ruleTile_5"))));
        QVERIFY(waitUntil([this] { return controller()->selectedPricingRuleIds() == QList<qint64>({1, 5}); }));

        submitAndWaitForDialog(QStringLiteral("successDialog"));
        QCOMPARE(env().requests(QStringLiteral("frontend/ads/store")), 1);
        const Json body = env().service->requestsTo(QStringLiteral("frontend/ads/store")).last().jsonBody();
        QCOMPARE(body.at("category_id").get<qint64>(), 111);
        QCOMPARE(QString::fromStdString(body.at("base_fields").at("name").get<std::string>()), kTitle);
        QCOMPARE(int(body.at("files").size()), 1);
        QCOMPARE(QString::fromStdString(body.at("files").at(0).at("source").get<std::string>()), QStringLiteral("tmp"));
        QCOMPARE(QString::fromStdString(body.at("selected_pricing_rule_ids").dump()), QStringLiteral("[1,5]"));

        QCOMPARE(read(QStringLiteral("successDialogTitle"), "text").toString(), QStringLiteral("ثبت آگهی"));
        QVERIFY(env().item(QStringLiteral("payHint"))->isVisible());
        QVERIFY(env().item(QStringLiteral("payOnlineButton"))->isVisible());
        QCOMPARE(read(QStringLiteral("successCloseButton"), "text").toString(), QStringLiteral("باشه"));
        // With a payment address a tap outside does not close the dialog.
        QVERIFY(env().clickOutside());
        velmora::testing::allowStrayEffects();
        QVERIFY(env().popupOpen(QStringLiteral("successDialog")));

        QVERIFY(env().click(QStringLiteral("payOnlineButton")));
        QVERIFY(waitUntil([this] { return env().links->launched.size() == 1; }));
        QVERIFY(env().links->launched.first().startsWith(env().service->origin() + QStringLiteral("/pay/")));
        // Then the wizard is empty again, its images section included.
        QVERIFY(waitUntil([this] { return !controller()->selectedCategory(); }));
        QCOMPARE(controller()->currentStep(), 0);
        QVERIFY(!controller()->hasTmpFiles());
        QCOMPARE(filesInSection(), 0);
        QCOMPARE(read(QStringLiteral("titleField"), "text").toString(), QString());
        QCOMPARE(env().requests(QStringLiteral("frontend/ads/store")), 1);
    }

    // An edit and an upgrade of a stored ad end on the user's own ads, right above the first
    // page.
    void editAndUpgrade_data()
    {
        QTest::addColumn<bool>("upgrade");
        QTest::newRow("edit") << false;
        QTest::newRow("upgrade") << true;
    }
    void editAndUpgrade()
    {
        QFETCH(bool, upgrade);
        m_env = std::make_unique<Env>();
        // Something between the first page and the wizard, as the network page would be.
        QMetaObject::invokeMethod(env().root, "push", Q_ARG(QVariant, QStringLiteral("SomethingElse")),
                                  Q_ARG(QVariant, QVariantMap{}));
        QVERIFY(waitUntil([this] { return env().settled(); }));
        QVERIFY(env().openPage({{"adId", 1001}, {"initialStep", upgrade ? 2 : 0}, {"isUpgrade", upgrade}}));
        QCOMPARE(env().depth(), 3);
        QVERIFY(waitUntil([&] { return read(QStringLiteral("addPage"), "screen").toString() == "steps"; }));
        QVERIFY(waitUntil([&] { return env().named(QStringLiteral("finalStepView")); }));
        QVERIFY(controller()->isEditMode());
        if (!upgrade) {
            QCOMPARE(read(QStringLiteral("titleField"), "text").toString().isEmpty(), false);
            QVERIFY(call(QStringLiteral("basicFormStepView"), "handleNext").toBool());
            continueFromFormStep();
        }
        QCOMPARE(controller()->currentStep(), 2);
        QCOMPARE(labelOf(QStringLiteral("finalSecondaryButton")), upgrade ? QStringLiteral("انصراف") : QStringLiteral("مرحله قبل"));
        QCOMPARE(env().item(QStringLiteral("upgradeHeader"))->isVisible(), upgrade);
        // The edit-only service is offered.
        QVERIFY(env().named(QStringLiteral("ruleTile_4")));
        QCOMPARE(labelOf(QStringLiteral("submitButton")), upgrade ? QStringLiteral("ارتقا آگهی") : QStringLiteral("ثبت نهایی آگهی"));

        submitAndWaitForDialog(QStringLiteral("successDialog"));
        QCOMPARE(env().requests(QStringLiteral("frontend/ads/update/1001")), 1);
        QCOMPARE(read(QStringLiteral("successDialogTitle"), "text").toString(), QStringLiteral("ویرایش آگهی"));
        QCOMPARE(read(QStringLiteral("successCloseButton"), "text").toString(), QStringLiteral("بازگشت به آگهی‌های من"));
        QVERIFY(env().click(QStringLiteral("successCloseButton")));
        QVERIFY(waitUntil([this] { return env().current() && env().current()->objectName() == "followsStandIn"
                                          && env().settled(); }));
        QCOMPARE(env().current()->property("initialTab").toInt(), 1);
        QCOMPARE(env().depth(), 2);
    }

    // The demo user's own ads, as the network page lists them, open for an upgrade with
    // their stored form and save.
    void demoUsersOwnAdsOpenAndSave()
    {
        m_env = std::make_unique<Env>();
        const QString token = env().secure->values.value(QStringLiteral("auth_api_token"));
        QVERIFY(!token.isEmpty());
        std::optional<velmora::ApiResult> own;
        QObject context;
        const velmora::ApiService api(env().service->apiBase());
        api.get(QStringLiteral("frontend/ads/index?page=1&per_page=50&user_id=me&api_token=") + token, &context,
                [&](const velmora::ApiResult &result) { own = result; });
        QVERIFY(waitUntil([&] { return own.has_value(); }));
        QVERIFY(own->ok());
        QList<qint64> ids;
        for (const Json &ad : own->value().at("data"))
            ids.append(ad.at("id").get<qint64>());
        QVERIFY(!ids.isEmpty());
        for (qint64 id : std::as_const(ids)) {
            QVERIFY(env().openPage({{"adId", id}, {"initialStep", 2}, {"isUpgrade", true}}));
            QVERIFY2(waitUntil([&] {
                         return read(QStringLiteral("addPage"), "screen").toString() == "steps"
                                && env().named(QStringLiteral("finalStepView")) && controller()->currentStep() == 2;
                     }),
                     qPrintable(QStringLiteral("ad %1: %2").arg(id).arg(read(QStringLiteral("editErrorText"), "text").toString())));
            QVERIFY(controller()->selectedCategory() && controller()->selectedLocation());
            submitAndWaitForDialog(QStringLiteral("successDialog"));
            QCOMPARE(env().requests(QStringLiteral("frontend/ads/update/%1").arg(id)), 1);
            QVERIFY(env().click(QStringLiteral("successCloseButton")));
            QVERIFY(waitUntil([this] { return env().current() && env().current()->objectName() == "followsStandIn"
                                              && env().settled(); }));
        }
    }

    // Signed out, submitting opens the sign-in flow: cancelled, nothing is sent; signed in,
    // the ad goes out.
    void signInOnDemand()
    {
        m_env = std::make_unique<Env>(false);
        QVERIFY(!env().auth->isLoggedIn());
        createUpToFinalStep();
        const int depth = env().depth();

        QVERIFY(env().click(QStringLiteral("submitButton")));
        QVERIFY(waitUntil([&] { return env().depth() == depth + 1 && env().settled(); }));
        QCOMPARE(env().current()->property("reason").toString(), QStringLiteral("ثبت آگهی"));
        QMetaObject::invokeMethod(env().root, "pop", Q_ARG(QVariant, QVariant(false)));
        QVERIFY(waitUntil([&] { return env().depth() == depth && env().settled(); }));
        velmora::testing::allowStrayEffects();
        QCOMPARE(env().requests(QStringLiteral("frontend/ads/store")), 0);
        QVERIFY(!env().popupOpen(QStringLiteral("successDialog")));
        QVERIFY(env().item(QStringLiteral("submitButton"))->isEnabled());

        QVERIFY(env().click(QStringLiteral("submitButton")));
        QVERIFY(waitUntil([&] { return env().depth() == depth + 1 && env().settled(); }));
        QVERIFY(env().signIn());
        QMetaObject::invokeMethod(env().root, "pop", Q_ARG(QVariant, QVariant(true)));
        QVERIFY(waitUntil([&] { return env().popupOpen(QStringLiteral("successDialog")); }));
        QCOMPARE(env().requests(QStringLiteral("frontend/ads/store")), 1);
    }

    // A tap outside the success dialog (no payment address) leads on like its button: the
    // wizard is emptied, so a second tap cannot post the ad again.
    void tapOutsideSuccessDialog()
    {
        m_env = std::make_unique<Env>();
        createUpToFinalStep();
        submitAndWaitForDialog(QStringLiteral("successDialog"));
        QVERIFY(!env().item(QStringLiteral("payOnlineButton"))->isVisible());
        QVERIFY(env().clickOutside());
        QVERIFY(waitUntil([this] { return !env().popupOpen(QStringLiteral("successDialog")); }));
        QVERIFY(waitUntil([this] { return !controller()->selectedCategory(); }));
        QCOMPARE(controller()->currentStep(), 0);
        QCOMPARE(env().requests(QStringLiteral("frontend/ads/store")), 1);
    }

    // Every reset of the wizard empties the images section with the controller's list, and
    // the emptied first step stands at its top again, the category card in view.
    void resetsClearImages_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("new form") << "new form";
        QTest::newRow("reset after a failed submission") << "reset";
        QTest::newRow("successful creation") << "created";
        QTest::newRow("change of category on the form step") << "change category";
    }
    void resetsClearImages()
    {
        QFETCH(QString, road);
        m_env = std::make_unique<Env>();
        env().service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/create"),
                              fake::ScriptedAnswer{200, kCreateForm});
        QVERIFY(env().openPage());
        QVERIFY(waitForTrees());
        chooseCategory(111);
        chooseAnyLeafLocation();
        uploadPicture();
        QCOMPARE(filesInSection(), 1);
        // In a short window the user has scrolled down to the step's end.
        env().view->resize(480, 560);
        QQuickItem *scroll = env().item(QStringLiteral("basicStepScroll"));
        QVERIFY(scroll);
        const auto bottom = [scroll] { return scroll->property("contentHeight").toReal() - scroll->height(); };
        QVERIFY2(waitUntil([&] { return bottom() > 100; }), "the first step does not scroll");
        scroll->setProperty("contentY", bottom());

        if (road == "new form") {
            QVERIFY(env().click(QStringLiteral("basicSecondaryButton")));
        } else if (road == "change category") {
            controller()->goToSchemaStep();
            QVERIFY(waitUntil([this] { return !controller()->isLoadingSchema(); }));
            QObject *form = env().named(QStringLiteral("formStep"));
            QMetaObject::invokeMethod(form, "cancelRequested");
        } else {
            typeBasics(kTitle, kDescription);
            QVERIFY(call(QStringLiteral("basicFormStepView"), "handleNext").toBool());
            continueFromFormStep();
            if (road == "reset") {
                env().service->script(QStringLiteral("POST"), QStringLiteral("frontend/ads/store"),
                                      fake::ScriptedAnswer{422, R"({"message": "عنوان آگهی تکراری است."})"});
                submitAndWaitForDialog(QStringLiteral("errorDialog"));
                QCOMPARE(read(QStringLiteral("errorDialogTitle"), "text").toString(), QStringLiteral("خطا در ثبت آگهی"));
                QCOMPARE(read(QStringLiteral("errorDialogMessage"), "text").toString(), QStringLiteral("عنوان آگهی تکراری است."));
                QVERIFY(env().click(QStringLiteral("errorResetButton")));
            } else {
                submitAndWaitForDialog(QStringLiteral("successDialog"));
                QVERIFY(env().click(QStringLiteral("successCloseButton")));
            }
        }
        QVERIFY(waitUntil([this] { return !controller()->selectedCategory(); }));
        QVERIFY(!controller()->hasTmpFiles());
        QCOMPARE(filesInSection(), 0);
        QCOMPARE(controller()->currentStep(), 0);
        QCOMPARE(scroll->property("contentY").toReal(), scroll->property("originY").toReal());
    }

    // Pictures chosen but still on their way when the ad is submitted: the submit button says
    // the pictures are being prepared, nothing is sent, and the ad leaves once they are done,
    // with every one of them. A picture whose upload failed is named first: the ad leaves
    // without it only when the user says so, or the user goes back to the pictures.
    void picturesOnTheirWayAreNotLeftOut_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("oneFails");
        QTest::addColumn<QString>("choice");  // on the question about the failed picture
        QTest::newRow("new ad, all uploaded") << false << false << QString();
        QTest::newRow("edit, all uploaded") << true << false << QString();
        QTest::newRow("new ad, one failed, sent without it") << false << true << QStringLiteral("send");
        QTest::newRow("edit, one failed, back to the pictures") << true << true << QStringLiteral("pictures");
    }
    void picturesOnTheirWayAreNotLeftOut()
    {
        QFETCH(bool, edit);
        QFETCH(bool, oneFails);
        QFETCH(QString, choice);
        m_env = std::make_unique<Env>();
        if (edit) {
            openForEdit(1001, 2);
            QVERIFY(waitUntil([&] { return env().named(QStringLiteral("finalStepView")); }));
        } else {
            createUpToFinalStep();
        }
        const QString sent = edit ? QStringLiteral("frontend/ads/update/1001") : QStringLiteral("frontend/ads/store");
        const int stored = int(controller()->tmpFilesForPayload().size());

        // Three pictures whose uploads the service holds; the last one fails in one row.
        const QString upload = QStringLiteral("frontend/tmp_files/upload");
        for (int i = 0; i < 3; ++i) {
            fake::ScriptedAnswer answer;
            const bool fails = oneFails && i == 2;
            answer.status = fails ? 500 : 200;
            answer.body = fails ? QByteArray(R"({"succeed":false,"message":"خطای سرور"})")
                                : QStringLiteral(R"({"succeed":true,"status":200,"message":"","data":{"id":%1,"url":"%2"}})")
                                      .arg(7801 + i)
                                      .arg(env().service->pictureUrl(QStringLiteral("held-%1").arg(i)))
                                      .toUtf8();
            answer.held = true;
            env().service->script(QStringLiteral("POST"), upload, answer, 1);
        }
        QObject *section = env().named(QStringLiteral("filesSection"));
        QVERIFY(section);
        QObject *state = section->property("sectionState").value<QObject *>();
        QVERIFY(state);
        for (const char *name : {"a.png", "b.png", "c.png"}) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor(QStringLiteral("#4CAF50")));
            const QString path = env().files.filePath(QString::fromLatin1(name));
            QVERIFY(image.save(path));
            QMetaObject::invokeMethod(state, "uploadFile", Q_ARG(QString, path));
        }
        QVERIFY(waitUntil([this] { return env().service->heldCount() == 3; }));

        QVERIFY(env().click(QStringLiteral("submitButton")));
        QVERIFY(waitUntil([this] { return labelOf(QStringLiteral("submitButton")) == QStringLiteral("در حال آماده‌سازی تصاویر..."); }));
        QVERIFY(!env().item(QStringLiteral("submitButton"))->isEnabled());
        QVERIFY(!env().item(QStringLiteral("finalSecondaryButton"))->isEnabled());
        QCOMPARE(env().requests(sent), 0);

        env().service->releaseHeld();
        if (oneFails) {
            QVERIFY(waitUntil([this] { return env().popupOpen(QStringLiteral("failedPicturesDialog")); }));
            QCOMPARE(env().requests(sent), 0);
            const QStringList failed = controller()->failedPictures();
            QCOMPARE(failed.size(), 1);
            // Named by its place in the grid and its file's name.
            QVERIFY2(QRegularExpression(QStringLiteral("^تصویر [۰-۹]+: [abc]\\.png$")).match(failed.first()).hasMatch(),
                     qPrintable(failed.first()));
            QVERIFY(read(QStringLiteral("failedPicturesMessage"), "text").toString().contains(failed.first()));
            QVERIFY(env().item(QStringLiteral("submitButton"))->isEnabled());
            if (choice == QLatin1String("pictures")) {
                QVERIFY(env().click(QStringLiteral("failedPicturesBackButton")));
                QVERIFY(waitUntil([this] { return controller()->currentStep() == 0; }));
                velmora::testing::allowStrayEffects();
                QCOMPARE(env().requests(sent), 0);
                return;
            }
            QVERIFY(env().click(QStringLiteral("failedPicturesSendButton")));
        }
        QVERIFY(waitUntil([this] { return env().popupOpen(QStringLiteral("successDialog")); }));
        QCOMPARE(env().requests(sent), 1);
        const Json files = env().service->requestsTo(sent).last().jsonBody().at("files");
        QList<qint64> ids;
        for (const Json &file : files)
            ids.append(file.at("id").get<qint64>());
        const int uploaded = oneFails ? 2 : 3;
        QCOMPARE(ids.size(), stored + uploaded);
        for (qint64 id = 7801; id < 7801 + uploaded; ++id)
            QVERIFY2(ids.contains(id), qPrintable(QString::number(id)));
    }

    // The payment address opens only as http/https with a host; otherwise, or when the
    // opener fails, a message shows and the after-success step still runs.
    void payLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("launched");

        QTest::newRow("https") << "https://pay.example.test/ok?id=7" << false << "" << true;
        QTest::newRow("opener refuses") << "https://pay.example.test/ok" << true << "باز کردن لینک پرداخت ممکن نشد." << false;
        QTest::newRow("script scheme") << "javascript:alert(1)" << false << "لینک پرداخت نامعتبر است." << false;
        QTest::newRow("ftp") << "ftp://pay.example.test/x" << false << "لینک پرداخت نامعتبر است." << false;
        QTest::newRow("no host") << "https:///pay" << false << "لینک پرداخت نامعتبر است." << false;
        QTest::newRow("relative") << "/pay/12" << false << "لینک پرداخت نامعتبر است." << false;
    }
    void payLink()
    {
        QFETCH(QString, link);
        QFETCH(bool, refuse);
        QFETCH(QString, snack);
        QFETCH(bool, launched);
        m_env = std::make_unique<Env>();
        env().links->refuse = refuse;
        createUpToFinalStep();
        Json answer = {{"succeed", true}, {"status", 201}, {"message", "آگهی شما ثبت شد."},
                       {"data", {{"ad_id", 5001}, {"pay_link", link.toStdString()}}}};
        env().service->script(QStringLiteral("POST"), QStringLiteral("frontend/ads/store"),
                              fake::ScriptedAnswer{200, QByteArray::fromStdString(answer.dump())});
        submitAndWaitForDialog(QStringLiteral("successDialog"));
        QCOMPARE(read(QStringLiteral("successDialogMessage"), "text").toString(), QStringLiteral("آگهی شما ثبت شد."));
        QVERIFY(env().click(QStringLiteral("payOnlineButton")));
        if (!snack.isEmpty())
            QVERIFY(env().waitForSnack(snack));
        QVERIFY(waitUntil([this] { return !controller()->selectedCategory(); }));
        velmora::testing::allowStrayEffects();
        QCOMPARE(env().links->launched.size(), launched ? 1 : 0);
        if (launched)
            QCOMPARE(env().links->launched.first(), link);
    }

    // The stored sale ad 1001 opened for editing shows its amounts as stored ("14500000000.00"
    // is fourteen and a half billion tomans), the discount summary of that price and its
    // instalment terms; a keystroke writes the amount the entry shows.
    void editFormOfAStoredSaleAd()
    {
        m_env = std::make_unique<Env>();
        openForEdit(1001, 1);
        QVERIFY(waitUntil([this] { return formInput("baseField_price", "priceEntryInput"); }));
        QCOMPARE(formText("baseField_price", "priceEntryInput"), QStringLiteral("۱۴,۵۰۰,۰۰۰,۰۰۰"));
        QCOMPARE(formText("baseField_price", "discountSummary"),
                 QStringLiteral("۵٪ تخفیف (قیمت بعد از تخفیف: ۱۳,۷۷۵,۰۰۰,۰۰۰ تومان)"));
        QCOMPARE(formInput("baseField_installment", "installmentStatusBox")->property("currentIndex").toInt(), 1);
        QVERIFY(qobject_cast<QQuickItem *>(formInput("baseField_installment", "installmentEntries"))->isVisible());
        QCOMPARE(formText("baseField_installment", "initialEntryInput"), QStringLiteral("۴,۰۰۰,۰۰۰,۰۰۰"));
        QCOMPARE(formText("baseField_installment", "countEntryInput"), QStringLiteral("۲۴"));
        QCOMPARE(formText("baseField_installment", "amountEntryInput"), QStringLiteral("۴۵۰,۰۰۰,۰۰۰"));

        // The last digit deleted and typed again.
        QObject *price = formInput("baseField_price", "priceEntryInput");
        typeInto(price, QStringLiteral("۱۴,۵۰۰,۰۰۰,۰۰"));
        QCOMPARE(price->property("text").toString(), QStringLiteral("۱,۴۵۰,۰۰۰,۰۰۰"));
        typeInto(price, price->property("text").toString() + QStringLiteral("0"));
        QCOMPARE(price->property("text").toString(), QStringLiteral("۱۴,۵۰۰,۰۰۰,۰۰۰"));
        QCOMPARE(controller()->baseJson(QStringLiteral("price")).dump(), std::string(R"("14500000000")"));
        QCOMPARE(controller()->buildBaseFields().at("price").dump(), std::string("14500000000"));
    }

    // A stored title or description longer than the basic step's limits is shown whole, with
    // the description's counter past its limit; "ادامه" asks for each to be shortened and
    // nothing is cut behind the user's back; typing cannot lengthen them.
    void storedTextsPastTheLimits()
    {
        m_env = std::make_unique<Env>();
        const QString title = QString(60, QChar(0x0622));
        const QString description = QStringLiteral("توضیح ") + QString(1100, QChar(0x0628));
        env().service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/edit"),
                              fake::ScriptedAnswer{200, editAnswer(title, description)});
        openForEdit(1001);
        QQuickItem *titleField = env().item(QStringLiteral("titleField"));
        QQuickItem *descriptionField = env().item(QStringLiteral("descriptionField"));
        QCOMPARE(titleField->property("text").toString(), title);
        QCOMPARE(descriptionField->property("text").toString(), description);
        QCOMPARE(read(QStringLiteral("descriptionCounter"), "text").toString(),
                 QStringLiteral("%1/1000").arg(description.size()));

        QVERIFY(!call(QStringLiteral("basicFormStepView"), "handleNext").toBool());
        QVERIFY(env().waitForSnack(QStringLiteral("عنوان آگهی بیش از ۵۰ حرف است؛ لطفاً آن را کوتاه کنید.")));
        titleField->setProperty("text", title + QChar(0x0627));
        QCOMPARE(titleField->property("text").toString(), title);
        titleField->setProperty("text", title.left(50));
        QVERIFY(!call(QStringLiteral("basicFormStepView"), "handleNext").toBool());
        QVERIFY(env().waitForSnack(QStringLiteral("توضیحات آگهی بیش از ۱۰۰۰ حرف است؛ لطفاً آن را کوتاه کنید.")));
        descriptionField->setProperty("text", description + QChar(0x0627));
        QCOMPARE(descriptionField->property("text").toString(), description);
        QCOMPARE(controller()->baseJson(QStringLiteral("description")).get<std::string>(), description.toStdString());

        descriptionField->setProperty("text", description.left(1000));
        QVERIFY(call(QStringLiteral("basicFormStepView"), "handleNext").toBool());
        QCOMPARE(controller()->baseJson(QStringLiteral("name")).get<std::string>(), title.left(50).toStdString());
        // Within the limit again, typing stops at it.
        controller()->goToBasicStep();
        descriptionField->setProperty("text", description.left(1000) + QChar(0x0627));
        QCOMPARE(descriptionField->property("text").toString(), description.left(1000));
    }

    // A kept category and place the trees lack, with no names in the answer, are named by
    // their ids: the cards read as chosen and "ادامه" goes on.
    void keptIdsWithoutNames()
    {
        m_env = std::make_unique<Env>();
        env().service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/edit"),
                              fake::ScriptedAnswer{200, editAnswer(kTitle, kDescription, 999, 99001)});
        openForEdit(1001);
        QObject *categoryCard = env().named(QStringLiteral("categoryCard"));
        QObject *locationCard = env().named(QStringLiteral("locationCard"));
        QCOMPARE(findNamed(categoryCard, QStringLiteral("cardSubtitle"))->property("text").toString(), QStringLiteral("۹۹۹"));
        QCOMPARE(findNamed(locationCard, QStringLiteral("cardSubtitle"))->property("text").toString(), QStringLiteral("۹۹۰۰۱"));
        QVERIFY(call(QStringLiteral("basicFormStepView"), "handleNext").toBool());
        QVERIFY(waitUntil([this] { return controller()->currentStep() == 1; }));
    }

    // A failed edit or upgrade offers "ریست فرم", which leaves edit mode for an empty new form;
    // the page then looks like a new ad's, keeping only its way back.
    void failedEditThenReset_data()
    {
        QTest::addColumn<bool>("upgrade");
        QTest::newRow("edit") << false;
        QTest::newRow("upgrade") << true;
    }
    void failedEditThenReset()
    {
        QFETCH(bool, upgrade);
        m_env = std::make_unique<Env>();
        QVERIFY(env().openPage({{"adId", 1001}, {"initialStep", 2}, {"isUpgrade", upgrade}}));
        QVERIFY(waitUntil([&] { return env().named(QStringLiteral("finalStepView")) && controller()->currentStep() == 2; }));
        env().service->script(QStringLiteral("POST"), QStringLiteral("frontend/ads/update/1001"),
                              fake::ScriptedAnswer{500, R"({"message": "خطای داخلی سرور"})"});
        submitAndWaitForDialog(QStringLiteral("errorDialog"));
        QCOMPARE(read(QStringLiteral("errorDialogTitle"), "text").toString(), QStringLiteral("خطا در ویرایش آگهی"));
        // "ویرایش" keeps everything.
        QVERIFY(env().click(QStringLiteral("errorEditButton")));
        QVERIFY(waitUntil([this] { return !read(QStringLiteral("errorDialog"), "visible").toBool(); }));
        QVERIFY(controller()->isEditMode());
        QCOMPARE(controller()->currentStep(), 2);
        submitAndWaitForDialog(QStringLiteral("errorDialog"));
        QVERIFY(env().click(QStringLiteral("errorResetButton")));
        QVERIFY(waitUntil([this] { return !controller()->isEditMode(); }));
        QCOMPARE(controller()->currentStep(), 0);

        QCOMPARE(read(QStringLiteral("addPage"), "mode").toString(), QStringLiteral("create"));
        QCOMPARE(read(QStringLiteral("appBarTitle"), "text").toString(), QStringLiteral("ثبت آگهی جدید"));
        QVERIFY(read(QStringLiteral("addAppBar"), "blurBackground").toBool());
        QVERIFY(env().item(QStringLiteral("appBarBackButton"))->isVisible());
        QVERIFY(env().item(QStringLiteral("addStepHeader"))->isVisible());
        QCOMPARE(labelOf(QStringLiteral("basicSecondaryButton")), QStringLiteral("فرم جدید"));
        QObject *categoryCard = env().named(QStringLiteral("categoryCard"));
        QCOMPARE(findNamed(categoryCard, QStringLiteral("cardTrailingIcon"))->property("name").toString(),
                 QStringLiteral("chevron_left"));
        QVERIFY(!read(QStringLiteral("finalStepView"), "isUpgrade").toBool());
        QVERIFY(waitUntil([this] { return !read(QStringLiteral("errorDialog"), "visible").toBool(); }));
        QVERIFY(env().click(QStringLiteral("categoryCard")));
        QVERIFY(waitUntil([this] { return env().popupOpen(QStringLiteral("categorySheet")); }));
    }

    // A submission whose answer is lost once its body went out (the service keeps its answer
    // past the time-out, or drops the connection) may have stored the ad: the dialog says so,
    // offers the user's own ads instead of a resend, and nothing is sent a second time, also
    // when the late answer finally comes.
    void lostAnswerOffersOwnAdsNotAResend_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("new ad, answer held") << false << false;
        QTest::newRow("new ad, connection dropped") << false << true;
        QTest::newRow("edit, answer held") << true << false;
        QTest::newRow("edit, connection dropped") << true << true;
    }
    void lostAnswerOffersOwnAdsNotAResend()
    {
        using namespace std::chrono_literals;
        QFETCH(bool, edit);
        QFETCH(bool, dropped);
        const velmora::ApiTimeouts standard = velmora::ApiTimeouts::current();
        velmora::ApiTimeouts::current().deadline = 1500ms;
        const auto restore = qScopeGuard([standard] { velmora::ApiTimeouts::current() = standard; });

        m_env = std::make_unique<Env>();
        const QString path = edit ? QStringLiteral("frontend/ads/update/1001") : QStringLiteral("frontend/ads/store");
        if (edit) {
            QVERIFY(env().openPage({{"adId", 1001}, {"initialStep", 2}}));
            QVERIFY(waitUntil([&] { return env().named(QStringLiteral("finalStepView")) && controller()->currentStep() == 2; }));
        } else {
            createUpToFinalStep();
        }
        fake::ScriptedAnswer lost{200, R"({"succeed": true, "message": "آگهی شما ثبت شد."})"};
        lost.held = !dropped;
        lost.reset = dropped;
        env().service->script(QStringLiteral("POST"), path, lost);

        submitAndWaitForDialog(QStringLiteral("errorDialog"));
        QCOMPARE(env().requests(path), 1);
        QCOMPARE(read(QStringLiteral("errorDialogTitle"), "text").toString(),
                 edit ? QStringLiteral("وضعیت ویرایش آگهی نامشخص است") : QStringLiteral("وضعیت ثبت آگهی نامشخص است"));
        const QString message = read(QStringLiteral("errorDialogMessage"), "text").toString();
        QVERIFY2(message.contains(edit ? QStringLiteral("ممکن است تغییرات ذخیره شده باشد")
                                       : QStringLiteral("ممکن است آگهی ثبت شده باشد"))
                     && message.contains(QStringLiteral("«آگهی‌های من»")),
                 qPrintable(message));
        // No resend and no reset on offer; the user's own ads instead, and a plain close.
        QVERIFY(!env().item(QStringLiteral("errorEditButton"))->isVisible());
        QVERIFY(!env().item(QStringLiteral("errorResetButton"))->isVisible());
        QVERIFY(env().item(QStringLiteral("errorCloseButton"))->isVisible());
        QCOMPARE(read(QStringLiteral("errorMyAdsButton"), "text").toString(), QStringLiteral("آگهی‌های من"));

        // The late answer changes nothing and sends nothing.
        env().service->releaseHeld();
        velmora::testing::allowStrayEffects();
        QVERIFY(env().popupOpen(QStringLiteral("errorDialog")));
        QCOMPARE(env().requests(path), 1);
        // What was entered stays: if the ad is not among the user's ads, it can still be sent.
        QCOMPARE(controller()->currentStep(), 2);
        QCOMPARE(controller()->isEditMode(), edit);

        QVERIFY(env().click(QStringLiteral("errorMyAdsButton")));
        QVERIFY(waitUntil([this] { return env().current() && env().current()->objectName() == "followsStandIn"
                                          && env().settled(); }));
        QCOMPARE(env().current()->property("initialTab").toInt(), 1);
        QCOMPARE(env().requests(path), 1);
    }

    // After a new ad's store went unanswered and its dialog was closed, sending the same form
    // again first asks whether the user has looked at their own ads: nothing is sent until the
    // user chooses to send it again. A form changed since is a new submission, sent at once.
    void resendAfterUnknownOutcomeAsksFirst_data()
    {
        QTest::addColumn<QString>("next");  // what the user does after pressing submit again
        QTest::addColumn<int>("sent");      // store requests in all
        QTest::newRow("own ads") << "myAds" << 1;
        QTest::newRow("send again") << "resend" << 2;
        QTest::newRow("cancel") << "cancel" << 1;
        QTest::newRow("form changed") << "changed" << 2;
    }
    void resendAfterUnknownOutcomeAsksFirst()
    {
        QFETCH(QString, next);
        QFETCH(int, sent);
        m_env = std::make_unique<Env>();
        createUpToFinalStep();
        const QString path = QStringLiteral("frontend/ads/store");
        fake::ScriptedAnswer lost{200, R"({"succeed": true, "message": "آگهی شما ثبت شد."})"};
        lost.reset = true;
        env().service->script(QStringLiteral("POST"), path, lost, 1);
        submitAndWaitForDialog(QStringLiteral("errorDialog"));
        QCOMPARE(read(QStringLiteral("errorDialogTitle"), "text").toString(), QStringLiteral("وضعیت ثبت آگهی نامشخص است"));
        QVERIFY(env().click(QStringLiteral("errorCloseButton")));
        QVERIFY(waitUntil([this] { return !read(QStringLiteral("errorDialog"), "visible").toBool(); }));
        QCOMPARE(env().requests(path), 1);

        if (next == QLatin1String("changed")) {
            QVERIFY(env().click(QStringLiteral("ruleTile_1")));
            QVERIFY(waitUntil([this] { return controller()->selectedPricingRuleIds().contains(1); }));
            submitAndWaitForDialog(QStringLiteral("successDialog"));
            QVERIFY(!env().popupOpen(QStringLiteral("resendDialog")));
            QCOMPARE(env().requests(path), sent);
            return;
        }

        QVERIFY(env().click(QStringLiteral("submitButton")));
        QVERIFY(waitUntil([this] {
            return env().popupOpen(QStringLiteral("resendDialog")) || env().popupOpen(QStringLiteral("successDialog"))
                   || env().popupOpen(QStringLiteral("errorDialog"));
        }));
        // Nothing is sent yet: the user is asked first.
        QCOMPARE(env().requests(path), 1);
        QVERIFY(env().popupOpen(QStringLiteral("resendDialog")));
        QCOMPARE(read(QStringLiteral("resendDialogTitle"), "text").toString(), QStringLiteral("«آگهی‌های من» را دیده‌اید؟"));
        if (next == QLatin1String("myAds")) {
            QVERIFY(env().click(QStringLiteral("resendMyAdsButton")));
            QVERIFY(waitUntil([this] { return env().current() && env().current()->objectName() == "followsStandIn"
                                              && env().settled(); }));
            QCOMPARE(env().current()->property("initialTab").toInt(), 1);
        } else if (next == QLatin1String("resend")) {
            QVERIFY(env().click(QStringLiteral("resendConfirmButton")));
            QVERIFY(waitUntil([this] { return env().popupOpen(QStringLiteral("successDialog")); }));
        } else {
            // From the keyboard, once the question has stood its first moments (it takes no
            // press before): Tab walks the buttons, Enter presses the one in focus.
            QVERIFY(velmora::testing::waitUntilSteady(env().view.get()));
            QQuickItem *cancel = env().item(QStringLiteral("resendCancelButton"));
            for (int i = 0; i < 4 && !cancel->hasActiveFocus(); ++i)
                QTest::keyClick(env().view.get(), Qt::Key_Tab);
            QVERIFY(cancel->hasActiveFocus());
            QTest::keyClick(env().view.get(), Qt::Key_Return);
            QVERIFY(waitUntil([this] { return !read(QStringLiteral("resendDialog"), "visible").toBool(); }));
            QVERIFY(env().item(QStringLiteral("submitButton"))->isEnabled());
            QCOMPARE(controller()->currentStep(), 2);
        }
        velmora::testing::allowStrayEffects();
        QCOMPARE(env().requests(path), sent);
    }

    // A failed load of the stored ad shows its text and a retry, which lands on the basic step
    // even in upgrade mode.
    void editLoadFailureAndRetry()
    {
        m_env = std::make_unique<Env>();
        env().service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/edit"),
                              fake::ScriptedAnswer{500, R"({"message": "سرور در دسترس نیست"})"}, 1);
        QVERIFY(env().openPage({{"adId", 1001}, {"initialStep", 2}, {"isUpgrade", true}}));
        QVERIFY(waitUntil([&] { return read(QStringLiteral("addPage"), "screen").toString() == "error"; }));
        QVERIFY(!read(QStringLiteral("editErrorText"), "text").toString().isEmpty());
        QVERIFY(env().click(QStringLiteral("editRetryButton")));
        QCOMPARE(read(QStringLiteral("addPage"), "screen").toString(), QStringLiteral("spinner"));
        QVERIFY(waitUntil([&] { return read(QStringLiteral("addPage"), "screen").toString() == "steps"; }));
        QCOMPARE(controller()->currentStep(), 0);
    }

    // The main navigation's centre tab builds the create-mode page once and keeps it, with
    // what was entered, across tab changes.
    void mainNavigationTab()
    {
        m_env = std::make_unique<Env>();
        velmora::navigation::PageRegistry::registerShellPages();
        QMetaObject::invokeMethod(env().root, "push", Q_ARG(QVariant, QStringLiteral("MainNavigation")),
                                  Q_ARG(QVariant, QVariantMap{}));
        QVERIFY(waitUntil([this] { return env().settled() && env().named(QStringLiteral("tabArea2")); }));
        QVERIFY(env().click(QStringLiteral("tabArea2")));
        QObject *slot = env().named(QStringLiteral("tabSlot2"));
        QVERIFY(waitUntil([&] { return slot->property("item").value<QObject *>(); }));
        auto *page = slot->property("item").value<QQuickItem *>();
        QCOMPARE(page->objectName(), QStringLiteral("addPage"));
        QCOMPARE(page->property("mode").toString(), QStringLiteral("create"));
        env().addPage = page;
        QVERIFY(waitForTrees());
        chooseCategory(111);
        QVERIFY(env().click(QStringLiteral("tabArea0")));
        QVERIFY(env().click(QStringLiteral("tabArea2")));
        QCOMPARE(slot->property("item").value<QQuickItem *>(), page);
        QVERIFY(controller()->selectedCategory());
    }

    // The category sheet: a node with children opens its level and the sheet stays; a leaf
    // closes it.
    void categorySheet()
    {
        m_env = std::make_unique<Env>();
        QVERIFY(env().openPage());
        QVERIFY(waitForTrees());
        QVERIFY(env().click(QStringLiteral("categoryCard")));
        QVERIFY(waitUntil([this] { return env().popupOpen(QStringLiteral("categorySheet")); }));
        QVERIFY(env().named(QStringLiteral("categoryStepView")));
        std::optional<velmora::ads::CategoryFlatModel> parent;
        for (const auto &node : controller()->visibleCategories()) {
            if (node.hasChildren) {
                parent = node;
                break;
            }
        }
        QVERIFY(parent);
        call(QStringLiteral("addPage"), "categoryTapped", {QVariant::fromValue(*parent)});
        QCOMPARE(controller()->currentCategoryParentId(), std::optional<qint64>(parent->id));
        QVERIFY(env().popupOpen(QStringLiteral("categorySheet")));
        while (true) {
            const auto level = controller()->visibleCategories();
            QVERIFY(!level.isEmpty());
            const auto node = level.first();
            call(QStringLiteral("addPage"), "categoryTapped", {QVariant::fromValue(node)});
            if (!node.hasChildren)
                break;
        }
        QVERIFY(controller()->selectedCategory());
        QVERIFY(waitUntil([this] { return !env().popupOpen(QStringLiteral("categorySheet")); }));
        QVERIFY(!read(QStringLiteral("categoryCard"), "subtitle").toString().contains(QStringLiteral("ضربه بزنید")));
    }
};

QTEST_MAIN(TestAddPage)
#include "tst_add_page.moc"
