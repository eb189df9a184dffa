// SPDX-License-Identifier: Apache-2.0
// kestrel._kestrel: the engine under the Python package's bit generators and
// Generator, over the stream interface.
//
// An Engine owns one stream.  numpy's Generator draws through the bitgen_t
// record of its capsule, one value at a time, from a buffer that the
// stream's bulk fill refills; kestrel's own array methods fill from the
// stream directly.  The logical position is the stream's less what the
// buffer still holds: before a bulk fill the engine rewinds to it (reloads
// the state saved before the last refill and skips what was used), so both
// ways read one sequence.
//
// Every call that moves the stream holds the engine's Lock (the object numpy's
// Generator holds as bit_generator.lock); long ones run without the GIL.
#define KESTREL_NO_SHORT_STATUS_NAMES
#include <kestrel_stream.h>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace py = pybind11;

namespace {

// Releasing and taking back the GIL costs about as much as a few hundred
// values.
constexpr size_t kReleaseGilFrom = 4096;

// Large fills of values that each take a fixed number of raw values run on
// up to fill_threads threads, in parts of at least this many values (less
// up to 2 MiB where part_starts moves a part's ends to page boundaries): each
// part fills from a copy of the stream skipped ahead to its first raw value,
// so the values are those of one fill.  A part's skip costs up to about
// 0.5 ms on mt19937, a few percent of a part's fill.
constexpr size_t kValuesPerPart = size_t{1} << 20;
std::atomic<unsigned> fill_threads{1};

[[noreturn]] void raise_status(int status) {
  if (status == KESTREL_STATUS_NO_MEMORY) throw std::bad_alloc();
  throw py::value_error(kestrel_status_message(status));
}

void check(int status) {
  if (status != KESTREL_STATUS_OK) raise_status(status);
}

// How a kind's raw values make numpy's 32-bit words, 64-bit words and
// [0, 1) doubles (the bitgen_t functions, and kestrel's random()).
enum class Mapping {
  full32,  // 32 random bits a value (mt19937, philox4x32_10): numpy's MT19937 mapping
  top31,   // values in [1, 2^31 - 2]: the top 16 bits of two make a word
  top59,   // 59-bit values: the top 32 bits make a word, the top 53 a double
};

constexpr Mapping mapping_of(int kind) {
  return (kind == KESTREL_ENGINE_MT19937 || kind == KESTREL_ENGINE_PHILOX4X32_10) ? Mapping::full32
         : kind == KESTREL_ENGINE_MCG59 ? Mapping::top59
         : (kind == KESTREL_ENGINE_RAND0 || kind == KESTREL_ENGINE_RAND ||
            kind == KESTREL_ENGINE_MCG31M1)
             ? Mapping::top31
             : throw "an engine kind without a mapping to numpy's draws";
}

struct Kind {
  const char *name;
  int number;
  int raw_bits;
  Mapping mapping;
};
#define KESTREL_PYTHON_KIND_(NAME, name, number, raw_bits, seed_bits) \
  {#name, number, raw_bits, mapping_of(number)},
constexpr Kind kKinds[] = {KESTREL_ENGINE_KINDS(KESTREL_PYTHON_KIND_)};
#undef KESTREL_PYTHON_KIND_

#define KESTREL_PYTHON_VARIANT_(NAME, name, number, bytes) number,
constexpr int kVariants[] = {KESTREL_VARIANT_AUTO, KESTREL_VARIANTS(KESTREL_PYTHON_VARIANT_)};
#undef KESTREL_PYTHON_VARIANT_

const Kind &kind_of(int number) {
  for (const Kind &kind : kKinds)
    if (kind.number == number) return kind;
  raise_status(KESTREL_STATUS_BAD_ARGUMENT);
}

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
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  unsigned long long result = PyLong_AsUnsignedLongLong(index.ptr());
  if (PyErr_Occurred()) {
    PyErr_Clear();
    throw py::value_error(std::string(what) + " must be an integer in [0, 2**64), got " +
                          std::string(py::repr(index)));
  }
  return result;
}

int64_t as_int64(py::handle value, const char *what) {
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  long long result = PyLong_AsLongLong(index.ptr());
  if (PyErr_Occurred()) {
    PyErr_Clear();
    throw py::value_error(std::string(what) + " is out of range, got " +
                          std::string(py::repr(index)));
  }
  return result;
}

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
  bool contiguous = array.flags() & (py::array::c_style | py::array::f_style);
  if (!contiguous || !array.writeable())
    throw py::value_error("Supplied output array is not contiguous or not writable.");
  if (!size.is_none()) {
    std::vector<py::ssize_t> shape = shape_of(size);
    if (shape != std::vector<py::ssize_t>(array.shape(), array.shape() + array.ndim()))
      throw py::value_error("size must match out.shape when used together");
  }
  return py::reinterpret_borrow<py::array_t<T>>(array);
}

// A lock with threading.Lock's interface, which C++ takes without a Python
// call.  Waiting releases the GIL: the holder may need it to finish.  A
// forked child resets every lock (reset_after_fork): the thread that held
// one is gone.
class Lock {
 public:
  Lock() { live().insert(this); }
  Lock(const Lock &) = delete;
  Lock &operator=(const Lock &) = delete;
  ~Lock() { live().erase(this); }

  // gil: whether the calling thread holds the GIL (then it waits without).
  void lock(bool gil) {
    if (!mutex_.try_lock()) {
      if (gil) {
        py::gil_scoped_release release;
        mutex_.lock();
      } else {
        mutex_.lock();
      }
    }
    held_ = true;
  }
  void unlock() {
    held_ = false;
    mutex_.unlock();
  }

  bool acquire(bool blocking, double timeout) {
    if (!blocking && timeout != -1.0)
      throw py::value_error("can't specify a timeout for a non-blocking call");
    if (timeout < 0 && timeout != -1.0)
      throw py::value_error("timeout value must be a non-negative number");
    bool taken = mutex_.try_lock();
    if (!taken && blocking) {
      py::gil_scoped_release release;
      if (timeout < 0) {
        mutex_.lock();
        taken = true;
      } else {
        taken = mutex_.try_lock_for(std::chrono::duration<double>(timeout));
      }
    }
    if (taken) held_ = true;
    return taken;
  }
  void release() {
    if (!held_) throw std::runtime_error("release unlocked lock");  // as threading.Lock
    unlock();
  }
  bool locked() const { return held_; }

  // Called with the GIL, as every constructor and destructor is.
  static void reset_after_fork() {
    for (Lock *lock : live()) {
      new (&lock->mutex_) std::timed_mutex;
      lock->held_ = false;
    }
  }

 private:
  static std::unordered_set<Lock *> &live() {
    static auto *locks = new std::unordered_set<Lock *>;
    return *locks;
  }
  std::timed_mutex mutex_;
  bool held_ = false;
};

// kestrel._kestrel.Lock: a Python type of its own (not a pybind11 class),
// so that numpy's `with bit_generator.lock:` costs what threading.Lock's
// does.
struct LockObject {
  PyObject_HEAD
  Lock *lock;
};

// Runs body, turning C++ exceptions into Python's; null on an error.
template <class Body>
PyObject *guarded(Body body) {
  try {
    return body();
  } catch (py::error_already_set &error) {
    error.restore();
  } catch (py::builtin_exception &error) {
    error.set_error();
  } catch (std::bad_alloc &) {
    PyErr_NoMemory();
  } catch (std::exception &error) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
  }
  return nullptr;
}

Lock &lock_of(PyObject *self) { return *reinterpret_cast<LockObject *>(self)->lock; }

PyObject *lock_acquire(PyObject *self, PyObject *args, PyObject *keywords) {
  static const char *names[] = {"blocking", "timeout", nullptr};
  int blocking = 1;
  double timeout = -1.0;
  if (!PyArg_ParseTupleAndKeywords(args, keywords, "|pd:acquire", const_cast<char **>(names),
                                   &blocking, &timeout))
    return nullptr;
  return guarded([&] { return PyBool_FromLong(lock_of(self).acquire(blocking, timeout)); });
}
PyObject *lock_enter(PyObject *self, PyObject *) {
  return guarded([&] { return PyBool_FromLong(lock_of(self).acquire(true, -1.0)); });
}
PyObject *lock_release(PyObject *self, PyObject *) {
  return guarded([&] {
    lock_of(self).release();
    Py_RETURN_NONE;
  });
}
PyObject *lock_exit(PyObject *self, PyObject *const *, Py_ssize_t) {
  return lock_release(self, nullptr);
}
PyObject *lock_locked(PyObject *self, PyObject *) {
  return PyBool_FromLong(lock_of(self).locked());
}

