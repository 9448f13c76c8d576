// A stand-in for the video interface library: every call is appended as one line to the file
// named by KX_VIDEOAPI_LOG, so a test can check which entry points were called, in which order
// and with which arguments.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
void record(const char* format, ...) __attribute__((format(printf, 1, 2)));

void record(const char* format, ...) {
    const char* path = std::getenv("KX_VIDEOAPI_LOG");
    if (!path)
        return;
    FILE* f = std::fopen(path, "a");
    if (!f)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fputc('\n', f);
    std::fclose(f);
}
}  // namespace

extern "C" {
__attribute__((visibility("default"))) int ApiInit() {
    record("ApiInit");
    return 0;
}
__attribute__((visibility("default"))) int SessionLogin(const char* user, const char* password) {
    record("SessionLogin %s %s", user, password);
    return 0;
}
__attribute__((visibility("default"))) int ServerCOMModeSet(int port, int mode) {
    record("ServerCOMModeSet %d %d", port, mode);
    return 0;
}
__attribute__((visibility("default"))) int SessionLogOut() {
    record("SessionLogOut");
    return 0;
}
__attribute__((visibility("default"))) int ApiExit() {
    record("ApiExit");
    return 0;
}
}
