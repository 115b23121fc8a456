# Sourced by the install checks. naming_build_folder BUILD TREE: the files under TREE that name the
# build folder BUILD, one a line. A build with gcov's counters (GSX_COUNTED_BUILD=1) puts the
# paths of its counters' files (*.gcda, in the build folder) into every program, as it must to
# count; those paths alone are let through, and a program naming the folder anywhere else is listed.
naming_build_folder() {
    grep -rlF "$1" "$2" | while read -r f; do
        if [ "${GSX_COUNTED_BUILD:-0}" = 1 ] && [ -z "$(strings -a "$f" | grep -F "$1" | grep -v '\.gcda$')" ]; then
            continue
        fi
        echo "$f"
    done
}
