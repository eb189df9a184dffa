// SPDX-License-Identifier: Apache-2.0
// kestrel._kestrel: the Generator of the Python package, over the stream
// interface.  Arrays are numpy's, filled in place; fills of at least
// kReleaseGilFrom values run without the GIL, under the generator's own lock.
#include <kestrel_stream.h>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {

// Releasing and taking back the GIL costs about as much as a few hundred
// values.
constexpr size_t kReleaseGilFrom = 4096;

// Turns a library status into a C++ exception that pybind11 translates: bad_alloc becomes
// MemoryError, and any other status becomes ValueError with the library's message.
[[noreturn]] void raise_status(int status) {
  if (status == STATUS_NO_MEMORY) throw std::bad_alloc();
  throw py::value_error(kestrel_status_message(status));
}

void check(int status) {
  if (status != STATUS_OK) raise_status(status);
}

// One row of the engine table. raw_bits picks between 32-bit and 64-bit output in random_raw and
// decides how much entropy an unseeded generator draws.
struct Kind {
  const char *name;
  int number;
  int raw_bits;
};
// KESTREL_ENGINE_KINDS applies this macro to each engine. #name makes the Python name a string
// literal, so Kind::name needs no owner, and seed_bits is dropped.
#define KESTREL_PYTHON_KIND_(NAME, name, number, raw_bits, seed_bits) {#name, number, raw_bits},
constexpr Kind kKinds[] = {KESTREL_ENGINE_KINDS(KESTREL_PYTHON_KIND_)};
#undef KESTREL_PYTHON_KIND_

#define KESTREL_PYTHON_VARIANT_(NAME, name, number, bytes) number,
// AUTO goes in front of the listed variants so that it resolves through the same name lookup as
// the others.
constexpr int kVariants[] = {KESTREL_VARIANT_AUTO, KESTREL_VARIANTS(KESTREL_PYTHON_VARIANT_)};
#undef KESTREL_PYTHON_VARIANT_

// Returns a reference into the static table, so the result stays valid. A number that is not in
// the table ends as a ValueError.
const Kind &kind_of(int number) {
  for (const Kind &kind : kKinds)
    if (kind.number == number) return kind;
  raise_status(STATUS_BAD_ARGUMENT);
}

// The names passed over are collected during the search, so by the time the loop ends without a
// match the error message lists the whole table.
int kind_number(const std::string &name) {
  std::string names;
  for (const Kind &kind : kKinds) {
    if (name == kind.name) return kind.number;
    names += names.empty() ? "" : ", ";
    names += kind.name;
  }
  throw py::value_error("unknown engine kind '" + name + "' (one of " + names + ")");
}

int variant_number(const std::string &name) {
  std::string names;
  for (int variant : kVariants) {
    if (name == kestrel_variant_name(variant)) return variant;
    names += names.empty() ? "" : ", ";
    names += kestrel_variant_name(variant);
  }
  throw py::value_error("unknown variant '" + name + "' (one of " + names + ")");
}

// An operator.index()-able object as a uint64_t.
uint64_t as_uint64(py::handle value, const char *what) {
  // PyNumber_Index takes Python ints and numpy integers but refuses floats. Its TypeError is
  // passed on unchanged.
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  unsigned long long result = PyLong_AsUnsignedLongLong(index.ptr());
  // The error flag has to be asked, because the failure result, all bits set, is also the valid
  // value 2**64 - 1. Python's OverflowError, for -1 as an example, is cleared and replaced by a
  // ValueError that names the argument.
  if (PyErr_Occurred()) {
    PyErr_Clear();
    throw py::value_error(std::string(what) + " must be an integer in [0, 2**64)");
  }
  return result;
}

int64_t as_int64(py::handle value, const char *what) {
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  long long result = PyLong_AsLongLong(index.ptr());
  // As in as_uint64, the result alone can't show failure: -1 is both the error return and a legal
  // value.
  if (PyErr_Occurred()) {
    PyErr_Clear();
    throw py::value_error(std::string(what) + " is out of range");
  }
  return result;
}

