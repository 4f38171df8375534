#!/usr/bin/env bash
# sign-authenticode.sh <file.exe> <description> <url>
#
# Signs a Windows program in place with the operator's code-signing
# certificate (Authenticode, SHA-256), with osslsigncode:
#   SIGN_PFX                 the certificate and its key (PKCS#12 .pfx/.p12)
#   SIGN_PFX_PASSWORD        its password, or
#   SIGN_PFX_PASSWORD_FILE   a file holding it (first line)
#   SIGN_TIMESTAMP_URL       an RFC 3161 time-stamp server (optional)
# The password reaches osslsigncode through a pipe (-readpass), never on a
# command line, and is never printed. Without SIGN_PFX the file stays as it
# is and the script says so on standard output (exit status 0); any failure
# to sign is exit status 1 and leaves the file unchanged.
set -euo pipefail
file=${1:?usage: sign-authenticode.sh <file.exe> <description> <url>}
description=${2:?} url=${3:?}
name=$(basename "$file")

if [[ -z "${SIGN_PFX:-}" ]]; then
  echo "$name: NOT SIGNED (no SIGN_PFX given)"
  exit 0
fi
command -v osslsigncode >/dev/null || { echo "sign: osslsigncode missing (Debian package osslsigncode)" >&2; exit 1; }
[[ -r "$SIGN_PFX" ]] || { echo "sign: cannot read SIGN_PFX $SIGN_PFX" >&2; exit 1; }
if [[ -n "${SIGN_PFX_PASSWORD_FILE:-}" ]]; then
  [[ -r "$SIGN_PFX_PASSWORD_FILE" ]] || { echo "sign: cannot read SIGN_PFX_PASSWORD_FILE" >&2; exit 1; }
  password_source=$SIGN_PFX_PASSWORD_FILE
else
  password_source=/dev/fd/3
fi

args=(sign -pkcs12 "$SIGN_PFX" -readpass "$password_source" -h sha256 -n "$description" -i "$url")
[[ -n "${SIGN_TIMESTAMP_URL:-}" ]] && args+=(-ts "$SIGN_TIMESTAMP_URL")
work=$(mktemp -d "$(dirname "$file")/.signing.XXXXXX")
trap 'rm -rf "$work"' EXIT
signed=$work/$name
# printf is a shell builtin: the password is in no process's arguments.
if ! osslsigncode "${args[@]}" -in "$file" -out "$signed" 3< <(printf '%s\n' "${SIGN_PFX_PASSWORD:-}") >"$work/log" 2>&1; then
  # osslsigncode names files and errors, never the password it read.
  sed 's/^/sign: /' "$work/log" >&2
  echo "sign: signing $name failed" >&2
  exit 1
fi
chmod --reference="$file" "$signed"
mv -f "$signed" "$file"
echo "$name: signed${SIGN_TIMESTAMP_URL:+ and time-stamped}"
