# Compiler cache settings of the build scripts (sourced from the checkout's root).
export CCACHE_BASEDIR="$PWD"
# Build folders may differ (CI clones elsewhere): do not key the cache on them.
export CCACHE_NOHASHDIR=1
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# 10 GB unless this machine's cache is given a size of its own: four build
# configurations share the cache, and a smaller one evicts what the next stage needs.
if [ -z "${CCACHE_MAXSIZE:-}" ] && ! grep -qs '^ *max_size' "$CCACHE_DIR/ccache.conf"; then
  export CCACHE_MAXSIZE=10G
fi
