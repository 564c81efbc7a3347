#pragma once

#include <QString>
#include <QStringList>

namespace velmora::theme {

// The family every text of the application names.
inline const QString kTextFamily = QStringLiteral("IRANSansX");
// Further names of the same face ("IRANSansXNum" for figures, "yekan" for meta lines).
inline const QStringList kTextFamilyAliases = {QStringLiteral("IRANSansXNum"),
                                               QStringLiteral("yekan")};
// The Persian face those names stand for, from the system's font package (fonts-noto-ui-core).
inline const QString kPersianFaceFamily = QStringLiteral("Noto Sans Arabic UI");
// The design system's standard icon set, from the system's font package
// (fonts-material-design-icons-iconfont).
inline const QString kStandardIconFamily = QStringLiteral("Material Icons");
// The application's own icon fonts.
inline const QString kIcongFamily = QStringLiteral("icong");
inline const QString kIconixFamily = QStringLiteral("iconix");

// Loads the icon fonts embedded in the application's resources ("icong" and "iconix"), maps
// "IRANSansX" and its other names onto the installed Persian face, and checks that the
// installed faces (the Persian face and the standard icon set) are there; a missing one is
// logged with the package that brings it. Idempotent; returns true when every font is there.
bool registerAppFonts();

// Lays out a line of Persian text and figures in the text face, plain and bold, and a word of
// the standard icon face, so that the faces and their fallbacks are resolved before the first page
// needs them. Meant for a moment the UI thread would otherwise wait.
void warmAppFonts();

}  // namespace velmora::theme
