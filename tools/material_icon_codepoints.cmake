# Turns the standard icon set's Sass code-point map into "name hex" lines.
# cmake -DIN=<_variables.scss> -DOUT=<file> -P material_icon_codepoints.cmake
file(STRINGS "${IN}" lines REGEX "^[ \t]*\"[a-z0-9_]+\": [0-9a-fA-F]+,?$")
set(out "")
foreach(line ${lines})
  string(REGEX REPLACE "^[ \t]*\"([a-z0-9_]+)\": ([0-9a-fA-F]+),?$" "\\1 \\2" entry "${line}")
  string(APPEND out "${entry}\n")
endforeach()
file(WRITE "${OUT}" "${out}")
