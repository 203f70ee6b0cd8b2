# The pinyin initial table of platform_foundation is generated at build time
# from ICU's data and a short reviewed list (tools/pinyin), never kept as
# typed-in text.
add_executable(generate_pinyin_initials ${CMAKE_SOURCE_DIR}/tools/pinyin/GeneratePinyinInitials.cpp)
target_link_libraries(generate_pinyin_initials PRIVATE ICU::uc ICU::i18n ICU::data)

set(pinyin_reviewed ${CMAKE_SOURCE_DIR}/tools/pinyin/NoMandarinReading.txt)
set(pinyin_table ${CMAKE_BINARY_DIR}/generated/PinyinInitialTable.cpp)
add_custom_command(OUTPUT ${pinyin_table}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND generate_pinyin_initials ${pinyin_reviewed} ${pinyin_table}
  DEPENDS generate_pinyin_initials ${pinyin_reviewed}
  COMMENT "Generating the pinyin initial table from ICU"
  VERBATIM)
target_sources(platform_foundation PRIVATE ${pinyin_table})

# The generator refuses lists that would hide a fault in the table, each with
# its own reason.
if(VELORA_TESTS)
  set(refusal_UnlistedGap "U\\+7505 has no Mandarin reading and is not in")
  set(refusal_LetterOutsidePinyin "not \"U\\+XXXX letter\" within the table")
  set(refusal_ListedButRead "U\\+4E00 has a reading now")
  foreach(refused UnlistedGap LetterOutsidePinyin ListedButRead)
    add_test(NAME PinyinGenerator.Refuses${refused}
      COMMAND generate_pinyin_initials ${CMAKE_SOURCE_DIR}/tests/tools/pinyin/${refused}.txt
              ${CMAKE_BINARY_DIR}/generated/refused-${refused}.cpp)
    set_tests_properties(PinyinGenerator.Refuses${refused} PROPERTIES PASS_REGULAR_EXPRESSION "${refusal_${refused}}")
  endforeach()
endif()