// Refuses values outside int32 instead of letting the cast wrap them: 2147483647 passes,
// 2147483648 raises ValueError.
int32_t checked_int32(int64_t value, const char *what) {
  if (value < INT32_MIN || value > INT32_MAX)
    throw py::value_error(std::string(what) + " is out of bounds for int32");
  return static_cast<int32_t>(value);
}

// Reads a numpy-style size: 3 gives {3}, (2, 3) gives {2, 3}, and () gives an empty shape, which
// makes a zero-dimensional array of one value. None has to be handled by the caller, as it ends in
// the TypeError here.
std::vector<py::ssize_t> shape_of(py::handle size) {
  std::vector<py::ssize_t> shape;
  if (PyIndex_Check(size.ptr())) {
    shape.push_back(as_int64(size, "size"));
  } else if (PySequence_Check(size.ptr())) {
    for (py::handle dimension : py::reinterpret_borrow<py::sequence>(size))
      shape.push_back(as_int64(dimension, "size"));
  } else {
    throw py::type_error("size must be None, an int or a tuple of ints");
  }
  for (py::ssize_t dimension : shape)
    if (dimension < 0) throw py::value_error("negative dimensions are not allowed");
  return shape;
}

// Asks numpy for equivalence, not identity, so two integer types of the same size and sign match
// while a byte-swapped float64 does not match the native one. The handle must already be a dtype
// object, since nothing here checks it.
template <class T>
bool has_dtype(py::handle dtype) {
  return py::detail::npy_api::get().PyArray_EquivTypes_(dtype.ptr(),
                                                         py::dtype::of<T>().ptr());
}

// out checked as numpy's Generator checks it, against size when both are given.
template <class T>
py::array_t<T> checked_out(py::handle out, py::handle size) {
  if (!py::isinstance<py::array>(out)) throw py::type_error("out must be a numpy array");
  auto array = py::reinterpret_borrow<py::array>(out);
  if (!has_dtype<T>(array.dtype()))
    throw py::type_error("Supplied output array has the wrong type. Expected " +
                         std::string(py::str(py::dtype::of<T>())) + ", got " +
                         std::string(py::str(array.dtype())));
  // The fill writes one unbroken run of values from the data pointer, so either memory order will
  // do but gaps will not. Values land in memory order: a Fortran-ordered 2x3 array is filled down
  // its columns.
  bool contiguous = array.flags() & (py::array::c_style | py::array::f_style);
  if (!contiguous || !array.writeable())
    throw py::value_error("Supplied output array is not contiguous or not writable.");
  if (!size.is_none()) {
    std::vector<py::ssize_t> shape = shape_of(size);
    // Shapes must agree dimension by dimension; size=6 is refused for a 2x3 array although both
    // hold six values.
    if (shape != std::vector<py::ssize_t>(array.shape(), array.shape() + array.ndim()))
      throw py::value_error("size must match out.shape when used together");
  }
  // Only the reference is retyped. Nothing is converted or copied, so the fill lands in the
  // caller's own memory, which is why the dtype had to be checked first.
  return py::reinterpret_borrow<py::array_t<T>>(array);
}

// Owns one stream and the mutex that serialises work on it. Methods turn Python arguments into
// plain C++ values first, then pass a callable to run(), which calls it with the stream and raises
// if its status is not OK.
class Generator {
 public:
  // Takes ownership of the stream. Creation functions report failure as a null stream, so the
  // reason is fetched from the library here, and callers can pass their result straight in.
  explicit Generator(kestrel_stream stream) : stream_(stream) {
    if (stream_ == nullptr) raise_status(kestrel_stream_get_status());
  }
  Generator(const std::string &kind, py::object seed, const std::string &variant)
      : Generator(construct(kind_number(kind), seed, variant_number(variant))) {}
  // The destructor deletes the stream, so a member-wise copy would delete it twice. copy() makes a
  // separate stream instead.
  Generator(const Generator &) = delete;
  Generator &operator=(const Generator &) = delete;
  ~Generator() { kestrel_stream_delete(stream_); }

