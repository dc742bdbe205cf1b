# The fuzz harnesses, built and run for a short fixed number of inputs from their corpora,
# so that they stay built and working. Longer runs: scripts/fuzz SECONDS.
source scripts/lib/fuzz.sh
zyl_fuzz_build

fuzz_step() {
    local passed=0 failed=0 harness
    for harness in "${zyl_fuzz_harnesses[@]}"; do
        echo "fuzz_$harness: 3000 inputs"
        if zyl_fuzz_run "$harness" -runs=3000 >"$zyl_fuzz_build_dir/$harness.log" 2>&1; then
            passed=$((passed + 1))
        else
            echo "fuzz_$harness failed:" >&2
            tail -n 40 "$zyl_fuzz_build_dir/$harness.log" >&2
            failed=$((failed + 1))
        fi
    done
    zyl_count_tests "$passed" "$failed"
    ((failed == 0))
}
fuzz_step
