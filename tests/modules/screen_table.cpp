/*
 * Drives the app to one named screen after another and pairs each with what the layout checks
 * expect there. A row's opener gets the App, pushes or selects a page, waits for its data, calls
 * its methods by name and returns a Screen; a Screen with a null scope means a step on the way did
 * not come about. The helpers before the tables hold the longer routes, several of them shared by
 * rows. The two static tables are numbered as one run of indexes: addScreenRows creates the data
 * column and must run before addStateRows, and caseAt turns an index back into its row.
 */
#include "screen_table.h"

#include "support/key_input.h"

#include <QJSValue>
#include <QPointer>
#include <QTemporaryDir>

using namespace layouttest;

namespace screentable {

namespace {

// The keyboard brought with Tab, as a user does, onto `control` (the page scrolls it into
// view): where the user is when that control opens a sheet, which gives the keyboard back to
// it when it closes.
// `wanted` picks the control among the items that hold the keyboard (it and its ancestors).
bool tabOnto(App &app, const std::function<bool(QQuickItem *)> &wanted)
{
    // Walks from the item holding the keyboard up through its parents, so an outer control matches
    // when the focus sits on something inside it. With no focus item the loop body never runs and
    // the answer is false.
    const auto on = [&] {
        for (QQuickItem *item = app.view->activeFocusItem(); item; item = item->parentItem()) {
            if (wanted(item))
                return true;
        }
        return false;
    };
    // The test comes before each press, so a control that already has the keyboard gets no Tab at
    // all. The limit of 100 ends the loop on a page where the focus goes round without meeting the
    // control.
    for (int i = 0; i < 100 && !on(); ++i)
        QTest::keyClick(app.view.get(), Qt::Key_Tab);
    // Asked once more because the loop stops on its counter after the hundredth press, before
    // looking at where that press led.
    return on();
}

// The same onto the control of that objectName, once it is shown.
bool keyboardOn(App &app, const QString &name)
{
    // The item is looked up once and then compared by pointer, so another item that shares the
    // objectName does not count. If it is never shown, no key is pressed and the result is false.
    QQuickItem *control = app.waitFor(name);
    return control && tabOnto(app, [control](QQuickItem *item) { return item == control; });
}

// Pushes the detail page of one ad and returns it once the ad is there, or null when any wait runs
// out. Without `shownPart` the page is left at the position it opened with; with it, the list is
// scrolled to that part first.
QQuickItem *detail(App &app, qint64 id, const QString &shownPart = {})
{
    QQuickItem *page = app.push(QStringLiteral("AdDetailPage"), {{QStringLiteral("adId"), id}});
    auto *controller = page ? page->property("controller").value<QObject *>() : nullptr;
    // The end of loading is not enough: hasAd must hold too, so a load that ends without an ad
    // waits until the time runs out and gives null. Rows that need a failed load push the page
    // themselves.
    if (!controller
        || !waitUntil([&] { return !controller->property("isLoadingDetails").toBool() && page->property("hasAd").toBool(); },
                      kWait))
        return nullptr;
    if (!shownPart.isEmpty()) {
        // Scrolled so that part stands near the top; again if a late layout moves it.
        QQuickItem *part = app.waitFor(shownPart);
        // The part is measured inside the list's contentItem, because contentY is counted in that
        // item's coordinates and not in the page's.
        auto *list = shelltest::findItem(page, QStringLiteral("adDetailList"));
        auto *content = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
        if (!part || !content)
            return nullptr;
        // This condition acts as well as tests: while the list is off its target it moves it and
        // answers false, so the next poll measures again. A section above that grows late changes
        // the target, and the list follows it.
        const bool placed = waitUntil([&] {
            // The part's place within the content does not depend on how far the list is scrolled,
            // only on the layout. A part at 900 gives a target of 820, which leaves 80 pixels of
            // room above it.
            const qreal wanted = part->mapToItem(content, QPointF(0, 0)).y() - 80;
            // Within one pixel the list counts as placed, and then the part must also stand in the
            // upper half of the page. A contentY that was accepted while the part is still lower
            // down keeps the wait going.
            if (qAbs(list->property("contentY").toReal() - wanted) < 1)
                return part->mapToScene(QPointF(0, 0)).y() < page->height() / 2;
            list->setProperty("contentY", wanted);
            return false;
        }, kWait);
        if (!placed)
            return nullptr;
    }
    return page;
}

// The filter sheet of the ads page's filter labelled so, at the car level (eight filters),
// opened from its chip.
Screen filterSheet(App &app, const QString &label)
{
    // Each step feeds the next: the loaded page gives the controller, the car level gives the
    // filters, the bar gives the entry of that label, and the entry opens the sheet. A step that
    // fails returns an empty Screen before anything is opened.
    QQuickItem *page = app.tab(0);
    if (!app.waitLoaded(page))
        return {};
    auto *controller = page->property("controller").value<QObject *>();
    if (!shelltest::askForCarLevel(controller))
        return {};
    QQuickItem *bar = app.find(QStringLiteral("adsFiltersBar"));
    // The entry is the bar's own record for the label, handed on unchanged to openFilterSheet
    // below. A label that the bar does not offer leaves the variant invalid.
    const QVariant entry = shelltest::filterEntry(bar, controller, label);
    if (!entry.isValid())
        return {};
    // (The bar makes the chips it scrolls to.)
    if (!tabOnto(app, [&label](QQuickItem *item) {
            // The chips share one objectName, so the label property tells them apart.
            return item->objectName() == QLatin1String("inactiveFilterChip") && item->property("label").toString() == label;
        }))
        return {};
    // The sheet is opened by its method and not by a key press. The chip already has the keyboard
    // at this point, which is what lets a row check that closing the sheet gives it back.
    QMetaObject::invokeMethod(bar, "openFilterSheet", Q_ARG(QVariant, entry));
    return app.sheet(app.popup(QStringLiteral("adFilterSheetDrawer")));
}

// The ads page at the car level (category 211): the crumb strip shows its trail.
QQuickItem *adsPageAtCars(App &app)
{
    // Returns the page only when the controller, the crumb strip and the page itself have all
    // settled; a null return means one of them did not. carLevelFiltersBar builds on it.
    QQuickItem *page = app.tab(0);
    if (!app.waitLoaded(page))
        return nullptr;
    auto *controller = page->property("controller").value<QObject *>();
    if (!shelltest::askForCarLevel(controller))
        return nullptr;
    // More than two crumbs means indexes 0, 1 and 2 exist, and breadcrumbChip2 waited for below is
    // the third of them. The navigation must have ended as well, since the trail alone does not
    // say so.
    if (!waitUntil([&] { return controller->property("breadcrumbs").toList().size() > 2
                                && !controller->property("isNavigating").toBool(); }, kWait))
        return nullptr;
    // The strip is on screen with its last crumb, opened all the way.
    if (!app.waitLoaded(page) || !app.waitFor(QStringLiteral("breadcrumbChip2")))
        return nullptr;
    // The box counts as open within half a pixel of 48, so a height of 47.6 passes and 47.4 keeps
    // waiting. Measured earlier, the strip's items would still be on their way to their places.
    QQuickItem *box = app.find(QStringLiteral("adsBreadcrumbsBox"));
    if (!box || !waitUntil([&] { return qAbs(box->height() - 48) < 0.5; }, kWait))
        return nullptr;
    return page;
}

// A sheet's menu one or two levels down, so its crumbs and its back row show: `menu` is the
// objectName of the view whose `navigation` walks the tree, `ids` the nodes opened in turn.
Screen sheetBelowTop(App &app, QObject *popup, const QString &menu, const QList<int> &ids)
{
    // An empty scope skips the wait for the menu, leaves `navigation` null and ends in an empty
    // Screen, so the sheet, its menu and its navigation share one failure path.
    Screen screen = app.sheet(popup);
    QQuickItem *view = screen.scope ? app.waitFor(menu) : nullptr;
    auto *navigation = view ? view->property("navigation").value<QObject *>() : nullptr;
    if (!navigation)
        return {};
    // One helper serves two kinds of tree: a navigation that has tapPlace(qint64) is walked with
    // it, any other with tapItem. indexOfMethod wants the normalized signature and gives -1 when
    // there is none, so a changed parameter type would silently choose tapItem.
    const bool places = navigation->metaObject()->indexOfMethod("tapPlace(qint64)") >= 0;
    for (int id : ids) {
        QString outcome;
        // The ids must run from the top downwards, since each tap opens the level the next one is
        // tapped in: {2, 21} opens 2 and then 21 under it. `outcome` is there because the return
        // type has to be named for the call to match; its text is not read.
        QMetaObject::invokeMethod(navigation, places ? "tapPlace" : "tapItem", Q_RETURN_ARG(QString, outcome),
                                  Q_ARG(qint64, id));
    }
    return screen;
}

// The node of that id among the posting controller's shown level, once it is there.
QVariant wizardNode(QObject *controller, const char *listProperty, int wanted)
{
    // Polls the list because the level may arrive after the call. The variant stays invalid when
    // the id never shows up, so callers test isValid before they use it.
    QVariant node;
    waitUntil([&] {
        for (const QVariant &n : controller->property(listProperty).toList()) {
            // The controller's nodes are records of its own (gadgets), not maps.
            const QMetaObject *record = n.metaType().metaObject();
            // A gadget has a metaobject and its id is read through that; a map has none, `record`
            // is null and the id comes from its "id" key. The copy inside the variant is read in
            // place through constData.
            const int id = record ? record->property(record->indexOfProperty("id")).readOnGadget(n.constData()).toInt()
                                  : n.toMap().value(QStringLiteral("id")).toInt();
            if (id == wanted)
                node = n;
        }
        return node.isValid();
    }, kWait);
    return node;
}

// The posting wizard's picker opened one level down (category 2 or province 2).
Screen pickerBelowTop(App &app, const char *open, const QString &sheetName, const char *listProperty,
                      const char *openChildren)
{
    // `open` is called on the page and `openChildren` on its controller, while `listProperty`
    // names the controller's list of the level on show. The four names have to belong to the same
    // picker, categories or places.
    QQuickItem *page = app.tab(2);
    if (!app.waitLoaded(page))
        return {};
    auto *controller = page->property("controller").value<QObject *>();
    QMetaObject::invokeMethod(page, open);
    Screen screen = app.sheet(app.popup(sheetName));
    // The node is looked for after the sheet has been asked for, and the two results are tested
    // together. The id 2 is fixed here, so both pickers go down into the node with that id.
    const QVariant node = wizardNode(controller, listProperty, 2);
    if (!screen.scope || !node.isValid())
        return {};
    // The whole node goes back to the controller, not its id, so the value must be the one read
    // from its own list.
    QMetaObject::invokeMethod(controller, openChildren, Q_ARG(QVariant, node));
    // The level's own crumb is shown once the picker has made its view of the level.
    const bool shown = waitUntil([&] {
        // The crumb list is looked up anew on each poll, as the picker may make it only now. A
        // count of 1 is not enough: the second crumb is the sign that the lower level is shown.
        QQuickItem *crumbs = app.find(QStringLiteral("crumbList"));
        return crumbs && crumbs->property("count").toInt() > 1;
    }, kWait);
    // The Screen was taken before going down a level; the sheet is the same one, so it still
    // describes what is shown.
    return shown ? screen : Screen{};
}

// The ads page at the car level (eight filters): its filters bar.
QQuickItem *carLevelFiltersBar(App &app)
{
    // Goes through adsPageAtCars, so the crumb strip above the bar is fully open before the bar is
    // handed out.
    QQuickItem *page = adsPageAtCars(app);
    if (!page)
        return nullptr;
    auto *controller = page->property("controller").value<QObject *>();
    QQuickItem *bar = app.find(QStringLiteral("adsFiltersBar"));
    // More than one entry shows that the bar holds the filters of the level. The navigation flag
    // is asked again because the waits before this one were for the strip and not for the bar.
    if (!bar || !waitUntil([&] { return bar->property("entries").toList().size() > 1
                                && !controller->property("isNavigating").toBool(); }, kWait))
        return nullptr;
    return bar;
}

// The manage sheet of the user's first own ad (network page, "my ads" tab).
QObject *manageSheet(App &app)
{
    // Returns the sheet as a plain object, or null if the tab or its ads do not come. Callers
    // either wrap it with app.sheet or act on it to reach the next dialog.
    QQuickItem *page = app.push(QStringLiteral("FollowsPage"), {{QStringLiteral("initialTab"), 1}});
    QQuickItem *tab = page ? app.waitFor(QStringLiteral("myAdsTab")) : nullptr;
    if (!tab || !app.waitLoaded(page))
        return nullptr;
    auto *ads = qobject_cast<QAbstractItemModel *>(tab->property("model").value<QObject *>());
    // The sheet is opened for row 0 below, so the model must have a row first. A tab without a
    // usable model fails here too, after the full wait, since `ads` is tested inside the
    // condition.
    if (!waitUntil([&] { return ads && ads->rowCount() > 0; }, kWait))
        return nullptr;
    QMetaObject::invokeMethod(tab, "openManageSheet", Q_ARG(QVariant, 0));
    return app.popup(QStringLiteral("manageAdSheet"));
}

// The posting wizard on a stored ad at the step given (0: basic, 1: form, 2: final).
QQuickItem *storedAdWizard(App &app, qint64 adId, int step, bool upgrade = false)
{
    // The properties are given at the push, so the wizard starts on the stored ad and at the
    // wanted step without walking through the earlier ones.
    QQuickItem *page = app.push(QStringLiteral("AddPage"), {{QStringLiteral("adId"), adId},
                                                           {QStringLiteral("initialStep"), step},
                                                           {QStringLiteral("isUpgrade"), upgrade}});
    auto *controller = page ? page->property("controller").value<QObject *>() : nullptr;
    // The order matters: the wizard must show its steps and have its schema before the step number
    // means anything. The conditions stop at the first failure, and the two waits have their own
    // time limits.
    const bool there = controller
                       && waitUntil([&] { return page->property("screen").toString() == QLatin1String("steps")
                                                 && !controller->property("isLoadingSchema").toBool(); }, kWait)
                       && waitUntil([&] { return controller->property("currentStep").toInt() == step; }, kWait);
    return there ? page : nullptr;
}

// The dialog the final step of an upgrade shows after its submit (the posting tab has a
// final step of its own: the pushed page's is looked for).
Screen finalStepDialog(App &app, const QString &name)
{
    // The page is opened as an upgrade of ad 1001 on step 2. A row that scripts the service's
    // answer for this submit has to name the same ad in its path.
    QQuickItem *page = storedAdWizard(app, 1001, 2, true);
    QQuickItem *submit = nullptr;
    if (!page
        || !waitUntil([&] { submit = shelltest::findItem(page, QStringLiteral("submitButton")); return submit != nullptr; },
                      kWait))
        return {};
    // The button's own `tapped` is invoked, so neither its place on screen nor the scroll position
    // plays a part.
    QMetaObject::invokeMethod(submit, "tapped");
    QObject *dialog = nullptr;
    if (!waitUntil([&] {
            // Looked up again on each poll, since the dialog may be created only after the answer.
            // It counts once `opened` is true, which a popup reports when its entering transition
            // is over, so positions read afterwards are the final ones.
            dialog = shelltest::findNamed(page, name);
            return dialog && dialog->property("opened").toBool();
        }, kWait))
        return {};
    return app.sheet(dialog);
}

// On the posting page, the first place without places under it, tapped as in its sheet. The
// places arrive apart from the categories: the choice waits until they are there. False when
// they never come.
bool choosePlace(QQuickItem *page, QObject *controller)
{
    // The flat list is used, not the level on show, so a place deep in the tree can be chosen
    // without opening its parents.
    if (!waitUntil([&] { return !controller->property("allLocationsFlat").toList().isEmpty(); }, kWait))
        return false;
    for (const QVariant &node : controller->property("allLocationsFlat").toList()) {
        const QMetaObject *record = node.metaType().metaObject();
        // Takes the first record in list order whose hasChildren is false. The nodes must be
        // gadgets with that property, as there is no reading from a map here.
        if (!record->property(record->indexOfProperty("hasChildren")).readOnGadget(node.constData()).toBool()) {
            // The tap is given to the page and not to the controller, so whatever the page does on
            // a choice happens too.
            QMetaObject::invokeMethod(page, "locationTapped", Q_ARG(QVariant, node));
            return true;
        }
    }
    // Reached when the list has arrived but each of its places has others under it.
    return false;
}

// The question before a new ad is sent again: its first sending went unanswered, its dialog
// was closed and the user presses submit again (a short form of category 111, one place).
Screen resendQuestion(App &app)
{
    // The scripted schema asks for a name and a description and has no custom fields or pricing
    // rules, so the two texts set further down are all this route fills in. It must be in place
    // before the category is chosen, because the form is fetched after that.
    app.service().script(QStringLiteral("GET"), QStringLiteral("frontend/ads/create"), fake::ScriptedAnswer{200, R"({
      "succeed": true, "status": 200, "message": "", "data": {
      "category": {"id": 111, "name": "آپارتمان", "slug": "cat-111"},
      "meta": {"language": "fa", "need_payment": false, "form": "create"},
      "base_fields": [
        {"name": "name", "label": "عنوان آگهی", "type": "text", "input_type": "text", "required": true},
        {"name": "description", "label": "توضیحات آگهی", "type": "textarea", "input_type": "textarea", "required": true}],
      "custom_fields": [], "pricing_rules": []}})"});
    // The body says the ad was stored, but the answer is marked as reset, so the sending counts as
    // unanswered although the service had a success to report.
    fake::ScriptedAnswer lost{200, R"({"succeed": true, "message": "آگهی شما ثبت شد."})"};
    lost.reset = true;
    app.service().script(QStringLiteral("POST"), QStringLiteral("frontend/ads/store"), lost, 1);
    QQuickItem *page = app.tab(2);
    if (!app.waitLoaded(page))
        return {};
    auto *controller = page->property("controller").value<QObject *>();
    // The path is walked level by level, since wizardNode looks only among the categories on show:
    // 11 appears after 1 is opened, and 111 after 11.
    for (const int id : {1, 11}) {
        const QVariant node = wizardNode(controller, "visibleCategories", id);
        if (!node.isValid())
            return {};
        QMetaObject::invokeMethod(controller, "openChildren", Q_ARG(QVariant, node));
    }
    const QVariant apartments = wizardNode(controller, "visibleCategories", 111);
    if (!apartments.isValid())
        return {};
    // The last category is tapped on the page instead of opened, because it is the choice itself
    // and not another level.
    QMetaObject::invokeMethod(page, "categoryTapped", Q_ARG(QVariant, apartments));
    if (!choosePlace(page, controller))
        return {};
    // Both texts are set on the first step before handleNext is called, which moves on from what
    // the fields hold at that moment.
    shelltest::findItem(page, QStringLiteral("titleField"))->setProperty("text", QStringLiteral("آپارتمان ۹۵ متری نوساز"));
    shelltest::findItem(page, QStringLiteral("descriptionField"))
        ->setProperty("text", QStringLiteral("آپارتمان نوساز با نور عالی، آسانسور و پارکینگ اختصاصی"));
    // Receives the return value of handleNext and handleSubmit, which as untyped QML functions
    // return a QVariant. It is not read: the waits on currentStep decide whether each step was
    // passed.
    QVariant passed;
    QMetaObject::invokeMethod(shelltest::findItem(page, QStringLiteral("basicFormStepView")), "handleNext",
                              Q_RETURN_ARG(QVariant, passed));
    // The step number can change before the form is built, so the wait also asks for a finished
    // schema and for the name field. handleSubmit below then finds a form with its fields in
    // place.
    if (!waitUntil([&] { return controller->property("currentStep").toInt() == 1
                                && !controller->property("isLoadingSchema").toBool()
                                && shelltest::findItem(page, QStringLiteral("baseField_name")); }, kWait))
        return {};
    QMetaObject::invokeMethod(shelltest::findItem(page, QStringLiteral("formStep")), "handleSubmit",
                              Q_RETURN_ARG(QVariant, passed));
    QQuickItem *submit = nullptr;
    // The button is taken only while currentStep is 2 and is set back to null otherwise, so
    // `submit` alone tells afterwards whether the final step was reached.
    waitUntil([&] {
        submit = controller->property("currentStep").toInt() == 2 ? shelltest::findItem(page, QStringLiteral("submitButton"))
                                                                  : nullptr;
        return submit != nullptr;
    }, kWait);
    if (!submit)
        return {};
    // The first sending: its answer is lost, and the user closes what the page says of it.
    QMetaObject::invokeMethod(submit, "tapped");
    QObject *unknown = nullptr;
    // The lost answer first shows up as the page's error dialog. It has to be open before it is
    // closed, or the close would come too early to count.
    if (!waitUntil([&] {
            unknown = shelltest::findNamed(page, QStringLiteral("errorDialog"));
            return unknown && unknown->property("opened").toBool();
        }, kWait))
        return {};
    QMetaObject::invokeMethod(unknown, "close");
    // The second press needs two things: the dialog gone from view, and the button enabled again
    // after the first sending. `visible` is asked because a popup stays visible while its leaving
    // transition runs.
    if (!waitUntil([&] { return !unknown->property("visible").toBool() && submit->isEnabled(); }, kWait))
        return {};
    // The same button, pressed a second time, now brings up the question in place of a plain
    // sending.
    QMetaObject::invokeMethod(submit, "tapped");
    return app.sheet(app.popup(QStringLiteral("resendDialog")));
}

// The question before an ad leaves without a picture whose upload failed: a picture added to
// a stored ad's wizard fails to upload, then the user presses submit.
Screen failedPicturesQuestion(App &app)
{
    // The failing answer is scripted ahead of everything else, so it is waiting when the picture
    // is uploaded.
    app.service().script(QStringLiteral("POST"), QStringLiteral("frontend/tmp_files/upload"),
                         fake::ScriptedAnswer{500, R"({"message": "خطای داخلی سرور"})"}, 1);
    QQuickItem *page = storedAdWizard(app, 1001, 2, true);
    auto *controller = page->property("controller").value<QObject *>();
    QQuickItem *section = shelltest::findItem(page, QStringLiteral("filesSection"));
    QObject *state = section ? section->property("sectionState").value<QObject *>() : nullptr;
    if (!state)
        return {};
    // Static, so the directory and the picture in it last until the program ends. A local one
    // would delete the file on return, while the wizard may still want to read it.
    static QTemporaryDir dir;
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 30));
    // The .png ending is more than a name: QImage::save picks the format from it.
    const QString path = dir.filePath(QStringLiteral("IMG_2042.png"));
    picture.save(path);
    QMetaObject::invokeMethod(state, "uploadFile", Q_ARG(QString, path));
    // The failure has to be known to the controller before submit is pressed, because the question
    // is about pictures already marked as failed.
    waitUntil([&] { return !controller->property("failedPictures").toStringList().isEmpty(); }, kWait);
    QQuickItem *submit = shelltest::findItem(page, QStringLiteral("submitButton"));
    if (!submit)
        return {};
    QMetaObject::invokeMethod(submit, "tapped");
    QObject *dialog = nullptr;
    waitUntil([&] {
        dialog = shelltest::findNamed(page, QStringLiteral("failedPicturesDialog"));
        return dialog && dialog->property("opened").toBool();
    }, kWait);
    return app.sheet(dialog);
}

