#!/bin/sh
# The package's strip, as Debian's own tools strip: symbols, and the
# compiler's notes that no one reads at run time.
exec strip --remove-section=.comment --remove-section=.note --strip-unneeded "$@"
