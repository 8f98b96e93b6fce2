# Fuzz targets (tests/fuzz) and the helper programs of scripts/soak.sh.
include(${CMAKE_CURRENT_LIST_DIR}/fuzzing.cmake)

# Asks a window to close the way a window manager does when its close button is clicked; the
# soak test ends the game with it (the virtual display has no window manager).
add_executable(rallora-closewindow ${CMAKE_SOURCE_DIR}/tests/tools/closewindow.cpp
  ${CMAKE_SOURCE_DIR}/tests/windowclose.cpp)
target_include_directories(rallora-closewindow PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(rallora-closewindow PRIVATE X11::X11)

# Reads a settings file as the game does and says whether it loads without a complaint.
add_executable(rallora-checksettings ${CMAKE_SOURCE_DIR}/tests/tools/checksettings.cpp)
target_link_libraries(rallora-checksettings PRIVATE rallora_core)

# Whole online races of the game's race on the network simulator, a server and its bots in one
# process (make online-soak).
add_executable(rallora-onlinesoak ${CMAKE_SOURCE_DIR}/tests/tools/onlinesoak.cpp)
target_include_directories(rallora-onlinesoak PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(rallora-onlinesoak PRIVATE rallora_core)
add_dependencies(rallora-onlinesoak assets)
