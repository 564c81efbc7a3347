// Screenshots of the posting wizard for a person to look at: the three steps of a new ad, the
// outcome dialogs, the upgrade review and the edit form of the stored sale ad 1001 (price,
// discount summary, instalments) at 480x860 and 1200x900. Run under `xvfb-run -a` with QT_QPA_PLATFORM=xcb;
// the pictures land in the directory given as the first argument (default: ./screenshots).

#include "add_page_env.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

using namespace addtest;

namespace {

// Answers the create-form request for category 111, the one fillBasics() taps. The four pricing
// rules give the final step four different price cases: full price (50000), a price sent as text
// with a quarter off ("80000" at 25 percent gives 60000), a required rule that costs nothing, and
// one that is free through a 100 percent discount. With no custom fields, step 1 shows just the
// three base fields.
const QByteArray kForm = R"({"succeed": true, "status": 200, "message": "", "data": {
  "category": {"id": 111, "name": "آپارتمان", "slug": "cat-111"},
  "meta": {"language": "fa", "need_payment": false, "form": "create"},
  "base_fields": [
    {"name": "name", "label": "عنوان آگهی", "type": "text", "input_type": "text", "required": true, "max_length": 50},
    {"name": "description", "label": "توضیحات آگهی", "type": "textarea", "input_type": "textarea", "required": true},
    {"name": "price", "label": "قیمت", "type": "price", "input_type": "text", "required": false}],
  "custom_fields": [],
  "pricing_rules": [
    {"id": 1, "name": "نردبان", "description": "آگهی شما به بالای فهرست برمی‌گردد.", "price": 50000, "discount_percent": 0, "final_price": 50000, "form": "both"},
    {"id": 2, "name": "فوری", "description": "برچسب فوری کنار آگهی", "price": "80000", "discount_percent": 25, "final_price": 60000, "form": "both"},
    {"id": 5, "name": "انتشار پایه", "price": 0, "discount_percent": 0, "final_price": 0, "form": "", "required": true},
    {"id": 6, "name": "برچسب تخفیف", "price": 20000, "discount_percent": 100, "final_price": 0, "form": "both"}]}})";

// A stored ad whose title and description are longer than the basic step's limits.
const QByteArray kLongTextsEdit = [] {
    const QString title = QStringLiteral("آپارتمان ۱۲۰ متری نوساز با پارکینگ و انباری در خیابان اصلی سعادت‌آباد");
    QString description;
    // Each repeat ends in a space that trimmed() removes below, so the loop aims at 1040 rather
    // than 1001: the text that is stored still passes the limit of 1000 after trimming.
    while (description.size() < 1040)
        description += QStringLiteral("آپارتمان نوساز با نور عالی، آسانسور، پارکینگ و انباری اختصاصی. ");
    // The answer is parsed with empty base_fields and filled in afterwards, so the JSON library
    // does the quoting of the long texts. The 50 and 1000 given as max_length are the limits that
    // both texts have to pass.
    nlohmann::ordered_json answer = nlohmann::ordered_json::parse(R"({"succeed": true, "status": 200, "message": "", "data": {
      "category": {"id": 111, "name": "آپارتمان"},
      "base_fields": [
        {"name": "name", "label": "عنوان آگهی", "type": "text", "input_type": "text", "required": true, "max_length": 50},
        {"name": "description", "label": "توضیحات آگهی", "type": "textarea", "input_type": "textarea", "required": true, "max_length": 1000}],
      "custom_fields": [], "pricing_rules": [],
      "values": {"category_id": 111, "location_id": 1002, "base_fields": {}}}})");
    // A braced list of pairs that each start with a string becomes a JSON object here, not an
    // array of arrays.
    answer["data"]["values"]["base_fields"] = {{"name", title.toStdString()}, {"description", description.trimmed().toStdString()}};
    return QByteArray::fromStdString(answer.dump());
}();

// Set once in main() before the first Env exists; shoot() puts it in front of every picture name.
QString g_dir;

