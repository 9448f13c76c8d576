#!/usr/bin/env python3
"""Writes the starting seed corpus of the fuzz targets into corpus/<target>/.

Each seed is a small, well-formed input in the layout its target reads, so that fuzzing starts
from the interesting paths instead of searching for them. Inputs that found a fault are kept
beside these under names of their own (crash-*, rule-*); this script never removes them.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def record(text):
    t = text[:30]
    return bytes([len(t)]) + t + bytes(30 - len(t))


def settings_seeds():
    main = [b"deutsch", b"0", b"nix.exe", b"0", b"KX900.BMP", b"192.168.1.200", b"OPTION2.EXE", b"ALARM2.DAT",
            b"0", b"192", b"0", b"0", b"12", b"13", b",e,8,2", b"15", b"16", b"17"]
    ini = b"".join(record(t) for t in main)
    put("fuzz_settings_file", "main_program_defaults", bytes([7, 10]) + b"ANLAGE.dat" + ini)
    put("fuzz_settings_file", "partial_last_record", bytes([40, 3]) + b"abc" + ini + b"\x05xy")
    put("fuzz_settings_file", "damaged_length", bytes([1, 1]) + b"3" + bytes([0xFF]) + b"x" * 30)
    put("fuzz_settings_file", "empty_file", bytes([33, 2]) + b"33")
    put("fuzz_settings_file", "phone_book", bytes([20, 4]) + b"   x" + ini + record(b"0123:4567 Home"))


def language_seeds():
    put("fuzz_language_file", "utf8", "Basisparameter\r\nGröße\nÜbertragung\n".encode("utf-8"))
    put("fuzz_language_file", "cp1252", "Größe\r\n€ Euro\r\n".encode("cp1252"))
    put("fuzz_language_file", "bom_no_final_newline", b"\xef\xbb\xbfline 0\nline 1")
    put("fuzz_language_file", "empty_lines", b"\n\n\r\n")


def pin_seeds():
    put("fuzz_pin_file", "full", bytes(range(188)))
    put("fuzz_pin_file", "short", bytes(range(47)))
    put("fuzz_pin_file", "digits_entry", b"12345678" + bytes(180))


def data_file_seeds():
    # old type, changed mark, main name, main seed, main type, then per companion: kind, (length), seed
    put("fuzz_data_files", "type5_set", bytes([1, 0, 0, 7, 3, 1, 20, 1, 21, 1, 22, 0, 0]))
    put("fuzz_data_files", "plain_set", bytes([0, 1, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 1]))
    put("fuzz_data_files", "old_style_bank2", bytes([0, 0, 0, 5, 0, 0, 0, 0, 1, 1, 33, 2]))
    put("fuzz_data_files", "short_companion", bytes([1, 1, 0, 5, 2, 1, 4, 3, 0x10, 0x00, 1, 5, 6]))
    put("fuzz_data_files", "name_ends_in_3", bytes([1, 0, 3, 8, 3, 1, 2, 1, 4, 0, 3]))
    put("fuzz_data_files", "save_as_digit", bytes([1, 0, 0, 7, 3, 1, 20, 1, 21, 1, 22, 0, 7]))


def hex_seeds():
    put("fuzz_hex_codec", "all_bytes", bytes(range(256)))
    put("fuzz_hex_codec", "hex_text", b"B85E0013FFab09")
    put("fuzz_hex_codec", "empty", b"")


def udp_seeds():
    # op, flag (data answer), address, length, bytes
    answer = bytes([0, 1]) + struct.pack(">H", 0xB000) + struct.pack(">H", 16) + bytes(range(16))
    top = bytes([4, 1]) + struct.pack(">H", 0xFFFF) + struct.pack(">H", 40) + bytes(40)
    ack = bytes([4, 0]) + struct.pack(">H", 1) + b"\x06"
    message = bytes([7, 5, 0]) + struct.pack(">H", 12) + b"ALARM 12 ON\r" + bytes([6, 20])
    stranger = bytes([6 ^ 4 | 2, 0]) + struct.pack(">H", 5) + b"hello"
    put("fuzz_udp_datagram", "data_answer", answer)
    put("fuzz_udp_datagram", "answer_at_top", top)
    put("fuzz_udp_datagram", "ack", ack)
    put("fuzz_udp_datagram", "monitor_messages", message + message)
    put("fuzz_udp_datagram", "stranger", stranger)


def frame(letter, address, count):
    body = bytes([ord(letter), ord("M")]) + struct.pack(">HH", address, count)
    return body + bytes([sum(body) & 0xFF])


def sim_seeds():
    read = frame("?", 0xB85E, 0x0013)
    write = frame("!", 0xB000, 0x0003) + bytes([1, 2, 3, 4, 10])
    put("fuzz_sim_frames", "serial_read", bytes([0, 0, len(read)]) + read + bytes([0x06] * 4))
    put("fuzz_sim_frames", "serial_write", bytes([1, 1, len(write)]) + write + bytes([0x06]))
    udp_read = b"B85E0010"
    put("fuzz_sim_frames", "udp_read", bytes([0, 0x80 | 0x02 | 0x04]) + struct.pack(">H", len(udp_read)) + udp_read)
    udp_write = b"B00001020304\r"
    put("fuzz_sim_frames", "udp_write", bytes([0, 0x80 | 0x02]) + struct.pack(">H", len(udp_write)) + udp_write)
    put("fuzz_sim_frames", "remote_text", bytes([0, 0x01, 6]) + b"I12O3\r" + bytes([0x81]) + struct.pack(">H", 2) + b"#V")


def serial_seeds():
    # A good one-chunk read: command frame acknowledged, 4 bytes and their sum, the byte after the ACK.
    data = bytes([0x11, 0x22, 0x33, 0x44])
    chunk = data + bytes([sum(data) & 0xFF])
    script = bytes([0, 0]) + b""  # portions: one per byte the program writes
    # address, read flag, count; then per program byte a portion length and its bytes
    read = struct.pack(">H", 0x2000) + bytes([1, 3])
    portions = bytes([0] * 6) + bytes([1, 0x06]) + bytes([len(chunk)]) + chunk + bytes([1, 0x00])
    put("fuzz_serial_receive", "good_read", read + portions)
    put("fuzz_serial_receive", "nak_then_silence", read + bytes([0] * 6) + bytes([1, 0x15]))
    write = struct.pack(">H", 0x1000) + bytes([0, 3]) + bytes([9, 8, 7, 6])
    put("fuzz_serial_receive", "acked_write", write + bytes([0] * 6) + bytes([1, 0x06]) + bytes([0] * 5) + bytes([1, 0x06]))
    put("fuzz_serial_receive", "noise", bytes(range(255, 0, -3)))


def camera_text_seeds():
    # Codec: an even first byte, then a record.
    put("fuzz_camera_text", "two_lines", b"\x00" + b"\x08\x0e\x00\x04Tor Nord\x00Einfahrt\xff")
    put("fuzz_camera_text", "indent_full_line", b"\x00" + b"\x01\x02\x21\x14" + b"X" * 22 + b"Y\x00Z\xff")
    put("fuzz_camera_text", "hangul_line", b"\x00" + b"\x00\x00\x00\x04\x02\x01\x05\x7fAB\x00Text\xff")
    put("fuzz_camera_text", "umlauts_cp850", b"\x00" + b"\x03\x03\x00\x00Br\x81cke \x84\xe1\xff")
    put("fuzz_camera_text", "empty_text", b"\x00\xff")
    # Memory: an odd first byte; records (count, then camera word + length + bytes), damage,
    # then operations (count, camera word + op [+ delta word]).
    rec1 = b"\x08\x0e\x00\x04Kamera 1\xff"
    rec2 = b"\x01\x01\x00\x00Hof\x00Tor\xff"
    layout = b"\x02" + b"\x00\x01" + bytes([len(rec1)]) + rec1 + b"\x00\x03" + bytes([len(rec2)]) + rec2
    put("fuzz_camera_text", "memory_reads", b"\x01" + layout + b"\x00" + b"\x03" + b"\x00\x01\x00" +
        b"\x00\x03\x00" + b"\x00\xff\x01" + b"\x00\x02\x00")
    put("fuzz_camera_text", "memory_damaged_pointer", b"\x01" + layout + b"\x01" + b"\x01\x00\x04\x00" +
        b"\x02" + b"\x00\x02\x00" + b"\x00\x03\x00")
    put("fuzz_camera_text", "memory_shift", b"\x01" + layout + b"\x00" + b"\x02" + b"\x00\x02\x02\x00\x78" +
        b"\x00\x01\x02\x00\x10")


def net_seeds():
    # Steps: op byte (bit 0: from the stranger; (op >> 1) % 5: raw, read, write, prefixed, repeated).
    put("fuzz_net_messages", "client_read_write", b"\x02\xb8\x5e\x00\x03" + b"\x04\xb8\x5e\x02\xaa\x55" +
        b"\x02\xb8\x5e\x00\x01")
    put("fuzz_net_messages", "stranger_requests", b"\x05\xb8\x5e\x01\xff" + b"\x03\x00\x10\x00\x04" +
        b"\x07\x00\x06stolen" + b"\x07\x01\x0212")
    put("fuzz_net_messages", "save_and_disconnect", b"\x06\x00\x0a../x.dat\x00" + b"\x06\x01\x0212" +
        b"\x02\x00\x10\x00\x02")
    put("fuzz_net_messages", "raw_and_long", b"\x00\x09?B85E0003" + b"\x08\xff" + b"!" * 255 + b"\x02" +
        b"\x00\x05Hallo")


def document_seeds():
    # Mode byte: bit 0 text, bit 1 round trip, bit 2 a target of patterned bytes. Values: the
    # type (0, 4, 5 by remainder of 3), the number of changes, then per change: area, value
    # number (two bytes), kind and its value; last the pattern's seed.
    put("fuzz_document", "plain_type0_round_trip", bytes([2, 0, 0, 0]))
    put("fuzz_document", "type4_into_pattern", bytes([6, 1, 0, 9]))
    put("fuzz_document", "type5_three_changes",
        bytes([6, 2, 3]) + bytes([3, 0, 5, 1, 40]) + bytes([6, 0, 2, 2, 1]) + bytes([9, 0, 1, 3, 3]) + b"Tor" + bytes([5]))
    put("fuzz_document", "removed_value", bytes([2, 1, 2, 4, 0, 0, 5, 11, 0, 3, 0, 0x80, 0]) + bytes([7]))
    put("fuzz_document", "text_small_document", bytes([3]) + b'{"format": "kx-parameter-set", "version": 1, '
        b'"matrix": {"type": 4}, "base": {"lan_router": true}, '
        b'"cameras": [{"number": 2, "text": {"lines": ["Halle"]}}], '
        b'"unassigned": [{"bank": 3, "address": "EBBB", "hex": "0102"}]}')
    put("fuzz_document", "text_not_json", bytes([1]) + b'{"format": "kx-parameter-set", "version": ')


if __name__ == "__main__":
    settings_seeds()
    language_seeds()
    pin_seeds()
    data_file_seeds()
    hex_seeds()
    udp_seeds()
    sim_seeds()
    serial_seeds()
    camera_text_seeds()
    net_seeds()
    document_seeds()
