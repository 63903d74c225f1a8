#!/usr/bin/env bash
# Set-up of the Плома toolchain on Debian 12: installs what is missing, then
#   example — builds only what the example needs, shows examples/привет.код in word syntax, then
#             compiles and runs it;
#   test    — the same, then every test: unit and golden cases, the same under Address/UndefinedBehavior-
#             Sanitizer, and a short run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-example}

packages=(cmake ninja-build g++ git python3 pkg-config llvm-19-dev clang-19 libclang-rt-19-dev
          clang libicu-dev libgtest-dev googletest zlib1g-dev libzstd-dev libedit-dev libffi-dev
          libxml2-dev libcurl4-openssl-dev valgrind libc6-dev-i386 lib32gcc-12-dev gdb qemu-user)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
case "$mode" in
  example)
    # Only what the example needs: the compiler and the runtime object it links, optimised as a
    # release but without the compiler's own debug information, which would cost half again the time.
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
    cmake --build build -j "$jobs" --target ploma_run
    cd examples
    ../build/bin/запустить --в-русский привет.код
    ../build/bin/запустить привет.код
    ;;
  test)
    # The tests check what the compiler does, not how fast it is: -O1 and no debug information of its
    # own compile in half the time of the example's -O2 -g, and no test reads them.
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLOMA_BENCH=OFF \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG"
    cmake --build build -j "$jobs"
    (cd examples && ../build/bin/запустить --в-русский привет.код && ../build/bin/запустить привет.код)
    ctest --test-dir build -j "$jobs" --output-on-failure
    # One clang build instrumented for the sanitizers and for the fuzzers serves both runs. -O1
    # keeps assertions and the sanitizers' checks and runs the tests several times faster than -O0;
    # line tables are all a sanitizer's report needs. The tests' own code needs none: at -O0 the
    # syntax tree's inline destructors, compiled into the tests, would overflow a deep test's stack.
    cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-gline-tables-only -O1" \
      -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O1" -DPLOMA_UNIT_TEST_FLAGS="-O1 -g0" \
      -DPLOMA_SANITIZE=ON -DPLOMA_FUZZ=ON -DPLOMA_BENCH=OFF -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19
    cmake --build build-san -j "$jobs"
    # The plain run already put the golden programs under valgrind; here it would only double the time.
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 PLOMA_GOLDEN_VALGRIND=0 \
      ctest --test-dir build-san -j "$jobs" --output-on-failure
    tests/fuzz/run-all.sh build-san "${PLOMA_FUZZ_SECONDS:-30}"
    ;;
  *)
    echo "usage: $0 [example|test]" >&2; exit 2 ;;
esac
