#pragma once

// The C++ pieces of Velmora.Widgets as QML sees them.

#include "core/services/push_navigation_service.h"
#include "core/tts/tts_service.h"
#include "core/widgets/icon_tables.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariant>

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
