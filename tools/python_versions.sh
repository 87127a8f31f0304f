# Finds the CPython interpreters the project is built and tested with.
# Sourced by the other scripts in this directory.

# Prints the path of a python3 of the given minor version ("3.8"), looking at
# the pyenv installations first and then on PATH; fails if there is none.
find_python() {
  local version=$1
  local pyenv_root=${PYENV_ROOT:-${HOME:-/root}/.pyenv}
  local candidate
  for candidate in "$pyenv_root"/versions/"$version".*/bin/python3 \
                   /root/.pyenv/versions/"$version".*/bin/python3; do
    if [ -x "$candidate" ]; then
      echo "$candidate"
      return 0
    fi
  done
  candidate=$(command -v "python$version" || true)
  if [ -n "$candidate" ]; then
    echo "$candidate"
    return 0
  fi
  echo "error: no CPython $version found (looked in $pyenv_root/versions and on PATH)" >&2
  return 1
}
