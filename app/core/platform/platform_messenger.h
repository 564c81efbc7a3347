#pragma once

namespace velmora::engine {
class BinaryMessenger;
}

namespace velmora::platform {

// The messenger every platform client uses unless given another. The application's entry
// point sets it once from the engine; it reads null before that (and after the messenger is
// gone), and calls then fail with "no_messenger".
engine::BinaryMessenger *messenger();
void setMessenger(engine::BinaryMessenger *messenger);

}  // namespace velmora::platform
