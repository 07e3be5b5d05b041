# Rooms, network drawing and network check of the layer model, with their tests.
target_sources(tesmocad_drawing PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RoomSplitter.h
  ${CMAKE_CURRENT_LIST_DIR}/NetworkCheckTexts.h ${CMAKE_CURRENT_LIST_DIR}/NetworkCheckTexts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clsLayer_rooms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clsLayer_networks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clsLayer_check.cpp
)
# The check keeps a file-local name used by the network drawing too: in a unity build it is
# compiled alone.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/clsLayer_check.cpp TARGET_DIRECTORY tesmocad_drawing
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

tesmocad_add_test(NAME layer_plant_tests
  SOURCES
    ${PROJECT_SOURCE_DIR}/tesmocad/core/tests/fixture.h ${PROJECT_SOURCE_DIR}/tesmocad/core/tests/fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/plant_fixture.h ${CMAKE_CURRENT_LIST_DIR}/tests/scripted_splitter.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/rooms_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/networks_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/check_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/impianto_tests.cpp
  LIBS tesmocad_drawing tesmocad_core tesmocad_plan)

# Room division on the real polygon-split control.
target_sources(tesmocad_drawing PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MolvexRoomSplitter.h ${CMAKE_CURRENT_LIST_DIR}/MolvexRoomSplitter.cpp)
target_link_libraries(tesmocad_drawing PUBLIC gravikaux)

tesmocad_add_test(NAME layer_roomsplit_tests
  SOURCES
    ${PROJECT_SOURCE_DIR}/tesmocad/core/tests/fixture.h ${PROJECT_SOURCE_DIR}/tesmocad/core/tests/fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/plant_fixture.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/roomsplit_tests.cpp
  LIBS tesmocad_drawing tesmocad_core tesmocad_plan gravikaux)
