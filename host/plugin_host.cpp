// The host side of the VST 2.4 binary interface: loading, the host callback and
// thin wrappers over the dispatcher and the processing callbacks.
#include "plugin_host.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

namespace vsthost {

namespace {

// The instance whose entry point is running on this thread. A plug-in may call
// the host from inside its entry point, before it has handed us its record (or
// with a record whose `user` field we have not set yet); such calls belong to
// this instance.
thread_local Plugin* instanceBeingLoaded = nullptr;

// Whether this thread is inside one of the processing calls, for the answer to
// audioMasterGetCurrentProcessLevel.
thread_local bool insideProcessCall = false;

class LoadingScope {
 public:
  explicit LoadingScope(Plugin* plugin) : previous_(instanceBeingLoaded) {
    instanceBeingLoaded = plugin;
  }
  ~LoadingScope() { instanceBeingLoaded = previous_; }
  LoadingScope(const LoadingScope&) = delete;
  LoadingScope& operator=(const LoadingScope&) = delete;

 private:
  Plugin* previous_;
};

class ProcessScope {
 public:
  ProcessScope() : previous_(insideProcessCall) { insideProcessCall = true; }
  ~ProcessScope() { insideProcessCall = previous_; }
  ProcessScope(const ProcessScope&) = delete;
  ProcessScope& operator=(const ProcessScope&) = delete;

