#!/usr/bin/env bash
# Checks DISKMAG.EXE as the linker laid it out (diskmag.ld) and fails the
# build when
#   - its code segment holds an instruction that an 80386 does not have
#     (BSWAP, CMPXCHG, XADD, CPUID, RDTSC, CMOVcc, INVLPG, x87, MMX, SSE ...):
#     the code is disassembled from the EXE itself, in 16-bit mode, and every
#     mnemonic must be one of the 386's integer instructions;
#   - the program would not fit the 0x2000 paragraphs that start-up keeps of
#     its block (the PSP, the load image and the data segment's memory beyond
#     the file up to the top of the stack);
#   - the file and its header disagree with the link.
# On success it prints the layout and the headroom.
#
#   check_program.sh diskmag.elf DISKMAG.EXE objdump nm
set -euo pipefail
elf="$1" exe="$2" objdump="$3" nm="$4"
name=$(basename "$exe")
# A program that fails a check is not left behind, nor its link, which a later
# build would take as up to date.
trap 'status=$?; [ $status -eq 0 ] || rm -f "$exe" "$elf"; exit $status' EXIT
kept_paragraphs=$((0x2000))
psp_paragraphs=$((0x10))
header_bytes=32

symbol() {
  local value
  value=$("$nm" "$elf" | awk -v s="$1" '$3 == s { print $1 }')
  if [ -z "$value" ]; then
    echo "$name: the link defines no $1" >&2
    exit 1
  fi
  echo $((16#$value))
}

code_bytes=$(symbol dos_code_bytes)
far_start=$(symbol dos_far_start)
far_end=$(symbol dos_far_end)
data_offset=$(symbol dos_data_image_offset)
file_bytes=$(symbol dos_file_bytes)
stack_top=$(symbol dos_stack_top)
stack_bytes=$(symbol dos_stack_bytes)
bss_start=$(symbol __bss_start)
bss_end=$(symbol __bss_end)
image_paragraphs=$(symbol dos_image_paragraphs)
data_file_bytes=$((file_bytes - header_bytes - data_offset))

# The file objcopy wrote is the one the header describes.
actual_bytes=$(stat -c %s "$exe")
if [ "$actual_bytes" -ne "$file_bytes" ]; then
  echo "$name: $actual_bytes bytes written, the header says $file_bytes" >&2
  exit 1
fi
header=$(od -An -tu2 -N28 -v "$exe" | tr -s ' \n' ' ')
read -r -a field <<< "$header"
if [ "${field[0]}" -ne $((0x5A4D)) ] || [ "${field[3]}" -ne 0 ] ||
   [ $(( (field[2] - 1) * 512 + (field[1] == 0 ? 512 : field[1]) )) -ne "$file_bytes" ]; then
  echo "$name: the MZ header does not describe the file: ${header}" >&2
  exit 1
fi

# Every instruction of the code segment, disassembled from the file.
allowed="
aaa aad aam aas adc add and arpl bound bsf bsr bt btc btr bts call cbtw cbw
cdq clc cld cli cltd clts cmc cmp cmps cmpsb cmpsd cmpsl cmpsw cwd cwde cwtd
cwtl daa das dec div enter hlt idiv imul in inc ins insb insd insl insw int
int3 into iret iretl iretw ja jae jb jbe jc jcxz je jecxz jg jge jl jle jmp jna
jnae jnb jnbe jnc jne jng jnge jnl jnle jno jnp jns jnz jo jp jpe jpo js jz
lahf lar lcall lds lea leave les lfs lgdt lgs lidt ljmp lldt lmsw lods lodsb
lodsd lodsl lodsw loop loope loopne loopnz loopz lret lsl lss ltr mov movs
movsb movsbl movsbw movsd movsl movsw movswl movsx movzbl movzbw movzwl movzx
mul neg nop not or out outs outsb outsd outsl outsw pop popa popal popaw popf
popfl popfw push pusha pushal pushaw pushf pushfl pushfw rcl rcr ret retf rol
ror sahf sal sar sbb scas scasb scasd scasl scasw seta setae setb setbe setc
sete setg setge setl setle setna setnae setnb setnbe setnc setne setng setnge
setnl setnle setno setnp setns setnz seto setp setpe setpo sets setz sgdt shl
shld shr shrd sidt sldt smsw stc std sti stos stosb stosd stosl stosw str sub
test verr verw xchg xlat xlatb xor
"
prefixes=" rep repe repz repne repnz lock cs ds es fs gs ss data16 data32 addr16 addr32 "
symbols=$(mktemp)
trap 'status=$?; rm -f "$symbols"; [ $status -eq 0 ] || rm -f "$exe" "$elf"; exit $status' EXIT
"$nm" -n -C "$elf" | awk '$2 ~ /^[tT]$/' > "$symbols"
offending=$("$objdump" -D -b binary -m i8086 --no-show-raw-insn \
    --start-address=$header_bytes --stop-address=$((header_bytes + code_bytes)) "$exe" |
  awk -v allowed="$allowed" -v prefixes="$prefixes" -v base=$header_bytes -v symbols="$symbols" '
    function hex(h,   v, i) {
      v = 0
      for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789abcdef", substr(h, i, 1)) - 1
      return v
    }
    function owner(at,   i, found) {
      found = "?"
      for (i = 1; i <= count; i++) if (address[i] <= at) found = label[i]
      return found
    }
    BEGIN {
      n = split(allowed, a, /[ \n]+/); for (i = 1; i <= n; i++) ok[a[i]] = 1
      n = split(prefixes, p, / +/); for (i = 1; i <= n; i++) prefix[p[i]] = 1
      while ((getline entry < symbols) > 0) {
        address[++count] = hex(substr(entry, 1, 8))
        label[count] = substr(entry, 12)
      }
    }
    /^ *[0-9a-f]+:\t/ {
      line = $0
      sub(/^ *[0-9a-f]+:\t/, "", line)
      n = split(line, t, /[ \t]+/)
      m = ""
      for (i = 1; i <= n; i++) if (!(t[i] in prefix)) { m = t[i]; break }
      if (m == "") next
      s = substr(m, 1, length(m) - 1)
      if ((m in ok) || ((s in ok) && substr(m, length(m)) ~ /[bwl]/)) next
      addr = $1; sub(/:$/, "", addr)
      at = hex(addr) - base
      printf "  %04x in %s: %s\n", at, owner(at), line
    }')
if [ -n "$offending" ]; then
  echo "$name: instructions an 80386 does not have:" >&2
  echo "$offending" >&2
  exit 1
fi

# The block start-up keeps: 0x2000 paragraphs from the PSP.
needed=$((psp_paragraphs + image_paragraphs))
figures=$(printf 'PSP 0x%X + load image to the top of the stack 0x%X = 0x%X paragraphs' \
  $psp_paragraphs "$image_paragraphs" "$needed")
if [ "$needed" -gt "$kept_paragraphs" ]; then
  printf '%s does not fit the 0x%X paragraphs that start-up keeps: %s (%d bytes over)\n' \
    "$name" $kept_paragraphs "$figures" $(( (needed - kept_paragraphs) * 16 )) >&2
  exit 1
fi

headroom=$((kept_paragraphs - needed))
printf '%s: %d bytes. Code %d bytes; far data %d bytes (page text and pictures); data segment %d bytes in the file + %d .bss + %d stack = %d bytes.\n' \
  "$name" "$file_bytes" "$code_bytes" $((far_end - far_start)) "$data_file_bytes" \
  $((bss_end - bss_start)) "$stack_bytes" "$stack_top"
printf '%s: %s of the 0x%X kept; headroom 0x%X paragraphs (%d bytes).\n' \
  "$name" "$figures" $kept_paragraphs "$headroom" $((headroom * 16))
