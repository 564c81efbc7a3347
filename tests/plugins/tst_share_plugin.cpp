// Sharing on the desktop: a right-to-left window with the text, a copy and a close button.

#include <QApplication>
#include <QCborMap>
#include <QClipboard>
#include <QDialog>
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
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(dialog->windowTitle(), title);
    auto *textBox = dialog->findChild<QPlainTextEdit *>(QStringLiteral("shareText"));
    QVERIFY(textBox && textBox->isReadOnly());
    const QString text = args.value(QStringLiteral("text")).toString();
    QCOMPARE(textBox->toPlainText(), text);
    // Lines that begin with an address still start at the right.
    QCOMPARE(textBox->document()->defaultTextOption().textDirection(), Qt::RightToLeft);

    QGuiApplication::clipboard()->clear();
    auto *copy = dialog->findChild<QPushButton *>(QStringLiteral("shareCopyButton"));
    QVERIFY(copy);
    QCOMPARE(copy->text(), QStringLiteral("کپی"));
    copy->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);

    auto *close = dialog->findChild<QPushButton *>(QStringLiteral("shareCloseButton"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("بستن"));
    close->click();
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), velmora::testing::kWaitTimeoutMs);  // closed windows do not pile up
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
