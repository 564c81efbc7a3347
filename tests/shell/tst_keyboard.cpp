// The keyboard rules of the application, one table of page, key and expected effect, on the
// real root view with every feature module against the fake service: Escape and Alt+Left
// leave every pushed page (and never the main navigation), the first input of a screen or
// sheet has the keyboard when it opens, Enter presses the focused button and checks the code,
// the focused button shows it, the arrows turn the onboarding pages, Tab walks the ads page
// in reading order and reaches into a sheet, and Escape closes a sheet. Then the roads a
// keyboard user walks from the first key to the end, with nothing tapped or called: posting
// an ad, editing and deleting an own ad through its manage sheet, reporting, liking, saving
// and sharing an ad. Each step of a road begins where the one before left the keyboard. With
// VELMORA_KEYBOARD_SHOTS set to a folder (under xvfb-run), the posting road and each row that
// checks a ring are saved there as pictures for a person to look at.
#include "core/auth/auth_controller.h"
#include "core/navigation/app_session.h"
#include "core/navigation/page_registry.h"
#include "fake_service.h"
#include "modules/feature_modules.h"
#include "shell_test_support.h"
#include "support/key_input.h"
#include "whole_app_steps.h"

#include <QAbstractItemModel>
#include <QMetaProperty>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickView>
#include <QTest>

#include <utility>

using namespace shelltest;
using velmora::testing::waitUntil;

namespace {

// The posting form of category 111 the service answers in the posting road: title and
// description, three services.
const QByteArray kShortForm = R"({"succeed": true, "status": 200, "message": "", "data": {
  "category": {"id": 111, "name": "آپارتمان", "slug": "cat-111"},
  "meta": {"language": "fa", "need_payment": false, "form": "create"},
  "base_fields": [
    {"name": "name", "label": "عنوان آگهی", "type": "text", "input_type": "text", "required": true, "max_length": 50},
    {"name": "description", "label": "توضیحات آگهی", "type": "textarea", "input_type": "textarea", "required": true}],
  "custom_fields": [],
  "pricing_rules": [
    {"id": 1, "name": "نردبان", "description": "آگهی به بالای فهرست می‌رود", "price": 50000, "discount_percent": 0, "final_price": 50000, "form": "both", "required": false},
    {"id": 5, "name": "انتشار پایه", "price": 0, "discount_percent": 0, "final_price": 0, "form": "", "required": true}]}})";

// The id of a node of the posting wizard's trees (a record of its own) or of a map.
qint64 idOf(const QVariant &node)
{
    const QMetaObject *record = node.metaType().metaObject();
    if (record && record->indexOfProperty("id") >= 0)
        return record->property(record->indexOfProperty("id")).readOnGadget(node.constData()).toLongLong();
    return node.toMap().value(QStringLiteral("id")).toLongLong();
}

const char *kOpener = R"(
import QtQuick
import Velmora.Navigation
QtObject {
    function open(typeName, properties) { return Navigator.push(typeName, properties) }
    function openNamed(route) { return Navigator.pushNamed(route) }
}
)";

// "Escape", "Alt+Left", "Left", "Right", "Enter", "Tab", "Shift+Tab".
void press(QWindow *window, const QString &key)
{
    if (key == QLatin1String("Escape"))
        QTest::keyClick(window, Qt::Key_Escape);
    else if (key == QLatin1String("Alt+Left"))
        QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    else if (key == QLatin1String("Left"))
        QTest::keyClick(window, Qt::Key_Left);
    else if (key == QLatin1String("Right"))
        QTest::keyClick(window, Qt::Key_Right);
    else if (key == QLatin1String("Enter"))
        QTest::keyClick(window, Qt::Key_Return);
    else if (key == QLatin1String("Tab"))
        QTest::keyClick(window, Qt::Key_Tab);
    else if (key == QLatin1String("Shift+Tab"))
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
}

QString focusedName(QQuickWindow *window)
{
    QQuickItem *item = window->activeFocusItem();
    return item ? item->objectName() : QString();
}

