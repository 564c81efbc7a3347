#pragma once

#include <QIcon>

// The application's identity on the desktop. The running program names its desktop entry by
// the application id (the entry, the metadata and the icon carry the same id), so the desktop
// matches its windows to the entry and its icon; and its windows carry the application icon.
void applyDesktopIdentity();

// The application icon at the icon theme's sizes, from the program's resources.
QIcon applicationIcon();
