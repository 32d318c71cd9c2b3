"""Checks Ardour's render of the session: the noise burst recorded while note 67 had recording on
must come back from KestruneVSTi one loop later (the loop length set by controller 127), and again
one loop after that, with nothing heard anywhere else.

usage: check_render.py RENDER_WAV
"""

import sys
from pathlib import Path

import numpy as np

import phrase

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
import float_wav  # noqa: E402

# Audio from one track to another arrives one engine block plus a little late; allow two blocks.
MAX_LATENCY = 2 * 1024 + 64
SILENCE = 1e-4
GAIN_RANGE = (0.99, 1.02)  # the recording level ends its ramp just above 1
MAX_RESIDUAL = 1e-3


def read_float_wav(path):
    """Answers a (frames, channels) array of float64 from a 32-bit float WAV at the phrase's rate."""
    rate, samples = float_wav.read_float_wav(path)
    if rate != phrase.RATE:
        sys.exit(f"{path}: {rate} Hz; expected {phrase.RATE} Hz")
    return samples.astype(np.float64)


def find_latency(output, burst):
    """The extra delay, beyond one loop, at which the burst best matches the output."""
    scores = []
    for latency in range(MAX_LATENCY + 1):
        start = phrase.BURST_START + phrase.LOOP_SAMPLES + latency
        scores.append(np.dot(output[start:start + len(burst)], burst))
    return int(np.argmax(scores))


def compare(output, burst, start):
    """Gain and worst residual of the output against the burst placed at start."""
    heard = output[start:start + len(burst)]
    gain = np.dot(heard, burst) / np.dot(burst, burst)
    return gain, float(np.max(np.abs(heard - gain * burst)))


def main():
    render = read_float_wav(sys.argv[1])
    problems = []
    if render.shape[1] != 2 or len(render) < phrase.SESSION_SAMPLES:
        raise SystemExit(f"{sys.argv[1]}: {render.shape}, expected {phrase.SESSION_SAMPLES} x 2")
    left, right = render[:phrase.SESSION_SAMPLES, 0], render[:phrase.SESSION_SAMPLES, 1]
    if np.max(np.abs(left - right)) > SILENCE:
        problems.append("the two outputs differ: the mono loop should play on both")

    burst = phrase.input_signal()[phrase.BURST_START:phrase.BURST_END]
    latency = find_latency(left, burst)
    heard = np.zeros(len(left), dtype=bool)
    for loops in (1, 2):
        start = phrase.BURST_START + loops * phrase.LOOP_SAMPLES + latency
        gain, residual = compare(left, burst, start)
        print(f"render: pass {loops} at {start} samples (one loop is {phrase.LOOP_SAMPLES}, "
              f"latency {latency}): gain {gain:.5f}, residual {residual:.2e}")
        if not GAIN_RANGE[0] <= gain <= GAIN_RANGE[1] or residual > MAX_RESIDUAL:
            problems.append(f"pass {loops}: the burst does not come back whole "
                            f"(gain {gain:.5f}, residual {residual:.2e})")
        heard[start:start + len(burst)] = True
    stray = np.max(np.abs(left[~heard]))
    if stray > SILENCE:
        first = int(np.argmax(np.abs(left) * ~heard > SILENCE))
        problems.append(f"sound outside the two passes: peak {stray:.2e}, first at {first}")
    report(sys.argv[1], problems)


def report(path, problems):
    """Names each problem of the render at `path` and exits 1 if there is one."""
    for problem in problems:
        print(f"{path}: {problem}", file=sys.stderr)
    if problems:
        sys.exit(1)


if __name__ == "__main__":
    main()