bool within(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (; item; item = item->parentItem()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

// The item a sheet or dialog draws in: a popup's own item, or the sheet itself.
QQuickItem *surfaceOf(QObject *sheet)
{
    if (auto *item = qobject_cast<QQuickItem *>(sheet))
        return item;
    auto *content = sheet ? sheet->property("contentItem").value<QQuickItem *>() : nullptr;
    return content ? content->parentItem() : nullptr;
}

// A control that holds the keyboard and shows it: a ring of its own ("focusRing") or, for a
// standard button of the style, its focus highlight.
bool showsFocus(QQuickItem *item)
{
    // (A control that tells whether its focus is to be seen: only when it is.)
    const QVariant visual = item ? item->property("visualFocus") : QVariant();
    if (!item || !item->hasActiveFocus() || (visual.isValid() && !visual.toBool()))
        return false;
    if (item->inherits("QQuickButton"))
        return true;
    for (QQuickItem *ring : item->findChildren<QQuickItem *>(QStringLiteral("focusRing"))) {
        if (ring->isVisible() && ring->opacity() > 0)
            return true;
    }
    return false;
}

}  // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<fake::FakeService> m_service;
    std::unique_ptr<velmora::AuthController> m_auth;
    std::unique_ptr<QQuickView> m_view;
    QObject *m_opener = nullptr;
    // The next step of a road is its first: it begins on a screen opened without the keyboard.
    bool m_firstStep = true;

    QQuickItem *stack() const { return findItem(m_view->rootObject(), QStringLiteral("rootStack")); }
    QQuickItem *current() const { return stack()->property("currentItem").value<QQuickItem *>(); }
    int depth() const { return stack()->property("depth").toInt(); }
    bool settled() const { return current() && !stack()->property("busy").toBool(); }
    QQuickItem *named(const QString &name) const { return findItem(m_view->contentItem(), name); }

    bool signIn()
    {
        std::optional<bool> sent, verified;
        const QString mobile = QStringLiteral("9121234567");
        m_auth->sendOtp(mobile, m_auth.get(), [&](bool ok) { sent = ok; });
        if (!waitUntil([&] { return sent.has_value(); }) || !*sent)
            return false;
        m_auth->verifyOtp(mobile, QStringLiteral("1234"), m_auth.get(), [&](bool ok) { verified = ok; });
        return waitUntil([&] { return verified.has_value(); }) && *verified;
    }

    bool show(const QString &route)
    {
        m_firstStep = true;
        m_view.reset();
        m_view = shelltest::showRootView(route, QSize(480, 860));
        if (!m_view)
            return false;
        QQmlComponent component(m_view->engine());
        component.setData(kOpener, QUrl());
        m_opener = component.create();
        m_opener->setParent(m_view->rootObject());
        return waitUntil([this] { return settled(); });
    }

    QQuickItem *open(const QString &typeName, const QVariantMap &properties = {})
    {
        m_firstStep = true;
        QVariant page;
        QMetaObject::invokeMethod(m_opener, "open", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, typeName),
                                  Q_ARG(QVariant, properties));
        waitUntil([this] { return settled(); }, 20000);
        return page.value<QQuickItem *>();
    }

    // A sheet or dialog by its objectName, once it is shown.
    QObject *shownSheet(const QString &name)
    {
        QObject *found = nullptr;
        waitUntil([&] {
            found = velmora::testing::findNamed(m_view->contentItem(), name);
            const QVariant opened = found ? found->property("opened") : QVariant();
            return found && (opened.isValid() ? opened.toBool() : qobject_cast<QQuickItem *>(found)->isVisible());
        }, 20000);
        return found;
    }

    QQuickItem *tab(int index) { return showTab(current(), index); }

    // No sheet or dialog of that objectName is shown.
    bool gone(const QString &name) const
    {
        QObject *sheet = velmora::testing::findNamed(m_view->contentItem(), name);
        return !sheet || !sheet->property("visible").toBool();
    }

    // ---- The keyboard alone ----

    void key(Qt::Key k)
    {
        // A dialog that has only just opened takes no Enter yet: a user reads it first.
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space)
            velmora::testing::waitForDialogsToSettle(m_view.get());
        QTest::keyClick(m_view.get(), k);
        QCoreApplication::processEvents();
    }

    // A road's step begins where the step before it left the keyboard: on a control, never
    // dropped on the window's root item (what Tab would then walk from is the top of the
    // window, not where the user was). Only a road's first step, on a screen opened without
    // the keyboard, begins from nothing.
    bool keyboardPlaced()
    {
        if (std::exchange(m_firstStep, false))
            return true;
        const auto placed = [this] {
            QQuickItem *focus = m_view->activeFocusItem();
            return focus && focus != m_view->contentItem() && focus != m_view->rootObject();
        };
        if (waitUntil(placed))
            return true;
        qWarning("the step begins with the keyboard on the window's root item");
        return false;
    }

    // From where the keyboard is, Tab as often as it takes until it is on `target` or inside it.
    bool tabTo(QQuickItem *target, int most = 150)
    {
        if (!target || !keyboardPlaced())
            return false;
        for (int i = 0; i < most && !within(m_view->activeFocusItem(), target); ++i)
            key(Qt::Key_Tab);
        return within(m_view->activeFocusItem(), target);
    }

    // In a list that has the keyboard: the arrow key until the row with the keyboard is the
    // one `wanted` picks (it reads the row's item).
    bool arrowTo(Qt::Key arrow, const std::function<bool(QQuickItem *)> &wanted, int most = 80)
    {
        for (int i = 0; i < most; ++i) {
            QQuickItem *focus = m_view->activeFocusItem();
            if (focus && wanted(focus->parentItem()))
                return true;
            key(arrow);
        }
        return false;
    }

    // With VELMORA_KEYBOARD_SHOTS set, the window once it stands still.
    void shot(const QString &name)
    {
        if (qEnvironmentVariableIsEmpty("VELMORA_KEYBOARD_SHOTS"))
            return;
        velmora::testing::waitUntilSteady(m_view.get());
        saveShotIfAsked(m_view.get(), "VELMORA_KEYBOARD_SHOTS", name);
    }

    // The posting page's step once its controller stands there with nothing loading.
    bool atStep(QQuickItem *page, int step)
    {
        auto *controller = page->property("controller").value<QObject *>();
        return waitUntil([&] {
            return page->property("screen").toString() == QLatin1String("steps")
                   && controller->property("currentStep").toInt() == step
                   && !controller->property("isLoadingSchema").toBool()
                   && !controller->property("isLoadingEditForm").toBool();
        });
    }

    // From the wizard's first step of `page` to its success dialog: "ادامه", the form step's
    // next button, the submit button, each reached with Tab and pressed with Enter.
    // A step that ends puts the keyboard, with its ring, on a control of the step that follows.
    bool landsIn(QQuickItem *step)
    {
        // (A text field shows it by its caret.)
        const auto shown = [this](QQuickItem *item) {
            return showsFocus(item) || (item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")));
        };
        if (waitUntil([&] { return step && within(m_view->activeFocusItem(), step) && shown(m_view->activeFocusItem()); }))
            return true;
        qWarning("the keyboard is on %s, not in the new step", qPrintable(focusedName(m_view.get())));
        return false;
    }

    QObject *submitWizard(QQuickItem *page)
    {
        if (!atStep(page, 0) || !tabTo(findItem(page, QStringLiteral("basicNextButton"))))
            return nullptr;
        shot(QStringLiteral("posting 09 continue focused"));
        key(Qt::Key_Return);
        if (!atStep(page, 1) || !landsIn(findItem(page, QStringLiteral("formStep")))
            || !tabTo(findItem(page, QStringLiteral("nextStepButton"))))
            return nullptr;
        shot(QStringLiteral("posting 10 form step next focused"));
        key(Qt::Key_Return);
        if (!atStep(page, 2) || !landsIn(findItem(page, QStringLiteral("finalStepView")))
            || !tabTo(findItem(page, QStringLiteral("submitButton"))))
            return nullptr;
        shot(QStringLiteral("posting 11 final step submit focused"));
        key(Qt::Key_Return);
        QObject *dialog = nullptr;
        waitUntil([&] {
            dialog = findNamed(page, QStringLiteral("successDialog"));
            return dialog && dialog->property("opened").toBool();
        });
        return dialog && dialog->property("opened").toBool() ? dialog : nullptr;
    }

    void postAnAd()
    {
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/create"),
                          fake::ScriptedAnswer{200, kShortForm});
        QVERIFY(tabTo(named(QStringLiteral("tabArea2"))));
        key(Qt::Key_Return);
        QQuickItem *page = named(QStringLiteral("addPage"));
        QVERIFY(page);
        auto *controller = page->property("controller").value<QObject *>();
        QVERIFY(waitUntil([&] { return page->isVisible() && !controller->property("visibleCategories").toList().isEmpty()
                                       && !controller->property("allLocationsFlat").toList().isEmpty(); }));
        shot(QStringLiteral("posting 01 first step"));

        // The category: its card, then the sheet's search and its list.
        QVERIFY(tabTo(findItem(page, QStringLiteral("categoryCard"))));
        shot(QStringLiteral("posting 02 category card focused"));
        key(Qt::Key_Return);
        QObject *sheet = shownSheet(QStringLiteral("categorySheet"));
        QVERIFY(sheet);
        // Level by level: real estate, apartments, apartments for sale. Each level opens with
        // the keyboard in its search; Tab leads to its list.
        const QList<qint64> trail{1, 11, 111};
        for (const qint64 id : trail) {
            QVERIFY(waitUntil([&] { return focusedName(m_view.get()) == QLatin1String("searchField"); }));
            QQuickItem *list = nullptr;
            QVERIFY(waitUntil([&] {
                list = findItem(surfaceOf(sheet), QStringLiteral("categoryList"));
                return list && list->isVisible() && list->property("count").toInt() > 0;
            }));
            QVERIFY(tabTo(list));
            QVERIFY(arrowTo(Qt::Key_Down, [&](QQuickItem *row) { return row && idOf(row->property("category")) == id; }));
            shot(QStringLiteral("posting 03 category level %1").arg(trail.indexOf(id) + 1));
            key(Qt::Key_Return);
        }
        QVERIFY(waitUntil([&] { return gone(QStringLiteral("categorySheet")); }));
        QCOMPARE(idOf(controller->property("selectedCategory")), 111);
        // The sheet gave the keyboard back to the card that opened it, with its ring.
        QVERIFY(waitUntil([&] { return within(m_view->activeFocusItem(), findItem(page, QStringLiteral("categoryCard")))
                                       && showsFocus(m_view->activeFocusItem()); }));

        // The place: a place without places under it, found by its name.
        QVariant leaf;
        for (const QVariant &node : controller->property("allLocationsFlat").toList()) {
            const QMetaObject *record = node.metaType().metaObject();
            if (record && !record->property(record->indexOfProperty("hasChildren")).readOnGadget(node.constData()).toBool()) {
                leaf = node;
                break;
            }
        }
        QVERIFY(leaf.isValid());
        const QMetaObject *record = leaf.metaType().metaObject();
        const QString place = record->property(record->indexOfProperty("name")).readOnGadget(leaf.constData()).toString();
        QVERIFY(tabTo(findItem(page, QStringLiteral("locationCard"))));
        key(Qt::Key_Return);
        sheet = shownSheet(QStringLiteral("locationSheet"));
        QVERIFY(sheet);
        QVERIFY(waitUntil([&] { return focusedName(m_view.get()) == QLatin1String("searchField"); }));
        velmora::testing::typeText(m_view.get(), place);
        QQuickItem *list = findItem(surfaceOf(sheet), QStringLiteral("locationList"));
        QVERIFY(waitUntil([&] { return list && list->isVisible()
                                       && findItem(surfaceOf(sheet), QStringLiteral("locationStepView"))
                                              ->property("isSearching").toBool(); }));
        shot(QStringLiteral("posting 05 place searched"));
        QVERIFY(tabTo(list));
        QVERIFY(arrowTo(Qt::Key_Down, [&](QQuickItem *row) { return row && idOf(row->property("location")) == idOf(leaf); }));
        shot(QStringLiteral("posting 06 place chosen with the arrows"));
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return gone(QStringLiteral("locationSheet")); }));
        QCOMPARE(idOf(controller->property("selectedLocation")), idOf(leaf));
        QVERIFY(waitUntil([&] { return within(m_view->activeFocusItem(), findItem(page, QStringLiteral("locationCard")))
                                       && showsFocus(m_view->activeFocusItem()); }));
        shot(QStringLiteral("posting 06b place sheet closed"));

        // Title and description typed; Tab leaves the description for the next control.
        QVERIFY(tabTo(findItem(page, QStringLiteral("titleField"))));
        velmora::testing::typeText(m_view.get(), QStringLiteral("آپارتمان ۹۵ متری نوساز"));
        key(Qt::Key_Tab);
        QCOMPARE(focusedName(m_view.get()), QStringLiteral("descriptionField"));
        velmora::testing::typeText(m_view.get(), QStringLiteral("آپارتمان نوساز با نور عالی، آسانسور و پارکینگ اختصاصی"));
        shot(QStringLiteral("posting 07 title and description typed"));
        key(Qt::Key_Tab);
        QVERIFY(focusedName(m_view.get()) != QLatin1String("descriptionField"));
        QCOMPARE(findItem(page, QStringLiteral("descriptionField"))->property("text").toString(),
                 QStringLiteral("آپارتمان نوساز با نور عالی، آسانسور و پارکینگ اختصاصی"));
        shot(QStringLiteral("posting 08 Tab left the description"));

        QObject *dialog = submitWizard(page);
        QVERIFY(dialog);
        QCOMPARE(m_service->requestsTo(QStringLiteral("frontend/ads/store")).size(), 1);
        QVERIFY(waitUntil([&] { return within(m_view->activeFocusItem(), surfaceOf(dialog)); }));
        shot(QStringLiteral("posting 12 success dialog"));
        QVERIFY(tabTo(findItem(surfaceOf(dialog), QStringLiteral("successCloseButton"))));
        shot(QStringLiteral("posting 13 success dialog button focused"));
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    }

    // The network tab on the user's own ads, and the manage sheet of the first one.
    QObject *manageFirstOwnAd()
    {
        if (!tabTo(named(QStringLiteral("tabArea3"))))
            return nullptr;
        key(Qt::Key_Return);
        QQuickItem *segment = nullptr;
        if (!waitUntil([&] { segment = named(QStringLiteral("followsSegmentMyAdsTap")); return segment && segment->isVisible(); })
            || !tabTo(segment))
            return nullptr;
        key(Qt::Key_Return);
        QQuickItem *list = named(QStringLiteral("myAdsTabList"));
        if (!waitUntil([&] { return list && list->isVisible() && list->property("count").toInt() > 0
                                    && named(QStringLiteral("followsTabs"))->property("position").toReal() == 1; })
            || !tabTo(list))
            return nullptr;
        key(Qt::Key_Return);
        return shownSheet(QStringLiteral("manageAdSheet"));
    }

    void editOwnAd()
    {
        QObject *sheet = manageFirstOwnAd();
        QVERIFY(sheet);
        const qint64 adId = sheet->property("adId").toLongLong();
        QVERIFY(waitUntil([&] { return within(m_view->activeFocusItem(), surfaceOf(sheet)); }));
        QVERIFY(tabTo(findItem(surfaceOf(sheet), QStringLiteral("manageAdActions"))));
        QVERIFY(arrowTo(Qt::Key_Down, [](QQuickItem *row) { return row->objectName() == QLatin1String("manageAdEdit"); }));
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return settled() && current()->objectName() == QLatin1String("addPage"); }));
        QObject *dialog = submitWizard(current());
        QVERIFY(dialog);
        QCOMPARE(m_service->requestsTo(QStringLiteral("frontend/ads/update/%1").arg(adId)).size(), 1);
        QVERIFY(tabTo(findItem(surfaceOf(dialog), QStringLiteral("successCloseButton"))));
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return settled() && current()->objectName() == QLatin1String("mainNavigation"); }));
    }

    void deleteOwnAd()
    {
        QObject *sheet = manageFirstOwnAd();
        QVERIFY(sheet);
        const qint64 adId = sheet->property("adId").toLongLong();
        QVERIFY(tabTo(findItem(surfaceOf(sheet), QStringLiteral("manageAdActions"))));
        QVERIFY(arrowTo(Qt::Key_Down, [](QQuickItem *row) { return row->objectName() == QLatin1String("manageAdDelete"); }));
        key(Qt::Key_Return);
        QObject *question = shownSheet(QStringLiteral("deleteAdDialog"));
        QVERIFY(question);
        QVERIFY(tabTo(findItem(surfaceOf(question), QStringLiteral("deleteAdConfirm"))));
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !m_service->requestsTo(QStringLiteral("frontend/ads/softDestroy/%1").arg(adId)).isEmpty(); }));
    }

    // The ad page of ad 1065, its actions reached with Tab; `action` pressed with Enter.
    QQuickItem *pressAdAction(const QString &action)
    {
        QQuickItem *page = open(QStringLiteral("AdDetailPage"), {{QStringLiteral("adId"), 1065}});
        if (!page || !waitUntil([&] { return page->property("hasAd").toBool(); })
            || !tabTo(findItem(page, action)))
            return nullptr;
        key(Qt::Key_Return);
        return page;
    }

    void reportAnAd()
    {
        QVERIFY(pressAdAction(QStringLiteral("adDetailReport")));
        QObject *sheet = shownSheet(QStringLiteral("adReportBottomSheet"));
        QVERIFY(sheet);
        // The reasons are one stop: the second chosen with the arrows and Enter.
        QQuickItem *reasons = findItem(surfaceOf(sheet), QStringLiteral("adReportReasons"));
        QVERIFY(tabTo(reasons));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        auto *report = sheet->property("controller").value<QObject *>();
        const QStringList all = report->property("reasons").toStringList();
        QVERIFY(all.size() > 1);
        QCOMPARE(report->property("selectedReason").toString(), all.at(1));
        QVERIFY(tabTo(findItem(surfaceOf(sheet), QStringLiteral("adReportConfirm"))));
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !m_service->requestsTo(QStringLiteral("frontend/supports/store")).isEmpty(); }));
    }

    // "چت با من" on the ad page (with the first message when there is no chat yet) opens the
    // chat; the back key leaves it, and the keyboard is back on "چت با من", with its ring.
    void chatAndBack()
    {
        QQuickItem *page = pressAdAction(QStringLiteral("adDetailChatButton"));
        QVERIFY(page);
        QVERIFY(waitUntil([&] {
            return (settled() && current()->objectName() == QLatin1String("supportThreadPage"))
                   || !gone(QStringLiteral("firstMessageSheet"));
        }, 20000));
        if (!gone(QStringLiteral("firstMessageSheet"))) {
            QVERIFY(shownSheet(QStringLiteral("firstMessageSheet")));
            QVERIFY(waitUntil([&] { return focusedName(m_view.get()) == QLatin1String("firstMessageField"); }));
            velmora::testing::typeText(m_view.get(), QStringLiteral("سلام، آگهی هنوز هست؟"));
            QVERIFY(tabTo(named(QStringLiteral("firstMessageSend"))));
            key(Qt::Key_Return);
        }
        QVERIFY(waitUntil([&] { return settled() && current()->objectName() == QLatin1String("supportThreadPage")
                                       && gone(QStringLiteral("firstMessageSheet")); }, 20000));
        QTest::keyClick(m_view.get(), Qt::Key_Left, Qt::AltModifier);
        QVERIFY(waitUntil([&] { return settled() && current() == page; }));
        QVERIFY2(waitUntil([&] { return within(m_view->activeFocusItem(), findItem(page, QStringLiteral("adDetailChatButton")))
                                        && showsFocus(m_view->activeFocusItem()); }),
                 qPrintable(focusedName(m_view.get())));
    }

    // Opens the sheet of a row ("<page>:<sheet>") over its page and answers it.
    QObject *openRowSheet(const QString &row)
    {
        const QString sheet = row.section(u':', 1);
        if (sheet == QLatin1String("updateOffer")) {
            // The update the service offers when the introduction starts, optional.
            if (!show(QStringLiteral("/")))
                return nullptr;
            QObject *dialog = current()->property("updateDialog").value<QObject *>();
            dialog->setProperty("barrierDismissible", true);
            QMetaObject::invokeMethod(dialog, "open");
            return shownSheet(QStringLiteral("onBoardingUpdateDialog"));
        }
        if (!show(QStringLiteral("/main")))
            return nullptr;
        if (sheet == QLatin1String("followers")) {
            QQuickItem *page = tab(3);
            // The people have arrived before the sheet opens.
            auto *controller = page->property("controller").value<QObject *>();
            if (!waitUntil([&] { return !controller->property("loadingCounts").toBool()
                                        && !controller->property("followers").toList().isEmpty(); }))
                return nullptr;
            QMetaObject::invokeMethod(page, "openFollowSheet", Q_ARG(QVariant, true));
            return shownSheet(QStringLiteral("followUsersListSheet"));
        }
        if (sheet == QLatin1String("noUpdate")) {
            // The settings page with the compulsory update it offers by itself put away.
            QQuickItem *page = tab(4);
            QPointer<QObject> offer = shownSheet(QStringLiteral("appUpdateDialog"));
            if (!offer)
                return nullptr;
            QMetaObject::invokeMethod(offer, "close");
            return waitUntil([&] { return !offer || !offer->property("visible").toBool(); }) ? page : nullptr;
        }
        if (sheet == QLatin1String("update")) {
            tab(4);  // the service offers a compulsory update: the settings page shows it
            return shownSheet(QStringLiteral("appUpdateDialog"));
        }
        if (sheet == QLatin1String("carLevel")) {
            QQuickItem *page = tab(0);
            return askForCarLevel(page->property("controller").value<QObject *>()) ? page : nullptr;
        }
        if (sheet == QLatin1String("filterList")) {
            QQuickItem *page = tab(0);
            if (!askForCarLevel(page->property("controller").value<QObject *>()))
                return nullptr;
            QMetaObject::invokeMethod(named(QStringLiteral("adsFiltersBar")), "openFilterList");
            return shownSheet(QStringLiteral("adFilterListDrawer"));
        }
        if (sheet == QLatin1String("range") || sheet == QLatin1String("place")) {
            QQuickItem *page = tab(0);
            auto *controller = page->property("controller").value<QObject *>();
            if (!askForCarLevel(controller))
                return nullptr;
            QQuickItem *bar = named(QStringLiteral("adsFiltersBar"));
            const QVariant entry = filterEntry(bar, controller, sheet == QLatin1String("range")
                                                                    ? QStringLiteral("سال ساخت")
                                                                    : QStringLiteral("محله یا شهر"));
            if (!entry.isValid())
                return nullptr;
            QMetaObject::invokeMethod(bar, "openFilterSheet", Q_ARG(QVariant, entry));
            return shownSheet(QStringLiteral("adFilterSheetDrawer"));
        }
        QQuickItem *page = open(QStringLiteral("AdDetailPage"), {{QStringLiteral("adId"), 1065}});
        waitUntil([&] { return page->property("hasAd").toBool(); });
        if (sheet == QLatin1String("owner"))  // the page of an ad whose owner has a number
            return page;
        const bool contact = sheet == QLatin1String("contact");
        QMetaObject::invokeMethod(page, contact ? "openContactSheet" : "askFirstMessage");
        return shownSheet(contact ? QStringLiteral("contactSheet") : QStringLiteral("firstMessageSheet"));
    }

    // Opens the page of a row over the main navigation (or as the first page) and answers the
    // page the key acts on.
    QQuickItem *openRowPage(const QString &page)
    {
        const bool first = page == QLatin1String("OnBoardingScreen") || page == QLatin1String("LoginScreen");
        if (!show(first ? (page == QLatin1String("LoginScreen") ? QStringLiteral("/login") : QStringLiteral("/"))
                        : QStringLiteral("/main")))
            return nullptr;
        if (first)
            return current();
        if (page == QLatin1String("MainNavigation"))
            return current();
        if (page == QLatin1String("/login")) {
            QVariant opened;
            QMetaObject::invokeMethod(m_opener, "openNamed", Q_RETURN_ARG(QVariant, opened),
                                      Q_ARG(QVariant, page));
            waitUntil([this] { return settled() && depth() == 2; });
            return current();
        }
        QVariantMap properties;
        if (page == QLatin1String("AdDetailPage"))
            properties.insert(QStringLiteral("adId"), 1001);
        else if (page == QLatin1String("UserProfilePage"))
            properties.insert(QStringLiteral("userId"), 2);
        else if (page == QLatin1String("SupportThreadPage"))
            properties.insert(QStringLiteral("supportId"), 1);
        else if (page == QLatin1String("VerifyCodeScreen"))
            properties.insert(QStringLiteral("mobile"), QStringLiteral("9121234567"));
        else if (page == QLatin1String("FullScreenGalleryPage"))
            properties.insert(QStringLiteral("images"), QVariantList{QVariantMap{
                {QStringLiteral("url"), m_service->pictureUrl(QStringLiteral("a"))},
                {QStringLiteral("fullUrl"), m_service->pictureUrl(QStringLiteral("a"))},
                {QStringLiteral("heroTag"), QStringLiteral("ad_image_1_0")}}});
        return open(page, properties);
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication();
        velmora::navigation::PageRegistry::instance()->clearForTesting();
        velmora::navigation::PageRegistry::registerShellPages();
        velmora::registerFeatureModules();
    }

    void init()
    {
        m_platform = std::make_unique<Platform>();
        m_service = std::make_unique<fake::FakeService>();
        QVERIFY(m_service->listen());
        qputenv("VELMORA_API_HOST", m_service->origin().toUtf8());
        m_auth = std::make_unique<velmora::AuthController>(velmora::ApiService(m_service->apiBase()),
                                                           m_platform->messenger.get());
        velmora::navigation::AppSession::instance()->setAuthController(m_auth.get());
    }

    void cleanup()
    {
        m_view.reset();
        m_opener = nullptr;
        velmora::navigation::AppSession::instance()->setAuthController(nullptr);
        m_auth.reset();
        m_service.reset();
        m_platform.reset();
    }

    void rules_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("keys");    // pressed in order, "," between them; "" for none
        QTest::addColumn<QString>("effect");  // closed, stays, focus:<name>, page:<n>,
                                              // request:<path>, signedIn, readingOrder,
                                              // keyboardIn:<name> (with its ring, in view)

        // Escape and Alt+Left leave every pushed page; the shell itself stays.
        QTest::newRow("ad detail, Escape") << "AdDetailPage" << "Escape" << "closed";
        QTest::newRow("ad detail, Alt+Left") << "AdDetailPage" << "Alt+Left" << "closed";
        QTest::newRow("viewer, Escape") << "FullScreenGalleryPage" << "Escape" << "closed";
        QTest::newRow("viewer, Alt+Left") << "FullScreenGalleryPage" << "Alt+Left" << "closed";
        QTest::newRow("user profile, Escape") << "UserProfilePage" << "Escape" << "closed";
        QTest::newRow("saved list, Alt+Left") << "BookmarksPage" << "Alt+Left" << "closed";
        QTest::newRow("liked list, Escape") << "LikesPage" << "Escape" << "closed";
        QTest::newRow("/login over the shell, Escape") << "/login" << "Escape" << "closed";
        QTest::newRow("/login over the shell, Alt+Left") << "/login" << "Alt+Left" << "closed";
        QTest::newRow("new ticket, Escape") << "CreateTicketPage" << "Escape" << "closed";
        QTest::newRow("chat thread, Alt+Left") << "SupportThreadPage" << "Alt+Left" << "closed";
        QTest::newRow("main navigation, Escape") << "MainNavigation" << "Escape" << "stays";

        // The first input has the keyboard when the screen opens.
        QTest::newRow("sign-in") << "LoginScreen" << "" << "focus:mobileField";
        QTest::newRow("code boxes") << "VerifyCodeScreen" << "" << "focus:codeBox0";
        QTest::newRow("profile completion") << "ProfileCompletionScreen" << "" << "focus:firstNameField";
        QTest::newRow("new ticket") << "CreateTicketPage" << "" << "focus:ticketTitleField";
        QTest::newRow("chat composer") << "SupportThreadPage" << "" << "focus:chatInputField";

        // Enter presses the focused button and submits the code from its boxes.
        QTest::newRow("sign-in button, Enter") << "LoginScreen" << "type:9121234567,focus:sendCodeButton,Enter"
                                               << "request:frontend/auth/otp/send";
        QTest::newRow("code boxes, Enter") << "VerifyCodeScreen" << "type:۱۲۳۴,Enter"
                                           << "request:frontend/auth/otp/verify";

        // The arrows turn the onboarding pages (right to left: Left is the next page).
        QTest::newRow("onboarding, Left") << "OnBoardingScreen" << "Left" << "page:1";
        QTest::newRow("onboarding, Left then Right") << "OnBoardingScreen" << "Left,Right" << "page:0";

        // Tab reaches every control of the ads page in reading order.
        QTest::newRow("ads page, Tab") << "MainNavigation" << "Tab" << "readingOrder";

        // Sheets and dialogs ("<page>:<sheet>") take the keyboard while they are shown.
        QTest::newRow("follow list sheet, Escape") << "FollowsPage:followers" << "Escape"
                                                   << "gone:followUsersListSheet";
        // The people are one stop (where the sheet opens): Tab goes round the sheet and comes
        // back to them, with its ring on the person.
        QTest::newRow("follow list sheet, Tab to the people") << "FollowsPage:followers" << "Tab,tabTo:followUsersSheetList"
                                                              << "ringIn:followUsersListSheet";
        // Tab reaches the bar's call button, Enter opens the contact sheet, Tab goes on in it.
        QTest::newRow("contact sheet, Tab and Enter") << "AdDetailPage:owner" << "tabTo:adDetailCallButton,Enter,Tab"
                                                      << "focusIn:contactSheet";
        QTest::newRow("contact sheet, Enter on copy") << "AdDetailPage:contact" << "focus:contactSheetCopy,Enter"
                                                      << "snack:شماره کپی شد";
        QTest::newRow("first message sheet") << "AdDetailPage:firstMessage" << "" << "focus:firstMessageField";
        // The keyboard passing through the gallery leaves its pictures and thumbnails where they
        // stood: a list shows the control that has the keyboard without shifting what fits.
        QTest::newRow("ad gallery, Tab through") << "AdDetailPage:owner" << "tabTo:adDetailGalleryThumbs,Tab"
                                                 << "still:adDetailGalleryPager+adDetailGalleryThumbs";
        QTest::newRow("range filter sheet") << "AdsPage:range" << "" << "focusIn:adFilterSheetDrawer:input";

        // A step that refuses to go on puts the keyboard on what is missing, in view.
        QTest::newRow("posting wizard, continue without a category") << "MainNavigation"
                                                                     << "tabTo:tabArea2,Enter,tabTo:basicNextButton,Enter"
                                                                     << "keyboardIn:categoryCard";
        QTest::newRow("update dialog") << "SettingsPage:update" << "" << "ringIn:appUpdateDialog";

        // A list is one Tab stop whose arrows move between its rows (over its headings), Home
        // and End to its first and last row.
        QTest::newRow("settings list, Down") << "SettingsPage:noUpdate" << "tabTo:settingsRows,Down"
                                             << "row:settingsRows:1";
        QTest::newRow("settings list, End then Home") << "SettingsPage:noUpdate" << "tabTo:settingsRows,End,Home"
                                                      << "row:settingsRows:first";
        QTest::newRow("settings list, End") << "SettingsPage:noUpdate" << "tabTo:settingsRows,End"
                                            << "row:settingsRows:last";
        QTest::newRow("filter list sheet, Down") << "AdsPage:filterList" << "Down" << "row:adFilterListRows:1";
        QTest::newRow("filter list sheet, End") << "AdsPage:filterList" << "End" << "row:adFilterListRows:last";
        // A level of places opened from its row: the keyboard in its rows, Down to the next.
        QTest::newRow("place filter, a province's places, Down") << "AdsPage:place"
                                                                 << "tabTo:filterLocationRows,Down,Enter,Down"
                                                                 << "row:filterLocationRows:1";
        // A filter applied from the filter list's sheet: the keyboard goes back to the bar of
        // filters whose button opened the list (rebuilt meanwhile), not to the category grid.
        QTest::newRow("filter list sheet, a filter applied") << "AdsPage:carLevel"
            << "focus:filterButton,Enter,shown:adFilterListDrawer,Enter,shown:adFilterSheetDrawer,type:۱۳۹۰,"
               "tabTo:adFilterSheetApply,Enter,gone:adFilterSheetDrawer"
            << "keyboardIn:adsFiltersBar";
        // Enter on a category tile: the keyboard goes once, to the new level's first tile.
        QTest::newRow("category tile, Enter") << "MainNavigation" << "filled:categoryMenuGrid,tabTo:categoryMenuGrid,Enter"
                                              << "once:categoryMenuGrid";

        // Tab and Shift+Tab leave a multi-line field; they type no tab into it.
        QTest::newRow("new ticket, Tab leaves the message") << "CreateTicketPage" << "focus:ticketMessageField,Tab"
                                                            << "focus:ticketSendButton";
        QTest::newRow("new ticket, Shift+Tab leaves the message") << "CreateTicketPage"
                                                                  << "focus:ticketMessageField,Shift+Tab"
                                                                  << "focus:ticketTitleField";

        // The clear button of the mobile field hands the keyboard back to the field.
        QTest::newRow("sign-in, clear the number") << "LoginScreen" << "type:912,click:mobileClearButton"
                                                   << "focus:mobileField";

        // The onboarding buttons show the keyboard's focus, and Enter presses them.
        QTest::newRow("onboarding, entry button focused") << "OnBoardingScreen" << "focus:enterButton"
                                                          << "ring:enterButton";
        QTest::newRow("onboarding, Enter on the entry button") << "OnBoardingScreen" << "focus:enterButton,Enter"
                                                               << "route:loginScreen";
        QTest::newRow("onboarding, Enter on the arrow") << "OnBoardingScreen" << "focus:nextButton,Enter" << "page:1";
        // Once the update offer is put away, the arrows turn the pages again.
        QTest::newRow("onboarding, Left after the update offer") << "OnBoardingScreen:updateOffer" << "Escape,gone:onBoardingUpdateDialog,Left"
                                                                 << "page:1";
    }

    void rules()
    {
        QFETCH(QString, page);
        QFETCH(QString, keys);
        QFETCH(QString, effect);
        if (page == QLatin1String("CreateTicketPage") || page == QLatin1String("SupportThreadPage")
            || page == QLatin1String("BookmarksPage") || page == QLatin1String("LikesPage")
            || page.startsWith(QLatin1String("FollowsPage")))
            QVERIFY(signIn());
        QObject *sheet = page.contains(u':') ? openRowSheet(page) : nullptr;
        QQuickItem *shown = sheet ? current() : openRowPage(page);
        QVERIFY2(shown && (sheet || !page.contains(u':')), qPrintable(page));
        const int depthBefore = depth();
        QQuickItem *below = depthBefore > 1
            ? stack()->property("currentItem").value<QQuickItem *>() : nullptr;
        Q_UNUSED(below);

        if (effect == QLatin1String("readingOrder"))
            return checkAdsReadingOrder();
        // Where the lists named after "still:" stand before the keys.
        QList<QPair<QPointer<QQuickItem>, QPointF>> lists;
        if (effect.startsWith(QLatin1String("still:"))) {
            // The gallery turns its pictures by itself every few seconds: not during this row,
            // and it stands on a picture before the lists are read.
            if (QQuickItem *gallery = named(QStringLiteral("adDetailGallery"))) {
                gallery->setProperty("autoAdvanceInterval", 1000000);
                QVERIFY(waitUntil([&] { return !gallery->property("sliding").toBool(); }));
            }
            for (const QString &name : effect.mid(6).split(u'+')) {
                QQuickItem *list = named(name);
                QVERIFY2(list && waitUntil([&] { return list->property("count").toInt() > 1
                                                        && !list->property("moving").toBool(); }),
                         qPrintable(name));
                velmora::testing::waitUntilSteady(m_view.get());
                lists.append({list, QPointF(list->property("contentX").toReal(), list->property("contentY").toReal())});
            }
        }

        // With "once:", the controls the keyboard visits from the last key on (a screen reader
        // announces each).
        QStringList visits;
        QPointer<QQuickItem> lastVisited;
        QObject visitCounter;  // (gone first: its connection goes with it)
        const QStringList keyList = keys.split(u',', Qt::SkipEmptyParts);
        for (const QString &key : keyList) {
            if (effect.startsWith(QLatin1String("once:")) && &key == &keyList.last()) {
                lastVisited = m_view->activeFocusItem();
                connect(m_view.get(), &QQuickWindow::activeFocusItemChanged, &visitCounter, [&] {
                    QQuickItem *item = m_view->activeFocusItem();
                    if (!item || item == lastVisited || !item->inherits("QQuickAbstractButton"))
                        return;
                    visits.append(item->parentItem() ? item->parentItem()->objectName() : item->objectName());
                    lastVisited = item;
                });
            }
            if (key.startsWith(QLatin1String("type:"))) {
                velmora::testing::typeText(m_view.get(), key.mid(5));
            } else if (key.startsWith(QLatin1String("focus:"))) {
                QQuickItem *target = named(key.mid(6));
                QVERIFY(target && target->isEnabled());
                // (A drawn control: its button.)
                auto *tap = target->inherits("QQuickControl") ? nullptr
                                                              : target->findChild<QQuickItem *>(QStringLiteral("keyboardTap"));
                (tap ? tap : target)->forceActiveFocus(Qt::TabFocusReason);
            } else if (key.startsWith(QLatin1String("tabTo:"))) {
                // Tab, as often as it takes, until the keyboard is on that control.
                QQuickItem *target = named(key.mid(6));
                QVERIFY(target);
                QStringList walk;
                for (int i = 0; i < 80 && !within(m_view->activeFocusItem(), target); ++i) {
                    press(m_view.get(), QStringLiteral("Tab"));
                    walk.append(focusedName(m_view.get()));
                }
                QVERIFY2(within(m_view->activeFocusItem(), target),
                         qPrintable(key + QStringLiteral(": ") + walk.mid(0, 12).join(u' ')));
            } else if (key.startsWith(QLatin1String("filled:"))) {
                // Until that list has its rows.
                QVERIFY(waitUntil([&] { QQuickItem *list = named(key.mid(7));
                                        return list && list->property("count").toInt() > 0; }));
            } else if (key.startsWith(QLatin1String("shown:"))) {
                QVERIFY2(shownSheet(key.mid(6)), qPrintable(key));
            } else if (key.startsWith(QLatin1String("showTab:"))) {
                QVERIFY(tab(key.mid(8).toInt()));
            } else if (key == QLatin1String("Home") || key == QLatin1String("End") || key == QLatin1String("Down")
                       || key == QLatin1String("Up")) {
                QTest::keyClick(m_view.get(), key == QLatin1String("Home") ? Qt::Key_Home
                                              : key == QLatin1String("End") ? Qt::Key_End
                                              : key == QLatin1String("Down") ? Qt::Key_Down : Qt::Key_Up);
            } else if (key.startsWith(QLatin1String("gone:"))) {
                // Until that sheet or dialog has closed.
                QVERIFY(waitUntil([&] { return gone(key.mid(5)); }));
            } else if (key.startsWith(QLatin1String("click:"))) {
                QQuickItem *target = named(key.mid(6));
                QVERIFY(waitUntil([&] { return target && target->isVisible() && target->isEnabled(); }));
                QVERIFY(tap(target));
            } else {
                // A dialog that has only just opened takes no Enter yet: a user reads it first.
                if (key == QLatin1String("Enter"))
                    velmora::testing::waitForDialogsToSettle(m_view.get());
                press(m_view.get(), key);
            }
        }

        if (effect == QLatin1String("closed")) {
            QVERIFY(waitUntil([&] { return settled() && depth() == depthBefore - 1; }));
            QVERIFY(current() != shown);
        } else if (effect == QLatin1String("stays")) {
            velmora::testing::allowStrayEffects();
            QCOMPARE(depth(), depthBefore);
            QCOMPARE(current(), shown);
        } else if (effect.startsWith(QLatin1String("focus:"))) {
            const QString name = effect.mid(6);
            QVERIFY2(waitUntil([&] { return focusedName(m_view.get()) == name; }),
                     qPrintable(focusedName(m_view.get())));
        } else if (effect.startsWith(QLatin1String("page:"))) {
            const int index = effect.mid(5).toInt();
            QVERIFY(waitUntil([&] { return shown->property("pageIndex").toInt() == index
                                           && !shown->property("sliding").toBool(); }));
        } else if (effect.startsWith(QLatin1String("request:"))) {
            QVERIFY(waitUntil([&] { return !m_service->requestsTo(effect.mid(8)).isEmpty(); }));
        } else if (effect.startsWith(QLatin1String("gone:"))) {
            QVERIFY(waitUntil([&] { return gone(effect.mid(5)); }));
            QCOMPARE(current(), shown);
        } else if (effect.startsWith(QLatin1String("focusIn:"))) {
            // A control inside the sheet holds the keyboard (":input": a text input).
            const QString where = effect.mid(8).section(u':', 0, 0);
            const bool input = effect.endsWith(QLatin1String(":input"));
            QVERIFY2(waitUntil([&] {
                QQuickItem *surface = surfaceOf(velmora::testing::findNamed(m_view->contentItem(), where));
                QQuickItem *item = m_view->activeFocusItem();
                return surface && item && item != surface && within(item, surface)
                       && (!input || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
            }), qPrintable(focusedName(m_view.get())));
        } else if (effect.startsWith(QLatin1String("ring:")) || effect.startsWith(QLatin1String("ringIn:"))) {
            const bool inSheet = effect.startsWith(QLatin1String("ringIn:"));
            QVERIFY2(waitUntil([&] {
                QQuickItem *surface = inSheet
                    ? surfaceOf(velmora::testing::findNamed(m_view->contentItem(), effect.mid(7))) : nullptr;
                QQuickItem *item = m_view->activeFocusItem();
                const bool placed = inSheet ? surface && within(item, surface)
                                            : item && item->objectName() == effect.mid(5);
                return placed && showsFocus(item);
            }), qPrintable(focusedName(m_view.get())));
            shot(QString::fromLatin1(QTest::currentDataTag()));
        } else if (effect.startsWith(QLatin1String("keyboardIn:"))) {
            // The keyboard on that control (or in it), with its ring, in the window's view.
            QVERIFY2(waitUntil([&] {
                QQuickItem *control = named(effect.mid(11));
                QQuickItem *item = m_view->activeFocusItem();
                if (!control || !within(item, control) || !showsFocus(item))
                    return false;
                const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                return QRectF(0, 0, m_view->width(), m_view->height()).contains(rect);
            }), qPrintable(focusedName(m_view.get())));
        } else if (effect.startsWith(QLatin1String("once:"))) {
            // The category grid's new level shown, the keyboard on one of its tiles with its
            // ring, having gone there straight from the tile pressed.
            QQuickItem *grid = named(QStringLiteral("categoryMenuGrid"));
            QQuickItem *menu = grid ? grid->parentItem() : nullptr;
            QVERIFY(menu);
            QVERIFY2(waitUntil([&] {
                QQuickItem *item = m_view->activeFocusItem();
                return menu->property("busyId").isNull() && !visits.isEmpty() && within(item, named(effect.mid(5)))
                       && showsFocus(item);
            }), qPrintable(visits.join(u' ') + QStringLiteral(" / ") + focusedName(m_view.get())));
            velmora::testing::waitUntilSteady(m_view.get());
            QVERIFY2(visits.size() == 1, qPrintable(visits.join(u' ')));
        } else if (effect.startsWith(QLatin1String("row:"))) {
            // "row:<list>:<n>", "first" or "last": that row of the list (counting only rows that
            // are controls: a heading is none) has the keyboard, with its ring.
            QQuickItem *list = named(effect.section(u':', 1, 1));
            QVERIFY(list);
            const QString which = effect.section(u':', 2);
            QList<int> controls;
            for (int i = 0; i < list->property("count").toInt(); ++i) {
                QQuickItem *row = nullptr;
                QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
                if (row && !row->findChildren<QQuickItem *>(QStringLiteral("keyboardTap")).isEmpty())
                    controls.append(i);
            }
            QVERIFY(controls.size() > 2);
            const int wanted = which == QLatin1String("first") ? controls.first()
                             : which == QLatin1String("last") ? controls.last() : controls.at(which.toInt());
            QVERIFY2(waitUntil([&] {
                auto *row = list->property("currentItem").value<QQuickItem *>();
                return list->property("currentIndex").toInt() == wanted && within(m_view->activeFocusItem(), row)
                       && showsFocus(m_view->activeFocusItem());
            }), qPrintable(QStringLiteral("row %1 of %2 wanted, the keyboard on %3 (row %4)")
                               .arg(wanted).arg(controls.size()).arg(focusedName(m_view.get()))
                               .arg(list->property("currentIndex").toInt())));
        } else if (effect.startsWith(QLatin1String("still:"))) {
            velmora::testing::waitUntilSteady(m_view.get());
            for (const auto &[list, before] : std::as_const(lists)) {
                QVERIFY(list);
                QVERIFY2(waitUntil([&] { return !list->property("moving").toBool(); }), qPrintable(list->objectName()));
                const QPointF after(list->property("contentX").toReal(), list->property("contentY").toReal());
                QVERIFY2(qFuzzyCompare(after.x() + 1, before.x() + 1) && qFuzzyCompare(after.y() + 1, before.y() + 1),
                         qPrintable(QStringLiteral("%1 moved from %2,%3 to %4,%5").arg(list->objectName())
                                        .arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
            }
        } else if (effect.startsWith(QLatin1String("snack:"))) {
            QVERIFY(waitUntil([&] {
                QQuickItem *text = named(QStringLiteral("snackBarText"));
                return text && text->isVisible() && text->property("text").toString() == effect.mid(6);
            }));
        } else if (effect.startsWith(QLatin1String("route:"))) {
            QVERIFY(waitUntil([&] { return settled() && current()->objectName() == effect.mid(6); }));
        } else if (effect == QLatin1String("signedIn")) {
            QVERIFY(waitUntil([&] { return m_auth->isLoggedIn() && settled()
                                           && current()->objectName() == QLatin1String("mainNavigation"); }));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown effect ") + effect));
        }
    }

    // The roads a keyboard user walks, each from the first key to its end.
    void roads_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("post an ad, first step to the success dialog") << "post";
        QTest::newRow("edit an own ad through its manage sheet") << "edit";
        QTest::newRow("delete an own ad through its manage sheet") << "delete";
        QTest::newRow("report an ad") << "report";
        QTest::newRow("like an ad") << "frontend/ads/like/1065";
        QTest::newRow("save an ad") << "frontend/ads/bookmark/1065";
        QTest::newRow("share an ad") << "share";
        QTest::newRow("chat about an ad and come back") << "chat";
    }
    void roads()
    {
        QFETCH(QString, road);
        QVERIFY(signIn());
        QVERIFY(show(QStringLiteral("/main")));
        if (road == QLatin1String("post"))
            return postAnAd();
        if (road == QLatin1String("edit"))
            return editOwnAd();
        if (road == QLatin1String("delete"))
            return deleteOwnAd();
        if (road == QLatin1String("report"))
            return reportAnAd();
        if (road == QLatin1String("chat"))
            return chatAndBack();
        if (road == QLatin1String("share")) {
            velmora::testing::FakeShare share(m_platform->messenger.get());
            QVERIFY(pressAdAction(QStringLiteral("adDetailShare")));
            QVERIFY(waitUntil([&] { return share.shared.size() == 1; }));
            return;
        }
        const bool like = road.contains(QLatin1String("like"));
        QVERIFY(pressAdAction(like ? QStringLiteral("adDetailLike") : QStringLiteral("adDetailBookmark")));
        QVERIFY(waitUntil([&] { return !m_service->requestsTo(road).isEmpty(); }));
    }

private:
    // From the search field on, Tab stops at the app bar's controls right to left, then at the
    // category grid, one stop whose arrows walk every tile in grid order, then at the rows, one
    // stop whose Down walks every row in list order, then past the list; Shift+Tab comes back
    // to the row it left.
    void checkAdsReadingOrder()
    {
        QQuickItem *ads = named(QStringLiteral("adsPage"));
        QVERIFY(ads);
        QObject *controller = ads->property("controller").value<QObject *>();
        QVERIFY(waitUntil([&] { return controller->property("count").toInt() > 0
                                       && controller->property("categories").toList().size() > 0
                                       && !controller->property("isLoading").toBool(); }));
        QQuickItem *search = named(QStringLiteral("adsSearchKey"));
        QVERIFY(search);
        search->forceActiveFocus(Qt::TabFocusReason);
        const auto tileName = [](QQuickItem *item) {
            const QString name = item && item->parentItem() ? item->parentItem()->objectName() : QString();
            return name.startsWith(QLatin1String("categoryTile_")) ? name : QString();
        };
        QStringList seen{focusedName(m_view.get())};
        for (int i = 0; i < 30 && tileName(m_view->activeFocusItem()).isEmpty(); ++i) {
            press(m_view.get(), QStringLiteral("Tab"));
            QQuickItem *item = m_view->activeFocusItem();
            QVERIFY(item);
            QVERIFY2(item->objectName() != QLatin1String("adListItemKey"), qPrintable(seen.join(QLatin1Char(' '))));
            seen.append(tileName(item).isEmpty() ? item->objectName() : tileName(item));
        }
        QCOMPARE(seen.mid(0, 3), (QStringList{QStringLiteral("adsSearchKey"), QStringLiteral("adsCityKey"),
                                              QStringLiteral("adsMenuKey")}));
        // Tiles right to left, row by row; every tile of the level is reached.
        QList<QPointF> tiles;
        const int categories = controller->property("categories").toList().size();
        for (int i = 0; i < categories + 2; ++i) {
            QQuickItem *item = m_view->activeFocusItem();
            QVERIFY2(!tileName(item).isEmpty(), qPrintable(focusedName(m_view.get())));
            const QPointF corner = item->mapToScene(QPointF(item->width(), 0));
            if (!tiles.isEmpty() && tiles.last() == corner)
                break;
            tiles.append(corner);
            press(m_view.get(), QStringLiteral("Left"));
        }
        QVERIFY2(tiles.size() == categories,
                 qPrintable(QStringLiteral("%1 tiles of %2 reached; the walk: %3")
                                .arg(tiles.size())
                                .arg(categories)
                                .arg(seen.join(QLatin1Char(' ')))));
        for (int i = 1; i < tiles.size(); ++i) {
            const bool nextLine = tiles[i].y() > tiles[i - 1].y() + 1;
            QVERIFY(nextLine || (qAbs(tiles[i].y() - tiles[i - 1].y()) < 1 && tiles[i].x() < tiles[i - 1].x()));
        }
        // Tab: the rows, from the first; Down walks every row, in the order of the list.
        press(m_view.get(), QStringLiteral("Tab"));
        const auto rowId = [this] {
            QQuickItem *item = m_view->activeFocusItem();
            return item && item->objectName() == QLatin1String("adListItemKey")
                       ? item->parentItem()->property("ad").toMap().value("id").toLongLong()
                       : qint64(-1);
        };
        const int rows = controller->property("count").toInt();
        QList<qint64> rowIds;
        for (int i = 0; i < rows + 2 && rowIds.size() < rows; ++i) {
            const qint64 id = rowId();
            QVERIFY2(id >= 0, qPrintable(focusedName(m_view.get())));
            if (!rowIds.isEmpty() && rowIds.last() == id)
                break;
            rowIds.append(id);
            QTest::keyClick(m_view.get(), Qt::Key_Down);
        }
        QList<qint64> expected;
        auto *model = qobject_cast<QAbstractItemModel *>(controller->property("ads").value<QObject *>());
        QVERIFY(model);
        for (int i = 0; i < rows; ++i)
            expected.append(model->data(model->index(i, 0), Qt::UserRole + 1).toMap().value("id").toLongLong());
        QCOMPARE(rowIds, expected);
        // Tab leaves the rows; Shift+Tab comes back to the row it left.
        const qint64 left = rowId();
        press(m_view.get(), QStringLiteral("Tab"));
        QCOMPARE(rowId(), qint64(-1));
        press(m_view.get(), QStringLiteral("Shift+Tab"));
        QCOMPARE(rowId(), left);
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
