#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora::theme {

// `AppFonts.text`: the installed face that the application's text family ("IRANSansX") stands
// for, read once. A text that names the face itself is matched at once; one that names
// "IRANSansX" is first looked for under that name, which no installed font has, for every size
// and weight it is drawn at, and only then under the face it stands for.
class AppFontNames : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppFonts)
    QML_SINGLETON
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    using QObject::QObject;

    // The face "IRANSansX" is mapped to, or "IRANSansX" itself before the mapping is made.
    static QString text();
};

}  // namespace velmora::theme