// The images section of the posting wizard's first step, with one picture added.
QQuickItem *filesSection(App &app, bool withPicture)
{
    // Leaves the wizard at its first step. With `withPicture` false the section comes back as it
    // stands and nothing is uploaded.
    QQuickItem *page = app.tab(2);
    if (!app.waitLoaded(page))
        return nullptr;
    QQuickItem *section = app.waitFor(QStringLiteral("filesSection"));
    if (section && withPicture) {
        // Static for the file's sake: it must still exist while the section loads and shows it,
        // after this function has returned.
        static QTemporaryDir dir;
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(QColor(30, 120, 200));
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        picture.save(path);
        auto *state = section->property("sectionState").value<QObject *>();
        QMetaObject::invokeMethod(state, "uploadFile", Q_ARG(QString, path));
        // Uploaded: the picture is the ad's primary one.
        if (!waitUntil([&] { return call(state, "reportedPrimaryIdValue").isValid(); }, kWait))
            return nullptr;
    }
    return section;
}

// Text typed into the field of that objectName, as from the keyboard.
bool typeInto(App &app, const QString &field, const QString &text)
{
    QQuickItem *input = app.waitFor(field);
    if (!input)
        return false;
    // Keys are sent to the window and reach whichever item has the focus, so the field must take
    // it before the typing starts.
    input->forceActiveFocus(Qt::TabFocusReason);
    velmora::testing::typeText(app.view.get(), text);
    // The whole text is compared, not just its end, so leftovers from before or characters the
    // field refused make this false.
    return input->property("text").toString() == text;
}

