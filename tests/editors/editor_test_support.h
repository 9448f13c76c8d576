// Helpers for the editor tests: the block transfers a program sent, decoded from the wire of
// the in-process simulator, and offline images on a temporary installation directory.
#pragma once

#include "common/language_text.h"
#include "link/matrix_link.h"
#include "tests/support/sim_serial_device.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace kxtest {

// One block transfer as the program sent it: a read ('R', count = bytes) or a write ('W',
// data = bytes written), with the time its command frame went out.
struct Transfer {
    char kind;
    int address;
    int count;
    std::vector<uint8_t> data;
    int64_t atMs;
};

// Decodes the program's side of a fault-free wire from event index `from` on: command frames
// "?M"/"!M" (7 bytes, then the program's ACK), the data frames of a write (up to 16 bytes,
// checksum, ACK), and single control bytes in between.
inline std::vector<Transfer> transfersOn(const std::vector<WireEvent>& wire, size_t from = 0) {
    std::vector<std::pair<uint8_t, int64_t>> sent;
    for (size_t i = from; i < wire.size(); ++i)
        if (wire[i].fromProgram)
            sent.emplace_back(wire[i].byte, wire[i].atMs);
    std::vector<Transfer> r;
    size_t i = 0;
    auto at = [&sent](size_t k) { return k < sent.size() ? sent[k].first : uint8_t(0); };
    while (i < sent.size()) {
        const uint8_t b = at(i);
        if ((b == '?' || b == '!') && at(i + 1) == 'M' && i + 6 < sent.size()) {
            Transfer t{static_cast<char>(b == '?' ? 'R' : 'W'), at(i + 2) << 8 | at(i + 3),
                       (at(i + 4) << 8 | at(i + 5)) + 1, {}, sent[i].second};
            i += 7;
            if (at(i) == kx::ACK)
                ++i;
            if (t.kind == 'W') {
                int remaining = t.count;
                while (remaining > 0 && i < sent.size()) {
                    const int n = std::min(16, remaining);
                    for (int k = 0; k < n; ++k)
                        t.data.push_back(at(i + static_cast<size_t>(k)));
                    i += static_cast<size_t>(n) + 1;  // data and checksum
                    if (at(i) == kx::ACK)
                        ++i;
                    remaining -= n;
                }
            }
            r.push_back(std::move(t));
        } else {
            ++i;  // ACK of a read chunk, DC1/DC3
        }
    }
    return r;
}

inline std::vector<int> addressesOf(const std::vector<Transfer>& t, char kind) {
    std::vector<int> r;
    for (const Transfer& x : t)
        if (x.kind == kind)
            r.push_back(x.address);
    return r;
}

inline std::vector<Transfer> writesOf(const std::vector<Transfer>& t) {
    std::vector<Transfer> r;
    for (const Transfer& x : t)
        if (x.kind == 'W')
            r.push_back(x);
    return r;
}

// Offline image files (banks 1..4, zero-filled) in a directory; bytes by matrix address.
class ImageFiles {
public:
    explicit ImageFiles(const QString& dir) : dir_(dir) {}
    QString path(int bank) const {
        return dir_ + (bank == 1 ? QStringLiteral("tmp_file.dat") : QStringLiteral("tmp_file.da%1").arg(bank));
    }
    void create() const {
        for (int bank = 1; bank <= 4; ++bank) {
            QFile f(path(bank));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(kx::mem::ImageSize, '\0'));
        }
    }
    void poke(int bank, int address, uint8_t value) const {
        QFile f(path(bank));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(address - kx::mem::ImageBase);
        f.write(QByteArray(1, static_cast<char>(value)));
    }
    uint8_t peek(int bank, int address) const {
        QFile f(path(bank));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        f.seek(address - kx::mem::ImageBase);
        const QByteArray b = f.read(1);
        return b.isEmpty() ? 0 : static_cast<uint8_t>(b[0]);
    }
    QByteArray all(int bank) const {
        QFile f(path(bank));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

private:
    QString dir_;
};

inline std::vector<uint8_t> bytesOf(std::initializer_list<int> l) {
    std::vector<uint8_t> r;
    for (int v : l)
        r.push_back(static_cast<uint8_t>(v));
    return r;
}


#ifdef KX_DATA_DIR
// One of the shipped language text files (dm_dt.txt, dm_eng.txt, dm_sp.txt, dm_fr.txt).
inline kx::LanguageText shippedTexts(const char* file) {
    kx::LanguageText t;
    EXPECT_TRUE(t.load(QStringLiteral(KX_DATA_DIR "/") + QLatin1String(file))) << file;
    return t;
}
#endif

}  // namespace kxtest
