#!/usr/bin/env bash
# The Debian package lists of the scripts:
#   - scripts/run installs scripts/deps.txt alone and builds without the
#     tests and benchmarks; scripts/test and scripts/screenshots install it
#     and scripts/test-deps.txt;
#   - every package of the run list is needed to build or run the program:
#     it holds a file the build of scripts/run uses (configured with the
#     test libraries' CMake packages disabled) or one the program uses at
#     run time, or it is a metapackage one of whose dependencies does; and
#     every such file comes with the run list;
#   - every package of the test list is needed by the tests, the fuzz runs,
#     the benchmarks or the screenshot script in the same way, and all they
#     use comes with the two lists.
# Asks dpkg what is installed and who holds a file: it runs where the
# scripts have installed the lists.
#
#     packages_test.sh SOURCE_FOLDER BUILD_FOLDER   (a build with the tests)
set -uo pipefail
ROOT="${1:?source folder}"
BUILD="${2:?build folder}"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

listed() { grep -v '^[[:space:]]*#' "$ROOT/scripts/$1" | grep -v '^[[:space:]]*$'; }
mapfile -t RUN < <(listed deps.txt)
mapfile -t TESTS < <(listed test-deps.txt)

# ---- The lists ---------------------------------------------------------------------------
for p in "${RUN[@]}" "${TESTS[@]}"; do
    [[ "$p" =~ ^[a-z0-9][a-z0-9+.-]+$ ]] || fail "not a package name: '$p'"
done
twice="$(printf '%s\n' "${RUN[@]}" "${TESTS[@]}" | sort | uniq -d)"
[[ -z "$twice" ]] || fail "listed twice: $twice"

# ---- What each script installs -------------------------------------------------------------
# The scripts run with stand-ins: nothing is installed (dpkg-query), apt-get
# and cmake write down what they are asked, and the program they start is a
# stand-in too. A cmake that fails stops scripts/test and scripts/screenshots
# right after their installation.
mkdir -p "$T/bin" "$T/build/src/app"
printf '#!/bin/sh\nexit 1\n' >"$T/bin/dpkg-query"
printf '#!/bin/sh\necho "$*" >>"%s/apt.log"\n' "$T" >"$T/bin/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$T/bin/sudo"
printf '#!/bin/sh\necho "$*" >>"%s/cmake.log"\nexit "${CMAKE_STATUS:-0}"\n' "$T" >"$T/bin/cmake"
printf '#!/bin/sh\nexit 0\n' >"$T/build/src/app/kelvory"
chmod +x "$T/bin/"* "$T/build/src/app/kelvory"
installs() {
    rm -f "$T/apt.log" "$T/cmake.log"
    PATH="$T/bin:$PATH" KELVORY_BUILD_DIR="$T/build" CMAKE_STATUS="$2" bash "$ROOT/scripts/$1" >/dev/null 2>&1
    grep -m1 -- " -B $T/build " "$T/cmake.log" >"$T/configure-$1" 2>/dev/null
    grep -hE '(^| )install ' "$T/apt.log" 2>/dev/null | sed 's/.*--no-install-recommends //' | tr ' ' '\n' | grep . | sort
}
want_run="$(printf '%s\n' "${RUN[@]}" | sort)"
want_all="$(printf '%s\n' "${RUN[@]}" "${TESTS[@]}" | sort)"
[[ "$(installs run 0)" == "$want_run" ]] || fail "scripts/run does not install exactly scripts/deps.txt"
grep -q -- '-DKELVORY_BUILD_TESTS=OFF' "$T/cmake.log" && grep -q -- '-DKELVORY_BUILD_BENCH=OFF' "$T/cmake.log" ||
    fail "scripts/run does not build without the tests and benchmarks"
for s in test screenshots; do
    [[ "$(installs $s 1)" == "$want_all" ]] || fail "scripts/$s does not install both lists"