// Saves what the window shows as <g_dir>/<name>.png. The half second of waiting keeps the event
// loop running, so transitions, late answers and repaints can settle before the grab. A name used
// twice overwrites the earlier picture, which is why the blocks that run at two sizes add the size
// to it.
void shoot(Env &env, const QString &name)
{
    QTest::qWait(500);
    const QString path = g_dir + u'/' + name + QStringLiteral(".png");
    env.view->grabWindow().save(path);
    qInfo().noquote() << "saved" << path;
}

// Calls a function of a QML object, found by its object name, through the meta-object system.
// Functions written in QML take and return QVariant, hence the argument types. At most one
// argument is passed on: anything after the first entry of args is ignored. An object that is not
// found gives an invalid QVariant and no call.
QVariant call(Env &env, const QString &object, const char *method, const QVariantList &args = {})
{
    QObject *target = env.named(object);
    QVariant result;
    if (!target)
        return result;
    // invokeMethod() matches by signature, so a function without parameters needs a call without
    // arguments; one call with an empty QVariant would not find it.
    if (args.isEmpty())
        QMetaObject::invokeMethod(target, method, Q_RETURN_ARG(QVariant, result));
    else
        QMetaObject::invokeMethod(target, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, args.first()));
    return result;
}

// Fills the basic step the way a user would leave it: category, location, title, description and
// one uploaded picture. The page must be open already. It goes through the page's own tap
// functions, so the selection also triggers what a real tap would, such as the request for the
// category's form.
void fillBasics(Env &env)
{
    auto *controller = env.controller();
    // Both lists stay empty until their requests are answered, and the loops below would then
    // choose nothing.
    waitUntil([&] { return !controller->allCategories().isEmpty() && !controller->allLocationsFlat().isEmpty(); });
    for (const auto &node : controller->allCategories()) {
        if (node.id == 111)
            call(env, QStringLiteral("addPage"), "categoryTapped", {QVariant::fromValue(node)});
    }
    // Takes the first location without children and stops. A node with children would open its own
    // level when tapped instead of being chosen.
    for (const auto &node : controller->allLocationsFlat()) {
        if (!node.hasChildren) {
            call(env, QStringLiteral("addPage"), "locationTapped", {QVariant::fromValue(node)});
            break;
        }
    }
    // The text is set as a property, without key events. This title stays within the 50 characters
    // that kForm allows, so the step can be left.
    env.item(QStringLiteral("titleField"))->setProperty("text", QStringLiteral("آپارتمان ۹۵ متری نوساز در سعادت‌آباد"));
    env.item(QStringLiteral("descriptionField"))
        ->setProperty("text", QStringLiteral("آپارتمان نوساز با نور عالی، آسانسور، پارکینگ و انباری اختصاصی. "
                                             "نزدیک به مترو و مرکز خرید."));
    QObject *section = env.named(QStringLiteral("filesSection"));
    // The upload function lives on the section's state object, not on the visual item. If either
    // is absent, the picture is skipped and the basics stay without one.
    QObject *state = section ? section->property("sectionState").value<QObject *>() : nullptr;
    if (state) {
        QMetaObject::invokeMethod(state, "uploadFile", Q_ARG(QString, env.pictureFile()));
        // The upload is asynchronous. Waiting for the controller to hold the file keeps later
        // steps from running into an upload that is still on its way.
        waitUntil([&] { return controller->hasTmpFiles(); });
    }
}

// A new ad with its basics filled in, moved on to the final step once its form has come:
// the step's submit button is shown.
void newAdAtFinalStep(Env &env)
{
    env.openPage();
    fillBasics(env);
    // handleNext is the step's own "next" action and leads to the form step, whose definition may
    // still be loading. Jumping to the final step before it has come would show that step without
    // its pricing rules.
    call(env, QStringLiteral("basicFormStepView"), "handleNext");
    waitUntil([&] { return !env.controller()->isLoadingSchema(); });
    env.controller()->goToFinalStep();
    waitUntil([&] {
        // The button is looked up again at each poll, because the final step's view may not exist
        // yet when the waiting starts.
        QQuickItem *submit = env.item(QStringLiteral("submitButton"));
        return submit && submit->isVisible();
    });
}

}  // namespace

