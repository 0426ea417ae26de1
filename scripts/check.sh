#!/usr/bin/env bash
# Sanitizer builds and the fuzz harnesses.
#
#   scripts/check.sh [PART]...        PART: asan, tsan, models, fuzz-replay, ci, fuzz, all (the default)
#
#   asan         everything built with AddressSanitizer and UndefinedBehaviorSanitizer (g++, build-asan);
#                the whole suite, window suites under a virtual X server, and the fuzz corpus replay
#   tsan         the model tests built with ThreadSanitizer (clang, build-tsan), among them those that spread
#                frames over threads ("Set 0"'s series scan and the laser scan), and the frame series corpus
#   models       the model tests under ASan and UBSan (build-asan, only what they need)
#   fuzz-replay  every fuzz corpus replayed once under ASan and UBSan with the replay driver (build-asan)
#   ci           models and fuzz-replay: what scripts/test.sh runs after the tests
#   fuzz         the libFuzzer harnesses (clang, build-fuzz), each run for ZENDRAL_FUZZ_SECONDS (60);
#                new inputs go to build-fuzz/corpus/<harness>, crashes to build-fuzz/artifacts/
#   all          asan and tsan
#
# ZENDRAL_JOBS sets the build and test parallelism (default: the number of cores). tsan and fuzz need
# clang and its sanitizer runtimes (Debian: clang, libclang-rt-14-dev).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${ZENDRAL_JOBS:-$(nproc)}

# Every report fails the run. Leaks are suppressed only inside system libraries that keep memory until exit
# (Mesa's software renderer, D-Bus, the Wayland client library): never by a symbol of ours.
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

harnesses=(number_text matrix_text parameter_file profile_file confocal_scan ap_run)
fuzz_targets=("${harnesses[@]/#/fuzz_}")

configure() { # preset
    cmake --preset "$1" --fresh >/dev/null
}

asan_build() { # targets...
    configure asan
    cmake --build build-asan --parallel "$jobs" --target "$@"
}

run_models() {
    echo "== model tests under ASan and UBSan"
    build-asan/tests/zendral_model_tests --gtest_brief=1
}

run_fuzz_replay() {
    echo "== fuzz corpus replay under ASan and UBSan"
    ctest --test-dir build-asan --label-regex fuzz --output-on-failure --parallel "$jobs"
}

part_asan() {
    asan_build all
    echo "== the whole suite under ASan and UBSan"
    # Mesa unloads its software renderer before the leak check, which would leave the renderer's frames
    # without a name to suppress them by: loading it with the sanitizer runtime keeps it until the end.
    local driver
    driver=/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so
    local preload
    preload=$(g++ -print-file-name=libasan.so)
    [[ -e $driver ]] && preload+=" $driver"
    xvfb-run -a env LD_PRELOAD="$preload" ctest --test-dir build-asan --output-on-failure --parallel "$jobs"
}

part_tsan() {
    configure tsan
    cmake --build build-tsan --parallel "$jobs" --target zendral_model_tests fuzz_confocal_scan
    echo "== model tests under TSan (LaserScanFiles.* spread \"Set 0\"'s scan and the laser scan over threads)"
    build-tsan/tests/zendral_model_tests --gtest_brief=1
    echo "== the frame series corpus under TSan"
    local out
    if ! out=$(build-tsan/fuzz/fuzz_confocal_scan fuzz/corpus/confocal_scan 2>&1); then
        echo "$out"
        return 1
    fi
    echo "${out##*$'\n'}"
}

part_fuzz() {
    local seconds=${ZENDRAL_FUZZ_SECONDS:-60}
    configure fuzz
    cmake --build build-fuzz --parallel "$jobs" --target "${fuzz_targets[@]}"
    mkdir -p build-fuzz/artifacts
    for h in "${harnesses[@]}"; do
        echo "== fuzzing $h for $seconds s"
        mkdir -p "build-fuzz/corpus/$h"
        build-fuzz/fuzz/fuzz_"$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
            -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$h-" \
            "build-fuzz/corpus/$h" "fuzz/corpus/$h"
    done
}

parts=("$@")
((${#parts[@]})) || parts=(all)
for part in "${parts[@]}"; do
    case $part in
    asan) part_asan ;;
    tsan) part_tsan ;;
    models)
        asan_build zendral_model_tests
        run_models
        ;;
    fuzz-replay)
        asan_build "${fuzz_targets[@]}"
        run_fuzz_replay
        ;;
    ci)
        asan_build zendral_model_tests "${fuzz_targets[@]}"
        run_models
        run_fuzz_replay
        ;;
    fuzz) part_fuzz ;;
    all)
        part_asan
        part_tsan
        ;;
    *)
        echo "unknown part: $part (asan, tsan, models, fuzz-replay, ci, fuzz, all)" >&2
        exit 2
        ;;
    esac
done