PyMethodDef kLockMethods[] = {
    {"acquire", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&lock_acquire)),
     METH_VARARGS | METH_KEYWORDS, "acquire(blocking=True, timeout=-1) -> bool"},
    {"release", &lock_release, METH_NOARGS, "Releases the lock."},
    {"locked", &lock_locked, METH_NOARGS, "Whether the lock is held."},
    {"__enter__", &lock_enter, METH_NOARGS, nullptr},
    {"__exit__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&lock_exit)),
     METH_FASTCALL, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject kLockType = [] {
  PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
  type.tp_name = "kestrel._kestrel.Lock";
  type.tp_basicsize = sizeof(LockObject);
  type.tp_flags = Py_TPFLAGS_DEFAULT;
  type.tp_doc = "A lock with threading.Lock's interface.";
  type.tp_methods = kLockMethods;
  type.tp_new = [](PyTypeObject *subtype, PyObject *, PyObject *) -> PyObject * {
    PyObject *self = subtype->tp_alloc(subtype, 0);
    if (self != nullptr) reinterpret_cast<LockObject *>(self)->lock = new Lock;
    return self;
  };
  type.tp_dealloc = [](PyObject *self) {
    delete reinterpret_cast<LockObject *>(self)->lock;
    Py_TYPE(self)->tp_free(self);
  };
  return type;
}();

// numpy's bitgen_t (numpy/random/bitgen.h), the record its capsule points to.
struct bitgen_t {
  void *state;
  uint64_t (*next_uint64)(void *state);
  uint32_t (*next_uint32)(void *state);
  double (*next_double)(void *state);
  uint64_t (*next_raw)(void *state);
};

// Words and doubles from raw values, for each mapping; next() gives the
// next raw value.  The per-value functions and kestrel's bulk random() both
// use these, so they agree.
template <Mapping M>
struct Draws;

// Kinds whose values give one whole word each: 64-bit words of two (the
// first the high half), floats of a word's top 24 bits, as numpy's.
template <class Kind>
struct WholeWords {
  template <class Next>
  static uint64_t word64(Next &next) {
    const uint64_t high = Kind::word32(next);
    return high << 32 | Kind::word32(next);
  }
  template <class Next>
  static float canonical_float(Next &next) {
    return static_cast<float>(Kind::word32(next) >> 8) * (1.0f / 16777216.0f);
  }
};

template <>
struct Draws<Mapping::full32> : WholeWords<Draws<Mapping::full32>> {
  // Raw values that canonical() and canonical_float() read (0: it varies).
  static constexpr unsigned kCanonicalRaw = 2, kCanonicalFloatRaw = 1;
  // Raw values that word32() and word64() read.
  static constexpr unsigned kWord32Raw = 1, kWord64Raw = 2;
  template <class Next>
  static uint32_t word32(Next &next) {
    return static_cast<uint32_t>(next());
  }
  template <class Next>
  static double canonical(Next &next) {
    const uint32_t a = static_cast<uint32_t>(next()) >> 5;
    const uint32_t b = static_cast<uint32_t>(next()) >> 6;
    return (a * 67108864.0 + b) / 9007199254740992.0;
  }
};

// The 31-bit kinds' raw values x are 1 + d, d uniform on [0, N), N =
// 2^31 - 2; two make v = d1 N + d2, uniform on [0, N^2), whose low 32 or 53
// bits are taken where v is below the largest multiple of 2^32 or 2^53 under
// N^2, and the pair is drawn again otherwise (as the library's canonical and
// bounded fills do).
constexpr uint64_t kSpan31 = 2147483646u;
constexpr uint64_t kPairSpan31 = kSpan31 * kSpan31;

template <class Next>
uint64_t pair31(Next &next) {
  const uint64_t d1 = static_cast<uint32_t>(next()) - 1;
  return d1 * kSpan31 + (static_cast<uint32_t>(next()) - 1);
}

template <>
struct Draws<Mapping::top31> {
  static constexpr unsigned kCanonicalRaw = 0, kCanonicalFloatRaw = 0;  // rejection
  static constexpr unsigned kWord32Raw = 0, kWord64Raw = 0;
  template <class Next>
  static uint32_t word32(Next &next) {
    for (;;) {
      const uint64_t v = pair31(next);
      if (v < kPairSpan31 >> 32 << 32) return static_cast<uint32_t>(v);
    }
  }
  template <class Next>
  static uint64_t word64(Next &next) {
    for (;;) {  // both halves drawn, either rejected: drawn again
      const uint64_t high = pair31(next), low = pair31(next);
      if (high < kPairSpan31 >> 32 << 32 && low < kPairSpan31 >> 32 << 32)
        return high << 32 | static_cast<uint32_t>(low);
    }
  }
  // Floats from one value: the low 24 bits of d below the largest multiple
  // of 2^24 under N.
  template <class Next>
  static float canonical_float(Next &next) {
    for (;;) {
      const uint32_t d = static_cast<uint32_t>(next()) - 1;
      if (d < (kSpan31 >> 24 << 24))
        return static_cast<float>(d & 0xffffff) * (1.0f / 16777216.0f);
    }
  }
  template <class Next>
  static double canonical(Next &next) {
    for (;;) {
      const uint64_t v = pair31(next);
      if (v < kPairSpan31 >> 53 << 53)
        return static_cast<double>(v & ((uint64_t{1} << 53) - 1)) / 9007199254740992.0;
    }
  }
};

template <>
struct Draws<Mapping::top59> : WholeWords<Draws<Mapping::top59>> {
  static constexpr unsigned kCanonicalRaw = 1, kCanonicalFloatRaw = 1;
  static constexpr unsigned kWord32Raw = 1, kWord64Raw = 2;
  template <class Next>
  static uint32_t word32(Next &next) {
    return static_cast<uint32_t>(next() >> 27);
  }
  template <class Next>
  static double canonical(Next &next) {
    return static_cast<double>(next() >> 6) / 9007199254740992.0;
  }
};

// The library's normal fills take one raw value per value (the inverse
// error function of one uniform), for every kind.
constexpr unsigned kNormalRaw = 1;

class Engine {
 public:
  // Takes the stream (null: raises the constructor's status).
  explicit Engine(kestrel_stream stream) : stream_(stream) {
    if (stream_ == nullptr) raise_status(kestrel_stream_get_status());
    const Kind &kind = kind_of(kestrel_stream_kind(stream_));
    wide_ = kind.raw_bits == 64;
    mapping_ = kind.mapping;
    bitgen_.state = this;
    switch (mapping_) {
      case Mapping::full32: connect<Mapping::full32>(); break;
      case Mapping::top31: connect<Mapping::top31>(); break;
      case Mapping::top59: connect<Mapping::top59>(); break;
    }
    // mt19937 skips far by a bounded-time jump, and near by drawing fewer
    // than 2^21 values: either is short beside a part.
    skips_for_parts_ = kestrel_stream_skips_fast(stream_) == 1 ||
                       kestrel_stream_kind(stream_) == KESTREL_ENGINE_MT19937;
    lock_object_ = py::reinterpret_steal<py::object>(
        PyObject_CallNoArgs(reinterpret_cast<PyObject *>(&kLockType)));
    if (!lock_object_) throw py::error_already_set();
    lock_ = &lock_of(lock_object_.ptr());
    capsule_ = py::capsule(&bitgen_, "BitGenerator");
  }
  Engine(const Engine &) = delete;
  Engine &operator=(const Engine &) = delete;
  ~Engine() { kestrel_stream_delete(stream_); }

  // The raw-seeded stream of the stream interface: one seed, or for
  // mt19937 a key of several words.
  static Engine *raw_seeded(const std::string &kind_name, py::handle seed,
                            const std::string &variant) {
    const int kind = kind_number(kind_name);
    const int number = variant_number(variant);
    if (PyIndex_Check(seed.ptr()))
      return new Engine(kestrel_stream_new(kind, as_uint64(seed, "seed"), number));
    if (!PySequence_Check(seed.ptr()) || PyUnicode_Check(seed.ptr()))
      throw py::type_error("seed must be an int or, for mt19937, a sequence of ints");
    if (kind != KESTREL_ENGINE_MT19937)
      throw py::value_error("a list of raw seeds makes a stream that depends on the variant; "
                            "give " + kind_name + " one seed");
    std::vector<uint64_t> seeds;
    for (py::handle word : py::reinterpret_borrow<py::sequence>(seed))
      seeds.push_back(as_uint64(word, "seed"));
    return new Engine(kestrel_stream_new_ex(kind, seeds.size(), seeds.data(), number));
  }

  // numpy's SeedSequence(words, spawn_key=key) seeding
  // (kestrel_stream_new_seeded_key).
  static Engine *seeded(const std::string &kind, const std::vector<uint32_t> &words,
                        const std::vector<uint32_t> &key, const std::string &variant) {
    // count 0 would ask for the operating system's entropy (numpy's
    // SeedSequence([]) is seeded from its output in _bit_generator.py).
    if (words.empty()) throw py::value_error("empty entropy");
    return new Engine(kestrel_stream_new_seeded_key(kind_number(kind), words.data(), words.size(),
                                                    key.data(), key.size(),
                                                    variant_number(variant)));
  }

  // An engine of `kind` in the saved state, on `variant` where this
  // processor runs it and on AUTO's pick otherwise (raw values are the same
  // in every variant).
  static Engine *restore(const std::string &kind, const std::string &variant,
                         const py::bytes &saved) {
    const int number = variant_number(variant);
    auto *engine = new Engine(kestrel_stream_new(
        kind_number(kind), 1, kestrel_variant_supported(number) ? number : KESTREL_VARIANT_AUTO));
    try {
      engine->set_saved(saved);
    } catch (...) {
      delete engine;
      throw;
    }
    return engine;
  }

  // Holds the engine's lock for a scope.
  class Hold {
   public:
    explicit Hold(Engine &engine, bool gil = true) : lock_(*engine.lock_) { lock_.lock(gil); }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;
    ~Hold() { lock_.unlock(); }

   private:
    Lock &lock_;
  };

  // fill(stream) -> status at the logical position, under the lock, without
  // the GIL when n is large.
  template <class Fill>
  void run(size_t n, Fill fill) {
    int status;
    if (n >= kReleaseGilFrom) {
      py::gil_scoped_release release;
      Hold hold(*this, false);
      rewind();
      status = fill(stream_);
    } else {
      Hold hold(*this);
      rewind();
      status = fill(stream_);
    }
    check(status);
  }

  // A new array shaped by size, or out; a scalar when both are None.
  // per_value: the raw values each value takes, 0 when that varies (then
  // the fill runs on the calling thread alone); rejection: the chance that
  // a value takes more (a rejected draw), which fill_in_parts then finds
  // and mends, so parts are made only where a part expects at most half a
  // rejection.
  template <class T, class Fill>
  py::object fill(py::handle size, py::handle out, Fill fill_values, unsigned per_value = 0,
                  double rejection = 0) {
    if (size.is_none() && out.is_none()) {
      T value;
      run(1, [&](kestrel_stream s) { return fill_values(s, size_t{1}, &value); });
      return py::cast(value);
    }
    py::array_t<T> array =
        out.is_none() ? py::array_t<T>(shape_of(size)) : checked_out<T>(out, size);
    size_t n = array.size();
    T *data = array.mutable_data();
    size_t parts =
        per_value == 0 || !skips_for_parts_
            ? 1
            : std::min<size_t>(fill_threads.load(std::memory_order_relaxed), n / kValuesPerPart);
    if (parts > 1 && rejection * static_cast<double>(n / parts) > 0.5) parts = 1;
    if (parts <= 1) {
      run(n, [&](kestrel_stream s) { return fill_values(s, n, data); });
    } else {
      run(n, [&](kestrel_stream) {
        return fill_in_parts(stream_, n, data, fill_values, per_value, rejection > 0, parts);
      });
    }
    return std::move(array);
  }

  // fill_values(stream, n, out) in `parts` parts on as many threads, each
  // from a copy of stream skipped ahead by per_value raw values for each
  // value before its part (part_starts: where each part starts); the stream then takes the last part's copy,
  // which ends where one fill would have left it.  With rejects, a part
  // that did not start where the one before it ended (a rejected value took
  // more raw values) is filled again, it and the parts after it moved on by
  // the difference, found by stepping; a difference not found within
  // kMostShift raw values, or kMostRounds fills again, leave the rest to the
  // calling thread from there.  Where a part fails (a
  // skip's table that cannot be had, parameters the fill refuses) the whole
  // fill runs again on the calling thread from the stream, unmoved.
  template <class T, class Fill>
  int fill_in_parts(kestrel_stream &stream, size_t n, T *out, Fill fill_values,
                    unsigned per_value, bool rejects, size_t parts) {
    const std::vector<size_t> first = part_starts(out, n, parts);
    Streams filled(parts), starts(rejects ? parts : 0);
    for (kestrel_stream &copy : filled)
      if ((copy = kestrel_stream_copy(stream)) == nullptr) return fill_values(stream, n, out);
    std::vector<int> statuses(parts, KESTREL_STATUS_OK);
    std::vector<char> placed(parts, 0);
    // Each part's first fill skips to its start on its own thread.
    auto draw = [&](size_t t) {
      int status = KESTREL_STATUS_OK;
      if (!placed[t]) {
        placed[t] = 1;
        status = kestrel_stream_skip_ahead(filled[t], first[t] * per_value);
        if (status == KESTREL_STATUS_OK && rejects &&
            (starts[t] = kestrel_stream_copy(filled[t])) == nullptr)
          status = KESTREL_STATUS_NO_MEMORY;
      }
      if (status == KESTREL_STATUS_OK)
        status = fill_values(filled[t], first[t + 1] - first[t], out + first[t]);
      statuses[t] = status;
    };
    for (size_t from = 0, round = 0; from < parts; ++round) {
      on_threads(from, parts, draw);
      for (size_t t = from; t < parts; ++t)
        if (statuses[t] != KESTREL_STATUS_OK) return fill_values(stream, n, out);
      size_t next = parts;
      for (size_t t = from + 1; rejects && t < parts; ++t) {
        if (same_position(starts[t], filled[t - 1])) continue;
        const uint64_t shift = shift_to(starts[t], filled[t - 1]);
        if (shift == 0 || round == kMostRounds) {
          // The rest on this thread, after part t - 1.
          const int status = fill_values(filled[t - 1], n - first[t], out + first[t]);
          if (status != KESTREL_STATUS_OK) return fill_values(stream, n, out);
          std::swap(filled[t - 1], filled.back());
          break;
        }
        for (size_t u = t; u < parts; ++u) {
          kestrel_stream moved = u == t ? kestrel_stream_copy(filled[t - 1])
                                        : kestrel_stream_copy(starts[u]);
          if (moved == nullptr ||
              (u > t && kestrel_stream_skip_ahead(moved, shift) != KESTREL_STATUS_OK)) {
            kestrel_stream_delete(moved);
            return fill_values(stream, n, out);
          }
          kestrel_stream_delete(starts[u]);
          starts[u] = moved;
          kestrel_stream_delete(filled[u]);
          if ((filled[u] = kestrel_stream_copy(moved)) == nullptr) return fill_values(stream, n, out);
        }
        next = t;
        break;
      }
      from = next;
    }
    std::swap(stream, filled.back());
    return KESTREL_STATUS_OK;
  }

  // The first value of each of `parts` parts of out[0, n), and n: parts of
  // about equal size whose starts lie on the boundaries of 2 MiB pages (the
  // huge pages a large array is given), so that no two threads take the
  // first touch of one page, whose zeroing the kernel does while the other
  // waits.  An array whose address is not a multiple of T's size keeps the
  // equal starts.
  template <class T>
  static std::vector<size_t> part_starts(const T *out, size_t n, size_t parts) {
    constexpr uintptr_t kPage = uintptr_t{1} << 21;
    const uintptr_t address = reinterpret_cast<uintptr_t>(out);
    std::vector<size_t> first(parts + 1, n);
    for (size_t t = 0; t < parts; ++t) {
      first[t] = n / parts * t + std::min(t, n % parts);
      const uintptr_t page = (address + first[t] * sizeof(T) + kPage / 2) & ~(kPage - 1);
      if (t > 0 && address % sizeof(T) == 0 && page > address &&
          (page - address) / sizeof(T) > first[t - 1] && (page - address) / sizeof(T) < n)
        first[t] = (page - address) / sizeof(T);
    }
    return first;
  }

  // Owned stream handles.
  struct Streams : std::vector<kestrel_stream> {
    explicit Streams(size_t count) : std::vector<kestrel_stream>(count, nullptr) {}
    Streams(const Streams &) = delete;
    Streams &operator=(const Streams &) = delete;
    ~Streams() {
      for (kestrel_stream s : *this) kestrel_stream_delete(s);
    }
  };

  // draw(t) for t in [from, to): all but `from` on threads of their own,
  // which a part no thread could be had for leaves to this one.
  template <class Draw>
  static void on_threads(size_t from, size_t to, Draw &draw) {
    std::vector<std::thread> workers;
    workers.reserve(to - from);
    size_t started = from + 1;
    try {
      for (; started < to; ++started) workers.emplace_back(draw, started);
    } catch (const std::system_error &) {
      // No more threads now: this one draws the parts left.
    }
    draw(from);
    for (size_t t = started; t < to; ++t) draw(t);
    for (std::thread &worker : workers) worker.join();
  }

  // Raw values that fix an engine's state: mt19937's 624 words, and more
  // than any other kind needs.
  static constexpr size_t kStateValues = 640;
  // How far shift_to looks, and how many times parts are filled again
  // before the rest goes to the calling thread.
  static constexpr uint64_t kMostShift = 256;
  static constexpr size_t kMostRounds = 3;

  // Whether streams a and b (of this engine's kind) are at one position:
  // their next kStateValues raw values agree.  Neither moves.
  bool same_position(kestrel_stream a, kestrel_stream b) const {
    Streams copies(2);
    copies[0] = kestrel_stream_copy(a);
    copies[1] = kestrel_stream_copy(b);
    if (copies[0] == nullptr || copies[1] == nullptr) return false;
    uint64_t values[2][kStateValues];
    for (int i = 0; i < 2; ++i) {
      const int status =
          wide_ ? kestrel_stream_fill_u64(copies[i], kStateValues, values[i])
                : kestrel_stream_fill_u32(copies[i], kStateValues,
                                          reinterpret_cast<uint32_t *>(values[i]));
      if (status != KESTREL_STATUS_OK) return false;
    }
    return std::memcmp(values[0], values[1], wide_ ? sizeof values[0] : sizeof values[0] / 2) ==
           0;
  }

  // The raw values from `from` to `to`, a position at most kMostShift on;
  // 0 when it is not found so.
  uint64_t shift_to(kestrel_stream from, kestrel_stream to) const {
    Streams stepping(1);
    if ((stepping[0] = kestrel_stream_copy(from)) == nullptr) return 0;
    for (uint64_t shift = 1; shift <= kMostShift; ++shift) {
      if (kestrel_stream_skip_ahead(stepping[0], 1) != KESTREL_STATUS_OK) return 0;
      if (same_position(stepping[0], to)) return shift;
    }
    return 0;
  }

  // Values of a float or double stream fill of two parameters, as dtype
  // asks (float64 when None).
  py::object fill_real(double first, double second, py::handle size, py::handle dtype,
                       py::handle out, const char *what,
                       int (*fill_float)(kestrel_stream, float, float, size_t, float *),
                       int (*fill_double)(kestrel_stream, double, double, size_t, double *),
                       unsigned per_value) {
    auto doubles = [=](kestrel_stream s, size_t n, double *values) {
      return fill_double(s, first, second, n, values);
    };
    switch (real_type(dtype, what)) {
      case 'd': return fill<double>(size, out, doubles, per_value);
      default:
        return fill<float>(
            size, out,
            [=](kestrel_stream s, size_t n, float *values) {
              return fill_float(s, static_cast<float>(first), static_cast<float>(second), n,
                                values);
            },
            per_value);
    }
  }

  // 'd' for float64 (or None), 'f' for float32.
  static char real_type(py::handle dtype, const char *what) {
    if (dtype.is_none() || dtype.ptr() == reinterpret_cast<PyObject *>(&PyFloat_Type))
      return 'd';
    static PyObject *float64 =
        py::object(py::module_::import("numpy").attr("float64")).release().ptr();
    if (dtype.ptr() == float64) return 'd';
    py::dtype requested = py::dtype::from_args(py::reinterpret_borrow<py::object>(dtype));
    if (has_dtype<double>(requested)) return 'd';
    if (has_dtype<float>(requested)) return 'f';
    throw py::type_error("Unsupported dtype " + std::string(py::repr(requested)) + " for " +
                         what + " (float32 or float64)");
  }

  // kestrel's normal values (the library's fill).
  py::object normal(double loc, double scale, py::handle size, py::handle dtype,
                    py::handle out) {
    return fill_real(loc, scale, size, dtype, out, "normal", kestrel_stream_fill_normal_float,
                     kestrel_stream_fill_normal_double, kNormalRaw);
  }

  // [0, 1) doubles of 53 bits and floats of 24: the library's canonical
  // fills; a scalar is the bit generator's next_double (or the top 24 bits
  // of next_uint32), the same value.
  py::object random(py::handle size, py::handle dtype, py::handle out) {
    const char type = real_type(dtype, "random");
    if (size.is_none() && out.is_none()) {
      Hold hold(*this);
      return type == 'd' ? py::cast(bitgen_.next_double(this)) : py::cast(next_float_(this));
    }
    if (type == 'd')
      return fill<double>(size, out, kestrel_stream_fill_canonical_double, canonical_raw_);
    return fill<float>(size, out, kestrel_stream_fill_canonical_float, canonical_float_raw_);
  }

  // low + (high - low) u, u of random(): numpy's uniform over this bit
  // generator, value for value.
  py::object uniform(double low, double high, py::handle size) {
    const double scale = high - low;
    if (scale < 0) throw py::value_error("high - low < 0");
    if (!std::isfinite(scale)) {
      PyErr_SetString(PyExc_OverflowError, "high - low range exceeds valid bounds");
      throw py::error_already_set();
    }
    if (size.is_none()) {
      Hold hold(*this);
      return py::cast(low + scale * bitgen_.next_double(this));
    }
    // In pieces that stay in the first-level cache between the two passes.
    return fill<double>(
        size, py::none(),
        [=](kestrel_stream s, size_t n, double *values) {
          constexpr size_t kPiece = 2048;
          for (size_t done = 0; done < n; done += kPiece) {
            const size_t count = std::min(kPiece, n - done);
            double *piece = values + done;
            const int status = kestrel_stream_fill_canonical_double(s, count, piece);
            if (status != KESTREL_STATUS_OK) return status;
            for (size_t i = 0; i < count; ++i) piece[i] = low + scale * piece[i];
          }
          return int{KESTREL_STATUS_OK};
        },
        canonical_raw_);
  }

  // Integers uniform on [lo, lo + span] as T: one from the buffer (Lemire's
  // method on the bit generator's words, as the library's fills and numpy
  // draw them) or the library's bounded fill.  span 0 draws nothing, as in
  // numpy.
  template <class T>
  py::object bounded(T lo, uint64_t span, py::handle size, PyObject *scalar_type) {
    if (size.is_none()) {
      uint64_t r = 0;
      if (span != 0) {
        Hold hold(*this);
        r = span <= UINT32_MAX ? bounded_word<uint32_t>(span) : bounded_word<uint64_t>(span);
      }
      py::object value = py::reinterpret_steal<py::object>(
          std::is_signed_v<T> ? PyLong_FromLongLong(static_cast<long long>(lo + static_cast<T>(r)))
                              : PyLong_FromUnsignedLongLong(lo + static_cast<T>(r)));
      return py::reinterpret_steal<py::object>(PyObject_CallOneArg(scalar_type, value.ptr()));
    }
    const T hi = static_cast<T>(lo + static_cast<T>(span));
    // Lemire's method rejects a word w of W bits where the low half of
    // w (span + 1) is below 2^W mod (span + 1).
    const bool narrow = span <= UINT32_MAX;
    const uint64_t rejected = span == (narrow ? UINT32_MAX : UINT64_MAX) ? 0
                              : narrow ? (uint64_t{1} << 32) % (span + 1)
                                       : (0 - (span + 1)) % (span + 1);
    const double rejection = std::ldexp(static_cast<double>(rejected), narrow ? -32 : -64);
    const unsigned per_value = span == 0 ? 0 : narrow ? word32_raw_ : word64_raw_;
    return fill<T>(size, py::none(), [=](kestrel_stream s, size_t n, T *values) {
      if (span == 0) {
        std::fill(values, values + n, lo);
        return int{KESTREL_STATUS_OK};
      }
      if constexpr (std::is_same_v<T, int32_t>)
        return kestrel_stream_fill_bounded_int32(s, lo, hi, n, values);
      else if constexpr (std::is_same_v<T, int64_t>)
        return kestrel_stream_fill_bounded_int64(s, lo, hi, n, values);
      else if constexpr (std::is_same_v<T, uint32_t>)
        return kestrel_stream_fill_bounded_uint32(s, lo, hi, n, values);
      else
        return kestrel_stream_fill_bounded_uint64(s, lo, hi, n, values);
    }, per_value, rejection);
  }

  // Raw values of the stream (uint32, or uint64 for 64-bit kinds).
  py::object raw(py::handle size, py::handle out) {
    if (wide_) return fill<uint64_t>(size, out, kestrel_stream_fill_u64);
    return fill<uint32_t>(size, out, kestrel_stream_fill_u32);
  }

  // numpy's BitGenerator.random_raw: next_raw values as uint64, or None
  // when output is false.
  py::object random_raw(py::handle size, bool output) {
    if (size.is_none()) {
      Hold hold(*this);
      const uint64_t value = bitgen_.next_raw(this);
      return output ? py::cast(value) : py::none();
    }
    py::array_t<uint64_t> array(shape_of(size));
    const size_t n = array.size();
    uint64_t *data = array.mutable_data();
    run(n, [&](kestrel_stream s) {
      if (wide_) return kestrel_stream_fill_u64(s, n, data);
      // Widened in place from the back: the 32-bit values fill the front half.
      auto *narrow = reinterpret_cast<uint32_t *>(data);
      const int status = kestrel_stream_fill_u32(s, n, narrow);
      for (size_t i = n; i-- > 0;) data[i] = narrow[i];
      return status;
    });
    return output ? py::object(std::move(array)) : py::none();
  }

  void fill_normal(py::handle out, double loc, double scale) {
    if (!py::isinstance<py::array>(out)) throw py::type_error("out must be a numpy array");
    if (!std::isfinite(loc))
      throw py::value_error("loc must be finite, got " + std::string(py::repr(py::float_(loc))));
    if (!(std::isfinite(scale) && scale > 0))
      throw py::value_error("scale must be finite and > 0, got " +
                            std::string(py::repr(py::float_(scale))));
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

  Engine *copy() {
    kestrel_stream copied;
    {
      Hold hold(*this);
      rewind();
      copied = kestrel_stream_copy(stream_);
    }
    return new Engine(copied);
  }

  // mt19937: count jumps of 2^128 values.
  void jump(py::handle count) {
    uint64_t n = as_uint64(count, "count");
    run(kReleaseGilFrom, [=](kestrel_stream s) { return kestrel_stream_jump(s, n); });
  }

  // count engines that never overlap this one or each other for `length`
  // values each (0: the longest equal parts).
  py::list split(py::handle count, py::handle length) {
    const int64_t n = as_int64(count, "count");
    if (n < 0) throw py::value_error("count must not be negative, got " + std::to_string(n));
    const uint64_t each = as_uint64(length, "length");
    std::vector<kestrel_stream> children(static_cast<size_t>(n));
    run(kReleaseGilFrom, [&](kestrel_stream s) {
      return kestrel_stream_spawn(s, children.size(), each, children.data());
    });
    py::list engines;
    for (kestrel_stream child : children)
      engines.append(py::cast(new Engine(child), py::return_value_policy::take_ownership));
    return engines;
  }

  // The saved state at the logical position (the documented format of
  // kestrel_stream_save).
  py::bytes saved() {
    unsigned char bytes[KESTREL_STREAM_STATE_BYTES];
    size_t size = 0;
    run(1, [&](kestrel_stream s) { return kestrel_stream_save(s, bytes, sizeof bytes, &size); });
    return py::bytes(reinterpret_cast<const char *>(bytes), size);
  }
  void set_saved(const py::bytes &saved) {
    const std::string bytes = saved;
    run(1, [&](kestrel_stream s) { return kestrel_stream_load(s, bytes.data(), bytes.size()); });
  }

  std::string kind() const { return kind_of(kestrel_stream_kind(stream_)).name; }
  std::string variant() const { return kestrel_variant_name(kestrel_stream_variant(stream_)); }
  const py::object &capsule() const { return capsule_; }
  const py::object &lock_object() const { return lock_object_; }
  uintptr_t state_address() const { return reinterpret_cast<uintptr_t>(this); }
  uintptr_t bitgen_address() const {
    return reinterpret_cast<uintptr_t>(installed_ != nullptr ? installed_ : &bitgen_);
  }
  // Writes this engine's functions and state into the bitgen_t record of a
  // numpy.random.BitGenerator's own capsule, which then draws from this
  // engine (the bit generator owns both).
  void install(py::capsule capsule) {
    auto *record = static_cast<bitgen_t *>(PyCapsule_GetPointer(capsule.ptr(), "BitGenerator"));
    if (record == nullptr) throw py::error_already_set();
    *record = bitgen_;
    installed_ = record;
  }
  py::tuple function_addresses() const {
    return py::make_tuple(reinterpret_cast<uintptr_t>(bitgen_.next_uint64),
                          reinterpret_cast<uintptr_t>(bitgen_.next_uint32),
                          reinterpret_cast<uintptr_t>(bitgen_.next_double),
                          reinterpret_cast<uintptr_t>(bitgen_.next_raw));
  }

  // r uniform on [0, span] from Word-wide words (span > 0; 64-bit words
  // only for spans of 2^32 and more).
  template <class Word>
  uint64_t bounded_word(uint64_t span) {
    auto word = [this]() -> Word {
      if constexpr (sizeof(Word) == 4)
        return bitgen_.next_uint32(this);
      else
        return bitgen_.next_uint64(this);
    };
    if (span == static_cast<Word>(~Word{0})) return word();
    using Wide = std::conditional_t<sizeof(Word) == 4, uint64_t, unsigned __int128>;
    const Word s = static_cast<Word>(span + 1);
    const Word threshold = static_cast<Word>(Word{0} - s) % s;
    for (;;) {
      const Wide m = static_cast<Wide>(word()) * s;
      if (static_cast<Word>(m) >= threshold) return static_cast<uint64_t>(m >> (8 * sizeof(Word)));
    }
  }

  // For the tests: every refill from now on skips its first value, as a
  // faulty refill would.
  void plant_refill_fault() { planted_fault_ = true; }

 private:
  // 8 KiB: 2048 32-bit values or 1024 64-bit ones.
  static constexpr size_t kBufferBytes = 8192;

  template <Mapping M>
  using RawOf = std::conditional_t<M == Mapping::top59, uint64_t, uint32_t>;

  template <Mapping M>
  void connect() {
    bitgen_.next_uint64 = [](void *state) {
      auto *engine = static_cast<Engine *>(state);
      auto next = [engine] { return engine->next_raw<RawOf<M>>(); };
      return Draws<M>::word64(next);
    };
    bitgen_.next_uint32 = [](void *state) {
      auto *engine = static_cast<Engine *>(state);
      auto next = [engine] { return engine->next_raw<RawOf<M>>(); };
      return Draws<M>::word32(next);
    };
    bitgen_.next_double = [](void *state) {
      auto *engine = static_cast<Engine *>(state);
      auto next = [engine] { return engine->next_raw<RawOf<M>>(); };
      return Draws<M>::canonical(next);
    };
    bitgen_.next_raw = [](void *state) -> uint64_t {
      return static_cast<Engine *>(state)->next_raw<RawOf<M>>();
    };
    next_float_ = [](Engine *engine) {
      auto next = [engine] { return engine->next_raw<RawOf<M>>(); };
      return Draws<M>::canonical_float(next);
    };
    canonical_raw_ = Draws<M>::kCanonicalRaw;
    canonical_float_raw_ = Draws<M>::kCanonicalFloatRaw;
    word32_raw_ = Draws<M>::kWord32Raw;
    word64_raw_ = Draws<M>::kWord64Raw;
  }

  template <class Raw>
  Raw next_raw() {
    if (next_ == end_) refill();
    return reinterpret_cast<const Raw *>(buffer_)[next_++];
  }

  [[gnu::noinline]] void refill() {
    size_t size = 0;
    kestrel_stream_save(stream_, before_, sizeof before_, &size);
    before_size_ = size;
    end_ = wide_ ? kBufferBytes / 8 : kBufferBytes / 4;
    if (wide_)
      kestrel_stream_fill_u64(stream_, end_, buffer64());
    else
      kestrel_stream_fill_u32(stream_, end_, buffer32());
    next_ = planted_fault_ ? 1 : 0;
  }

  // Puts the stream at the logical position; the buffer is then empty.
  void rewind() {
    if (next_ < end_) {
      kestrel_stream_load(stream_, before_, before_size_);
      kestrel_stream_skip_ahead(stream_, next_);
    }
    next_ = end_ = 0;
  }

  uint32_t *buffer32() { return reinterpret_cast<uint32_t *>(buffer_); }
  uint64_t *buffer64() { return reinterpret_cast<uint64_t *>(buffer_); }

  kestrel_stream stream_;
  bool wide_;
  Mapping mapping_;
  bool planted_fault_ = false;
  bool skips_for_parts_ = false;
  unsigned canonical_raw_ = 0, canonical_float_raw_ = 0, word32_raw_ = 0, word64_raw_ = 0;
  size_t next_ = 0, end_ = 0;
  alignas(64) unsigned char buffer_[kBufferBytes];
  unsigned char before_[KESTREL_STREAM_STATE_BYTES];
  size_t before_size_ = 0;
  bitgen_t bitgen_;
  bitgen_t *installed_ = nullptr;
  float (*next_float_)(Engine *) = nullptr;
  py::object lock_object_;
  Lock *lock_;
  py::object capsule_;
};

// A number that the scalar paths take as a double: a Python or numpy
// float or int.  Other objects (arrays, lists) go the broadcasting way.
bool scalar_double(PyObject *value, double *result) {
  if (PyFloat_CheckExact(value)) {
    *result = PyFloat_AS_DOUBLE(value);
    return true;
  }
  static PyObject *generic =
      py::object(py::module_::import("numpy").attr("generic")).release().ptr();
  if (PyFloat_Check(value) || PyLong_Check(value) || PyObject_IsInstance(value, generic) == 1) {
    *result = PyFloat_AsDouble(value);
    if (*result == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return true;
  }
  return false;
}

// kestrel's normal values with numpy's parameter rules: scale >= 0; values
// loc + scale z where the library's fill cannot take the parameters.
py::object normal(Engine &engine, PyObject *const *args) {
  double loc, scale;
  if (!scalar_double(args[0], &loc) || !scalar_double(args[1], &scale))
    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  if (!(scale >= 0))
    throw py::value_error("scale must be non-negative, got " +
                          std::string(py::repr(py::float_(scale))));
  if (std::isfinite(loc) && std::isfinite(scale) && scale > 0)
    return engine.normal(loc, scale, args[2], py::none(), py::none());
  py::object values = engine.normal(0.0, 1.0, args[2], py::none(), py::none());
  if (PyFloat_Check(values.ptr())) return py::float_(loc + scale * values.cast<double>());
  auto array = py::reinterpret_borrow<py::array_t<double>>(values);
  double *data = array.mutable_data();
  for (py::ssize_t i = 0; i < array.size(); ++i) data[i] = loc + scale * data[i];
  return values;
}

py::object uniform(Engine &engine, PyObject *const *args) {
  double low, high;
  if (!scalar_double(args[0], &low) || !scalar_double(args[1], &high))
    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  return engine.uniform(low, high, args[2]);
}

// An integer as a 128-bit one; false when it is beyond [-2^63, 2^64).
bool wide_int(PyObject *value, __int128 *result) {
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value));
  if (!index) throw py::error_already_set();
  value = index.ptr();
  int overflow = 0;
  const long long small = PyLong_AsLongLongAndOverflow(value, &overflow);
  if (small == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow == 0) {
    *result = small;
    return true;
  }
  if (overflow < 0) return false;
  const unsigned long long big = PyLong_AsUnsignedLongLong(value);
  if (PyErr_Occurred()) {
    PyErr_Clear();
    return false;
  }
  *result = big;
  return true;
}

// numpy's integers for int bounds and the dtypes of the library's bounded
// fills (int32, int64, uint32, uint64); NotImplemented for others.
py::object integers(Engine &engine, PyObject *const *args) {
  PyObject *low = args[0], *high = args[1], *size = args[2], *dtype = args[3];
  // ints, numpy integers and 0-d integer arrays (operator.index)
  if (!PyIndex_Check(low) || !(high == Py_None || PyIndex_Check(high)))
    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  static PyObject *numpy_types[4] = {};
  static const char *names[4] = {"int64", "int32", "uint64", "uint32"};
  if (numpy_types[0] == nullptr) {
    py::module_ numpy = py::module_::import("numpy");
    for (int i = 0; i < 4; ++i) numpy_types[i] = py::object(numpy.attr(names[i])).release().ptr();
  }
  int type = 0;
  while (type < 4 && dtype != numpy_types[type]) ++type;
  if (type == 4) {
    // Other spellings of the four (strings, dtype objects).
    py::dtype requested = py::dtype::from_args(py::reinterpret_borrow<py::object>(dtype));
    type = has_dtype<int64_t>(requested)    ? 0
           : has_dtype<int32_t>(requested)  ? 1
           : has_dtype<uint64_t>(requested) ? 2
           : has_dtype<uint32_t>(requested) ? 3
                                            : 4;
    if (type == 4) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  }
  const int closed = PyObject_IsTrue(args[4]);
  if (closed < 0) throw py::error_already_set();
  __int128 lo = 0, hi = 0;
  const bool lo_fits = high == Py_None || wide_int(low, &lo);
  const bool hi_fits = wide_int(high == Py_None ? low : high, &hi);
  if (!closed) --hi;
  const bool is_signed = type < 2;
  const int bits = type % 2 == 0 ? 64 : 32;
  const __int128 least = is_signed ? -(__int128{1} << (bits - 1)) : 0;
  const __int128 most = is_signed ? (__int128{1} << (bits - 1)) - 1 : (__int128{1} << bits) - 1;
  const std::string name = names[type];
  if (!lo_fits || lo < least) throw py::value_error("low is out of bounds for " + name);
  if (!hi_fits || hi > most) throw py::value_error("high is out of bounds for " + name);
  if (lo > hi) throw py::value_error(closed ? "low > high" : "low >= high");
  const uint64_t span = static_cast<uint64_t>(hi - lo);
  switch (type) {
    case 0: return engine.bounded<int64_t>(static_cast<int64_t>(lo), span, size, numpy_types[0]);
    case 1: return engine.bounded<int32_t>(static_cast<int32_t>(lo), span, size, numpy_types[1]);
    case 2: return engine.bounded<uint64_t>(static_cast<uint64_t>(lo), span, size, numpy_types[2]);
    default: return engine.bounded<uint32_t>(static_cast<uint32_t>(lo), span, size, numpy_types[3]);
  }
}

py::object random(Engine &engine, PyObject *const *args) {
  return engine.random(args[0], args[1], args[2]);
}

py::object standard_normal(Engine &engine, PyObject *const *args) {
  return engine.normal(0.0, 1.0, args[0], args[1], args[2]);
}

// The library's fills of one transformation (and gamma, chi-square, t, beta
// and F), as numpy's Generator methods take them: `first` and `second` in the fill's order; a
// location is any finite number, the other parameters finite and > 0.
// Parameters outside that (numpy's edge cases such as scale 0, and its
// refusals) are numpy's: the method returns NotImplemented.
struct Transformed {
  bool first_is_location;
  int (*fill_float)(kestrel_stream, float, float, size_t, float *);
  int (*fill_double)(kestrel_stream, double, double, size_t, double *);
  unsigned per_value;  // raw values per value; 0: it varies (rejection)
};

template <class T, int (*Fill)(kestrel_stream, T, size_t, T *)>
int one_parameter(kestrel_stream stream, T scale, T, size_t n, T *out) {
  return Fill(stream, scale, n, out);
}

// Numbered as _generator.py's _TRANSFORMED names them.
constexpr Transformed kTransformed[] = {
    {false, one_parameter<float, kestrel_stream_fill_exponential_float>,
     one_parameter<double, kestrel_stream_fill_exponential_double>, 1},
    {false, one_parameter<float, kestrel_stream_fill_rayleigh_float>,
     one_parameter<double, kestrel_stream_fill_rayleigh_double>, 1},
    {true, kestrel_stream_fill_laplace_float, kestrel_stream_fill_laplace_double, 1},
    {true, kestrel_stream_fill_logistic_float, kestrel_stream_fill_logistic_double, 1},
    {true, kestrel_stream_fill_gumbel_float, kestrel_stream_fill_gumbel_double, 1},
    {true, kestrel_stream_fill_cauchy_float, kestrel_stream_fill_cauchy_double, 1},
    {true, kestrel_stream_fill_lognormal_float, kestrel_stream_fill_lognormal_double, 1},
    {false, kestrel_stream_fill_weibull_float, kestrel_stream_fill_weibull_double, 1},
    {false, kestrel_stream_fill_pareto_float, kestrel_stream_fill_pareto_double, 1},
    {false, kestrel_stream_fill_gamma_float, kestrel_stream_fill_gamma_double, 0},
    {false, one_parameter<float, kestrel_stream_fill_chi_square_float>,
     one_parameter<double, kestrel_stream_fill_chi_square_double>, 0},
    {false, one_parameter<float, kestrel_stream_fill_student_t_float>,
     one_parameter<double, kestrel_stream_fill_student_t_double>, 0},
    {false, kestrel_stream_fill_beta_float, kestrel_stream_fill_beta_double, 0},
    {false, kestrel_stream_fill_fisher_f_float, kestrel_stream_fill_fisher_f_double, 0},
};

bool positive_finite(double value) { return std::isfinite(value) && value > 0; }

// transformed(code, first, second, size, dtype, out)
py::object transformed(Engine &engine, PyObject *const *args) {
  const long code = PyLong_AsLong(args[0]);
  if (code < 0 || code >= static_cast<long>(std::size(kTransformed))) {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "no such transformed fill");
    throw py::error_already_set();
  }
  const Transformed &row = kTransformed[code];
  double first, second;
  if (!scalar_double(args[1], &first) || !scalar_double(args[2], &second))
    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  const bool first_ok = row.first_is_location ? std::isfinite(first) : positive_finite(first);
  if (!first_ok || !positive_finite(second))
    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  return engine.fill_real(first, second, args[3], args[4], args[5], "this method",
                          row.fill_float, row.fill_double, row.per_value);
}