  // fill(n, out) -> status, on the stream under the lock, without the GIL
  // when n is large.
  template <class Fill>
  void run(size_t n, Fill fill) {
    // n only decides whether the GIL is released; the callable knows its own count. Because the
    // GIL may be gone, the callable must not touch Python objects or raise Python errors, and
    // reports through its status.
    int status;
    if (n >= kReleaseGilFrom) {
      // The order of these two lines matters. The GIL is dropped before waiting for the mutex, and
      // on leaving the block the mutex is unlocked before the GIL is taken back. If the mutex were
      // still held then, a thread that owns the GIL and waits for the mutex in the other branch
      // would deadlock with this one.
      py::gil_scoped_release release;
      std::lock_guard<std::mutex> lock(mutex_);
      status = fill(stream_);
    } else {
      std::lock_guard<std::mutex> lock(mutex_);
      status = fill(stream_);
    }
    check(status);
  }

  // A new array shaped by size, or out; a scalar when both are None.
  template <class T, class Fill>
  py::object fill(py::handle size, py::handle out, Fill fill_values) {
    // Only None for both gives a Python scalar; size=1 gives an array of one value and size=() a
    // zero-dimensional array.
    if (size.is_none() && out.is_none()) {
      T value;
      run(1, [&](kestrel_stream s) { return fill_values(s, size_t{1}, &value); });
      return py::cast(value);
    }
    py::array_t<T> array = out.is_none() ? py::array_t<T>(shape_of(size)) : checked_out<T>(out, size);
    // Count and pointer are read while the GIL is held, so the callable needs only plain values.
    // The local array keeps a reference, so the memory outlives the fill even if other threads
    // drop theirs.
    size_t n = array.size();
    T *data = array.mutable_data();
    run(n, [&](kestrel_stream s) { return fill_values(s, n, data); });
    return std::move(array);
  }

  // The fill of the float or double kind that dtype names (None: double).
  // Values of the float or double stream fill of two parameters, as dtype
  // asks (float64 by default).
  py::object fill_real(double first, double second, py::handle size, py::handle dtype,
                       py::handle out, const char *what,
                       int (*fill_float)(kestrel_stream, float, float, size_t, float *),
                       int (*fill_double)(kestrel_stream, double, double, size_t, double *)) {
    auto doubles = [=](kestrel_stream s, size_t n, double *values) {
      return fill_double(s, first, second, n, values);
    };
    // A missing dtype means float64 even when out is given; out's own dtype is not consulted. A
    // float32 out without dtype therefore fails in checked_out.
    if (dtype.is_none()) return fill<double>(size, out, doubles);
    // from_args accepts whatever numpy takes as a dtype, such as "float32", np.float32 or a dtype
    // object.
    py::dtype requested = py::dtype::from_args(py::reinterpret_borrow<py::object>(dtype));
    if (has_dtype<double>(requested)) return fill<double>(size, out, doubles);
    if (has_dtype<float>(requested)) {
      return fill<float>(size, out, [=](kestrel_stream s, size_t n, float *values) {
        // The parameters arrive as doubles and are rounded to float here, so 0.1 becomes the
        // nearest float.
        return fill_float(s, static_cast<float>(first), static_cast<float>(second), n, values);
      });
    }
    throw py::type_error("Unsupported dtype " + std::string(py::str(requested)) + " for " +
                         what + " (float32 or float64)");
  }

  py::object normal(double loc, double scale, py::handle size, py::handle dtype,
                    py::handle out) {
    return fill_real(loc, scale, size, dtype, out, "normal", kestrel_stream_fill_normal_float,
                     kestrel_stream_fill_normal_double);
  }

  py::object uniform(double low, double high, py::handle size, py::handle dtype,
                     py::handle out) {
    return fill_real(low, high, size, dtype, out, "uniform", kestrel_stream_fill_uniform_float,
                     kestrel_stream_fill_uniform_double);
  }

