// An application library whose shut-down never finishes by itself, as one stuck in a slow
// clean-up: velmora loads it in place of libApp.so (VELMORA_APP_LIBRARY). It says when it runs
// and when it is asked to end; from then on it only waits, without ever returning to the
// program.
#include "engine/engine_handle.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

extern "C" Q_DECL_EXPORT int VelmoraAppMain(velmora::engine::EngineHandle *)
{
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        std::printf("[Stub] shutting down, slowly\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    std::printf("[Stub] running\n");
    std::fflush(stdout);
    return 0;
}
