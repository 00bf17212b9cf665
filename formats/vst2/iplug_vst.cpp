/*
 * Builds the effect record for one instance and answers the host's dispatcher requests. dispatch
 * hands editor requests on before locking; for the rest it holds the product's instance lock while
 * a switch answers directly or calls a helper, so the request helpers here take no lock
 * themselves. Data that must outlast a call, such as the chunk buffer, the connected channel
 * counts and the speaker arrangements, lives in State. Some answers give the host pointers into
 * State, which are good only as long as the instance exists.
 */
#include "iplug_vst.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "host_identification.h"
#include "iplug_vst_editor.h"
#include "iplug_vst_state.h"

namespace iplug {

namespace {

constexpr intptr_t kIdentifyAnswer = fourcc::code("NvEf");
constexpr intptr_t kVstVersion = 2400;
constexpr int32_t kVendorSpecificDisplay = 7;
constexpr intptr_t kVendorSpecificAnswer = 0xbeef;
// The bit pattern hosts compare with, in the width of the dispatcher's answer.
const intptr_t kExtensionsAnswer = static_cast<intptr_t>(uintptr_t{0xbeef0000u});
// Parameter names, labels and displays are at most this long, with the terminator.
constexpr std::size_t kParamTextCapacity = kMaxParamTextLength + 1;
// Program names a host sets are read up to this length.
constexpr std::size_t kMaxHostTextLength = 255;

// Copies `text` into a host buffer of `capacity` bytes, always terminated.
void copyText(void* ptr, const std::string& text, std::size_t capacity) {
  // One byte is kept for the terminator: a capacity of 8 copies at most 7 characters and cuts the
  // rest. The capacity must be at least 1, because 0 would wrap around in the subtraction.
  const std::size_t length = std::min(text.size(), capacity - 1);
  auto* out = static_cast<char*>(ptr);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

// The pointer must not be null, which callers check first. At most 255 bytes are looked at, so a
// longer text is cut there.
std::string hostText(const void* ptr) {
  const auto* text = static_cast<const char*>(ptr);
  return std::string(text, strnlen(text, kMaxHostTextLength));
}

// The latency field is stored atomically in place, which its offset must allow.
constexpr std::size_t kLatencyOffset = offsetof(vst2::Effect, initialDelay);
// std::atomic_ref requires an aligned target, so a record layout that moved the field to an
// unsuitable offset stops the build here.
static_assert(kLatencyOffset % std::atomic_ref<int32_t>::required_alignment == 0);

// Both replacing modes are offered for every product, and the other flags follow its description.
// The editor flag is not set here: attachEditor adds it to the record later.
int32_t effectFlags(const PlugIdentity& identity, const ChannelLayout& channels) {
  int32_t flags = vst2::effFlagsCanReplacing | vst2::effFlagsCanDoubleReplacing;
  if (channels.acceptsMono) flags |= vst2::effFlagsCanMono;
  if (identity.programChunks) flags |= vst2::effFlagsProgramChunks;
  if (identity.isInstrument) flags |= vst2::effFlagsIsSynth;
  return flags;
}

}  // namespace

IPlugVST::IPlugVST(vst2::HostCallback host, std::unique_ptr<IPlugBase> plug)
    : plug_(std::move(plug)), state_(std::make_unique<State>()) {
  State& s = *state_;
  s.host = host;
  // The constructor argument has already been moved from, so everything below reads the product
  // through plug_.
  const IPlugBase& p = *plug_;
  const ChannelLayout& channels = p.channels();

  // The glue that exports the entry points installs its C callbacks.
  vst2::Effect& e = s.effect;
  e.magic = vst2::kEffectMagic;
  e.numPrograms = p.programCount();
  e.numParams = p.paramCount();
  e.numInputs = channels.inputs;
  e.numOutputs = channels.outputs;
  e.flags = effectFlags(p.identity(), channels);
  e.initialDelay = p.latency();
  e.ioRatio = 1.0f;
  // This is the way back from the record to the instance for the C callbacks. The class cannot be
  // copied, so the address stays right.
  e.object = this;
  e.uniqueID = p.identity().uniqueId;
  e.version = decimalVersion(p.identity().version);

  s.connectedInputs = channels.inputs;
  s.connectedOutputs = channels.outputs;
  // The channel counts have to be set before resizeScratch, which only gives a size to the buffers
  // it finds.
  sizeChannelScratch(s.singleScratch, channels);
  sizeChannelScratch(s.doubleScratch, channels);
  resizeScratch(p.blockSize());
  // Sized once, so that getChunk can fill the buffer and hand out its address without allocating.
  s.chunk.resize(p.stateChunkSize());

  for (vst2::VstSpeakerArrangement* arrangement : {&s.inputArrangement, &s.outputArrangement}) {
    arrangement->type = 0;
    arrangement->numChannels = 2;
  }
  // Registered last, when the record that latencyChanged writes into is filled in.
  plug_->setLatencyListener(this);
}

IPlugVST::~IPlugVST() {
  // Members are destroyed in reverse order, state_ before plug_. Without this step, a latency
  // report from the product during its own destruction would write into a record that is already
  // gone.
  plug_->setLatencyListener(nullptr);
}

vst2::Effect* IPlugVST::effect() {
  return &state_->effect;
}

// Any thread, instance lock held. Hosts read the field whenever they like,
// without the lock, so it is stored atomically (and only when it changes).
void IPlugVST::latencyChanged(int32_t samples) {
  // Relaxed order is enough, since the number stands alone and no other data is published through
  // it.
  std::atomic_ref(state_->effect.initialDelay).store(samples, std::memory_order_relaxed);
}

intptr_t IPlugVST::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  // Without a host every request answers 0 and leaves its buffer untouched, so identifyHost sees
  // an empty product text and stops.
  if (state_->host == nullptr) return 0;
  return state_->host(&state_->effect, opcode, index, value, ptr, opt);
}

// Host thread, once per instance: asks the host who it is.
void IPlugVST::identifyHost() {
  State& s = *state_;
  if (s.hostIdentified) return;
  // Set before asking, so a host that gives no product text is not asked again at a later effOpen.
  s.hostIdentified = true;
  char product[256] = {};
  callHost(vst2::audioMasterGetProductString, 0, 0, product, 0.0f);
  // A host may fill all 256 bytes; the string assignment below needs a terminator.
  product[sizeof product - 1] = '\0';
  s.hostProduct = product;
  if (s.hostProduct.empty()) return;
  s.hostVersion = callHost(vst2::audioMasterGetVendorVersion, 0, 0, nullptr, 0.0f);
  s.hostName = recogniseHost(s.hostProduct);
}

void IPlugVST::setParameterFromHost(int32_t index, float position) {
  plug_->setParamPosition(index, static_cast<double>(position));
}

float IPlugVST::parameterForHost(int32_t index) {
  return plug_->paramPosition(index);
}

intptr_t IPlugVST::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  // The editor draws without the instance lock, so no block waits for it.
  if (isEditorRequest(opcode)) return editorRequest(opcode, ptr);
  IPlugBase& plug = *plug_;
  // Held until the answer is returned, so it also covers the helpers and the host calls
  // identifyHost makes.
  std::lock_guard lock(plug.instanceLock());
  switch (opcode) {
    case vst2::effOpen:
      identifyHost();
      plug.open();
      return 0;
    // Anything out of range reaches selectProgram as -1. With 3 programs, 2 passes and 3 becomes
    // -1; 4294967296 also becomes -1, where a plain cast would give program 0.
    case vst2::effSetProgram:
      // A number beyond 32 bits must not wrap onto a real program.
      plug.selectProgram(value >= 0 && value < plug.programCount() ? static_cast<int32_t>(value)
                                                                   : -1);
      return 0;
    case vst2::effGetProgram:
      return plug.currentProgram();
    case vst2::effSetProgramName:
      return setProgramName(static_cast<const char*>(ptr));
    case vst2::effGetProgramName:
      if (ptr != nullptr) {
        copyText(ptr, plug.programAt(plug.currentProgram())->name, vst2::kVstMaxProgNameLen);
      }
      return 0;
    case vst2::effGetParamLabel:
    case vst2::effGetParamDisplay:
    case vst2::effGetParamName:
      return paramText(opcode, index, ptr);
    case vst2::effSetSampleRate:
      plug.changeSampleRate(static_cast<double>(opt));
      return 0;
    case vst2::effSetBlockSize:
      // The scratch size is capped at kMaxScratchFrames, and resizeScratch raises 0 to 1. The
      // product is still told the larger size below, because processChannels splits longer blocks
      // when they need scratch buffers.
      resizeScratch(static_cast<int32_t>(std::clamp<intptr_t>(value, 0, kMaxScratchFrames)));
      // Clamping comes before narrowing: 4294967808 arrives as INT32_MAX, where a plain cast would
      // give 512.
      plug.changeBlockSize(static_cast<int32_t>(std::clamp<intptr_t>(value, INT32_MIN, INT32_MAX)));
      return 0;
    case vst2::effMainsChanged:
      // Switching off resets the product before deactivating it; switching on only activates it.
      if (value == 0) plug.handleReset();
      plug.handleActivate(value != 0);
      return 0;
    case vst2::effIdentify:
      return kIdentifyAnswer;
    case vst2::effGetChunk:
      return getChunk(ptr);
    case vst2::effSetChunk:
      return setChunk(value, ptr);
    case vst2::effProcessEvents:
      return processEvents(ptr);
    case vst2::effCanBeAutomated:
      return plug.paramAt(index) != nullptr ? 1 : 0;
    case vst2::effGetProgramNameIndexed:
      return programNameIndexed(index, ptr);
    case vst2::effGetInputProperties:
      return pinProperties(index, ptr, true);
    case vst2::effGetOutputProperties:
      return pinProperties(index, ptr, false);
    case vst2::effGetPlugCategory:
      return plug.identity().isInstrument ? vst2::kPlugCategSynth : vst2::kPlugCategEffect;
    case vst2::effSetSpeakerArrangement:
      return setSpeakerArrangement(value, ptr);
    case vst2::effGetSpeakerArrangement:
      return getSpeakerArrangement(value, ptr);
    case vst2::effGetEffectName:
      if (ptr == nullptr) return 0;
      copyText(ptr, plug.identity().effectName, vst2::kVstMaxEffectNameLen);
      return 1;
    case vst2::effGetVendorString:
      if (ptr == nullptr) return 0;
      copyText(ptr, plug.identity().vendor, vst2::kVstMaxVendorStrLen);
      return 1;
    case vst2::effGetProductString:
      if (ptr == nullptr) return 0;
      copyText(ptr, plug.identity().productName, vst2::kVstMaxProductStrLen);
      return 1;
    case vst2::effVendorSpecific:
      return vendorSpecific(index, value, ptr, opt);
    case vst2::effCanDo: {
      if (ptr == nullptr) return 0;
      const std::string capability = hostText(ptr);
      // Names must match exactly, including case; an unlisted one answers 0.
      if (capability == "receiveVstTimeInfo") return 1;
      if (capability == "receiveVstEvents" || capability == "receiveVstMidiEvent") {
        return plug.identity().receivesMidi ? 1 : 0;
      }
      if (capability == "hasCockosExtensions" || capability == "hasCockosViewAsConfig") {
        return kExtensionsAnswer;
      }
      return 0;
    }
    case vst2::effGetVstVersion:
      return kVstVersion;
    default:
      // Editor requests, idle calls, tail size, vendor version and everything
      // this plug-in does not handle.
      return 0;
  }
}

