# The main window's page frames and the plain classes they draw with. The window's CMake
# includes this file and compiles PELLINOR_PAGE_SOURCES into its library, linking
# PELLINOR_PAGE_LIBS.
set(PELLINOR_PAGE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/enterinfopage.cpp ${CMAKE_CURRENT_LIST_DIR}/enterinfopage.h
  ${CMAKE_CURRENT_LIST_DIR}/flowsheetpage.cpp ${CMAKE_CURRENT_LIST_DIR}/flowsheetpage.h
  ${CMAKE_CURRENT_LIST_DIR}/inrchartframe.cpp ${CMAKE_CURRENT_LIST_DIR}/inrchartframe.h
  ${CMAKE_CURRENT_LIST_DIR}/inrchartview.cpp ${CMAKE_CURRENT_LIST_DIR}/inrchartview.h
  ${CMAKE_CURRENT_LIST_DIR}/scheduledisplay.cpp ${CMAKE_CURRENT_LIST_DIR}/scheduledisplay.h
  ${CMAKE_CURRENT_LIST_DIR}/spokentext.cpp ${CMAKE_CURRENT_LIST_DIR}/spokentext.h
  ${CMAKE_CURRENT_LIST_DIR}/utilitiespage.cpp ${CMAKE_CURRENT_LIST_DIR}/utilitiespage.h
)
set(PELLINOR_PAGE_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(PELLINOR_PAGE_LIBS pellinor_app_core pellinor_controls pellinor_net_ui Qt6::Charts Qt6::Widgets)
