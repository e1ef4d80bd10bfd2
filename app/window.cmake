# The main window, its pages and the program. Included by app/CMakeLists.txt. The pages built by
# their own frame classes come from pages.cmake (PELLINOR_PAGE_SOURCES).
include(${CMAKE_CURRENT_LIST_DIR}/pages.cmake)

set(PELLINOR_WINDOW_DIR ${CMAKE_CURRENT_LIST_DIR})
set(PELLINOR_WINDOW_SOURCES
  demographicspage.cpp demographicspage.h
  exitpage.cpp exitpage.h
  frmpellinor.cpp frmpellinor.h
  mainmenu.cpp mainmenu.h
  named.h
  pagescroller.cpp pagescroller.h
  preferenceapply.cpp preferenceapply.h
  preferencespage.cpp preferencespage.h
  requiredfield.cpp requiredfield.h
  screenshots.cpp screenshots.h
  startupview.cpp
  toppanel.cpp toppanel.h
  windowpages.cpp windowpages.h
)
list(TRANSFORM PELLINOR_WINDOW_SOURCES PREPEND ${PELLINOR_WINDOW_DIR}/)

add_library(pellinor_app_window STATIC ${PELLINOR_WINDOW_SOURCES} ${PELLINOR_PAGE_SOURCES})
target_include_directories(pellinor_app_window PUBLIC ${PELLINOR_WINDOW_DIR})
target_link_libraries(pellinor_app_window
  PUBLIC pellinor_app_core pellinor_app_ui pellinor_net_ui pellinor_controls pellinor_broker_ui
         Qt6::Widgets Qt6::Charts ${PELLINOR_PAGE_LIBS}
  PRIVATE pellinor_common)

add_executable(pellinor ${PELLINOR_WINDOW_DIR}/main.cpp)
target_link_libraries(pellinor PRIVATE pellinor_app_window pellinor_common)
install(TARGETS pellinor RUNTIME DESTINATION bin)
