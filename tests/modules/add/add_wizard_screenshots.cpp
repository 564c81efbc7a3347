// Screenshots of the posting wizard for a person to look at: the three steps of a new ad, the
// outcome dialogs and the upgrade review. Run under `xvfb-run -a` with QT_QPA_PLATFORM=xcb;
// the pictures land in the directory given as the first argument (default: ./screenshots).

#include "add_page_env.h"

#include <QDir>
#include <QGuiApplication>

using namespace addtest;

namespace {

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

QString g_dir;

void shoot(Env &env, const QString &name)
{
    QTest::qWait(500);
    const QString path = g_dir + u'/' + name + QStringLiteral(".png");
    env.view->grabWindow().save(path);
    qInfo().noquote() << "saved" << path;
}

QVariant call(Env &env, const QString &object, const char *method, const QVariantList &args = {})
{
    QObject *target = env.named(object);
    QVariant result;
    if (!target)
        return result;
    if (args.isEmpty())
        QMetaObject::invokeMethod(target, method, Q_RETURN_ARG(QVariant, result));
    else
        QMetaObject::invokeMethod(target, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, args.first()));
    return result;
}

void fillBasics(Env &env)
{
    auto *controller = env.controller();
    waitUntil([&] { return !controller->allCategories().isEmpty() && !controller->allLocationsFlat().isEmpty(); });
    for (const auto &node : controller->allCategories()) {
        if (node.id == 111)
            call(env, QStringLiteral("addPage"), "categoryTapped", {QVariant::fromValue(node)});
    }
    for (const auto &node : controller->allLocationsFlat()) {
        if (!node.hasChildren) {
            call(env, QStringLiteral("addPage"), "locationTapped", {QVariant::fromValue(node)});
            break;
        }
    }
    env.item(QStringLiteral("titleField"))->setProperty("text", QStringLiteral("آپارتمان ۹۵ متری نوساز در سعادت‌آباد"));
    env.item(QStringLiteral("descriptionField"))
        ->setProperty("text", QStringLiteral("آپارتمان نوساز با نور عالی، آسانسور، پارکینگ و انباری اختصاصی. "
                                             "نزدیک به مترو و مرکز خرید."));
    QObject *section = env.named(QStringLiteral("filesSection"));
    QObject *state = section ? section->property("sectionState").value<QObject *>() : nullptr;
    if (state) {
        QMetaObject::invokeMethod(state, "uploadFile", Q_ARG(QString, env.pictureFile()));
        waitUntil([&] { return controller->hasTmpFiles(); });
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    g_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(g_dir);

    {
        // The fake service's own sale form: price, slider, selection and installment fields.
        Env env;
        env.openPage();
        fillBasics(env);
        call(env, QStringLiteral("basicFormStepView"), "handleNext");
        waitUntil([&] { return !env.controller()->isLoadingSchema(); });
        QQuickItem *form = env.item(QStringLiteral("formFlickable"));
        for (int page = 0; page < 4 && form; ++page) {
            form->setProperty("contentY", page * 600);
            shoot(env, QStringLiteral("add_step1_fields_%1").arg(page));
        }
    }
    {
        Env env;
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/create"), fake::ScriptedAnswer{200, kForm});
        env.openPage();
        QTest::qWait(300);
        shoot(env, QStringLiteral("add_step0_empty"));
        waitUntil([&] { return !env.controller()->allCategories().isEmpty(); });
        env.click(env.item(QStringLiteral("categoryCard")));
        waitUntil([&] { return env.popupOpen(QStringLiteral("categorySheet")); });
        shoot(env, QStringLiteral("add_category_sheet"));
        QMetaObject::invokeMethod(env.named(QStringLiteral("categorySheet")), "close");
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
        env.openPage();
        fillBasics(env);
        call(env, QStringLiteral("basicFormStepView"), "handleNext");
        waitUntil([&] { return !env.controller()->isLoadingSchema(); });
        env.controller()->goToFinalStep();
        QTest::qWait(200);
        env.click(env.item(QStringLiteral("submitButton")));
        waitUntil([&] { return env.popupOpen(QStringLiteral("errorDialog")); });
        shoot(env, QStringLiteral("add_error_dialog"));
    }
    {
        Env env;
        env.openPage({{QStringLiteral("adId"), 1001}, {QStringLiteral("initialStep"), 0}});
        shoot(env, QStringLiteral("add_edit_loading"));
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
    return 0;
}
