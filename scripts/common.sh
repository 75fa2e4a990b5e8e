# Shared by scripts/run, scripts/test and scripts/screenshots: installs the
# Debian packages of the lists they name that are missing, then configures
# and builds.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KELVORY_BUILD_DIR:-$ROOT/build}"

# install_missing LIST... : the packages of the lists in scripts/ (one a
# line, "#" starts a comment line) that are not installed, with apt-get (as
# root, or through sudo).
install_missing() {
    local missing=() list pkg
    for list in "$@"; do
        while read -r pkg; do
            [[ -z "$pkg" || "$pkg" == \#* ]] && continue
            dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
        done < "$ROOT/scripts/$list"
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        local SUDO=""
        [[ $(id -u) -ne 0 ]] && SUDO="sudo"
        $SUDO apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# A compiler cache, when the machine has one, makes rebuilds cheap.
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

# build_all -DOPTION=VALUE... : configures the build folder and builds all.
# The scripts share the folder, and its cache keeps what the last one set:
# each script gives every option of the project (KELVORY_BUILD_TESTS,
# KELVORY_BUILD_BENCH, KELVORY_FUZZ), whichever ran before it.
build_all() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" "$@" >/dev/null
    cmake --build "$BUILD" --parallel "${KELVORY_JOBS:-$(nproc)}"
}
