# qx_embed_version_block(<target> [PRODUCT_NAME <text>])
# Gives a Linux program the version block a Windows program carries as its RT_VERSION resource:
# a VS_VERSIONINFO in the PE resource layout, in the ELF section ".qxversion", with FileVersion
# and ProductVersion = QX_PRODUCT_VERSION (four dot-separated numbers). GetFileVersionInfoW reads
# it back from the section headers. The block is generated at build time by a small program that
# uses the same writer as the tests (platform/win32/version.h).

set(QX_VERSION_BLOCK_DIR ${CMAKE_CURRENT_LIST_DIR})

function(qx_embed_version_block target)
  cmake_parse_arguments(ARG "" "PRODUCT_NAME" "" ${ARGN})
  if(NOT QX_PRODUCT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "QX_PRODUCT_VERSION must have four dot-separated numbers, not '${QX_PRODUCT_VERSION}'")
  endif()
  if(NOT ARG_PRODUCT_NAME)
    set(ARG_PRODUCT_NAME "${target}")
  endif()
  if(NOT TARGET qx_version_block_gen)
    add_executable(qx_version_block_gen ${QX_VERSION_BLOCK_DIR}/version_block_gen.cpp)
    target_link_libraries(qx_version_block_gen PRIVATE qx_win32)
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.cpp)
  add_custom_command(
      OUTPUT ${out}
      COMMAND qx_version_block_gen
          --output ${out}
          --version ${QX_PRODUCT_VERSION}
          --product-name "${ARG_PRODUCT_NAME}"
          --file-name ${target}
      DEPENDS qx_version_block_gen
      COMMENT "Version block ${QX_PRODUCT_VERSION} for ${target}"
      VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
