#!/usr/bin/env bash
# Small faults planted in the model code one at a time, to see whether the model tests notice them.
#
#   scripts/mutants.sh [TABLE|NAME-PATTERN]...
#
# A table (scripts/mutants/*.tsv; all of them by default) holds one fault a line, four fields separated by
# TABs: a name, a file of the tree, a text that occurs exactly once in that file, and the text that replaces
# it; in both texts \n stands for a line end, \t for a TAB and \\ for a backslash. Empty lines and lines
# starting with # are skipped. A NAME-PATTERN (anything that is not a table file)
# keeps only the faults whose names match it (grep -E).
#
# The faults are planted in a copy of the working tree (uncommitted changes included) under build-mutants/,
# so the tree itself is never changed; the copy's build keeps its objects between runs. For each fault the
# model tests are rebuilt and run; a fault is caught when they fail (or time out), missed when they pass.
# A fault whose text is not found exactly once is reported as stale, and one that does not compile is left
# out of the figures. The exit status is 1 when a fault is missed or stale.
#
# ZENDRAL_JOBS sets the build parallelism (default: the number of cores); ZENDRAL_MUTANT_TIMEOUT the
# seconds one run of the tests may take (default 300).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${ZENDRAL_JOBS:-$(nproc)}
limit=${ZENDRAL_MUTANT_TIMEOUT:-300}
work=$root/build-mutants
tree=$work/tree
build=$work/build

tables=()
patterns=()
for arg in "$@"; do
    if [[ -f $arg ]]; then tables+=("$arg"); else patterns+=("$arg"); fi
done
((${#tables[@]})) || tables=(scripts/mutants/*.tsv)

# The copy of the tree: every file git knows of or would add, as it is now.
mkdir -p "$tree"
# Only files whose text changed are copied, and they get a new time, so the build sees them.
while IFS= read -r -d '' f; do
    [[ -f $f ]] || continue
    cmp -s "$f" "$tree/$f" 2>/dev/null || { mkdir -p "$tree/$(dirname "$f")"; cp "$f" "$tree/$f"; }
done < <(git ls-files -z --cached --others --exclude-standard)
cmake -S "$tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENDRAL_BUILD_BENCH=OFF >/dev/null

build_tests() {
    cmake --build "$build" --parallel "$jobs" --target zendral_model_tests >"$work/build.log" 2>&1
}
run_tests() {
    timeout "$limit" "$build/tests/zendral_model_tests" --gtest_brief=1 >"$work/test.log" 2>&1
}

echo "== the model tests without a fault"
build_tests || { cat "$work/build.log"; exit 1; }
run_tests || { cat "$work/test.log"; echo "the model tests fail without a fault" >&2; exit 1; }

# Replaces the one occurrence of $2 in file $1 by $3; exit status 3 when it does not occur exactly once.
plant() {
    OLD=$2 NEW=$3 perl -0777 -i -pe '
        BEGIN {
            my %e = (n => "\n", t => "\t", "\\" => "\\");
            ($old, $new) = map { (my $x = $_) =~ s/\\([nt\\])/$e{$1}/g; $x } ($ENV{OLD}, $ENV{NEW});
        }
        my $n = () = /\Q$old\E/g;
        if ($n != 1) { $bad = 1; } else { s/\Q$old\E/$new/; }
        END { exit 3 if $bad }' "$1"
}

declare -A caught missed
total_caught=0 total_missed=0 stale=0 unbuilt=0
for table in "${tables[@]}"; do
    label=$(basename "$table" .tsv)
    caught[$label]=0 missed[$label]=0
    while IFS=$'\t' read -r name file old new || [[ -n $name ]]; do
        [[ -z $name || $name == \#* ]] && continue
        if ((${#patterns[@]})); then
            keep=0
            for p in "${patterns[@]}"; do grep -qE -- "$p" <<<"$name" && keep=1; done
            ((keep)) || continue
        fi
        if [[ ! -f $tree/$file ]]; then
            printf 'stale     %-40s %s: no such file\n' "$name" "$file"
            stale=$((stale + 1))
            continue
        fi
        cp "$tree/$file" "$work/original"
        if ! plant "$tree/$file" "$old" "$new"; then
            printf 'stale     %-40s %s: the text is not there exactly once\n' "$name" "$file"
            stale=$((stale + 1))
            cp "$work/original" "$tree/$file"
            continue
        fi
        if ! build_tests; then
            printf 'no build  %-40s %s\n' "$name" "$file"
            unbuilt=$((unbuilt + 1))
        elif run_tests; then
            printf 'MISSED    %-40s %s\n' "$name" "$file"
            missed[$label]=$((missed[$label] + 1))
            total_missed=$((total_missed + 1))
        else
            failing=$(grep -m 3 -oE '^\[  FAILED  \] [A-Za-z0-9_./]+' "$work/test.log" | cut -c14- | paste -sd' ')
            printf 'caught    %-40s %s  %s\n' "$name" "$file" "${failing:-(timed out or crashed)}"
            caught[$label]=$((caught[$label] + 1))
            total_caught=$((total_caught + 1))
        fi
        cp "$work/original" "$tree/$file"
    done <"$table"
done
build_tests || true

echo
for label in "${!caught[@]}"; do
    n=$((caught[$label] + missed[$label]))
    ((n)) && printf '%-16s caught %3d of %3d (%d %%)\n' "$label" "${caught[$label]}" "$n" $((100 * caught[$label] / n))
done | sort
n=$((total_caught + total_missed))
((n)) && printf '%-16s caught %3d of %3d (%d %%)\n' "all" "$total_caught" "$n" $((100 * total_caught / n))
((stale)) && echo "$stale stale"
((unbuilt)) && echo "$unbuilt did not build (not counted)"
((total_missed == 0 && stale == 0))
