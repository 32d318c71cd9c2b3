#!/usr/bin/env bash
# Writes the fuzz target's seed corpus (fuzz/corpus/loop_effect). Each seed is a short sequence of
# host actions in the byte format that fuzz/host_actions.h describes; the fuzzer mutates them.
# Action kinds: 00 dispatcher, 01 setParameter, 02 getParameter, 03 processReplacing, 04 process,
# 05 effSetProgram, 06 effConnectInput, 07 effProcessEvents, 08 one loop command (choice byte:
# 00 clear, 01 reverse, 02 half speed, 03 record, 04 recall marker, 05 set marker, 06 fold,
# 07 double, 08 mirror, 09 add reverse, 0a sustain, 0b loop length; then the value byte).
set -euo pipefail
cd "$(dirname "$0")"
out=corpus/loop_effect
mkdir -p "$out"

# seed NAME HEX...: writes the bytes given as hexadecimal pairs (spaces ignored).
seed() {
  local name=$1
  shift
  local hex
  hex=$(echo "$*" | tr -d ' ')
  printf "$(echo "$hex" | sed 's/\(..\)/\\x\1/g')" >"$out/$name"
}

# Blocks: 03, frames (little-endian uint16), layout byte, then each input's signal:
# 00 silence, 01 constant + value, 02 noise + seed(2) + gain, 03 spiked noise + seed(2) + spacing,
# 04 impulse + frame(2) + value. Value tags: 00..0f specials (04 NaN, 07 +inf, 0c denorm_min),
# 10..ef 0.00..2.23, f0..ff then raw float bits.
noise_block="03 0004 00 02 0100 74 00"
stereo_block="03 0002 00 02 0100 74 02 0200 74"

seed record_and_play "08 03 64 $noise_block 08 03 64 $noise_block 03 0010 00 00 00"
seed stereo_reshapes "06 01 01 08 03 64 $stereo_block 08 02 64 $stereo_block 08 06 64 \
  $stereo_block 08 07 64 08 08 64 08 09 64 08 01 64 $stereo_block 08 02 64 $stereo_block"
seed loop_length_and_marker "08 0b 01 08 0a 7f $noise_block 08 05 64 $noise_block 08 04 64 \
  08 00 64 $noise_block 08 0a 40 $noise_block"
seed non_finite_input "08 03 64 03 0008 00 03 0700 01 03 0900 02 08 03 64 \
  03 0001 00 01 04 01 07 03 0001 00 01 0c 01 0c"
seed parameters "01 00 04 01 01 07 01 02 08 01 80 ffffff7f f0 0000c07f 02 02 02 80 00000080 \
  00 07 00 00 00 00 07 01 00 00 00 07 02 00 00 00 07 03 00 00 $noise_block"
seed texts "00 04 00 00 00 2d 4c6f6f7020746861742069732066617220746f6f206c6f6e6720666f7220612070726f6772616d206e616d6521 \
  00 05 00 00 00 00 1d 1f 00 00 00 1d 20 00 00 00 33 00 00 00 00 22 00 00 00 \
  00 33 7f 00 00 10 72656365697665567374457665 6e7473 \
  00 2d 00 00 00 00 2f 00 00 00 00 30 00 00 00 00 21 01 00 00 00 22 ff 00 00 00 22 02 00 00"
seed host_order "00 0a 00 00 f0 0080bb47 00 0b 00 40 00 00 00 00 00 00 00 0c 00 01 00 \
  $noise_block 00 0c 00 00 00 05 05 05 1f 05 20 05 ff $noise_block 00 01 00 00 00"
seed event_list "07 05 01 90 43 64 00 02 b0 40 7f 00 00 06 00 0102030405060708090a0b0c0d0e0f10 \
  03 90 37 64 10 01 80 43 00 00 $noise_block 07 f3"
seed half_speed_growth "08 03 64 $noise_block 08 02 64 08 00 64 08 02 64 08 00 64 08 02 64 \
  08 00 64 08 02 64 08 00 64 08 02 64 $noise_block 08 06 64 08 06 64 08 02 64"
seed reverse_in_place "06 01 01 08 01 64 08 03 64 03 0010 04 02 0300 74 02 0400 74 \
  03 0010 06 02 0300 74 02 0400 74 04 0010 00 00 00"
seed odd_lengths "06 01 01 08 0b 01 08 06 64 08 06 64 08 02 64 08 06 64 $stereo_block 08 05 64 \
  08 02 64 08 02 64 08 04 64 $stereo_block"

