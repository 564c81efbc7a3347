#pragma once

// Channel "velmora/share"
//   "share" {text: text, subject?: text} -> null, at once after the share window is shown
// The desktop has no share sheet: a small dialog of the application's window (right to left,
// modal to that window) shows the text read-only with a button that copies it to the
// clipboard (then "کپی شد" shows) and one that closes the dialog; Escape closes it too. A
// web address in the text is never broken over two lines while it fits on one.
// Errors: "bad_args" when text is missing or empty.

#include <QPointer>
#include <QWidget>

namespace velmora::engine {
class BinaryMessenger;
class PluginRegistrar;
}

class QDialog;

class SharePlugin {
public:
    static void registerWithRegistrar(velmora::engine::PluginRegistrar *registrar);

    // Opens the share window over `parent`; it deletes itself when closed.
    // Object names: "shareDialog", "shareText", "shareCopyButton", "shareCopied",
    // "shareCloseButton".
    static QDialog *showShareWindow(QWidget *parent, const QString &text, const QString &subject);
};
