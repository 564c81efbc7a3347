#pragma once

// Typing into a window as a keyboard does, for tests that link Qt Test.

#include <QString>
#include <QTest>
#include <QWindow>

namespace velmora::testing {

// One key per character into the window's focused item, characters outside Latin-1 too (a
// Persian keyboard types Persian digits): each key event carries its character as text.
inline void typeText(QWindow *window, const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(window, ch.toLatin1());
            continue;
        }
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key(ch.unicode()), QString(ch), Qt::NoModifier);
    }
}

}  // namespace velmora::testing