// Each block builds its own Env, so scripted answers, entered values and open dialogs end with the
// block and cannot leak into the next picture. The blocks can therefore be reordered or removed
// one by one.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    g_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    // Creates missing parent directories as well and accepts a directory that exists. Saving an
    // image does not create directories, so this has to come first.
    QDir().mkpath(g_dir);

    {
        // The fake service's own sale form: price, slider, selection and installment fields.
        Env env;
        env.openPage();
        fillBasics(env);
        call(env, QStringLiteral("basicFormStepView"), "handleNext");
        waitUntil([&] { return !env.controller()->isLoadingSchema(); });
        QQuickItem *form = env.item(QStringLiteral("formFlickable"));
        // Scrolls in steps of 600, to 0, 600, 1200 and 1800, so that a long form is covered by
        // four overlapping or adjoining pictures. Without a form on screen the loop does not run.
        for (int page = 0; page < 4 && form; ++page) {
            form->setProperty("contentY", page * 600);
            shoot(env, QStringLiteral("add_step1_fields_%1").arg(page));
        }
    }
    {
        Env env;
        // Scripted before the page opens, so the form request set off by choosing the category
        // already meets this answer.
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/create"), fake::ScriptedAnswer{200, kForm});
        env.openPage();
        QTest::qWait(300);
        shoot(env, QStringLiteral("add_step0_empty"));
        waitUntil([&] { return !env.controller()->allCategories().isEmpty(); });
        env.click(env.item(QStringLiteral("categoryCard")));
        waitUntil([&] { return env.popupOpen(QStringLiteral("categorySheet")); });
        shoot(env, QStringLiteral("add_category_sheet"));
        // Invoked directly rather than through call(), which asks for a QVariant result that a
        // plain close() does not give.
        QMetaObject::invokeMethod(env.named(QStringLiteral("categorySheet")), "close");
        // Gives the sheet time to slide away; while it is still closing it could take the click
        // meant for the location card.
        QTest::qWait(400);
        env.click(env.item(QStringLiteral("locationCard")));
        waitUntil([&] { return env.popupOpen(QStringLiteral("locationSheet")); });
        shoot(env, QStringLiteral("add_location_sheet"));
        QMetaObject::invokeMethod(env.named(QStringLiteral("locationSheet")), "close");
        QTest::qWait(400);
        fillBasics(env);
        shoot(env, QStringLiteral("add_step0_filled"));
        call(env, QStringLiteral("basicFormStepView"), "handleNext");
        waitUntil([&] { return !env.controller()->isLoadingSchema(); });
        shoot(env, QStringLiteral("add_step1_form"));
        env.controller()->goToFinalStep();
        QTest::qWait(200);
        // Rules 1 and 2 together come to 110000 (50000 plus the discounted 60000), so this ad has
        // something to pay. The store request is not scripted in this block, so the success dialog
        // shows the fake service's own answer.
        env.click(env.item(QStringLiteral("ruleTile_1")));
        env.click(env.item(QStringLiteral("ruleTile_2")));
        shoot(env, QStringLiteral("add_step2_review"));
        env.click(env.item(QStringLiteral("submitButton")));
        waitUntil([&] { return env.popupOpen(QStringLiteral("successDialog")); });
        shoot(env, QStringLiteral("add_success_dialog_pay"));
        env.click(env.item(QStringLiteral("successCloseButton")));
        QTest::qWait(300);
        shoot(env, QStringLiteral("add_after_creation"));
    }
    {
        Env env;
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/create"), fake::ScriptedAnswer{200, kForm});
        env.service->script(QStringLiteral("POST"), QStringLiteral("frontend/ads/store"),
                            fake::ScriptedAnswer{422, R"({"message": "عنوان آگهی تکراری است."})"});
        newAdAtFinalStep(env);
        env.click(env.item(QStringLiteral("submitButton")));
        waitUntil([&] { return env.popupOpen(QStringLiteral("errorDialog")); });
        shoot(env, QStringLiteral("add_error_dialog"));
    }
    {
        Env env;
        env.openPage({{QStringLiteral("adId"), 1001}, {QStringLiteral("initialStep"), 0}});
        shoot(env, QStringLiteral("add_edit_loading"));
        // Both conditions are needed: the view may exist before the controller has settled on its
        // step.
        waitUntil([&] { return env.named(QStringLiteral("basicFormStepView")) && env.controller()->currentStep() == 0; });
        shoot(env, QStringLiteral("add_edit_step0"));
        env.controller()->goToFinalStep();
        shoot(env, QStringLiteral("add_edit_step2"));
        env.click(env.item(QStringLiteral("submitButton")));
        waitUntil([&] { return env.popupOpen(QStringLiteral("successDialog")); });
        shoot(env, QStringLiteral("add_edit_success_dialog"));
    }
    {
        Env env;
        env.openPage({{QStringLiteral("adId"), 1001}, {QStringLiteral("initialStep"), 2}, {QStringLiteral("isUpgrade"), true}});
        waitUntil([&] { return env.named(QStringLiteral("finalStepView")) && env.controller()->currentStep() == 2; });
        shoot(env, QStringLiteral("add_upgrade_step2"));
    }
    // A narrow and a wide window. The tag, such as 480x860, goes into the file names so the second
    // size does not overwrite the first.
    for (const QSize size : {QSize(480, 860), QSize(1200, 900)}) {
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        {
            // A stored title and description past their limits: shown whole, "ادامه" asks for
            // them to be shortened.
            Env env;
            // Resized before the page opens, so the page is laid out at its final size from the
            // start.
            env.view->resize(size);
            env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/edit"),
                                fake::ScriptedAnswer{200, kLongTextsEdit});
            env.openPage({{QStringLiteral("adId"), 1001}, {QStringLiteral("initialStep"), 0}});
            waitUntil([&] { return env.named(QStringLiteral("basicFormStepView")) && !env.controller()->isLoadingEditForm(); });
            call(env, QStringLiteral("basicFormStepView"), "handleNext");
            shoot(env, QStringLiteral("add_edit_long_texts_") + tag);
        }
        {
            // A failed upgrade reset to a new form: the page is a create page with its way back.
            Env env;
            env.view->resize(size);
            // The path ends in the id of the opened ad, so the failure meets this ad's submission
            // while its edit form still loads normally.
            env.service->script(QStringLiteral("POST"), QStringLiteral("frontend/ads/update/1001"),
                                fake::ScriptedAnswer{500, R"({"message": "خطای داخلی سرور"})"});
            env.openPage({{QStringLiteral("adId"), 1001}, {QStringLiteral("initialStep"), 2}, {QStringLiteral("isUpgrade"), true}});
            waitUntil([&] { return env.named(QStringLiteral("finalStepView")) && env.controller()->currentStep() == 2; });
            env.click(env.item(QStringLiteral("submitButton")));
            waitUntil([&] { return env.popupOpen(QStringLiteral("errorDialog")); });
            env.click(env.item(QStringLiteral("errorResetButton")));
            waitUntil([&] { return !env.controller()->isEditMode(); });
            shoot(env, QStringLiteral("add_upgrade_reset_") + tag);
        }
    }
    for (const QSize size : {QSize(480, 860), QSize(1200, 900)}) {
        // The answer to a new ad lost after it was sent: the dialog sends the user to their
        // own ads instead of offering a resend.
        const velmora::ApiTimeouts standard = velmora::ApiTimeouts::current();
        velmora::ApiTimeouts::current().deadline = std::chrono::milliseconds(800);
        Env env;
        env.view->resize(size);
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/create"), fake::ScriptedAnswer{200, kForm});
        fake::ScriptedAnswer held{200, R"({"succeed": true})"};
        // A held answer is kept back until releaseHeld() is called, which does not happen in this
        // block. The submission therefore runs into the 800 ms deadline and its outcome stays
        // unknown.
        held.held = true;
        env.service->script(QStringLiteral("POST"), QStringLiteral("frontend/ads/store"), held);
        newAdAtFinalStep(env);
        env.click(env.item(QStringLiteral("submitButton")));
        waitUntil([&] { return env.popupOpen(QStringLiteral("errorDialog")); });
        shoot(env, QStringLiteral("add_unknown_outcome_%1x%2").arg(size.width()).arg(size.height()));
        // Closed, and the same ad sent again: the user is asked first.
        env.click(env.item(QStringLiteral("errorCloseButton")));
        waitUntil([&] { return !env.named(QStringLiteral("errorDialog"))->property("visible").toBool(); });
        env.click(env.item(QStringLiteral("submitButton")));
        waitUntil([&] { return env.popupOpen(QStringLiteral("resendDialog")); });
        shoot(env, QStringLiteral("add_resend_question_%1x%2").arg(size.width()).arg(size.height()));
        velmora::ApiTimeouts::current() = standard;
    }
    for (const QSize size : {QSize(480, 860), QSize(1200, 900)}) {
        // Submitted while two pictures are still uploading: the button says the pictures are
        // being prepared; then one of them fails and is named before the ad leaves.
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        Env env;
        env.view->resize(size);
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/create"), fake::ScriptedAnswer{200, kForm});
        // Has to come before the uploads are scripted: it uploads a picture of its own, which
        // would otherwise use up the first of the two held answers.
        newAdAtFinalStep(env);
        fake::ScriptedAnswer uploaded{200, QStringLiteral(R"({"succeed":true,"data":{"id":7901,"url":"%1"}})")
                                               .arg(env.service->pictureUrl(QStringLiteral("late"))).toUtf8()};
        uploaded.held = true;
        fake::ScriptedAnswer failed{500, R"({"succeed":false,"message":"خطای سرور"})"};
        failed.held = true;
        // Each script serves one request, in the order given: the first upload to arrive gets the
        // success, the second the failure.
        env.service->script(QStringLiteral("POST"), QStringLiteral("frontend/tmp_files/upload"), uploaded, 1);
        env.service->script(QStringLiteral("POST"), QStringLiteral("frontend/tmp_files/upload"), failed, 1);
        QObject *state = env.named(QStringLiteral("filesSection"))->property("sectionState").value<QObject *>();
        for (const char *name : {"IMG_2041.jpg", "IMG_2042.jpg"}) {
            // Two copies under different names, so the dialog can tell the failed picture from the
            // one that arrived.
            const QString path = env.files.filePath(QString::fromLatin1(name));
            QFile::copy(env.pictureFile(), path);
            QMetaObject::invokeMethod(state, "uploadFile", Q_ARG(QString, path));
        }
        // Both uploads must have reached the service before the button is pressed; otherwise the
        // submission might not find them under way.
        waitUntil([&] { return env.service->heldCount() == 2; });
        env.click(env.item(QStringLiteral("submitButton")));
        shoot(env, QStringLiteral("add_preparing_pictures_") + tag);
        env.service->releaseHeld();
        waitUntil([&] { return env.popupOpen(QStringLiteral("failedPicturesDialog")); });
        shoot(env, QStringLiteral("add_failed_pictures_") + tag);
    }
    for (const QSize size : {QSize(480, 860), QSize(1200, 900)}) {
        Env env;
        env.view->resize(size);
        env.openPage({{QStringLiteral("adId"), 1001}, {QStringLiteral("initialStep"), 1}});
        waitUntil([&] { return env.named(QStringLiteral("baseField_installment")) && env.controller()->currentStep() == 1; });
        const QString name = QStringLiteral("add_edit_form_1001_%1x%2").arg(size.width()).arg(size.height());
        shoot(env, name + QStringLiteral("_price"));
        // Then the instalment terms at the top of the view.
        QQuickItem *flick = env.item(QStringLiteral("formFlickable"));
        QQuickItem *installment = env.item(QStringLiteral("baseField_installment"));
        if (flick && installment) {
            // The position is measured inside the scrolled content, not the window, because
            // contentY counts from the top of that content. The 16 leaves a small gap above the
            // field.
            auto *content = flick->property("contentItem").value<QQuickItem *>();
            const qreal top = installment->mapToItem(content, QPointF(0, 0)).y() - 16;
            // The furthest the view can scroll. It is negative when the content is shorter than
            // the view, so it is raised to 0 before it serves as the upper bound. With content of
            // 1500 in a view of 700 the end is 800, and a field at 950 is scrolled to 800, not
            // 934.
            const qreal end = flick->property("contentHeight").toReal() - flick->height();
            flick->setProperty("contentY", qBound<qreal>(0, top, qMax<qreal>(0, end)));
        }
        shoot(env, name + QStringLiteral("_installments"));
    }
    return 0;
}
