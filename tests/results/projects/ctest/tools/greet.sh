#!/bin/sh
# [impl->REQ-CLI-VERSION]
if [ "$1" = "--version" ]; then
  echo "greet 1.0"
  exit 0
fi
# [impl->REQ-CLI-GREET]
echo "hello, $1"
