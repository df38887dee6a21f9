#!/usr/bin/python3
# An outside reader and writer of the suite manager's users file (Users.dbf) and settings
# file (targos.sys), written from their description alone: the tests use it to make files
# of the previous format (passwords in the password items themselves) and to read back
# what the suite manager wrote.
#
#   userfiles.py users <path> <key> <json>   writes a users file:
#       {"format": "1", "switch": "0", "records": [["U", id, full, password, group],
#                                                  ["G", name, description, "TTN..."]],
#        "end": true}
#   userfiles.py sys <path> <key> <identifier> <password> [<format byte>]
#   userfiles.py dump <path> <key>           prints the users file as JSON
#   userfiles.py dumpsys <path> <key>        prints the settings file as JSON
import json
import random
import struct
import sys


class Scrambler:
    def __init__(self, key):
        self.key = key.encode("cp1250")
        self.pos = 0
        self.prev = 0

    def _k(self):
        self.pos += 1
        if self.pos > len(self.key):
            self.pos = 1
        return self.key[self.pos - 1]

    def encode(self, data):
        out = bytearray()
        for b in data:
            o = (self._k() + b + self.prev) % 256
            out.append(o)
            self.prev = o
        return bytes(out)

    def decode(self, data):
        out = bytearray()
        for b in data:
            out.append((b - self._k() - self.prev) % 256)
            self.prev = b
        return bytes(out)


def item(s, text):
    raw = s.encode(text.encode("cp1250"))
    return struct.pack("<h", len(raw)) + raw, raw


def filler():
    n = random.randint(1, 51)
    return bytes([n]) + bytes(random.randint(1, 251) for _ in range(n))


def write_users(path, key, spec):
    s = Scrambler(key)
    out = bytearray(b"USR" + spec.get("format", "1").encode() + (spec.get("switch", "0") + "   ").encode())
    for rec in spec["records"]:
        if rec[0] == "U":
            out += s.encode(b"*U")
            for t in rec[1:5]:
                out += item(s, t)[0]
        elif rec[0] == "G":
            out += s.encode(b"*G")
            out += item(s, rec[1])[0] + item(s, rec[2])[0]
            out += struct.pack("<h", len(rec[3]))
            for f in rec[3]:
                out += s.encode(f.encode())
        else:  # a raw tag
            out += s.encode(rec[1].encode("cp1250"))
    if spec.get("end", True):
        out += s.encode(b"**")
    open(path, "wb").write(out)


def write_sys(path, key, ident, password, fmt):
    s = Scrambler(key)
    out = bytearray(b"SYS" + bytes([fmt, 0, 0, 0, 0]))
    out += filler() + struct.pack("<h", -1) + filler()
    pw, raw_pw = item(s, password)
    out += pw + filler()
    idn, raw_id = item(s, ident)
    out += idn + filler()
    x = 0
    for b in raw_pw + raw_id:
        x ^= b
    out += struct.pack("<I", x) + filler()
    open(path, "wb").write(out)


def read_item(s, data, pos):
    (n,) = struct.unpack_from("<h", data, pos)
    pos += 2
    if n <= 0:
        return "", pos
    return s.decode(data[pos:pos + n]).decode("cp1250"), pos + n


def dump_users(path, key):
    data = open(path, "rb").read()
    s = Scrambler(key)
    res = {"head": data[:4].decode("latin1"), "switch": data[4:8].decode("latin1"), "records": []}
    pos = 8
    while pos < len(data):
        tag = s.decode(data[pos:pos + 2]).decode("latin1")
        pos += 2
        if tag == "*U":
            rec = ["U"]
            for _ in range(4):
                t, pos = read_item(s, data, pos)
                rec.append(t)
        elif tag == "*G":
            rec = ["G"]
            for _ in range(2):
                t, pos = read_item(s, data, pos)
                rec.append(t)
            (n,) = struct.unpack_from("<h", data, pos)
            pos += 2
            rec.append(s.decode(data[pos:pos + n]).decode("latin1"))
            pos += n
        elif tag == "**":
            res["end"] = pos == len(data)
            break
        else:
            res["bad"] = tag
            break
        res["records"].append(rec)
    print(json.dumps(res, ensure_ascii=False))


def dump_sys(path, key):
    data = open(path, "rb").read()
    s = Scrambler(key)
    pos = 8
    res = {"head": data[:3].decode("latin1"), "format": data[3]}
    pos += 1 + data[pos]
    (res["switch"],) = struct.unpack_from("<h", data, pos)
    pos += 2
    pos += 1 + data[pos]
    start = pos
    res["password"], pos = read_item(s, data, pos)
    raw = data[start + 2:pos]
    pos += 1 + data[pos]
    start = pos
    res["identifier"], pos = read_item(s, data, pos)
    raw += data[start + 2:pos]
    pos += 1 + data[pos]
    (res["checksum"],) = struct.unpack_from("<I", data, pos)
    x = 0
    for b in raw:
        x ^= b
    res["checksumOk"] = x == res["checksum"]
    print(json.dumps(res, ensure_ascii=False))


if __name__ == "__main__":
    verb = sys.argv[1]
    if verb == "users":
        write_users(sys.argv[2], sys.argv[3], json.loads(sys.argv[4]))
    elif verb == "sys":
        write_sys(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], int(sys.argv[6]) if len(sys.argv) > 6 else 1)
    elif verb == "dump":
        dump_users(sys.argv[2], sys.argv[3])
    elif verb == "dumpsys":
        dump_sys(sys.argv[2], sys.argv[3])
