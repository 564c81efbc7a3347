#pragma once

#include <QString>

// The graphics driver keeps compiled shaders in files under the user's cache folder, and maps
// some of them into memory: when the folder cannot take a file (a full disk, a folder that
// cannot be created), touching a mapped page that has no room kills the process at its first
// frame instead of failing a write. The host checks the folder before the application object
// exists and, when it cannot be written, starts without those disk caches.

// Free space the driver's cache needs beyond what it maps at once (about 1.3 MB for its
// index), so a nearly full disk counts as full.
inline constexpr qint64 kDriverCacheFreeBytes = 16 * 1024 * 1024;
// The most the application itself writes in the same cache folder while it runs: its picture
// cache's bound (PictureCacheFactory::kDefaultMaximumBytes in App). A disk that had room for
// the driver at start must still have it once the pictures are in.
inline constexpr qint64 kApplicationCacheBytes = 100 * 1024 * 1024;
// The free space the driver's disk cache stays on with.
inline constexpr qint64 kShaderCacheMinimumFreeBytes = kDriverCacheFreeBytes + kApplicationCacheBytes;

// The bytes free for the user on the disk that holds `folder`; -1 when it cannot be told.
qint64 diskFreeBytes(const QString &folder);
using FreeSpaceReading = qint64 (*)(const QString &folder);

// Why `folder` cannot take cache files, or an empty text when it can: it is created when
// missing, a probe file is written, flushed and removed, and the disk must have
// `minimumFreeBytes` free for the user (as `freeSpace` reads it).
QString cacheFolderProblem(const QString &folder,
                           qint64 minimumFreeBytes = kShaderCacheMinimumFreeBytes,
                           FreeSpaceReading freeSpace = diskFreeBytes);

// Checks the user's cache folder and, when it cannot be written, turns the driver's and the
// toolkit's shader caches on disk off for this process and logs why. Runs before the
// application object is created: the settings it makes are read when the first window is
// drawn.
void turnOffShaderDiskCachesUnlessWritable();
