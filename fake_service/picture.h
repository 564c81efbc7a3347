// Placeholder pictures drawn on the fly, so the repository carries no picture files.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

namespace fake::detail {

inline constexpr QSize kDefaultPictureSize{480, 360};
inline constexpr int kMaxPictureSide = 1600;

// A PNG of `size` whose colours and shape follow from `seed`, so the same seed always gives
// the same picture and neighbouring cards look different. The seed is written on it when a
// QGuiApplication exists (fonts need one); without one the picture has no text.
QByteArray drawPlaceholderPng(const QString &seed, QSize size);

} // namespace fake::detail
