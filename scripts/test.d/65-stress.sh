# Sixteen processes on one temp root, killed and restarted while they work: the stress run
# of temporary storage, on Linux (also under AddressSanitizer and ThreadSanitizer, whose
# builds run the rest of the suite in their preset steps) and on Windows under wine, with
# its figures. It runs on the preset builds that the preset steps have made by now.
stress_run() {
    local preset=$1 runner=() program=build/$1/bin/tempstore_test log=build/$1/stress.log
    if [[ $preset == windows ]]; then
        runner=("$PWD/cmake/wine-run")
        program=$program.exe
    fi
    "${runner[@]}" "$program" --gtest_also_run_disabled_tests --gtest_filter='StressTest.*' \
        >"$log" 2>&1 || { cat "$log" >&2; return 1; }
    echo "$preset $(grep -a '^stress:' "$log" | tr -d '\r')"
}

stress_step() {
    local passed=0 failed=0 preset
    for preset in linux linux-asan linux-tsan windows; do
        if (set -e; stress_run "$preset"); then
            passed=$((passed + 1))
        else
            echo "$preset: the stress run failed" >&2
            failed=$((failed + 1))
        fi
    done
    zyl_count_tests "$passed" "$failed"
    # The wine server that wine-run keeps up must not outlive scripts/test.
    ! declare -F stop_wineserver >/dev/null || stop_wineserver
    ((failed == 0))
}
stress_step
