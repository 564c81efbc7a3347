#pragma once

// The graphics driver (Mesa) keeps the shaders it compiles in files under the user's cache
// folder, with an index of them that it maps into memory. Every entry is written with plain
// writes, which fail cleanly on a full disk; the index is different: the driver makes it a
// sparse file and writes through the mapping, so when the disk fills up while the program
// runs (another program can fill it at any moment, after any check made at start), touching
// a page of the index that has no room yet kills the process instead of failing a write.
//
// So before the driver starts, the index gets all its room on the disk at once (allocated,
// not sparse): writes through the mapping then never need a new block, and a full disk only
// means that new shaders are not kept. With the driver's cache on, the toolkit keeps its own
// cache of linked programs too (the driver offers program binaries only while its disk cache
// is on), so a later start draws its first screen without compiling anything.
//
// Where the index cannot be given its room (no room at start, a folder that cannot be made)
// or the file system writes every change to a new place (copy-on-write: a page written
// through the mapping needs a new block even though the file was allocated), or the
// environment asks for one of the driver's other cache formats, whose index cannot be
// prepared here, the driver's cache is off for this run: each run then compiles the shaders
// of a screen when it first draws it. A choice made in the environment
// (MESA_SHADER_CACHE_DISABLE set either way) is kept.
//
// Runs before the application object exists: the driver reads its settings when the first
// window is drawn.
void prepareDriverShaderCache();

// What prepareDriverShaderCache put into the environment is for the driver alone: once the
// driver has read it (the first frame of a Qt Quick window has been drawn), the process's
// environment is the user's again, so programs it launches (a browser, a mail client) get
// what the user had. Called once the windows exist; without a Qt Quick window it is put back
// at once.
void restoreUserEnvironmentOnFirstFrame();
