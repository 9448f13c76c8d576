// Shared pieces of the fuzz targets: reading the input as a little program, checking rules,
// and scratch files.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kxfuzz {

// A broken rule is a finding like a crash: print it and abort, so that libFuzzer keeps the
// input.
#define FUZZ_CHECK(cond, ...)                                                        \
    do {                                                                             \
        if (!(cond)) {                                                               \
            std::fprintf(stderr, "rule broken at %s:%d: %s\n", __FILE__, __LINE__, #cond); \
            std::fprintf(stderr, "  " __VA_ARGS__);                                  \
            std::fprintf(stderr, "\n");                                              \
            std::abort();                                                            \
        }                                                                            \
    } while (0)

// Takes values off the front of the input; past its end every value is 0.
class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), left_(size) {}
    uint8_t byte() {
        if (left_ == 0)
            return 0;
        --left_;
        return *p_++;
    }
    // High byte first. Each value is taken in a statement of its own: the operands of one
    // expression are evaluated in an order the compilers choose differently, and a corpus file
    // must mean the same to the fuzzing build (clang) and the replay test (g++).
    int u16() {
        const int high = byte();
        return high << 8 | byte();
    }
    // A number lo..hi.
    int range(int lo, int hi) { return lo + (hi > lo ? u16() % (hi - lo + 1) : 0); }
    bool flag() { return byte() & 1; }
    QByteArray bytes(size_t n) {
        n = std::min(n, left_);
        QByteArray b(reinterpret_cast<const char*>(p_), static_cast<qsizetype>(n));
        p_ += n;
        left_ -= n;
        return b;
    }
    // A length byte, then that many bytes.
    QByteArray chunk() { return bytes(byte()); }
    QByteArray rest() { return bytes(left_); }
    bool empty() const { return left_ == 0; }

private:
    const uint8_t* p_;
    size_t left_;
};

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A scratch directory for one run, with a trailing slash.
class Scratch {
public:
    QString path(const QString& name = {}) const { return dir_.path() + QLatin1Char('/') + name; }
    bool ok() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
};

}  // namespace kxfuzz
