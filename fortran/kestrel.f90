! SPDX-License-Identifier: Apache-2.0
! kestrel for Fortran: every function of kestrel_stream.h as a bind(C)
! interface (kestrel_interfaces.inc, generated from the header, which
! documents them), with the status codes, engine kinds and variants as
! parameters (kestrel_codes.inc).
!
!   use kestrel
!   type(c_ptr) :: s
!   real(c_double) :: x(1000)
!   s = kestrel_stream_new_seeded(KESTREL_ENGINE_MT19937, [42_c_int32_t], 1_c_size_t, &
!                                 KESTREL_VARIANT_AUTO)
!   status = kestrel_stream_fill_normal_double(s, 0d0, 1d0, size(x, kind=c_size_t), x)
!   call kestrel_stream_delete(s)
!
! Fortran has no unsigned integers: the 32-bit raw values (uint32_t) fill
! integer(c_int32_t) arrays bit for bit, as do the 64-bit ones and the seeds
! (uint64_t) integer(c_int64_t).  Strings of the library come back through
! kestrel_status_text, kestrel_variant_text and kestrel_version_text.
module kestrel
  use, intrinsic :: iso_c_binding
  implicit none

  include 'kestrel_codes.inc'

  interface
    include 'kestrel_interfaces.inc'
  end interface

contains

  ! The NUL-terminated string at text ('' for a null pointer).
  function kestrel_c_string(text) result(string)
    type(c_ptr), intent(in) :: text
    character(len=:), allocatable :: string
    character(kind=c_char), pointer :: characters(:)
    integer :: length
    interface
      function strlen(s) bind(C, name='strlen')
        import :: c_ptr, c_size_t
        type(c_ptr), value :: s
        integer(c_size_t) :: strlen
      end function
    end interface
    if (.not. c_associated(text)) then
      string = ''
      return
    end if
    length = int(strlen(text))
    call c_f_pointer(text, characters, [length])
    allocate(character(len=length) :: string)
    string = transfer(characters, string)
  end function

  function kestrel_status_text(status) result(string)
    integer(c_int), intent(in) :: status
    character(len=:), allocatable :: string
    string = kestrel_c_string(kestrel_status_message(status))
  end function

  function kestrel_variant_text(variant) result(string)
    integer(c_int), intent(in) :: variant
    character(len=:), allocatable :: string
    string = kestrel_c_string(kestrel_variant_name(variant))
  end function

  function kestrel_version_text() result(string)
    character(len=:), allocatable :: string
    string = kestrel_c_string(kestrel_version())
  end function
end module kestrel
