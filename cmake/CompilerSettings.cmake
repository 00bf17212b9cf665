# Warnings, strict floating point and sanitizers for every target of the project.

# The engine's results depend on every rounding to single or double precision
# its code writes out: no fused multiply-add contraction and never fast-math.
add_compile_options(-ffp-contract=off -fno-fast-math)

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
                    -Wcast-align -Wnull-dereference -Wdouble-promotion -Wformat=2)
if(TONEQUIVER_WERROR)
  add_compile_options(-Werror)
endif()

if(TONEQUIVER_SANITIZE)
  add_compile_options(-fsanitize=${TONEQUIVER_SANITIZE} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${TONEQUIVER_SANITIZE})
endif()
