// Sharing on the desktop: a right-to-left dialog of the application's window with the text, a
// copy and a close button; Escape closes it, and it goes with the window.

#include <QApplication>
#include <QCborMap>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QAbstractTextDocumentLayout>
#include <QLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QtTest>

#include "engine/binary_messenger.h"
#include "plugins/share/share_plugin.h"
#include "support/channel_test_helpers.h"

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodResult;
using velmora::testing::TestRegistrar;
using velmora::testing::callAndWait;

class TestSharePlugin : public QObject {
    Q_OBJECT

private slots:
    void shareShowsWindowAndAnswersAtOnce_data();
    void shareShowsWindowAndAnswersAtOnce();
    void escapeClosesAndTheWindowTakesItAlong();
    void addressStaysWholeOnItsLine_data();
    void addressStaysWholeOnItsLine();
    void emptyTextIsRejected();
};

void TestSharePlugin::shareShowsWindowAndAnswersAtOnce_data()
{
    QTest::addColumn<QCborMap>("args");
    QTest::addColumn<QString>("title");
    const QString text = QStringLiteral("این آگهی را ببینید: https://velmora.ir/ads/12");
    QTest::newRow("with subject") << QCborMap{{QStringLiteral("text"), text}, {QStringLiteral("subject"), QStringLiteral("آگهی")}}
                                  << QStringLiteral("آگهی");
    QTest::newRow("without subject") << QCborMap{{QStringLiteral("text"), text}} << QStringLiteral("اشتراک‌گذاری");
}

void TestSharePlugin::shareShowsWindowAndAnswersAtOnce()
{
    QFETCH(QCborMap, args);
    QFETCH(QString, title);

    BinaryMessenger messenger;
    QWidget view;
    TestRegistrar registrar(&messenger, &view);
    SharePlugin::registerWithRegistrar(&registrar);

    const MethodResult r = callAndWait(&messenger, QStringLiteral("velmora/share"), QStringLiteral("share"), args);
    QVERIFY(r.isSuccess());
    QVERIFY(r.value.isNull());

    auto *dialog = view.findChild<QDialog *>(QStringLiteral("shareDialog"));
    QVERIFY(dialog);
    QPointer<QDialog> guard(dialog);
    QVERIFY(dialog->isVisible());
    // A dialog of the window: the page behind takes no key and no click while it is shown.
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->parentWidget(), &view);
    QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(dialog->windowTitle(), title);
    auto *textBox = dialog->findChild<QPlainTextEdit *>(QStringLiteral("shareText"));
    QVERIFY(textBox && textBox->isReadOnly());
    const QString text = args.value(QStringLiteral("text")).toString();
    // The text as shared (the invisible joiners that hold its address together aside).
    QCOMPARE(textBox->toPlainText().remove(QChar(0x2060)), text);
    // Lines that begin with an address still start at the right.
    QCOMPARE(textBox->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
    // And they are drawn so: the text's ink reaches the box's right edge.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QImage shot = textBox->viewport()->grab().toImage();
    int inkRight = -1;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (qGray(shot.pixel(x, y)) < 100)
                inkRight = qMax(inkRight, x);
        }
    }
    QVERIFY2(inkRight > shot.width() - 16, qPrintable(QStringLiteral("the text ends at %1 of %2").arg(inkRight).arg(shot.width())));

    QGuiApplication::clipboard()->clear();
    auto *copy = dialog->findChild<QPushButton *>(QStringLiteral("shareCopyButton"));
    QVERIFY(copy);
    QCOMPARE(copy->text(), QStringLiteral("کپی"));
    auto *copied = dialog->findChild<QLabel *>(QStringLiteral("shareCopied"));
    QVERIFY(copied && copied->isHidden());
    copy->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    // Said once the clipboard holds the text.
    QVERIFY(copied->isVisible());
    QCOMPARE(copied->text(), QStringLiteral("کپی شد"));

    auto *close = dialog->findChild<QPushButton *>(QStringLiteral("shareCloseButton"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("بستن"));
    close->click();
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), velmora::testing::kWaitTimeoutMs);  // closed windows do not pile up
}

