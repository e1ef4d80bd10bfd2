# One place for the language level, warnings and Qt safety macros every target shares.
add_library(pellinor_common INTERFACE)
target_compile_features(pellinor_common INTERFACE cxx_std_20)
target_compile_definitions(pellinor_common INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_CAST_TO_ASCII
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_URL_CAST_FROM_STRING
  QT_USE_QSTRINGBUILDER
  QT_STRICT_ITERATORS
)
target_compile_options(pellinor_common INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>
  $<$<BOOL:${PELLINOR_WARNINGS_AS_ERRORS}>:-Werror>
)
target_compile_definitions(pellinor_common INTERFACE
  PELLINOR_VERSION="${PROJECT_VERSION}")
