#pragma once

#include <QObject>

// The application's delegate: answers the two questions the application asks it.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);

    // Closing the main window, the last one, quits the application.
    bool applicationShouldTerminateAfterLastWindowClosed() const;
    // Restorable window state is accepted only in its secure form. Nothing on this platform
    // asks; the answer is kept so the delegate says what the application supports.
    bool applicationSupportsSecureRestorableState() const;

    // Applies the delegate's answers to the running application.
    void install() const;
};
