// One help viewer at a time per user and installation. The first viewer listens on a local
// socket (a named pipe on Windows) whose name comes from the installation's help directory and
// the user; a viewer started while one runs hands its page over that socket and ends, and the
// running one shows the page and comes to the front.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace kx {

// The socket name for the help pages of an installation: the same for every language of it
// (the directory above the language directories), another for another installation or user.
QString helpInstanceName(const QString& page);

class HelpInstance : public QObject {
    Q_OBJECT
public:
    explicit HelpInstance(const QString& name, QObject* parent = nullptr);
    ~HelpInstance() override;

    // Hands the page to a viewer that listens on the name; false when none answers.
    static bool sendToRunning(const QString& name, const QString& page, int timeoutMs = 2000);
    // Starts listening (a socket left behind by a viewer that crashed is removed first).
    bool listen(QString* error = nullptr);

signals:
    // Another viewer asked for this page.
    void pageRequested(const QString& page);

private:
    QString name_;
    QLocalServer* server_ = nullptr;
};

}  // namespace kx
