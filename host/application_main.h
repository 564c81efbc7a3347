#pragma once

// Runs the application: builds the application object and its delegate, loads the main
// window from its interface file, shows it and runs the loop until the last window closes.
int ApplicationMain(int argc, char **argv);