// An int in [0, 2^31) as the binomial fill's trials; false for
// anything else.
bool scalar_trials(PyObject *value, int32_t *trials) {
  if (!PyIndex_Check(value) || PyBool_Check(value)) return false;
  __int128 wide = 0;
  if (!wide_int(value, &wide) || wide < 0 || wide > INT32_MAX) return false;
  *trials = static_cast<int32_t>(wide);
  return true;
}

// Counts as numpy gives them: int64 arrays, Python ints for one value.
py::object counts_as_int64(py::object counts) {
  if (PyLong_Check(counts.ptr())) return counts;
  return py::reinterpret_borrow<py::array>(counts).attr("astype")(py::dtype::of<int64_t>());
}

// n int64 values of an int32 fill plus offset, in one fill call (one
// table of a weighted fill): the int32 values fill the front of out, then
// widen from the back, each int64 written over int32 values already read.
template <class Fill>
int widened_int32_fill(size_t n, int64_t *out, int64_t offset, Fill fill) {
  int32_t *narrow = reinterpret_cast<int32_t *>(out);
  const int status = fill(n, narrow);
  if (status != KESTREL_STATUS_OK) return status;
  for (size_t i = n; i-- > 0;) {
    int32_t value;
    std::memcpy(&value, narrow + i, sizeof value);
    out[i] = int64_t(value) + offset;
  }
  return status;
}