// On the ads page at the car level, the filter labelled so applied, once the list has come.
bool applyFilter(App &app, const QString &label, const QString &value)
{
    // Starts from the page on show and does no navigation, as this runs when a row's screen is
    // already open. Without a current page or an ads page in it the function ends in false.
    QQuickItem *page = app.current() ? shelltest::findItem(app.current(), QStringLiteral("adsPage")) : nullptr;
    auto *controller = page ? page->property("controller").value<QObject *>() : nullptr;
    QQuickItem *bar = app.find(QStringLiteral("adsFiltersBar"));
    const QVariant entry = controller && bar ? shelltest::filterEntry(bar, controller, label) : QVariant();
    if (!entry.isValid())
        return false;
    // Starts as false, so a call that finds no matching method reads the same as a filter that was
    // refused, and the wait below is skipped in both cases.
    bool applied = false;
    // The filter is named by the id from the bar's entry, and the value is passed twice, as the
    // first and as the fourth argument. The last one is a default QJSValue, which is undefined in
    // JavaScript. All five are needed, since invokeMethod matches the argument list exactly.
    QMetaObject::invokeMethod(controller, "applyCategoryFilter", Q_RETURN_ARG(bool, applied), Q_ARG(QString, value),
                              Q_ARG(QString, QStringLiteral("year")),
                              Q_ARG(qint64, entry.toMap().value(QStringLiteral("id")).toLongLong()),
                              Q_ARG(QString, value), Q_ARG(QJSValue, QJSValue()));
    // Success needs the list to have finished loading and the clear mark of the applied chip to be
    // shown, since that mark is what the row presses next.
    return applied && waitUntil([&] {
        return !controller->property("isLoading").toBool() && app.waitFor(QStringLiteral("activeFilterChipClear"));
    }, kWait);
}

