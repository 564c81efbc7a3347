#include "plugins/share/share_plugin.h"

#include "engine/method_channel.h"
#include "engine/plugin_registry.h"

#include <QCborMap>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextOption>
#include <QVBoxLayout>

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodCall;
using velmora::engine::MethodChannel;
using velmora::engine::MethodResponder;

namespace {

// Holds two characters together: no line may break between them. Invisible, no width.
constexpr QChar kWordJoiner(0x2060);

// The text as the window shows it: every web address is held together, so a line never
// breaks inside one (after its "//" or a "/" of its path) while the address fits on a line;
// one longer than a whole line still breaks where it must.
QString withAddressesKeptWhole(const QString &text)
{
    static const QRegularExpression address(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://\\S+"));
    QString shown;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &match : address.globalMatch(text)) {
        shown += QStringView(text).mid(from, match.capturedStart() - from);
        const QString found = match.captured();
        for (qsizetype i = 0; i < found.size(); ++i) {
            if (i > 0)
                shown += kWordJoiner;
            shown += found.at(i);
        }
        from = match.capturedEnd();
    }
    shown += QStringView(text).mid(from);
    return shown;
}

// The shared text, read-only; a copied or dragged selection carries the text without the
// joiners that keep its addresses whole.
class ShareTextBox : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    QMimeData *createMimeDataFromSelection() const override
    {
        QString selected = QTextDocumentFragment(textCursor()).toPlainText();
        selected.remove(kWordJoiner);
        auto *data = new QMimeData;
        data->setText(selected);
        return data;
    }
};

}  // namespace

void SharePlugin::registerWithRegistrar(velmora::engine::PluginRegistrar *registrar)
{
    QPointer<QWidget> view = registrar->view();
    MethodChannel(registrar->messenger(), QStringLiteral("velmora/share"), BinaryMessenger::Side::Platform)
        .setMethodCallHandler([view](const MethodCall &call, const MethodResponder &responder) {
            if (call.method != QLatin1String("share")) {
                responder.notImplemented();
                return;
            }
            const QCborMap args = call.arguments.toMap();
            const QCborValue text = args.value(QStringLiteral("text"));
            if (!text.isString() || text.toString().isEmpty()) {
                responder.error(QStringLiteral("bad_args"), QStringLiteral("share needs a non-empty text \"text\""));
                return;
            }
            const QCborValue subject = args.value(QStringLiteral("subject"));
            showShareWindow(view, text.toString(), subject.isString() ? subject.toString() : QString());
            responder.success(QCborValue(nullptr));
        });
}

QDialog *SharePlugin::showShareWindow(QWidget *parent, const QString &text, const QString &subject)
{
    // A dialog of the application's window: it stays over it, holds the keyboard (Escape
    // closes it, not the page behind), keeps the page from going away under it, and goes
    // with the window.
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("shareDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setLayoutDirection(Qt::RightToLeft);
    dialog->setWindowTitle(subject.trimmed().isEmpty() ? QStringLiteral("اشتراک‌گذاری") : subject);

    auto *textBox = new ShareTextBox(dialog);
    textBox->setObjectName(QStringLiteral("shareText"));
    textBox->setReadOnly(true);
    // Every line starts at the right, also one that begins with an address or a number. The
    // plain-text layout places lines by the alignment alone, so it is the right edge outright.
    QTextOption option = textBox->document()->defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    textBox->document()->setDefaultTextOption(option);
    textBox->setPlainText(withAddressesKeptWhole(text));

    // Said only once the clipboard holds the text.
    auto *copied = new QLabel(QStringLiteral("کپی شد"), dialog);
    copied->setObjectName(QStringLiteral("shareCopied"));
    copied->hide();

    auto *copyButton = new QPushButton(QStringLiteral("کپی"), dialog);
    copyButton->setObjectName(QStringLiteral("shareCopyButton"));
    QObject::connect(copyButton, &QPushButton::clicked, dialog, [text, copied]() {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->setText(text);
        copied->setVisible(clipboard->text() == text);
    });

    auto *closeButton = new QPushButton(QStringLiteral("بستن"), dialog);
    closeButton->setObjectName(QStringLiteral("shareCloseButton"));
    QObject::connect(closeButton, &QPushButton::clicked, dialog, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(copyButton);
    buttons->addWidget(copied);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(textBox);
    layout->addLayout(buttons);
    dialog->resize(420, 260);

    dialog->show();
    dialog->activateWindow();
    closeButton->setFocus();
    return dialog;
}
