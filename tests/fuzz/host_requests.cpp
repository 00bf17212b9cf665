// The dispatcher side of an episode: hostile requests, chunks, texts, event
// lists and speaker arrangements, each with host buffers at page ends.
#include <algorithm>
#include <bit>
#include <cstring>
#include <thread>

#include "episode_parts.h"

namespace fuzz {

// A host buffer of random bytes at a page end.
std::unique_ptr<GuardedBuffer> randomBuffer(Dice& dice, std::size_t bytes) {
  // Draws once per byte, so a buffer's size shifts the random choices that follow it. A size of 0
  // draws nothing.
  auto buffer = std::make_unique<GuardedBuffer>(bytes);
  for (std::size_t i = 0; i < bytes; ++i) buffer->data()[i] = static_cast<uint8_t>(dice.bits());
  return buffer;
}

// A text buffer of `capacity` bytes at a page end, filled with non-zero bytes.
std::unique_ptr<GuardedBuffer> textBuffer(Dice& dice, std::size_t capacity) {
  auto buffer = std::make_unique<GuardedBuffer>(capacity);
  for (std::size_t i = 0; i < capacity; ++i) {
    // Yields 1 to 255 and never 0, so a terminator that checkText finds in such a buffer was put
    // there after the fill.
    buffer->data()[i] = static_cast<uint8_t>(1 + dice.below(255));
  }
  return buffer;
}

// A write past the end faults by itself, but one below the start shows only when someone looks, so
// this has to run after the call that was given the buffer.
void checkCanaries(const GuardedBuffer& buffer, const char* what) {
  if (!buffer.canariesIntact()) fail("%s: written below the start of the host's buffer", what);
}

// A text the plug-in wrote (any byte changed) ends within the buffer.
void checkText(const GuardedBuffer& buffer, const std::vector<uint8_t>& before, const char* what) {
  checkCanaries(buffer, what);
  // An untouched buffer passes, since a request may decline to answer. The snapshot must be no
  // longer than the buffer, because its size sets how much is compared.
  if (std::memcmp(buffer.data(), before.data(), before.size()) == 0) return;
  if (std::memchr(buffer.data(), 0, buffer.size()) == nullptr) {
    fail("%s: text not terminated within %zu bytes", what, buffer.size());
  }
}

// Copies the bytes, so a snapshot taken before a call can be compared with the buffer after it.
std::vector<uint8_t> contents(const GuardedBuffer& buffer) {
  return std::vector<uint8_t>(buffer.data(), buffer.data() + buffer.size());
}

// Any request number with hostile index, value and option; buffers of the
// documented sizes where the request writes or reads one, random bytes that
// must stay untouched where it does neither.
void Episode::hostileRequest() {
  const int32_t known[] = {vst2::effSetProgram,
                           vst2::effGetProgram,
                           vst2::effSetProgramName,
                           vst2::effGetProgramName,
                           vst2::effGetParamLabel,
                           vst2::effGetParamDisplay,
                           vst2::effGetParamName,
                           vst2::effMainsChanged,
                           vst2::effEditGetRect,
                           vst2::effEditOpen,
                           vst2::effEditClose,
                           vst2::effEditIdle,
                           vst2::effIdentify,
                           vst2::effCanBeAutomated,
                           vst2::effString2Parameter,
                           vst2::effGetProgramNameIndexed,
                           vst2::effGetInputProperties,
                           vst2::effGetOutputProperties,
                           vst2::effGetPlugCategory,
                           vst2::effSetBypass,
                           vst2::effGetEffectName,
                           vst2::effGetVendorString,
                           vst2::effGetProductString,
                           vst2::effGetVendorVersion,
                           vst2::effVendorSpecific,
                           vst2::effCanDo,
                           vst2::effGetTailSize,
                           vst2::effIdle,
                           vst2::effGetParameterProperties,
                           vst2::effGetVstVersion,
                           vst2::effGetMidiKeyName,
                           vst2::effBeginSetProgram,
                           vst2::effEndSetProgram,
                           vst2::effStartProcess,
                           vst2::effStopProcess,
                           vst2::effSetProcessPrecision,
                           vst2::effGetNumMidiInputChannels,
                           vst2::effGetNumMidiOutputChannels};
  int32_t opcode = 0;
  // About 70% of the draws come from the list, 21% are numbers from 0 to 99, and 9% are any 32-bit
  // value.
  if (dice_.chance(0.7)) {
    opcode = dice_.oneOf(known);
  } else if (dice_.chance(0.7)) {
    opcode = static_cast<int32_t>(dice_.below(100));
  } else {
    opcode = static_cast<int32_t>(dice_.bits());
  }
  // Requests handled elsewhere with their own records; closing ends the episode.
  const int32_t elsewhere[] = {vst2::effOpen,
                               vst2::effClose,
                               vst2::effSetSampleRate,
                               vst2::effSetBlockSize,
                               vst2::effGetChunk,
                               vst2::effSetChunk,
                               vst2::effProcessEvents,
                               vst2::effSetSpeakerArrangement,
                               vst2::effGetSpeakerArrangement};
  // Turned into effIdle rather than drawn again, so the step still sends one request.
  if (std::find(std::begin(elsewhere), std::end(elsewhere), opcode) != std::end(elsewhere)) {
    opcode = vst2::effIdle;
  }
  int32_t index = dice_.index();
  const intptr_t value = dice_.value();
  const float opt = dice_.opt();

  // At most one of these four is set, and it decides both which buffer is built and how it is
  // judged after the call. A request that writes needs a case in the switch: without one it gets a
  // buffer of random size, and a write into it ends in the failure at the bottom.
  std::size_t textCapacity = 0;  // the request writes a text of at most this size
  bool readsText = false;        // the request reads a terminated text
  std::size_t recordSize = 0;    // the request writes a record of this size
  bool writesRectangle = false;  // the request writes a pointer to the editor's rectangle
  switch (opcode) {
    case vst2::effGetProgramName:
    case vst2::effGetProgramNameIndexed:
      textCapacity = vst2::kVstMaxProgNameLen;
      break;
    case vst2::effGetParamLabel:
    case vst2::effGetParamDisplay:
    case vst2::effGetParamName:
      textCapacity = kParamTextCapacity;
      break;
    case vst2::effVendorSpecific:
      if (dice_.chance(0.5)) index = 7;
      textCapacity = kParamTextCapacity;
      break;
    case vst2::effGetEffectName:
      textCapacity = vst2::kVstMaxEffectNameLen;
      break;
    case vst2::effGetVendorString:
      textCapacity = vst2::kVstMaxVendorStrLen;
      break;
    case vst2::effGetProductString:
      textCapacity = vst2::kVstMaxProductStrLen;
      break;
    case vst2::effSetProgramName:
    case vst2::effCanDo:
    case vst2::effString2Parameter:
      readsText = true;
      break;
    case vst2::effGetInputProperties:
    case vst2::effGetOutputProperties:
      recordSize = sizeof(vst2::VstPinProperties);
      break;
    case vst2::effEditGetRect:
      writesRectangle = true;
      break;
    default:
      break;
  }

  std::unique_ptr<GuardedBuffer> buffer;
  // One request in ten passes a null pointer whatever its opcode. Nothing is left to inspect
  // afterwards, so such a request passes if the call comes back with the floating-point state
  // intact.
  if (!dice_.chance(0.1)) {
    if (textCapacity > 0) {
      buffer = textBuffer(dice_, textCapacity);
    } else if (recordSize > 0) {
      buffer = randomBuffer(dice_, recordSize);
    } else if (writesRectangle) {
      buffer = randomBuffer(dice_, sizeof(vst2::ERect*));
    } else if (readsText) {
      const char* capabilities[] = {"receiveVstTimeInfo",
                                    "hasCockosExtensions",
                                    "sendVstMidiEvent",
                                    "hasCockosViewAsConfig",
                                    "",
                                    "bypass"};
      // An empty result, whether drawn from the list or from the other half of the chance, means a
      // random text instead.
      const std::string text = dice_.chance(0.5) ? capabilities[dice_.below(6)] : std::string();
      // "bypass" gets 7 bytes with its terminator at index 6. A random text gets 1 to 400 bytes,
      // all non-zero except the last. Either way the terminator is the final byte before the
      // guarded page, so reading on past it faults.
      const std::size_t size = text.empty() ? 1 + dice_.below(400) : text.size() + 1;
      buffer = textBuffer(dice_, size);
      std::memcpy(buffer->data(), text.data(), text.size());
      buffer->data()[size - 1] = 0;
    } else {
      // 0 to 299 bytes that the request has no business writing to.
      buffer = randomBuffer(dice_, dice_.below(300));
    }
  }
  // Taken before the call, as the checks below tell a write by comparing with it.
  const std::vector<uint8_t> before = buffer ? contents(*buffer) : std::vector<uint8_t>();
  TRACE_OP("dispatch opcode %d index %d value %lld ptr %s(%zu) opt %g", opcode, index,
           static_cast<long long>(value), buffer ? "buffer" : "null",
           buffer ? buffer->size() : std::size_t{0}, static_cast<double>(opt));
  const intptr_t answer = dispatch(opcode, index, value, buffer ? buffer->data() : nullptr, opt);
  if (!buffer) return;
  if (textCapacity > 0) {
    checkText(*buffer, before, "text request");
  } else if (recordSize > 0) {
    checkCanaries(*buffer, "pin properties");
    const auto* pin = buffer->as<vst2::VstPinProperties>();
    // The label has to be terminated only when the request was answered. An answer of 0 leaves the
    // record unjudged apart from the canaries.
    if (answer != 0 && std::memchr(pin->label, 0, sizeof pin->label) == nullptr) {
      fail("pin properties: label not terminated");
    }
  } else if (writesRectangle) {
    // A plug-in with an editor answers with its size, which a host lays out
    // before it opens the window: it must stand and be a real area.
    checkCanaries(*buffer, "editor rectangle");
    // A non-zero answer says that the slot now holds a pointer, and only then is it followed;
    // before the call the slot held random bytes.
    if (answer != 0) {
      const vst2::ERect* rect = nullptr;
      std::memcpy(&rect, buffer->data(), sizeof rect);
      // Null is tested first, so the sides are read only through a real pointer. Equal sides fail
      // as well: top 0 and bottom 0 is no area.
      if (rect == nullptr || rect->bottom <= rect->top || rect->right <= rect->left) {
        fail("editor rectangle: no area given");
      }
    } else if (contents(*buffer) != before) {
      fail("editor rectangle: written without an answer");
    }
  } else {
    checkCanaries(*buffer, "request");
    // Finds writes inside the buffer, which neither the guarded page nor the canaries can show.
    // Requests that read a text come here too, so the plug-in must leave the host's text as it
    // was.
    if (contents(*buffer) != before) {
      fail("request %d wrote into a buffer it has no use for", opcode);
    }
  }
}

// Fetches the chunk through the caller it is given, because dispatch() is tied to call_. It
// returns a checked copy: exact size, right tag, finite values. The version field is not looked
// at.
std::vector<uint8_t> Episode::readChunk(Caller& caller, bool program, const char* what) {
  GuardedBuffer slot(sizeof(void*));
  // The fill is non-zero, so a null pointer found afterwards was written by the plug-in.
  std::memset(slot.data(), 0xEE, slot.size());
  const intptr_t size = caller(what, [&] {
    return plugin_->dispatch(vst2::effGetChunk, program ? 1 : 0, 0, slot.data(), 0.0f);
  });
  checkCanaries(slot, what);
  const auto* bytes = *slot.as<const uint8_t*>();
  // The size must be exactly 224 bytes, an 8-byte head and 27 doubles.
  if (size != static_cast<intptr_t>(kChunkBytes) || bytes == nullptr) {
    fail("%s: chunk of %lld bytes at %p", what, static_cast<long long>(size),
         static_cast<const void*>(bytes));
  }
  // The pointer leads to memory the plug-in provides, so the bytes are copied before a further
  // call can change them.
  std::vector<uint8_t> chunk(bytes, bytes + kChunkBytes);
  if (std::memcmp(chunk.data(), kChunkTag, 4) != 0) fail("%s: chunk without its tag", what);
  // Starts behind the tag and version. The number reported is the value's place in the chunk:
  // offset 24 is value 2.
  for (std::size_t i = 8; i < kChunkBytes; i += 8) {
    double value = 0.0;
    std::memcpy(&value, chunk.data() + i, 8);
    if (!std::isfinite(value)) fail("%s: chunk value %zu is %g", what, (i - 8) / 8, value);
  }
  return chunk;
}

// What the plug-in gives is what it takes back, to the byte.
void Episode::chunkRoundTrip() {
  const bool program = dice_.chance(0.5);
  const std::vector<uint8_t> saved = readChunk(call_, program, "get chunk");
  // The copy ends at a guarded page, so reading beyond the size passed along faults.
  GuardedBuffer copy(saved.size());
  std::memcpy(copy.data(), saved.data(), saved.size());
  TRACE_OP("chunk round trip (%s)", program ? "program" : "bank");
  const intptr_t answer = dispatch(vst2::effSetChunk, program ? 1 : 0,
                                   static_cast<intptr_t>(copy.size()), copy.data(), 0.0f);
  checkCanaries(copy, "set chunk");
  if (answer != 1) fail("set chunk: its own chunk answered %lld", static_cast<long long>(answer));
  // Reads back in the other form, so a chunk saved as a program must equal the bank chunk read
  // after it, and the reverse. This holds the two forms to the same bytes as well as testing the
  // restore.
  if (readChunk(call_, !program, "get chunk again") != saved) {
    fail("chunk round trip not exact");
  }
}

// Chunks of random sizes and bytes, some with the right tag and random values.
void Episode::chunks() {
  if (dice_.chance(0.4)) {
    chunkRoundTrip();
    return;
  }
  // The sizes crowd around the edges of the format: 8 for the head, 216 for 27 doubles without it,
  // and 224 for the whole chunk, with neighbours one byte off.
  const std::size_t sizes[] = {0, 1, 7, 8, 9, 15, 16, 215, 216, 223, 224, 225, 1000};
  const std::size_t size = dice_.chance(0.7) ? dice_.oneOf(sizes) : dice_.below(2000);
  auto buffer = randomBuffer(dice_, size);
  const bool tagged = dice_.chance(0.6);
  // The head is written only where all 8 bytes fit; a shorter buffer keeps its random bytes.
  if (tagged && size >= 8) {
    std::memcpy(buffer->data(), kChunkTag, 4);
    const uint32_t version = 0x10000;
    std::memcpy(buffer->data() + 4, &version, 4);
  }
  // Three in ten tagged chunks start their values at 0, which overwrites the tag and version just
  // written.
  const std::size_t valuesAt = tagged && dice_.chance(0.7) ? 8 : 0;
  // Fills whole doubles only, and only in tagged chunks. With 225 bytes and a start at 8, the
  // offsets run from 8 to 216, which makes 27 values, and the last byte stays random.
  for (std::size_t at = valuesAt; tagged && at + 8 <= size; at += 8) {
    const double values[] = {0.0,
                             1.0,
                             -1.0,
                             440.0,
                             1e300,
                             -1e300,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::denorm_min()};
    // Half the values come from the table, the rest lie between -500 and 500.
    const double value = dice_.chance(0.5) ? dice_.oneOf(values) : dice_.unit() * 1000.0 - 500.0;
    std::memcpy(buffer->data() + at, &value, 8);
  }
  const bool program = dice_.chance(0.5);
  TRACE_OP("set chunk of %zu %s bytes (%s)", size, tagged ? "tagged" : "random",
           program ? "program" : "bank");
  const intptr_t answer = dispatch(vst2::effSetChunk, program ? 1 : 0, static_cast<intptr_t>(size),
                                   buffer->data(), 0.0f);
  checkCanaries(*buffer, "set chunk");
  // Refusing and accepting are both allowed here, since many of these chunks are malformed.
  if (answer != 0 && answer != 1) fail("set chunk answered %lld", static_cast<long long>(answer));
  // Whatever the answer, the plug-in must still be in order: positions within range, and then a
  // chunk of its own with finite values that restores exactly. A NaN let in from the chunk above
  // would show in one of the two.
  checkParameterRange(call_);
  chunkRoundTrip();
}

// Every parameter's texts and the identity texts in buffers of exactly their
// documented sizes.
void Episode::texts() {
  TRACE_OP("texts of every parameter%s", "");
  for (int32_t index = 0; index < kParamCount; ++index) {
    for (int32_t opcode :
         {vst2::effGetParamName, vst2::effGetParamLabel, vst2::effGetParamDisplay}) {
      auto buffer = textBuffer(dice_, kParamTextCapacity);
      const std::vector<uint8_t> before = contents(*buffer);
      dispatch(opcode, index, 0, buffer->data(), 0.0f);
      checkText(*buffer, before, "parameter text");
      // Stricter than hostileRequest, which lets an untouched buffer pass: these indices are all
      // in the table, so each must get a text, even if it is just a terminator.
      if (contents(*buffer) == before)
        fail("parameter %d: request %d wrote no text", index, opcode);
    }
  }
  const struct {
    int32_t opcode;
    std::size_t capacity;
  } identity[] = {{vst2::effGetEffectName, vst2::kVstMaxEffectNameLen},
                  {vst2::effGetVendorString, vst2::kVstMaxVendorStrLen},
                  {vst2::effGetProductString, vst2::kVstMaxProductStrLen},
                  {vst2::effGetProgramName, vst2::kVstMaxProgNameLen}};
  // The identity texts may stay unwritten; what is written must end within its size.
  for (const auto& text : identity) {
    auto buffer = textBuffer(dice_, text.capacity);
    const std::vector<uint8_t> before = contents(*buffer);
    dispatch(text.opcode, 0, 0, buffer->data(), 0.0f);
    checkText(*buffer, before, "identity text");
  }
}

// Lists of MIDI and other events, each record and the list itself at a page end:
// now and then more than a block's note store holds, a negative count, or MIDI
// records cut short of their data bytes.
void Episode::events() {
  // Three lists in a hundred hold 1000 to 4999 events. Of the others, a fifth hold up to 299 and
  // the rest up to 7.
  const bool flood = dice_.chance(0.03);
  const auto count = static_cast<int32_t>(flood ? 1000 + dice_.below(4000)
                                                : dice_.below(dice_.chance(0.2) ? 300 : 8));
  const std::size_t listBytes = offsetof(vst2::VstEvents, events) + sizeof(void*) * count;
  GuardedBuffer list(std::max(listBytes, offsetof(vst2::VstEvents, events)));
  std::memset(list.data(), 0, list.size());
  auto* header = list.as<vst2::VstEvents>();
  header->numEvents = count;
  // A negative count, from -1 to -2^30, is given only to an empty list. Its memory ends where the
  // slots would begin, so reading even one slot faults.
  if (count == 0 && dice_.chance(0.3)) {
    header->numEvents = -static_cast<int32_t>(1 + dice_.below(1u << 30));
  }
  // The slots are reached by offset because the list has room for count of them, whatever array
  // length the struct declares.
  auto** slots =
      reinterpret_cast<vst2::VstEvent**>(list.data() + offsetof(vst2::VstEvents, events));
  // Owns the events until the checks after the call. The list holds bare pointers to them, which
  // stay valid as this vector grows because the buffers themselves do not move.
  std::vector<std::unique_ptr<GuardedBuffer>> records;
  for (int32_t i = 0; i < count; ++i) {
    if (dice_.chance(0.05)) {
      // A null slot within the count, which the plug-in has to skip.
      slots[i] = nullptr;
      continue;
    }
    if (dice_.chance(0.05)) {
      // A MIDI record whose size stops short of its data bytes, and whose
      // memory ends before them too (in whole 8-byte units, as hosts align
      // records).
      const auto byteSize = static_cast<int32_t>(dice_.below(19));
      // Rounds up to a multiple of 8: 18 becomes 24, and the record gets 32 bytes with the 8 that
      // byteSize leaves out. A byteSize of 0 leaves just 8 bytes, enough for the type and byteSize
      // fields set below.
      const auto kept = static_cast<std::size_t>(byteSize + 7) / 8 * 8;
      records.push_back(randomBuffer(dice_, kept + 8));
      auto* event = records.back()->as<vst2::VstEvent>();
      event->type = vst2::kVstMidiType;
      event->byteSize = byteSize;
    } else if (dice_.chance(0.7)) {
      records.push_back(randomBuffer(dice_, sizeof(vst2::VstMidiEvent)));
      auto* midi = records.back()->as<vst2::VstMidiEvent>();
      midi->type = vst2::kVstMidiType;
      // byteSize leaves out the first 8 bytes of the record, here as in the other two kinds.
      midi->byteSize = sizeof(vst2::VstMidiEvent) - 8;
      // Half of them inside a block, the rest anywhere a 32-bit offset reaches.
      if (dice_.chance(0.5)) midi->deltaFrames = static_cast<int32_t>(dice_.below(4096));
    } else {
      // Any other event: a header and byteSize bytes after its first 8.
      // (records keep the 8-byte alignment hosts give them)
      const auto byteSize = static_cast<int32_t>(8 + 8 * dice_.below(25));
      // byteSize runs from 8 to 200 in steps of 8, so a record takes 16 to 208 bytes and ends
      // exactly where byteSize says.
      records.push_back(randomBuffer(dice_, static_cast<std::size_t>(byteSize) + 8));
      auto* event = records.back()->as<vst2::VstEvent>();
      event->type = static_cast<int32_t>(2 + dice_.below(10));
      event->byteSize = byteSize;
    }
    slots[i] = records.back()->as<vst2::VstEvent>();
  }
  TRACE_OP("effProcessEvents with %d events", count);
  const intptr_t answer = dispatch(vst2::effProcessEvents, 0, 0, list.data(), 0.0f);
  // The answer must be 1 for any list, empty, negative or flooded ones included.
  if (answer != 1) fail("effProcessEvents answered %lld", static_cast<long long>(answer));
  checkCanaries(list, "event list");
  for (const auto& record : records) checkCanaries(*record, "event");
}

// Narrowed, widened and hostile arrangements, each record just as long as its
// channel count needs.
void Episode::arrangement() {
  auto record = [&](int32_t channels) {
    // Room for at most 8 speakers and never a negative number: -1 gets a record with no speakers,
    // and INT32_MAX gets 8, so a plug-in that walks the claimed count runs into the guarded page.
    const std::size_t speakers = static_cast<std::size_t>(std::clamp(channels, 0, 8));
    auto buffer = randomBuffer(dice_, offsetof(vst2::VstSpeakerArrangement, speakers) +
                                          speakers * sizeof(vst2::VstSpeakerProperties));
    buffer->as<vst2::VstSpeakerArrangement>()->numChannels = channels;
    return buffer;
  };
  // 2 is listed three times, so three draws in ten ask for plain stereo.
  const int32_t counts[] = {0, 1, 2, 2, 2, 3, 8, -1, INT32_MIN, INT32_MAX};
  const int32_t inputs = dice_.oneOf(counts), outputs = dice_.oneOf(counts);
  auto in = record(inputs), out = record(outputs);
  TRACE_OP("effSetSpeakerArrangement %d in, %d out", inputs, outputs);
  const intptr_t answer = dispatch(vst2::effSetSpeakerArrangement, 0,
                                   reinterpret_cast<intptr_t>(in->data()), out->data(), 0.0f);
  checkCanaries(*in, "input arrangement");
  checkCanaries(*out, "output arrangement");
  // Only an accepted arrangement changes the connected channels, and they stay within 0 to 2: an
  // accepted 1 in and 8 out gives 1 and 2. After a refusal the earlier counts stand.
  if (answer == 1) {
    connectedInputs_ = std::clamp(inputs, 0, 2);
    connectedOutputs_ = std::clamp(outputs, 0, 2);
  }
  GuardedBuffer inSlot(sizeof(void*)), outSlot(sizeof(void*));
  // The plug-in may decline this request, and then the slots are not read. If it answers 1, both
  // must point to records of 2 channels, even when the arrangement above was narrowed.
  if (dispatch(vst2::effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(inSlot.data()),
               outSlot.data(), 0.0f) == 1) {
    for (GuardedBuffer* slot : {&inSlot, &outSlot}) {
      checkCanaries(*slot, "arrangement slot");
      const auto* a = *slot->as<const vst2::VstSpeakerArrangement*>();
      if (a == nullptr || a->numChannels != 2)
        fail("effGetSpeakerArrangement: not the plug-in's record");
    }
  }
}

}  // namespace fuzz