using S = Side;

}  // namespace

// Calls a method without arguments that returns a QVariant, as untyped QML functions do. A null
// object or a failed call gives an invalid variant, and value<QObject *>() of that is null, so
// openers can chain it onto a page that may not have come.
QVariant call(QObject *object, const char *method)
{
    QVariant result;
    if (object)
        QMetaObject::invokeMethod(object, method, Q_RETURN_ARG(QVariant, result));
    return result;
}

// Returns after two frames have been shown, or when the time runs out. The first may have been
// under way with the old state when this was called; the second was drawn after it.
void waitForFrames(QQuickWindow *window)
{
    int frames = 0;
    // The window is also the context object, so the count is raised in the window's thread even
    // when the signal comes from the render thread.
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
    window->update();
    // Each poll asks for another frame, because a window with nothing to change draws none and the
    // count could stay at 1.
    waitUntil([&] { window->update(); return frames >= 2; }, kWait);
    // The connection writes to a local counter through a reference, so it must not outlive this
    // call.
    QObject::disconnect(connection);
}

// screen -> how it is opened -> what it must show where.
const QList<Case> &cases()
{
    static const QList<Case> table = {
        {"ad detail, sections",
         [](App &a) { return Screen{detail(a, 1065, QStringLiteral("adDetailAttributesSection"))}; },
         {{QStringLiteral("مشخصات"), QStringLiteral("توضیحات آگهی")}, {}, {}}},
        {"ad detail, other ads of the owner",
         [](App &a) { return Screen{detail(a, 1065, QStringLiteral("adDetailUserAdsList"))}; },
         {{QStringLiteral("سایر آگهی‌های این کاربر")}, {}, {}}},
        {"report sheet",
         [](App &a) {
             QQuickItem *page = detail(a, 1065);
             // The keyboard is put on the report control first, so the pair below can expect it
             // back there after the sheet's back button.
             if (!page || !keyboardOn(a, QStringLiteral("adDetailReport")))
                 return Screen{};
             return a.sheet(call(page, "openReportSheet").value<QObject *>());
         },
         {{QStringLiteral("گزارش آگهی"), QStringLiteral("کلاهبرداری")},
          {{QStringLiteral("adReportBack"), S::End}, {QStringLiteral("adReportRadio"), S::End}},
          {}},
         {{QStringLiteral("adReportBack"), QStringLiteral("adDetailReport")}}},
        {"contact sheet",
         [](App &a) {
             QQuickItem *page = detail(a, 1065);
             // As with the report sheet, the opener holds the keyboard before the sheet opens, and
             // the pair expects it there again once the sheet is closed.
             if (!page || !keyboardOn(a, QStringLiteral("adDetailCallButton")))
                 return Screen{};
             return a.sheet(call(page, "openContactSheet").value<QObject *>());
         },
         {{QStringLiteral("نکات امنیتی قبل از تماس")}, {{QStringLiteral("contactSheetClose"), S::End}},
          {QStringLiteral("contactCallButton")}},
         {{QStringLiteral("contactSheetClose"), QStringLiteral("adDetailCallButton")}}},
        {"first message sheet",
         [](App &a) { return a.sheet(call(detail(a, 1065), "askFirstMessage").value<QObject *>()); },
         {{QStringLiteral("پیام شما به آگهی‌دهنده")}, {}, {}}},
        {"viewer, zoomed twice",
         [](App &a) {
             QQuickItem *page = detail(a, 1065);
             if (!page)
                 return Screen{};
             QMetaObject::invokeMethod(page, "openFullScreen", Q_ARG(QVariant, 0));
             QQuickItem *viewer = nullptr;
             // The current page can still be the ad detail while the viewer is coming in, so its
             // objectName is checked as well as the app being idle.
             waitUntil([&] {
                 viewer = a.current();
                 return viewer && viewer->objectName() == QLatin1String("fullScreenGalleryPage") && a.idle();
             }, kWait);
             QQuickItem *pager = viewer ? shelltest::findItem(viewer, QStringLiteral("fullScreenGalleryPager")) : nullptr;
             auto *picture = pager ? pager->property("currentItem").value<QQuickItem *>() : nullptr;
             // The picture must have finished loading before it is zoomed, and the pager may have
             // no current item, which fails the row here.
             if (!picture || !waitUntil([&] { return !picture->property("loading").toBool(); }, kWait))
                 return Screen{};
             // Two steps bring the picture to the 2x from which the pair below counts its four
             // presses of the zoom-in button.
             QMetaObject::invokeMethod(picture, "zoomStep");
             QMetaObject::invokeMethod(picture, "zoomStep");
             return Screen{viewer};
         },
         {{}, {{QStringLiteral("fullScreenGalleryBack"), S::Start}}, {}},
         // From 2x, the fourth step reaches 4x: the zoom-in button is done, and so is the
         // reset button once it has reset.
         {{QStringLiteral("zoomInButton"), QStringLiteral("zoomResetButton"), 4},
          {QStringLiteral("zoomResetButton"), QStringLiteral("zoomInButton")}}},
        {"ad detail, top",
         [](App &a) { return Screen{detail(a, 1065)}; },
         {{}, {{QStringLiteral("appBarBackButton"), S::Start}}, {}}},
        {"ads page",
         [](App &a) { QQuickItem *p = a.tab(0); return a.waitLoaded(p) ? Screen{p} : Screen{}; },
         {{}, {}, {}},
         // The clear mark of a search: the search field has the keyboard again.
         {{QStringLiteral("adsClearSearchButton"), QStringLiteral("adsSearchKey"), 1, [](App &a) {
               // A preparation is given only the App, so it finds the page and its controller
               // again from the page on show.
               QQuickItem *page = shelltest::findItem(a.current(), QStringLiteral("adsPage"));
               auto *controller = page ? page->property("controller").value<QObject *>() : nullptr;
               if (!controller)
                   return false;
               QMetaObject::invokeMethod(controller, "searchAds", Q_ARG(QString, QStringLiteral("پژو")));
               // Loading has to end first, and then the clear button has to be there, as it is the
               // control the row goes on to press.
               return waitUntil([&] { return !controller->property("isLoading").toBool(); }, kWait)
                      && a.waitFor(QStringLiteral("adsClearSearchButton"));
           }}}},
        {"category sheet",
         [](App &a) {
             QQuickItem *p = a.tab(0);
             if (!a.waitLoaded(p))
                 return Screen{};
             if (!keyboardOn(a, QStringLiteral("adsMenuChip")))
                 return Screen{};
             // The two empty variants stand for arguments left undefined. They cannot be dropped,
             // because the call is matched by the number of its arguments.
             QMetaObject::invokeMethod(p, "openCategoryFlow", Q_ARG(QVariant, QVariant()), Q_ARG(QVariant, QVariant()));
             return a.sheet(a.popup(QStringLiteral("categorySheet")));
         },
         {{}, {{QStringLiteral("categoryFlatMenuClose"), S::End}}, {}},
         {{QStringLiteral("categoryFlatMenuClear"), QStringLiteral("categoryFlatMenuSearch"), 1,
           [](App &a) { return typeInto(a, QStringLiteral("categoryFlatMenuSearch"), QStringLiteral("خودرو")); }},
          {QStringLiteral("categoryFlatMenuClose"), QStringLiteral("adsMenuChip")}}},
        {"city sheet",
         [](App &a) {
             QQuickItem *p = a.tab(0);
             if (!a.waitLoaded(p))
                 return Screen{};
             // The city chip gets the keyboard before its sheet opens, since the second pair below
             // expects it back on that chip.
             if (!keyboardOn(a, QStringLiteral("adsCityChip")))
                 return Screen{};
             QMetaObject::invokeMethod(p, "openCityFlow");
             return a.sheet(a.popup(QStringLiteral("locationSheet")));
         },
         {{QStringLiteral("انتخاب شهر")}, {{QStringLiteral("locationFlatMenuClose"), S::End}}, {}},
         {{QStringLiteral("locationFlatMenuClear"), QStringLiteral("locationFlatMenuSearch"), 1,
           [](App &a) { return typeInto(a, QStringLiteral("locationFlatMenuSearch"), QStringLiteral("تهران")); }},
          {QStringLiteral("locationFlatMenuClose"), QStringLiteral("adsCityChip")}}},
        // Below the top level: every crumb bar's dividers and the back rows point the reading way.
        {"ads page, crumbs",
         [](App &a) { return Screen{adsPageAtCars(a)}; },
         {{}, {{QStringLiteral("breadcrumbsHome"), S::Start}}, {}, /*frosted*/ false, /*arrowsRead*/ 6},
         // An applied filter cleared from its chip: the chip goes, the filter button (with the
         // count of what is applied) has the keyboard.
         {{QStringLiteral("activeFilterChipClear"), QStringLiteral("filterButton"), 1,
           [](App &a) { return applyFilter(a, QStringLiteral("سال ساخت"), QStringLiteral("1390|1400")); }}}},
        {"category sheet, second level",
         [](App &a) {
             QQuickItem *p = a.tab(0);
             if (!a.waitLoaded(p))
                 return Screen{};
             QMetaObject::invokeMethod(p, "openCategoryFlow", Q_ARG(QVariant, QVariant()), Q_ARG(QVariant, QVariant()));
             // Opens 2 and then 21 inside it, so the sheet has crumbs and a back row to read. The
             // row asks for at least 4 arrows; the city sheet below, one level less deep, asks for
             // 3.
             return sheetBelowTop(a, a.popup(QStringLiteral("categorySheet")), QStringLiteral("categoryFlatMenu"), {2, 21});
         },
         {{QStringLiteral("بازگشت")}, {{QStringLiteral("categoryFlatMenuClose"), S::End}}, {}, /*frosted*/ false, /*arrowsRead*/ 4}},
        {"city sheet, a province",
         [](App &a) {
             QQuickItem *p = a.tab(0);
             if (!a.waitLoaded(p))
                 return Screen{};
             QMetaObject::invokeMethod(p, "openCityFlow");
             return sheetBelowTop(a, a.popup(QStringLiteral("locationSheet")), QStringLiteral("locationFlatMenu"), {2});
         },
         {{QStringLiteral("برگشت")}, {{QStringLiteral("locationFlatMenuClose"), S::End}}, {}, /*frosted*/ false, /*arrowsRead*/ 3}},
        {"search dialog",
         [](App &a) {
             QQuickItem *p = a.tab(0);
             if (!a.waitLoaded(p))
                 return Screen{};
             // openSearchDialog returns the dialog itself, so it needs no search by name. The row
             // sets frosted, which allows the page to show through its surface.
             return a.sheet(call(p, "openSearchDialog").value<QObject *>());
         },
         {{}, {}, {}, /*frosted*/ true}},
        {"filter sheet, year range",
         [](App &a) { return filterSheet(a, QStringLiteral("سال ساخت")); },
         {{QStringLiteral("سال ساخت")}, {{QStringLiteral("adFilterSheetClose"), S::End}}, {}},
         {{QStringLiteral("adFilterSheetClose"), QStringLiteral("inactiveFilterChip")}}},
        {"filter sheet, place",
         [](App &a) { return filterSheet(a, QStringLiteral("محله یا شهر")); },
         {{}, {{QStringLiteral("adFilterSheetClose"), S::End}}, {}},
         {{QStringLiteral("filterLocationSearchClear"), QStringLiteral("filterLocationSearch"), 1,
           [](App &a) { return typeInto(a, QStringLiteral("filterLocationSearch"), QStringLiteral("تهران")); }}}},
        {"filter sheet, place, a province",
         [](App &a) {
             Screen screen = filterSheet(a, QStringLiteral("محله یا شهر"));
             // The field is waited for only if the sheet opened; otherwise `navigation` ends up
             // null and the row fails at once instead of after another full wait.
             QQuickItem *field = screen.scope ? a.waitFor(QStringLiteral("filterLocationField")) : nullptr;
             auto *navigation = field ? field->property("fieldState").value<QObject *>() : nullptr;
             if (!navigation)
                 return Screen{};
             QString outcome;
             // Here the field's state walks the place tree and tapPlace is called directly, unlike
             // sheetBelowTop, which takes a view's `navigation` and looks up the method.
             QMetaObject::invokeMethod(navigation, "tapPlace", Q_RETURN_ARG(QString, outcome), Q_ARG(qint64, 2));
             return screen;
         },
         {{QStringLiteral("برگشت")}, {{QStringLiteral("adFilterSheetClose"), S::End}}, {}, /*frosted*/ false, /*arrowsRead*/ 3}},
        {"filter sheet, a selection",
         [](App &a) { return filterSheet(a, QStringLiteral("برند خودرو")); },
         {{QStringLiteral("برند خودرو")}, {{QStringLiteral("adFilterSheetClose"), S::End}}, {}},
         {{QStringLiteral("filterSelectionSearchClear"), QStringLiteral("filterSelectionSearch"), 1,
           [](App &a) { return typeInto(a, QStringLiteral("filterSelectionSearch"), QStringLiteral("پژو")); }}}},
        {"filter list sheet",
         [](App &a) {
             // The chevron listed below is a trailing control, so it belongs on the left, S::End.
             // The bar is null when the car level was not reached.
             QQuickItem *bar = carLevelFiltersBar(a);
             return bar ? a.sheet(call(bar, "openFilterList").value<QObject *>()) : Screen{};
         },
         {{QStringLiteral("فیلترها")}, {{QStringLiteral("adFilterListRowChevron"), S::End}}, {}}},
        {"badges sheet",
         [](App &a) {
             QQuickItem *p = a.tab(0);
             if (!a.waitLoaded(p))
                 return Screen{};
             QQuickItem *row = nullptr;
             const bool found = waitUntil([&] {
                 // Only rows drawn in the window are looked at, and one without badges does not
                 // count. The loop has no break, so of several matches the last one listed is
                 // used.
                 for (QQuickItem *item : shownItems(p)) {
                     if (item->objectName() == QLatin1String("adListItem")
                         && !item->property("ad").toMap().value(QStringLiteral("allBadges")).toList().isEmpty())
                         row = item;
                 }
                 return row != nullptr;
             }, kWait);
             // `found` guards `row`, which is still null when no ad with badges came up in time.
             return found ? a.sheet(call(row, "openAllBadgesSheet").value<QObject *>()) : Screen{};
         },
         {{}, {}, {}}},
        {"posting wizard",
         [](App &a) { QQuickItem *p = a.tab(2); return a.waitLoaded(p) ? Screen{p} : Screen{}; },
         // The description's count ("0/1000") reads left to right at the line's end.
         {{}, {}, {QStringLiteral("descriptionCounter")}}},
        // A place chosen: "فرم جدید" beside "ادامه" can be pressed, and the place card shows it.
        {"posting wizard, a form begun",
         [](App &a) {
             QQuickItem *p = a.tab(2);
             if (!a.waitLoaded(p))
                 return Screen{};
             if (!choosePlace(p, p->property("controller").value<QObject *>()))
                 return Screen{};
             QQuickItem *newForm = a.waitFor(QStringLiteral("basicSecondaryButton"));
             // The second button becomes enabled only after the place is chosen, so waiting for it
             // also shows that the choice has arrived in the form.
             if (!newForm || !waitUntil([&] { return newForm->isEnabled(); }, kWait))
                 return Screen{};
             return Screen{p};
         },
         {{}, {}, {QStringLiteral("descriptionCounter")}}},
        {"posting form, an empty slider field",
         [](App &a) {
             QQuickItem *p = a.tab(2);
             if (!a.waitLoaded(p))
                 return Screen{};
             auto *controller = p->property("controller").value<QObject *>();
             // Apartments for sale (1, 11, 111): their form has slider fields, none filled
             // ("متراژ", "سال ساخت", "شارژ ماهانه").
             for (const int id : {1, 11, 111}) {
                 const QVariant node = wizardNode(controller, "visibleCategories", id);
                 if (!node.isValid())
                     return Screen{};
                 // 1 and 11 are opened to reach the level below them, while 111 is the category
                 // itself and is tapped. Each node is fetched from the level the previous call has
                 // put on show.
                 QMetaObject::invokeMethod(controller, id == 111 ? "onCategoryTap" : "openChildren", Q_ARG(QVariant, node));
             }
             // Goes to the form through the controller; no title or description is filled in on
             // this route.
             QMetaObject::invokeMethod(controller, "goToSchemaStep");
             QQuickItem *slider = nullptr;
             waitUntil([&] {
                 // The slider fields share one objectName, so the title picks the wanted one. The
                 // search starts at the window's content item, which takes in whatever page is
                 // shown.
                 for (QObject *field : velmora::testing::findAllNamed(a.view->contentItem(), QStringLiteral("sliderField"))) {
                     if (field->property("title").toString() == QStringLiteral("متراژ"))
                         slider = qobject_cast<QQuickItem *>(field);
                 }
                 return slider != nullptr;
             }, kWait);
             QQuickItem *form = a.find(QStringLiteral("formFlickable"));
             if (!slider || !form)
                 return Screen{};
             // That field near the top of the form; again if a late layout moves it.
             auto *content = form->property("contentItem").value<QQuickItem *>();
             // Works like the scrolling in `detail`: measure, move, answer false, and measure
             // again on the next poll. A field at 600 in the content gives a contentY of 560,
             // which leaves 40 pixels above it.
             const bool placed = waitUntil([&] {
                 const qreal wanted = slider->mapToItem(content, QPointF(0, 0)).y() - 40;
                 if (qAbs(form->property("contentY").toReal() - wanted) < 1)
                     return true;
                 form->setProperty("contentY", wanted);
                 return false;
             }, kWait);
             return placed ? Screen{p} : Screen{};
         },
         // Digits and a web address read left to right.
         {{}, {}, {QStringLiteral("sliderEntry"), QStringLiteral("gregorianEntry"), QStringLiteral("linkEntry")}}},
        {"support list",
         [](App &a) {
             QQuickItem *p = a.tab(1);
             auto *controller = p ? p->property("controller").value<QObject *>() : nullptr;
             // At least one ticket must be in the list before the page is judged, or an empty list
             // would pass without showing a row.
             if (!controller || !waitUntil([&] { return controller->property("count").toInt() > 0; }, kWait))
                 return Screen{};
             return a.waitLoaded(p) ? Screen{p} : Screen{};
         },
         {{}, {}, {}}},
        {"new ticket",
         [](App &a) { return Screen{a.push(QStringLiteral("CreateTicketPage"))}; },
         {{QStringLiteral("عنوان"), QStringLiteral("متن پیام"), QStringLiteral("قبل از ارسال")},
          {{QStringLiteral("appBarBackButton"), S::Start}}, {}}},
        {"network page",
         [](App &a) { QQuickItem *p = a.tab(3); return a.waitLoaded(p) ? Screen{p} : Screen{}; },
         {{}, {}, {}}},
        {"network page, own ads",
         [](App &a) {
             QQuickItem *p = a.push(QStringLiteral("FollowsPage"), {{QStringLiteral("initialTab"), 1}});
             QQuickItem *tab = p ? a.waitFor(QStringLiteral("myAdsTab")) : nullptr;
             auto *ads = tab ? qobject_cast<QAbstractItemModel *>(tab->property("model").value<QObject *>()) : nullptr;
             // The tab is judged with at least one ad in it. `ads` is tested inside the condition,
             // so a tab without a model ends in an empty Screen after the wait.
             if (!waitUntil([&] { return ads && ads->rowCount() > 0; }, kWait))
                 return Screen{};
             return a.waitLoaded(p) ? Screen{p} : Screen{};
         },
         {{}, {}, {}}},
        {"manage sheet of an own ad",
         [](App &a) { return a.sheet(manageSheet(a)); },
         {{}, {}, {}}},
        {"delete dialog of an own ad",
         [](App &a) {
             QObject *sheet = manageSheet(a);
             if (!sheet)
                 return Screen{};
             // Raises the sheet's own request to delete, and the dialog is then looked for by name
             // across the app, because it is not part of the sheet.
             QMetaObject::invokeMethod(sheet, "deleteRequested");
             return a.sheet(a.popup(QStringLiteral("deleteAdDialog")));
         },
         // Both questions put cancel first, at the right.
         {{}, {{QStringLiteral("deleteAdCancel"), S::Start}}, {}}},
        {"followers sheet",
         [](App &a) {
             QQuickItem *p = a.push(QStringLiteral("FollowsPage"));
             if (!a.waitLoaded(p))
                 return Screen{};
             // The people have arrived before the sheet opens: it shows them as they were.
             auto *controller = p->property("controller").value<QObject *>();
             // Both are asked: the counts must have finished loading and the list of followers
             // must have someone in it.
             if (!waitUntil([&] { return !controller->property("loadingCounts").toBool()
                                         && !controller->property("followers").toList().isEmpty(); }, kWait))
                 return Screen{};
             QMetaObject::invokeMethod(p, "openFollowSheet", Q_ARG(QVariant, true));
             Screen screen = a.sheet(a.popup(QStringLiteral("followUsersListSheet")));
             // An open sheet is not enough, since its rows are made after it. The wait for a row's
             // tap area keeps an empty sheet from being checked.
             if (screen.scope && !a.waitFor(QStringLiteral("followUserRowTap")))
                 return Screen{};
             return screen;
         },
         {{}, {}, {}}},
        {"like actions sheet",
         [](App &a) {
             QQuickItem *p = a.push(QStringLiteral("LikesPage"));
             if (!a.waitLoaded(p))
                 return Screen{};
             QQuickItem *card = a.waitFor(QStringLiteral("likeListCard"));
             if (!card)
                 return Screen{};
             // The card's own `like` is passed back to it, so the sheet is about the card that was
             // found.
             QMetaObject::invokeMethod(card, "openBottomSheet", Q_ARG(QVariant, card->property("like")));
             return a.sheet(a.popup(QStringLiteral("likeActionsSheet")));
         },
         {{}, {}, {}}},
        {"likes",
         [](App &a) { QQuickItem *p = a.push(QStringLiteral("LikesPage")); return a.waitLoaded(p) ? Screen{p} : Screen{}; },
         {{}, {{QStringLiteral("appBarBackButton"), S::Start}}, {}}},
        {"saved ads",
         [](App &a) { QQuickItem *p = a.push(QStringLiteral("BookmarksPage")); return a.waitLoaded(p) ? Screen{p} : Screen{}; },
         {{}, {{QStringLiteral("appBarBackButton"), S::Start}}, {}}},
        {"settings",
         [](App &a) {
             QQuickItem *p = a.tab(4);
             if (!p || !waitUntil([&] { return p->property("hasInformation").toBool(); }, kWait) || !a.waitLoaded(p))
                 return Screen{};
             // Out of the way: the page offers the service's compulsory update by itself.
             QPointer<QObject> offer = a.popup(QStringLiteral("appUpdateDialog"));
             // The row counts on the offer coming up: without it the page is not judged, since a
             // late dialog could still cover it.
             if (!offer)
                 return Screen{};
             QMetaObject::invokeMethod(offer, "close");
             // Closed, it goes.
             if (!waitUntil([&] { return !offer || !offer->property("visible").toBool(); }, kWait))
                 return Screen{};
             return a.waitFor(QStringLiteral("settingsList")) ? Screen{p} : Screen{};
         },
         {{}, {}, {}}},
        {"update dialog over onboarding",
         [](App &a) {
             // The service offers a compulsory update: onboarding shows it by itself.
             QQuickItem *p = a.pushNamed(QStringLiteral("/"));
             QObject *dialog = nullptr;
             // The dialog is searched for under the pushed page, so one of the same name elsewhere
             // is not taken, and it must be fully opened before its positions are read.
             const bool opened = p && waitUntil([&] {
                 dialog = shelltest::findNamed(p, QStringLiteral("onBoardingUpdateDialog"));
                 return dialog && dialog->property("opened").toBool();
             }, kWait);
             return opened ? a.sheet(dialog) : Screen{};
         },
         {{}, {}, {}}},
        {"sign-out question",
         [](App &a) {
             QQuickItem *p = a.tab(4);
             if (!p || !waitUntil([&] { return p->property("hasInformation").toBool(); }, kWait))
                 return Screen{};
             QObject *offer = a.popup(QStringLiteral("appUpdateDialog"));
             if (!offer)
                 return Screen{};
             // `offer` is not touched again after this call, so a plain pointer is enough here,
             // unlike in the settings row, which goes on to watch the dialog disappear.
             QMetaObject::invokeMethod(offer, "close");
             QMetaObject::invokeMethod(p, "handleLogout");
             return a.sheet(a.popup(QStringLiteral("logoutConfirmDialog")));
         },
         {{}, {{QStringLiteral("logoutCancelButton"), S::Start}}, {}}},
        {"update dialog",
         [](App &a) {
             // The service offers a compulsory update: the settings page shows it by itself.
             return a.tab(4) ? a.sheet(a.popup(QStringLiteral("appUpdateDialog"))) : Screen{};
         },
         {{}, {}, {}}},
        {"profile editor",
         [](App &a) { return Screen{a.push(QStringLiteral("EditProfileScreen"))}; },
         // The public address and the user name are Latin and read left to right.
         {{}, {{QStringLiteral("appBarBackButton"), S::Start}},
          {QStringLiteral("publicAddress"), QStringLiteral("usernameField")}}},
        {"posting images: source sheet",
         [](App &a) {
             QQuickItem *section = filesSection(a, false);
             if (!section)
                 return Screen{};
             QMetaObject::invokeMethod(section, "showSourceSheet");
             return a.sheet(a.popup(QStringLiteral("imageSourceSheet")));
         },
         {{}, {}, {}}},
        {"posting images: picture options sheet",
         [](App &a) {
             QQuickItem *section = filesSection(a, true);
             if (!section)
                 return Screen{};
             // Index 0 is the picture that filesSection has just uploaded, so the sheet always has
             // one to act on.
             QMetaObject::invokeMethod(section, "openItemOptions", Q_ARG(QVariant, 0));
             return a.sheet(a.popup(QStringLiteral("imageOptionsSheet")));
         },
         {{}, {}, {}}},
        {"posting form: multi-choice sheet",
         [](App &a) {
             QQuickItem *days = storedAdWizard(a, 1053, 1) ? a.waitFor(QStringLiteral("customField_work_days")) : nullptr;
             // Searched for inside the work days field and not in the whole page, because the name
             // says nothing about which custom field it belongs to.
             QQuickItem *field = days ? shelltest::findItem(days, QStringLiteral("selectionField")) : nullptr;
             if (!field || !keyboardOn(a, QStringLiteral("multiSelectionTap")))
                 return Screen{};
             QMetaObject::invokeMethod(field, "openMultiSelectSheet");
             return a.sheet(a.popup(QStringLiteral("multiSelectSheet")));
         },
         // Each checkbox at its row's leading edge.
         {{}, {{QStringLiteral("optionCheck"), S::Start}}, {}},
         // Two days ticked and confirmed: the field that opened the sheet has the keyboard
         // back; a chosen day removed: the next one.
         {{QStringLiteral("confirmButton"), QStringLiteral("multiSelectionTap"), 1, [](App &a) {
               QQuickItem *days = a.find(QStringLiteral("customField_work_days"));
               QQuickItem *field = days ? shelltest::findItem(days, QStringLiteral("selectionField")) : nullptr;
               auto *sheet = field ? velmora::testing::findNamed(a.view->contentItem(), QStringLiteral("multiSelectSheet"))
                                   : nullptr;
               // The options come from the field, while the ticks are set on the open sheet. At
               // least two options are needed: two days are ticked, and after one of them is
               // removed another chosenValueRemove must be left to take the keyboard, as the
               // second pair expects.
               const QVariantList options = field ? field->property("optionModels").toList() : QVariantList();
               if (!sheet || options.size() < 2)
                   return false;
               // Replaces the sheet's whole selection with the valueText of the first two options;
               // nothing is ticked by hand. The confirm button pressed afterwards works from this
               // list.
               sheet->setProperty("working", QVariantList{options.at(0).toMap().value(QStringLiteral("valueText")),
                                                          options.at(1).toMap().value(QStringLiteral("valueText"))});
               return true;
           }},
          {QStringLiteral("chosenValueRemove"), QStringLiteral("chosenValueRemove")}}},
        {"posting final step",
         [](App &a) { return Screen{storedAdWizard(a, 1001, 2)}; },
         {{}, {{QStringLiteral("appBarBackButton"), S::Start}}, {}}},
        // An upgrade: the dialog stays until the user answers it (an edit's goes on to the
        // user's ads by itself).
        {"posting final step: saved",
         [](App &a) {
             return finalStepDialog(a, QStringLiteral("successDialog"));
         },
         {{}, {}, {}}},
        {"posting final step: failed",
         [](App &a) {
             // Scripted before the page is opened, and the path ends in 1001 because that is the
             // ad finalStepDialog submits.
             a.service().script(QStringLiteral("POST"), QStringLiteral("frontend/ads/update/1001"),
                                fake::ScriptedAnswer{500, R"({"message": "خطای داخلی سرور"})"});
             return finalStepDialog(a, QStringLiteral("errorDialog"));
         },
         {{}, {}, {}}},
        {"posting final step: a picture failed",
         [](App &a) { return failedPicturesQuestion(a); },
         {{}, {}, {}}},
        {"posting final step: resend question",
         [](App &a) { return resendQuestion(a); },
         {{}, {}, {}}},
        {"posting category picker",
         [](App &a) {
             QQuickItem *p = a.tab(2);
             if (!a.waitLoaded(p))
                 return Screen{};
             QMetaObject::invokeMethod(p, "openCategoryBottomSheet");
             return a.sheet(a.popup(QStringLiteral("categorySheet")));
         },
         {{}, {}, {}},
         {{QStringLiteral("clearSearchButton"), QStringLiteral("searchField"), 1,
           [](App &a) { return typeInto(a, QStringLiteral("searchField"), QStringLiteral("خودرو")); }}}},
        {"posting city picker",
         [](App &a) {
             QQuickItem *p = a.tab(2);
             if (!a.waitLoaded(p))
                 return Screen{};
             if (!keyboardOn(a, QStringLiteral("locationCard")))
                 return Screen{};
             QMetaObject::invokeMethod(p, "openLocationBottomSheet");
             return a.sheet(a.popup(QStringLiteral("locationSheet")));
         },
         {{}, {}, {}},
         {{QStringLiteral("clearSearchButton"), QStringLiteral("searchField"), 1,
           [](App &a) { return typeInto(a, QStringLiteral("searchField"), QStringLiteral("تهران")); }}}},
        {"posting category picker, second level",
         [](App &a) {
             // The names all belong to the category side: the page's opener, its sheet, the
             // controller's list and the method that goes down a level. The city row below passes
             // the four of the places.
             return pickerBelowTop(a, "openCategoryBottomSheet", QStringLiteral("categorySheet"), "visibleCategories",
                                   "openChildren");
         },
         {{}, {}, {}, /*frosted*/ false, /*arrowsRead*/ 4}},
        {"posting city picker, a province",
         [](App &a) {
             return pickerBelowTop(a, "openLocationBottomSheet", QStringLiteral("locationSheet"), "visibleLocations",
                                   "openLocationChildren");
         },
         {{}, {}, {}, /*frosted*/ false, /*arrowsRead*/ 3}},
        {"owner's profile",
         [](App &a) {
             QQuickItem *p = a.push(QStringLiteral("UserProfilePage"), {{QStringLiteral("userId"), 201}});
             return a.waitLoaded(p) ? Screen{p} : Screen{};
         },
         {{}, {{QStringLiteral("appBarBackButton"), S::Start}}, {}}},
        {"support thread",
         [](App &a) {
             QQuickItem *p = a.push(QStringLiteral("SupportThreadPage"), {{QStringLiteral("supportId"), 502}});
             return a.waitLoaded(p) ? Screen{p} : Screen{};
         },
         {{}, {{QStringLiteral("appBarBackButton"), S::Start}}, {}}},
        {"notification dialog",
         [](App &a) {
             QVariant dialog;
             // The method belongs to the page on show and returns the dialog in a variant, which
             // is unpacked below. Its one argument carries title and body together as key=value
             // parts joined by &.
             QMetaObject::invokeMethod(a.current(), "showNotificationDialog", Q_RETURN_ARG(QVariant, dialog),
                                       Q_ARG(QVariant, QStringLiteral("title=پیام تازه&body=آگهی شما تأیید شد")));
             return a.sheet(dialog.value<QObject *>());
         },
         {{}, {}, {}}},
        {"code screen",
         [](App &a) {
             return Screen{a.push(QStringLiteral("VerifyCodeScreen"), {{QStringLiteral("mobile"), QStringLiteral("9121234567")}})};
         },
         // The code boxes run left to right.
         {{}, {}, {QStringLiteral("codeBoxes")}}},
        {"profile completion",
         [](App &a) { return Screen{a.push(QStringLiteral("ProfileCompletionScreen"))}; },
         {{}, {}, {}}},
        {"sign-in",
         [](App &a) { return Screen{a.pushNamed(QStringLiteral("/login"))}; },
         {{}, {}, {QStringLiteral("mobileNumberRow")}}},
    };
    return table;
}

