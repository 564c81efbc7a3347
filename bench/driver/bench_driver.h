// The measuring half of the benchmark, run inside the program being measured (the
// application through its library shim, or the bare window). It walks one session (the steps
// are listed in bench_driver.cpp) and prints one line "BENCH_RESULT {json}" before it quits.
#pragma once

#include <QString>

class QQuickItem;
class QQuickWindow;

namespace bench {

// What differs between the application and the bare window.
class Target
{
public:
    virtual ~Target() = default;
    virtual QQuickWindow *window() const = 0;
    // The first content (not an empty window) is in the scene.
    virtual bool contentReady() const = 0;
    // Brings the ads list on screen (the application leaves onboarding for the main shell).
    virtual void showList() = 0;
    // The visible ads ListView, or null while there is none.
    virtual QQuickItem *list() const = 0;
    virtual int tabCount() const = 0;
    virtual void showTab(int index) = 0;
    // Opens the page of that ad; false when there is none.
    virtual bool openAd(int adId) = 0;
    virtual void closeAd() = 0;
};

// The first item named `objectName` under `root` (itself included), in tree order; with
// `visibleOnly` only one that is shown.
QQuickItem *findItem(QQuickItem *root, const QString &objectName, bool visibleOnly = true);

// Starts the session on the event loop; the program quits once the result is printed.
void start(Target *target);

}  // namespace bench
