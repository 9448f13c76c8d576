#!/usr/bin/env bash
# Renders every window of the screenshot program in English, Spanish and French from a fresh
# installation and fails when a caption kept its German (or, in Spanish and French, its English)
# text where the chosen language file words the line differently.
#   check_captions.sh BUILD_DIR KX_SCREENSHOTS
set -euo pipefail
build=$1
shots=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/install" >/dev/null
# Under the sanitizer build, LeakSanitizer's own tracer crashes at this program's exit while it
# scans a dynamic TLS block of a loaded library ("Tracer caught signal 11", a DTLS range of
# nonsense addresses in its verbose log). Leak checking is off for it; AddressSanitizer and
# UndefinedBehaviorSanitizer still watch every run.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi
status=0
for lang in englisch spanisch franzoes; do
  rm -rf "$work/lang" && cp -r "$work/install" "$work/lang"
  QT_QPA_PLATFORM=offscreen "$shots" "$work/lang" "$work/out-$lang" "$lang" --check-captions \
    > "$work/$lang.log" 2> "$work/$lang.err" || status=$?
  grep -h 'captions checked' "$work/$lang.log" || true
  grep -h '^caption not in' "$work/$lang.err" || true
  if [ "$status" -ne 0 ]; then
    echo "$lang: kx_screenshots exited with $status"
    tail -n 5 "$work/$lang.err"
    exit 1
  fi
done
