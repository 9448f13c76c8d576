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
    // Lets window events run during a UDP or client wait (at most maxMs).
    virtual void processEvents(int maxMs) {}
};

// Records messages instead of showing them.
class SilentLinkUi : public LinkUi {
public:
    void showMessage(const QString& text) override { messages += text + QLatin1Char('\n'); }
    QString messages;
};

}  // namespace kx
