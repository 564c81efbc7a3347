#include "app_font_names.h"
#include "app_fonts.h"

#include <QFont>

namespace velmora::theme {

QString AppFontNames::text()
{
    // The start-up maps the name before any view is made (registerAppFonts).
    const QString face = QFont::substitute(kTextFamily);
    return face.isEmpty() ? kTextFamily : face;
}

}  // namespace velmora::theme
