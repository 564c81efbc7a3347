// Sharing on the desktop: a right-to-left dialog of the application's window with the text, a
// copy and a close button; Escape closes it, and it goes with the window.

#include <QApplication>
#include <QCborMap>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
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
    QCOMPARE(textBox->toPlainText(), text);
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
