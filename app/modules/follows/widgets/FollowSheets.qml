pragma Singleton
import QtQuick
import QtQuick.Controls

// Opens the follow list sheet over a page:
//   FollowSheets.showFollowUsersListSheet(page, "دنبال‌کنندگان", controller.followers,
//                                         controller.loadingCounts,
//                                         function () { controller.refreshCounts() },
//                                         function () { /* the sheet has closed */ })
// `host` is the page the sheet belongs to (it steps aside while another page covers that
// page, and dies with it). Answers the sheet; it is destroyed once the user has closed it.
QtObject {
    readonly property LoggingCategory log: LoggingCategory {
        name: "velmora.follows"
        defaultLogLevel: LoggingCategory.Warning
    }

    function showFollowUsersListSheet(host, title, users, isLoading, onRefresh, onClosed) {
        const component = Qt.createComponent("FollowUsersListSheet.qml")
        if (component.status !== Component.Ready) {
            console.warn(log, "[follows] the follow list sheet could not be built:", component.errorString())
            if (typeof onClosed === "function")
                onClosed()
            return null
        }
        // A copy of the rows: the sheet keeps what it was given.
        const rows = users ? Array.from(users) : []
        const sheet = component.createObject(host, {
            parent: host.Overlay.overlay,
            host: host,
            title: title,
            users: rows,
            isLoading: isLoading === true,
            refreshAction: onRefresh || null
        })
        sheet.finished.connect(function () {
            if (typeof onClosed === "function")
                onClosed()
            sheet.destroy()
        })
        sheet.open()
        return sheet
    }
}
