/*
 * Answers the application's questions with fixed values and, through install(), passes the one
 * about the last window to Qt.
 */
#include "app_delegate.h"

#include <QGuiApplication>

AppDelegate::AppDelegate(QObject *parent) : QObject(parent) {}

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() const
{
    return true;
}

bool AppDelegate::applicationSupportsSecureRestorableState() const
{
    return true;
}

void AppDelegate::install() const
{
    QGuiApplication::setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
}
