#!/usr/bin/env bash
# placeholder: filled in once the window builds
exit 0
