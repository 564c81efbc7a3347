import QtQuick
import QtQuick.Controls
import Velmora.Navigation
import Velmora.Widgets
import Velmora.Follows

// The network page's second tab: the user's own ads; a card opens the manage sheet (view,
// edit and upgrade through the posting wizard, delete after a confirmation).
AdsTabList {
    id: tab
    objectName: "myAdsTab"

    property var controller: null
    // The manage sheet and the deletion question on screen, or null.
    property var manageSheet: null
    property var deleteDialog: null

    model: controller ? controller.myAds : null
    loading: controller !== null && controller.loadingMyAds
    emptyText: "هنوز هیچ آگهی فعالی ثبت نکردی."
    failed: controller !== null && controller.myAdsFailed
    failureText: controller ? controller.myAdsFailure : ""
    showOwner: false
    showManage: true

    onRefreshRequested: controller.refreshMyAds()
    // The sheet lies above every page: it goes with the tab.
    Component.onDestruction: closeSheets()

    // Closes the manage sheet and the deletion question (which then deletes nothing).
    function closeSheets() {
        if (deleteDialog)
            deleteDialog.close()
        if (manageSheet)
            manageSheet.close()
    }
    onCardTapped: (row, adId) => openManageSheet(row)

    function isDeleting(adId) {
        const ids = controller ? controller.deletingAdIds : []
        for (let i = 0; i < ids.length; ++i) {
            if (Number(ids[i]) === Number(adId))
                return true
        }
        return false
    }

    function snack(text) {
        SnackBar.hide()
        SnackBar.show(text, { source: "followsMyAds" })
    }

    // Opens the sheet for the ad in `row`, above every page; answers it (null for id 0).
    function openManageSheet(row) {
        const ad = controller.myAds.get(row)
        const adId = Number(ad.adId)
        if (!adId)
            return null
        const summary = String(ad.title || "").trim() !== "" ? String(ad.title).trim() : "بدون عنوان"
        const sheet = sheetComponent.createObject(tab.Overlay.overlay, { adId: adId, summary: summary })
        sheet.closed.connect(function () {
            if (tab && tab.manageSheet === sheet)
                tab.manageSheet = null
        })
        sheet.viewRequested.connect(function () {
            sheet.close()
            Navigator.push("AdDetailPage", { adId: adId })
        })
        sheet.editRequested.connect(function () {
            sheet.close()
            Navigator.push("AddPage", { adId: adId, initialStep: 0, isUpgrade: false })
        })
        sheet.upgradeRequested.connect(function () {
            sheet.close()
            Navigator.push("AddPage", { adId: adId, initialStep: 2, isUpgrade: true })
        })
        sheet.deleteRequested.connect(function () { tab.handleDelete(sheet, adId, summary) })
        manageSheet = sheet
        sheet.open()
        return sheet
    }

    function handleDelete(sheet, adId, summary) {
        if (isDeleting(adId))
            return
        const dialog = dialogComponent.createObject(tab.Overlay.overlay, { summary: summary })
        dialog.closed.connect(function () {
            if (tab && tab.deleteDialog === dialog)
                tab.deleteDialog = null
        })
        deleteDialog = dialog
        dialog.answered.connect(function (yes) {
            // A deletion already on its way reports its own outcome; this one shows none.
            if (!yes || tab.isDeleting(adId))
                return
            controller.softDeleteMyAd(adId, function (ok, errorText) {
                if (ok) {
                    if (tab.manageSheet && tab.manageSheet.adId === adId)
                        tab.manageSheet.close()
                    tab.snack("آگهی با موفقیت حذف شد.")
                } else if (errorText !== "") {
                    tab.snack(errorText)
                }
            })
        })
        dialog.open()
        return dialog
    }

    Component {
        id: sheetComponent
        ManageAdSheet {
            deleting: tab.isDeleting(adId)
        }
    }

    Component {
        id: dialogComponent
        DeleteAdDialog {}
    }
}
