#!/bin/sh
# [impl->REQ-A-001]
echo "[impl->NOT-A-TAG] # not a comment"
echo '# [doc->NOPE]' # [unit->REQ-B-002]
x=$# y=${#x} a#b
<# [int->REQ-C-003]
   PowerShell block #>
it's # [doc->REQ-D-004]
