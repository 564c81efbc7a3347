// Links leave the client only with the schemes their purpose needs, and only through the
// outside application.

#include <QCborMap>
#include <QtTest>

#include "engine/binary_messenger.h"
#include "plugins/link_opener/link_opener_plugin.h"
#include "support/channel_test_helpers.h"

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodResult;
using velmora::testing::callAndWait;

namespace {
// This has to equal the name the plug-in listens on: a call on a channel with no handler comes
// back as not implemented, and the checks on answers below would fail for the wrong reason.
const QString kChannel = QStringLiteral("velmora/link_opener");
}

// Each test makes its own messenger and plug-in, so no opener or count carries over. The messenger
// is declared first and so outlives the plug-in built on it. Every test that calls over the
// channel installs a scripted opener beforehand; without it an allowed link could start a real
// application.
class TestLinkOpenerPlugin : public QObject {
    Q_OBJECT

private slots:
    void allowRule_data();
    void allowRule();
    void launchHandsAllowedLinkToOpener();
    void refusedLinkNeverReachesOpener_data();
    void refusedLinkNeverReachesOpener();
    void openerFailureIsReported();
    void callWithoutUrlIsRejected();
};

void TestLinkOpenerPlugin::allowRule_data()
{
    // The rows give plain char literals, which QtTest reads as UTF-8 for a QString column; the
    // Persian path depends on that.
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("https with host") << "https://velmora.ir/ads/12?ref=app" << true;
    QTest::newRow("http with host and port") << "http://127.0.0.1:8080/x" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://Velmora.ir" << true;
    QTest::newRow("Persian path") << "https://velmora.ir/آگهی" << true;
    QTest::newRow("mailto") << "mailto:support@velmora.ir?subject=x" << true;
    QTest::newRow("tel") << "tel:+989121234567" << true;
    QTest::newRow("sms") << "sms:+989121234567?body=hi" << true;

    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("javascript mixed case, padded") << "  JaVaScRiPt:alert(1)" << false;
    QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("relative path") << "relative/path" << false;
    // Has a host but no scheme, so there is nothing to match against the allowed schemes.
    QTest::newRow("scheme-relative") << "//velmora.ir/x" << false;
    QTest::newRow("https without host") << "https://" << false;
    // The third slash ends an empty host, leaving /etc/passwd as the path; the scheme alone is not
    // enough for http.
    QTest::newRow("http with empty host") << "http:///etc/passwd" << false;
    QTest::newRow("ftp") << "ftp://velmora.ir/file" << false;
    // Well formed, yet refused: a scheme has to be among the allowed ones, it is not enough that
    // it is not a known bad one.
    QTest::newRow("custom app scheme") << "intent://scan/#Intent;scheme=zxing;end" << false;
    QTest::newRow("mailto without address") << "mailto:" << false;
    QTest::newRow("tel without number") << "tel:" << false;
    // A space cannot stand in a host name.
    QTest::newRow("malformed") << "http://exa mple.com" << false;
}

void TestLinkOpenerPlugin::allowRule()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(LinkOpenerPlugin::isAllowed(url), allowed);

    // canLaunch answers the same question over the channel.
    BinaryMessenger messenger;
    LinkOpenerPlugin plugin(&messenger);
    // Accepts everything, so an answer of false can only come from the rule.
    plugin.setOpener([](const QUrl &) { return true; });
    const MethodResult r = callAndWait(&messenger, kChannel, QStringLiteral("canLaunch"),
                                       QCborMap{{QStringLiteral("url"), url}});
    // A forbidden link is still a successful call here, with false as its value; only "launch"
    // turns it into an error.
    QVERIFY(r.isSuccess());
    QCOMPARE(r.value, QCborValue(allowed));
}

void TestLinkOpenerPlugin::launchHandsAllowedLinkToOpener()
{
    BinaryMessenger messenger;
    LinkOpenerPlugin plugin(&messenger);
    QList<QUrl> opened;
    plugin.setOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });

    const MethodResult r = callAndWait(&messenger, kChannel, QStringLiteral("launch"),
                                       QCborMap{{QStringLiteral("url"), QStringLiteral(" tel:+989121234567 ")}});
    QVERIFY(r.isSuccess());
    QCOMPARE(r.value, QCborValue(true));
    // Comparing the whole list checks two things: the opener ran exactly once, and the spaces
    // around the link were trimmed before it got there.
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("tel:+989121234567"))});
}

void TestLinkOpenerPlugin::refusedLinkNeverReachesOpener_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("javascript") << "javascript:alert(1)";
    QTest::newRow("data") << "data:text/plain,secret";
    QTest::newRow("empty") << "";
    QTest::newRow("relative") << "relative/path";
    QTest::newRow("https without host") << "https://";
}

void TestLinkOpenerPlugin::refusedLinkNeverReachesOpener()
{
    QFETCH(QString, url);
    BinaryMessenger messenger;
    LinkOpenerPlugin plugin(&messenger);
    // Counted because the error answer alone would not show whether the opener had run before the
    // refusal.
    int openerCalls = 0;
    plugin.setOpener([&openerCalls](const QUrl &) {
        ++openerCalls;
        return true;
    });

    const MethodResult r = callAndWait(&messenger, kChannel, QStringLiteral("launch"),
                                       QCborMap{{QStringLiteral("url"), url}});
    QVERIFY(r.isError());
    QCOMPARE(r.errorCode, QStringLiteral("refused"));
    // The message must not repeat the link. The empty row is left out since every string contains
    // the empty string, so the check would fail there whatever the message says.
    if (!url.isEmpty())
        QVERIFY(!r.errorMessage.contains(url));
    QCOMPARE(openerCalls, 0);
}

void TestLinkOpenerPlugin::openerFailureIsReported()
{
    BinaryMessenger messenger;
    LinkOpenerPlugin plugin(&messenger);
    // The link below passes the rule, so the failure comes from the opener and needs a code other
    // than "refused".
    plugin.setOpener([](const QUrl &) { return false; });
    const MethodResult r = callAndWait(&messenger, kChannel, QStringLiteral("launch"),
                                       QCborMap{{QStringLiteral("url"), QStringLiteral("https://velmora.ir")}});
    QVERIFY(r.isError());
    QCOMPARE(r.errorCode, QStringLiteral("launch_failed"));
}

void TestLinkOpenerPlugin::callWithoutUrlIsRejected()
{
    BinaryMessenger messenger;
    LinkOpenerPlugin plugin(&messenger);
    plugin.setOpener([](const QUrl &) { return true; });
    QCOMPARE(callAndWait(&messenger, kChannel, QStringLiteral("launch"), QCborMap{}).errorCode,
             QStringLiteral("bad_args"));
    // A number is not converted to the text "5"; it counts as a bad argument, just like a missing
    // one.
    QCOMPARE(callAndWait(&messenger, kChannel, QStringLiteral("launch"), QCborMap{{QStringLiteral("url"), 5}}).errorCode,
             QStringLiteral("bad_args"));
    QVERIFY(callAndWait(&messenger, kChannel, QStringLiteral("openInApp"), QCborMap{}).isNotImplemented());
}

// A core application is enough: the answers need an event loop, but no test here shows a window.
QTEST_GUILESS_MAIN(TestLinkOpenerPlugin)
#include "tst_link_opener_plugin.moc"
