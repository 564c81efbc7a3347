#include "core/widgets/widgets_qml.h"

#include <QVariantMap>

namespace velmora::widgets {

QVariant glyphToVariant(const std::optional<IconGlyph> &glyph)
{
    if (!glyph)
        return QVariant::fromValue(nullptr);
    return QVariantMap{
        {QStringLiteral("codePoint"), int(glyph->codePoint)},
        {QStringLiteral("family"), glyph->family},
        {QStringLiteral("text"), glyph->text()},
    };
}

}  // namespace velmora::widgets
