# shellcheck shell=bash
# Sourced by the Ardour host checks. Gives Ardour 7 folders of its own, apart
# from the user's: first run done, the JACK backend at 44.1 kHz and 512
# frames chosen, VST 2.4 plug-ins looked for in VST_DIR.
#   ardour_config WORK VST_DIR    writes WORK/config/ardour7 and points
#                                 Ardour's config and cache folders into WORK
ardour_config() {
  local work=$1 vst=$2
  mkdir -p "$work/config/ardour7" "$work/cache"
  touch "$work/config/ardour7/.a7"
  cat >"$work/config/ardour7/config" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="use-lxvst" value="1"/>
    <Option name="plugin-path-lxvst" value="$vst"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="JACK" driver="" device="" input-device="" output-device="" sample-rate="44100" buffer-size="512" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML
  export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
}