done
# The scripts share the build folder, whose cache keeps the options the last
# one gave: each gives every option of the project, so that what ran before
# changes nothing. scripts/test builds the benchmarks, whose packages this
# check finds in its build.
mapfile -t OPTIONS < <(sed -n 's/^option(\([A-Z0-9_]*\) .*/\1/p' "$ROOT/CMakeLists.txt")
((${#OPTIONS[@]})) || fail "CMakeLists.txt declares no option"
for s in run test screenshots; do
    for o in "${OPTIONS[@]}"; do
        grep -q -- " -D$o=" "$T/configure-$s" || fail "scripts/$s does not set $o and keeps what an earlier script left"
    done
done
grep -q -- ' -DKELVORY_BUILD_TESTS=ON' "$T/configure-test" && grep -q -- ' -DKELVORY_BUILD_BENCH=ON' "$T/configure-test" ||
    fail "scripts/test does not build the tests and benchmarks"

# ---- Who holds what ------------------------------------------------------------------------------
# The installed packages: their direct dependencies and what they provide.
dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Pre-Depends}, ${Depends}\t${Provides}\t${Essential}${Priority}\n' \
    2>/dev/null | awk -F'\t' '$1 ~ /^ii/' | cut -f2- >"$T/graph"
# The packages a list brings: the list, everything it depends on, and the
# base system every Debian machine has (essential and required packages).
closure() {
    { printf '%s\n' "$@"; awk -F'\t' '$4 ~ /^yes|required$/ { print $1 }' "$T/graph"; } | awk -F'\t' '
        # The names of a field; of alternatives ("a | b") the first, which
        # apt installs.
        function names(text, out,    n, i, parts, name) {
            n = split(text, parts, /,/)
            for (i = 1; i <= n; i++) {
                name = parts[i]
                sub(/\|.*/, "", name); sub(/\(.*\)/, "", name); gsub(/[[:space:]]/, "", name); sub(/:.*/, "", name)
                if (name != "") out[name] = 1
            }
        }
        FILENAME == ARGV[1] {
            deps[$1] = $2
            split("", p); names($3, p)
            for (v in p) providers[v] = providers[v] " " $1
            installed[$1] = 1
            next
        }
        { queue[++last] = $1 }
        END {
            for (at = 1; at <= last; at++) {
                pkg = queue[at]
                if (pkg in seen) continue
                seen[pkg] = 1
                if (!(pkg in installed)) {
                    n = split(providers[pkg], via, " ")
                    for (i = 1; i <= n; i++) queue[++last] = via[i]
                    continue
                }
                split("", d); names(deps[pkg], d)
                for (x in d) if (!(x in seen)) queue[++last] = x
            }
            for (pkg in seen) if (pkg in installed) print pkg
        }' "$T/graph" -
}
direct() { awk -F'\t' -v p="$1" '$1 == p { print $2 }' "$T/graph" | tr ',|' '\n\n' |
    sed 's/(.*)//; s/:.*//; s/[[:space:]]//g' | grep . || true; }
# credited PACKAGE OWNERS_FILE: the package holds a needed file, or it is a
# package of nothing but its dependencies (a metapackage, a transitional
# name) and one of them does.
credited() {
    grep -qxF "$1" "$2" && return 0
    dpkg -L "$1" 2>/dev/null | grep -vE '^/usr/share/(doc|lintian|man|bug)(/|$)' | while read -r f; do
        [[ ! -d "$f" && ( -e "$f" || -L "$f" ) ]] && echo "$f"
    done | grep . >/dev/null && return 1
    direct "$1" | grep -xF -f "$2" >/dev/null
}
for p in "${RUN[@]}" "${TESTS[@]}"; do
    grep -q "^$p	" "$T/graph" || fail "$p is not installed (the scripts install it before the tests run)"
done

# needs WHAT PATH... : the files something needs and the packages that hold
# them ("owner<TAB>file<TAB>what"). A file no package holds (a link of the
# alternatives system) stands for the file it links to; one under /usr that
# its package lists under the root (/bin/getfacl, with /bin a link to
# /usr/bin) for that one.
needs() {
    local what="$1" f next
    shift
    declare -A owner=()
    local todo=("$@")
    while ((${#todo[@]})); do
        # One question to dpkg for the whole round.
        while IFS= read -r line; do
            [[ "$line" == diversion* ]] && continue
            owner["${line#*: }"]="${line%%: *}"
        done < <(dpkg -S "${todo[@]}" 2>/dev/null)
        local next_round=()
        for f in "${todo[@]}"; do
            [[ -n "${owner[$f]:-}" ]] && { printf '%s\t%s\t%s\n' "${owner[$f]}" "$f" "$what"; continue; }
            if [[ -L "$f" ]]; then
                next="$(readlink "$f")"
                [[ "$next" == /* ]] || next="$(dirname "$f")/$next"
                next_round+=("$(realpath -sm "$next")")
            elif [[ "$f" =~ ^/usr/(s?bin|lib)/ && "$(realpath "/${f#/usr/}" 2>/dev/null)" == "$(realpath "$f")" ]]; then
                next_round+=("/${f#/usr/}")
            else
                printf -- '-\t%s\t%s\n' "$f" "$what"
            fi
        done
        todo=("${next_round[@]}")
    done | while IFS=$'\t' read -r owners f w; do
        tr ',' '\n' <<<"$owners" | sed 's/:.*//; s/^ *//' | while read -r o; do printf '%s\t%s\t%s\n' "$o" "$f" "$w"; done
    done
}

# ---- What building and running need -----------------------------------------------------------------
# The build of scripts/run, configured with the test libraries' CMake
# packages disabled: it must not need them.
if ! cmake -S "$ROOT" -B "$T/run" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORY_BUILD_TESTS=OFF \
    -DKELVORY_BUILD_BENCH=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    >"$T/run.log" 2>&1; then
    cat "$T/run.log"
    fail "the build of scripts/run does not configure without the test packages"
fi
{
    # The tools it runs, the libraries it links, the package configurations
    # it reads.
    sed -n 's/^\(CMAKE_CXX_COMPILER\|CMAKE_C_COMPILER\|CMAKE_MAKE_PROGRAM\|PKG_CONFIG_EXECUTABLE\):FILEPATH=\(\/.*\)$/\2/p
            s/^CMAKE_COMMAND:INTERNAL=\(\/.*\)$/\1/p' "$T/run/CMakeCache.txt"
    grep -ohE '/usr/lib/[^ :$"]*\.(a|so)(\.[0-9]+)*' "$T/run/build.ninja"
    sed -n 's/^[A-Za-z0-9_]*_DIR:PATH=\(\/.*\)$/\1/p' "$T/run/CMakeCache.txt" |
        while read -r d; do ls "$d"/*[Cc]onfig.cmake 2>/dev/null; done
    grep -o 'pkg_check_modules([^)]*)' "$ROOT/CMakeLists.txt" | sed 's/.*IMPORTED_TARGET//; s/)//' | tr ' ' '\n' |
        grep . | while read -r m; do pkg-config --path "$m" || echo "no pkg-config module $m" >&2; done
} | grep -v -e "^$T" -e "^$ROOT" | sort -u >"$T/build-files"
mapfile -t build_files <"$T/build-files"
needs "the build of scripts/run" "${build_files[@]}" >"$T/run-needs"
# What the program uses as it runs: the faces it names (the barcodes' text,
# the converter's Unicode Tamil) and the picture plugin of the photo
# resizer's TIFF files.
for face in "DejaVu Sans|src/platform/barcode/barcode_generator.h" "Lohit Tamil|src/converter/converter.cpp"; do
    family="${face%%|*}"
    grep -q "\"$family\"" "$ROOT/${face#*|}" || fail "${face#*|} no longer names \"$family\""
    file="$(fc-list "$family:style=Book" file 2>/dev/null | head -1)"
    [[ -n "$file" ]] || file="$(fc-list "$family" file 2>/dev/null | head -1)"
    file="${file%: }"
    file="${file%:}"
    if [[ -z "$file" ]]; then fail "no face of $family installed"; else needs "the face $family" "$file" >>"$T/run-needs"; fi
done
grep -rqi 'tiff' "$ROOT/src/photos" || fail "src/photos no longer reads TIFF pictures"
plugin="$(ls /usr/lib/*/qt6/plugins/imageformats/libqtiff.so 2>/dev/null | head -1)"
if [[ -z "$plugin" ]]; then fail "no TIFF picture plugin installed"; else needs "TIFF pictures" "$plugin" >>"$T/run-needs"; fi

closure "${RUN[@]}" | sort >"$T/run-closure"
while IFS=$'\t' read -r owner file what; do
    if [[ "$owner" == - ]]; then fail "no package holds $file ($what)"; continue; fi
    # A file several packages hold is met when the list brings one of them.
    awk -F'\t' -v f="$file" '$2 == f { print $1 }' "$T/run-needs" | grep -xF -f "$T/run-closure" >/dev/null ||
        fail "$file ($what, from $owner) does not come with scripts/deps.txt"
done <"$T/run-needs"
# The base system needs no list: what it holds credits no package.
awk -F'\t' '$4 ~ /^yes|required$/ { print $1 }' "$T/graph" | sort >"$T/base"
cut -f1 "$T/run-needs" | sort -u | comm -23 - "$T/base" >"$T/run-owners"
for p in "${RUN[@]}"; do
    credited "$p" "$T/run-owners" ||
        fail "$p is in scripts/deps.txt, but nothing of the build or the program needs it"
done

# ---- What the tests need ----------------------------------------------------------------------------
# The libraries the test build links, the package configurations it reads.
{
    grep -ohE '/usr/lib/[^ :$"]*\.(a|so)(\.[0-9]+)*' "$BUILD/build.ninja"
    sed -n 's/^[A-Za-z0-9_]*_DIR:PATH=\(\/.*\)$/\1/p' "$BUILD/CMakeCache.txt" |
        while read -r d; do ls "$d"/*[Cc]onfig.cmake 2>/dev/null; done
} | sort -u >"$T/test-files"
# The commands the test scripts and the tests run: where each is used.
commands=(
    "mariadb-install-db|scripts/mariadb.sh" "mariadbd|scripts/mariadb.sh" "mariadb-admin|scripts/mariadb.sh"
    "perl|scripts/mariadb.sh" "dbus-run-session|scripts/test" "gnome-keyring-daemon|scripts/test" "clang|scripts/test" "clang++|scripts/test"
    # xvfb-run with the server and the helper it starts; dbus-launch, with
    # which GLib starts a session bus for the screenshot program's
    # credential store (the script gives it none)
    "xvfb-run|scripts/screenshots" "Xvfb|scripts/screenshots" "xauth|scripts/screenshots"
    "dbus-launch|scripts/screenshots"
)
while read -r c; do commands+=("$c|tests"); done < <(
    grep -rhoE '(\.start|run_program)\((QStringLiteral\()?"[A-Za-z0-9+_-]+"' "$ROOT/tests" "$ROOT/bench" |
        sed 's/.*"\(.*\)"/\1/' | sort -u)
for entry in "${commands[@]}"; do
    c="${entry%%|*}"
    where="${entry#*|}"
    [[ "$where" == tests ]] || grep -q -- "$c" "$ROOT/$where" ||
        [[ "$c" == Xvfb || "$c" == xauth || "$c" == dbus-launch ]] || fail "$where no longer runs $c"
    path="$(command -v "$c")" || { fail "$c ($where) is not installed"; continue; }
    echo "$path" >>"$T/test-files"
done
# The faces the tests name. A face is a family and a style: the family alone
# ("DejaVu Sans", its regular face), a font name of the program ("DejaVu
# Sans*Bold", "\FT(DejaVu Serif,Bold,24)", "\FT[DejaVu Sans: 734003200]"), or
# a face's file (a path under /usr/share/fonts, or a name beginning with a
# family's, such as "DejaVuSans-Oblique.ttf"). fontconfig answers a face that
# is missing with another one, so each must be installed as such: a face of
# the family of that weight, slant and width (fontconfig's numbers for the
# program's style flags), or that file.
find "$ROOT/tests" "$ROOT/bench" -type f \( -name '*.cpp' -o -name '*.h' \) -exec cat {} + | perl -e '
    my $family = qr/(?:(?:DejaVu|Lohit|URW|Nimbus|Khmer OS|WenQuanYi) [A-Za-z0-9 ]*[A-Za-z0-9]|Khmer OS|Garuda)/;
    my %styles = (normal => 1280, regular => 419430400, "" => 0, bold => 734003200, italic => 1,
                  bolditalic => 734003201);
    my (%faces, %files);
    while (my $line = <STDIN>) {
        while ($line =~ /"((?:[^"\\]|\\.)*)"/g) {
            my $s = $1;
            $faces{"$1\t1280"} = 1 if $s =~ /^($family)$/;
            $faces{"$1\t" . ($styles{lc $2} // "unknown style $2")} = 1 if $s =~ /^($family)\*([A-Za-z]*)$/;
            $faces{"$1\t" . ($styles{lc $2} // "unknown style $2")} = 1 while $s =~ /\\\\FT\(($family),([A-Za-z]*),/g;
            $faces{"$1\t" . ($2 // 1280)} = 1 while $s =~ /\\\\FT\[($family)(?:: *([0-9]+))?\]/g;
            $files{$1} = 1 while $s =~ m{([A-Za-z0-9_/.-]+\.(?:ttf|otf|ttc|otc|pfb|pfa|t1))}g;
        }
    }
    my %families = map { (split /\t/)[0] => 1 } keys %faces;
    # fontconfig numbers of the style flags: weight (100 to 900, 0 for the
    # regular one) in bits 20 to 29, width (1 to 9, 0 for normal) in bits 8
    # to 11, italic in bit 0.
    my @weights = (0, 40, 50, 80, 100, 180, 200, 205, 210);
    my @widths = (50, 63, 75, 87, 100, 113, 125, 150, 200);
    my $in = sub { my ($v, $field) = @_; my ($lo, $hi) = $field =~ /([0-9.]+)(?: +([0-9.]+))?/; $v >= $lo && $v <= ($hi // $lo) };
    for my $face (sort keys %faces) {
        my ($name, $flags) = split /\t/, $face;
        if ($flags !~ /^[0-9]+$/) { print "FAIL\ta test names $name with an $flags\n"; next }
        my $w = ($flags >> 20) & 0x3FF; $w = 400 if $w == 0;
        my $weight = $weights[int(($w + 50) / 100) - 1] // 210;
        my $wd = ($flags >> 8) & 0xF; $wd = 5 if $wd == 0;
        my $width = $widths[($wd > 9 ? 9 : $wd) - 1];
        my $italic = $flags & 1;
        my $found;
        for (`fc-list -f "%{weight}\t%{slant}\t%{width}\t%{file}\n" "$name" 2>/dev/null`) {
            chomp;
            my ($fw, $fs, $fwd, $file) = split /\t/;
            next unless $in->($weight, $fw) && $in->($width, $fwd) && (($fs > 0) == ($italic != 0));
            $found = $file;
            last;
        }
        print $found ? "FILE\t$found\n"
                     : "FAIL\tno face of $name of weight $w, width $wd" . ($italic ? ", italic" : "") .
                       " is installed (a test names $name with the style $flags)\n";
    }
    my %installed = map { chomp; ((split m{/})[-1] => $_) } `fc-list -f "%{file}\n" 2>/dev/null`;
    for my $file (sort keys %files) {
        if ($file =~ m{^/}) {
            print -e $file ? "FILE\t$file\n" : "FAIL\tthe tests name the face $file, which is not installed\n";
            next;
        }
        my ($of) = grep { my $f = $_; grep { index($file, $_) == 0 } ($f =~ s/ //gr, $f =~ s/ /-/gr) } keys %families;
        next unless $of;
        print $installed{$file} ? "FILE\t$installed{$file}\n"
                                : "FAIL\tthe tests name the face $file of $of, which is not installed\n";
    }' >"$T/faces"
sed -n 's/^FILE\t//p' "$T/faces" >>"$T/test-files"
while IFS= read -r line; do fail "$line"; done < <(sed -n 's/^FAIL\t//p' "$T/faces")
echo "$(clang++ -print-resource-dir 2>/dev/null)/lib/linux/libclang_rt.fuzzer-x86_64.a" >>"$T/test-files"
for format in "Type 1" CFF; do
    f="$(fc-list ":fontformat=$format" file 2>/dev/null | head -1)"
    f="${f%: }"
    f="${f%:}"
    [[ -n "$f" ]] && echo "$f" >>"$T/test-files" || fail "no $format face installed for the font tests"
done
mapfile -t test_files < <(grep -v -e "^$T" -e "^$ROOT" -e "^$BUILD" "$T/test-files" | sort -u)
needs "the tests" "${test_files[@]}" >"$T/test-needs"
closure "${RUN[@]}" "${TESTS[@]}" | sort >"$T/all-closure"
while IFS=$'\t' read -r owner file what; do
    if [[ "$owner" == - ]]; then fail "no package holds $file ($what)"; continue; fi
    awk -F'\t' -v f="$file" '$2 == f { print $1 }' "$T/test-needs" | grep -xF -f "$T/all-closure" >/dev/null ||
        fail "$file ($what, from $owner) comes with neither list"
done <"$T/test-needs"
cut -f1 "$T/test-needs" | sort -u | comm -23 - "$T/base" >"$T/test-owners"
for p in "${TESTS[@]}"; do
    credited "$p" "$T/test-owners" ||
        fail "$p is in scripts/test-deps.txt, but nothing of the tests needs it"
done

exit $failed