intptr_t IPlugVST::paramText(int32_t opcode, int32_t index, void* ptr) {
  const Parameter* param = plug_->paramAt(index);
  if (param == nullptr || ptr == nullptr) return 0;
  switch (opcode) {
    case vst2::effGetParamName:
      copyText(ptr, param->name, kParamTextCapacity);
      break;
    case vst2::effGetParamLabel:
      copyText(ptr, param->label, kParamTextCapacity);
      break;
    // dispatch passes only three opcodes here, so this case is effGetParamDisplay.
    default:
      copyText(ptr, param->displayText(), kParamTextCapacity);
      break;
  }
  return 0;
}

// The display a position would give, without changing the parameter.
intptr_t IPlugVST::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) {
  if (index != kVendorSpecificDisplay || ptr == nullptr) return 0;
  // The parameter number comes in value, as index already selects the request. It is checked at
  // full width, so the cast below cannot change it.
  if (value < 0 || value >= plug_->paramCount()) return 0;
  const Parameter* param = plug_->paramAt(static_cast<int32_t>(value));
  copyText(ptr, param->displayText(param->valueAtPosition(static_cast<double>(opt))),
           kParamTextCapacity);
  return kVendorSpecificAnswer;
}

intptr_t IPlugVST::setProgramName(const char* name) {
  if (name == nullptr) return 0;
  plug_->renameCurrentProgram(hostText(name));
  return 0;
}

