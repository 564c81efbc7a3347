#pragma once

#include <QByteArray>

class QWidget;

// What a launch hands the program so that the desktop can end its launch feedback (the busy
// cursor, the "Starting ..." entry) and let the program's window take the focus: the X11
// startup notification id (DESKTOP_STARTUP_ID) and the Wayland activation token
// (XDG_ACTIVATION_TOKEN). Either may be empty (a start from a terminal has neither).
struct LaunchActivation {
    QByteArray startupId;
    QByteArray activationToken;

    // The launch of this process. Read before the application object is built: the toolkit
    // takes DESKTOP_STARTUP_ID for its own first window and clears it.
    static LaunchActivation fromEnvironment();

    bool isEmpty() const { return startupId.isEmpty() && activationToken.isEmpty(); }
    bool operator==(const LaunchActivation &) const = default;
};

// The time stamp an X11 startup id carries ("..._TIME<n>"), 0 when it has none.
quint32 startupIdTimestamp(const QByteArray &startupId);

// The X11 startup notification message that ends the launch `startupId`
// ("remove: ID=<id>", the id quoted when it holds blanks, quotes or backslashes).
QByteArray startupRemoveMessage(const QByteArray &startupId);

// Brings `window` forward for a later launch: shows it, un-minimised, raised and activated,
// with the launch's activation token (Wayland) or the time of its startup id (X11, so that a
// window manager's focus-stealing prevention lets it through), then tells the desktop that
// the launch `activation` is complete, ending its launch feedback.
void bringForwardForLaunch(QWidget *window, const LaunchActivation &activation);
