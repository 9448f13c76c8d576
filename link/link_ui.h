// What the link asks of the user interface. The GUI shows message boxes; the command-line
// front prints; tests script the answers.
#pragma once

#include <QString>

namespace kx {

class LinkUi {
public:
    virtual ~LinkUi() = default;
    // A plain message box.
    virtual void showMessage(const QString& text) = 0;
    // A Retry/Abort question; true for Retry.
    virtual bool askRetry(const QString& text) { return false; }
    // The main window's status line.
    virtual void setStatusText(const QString& text) {}
    // Lets the windows repaint and their timers run while the link waits for the matrix; user
    // input (mouse, keys) stays queued until the link is free again. The link calls it only
    // while no byte of an answer is waiting, at most every KeepAliveIntervalMs.
    virtual void keepAlive() {}
};

// Records messages instead of showing them.
class SilentLinkUi : public LinkUi {
public:
    void showMessage(const QString& text) override { messages += text + QLatin1Char('\n'); }
    QString messages;
};

}  // namespace kx
