#!/usr/bin/env python3
"""Prints the XML text of the plug-in's state from a host's saved LV2 state file: the
framework's base-64 variant (byte count, a dot, six bits per character, least significant
first) of the processor's "VC2!" block (magic, 32-bit length, text)."""
import re
import sys

TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"

text = open(sys.argv[1], encoding="utf-8").read()
match = re.search(r':StateString> "(\d+)\.([^"]*)"', text)
if not match:
    sys.exit("no state string in " + sys.argv[1])
size, chars = int(match.group(1)), match.group(2)
value = 0
for i, c in enumerate(chars):
    value |= TABLE.index(c) << (6 * i)
data = value.to_bytes((6 * len(chars) + 7) // 8, "little")[:size]
if data[:4] != b"VC2!":
    sys.exit("not the processor's state block")
length = int.from_bytes(data[4:8], "little")
print(data[8 : 8 + length].decode("utf-8"))