 private:
  bool previous_;
};

constexpr size_t kTextBufferSize = 256;
constexpr int32_t kHostVstVersion = 2400;
// Hosts give plug-ins 64-byte buffers for their vendor and product strings.
constexpr size_t kHostStringCapacity = 64;
// The largest event record we copy into the log; anything claiming more is
// not a record a plug-in really sends.
constexpr size_t kMaxLoggedEventBytes = 65536;

void copyHostString(const std::string& text, void* destination) {
  const size_t length = std::min(text.size(), kHostStringCapacity - 1);
  auto* out = static_cast<char*>(destination);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

// The bytes of one event record as the plug-in sent it. byteSize counts the
// record after its type and byteSize fields, but plug-ins commonly store the
// whole MIDI record's size there; MIDI records have a fixed layout, so exactly
// that many bytes are taken for them and nothing past the record is read.
std::vector<uint8_t> eventBytes(const vst2::VstEvent& event) {
  size_t length = sizeof(vst2::VstMidiEvent);
  if (event.type != vst2::kVstMidiType) {
    constexpr size_t header = 2 * sizeof(int32_t);
    const size_t declared = event.byteSize > 0 ? static_cast<size_t>(event.byteSize) : 0;
    length = std::clamp(declared + header, 4 * sizeof(int32_t), kMaxLoggedEventBytes);
  }
  const auto* first = reinterpret_cast<const uint8_t*>(&event);
  return std::vector<uint8_t>(first, first + length);
}

}  // namespace

// setup only: allocates
std::unique_ptr<Plugin> Plugin::load(const std::string& path, std::string& error,
                                     HostIdentity identity, HostLogging logging) {
  std::unique_ptr<PluginModule> module = PluginModule::open(path, error);
  if (!module) return nullptr;

  void* entrySymbol = module->symbol("VSTPluginMain");
  if (entrySymbol == nullptr) entrySymbol = module->symbol("main");
  if (entrySymbol == nullptr) {
    error = path + ": exports neither VSTPluginMain nor main";
    return nullptr;
  }
  const auto entry = reinterpret_cast<vst2::EntryPoint>(entrySymbol);

  std::unique_ptr<Plugin> plugin(new Plugin(std::move(module), std::move(identity), logging));
  vst2::Effect* effect = nullptr;
  {
    LoadingScope loading(plugin.get());
    effect = entry(&Plugin::hostCallback);
  }
  if (effect == nullptr) {
    error = path + ": the entry point returned no effect";
    return nullptr;
  }
  if (effect->magic != vst2::kEffectMagic) {
    // Not a record we can talk to, so not even effClose is sent.
    error = path + ": the entry point returned a record without the effect magic";
    return nullptr;
  }
  effect->user = plugin.get();
  plugin->effect_ = effect;
  return plugin;
}

Plugin::Plugin(std::unique_ptr<PluginModule> module, HostIdentity identity, HostLogging logging)
    : module_(std::move(module)),
      identity_(std::move(identity)),
      keepLog_(logging == HostLogging::keep) {}

Plugin::~Plugin() {
  if (effect_ != nullptr) {
    if (running_) suspend();
    dispatch(vst2::effClose);
    effect_ = nullptr;
  }
  module_.reset();
}

intptr_t Plugin::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  if (effect_ == nullptr || effect_->dispatcher == nullptr) return 0;
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void Plugin::open() {
  dispatch(vst2::effOpen);
  opened_ = true;
}

void Plugin::setSampleRate(double rate) {
  sampleRate_ = rate;
  dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
}

void Plugin::setBlockSize(int32_t frames) {
  blockSize_ = frames;
  dispatch(vst2::effSetBlockSize, 0, frames);
}

void Plugin::resume() {
  dispatch(vst2::effMainsChanged, 0, 1);
  dispatch(vst2::effStartProcess);
  running_ = true;
}

void Plugin::suspend() {
  dispatch(vst2::effStopProcess);
  dispatch(vst2::effMainsChanged, 0, 0);
  running_ = false;
}

int32_t Plugin::numParams() const {
  return effect_->numParams;
}
int32_t Plugin::numPrograms() const {
  return effect_->numPrograms;
}
int32_t Plugin::numInputs() const {
  return effect_->numInputs;
}
int32_t Plugin::numOutputs() const {
  return effect_->numOutputs;
}
int32_t Plugin::flags() const {
  return effect_->flags;
}
int32_t Plugin::uniqueId() const {
  return effect_->uniqueID;
}
int32_t Plugin::version() const {
  return effect_->version;
}
// The plug-in may change the field on another thread at any time.
int32_t Plugin::initialDelay() const {
  return std::atomic_ref(effect_->initialDelay).load(std::memory_order_relaxed);
}

bool Plugin::canReplacing() const {
  return (effect_->flags & vst2::effFlagsCanReplacing) != 0 && effect_->processReplacing != nullptr;
}

bool Plugin::canDoubleReplacing() const {
  return (effect_->flags & vst2::effFlagsCanDoubleReplacing) != 0 &&
         effect_->processDoubleReplacing != nullptr;
}

// The plug-in writes into a zeroed buffer far larger than the interface's
// limits; the last byte stays NUL whatever it writes.
std::string Plugin::readText(int32_t opcode, int32_t index) {
  std::array<char, kTextBufferSize> buffer{};
  dispatch(opcode, index, 0, buffer.data());
  buffer.back() = '\0';
  return std::string(buffer.data());
}

std::string Plugin::effectName() {
  return readText(vst2::effGetEffectName, 0);
}
std::string Plugin::vendorString() {
  return readText(vst2::effGetVendorString, 0);
}
std::string Plugin::productString() {
  return readText(vst2::effGetProductString, 0);
}

intptr_t Plugin::canDo(const std::string& capability) {
  std::vector<char> text(capability.begin(), capability.end());
  text.push_back('\0');
  return dispatch(vst2::effCanDo, 0, 0, text.data());
}

std::string Plugin::paramName(int32_t index) {
  return readText(vst2::effGetParamName, index);
}
std::string Plugin::paramLabel(int32_t index) {
  return readText(vst2::effGetParamLabel, index);
}
std::string Plugin::paramDisplay(int32_t index) {
  return readText(vst2::effGetParamDisplay, index);
}

float Plugin::parameter(int32_t index) {
  if (effect_->getParameter == nullptr) return 0.0f;
  return effect_->getParameter(effect_, index);
}

void Plugin::setParameter(int32_t index, float position) {
  if (effect_->setParameter == nullptr) return;
  effect_->setParameter(effect_, index, position);
}

int32_t Plugin::program() {
  return static_cast<int32_t>(dispatch(vst2::effGetProgram));
}

void Plugin::setProgram(int32_t programIndex) {
  dispatch(vst2::effSetProgram, 0, programIndex);
}

std::string Plugin::programName() {
  return readText(vst2::effGetProgramName, 0);
}

void Plugin::setProgramName(const std::string& name) {
  std::vector<char> text(name.begin(), name.end());
  text.resize(std::max(text.size() + 1, kTextBufferSize), '\0');
  dispatch(vst2::effSetProgramName, 0, 0, text.data());
}

std::vector<uint8_t> Plugin::chunk(bool programOnly) {
  void* data = nullptr;
  const intptr_t size = dispatch(vst2::effGetChunk, programOnly ? 1 : 0, 0, &data);
  if (size <= 0 || data == nullptr) return {};
  const auto* first = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(first, first + size);
}

intptr_t Plugin::setChunk(const std::vector<uint8_t>& data, bool programOnly) {
  // The plug-in takes a mutable pointer; give it a copy it may scribble on.
  std::vector<uint8_t> copy = data;
  return dispatch(vst2::effSetChunk, programOnly ? 1 : 0, static_cast<intptr_t>(copy.size()),
                  copy.empty() ? nullptr : copy.data());
}

bool Plugin::processReplacing(float** inputs, float** outputs, int32_t frames) {
  if (effect_->processReplacing == nullptr) return false;
  ProcessScope scope;
  effect_->processReplacing(effect_, inputs, outputs, frames);
  samplePosition_.fetch_add(frames, std::memory_order_relaxed);
  return true;
}

bool Plugin::processAccumulating(float** inputs, float** outputs, int32_t frames) {
  if (effect_->process == nullptr) return false;
  ProcessScope scope;
  effect_->process(effect_, inputs, outputs, frames);
  samplePosition_.fetch_add(frames, std::memory_order_relaxed);
  return true;
}

bool Plugin::processDouble(double** inputs, double** outputs, int32_t frames) {
  if (effect_->processDoubleReplacing == nullptr) return false;
  ProcessScope scope;
  effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
  samplePosition_.fetch_add(frames, std::memory_order_relaxed);
  return true;
}

HostLog Plugin::log() const {
  std::lock_guard<std::mutex> lock(logMutex_);
  return log_;
}

// any thread: whichever thread the plug-in calls from
intptr_t VST2_CALL Plugin::hostCallback(vst2::Effect* effect, int32_t opcode, int32_t index,
                                        intptr_t value, void* ptr, float opt) {
  Plugin* plugin = instanceBeingLoaded;
  if (plugin == nullptr && effect != nullptr) plugin = static_cast<Plugin*>(effect->user);
  if (plugin == nullptr) {
    // A record we do not know (or none): only the version is worth answering.
    return opcode == vst2::audioMasterVersion ? kHostVstVersion : 0;
  }
  return plugin->answer(opcode, index, value, ptr, opt);
}

// Allocates for the log when one is kept; this host drives plug-ins for
// tests and offline rendering, not under a real-time deadline.
intptr_t Plugin::answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  (void)value;
  if (keepLog_) {
    std::lock_guard<std::mutex> lock(logMutex_);
    log_.requests.push_back(opcode);
  }
  switch (opcode) {
    case vst2::audioMasterAutomate: {
      if (!keepLog_) return 0;
      std::lock_guard<std::mutex> lock(logMutex_);
      log_.automated.emplace_back(index, opt);
      return 0;
    }
    case vst2::audioMasterVersion:
      return kHostVstVersion;
    case vst2::audioMasterCurrentId:
      return effect_ != nullptr ? effect_->uniqueID : 0;
    case vst2::audioMasterGetVendorString:
      if (ptr == nullptr) return 0;
      copyHostString(identity_.vendor, ptr);
      return 1;
    case vst2::audioMasterGetProductString:
      if (ptr == nullptr) return 0;
      copyHostString(identity_.product, ptr);
      return 1;
    case vst2::audioMasterGetVendorVersion:
      return identity_.vendorVersion;
    case vst2::audioMasterGetTime: {
      std::lock_guard<std::mutex> lock(logMutex_);
      constexpr double tempo = 120.0;
      const auto position = static_cast<double>(samplePosition_.load(std::memory_order_relaxed));
      timeInfo_ = {};
      timeInfo_.samplePos = position;
      timeInfo_.sampleRate = sampleRate_;
      timeInfo_.tempo = tempo;
      timeInfo_.ppqPos = sampleRate_ > 0.0 ? position / sampleRate_ * (tempo / 60.0) : 0.0;
      timeInfo_.barStartPos = std::floor(timeInfo_.ppqPos / 4.0) * 4.0;
      timeInfo_.timeSigNumerator = 4;
      timeInfo_.timeSigDenominator = 4;
      timeInfo_.flags = vst2::kVstTempoValid | vst2::kVstPpqPosValid | vst2::kVstTimeSigValid;
      return reinterpret_cast<intptr_t>(&timeInfo_);
    }
    case vst2::audioMasterGetSampleRate:
      return static_cast<intptr_t>(sampleRate_);
    case vst2::audioMasterGetBlockSize:
      return blockSize_;
    case vst2::audioMasterProcessEvents: {
      const auto* list = static_cast<const vst2::VstEvents*>(ptr);
      if (list == nullptr) return 0;
      if (!keepLog_) return 1;
      std::lock_guard<std::mutex> lock(logMutex_);
      // The list holds numEvents slots although it is declared with two.
      const vst2::VstEvent* const* slots = list->events;
      for (int32_t i = 0; i < list->numEvents; ++i) {
        const vst2::VstEvent* event = slots[i];
        if (event != nullptr) log_.events.push_back(eventBytes(*event));
      }
      return 1;
    }
    case vst2::audioMasterCanDo: {
      if (ptr == nullptr) return 0;
      const char* capability = static_cast<const char*>(ptr);
      for (const char* supported : {"sendVstTimeInfo", "receiveVstEvents", "receiveVstMidiEvent"}) {
        if (std::strcmp(capability, supported) == 0) return 1;
      }
      return 0;
    }
    case vst2::audioMasterGetCurrentProcessLevel:
      return insideProcessCall ? vst2::kVstProcessLevelRealtime : vst2::kVstProcessLevelUser;
    case vst2::audioMasterUpdateDisplay:
    case vst2::audioMasterBeginEdit:
    case vst2::audioMasterEndEdit:
    case vst2::audioMasterIOChanged:
      // Nothing to redraw or track, and the record's counts are read afresh
      // on every request, so these are simply acknowledged.
      return 1;
    case vst2::audioMasterIdle:
    default:
      return 0;
  }
}

}  // namespace vsthost
