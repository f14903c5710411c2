# The browser edition: the program, its tables and its help text in one
# self-contained HTML page, build-web/radlot.html (scripts/web builds it).
# The generator's scan gets WebAssembly's 128-bit SIMD; the program's waits
# for keys become pauses that give the page's one thread back to the browser
# (Asyncify); the working folder lives in the browser's storage (IndexedDB,
# which web/page.js reads and writes file by file).
foreach(level radlot_platform radlot_ui radlot_rows ${RADLOT_FEATURES} radlot_app)
  target_compile_options(${level} PRIVATE -msimd128)
endforeach()

# The draw file's reader hears of bad JSON from its library as C++ exceptions
# and catches them itself: that library is built to catch them (the others
# throw none), and the page links the runtime that does.
target_compile_options(radlot_week PRIVATE -fexceptions)

set(RADLOT_WEB_SHELL ${CMAKE_CURRENT_SOURCE_DIR}/web/shell.html)
set(RADLOT_WEB_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/web/page.js)
add_executable(radlot_web app/mainweb.cpp platform/web/browser.cpp)
target_compile_options(radlot_web PRIVATE -msimd128)
target_link_libraries(radlot_web PRIVATE radlot_app)
target_compile_definitions(radlot_web PRIVATE RADLOT_VERSION="${PROJECT_VERSION}")
set_target_properties(radlot_web PROPERTIES OUTPUT_NAME radlot SUFFIX .html)

set(RADLOT_WEB_LINK
  -msimd128 -fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sSINGLE_FILE=1 -sMINIFY_HTML=0 -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sFORCE_FILESYSTEM=1
  -sEXIT_RUNTIME=0
  "SHELL:--shell-file ${RADLOT_WEB_SHELL}" "SHELL:--pre-js ${RADLOT_WEB_SCRIPT}")
# The files the program reads from its own folder.
foreach(f data/rtable.7 data/rtable.8 data/rtable.9 data/rtable.10 data/rtable.11 help/radlot.man)
  get_filename_component(name ${f} NAME)
  list(APPEND RADLOT_WEB_LINK "SHELL:--embed-file ${CMAKE_CURRENT_SOURCE_DIR}/${f}@/radlot-program/${name}")
  list(APPEND RADLOT_WEB_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${f})
endforeach()
target_link_options(radlot_web PRIVATE ${RADLOT_WEB_LINK})
set_property(TARGET radlot_web APPEND PROPERTY LINK_DEPENDS ${RADLOT_WEB_SHELL} ${RADLOT_WEB_SCRIPT} ${RADLOT_WEB_DEPENDS})

# The contract suite of the file layer and the printer (tests/platform/), as
# far as it holds in the browser, built for node over the page's own file
# system (MEMFS, which web/page.js keeps in the browser's storage) and run by
# ctest here: scripts/web test. The cases that need what a page has not
# (other processes, signals, named pipes, locks) say why they are skipped.
if(RADLOT_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  enable_testing()
  add_executable(radlot_contract_web tests/platform/files_test.cpp tests/platform/filelock_test.cpp
    tests/platform/printer_test.cpp tests/platform/process_test.cpp tests/web/contract_main.cpp)
  target_include_directories(radlot_contract_web PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(radlot_contract_web PRIVATE radlot_platform GTest::gtest)
  target_link_options(radlot_contract_web PRIVATE -sENVIRONMENT=node -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
  set_target_properties(radlot_contract_web PROPERTIES SUFFIX .js)
  add_test(NAME web_contract COMMAND node $<TARGET_FILE:radlot_contract_web>)
endif()
