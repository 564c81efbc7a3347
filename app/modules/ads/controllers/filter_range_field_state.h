#pragma once

#include "filter_field_rules.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velmora::ads {

// The state of the range filter field: the chosen bounds (ordered; inside the slider's bounds
// and snapped to the step, except a value typed beyond the slider's ends but within the
// limits, which is kept as typed), the last accepted bounds, which bounds the user set, and
// the texts of the mode's inputs. A value typed outside the limits is never applied: the
// input shows the last accepted bound again when it is left. The inputs are named "min" and "max" (number and amount) or "minJalali",
// "minGregorian", "maxJalali" and "maxGregorian" (year). Every accepted change is reported
// through `reported`; nothing is reported when it starts.
class FilterRangeFieldState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString mode READ modeName NOTIFY changed)
    Q_PROPERTY(qint64 minSlider READ minSlider NOTIFY changed)
    Q_PROPERTY(qint64 maxSlider READ maxSlider NOTIFY changed)
    Q_PROPERTY(qint64 step READ step NOTIFY changed)
    Q_PROPERTY(qint64 divisions READ divisions NOTIFY changed)
    Q_PROPERTY(qint64 currentMin READ currentMin NOTIFY changed)
    Q_PROPERTY(qint64 currentMax READ currentMax NOTIFY changed)
    Q_PROPERTY(QString hintText READ hintText NOTIFY changed)

public:
    explicit FilterRangeFieldState(QObject *parent = nullptr);

    // Whether the definition lacks a bound, so the view shows the plain text field instead.
    Q_INVOKABLE static bool needsTextFallback(const QVariant &field);

    Q_INVOKABLE void start(const QVariant &field, const QString &initialValue);
    void start(const AdCategoryFilterFieldModel &field, const QString &initialValue);

    filterfield::RangeMode mode() const { return m_mode; }
    QString modeName() const;
    const filterfield::RangeBounds &bounds() const { return m_bounds; }
    qint64 minSlider() const { return m_bounds.minSlider; }
    qint64 maxSlider() const { return m_bounds.maxSlider; }
    qint64 step() const { return m_bounds.step; }
    qint64 divisions() const { return m_bounds.divisions(); }
    qint64 currentMin() const { return m_currentMin; }
    qint64 currentMax() const { return m_currentMax; }
    qint64 lastValidMin() const { return m_lastValidMin; }
    qint64 lastValidMax() const { return m_lastValidMax; }
    QString hintText() const { return filterfield::rangeHintText(m_mode, m_bounds); }

    // The text the state last wrote into an input ("" for an input the mode lacks).
    Q_INVOKABLE QString inputText(const QString &input) const { return m_texts.value(input); }
    // An edit of an input rewritten as the input shows it: number and amount inputs keep
    // only their digits (amounts grouped by ","), in Persian digits; year inputs as typed.
    Q_INVOKABLE QString formatTyped(const QString &input, const QString &text) const;
    // The user edited an input (after the rewriting above).
    Q_INVOKABLE void typed(const QString &input, const QString &text);
    // The user left an input.
    Q_INVOKABLE void left(const QString &input, const QString &text);
    // The slider's thumbs were dragged.
    Q_INVOKABLE void sliderMoved(double first, double second);

    // Clamped to the slider, ordered and snapped. `typing` names the input the user is typing
    // in: its text is left as typed.
    void applyRange(qint64 a, qint64 b, const QString &typing = QString());
    void clearAll();

Q_SIGNALS:
    void changed();
    // The state rewrote its inputs' texts: the view copies them into its inputs.
    void inputsWritten();
    void reported(const QString &value, const QString &label);

private:
    // A typed or left input's value (a Gregorian year as its Jalali one); none when it holds
    // no number or one outside the limits.
    std::optional<qint64> readInput(const QString &input, const QString &text) const;
    // The range with `t` as the lower or upper bound; none while typing (`settling` false)
    // a value past the other bound the user set.
    std::optional<std::pair<qint64, qint64>> boundsWithTyped(bool lower, qint64 t, bool settling) const;
    // Takes ordered bounds as the range and reports it.
    void applyBounds(std::pair<qint64, qint64> bounds, const QString &typing = QString());
    bool isLower(const QString &input) const;
    bool isGregorian(const QString &input) const;
    void writeInputsFromCurrent(const QString &typing = QString());
    void revert(const QString &input);
    QString jalaliText(qint64 v) const;
    QString gregorianText(qint64 v) const;
    QString numberText(qint64 v) const;

    filterfield::RangeMode m_mode = filterfield::RangeMode::Number;
    filterfield::RangeBounds m_bounds;
    qint64 m_currentMin = 0;
    qint64 m_currentMax = 0;
    qint64 m_lastValidMin = 0;
    qint64 m_lastValidMax = 0;
    // The user set this bound (typed, dragged, or started from an applied value).
    bool m_minSet = false;
    bool m_maxSet = false;
    QHash<QString, QString> m_texts;
};

}  // namespace velmora::ads