// The second table, with rows for screens in a particular state: something typed, a failed load, a
// finished toggle, signed out. They name no start texts, sides or keyboard pairs. Their indexes
// continue after those of cases(), as addStateRows and caseAt work out.
const QList<Case> &stateCases()
{
    static const QList<Case> table = {
        {"ads page, a search typed",
         [](App &a) {
             QQuickItem *p = a.tab(0);
             auto *controller = a.waitLoaded(p) ? p->property("controller").value<QObject *>() : nullptr;
             // From the search bar as a user searches: its key with Enter, the words typed in the
             // search dialog's field, Enter again.
             if (!controller || !keyboardOn(a, QStringLiteral("adsSearchKey")))
                 return Screen{};
             QTest::keyClick(a.view.get(), Qt::Key_Return);
             // Held in a QPointer, since the dialog may be destroyed when the search closes it.
             // The wait below accepts a null pointer as well as a hidden dialog.
             const QPointer<QObject> dialog = a.popup(QStringLiteral("adsSearchDialog"));
             if (!a.sheet(dialog).scope || !typeInto(a, QStringLiteral("adsSearchField"), QStringLiteral("پژو")))
                 return Screen{};
             QTest::keyClick(a.view.get(), Qt::Key_Return);
             // The answer to these words is shown: the dialog gone, the list loaded with them and
             // holding rows, the keyboard back on the search bar, nothing moving.
             QQuickItem *list = a.find(QStringLiteral("adsList"));
             // Each part rules out a state that only looks finished. The query tells this answer
             // from the list loaded earlier, the two counts show that both the controller and the
             // view have rows, and the focus on adsSearchKey shows that the dialog has given the
             // keyboard back.
             const bool shown = list && waitUntil([&] {
                 QQuickItem *clear = a.find(QStringLiteral("adsClearSearchButton"));
                 QQuickItem *focus = a.view->activeFocusItem();
                 return (!dialog || !dialog->property("visible").toBool())
                        && controller->property("query").toString() == QStringLiteral("پژو")
                        && !controller->property("isLoading").toBool() && !controller->property("isRefreshing").toBool()
                        && controller->property("count").toInt() > 0 && list->property("count").toInt() > 0
                        && !list->property("moving").toBool() && clear && clear->isVisible() && focus
                        && focus->objectName() == QLatin1String("adsSearchKey") && a.idle();
             }, kWait) && a.waitLoaded(p);
             // The properties can be right before the window has drawn them, so two frames are let
             // through before the screen is handed out.
             if (shown)
                 waitForFrames(a.view.get());
             return shown ? Screen{p} : Screen{};
         },
         {{}, {}, {}}},
        {"ads page, failed load",
         [](App &a) {
             // The failure is scripted before the tab is selected, so that the page's load meets
             // it. The retry button waited for below is the sign that it did.
             a.service().script(QStringLiteral("GET"), QStringLiteral("frontend/ads/index"),
                                fake::ScriptedAnswer{500, R"({"message": "خطای داخلی سرور"})"});
             QQuickItem *p = a.tab(0);
             return p && a.waitFor(QStringLiteral("adsRetryButton")) && a.waitLoaded(p) ? Screen{p} : Screen{};
         },
         {{}, {}, {}}},
        {"ad detail, failed load",
         [](App &a) {
             // The path names ad 1065, the same id as in the push below. `detail` cannot be used
             // here, as it gives null for a page without an ad.
             a.service().script(QStringLiteral("GET"), QStringLiteral("frontend/ads/show/1065"),
                                fake::ScriptedAnswer{500, R"({"message": "خطای داخلی سرور"})"});
             QQuickItem *p = a.push(QStringLiteral("AdDetailPage"), {{QStringLiteral("adId"), 1065}});
             return p && a.waitFor(QStringLiteral("adDetailRetry")) ? Screen{p} : Screen{};
         },
         {{}, {}, {}}},
        {"ad detail, liked and saved",
         [](App &a) {
             QQuickItem *p = detail(a, 1065);
             auto *controller = p ? p->property("controller").value<QObject *>() : nullptr;
             if (!controller)
                 return Screen{};
             QMetaObject::invokeMethod(controller, "toggleLikeOnSelectedAd");
             // The like must be finished before the bookmark is asked for, so the two changes to
             // the same ad do not overlap.
             waitUntil([&] { return !controller->property("isTogglingLike").toBool(); }, kWait);
             QMetaObject::invokeMethod(controller, "toggleBookmarkOnSelectedAd");
             // The buttons are looked up again on each poll, as the page may replace them when the
             // ad changes. Active alone is not enough: neither may still be busy.
             const bool both = waitUntil([&] {
                 QQuickItem *like = a.find(QStringLiteral("adDetailLike"));
                 QQuickItem *save = a.find(QStringLiteral("adDetailBookmark"));
                 return like && save && like->property("active").toBool() && save->property("active").toBool()
                        && !like->property("busy").toBool() && !save->property("busy").toBool();
             }, kWait);
             // The page shows the ad again with its new state: its gallery has its picture.
             QQuickItem *pager = both ? a.find(QStringLiteral("adDetailGalleryPager")) : nullptr;
             // The state can be right while the gallery is being filled again, so the pager must
             // have a current item, stand still, and the page must be loaded.
             const bool shown = pager && waitUntil([&] {
                 auto *picture = pager->property("currentItem").value<QQuickItem *>();
                 return picture && !pager->property("moving").toBool() && a.waitLoaded(p);
             }, kWait);
             if (shown)
                 waitForFrames(a.view.get());
             return shown ? Screen{p} : Screen{};
         },
         {{}, {}, {}}},
        {"posting category picker, failed load",
         [](App &a) {
             a.service().script(QStringLiteral("GET"), QStringLiteral("frontend/ads/categories/flat"),
                                fake::ScriptedAnswer{500, R"({"message": "خطای داخلی سرور"})"});
             QQuickItem *p = a.tab(2);
             if (!a.waitLoaded(p))
                 return Screen{};
             QMetaObject::invokeMethod(p, "openCategoryBottomSheet");
             // The sheet opens even though its categories failed to load, so the row also waits
             // for the retry button before it returns the Screen.
             Screen screen = a.sheet(a.popup(QStringLiteral("categorySheet")));
             return screen.scope && a.waitFor(QStringLiteral("retryButton")) ? screen : Screen{};
         },
         {{}, {}, {}}},
        {"posting images, a picture failed",
         [](App &a) {
             a.service().script(QStringLiteral("POST"), QStringLiteral("frontend/tmp_files/upload"),
                                fake::ScriptedAnswer{500, R"({"message": "خطای داخلی سرور"})"}, 1);
             QQuickItem *p = a.tab(2);
             QQuickItem *section = a.waitLoaded(p) ? a.waitFor(QStringLiteral("filesSection")) : nullptr;
             auto *state = section ? section->property("sectionState").value<QObject *>() : nullptr;
             if (!state)
                 return Screen{};
             // Static like the other picture directories, so the file outlives this opener.
             static QTemporaryDir dir;
             QImage picture(320, 240, QImage::Format_RGB32);
             picture.fill(QColor(120, 30, 200));
             const QString path = dir.filePath(QStringLiteral("failed.png"));
             picture.save(path);
             QMetaObject::invokeMethod(state, "uploadFile", Q_ARG(QString, path));
             // The remove button is the sign that the picture is on show after its failed upload.
             return a.waitFor(QStringLiteral("removeButton")) ? Screen{p} : Screen{};
         },
         {{}, {}, {}}},
        {"onboarding",
         [](App &a) {
             QQuickItem *p = a.pushNamed(QStringLiteral("/"));
             QPointer<QObject> offer;
             // Closing works only on a dialog that has come up, so the wait is for `opened`. The
             // QPointer is filled inside the condition and turns null if the dialog is destroyed
             // later.
             if (!p || !waitUntil([&] {
                     offer = shelltest::findNamed(p, QStringLiteral("onBoardingUpdateDialog"));
                     return offer && offer->property("opened").toBool();
                 }, kWait))
                 return Screen{};
             QMetaObject::invokeMethod(offer, "close");
             if (!waitUntil([&] { return !offer || !offer->property("visible").toBool(); }, kWait))
                 return Screen{};
             // With the dialog gone, the next button shows that the onboarding page itself is
             // there.
             return a.waitFor(QStringLiteral("nextButton")) ? Screen{p} : Screen{};
         },
         {{}, {}, {}}},
        {"sign-in, a number typed",
         [](App &a) {
             QQuickItem *p = a.pushNamed(QStringLiteral("/login"));
             // The typing must succeed before the clear button is waited for, since that button
             // belongs to a field with text in it.
             return p && typeInto(a, QStringLiteral("mobileField"), QStringLiteral("9121234567"))
                            && a.waitFor(QStringLiteral("mobileClearButton"))
                        ? Screen{p}
                        : Screen{};
         },
         {{}, {}, {QStringLiteral("mobileNumberRow")}}},
        {"sign-in flow, code step",
         [](App &a) {
             QQuickItem *p = a.push(QStringLiteral("AuthFlowPage"), {{QStringLiteral("step"), 1},
                                                                    {QStringLiteral("mobile"), QStringLiteral("9121234567")}});
             return p && a.waitFor(QStringLiteral("flowBackButton")) ? Screen{p} : Screen{};
         },
         {{}, {}, {}}},
        {"support list, signed out",
         [](App &a) {
             // Signed out before the tab is selected, so the tab opens in its signed-out form. The
             // sign-in button waited for below confirms it.
             if (!a.signOut())
                 return Screen{};
             QQuickItem *p = a.tab(1);
             return p && a.waitFor(QStringLiteral("supportSignInButton")) ? Screen{p} : Screen{};
         },
         {{}, {}, {}}},
        {"network page, signed out",
         [](App &a) {
             if (!a.signOut())
                 return Screen{};
             QQuickItem *p = a.tab(3);
             return p && a.waitFor(QStringLiteral("followsGateLogin")) ? Screen{p} : Screen{};
         },
         {{}, {}, {}}},
    };
    return table;
}

// Adds no column of its own: newRow needs the "index" column that addScreenRows creates, so that
// one has to be called first in the same data function.
void addStateRows()
{
    // Numbers these rows on from the first table: with 60 rows there, the first state gets 60 and
    // the next 61. The cast matters because the column is declared as int and QTest checks the
    // type of each value put into it.
    for (int i = 0; i < stateCases().size(); ++i)
        QTest::newRow(stateCases().at(i).name) << int(cases().size() + i);
}

// Undoes the numbering of the two row functions. With 60 rows in cases(), 59 is its last row and
// 60 becomes row 0 of stateCases(). The index must come from one of those functions, since at()
// accepts nothing past the end; the reference stays valid because both tables are static.
const Case &caseAt(int index)
{
    return index < cases().size() ? cases().at(index) : stateCases().at(index - cases().size());
}

// Declares the column before the first row is added, as QTest requires, and gives each row its
// place in cases() as the value. The test gets only this number and fetches the row itself with
// caseAt.
void addScreenRows()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases().size(); ++i)
        QTest::newRow(cases().at(i).name) << i;
}

}  // namespace screentable
