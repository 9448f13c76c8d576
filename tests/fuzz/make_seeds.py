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


if __name__ == "__main__":
    settings_seeds()
    language_seeds()
    pin_seeds()
    data_file_seeds()
    hex_seeds()
    udp_seeds()
    sim_seeds()
    serial_seeds()
