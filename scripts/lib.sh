# Shared by the project's scripts: installs what is missing and builds.
# Sourced, not run.

VANTREL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${VANTREL_BUILD_DIR:-$VANTREL_ROOT/build}"

# Debian packages the build needs (the tests' loopback servers and the
# benchmarks are configured with it). ca-certificates: libcurl only recommends
# it, and without it every HTTPS poll fails its TLS check. ccache: a second
# build folder or a clone reuses what was compiled before. gmt-gshhg-low,
# netcdf-bin and python3: the build draws the Radio Map's coastline from
# GSHHG's shorelines (tools/make_coastline.py). libmosquitto-dev: the MQTT
# client of home automation. qt6-speech-dev: the spoken announcements (its
# CMake package needs qt6-declarative-dev too), through Qt's speech-dispatcher
# plug-in where a dispatcher runs, else its flite plug-in.
VANTREL_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-multimedia-dev
    libcurl4-openssl-dev libsimdjson-dev
    libcpp-httplib-dev libbenchmark-dev
    fonts-dejavu-core ca-certificates ccache
    gmt-gshhg-low netcdf-bin python3
    libmosquitto-dev
    qt6-speech-dev qt6-declarative-dev qt6-speech-flite-plugin qt6-speech-speechd-plugin
)
# What scripts/package needs beyond the build: CPack computes the Debian
# package's Depends with dpkg-shlibdeps (dpkg-dev), after `file` has told it
# which installed files are programs.
VANTREL_PACKAGE_PACKAGES=(
    dpkg-dev file
)
# What the tests need beyond that: Xvfb for the end-to-end runs, libfaketime to
# speed their clock, openbox, trayer, xdotool and xprop (x11-utils) to
# minimise a window to a tray and see it come back, dbus for the private session bus on which the
# notification tests run their own notification service, MinGW-w64 for the Windows cross-compile check, locales
# for the comma-decimal locale some tests run under, and what checks the
# downloads: lintian, desktop-file-validate, appstreamcli, man; mosquitto, the
# broker the MQTT tests start on a loopback port.
VANTREL_TEST_PACKAGES=(
    xvfb xauth libfaketime openbox trayer xdotool x11-utils dbus g++-mingw-w64-x86-64-posix locales mosquitto
    "${VANTREL_PACKAGE_PACKAGES[@]}" lintian desktop-file-utils appstream man-db
)
# The comma-decimal locale of those tests.
VANTREL_TEST_LOCALE=de_DE.UTF-8
# What scripts/bench needs beyond the build: the built program runs on Xvfb
# with its clock sped by libfaketime, xdotool sees when its window is up, and
# openbox lets it be minimised to the tray.
VANTREL_BENCH_PACKAGES=(
    xvfb xauth libfaketime xdotool openbox
)

# Minimal images (Debian's slim containers) tell dpkg, in /etc/dpkg/dpkg.cfg.d/,
# to leave out groff's macros along with the manual pages; man then formats no
# page at all. Packages are installed with the macros kept, and groff-base is
# reinstalled when an earlier install left them out.
VANTREL_DPKG_KEEP=(-o 'DPkg::Options::=--path-include=/usr/share/groff/*')

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local missing=()
    local pkg
    for pkg in "${VANTREL_PACKAGES[@]}" "$@"; do
        is_installed "$pkg" || missing+=("$pkg")
    done
    local reinstall=()
    if [[ " $* " == *" man-db "* ]] && is_installed groff-base \
        && [ ! -e /usr/share/groff/current/tmac/an.tmac ]; then
        reinstall=(groff-base)
    fi
    if [ ${#missing[@]} -gt 0 ] || [ ${#reinstall[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]} ${reinstall[*]}"
        as_root apt-get update -qq
    fi
    local apt_install=(env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends
                       "${VANTREL_DPKG_KEEP[@]}")
    if [ ${#missing[@]} -gt 0 ]; then
        as_root "${apt_install[@]}" "${missing[@]}"
    fi
    if [ ${#reinstall[@]} -gt 0 ]; then
        as_root "${apt_install[@]}" --reinstall "${reinstall[@]}"
    fi
}

# ensure_locale NAME: generates a locale such as de_DE.UTF-8 unless the
# system has it already.
ensure_locale() {
    local name="$1"
    local listed="${name%%.*}.utf8"
    if ! locale -a 2>/dev/null | grep -qix "$listed"; then
        echo "Generating the locale $name"
        as_root localedef -i "${name%%.*}" -f UTF-8 "$name"
    fi
}

# configure_and_build [TARGET...]: everything, or only the targets named.
configure_and_build() {
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
        local launcher=()
        # ccache makes rebuilds in other build folders, clones and worktrees
        # quick; a build folder made without it keeps building without it.
        command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        cmake -S "$VANTREL_ROOT" -B "$BUILD_DIR" -G Ninja "${launcher[@]}"
    fi
    if [ $# -gt 0 ]; then
        cmake --build "$BUILD_DIR" -j2 --target "$@"
    else
        cmake --build "$BUILD_DIR" -j2
    fi
}
