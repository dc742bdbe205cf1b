# The Linux suite under valgrind's memcheck: no memory error and no definite leak. It runs
# on the linux preset's build, which the preset step has made by now.
zyl_need_packages valgrind

valgrind_suite() {
    local bin=build/linux/bin log passed failed ran lost filter rc=0
    passed=0 failed=0
    for program in objects_test module_test filesystem_test binaryio_test findfile_test \
        robustness_test tempstore_test; do
        log=build/linux/valgrind-$program.log
        echo "valgrind: $program"
        # The derived handler's 100,000-level chain takes a minute under memcheck and goes
        # through the code that the 5,000-level chains of the chain test before it take.
        filter=-TreeDeleteTest.AHundredThousandLevelChainGoesThroughADerivedHandler
        # The children that tempstore_test starts run natively: memcheck does not follow
        # them, so their timing stays that of a real process.
        if ! valgrind --quiet --error-exitcode=99 --leak-check=full \
            --show-leak-kinds=definite --errors-for-leak-kinds=definite \
            --suppressions=scripts/valgrind/glibc.supp \
            "$bin/$program" --gtest_brief=1 --gtest_filter="$filter" >"$log" 2>&1; then
            echo "valgrind: $program failed, see $log" >&2
            grep -E '^==[0-9]+== ' "$log" | head -n 40 >&2 || true
            rc=1
        fi
        ran=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?.*/\1/p' "$log" | tail -n1)
        lost=$(sed -nE 's/^\[  FAILED  \] ([0-9]+) tests?.*/\1/p' "$log" | tail -n1)
        passed=$((passed + ${ran:-0}))
        failed=$((failed + ${lost:-0}))
    done
    zyl_count_tests "$passed" "$failed"
    return "$rc"
}
valgrind_suite
