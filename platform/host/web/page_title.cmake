# cmake -DIN=index.html -DOUT=... -DTITLE=... -DLANGUAGE=... -P page_title.cmake
# The page with the issue's title in its <title> in place of ours, and its
# text view marked with the issue's language.
file(READ ${IN} page)
string(REPLACE "<title>TORMIEL" "<title>${TITLE}" page "${page}")
string(REPLACE "id=\"words-text\" lang=\"pl\"" "id=\"words-text\" lang=\"${LANGUAGE}\"" page "${page}")
file(WRITE ${OUT}.part "${page}")
file(RENAME ${OUT}.part ${OUT})
