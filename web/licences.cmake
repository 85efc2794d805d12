# Writes the page's licences.txt: what the page ships from others, and each licence in full.
#     cmake -DOUTPUT=... -DNAME=... -DVERSION=... -DFOLDER=... -DLICENSE=... -P licences.cmake
file(READ ${LICENSE} text)
file(WRITE ${OUTPUT} "Soubory stránky od jiných autorů / Third-party files of this page\n\n"
  "${FOLDER}/: ${NAME} ${VERSION} (npm), licence MIT:\n\n${text}")
