/*
 * Holds the messenger that channel clients take by default when they are built; the guarded
 * pointer reads as null before one is set and after it is destroyed.
 */
#include "core/platform/platform_messenger.h"

#include "engine/binary_messenger.h"

#include <QPointer>

namespace velmora::platform {

namespace {

QPointer<engine::BinaryMessenger> &processMessenger()
{
    static QPointer<engine::BinaryMessenger> messenger;
    return messenger;
}

}  // namespace

engine::BinaryMessenger *messenger()
{
    return processMessenger().data();
}

void setMessenger(engine::BinaryMessenger *messenger)
{
    processMessenger() = messenger;
}

}  // namespace velmora::platform
