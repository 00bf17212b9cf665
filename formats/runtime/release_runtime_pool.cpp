// Linked into a plug-in module that carries its own copy of the C++ runtime.
// That copy allocates an emergency pool for exceptions thrown when memory runs
// out (about 70 KB) as the module loads, and never frees it: a host that
// rescans or reloads its plug-ins would lose that much on every unload. The
// pool belongs to this module's copy alone (its symbols stay local to the
// module), so freeing it as the module unloads leaves the host's runtime and
// every other module untouched. Nothing in the module runs after its static
// objects are destroyed, so the pool is not needed again.

// The runtime's own release call for its emergency pool (the one memory
// checkers use at exit); no header of the runtime declares it.
namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace {

struct RuntimePoolRelease {
  RuntimePoolRelease() = default;
  RuntimePoolRelease(const RuntimePoolRelease&) = delete;
  RuntimePoolRelease& operator=(const RuntimePoolRelease&) = delete;
  // Module unload (or process exit), after every instance is gone.
  ~RuntimePoolRelease() { __gnu_cxx::__freeres(); }
};

const RuntimePoolRelease releaseOnUnload;

}  // namespace
