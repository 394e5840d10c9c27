# Shared by the project's scripts: installs what is missing and builds.
# Sourced, not run.

VANTREL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${VANTREL_BUILD_DIR:-$VANTREL_ROOT/build}"

# Debian packages the build needs (the tests' loopback servers and the
# benchmarks are configured with it). ca-certificates: libcurl only recommends
# it, and without it every HTTPS poll fails its TLS check.
VANTREL_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-multimedia-dev
    libcurl4-openssl-dev libsimdjson-dev
    libcpp-httplib-dev libbenchmark-dev
    fonts-dejavu-core ca-certificates
)
# What the tests need beyond that: Xvfb for the end-to-end runs, libfaketime to
# speed their clock, openbox and xdotool to minimise a window to the tray and
# see it come back, MinGW-w64 for the Windows cross-compile check.
VANTREL_TEST_PACKAGES=(
    xvfb xauth libfaketime openbox xdotool g++-mingw-w64-x86-64-posix
)
# What scripts/bench needs beyond the build: the built program runs on Xvfb
# with its clock sped by libfaketime, xdotool sees when its window is up, and
# openbox lets it be minimised to the tray.
VANTREL_BENCH_PACKAGES=(
    xvfb xauth libfaketime xdotool openbox
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local missing=()
    local pkg
    for pkg in "${VANTREL_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# configure_and_build [TARGET...]: everything, or only the targets named.
configure_and_build() {
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
        local launcher=()
        # ccache is not installed by the project; a developer who has it gets
        # faster rebuilds across build folders and worktrees.
        command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        cmake -S "$VANTREL_ROOT" -B "$BUILD_DIR" -G Ninja "${launcher[@]}"
    fi
    if [ $# -gt 0 ]; then
        cmake --build "$BUILD_DIR" -j2 --target "$@"
    else
        cmake --build "$BUILD_DIR" -j2
    fi
}
