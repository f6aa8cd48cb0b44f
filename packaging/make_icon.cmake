# Writes the game's icon, a 256 x 256 SVG: the hero in flight over three towers against a dusk sky.
# Drawn here from shapes so that the build makes it; run as cmake -DOUTPUT=file -P make_icon.cmake.
set(towers "")
foreach(tower "40 120 34 136" "88 80 40 176" "142 104 32 152" "186 136 30 120")
  separate_arguments(t UNIX_COMMAND "${tower}")
  list(GET t 0 x)
  list(GET t 1 y)
  list(GET t 2 w)
  list(GET t 3 h)
  string(APPEND towers "  <rect x=\"${x}\" y=\"${y}\" width=\"${w}\" height=\"${h}\" fill=\"#1d2a44\"/>\n")
  # window rows: a lit pane every 14 px up the tower
  math(EXPR rows "(${h} - 16) / 14")
  foreach(row RANGE 1 ${rows})
    math(EXPR wy "${y} + ${row} * 14 - 6")
    math(EXPR wx "${x} + 6")
    math(EXPR ww "${w} - 12")
    string(APPEND towers "  <rect x=\"${wx}\" y=\"${wy}\" width=\"${ww}\" height=\"5\" fill=\"#f4c95d\" opacity=\"0.55\"/>\n")
  endforeach()
endforeach()
file(WRITE "${OUTPUT}" "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">
  <defs>
    <linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">
      <stop offset=\"0\" stop-color=\"#2b4c8c\"/>
      <stop offset=\"1\" stop-color=\"#f08a4b\"/>
    </linearGradient>
  </defs>
  <rect width=\"256\" height=\"256\" rx=\"40\" fill=\"url(#sky)\"/>
${towers}  <path d=\"M70 92 L150 58 L206 40 L168 72 L120 96 Z\" fill=\"#c8202f\"/>
  <ellipse cx=\"176\" cy=\"56\" rx=\"30\" ry=\"9\" transform=\"rotate(-24 176 56)\" fill=\"#2f6fdd\"/>
  <circle cx=\"204\" cy=\"42\" r=\"9\" fill=\"#f2c9a0\"/>
  <path d=\"M150 62 L134 40 L146 38 L162 58 Z\" fill=\"#2f6fdd\"/>
</svg>
")
