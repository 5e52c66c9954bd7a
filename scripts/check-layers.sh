#!/usr/bin/env bash
# Checks that includes point down the layers and that only platform/ reaches the host.
#
#   platform/ <- text/ <- config/, isam/ <- areadb/
#   platform/ <- toolkit/ <- timing/ <- screens/
#   platform/ <- text/ <- tic/ (the control-file core: no toolkit, timing or screen)
#   hatch/ (the program) on top of all of them
#
# text/ is the utility layer every layer above platform/ may use.  helpsource/ (the help
# compiler's source format, on toolkit/) is no part of the program: it and testkit/ serve
# tests/, tools/, bench/ and fuzz/ only.  Outside platform/, product code includes only the C++
# standard library, and none of its headers that reach the host's files or signals.
# Prints every offending include and exits 1 when there is one.
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2

declare -A below=(
  [platform]=""
  [text]="platform"
  [config]="text platform"
  [isam]="text platform"
  [areadb]="isam text platform"
  [toolkit]="text platform"
  [timing]="toolkit text platform"
  [screens]="timing toolkit text platform"
  [tic]="text platform"
  [hatch]="tic areadb screens timing toolkit config isam text platform"
  [helpsource]="toolkit text platform"
)
product="platform text config isam areadb toolkit timing screens tic hatch"
declare -A below_extra=(
  [testkit]="helpsource $product"
  [tests]="testkit helpsource $product"
  [tools]="testkit helpsource $product"
  [bench]="testkit helpsource $product"
  [fuzz]="testkit helpsource $product"
)

# The C++ standard library, less what reaches the host (files, streams on descriptors,
# signals) that product code gets from platform/ instead.
standard=" algorithm any array atomic barrier bit bitset cassert cctype cerrno cfloat charconv
  chrono cinttypes climits clocale cmath compare complex concepts condition_variable coroutine
  cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception
  execution format forward_list functional future initializer_list iomanip ios iosfwd istream
  iterator latch limits list locale map memory memory_resource mutex new numbers numeric optional
  ostream queue random ranges ratio regex scoped_allocator semaphore set shared_mutex
  source_location span sstream stack stdexcept stop_token streambuf string string_view syncstream
  system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set utility
  valarray variant vector version "
standard=" $(echo $standard) "

faults=0
fault() { echo "$1: $2"; faults=$((faults + 1)); }

for folder in $product helpsource testkit tests tools bench fuzz; do
  [ -d "$folder" ] || continue
  if [ -n "${below[$folder]+set}" ]; then allowed="$folder ${below[$folder]}"; else allowed="$folder ${below_extra[$folder]}"; fi
  while IFS= read -r -d '' file; do
    while IFS= read -r hit; do
      line=${hit%%:*}
      include=${hit#*:}
      if [[ $include =~ \#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
        target=${BASH_REMATCH[1]}
        top=${target%%/*}
        if [ "$top" = "$target" ]; then
          fault "$file:$line" "\"$target\" names no layer folder (write it from the top of the tree)"
        elif [[ " $allowed " != *" $top "* ]]; then
          fault "$file:$line" "$folder/ may not include $top/ (\"$target\"): includes point down the layers"
        fi
      elif [[ $include =~ \#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
        header=${BASH_REMATCH[1]}
        [[ $folder == platform || -n "${below_extra[$folder]+set}" ]] && continue
        [[ $standard == *" $header "* ]] ||
          fault "$file:$line" "<$header> outside platform/: only platform/ reaches the host"
      fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include' "$file")
  done < <(find "$folder" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
done

if ((faults)); then
  echo "$faults include(s) break the layers"
  exit 1
fi
echo "layers: every include points down"
