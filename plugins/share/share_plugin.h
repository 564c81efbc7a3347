#pragma once

// Channel "velmora/share"
//   "share" {text: text, subject?: text} -> null, at once after the share window is shown
// The desktop has no share sheet: a small non-modal window (right to left) shows the text
// read-only with a button that copies it to the clipboard and one that closes the window.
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
    // Object names: "shareDialog", "shareText", "shareCopyButton", "shareCloseButton".
    static QDialog *showShareWindow(QWidget *parent, const QString &text, const QString &subject);
};
