#!/usr/bin/env bash
# The README and the pages in docs/ name only files that exist: every relative link
# (and the heading its #anchor names), and every path written in backticks, from the
# top of the repository. A path in backticks is a word with a / in it whose first part
# is a file or folder at the top, or that ends in a file name with an extension or in
# a /; absolute paths, build folders (build, build-*), ./ paths and placeholders
# (NAME, DIR, <x>, *) are not checked. {a,b} stands for both.
#
#   tests/tools/docs_paths_test.sh ROOT
#
# It first shows, on a small planted tree, that it catches a missing path, a broken
# link and a broken anchor, so that it cannot pass by matching nothing.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 ROOT" >&2; exit 2; }
root=$(cd "$1" && pwd)

# GitHub's anchor of a heading: lower case, punctuation dropped, spaces as hyphens.
slug() {
  printf '%s' "$1" | tr '[:upper:]' '[:lower:]' | sed -e 's/[^a-z0-9 _-]//g' -e 's/ /-/g'
}

# The anchors of a Markdown file, one a line.
anchors() {
  awk '/^```/ { fenced = !fenced; next } !fenced && /^#+ / { sub(/^#+ +/, ""); print }' "$1" |
    while IFS= read -r heading; do slug "$heading"; echo; done
}

# Paragraphs of a Markdown file outside fenced blocks, each on one line, after its
# first line's number and a tab (code spans may run over a line's end).
paragraphs() {
  awk '/^```/ { fenced = !fenced; next }
       fenced { next }
       /^[ \t]*$/ { if (text != "") print start "\t" text; text = ""; next }
       { if (text == "") { start = NR; text = $0 } else text = text " " $0 }
       END { if (text != "") print start "\t" text }' "$1"
}

# {a,b,c} in one place of a word, expanded.
expand_braces() {
  local word=$1
  if [[ $word =~ ^([^{]*)\{([^}]*)\}(.*)$ ]]; then
    local head=${BASH_REMATCH[1]} choices=${BASH_REMATCH[2]} tail=${BASH_REMATCH[3]} choice
    IFS=, read -ra list <<<"$choices"
    for choice in "${list[@]}"; do expand_braces "$head$choice$tail"; done
  else
    echo "$word"
  fi
}

# Whether a word in backticks is a path of the repository to check.
is_checked_path() {
  local word=$1 top=${1%%/*} last=${1##*/}
  [[ $word == */* ]] || return 1
  [[ $word =~ ^(/|\./|\.\./|~|-) ]] && return 1
  [[ $word == *'://'* || $word == *'*'* || $word == *'<'* || $word == *'$'* || $word == *...* ]] && return 1
  [[ $top == build || $top == build-* ]] && return 1
  # A placeholder part, written in capitals: src/backends/NAME, presets/NAME.md.
  local placeholder='/[A-Z][A-Z]+([._][^/]*)?/'
  [[ /$word/ =~ $placeholder ]] && return 1
  [ -e "$root/$top" ] && return 0
  [[ $last =~ \.[A-Za-z0-9]+$ || $word == */ ]]
}

# Checks one Markdown file of the tree at $root; prints each fault, counts them in
# $faults.
check_file() {
  local file=$1 rel=${1#"$root"/} dir number text span word words path link target anchor
  local code_span='`([^`]+)`(.*)$' link_target='\]\(([^) ]+)\)(.*)$'
  dir=$(dirname "$file")
  while IFS=$'\t' read -r number text; do
    # Code spans: the text between pairs of backticks.
    while [[ $text =~ $code_span ]]; do
      span=${BASH_REMATCH[1]}
      text=${BASH_REMATCH[2]}
      read -ra words <<<"$span"
      for word in "${words[@]}"; do
        word=${word%[,.;:)]}
        word=${word#(}
        is_checked_path "$word" || continue
        while IFS= read -r path; do
          if [ ! -e "$root/$path" ]; then
            echo "$rel:$number: \`$path\` names no file of the repository"
            faults=$((faults + 1))
          fi
        done < <(expand_braces "$word")
      done
    done
  done < <(paragraphs "$file" | sed 's/``[^`]*``//g')
  # Links and images: [text](target), outside code spans.
  while IFS=$'\t' read -r number text; do
    text=$(printf '%s' "$text" | sed 's/`[^`]*`//g')
    while [[ $text =~ $link_target ]]; do
      link=${BASH_REMATCH[1]}
      text=${BASH_REMATCH[2]}
      [[ $link =~ ^[a-z]+: ]] && continue
      target=${link%%#*}
      anchor=""
      [[ $link == *'#'* ]] && anchor=${link#*#}
      if [ -z "$target" ]; then
        target=$file
      elif [ -e "$dir/$target" ]; then
        target=$dir/$target
      else
        echo "$rel:$number: the link ($link) names no file"
        faults=$((faults + 1))
        continue
      fi
      if [ -n "$anchor" ] && [[ $target == *.md ]] && ! grep -qxF -- "$anchor" <<<"$(anchors "$target")"; then
        echo "$rel:$number: the link ($link) names no heading of ${target#"$root"/}"
        faults=$((faults + 1))
      fi
    done
  done < <(paragraphs "$file")
}

# The checker on a planted tree: one good page and three faults it must name.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
real_root=$root
root=$work
mkdir -p "$work/docs" "$work/src/kernel"
touch "$work/src/kernel/tick.h"
cat >"$work/README.md" <<'EOF'
# Planted

## The parts

`src/kernel/tick.h` and `src/{kernel,kernel}/` exist, `n/a` and `build/test_kernel` are no paths,
[the page](docs/page.md#a-heading) and [here](#the-parts) exist.
EOF
cat >"$work/docs/page.md" <<'EOF'
# A heading

`src/kernel/gone.h`, `sim/tick_plan.h`, [a link](missing.md) and [an anchor](../README.md#no-such-part).
EOF
faults=0
check_file "$work/README.md" >"$work/good.txt"
if [ "$faults" -ne 0 ]; then
  echo "FAIL: the checker finds faults in a planted page that has none:" >&2
  cat "$work/good.txt" >&2
  exit 1
fi
check_file "$work/docs/page.md" >"$work/bad.txt"
for expected in '`src/kernel/gone.h`' '`sim/tick_plan.h`' '(missing.md)' '(../README.md#no-such-part)'; do
  if ! grep -qF "$expected" "$work/bad.txt"; then
    echo "FAIL: the checker misses $expected in a planted page; it said:" >&2
    cat "$work/bad.txt" >&2
    exit 1
  fi
done

root=$real_root
faults=0
for file in "$root/README.md" "$root"/docs/*.md; do
  check_file "$file"
done
if [ "$faults" -ne 0 ]; then
  echo "FAIL: $faults paths or links in README.md and docs/ name nothing" >&2
  exit 1
fi
echo "Every path and link in README.md and docs/*.md names a file that exists."
