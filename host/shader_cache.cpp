#include "shader_cache.h"

#include <QByteArray>

void turnOffDriverShaderDiskCache()
{
    // With it the toolkit's own cache of linked programs stays empty too: the driver offers
    // program binaries only while its disk cache is on.
    if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE"))
        qputenv("MESA_SHADER_CACHE_DISABLE", QByteArrayLiteral("true"));
}
