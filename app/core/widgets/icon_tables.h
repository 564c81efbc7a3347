#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace velmora::widgets {

// One glyph of an icon font: where it sits and in which family.
struct IconGlyph {
    char32_t codePoint = 0;
    QString family;

    QString text() const;  // the glyph as a one-character text
    bool operator==(const IconGlyph &other) const = default;
};

// The category icons of the font "icong". The service names category icons by these names.
class Icong {
public:
    // Exact, case-sensitive lookup of the whole name; none when the table lacks it.
    static std::optional<IconGlyph> byName(const QString &name);
    // Every entry in table order.
    static const QList<QPair<QString, char32_t>> &table();
};

// The menu icons of the font "iconix".
class Iconx {
public:
    static std::optional<IconGlyph> byName(const QString &name);
    static const QList<QPair<QString, char32_t>> &table();
};

// The design system's standard icons ("Material Icons"), by their published names.
class MaterialIcons {
public:
    static std::optional<IconGlyph> byName(const QString &name);
};

}  // namespace velmora::widgets
