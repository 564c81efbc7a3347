#pragma once

// The C++ pieces of Velmora.Widgets as QML sees them.

#include "core/services/push_navigation_service.h"
#include "core/tts/tts_service.h"
#include "core/widgets/icon_tables.h"

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QSizeF>
#include <QVariant>
#include <QVariantMap>

namespace velmora::widgets {

QVariant glyphToVariant(const std::optional<IconGlyph> &glyph);

// `Icong.byName(name)`: {codePoint, family, text} of the "icong" glyph, or null.
class IcongTable : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Icong)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QVariant byName(const QString &name) const { return glyphToVariant(Icong::byName(name)); }
};

// `Iconx.byName(name)`: the same for "iconix".
class IconxTable : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Iconx)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QVariant byName(const QString &name) const { return glyphToVariant(Iconx::byName(name)); }
};

// `MaterialIcons.glyph(name)`: the standard icon's one-character text, "" when unknown.
class MaterialIconTable : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MaterialIcons)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString glyph(const QString &name) const
    {
        const auto found = MaterialIcons::byName(name);
        return found ? found->text() : QString();
    }
};

// `Pictures`: addresses of pictures made whole when they are decoded (picture_providers.h),
// so a view draws one item where it would lay several over each other. Made once per engine,
// it adds the providers to that engine.
// - `rounded(address, radius, boxWidth)`: the picture at `address` with rounded corners, for
//   an Image `boxWidth` wide that crops it (its sourceSize sets the pixels); "" for "".
// - `chip({text, family, pixelSize, weight, color, background, radius, borderWidth,
//   borderColor, paddingX, paddingY, width, height, maxWidth})`: {source, width, height} of a
//   label (or an icon's glyph, or a frame alone) on a rounded box; give the Image that size
//   and the same sourceSize.
class PictureAddresses : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Pictures)
    QML_SINGLETON
public:
    // Made only through create(), which the engine prefers to a constructor it can reach.
    static PictureAddresses *create(QQmlEngine *engine, QJSEngine *);
    Q_INVOKABLE QString rounded(const QString &address, qreal radius, qreal boxWidth) const;
    Q_INVOKABLE QVariantMap chip(const QVariantMap &spec);

private:
    PictureAddresses() = default;
    // Chips already measured (rows repeat the same few badges and marks), by address.
    QHash<QString, QSizeF> m_sizes;
};

}  // namespace velmora::widgets

// The process-wide services, as singletons of Velmora.Widgets.
struct TtsServiceForeign {
    Q_GADGET
    QML_FOREIGN(velmora::tts::TtsService)
    QML_NAMED_ELEMENT(TtsService)
    QML_SINGLETON
public:
    static velmora::tts::TtsService *create(QQmlEngine *, QJSEngine *)
    {
        auto *service = &velmora::tts::TtsService::instance();
        QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
        return service;
    }
};

struct PushNavigationServiceForeign {
    Q_GADGET
    QML_FOREIGN(velmora::services::PushNavigationService)
    QML_NAMED_ELEMENT(PushNavigationService)
    QML_SINGLETON
public:
    static velmora::services::PushNavigationService *create(QQmlEngine *, QJSEngine *)
    {
        auto *service = &velmora::services::PushNavigationService::I();
        QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
        return service;
    }
};
