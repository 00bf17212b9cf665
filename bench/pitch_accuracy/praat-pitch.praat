# Pitch track of a sound file by praat's autocorrelation method, one line per
# analysis frame: the frame's centre in seconds and its pitch in hertz, 0 where
# praat finds the frame unvoiced.
#   praat --run praat-pitch.praat IN.wav OUT.txt TIME_STEP FLOOR_HZ CEILING_HZ
form Pitch track
  sentence inFile
  sentence outFile
  positive timeStep 0.01
  positive floor 60
  positive ceiling 1100
endform
sound = Read from file: inFile$
pitch = To Pitch (ac): timeStep, floor, 15, "no", 0.03, 0.45, 0.01, 0.35, 0.14, ceiling
frames = Get number of frames
writeFile: outFile$, ""
for i from 1 to frames
  t = Get time from frame number: i
  f = Get value in frame: i, "Hertz"
  if f = undefined
    f = 0
  endif
  appendFileLine: outFile$, fixed$(t, 6), " ", fixed$(f, 4)
endfor
