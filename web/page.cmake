# The web page (WASI builds), included from the top CMakeLists.txt (the programs' targets are
# transformed after their link, which only their own directory can ask for): the programs, made
# able to wait for input in a browser, the page's own files and the terminal's, copied into
# ${CMAKE_BINARY_DIR}/web, a folder that any static file server can serve as it is.
find_program(WASM_OPT wasm-opt)
if(NOT WASM_OPT)
  message(FATAL_ERROR "The web page needs Binaryen's wasm-opt (Debian: binaryen)")
endif()
set(xterm ${CMAKE_CURRENT_LIST_DIR}/node_modules/@xterm/xterm)
if(NOT EXISTS ${xterm}/lib/xterm.mjs)
  message(FATAL_ERROR "The web page needs the npm packages of web/package-lock.json: run `npm ci --prefix web`")
endif()
file(READ ${xterm}/package.json xterm_package)
string(JSON xterm_version GET "${xterm_package}" version)

# Each program as the page runs it, and so as the tests and benchmarks run it too: Asyncify
# lets fd_read and fd_write suspend the program while the page waits for a line or for the
# terminal to catch up; -O2 after it takes back most of what the transformation costs; the
# debugging sections of the libraries are not shipped. In place, after every link.
foreach(program ${KONZOLE_PROGRAMS})
  add_custom_command(TARGET ${program} POST_BUILD
    COMMAND ${WASM_OPT} $<TARGET_FILE:${program}> --asyncify
      --pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read,wasi_snapshot_preview1.fd_write
      -O2 --strip-debug -o $<TARGET_FILE:${program}>
    COMMENT "Asyncify: ${program}.wasm"
    VERBATIM)
endforeach()

set(out ${CMAKE_BINARY_DIR}/web)
set(outputs)
# The page's own modules: page.js and what it imports. index.html preloads them all at once
# (MODULE_PRELOADS, with the terminal's), rather than each when its importer has come.
set(page_modules page.js cell_width.js line_discipline.js terminal_output.js plot.js table.js)
# The terminal's module first: the largest, it would come last where it waited for a
# connection (a browser opens six to a server over HTTP/1.1).
set(preloads vendor/xterm/xterm.js ${page_modules})
foreach(f ${page_modules})
  add_custom_command(OUTPUT ${out}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/${f} ${out}/${f}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${f} VERBATIM)
  list(APPEND outputs ${out}/${f})
endforeach()
find_program(NODE node REQUIRED)
# The terminal's style sheet and the page's, joined into one, in that order: one request fewer
# before the first prompt, where a browser's six connections to a server each take a round trip.
add_custom_command(OUTPUT ${out}/style.css
  COMMAND ${NODE} -e "const fs = require('fs'); fs.writeFileSync(process.argv[1], Buffer.concat(process.argv.slice(2).map((f) => fs.readFileSync(f))))"
    ${out}/style.css ${xterm}/css/xterm.css ${CMAKE_CURRENT_LIST_DIR}/style.css
  DEPENDS ${xterm}/css/xterm.css ${CMAKE_CURRENT_LIST_DIR}/style.css VERBATIM)
list(APPEND outputs ${out}/style.css)
# The worker and the WASI layer it imports, joined into one classic script.
add_custom_command(OUTPUT ${out}/worker.js
  COMMAND ${NODE} ${CMAKE_CURRENT_LIST_DIR}/worker-script.mjs ${out}/worker.js
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/worker-script.mjs ${CMAKE_CURRENT_LIST_DIR}/worker.js ${CMAKE_CURRENT_LIST_DIR}/wasi.js
  VERBATIM)
list(APPEND outputs ${out}/worker.js)
set(fit ${CMAKE_CURRENT_LIST_DIR}/node_modules/@xterm/addon-fit)
if(NOT EXISTS ${fit}/lib/addon-fit.mjs)
  message(FATAL_ERROR "The web page needs the npm packages of web/package-lock.json: run `npm ci --prefix web`")
