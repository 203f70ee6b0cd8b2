# The pinyin initial table of platform_foundation is generated at build time
# from ICU's data (tools/pinyin), never kept as typed-in text.
add_executable(generate_pinyin_initials ${CMAKE_SOURCE_DIR}/tools/pinyin/GeneratePinyinInitials.cpp)
target_link_libraries(generate_pinyin_initials PRIVATE ICU::uc ICU::i18n ICU::data)

set(pinyin_table ${CMAKE_BINARY_DIR}/generated/PinyinInitialTable.cpp)
add_custom_command(OUTPUT ${pinyin_table}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND generate_pinyin_initials ${pinyin_table}
  DEPENDS generate_pinyin_initials
  COMMENT "Generating the pinyin initial table from ICU"
  VERBATIM)
target_sources(platform_foundation PRIVATE ${pinyin_table})
