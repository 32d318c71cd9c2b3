"""Exits 0 when two 32-bit float WAV files hold the same samples, bit for bit; otherwise names the
first frame and channel that differ.

usage: same_samples.py A.wav B.wav
"""

import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from float_wav import read_float_wav  # noqa: E402


def stored_bits(path):
    """The file's samples as the bits they are stored as, so that NaNs and -0 compare exactly."""
    return read_float_wav(path)[1].view("<u4")


def main():
    a, b = stored_bits(sys.argv[1]), stored_bits(sys.argv[2])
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