  py::object integers(py::handle low, py::handle high, py::handle size, py::handle dtype,
                      bool endpoint) {
    if (!dtype.is_none()) {
      py::dtype requested = py::dtype::from_args(py::reinterpret_borrow<py::object>(dtype));
      if (!has_dtype<int32_t>(requested))
        throw py::type_error("Unsupported dtype " + std::string(py::str(requested)) +
                             " for integers (int32)");
    }
    // With one bound given, it is the upper one and the lower is 0: integers(5) passes a = 0, b =
    // 5, and integers(2, 5) passes a = 2, b = 5.
    int32_t a = checked_int32(high.is_none() ? 0 : as_int64(low, "low"), "low");
    int64_t last = as_int64(high.is_none() ? low : high, "high");
    // endpoint moves the upper bound up by one, so integers(1, 6, endpoint=True) passes b = 7. The
    // INT64_MAX test keeps last + 1 from overflowing; that value is then refused by the int32
    // check anyway.
    int32_t b = checked_int32(endpoint && last < INT64_MAX ? last + 1 : last, "high");
    return fill<int32_t>(size, py::none(), [=](kestrel_stream s, size_t n, int32_t *values) {
      return kestrel_stream_fill_uniform_int(s, a, b, n, values);
    });
  }

  py::object random_raw(py::handle size, py::handle out) {
    // The engine sets the element type, so a given out must be uint64 for 64-bit kinds and uint32
    // for the others.
    if (kind_of(kestrel_stream_kind(stream_)).raw_bits == 64)
      return fill<uint64_t>(size, out, kestrel_stream_fill_u64);
    return fill<uint32_t>(size, out, kestrel_stream_fill_u32);
  }

  void fill_normal(py::handle out, double loc, double scale) {
    if (!py::isinstance<py::array>(out)) throw py::type_error("out must be a numpy array");
    // Passing out's own dtype lets a float32 array work without the caller naming it. The type
    // check above must come first, because dtype() is read from a borrowed, unchecked array.
    normal(loc, scale, py::none(), py::reinterpret_borrow<py::array>(out).dtype(), out);
  }

  void skip_ahead(py::handle count) {
    uint64_t n = as_uint64(count, "count");
    // Some skips draw the values they skip (kestrel_stream_skip_ahead).
    run(kReleaseGilFrom, [=](kestrel_stream s) { return kestrel_stream_skip_ahead(s, n); });
  }

  void leapfrog(int32_t offset, int32_t stride) {
    run(1, [=](kestrel_stream s) { return kestrel_stream_leapfrog(s, offset, stride); });
  }

  Generator *copy() {
    // Locked directly, since run() expects a status and this call returns a stream. The lock keeps
    // a fill on another thread from changing the state midway through the copy. The caller owns
    // the returned object.
    std::lock_guard<std::mutex> lock(mutex_);
    return new Generator(kestrel_stream_copy(stream_));
  }

  // mt19937: count jumps of 2^128 values (about a millisecond each).
  void jump(py::handle count) {
    uint64_t n = as_uint64(count, "count");
    // The first argument only selects the GIL branch: up to three jumps keep the GIL, four or more
    // release it.
    run(n >= 4 ? kReleaseGilFrom : 1, [=](kestrel_stream s) { return kestrel_stream_jump(s, n); });
  }

  // count generators that never overlap this one or each other for
  // `length` values each (0: the longest equal parts).
  py::list spawn(py::handle count, py::handle length) {
    const int64_t n = as_int64(count, "count");
    if (n < 0) throw py::value_error("count must not be negative");
    const uint64_t each = as_uint64(length, "length");
    // The library writes one stream handle into each slot, and each is then handed to a Generator
    // that owns it.
    std::vector<kestrel_stream> children(static_cast<size_t>(n));
    run(1, [&](kestrel_stream s) {
      return kestrel_stream_spawn(s, children.size(), each, children.data());
    });
    py::list generators;
    // The policy must be spelled out: for a raw pointer py::cast would by default only refer to
    // the object, and no one would delete it.
    for (kestrel_stream child : children) generators.append(py::cast(new Generator(child),
                                                                      py::return_value_policy::take_ownership));
    return generators;
  }

