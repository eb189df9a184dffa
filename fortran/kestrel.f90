! SPDX-License-Identifier: Apache-2.0
! kestrel for Fortran: the stream interface of kestrel_stream.h as bind(C)
! interfaces, with the status codes, engine kinds and variants as parameters.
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
    function kestrel_stream_new(kind, seed, variant) bind(C, name='kestrel_stream_new')
      import :: c_ptr, c_int, c_int64_t
      integer(c_int), value :: kind, variant
      integer(c_int64_t), value :: seed
      type(c_ptr) :: kestrel_stream_new
    end function
    function kestrel_stream_new_ex(kind, count, seeds, variant) &
        bind(C, name='kestrel_stream_new_ex')
      import :: c_ptr, c_int, c_size_t, c_int64_t
      integer(c_int), value :: kind, variant
      integer(c_size_t), value :: count
      integer(c_int64_t), intent(in) :: seeds(*)
      type(c_ptr) :: kestrel_stream_new_ex
    end function
    ! philox4x32_10 from a key and a stream id (kestrel_stream_new_philox).
    function kestrel_stream_new_philox(key, stream_id, variant) &
        bind(C, name='kestrel_stream_new_philox')
      import :: c_ptr, c_int, c_int64_t
      integer(c_int64_t), value :: key, stream_id
      integer(c_int), value :: variant
      type(c_ptr) :: kestrel_stream_new_philox
    end function
    ! Seeding from entropy words (numpy's SeedSequence); count 0: entropy
    ! from the operating system, read back by kestrel_stream_seed_words.
    function kestrel_stream_new_seeded(kind, words, count, variant) &
        bind(C, name='kestrel_stream_new_seeded')
      import :: c_ptr, c_int, c_size_t, c_int32_t
      integer(c_int), value :: kind, variant
      integer(c_int32_t), intent(in) :: words(*)
      integer(c_size_t), value :: count
      type(c_ptr) :: kestrel_stream_new_seeded
    end function
    function kestrel_stream_new_seeded_key(kind, words, count, key, key_count, variant) &
        bind(C, name='kestrel_stream_new_seeded_key')
      import :: c_ptr, c_int, c_size_t, c_int32_t
      integer(c_int), value :: kind, variant
      integer(c_int32_t), intent(in) :: words(*), key(*)
      integer(c_size_t), value :: count, key_count
      type(c_ptr) :: kestrel_stream_new_seeded_key
    end function
    function kestrel_stream_seed_words(stream, words, capacity, count) &
        bind(C, name='kestrel_stream_seed_words')
      import :: c_ptr, c_int, c_size_t, c_int32_t
      type(c_ptr), value :: stream
      integer(c_int32_t), intent(inout) :: words(*)
      integer(c_size_t), value :: capacity
      integer(c_size_t), intent(out) :: count
      integer(c_int) :: kestrel_stream_seed_words
    end function
    function kestrel_seed_sequence_generate(words, count, key, key_count, n, out) &
        bind(C, name='kestrel_seed_sequence_generate')
      import :: c_int, c_size_t, c_int32_t
      integer(c_int32_t), intent(in) :: words(*), key(*)
      integer(c_size_t), value :: count, key_count, n
      integer(c_int32_t), intent(inout) :: out(*)
      integer(c_int) :: kestrel_seed_sequence_generate
    end function
    function kestrel_stream_copy(stream) bind(C, name='kestrel_stream_copy')
      import :: c_ptr
      type(c_ptr), value :: stream
      type(c_ptr) :: kestrel_stream_copy
    end function
    subroutine kestrel_stream_delete(stream) bind(C, name='kestrel_stream_delete')
      import :: c_ptr
      type(c_ptr), value :: stream
    end subroutine
    function kestrel_stream_variant(stream) bind(C, name='kestrel_stream_variant')
      import :: c_ptr, c_int
      type(c_ptr), value :: stream
      integer(c_int) :: kestrel_stream_variant
    end function
    function kestrel_stream_kind(stream) bind(C, name='kestrel_stream_kind')
      import :: c_ptr, c_int
      type(c_ptr), value :: stream
      integer(c_int) :: kestrel_stream_kind
    end function
    function kestrel_stream_skip_ahead(stream, count) bind(C, name='kestrel_stream_skip_ahead')
      import :: c_ptr, c_int, c_int64_t
      type(c_ptr), value :: stream
      integer(c_int64_t), value :: count
      integer(c_int) :: kestrel_stream_skip_ahead
    end function
    ! count_high x 2^64 + count_low values (the halves as unsigned bits).
    function kestrel_stream_skip_ahead_u128(stream, count_high, count_low) &
        bind(C, name='kestrel_stream_skip_ahead_u128')
      import :: c_ptr, c_int, c_int64_t
      type(c_ptr), value :: stream
      integer(c_int64_t), value :: count_high, count_low
      integer(c_int) :: kestrel_stream_skip_ahead_u128
    end function
    function kestrel_stream_leapfrog(stream, offset, stride) &
        bind(C, name='kestrel_stream_leapfrog')
      import :: c_ptr, c_int, c_int32_t
      type(c_ptr), value :: stream
      integer(c_int32_t), value :: offset, stride
      integer(c_int) :: kestrel_stream_leapfrog
    end function

    function kestrel_stream_fill_u32(stream, n, out) bind(C, name='kestrel_stream_fill_u32')
      import :: c_ptr, c_int, c_size_t, c_int32_t
      type(c_ptr), value :: stream
      integer(c_size_t), value :: n
      integer(c_int32_t), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_u32
    end function
    function kestrel_stream_fill_u64(stream, n, out) bind(C, name='kestrel_stream_fill_u64')
      import :: c_ptr, c_int, c_size_t, c_int64_t
      type(c_ptr), value :: stream
      integer(c_size_t), value :: n
      integer(c_int64_t), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_u64
    end function
    function kestrel_stream_fill_uniform_int(stream, a, b, n, out) &
        bind(C, name='kestrel_stream_fill_uniform_int')
      import :: c_ptr, c_int, c_size_t, c_int32_t
      type(c_ptr), value :: stream
      integer(c_int32_t), value :: a, b
      integer(c_size_t), value :: n
      integer(c_int32_t), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_uniform_int
    end function
    function kestrel_stream_fill_uniform_float(stream, a, b, n, out) &
        bind(C, name='kestrel_stream_fill_uniform_float')
      import :: c_ptr, c_int, c_size_t, c_float
      type(c_ptr), value :: stream
      real(c_float), value :: a, b
      integer(c_size_t), value :: n
      real(c_float), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_uniform_float
    end function
    function kestrel_stream_fill_uniform_double(stream, a, b, n, out) &
        bind(C, name='kestrel_stream_fill_uniform_double')
      import :: c_ptr, c_int, c_size_t, c_double
      type(c_ptr), value :: stream
      real(c_double), value :: a, b
      integer(c_size_t), value :: n
      real(c_double), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_uniform_double
    end function
    function kestrel_stream_fill_normal_float(stream, mean, sigma, n, out) &
        bind(C, name='kestrel_stream_fill_normal_float')
      import :: c_ptr, c_int, c_size_t, c_float
      type(c_ptr), value :: stream
      real(c_float), value :: mean, sigma
      integer(c_size_t), value :: n
      real(c_float), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_normal_float
    end function
    function kestrel_stream_fill_normal_double(stream, mean, sigma, n, out) &
        bind(C, name='kestrel_stream_fill_normal_double')
      import :: c_ptr, c_int, c_size_t, c_double
      type(c_ptr), value :: stream
      real(c_double), value :: mean, sigma
      integer(c_size_t), value :: n
      real(c_double), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_normal_double
    end function
    ! Poisson and binomial counts (docs/distributions.md).
    function kestrel_stream_fill_poisson_int32(stream, lambda, n, out) &
        bind(C, name='kestrel_stream_fill_poisson_int32')
      import :: c_ptr, c_int, c_size_t, c_double, c_int32_t
      type(c_ptr), value :: stream
      real(c_double), value :: lambda
      integer(c_size_t), value :: n
      integer(c_int32_t), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_poisson_int32
    end function
    function kestrel_stream_fill_binomial_int32(stream, trials, p, n, out) &
        bind(C, name='kestrel_stream_fill_binomial_int32')
      import :: c_ptr, c_int, c_size_t, c_double, c_int32_t
      type(c_ptr), value :: stream
      integer(c_int32_t), value :: trials
      real(c_double), value :: p
      integer(c_size_t), value :: n
      integer(c_int32_t), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_binomial_int32
    end function
    ! Bernoulli and geometric counts, one uniform value each (docs/distributions.md).
    function kestrel_stream_fill_bernoulli_int32(stream, p, n, out) &
        bind(C, name='kestrel_stream_fill_bernoulli_int32')
      import :: c_ptr, c_int, c_size_t, c_double, c_int32_t
      type(c_ptr), value :: stream
      real(c_double), value :: p
      integer(c_size_t), value :: n
      integer(c_int32_t), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_bernoulli_int32
    end function
    function kestrel_stream_fill_geometric_int32(stream, p, n, out) &
        bind(C, name='kestrel_stream_fill_geometric_int32')
      import :: c_ptr, c_int, c_size_t, c_double, c_int32_t
      type(c_ptr), value :: stream
      real(c_double), value :: p
      integer(c_size_t), value :: n
      integer(c_int32_t), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_geometric_int32
    end function
    ! Indices 0 .. k-1 of probabilities weights / sum(weights), by an alias table.
    function kestrel_stream_fill_discrete_int32(stream, k, weights, n, out) &
        bind(C, name='kestrel_stream_fill_discrete_int32')
      import :: c_ptr, c_int, c_size_t, c_double, c_int32_t
      type(c_ptr), value :: stream
      integer(c_size_t), value :: k
      real(c_double), intent(in) :: weights(*)
      integer(c_size_t), value :: n
      integer(c_int32_t), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_discrete_int32
    end function
    ! n multinomial rows of k counts of `trials` trials, row i at out(i k + 1 .. i k + k)
    ! (a k by n array's column i + 1), by conditional binomials (docs/distributions.md).
    function kestrel_stream_fill_multinomial_int32(stream, trials, k, probabilities, n, out) &
        bind(C, name='kestrel_stream_fill_multinomial_int32')
      import :: c_ptr, c_int, c_size_t, c_double, c_int32_t
      type(c_ptr), value :: stream
      integer(c_int32_t), value :: trials
      integer(c_size_t), value :: k
      real(c_double), intent(in) :: probabilities(*)
      integer(c_size_t), value :: n
      integer(c_int32_t), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_multinomial_int32
    end function
    ! The further real-valued distributions (docs/distributions.md).
    function kestrel_stream_fill_open_uniform_float(stream, n, out) &
        bind(C, name='kestrel_stream_fill_open_uniform_float')
      import :: c_ptr, c_int, c_size_t, c_float
      type(c_ptr), value :: stream
      integer(c_size_t), value :: n
      real(c_float), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_open_uniform_float
    end function
    function kestrel_stream_fill_open_uniform_double(stream, n, out) &
        bind(C, name='kestrel_stream_fill_open_uniform_double')
      import :: c_ptr, c_int, c_size_t, c_double
      type(c_ptr), value :: stream
      integer(c_size_t), value :: n
      real(c_double), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_open_uniform_double
    end function
    function kestrel_stream_fill_exponential_float(stream, scale, n, out) &
        bind(C, name='kestrel_stream_fill_exponential_float')
      import :: c_ptr, c_int, c_size_t, c_float
      type(c_ptr), value :: stream
      real(c_float), value :: scale
      integer(c_size_t), value :: n
      real(c_float), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_exponential_float
    end function
    function kestrel_stream_fill_exponential_double(stream, scale, n, out) &
        bind(C, name='kestrel_stream_fill_exponential_double')
      import :: c_ptr, c_int, c_size_t, c_double
      type(c_ptr), value :: stream
      real(c_double), value :: scale
      integer(c_size_t), value :: n
      real(c_double), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_exponential_double
    end function
    function kestrel_stream_fill_rayleigh_float(stream, scale, n, out) &
        bind(C, name='kestrel_stream_fill_rayleigh_float')
      import :: c_ptr, c_int, c_size_t, c_float
      type(c_ptr), value :: stream
      real(c_float), value :: scale
      integer(c_size_t), value :: n
      real(c_float), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_rayleigh_float
    end function
    function kestrel_stream_fill_rayleigh_double(stream, scale, n, out) &
        bind(C, name='kestrel_stream_fill_rayleigh_double')
      import :: c_ptr, c_int, c_size_t, c_double
      type(c_ptr), value :: stream
      real(c_double), value :: scale
      integer(c_size_t), value :: n
      real(c_double), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_rayleigh_double
    end function
    function kestrel_stream_fill_laplace_float(stream, location, scale, n, out) &
        bind(C, name='kestrel_stream_fill_laplace_float')
      import :: c_ptr, c_int, c_size_t, c_float
      type(c_ptr), value :: stream
      real(c_float), value :: location, scale
      integer(c_size_t), value :: n
      real(c_float), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_laplace_float
    end function
    function kestrel_stream_fill_laplace_double(stream, location, scale, n, out) &
        bind(C, name='kestrel_stream_fill_laplace_double')
      import :: c_ptr, c_int, c_size_t, c_double
      type(c_ptr), value :: stream
      real(c_double), value :: location, scale
      integer(c_size_t), value :: n
      real(c_double), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_laplace_double
    end function
    function kestrel_stream_fill_logistic_float(stream, location, scale, n, out) &
        bind(C, name='kestrel_stream_fill_logistic_float')
      import :: c_ptr, c_int, c_size_t, c_float
      type(c_ptr), value :: stream
      real(c_float), value :: location, scale
      integer(c_size_t), value :: n
      real(c_float), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_logistic_float
    end function
    function kestrel_stream_fill_logistic_double(stream, location, scale, n, out) &
        bind(C, name='kestrel_stream_fill_logistic_double')
      import :: c_ptr, c_int, c_size_t, c_double
      type(c_ptr), value :: stream
      real(c_double), value :: location, scale
      integer(c_size_t), value :: n
      real(c_double), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_logistic_double
    end function
    function kestrel_stream_fill_gumbel_float(stream, location, scale, n, out) &
        bind(C, name='kestrel_stream_fill_gumbel_float')
      import :: c_ptr, c_int, c_size_t, c_float
      type(c_ptr), value :: stream
      real(c_float), value :: location, scale
      integer(c_size_t), value :: n
      real(c_float), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_gumbel_float
    end function
    function kestrel_stream_fill_gumbel_double(stream, location, scale, n, out) &
        bind(C, name='kestrel_stream_fill_gumbel_double')
      import :: c_ptr, c_int, c_size_t, c_double
      type(c_ptr), value :: stream
      real(c_double), value :: location, scale
      integer(c_size_t), value :: n
      real(c_double), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_gumbel_double
    end function
    function kestrel_stream_fill_cauchy_float(stream, location, scale, n, out) &
        bind(C, name='kestrel_stream_fill_cauchy_float')
      import :: c_ptr, c_int, c_size_t, c_float
      type(c_ptr), value :: stream
      real(c_float), value :: location, scale
      integer(c_size_t), value :: n
      real(c_float), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_cauchy_float
    end function
    function kestrel_stream_fill_cauchy_double(stream, location, scale, n, out) &
        bind(C, name='kestrel_stream_fill_cauchy_double')
      import :: c_ptr, c_int, c_size_t, c_double
      type(c_ptr), value :: stream
      real(c_double), value :: location, scale
      integer(c_size_t), value :: n
      real(c_double), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_cauchy_double
    end function
    function kestrel_stream_fill_lognormal_float(stream, mean, sigma, n, out) &
        bind(C, name='kestrel_stream_fill_lognormal_float')
      import :: c_ptr, c_int, c_size_t, c_float
      type(c_ptr), value :: stream
      real(c_float), value :: mean, sigma
      integer(c_size_t), value :: n
      real(c_float), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_lognormal_float
    end function
    function kestrel_stream_fill_lognormal_double(stream, mean, sigma, n, out) &
        bind(C, name='kestrel_stream_fill_lognormal_double')
      import :: c_ptr, c_int, c_size_t, c_double
      type(c_ptr), value :: stream
      real(c_double), value :: mean, sigma
      integer(c_size_t), value :: n
      real(c_double), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_lognormal_double
    end function
    function kestrel_stream_fill_weibull_float(stream, shape, scale, n, out) &
        bind(C, name='kestrel_stream_fill_weibull_float')
      import :: c_ptr, c_int, c_size_t, c_float
      type(c_ptr), value :: stream
      real(c_float), value :: shape, scale
      integer(c_size_t), value :: n
      real(c_float), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_weibull_float
    end function
    function kestrel_stream_fill_weibull_double(stream, shape, scale, n, out) &
        bind(C, name='kestrel_stream_fill_weibull_double')
      import :: c_ptr, c_int, c_size_t, c_double
      type(c_ptr), value :: stream
      real(c_double), value :: shape, scale
      integer(c_size_t), value :: n
      real(c_double), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_weibull_double
    end function
    function kestrel_stream_fill_pareto_float(stream, shape, scale, n, out) &
        bind(C, name='kestrel_stream_fill_pareto_float')
      import :: c_ptr, c_int, c_size_t, c_float
      type(c_ptr), value :: stream
      real(c_float), value :: shape, scale
      integer(c_size_t), value :: n
      real(c_float), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_pareto_float
    end function
    function kestrel_stream_fill_pareto_double(stream, shape, scale, n, out) &
        bind(C, name='kestrel_stream_fill_pareto_double')
      import :: c_ptr, c_int, c_size_t, c_double
      type(c_ptr), value :: stream
      real(c_double), value :: shape, scale
      integer(c_size_t), value :: n
      real(c_double), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_pareto_double
    end function
    function kestrel_stream_fill_gamma_float(stream, shape, scale, n, out) &
        bind(C, name='kestrel_stream_fill_gamma_float')
      import :: c_ptr, c_int, c_size_t, c_float
      type(c_ptr), value :: stream
      real(c_float), value :: shape, scale
      integer(c_size_t), value :: n
      real(c_float), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_gamma_float
    end function
    function kestrel_stream_fill_gamma_double(stream, shape, scale, n, out) &
        bind(C, name='kestrel_stream_fill_gamma_double')
      import :: c_ptr, c_int, c_size_t, c_double
      type(c_ptr), value :: stream
      real(c_double), value :: shape, scale
      integer(c_size_t), value :: n
      real(c_double), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_gamma_double
    end function

    ! Chi-square and Student's t of `degrees`, beta of shapes a and b, F of d1
    ! and d2 degrees of freedom (all finite and > 0).
    function kestrel_stream_fill_chi_square_float(stream, degrees, n, out) &
        bind(C, name='kestrel_stream_fill_chi_square_float')
      import :: c_ptr, c_int, c_size_t, c_float
      type(c_ptr), value :: stream
      real(c_float), value :: degrees
      integer(c_size_t), value :: n
      real(c_float), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_chi_square_float
    end function
    function kestrel_stream_fill_chi_square_double(stream, degrees, n, out) &
        bind(C, name='kestrel_stream_fill_chi_square_double')
      import :: c_ptr, c_int, c_size_t, c_double
      type(c_ptr), value :: stream
      real(c_double), value :: degrees
      integer(c_size_t), value :: n
      real(c_double), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_chi_square_double
    end function
    function kestrel_stream_fill_student_t_float(stream, degrees, n, out) &
        bind(C, name='kestrel_stream_fill_student_t_float')
      import :: c_ptr, c_int, c_size_t, c_float
      type(c_ptr), value :: stream
      real(c_float), value :: degrees
      integer(c_size_t), value :: n
      real(c_float), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_student_t_float
    end function
    function kestrel_stream_fill_student_t_double(stream, degrees, n, out) &
        bind(C, name='kestrel_stream_fill_student_t_double')
      import :: c_ptr, c_int, c_size_t, c_double
      type(c_ptr), value :: stream
      real(c_double), value :: degrees
      integer(c_size_t), value :: n
      real(c_double), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_student_t_double
    end function
    function kestrel_stream_fill_beta_float(stream, a, b, n, out) &
        bind(C, name='kestrel_stream_fill_beta_float')
      import :: c_ptr, c_int, c_size_t, c_float
      type(c_ptr), value :: stream
      real(c_float), value :: a, b
      integer(c_size_t), value :: n
      real(c_float), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_beta_float
    end function
    function kestrel_stream_fill_beta_double(stream, a, b, n, out) &
        bind(C, name='kestrel_stream_fill_beta_double')
      import :: c_ptr, c_int, c_size_t, c_double
      type(c_ptr), value :: stream
      real(c_double), value :: a, b
      integer(c_size_t), value :: n
      real(c_double), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_beta_double
    end function
    function kestrel_stream_fill_fisher_f_float(stream, d1, d2, n, out) &
        bind(C, name='kestrel_stream_fill_fisher_f_float')
      import :: c_ptr, c_int, c_size_t, c_float
      type(c_ptr), value :: stream
      real(c_float), value :: d1, d2
      integer(c_size_t), value :: n
      real(c_float), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_fisher_f_float
    end function
    function kestrel_stream_fill_fisher_f_double(stream, d1, d2, n, out) &
        bind(C, name='kestrel_stream_fill_fisher_f_double')
      import :: c_ptr, c_int, c_size_t, c_double
      type(c_ptr), value :: stream
      real(c_double), value :: d1, d2
      integer(c_size_t), value :: n
      real(c_double), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_fisher_f_double
    end function

    ! [0, 1), never 1.
    function kestrel_stream_fill_canonical_float(stream, n, out) &
        bind(C, name='kestrel_stream_fill_canonical_float')
      import :: c_ptr, c_int, c_size_t, c_float
      type(c_ptr), value :: stream
      integer(c_size_t), value :: n
      real(c_float), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_canonical_float
    end function
    function kestrel_stream_fill_canonical_double(stream, n, out) &
        bind(C, name='kestrel_stream_fill_canonical_double')
      import :: c_ptr, c_int, c_size_t, c_double
      type(c_ptr), value :: stream
      integer(c_size_t), value :: n
      real(c_double), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_canonical_double
    end function
    ! The closed range [lo, hi], unbiased; the unsigned forms take and give
    ! the bits of uint32_t and uint64_t values.
    function kestrel_stream_fill_bounded_int32(stream, lo, hi, n, out) &
        bind(C, name='kestrel_stream_fill_bounded_int32')
      import :: c_ptr, c_int, c_size_t, c_int32_t
      type(c_ptr), value :: stream
      integer(c_int32_t), value :: lo, hi
      integer(c_size_t), value :: n
      integer(c_int32_t), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_bounded_int32
    end function
    function kestrel_stream_fill_bounded_int64(stream, lo, hi, n, out) &
        bind(C, name='kestrel_stream_fill_bounded_int64')
      import :: c_ptr, c_int, c_size_t, c_int64_t
      type(c_ptr), value :: stream
      integer(c_int64_t), value :: lo, hi
      integer(c_size_t), value :: n
      integer(c_int64_t), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_bounded_int64
    end function
    function kestrel_stream_fill_bounded_uint32(stream, lo, hi, n, out) &
        bind(C, name='kestrel_stream_fill_bounded_uint32')
      import :: c_ptr, c_int, c_size_t, c_int32_t
      type(c_ptr), value :: stream
      integer(c_int32_t), value :: lo, hi
      integer(c_size_t), value :: n
      integer(c_int32_t), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_bounded_uint32
    end function
    function kestrel_stream_fill_bounded_uint64(stream, lo, hi, n, out) &
        bind(C, name='kestrel_stream_fill_bounded_uint64')
      import :: c_ptr, c_int, c_size_t, c_int64_t
      type(c_ptr), value :: stream
      integer(c_int64_t), value :: lo, hi
      integer(c_size_t), value :: n
      integer(c_int64_t), intent(inout) :: out(*)
      integer(c_int) :: kestrel_stream_fill_bounded_uint64
    end function

    function kestrel_stream_get_status() bind(C, name='kestrel_stream_get_status')
      import :: c_int
      integer(c_int) :: kestrel_stream_get_status
    end function
    function kestrel_stream_set_status(status) bind(C, name='kestrel_stream_set_status')
      import :: c_int
      integer(c_int), value :: status
      integer(c_int) :: kestrel_stream_set_status
    end function
    function kestrel_status_message(status) bind(C, name='kestrel_status_message')
      import :: c_ptr, c_int
      integer(c_int), value :: status
      type(c_ptr) :: kestrel_status_message
    end function
    function kestrel_variant_name(variant) bind(C, name='kestrel_variant_name')
      import :: c_ptr, c_int
      integer(c_int), value :: variant
      type(c_ptr) :: kestrel_variant_name
    end function
    function kestrel_variant_supported(variant) bind(C, name='kestrel_variant_supported')
      import :: c_int
      integer(c_int), value :: variant
      integer(c_int) :: kestrel_variant_supported
    end function
    ! kestrel_variant_auto of C: Fortran's names ignore case, and that one is
    ! the parameter KESTREL_VARIANT_AUTO.
    function kestrel_auto_variant() bind(C, name='kestrel_variant_auto')
      import :: c_int
      integer(c_int) :: kestrel_auto_variant
    end function
    function kestrel_version() bind(C, name='kestrel_version')
      import :: c_ptr
      type(c_ptr) :: kestrel_version
    end function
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
