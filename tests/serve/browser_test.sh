#!/bin/sh
# Runs browser_test.js, or reports it skipped (77) where node is missing.
command -v node >/dev/null 2>&1 || {
  echo "skipped: node is missing (scripts/setup installs nodejs and npm)"
  exit 77
}
exec node "$(dirname "$0")/browser_test.js" "$@"
