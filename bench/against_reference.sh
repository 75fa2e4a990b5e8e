# Sourced by the run's bench scripts (run_shapes.sh, run_jobs.sh).
#
# build_against TREE SOURCE FOLDER NAME: the bench program SOURCE of this
# tree built against the headers and libraries of TREE (the source tree of
# an earlier commit with its build in TREE/build, run_bench built there),
# with run_bench's own compile and link lines made for that source, as
# FOLDER/NAME. The tree is not touched.
build_against() {
    local tree=$1 source=$2 out=$3 name=$4 lines compile link
    mkdir -p "$out"
    lines=$(ninja -C "$tree/build" -t commands bench/run_bench | tail -2)
    compile=$(sed -n 1p <<<"$lines")
    link=$(sed -n 2p <<<"$lines")
    compile=$(sed -e 's# -MD -MT [^ ]* -MF [^ ]*##' \
                  -e "s# -o bench/CMakeFiles/run_bench.dir/run_bench.cpp.o# -o $out/$name.o#" \
                  -e "s# -c [^ ]*/bench/run_bench.cpp# -c $source#" <<<"$compile")
    link=$(sed -e 's#^: && ##' -e 's# && :$##' \
               -e "s# bench/CMakeFiles/run_bench.dir/run_bench.cpp.o# $out/$name.o#" \
               -e "s# -o bench/run_bench # -o $out/$name #" <<<"$link")
    (cd "$tree/build" && eval "$compile" && eval "$link") >"$out/build.log" 2>&1 ||
        { cat "$out/build.log" >&2; echo "$name not built against $tree" >&2; exit 1; }
}
