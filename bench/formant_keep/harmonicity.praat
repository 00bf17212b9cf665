# Prints the mean harmonics-to-noise ratio (dB) of a sound's voiced parts,
# from praat's cross-correlation harmonicity.
#   praat --run harmonicity.praat FILE
form Harmonicity
  sentence file
endform
sound = Read from file: file$
harmonicity = To Harmonicity (cc): 0.01, 75, 0.1, 1.0
mean = Get mean: 0, 0
writeInfoLine: fixed$ (mean, 2)
