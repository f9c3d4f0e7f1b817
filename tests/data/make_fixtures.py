#!/usr/bin/env python3
"""Writes the configuration file fixtures (the .wsa files) into a folder.

Independent of the program's own encoder: a record is three little-endian
IEEE 754 doubles (water volume, air volume, correction), one length byte, the
description in Windows-1252 and zero padding to 280 bytes.

    python3 tests/data/make_fixtures.py tests/data
"""

import math
import struct
import sys
from pathlib import Path

RECORD_SIZE = 280
# The quiet NaN with no payload and its sign clear, written as bits so that
# no platform's own NaN can creep in.
QUIET_NAN = struct.unpack('<d', struct.pack('<Q', 0x7FF8000000000000))[0]


def record(water_volume, air_volume, correction, description):
    text = description.encode('cp1252')
    data = struct.pack('<ddd', water_volume, air_volume, correction)
    data += bytes([len(text)]) + text
    return data + bytes(RECORD_SIZE - len(data))


STARTUP = record(100, 130, 1, 'Tolvex (internal volume 130 ml)\r\nBubbler 100 ml\r\n')

FIXTURES = {
    # The start-up configuration: two lines, each ending in CR LF.
    'startup.wsa': STARTUP,
    # One byte short of a record.
    'short.wsa': STARTUP[:-1],
    # A record and one byte past it, which a load never reads.
    'long.wsa': record(100.5, 130, 0.987, 'Brunnen Süd') + b'\xff',
    # Numbers that are no finite values, and an empty description.
    'infinite.wsa': record(math.inf, -math.inf, QUIET_NAN, ''),
}


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make_fixtures.py FOLDER')
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in FIXTURES.items():
        (folder / name).write_bytes(data)


if __name__ == '__main__':
    main()
