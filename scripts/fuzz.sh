#!/bin/sh
# Fuzzes the GIF movie decoder, the input-script parser, the Ogg Vorbis loading path and picture
# files (header check and decode, as the game loads them) with libFuzzer for a bounded time each
# (default 60 s), in a separate clang build (build-fuzz/).
# Seed corpora are made here from the test data and small generated files; any crash or hang the
# fuzzer finds is written to tests/fuzz/regressions/<target>/ (replayed by ctest in every build)
# and the script exits 1.
# The inputs tried follow a fixed seed (PELMARK_FUZZ_SEED, default 1), so a run is repeatable.
# The targets run side by side, as many at once as there are jobs (PELMARK_JOBS, default all cores).
# Usage: scripts/fuzz.sh [seconds-per-target]
set -eu
case ${1:-60} in
  '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [seconds-per-target]" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { echo "usage: scripts/fuzz.sh [seconds-per-target]" >&2; exit 2; }
SECONDS_EACH=${1:-60}
JOBS=${PELMARK_JOBS:-$(nproc)}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-fuzz
CC=${CC_FUZZ:-clang-14}
CXX=${CXX_FUZZ:-clang++-14}
PY=/usr/bin/python3

FLAGS="-O1 -g -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
  -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DPELMARK_FUZZ=ON -DPELMARK_BUILD_BENCH=OFF >"$BUILD.configure.log" 2>&1 || { cat "$BUILD.configure.log"; exit 1; }
cmake --build "$BUILD" -j"$JOBS" --target fuzz_gif fuzz_input_script fuzz_ogg fuzz_picture

# Seed corpora.
CORPUS=$BUILD/corpus
rm -rf "$CORPUS"
mkdir -p "$CORPUS/gif" "$CORPUS/input_script" "$CORPUS/ogg" "$CORPUS/picture"
cp "$ROOT"/tests/*/*.input "$CORPUS/input_script/"
printf '0 mouse -5 700\n1 press left\n1 press key:255\n2 pads 4\n3 press pad:4:31\n# end\n9 release pad:4:31\n' \
  >"$CORPUS/input_script/pads.input"
$PY - "$CORPUS/gif" <<'PY'
import sys
from PIL import Image
out = sys.argv[1]
def frames(n, size, colours):
    pics = []
    for i in range(n):
        im = Image.new("P", size, 0)
        im.putpalette(sum(([(k * 37) % 256, (k * 91) % 256, (k * 53) % 256] for k in range(colours)), []))
        for x in range(size[0]):
            for y in range(size[1]):
                im.putpixel((x, y), (x + y + i) % colours)
        pics.append(im)
    return pics
f = frames(4, (12, 9), 16)
f[0].save(out + "/loop.gif", save_all=True, append_images=f[1:], duration=[30, 0, 50, 100], loop=0)
f[0].save(out + "/disposal.gif", save_all=True, append_images=f[1:], duration=40, disposal=[1, 2, 3, 2],
          transparency=0, loop=2)
g = frames(3, (7, 5), 4)
g[0].save(out + "/interlace.gif", save_all=True, append_images=g[1:], duration=20, interlace=True)
frames(1, (3, 3), 2)[0].save(out + "/still.gif")
PY
for spec in "1 8000 0.05" "2 22050 0.1" "2 44100 0.02"; do
  set -- $spec
  sox -n -r "$2" -c "$1" -b 16 "$CORPUS/tone.wav" synth "$3" sine 440 2>/dev/null
  oggenc -Q -q 0 -o "$CORPUS/ogg/tone-$1-$2.ogg" "$CORPUS/tone.wav"
done
rm -f "$CORPUS/tone.wav"
cp "$ROOT/assets/sound/water.ogg" "$CORPUS/ogg/"
# The game's own pictures, and small ones in the other pixel layouts the decoders take.
cp "$ROOT"/assets/pic/*.png "$CORPUS/picture/"
$PY - "$CORPUS/picture" <<'PY'
import sys
from PIL import Image
out = sys.argv[1]
im = Image.new("RGBA", (9, 7))
for x in range(9):
    for y in range(7):
        im.putpixel((x, y), (x * 28, y * 36, (x * y) % 256, (x + y) * 16))
im.save(out + "/rgba.png")
im.convert("P").save(out + "/palette.png")
im.convert("L").save(out + "/grey.png")
im.convert("L").convert("I").save(out + "/grey16.png")
im.convert("RGB").save(out + "/rgb.bmp")
im.convert("P").save(out + "/palette.bmp")
PY

# One target: fuzzes it, writes its report to $BUILD/fuzz-<target>.report and exits 1 on a fault.
fuzz_one() {  # target
  target=$1
  case $target in
    gif) MAXLEN=4096 ;;
    input_script) MAXLEN=4096 ;;
    ogg) MAXLEN=16384 ;;
    picture) MAXLEN=65536 ;;
  esac
  ARTIFACTS=$ROOT/tests/fuzz/regressions/$target/
  REPORT=$BUILD/fuzz-$target.report
  mkdir -p "$ARTIFACTS" "$BUILD/found/$target"
  BEFORE=$(ls "$ARTIFACTS" | wc -l)
  echo "fuzz: $target for $SECONDS_EACH s" >"$REPORT"
  FAULT=0
  # The corpus grown by this run goes to found/ so the seeds stay as made.
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      LSAN_OPTIONS=suppressions=$ROOT/tests/lsan.supp \
      "$BUILD/tests/fuzz/fuzz_$target" "$BUILD/found/$target" "$CORPUS/$target" "$ARTIFACTS" \
      -max_total_time="$SECONDS_EACH" -seed="${PELMARK_FUZZ_SEED:-1}" -max_len=$MAXLEN -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$ARTIFACTS" -print_final_stats=1 >"$BUILD/fuzz-$target.log" 2>&1; then
    FAULT=1
    echo "fuzz: $target FOUND A FAULT (see $BUILD/fuzz-$target.log):" >>"$REPORT"
    grep -E "ERROR|SUMMARY|Test unit written" "$BUILD/fuzz-$target.log" | head -n 10 >>"$REPORT"
  fi
  grep -E "stat::number_of_executed_units|cov:" "$BUILD/fuzz-$target.log" | tail -n 2 >>"$REPORT"
  AFTER=$(ls "$ARTIFACTS" | wc -l)
  [ "$AFTER" = "$BEFORE" ] || { echo "fuzz: new inputs kept in $ARTIFACTS" >>"$REPORT"; FAULT=1; }
  return $FAULT
}

# Side by side, at most $JOBS at once; each target's report is printed in a fixed order.
STATUS=0
set -- gif input_script ogg picture
while [ $# -gt 0 ]; do
  PIDS="" BATCH=""
  n=0
  while [ $# -gt 0 ] && [ $n -lt "$JOBS" ]; do
    fuzz_one "$1" &
    PIDS="$PIDS $!" BATCH="$BATCH $1"
    n=$((n + 1))
    shift
  done
  for pid in $PIDS; do wait "$pid" || STATUS=1; done
  for target in $BATCH; do cat "$BUILD/fuzz-$target.report"; done
done
exit $STATUS
