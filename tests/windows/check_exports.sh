#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# kestrel.dll exports by name exactly the names in the expected list, and
# imports from the system DLLs alone (bcrypt.dll for seeding entropy).
# usage: check_exports.sh LLVM_READOBJ DLL EXPECTED_LIST
set -eu
readobj=$1 dll=$2 list=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

"$readobj" --coff-exports "$dll" > "$work/exports"
awk '$1 == "Name:" && NF == 2 {print $2}' "$work/exports" | sort > "$work/named"
sort "$list" > "$work/expected"
if ! diff "$work/expected" "$work/named" > "$work/diff"; then
  echo "export table of $dll differs from $list (< expected, > exported):"
  cat "$work/diff"
  status=1
fi
# An address-table slot without a name must be empty: no export by ordinal.
unnamed=$(awk '$1 == "Name:" && NF == 1 {getline; if ($2 != "0x0") print}' "$work/exports")
if [ -n "$unnamed" ]; then
  echo "exports without a name: $unnamed"
  status=1
fi

"$readobj" --coff-imports "$dll" | awk '$1 == "Name:" {print $2}' | sort -u > "$work/imports"
printf '%s\n' KERNEL32.dll bcrypt.dll msvcrt.dll | sort -u > "$work/allowed"
if ! diff "$work/allowed" "$work/imports" > "$work/diff"; then
  echo "$dll imports other DLLs than KERNEL32.dll, bcrypt.dll and msvcrt.dll:"
  cat "$work/imports"
  status=1
fi

[ $status -eq 0 ] &&
  echo "$(wc -l < "$work/named") exports by name, as expected; imports: $(tr '\n' ' ' < "$work/imports")"
exit $status
