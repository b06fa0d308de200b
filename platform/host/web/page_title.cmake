# cmake -DIN=index.html -DOUT=... -DTITLE=... -P page_title.cmake
# The page with the issue's title in its <title> in place of ours.
file(READ ${IN} page)
string(REPLACE "<title>TORMIEL" "<title>${TITLE}" page "${page}")
file(WRITE ${OUT}.part "${page}")
file(RENAME ${OUT}.part ${OUT})
