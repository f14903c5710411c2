# radlot.exe: the program on the Windows console (platform/windows/wincon.cpp in
# place of the terminal), one static file, with its tables and help text
# beside it, and the release zip build-windows/radlot-<version>-windows.zip
# (scripts/windows builds both). The tests run under Wine (scripts/windows test).
add_executable(radlot app/main.cpp platform/terminal.cpp platform/windows/wincon.cpp)
target_link_libraries(radlot PRIVATE radlot_app)

# The files the program looks for in its own folder (RADLOT_SHARED_FILES,
# CMakeLists.txt) go next to it.
set(RADLOT_STAGED_FILES)
foreach(f ${RADLOT_SHARED_FILES})
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${CMAKE_CURRENT_BINARY_DIR}/${name}
    DEPENDS ${f})
  list(APPEND RADLOT_STAGED_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name})
endforeach()
add_custom_target(radlot_files ALL DEPENDS ${RADLOT_STAGED_FILES})
add_dependencies(radlot radlot_files)

# The release zip: one folder with the program, its tables and help text, a
# short README.txt (Swedish and English, with CR LF as Notepad wants it) and
# the licence.
set(RADLOT_ZIP_NAME radlot-${PROJECT_VERSION}-windows)
set(RADLOT_ZIP_DIR ${CMAKE_CURRENT_BINARY_DIR}/zip/${RADLOT_ZIP_NAME})
set(RADLOT_ZIP ${CMAKE_CURRENT_BINARY_DIR}/${RADLOT_ZIP_NAME}.zip)
add_custom_command(OUTPUT ${RADLOT_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_CURRENT_BINARY_DIR}/zip ${RADLOT_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RADLOT_ZIP_DIR}
  COMMAND ${CMAKE_STRIP} -o ${RADLOT_ZIP_DIR}/radlot.exe $<TARGET_FILE:radlot>
  COMMAND ${CMAKE_COMMAND} -E copy ${RADLOT_SHARED_FILES} ${RADLOT_ZIP_DIR}
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/windows/README.txt -DOUT=${RADLOT_ZIP_DIR}/README.txt
    -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/crlf.cmake
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/LICENSE -DOUT=${RADLOT_ZIP_DIR}/LICENSE.txt
    -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/crlf.cmake
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_CURRENT_BINARY_DIR}/zip
    ${CMAKE_COMMAND} -E tar cf ${RADLOT_ZIP} --format=zip ${RADLOT_ZIP_NAME}
  DEPENDS radlot $<TARGET_FILE:radlot> ${RADLOT_SHARED_FILES} ${CMAKE_CURRENT_SOURCE_DIR}/windows/README.txt
    ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/windows/crlf.cmake
  COMMENT "The release zip ${RADLOT_ZIP_NAME}.zip"
  VERBATIM)
add_custom_target(radlot_zip ALL DEPENDS ${RADLOT_ZIP})

if(RADLOT_TESTS)
  # GoogleTest from Debian's sources (googletest), built with the same compiler.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  enable_testing()
  # The unit and screen tests on the headless console, and the file layer's
  # (tests/platform/files, filelock) as on Linux; the tests of POSIX signals,
  # processes, file modes (signals, process, rowfile, print) and of the
  # command line (its fetch and season too), which starts the Linux build,
  # stay with the Linux build. The Windows printer layer has tests of its
  # own (tests/windows/).
  file(GLOB RADLOT_TEST_SOURCES CONFIGURE_DEPENDS tests/*_test.cpp tests/*/*_test.cpp)
  foreach(posix app/cli app/fetchcmds app/season_cli rows/rowfile rows/safekeeping output/print)
    list(REMOVE_ITEM RADLOT_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/${posix}_test.cpp)
  endforeach()
  add_executable(radlot_tests ${RADLOT_TEST_SOURCES})
  target_include_directories(radlot_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(radlot_tests PRIVATE radlot_app GTest::gtest GTest::gtest_main nlohmann_json::nlohmann_json)
  # The tests run under Wine, which shows this machine's / as drive Z:.
  set(z Z:)
  target_compile_definitions(radlot_tests PRIVATE
    RADLOT_DATA_DIR="${z}${CMAKE_CURRENT_SOURCE_DIR}/data"
    RADLOT_HELP_FILE="${z}${CMAKE_CURRENT_SOURCE_DIR}/help/radlot.man"
    RADLOT_SOURCE_DIR="${z}${CMAKE_CURRENT_SOURCE_DIR}"
    RADLOT_BINARY_DIR="${z}${CMAKE_CURRENT_BINARY_DIR}")
  add_dependencies(radlot_tests radlot_files radlot)
endif()
