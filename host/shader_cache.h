#pragma once

// The graphics driver (Mesa) keeps the shaders it compiles in files under the user's cache
// folder and maps part of them into memory. When that disk fills up while the program runs
// (another program can fill it at any moment, after any check made at start), touching a
// mapped page that has no room kills the process as it draws a screen for the first time,
// instead of failing a write. So the driver's disk cache is off for this process: each run
// compiles the shaders of a screen when it first draws it. A choice made in the environment
// (MESA_SHADER_CACHE_DISABLE set either way) is kept.
//
// Runs before the application object exists: the driver reads the setting when the first
// window is drawn.
void turnOffDriverShaderDiskCache();
