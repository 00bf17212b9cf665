# Prints the median first and second formant (Hz) of the middle part of a
# sound, from praat's Burg analysis: the formant report's cross-check.
#   praat --run formants.praat FILE
form Formants
  sentence file
endform
sound = Read from file: file$
duration = Get total duration
formant = To Formant (burg): 0, 5, 5500, 0.025, 50
f1 = Get quantile: 1, 0.3 * duration, 0.9 * duration, "hertz", 0.5
f2 = Get quantile: 2, 0.3 * duration, 0.9 * duration, "hertz", 0.5
writeInfoLine: fixed$ (f1, 1), " ", fixed$ (f2, 1)
