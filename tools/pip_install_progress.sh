# Installs with pip and shows the build's progress instead of minutes of
# silence. Sourced by the other scripts in this directory.

# Runs `PYTHON -m pip install -v ARGUMENTS...`, writes its whole output to LOG
# and shows on standard error only the build's steps: scikit-build-core's
# `***` lines and Ninja's `[N/M]` lines, the latter on one line rewritten in
# place when standard error is a terminal. If pip fails, shows the end of LOG.
pip_install_progress() {
  local python=$1 log=$2
  shift 2
  mkdir -p "$(dirname "$log")"
  local terminal=0
  [ -t 2 ] && terminal=1
  local statuses
  "$python" -m pip install -v "$@" 2>&1 | tee "$log" | awk -v terminal="$terminal" '
    function finish_step() { if (terminal && shown) { printf "\n"; shown = 0 } }
    /^ *\*\*\* / { finish_step(); sub(/^ +/, ""); print; fflush(); next }
    /^ *\[[0-9]+\/[0-9]+\] / {
      sub(/^ +/, "")
      gsub(/CMakeFiles\/[^\/ ]*\.dir\//, "")
      sub(/\.o$/, "")
      if (terminal) { printf "\r%s\033[K", substr($0, 1, 79); shown = 1 } else print
      fflush()
    }
    END { finish_step() }' >&2 && statuses=("${PIPESTATUS[@]}") || statuses=("${PIPESTATUS[@]}")
  local status=${statuses[0]}
  if [ "$status" -ne 0 ]; then
    echo "error: pip install failed (exit status $status); the end of its output, all of it in $log:" >&2
    tail -n 40 "$log" >&2
  fi
  return "$status"
}
