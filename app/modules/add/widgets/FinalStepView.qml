import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Auth
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets
import Velmora.Add

// The wizard's last step: a summary of the ad, the category's paid services as tiles, the
// amount to pay, and the footer that submits. Submitting asks for a session first, sends the
// ad, shows the outcome in a dialog, opens the payment address in the browser when the
// service sent one, and then either shows the user's own ads (after an edit or upgrade) or
// empties the wizard (after a creation).
Item {
    id: step
    objectName: "finalStepView"

    property var controller: null
    property var pricingRules: []
    property string title: ""
    property var categoryLabel: undefined
    property var locationLabel: undefined
    property bool isUpgrade: false

    // The secondary footer button: back to the form (create, edit) or leave (upgrade).
    signal back()
    signal cancel()
    // The selected service ids, one frame after each change of the selection.
    signal selectionChanged(var ids)
    // The wizard is to be emptied (after a creation, or "ریست فرم").
    signal resetRequested()

    // The selection in the order of the visible services: [{ id, selected }]; exactly the ids
    // of the visible services at the last initialisation.
    property var selectionEntries: []
    property string rulesFingerprint: ""
    property bool isSubmitting: false
    // The sign-in answer is awaited: a second tap must not start a second submission.
    property bool awaitingSignIn: false
    property bool awaitingResult: false
    // The submission waits for chosen pictures still being prepared or uploaded; it goes out
    // once they are done (the controller holds that rule).
    readonly property bool awaitingPictures: !!controller && controller.awaitingPictures && awaitingResult
    // The outcome being shown: { success, message, payLink, editMode, unknown }.
    property var outcome: null
    // Snapshots waiting to be handed to the controller, oldest first.
    property var pendingHandovers: []

    readonly property var visibleRules: {
        // The locks and the mode live in the controller: follow its notifications.
        if (!controller)
            return []
        void controller.selectedPricingRuleIds
        void controller.isEditMode
        return AddWizardRules.visibleRules(pricingRules, controller)
    }
    // What the tiles show: replaced only when the visible rules really change, since the
    // controller notifies on every keystroke of the other steps and a new list would rebuild
    // every tile.
    property var shownRules: []
    property string shownRulesKey: ""
    function refreshShownRules() {
        const key = JSON.stringify(visibleRules)
        if (key === shownRulesKey)
            return
        shownRulesKey = key
        shownRules = visibleRules
    }
    readonly property var selectedIds: selectionEntries.filter(e => e.selected).map(e => e.id)
    readonly property real totalPrice: AddWizardRules.totalPrice(visibleRules, selectedIds)
    readonly property bool payable: totalPrice > 0
    readonly property string submitLabel: awaitingPictures ? "در حال آماده‌سازی تصاویر..."
                                        : isSubmitting ? "در حال ارسال..."
                                        : isUpgrade ? (payable ? "ارتقا و پرداخت آنلاین" : "ارتقا آگهی")
                                        : (payable ? "ثبت و پرداخت آنلاین" : "ثبت نهایی آگهی")


    Component.onCompleted: {
        refreshShownRules()
        initSelectionFromController()
        rulesFingerprint = AddWizardRules.fingerprint(pricingRules, controller)
    }
    onVisibleRulesChanged: {
        refreshShownRules()
        if (!controller)
            return
        const fingerprint = AddWizardRules.fingerprint(pricingRules, controller)
        if (fingerprint === rulesFingerprint)
            return
        rulesFingerprint = fingerprint
        initSelectionFromController()
    }

    function initSelectionFromController() {
        const chosen = controller ? controller.selectedPricingRuleIds.map(Number) : []
        selectionEntries = visibleRules.map(rule => ({
            id: rule.id,
            selected: rule.isRequired || rule.locked || chosen.indexOf(rule.id) >= 0
        }))
        notifySelectionChanged()
    }

    function selectedIdsSnapshot() {
        return selectionEntries.filter(e => e.selected).map(e => e.id)
    }
    function isSelected(id) {
        const entry = selectionEntries.find(e => e.id === id)
        return entry !== undefined && entry.selected
    }

    // The snapshot is taken now and handed over after the current frame, in request order.
    function notifySelectionChanged() {
        pendingHandovers = pendingHandovers.concat([selectedIdsSnapshot()])
        handoverTimer.start()
    }
    Timer {
        id: handoverTimer
        interval: 0
        onTriggered: {
            const waiting = step.pendingHandovers
            step.pendingHandovers = []
            waiting.forEach(ids => step.selectionChanged(ids))
        }
    }

    function toggleTo(rule, value) {
        if (rule.fixed)
            return
        selectionEntries = selectionEntries.map(e => e.id === rule.id ? { id: e.id, selected: value === true } : e)
        notifySelectionChanged()
    }

    function formatMoney(amount) {
        return AddWizardRules.formatMoney(amount)
    }
    function textOf(value) {
        return (value === undefined || value === null) ? "" : String(value)
    }
    function showSnack(text) {
        SnackBar.show(text, { duration: 4000 })
    }

    // ---- Submission ----

    function handleSubmit() {
        if (isSubmitting || awaitingSignIn || !controller)
            return
        awaitingSignIn = true
        AuthGuard.ensureLoggedIn(step, controller.isEditMode ? "ویرایش آگهی" : "ثبت آگهی", function (ok) {
            step.awaitingSignIn = false
            if (!ok || step.isSubmitting)
                return
            step.controller.setSelectedPricingRules(step.selectedIdsSnapshot())
            // The same new ad whose store went unanswered may be stored already: the user
            // looks at their ads first, or sends it again knowingly.
            if (step.controller.repeatsUnconfirmedStore()) {
                resendDialog.open()
                return
            }
            step.sendAd()
        })
    }

    // `leftOut`: the failed pictures the user agreed to send this ad without. The controller
    // waits for the pictures on their way and sends nothing while a picture failed that the
    // user did not agree to leave out: it answers with their names, which the question shows.
    function sendAd(leftOut) {
        if (isSubmitting)
            return
        isSubmitting = true
        awaitingResult = true
        if (leftOut && leftOut.length > 0)
            controller.submitAdLeavingOut(leftOut)
        else
            controller.submitAd()
    }

    Connections {
        target: step.controller
        function onSubmitFinished(result) {
            if (!step.awaitingResult)
                return
            step.awaitingResult = false
            step.isSubmitting = false
            if (result.cancelled)
                return
            if (result.failedPictures.length > 0) {
                failedPicturesDialog.names = result.failedPictures
                failedPicturesDialog.open()
                return
            }
            const link = step.textOf(result.payLink)
            step.outcome = {
                success: result.success,
                message: step.textOf(result.message),
                payLink: link.trim() !== "" ? link : "",
                editMode: step.controller.isEditMode,
                unknown: result.outcomeUnknown === true
            }
            if (result.success)
                successDialog.open()
            else
                errorDialog.open()
        }
    }

    PayLinkOpener {
        id: payOpener
        onFinished: (result) => {
            if (result === "invalid")
                step.showSnack("لینک پرداخت نامعتبر است.")
            else if (result === "failed")
                step.showSnack("باز کردن لینک پرداخت ممکن نشد.")
            step.afterSuccessClose()
        }
    }

    function afterSuccessClose() {
        if (outcome && outcome.editMode)
            openFollows()
        else
            resetRequested()
    }

    // The user's own ads, with nothing between them and the first route: the main navigation's
    // own network tab when it is beneath, else a page right above the first route.
    function openFollows() {
        if (!Navigator.showKept("FollowsPage", { initialTab: 1 }))
            Navigator.pushAboveFirst("FollowsPage", { initialTab: 1 })
    }

    // ---- Screen ----

    Flickable {
        id: scroller
        objectName: "finalStepScroll"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 12

            // Header.
            ColumnLayout {
                objectName: "finalHeader"
                visible: !step.isUpgrade
                Layout.fillWidth: true
                spacing: 6
                MaterialIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "fact_check"
                    size: 48
                    color: AppTheme.primary
                }
                Label {
                    objectName: "finalTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: "مرور و تأیید نهایی آگهی"
                    textFormat: Text.PlainText
                    font.pixelSize: 17
                    font.bold: true
                    color: AppTheme.isDark ? "#FFFFFF" : "#212121"
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "در این مرحله می‌توانید خدمات ویژه آگهی را انتخاب کنید و قبل از ثبت نهایی، اطلاعات را مرور کنید."
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: "#757575"
                }
            }
            Label {
                objectName: "upgradeHeader"
                visible: step.isUpgrade
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "در این صفحه، خدمات ویژه را برای ارتقاء انتخاب کنید.\nدر صورت نیاز، پرداخت آنلاین انجام می‌شود."
                textFormat: Text.PlainText
                font.pixelSize: 14
                lineHeight: 1.3
                color: AppTheme.isDark ? "#E5E7EB" : "#424242"
            }

            // Summary.
            readonly property string summaryTitle: step.title.trim()
            readonly property string summaryCategory: step.textOf(step.categoryLabel).trim()
            readonly property string summaryLocation: step.textOf(step.locationLabel).trim()
            SectionHeading {
                visible: column.summaryTitle !== "" || column.summaryCategory !== "" || column.summaryLocation !== ""
                text: "خلاصه آگهی"
            }
            Rectangle {
                objectName: "summaryBox"
                visible: column.summaryTitle !== "" || column.summaryCategory !== "" || column.summaryLocation !== ""
                Layout.fillWidth: true
                implicitHeight: summaryColumn.implicitHeight + 24
                radius: 12
                color: AppTheme.isDark ? "#111827" : "#FFFFFF"
                border.color: "#E0E3E8"
                ColumnLayout {
                    id: summaryColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 12
                    spacing: 8
                    Label {
                        objectName: "summaryTitle"
                        visible: column.summaryTitle !== ""
                        Layout.fillWidth: true
                        text: column.summaryTitle
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 15
                        font.bold: true
                        color: AppTheme.isDark ? "#FFFFFF" : "#212121"
                    }
                    SummaryRow {
                        objectName: "summaryCategory"
                        visible: column.summaryCategory !== ""
                        iconName: "grid_view"
                        iconColor: AppTheme.primary
                        text: column.summaryCategory
                    }
                    SummaryRow {
                        objectName: "summaryLocation"
                        visible: column.summaryLocation !== ""
                        iconName: "place"
                        iconColor: "#00897B"
                        text: column.summaryLocation
                    }
                }
            }

            SectionHeading { text: "خدمات ویژه آگهی" }
            Repeater {
                model: step.shownRules
                delegate: RuleTile {
                    required property var modelData
                    rule: modelData
                }
            }
            Rectangle {
                objectName: "noRulesBox"
                visible: step.shownRules.length === 0
                Layout.fillWidth: true
                implicitHeight: noRulesText.implicitHeight + 24
                radius: 12
                color: AppTheme.isDark ? "#111827" : "#FAFAFA"
                border.color: "#E0E3E8"
                Label {
                    id: noRulesText
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 12
                    wrapMode: Text.Wrap
                    text: "در حال حاضر خدمت ویژه‌ای برای این دسته‌بندی تعریف نشده است."
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: "#757575"
                }
            }

            // The amount to pay.
            Rectangle {
                objectName: "amountBox"
                visible: step.totalPrice > 0
                Layout.fillWidth: true
                implicitHeight: amountColumn.implicitHeight + 24
                radius: 12
                color: "#FFF8E1"
                border.color: "#FFCA28"
                ColumnLayout {
                    id: amountColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 12
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            Layout.fillWidth: true
                            text: "مبلغ قابل پرداخت"
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            color: "#5D4037"
                        }
                        Label {
                            objectName: "amountText"
                            text: step.formatMoney(step.totalPrice)
                            textFormat: Text.PlainText
                            font.pixelSize: 16
                            font.bold: true
                            color: "#3E2723"
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: "در مرحلهٔ بعد لینک پرداخت نمایش داده می‌شود."
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: "#8D6E63"
                    }
                }
            }
        }
    }

    // The footer: the secondary button first (at the right), then submit.
    Item {
        id: footer
        objectName: "finalStepFooter"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 72

        FrostedBackground {
            anchors.fill: parent
            backdrop: scroller
        }
        Rectangle {
            anchors.top: parent.top
            width: parent.width
            height: 1
            color: "#1F000000"
        }
        RowLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12

            FooterButton {
                objectName: "finalSecondaryButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: step.isUpgrade ? "انصراف" : "مرحله قبل"
                enabled: !step.isSubmitting
                textColor: AppTheme.primary
                fillColor: "transparent"
                outlined: true
                elevation: 0
                onTapped: step.isUpgrade ? step.cancel() : step.back()
            }
            FooterButton {
                objectName: "submitButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: step.submitLabel
                enabled: !step.isSubmitting
                textColor: "#FFFFFF"
                fillColor: AppTheme.isDark ? "#1B5E20" : "#2E7D32"
                outlined: false
                elevation: 2
                onTapped: step.handleSubmit()
            }
        }
    }

    // ---- Dialogs ----

    Dialog {
        id: successDialog
        objectName: "successDialog"
        PopupName { popup: successDialog; text: successDialog.header.text }
        // The outcome dialogs open on their own when the answer arrives.
        DialogPressGuard { popup: successDialog }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 360, 420)
        modal: true
        readonly property bool hasLink: step.outcome !== null && step.outcome.payLink !== ""
        readonly property bool editMode: step.outcome !== null && step.outcome.editMode
        // With a payment link the user must choose; without one a tap outside closes it and
        // counts as the closing button.
        closePolicy: hasLink ? Popup.NoAutoClose : (Popup.CloseOnPressOutside | Popup.CloseOnEscape)
        // "pay" when "پرداخت آنلاین" closed the dialog.
        property string action: ""
        font.family: AppTheme.fontFamily

        header: Label {
            objectName: "successDialogTitle"
            text: successDialog.editMode ? "ویرایش آگهی" : "ثبت آگهی"
            textFormat: Text.PlainText
            padding: 20
            bottomPadding: 4
            font.pixelSize: 18
            font.bold: true
            horizontalAlignment: Text.AlignLeft
        }
        contentItem: ColumnLayout {
            spacing: 10
            Label {
                objectName: "successDialogMessage"
                Layout.fillWidth: true
                text: step.outcome ? step.outcome.message : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 14
            }
            Label {
                objectName: "payHint"
                visible: successDialog.hasLink
                Layout.fillWidth: true
                text: "برای تکمیل فرایند، پرداخت آنلاین را انجام دهید."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 13
            }
            Label {
                objectName: "payProxyHint"
                visible: successDialog.hasLink
                Layout.fillWidth: true
                text: "نکته: برای پرداخت، فیلترشکن/Proxy را خاموش کنید."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 13
                font.bold: true
            }
        }
        footer: DialogActions {
            Button {
                objectName: "payOnlineButton"
                visible: successDialog.hasLink
                flat: true
                text: "پرداخت آنلاین"
                Material.foreground: AppTheme.primary
                onClicked: {
                    successDialog.action = "pay"
                    successDialog.close()
                }
            }
            Button {
                objectName: "successCloseButton"
                flat: true
                text: successDialog.editMode ? "بازگشت به آگهی‌های من" : "باشه"
                Material.foreground: AppTheme.primary
                onClicked: successDialog.close()
            }
        }
        // Every way of closing leads on: the payment (when chosen), then the after-success step.
        onClosed: {
            const chosen = action
            action = ""
            if (chosen === "pay")
                payOpener.open(step.outcome ? step.outcome.payLink : "")
            else
                step.afterSuccessClose()
        }
    }

    Dialog {
        id: errorDialog
        objectName: "errorDialog"
        PopupName { popup: errorDialog; text: errorDialog.header.text }
        DialogPressGuard { popup: errorDialog }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 360, 420)
        modal: true
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        readonly property bool editMode: step.outcome !== null && step.outcome.editMode
        // The answer was lost after the ad was sent: it may be stored, so the user is sent to
        // look at their ads rather than offered a resend.
        readonly property bool unknown: step.outcome !== null && step.outcome.unknown
        font.family: AppTheme.fontFamily

        header: Label {
            objectName: "errorDialogTitle"
            text: errorDialog.unknown ? (errorDialog.editMode ? "وضعیت ویرایش آگهی نامشخص است" : "وضعیت ثبت آگهی نامشخص است")
                                      : (errorDialog.editMode ? "خطا در ویرایش آگهی" : "خطا در ثبت آگهی")
            textFormat: Text.PlainText
            padding: 20
            bottomPadding: 4
            font.pixelSize: 18
            font.bold: true
            color: errorDialog.unknown ? "#E65100" : "#C62828"
            horizontalAlignment: Text.AlignLeft
        }
        contentItem: Label {
            objectName: "errorDialogMessage"
            text: step.outcome ? step.outcome.message : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: 14
        }
        footer: DialogActions {
            Button {
                objectName: "errorMyAdsButton"
                visible: errorDialog.unknown
                flat: true
                text: "آگهی‌های من"
                Material.foreground: AppTheme.primary
                onClicked: {
                    errorDialog.close()
                    step.openFollows()
                }
            }
            Button {
                objectName: "errorCloseButton"
                visible: errorDialog.unknown
                flat: true
                text: "بستن"
                Material.foreground: AppTheme.primary
                onClicked: errorDialog.close()
            }
            Button {
                objectName: "errorEditButton"
                visible: !errorDialog.unknown
                flat: true
                text: "ویرایش"
                Material.foreground: AppTheme.primary
                onClicked: errorDialog.close()
            }
            Button {
                objectName: "errorResetButton"
                visible: !errorDialog.unknown
                flat: true
                text: "ریست فرم"
                Material.foreground: "#C62828"
                onClicked: {
                    errorDialog.close()
                    step.resetRequested()
                }
            }
        }
    }

    // Pictures whose upload failed, named before the ad is sent without them.
    Dialog {
        id: failedPicturesDialog
        objectName: "failedPicturesDialog"
        PopupName { popup: failedPicturesDialog; text: failedPicturesDialog.header.text }
        // It opens on its own once the last picture on its way has failed.
        DialogPressGuard { popup: failedPicturesDialog }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 360, 420)
        modal: true
        focus: true
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        // What closed it: "pictures", "send", or nothing.
        property string action: ""
        // The names it shows: those the refused submission named.
        property var names: []
        readonly property bool one: names.length === 1
        font.family: AppTheme.fontFamily

        header: Label {
            objectName: "failedPicturesTitle"
            text: failedPicturesDialog.one ? "یک تصویر آپلود نشد" : "چند تصویر آپلود نشد"
            textFormat: Text.PlainText
            padding: 20
            bottomPadding: 4
            font.pixelSize: 18
            font.bold: true
            color: "#E65100"
            horizontalAlignment: Text.AlignLeft
        }
        contentItem: Label {
            objectName: "failedPicturesMessage"
            text: (failedPicturesDialog.one
                   ? "این تصویر آپلود نشد و اگر آگهی را ثبت کنید، همراه آن فرستاده نمی‌شود:\n"
                   : "این تصاویر آپلود نشدند و اگر آگهی را ثبت کنید، همراه آن فرستاده نمی‌شوند:\n")
                  + failedPicturesDialog.names.map(name => "• " + name).join("\n")
                  + (failedPicturesDialog.one
                     ? "\nمی‌توانید به مرحلهٔ اول برگردید و آن را حذف کنید یا دوباره اضافه کنید."
                     : "\nمی‌توانید به مرحلهٔ اول برگردید و آن‌ها را حذف کنید یا دوباره اضافه کنید.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: 14
        }
        footer: DialogActions {
            Button {
                id: failedBack
                objectName: "failedPicturesBackButton"
                flat: true
                text: "بازگشت به تصاویر"
                Material.foreground: AppTheme.primary
                FocusRing { controlRadius: 4; visible: parent.visualFocus }
                onClicked: {
                    failedPicturesDialog.action = "pictures"
                    failedPicturesDialog.close()
                }
            }
            Button {
                objectName: "failedPicturesSendButton"
                flat: true
                text: failedPicturesDialog.one ? "ثبت بدون این تصویر" : "ثبت بدون این تصاویر"
                Material.foreground: "#E65100"
                FocusRing { controlRadius: 4; visible: parent.visualFocus }
                onClicked: {
                    failedPicturesDialog.action = "send"
                    failedPicturesDialog.close()
                }
            }
        }
        // The keyboard starts on the first button, with its ring.
        onOpened: failedBack.forceActiveFocus(Qt.TabFocusReason)
        onClosed: {
            const chosen = action
            action = ""
            if (chosen === "pictures") {
                if (step.controller)
                    step.controller.goToBasicStep()
            } else if (chosen === "send") {
                step.sendAd(names)
            }
        }
    }

    // Asked before the same new ad is sent again after its store went unanswered.
    Dialog {
        id: resendDialog
        objectName: "resendDialog"
        PopupName { popup: resendDialog; text: resendDialog.header.text }
        // It may open on its own, once the sign-in the submission waited for is done.
        DialogPressGuard { popup: resendDialog }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 360, 420)
        modal: true
        focus: true
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        // What closed it: "myAds", "resend", or nothing.
        property string action: ""
        font.family: AppTheme.fontFamily

        header: Label {
            objectName: "resendDialogTitle"
            text: "«آگهی‌های من» را دیده‌اید؟"
            textFormat: Text.PlainText
            padding: 20
            bottomPadding: 4
            font.pixelSize: 18
            font.bold: true
            color: "#E65100"
            horizontalAlignment: Text.AlignLeft
        }
        contentItem: Label {
            objectName: "resendDialogMessage"
            text: "پاسخ سرور به ثبت قبلی همین آگهی نرسید و ممکن است آگهی ثبت شده باشد. اگر آن را در «آگهی‌های من» نمی‌بینید، دوباره ثبت کنید."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: 14
        }
        footer: DialogActions {
            Button {
                id: resendMyAds
                objectName: "resendMyAdsButton"
                flat: true
                text: "آگهی‌های من"
                Material.foreground: AppTheme.primary
                FocusRing { controlRadius: 4; visible: parent.visualFocus }
                onClicked: {
                    resendDialog.action = "myAds"
                    resendDialog.close()
                }
            }
            Button {
                objectName: "resendConfirmButton"
                flat: true
                text: "ثبت دوباره"
                Material.foreground: "#E65100"
                FocusRing { controlRadius: 4; visible: parent.visualFocus }
                onClicked: {
                    resendDialog.action = "resend"
                    resendDialog.close()
                }
            }
            Button {
                objectName: "resendCancelButton"
                flat: true
                text: "انصراف"
                Material.foreground: AppTheme.primary
                FocusRing { controlRadius: 4; visible: parent.visualFocus }
                onClicked: resendDialog.close()
            }
        }
        // The keyboard starts on the first button, with its ring.
        onOpened: resendMyAds.forceActiveFocus(Qt.TabFocusReason)
        onClosed: {
            const chosen = action
            action = ""
            if (chosen === "myAds")
                step.openFollows()
            else if (chosen === "resend")
                step.sendAd()
        }
    }

    // ---- File-private views ----

    // The actions at the dialog's end (the left), the first one at the right.
    component DialogActions: Item {
        default property alias buttons: actionsRow.data
        implicitHeight: actionsRow.implicitHeight + 16
        clip: true
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        Row {
            id: actionsRow
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            layoutDirection: Qt.RightToLeft
        }
    }

    component SectionHeading: Label {
        Layout.fillWidth: true
        Layout.topMargin: 4
        textFormat: Text.PlainText
        font.pixelSize: 15
        font.bold: true
        color: AppTheme.isDark ? "#FFFFFF" : "#212121"
    }

    component SummaryRow: RowLayout {
        property string iconName
        property color iconColor
        property string text
        Layout.fillWidth: true
        spacing: 6
        MaterialIcon { name: parent.iconName; size: 18; color: parent.iconColor }
        Label {
            Layout.fillWidth: true
            text: parent.text
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: 13
            color: AppTheme.isDark ? "#E5E7EB" : "#424242"
        }
    }

    component RuleTile: Rectangle {
        id: tile
        property var rule: ({})
        readonly property bool selected: step.isSelected(rule.id)
        objectName: "ruleTile_" + rule.id

        Layout.fillWidth: true
        implicitHeight: tileColumn.implicitHeight + 20
        radius: 12
        // Chosen: a tinted fill (its check box shows it too); the blue outline is the
        // keyboard's ring alone.
        color: selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, AppTheme.isDark ? 0.22 : 0.08)
                        : AppTheme.isDark ? "#111827" : "#FFFFFF"
        border.width: 1
        border.color: selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.30) : "#E0E3E8"

        // The tile is the rule's one keyboard stop: Enter or Space toggles it. A fixed rule
        // cannot be toggled: its tile is no control (nor a Tab stop).
        TapArea {
            objectName: "ruleTap"
            visible: !tile.rule.fixed
            radius: tile.radius
            text: tile.rule.name
            readOnOff: true
            readOn: tile.selected
            onActivated: step.toggleTo(tile.rule, !tile.selected)
        }

        ColumnLayout {
            id: tileColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 10
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                CheckBox {
                    objectName: "ruleCheck_" + tile.rule.id
                    checked: tile.selected
                    enabled: !tile.rule.fixed
                    focusPolicy: Qt.NoFocus
                    // A fixed rule is read here; any other is read by its tile.
                    Accessible.name: tile.rule.name
                    Accessible.ignored: !tile.rule.fixed
                    padding: 0
                    onToggled: {
                        step.toggleTo(tile.rule, checked)
                        // A user's toggle breaks the binding: follow the selection again.
                        checked = Qt.binding(() => tile.selected)
                    }
                }
                Label {
                    objectName: "ruleName"
                    Layout.fillWidth: true
                    text: tile.rule.name
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    font.bold: true
                    color: AppTheme.isDark ? "#FFFFFF" : "#212121"
                }
                Label {
                    objectName: "rulePaid"
                    visible: tile.rule.alreadyPaid
                    text: "پرداخت شده"
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.bold: true
                    color: "#2E7D32"
                }
                // The price at the left end.
                Column {
                    Label {
                        objectName: "ruleFree"
                        visible: tile.rule.price < 1
                        text: "رایگان"
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.bold: true
                        color: "#9E9E9E"
                    }
                    Label {
                        objectName: "ruleListPrice"
                        visible: tile.rule.price >= 1 && tile.rule.discounted
                        anchors.left: parent.left
                        text: step.formatMoney(tile.rule.price)
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.strikeout: true
                        color: "#9E9E9E"
                    }
                    Label {
                        objectName: "ruleNetPrice"
                        visible: tile.rule.price >= 1
                        anchors.left: parent.left
                        text: step.formatMoney(tile.rule.netPrice)
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.bold: true
                        color: !tile.rule.alreadyPaid && tile.rule.netPrice >= 1 ? AppTheme.primary : "#9E9E9E"
                    }
                }
            }
            Label {
                objectName: "ruleDescription"
                visible: tile.rule.description.trim() !== ""
                Layout.fillWidth: true
                Layout.rightMargin: 36
                text: tile.rule.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: "#757575"
            }
            Rectangle {
                objectName: "ruleRequiredBadge"
                visible: tile.rule.isRequired
                Layout.rightMargin: 36
                implicitWidth: requiredText.implicitWidth + 12
                implicitHeight: requiredText.implicitHeight + 4
                radius: 6
                color: "#ECEFF1"
                Label {
                    id: requiredText
                    anchors.centerIn: parent
                    text: "اجباری"
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    font.bold: true
                    color: "#455A64"
                }
            }
        }
    }

    component FooterButton: Rectangle {
        id: button
        property string label
        property color textColor
        property color fillColor
        property bool outlined: false
        property real elevation: 0
        signal tapped()

        implicitHeight: 48
        radius: 10
        color: fillColor
        border.width: outlined ? 1 : 0
        border.color: textColor
        opacity: enabled ? 1 : 0.45

        Rectangle {
            visible: button.elevation > 0 && button.enabled
            z: -1
            anchors.fill: parent
            anchors.topMargin: button.elevation
            anchors.bottomMargin: -button.elevation
            radius: button.radius
            color: "#33000000"
        }
        Label {
            objectName: button.objectName + "Label"
            anchors.centerIn: parent
            text: button.label
            textFormat: Text.PlainText
            color: button.textColor
            font.pixelSize: 15
            font.bold: true
        }
        TapArea {
            radius: button.radius
            text: button.label
            onActivated: button.tapped()
        }
    }
}
