#!/usr/bin/env bash
# Proves that a binary runs on any x86-64-v2 CPU up to the point where the
# renderer picks a wider instruction set: every function holding a VEX- or
# EVEX-encoded instruction (AVX, AVX2, AVX-512) must belong to a namespace
# built for one instruction set (isa_avx2, isa_avx512) or be an xsimd
# function instantiated for that instruction set alone; and no function
# holds a fused multiply-add, which would change rounding.
#   check_isa.sh BINARY...
set -euo pipefail
status=0
for bin in "$@"; do
  report=$(objdump -d --no-show-raw-insn -C "$bin" | awk '
    /^[0-9a-f]+ <.*>:$/ { fn = substr($0, index($0, "<") + 1); sub(/>:$/, "", fn); next }
    /^ +[0-9a-f]+:\t/ {
      split($0, f, "\t"); n = split(f[2], w, " "); op = w[1]; args = (n > 1 ? w[2] : "")
      if (op ~ /^vfn?m(add|sub)/ || op ~ /^vfmaddsub|^vfmsubadd/) { print "FMA " op " in " fn; next }
      vex = (op ~ /^v/ && (args ~ /%[xyz]mm/ || op ~ /^vzero/)) || op ~ /^k(mov|or|and|andn|xor|xnor|not|test|shift|unpck|add)[bwdq]$/
      if (!vex) next
      if (fn ~ /ostrel::isa_avx(2|512)::/) next
      if (fn ~ /xsimd::(avx2|avx512f)\>/ && fn !~ /xsimd::(sse|generic|avx\>|fma3)/) next
      if (!(fn in seen)) { seen[fn] = 1; print "VEX " op " in " fn }
    }')
  if [ -n "$report" ]; then
    echo "$bin:"
    echo "$report" | head -40
    status=1
  fi
done
exit $status
