// Reading multipart/form-data bodies, so tests can check each part the client sent.
#pragma once

#include "fake_service.h"

namespace fake::detail {

// The boundary named by a Content-Type value, or empty when it is not multipart/form-data.
QByteArray formDataBoundary(const QByteArray &contentType);

// The parts of `body` in order. A body cut short keeps the parts read so far.
QList<MultipartPart> parseFormData(const QByteArray &body, const QByteArray &boundary);

} // namespace fake::detail