endif()
file(READ ${fit}/package.json fit_package)
string(JSON fit_version GET "${fit_package}" version)
# The terminal and its addon, as the page imports them from vendor/xterm/, each module as a .js
# file, as the page's own are, since a host's table of types may not know .mjs.
foreach(f ${xterm}/lib/xterm.mjs ${xterm}/LICENSE ${fit}/lib/addon-fit.mjs)
  get_filename_component(name ${f} NAME)
  if(name MATCHES "[.]mjs$")
    string(REGEX REPLACE "[.]mjs$" ".js" name ${name})
    list(APPEND preloads vendor/xterm/${name})
    list(REMOVE_DUPLICATES preloads)
  endif()
  add_custom_command(OUTPUT ${out}/vendor/xterm/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${f} ${out}/vendor/xterm/${name}
    DEPENDS ${f} VERBATIM)
  list(APPEND outputs ${out}/vendor/xterm/${name})
endforeach()
# The highlighter that colours the programs' sources in index.html when the page is built
# (web/source-view.mjs): the page ships what it made, not the highlighter.
set(highlight ${CMAKE_CURRENT_LIST_DIR}/node_modules/highlight.js)
if(NOT EXISTS ${highlight}/lib/languages/cpp.js)
  message(FATAL_ERROR "The web page needs the npm packages of web/package-lock.json: run `npm ci --prefix web`")
endif()
file(READ ${highlight}/package.json highlight_package)
string(JSON highlight_version GET "${highlight_package}" version)
# Each package shipped: "name|version|folder|licence|licence file", the entries apart by "+".
set(shipped "@xterm/xterm|${xterm_version}|vendor/xterm/xterm.js, the start of style.css|MIT|${xterm}/LICENSE")
string(APPEND shipped "+@xterm/addon-fit|${fit_version}|vendor/xterm/addon-fit.js|MIT|${fit}/LICENSE")
string(APPEND shipped "+highlight.js|${highlight_version}|the colours of the sources in index.html|BSD-3-Clause|${highlight}/LICENSE")
add_custom_command(OUTPUT ${out}/licences.txt
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${out}/licences.txt -DPACKAGES=${shipped}
    -P ${CMAKE_CURRENT_LIST_DIR}/licences.cmake
  DEPENDS ${xterm}/LICENSE ${fit}/LICENSE ${highlight}/LICENSE ${CMAKE_CURRENT_LIST_DIR}/licences.cmake VERBATIM)
list(APPEND outputs ${out}/licences.txt)
foreach(program ${KONZOLE_PROGRAMS})
  add_custom_command(OUTPUT ${out}/${program}.wasm
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${program}> ${out}/${program}.wasm
    DEPENDS ${program} VERBATIM)
  list(APPEND outputs ${out}/${program}.wasm)
endforeach()
# The programs of the page's menu, written into its index.html (so that the page's start has
# them without a request of its own): each program's title, the line about it and whether its
# rows are drawn, from web/programs/NAME.json, in the order of KONZOLE_PROGRAMS, which is the
# order of the menu.
set(PROGRAMS_JSON "{")
set(separator "")
foreach(program ${KONZOLE_PROGRAMS})
  set(text ${CMAKE_CURRENT_LIST_DIR}/programs/${program}.json)
  if(NOT EXISTS ${text})
    message(FATAL_ERROR "The web page needs web/programs/${program}.json: the program's title and the line about it")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${text})
  file(READ ${text} content)
  # Appended as a string, never as a list, since a text may hold a semicolon.
  string(APPEND PROGRAMS_JSON "${separator}\n\"${program}\": ${content}")
  set(separator ",")
