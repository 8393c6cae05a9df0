# Prints, one a line, the names that a completion of quillmark offers, read from a
# quillmark.toml:
#   awk -v want=ids     the requirement ids (id = "..." under [[requirements]])
#   awk -v want=groups  the group names (name = "..." under [[groups]])
#   awk -v want=types   the declared types (the keys of [types], or [types.NAME])
#
# Why awk and not "quillmark list": list scans the whole project tree, which on a large
# project takes longer than a key press should, it prints nothing while the manifest has
# an error (as it often has while being edited), and it prints no groups or types.
# The price: this reads the manifest the way quillmark init writes it and people write
# it by hand, one key = value a line; requirements or groups written as inline tables,
# or with quoted or dotted keys, are not offered.
#
# The completion scripts hold this program in single quotes, so it has no single quote
# (\047 stands for one) and no doubled backslash.

# The first quoted string of a value, "..." or with single quotes: x = "A" # B gives A.
function first_string(text) {
  if (match(text, /"[^"]*"|\047[^\047]*\047/)) {
    return substr(text, RSTART + 1, RLENGTH - 2)
  }
  return ""
}

function print_value(line,    value) {
  sub(/^[^=]*=/, "", line)
  value = first_string(line)
  if (value != "") {
    print value
  }
}

{ sub(/\r$/, "") }

# A table header: [scan], [[requirements]], [types.FR], [ types . "FR" ] # note
/^[ \t]*\[/ {
  table = $0
  sub(/^[ \t]*\[+[ \t]*/, "", table)
  sub(/[ \t]*\].*$/, "", table)
  if (want == "types" && table ~ /^types[ \t]*\./) {
    sub(/^types[ \t]*\.[ \t]*/, "", table)
    gsub(/["\047]/, "", table)
    print table
    table = ""
  }
  next
}

want == "ids" && table == "requirements" && /^[ \t]*id[ \t]*=/ { print_value($0) }

want == "groups" && table == "groups" && /^[ \t]*name[ \t]*=/ { print_value($0) }

want == "types" && table == "types" && /^[ \t]*[A-Za-z0-9_-]+[ \t]*=/ {
  name = $0
  sub(/^[ \t]*/, "", name)
  sub(/[ \t]*=.*$/, "", name)
  print name
}
