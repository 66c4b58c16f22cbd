#!/bin/sh
# Runs quarzel-cli over a whole collection of CIF files in one batch, once as the files are, once
# with the options for incomplete files typed in by hand and once with the oxidation states
# assigned from bond valences, and counts the outcomes by message.
# Usage: scripts/corpus-run.sh [FOLDER] [OUTPUT_FOLDER]
# Default FOLDER: /usr/share/avogadro2/crystals (Debian package libavogadro-data, 510 files).
# Needs python3 for the counts. QUARZEL_CLI may name an already built program; otherwise a
# release build is made in build-release/.
set -eu
cd "$(dirname "$0")/.."
CORPUS=${1:-/usr/share/avogadro2/crystals}
OUT=${2:-build-release/corpus}
if [ ! -d "$CORPUS" ]; then
  echo "corpus-run.sh: $CORPUS not found (Debian: apt-get install libavogadro-data)" >&2
  exit 2
fi
if [ -z "${QUARZEL_CLI:-}" ]; then
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARZEL_BUILD_TESTS=OFF >/dev/null
  ninja -C build-release -j2 quarzel-cli >/dev/null
  QUARZEL_CLI=build-release/cli/quarzel-cli
fi
mkdir -p "$OUT"

# Usual oxidation states of the elements met in the collection. They are a convenience for a
# robustness run, not chemistry: a sulfate's S or an arsenide's As gets the wrong sign.
OXIDATION="H=1,Li=1,Na=1,K=1,Rb=1,Cs=1,Ag=1,Au=1,Be=2,Mg=2,Ca=2,Sr=2,Ba=2,Zn=2,Cd=2,Hg=2,Pb=2,\
Cu=2,Co=2,Ni=2,Mn=2,Pd=2,Pt=2,Fe=3,Cr=3,B=3,Al=3,Ga=3,In=3,Sc=3,Y=3,La=3,Ce=3,Sm=3,Yb=3,Bi=3,\
Sb=3,Rh=3,Ti=4,Zr=4,Hf=4,Si=4,Ge=4,Sn=4,C=4,U=4,Ru=4,Ir=4,V=5,Nb=5,Ta=5,P=5,Mo=6,W=6,\
O=-2,S=-2,Se=-2,Te=-2,N=-3,As=-3,F=-1,Cl=-1,Br=-1,I=-1"

run() {  # name, options...
  name=$1
  shift
  start=$(date +%s)
  status=0
  timeout 3600 "$QUARZEL_CLI" -q --table "$OUT/$name.jsonl" "$@" "$CORPUS" 2>"$OUT/$name.err" || status=$?
  end=$(date +%s)
  echo "== $name: exit status $status, $((end - start)) s"
  python3 - "$OUT/$name.jsonl" <<'PY'
import collections, json, sys
rows = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
ok = sum(r["status"] == "ok" for r in rows)
print(f"   files: {len(rows)}, with results: {ok}, failed: {len(rows) - ok}")
import re
def kind(msg):  # messages that name an atom or a symbol, counted together
    msg = re.sub(r"^Maximum coordination radius too (low|high) for .*\.$", r"Maximum coordination radius too \1 for <label>.", msg)
    return re.sub(r"^.* is not a valid chemical symbol\.$", "<symbol> is not a valid chemical symbol.", msg)
counts = collections.Counter(kind(r["message"]) for r in rows if r["status"] != "ok")
for msg, n in counts.most_common():
    print(f"   {n:5d}  {msg}")
notes = collections.Counter(n for r in rows if r["status"] == "ok" and r["message"] for n in r["message"].split(" | "))
for msg, n in notes.most_common():
    print(f"   {n:5d}  (notice, results given) {msg}")
PY
  case $status in 0|1) ;; *) echo "   the run itself failed (status $status: crash or timeout)"; return 1 ;; esac
}

run plain
run incomplete-files --oxidation "$OXIDATION" --default-occupancy
run assigned-states --oxidation auto --default-occupancy
