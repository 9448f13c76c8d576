// The reachability rule as one table: connection kind × matrix type × bank × address → the
// address on the wire, or refused (-1). A frame on the line, a UDP datagram and a request to a
// server copy name no bank: they reach bank 1, and on a type 4 bank 3 from 0x8000 on, sent
// 0x8000 lower (0xEB8D of bank 3 goes out as 0x6B8D; 0xB85E as 0x385E). The offline images hold
// every bank of a second-generation matrix at its own address.
#pragma once

#include "link/transport.h"

#include <vector>

namespace kxtest {

struct BankCase {
    kx::TransportKind kind;
    int type;
    int bank;
    int address;
    int wire;  // -1: unreachable
    const char* why;
};

inline std::vector<BankCase> bankCases() {
    using K = kx::TransportKind;
    std::vector<BankCase> cases;
    for (K k : {K::Serial, K::Udp, K::Client}) {
        const std::vector<BankCase> online = {
            {k, 0, 1, 0xB85E, 0xB85E, "bank 1 keeps its address"},
            {k, 4, 1, 0xEB8D, 0xEB8D, "bank 1 keeps its address on type 4"},
            {k, 5, 1, 0xB7F0, 0xB7F0, "bank 1 keeps its address on type 5"},
            {k, 4, 3, 0xEB8D, 0x6B8D, "type 4 bank 3, 0x8000 lower"},
            {k, 4, 3, 0xB85E, 0x385E, "type 4 bank 3, 0x8000 lower"},
            {k, 4, 3, 0x8000, 0x0000, "type 4 bank 3 from 0x8000 on"},
            {k, 4, 3, 0x7FFF, -1, "type 4 bank 3 below 0x8000 has no wire address"},
            {k, 4, 2, 0xB819, -1, "type 4 bank 2: 0x8000 lower is bank 3"},
            {k, 4, 4, 0xB819, -1, "type 4 bank 4"},
            {k, 5, 3, 0xB7F0, -1, "type 5 bank 3: the line names bank 1 only"},
            {k, 5, 2, 0x9A00, -1, "type 5 bank 2 (camera text pointers above camera 255)"},
            {k, 3, 3, 0xEB8D, -1, "no bank 3 on a first-generation matrix"},
            {k, 4, 0, 0xB85E, -1, "bank 0"},
            {k, 4, 5, 0xB85E, -1, "bank 5"},
        };
        cases.insert(cases.end(), online.begin(), online.end());
    }
    const std::vector<BankCase> offline = {
        {K::Offline, 0, 1, 0xB85E, 0xB85E, "bank 1"},
        {K::Offline, 5, 2, 0xB819, 0xB819, "type 5 bank 2 in its own image"},
        {K::Offline, 5, 3, 0xB7F0, 0xB7F0, "type 5 bank 3 in its own image"},
        {K::Offline, 4, 4, 0xEB8D, 0xEB8D, "type 4 bank 4 in its own image"},
        {K::Offline, 3, 2, 0xB819, -1, "no bank 2 on a first-generation matrix"},
        {K::Offline, 5, 0, 0xB819, -1, "bank 0"},
        {K::Offline, 5, 5, 0xB819, -1, "bank 5"},
    };
    cases.insert(cases.end(), offline.begin(), offline.end());
    return cases;
}

inline const char* kindName(kx::TransportKind k) {
    switch (k) {
    case kx::TransportKind::Serial: return "serial";
    case kx::TransportKind::Udp: return "UDP";
    case kx::TransportKind::Client: return "client";
    case kx::TransportKind::Offline: return "offline";
    }
    return "?";
}

}  // namespace kxtest
