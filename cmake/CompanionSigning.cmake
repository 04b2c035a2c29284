# Signing of the companion programs (notifier, Mirkwell).
#
# QRVN_APP_PUBLIC_KEY empty: a throwaway Ed25519 key pair is made in the build
# tree at configure time, its public key becomes the built-in one, and the
# companions are signed with it after linking. A given QRVN_APP_PUBLIC_KEY is
# used as it is; the companions are then signed only when
# QRVN_COMPANION_SIGNING_KEY names the matching private key (PEM).
set(QRVN_COMPANION_SIGNING_KEY "" CACHE FILEPATH "Ed25519 private key (PEM) that signs the companions; empty with an empty public key: a throwaway key in the build tree")

find_program(QRVN_OPENSSL openssl REQUIRED)

set(QRVN_SIGNING_KEY_FILE "")
if(QRVN_APP_PUBLIC_KEY STREQUAL "")
  set(key_dir ${CMAKE_BINARY_DIR}/signing)
  set(QRVN_SIGNING_KEY_FILE ${key_dir}/companion_key.pem)
  if(NOT EXISTS ${QRVN_SIGNING_KEY_FILE})
    file(MAKE_DIRECTORY ${key_dir})
    execute_process(COMMAND ${QRVN_OPENSSL} genpkey -algorithm ed25519 -out ${QRVN_SIGNING_KEY_FILE}
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "Cannot make the companion signing key: ${err}")
    endif()
    file(CHMOD ${QRVN_SIGNING_KEY_FILE} PERMISSIONS OWNER_READ OWNER_WRITE)
  endif()
  execute_process(COMMAND ${QRVN_OPENSSL} pkey -in ${QRVN_SIGNING_KEY_FILE} -pubout -outform DER -out ${key_dir}/companion_key.pub.der
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Cannot read the companion signing key: ${err}")
  endif()
  # The DER form ends with the 32 raw key bytes.
  file(READ ${key_dir}/companion_key.pub.der der HEX)
  string(LENGTH "${der}" der_len)
  math(EXPR key_start "${der_len} - 64")
  string(SUBSTRING "${der}" ${key_start} 64 QRVN_APP_PUBLIC_KEY)
elseif(NOT QRVN_COMPANION_SIGNING_KEY STREQUAL "")
  set(QRVN_SIGNING_KEY_FILE ${QRVN_COMPANION_SIGNING_KEY})
endif()

# qrvn_place_signed_companion(<consumer-target> <companion-target> <folder> <file-name>)
# Copies the companion beside the consumer's executable and, when a signing key
# is known, writes its detached signature "<file-name>.sig" there.
function(qrvn_place_signed_companion consumer companion folder file_name)
  set(out ${folder}/${file_name})
  set(commands COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${companion}> ${out})
  set(outputs ${out})
  if(QRVN_SIGNING_KEY_FILE)
    list(APPEND commands COMMAND ${QRVN_OPENSSL} pkeyutl -sign -rawin -inkey ${QRVN_SIGNING_KEY_FILE} -in ${out} -out ${out}.sig)
    list(APPEND outputs ${out}.sig)
  endif()
  add_custom_command(OUTPUT ${outputs} ${commands} DEPENDS ${companion} VERBATIM
                     COMMENT "Placing the signed ${file_name} beside ${consumer}")
  add_custom_target(${consumer}_${companion}_signed DEPENDS ${outputs})
  add_dependencies(${consumer} ${consumer}_${companion}_signed)
endfunction()
