// The libzip functions the program calls, loaded on first use (libzip needs libcrypto itself).
#include "lazy_entry.h"
#include "lazy_entry.inc"

        lazy_function LAZY_LINK_LIBZIP, zip_discard
        lazy_function LAZY_LINK_LIBZIP, zip_error_fini
        lazy_function LAZY_LINK_LIBZIP, zip_error_init
        lazy_function LAZY_LINK_LIBZIP, zip_error_init_with_code
        lazy_function LAZY_LINK_LIBZIP, zip_error_strerror
        lazy_function LAZY_LINK_LIBZIP, zip_fclose
        lazy_function LAZY_LINK_LIBZIP, zip_file_get_external_attributes
        lazy_function LAZY_LINK_LIBZIP, zip_file_strerror
        lazy_function LAZY_LINK_LIBZIP, zip_fopen_index
        lazy_function LAZY_LINK_LIBZIP, zip_fread
        lazy_function LAZY_LINK_LIBZIP, zip_get_name
        lazy_function LAZY_LINK_LIBZIP, zip_get_num_entries
        lazy_function LAZY_LINK_LIBZIP, zip_open
        lazy_function LAZY_LINK_LIBZIP, zip_open_from_source
        lazy_function LAZY_LINK_LIBZIP, zip_source_buffer_create
        lazy_function LAZY_LINK_LIBZIP, zip_source_free
        lazy_function LAZY_LINK_LIBZIP, zip_stat_index
        lazy_function LAZY_LINK_LIBZIP, zip_stat_init
        lazy_function LAZY_LINK_LIBZIP, zip_strerror

        .section .note.GNU-stack, "", @progbits
