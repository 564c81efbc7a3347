#pragma once

#include <QtCore/qglobal.h>

#if defined(VELMORA_ENGINE_LIBRARY)
#define VELMORA_ENGINE_EXPORT Q_DECL_EXPORT
#else
#define VELMORA_ENGINE_EXPORT Q_DECL_IMPORT
#endif