  // The saved state (the documented format of kestrel_stream_save).
  py::bytes state() {
    // The buffer has the library's maximum state size; save reports the length used, and only that
    // many bytes go into the result.
    unsigned char bytes[KESTREL_STREAM_STATE_BYTES];
    size_t size = 0;
    run(1, [&](kestrel_stream s) { return kestrel_stream_save(s, bytes, sizeof bytes, &size); });
    return py::bytes(reinterpret_cast<const char *>(bytes), size);
  }
  void set_state(const py::bytes &saved) {
    // A std::string carries its length, so zero bytes inside the state survive.
    const std::string bytes = saved;
    run(1, [&](kestrel_stream s) { return kestrel_stream_load(s, bytes.data(), bytes.size()); });
  }

  // A generator of `kind` in the saved state, on `variant` where this
  // processor runs it and on AUTO's pick otherwise (raw values are the same
  // in every variant).
  static Generator *restore(const std::string &kind, const std::string &variant,
                            const py::bytes &saved) {
    const int number = variant_number(variant);
    // The seed 1 is a placeholder, as set_state replaces the state straight away. Kind and variant
    // are fixed here, because the saved bytes are loaded into an existing stream.
    auto *g = new Generator(kestrel_stream_new(kind_number(kind), 1,
                                               kestrel_variant_supported(number) ? number
                                                                                  : KESTREL_VARIANT_AUTO));
    try {
      // A state the library refuses raises from here, and the new generator has no other owner
      // yet, so it is deleted before the exception goes on.
      g->set_state(saved);
    } catch (...) {
      delete g;
      throw;
    }
    return g;
  }

  std::string kind() const { return kind_of(kestrel_stream_kind(stream_)).name; }
  std::string variant() const { return kestrel_variant_name(kestrel_stream_variant(stream_)); }

 private:
  // Static, because it runs before there is a Generator; it returns the stream, or null on
  // failure, for the constructor to check.
  static kestrel_stream construct(int kind, py::handle seed, int variant) {
    if (seed.is_none()) {
      std::random_device entropy;
      uint64_t value = entropy();
      // 64-bit kinds take a second draw for the low half: draws 1 and 2 give 0x100000002. Other
      // kinds keep the single draw.
      if (kind_of(kind).raw_bits == 64) value = value << 32 | entropy();
      return kestrel_stream_new(kind, value, variant);
    }
    // Integers are tested before sequences. A single integer and a list of one go through
    // different library calls.
    if (PyIndex_Check(seed.ptr())) return kestrel_stream_new(kind, as_uint64(seed, "seed"), variant);
    if (!PySequence_Check(seed.ptr()))
      throw py::type_error("seed must be None, an int or a sequence of ints");
    std::vector<uint64_t> seeds;
    for (py::handle word : py::reinterpret_borrow<py::sequence>(seed))
      seeds.push_back(as_uint64(word, "seed"));
    return kestrel_stream_new_ex(kind, seeds.size(), seeds.data(), variant);
  }

  kestrel_stream stream_;
  // Held by run() and copy() around their library calls. Locking changes it, so the methods that
  // lock are not const.
  std::mutex mutex_;
};

}  // namespace