// counts(code, first, second, size): 0 Poisson(first), 1 binomial(first
// trials, probability second), 2 geometric trials up to the first success
// of probability first (the fill's failures + 1), 3 negative binomial
// failures before the first-th success of probability second;
// NotImplemented outside the fills' domains.
py::object counts(Engine &engine, PyObject *const *args) {
  const long code = PyLong_AsLong(args[0]);
  if (code == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (code == 3) {
    double k, p;
    if (!scalar_double(args[1], &k) || !scalar_double(args[2], &p) || !positive_finite(k) ||
        !(p >= 1e-7 && p <= 1) || !(k * ((1 - p) / p) <= 1e8))
      return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    return counts_as_int64(engine.fill<int32_t>(args[3], py::none(), [=](kestrel_stream s, size_t n,
                                                                  int32_t *out) {
      return kestrel_stream_fill_negative_binomial_int32(s, k, p, n, out);
    }));
  }
  if (code == 2) {
    double p;
    if (!scalar_double(args[1], &p) || !(p >= 1e-7 && p <= 1))
      return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    return engine.fill<int64_t>(args[3], py::none(), [=](kestrel_stream s, size_t n, int64_t *out) {
      return widened_int32_fill(n, out, 1, [=](size_t count, int32_t *to) {
        return kestrel_stream_fill_geometric_int32(s, p, count, to);
      });
    }, 1);
  }
  if (code == 0) {
    double lambda;
    if (!scalar_double(args[1], &lambda) || !(lambda >= 0 && lambda <= 1e9))
      return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    return counts_as_int64(engine.fill<int32_t>(args[3], py::none(), [=](kestrel_stream s, size_t n,
                                                                  int32_t *out) {
      return kestrel_stream_fill_poisson_int32(s, lambda, n, out);
    }));
  }
  int32_t trials;
  double p;
  if (!scalar_trials(args[1], &trials) || !scalar_double(args[2], &p) || !(p >= 0 && p <= 1))
    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  return counts_as_int64(engine.fill<int32_t>(args[3], py::none(), [=](kestrel_stream s, size_t n,
                                                                int32_t *out) {
    return kestrel_stream_fill_binomial_int32(s, trials, p, n, out);
  }));
}

// hypergeometric(good, bad, sample, size): the good items among sample
// drawn from good + bad, as int64, for ints with good + bad below 10^9
// (numpy's bound) and sample in [0, good + bad]; NotImplemented otherwise.
py::object hypergeometric(Engine &engine, PyObject *const *args) {
  int32_t good, bad, sample;
  if (!scalar_trials(args[0], &good) || !scalar_trials(args[1], &bad) ||
      !scalar_trials(args[2], &sample) || int64_t(good) + bad >= 1000000000 ||
      sample > int64_t(good) + bad)
    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  return counts_as_int64(engine.fill<int32_t>(args[3], py::none(), [=](kestrel_stream s, size_t n,
                                                                int32_t *out) {
    return kestrel_stream_fill_hypergeometric_int32(s, good, bad, sample, n, out);
  }));
}

// weighted(weights, size): indices drawn with probabilities weights[i] /
// their sum by the alias-table fill, as int64; weights a C-contiguous 1-d
// float64 array the caller has checked (NotImplemented for anything else).
py::object weighted(Engine &engine, PyObject *const *args) {
  if (!py::isinstance<py::array_t<double>>(args[0]))
    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  const auto weights = py::reinterpret_borrow<py::array>(args[0]);
  if (weights.ndim() != 1 || !(weights.flags() & py::array::c_style) || weights.size() == 0)
    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  const double *w = static_cast<const double *>(weights.data());
  const size_t k = size_t(weights.size());
  return engine.fill<int64_t>(args[1], py::none(), [=](kestrel_stream s, size_t n, int64_t *out) {
    return widened_int32_fill(n, out, 0, [=](size_t count, int32_t *to) {
      return kestrel_stream_fill_discrete_int32(s, k, w, count, to);
    });
  }, 1);
}

// multinomial(trials, probabilities, shape): rows of multinomial counts by
// the library's fill, as int64 of `shape` (the rows' shape, then k);
// probabilities a C-contiguous 1-d float64 array of k.  NotImplemented for
// anything else, and for parameters the fill refuses (numpy's errors then).
py::object multinomial(Engine &engine, PyObject *const *args) {
  int32_t trials;
  if (!scalar_trials(args[0], &trials) || !py::isinstance<py::array_t<double>>(args[1]))
    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  const auto probabilities = py::reinterpret_borrow<py::array>(args[1]);
  if (probabilities.ndim() != 1 || !(probabilities.flags() & py::array::c_style) ||
      probabilities.size() == 0)
    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  const double *p = static_cast<const double *>(probabilities.data());
  const size_t k = size_t(probabilities.size());
  // The parameters alone: a fill of nothing without a stream.
  if (kestrel_stream_fill_multinomial_int32(nullptr, trials, k, p, 0, nullptr) ==
      KESTREL_STATUS_BAD_ARGUMENT)
    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  return engine.fill<int64_t>(args[2], py::none(), [=](kestrel_stream s, size_t n, int64_t *out) {
    return widened_int32_fill(n, out, 0, [=](size_t count, int32_t *to) {
      return kestrel_stream_fill_multinomial_int32(s, trials, k, p, count / k, to);
    });
  });
}

// A method of Engine called as METH_FASTCALL with exactly Count positional
// arguments: the Python layer's methods pass them all, without pybind11's
// argument matching.
template <py::object (*Method)(Engine &, PyObject *const *), Py_ssize_t Count>
PyObject *fast_method(PyObject *self, PyObject *const *args, Py_ssize_t count) {
  if (count != Count) {
    PyErr_Format(PyExc_TypeError, "takes %zd positional arguments (%zd given)", Count, count);
    return nullptr;
  }
  return guarded(
      [&] { return Method(py::cast<Engine &>(py::handle(self)), args).release().ptr(); });
}

PyMethodDef kFastMethods[] = {
    {"integers", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(
                     &fast_method<integers, 5>)),
     METH_FASTCALL,
     "integers(low, high, size, dtype, endpoint): bounded integers; NotImplemented for array "
     "bounds or other dtypes"},
    {"random", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(
                   &fast_method<random, 3>)),
     METH_FASTCALL, "random(size, dtype, out): [0, 1) values"},
    {"standard_normal", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(
                            &fast_method<standard_normal, 3>)),
     METH_FASTCALL, "standard_normal(size, dtype, out): the library's normal values"},
    {"normal", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(
                   &fast_method<normal, 3>)),
     METH_FASTCALL,
     "normal(loc, scale, size): the library's normal values; NotImplemented for array "
     "parameters"},
    {"uniform", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(
                    &fast_method<uniform, 3>)),
     METH_FASTCALL,
     "uniform(low, high, size): low + (high - low) random(); NotImplemented for array "
     "parameters"},
    {"transformed", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(
                        &fast_method<transformed, 6>)),
     METH_FASTCALL,
     "transformed(code, first, second, size, dtype, out): the library's fill number code; "
     "NotImplemented for array parameters or parameters outside its domain"},
    {"counts", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(
                   &fast_method<counts, 4>)),
     METH_FASTCALL,
     "counts(code, first, second, size): 0 Poisson, 1 binomial, 2 geometric, 3 negative "
     "binomial, as int64; "
     "NotImplemented for "
     "array parameters or parameters outside the fills' domains"},
    {"weighted", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(
                     &fast_method<weighted, 2>)),
     METH_FASTCALL,
     "weighted(weights, size): indices of probability weights[i] / their sum, as int64 (the "
     "alias-table fill); NotImplemented for anything but a 1-d float64 array"},
    {"hypergeometric", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(
                           &fast_method<hypergeometric, 4>)),
     METH_FASTCALL,
     "hypergeometric(good, bad, sample, size): the good items among sample drawn, as int64; "
     "NotImplemented for array parameters or parameters outside numpy's domain"},
    {"multinomial", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(
                        &fast_method<multinomial, 3>)),
     METH_FASTCALL,
     "multinomial(trials, probabilities, shape): multinomial rows as int64 of shape (the "
     "rows' shape, then k); NotImplemented for anything but int trials below 2^31 and a 1-d "
     "float64 array the fill takes"},
};

}  // namespace