endforeach()
string(STRIP "${PROGRAMS_JSON}" PROGRAMS_JSON)
# Inside a <script> element, where "</" could end it.
string(REPLACE "<" "\\u003c" PROGRAMS_JSON "${PROGRAMS_JSON}")
string(APPEND PROGRAMS_JSON "\n}")
list(TRANSFORM preloads REPLACE "(.+)" "<link rel=\"modulepreload\" href=\"\\1\">")
list(JOIN preloads "\n" MODULE_PRELOADS)
# The programs' sources, when the page is built, so that the page never shows one older
# than the tree's: each NAME/main.cpp, coloured, and how it computes (web/programs/NAME.html),
# put where index.html has @SOURCES@ (which configure_file leaves for it).
set(SOURCES "@SOURCES@")
set(WORKER_SCRIPT "@WORKER_SCRIPT@")
configure_file(${CMAKE_CURRENT_LIST_DIR}/index.html ${CMAKE_CURRENT_BINARY_DIR}/index.configured.html @ONLY)
set(source_views)
set(source_files)
foreach(program ${KONZOLE_PROGRAMS})
  set(method ${CMAKE_CURRENT_LIST_DIR}/programs/${program}.html)
  if(NOT EXISTS ${method})
    message(FATAL_ERROR "The web page needs web/programs/${program}.html: how the program computes")
  endif()
  list(APPEND source_views ${program} ${CMAKE_SOURCE_DIR}/${program}/main.cpp ${method})
  list(APPEND source_files ${CMAKE_SOURCE_DIR}/${program}/main.cpp ${method})
endforeach()
add_custom_command(OUTPUT ${out}/index.html
  COMMAND ${NODE} ${CMAKE_CURRENT_LIST_DIR}/source-view.mjs ${CMAKE_CURRENT_BINARY_DIR}/index.configured.html
    ${out}/index.html ${source_views}
  COMMAND ${NODE} ${CMAKE_CURRENT_LIST_DIR}/worker-script.mjs --into ${out}/index.html
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/index.configured.html ${source_files}
    ${CMAKE_CURRENT_LIST_DIR}/source-view.mjs ${highlight}/package.json
    ${CMAKE_CURRENT_LIST_DIR}/worker-script.mjs ${CMAKE_CURRENT_LIST_DIR}/worker.js ${CMAKE_CURRENT_LIST_DIR}/wasi.js VERBATIM)
list(APPEND outputs ${out}/index.html)

# The page as one file, konzole.html, which runs opened from a disk as well as from a server.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/konzole.html
  COMMAND ${NODE} ${CMAKE_CURRENT_LIST_DIR}/single-file.mjs ${out} ${CMAKE_BINARY_DIR}/konzole.html
  DEPENDS ${outputs} ${CMAKE_CURRENT_LIST_DIR}/single-file.mjs VERBATIM)
add_custom_target(web ALL DEPENDS ${outputs} ${CMAKE_BINARY_DIR}/konzole.html)

