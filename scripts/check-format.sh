#!/usr/bin/env bash
# Checks, changing nothing, that our C++ sources are formatted as .clang-format says (clang-format
# 14); names each file that is not and exits 1 if there is one. `clang-format -i FILE` formats a
# file in place.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z $format ]]; then
    echo "check-format.sh: clang-format not found (apt-get install clang-format)" >&2
    exit 2
fi
folders=()
for folder in frame loop lv2 host tests bench fuzz; do
    if [[ -d $folder ]]; then
        folders+=("$folder")
    fi
done
mapfile -t sources < <(find "${folders[@]}" -type f \
    \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) | sort)
if ((${#sources[@]} == 0)); then
    echo "check-format.sh: no C++ sources found" >&2
    exit 2
fi
status=0
report=$("$format" --dry-run --Werror "${sources[@]}" 2>&1) || status=$?
pattern='^(.*):[0-9]+:[0-9]+: error: code should be clang-formatted.*'
mapfile -t unformatted < <(sed -nE "s/$pattern/\\1/p" <<<"$report" | sort -u)
if ((${#unformatted[@]})); then
    echo "not formatted as .clang-format says (${#unformatted[@]} of ${#sources[@]} files):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
if ((status != 0)); then
    # clang-format itself failed (a bad .clang-format, an unreadable file): show why.
    echo "$report" >&2
    exit 2
fi
echo "all ${#sources[@]} C++ sources formatted"
