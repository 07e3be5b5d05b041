# Dividing a room of 10k/20k/40k vertices: the split control's PCCut (cut, validity of both
# pieces, combination with the room) and its parts alone.
add_executable(gravikaux_bench gravikaux_bench.cpp)
target_link_libraries(gravikaux_bench PRIVATE gravikaux benchmark::benchmark)
