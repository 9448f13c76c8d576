// A packed camera text memory for tests: records of cameras 1..255 laid out from 0xDF8D with
// their pointers, the cameras not named holding the empty text 0xFF.
#pragma once

#include "editors/cameras/camera_text_memory.h"

#include <QByteArray>
#include <map>

namespace kxtest {

inline QByteArray rec(std::initializer_list<int> bytes) {
    QByteArray r;
    for (int b : bytes)
        r.append(static_cast<char>(b));
    return r;
}

// A text record: header, characters, 0xFF.
inline QByteArray textRecord(int h, int v, int indentFirst, int flags, const QByteArray& chars) {
    return rec({h, v, indentFirst, flags}) + chars + rec({0xFF});
}

// Writes the layout through poke(address, byte); returns the address behind camera 255's record.
template <class Poke>
int packTexts(const std::map<int, QByteArray>& records, Poke poke) {
    int at = kx::TextAreaStart;
    for (int camera = 1; camera <= kx::TextCamerasPerBank; ++camera) {
        poke(kx::TextPointerTable + 2 * (camera - 1), static_cast<uint8_t>(at >> 8));
        poke(kx::TextPointerTable + 2 * (camera - 1) + 1, static_cast<uint8_t>(at & 0xFF));
        const auto it = records.find(camera);
        const QByteArray r = it == records.end() ? rec({0xFF}) : it->second;
        for (char c : r)
            poke(at++, static_cast<uint8_t>(c));
    }
    return at;
}

// A bank image (0x9800..0xFFFF) with the layout.
inline QByteArray imageWithTexts(const std::map<int, QByteArray>& records, int cameras = 32, int monitors = 8) {
    QByteArray img(kx::mem::ImageSize, '\0');
    auto poke = [&img](int address, uint8_t v) { img[address - kx::mem::ImageBase] = static_cast<char>(v); };
    poke(kx::mem::CameraCountAddr, static_cast<uint8_t>(cameras));
    poke(kx::mem::MonitorCountAddr, static_cast<uint8_t>(monitors));
    packTexts(records, poke);
    return img;
}

inline int pointerIn(const QByteArray& img, int camera) {
    const int a = kx::TextPointerTable + 2 * (camera - 1) - kx::mem::ImageBase;
    return static_cast<uint8_t>(img[a]) << 8 | static_cast<uint8_t>(img[a + 1]);
}

// The record of a camera as it stands in an image (up to and including its 0xFF).
inline QByteArray recordIn(const QByteArray& img, int camera) {
    const int start = pointerIn(img, camera) - kx::mem::ImageBase;
    const qsizetype end = img.indexOf(static_cast<char>(0xFF), start);
    return img.mid(start, end - start + 1);
}

}  // namespace kxtest
