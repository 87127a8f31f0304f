# Installs, through apt-get, what building and testing the C++ core needs and
# the machine lacks: GoogleTest, nlohmann/json, g++, CMake and Ninja. Sourced
# by the test commands.
need_packages=()
[ -f /usr/include/gtest/gtest.h ] || need_packages+=(libgtest-dev)
[ -f /usr/include/nlohmann/json.hpp ] || need_packages+=(nlohmann-json3-dev)
command -v g++ >/dev/null || need_packages+=(g++)
command -v cmake >/dev/null || need_packages+=(cmake)
command -v ninja >/dev/null || need_packages+=(ninja-build)
if [ ${#need_packages[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need_packages[@]}"
fi
