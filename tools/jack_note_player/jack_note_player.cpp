// A JACK client that plays a steady sine tone on its audio port "tone" and a
// list of MIDI messages on its MIDI port "midi", both counted from the same
// frame: the one at which it receives SIGUSR1. Each message goes out at its own
// frame within the cycle, so a host that honours event times applies it at
// exactly that sample of the tone. Until the signal the ports carry silence and
// no events; after the last message and the given length it exits.
//
//   jack_note_player HZ AMPLITUDE SECONDS < SCHEDULE
//
// SCHEDULE holds one message a line: "SECONDS STATUS DATA1 DATA2" in decimal,
// for example "1.5 144 67 100" (note-on of G4 on channel 1 at 1.5 s).
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

struct ScheduledMessage {
  jack_nframes_t frame;
  unsigned char bytes[3];
};

struct Player {
  jack_port_t* tone = nullptr;
  jack_port_t* midi = nullptr;
  double phaseStep = 0;
  float amplitude = 0;
  jack_nframes_t length = 0;
  std::vector<ScheduledMessage> messages;  // sorted by frame, never resized once running
  // Written by the audio thread only.
  double phase = 0;
  jack_nframes_t position = 0;
  size_t nextMessage = 0;
  std::atomic<bool> finished{false};
};

std::atomic<bool> started{false};

void onStart(int) {
  started.store(true);
}

// audio thread
int process(jack_nframes_t frames, void* arg) {
  auto& player = *static_cast<Player*>(arg);
  auto* out = static_cast<float*>(jack_port_get_buffer(player.tone, frames));
  void* midi = jack_port_get_buffer(player.midi, frames);
  jack_midi_clear_buffer(midi);
  if (!started.load() || player.finished.load()) {
    for (jack_nframes_t i = 0; i < frames; ++i) out[i] = 0;
    return 0;
  }
  for (jack_nframes_t i = 0; i < frames; ++i) {
    out[i] = player.amplitude * static_cast<float>(std::sin(player.phase));
    player.phase = std::fmod(player.phase + player.phaseStep, 2 * M_PI);
  }
  const jack_nframes_t end = player.position + frames;
  while (player.nextMessage < player.messages.size() &&
         player.messages[player.nextMessage].frame < end) {
    const auto& message = player.messages[player.nextMessage++];
    jack_midi_event_write(midi, message.frame - player.position, message.bytes, 3);
  }
  player.position = end;
  if (player.position >= player.length) player.finished.store(true);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: jack_note_player HZ AMPLITUDE SECONDS < SCHEDULE\n");
    return 2;
  }
  jack_client_t* client = jack_client_open("note_player", JackNoStartServer, nullptr);
  if (client == nullptr) {
    std::fprintf(stderr, "jack_note_player: no JACK server\n");
    return 1;
  }
  const double rate = jack_get_sample_rate(client);
  Player player;
  player.phaseStep = 2 * M_PI * std::atof(argv[1]) / rate;
  player.amplitude = static_cast<float>(std::atof(argv[2]));
  player.length = static_cast<jack_nframes_t>(std::atof(argv[3]) * rate);

  double seconds = 0;
  unsigned status = 0, data1 = 0, data2 = 0;
  while (std::scanf("%lf %u %u %u", &seconds, &status, &data1, &data2) == 4) {
    const auto frame = static_cast<jack_nframes_t>(std::lround(seconds * rate));
    if (!player.messages.empty() && frame < player.messages.back().frame) {
      std::fprintf(stderr, "jack_note_player: the schedule goes back in time at %g s\n", seconds);
      return 2;
    }
    player.messages.push_back(
        {frame,
         {static_cast<unsigned char>(status), static_cast<unsigned char>(data1),
          static_cast<unsigned char>(data2)}});
  }

  std::signal(SIGUSR1, onStart);
  player.tone = jack_port_register(client, "tone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  player.midi = jack_port_register(client, "midi", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  if (player.tone == nullptr || player.midi == nullptr ||
      jack_set_process_callback(client, process, &player) != 0 || jack_activate(client) != 0) {
    std::fprintf(stderr, "jack_note_player: cannot set up the JACK client\n");
    return 1;
  }
  while (!player.finished.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  jack_client_close(client);
  return 0;
}
