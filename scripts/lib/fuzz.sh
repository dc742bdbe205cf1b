# shellcheck shell=bash
# Sourced by scripts/fuzz and the fuzz step of scripts/test: builds the libFuzzer harnesses
# in build/fuzz and runs them on copies of their committed corpora in fuzz/corpus/.

# shellcheck disable=SC2034 # read by the scripts that source this file
zyl_fuzz_harnesses=(FindFile Directories SearchPaths TempRegistry BinaryIO)
# Absolute: the FindFile harness moves into a current directory of its own.
zyl_fuzz_build_dir=$PWD/build/fuzz

# Configures and builds the harnesses with clang, libFuzzer and the sanitizers.
zyl_fuzz_build() {
    local sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
    cmake -S . -B "$zyl_fuzz_build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DZYL_BUILD_TESTS=OFF -DZYL_BUILD_FUZZERS=ON \
        -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitize" \
        -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" >/dev/null
    cmake --build "$zyl_fuzz_build_dir" --parallel "$(nproc)"
}

# zyl_fuzz_run HARNESS LIBFUZZER-OPTIONS...: runs one harness on a fresh copy of its corpus
# (libFuzzer adds what it finds to the copy, never to the committed one). A crash leaves its
# input in build/fuzz/artifacts/.
zyl_fuzz_run() {
    local harness=$1 work=$zyl_fuzz_build_dir/corpus/$1
    shift
    rm -rf "$work"
    mkdir -p "$work" "$zyl_fuzz_build_dir/artifacts"
    cp fuzz/corpus/"$harness"/* "$work"/
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$zyl_fuzz_build_dir/bin/fuzz_$harness" -seed=1 -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="$zyl_fuzz_build_dir/artifacts/$harness-" "$@" "$work"
}