// Publishes the lookup tables, the library queries and the Generator class. Arguments bound as
// py::handle receive None unconverted, so the methods themselves decide what a missing size, dtype
// or out means.
PYBIND11_MODULE(_kestrel, module) {
  using namespace py::literals;
  module.doc() = "kestrel's Generator over its standard-ABI stream interface";

  // Built from the table that kind_number searches, so each name listed here is one the
  // constructor recognises. The variants tuple below matches variant_number in the same way.
  py::tuple kinds(std::size(kKinds));
  for (size_t i = 0; i < std::size(kKinds); ++i) kinds[i] = kKinds[i].name;
  module.attr("kinds") = kinds;
  py::tuple variants(std::size(kVariants));
  for (size_t i = 0; i < std::size(kVariants); ++i) variants[i] = kestrel_variant_name(kVariants[i]);
  module.attr("variants") = variants;

  module.def(
      "variant",
      [] {
        int variant = kestrel_variant_auto();
        // A negative result is a status and not a variant number, so it is raised before a name is
        // looked up.
        if (variant < 0) raise_status(variant);
        return std::string(kestrel_variant_name(variant));
      },
      "The variant that variant='auto' picks now, KESTREL_VARIANT included.");
  module.def(
      "variant_supported",
      [](const std::string &name) { return kestrel_variant_supported(variant_number(name)) != 0; },
      "name"_a, "Whether this processor and operating system run the variant.");
  module.def("library_version", [] { return std::string(kestrel_version()); },
             "The version of the kestrel library in use.");

  py::class_<Generator>(module, "Generator")
      .def(py::init<const std::string &, py::object, const std::string &>(),
           "kind"_a = "mt19937", "seed"_a = py::none(), "variant"_a = "auto")
      .def_property_readonly("kind", &Generator::kind)
      .def_property_readonly("variant", &Generator::variant)
      .def("normal", &Generator::normal, "loc"_a = 0.0, "scale"_a = 1.0, "size"_a = py::none(),
           "dtype"_a = py::none(), "out"_a = py::none())
      .def(
          "standard_normal",
          [](Generator &g, py::handle size, py::handle dtype, py::handle out) {
            // Draws from the same stream as normal(), so it gives the values normal() would give
            // at this point with its default loc and scale.
            return g.normal(0.0, 1.0, size, dtype, out);
          },
          "size"_a = py::none(), "dtype"_a = py::none(), "out"_a = py::none())
      .def("uniform", &Generator::uniform, "low"_a = 0.0, "high"_a = 1.0,
           "size"_a = py::none(), "dtype"_a = py::none(), "out"_a = py::none())
      .def(
          "random",
          [](Generator &g, py::handle size, py::handle dtype, py::handle out) {
            return g.uniform(0.0, 1.0, size, dtype, out);
          },
          "size"_a = py::none(), "dtype"_a = py::none(), "out"_a = py::none())
      .def("integers", &Generator::integers, "low"_a, "high"_a = py::none(),
           "size"_a = py::none(), "dtype"_a = py::none(), "endpoint"_a = false)
      .def("random_raw", &Generator::random_raw, "size"_a = py::none(), "out"_a = py::none())
      .def("fill_normal", &Generator::fill_normal, "out"_a, "loc"_a = 0.0, "scale"_a = 1.0)
      .def("skip_ahead", &Generator::skip_ahead, "count"_a)
      .def("leapfrog", &Generator::leapfrog, "offset"_a, "stride"_a)
      .def("jump", &Generator::jump, "count"_a = 1)
      .def("spawn", &Generator::spawn, "count"_a, "length"_a = 0)
      .def_property("state", &Generator::state, &Generator::set_state)
      .def(py::pickle(
          [](Generator &g) { return py::make_tuple(g.kind(), g.variant(), g.state()); },
          [](const py::tuple &t) {
            // The tuple must hold kind, variant and state in the order written above. Its length
            // is checked before the items are read.
            if (t.size() != 3) throw py::value_error("not a pickled kestrel Generator");
            return Generator::restore(t[0].cast<std::string>(), t[1].cast<std::string>(),
                                      t[2].cast<py::bytes>());
          }))
      .def("copy", &Generator::copy)
      .def("__copy__", &Generator::copy)
      .def("__deepcopy__", [](Generator &g, py::handle) { return g.copy(); }, "memo"_a)
      .def("__repr__", [](const Generator &g) {
        return "Generator('" + g.kind() + "', variant='" + g.variant() + "')";
      });
}