# The LV2 edition's seeds (fuzz/corpus/lv2_loop), in the byte format of fuzz/lv2_actions.h: the
# edition byte (00 mono, 01 stereo), then actions. A run is 00, frames (uint16), each input's
# signal as above, the event count, and each event: frame + 256 (uint16), kind (01 MIDI), size,
# bytes; a first byte of 01 makes a loop command of the byte after it (00 clear, 01 reverse,
# 02 half speed, 03 record, 04 recall marker, 05 set marker, 06 fold, 07 double, 08 mirror,
# 09 add reverse, 0a sustain, 0b loop length) with the third byte as its value.
out=corpus/lv2_loop
mkdir -p "$out"
at0="0001"; at100="6401"; at500="f402"; past="0030"; before="0000"
lv2_noise="00 0004 02 0100 74"
lv2_stereo_noise="00 0004 02 0100 74 02 0200 74"
record_length="02 $at0 01 03 010b01 $at100 01 03 010364"
seed lv2_record_and_play "00 $lv2_noise $record_length $lv2_noise 00 $lv2_noise 01 $at500 01 03 010364 \
  $lv2_noise 00 $lv2_noise 00"
seed lv2_stereo_reshapes "01 $lv2_stereo_noise $record_length $lv2_stereo_noise 02 $at0 01 03 010264 \
  $at100 01 03 010664 $lv2_stereo_noise 03 $at0 01 03 010764 $at0 01 03 010864 $at500 01 03 010964 \
  05 $lv2_stereo_noise 00"
seed lv2_events_anywhere "00 $lv2_noise 05 $past 01 03 010364 $before 01 03 010164 $at500 00 04 01020304 \
  $at100 01 02 b040 $at0 01 00 $lv2_noise 01"
seed lv2_controls_and_state "00 01 00 04 01 01 07 01 02 f0 0000c07f $lv2_noise $record_length \
  $lv2_noise 00 02 00 02 01 1000 55 02 02 02 ffffff7f 03 04 $lv2_noise 01 $at0 01 03 010364 04"

# The LV2 state restore's seeds (fuzz/corpus/lv2_state), in the byte format of
# fuzz/lv2_state_fuzz.cpp: the edition byte; for length, channels, position, marker, reverse and
# half speed a form byte (00 as saved, 01 missing, 02 another type, 03 another size) and the
# value (int32, little-endian); a byte (00: the WAV chunk follows, 01: none); the WAV file:
# 32-bit floats, 16-, 24- and 32-bit integers (one extensible), 64-bit floats, files of the
# other channel count and of other sample rates.
out=corpus/lv2_state
mkdir -p "$out"
seed state_mono_float "0000060000000001000000000200000000010000000000000000000000000000524946463c00000057415645666d7420100000000300010044ac000010b10200040020006461746118000000cdcccc3dcdcc4cbe9a99993ecdccccbe0000003f9a9919bf"
seed state_stereo_odd_length "0100050000000002000000000400000000090000000001000000000100000000524946463c00000057415645666d7420100000000300020044ac000020620500080020006461746118000000cdcccc3dcdcc4cbe9a99993ecdccccbe0000003f00000000"
seed state_mono_pcm16_stereo_file "0000030000000001000000000000000000000000000000000000000000000000524946463000000057415645666d7420100000000100020080bb000000ee020004001000646174610c00000064009cffd00730f8ff7f0080"
seed state_stereo_pcm24_mono_file "0100040000000002000000000100000000000000000000000000000100000000524946462a00000057415645666d742010000000010001002256000066020100030018006461746106000000000080ffff7f"
seed state_mono_pcm32_extensible "0000020000000001000000000100000000000000000001000000000000000000524946464400000057415645666d742028000000feff010044ac000010b102000400200016002000000000000100000000001000800000aa00389b71646174610800000000000040000000c0"
seed state_mono_double "0000020000000001000000000000000000000000000000000000000000000000524946463400000057415645666d742010000000030001000077010000b80b00080040006461746110000000000000000000d03f000000000000e8bf"
seed state_wrong_types "0000060000000201000000030200000001010000000200000000000000000000524946463c00000057415645666d7420100000000300010044ac000010b10200040020006461746118000000000000000000000000000000000000000000000000000000"
seed state_no_wav "0000060000000001000000000200000000010000000000000000000000000001"
