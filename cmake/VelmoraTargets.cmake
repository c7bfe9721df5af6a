# One place for the compile settings every Velmora target shares.

function(velmora_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VELMORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # Programs bind every symbol at start, so that the relocation table can be
  # read-only (as Debian's hardening asks); libraries take it from them.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
  endif()
  if(VELMORA_SANITIZE STREQUAL "address")
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  elseif(VELMORA_SANITIZE STREQUAL "thread")
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  elseif(NOT VELMORA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VELMORA_SANITIZE must be empty, address or thread")
  endif()
endfunction()

# A GoogleTest program over velmora_core, registered with CTest test by test.
function(velmora_core_test name)
  add_executable(${name} ${name}.cpp ${ARGN})
  velmora_target_settings(${name})
  target_link_libraries(${name} PRIVATE velmora_core GTest::gtest_main GTest::gmock Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS core)
endfunction()

# A Qt Test program over velmora_gui, run offscreen so it needs no display.
function(velmora_ui_test name)
  add_executable(${name} ${name}.cpp ${ARGN})
  velmora_target_settings(${name})
  target_link_libraries(${name} PRIVATE velmora_gui Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set(runtime_dir ${CMAKE_CURRENT_BINARY_DIR}/xdg-runtime)
  file(MAKE_DIRECTORY ${runtime_dir})
  file(CHMOD ${runtime_dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set_tests_properties(${name} PROPERTIES
    LABELS ui
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${runtime_dir};LC_ALL=C.UTF-8;LANG=C.UTF-8")
endfunction()
