// A module in the MP4 writer's place from another version of the program: its
// factory carries another number, so the program must refuse it.

extern "C" [[gnu::visibility("default")]] void *vortelia_mp4_encoder_v0() { return nullptr; }
