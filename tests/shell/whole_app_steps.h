#pragma once

// Steps on the application's real root view with every feature module, for the tests that
// drive it against the fake service.

#include "support/channel_test_helpers.h"

#include <QDir>
#include <QMetaObject>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QString>
#include <QVariant>

namespace shelltest {

// Shows the main navigation's tab `index` and answers its page once it is made (null when it
// never is).
inline QQuickItem *showTab(QQuickItem *mainNavigation, int index)
{
    QMetaObject::invokeMethod(mainNavigation, "handleTabTap", Q_ARG(QVariant, index));
    QVariant page;
    velmora::testing::waitUntil([&] {
        QMetaObject::invokeMethod(mainNavigation, "pageAt", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, index));
        return page.value<QQuickItem *>() != nullptr;
    });
    return page.value<QQuickItem *>();
}

// Asks the ads page's controller for the car level (category 211, eight filters) once the
// page's own first level load has ended, so that its answer cannot replace the level asked
// for; false, asking nothing, when that load never ends.
inline bool askForCarLevel(QObject *adsController)
{
    if (!velmora::testing::waitUntil([&] { return !adsController->property("categories").toList().isEmpty()
                                                  && !adsController->property("isNavigating").toBool(); }))
        return false;
    QMetaObject::invokeMethod(adsController, "goToBreadcrumb", Q_ARG(QVariant, QVariant(211)));
    return true;
}

// The filters bar's entry labelled so, once the level asked for has come and shows it; an
// invalid value when that does not come.
inline QVariant filterEntry(QQuickItem *filtersBar, QObject *adsController, const QString &label)
{
    QVariant entry;
    const bool shown = velmora::testing::waitUntil([&] {
        for (const QVariant &e : filtersBar->property("entries").toList()) {
            if (e.toMap().value(QStringLiteral("label")).toString() == label)
                entry = e;
        }
        return entry.isValid() && !adsController->property("isNavigating").toBool();
    });
    return shown ? entry : QVariant();
}

// With the environment variable `folderVariable` set to a folder (and a real display:
// xvfb-run), saves the window there as a picture for a person to look at, named after `name`
// and the window's size.
inline void saveShotIfAsked(QQuickWindow *window, const char *folderVariable, const QString &name)
{
    const QString folder = qEnvironmentVariable(folderVariable);
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QString file = name;
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    window->grabWindow().save(QDir(folder).filePath(
        QStringLiteral("%1_%2x%3.png").arg(file).arg(window->width()).arg(window->height())));
}

}  // namespace shelltest