// Escape closes the dialog; a dialog still open goes when the window goes.
void TestSharePlugin::escapeClosesAndTheWindowTakesItAlong()
{
    auto view = std::make_unique<QWidget>();
    view->show();
    QPointer<QDialog> first = SharePlugin::showShareWindow(view.get(), QStringLiteral("متن"), QString());
    QVERIFY(QTest::qWaitForWindowExposed(first.data()));
    QTest::keyClick(first.data(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), velmora::testing::kWaitTimeoutMs);

    QPointer<QDialog> second = SharePlugin::showShareWindow(view.get(), QStringLiteral("متن"), QString());
    QVERIFY(second);
    view.reset();
    QVERIFY(second.isNull());
}

// However wide the window, an address that fits on a line is never broken over two (the
// words before it wrap instead), and a selection copied from the text is the text as shared.
void TestSharePlugin::addressStaysWholeOnItsLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    const QString address = QStringLiteral("https://velmora.ir/download");
    QTest::newRow("after the words of a line")
        << QStringLiteral("با ولمورا آگهی‌ها رو راحت پیدا کن و رایگان آگهی بذار! دانلود از: ") + address << address;
    const QString ad = QStringLiteral("https://velmora.ir/ads/show/12345?ref=share");
    QTest::newRow("between words, after a line break")
        << QStringLiteral("پراید ۱۳۹۰ تمیز\nاین آگهی را ببینید: ") + ad + QStringLiteral(" و به دوستانتان بگویید") << ad;
}

void TestSharePlugin::addressStaysWholeOnItsLine()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QWidget view;
    view.show();
    QPointer<QDialog> dialog = SharePlugin::showShareWindow(&view, text, QString());
    QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
    auto *textBox = dialog->findChild<QPlainTextEdit *>(QStringLiteral("shareText"));
    QVERIFY(textBox);

    // Where the address's first and last characters stand in the box's own text.
    const QString shown = textBox->toPlainText();
    const qsizetype start = text.indexOf(address);
    QList<int> shownAt;  // shown position of each character of `text`
    for (int i = 0; i < shown.size(); ++i) {
        if (shown.at(i) != QChar(0x2060))
            shownAt.append(i);
    }
    QCOMPARE(shownAt.size(), text.size());
    const int first = shownAt.at(start);
    const int last = shownAt.at(start + address.size() - 1);
    const auto lineOf = [textBox](int position) {
        const QTextBlock block = textBox->document()->findBlock(position);
        textBox->document()->documentLayout()->blockBoundingRect(block);  // laid out
        return block.layout()->lineForTextPosition(position - block.position()).lineNumber()
               + 1000 * block.blockNumber();
    };

    // Every width at which the address fits on a line, and the words around it do not.
    int checked = 0;
    int wrapped = 0;
    const int addressWidth = textBox->fontMetrics().horizontalAdvance(address);
    for (int width = addressWidth + 40; width <= addressWidth + 500; width += 6) {
        dialog->resize(width, 300);
        dialog->layout()->activate();
        const qreal room = textBox->viewport()->width() - 2 * textBox->document()->documentMargin();
        if (room < addressWidth + 4)
            continue;
        ++checked;
        QVERIFY2(lineOf(first) == lineOf(last),
                 qPrintable(QStringLiteral("at a width of %1 the address is broken over two lines").arg(width)));
        wrapped += textBox->document()->findBlock(first).layout()->lineCount() > 1 ? 1 : 0;
    }
    QVERIFY2(checked > 20 && wrapped > 0, qPrintable(QStringLiteral("%1 widths, %2 wrapped").arg(checked).arg(wrapped)));

    QGuiApplication::clipboard()->clear();
    textBox->selectAll();
    textBox->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    dialog->close();
}

void TestSharePlugin::emptyTextIsRejected()
{
    BinaryMessenger messenger;
    QWidget view;
    TestRegistrar registrar(&messenger, &view);
    SharePlugin::registerWithRegistrar(&registrar);
    for (const QCborMap &args : {QCborMap{}, QCborMap{{QStringLiteral("text"), QString()}}}) {
        const MethodResult r = callAndWait(&messenger, QStringLiteral("velmora/share"), QStringLiteral("share"), args);
        QCOMPARE(r.errorCode, QStringLiteral("bad_args"));
    }
    QVERIFY(!view.findChild<QDialog *>());
}

QTEST_MAIN(TestSharePlugin)
#include "tst_share_plugin.moc"
