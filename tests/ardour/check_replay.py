"""Checks a render of the reopened session, in which no MIDI reached the looper: it must play the
loop that the session saved, the noise burst recorded in the first render, once every loop
length with the gain it was recorded with, and nothing else. Where in the loop the render starts
depends on how long the session ran before the render; the loop repeats bit for bit.

usage: check_replay.py RENDER_WAV
"""

import sys

import numpy as np

import phrase
from check_render import GAIN_RANGE, MAX_RESIDUAL, SILENCE, compare, read_float_wav, report


def burst_offset(output, burst):
    """Where in the first loop length the burst begins, wrapping round the loop's end."""
    first_loop = output[:phrase.LOOP_SAMPLES]
    unrolled = np.concatenate([first_loop, first_loop[:len(burst)]])
    scores = np.correlate(unrolled, burst, mode="valid")[:phrase.LOOP_SAMPLES]
    return int(np.argmax(scores))


def main():
    render = read_float_wav(sys.argv[1])
    if render.shape[1] != 2 or len(render) < phrase.SESSION_SAMPLES:
        raise SystemExit(f"{sys.argv[1]}: {render.shape}, expected {phrase.SESSION_SAMPLES} x 2")
    left = render[:phrase.SESSION_SAMPLES, 0]
    problems = []
    if np.any(render[:phrase.SESSION_SAMPLES, 1] != left):
        problems.append("the two outputs differ: the mono loop should play on both")
    repeats = left[phrase.LOOP_SAMPLES:] != left[:-phrase.LOOP_SAMPLES]
    if np.any(repeats):
        problems.append(f"the output does not repeat every loop length: first difference at "
                        f"{phrase.LOOP_SAMPLES + int(np.argmax(repeats))}")
    burst = phrase.input_signal()[phrase.BURST_START:phrase.BURST_END]
    start = burst_offset(left, burst)
    if start + len(burst) > len(left) - phrase.LOOP_SAMPLES:
        start -= phrase.LOOP_SAMPLES
    if start < 0:
        start += phrase.LOOP_SAMPLES
    gain, residual = compare(left, burst, start)
    print(f"replay: the saved burst plays at {start} samples and every {phrase.LOOP_SAMPLES} "
          f"after: gain {gain:.5f}, residual {residual:.2e}")
    if not GAIN_RANGE[0] <= gain <= GAIN_RANGE[1] or residual > MAX_RESIDUAL:
        problems.append(f"the saved burst is not heard whole (gain {gain:.5f}, "
                        f"residual {residual:.2e})")
    heard = np.zeros(phrase.LOOP_SAMPLES, dtype=bool)
    heard[(start + np.arange(len(burst))) % phrase.LOOP_SAMPLES] = True
    stray = np.max(np.abs(left[:phrase.LOOP_SAMPLES][~heard]))
    if stray > SILENCE:
        problems.append(f"sound outside the saved burst: peak {stray:.2e}")
    report(sys.argv[1], problems)


if __name__ == "__main__":
    main()