intptr_t IPlugVST::programNameIndexed(int32_t index, void* ptr) {
  if (ptr == nullptr) return 0;
  const Program* program = plug_->programAt(index);
  // A missing program gives an empty name, which is still copied so that the host's buffer ends up
  // terminated. The answer is 0 for an empty name too, not only for a missing program.
  const std::string name = program != nullptr ? program->name : std::string();
  copyText(ptr, name, vst2::kVstMaxProgNameLen);
  return name.empty() ? 0 : 1;
}

// Bank and program requests give the same state, always in the same buffer.
intptr_t IPlugVST::getChunk(void* ptr) {
  if (ptr == nullptr) return 0;
  State& s = *state_;
  // The host receives the address of this buffer, not a copy, so the next request overwrites what
  // it points to. The buffer remains the instance's to free.
  plug_->updateStateChunk(s.chunk.data());
  *static_cast<void**>(ptr) = s.chunk.data();
  return static_cast<intptr_t>(s.chunk.size());
}

intptr_t IPlugVST::setChunk(intptr_t size, const void* ptr) {
  if (ptr == nullptr) return 0;
  // A negative size becomes 0 instead of wrapping to a huge unsigned count.
  const std::size_t bytes = size > 0 ? static_cast<std::size_t>(size) : 0;
  return plug_->loadStateChunk(static_cast<const uint8_t*>(ptr), bytes) ? 1 : 0;
}

