#!/usr/bin/env bash
# check_bundle.sh CHECK BUNDLE [BUILD_DIR]: one check of the built bundle kestrune.lv2.
#   validate  lv2_validate finds no error in its description (it exits 0 either way: its count
#             is what tells)
#   info      lv2info lists both plug-ins, by name, with their ports
#   library   the plug-in library exports lv2_descriptor only and links only the C++ runtime; the
#             UI library exports lv2ui_descriptor only and links only X11, cairo and that runtime
#   install   cmake --install puts the bundle, unchanged, into <prefix>/lib/lv2/kestrune.lv2, and
#             the note names into <prefix>/share/ardour7/patchfiles
set -euo pipefail
check=$1
bundle=$(cd "$2" && pwd)
fail() { echo "$*" >&2; exit 1; }

case "$check" in
validate)
    report=$(lv2_validate "$bundle/manifest.ttl" "$bundle/kestrune.ttl" "$bundle/presets.ttl" "$bundle/kestrune_ui.ttl" 2>&1)
    summary=$(grep -E '^Found [0-9]+ errors' <<<"$report") ||
        fail "lv2_validate gave no summary:"$'\n'"$report"
    grep -vE '^(Loading|Skipping) ' <<<"$report" || true
    [[ $summary == "Found 0 errors"* ]] || fail "lv2_validate: $summary"
    ;;
info)
    export LV2_PATH=$(dirname "$bundle")
    listed=$(lv2ls)
    for uri in urn:kestrune:loop urn:kestrune:loop-stereo-in; do
        grep -qx "$uri" <<<"$listed" || fail "lv2ls does not list $uri:"$'\n'"$listed"
    done
    describe() {  # the name and the port symbols, in index order
        lv2info "$1" | awk '/^\tName:/ {print $2, $3, $4, $5} /^\t\tSymbol:/ {print $2}' |
            sed 's/ *$//' | paste -sd' '
    }
    mono=$(describe urn:kestrune:loop)
    stereo=$(describe urn:kestrune:loop-stereo-in)
    later="notify is_recording length_seconds position is_reverse speed clear reverse half_speed"
    later+=" record recall_marker set_marker fold double mirror add_reverse"
    [[ $mono == "Kestrune Loop midi_in feedback loop_mix dry_mix in out_1 out_2 $later" ]] ||
        fail "urn:kestrune:loop: $mono"
    [[ $stereo == "Kestrune Loop (stereo in) midi_in feedback loop_mix dry_mix in_1 in_2 out_1 out_2 $later" ]] ||
        fail "urn:kestrune:loop-stereo-in: $stereo"
    echo "$mono"
    echo "$stereo"
    ;;
library)
    # exports_only LIBRARY SYMBOL ALLOWED...: the library exports SYMBOL alone and needs no library
    # but the C++ runtime's and those matching the ALLOWED patterns.
    exports_only() {
        local library=$1 symbol=$2 symbols needed
        shift 2
        symbols=$(nm -D --defined-only "$library" | awk '{print $3}' | sort -u | paste -sd' ')
        [[ $symbols == "$symbol" ]] || fail "$library exports: $symbols"
        needed=$(objdump -p "$library" | awk '/NEEDED/ {print $2}' | sort | paste -sd' ')
        for lib in $needed; do
            case "$lib" in
                libstdc++.so.*|libm.so.*|libgcc_s.so.*|libc.so.*|ld-linux*|libasan.so.*|libubsan.so.*) ;;
                *)
                    local allowed=0 pattern
                    for pattern in "$@"; do
                        # shellcheck disable=SC2053
                        [[ $lib == $pattern ]] && allowed=1
                    done
                    ((allowed)) || fail "$library links $lib"
                    ;;
            esac
        done
        echo "$(basename "$library") exports: $symbol; needs: $needed"
    }
    exports_only "$bundle/kestrune.so" lv2_descriptor
    exports_only "$bundle/kestrune_ui.so" lv2ui_descriptor 'libX11.so.*' 'libcairo.so.*'
    ;;
install)
    prefix=$(mktemp -d)
    trap 'rm -rf "$prefix"' EXIT
    cmake --install "${3:?the build folder}" --prefix "$prefix" >/dev/null
    for file in manifest.ttl kestrune.ttl presets.ttl kestrune.so kestrune_ui.ttl kestrune_ui.so; do
        cmp -s "$bundle/$file" "$prefix/lib/lv2/kestrune.lv2/$file" ||
            fail "cmake --install did not put $file into <prefix>/lib/lv2/kestrune.lv2; it installed:"$'\n'"$(cd "$prefix" && find . -type f)"
    done
    echo "installs lib/lv2/kestrune.lv2/{manifest.ttl,kestrune.ttl,presets.ttl,kestrune.so,kestrune_ui.ttl,kestrune_ui.so}"
    names=share/ardour7/patchfiles/Kestrune_Loop.midnam
    if [[ -f $3/$names ]]; then
        cmp -s "$3/$names" "$prefix/$names" || fail "cmake --install did not put $names"
        echo "and the note names, $names"
    fi
    ;;
*) fail "unknown check: $check" ;;
esac
