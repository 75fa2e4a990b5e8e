# kelvory_library(<name> [DEPS <targets>...])
# A static library from every .cpp/.h in the calling folder (not recursive).
function(kelvory_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB _cpp CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _cpp)
    # A folder of headers only, or one whose sources are still to come.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# kelvory_test(<name> [DEPS <targets>...] [SOURCES <files>...] [LOCKS <resources>...]
#              [TIMEOUT <seconds>])
# A GoogleTest executable from every .cpp in the calling folder, run by ctest on
# Qt's offscreen platform. LOCKS names shared resources (such as the Secret
# Service entry of the MySQL password) that no two tests may use at once.
# TIMEOUT bounds each test case (600 s unless given): tests that could hang get
# a short one.
function(kelvory_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS;SOURCES;LOCKS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  if(ARG_SOURCES)
    set(_src ${ARG_SOURCES})
  else()
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  add_executable(${name} ${_src})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kelvory_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE KELVORY_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}")
  set(_props ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LOCKS)
    list(APPEND _props RESOURCE_LOCK "${ARG_LOCKS}")
  endif()
  # Parameterised cases keep their index in the name (their values may hold
  # pointers, which would change the name from build to build).
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${_props})
endfunction()

# kelvory_tool_libraries(<out_var>)
# The tool libraries whose windows the main menu opens (tool_windows.cpp), as
# far as they exist in this tree. Call after src/ has been added.
function(kelvory_tool_libraries out_var)
  set(_libs)
  foreach(_lib kelvory_settings kelvory_controls kelvory_preferences kelvory_window
               kelvory_imposition kelvory_imposition_window kelvory_single_copy
               kelvory_single_copy_window kelvory_pdf_tools kelvory_data_tools
               kelvory_photos kelvory_converter kelvory_help kelvory_scripts)
    if(TARGET ${_lib})
      list(APPEND _libs ${_lib})
    endif()
  endforeach()
  set(${out_var} ${_libs} PARENT_SCOPE)
endfunction()
