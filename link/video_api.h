// The optional video interface library "VIDEOAPI" that a server copy drives while a client is
// connected. It is loaded at run time from the installation directory only (never from the
// library search path); each entry point is looked up and called only when present. On
// Windows the entry points carry the standard call decoration (_ApiInit@0, ...).
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QLibrary;

namespace kx {

class VideoApiLibrary {
public:
    explicit VideoApiLibrary(QString installDir);
    ~VideoApiLibrary();
    VideoApiLibrary(const VideoApiLibrary&) = delete;
    VideoApiLibrary& operator=(const VideoApiLibrary&) = delete;

    // The library file in dir, or empty when there is none.
    static QString libraryPath(const QString& dir);

    // Loads the library; false when it is missing or cannot be loaded (then every call below
    // does nothing).
    bool load();
    bool loaded() const;
    // ApiInit, SessionLogin(user, password), ServerCOMModeSet(comPort, 3).
    void bringUp(int comPort, const QByteArray& user, const QByteArray& password);
    // ServerCOMModeSet(comPort, 4), SessionLogOut, ApiExit.
    void shutDown(int comPort);
    void unload();

private:
    void* entry(const char* plain, int argumentBytes);

    QString dir_;
    std::unique_ptr<QLibrary> lib_;
};

}  // namespace kx
