# Writes the page's licences.txt: what the page ships from others, and each licence in full.
#     cmake -DOUTPUT=... -DPACKAGES="name|version|files|licence file+..." -P licences.cmake
string(REPLACE "+" ";" packages "${PACKAGES}")
set(text "Soubory stránky od jiných autorů / Third-party files of this page\n")
foreach(package ${packages})
  string(REPLACE "|" ";" fields "${package}")
  list(GET fields 0 name)
  list(GET fields 1 version)
  list(GET fields 2 files)
  list(GET fields 3 licence)
  file(READ ${licence} licence_text)
  string(APPEND text "\n${files}: ${name} ${version} (npm), licence MIT:\n\n${licence_text}")
endforeach()
file(WRITE ${OUTPUT} "${text}")
