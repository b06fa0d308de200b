#!/usr/bin/env bash
# The DOS build's own checks of its program (platform/dos/check_program.sh),
# on copies of the built DISKMAG.EXE:
#   - the program as built passes and says its headroom;
#   - one instruction newer than the 386 put at the entry fails the check,
#     which names it, and the copy is removed;
#   - an image that would not fit the block start-up keeps fails, naming
#     the figures.
#
#   check_program_test.sh check_program.sh diskmag.elf DISKMAG.EXE objdump nm
set -uo pipefail
check="$1" elf="$2" exe="$3" objdump="$4" nm="$5"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Copies of the link and the program, so the check's clean-up of a failed
# program removes the copies only.
fresh() {
  cp "$elf" "$work/diskmag.elf"
  cp "$exe" "$work/DISKMAG.EXE"
}

fresh
if ! out=$(bash "$check" "$work/diskmag.elf" "$work/DISKMAG.EXE" "$objdump" "$nm" 2>&1); then
  fail "the program as built fails its check: $out"
elif ! grep -q "headroom" <<<"$out"; then
  fail "no headroom reported: $out"
fi

# Three bytes at the entry (cld; mov %es,%bx) replaced by each instruction.
while read -r name bytes; do
  fresh
  printf "$bytes" | dd of="$work/DISKMAG.EXE" bs=1 seek=32 conv=notrunc status=none
  if out=$(bash "$check" "$work/diskmag.elf" "$work/DISKMAG.EXE" "$objdump" "$nm" 2>&1); then
    fail "$name passes the check"
  elif ! grep -q "does not have" <<<"$out" || ! grep -q "$name" <<<"$out"; then
    fail "$name: the check says $out"
  elif [ -e "$work/DISKMAG.EXE" ]; then
    fail "$name: the program that failed is still there"
  fi
done <<'TABLE'
bswap \x0f\xc8\x90
cmpxchg \x0f\xb1\xc0
xadd \x0f\xc1\xc0
cpuid \x0f\xa2\x90
rdtsc \x0f\x31\x90
cmove \x0f\x44\xc0
TABLE

# A link whose image ends 0x300 paragraphs further on (nm reports it so).
fresh
cat > "$work/nm" <<WRAP
#!/usr/bin/env bash
"$nm" "\$@" | while read -r value type name; do
  [ "\$name" = dos_image_paragraphs ] && value=\$(printf '%08x' \$((16#\$value + 0x300)))
  echo "\$value \$type \$name"
done
WRAP
chmod +x "$work/nm"
if out=$(bash "$check" "$work/diskmag.elf" "$work/DISKMAG.EXE" "$objdump" "$work/nm" 2>&1); then
  fail "an image 0x300 paragraphs larger passes the check"
elif ! grep -q "does not fit the 0x2000 paragraphs" <<<"$out"; then
  fail "too large: the check says $out"
fi

[ "$failures" -eq 0 ] && echo "check_program.sh: all cases as expected"
exit $((failures > 0))
