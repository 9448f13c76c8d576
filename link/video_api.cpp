/*
 * Finds the library file, loads it and calls its entry points by name through function pointers.
 * load() has to succeed first; bringUp() and shutDown() ask entry() for each function and skip
 * those it does not find. Pointers are fetched anew for each call and not kept, so none outlives
 * unload().
 */
#include "link/video_api.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#if defined(_WIN32) && !defined(_WIN64)
// A 32-bit Windows call must use the convention the library was built with, or the stack is left
// wrong; elsewhere the macro is empty.
#define KX_VIDEOAPI_CALL __stdcall
#else
#define KX_VIDEOAPI_CALL
#endif

namespace kx {

namespace {
using NoArgs = int(KX_VIDEOAPI_CALL*)();
using Login = int(KX_VIDEOAPI_CALL*)(const char*, const char*);
using ComMode = int(KX_VIDEOAPI_CALL*)(int, int);
}  // namespace

VideoApiLibrary::VideoApiLibrary(QString installDir) : dir_(std::move(installDir)) {}

// The destructor only unloads; shutDown() has to be called before it to log out of the session.
VideoApiLibrary::~VideoApiLibrary() { unload(); }

QString VideoApiLibrary::libraryPath(const QString& dir) {
#ifdef Q_OS_WIN
    const QStringList names{QStringLiteral("VIDEOAPI.DLL"), QStringLiteral("VIDEOAPI.dll"), QStringLiteral("videoapi.dll")};
#elif defined(Q_OS_MACOS)
    const QStringList names{QStringLiteral("libVIDEOAPI.dylib"), QStringLiteral("VIDEOAPI.dylib")};
#else
    const QStringList names{QStringLiteral("libVIDEOAPI.so"), QStringLiteral("VIDEOAPI.so")};
#endif
    for (const QString& name : names) {
        const QFileInfo f(QDir(dir).absoluteFilePath(name));
        if (f.isFile())
            return f.absoluteFilePath();
    }
    return {};
}

bool VideoApiLibrary::load() {
    if (loaded())
        return true;
    // An absolute path: the loader never looks anywhere else.
    const QString path = libraryPath(dir_);
    if (path.isEmpty())
        return false;
    auto lib = std::make_unique<QLibrary>(path);
    if (!lib->load())
        return false;
    // lib_ is set only after a successful load, so a failed attempt leaves nothing behind and can
    // be repeated.
    lib_ = std::move(lib);
    return true;
}

bool VideoApiLibrary::loaded() const { return lib_ && lib_->isLoaded(); }

void* VideoApiLibrary::entry(const char* plain, int argumentBytes) {
    if (!loaded())
        return nullptr;
#ifdef Q_OS_WIN
    // The number counts argument bytes on the 32-bit stack: two arguments of 4 bytes give
    // _SessionLogin@8.
    const QByteArray name = QByteArray("_") + plain + "@" + QByteArray::number(argumentBytes);
#else
    Q_UNUSED(argumentBytes);
    const QByteArray name(plain);
#endif
    return reinterpret_cast<void*>(lib_->resolve(name.constData()));
}

void VideoApiLibrary::bringUp(int comPort, const QByteArray& user, const QByteArray& password) {
    if (auto f = reinterpret_cast<NoArgs>(entry("ApiInit", 0)))
        f();
    if (auto f = reinterpret_cast<Login>(entry("SessionLogin", 8)))
        f(user.constData(), password.constData());
    if (auto f = reinterpret_cast<ComMode>(entry("ServerCOMModeSet", 8)))
        f(comPort, 3);
}

void VideoApiLibrary::shutDown(int comPort) {
    if (auto f = reinterpret_cast<ComMode>(entry("ServerCOMModeSet", 8)))
        f(comPort, 4);
    if (auto f = reinterpret_cast<NoArgs>(entry("SessionLogOut", 0)))
        f();
    if (auto f = reinterpret_cast<NoArgs>(entry("ApiExit", 0)))
        f();
}

void VideoApiLibrary::unload() {
    if (lib_) {
        lib_->unload();
        lib_.reset();
    }
}

}  // namespace kx
