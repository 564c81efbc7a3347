pragma Singleton
import QtQuick
import QtQuick.Controls
import Velmora.Navigation

// The one way every module opens, replaces and closes pages on the root stack.
//   Navigator.push("AdDetailPage", { adId: 12 })
//   Navigator.push("EditProfileScreen", {}, function (result) { if (result === true) ... })
//   Navigator.pushNamed("/login"); Navigator.resetToNamed("/main"); Navigator.pop(true)
// A page type that no module has registered yet opens as a placeholder showing its name.
QtObject {
    id: navigator

    // The root stack; the root view sets it once it exists.
    property StackView stack: null

    // Pages pushed with a result callback: [{ page, callback }].
    property var _waiting: []

    // The keyboard's way back on every stack: Escape and the system's back key (Alt+Left).
    onStackChanged: if (stack) _backKey.createObject(stack, { host: stack })

    property Component _backKey: Component {
        Shortcut {
            property Item host
            sequences: ["Esc", StandardKey.Back]
            // A popup holding the keyboard focus takes the key itself.
            enabled: host !== null && host === navigator.stack
                     && !navigator._insideOverlay(host.Window.activeFocusItem)
            onActivated: navigator.back()
        }
    }

    function _insideOverlay(item) {
        const overlay = stack ? stack.Overlay.overlay : null
        for (let it = item; it; it = it.parent) {
            if (it === overlay)
                return true
        }
        return false
    }

    // A modal sheet or dialog is open (its dimmer lies on the overlay).
    function _modalOpen() {
        const overlay = stack ? stack.Overlay.overlay : null
        if (!overlay)
            return false
        for (let i = 0; i < overlay.children.length; ++i) {
            const child = overlay.children[i]
            if (child.visible && child.opacity > 0 && String(child).indexOf("QQuickPopupItem") !== 0)
                return true
        }
        return false
    }

    // What Escape and the back key do: the page in front decides when it defines backKey()
    // (a page that first steps back within itself, or closes in its own way); any other page
    // above the first one is closed. Nothing happens while a modal sheet or dialog is open.
    function back() {
        if (!stack || stack.busy || _modalOpen())
            return false
        const page = stack.currentItem
        if (page && typeof page.backKey === "function") {
            page.backKey()
            return true
        }
        return pop()
    }

    function pageUrl(typeName) {
        return PageRegistry.pageUrl(typeName).toString()
    }

    // The properties a page of `typeName` is built with: a placeholder only knows its name.
    function pageProperties(typeName, properties) {
        if (!PageRegistry.isRegistered(typeName))
            return { typeName: typeName }
        return properties || {}
    }

    function push(typeName, properties, onResult) {
        if (!stack)
            return null
        const page = stack.push(pageUrl(typeName), pageProperties(typeName, properties))
        if (page && typeof onResult === "function")
            _waiting.push({ page: page, callback: onResult })
        _settle()
        return page
    }

    // Replaces the current page.
    function replace(typeName, properties) {
        if (!stack)
            return null
        const page = stack.replace(pageUrl(typeName), pageProperties(typeName, properties))
        _settle()
        return page
    }

    // Removes every page and shows this one alone.
    function resetTo(typeName, properties) {
        if (!stack)
            return null
        const page = stack.replace(null, pageUrl(typeName), pageProperties(typeName, properties))
        _settle()
        return page
    }

    // The named routes "/", "/login", "/main"; any other name opens "Page not found".
    function _routeTarget(route) {
        const type = PageRegistry.pageTypeForRoute(route)
        return type === "" ? { url: PageRegistry.notFoundUrl().toString(), type: "" }
                           : { url: pageUrl(type), type: type }
    }

    function pushNamed(route, properties) {
        if (!stack)
            return null
        const target = _routeTarget(route)
        const page = stack.push(target.url, target.type === "" ? {} : pageProperties(target.type, properties))
        _settle()
        return page
    }

    function replaceNamed(route, properties) {
        if (!stack)
            return null
        const target = _routeTarget(route)
        const page = stack.replace(target.url, target.type === "" ? {} : pageProperties(target.type, properties))
        _settle()
        return page
    }

    function resetToNamed(route, properties) {
        if (!stack)
            return null
        const target = _routeTarget(route)
        const page = stack.replace(null, target.url, target.type === "" ? {} : pageProperties(target.type, properties))
        _settle()
        return page
    }

    // Shows this page right above the first page: every page above the first is removed.
    function pushAboveFirst(typeName, properties) {
        if (!stack)
            return null
        const url = pageUrl(typeName)
        const props = pageProperties(typeName, properties)
        const page = stack.depth > 1
                ? stack.replace(stack.get(1, StackView.ForceLoad), url, props)
                : stack.push(url, props)
        _settle()
        return page
    }

    // Closes every page above `page` (a page on the stack), which then shows; the pages closed
    // hand no result.
    function popTo(page) {
        if (!stack || !page || stack.find(function (entry) { return entry === page }) === null)
            return false
        if (stack.currentItem !== page)
            stack.pop(page)
        _settle()
        return true
    }

    // Shows the page of `typeName` that a page on the stack keeps (the main navigation keeps
    // one per tab), with `properties`, closing every page above its keeper. Answers that page,
    // or null when no page on the stack keeps one of this type.
    function showKept(typeName, properties) {
        if (!stack)
            return null
        for (let i = 0; i < stack.depth; ++i) {
            const keeper = stack.get(i, StackView.DontLoad)
            if (!keeper || typeof keeper.keepsPage !== "function" || !keeper.keepsPage(typeName))
                continue
            popTo(keeper)
            return keeper.showKeptPage(typeName, properties || {})
        }
        return null
    }

    // Whether `item` (a page, or anything inside one) is shown: its page is on the stack and
    // is not being removed. A page being popped or replaced stays drawn during its exit
    // transition, but it is no longer shown; one covered by a page above it still is. An item
    // outside the root stack counts as shown while it lives. Late answers act only when this
    // holds.
    function isShown(item) {
        if (!item)
            return false
        for (let page = item; page; page = page.parent) {
            if (stack && page.parent === stack)
                return stack.find(function (entry) { return entry === page }) !== null
        }
        return true
    }

    function canPop() {
        return stack !== null && stack.depth > 1
    }

    // Closes the current page, handing `result` to whoever pushed it with a callback. The
    // first page stays: there is nothing beneath it to show.
    function pop(result) {
        if (!canPop())
            return false
        _deliver(stack.currentItem, result)
        stack.pop()
        _settle()
        return true
    }

    function _deliver(page, result) {
        for (let i = 0; i < _waiting.length; ++i) {
            if (_waiting[i].page === page) {
                const entry = _waiting[i]
                _waiting.splice(i, 1)
                entry.callback(result)
                return
            }
        }
    }

    // A page that left the stack without a result (replaced, cleared) completes with none.
    function _settle() {
        const gone = _waiting.filter(entry => !entry.page
                                     || stack.find(item => item === entry.page) === null)
        if (gone.length === 0)
            return
        _waiting = _waiting.filter(entry => gone.indexOf(entry) < 0)
        gone.forEach(entry => entry.callback(undefined))
    }
}
