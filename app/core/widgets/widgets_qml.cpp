/*
 * Gives QML the icon lookups and the picture addresses in forms it can read. A glyph becomes a
 * map, or null when the name is unknown. For pictures, the providers are added to the engine
 * first; the methods then only build address strings, and a chip's size is remembered under its
 * address.
 */
#include "core/widgets/widgets_qml.h"

#include "core/services/picture_providers.h"

#include <QColor>
#include <QVariantMap>

namespace velmora::widgets {

QVariant glyphToVariant(const std::optional<IconGlyph> &glyph)
{
    // A null pointer in the variant reaches QML as null; an empty QVariant would arrive as
    // undefined.
    if (!glyph)
        return QVariant::fromValue(nullptr);
    return QVariantMap{
        {QStringLiteral("codePoint"), int(glyph->codePoint)},
        {QStringLiteral("family"), glyph->family},
        {QStringLiteral("text"), glyph->text()},
    };
}

PictureAddresses *PictureAddresses::create(QQmlEngine *engine, QJSEngine *)
{
    // Runs before QML can get hold of the object, so the providers are in place when its first
    // address is used.
    pictures::installPictureProviders(engine);
    return new PictureAddresses;
}

QString PictureAddresses::rounded(const QString &address, qreal radius, qreal boxWidth) const
{
    return pictures::roundedAddress(address, radius, boxWidth);
}

QVariantMap PictureAddresses::chip(const QVariantMap &spec)
{
    // Keys missing from the map take the defaults given here; those without one become empty text
    // or 0.
    pictures::ChipSpec chip;
    chip.text = spec.value(QStringLiteral("text")).toString();
    chip.family = spec.value(QStringLiteral("family")).toString();
    chip.pixelSize = spec.value(QStringLiteral("pixelSize"), 12).toInt();
    chip.weight = spec.value(QStringLiteral("weight"), 400).toInt();
    chip.color = spec.value(QStringLiteral("color"), QColor(Qt::white)).value<QColor>();
    chip.background = spec.value(QStringLiteral("background"), QColor(Qt::transparent)).value<QColor>();
    chip.radius = spec.value(QStringLiteral("radius")).toReal();
    chip.borderWidth = spec.value(QStringLiteral("borderWidth")).toReal();
    chip.borderColor = spec.value(QStringLiteral("borderColor"), QColor(Qt::transparent)).value<QColor>();
    chip.padding = QSizeF(spec.value(QStringLiteral("paddingX")).toReal(), spec.value(QStringLiteral("paddingY")).toReal());
    chip.size = QSizeF(spec.value(QStringLiteral("width")).toReal(), spec.value(QStringLiteral("height")).toReal());
    chip.maxWidth = spec.value(QStringLiteral("maxWidth")).toReal();
    const QString source = pictures::chipAddress(chip);
    auto found = m_sizes.constFind(source);
    if (found == m_sizes.constEnd()) {
        // Bounds the cache: the 513th different chip empties it and becomes its first entry.
        // Clearing invalidates the iterator, which the insert then replaces.
        if (m_sizes.size() >= 512)
            m_sizes.clear();
        found = m_sizes.insert(source, pictures::chipSize(chip));
    }
    return {{QStringLiteral("source"), source},
            {QStringLiteral("width"), found->width()},
            {QStringLiteral("height"), found->height()}};
}

}  // namespace velmora::widgets
