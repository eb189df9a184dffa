! SPDX-License-Identifier: Apache-2.0
! Fills arrays of each type from one mt19937 stream and prints them, one fill
! a line: its name, its two parameters, ':', the values.  A refused fill
! prints its status and the library's message.
program example
  use kestrel
  implicit none
  type(c_ptr) :: stream
  type(c_ptr) :: seeded
  integer(c_int32_t) :: raw(5), dice(8), failures(8), picks(8), rows(3, 2)
  integer(c_int64_t) :: wide(6)
  real(c_double) :: uniform(5), normal(5)
  real(c_float) :: normal_float(5)
  real(c_double) :: waits(5), sizes(5)
  integer(c_int) :: status
  integer :: i

  stream = kestrel_stream_new(KESTREL_ENGINE_MT19937, 5489_c_int64_t, KESTREL_VARIANT_AUTO)
  if (.not. c_associated(stream)) error stop 'kestrel_stream_new failed'
  print '(a, 1x, a)', 'kestrel', kestrel_version_text()
  print '(a, 1x, a)', 'variant', kestrel_variant_text(kestrel_stream_variant(stream))

  call check(kestrel_stream_fill_u32(stream, size(raw, kind=c_size_t), raw))
  ! raw holds the unsigned values' bits; printed as unsigned.
  print '(a, 5(1x, i0))', 'u32 0 0 :', (iand(int(raw(i), c_int64_t), 4294967295_c_int64_t), i = 1, 5)
  call check(kestrel_stream_fill_uniform_double(stream, 0d0, 1d0, size(uniform, kind=c_size_t), &
                                                uniform))
  print '(a, 5(1x, es24.16e3))', 'uniform_double 0 1 :', uniform
  call check(kestrel_stream_fill_normal_double(stream, 10d0, 2d0, size(normal, kind=c_size_t), &
                                               normal))
  print '(a, 5(1x, es24.16e3))', 'normal_double 10 2 :', normal
  call check(kestrel_stream_fill_normal_float(stream, 0.0, 1.0, size(normal_float, kind=c_size_t), &
                                              normal_float))
  print '(a, 5(1x, es15.8e2))', 'normal_float 0 1 :', normal_float
  call check(kestrel_stream_fill_uniform_int(stream, 1, 7, size(dice, kind=c_size_t), dice))
  print '(a, 8(1x, i0))', 'uniform_int 1 7 :', dice
  call check(kestrel_stream_fill_exponential_double(stream, 2d0, size(waits, kind=c_size_t), waits))
  print '(a, 5(1x, es24.16e3))', 'exponential_double 2 0 :', waits
  call check(kestrel_stream_fill_gamma_double(stream, 0.7d0, 1d0, size(sizes, kind=c_size_t), &
                                              sizes))
  print '(a, 5(1x, es24.16e3))', 'gamma_double 0.7 1 :', sizes
  call check(kestrel_stream_fill_beta_double(stream, 0.5d0, 3d0, size(sizes, kind=c_size_t), &
                                             sizes))
  print '(a, 5(1x, es24.16e3))', 'beta_double 0.5 3 :', sizes
  call check(kestrel_stream_fill_geometric_int32(stream, 0.2d0, size(failures, kind=c_size_t), &
                                                  failures))
  print '(a, 8(1x, i0))', 'geometric_int32 0.2 0 :', failures
  call check(kestrel_stream_fill_negative_binomial_int32(stream, 2.5d0, 0.3d0, &
                                                          size(failures, kind=c_size_t), failures))
  print '(a, 8(1x, i0))', 'negative_binomial_int32 2.5 0.3 :', failures
  call check(kestrel_stream_fill_discrete_int32(stream, 3_c_size_t, [1d0, 0d0, 3d0], &
                                                 size(picks, kind=c_size_t), picks))
  print '(a, 8(1x, i0))', 'discrete_int32 1 3 :', picks
  ! Two rows of three counts of 20 trials: the columns of rows.
  call check(kestrel_stream_fill_multinomial_int32(stream, 20_c_int32_t, 3_c_size_t, &
                                                    [0.2d0, 0.3d0, 0.5d0], 2_c_size_t, rows))
  print '(a, 6(1x, i0))', 'multinomial_int32 20 3 :', rows

  call check(kestrel_stream_fill_canonical_double(stream, size(uniform, kind=c_size_t), uniform))
  print '(a, 5(1x, es24.16e3))', 'canonical_double 0 1 :', uniform
  call check(kestrel_stream_fill_bounded_int64(stream, -3_c_int64_t, 3_c_int64_t, &
                                               size(wide, kind=c_size_t), wide))
  print '(a, 6(1x, i0))', 'bounded_int64 -3 3 :', wide

  ! Seeded from entropy: numpy's MT19937(42), whose first values these are.
  seeded = kestrel_stream_new_seeded(KESTREL_ENGINE_MT19937, [42_c_int32_t], 1_c_size_t, &
                                     KESTREL_VARIANT_AUTO)
  if (.not. c_associated(seeded)) error stop 'kestrel_stream_new_seeded failed'
  call check(kestrel_stream_fill_u32(seeded, size(raw, kind=c_size_t), raw))
  print '(a, 5(1x, i0))', 'seeded_u32 42 0 :', (iand(int(raw(i), c_int64_t), 4294967295_c_int64_t), i = 1, 5)
  call kestrel_stream_delete(seeded)

  status = kestrel_stream_fill_normal_double(stream, 0d0, -1d0, size(normal, kind=c_size_t), &
                                             normal)
  print '(a, 1x, i0, 1x, a)', 'refused', status, kestrel_status_text(status)
  call kestrel_stream_delete(stream)

contains

  subroutine check(status)
    integer(c_int), intent(in) :: status
    if (status /= STATUS_OK) then
      print '(a, 1x, a)', 'failed:', kestrel_status_text(status)
      error stop 1
    end if
  end subroutine
end program example
