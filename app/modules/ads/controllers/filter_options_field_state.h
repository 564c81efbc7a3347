#pragma once

#include "filter_field_rules.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmora::ads {

// The state of the selection and badge filter fields: the value now chosen (option keys)
// and, for the selection field, the option search that runs once the typing has paused.
// Single or multiple choice is read from the definition by each field's own rule.
class FilterOptionsFieldState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool badge READ badge WRITE setBadge NOTIFY changed)
    Q_PROPERTY(int searchDelay READ searchDelay WRITE setSearchDelay NOTIFY changed)
    Q_PROPERTY(bool hasOptions READ hasOptions NOTIFY changed)
    Q_PROPERTY(bool single READ single NOTIFY changed)
    Q_PROPERTY(QString currentValue READ currentValue NOTIFY valueChanged)
    Q_PROPERTY(QString label READ label NOTIFY valueChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    // {key, name, background, foreground}; the selection field's rows are those the search
    // leaves, the badge field's chips all options. Changes only with the search, so a tick
    // does not rebuild the rows.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    static constexpr int kSearchDelayMs = 180;

    explicit FilterOptionsFieldState(QObject *parent = nullptr);

    Q_INVOKABLE void start(const QVariant &field, const QString &initialValue);
    void start(const AdCategoryFilterFieldModel &field, const QString &initialValue);

    bool badge() const { return m_badge; }
    void setBadge(bool badge);
    int searchDelay() const { return m_timer.interval(); }
    void setSearchDelay(int ms);
    bool hasOptions() const { return !m_field.options.isEmpty(); }
    bool single() const;
    const QString &currentValue() const { return m_currentValue; }
    const QString &searchText() const { return m_searchText; }
    QVariantList rows() const;
    QString label() const;
    // Whether the option of that key is chosen now.
    Q_INVOKABLE bool isSelected(const QString &key) const;

    // A tap on an option's row or chip.
    Q_INVOKABLE void tapOption(const QString &key);
    // A check box set to `checked` (multiple choice).
    Q_INVOKABLE void setOptionChecked(const QString &key, bool checked);
    // An edit of the text input shown when there are no options.
    Q_INVOKABLE void editText(const QString &text);
    // Every change of the search input (its text or its caret).
    Q_INVOKABLE void onSearchChanged(const QString &fieldText);

Q_SIGNALS:
    void changed();
    void valueChanged();
    void reported(const QString &value, const QString &label);

private:
    void applySearch();
    void setKeys(const QStringList &keys);
    const AdCategoryFilterOption *optionByKey(const QString &key) const;

    bool m_badge = false;
    AdCategoryFilterFieldModel m_field;
    QString m_currentValue;
    QString m_fieldText;
    QString m_searchText;
    QTimer m_timer;
};

}  // namespace velmora::ads
