# Sourced by the Ardour tests: a scratch home for Ardour under $work (which the caller sets), its
# dummy backend shown, and `step`, which runs one step and shows its log only when it fails.
rm -rf "$work"
mkdir -p "$work/home" "$work/config/ardour7" "$work/cache"
# Ardour keeps its state in these.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
cat >"$XDG_CONFIG_HOME/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
XML

# Ardour's tools are chatty even when all goes well.
step() {
    local name=$1
    shift
    if ! "$@" >"$work/$name.log" 2>&1; then
        echo "ardour test: $name failed:" >&2
        tail -n 40 "$work/$name.log" >&2
        exit 1
    fi
}

# `step` for Ardour's export, which now and then aborts inside Ardour 7.3 itself ("double free or
# corruption" as the export starts, about one run in twenty here, with the plug-in's own code clean
# under AddressSanitizer in the tests and the fuzzer): a run that ends by a signal is tried once
# more, and says so; a second crash, or any other failure, fails the step.
export_step() {
    local name=$1
    shift
    local status=0
    "$@" >"$work/$name.log" 2>&1 || status=$?
    if ((status > 128)); then
        echo "ardour test: $name: Ardour ended by signal $((status - 128)); once more" >&2
        status=0
        "$@" >"$work/$name.log" 2>&1 || status=$?
    fi
    if ((status != 0)); then
        echo "ardour test: $name failed:" >&2
        tail -n 40 "$work/$name.log" >&2
        exit 1
    fi
}
