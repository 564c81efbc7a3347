#pragma once

#include <QString>
#include <QStringList>

namespace velmora::theme {

// The family every text of the application names.
inline const QString kTextFamily = QStringLiteral("IRANSansX");
// Further names of the same face ("IRANSansXNum" for figures, "yekan" for meta lines).
inline const QStringList kTextFamilyAliases = {QStringLiteral("IRANSansXNum"),
                                               QStringLiteral("yekan")};
// The design system's standard icon set.
inline const QString kStandardIconFamily = QStringLiteral("Material Icons");
// The application's own icon fonts.
inline const QString kIcongFamily = QStringLiteral("icong");
inline const QString kIconixFamily = QStringLiteral("iconix");

// Loads the fonts embedded in the application's resources (text face in two weights, the
// standard icon set, "icong" and "iconix") and maps "IRANSansX" onto the embedded Persian
// face. Idempotent; returns true when every font loaded.
bool registerAppFonts();

// Lays out a line of Persian text and figures in the text face, plain and bold, and a word of
// the standard icon face, so that the faces and their fallbacks are resolved before the first page
// needs them. Meant for a moment the UI thread would otherwise wait.
void warmAppFonts();

}  // namespace velmora::theme
