#pragma once

#include <QMessageBox>

#include <memory>

// Runs the application: builds the application object and its delegate, loads the main
// window from its interface file, shows it and runs the loop until the last window closes.
int ApplicationMain(int argc, char **argv);

// The dialog a later start shows when the running instance (process `process`) does not
// answer, in the application's language.
std::unique_ptr<QMessageBox> makeRunningInstanceDialog(const QString &process);
