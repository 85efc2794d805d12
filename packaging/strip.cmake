# Run by cpack once the files are installed in its staging folder, before it packs them: the
# programs (already stripped of their symbols by CPACK_STRIP_FILES) also lose the sections
# a package need not carry, the compiler's .comment and the .note, as Debian's tools strip
# them.
file(GLOB programs LIST_DIRECTORIES false
  "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/bin/*" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program IN LISTS programs)
  execute_process(
    COMMAND "${CPACK_KONZOLE_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${CPACK_KONZOLE_STRIP} failed on ${program}")
  endif()
endforeach()
