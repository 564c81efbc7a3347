#pragma once

#include "field_rules.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velmora::add {

// The state of one slider field of the posting form: a bounded whole number moved with a
// slider or typed into an entry ("year": a Jalali entry and a Gregorian one; "price": an
// amount in toman; anything else: a plain number).
//
// Typing never snaps or rewrites: a number like 250 must be typable with any step, and a
// partial "2" would otherwise be pulled to a step at once. The typed text is judged, snapped,
// written back and reported when its entry loses the focus (`leave`) and before the form
// validates (`commit`). The slider reports on every movement. The two year entries follow
// each other while typing: a typed year within the bounds that the step lands on (every year
// with step 1) moves the slider, rewrites the other entry and is reported at once.
//
// Set min, max, step and formatType, then call start(storedValue) once.
class SliderFieldState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qint64 min READ min WRITE setMin NOTIFY configChanged)
    Q_PROPERTY(qint64 max READ max WRITE setMax NOTIFY configChanged)
    Q_PROPERTY(qint64 step READ step WRITE setStep NOTIFY configChanged)
    Q_PROPERTY(QString formatType READ formatType WRITE setFormatType NOTIFY configChanged)
    Q_PROPERTY(bool isYear READ isYear NOTIFY configChanged)
    Q_PROPERTY(bool isPrice READ isPrice NOTIFY configChanged)
    Q_PROPERTY(int divisions READ divisions NOTIFY configChanged)
    Q_PROPERTY(QString rangeLine READ rangeLine NOTIFY configChanged)
    Q_PROPERTY(qint64 currentValue READ currentValue NOTIFY currentValueChanged)
    // The number or amount entry; in year mode the Jalali entry.
    Q_PROPERTY(QString mainText READ mainText NOTIFY textsChanged)
    // Year mode: the Gregorian entry.
    Q_PROPERTY(QString gregorianText READ gregorianText NOTIFY textsChanged)

public:
    enum Entry { Main = 0, Gregorian = 1 };
    Q_ENUM(Entry)

    explicit SliderFieldState(QObject *parent = nullptr);

    qint64 min() const { return m_config.min; }
    qint64 max() const { return m_config.max; }
    // Never below 1.
    qint64 step() const { return m_config.step; }
    QString formatType() const { return m_config.formatType; }
    void setMin(qint64 value);
    void setMax(qint64 value);
    void setStep(qint64 value);
    void setFormatType(const QString &value);
    void setConfig(const fields::SliderConfig &config);
    const fields::SliderConfig &config() const { return m_config; }

    bool isYear() const { return m_config.formatType == QLatin1String("year"); }
    bool isPrice() const { return m_config.formatType == QLatin1String("price"); }
    int divisions() const { return fields::sliderDivisions(m_config); }
    QString rangeLine() const { return fields::sliderRangeLine(m_config); }
    qint64 currentValue() const { return m_currentValue; }
    QString mainText() const { return m_mainText; }
    QString gregorianText() const { return m_gregorianText; }

    // Reads the stored value (a QML value; undefined for none). A value outside the bounds
    // or none starts the slider at max with empty entries. Reports nothing.
    Q_INVOKABLE void start(const QVariant &storedValue);
    void startJson(const nlohmann::ordered_json &storedValue);
    // Snap, write the entries, report.
    Q_INVOKABLE void setValueWithStep(qint64 value);
    // A slider position (any real within the range).
    Q_INVOKABLE void setFromSlider(double position);
    // The user changed an entry's text; returns the text the entry shows now (the number
    // and amount entries keep only digits, in Persian, the amount grouped by three).
    Q_INVOKABLE QString edit(int entry, const QString &text);
    // The entry lost the focus.
    Q_INVOKABLE void leave(int entry);
    // Before validation: an entry edited since it was last written is judged as on leaving.
    Q_INVOKABLE void commit();

signals:
    void configChanged();
    void currentValueChanged();
    void textsChanged();
    // The field's value: a whole number, or undefined when the user emptied the entry.
    void reported(const QVariant &value);

private:
    void setValue(qint64 value);
    void followYear(int typed);
    void writeEntries();
    void emptyEntries();
    void setCurrent(qint64 value);

    fields::SliderConfig m_config;
    qint64 m_currentValue = 1;
    QString m_mainText;
    QString m_gregorianText;
    bool m_mainDirty = false;
    bool m_gregorianDirty = false;
};

}  // namespace velmora::add
