# The resource folder (resources/: pictures, string tables, interface files)
# lies beside the program in the build tree and under share/velora once
# installed, where ResourceBundle finds it.
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/resources ${CMAKE_BINARY_DIR}/resources SYMBOLIC)
install(TARGETS velora RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/ DESTINATION share/velora/resources)

# The pictures are drawn by tools/resource-images and committed; this target
# draws them again after a change of the list.
add_executable(generate_resource_images EXCLUDE_FROM_ALL
  ${CMAKE_SOURCE_DIR}/tools/resource-images/GenerateResourceImages.cpp
  ${CMAKE_SOURCE_DIR}/tools/resource-images/ArtworkShapes.cpp
  ${CMAKE_SOURCE_DIR}/tools/resource-images/CollageArtwork.cpp
  ${CMAKE_SOURCE_DIR}/tools/resource-images/GuideArtwork.cpp
  ${CMAKE_SOURCE_DIR}/tools/resource-images/IconGlyphs.cpp
  ${CMAKE_SOURCE_DIR}/tools/resource-images/SignInArtwork.cpp
  ${CMAKE_SOURCE_DIR}/tools/resource-images/SmsSignInArtwork.cpp
  ${CMAKE_SOURCE_DIR}/Classes/photos/collage/PuzzleLayoutTable.cpp)
target_link_libraries(generate_resource_images PRIVATE platform_graphics platform_ui)
add_custom_target(resource_images
  COMMAND generate_resource_images ${CMAKE_SOURCE_DIR}/tools/resource-images/images.txt ${CMAKE_SOURCE_DIR}/resources
  DEPENDS generate_resource_images
  COMMENT "Drawing the pictures of resources/"
  VERBATIM)