intptr_t IPlugVST::pinProperties(int32_t pin, void* ptr, bool input) {
  if (ptr == nullptr || pin < 0 || pin > 1) return 0;
  auto* properties = static_cast<vst2::VstPinProperties*>(ptr);
  // Pins count from 0 but labels from 1, so input pin 0 reads "Input 1".
  std::snprintf(properties->label, sizeof properties->label, input ? "Input %d" : "Output %d",
                pin + 1);
  properties->flags = vst2::kVstPinIsActive;
  // Only the first pin of the pair carries the stereo flag.
  if (pin == 0) properties->flags |= vst2::kVstPinIsStereo;
  return 1;
}

// value: the input arrangement, ptr: the output arrangement.
intptr_t IPlugVST::setSpeakerArrangement(intptr_t inputArrangement, void* outputArrangement) {
  const auto* in = reinterpret_cast<const vst2::VstSpeakerArrangement*>(inputArrangement);
  const auto* out = static_cast<const vst2::VstSpeakerArrangement*>(outputArrangement);
  if (in == nullptr || out == nullptr) return 0;
  State& s = *state_;
  // With two declared inputs, a count of 6 becomes 2 and -1 becomes 0. Processing takes host
  // buffers only for channels below this count and uses scratch buffers for the others.
  s.connectedInputs = std::clamp(in->numChannels, 0, plug_->channels().inputs);
  s.connectedOutputs = std::clamp(out->numChannels, 0, plug_->channels().outputs);
  // A channel that was connected left host samples in its scratch buffer.
  clearScratch();
  return 1;
}

// value and ptr: where to store the addresses of the input and output arrangements.
intptr_t IPlugVST::getSpeakerArrangement(intptr_t inputArrangement, void* outputArrangement) {
  auto** in = reinterpret_cast<vst2::VstSpeakerArrangement**>(inputArrangement);
  auto** out = static_cast<vst2::VstSpeakerArrangement**>(outputArrangement);
  // Both addresses are needed, or nothing is written. The host then gets pointers to the
  // instance's own arrangements, which keep the constructor's two channels: setSpeakerArrangement
  // changes only the connected counts.
  if (in == nullptr || out == nullptr) return 0;
  *in = &state_->inputArrangement;
  *out = &state_->outputArrangement;
  return 1;
}

}  // namespace iplug
