"""Reads WAV files of 32-bit float samples (plain or WAVE_FORMAT_EXTENSIBLE) for the test scripts,
with no library beyond numpy: exits naming the file when it is not one."""

import struct
import sys

import numpy as np

FLOAT_TAG = 3
EXTENSIBLE_TAG = 0xFFFE


def read_float_wav(path):
    """Answers (sample rate, a (frames, channels) array of the file's float32 samples as stored)."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    offset, rate, channels, samples = 12, None, None, None
    while offset + 8 <= len(data):
        chunk, size = struct.unpack_from("<4sI", data, offset)
        body = data[offset + 8:offset + 8 + size]
        if chunk == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack_from("<HHIIHH", body)
            if tag == EXTENSIBLE_TAG:
                tag = struct.unpack_from("<H", body, 24)[0]
            if tag != FLOAT_TAG or bits != 32:
                sys.exit(f"{path}: not 32-bit float samples (format {tag}, {bits} bits)")
        elif chunk == b"data":
            samples = np.frombuffer(body, dtype="<f4")
        offset += 8 + size + (size & 1)
    if channels is None or samples is None:
        sys.exit(f"{path}: no fmt or data chunk")
    return rate, samples.reshape(-1, channels)