PYBIND11_MODULE(_kestrel, module) {
  using namespace py::literals;
  module.doc() = "The engine of kestrel's bit generators, over the stream interface";

  py::tuple kinds(std::size(kKinds));
  for (size_t i = 0; i < std::size(kKinds); ++i) kinds[i] = kKinds[i].name;
  module.attr("kinds") = kinds;
  py::tuple variants(std::size(kVariants));
  for (size_t i = 0; i < std::size(kVariants); ++i)
    variants[i] = kestrel_variant_name(kVariants[i]);
  module.attr("variants") = variants;

  module.def(
      "variant",
      [] {
        int variant = kestrel_variant_auto();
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
  module.def(
      "set_fill_threads",
      [](unsigned threads) {
        if (threads < 1) throw py::value_error("threads must be at least 1");
        fill_threads.store(threads, std::memory_order_relaxed);
      },
      "threads"_a,
      "Sets how many threads a fill of 2^21 values or more may use (1: the calling thread\n"
      "alone); the values are the same for any count.  Fills whose values take a varying\n"
      "number of raw values (integers, gamma, poisson, binomial, the 31-bit kinds' random)\n"
      "and streams that skip by drawing (leapfrogged ones) stay on the calling thread.");
  module.def(
      "fill_threads", [] { return fill_threads.load(std::memory_order_relaxed); },
      "How many threads a fill of 2^21 values or more may use (set_fill_threads).");
  module.def("reset_locks_after_fork", &Lock::reset_after_fork,
             "Unlocks every kestrel lock; for a forked child, whose other threads are gone.");

  if (PyType_Ready(&kLockType) < 0) throw py::error_already_set();
  module.attr("Lock") =
      py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject *>(&kLockType));

  py::class_<Engine> engine(module, "Engine", "One stream of the library and its buffer.");
  engine
      .def_static("raw_seeded", &Engine::raw_seeded, "kind"_a, "seed"_a, "variant"_a = "auto")
      .def_static("restore", &Engine::restore, "kind"_a, "variant"_a, "saved"_a)
      .def_static("seeded", &Engine::seeded, "kind"_a, "words"_a, "key"_a, "variant"_a = "auto")
      .def_property_readonly("kind", &Engine::kind)
      .def_property_readonly("variant", &Engine::variant)
      .def_property_readonly("capsule", &Engine::capsule)
      .def_property_readonly("lock", &Engine::lock_object)
      .def_property_readonly("state_address", &Engine::state_address)
      .def_property_readonly("bitgen_address", &Engine::bitgen_address)
      .def_property_readonly("function_addresses", &Engine::function_addresses)
      .def_property("saved", &Engine::saved, &Engine::set_saved)
      .def("raw", &Engine::raw, "size"_a = py::none(), "out"_a = py::none())
      .def("random_raw", &Engine::random_raw, "size"_a = py::none(), "output"_a = true)
      .def("normal_fill", &Engine::normal, "loc"_a, "scale"_a, "size"_a, "dtype"_a, "out"_a)
      .def("fill_normal", &Engine::fill_normal, "out"_a, "loc"_a = 0.0, "scale"_a = 1.0)
      .def("skip_ahead", &Engine::skip_ahead, "count"_a)
      .def("leapfrog", &Engine::leapfrog, "offset"_a, "stride"_a)
      .def("jump", &Engine::jump, "count"_a = 1)
      .def("split", &Engine::split, "count"_a, "length"_a = 0)
      .def("copy", &Engine::copy)
      .def("install", &Engine::install, "capsule"_a)
      .def("_plant_refill_fault", &Engine::plant_refill_fault);
  auto *type = reinterpret_cast<PyTypeObject *>(engine.ptr());
  for (PyMethodDef &method : kFastMethods) {
    py::object descriptor = py::reinterpret_steal<py::object>(PyDescr_NewMethod(type, &method));
    if (!descriptor) throw py::error_already_set();
    engine.attr(method.ml_name) = descriptor;
  }
}
