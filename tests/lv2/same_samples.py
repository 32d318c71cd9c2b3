"""Exits 0 when two 32-bit float WAV files hold the same samples, bit for bit; otherwise names the
first frame and channel that differ.

usage: same_samples.py A.wav B.wav
"""

import struct
import sys

import numpy as np


def read_float_wav(path):
    """Answers a (frames, channels) array of the file's float32 samples as they are stored."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    offset, channels, samples = 12, None, None
    while offset + 8 <= len(data):
        chunk, size = struct.unpack_from("<4sI", data, offset)
        body = data[offset + 8:offset + 8 + size]
        if chunk == b"fmt ":
            tag, channels, _, _, _, bits = struct.unpack_from("<HHIIHH", body)
            if tag == 0xFFFE:
                tag = struct.unpack_from("<H", body, 24)[0]
            if tag != 3 or bits != 32:
                sys.exit(f"{path}: not 32-bit float samples")
        elif chunk == b"data":
            samples = np.frombuffer(body, dtype="<u4")
        offset += 8 + size + (size & 1)
    if channels is None or samples is None:
        sys.exit(f"{path}: no fmt or data chunk")
    return samples.reshape(-1, channels)


def main():
    a, b = read_float_wav(sys.argv[1]), read_float_wav(sys.argv[2])
    if a.shape != b.shape:
        sys.exit(f"{sys.argv[1]} is {a.shape[0]} x {a.shape[1]}, "
                 f"{sys.argv[2]} is {b.shape[0]} x {b.shape[1]} (frames x channels)")
    differ = np.argwhere(a != b)
    if len(differ):
        frame, channel = differ[0]
        values = [x.view("<f4") for x in (a[frame, channel], b[frame, channel])]
        sys.exit(f"{len(differ)} samples differ, the first at frame {frame}, channel {channel}: "
                 f"{values[0]!r} against {values[1]!r}")
    print(f"{a.shape[0]} frames x {a.shape[1]} channels, the same bit for bit")


if __name__ == "__main__":
    main()