# The page's tests: the WASI layer under Node.js, on the modules as shipped, and the page in
# the system's headless Chromium and, where it is installed, Firefox ESR, served by
# web/serve.mjs; the screenshots go to web-test/.
if(BUILD_TESTING)
  find_program(CHROMIUM NAMES chromium chromium-browser)
  find_program(FIREFOX NAMES firefox-esr firefox)
  add_test(NAME web_wasi COMMAND ${NODE} --test ${CMAKE_CURRENT_LIST_DIR}/test/wasi.test.mjs)
  add_test(NAME web_serve COMMAND ${NODE} --test ${CMAKE_CURRENT_LIST_DIR}/test/serve.test.mjs)
  # How the page reads lobtab's input and table: the legend's names, the CSV.
  add_test(NAME web_table COMMAND ${NODE} --test ${CMAKE_CURRENT_LIST_DIR}/test/table.test.mjs)
  add_test(NAME web_page COMMAND ${NODE} --test ${CMAKE_CURRENT_LIST_DIR}/test/page.test.mjs)
  # The native lobtab of the release preset, where it is built, for the CSV's table.
  set(web_test_environment WEB_DIR=${out} PYTHON=${E2E_PYTHON} SCREENSHOTS=${CMAKE_BINARY_DIR}/web-test
    NATIVE_LOBTAB=${CMAKE_SOURCE_DIR}/build/bin/lobtab)
  if(CHROMIUM)
    list(APPEND web_test_environment CHROMIUM=${CHROMIUM})
  endif()
  set_tests_properties(web_wasi web_table web_page PROPERTIES ENVIRONMENT "${web_test_environment}" TIMEOUT 600)
  # The browser, its renderer and the programs' workers.
  set_tests_properties(web_page PROPERTIES PROCESSORS 3)
  # Where the page starts (konzole.html from a file) and where it says why it cannot.
  add_test(NAME web_start COMMAND ${NODE} --test ${CMAKE_CURRENT_LIST_DIR}/test/start.test.mjs)
  set_tests_properties(web_start PROPERTIES ENVIRONMENT "${web_test_environment}" TIMEOUT 600 PROCESSORS 3)
  # What is typed and what is shown (keys against a pty, pastes, copying).
  add_test(NAME web_keys COMMAND ${NODE} --test ${CMAKE_CURRENT_LIST_DIR}/test/keys.test.mjs)
  set_tests_properties(web_keys PROPERTIES ENVIRONMENT "${web_test_environment}" TIMEOUT 600 PROCESSORS 3)
  # The page on phones and zoomed screens, by touch, keyboard and screen reader.
  add_test(NAME web_view COMMAND ${NODE} --test ${CMAKE_CURRENT_LIST_DIR}/test/view.test.mjs)
  set_tests_properties(web_view PROPERTIES ENVIRONMENT "${web_test_environment}" TIMEOUT 600 PROCESSORS 3)
  # What a lesson uses beside the run: the sources, throws compared, CSV and SVG, font size.
  add_test(NAME web_lesson COMMAND ${NODE} --test ${CMAKE_CURRENT_LIST_DIR}/test/lesson.test.mjs)
  set_tests_properties(web_lesson PROPERTIES ENVIRONMENT "${web_test_environment}" TIMEOUT 600 PROCESSORS 3)
  if(FIREFOX)
    foreach(test page start keys view lesson)
      add_test(NAME web_${test}_firefox COMMAND ${NODE} --test ${CMAKE_CURRENT_LIST_DIR}/test/${test}.test.mjs)
      set_tests_properties(web_${test}_firefox PROPERTIES
        ENVIRONMENT "${web_test_environment};BROWSER=firefox;FIREFOX=${FIREFOX}" TIMEOUT 600 PROCESSORS 3)
    endforeach()
  endif()
  # WebKit, where WebKitGTK's MiniBrowser, its WebDriver and Xvfb are installed (Debian:
  # webkit2gtk-driver xvfb): the one file, the page at a desktop's and a phone's width, keys,
  # and a run with the server gone, in a display of its own.
  find_program(WEBKIT_DRIVER WebKitWebDriver)
  find_program(XVFB Xvfb)
  file(GLOB webkit_folders LIST_DIRECTORIES true /usr/lib/*/webkit2gtk-4.* /usr/libexec/webkit2gtk-4.*)
  find_program(MINIBROWSER MiniBrowser PATHS ${webkit_folders})
  if(WEBKIT_DRIVER AND XVFB AND MINIBROWSER)
    add_test(NAME web_webkit COMMAND ${NODE} --test ${CMAKE_CURRENT_LIST_DIR}/test/webkit.test.mjs)
    set_tests_properties(web_webkit PROPERTIES
      ENVIRONMENT "${web_test_environment};WEBKIT_DRIVER=${WEBKIT_DRIVER};XVFB=${XVFB};MINIBROWSER=${MINIBROWSER}"
      TIMEOUT 600 PROCESSORS 3)
  endif()
endif()
