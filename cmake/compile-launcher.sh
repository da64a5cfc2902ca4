#!/usr/bin/env bash
# Compiler launcher (arguments: the checkout, ccache, the compile): ccache for every compile, with one exception. GCC's
# precompiled headers are not byte-identical from one build to the next, so
# the cache would miss every file that uses one in a new build tree. The header
# itself is compiled without the cache, and beside it goes a checksum of what
# makes it (the preprocessed text and the options, with the build tree's path
# taken out), which ccache hashes in its place (pch_external_checksum).
set -u
root="$1"; ccache="$2"; shift 2
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_PCH_EXTSUM=true

out=""; header=0; prev=""
for a in "$@"; do
  [ "$prev" = "-o" ] && out="$a"
  [ "$a" = "c++-header" ] && [ "$prev" = "-x" ] && header=1
  prev="$a"
done
if [ "$header" -eq 0 ] || [ "${out%.gch}" = "$out" ]; then
  exec "$ccache" "$@"
fi

"$@" || exit $?
# The same command, preprocessed only, without line markers.
pre=(); skip=0
for a in "$@"; do
  if [ "$skip" -eq 1 ]; then skip=0; continue; fi
  case "$a" in
    -o) skip=1; continue ;;
    -MD|-MMD) continue ;;
    -MF|-MT|-MQ) skip=1; continue ;;
  esac
  pre+=("$a")
done
{
  printf '%s\n' "$@" | grep -v -e '^-o$' -e '\.gch$' -e '^-MF$' -e '\.d$' | sed -e "s|$root||g" -e "s|$PWD||g"
  "${pre[@]}" -E -P 2>/dev/null | sed -e "s|$root||g" -e "s|$PWD||g"
} | sha256sum | cut -d' ' -f1 > "$out.sum.tmp" && mv -f "$out.sum.tmp" "$out.sum"
