#pragma once

class QQmlEngine;
class QQmlError;

namespace velmora {

// A picture from the web that cannot be shown (the machine is offline, the service refuses
// or has no such picture, the answer is no picture) is an expected failure: every view that
// shows one draws its own placeholder instead. The engine would still write a warning for
// each such failure (a list scrolled offline writes one per row); for `engine` these reports
// are dropped, and every other report of the engine is written as the engine writes it.
void quietRemotePictureFailures(QQmlEngine *engine);

// Whether the engine's report `error` is a picture from the web that failed to load: a
// picture element's report that names no address of the application's own (a file, a
// resource, a picture provider), whose failures stay reported.
bool isRemotePictureFailure(const QQmlError &error);

}  // namespace velmora
