#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velmora::ads {

// The value a filter sheet holds while the user edits one filter: the value text that goes
// to the service and the label its chip shows, as the field view last reported them, and the
// apply button that follows from them (enabled only for a value; a multiple-choice location
// filter counts its chosen places in the button's text).
class AdFilterSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString value READ value NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    // The field definition's "type" and "input_type" (null when none).
    Q_PROPERTY(QString schemaType READ schemaType WRITE setSchemaType NOTIFY changed)
    Q_PROPERTY(QVariant inputType READ inputType WRITE setInputType NOTIFY changed)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY changed)
    Q_PROPERTY(bool locationMulti READ isLocationMulti NOTIFY changed)
    Q_PROPERTY(QString applyButtonLabel READ applyButtonLabel NOTIFY changed)

public:
    using QObject::QObject;

    const QString &value() const { return m_value; }
    const QString &label() const { return m_label; }
    const QString &schemaType() const { return m_schemaType; }
    void setSchemaType(const QString &type);
    const QVariant &inputType() const { return m_inputType; }
    void setInputType(const QVariant &inputType);

    // What the field view reported last (or the applied filter at the start).
    Q_INVOKABLE void setValue(const QString &value, const QString &label);

    bool hasValue() const { return !isValueEmpty(m_value); }
    bool isLocationMulti() const { return isLocationMulti(m_schemaType, m_inputType); }
    QString applyButtonLabel() const;

    // No value: blank, the text "null", or a JSON list without one non-blank item.
    static bool isValueEmpty(const QString &text);
    // A location definition allows several places unless its input type is "radio"
    // (compared lower-cased and trimmed).
    static bool isLocationMulti(const QString &type, const QVariant &inputType);
    // The location ids above 0 in a value: a JSON list, ids joined by ",", or one id.
    static int selectedCountForLocationMulti(const QString &value);

Q_SIGNALS:
    void changed();

private:
    QString m_value;
    QString m_label;
    QString m_schemaType;
    QVariant m_inputType;
};

}  // namespace velmora::ads
